#pragma once

// Ring queries and polygon paths of the lotizacion engines.
//
// Rings are lists of plan points (x east, y north, metres; z carried where stated) in
// the drawing plane. Polygon booleans run through the one clipping adapter
// (cad/geometry/PolygonClipper.h) on a nanometre grid (kPathClipScale); to keep the
// clipping integers small and the grid exact, paths are built relative to a per-thread
// local origin that an operation sets for its duration with LocalPathFrame. Internal
// operations of the engines (namespace Velmo::lotengine).

#include "lots/lotizacion/engine/LotizacionLotFrame.h"
#include "model/Vec3.h"

#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QPolygonF>

namespace Velmo::lotengine
{

// Integer units per metre of the engine's polygon booleans (a nanometre grid relative
// to the path frame's origin).
inline constexpr double kPathClipScale = 1e9;

// Foot of a point on a segment: the point, its distance, its parameter t (0 at the
// start, 1 at the end) and the segment index (−1 unless a caller scanning a polyline
// stores one).
struct SegmentProjection {
    QPointF point;
    double distance = 0.0;
    double t = 0.0;
    int segment = -1;
};

// The foot of p on a–b, clamped to the segment (a, t = 0 when |b − a|² ≤ 1e-9).
SegmentProjection projectPointToSegment(const QPointF& p, const QPointF& a, const QPointF& b);

// The distance of projectPointToSegment, for a segment given by two points (x, y).
double pointToSegmentDistanceForExtension(const QPointF& p, const Vec3& a, const Vec3& b);

// The point turned counter-clockwise by `angle` radians about the origin; z = 0.
Vec3 rotateXY(const Vec3& point, double angle);

// True for a normalised ring of at least 3 points, area above 1e-6 m², no edge of 1e-8
// m or less and no two non-adjacent edges crossing or touching.
bool ringLooksSimple2D(const QList<Vec3>& ring);

// The normalised ring offset outwards by d (mitred, tips limited to 4·d); the input
// orientation is kept; empty below 3 points.
QList<Vec3> outsetRingXY(const QList<Vec3>& ring, double d);

// The normalised ring offset inwards by d, counter-clockwise; the ring itself for d ≤
// 1e-9 or fewer than 3 points; empty when the result is not a smaller simple ring.
QList<Vec3> insetRingXY(const QList<Vec3>& ring, double d);

// The ring without points within the size tolerance of their neighbours and without
// vertices on a straight run (never below 3 points, never a spike tip).
QList<Vec3> simplifiedPathRing(QList<Vec3> ring);

// A ring (z = 0) from a painter-path polygon: near-duplicate and closing points dropped,
// then simplified.
QList<Vec3> ringFromPolygon(const QPolygonF& polygon);

// Direction (degrees in [0, 180)) of the long side of the minimum-area rectangle that
// encloses the points; 0 for fewer than three hull points.
double minimumAreaRectangleLongSideDeg(const QList<Vec3>& ring);

// The pieces of the polyline that lie outside the convex ring (each with at least two
// points, z interpolated); the whole polyline for a ring of fewer than 3 points.
QList<QList<Vec3>> polylineOutsideConvex(const QList<Vec3>& polyline,
                                         const QList<Vec3>& convexRing);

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

// a ∩ b, a − b and a ∪ b, both read with the non-zero fill rule on the nanometre grid;
// empty on failure.
QPainterPath robustIntersected(const QPainterPath& a, const QPainterPath& b);
QPainterPath robustSubtracted(const QPainterPath& a, const QPainterPath& b);
QPainterPath robustUnited(const QPainterPath& a, const QPainterPath& b);

// a ∩ b cut into pieces without holes (holes split open, at most nine levels deep).
QPainterPath robustIntersectedPieces(const QPainterPath& a, const QPainterPath& b);

// The polygons (grid coordinates in metres) with their holes (negative-area rings) cut
// open by splitting through the middle of the first hole, recursively; `depth` 9 stops.
QList<QPolygonF> splitHoles(const QList<QPolygonF>& paths, int depth = 0);

// One ring per subpath polygon of the path, in world coordinates (z = 0), through
// ringFromPolygon, keeping rings of at least 3 vertices whose absolute area is at least
// `minimumArea` m² (or is NaN), largest first (stable). Holes come back as rings.
QList<QList<Vec3>> ringsFromPath(const QPainterPath& path, double minimumArea = 0.01);

// Σ of the absolute areas of ringsFromPath(path, minimumArea).
double pathArea(const QPainterPath& path, double minimumArea);

// The rings joined into one (each grown by 2 mm, united, shrunk back and simplified);
// empty when they do not make exactly one ring or its area differs from the sum by more
// than max(0.2 %, 0.05 m²).
QList<Vec3> unionOfAdjacentRings(const QList<QList<Vec3>>& rings);

} // namespace Velmo::lotengine
