#include "ui/ScopedMessageCapture.h"

namespace Velmo
{

namespace
{
thread_local ScopedMessageCapture* g_activeMessageCapture = nullptr;
}

ScopedMessageCapture::ScopedMessageCapture() : previous(g_activeMessageCapture)
{
    g_activeMessageCapture = this;
}

ScopedMessageCapture::~ScopedMessageCapture()
{
    g_activeMessageCapture = previous;
}

ScopedMessageCapture* ScopedMessageCapture::active()
{
    return g_activeMessageCapture;
}

void ScopedMessageCapture::record(const QString& title, const QString& text)
{
    if (title.trimmed().isEmpty())
        messages.append(text);
    else
        messages.append(title + QStringLiteral(": ") + text);
}

} // namespace Velmo
