#include "ui/PopoverSliderRow.h"

#include "testing/QtPrinters.h"
#include "testing/WidgetTestApplication.h"
#include "ui/CenterLabelSwitchRow.h"
#include "ui/PopoverColorSwatch.h"
#include "ui/StatusBarPopover.h"

#include <gtest/gtest.h>

#include <QLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>

#include <memory>
#include <vector>

using Velmo::Ui::PopoverSliderRow;

namespace
{

// A shown row 232 px wide (track from x 68, 100 px long) that records its callbacks.
class SliderRowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VelmoTest::ensureWidgetApplication();
        host = std::make_unique<QWidget>();
    }

    PopoverSliderRow* makeRow(double lo, double hi, double step, const QString& suffix = QString(),
                              int decimals = 2)
    {
        row = new PopoverSliderRow(QStringLiteral("Tamaño"), lo, hi, step, host.get(), suffix,
                                   decimals);
        row->setGeometry(0, 0, 232, 24);
        row->valueEdited = [this](double v) { edits.push_back(v); };
        row->editStarted = [this]() { ++started; };
        row->editFinished = [this]() { ++finished; };
        host->resize(240, 30);
        host->show();
        return row;
    }
    void wheel(int delta, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWheelEvent event(QPointF(120, 12), row->mapToGlobal(QPointF(120, 12)), QPoint(),
                          QPoint(0, delta), Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(row, &event);
    }

    std::unique_ptr<QWidget> host;
    PopoverSliderRow* row = nullptr;
    std::vector<double> edits;
    int started = 0;
    int finished = 0;
};

