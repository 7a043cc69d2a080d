#include "app/ui/UiTaskRunner.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QPointer>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <thread>

namespace
{

using Velmo::BusyTaskInfo;
using Velmo::ProgressSheet;
using Velmo::runTaskWithBusyDialog;
namespace BusySheet = Velmo::BusySheet;

void ensureApplication()
{
    if (QCoreApplication::instance() != nullptr)
        return;
    static int argc = 1;
    static char name[] = "velmo_app_ui_tests";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv); // never destroyed: see testing/GuiTestApplication.h
}

void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// Spins on the pool thread until `flag` is set by the GUI thread, for at most 5 s (a GUI
// that never processes events then shows up as a missing observation, not a hang).
void spinUntil(const std::atomic<bool>& flag)
{
    QElapsedTimer clock;
    clock.start();
    while (!flag.load() && clock.elapsed() < 5000)
        QThread::msleep(2);
}

// What the GUI thread saw of the sheets while a job ran, sampled by a timer.
struct SheetWatch {
    QPointer<ProgressSheet> sheet; // the first active sheet seen
    bool sawVisible = false;
    QString action;
    ProgressSheet::Icon icon = ProgressSheet::Generic;
    ProgressSheet::Density density = ProgressSheet::Regular;
    bool cancellable = true;
    QString title;
    int ticks = 0;
};

class UiTaskRunnerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ensureApplication();
        window = std::make_unique<QMainWindow>();
        window->setCentralWidget(new QWidget);
        window->resize(900, 600);
        window->show();
        QObject::connect(&probe, &QTimer::timeout, [this] { sample(); });
        probe.start(5);
    }
    void TearDown() override
    {
        probe.stop();
        while (ProgressSheet* sheet = ProgressSheet::active())
            sheet->finishCancelled();
        flushDeletes();
        window.reset();
        Velmo::processWaitHookRef() = nullptr;
    }
    void sample()
    {
        ++watch.ticks;
        ProgressSheet* sheet = ProgressSheet::active();
        if (sheet == nullptr || sheet == outer)
            return;
        if (watch.sheet == nullptr) {
            watch.sheet = sheet;
            watch.action = sheet->action();
            watch.icon = sheet->icon();
            watch.density = sheet->density();
            watch.cancellable = sheet->isCancellable();
            watch.title = sheet->title();
        }
        if (sheet->isVisible()) {
            watch.sawVisible = true;
            onVisible(sheet);
        }
    }

    std::unique_ptr<QMainWindow> window;
    QTimer probe;
    SheetWatch watch;
    ProgressSheet* outer = nullptr;
    std::function<void(ProgressSheet*)> onVisible = [](ProgressSheet*) {};
};

