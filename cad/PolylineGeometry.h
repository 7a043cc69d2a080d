#pragma once

#include "model/CadEntities.h"
#include "model/Vec3.h"

#include <QList>
#include <QPointF>

// A drawn polyline as sampled plan or 3D points and its reported length. The bulges of
// a polyline count only when there is one per point (bulge i belongs to the side from
// point i to point i + 1, the last one is never looked at); otherwise every side is
// straight. Arcs are sampled by sampledBulgeChainPoints' rule (cad/geometry/BulgeArc.h).
// Reentrant; model units throughout.
namespace Velmo::PolylineGeometry
{

// True when `bulges` has one entry per point and some side's |bulge| > 1e-10.
bool hasUsableBulges(const PolylineData& polyline);

// The polyline in plan, arcs sampled as an open chain; without usable bulges simply
// the points' x and y. A last point repeating the first adds no closing side.
QList<QPointF> sampledChain(const PolylineData& polyline);

// The same with z: without usable bulges the stored points themselves. Otherwise every
// vertex is passed exactly, with no duplicate at the joints; arc samples get z linear
// in their index between the side's end heights.
QList<Vec3> sampledChain3D(const PolylineData& polyline);

// Length of the open polyline (no closing side) as the active measuring context
// reports it: each side through the injected segment-length function when one is
// published (planar or geodesic), else its plan length (the arc length for a bulged
// side). 0 for fewer than two points.
double reportedLength(const PolylineData& polyline);

// One side's length by the same rule; `bulge` belongs to the side a -> b.
double reportedSegmentLength(const Vec3& a, const Vec3& b, double bulge);

} // namespace Velmo::PolylineGeometry
