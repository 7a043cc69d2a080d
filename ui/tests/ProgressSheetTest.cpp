#include "ui/ProgressSheet.h"

#include "ui/ScopedMessageCapture.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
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

// The white primary button near the card's lower right corner, found by its paint.
QPoint findPrimaryButton(QWidget* sheet)
{
    const QImage image = sheet->grab().toImage();
    const QPoint centre = sheet->rect().center();
    for (int y = sheet->height() - 1; y > centre.y(); --y) {
        for (int x = sheet->width() - 1; x > centre.x(); --x) {
            if (image.pixel(x, y) == qRgb(255, 255, 255))
                return QPoint(x - 10, y - 5);
        }
    }
    return QPoint();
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
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString existing = dir.filePath(QStringLiteral("obra.vrk"));
    {
        QFile file(existing);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(2048, 'x'));
    }
    sheet.setFile(existing, true);
    EXPECT_EQ(sheet.subtitle(),
              QDir::toNativeSeparators(existing) + QStringLiteral(" \u00B7 2 KB"));
    EXPECT_EQ(sheet.showDelay(), 350);
    sheet.setShowDelay(-5);
    EXPECT_EQ(sheet.showDelay(), 0);
}

TEST(ProgressSheetSizeText, UnitsAndRounding)
{
    const struct {
        const char* name;
        qint64 bytes;
        const char* text;
    } rows[] = {{"zero", 0, ""},
                {"negative", -5, ""},
                {"bytes", 1023, "1023 B"},
                {"one_kilobyte", 1024, "1 KB"},
                {"kilobytes_round_to_nearest", 1536, "2 KB"},
                {"below_a_mebibyte", 1024 * 1024 - 1, "1024 KB"},
                {"one_and_a_half_megabytes", 1024 * 1024 * 3 / 2, "1,5 MB"},
                {"gigabytes", qint64(5) * 1024 * 1024 * 1024 / 2, "2,5 GB"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ProgressSheet::fileSizeText(row.bytes), QString::fromUtf8(row.text));
    }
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

TEST_F(ProgressSheetTest, OverallProgressNeverDecreasesAsStepsAdvance)
{
    // Uneven weights, a zero and a negative one: walking forward through the steps and their
    // fractions (with indeterminate stretches between) never moves the bar back.
    QPointer<ProgressSheet> sheet = new ProgressSheet(window->centralWidget());
    sheet->setSteps({{QStringLiteral("a"), QString(), 2.0},
                     {QStringLiteral("b"), QString(), 0.0},
                     {QStringLiteral("c"), QString(), 5.0},
                     {QStringLiteral("d"), QString(), -1.0},
                     {QStringLiteral("e"), QString(), 1.0}});
    sheet->setShowDelay(100000); // stays hidden: only the model is under test
    sheet->begin();
    double last = sheet->overallProgress();
    EXPECT_EQ(last, 0.0);
    for (int step = 0; step < 5; ++step) {
        sheet->startStep(step);
        for (double f : {-1.0, 0.0, 0.25, 0.5, 1.0}) {
            SCOPED_TRACE(QStringLiteral("step %1 fraction %2").arg(step).arg(f).toStdString());
            sheet->setStepProgress(f);
            const double now = sheet->overallProgress();
            EXPECT_GE(now, last);
            EXPECT_LE(now, 1.0);
            last = now;
        }
    }
    EXPECT_DOUBLE_EQ(last, 1.0);
    sheet->finishSuccess();
    EXPECT_EQ(sheet->overallProgress(), 1.0);
    EXPECT_EQ(sheet->currentStep(), 5);
    flushDeletes();
    EXPECT_TRUE(sheet.isNull());
}

TEST_F(ProgressSheetTest, StepTimesErrorsAndReplacingLaterSteps)
{
    auto* sheet = new ProgressSheet(window->centralWidget());
    QPointer<ProgressSheet> guard(sheet);
    sheet->setSteps({{QStringLiteral("Leer"), QString(), 1.0},
                     {QStringLiteral("Provisional"), QString(), 1.0}});
    EXPECT_EQ(sheet->stepStartedAt(), (QList<double>{-1.0, -1.0}));
    sheet->startStep(1); // before begin(): no times yet
    EXPECT_EQ(sheet->stepStartedAt(), (QList<double>{-1.0, -1.0}));
    sheet->startStep(0);
    sheet->setShowDelay(100000);
    sheet->begin();
    ASSERT_EQ(sheet->stepStartedAt().size(), 2);
    EXPECT_GE(sheet->stepStartedAt()[0], 0.0);
    EXPECT_EQ(sheet->stepFinishedAt()[0], -1.0);
    waitFor([] { return false; }, 30);

    // Once the content is known, the steps after the first one are replaced; the first
    // keeps its start time and error.
    sheet->failStep(0, QString());
    const double firstStart = sheet->stepStartedAt()[0];
    sheet->replaceStepsFrom(
        1, {{QStringLiteral("Capas"), QString(), 2.0}, {QStringLiteral("Lotes"), QString(), 3.0}});
    ASSERT_EQ(sheet->steps().size(), 3);
    EXPECT_EQ(sheet->steps()[1].label, QStringLiteral("Capas"));
    EXPECT_EQ(sheet->stepErrors(), (QStringList{QStringLiteral("falló"), QString(), QString()}));
    EXPECT_EQ(sheet->stepStartedAt()[0], firstStart);
    EXPECT_EQ(sheet->stepStartedAt()[1], -1.0);
    EXPECT_EQ(sheet->stepFinishedAt().size(), 3);

    sheet->startStep(2);
    EXPECT_GE(sheet->stepFinishedAt()[0], sheet->stepStartedAt()[0]);
    EXPECT_EQ(sheet->stepStartedAt()[1], -1.0); // skipped: never started, never ended
    EXPECT_EQ(sheet->stepFinishedAt()[1], -1.0);
    const double thirdStart = sheet->stepStartedAt()[2];
    EXPECT_GE(thirdStart, firstStart + 0.02);
    sheet->startStep(2); // a second activation keeps the first start time
    EXPECT_EQ(sheet->stepStartedAt()[2], thirdStart);

    // Out-of-range indices are ignored; null texts keep what is there.
    sheet->failStep(3, QStringLiteral("x"));
    sheet->failStep(-1, QStringLiteral("x"));
    sheet->setStepInfo(5, QStringLiteral("x"), QStringLiteral("y"));
    sheet->setStepInfo(2, QString(), QStringLiteral("lote 14"));
    EXPECT_EQ(sheet->steps()[2].label, QStringLiteral("Lotes"));
    EXPECT_EQ(sheet->steps()[2].detail, QStringLiteral("lote 14"));
    sheet->failStep(2, QStringLiteral("sin vértices"));
    EXPECT_EQ(sheet->stepErrors()[2], QStringLiteral("sin vértices"));

    // Replacing from past the end appends; replacing everything with nothing leaves the
    // default step.
    sheet->replaceStepsFrom(99, {{QStringLiteral("Fin"), QString(), 1.0}});
    EXPECT_EQ(sheet->steps().size(), 4);
    sheet->replaceStepsFrom(-3, {});
    ASSERT_EQ(sheet->steps().size(), 1);
    EXPECT_EQ(sheet->steps()[0].weight, 1.0);
    EXPECT_EQ(sheet->stepErrors(), QStringList{QString()});
    EXPECT_EQ(sheet->currentStep(), 0);
    EXPECT_GE(sheet->stepStartedAt()[0], 0.0); // begun: the current step is timed again

    sheet->finishSuccess();
    EXPECT_GE(sheet->stepFinishedAt()[0], 0.0);
    EXPECT_GE(sheet->finalElapsed(), 0.02);
    flushDeletes();
    EXPECT_TRUE(guard.isNull());
}

TEST_F(ProgressSheetTest, SuccessWithinTheDelayNeverShowsAndReleasesTheShield)
{
    QPointer<ProgressSheet> sheet = new ProgressSheet(window->centralWidget());
    sheet->begin();
    EXPECT_TRUE(sheet->isInputShieldEngaged());
    sheet->finishSuccess();
    EXPECT_FALSE(sheet->isInputShieldEngaged());
    EXPECT_EQ(sheet->phase(), ProgressSheet::Succeeded);
    EXPECT_EQ(ProgressSheet::active(), nullptr);
    EXPECT_FALSE(sheet->isVisible());
    flushDeletes();
    EXPECT_TRUE(sheet.isNull());
}

TEST_F(ProgressSheetTest, ShownSuccessStaysThenFadesAndCloses)
{
    QPointer<ProgressSheet> sheet = new ProgressSheet(window->centralWidget());
    sheet->setShowDelay(0);
    sheet->setDoneAction(QStringLiteral("Proyecto abierto"));
    sheet->setDoneSummary(QStringLiteral("12 lotes"));
    sheet->begin();
    ASSERT_TRUE(sheet->isVisible());
    QElapsedTimer clock;
    clock.start();
    sheet->finishSuccess();
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->doneAction(), QStringLiteral("Proyecto abierto"));
    sheet->finishError(QStringLiteral("x"), QStringLiteral("y")); // after success: ignored
    EXPECT_EQ(sheet->phase(), ProgressSheet::Succeeded);
    ASSERT_TRUE(waitFor([&] { return sheet.isNull() || !sheet->isVisible(); }));
    EXPECT_GE(clock.elapsed(), 300 + 200); // the 300 ms stay, then most of the 220 ms fade
    flushDeletes();
    EXPECT_TRUE(sheet.isNull());
}