TEST(BusySheetText, ActionIsCleanedForDisplay)
{
    ensureApplication();
    const struct {
        const char* name;
        const char* label;
        const char* action;
    } rows[] = {
        {"trailing_dots", "Leyendo DXF (nativo)...", "Leyendo DXF (nativo)"},
        {"ellipsis_character", "Generando curvas\u2026 ", "Generando curvas"},
        {"phrase_with_dots", "Exportando plano, por favor espere...", "Exportando plano"},
        {"phrase_any_case", "Exportando plano, Por Favor Espere", "Exportando plano"},
        {"phrase_without_comma", "Leyendo archivo por favor espere.", "Leyendo archivo"},
        {"dots_before_phrase", "Leyendo..., por favor espere", "Leyendo"},
        {"only_one_phrase_removed", "A, por favor espere, por favor espere", "A, por favor espere"},
        {"final_comma", "Calculando áreas,", "Calculando áreas"},
        {"only_dots_and_blanks", " . .. \u2026 ", "Procesando"},
        {"empty", "", "Procesando"},
        {"inner_dots_kept", "Leyendo v1.2 del archivo", "Leyendo v1.2 del archivo"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(BusySheet::sheetAction(QString::fromUtf8(row.label)),
                  QString::fromUtf8(row.action));
    }
}

TEST(BusySheetText, NestedDetailAddsTheFileNameAfterAMiddleDot)
{
    ensureApplication();
    EXPECT_EQ(BusySheet::nestedDetail(QStringLiteral("Leyendo DXF..."),
                                      QStringLiteral("/obras/lima/plano.dxf")),
              QStringLiteral("Leyendo DXF \u00B7 plano.dxf"));
    EXPECT_EQ(BusySheet::nestedDetail(QStringLiteral("Leyendo DXF..."), QString()),
              QStringLiteral("Leyendo DXF"));
}

TEST(BusySheetText, IconFromSuffixThenFromTitle)
{
    ensureApplication();
    const struct {
        const char* name;
        const char* label;
        const char* file;
        ProgressSheet::Icon icon;
    } rows[] = {
        {"dxf_capitals_beats_title", "Descargando PDF", "/a/PLANO.DXF", ProgressSheet::Cad},
        {"project_file", "Abriendo", "/a/obra.vrk", ProgressSheet::Project},
        {"pdf_file", "Leyendo", "/a/informe.pdf", ProgressSheet::Pdf},
        {"tiff_file", "Leyendo", "/a/orto.tiff", ProgressSheet::Raster},
        {"laz_file", "Leyendo", "/a/nube.laz", ProgressSheet::Raster},
        {"pdf_title_beats_dxf", "Exportando PDF del DXF", "", ProgressSheet::Pdf},
        {"download", "Descargando teselas", "", ProgressSheet::Download},
        {"cad_word", "Importando bloques CAD", "", ProgressSheet::Cad},
        {"raster_accent", "Cargando ráster", "", ProgressSheet::Raster},
        {"contours", "Generando curvas de nivel", "", ProgressSheet::Raster},
        {"search_any_case", "BUSCANDO lotes", "", ProgressSheet::Search},
        {"search_only_at_start", "Lotes buscando", "", ProgressSheet::Generic},
        {"unknown_suffix_falls_to_title", "Leyendo shapefile", "/a/vias.shp",
         ProgressSheet::Generic},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(BusySheet::sheetIcon(QString::fromUtf8(row.label), QString::fromUtf8(row.file)),
                  row.icon);
    }
}

TEST(BusySheetText, ProcessSubjectIsTheFirstQualifyingArgument)
{
    ensureApplication();
    QTemporaryDir work;
    QTemporaryDir temp;
    ASSERT_TRUE(work.isValid() && temp.isValid());
    const auto touch = [](const QString& path) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    };
    const QString script = work.filePath(QStringLiteral("puente.py"));
    const QString request = temp.filePath(QStringLiteral("pedido.txt"));
    const QString options = work.filePath(QStringLiteral("opciones.conf"));
    const QString input = work.filePath(QStringLiteral("base.obs"));
    for (const QString& path : {script, request, options, input})
        touch(path);
    const QString tempCanonical = QFileInfo(temp.path()).canonicalFilePath();

    EXPECT_EQ(BusySheet::processSubjectFile({QStringLiteral("-k"), script, request, options, input},
                                            tempCanonical),
              options);
    EXPECT_EQ(BusySheet::processSubjectFile({QStringLiteral("--entrada=") + input,
                                             QStringLiteral("x"), QStringLiteral("relativo.obs"),
                                             work.filePath(QStringLiteral("falta.obs"))},
                                            tempCanonical),
              QString());
    // Without a known temporary folder, a file there counts.
    EXPECT_EQ(BusySheet::processSubjectFile({request}, QString()), request);
}

TEST_F(UiTaskRunnerTest, CompactSheetIsConfiguredButNotBegun)
{
    QPointer<ProgressSheet> sheet = BusySheet::createCompactSheet(
        window->centralWidget(), QStringLiteral("Leyendo DXF (nativo)..."),
        QStringLiteral("/obras/plano.dxf"), false);
    EXPECT_EQ(sheet->density(), ProgressSheet::Compact);
    EXPECT_EQ(sheet->icon(), ProgressSheet::Cad);
    EXPECT_EQ(sheet->action(), QStringLiteral("Leyendo DXF (nativo)"));
    EXPECT_EQ(sheet->title(), QStringLiteral("plano.dxf"));
    ASSERT_EQ(sheet->steps().size(), 1);
    EXPECT_EQ(sheet->steps()[0].weight, 1.0);
    EXPECT_FALSE(sheet->isCancellable());
    EXPECT_FALSE(sheet->isBegun());
    EXPECT_EQ(sheet->parentWidget(), window.get());
    delete sheet;
}

