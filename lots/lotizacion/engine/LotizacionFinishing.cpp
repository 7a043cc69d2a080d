#include "lots/lotizacion/engine/LotizacionFinishing.h"

namespace Velmo::lotengine
{

int applyGreenAreas(LotizacionSession& session)
{
    Q_UNUSED(session);
    return 0;
}

void clipPiecesToBlocks(LotizacionSession& session)
{
    Q_UNUSED(session);
}

void fitRoadsToEditedBlocks(QList<LotizacionRoadPreview>& roads,
                            const QList<std::pair<QList<Vec3>, QList<Vec3>>>& pairs)
{
    Q_UNUSED(roads);
    Q_UNUSED(pairs);
}

} // namespace Velmo::lotengine
