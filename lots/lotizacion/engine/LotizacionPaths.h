#pragma once

// Ring queries and polygon paths of the lotizacion engines.
//
// Rings are lists of plan points (x east, y north, metres; z carried where stated) in
// the drawing plane. Polygon booleans run through the one clipping adapter
// (cad/geometry/PolygonClipper.h, 0.1 mm resolution); to keep the clipping integers
// small, paths are built relative to a per-thread local origin that an operation sets
// for its duration with LocalPathFrame. Internal operations of the engines (namespace
// Velmo::lotengine).

#include "lots/lotizacion/engine/LotizacionLotFrame.h"
#include "model/Vec3.h"

#include <QList>
#include <QPainterPath>

namespace Velmo::lotengine
{

// Even-odd crossing test of the normalised ring; false with fewer than 3 vertices. A
// point on the boundary may fall either way.
bool pointInRing(const Vec3& point, const QList<Vec3>& ring);

// Plan distance from p to the segment a–b (to a when the segment is shorter than
// ~3e-5 m, i.e. its squared length is at most 1e-9).
double distancePointToSegmentLocal(const Vec3& p, const Vec3& a, const Vec3& b);

// A point inside the ring (z = 0): its centroid when inside, else the first inside
// midpoint of two non-adjacent vertices, else the centroid.
Vec3 interiorPointOfRing(const QList<Vec3>& ring);

// The smallest extent (m) of the ring across any of its edges (measured on the edge's
// plan normal); 0 with fewer than 3 vertices or a non-finite result.
double polygonMinimumWidth(const QList<Vec3>& ring);

// Scoped per-thread path frame. When no frame is active and the ring's first point is
// finite, activates one whose origin is that point rounded to whole metres; the frame
// active before is restored when the guard leaves scope. Nested guards keep the outer
// frame.
class LocalPathFrame
{
public:
    explicit LocalPathFrame(const QList<Vec3>& ring);
    ~LocalPathFrame();
    LocalPathFrame(const LocalPathFrame&) = delete;
    LocalPathFrame& operator=(const LocalPathFrame&) = delete;

    // The active origin of this thread ((0, 0) without an active frame).
    static QPointF origin();

private:
    bool m_savedActive = false;
    QPointF m_savedOrigin;
};

// The cell t0..t1 × d0..d1 of the basis (oblique coordinates, plan) as one closed
// winding-fill subpath relative to the active path origin.
QPainterPath cellPath(const Basis& basis, double t0, double t1, double d0, double d1);

// The normalised ring as one closed winding-fill subpath relative to the active path
// origin; empty with fewer than 3 vertices.
QPainterPath pathFromRing(const QList<Vec3>& ring);

// a ∩ b and a − b, both read with the non-zero fill rule; empty on failure.
QPainterPath robustIntersected(const QPainterPath& a, const QPainterPath& b);
QPainterPath robustSubtracted(const QPainterPath& a, const QPainterPath& b);

// One ring per subpath polygon of the path, in world coordinates (z = 0), keeping
// rings of at least 3 vertices whose absolute area is at least `minimumArea` m²,
// largest first.
QList<QList<Vec3>> ringsFromPath(const QPainterPath& path, double minimumArea = 0.01);

} // namespace Velmo::lotengine
