#pragma once

// Waiting for child processes. The process-wide hook slot lets the program put a
// responsive wait (events processed behind a busy sheet) in place of a blocking one on
// the GUI thread; before a hook is installed every wait blocks. These belong to the
// external bridges; they live here, the lowest library that waits for processes, until
// the bridges get their own library.

#include <QProcess>
#include <QString>

#include <functional>

namespace Velmo
{

// Returns true when the process has finished and the wait was not cancelled.
// `timeoutMs` <= 0 means no time limit.
using ProcessWaitHook = std::function<bool(QProcess& process, int timeoutMs, const QString& label)>;

// The one process-wide hook slot; empty until the program installs its hook. Written once
// on the GUI thread during start-up, only read afterwards.
inline ProcessWaitHook& processWaitHookRef()
{
    static ProcessWaitHook hook;
    return hook;
}

// Per thread: whether the last wait on this thread ended because the user cancelled it.
// A cancelled or timed-out process is left running; the caller decides what to do with it.
inline bool& processWaitCancelledRef()
{
    thread_local bool cancelled = false;
    return cancelled;
}

// Clears this thread's cancelled flag, then waits through the hook when one is installed,
// else with QProcess::waitForFinished(timeoutMs). `label` describes the work for display
// ("Convirtiendo ráster..."); an empty label shows a generic text.
bool waitForProcessFinished(QProcess& process, int timeoutMs, const QString& label);

} // namespace Velmo
