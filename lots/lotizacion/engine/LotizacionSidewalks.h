#pragma once

// Sidewalks and crosswalks of a regenerated design. Internal to the lot engine.
//
// Not built yet: both steps leave the session's sidewalk and crosswalk lists as the pass
// left them (empty), so a design with sidewalks or crosswalks switched on regenerates
// without them.

#include "lots/lotizacion/LotizacionSession.h"

#include <QPainterPath>

namespace Velmo::lotengine
{

// Sidewalk rings and curb lines along the blocks; `landPath` is the land in the active
// path frame, `width` the sidewalk width (m).
void buildSidewalks(LotizacionSession& session, const QPainterPath& landPath, double width);

// Crosswalk stripes at the road crossings.
void buildCrosswalks(LotizacionSession& session, double chamferSize, double sidewalkWidth);

} // namespace Velmo::lotengine
