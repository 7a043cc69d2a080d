#include "app/ui/UiTaskRunner.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPointer>
#include <QRunnable>
#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <memory>

namespace Velmo
{

namespace
{

bool onGuiThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app != nullptr && QThread::currentThread() == app->thread();
}

QString processingText()
{
    return QCoreApplication::translate("UiTaskRunner", "Procesando");
}

// Removes trailing '.' and '…' one at a time, trimming before and after.
QString stripTrailingDots(QString text)
{
    text = text.trimmed();
    while (text.endsWith(QLatin1Char('.')) || text.endsWith(QChar(0x2026)))
        text.chop(1);
    return text.trimmed();
}

// An outer sheet's step, lent to a nested job and given back when the job ends, but only
// when the sheet is still running the same step.
class NestedStep
{
public:
    explicit NestedStep(ProgressSheet* sheet)
        : m_sheet(sheet), m_detail(sheet->currentDetail()), m_progress(sheet->stepProgress()),
          m_index(sheet->currentStep())
    {
    }
    NestedStep(const NestedStep&) = delete;
    NestedStep& operator=(const NestedStep&) = delete;
    ~NestedStep()
    {
        if (m_sheet == nullptr || m_sheet->isFinished() || m_sheet->currentStep() != m_index)
            return;
        m_sheet->setStepDetail(m_detail);
        m_sheet->setStepProgress(m_progress);
    }

private:
    QPointer<ProgressSheet> m_sheet;
    QString m_detail;
    double m_progress = -1.0;
    int m_index = 0;
};

// Shared by the GUI thread and the pool thread; the pool thread touches the caller's frame
// (the task) only before it sets `done`.
struct TaskState {
    std::atomic<bool> done{false};
    std::atomic<bool> failed{false};
};

const QStringList& skippedSubjectSuffixes()
{
    static const QStringList suffixes = {
        QStringLiteral("py"),  QStringLiteral("pyc"),  QStringLiteral("exe"),
        QStringLiteral("bat"), QStringLiteral("cmd"),  QStringLiteral("sh"),
        QStringLiteral("scr"), QStringLiteral("json"), QStringLiteral("raw")};
    return suffixes;
}

bool uiProcessWait(QProcess& process, int timeoutMs, const QString& label)
{
    if (!onGuiThread())
        return process.waitForFinished(timeoutMs > 0 ? timeoutMs : -1);

    ProgressSheet* outer = ProgressSheet::active();
    if (outer != nullptr && outer->isCancelRequested()) {
        const bool running = process.state() != QProcess::NotRunning;
        processWaitCancelledRef() = running;
        return !running;
    }

    bool finishedMark = false;
    QMetaObject::Connection finishedConnection =
        QObject::connect(&process, &QProcess::finished, &process,
                         [&finishedMark](int, QProcess::ExitStatus) { finishedMark = true; });
    if (process.state() == QProcess::NotRunning) {
        QObject::disconnect(finishedConnection);
        return true;
    }

    QElapsedTimer clock;
    clock.start();
    const QString file = BusySheet::processSubjectFile(
        process.arguments(), QFileInfo(QDir::tempPath()).canonicalFilePath());
    const QString title = label.isEmpty() ? processingText() : label;

    std::unique_ptr<NestedStep> nested;
    QPointer<ProgressSheet> compact;
    ProgressSheet* host = nullptr;
    if (outer != nullptr) {
        nested = std::make_unique<NestedStep>(outer);
        outer->setStepDetail(BusySheet::nestedDetail(title, file));
        outer->setStepProgress(-1.0);
        host = outer;
    } else {
        compact = BusySheet::createCompactSheet(nullptr, title, file, true);
        host = compact;
    }
    bool cancelledMark = false;
    QMetaObject::Connection cancelConnection = QObject::connect(
        host, &ProgressSheet::cancelClicked, host, [&cancelledMark] { cancelledMark = true; });
    if (compact != nullptr)
        compact->begin();

    ProgressSheet::waitUntil([&] {
        return finishedMark || cancelledMark || process.state() == QProcess::NotRunning ||
               (timeoutMs > 0 && clock.elapsed() >= timeoutMs);
    });

    const bool finished = finishedMark || process.state() == QProcess::NotRunning;
    const bool cancelled = cancelledMark;
    processWaitCancelledRef() = cancelled;
    QObject::disconnect(finishedConnection);
    QObject::disconnect(cancelConnection);

    if (compact != nullptr) {
        if (cancelled)
            compact->finishCancelled();
        else
            compact->finishQuiet();
    }
    nested.reset();
    return finished && !cancelled;
}

} // namespace

