#pragma once

#include "model/Vec3.h"
#include "model/Vertex.h"

#include <QList>

namespace Velmo
{

// Interior angles of a lot ring, in degrees.
//
// Frame: the lot's planar coordinates (x east, y north); only x and y are used.
// `ccw` is the orientation of the ring the vertex belongs to (normally the lot's
// `is_ccw`): the interior lies to the left of travel on a counter-clockwise ring and
// to the right on a clockwise one. Results lie in [0, 360); 180 means the two sides
// continue each other. A vertex that coincides with a neighbour (closer than 1e-12)
// gives 0. Non-finite input gives 0.

// Interior angle at `vertex` between the directions to `previous` and to `next`.
// Convex corners give less than 180, reflex corners more.
double internalAngleLikePython(const Vec3& previous, const Vec3& vertex, const Vec3& next,
                               bool ccw);

// Interior angle at ring[index], the ring closed implicitly (side i from vertex i to
// i + 1 with the bulge of vertex i). A curved side is measured by its tangent at the
// vertex: the outgoing arc by its direction at its start, the incoming arc by its
// direction of travel at its end. Sides with |bulge| < 1e-10 or a degenerate arc are
// straight. Valid for a ring of at least three vertices and 0 <= index < ring size;
// anything else gives 0.
double internalAngleAtVertex(const QList<Vertex>& ring, int index, bool ccw);

} // namespace Velmo
