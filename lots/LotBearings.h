#pragma once

#include "model/Vec3.h"
#include "model/Vertex.h"

#include <QList>
#include <QString>

#include <functional>

// Bearings and report-rounded lengths of a lot's sides, printed exactly as the report
// scripts print them so that plans, tables and reports never disagree.
//
// Frame: planar lot coordinates, x east and y north (metres); z is ignored. The ring
// is closed implicitly: side i runs from vertex i to vertex (i + 1) mod n and is an arc
// when vertex i's |bulge| >= 1e-10 and bulgeToArcParams gives a valid arc.
//
// Report rounding: v rounded to d decimals is nearbyint(v·10^d)/10^d with ties to even
// on the floating-point product (0.125 -> 0.12, 0.375 -> 0.38, 2.675 -> 2.68); a
// non-finite v is left as it is (GeodeticMeasure::roundMeasure).

namespace Velmo
{

// Quadrant bearing of the direction from `from` to `to`: first letter N or S, whole
// degrees (0..90, no padding), two-digit minutes, seconds with two decimals padded to
// five characters, last letter E or the west letter ("W" when `language` is exactly
// "en", else "O"); for example S 20°30'05.30" O. Seconds that round to 60.00 carry into
// the minutes and 60 minutes into the degrees. Coincident points (|dx| and |dy| below
// 1e-10) and non-finite coordinates give "-".
QString formatBearingLikePython(const Vec3& from, const Vec3& to, const QString& language);

// Sum of the ring's side lengths (closing side included), each rounded by report
// rounding to max(decimals, 0) places first, so the total equals the sum of the
// printed sides. Sides are measured by `lengthFn` (from the side's first vertex to its
// second) when set, else in the plane (arc length, else chord). 0 for fewer than two
// vertices.
double roundedSegmentLengthSumLikePython(
    const QList<Vertex>& ring, int decimals,
    const std::function<double(const Vertex&, const Vertex&)>& lengthFn);

// Planar length (m, unrounded) of the walk along the ring from vertex index `from` to
// vertex index `to`: direction +1 follows the ring, -1 goes against it; sides are
// always measured in the ring's own direction, arcs by their length. 0 when from == to,
// and 0 outside the contract (empty ring, an index outside it, a direction other than
// +1 or -1).
double planarRingPathLength(const QList<Vertex>& ring, int from, int to, int direction);

} // namespace Velmo
