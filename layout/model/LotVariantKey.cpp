#include "layout/model/LotVariantKey.h"

namespace Velmo
{

QString lotVariantKey(const QString& handle, const QString& uuid, int index)
{
    if (const QString u = uuid.trimmed(); !u.isEmpty())
        return QStringLiteral("UUID:") + u;
    if (const QString h = handle.trimmed(); !h.isEmpty())
        return QStringLiteral("H:") + h;
    return QStringLiteral("OBJ:%1").arg(index);
}

} // namespace Velmo
