#pragma once

// Tidying of the block rings that the roads leave in the land. Road cuts that meet the
// land outline or each other at a shallow angle leave needle-shaped corners and narrow
// spikes that no lot can use; they are trimmed back to where the block is one trim width
// wide (max(minBlockWidth, 3 m)).
//
// Rings are in the drawing plane (metres, x east, y north); paths are frame-relative (the
// caller holds the thread's path frame, see LotizacionPaths.h). Internal operation of the
// lot engine (namespace Velmo::lotengine).

#include "lots/lotizacion/engine/LotizacionEngineOptions.h"
#include "model/Vec3.h"

#include <QList>
#include <QPainterPath>

namespace Velmo::lotengine
{

// The rings with their slivers and acute corners trimmed, in order; unchanged when
// `cutAway` (what was cut from the land, e.g. the road union) is empty.
//
// Each ring gets at most 4 passes; a pass
//  - straightens one sliver (of more than 3 vertices): an edge shorter than the trim width
//    b between two edges turned back on each other (less than 20° apart) becomes the point
//    where those two edges' lines meet, when it lies ahead on both within 20·b;
//  - then cuts the sharpest corner below 20° (angle between its two edges, so a reflex
//    vertex counts with 360° minus its inner angle) with a line across its bisector where
//    the corner is b wide (no farther than its shorter edge reaches). When the outline
//    crosses that line exactly twice, the part beyond the line is kept; otherwise a
//    triangle around the tip (apex 1 m behind the vertex, base 4·b wide on the cut line) is
//    taken out and the largest piece kept, the others added to the result as they are.
//    A ring with no such corner is finished.
// A ring the trimming leaves with fewer than 3 points or below minPieceArea m² is dropped.
QList<QList<Vec3>> cleanBlockRings(const QList<QList<Vec3>>& rings, const QPainterPath& cutAway,
                                   const LotizacionEngineOptions& options);

} // namespace Velmo::lotengine
