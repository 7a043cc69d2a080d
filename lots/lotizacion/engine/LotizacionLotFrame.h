#pragma once

// The lot frame of a block and the area cuts measured in it.
//
// A block is cut into lots in a frame of its own, the Basis: an origin on the block's
// street front (or guide), an along-front axis frontAxis and a depth axis depthAxis at the
// rule's angle to it. A lot side line is a line of constant t, a row boundary a line of
// constant d; a lot of a given area is found by cutting the block at the t or d that
// leaves that area below the cut.
//
// Units: metres, square metres, degrees. Rings are lists of plan points (x east,
// y north; z carried) in the drawing plane; callers pass normalised rings. These are
// internal operations of the lot engine (namespace Velmo::lotengine): pure, no state,
// callable from any thread.
//
// Two kinds of frame coordinates of a point P (O = origin, a = frontAxis, b = depthAxis):
// - oblique: the plan solution of P − O = t·a + d·b (lines of constant t are parallel to
//   the depth axis); when |a × b| ≤ 1e-9 the projected values below;
// - projected: t = (P − O)·a and d = (P − O)·b, dot products in three dimensions.

#include "lots/lotizacion/LotizacionBlocks.h"
#include "model/Vec3.h"

#include <QList>

namespace Velmo::lotengine
{

struct Basis {
    Vec3 origin;    // start vertex of the front edge (or of the longest guide segment)
    Vec3 frontAxis; // unit plan direction of the front; z = rise per metre of plan length
    Vec3 depthAxis; // unit plan vector at the rule's angle to frontAxis, z = 0
    double frontMin = 0.0;
    double frontMax = 0.0;
    double depthMin = 0.0;
    double depthMax = 0.0;
};

// The unit vector of v (three dimensions), or (0, 0, 0) when |v| ≤ 1e-12.
Vec3 normalize(const Vec3& v);

// Counter-clockwise rotation of the plan direction (x, y) by `angle` radians; z = 0.
Vec3 rotateXY(double x, double y, double angle);

void obliqueCoordinates(const Basis& basis, const Vec3& p, double& t, double& d);
void projectedCoordinates(const Basis& basis, const Vec3& p, double& t, double& d);

// Frame on the block's front edge: the rule's selected_edge_index, or the longest
// edge (lowest index on ties) when that index is outside the ring. The depth axis is
// the rule's angle (clamped to [15°, 165°]) turned towards the block centroid. On
// success frontMin ≤ 0, frontMax ≥ the front length, depthMin ≤ 0 ≤ depthMax (oblique coordinates
// of the ring's vertices). False (basis untouched) for fewer than 3 vertices, a front shorter than
// 1e-9 m, or a degenerate or non-finite range.
bool buildBasis(const LotizacionBlock& block, const LotizacionLotRule& rule, Basis& basis);

// Frame on the longest segment of the rule's guide polyline (mode "desde_eje"), depth
// axis at +angle; ranges from projected coordinates. Without both_sides only the
// centroid's side of the guide is kept. False (basis untouched) for fewer than 3 ring
// vertices, fewer than 2 guide points or a degenerate range.
bool buildAxisBasis(const LotizacionBlock& block, const LotizacionLotRule& rule, Basis& basis);

// Extent (≥ 0) of the ring's vertices projected on `direction` (three dimensions);
// 0 for an empty ring or a non-finite extreme.
double projectedSpan(const QList<Vec3>& ring, const Basis& basis, const Vec3& direction);

// Signed plan distance of `point` from the polyline: positive on the left of its
// direction (or on it), negative on the right; 0 for fewer than 2 points.
double guideSignedOffset(const QList<Vec3>& guide, const Vec3& point);

// Direction of the lot's long axis (frontAxis unless the depth span is larger), degrees
// in (−90, 90]; NaN for an empty ring.
double lotLongAxisAngleDeg(const QList<Vec3>& ring, const Basis& basis);

// Axis (z = 0) and elongation (long / short side, 1 when the short side ≤ 1e-9 m) of
// the minimum-area rectangle aligned with one of the ring's edges; false for fewer than
// 3 vertices or no edge longer than 1e-6 m.
bool ringMinimumRectangleAxis(const QList<Vec3>& ring, Vec3& axis, double& ratio);

// Area (m², ≥ 0) of the part of the ring whose oblique d (resp. t) is at most the cut.
double ringAreaBelowObliqueD(const QList<Vec3>& ring, const Basis& basis, double depth);
double ringAreaBelowObliqueT(const QList<Vec3>& ring, const Basis& basis, double abscissa);

// The depth D in [depthMin, depthMax] whose area below equals `area` (bisection, 80 halvings
// at most, 1e-10 m); areas beyond the ring's converge to the range ends.
double depthCutForArea(const QList<Vec3>& ring, const Basis& basis, double area);

// Lots of `target` m² (at least 0.1) that fit `totalArea`; one more when each lot would
// fall short of the target by at most 0.005 m².
int exactLotCountForArea(double totalArea, double target);

// Target lot area (m²) of a rule from its sizing priority; front, depth and minimum
// are raised to at least 0.1.
double effectiveTargetArea(const LotizacionLotRule& rule, double front, double depth,
                           double minimumArea);

} // namespace Velmo::lotengine
