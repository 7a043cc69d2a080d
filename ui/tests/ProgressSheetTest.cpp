#include "ui/ProgressSheet.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QMainWindow>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <limits>
#include <memory>

namespace
{

using Velmo::ProgressSheet;
using Velmo::ProgressSheetStep;

void ensureApplication()
{
    if (QCoreApplication::instance() != nullptr)
        return;
    static int argc = 1;
    static char name[] = "velmo_ui_tests";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv); // never destroyed: see testing/GuiTestApplication.h
}

// Processes events until `condition` holds or `timeoutMs` passes; true when it held.
bool waitFor(const std::function<bool()>& condition, int timeoutMs = 3000)
{
    QElapsedTimer clock;
    clock.start();
    ProgressSheet::waitUntil([&] { return condition() || clock.elapsed() > timeoutMs; });
    return condition();
}

void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

class ProgressSheetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ensureApplication();
        window = std::make_unique<QMainWindow>();
        window->setCentralWidget(new QWidget);
        window->resize(900, 600);
        window->show();
    }
    void TearDown() override
    {
        // Sheets left running by a failing case must not leak into the next one.
        while (ProgressSheet* sheet = ProgressSheet::active())
            sheet->finishCancelled();
        flushDeletes();
        window.reset();
    }
    std::unique_ptr<QMainWindow> window;
};

TEST_F(ProgressSheetTest, StepProgressIsClampedAndNanBecomesZero)
{
    const struct {
        const char* name;
        double in;
        double stored;
    } rows[] = {{"above_one", 1.5, 1.0},
                {"below_zero_is_indeterminate", -0.2, -1.0},
                {"nan", std::numeric_limits<double>::quiet_NaN(), 0.0},
                {"inside", 0.4, 0.4},
                {"one", 1.0, 1.0}};
    ProgressSheet sheet(window->centralWidget(), ProgressSheet::Compact);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        sheet.setStepProgress(row.in);
        EXPECT_EQ(sheet.stepProgress(), row.stored);
    }
}

TEST_F(ProgressSheetTest, StepsWeightsAndCurrentDetail)
{
    ProgressSheet sheet(window->centralWidget(), ProgressSheet::Regular);
    EXPECT_EQ(sheet.currentDetail(), QString()); // no step yet
    sheet.setSteps({});
    ASSERT_EQ(sheet.steps().size(), 1);
    EXPECT_EQ(sheet.steps()[0].weight, 1.0);

    sheet.setSteps({{QStringLiteral("Leer"), QStringLiteral("a.vrk"), 1.0},
                    {QStringLiteral("Capas"), QString(), 3.0}});
    sheet.startStep(1);
    sheet.setStepProgress(0.5);
    EXPECT_DOUBLE_EQ(sheet.overallProgress(), (1.0 + 1.5) / 4.0);
    sheet.setStepDetail(QStringLiteral("Capa 3"));
    EXPECT_EQ(sheet.currentDetail(), QStringLiteral("Capa 3"));
    EXPECT_EQ(sheet.steps()[0].detail, QStringLiteral("a.vrk"));

    sheet.setSteps({{QStringLiteral("a"), QStringLiteral("uno"), 1.0},
                    {QStringLiteral("b"), QStringLiteral("dos"), 1.0},
                    {QStringLiteral("c"), QStringLiteral("tres"), 1.0}});
    sheet.startStep(7);
    EXPECT_EQ(sheet.currentStep(), 2);
    EXPECT_EQ(sheet.stepProgress(), -1.0);
    sheet.startStep(1);
    EXPECT_EQ(sheet.currentDetail(), QStringLiteral("dos")); // a null detail keeps it
    sheet.startStep(1, QStringLiteral(""));
    EXPECT_EQ(sheet.currentDetail(), QString()); // an empty, non-null one clears it

    sheet.setSteps({{QString(), QString(), 0.0}, {QString(), QString(), -2.0}});
    EXPECT_EQ(sheet.overallProgress(), 0.0);
}