namespace BusySheet
{

QString sheetAction(const QString& label)
{
    QString text = stripTrailingDots(label);
    static const QString withComma = QStringLiteral(", por favor espere");
    static const QString withoutComma = QStringLiteral(" por favor espere");
    if (text.endsWith(withComma, Qt::CaseInsensitive))
        text.chop(withComma.size());
    else if (text.endsWith(withoutComma, Qt::CaseInsensitive))
        text.chop(withoutComma.size());
    text = stripTrailingDots(text);
    if (text.endsWith(QLatin1Char(',')))
        text.chop(1);
    if (text.isEmpty())
        return processingText();
    return text;
}

QString nestedDetail(const QString& label, const QString& file)
{
    QString detail = sheetAction(label);
    if (!file.isEmpty())
        detail += QStringLiteral(" \u00B7 ") + QFileInfo(file).fileName();
    return detail;
}

ProgressSheet::Icon sheetIcon(const QString& label, const QString& file)
{
    const QString suffix = QFileInfo(file).suffix().toLower();
    if (suffix == QLatin1String("vrk"))
        return ProgressSheet::Project;
    if (suffix == QLatin1String("pdf"))
        return ProgressSheet::Pdf;
    if (suffix == QLatin1String("dxf") || suffix == QLatin1String("dwg"))
        return ProgressSheet::Cad;
    static const QStringList rasterSuffixes = {
        QStringLiteral("tif"), QStringLiteral("ecw"), QStringLiteral("jp2"), QStringLiteral("vrt"),
        QStringLiteral("las"), QStringLiteral("laz"), QStringLiteral("tiff")};
    if (rasterSuffixes.contains(suffix))
        return ProgressSheet::Raster;

    const QString text = label.toLower();
    if (text.contains(QLatin1String("pdf")))
        return ProgressSheet::Pdf;
    if (text.contains(QLatin1String("descarg")))
        return ProgressSheet::Download;
    if (text.contains(QLatin1String("dxf")) || text.contains(QLatin1String("dwg")) ||
        text.contains(QLatin1String("cad")))
        return ProgressSheet::Cad;
    static const QStringList rasterWords = {
        QStringLiteral("raster"),  QStringLiteral("ráster"), QStringLiteral("ortomosaico"),
        QStringLiteral("geotiff"), QStringLiteral("dsm"),    QStringLiteral("terreno"),
        QStringLiteral("curvas"),  QStringLiteral("mdt"),    QStringLiteral("dem"),
        QStringLiteral("nube"),    QStringLiteral("tin")};
    for (const QString& word : rasterWords) {
        if (text.contains(word))
            return ProgressSheet::Raster;
    }
    if (text.startsWith(QLatin1String("buscando")))
        return ProgressSheet::Search;
    return ProgressSheet::Generic;
}

ProgressSheet* createCompactSheet(QWidget* parent, const QString& label, const QString& file,
                                  bool cancellable)
{
    auto* sheet = new ProgressSheet(ProgressSheet::hostFor(parent), ProgressSheet::Compact);
    sheet->setIcon(sheetIcon(label, file));
    sheet->setAction(sheetAction(label));
    if (!file.isEmpty())
        sheet->setFile(file, true);
    sheet->setSteps({ProgressSheetStep{QString(), QString(), 1.0}});
    sheet->setCancellable(cancellable);
    return sheet;
}

QString processSubjectFile(const QStringList& arguments, const QString& tempDir)
{
    const QString tempPrefix = tempDir.isEmpty() ? QString() : tempDir + QLatin1Char('/');
    for (const QString& argument : arguments) {
        if (argument.size() <= 2 || argument.startsWith(QLatin1Char('-')))
            continue;
        const QFileInfo info(argument);
        if (!info.isAbsolute() || !info.exists() || !info.isFile())
            continue;
        if (skippedSubjectSuffixes().contains(info.suffix().toLower()))
            continue;
        if (!tempPrefix.isEmpty() && info.canonicalFilePath().startsWith(tempPrefix))
            continue;
        return info.absoluteFilePath();
    }
    return QString();
}

} // namespace BusySheet

bool runTaskWithBusyDialog(QWidget* parent, const BusyTaskInfo& info,
                           const std::function<void()>& task)
{
    if (!task)
        return true;
    if (!onGuiThread()) {
        try {
            task();
        } catch (...) {
            return false;
        }
        return true;
    }

    auto state = std::make_shared<TaskState>();
    QThreadPool::globalInstance()->start([state, &task] {
        try {
            task();
        } catch (...) {
            state->failed = true;
        }
        state->done = true;
    });

    std::unique_ptr<NestedStep> nested;
    QPointer<ProgressSheet> compact;
    if (!info.title.isEmpty()) {
        if (ProgressSheet* outer = ProgressSheet::active()) {
            nested = std::make_unique<NestedStep>(outer);
            outer->setStepDetail(BusySheet::nestedDetail(info.title, info.filePath));
            outer->setStepProgress(-1.0);
        } else {
            compact = BusySheet::createCompactSheet(parent, info.title, info.filePath, false);
            compact->begin();
        }
    }

    ProgressSheet::waitUntil([&state] { return state->done.load(); });

    if (compact != nullptr)
        compact->finishQuiet();
    nested.reset();
    return !state->failed.load();
}

bool runTaskWithBusyDialog(QWidget* parent, const QString& title, const std::function<void()>& task,
                           bool showSheet)
{
    BusyTaskInfo info;
    if (showSheet)
        info.title = title.isEmpty() ? processingText() : title;
    return runTaskWithBusyDialog(parent, info, task);
}

void installUiProcessWaitHook()
{
    processWaitHookRef() = uiProcessWait;
}

} // namespace Velmo
