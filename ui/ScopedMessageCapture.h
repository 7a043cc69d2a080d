#pragma once

// While a capture is active on a thread, critical, warning and information messages of
// that thread are recorded in it instead of shown. Captures nest as a stack per thread.

#include <QString>
#include <QStringList>

namespace Velmo
{

class ScopedMessageCapture
{
public:
    ScopedMessageCapture();
    ~ScopedMessageCapture();
    ScopedMessageCapture(const ScopedMessageCapture&) = delete;
    ScopedMessageCapture& operator=(const ScopedMessageCapture&) = delete;

    // The active capture of the calling thread, or null.
    static ScopedMessageCapture* active();

    // Appends "title: text", or the text alone when the title is blank.
    void record(const QString& title, const QString& text);

    ScopedMessageCapture* previous = nullptr;
    QStringList messages;
};

} // namespace Velmo
