#pragma once

// Road areas of the road axes: the buffer of one axis (ends reaching out of the land or
// joined to the network), its bank fits replayed and clipped to the land, the stored road
// polygons and the road union of a session, and the bridge between two blocks facing
// each other across a road.
//
// Paths are frame-relative (the caller holds the thread's path frame, see
// LotizacionPaths.h); rings and axes are in the drawing plane, metres. Internal
// operations of the lot engine (namespace Velmo::lotengine).

#include "lots/lotizacion/LotizacionSession.h"
#include "lots/lotizacion/engine/LotizacionEngineOptions.h"

#include <QList>
#include <QPainterPath>

namespace Velmo::lotengine
{

// The road area of axis `axisIndex` of `axes` (`axis` is that axis): its ends lengthened
// where they leave the land (or, with `joinToNetwork`, where they meet another road) and,
// with `joinToNetwork`, pulled onto the line of a road they head into; a flat-capped,
// mitred stroke of the axis width, or tapered pieces for per-vertex widths. Winding fill;
// empty below 2 points or for a width ≤ 0.
QPainterPath roadBufferPath(const LotizacionRoadAxis& axis, const QList<LotizacionRoadAxis>& axes,
                            int axisIndex, const QList<Vec3>& landRing,
                            const LotizacionEngineOptions& options, bool joinToNetwork);

// The buffer with the axis's bank fits replayed on the block edges lying on their banks,
// clipped to `land`; the buffer itself (not clipped) when the axis has no bank fit.
QPainterPath fittedRoadBuffer(const QPainterPath& buffer, const QPainterPath& land,
                              const LotizacionRoadAxis& axis);

// Rebuilds the session's road polygons (one per piece of each active axis's buffer inside
// the land, largest first, with the axis's id, name and width) and `roadUnion` (the union
// of the network-joined buffers, not clipped to the land). `landPath` is the path of the
// land ring in the active frame.
void rebuildRoadPolygons(LotizacionSession& session, const LotizacionEngineOptions& options,
                         const QPainterPath& landPath, QPainterPath& roadUnion);

// A rectangle joining the longest overlap (above 2 m) of two parallel facing edges (each
// longer than 1 m) of the rings whose gap lies in [0.3, maxGap]; empty when none.
QList<Vec3> bridgeBetweenBlocks(const QList<Vec3>& ringA, const QList<Vec3>& ringB, double maxGap);

} // namespace Velmo::lotengine
