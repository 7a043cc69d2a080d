#include "cad/EntityIds.h"

#include <QtGlobal>

namespace Velmo::EntityIds
{

QString idKey(const QString& id)
{
    return id.trimmed().toCaseFolded();
}

bool uniqueIdsDisabled()
{
    return qEnvironmentVariableIsSet("VELMAROSCAN_DISABLE_UNIQUE_ENTITY_IDS");
}

} // namespace Velmo::EntityIds
