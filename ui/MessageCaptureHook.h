#pragma once

// How code that raises an error without a message card (the progress sheet) reaches the
// message capture of the calling thread without knowing the card code: the capture side
// installs one recorder function, which records into the thread's active capture and says
// whether there was one. With no recorder installed nothing is ever captured.

#include <QString>

namespace Velmo
{

// Records (title, text) in the calling thread's active capture; false when none is active.
using MessageCaptureRecorder = bool (*)(const QString& title, const QString& text);

// Installs the recorder (null removes it). Done once at start-up, on the GUI thread.
void setMessageCaptureRecorder(MessageCaptureRecorder recorder);
MessageCaptureRecorder messageCaptureRecorder();

// True when an active capture of the calling thread recorded the message.
bool recordInActiveMessageCapture(const QString& title, const QString& text);

} // namespace Velmo
