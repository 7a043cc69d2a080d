#include "lots/lotizacion/engine/LotizacionAportePlacement.h"

namespace Velmo::lotengine
{

// Recreation is not placed automatically yet: it reports nothing placed, so the aporte
// shows how much is missing. Recreation placed by hand (anchors) does not come here.
double placeRecreationAporte(AportePlacementContext& context, int aporteIndex, double missing,
                             const QList<Vec3>& oldAnchors)
{
    Q_UNUSED(context);
    Q_UNUSED(aporteIndex);
    Q_UNUSED(missing);
    Q_UNUSED(oldAnchors);
    return 0.0;
}

} // namespace Velmo::lotengine