TEST_F(ProgressSheetTest, ErrorShowsAtOnceAndWaitsForTheUser)
{
    // Every way the user may close a failed sheet ends the blocked call.
    const struct {
        const char* name;
        std::function<void(ProgressSheet*)> close;
    } rows[] = {
        {"escape", [](ProgressSheet* s) { QTest::keyClick(s, Qt::Key_Escape); }},
        {"return", [](ProgressSheet* s) { QTest::keyClick(s, Qt::Key_Return); }},
        {"enter", [](ProgressSheet* s) { QTest::keyClick(s, Qt::Key_Enter); }},
        {"close_request", [](ProgressSheet* s) { s->close(); }},
        {"accept_button",
         [](ProgressSheet* s) {
             const QPoint button = findPrimaryButton(s);
             ASSERT_FALSE(button.isNull());
             QTest::mouseClick(s, Qt::LeftButton, Qt::NoModifier, button);
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QPointer<ProgressSheet> sheet = new ProgressSheet(window->centralWidget());
        sheet->setSteps(
            {{QStringLiteral("Leer"), QString(), 1.0}, {QStringLiteral("Capas"), QString(), 1.0}});
        sheet->begin(); // within the 350 ms show delay
        sheet->startStep(1);
        bool visibleWhileWaiting = false;
        bool expandedWhileWaiting = false;
        bool closerRan = false;
        QTimer::singleShot(60, [&] {
            if (sheet.isNull())
                return;
            visibleWhileWaiting = sheet->isVisible();
            sheet->toggleDetail();
            expandedWhileWaiting = sheet->isDetailExpanded();
            closerRan = true;
            row.close(sheet.data());
        });
        QElapsedTimer clock;
        clock.start();
        sheet->finishError(QStringLiteral("No se pudo abrir"), QStringLiteral("Archivo dañado"),
                           QStringLiteral("  línea 3\n"));
        EXPECT_TRUE(closerRan);
        EXPECT_GE(clock.elapsed(), 55);
        // Visible 60 ms in: the error did not wait for the 350 ms show delay. (Not measured
        // by the clock, which a loaded machine stretches.)
        EXPECT_TRUE(visibleWhileWaiting);
        EXPECT_TRUE(expandedWhileWaiting);
        if (!sheet.isNull()) {
            EXPECT_FALSE(sheet->isVisible());
            EXPECT_EQ(sheet->phase(), ProgressSheet::Failed);
            EXPECT_EQ(sheet->errorDetails(), QStringLiteral("línea 3"));
            // The current step carries the failure.
            EXPECT_EQ(sheet->stepErrors(), (QStringList{QString(), QStringLiteral("falló")}));
        }
        flushDeletes();
        EXPECT_TRUE(sheet.isNull());
    }
}

TEST_F(ProgressSheetTest, ErrorAfterStepErrorsEndsAllStepsAndAfterQuietStillApplies)
{
    QPointer<ProgressSheet> sheet = new ProgressSheet(window->centralWidget());
    sheet->setSteps({{QStringLiteral("a"), QString(), 1.0}, {QStringLiteral("b"), QString(), 1.0}});
    sheet->setShowDelay(0);
    sheet->begin();
    sheet->failStep(0, QStringLiteral("sin capas"));
    sheet->finishQuiet();
    EXPECT_TRUE(sheet->isFinished());
    bool failedWhileWaiting = false;
    QTimer::singleShot(20, [&] {
        if (sheet.isNull())
            return;
        failedWhileWaiting = sheet->phase() == ProgressSheet::Failed && sheet->isVisible();
        EXPECT_EQ(sheet->currentStep(), 2);
        EXPECT_GE(sheet->stepFinishedAt()[0], 0.0);
        EXPECT_EQ(sheet->stepErrors()[1], QString()); // an earlier step error is the cause
        sheet->toggleDetail();                        // no details: nothing to show
        EXPECT_FALSE(sheet->isDetailExpanded());
        QTest::keyClick(sheet.data(), Qt::Key_Escape);
    });
    sheet->finishError(QStringLiteral("Error"), QString());
    EXPECT_TRUE(failedWhileWaiting);
    flushDeletes();
    EXPECT_TRUE(sheet.isNull());
}

TEST_F(ProgressSheetTest, ErrorUnderAMessageCaptureIsRecordedWithoutWaiting)
{
    QStringList outer;
    {
        Velmo::ScopedMessageCapture capture;
        QPointer<ProgressSheet> sheet = new ProgressSheet(window->centralWidget());
        sheet->setShowDelay(0);
        sheet->begin();
        bool timerRan = false;
        QTimer::singleShot(500, [&] { timerRan = true; });
        // Should the error wait after all, end the wait so the case fails instead of hanging.
        QTimer::singleShot(1000, [sheet] {
            if (!sheet.isNull())
                QTest::keyClick(sheet.data(), Qt::Key_Escape);
        });
        sheet->finishError(QStringLiteral("Exportar PDF"), QStringLiteral("Disco lleno"),
                           QStringLiteral("detalle"));
        EXPECT_FALSE(timerRan); // returned without waiting for anyone
        EXPECT_EQ(capture.messages, QStringList{QStringLiteral("Exportar PDF: Disco lleno")});
        EXPECT_EQ(ProgressSheet::active(), nullptr);
        flushDeletes();
        EXPECT_TRUE(sheet.isNull());
        waitFor([&] { return timerRan; });
    }

    // With no capture open, the error waits for the user.
    QPointer<ProgressSheet> sheet = new ProgressSheet(window->centralWidget());
    bool closedByUser = false;
    QTimer::singleShot(50, [&] {
        closedByUser = !sheet.isNull() && sheet->isVisible();
        if (!sheet.isNull())
            QTest::keyClick(sheet.data(), Qt::Key_Return);
    });
    sheet->finishError(QStringLiteral("Error"), QStringLiteral("mensaje"));
    EXPECT_TRUE(closedByUser);
    flushDeletes();
    EXPECT_TRUE(sheet.isNull());
}

TEST_F(ProgressSheetTest, InputShieldSwallowsInputDuringTheShowDelay)
{
    auto* edit = new QLineEdit(window->centralWidget());
    auto* button = new QPushButton(QStringLiteral("Botón"), window->centralWidget());
    button->move(0, 40);
    edit->show();
    button->show();
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    window->activateWindow();
    edit->setFocus();

    QPointer<ProgressSheet> sheet = new ProgressSheet(window->centralWidget());
    sheet->begin();
    ASSERT_TRUE(sheet->isInputShieldEngaged());
    QTest::keyClicks(edit, QStringLiteral("abc"));
    QTest::mouseClick(button, Qt::LeftButton);
    QCloseEvent close;
    QCoreApplication::sendEvent(window.get(), &close); // not spontaneous: passes
    EXPECT_EQ(edit->text(), QString());
    EXPECT_EQ(clicks, 0);
    sheet->finishQuiet();
    EXPECT_FALSE(sheet->isInputShieldEngaged());
    flushDeletes();
    EXPECT_TRUE(sheet.isNull());

    // Released: the same input arrives again.
    QTest::keyClicks(edit, QStringLiteral("x"));
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(edit->text(), QStringLiteral("x"));
    EXPECT_EQ(clicks, 1);

    // A destroyed sheet releases its shield too.
    auto* doomed = new ProgressSheet(window->centralWidget());
    doomed->begin();
    delete doomed;
    QTest::keyClicks(edit, QStringLiteral("y"));
    EXPECT_EQ(edit->text(), QStringLiteral("xy"));
}

} // namespace