TEST_F(UiTaskRunnerTest, GuiTimersKeepFiringWhileTheTaskRuns)
{
    std::atomic<int> ticks{0};
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(10);
    std::atomic<bool> enough{false};
    QObject::connect(&timer, &QTimer::timeout, [&] { enough = ticks.load() >= 15; });
    Qt::HANDLE taskThread = nullptr;
    const bool ok = runTaskWithBusyDialog(
        window.get(), QString(),
        [&] {
            taskThread = QThread::currentThreadId();
            spinUntil(enough); // ends only if the GUI thread keeps delivering timer events
        },
        false);
    EXPECT_TRUE(ok);
    EXPECT_GE(ticks.load(), 15);
    EXPECT_NE(taskThread, QThread::currentThreadId());
    EXPECT_TRUE(watch.sheet.isNull()); // no title: nothing shown
}

TEST_F(UiTaskRunnerTest, LongTaskShowsTheCompactSheetAfterTheDelayThenClosesIt)
{
    std::atomic<bool> seen{false};
    onVisible = [&](ProgressSheet*) { seen = true; };
    QElapsedTimer clock;
    clock.start();
    const bool ok = runTaskWithBusyDialog(
        window.get(),
        BusyTaskInfo{QStringLiteral("Leyendo DXF (nativo), por favor espere..."),
                     QStringLiteral("/obras/lima/plano.dxf")},
        [&] { spinUntil(seen); });
    EXPECT_TRUE(ok);
    EXPECT_TRUE(watch.sawVisible);
    EXPECT_GE(clock.elapsed(), 340); // not before the show delay
    EXPECT_EQ(watch.action, QStringLiteral("Leyendo DXF (nativo)"));
    EXPECT_EQ(watch.title, QStringLiteral("plano.dxf"));
    EXPECT_EQ(watch.icon, ProgressSheet::Cad);
    EXPECT_EQ(watch.density, ProgressSheet::Compact);
    EXPECT_FALSE(watch.cancellable);
    EXPECT_EQ(ProgressSheet::active(), nullptr);
    // Closed quietly: gone once it has been visible 300 ms.
    ProgressSheet::waitUntil([&] { return watch.sheet.isNull() || !watch.sheet->isVisible(); });
    flushDeletes();
    EXPECT_TRUE(watch.sheet.isNull());
}

TEST_F(UiTaskRunnerTest, QuickOrThrowingTasksNeverShowTheSheet)
{
    for (bool throws : {false, true}) {
        SCOPED_TRACE(throws ? "throws" : "returns");
        watch = SheetWatch{};
        std::atomic<bool> sampled{false};
        QObject::connect(
            &probe, &QTimer::timeout, &probe, [&] { sampled = true; }, Qt::SingleShotConnection);
        const bool ok = runTaskWithBusyDialog(window.get(), QStringLiteral("Calculando..."), [&] {
            spinUntil(sampled); // the probe has seen the sheet before the task ends
            if (throws)
                throw std::runtime_error("falla");
        });
        EXPECT_EQ(ok, !throws);
        EXPECT_FALSE(watch.sheet.isNull()); // a sheet was begun...
        EXPECT_EQ(watch.action, QStringLiteral("Calculando"));
        EXPECT_FALSE(watch.sawVisible); // ...but never shown
        EXPECT_EQ(ProgressSheet::active(), nullptr);
        flushDeletes();
        EXPECT_TRUE(watch.sheet.isNull());
    }
}

TEST_F(UiTaskRunnerTest, EmptyTaskSucceedsAtOnce)
{
    EXPECT_TRUE(runTaskWithBusyDialog(window.get(), BusyTaskInfo{QStringLiteral("X"), {}}, {}));
}

TEST_F(UiTaskRunnerTest, OffTheGuiThreadTheTaskRunsInlineWithoutSheet)
{
    bool okReturn = false;
    bool okThrow = true;
    bool sameThread = false;
    std::thread worker([&] {
        const auto self = std::this_thread::get_id();
        okReturn = runTaskWithBusyDialog(nullptr, QStringLiteral("Leyendo..."),
                                         [&] { sameThread = std::this_thread::get_id() == self; });
        okThrow = runTaskWithBusyDialog(nullptr, QStringLiteral("Leyendo..."), [] { throw 7; });
    });
    worker.join();
    EXPECT_TRUE(okReturn);
    EXPECT_FALSE(okThrow);
    EXPECT_TRUE(sameThread);
    EXPECT_EQ(ProgressSheet::active(), nullptr);
}

