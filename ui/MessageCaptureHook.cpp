#include "ui/MessageCaptureHook.h"

#include <atomic>

namespace Velmo
{

namespace
{

std::atomic<MessageCaptureRecorder>& recorderSlot()
{
    static std::atomic<MessageCaptureRecorder> slot{nullptr};
    return slot;
}

} // namespace

void setMessageCaptureRecorder(MessageCaptureRecorder recorder)
{
    recorderSlot().store(recorder);
}

MessageCaptureRecorder messageCaptureRecorder()
{
    return recorderSlot().load();
}

bool recordInActiveMessageCapture(const QString& title, const QString& text)
{
    const MessageCaptureRecorder recorder = recorderSlot().load();
    return recorder != nullptr && recorder(title, text);
}

} // namespace Velmo
