#include "app/services/ProcessWait.h"

namespace Velmo
{

bool waitForProcessFinished(QProcess& process, int timeoutMs, const QString& label)
{
    processWaitCancelledRef() = false;
    const ProcessWaitHook& hook = processWaitHookRef();
    if (!hook)
        // 0 would mean "do not wait at all" to QProcess; here it means no time limit.
        return process.waitForFinished(timeoutMs > 0 ? timeoutMs : -1);
    return hook(process, timeoutMs, label);
}

} // namespace Velmo