TEST_F(SliderRowTest, LinearPressAtMidpointSnapsToStep)
{
    makeRow(0.1, 10, 0.05);
    QTest::mousePress(row, Qt::LeftButton, Qt::NoModifier, QPoint(118, 12));
    EXPECT_NEAR(row->value, 5.05, 1e-9);
    EXPECT_EQ(started, 1);
    QMouseEvent move(QEvent::MouseMove, QPointF(168, 12), row->mapToGlobal(QPointF(168, 12)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(row, &move);
    EXPECT_NEAR(row->value, 10.0, 1e-9);
    QTest::mouseRelease(row, Qt::LeftButton, Qt::NoModifier, QPoint(168, 12));
    EXPECT_EQ(finished, 1);
    ASSERT_EQ(edits.size(), 2u);
    EXPECT_NEAR(edits.front(), 5.05, 1e-9);
    // A release without a drag closes nothing more.
    QTest::mouseClick(row, Qt::LeftButton, Qt::NoModifier, QPoint(10, 12));
    EXPECT_EQ(finished, 1);
}

TEST_F(SliderRowTest, LogarithmicMiddleIsTheGeometricMean)
{
    makeRow(0.1, 10, 0.05, QStringLiteral(" m"));
    row->setSizeRange(0.1, 10, 0, 0);
    QTest::mousePress(row, Qt::LeftButton, Qt::NoModifier, QPoint(118, 12));
    QTest::mouseRelease(row, Qt::LeftButton, Qt::NoModifier, QPoint(118, 12));
    EXPECT_NEAR(row->value, 1.0, 1e-9);
    EXPECT_EQ(row->readoutText(), QStringLiteral("1.00 m"));
    row->setValueQuietly(1500);
    EXPECT_EQ(row->readoutText(), QStringLiteral("1500 m"));
    EXPECT_EQ(row->shownRange.second, 1500.0);
}

TEST_F(SliderRowTest, TypedValuesReadCommaUnitAndSpecialText)
{
    makeRow(0.1, 10, 0.05, QStringLiteral(" m"));
    row->setSizeRange(0.1, 10, 0, 0);
    row->specialValueText = QStringLiteral("Auto");
    row->setValueQuietly(1);
    QTest::mouseClick(row, Qt::LeftButton, Qt::NoModifier, QPoint(200, 12));
    ASSERT_NE(row->editor, nullptr);
    ASSERT_TRUE(row->editor->isVisible());
    row->editor->setText(QStringLiteral("2,5m"));
    QTest::keyClick(row->editor, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(row->value, 2.5);
    EXPECT_EQ(started, 1);
    EXPECT_EQ(finished, 1);

    QTest::mouseClick(row, Qt::LeftButton, Qt::NoModifier, QPoint(200, 12));
    row->editor->setText(QStringLiteral("auto"));
    QTest::keyClick(row->editor, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(row->value, 0.0);
    EXPECT_EQ(row->readoutText(), QStringLiteral("Auto"));

    QTest::mouseClick(row, Qt::LeftButton, Qt::NoModifier, QPoint(200, 12));
    row->editor->setText(QStringLiteral("40"));
    QTest::keyClick(row->editor, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(row->value, 40.0);
    EXPECT_EQ(row->shownRange.second, 40.0);

    const auto before = edits.size();
    QTest::mouseClick(row, Qt::LeftButton, Qt::NoModifier, QPoint(200, 12));
    row->editor->setText(QStringLiteral("basura"));
    QTest::keyClick(row->editor, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(row->value, 40.0);
    EXPECT_EQ(edits.size(), before);
    EXPECT_EQ(started, finished);
}

TEST_F(SliderRowTest, EscapeRestoresAndClosesTheGestureOnce)
{
    makeRow(0, 100, 1, QString(), 0);
    row->setValueQuietly(30);
    QTest::mouseClick(row, Qt::LeftButton, Qt::NoModifier, QPoint(200, 12));
    row->editor->setText(QStringLiteral("70"));
    QTest::keyClick(row->editor, Qt::Key_Escape);
    EXPECT_FALSE(row->editor->isVisible());
    EXPECT_DOUBLE_EQ(row->value, 30.0);
    EXPECT_TRUE(edits.empty());
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(row->gestureActive);
}

TEST_F(SliderRowTest, DisablingWhileDraggingEndsTheGestureOnce)
{
    makeRow(0, 100, 1, QString(), 0);
    QTest::mousePress(row, Qt::LeftButton, Qt::NoModifier, QPoint(100, 12));
    ASSERT_TRUE(row->gestureActive);
    row->setEnabled(false);
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(row->dragging);
    QTest::mouseRelease(row, Qt::LeftButton, Qt::NoModifier, QPoint(100, 12));
    EXPECT_EQ(finished, 1);
}

TEST_F(SliderRowTest, WheelStepsAreWholeGesturesWithForcedProgress)
{
    makeRow(0, 10, 0.5, QString(), 1);
    row->setValueQuietly(2);
    wheel(120);
    EXPECT_DOUBLE_EQ(row->value, 2.5);
    wheel(-15);
    EXPECT_DOUBLE_EQ(row->value, 2.0);
    EXPECT_EQ(started, 2);
    EXPECT_EQ(finished, 2);

    makeRow(0.1, 10, 0.05);
    row->setSizeRange(0.1, 10, 0, 0);
    row->setValueQuietly(0.1);
    // One percent of the track from 0.1 is 0.1047, which quantises back to 0.1.
    wheel(120);
    EXPECT_DOUBLE_EQ(row->value, 0.11);
    row->setValueQuietly(10);
    wheel(120);
    EXPECT_DOUBLE_EQ(row->value, 10.0);
}

TEST(PopoverKit, RangeWideningRule)
{
    using Range = PopoverSliderRow::Range;
    EXPECT_EQ(PopoverSliderRow::widened(Range(1, 5), 8), Range(1, 8));
    EXPECT_EQ(PopoverSliderRow::widened(Range(1, 5), 0.5), Range(0.5, 5));
    EXPECT_EQ(PopoverSliderRow::widened(Range(1, 5), 0), Range(1, 5));
    EXPECT_EQ(PopoverSliderRow::widened(Range(0, 5), -2), Range(0, 5));
    EXPECT_EQ(PopoverSliderRow::widened(Range(1, 5), qQNaN()), Range(1, 5));
}

TEST(PopoverKit, SwitchRowAnimatesToItsState)
{
    VelmoTest::ensureWidgetApplication();
    Velmo::Ui::CenterLabelSwitchRow row(QStringLiteral("Vértices"), nullptr);
    EXPECT_EQ(row.sizeHint(), QSize(160, 24));
    EXPECT_TRUE(row.isCheckable());
    row.setChecked(true);
    EXPECT_TRUE(QTest::qWaitFor([&row]() { return row.progress == 1.0; }, 1000));
    row.setChecked(false);
    EXPECT_TRUE(QTest::qWaitFor([&row]() { return row.progress == 0.0; }, 1000));
}

TEST(PopoverKit, ChipSwatchSplitsTwoColoursDiagonally)
{
    VelmoTest::ensureWidgetApplication();
    Velmo::Ui::PopoverColorSwatch swatch(nullptr);
    swatch.resize(38, 20);
    QImage none = swatch.grab().toImage();
    // Chip (20, 5, 14, 10): its inside is #111111 without colours.
    EXPECT_EQ(none.pixelColor(27, 10), QColor(0x11, 0x11, 0x11));
    swatch.colors = {QColor(Qt::red), QColor(Qt::blue)};
    const QImage split = swatch.grab().toImage();
    EXPECT_EQ(split.pixelColor(22, 7), QColor(Qt::red));
    EXPECT_EQ(split.pixelColor(30, 12), QColor(Qt::blue));
}

TEST(PopoverKit, TitleIsUpperCaseAndSeparatorIsOnePixel)
{
    VelmoTest::ensureWidgetApplication();
    QWidget host;
    Velmo::Ui::PopoverTitle title(QStringLiteral("Snap a objetos"), &host);
    EXPECT_EQ(title.text, QStringLiteral("SNAP A OBJETOS"));
    EXPECT_EQ(title.height(), 18);
    QWidget* separator = Velmo::Ui::popoverSeparator(&host);
    auto* line = separator->findChild<QFrame*>();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->maximumHeight(), 1);
    EXPECT_EQ(separator->layout()->contentsMargins(), QMargins(4, 5, 4, 6));
}

} // namespace
