#include "lots/lotizacion/engine/LotizacionAportePlacement.h"

namespace Velmo::lotengine
{

void placeAportes(LotizacionSession& session, const Vec3& direction)
{
    Q_UNUSED(session);
    Q_UNUSED(direction);
}

} // namespace Velmo::lotengine
