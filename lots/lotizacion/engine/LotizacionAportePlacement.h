#pragma once

// Placement of the public-use contributions ("aportes") in the blocks of a regenerated
// design. Internal to the lot engine.

#include "lots/lotizacion/LotizacionSession.h"

namespace Velmo::lotengine
{

// Computes each aporte's required area, carves its pieces from the chosen blocks (recorded
// in the blocks' aporte_pieces and ring_after_aportes) and leaves the figures and messages
// in the aportes. `direction` is the unit vector of the resolved layout orientation.
void placeAportes(LotizacionSession& session, const Vec3& direction);

} // namespace Velmo::lotengine
