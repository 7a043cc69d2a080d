#pragma once

#include "model/LotLabelFonts.h"

#include <QString>

namespace Velmo
{

// The current lot-label font family of the calling thread: a thread-local string,
// empty when the thread starts. Only LotLabelFontScope writes it; label text code
// reads it through currentLotLabelFontFamily() (lots/LotLabelFontFamily.h), which
// answers "Arial" while it is empty.
QString& lotLabelFontFamilySlot();

// Publishes a lot-label font family on the calling thread for the guard's lifetime:
// the constructor keeps the slot's value and stores the family trimmed, the
// destructor puts the kept value back, so nested scopes unwind in reverse order.
// No lock, no failure; every thread has its own slot.
class LotLabelFontScope
{
public:
    explicit LotLabelFontScope(const QString& family);
    // The family `fonts` resolves for `kind`.
    LotLabelFontScope(const LotLabelFonts& fonts, LotLabelFontKind kind)
        : LotLabelFontScope(fonts.family(kind))
    {
    }
    ~LotLabelFontScope();

    LotLabelFontScope(const LotLabelFontScope&) = delete;
    LotLabelFontScope& operator=(const LotLabelFontScope&) = delete;

private:
    QString m_saved;
};

} // namespace Velmo