TEST_F(UiTaskRunnerTest, TaskBorrowsTheActiveSheetsStepAndGivesItBack)
{
    QPointer<ProgressSheet> sheet = new ProgressSheet(window->centralWidget());
    outer = sheet;
    sheet->setSteps({{QStringLiteral("Leer"), QStringLiteral("obra.vrk"), 1.0},
                     {QStringLiteral("Capas"), QString(), 1.0}});
    sheet->setShowDelay(0);
    sheet->begin();
    sheet->setStepDetail(QStringLiteral("12 MB"));
    sheet->setStepProgress(0.4);

    QString detailDuring;
    double progressDuring = 0.0;
    ProgressSheet* activeDuring = nullptr;
    std::atomic<bool> looked{false};
    QTimer::singleShot(20, [&] {
        detailDuring = sheet->currentDetail();
        progressDuring = sheet->stepProgress();
        activeDuring = ProgressSheet::active();
        looked = true;
    });
    EXPECT_TRUE(runTaskWithBusyDialog(
        window.get(),
        BusyTaskInfo{QStringLiteral("Leyendo DXF..."), QStringLiteral("/obras/lima/plano.dxf")},
        [&] { spinUntil(looked); }));
    EXPECT_EQ(detailDuring, QStringLiteral("Leyendo DXF \u00B7 plano.dxf"));
    EXPECT_EQ(progressDuring, -1.0);
    EXPECT_EQ(activeDuring, sheet.data()); // no second sheet
    EXPECT_TRUE(watch.sheet.isNull());
    EXPECT_EQ(sheet->currentDetail(), QStringLiteral("12 MB"));
    EXPECT_EQ(sheet->stepProgress(), 0.4);

    // When the outer sheet moved on to another step meanwhile, nothing is put back.
    looked = false;
    QTimer::singleShot(20, [&] {
        sheet->startStep(1, QStringLiteral("capa 1"));
        looked = true;
    });
    EXPECT_TRUE(runTaskWithBusyDialog(window.get(), QStringLiteral("Leyendo..."),
                                      [&] { spinUntil(looked); }));
    EXPECT_EQ(sheet->currentStep(), 1);
    EXPECT_EQ(sheet->currentDetail(), QStringLiteral("capa 1"));
    EXPECT_EQ(sheet->steps()[0].detail, QStringLiteral("Leyendo")); // left as the job set it
    sheet->finishCancelled();
}

TEST_F(UiTaskRunnerTest, NestedTasksUnwindInOrder)
{
    QPointer<ProgressSheet> sheet = new ProgressSheet(window->centralWidget());
    outer = sheet;
    sheet->setShowDelay(0);
    sheet->begin();
    sheet->setStepDetail(QStringLiteral("inicio"));
    QString innerDetail;
    QString afterInner;
    std::atomic<bool> done{false};
    QTimer::singleShot(10, [&] {
        runTaskWithBusyDialog(window.get(), QStringLiteral("Interior"),
                              [&] { QThread::msleep(20); });
        afterInner = sheet->currentDetail();
        done = true;
    });
    QTimer::singleShot(20, [&] { innerDetail = sheet->currentDetail(); });
    EXPECT_TRUE(
        runTaskWithBusyDialog(window.get(), QStringLiteral("Exterior"), [&] { spinUntil(done); }));
    EXPECT_EQ(innerDetail, QStringLiteral("Interior"));
    EXPECT_EQ(afterInner, QStringLiteral("Exterior"));
    EXPECT_EQ(sheet->currentDetail(), QStringLiteral("inicio"));
    sheet->finishCancelled();
}

// --- The process-wait hook ---

std::unique_ptr<QProcess> startSleeper(const QString& seconds, const QStringList& extra = {})
{
    auto process = std::make_unique<QProcess>();
    process->start(QStringLiteral("/bin/sleep"), QStringList{seconds} + extra);
    process->waitForStarted();
    return process;
}

void stop(QProcess& process)
{
    process.kill();
    process.waitForFinished(3000);
}

