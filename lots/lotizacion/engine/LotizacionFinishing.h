#pragma once

// Steps that finish a regenerated design as a whole, and the fitting of road polygons to
// block outlines edited by hand. Internal to the lot engine.

#include "lots/lotizacion/LotizacionSession.h"

#include <QList>

#include <utility>

namespace Velmo::lotengine
{

// Turns suitable pieces of the regenerated design into green-area lots; the count made.
int applyGreenAreas(LotizacionSession& session);

// Clips lots and remnants to their regenerated blocks (matched by block id).
void clipPiecesToBlocks(LotizacionSession& session);

// Adjusts the road polygons to the hand-edited block outlines, given as pairs (generated
// ring, clipped manual ring).
void fitRoadsToEditedBlocks(QList<LotizacionRoadPreview>& roads,
                            const QList<std::pair<QList<Vec3>, QList<Vec3>>>& pairs);

} // namespace Velmo::lotengine