TEST_F(ProgressSheetTest, IconsFileAndSettingsAreKept)
{
    ProgressSheet sheet(window->centralWidget(), ProgressSheet::Compact);
    EXPECT_EQ(sheet.icon(), ProgressSheet::Generic);
    EXPECT_EQ(sheet.density(), ProgressSheet::Compact);
    const ProgressSheet::Icon icons[] = {ProgressSheet::Project, ProgressSheet::Pdf,
                                         ProgressSheet::Cad,     ProgressSheet::Raster,
                                         ProgressSheet::Generic, ProgressSheet::Download,
                                         ProgressSheet::Search};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(int(icons[i]), i); // callers rely on the order
        sheet.setIcon(icons[i]);
        EXPECT_EQ(sheet.icon(), icons[i]);
    }
    sheet.setAction(QStringLiteral("Leyendo DXF"));
    EXPECT_EQ(sheet.action(), QStringLiteral("Leyendo DXF"));
    sheet.setFile(QStringLiteral("/datos/obra/plano.final.dxf"), true);
    EXPECT_EQ(sheet.title(), QStringLiteral("plano.final.dxf"));
    EXPECT_EQ(sheet.subtitle(), QStringLiteral("/datos/obra/plano.final.dxf"));
    sheet.setFile(QStringLiteral("/datos/obra/plano.final.dxf"), false);
    EXPECT_EQ(sheet.title(), QStringLiteral("plano.final"));
    EXPECT_EQ(sheet.showDelay(), 350);
    sheet.setShowDelay(-5);
    EXPECT_EQ(sheet.showDelay(), 0);
}

TEST_F(ProgressSheetTest, ActiveIsTheLatestUnfinishedSheet)
{
    EXPECT_EQ(ProgressSheet::active(), nullptr);
    QPointer<ProgressSheet> first = new ProgressSheet(window->centralWidget());
    QPointer<ProgressSheet> second = new ProgressSheet(window->centralWidget());
    first->begin();
    second->begin();
    EXPECT_EQ(ProgressSheet::active(), second.data());
    second->finishQuiet();
    EXPECT_EQ(ProgressSheet::active(), first.data());
    first->finishCancelled();
    EXPECT_EQ(ProgressSheet::active(), nullptr);
}

TEST_F(ProgressSheetTest, ShowsOnlyAfterTheShowDelay)
{
    QPointer<ProgressSheet> sheet = new ProgressSheet(window->centralWidget());
    QElapsedTimer clock;
    clock.start();
    sheet->begin();
    EXPECT_FALSE(sheet->isVisible());
    ASSERT_TRUE(waitFor([&] { return sheet->isVisible(); }));
    EXPECT_GE(clock.elapsed(), 340);
    EXPECT_EQ(sheet->parentWidget(), window.get());
    // The sheet covers its host.
    EXPECT_EQ(sheet->geometry().size(), window->centralWidget()->size());
    sheet->finishCancelled();
    flushDeletes();
    EXPECT_TRUE(sheet.isNull());
}

TEST_F(ProgressSheetTest, ZeroDelayShowsAtOnceAndSecondBeginDoesNothing)
{
    QPointer<ProgressSheet> sheet = new ProgressSheet(window->centralWidget());
    sheet->setShowDelay(0);
    sheet->begin();
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_TRUE(sheet->isBegun());
    sheet->begin();
    EXPECT_EQ(ProgressSheet::active(), sheet.data());
    sheet->finishCancelled();
    EXPECT_EQ(ProgressSheet::active(), nullptr);
}

TEST_F(ProgressSheetTest, QuietFinishWithinTheDelayNeverShows)
{
    QPointer<ProgressSheet> sheet = new ProgressSheet(window->centralWidget());
    bool everVisible = false;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] { everVisible |= sheet && sheet->isVisible(); });
    probe.start(5);
    sheet->begin();
    waitFor([] { return false; }, 100);
    sheet->finishQuiet();
    EXPECT_TRUE(sheet->isFinished());
    EXPECT_EQ(ProgressSheet::active(), nullptr);
    waitFor([] { return false; }, 400); // past the show delay
    EXPECT_FALSE(everVisible);
    flushDeletes();
    EXPECT_TRUE(sheet.isNull());
    EXPECT_FALSE(everVisible);
}

TEST_F(ProgressSheetTest, QuietFinishKeepsAShownSheetVisibleThreeHundredMilliseconds)
{
    QPointer<ProgressSheet> sheet = new ProgressSheet(window->centralWidget());
    sheet->setShowDelay(0);
    sheet->begin();
    ASSERT_TRUE(sheet->isVisible());
    QElapsedTimer clock;
    clock.start();
    sheet->finishQuiet();
    EXPECT_FALSE(sheet->isCancellable());
    EXPECT_TRUE(sheet->isVisible());
    ASSERT_TRUE(waitFor([&] { return sheet.isNull() || !sheet->isVisible(); }));
    EXPECT_GE(clock.elapsed(), 290);
    flushDeletes();
    EXPECT_TRUE(sheet.isNull());
    sheet = nullptr;

    // Shown long enough already: the quiet finish closes it at once.
    QPointer<ProgressSheet> shownLong = new ProgressSheet(window->centralWidget());
    shownLong->setShowDelay(0);
    shownLong->begin();
    waitFor([] { return false; }, 320);
    shownLong->finishQuiet();
    EXPECT_FALSE(shownLong->isVisible());
    flushDeletes();
    EXPECT_TRUE(shownLong.isNull());
}