TEST_F(UiTaskRunnerTest, WaitWithoutHookBlocksAndClearsTheFlag)
{
    QProcess process;
    process.start(QStringLiteral("/bin/true"));
    Velmo::processWaitCancelledRef() = true;
    EXPECT_TRUE(Velmo::waitForProcessFinished(process, 0, QStringLiteral("Probando")));
    EXPECT_FALSE(Velmo::processWaitCancelledRef());
    EXPECT_TRUE(watch.sheet.isNull());
}

TEST_F(UiTaskRunnerTest, WaitGoesThroughTheInstalledHook)
{
    QStringList calls;
    Velmo::processWaitHookRef() = [&](QProcess&, int timeoutMs, const QString& label) {
        calls << QStringLiteral("%1 %2").arg(label).arg(timeoutMs);
        return false;
    };
    QProcess process;
    Velmo::processWaitCancelledRef() = true;
    EXPECT_FALSE(Velmo::waitForProcessFinished(process, 1234, QStringLiteral("Convirtiendo")));
    EXPECT_FALSE(Velmo::processWaitCancelledRef());
    EXPECT_EQ(calls, QStringList{QStringLiteral("Convirtiendo 1234")});
}

TEST_F(UiTaskRunnerTest, HookOnAFinishedProcessReturnsAtOnce)
{
    Velmo::installUiProcessWaitHook();
    QProcess process;
    process.start(QStringLiteral("/bin/true"));
    process.waitForFinished(3000);
    Velmo::processWaitCancelledRef() = true;
    EXPECT_TRUE(Velmo::processWaitHookRef()(process, 0, QStringLiteral("Probando")));
    EXPECT_TRUE(Velmo::processWaitCancelledRef()); // not touched
    EXPECT_TRUE(watch.sheet.isNull());
}

TEST_F(UiTaskRunnerTest, HookOnAWorkerThreadBlocksWithoutSheet)
{
    Velmo::installUiProcessWaitHook();
    bool result = false;
    bool flagAfter = false;
    std::thread worker([&] {
        QProcess process;
        process.start(QStringLiteral("/bin/sleep"), {QStringLiteral("0.2")});
        Velmo::processWaitCancelledRef() = true;
        result = Velmo::processWaitHookRef()(process, 5000, QStringLiteral("Esperando"));
        flagAfter = Velmo::processWaitCancelledRef();
    });
    worker.join();
    EXPECT_TRUE(result);
    EXPECT_TRUE(flagAfter); // left unchanged
    EXPECT_TRUE(watch.sheet.isNull());
}

