#pragma once

// Corner chamfers ("ochavos"): block corners where two road-facing sides meet are cut
// back by a straight chord or by an arc tangent to both sides; arcs that polygon
// operations sampled into points are turned back into bulged sides.
//
// Plan coordinates in metres (z interpolated where stated); bulges are tan(included
// angle / 4) of the side starting at the vertex, positive counter-clockwise. Internal
// operations of the lot engine (namespace Velmo::lotengine).

#include "lots/lotizacion/LotizacionSession.h"

#include <QList>

namespace Velmo::lotengine
{

// True when the block edge a–b faces a road: it lies (ends and midpoint within 0.05 m) on
// a land edge listed as a street front, or on no land edge at all; true without a land.
bool blockEdgeFacesRoad(const Vec3& a, const Vec3& b, const QList<Vec3>& baseRing,
                        const QList<int>& streetFrontBaseEdges);

// The normalised ring with each convex corner between two road-facing sides (angle 20°
// to 160°) cut back by the leg min(0.4 × each side, chamferSize) when that leg is at least
// min(1, chamferSize): a chord, or with `curved` a tangent arc sampled in steps of at most
// 7.5°. Appends each removed corner piece (incoming point, corner, outgoing point, then
// the arc's inner points from the last) to `cornerPieces` and each arc to `arcs`.
QList<Vec3> chamferedBlockRing(const QList<Vec3>& ring, const QList<Vec3>& baseRing,
                               const QList<int>& streetFrontBaseEdges, double chamferSize,
                               bool curved, QList<QList<Vec3>>* cornerPieces,
                               QList<LotizacionArc>* arcs);

// A copy of the corner piece with its corner (second point) pushed `distance` further
// away from the middle of its two chamfer points.
QList<Vec3> overlappingChamferCut(const QList<Vec3>& piece, double distance);

// Runs of vertices lying on one of the arcs (radius + radiusOffset) become single sides
// with the bulge of the angle they sweep; the vertices are snapped onto their arc.
// `bulges` gets one entry per output point; empty (and the points untouched) when no
// side follows an arc.
void fitOchavoArcs(QList<Vec3>& points, QList<double>& bulges, const QList<LotizacionArc>& arcs,
                   bool closed, double radiusOffset);

} // namespace Velmo::lotengine