TEST_F(ProgressSheetTest, CancelledFinishClosesAtOnceAndLaterFinishesAreIgnored)
{
    QPointer<ProgressSheet> sheet = new ProgressSheet(window->centralWidget());
    sheet->setShowDelay(0);
    sheet->begin();
    sheet->finishCancelled();
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_TRUE(sheet->isFinished());
    sheet->finishQuiet(); // ignored: no second close timer, no crash
    flushDeletes();
    EXPECT_TRUE(sheet.isNull());
}

TEST_F(ProgressSheetTest, EscapeAndCloseRequestCancelOnceOnlyWhenCancellable)
{
    for (bool cancellable : {true, false}) {
        SCOPED_TRACE(cancellable ? "cancellable" : "not_cancellable");
        QPointer<ProgressSheet> sheet = new ProgressSheet(window->centralWidget());
        sheet->setCancellable(cancellable);
        sheet->setShowDelay(0);
        sheet->begin();
        QSignalSpy spy(sheet.data(), &ProgressSheet::cancelClicked);
        QTest::keyClick(sheet.data(), Qt::Key_Escape);
        QTest::keyClick(sheet.data(), Qt::Key_Escape);
        EXPECT_EQ(spy.count(), cancellable ? 1 : 0);
        EXPECT_EQ(sheet->isCancelRequested(), cancellable);
        EXPECT_EQ(sheet->phase(), cancellable ? ProgressSheet::Cancelling : ProgressSheet::Running);
        // Return never closes a running sheet; neither does a close request.
        QTest::keyClick(sheet.data(), Qt::Key_Return);
        EXPECT_FALSE(sheet->close());
        EXPECT_TRUE(sheet->isVisible());
        sheet->finishCancelled();
        flushDeletes();
    }
}

TEST_F(ProgressSheetTest, CancelButtonRequestsCancel)
{
    QPointer<ProgressSheet> sheet = new ProgressSheet(window->centralWidget());
    sheet->setShowDelay(0);
    sheet->begin();
    QSignalSpy spy(sheet.data(), &ProgressSheet::cancelClicked);
    // Find the button by its paint: the white box near the card's lower right corner.
    const QImage image = sheet->grab().toImage();
    ASSERT_FALSE(image.isNull());
    const QPoint centre = sheet->rect().center();
    // The card is lighter than the veil around it.
    EXPECT_GT(qGray(image.pixel(centre)), 200);
    EXPECT_LT(qGray(image.pixel(5, 5)), 100);
    QPoint button;
    for (int y = sheet->height() - 1; y > centre.y() && button.isNull(); --y) {
        for (int x = sheet->width() - 1; x > centre.x(); --x) {
            if (image.pixel(x, y) == qRgb(255, 255, 255)) {
                button = QPoint(x - 10, y - 5);
                break;
            }
        }
    }
    ASSERT_FALSE(button.isNull());
    QTest::mouseClick(sheet.data(), Qt::LeftButton, Qt::NoModifier, button);
    EXPECT_EQ(spy.count(), 1);
    sheet->finishCancelled();
}

TEST_F(ProgressSheetTest, HostIsTheCentralWidgetOrALargeEnoughWidget)
{
    QWidget* inside = new QWidget(window->centralWidget());
    inside->resize(100, 50);
    inside->show();
    EXPECT_EQ(ProgressSheet::hostFor(inside), window->centralWidget());

    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* wide = new QWidget;
    auto* narrow = new QWidget;
    wide->setFixedSize(600, 300);
    narrow->setFixedSize(500, 300);
    layout->addWidget(wide);
    layout->addWidget(narrow);
    dialog.show();
    EXPECT_EQ(ProgressSheet::hostFor(wide), wide);
    EXPECT_EQ(ProgressSheet::hostFor(narrow), &dialog);

    // Without a widget and without an active window: the visible main window's centre.
    EXPECT_EQ(ProgressSheet::hostFor(nullptr), window->centralWidget());
}

TEST_F(ProgressSheetTest, WaitUntilProcessesEventsUntilDone)
{
    bool fired = false;
    QTimer::singleShot(40, [&] { fired = true; });
    ProgressSheet::waitUntil([&] { return fired; });
    EXPECT_TRUE(fired);
    ProgressSheet::waitUntil({}); // an empty condition returns at once
}

} // namespace
