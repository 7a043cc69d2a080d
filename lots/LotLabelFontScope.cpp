#include "lots/LotLabelFontScope.h"

#include "lots/LotLabelFontFamily.h"

namespace Velmo
{

QString& lotLabelFontFamilySlot()
{
    thread_local QString slot;
    return slot;
}

LotLabelFontScope::LotLabelFontScope(const QString& family) : m_saved(lotLabelFontFamilySlot())
{
    lotLabelFontFamilySlot() = family.trimmed();
}

LotLabelFontScope::~LotLabelFontScope()
{
    lotLabelFontFamilySlot() = m_saved;
}

QString currentLotLabelFontFamily()
{
    const QString& slot = lotLabelFontFamilySlot();
    return slot.isEmpty() ? QStringLiteral("Arial") : slot;
}

} // namespace Velmo