TEST_F(UiTaskRunnerTest, HookWaitsBehindACompactSheetUntilTheProcessEnds)
{
    Velmo::installUiProcessWaitHook();
    // Files in the temporary folder are never shown. The test may itself run under the
    // temporary folder (a build in /tmp), so the temporary folder is moved elsewhere for
    // the wait instead of placing the file beside the test.
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QByteArray savedTmp = qgetenv("TMPDIR");
    const bool hadTmp = qEnvironmentVariableIsSet("TMPDIR");
    const QString otherTemp = work.filePath(QStringLiteral("otra-temporal"));
    ASSERT_TRUE(QDir().mkpath(otherTemp));
    qputenv("TMPDIR", QFile::encodeName(otherTemp));
    const auto restoreTmp = qScopeGuard([&] {
        if (hadTmp)
            qputenv("TMPDIR", savedTmp);
        else
            qunsetenv("TMPDIR");
    });
    ASSERT_FALSE(QFileInfo(work.filePath(QStringLiteral("x")))
                     .absoluteFilePath()
                     .startsWith(QDir::tempPath() + QLatin1Char('/')));
    const QString options = work.filePath(QStringLiteral("opciones.conf"));
    {
        QFile file(options);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // The shell ignores the file argument ($0 of the command); the sheet shows it.
    QProcess process;
    process.start(QStringLiteral("/bin/sh"),
                  {QStringLiteral("-c"), QStringLiteral("sleep 30"), options});
    ASSERT_TRUE(process.waitForStarted());
    // The process ends once the sheet has been seen: the wait must notice it.
    onVisible = [&](ProgressSheet*) { process.kill(); };
    EXPECT_TRUE(Velmo::waitForProcessFinished(process, 0, QString()));
    EXPECT_FALSE(Velmo::processWaitCancelledRef());
    EXPECT_EQ(process.state(), QProcess::NotRunning);
    EXPECT_TRUE(watch.sawVisible);
    EXPECT_EQ(watch.action, QStringLiteral("Procesando"));
    EXPECT_EQ(watch.title, QStringLiteral("opciones.conf"));
    EXPECT_TRUE(watch.cancellable);
}

TEST_F(UiTaskRunnerTest, HookTimeOutReturnsFalseAndLeavesTheProcessRunning)
{
    Velmo::installUiProcessWaitHook();
    auto process = startSleeper(QStringLiteral("30"));
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(Velmo::waitForProcessFinished(*process, 500, QStringLiteral("Esperando...")));
    EXPECT_GE(clock.elapsed(), 490);
    EXPECT_FALSE(Velmo::processWaitCancelledRef());
    EXPECT_EQ(process->state(), QProcess::Running);
    // Closed quietly, not as cancelled: a sheet shown after the 350 ms delay has been on
    // screen less than 300 ms at the 500 ms time-out, so a quiet finish keeps it there. (On
    // a loaded machine the show may slip past the time-out; then it never appears.)
    ASSERT_FALSE(watch.sheet.isNull());
    EXPECT_TRUE(watch.sheet->isFinished());
    EXPECT_FALSE(watch.sheet->isCancelRequested());
    if (watch.sawVisible) {
        EXPECT_TRUE(watch.sheet->isVisible());
    }
    EXPECT_EQ(ProgressSheet::active(), nullptr);
    stop(*process);
}

TEST_F(UiTaskRunnerTest, CancelOnTheCompactSheetEndsTheWait)
{
    Velmo::installUiProcessWaitHook();
    auto process = startSleeper(QStringLiteral("30"));
    ProgressSheet::Phase phaseAtCancel = ProgressSheet::Running;
    onVisible = [&](ProgressSheet* sheet) {
        sheet->requestCancel();
        phaseAtCancel = sheet->phase();
    };
    EXPECT_FALSE(Velmo::waitForProcessFinished(*process, 0, QStringLiteral("Esperando")));
    EXPECT_TRUE(Velmo::processWaitCancelledRef());
    EXPECT_EQ(phaseAtCancel, ProgressSheet::Cancelling);
    EXPECT_EQ(process->state(), QProcess::Running);
    // Ended as cancelled: closed at once, no 300 ms linger.
    EXPECT_TRUE(watch.sheet.isNull() || !watch.sheet->isVisible());
    stop(*process);
}

TEST_F(UiTaskRunnerTest, HookWritesIntoTheActiveSheetAndRestoresIt)
{
    Velmo::installUiProcessWaitHook();
    QPointer<ProgressSheet> sheet = new ProgressSheet(window->centralWidget());
    outer = sheet;
    sheet->setShowDelay(0);
    sheet->begin();
    sheet->setStepDetail(QStringLiteral("antes"));
    sheet->setStepProgress(0.25);
    QString detailDuring;
    double progressDuring = 0.0;
    QTimer::singleShot(50, [&] {
        detailDuring = sheet->currentDetail();
        progressDuring = sheet->stepProgress();
    });
    auto process = startSleeper(QStringLiteral("0.3"));
    EXPECT_TRUE(Velmo::waitForProcessFinished(*process, 0, QStringLiteral("Convirtiendo...")));
    EXPECT_EQ(detailDuring, QStringLiteral("Convirtiendo"));
    EXPECT_EQ(progressDuring, -1.0);
    EXPECT_TRUE(watch.sheet.isNull());
    EXPECT_EQ(sheet->currentDetail(), QStringLiteral("antes"));
    EXPECT_EQ(sheet->stepProgress(), 0.25);

    // An outer sheet already asked to cancel: no wait at all.
    sheet->requestCancel();
    auto running = startSleeper(QStringLiteral("30"));
    EXPECT_FALSE(Velmo::waitForProcessFinished(*running, 0, QStringLiteral("Convirtiendo")));
    EXPECT_TRUE(Velmo::processWaitCancelledRef());
    stop(*running);
    sheet->finishCancelled();
}

} // namespace
