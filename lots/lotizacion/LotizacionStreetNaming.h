#pragma once

// Street names of a lotizacion's road axes. Names belong to streets, not to single axes:
// the engine splits and rebuilds axes on every pass, so each axis maps to a stable street
// key and all axes of one key share one name.

#include "lots/lotizacion/LotizacionSession.h"

namespace Velmo
{

// Sets `name` on every road axis of the session; changes nothing else.
void lotizacionApplyStreetNames(LotizacionSession& session);

// The street-name labels of the named, active road axes.
QList<LotizacionStreetLabel> lotizacionStreetNameLabels(const LotizacionSession& session);

} // namespace Velmo
