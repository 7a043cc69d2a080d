#pragma once

// Running long synchronous jobs from the GUI thread without freezing it: the job runs on a
// thread of the global thread pool while the GUI thread keeps processing events (slices of
// at most 30 ms, 4 ms pauses) behind a compact busy sheet, and the call returns when the
// job has ended. When a progress sheet is already on screen, the job borrows its current
// step's detail line instead of opening a second sheet. Off the GUI thread the job runs
// inline, with no sheet.

#include "app/services/ProcessWait.h"
#include "ui/ProgressSheet.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace Velmo
{

// What the busy sheet shows.
struct BusyTaskInfo {
    // The action as callers write it ("Leyendo DXF (nativo)...", possibly ending in
    // ", por favor espere"); empty: no sheet.
    QString title;
    // The file worked on; may be empty.
    QString filePath;
};

// True when the task ran to its end (or was empty), false when it threw; exceptions never
// reach the caller. The task must not touch widgets; results travel through variables the
// caller captured by reference, safe to read once this returns.
bool runTaskWithBusyDialog(QWidget* parent, const BusyTaskInfo& info,
                           const std::function<void()>& task);

// With `showSheet`, as above with `title` (or "Procesando" when empty) and no file;
// without it, the task still runs on the pool and the GUI stays live, but nothing shows.
bool runTaskWithBusyDialog(QWidget* parent, const QString& title, const std::function<void()>& task,
                           bool showSheet = true);

// Fills the process-wait hook slot (processWaitHookRef()) with the GUI wait: on the GUI
// thread the wait processes events behind a cancellable compact sheet (or the progress
// sheet already shown) until the process ends, the user cancels or `timeoutMs` passes;
// elsewhere it blocks in QProcess::waitForFinished. Replaces whatever hook was there.
void installUiProcessWaitHook();

// The wording and building of the busy sheet, shared by the runner and the wait hook.
namespace BusySheet
{

// The label cleaned for display: trailing dots and ellipses, a final ", por favor espere"
// (or " por favor espere") and a final comma removed; "Procesando" when nothing is left.
QString sheetAction(const QString& label);

// The detail line written into an outer sheet's step: the cleaned action, then
// " · " and the file name without folder when there is a file.
QString nestedDetail(const QString& label, const QString& file);

// The icon for a file (by suffix) or else for the action's words.
ProgressSheet::Icon sheetIcon(const QString& label, const QString& file);

// A compact one-step sheet on ProgressSheet::hostFor(parent), configured, not begun.
ProgressSheet* createCompactSheet(QWidget* parent, const QString& label, const QString& file,
                                  bool cancellable);

// The file a process wait shows: the first argument longer than 2 characters, not an
// option, absolute, naming an existing file whose suffix is not a script, program or
// request suffix, and lying outside `tempDir` (canonical; empty: no such test). Its
// absolute path, or an empty text.
QString processSubjectFile(const QStringList& arguments, const QString& tempDir);

} // namespace BusySheet

} // namespace Velmo
