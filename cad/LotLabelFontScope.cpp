#include "cad/LotLabelFontScope.h"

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

} // namespace Velmo
