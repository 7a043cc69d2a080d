#pragma once

#include <QList>
#include <QPainterPath>
#include <QPolygonF>
#include <QRectF>
#include <QString>

namespace Velmo
{

// Fixed-point scale of every polygon boolean and offset: coordinates in metres are
// multiplied by it and rounded to 64-bit integers before clipping, so the clipping
// resolution is 1 / kPolygonClipScale m = 0.1 mm. Even a raw UTM coordinate (~1e7 m)
// becomes ~1e11, far inside the clipping library's 62-bit range (~4.6e18); offset
// distances and arc tolerances are scaled alike. Callers that clip near one site
// usually work relative to a local origin, which keeps the integers small and the
// arithmetic on the library's fast path.
inline constexpr double kPolygonClipScale = 1e4;

enum class PolygonFillRule { EvenOdd, NonZero };
enum class PolygonBooleanOp { Intersection, Union, Difference, Xor };
enum class PolygonJoinType { Square, Round, Miter };
enum class PolygonEndType { ClosedPolygon, ClosedLine, OpenButt, OpenSquare, OpenRound };

struct PolygonOffsetOptions {
    PolygonJoinType join = PolygonJoinType::Miter;
    PolygonEndType end = PolygonEndType::ClosedPolygon;
    // Miter joins: the largest distance of a corner tip from the original vertex, in
    // multiples of |delta|; a longer tip is squared off. Values below 2 count as 2.
    double miterLimit = 2.0;
    // Round joins and ends: the largest distance (m) between the true arc and its
    // chords. Values below one clipping unit (0.1 mm) count as one unit.
    double arcTolerance = 0.01;
};

// One adapter over the polygon clipping library (Clipper 6.4) for booleans, offsets
// and rectangle clips of planar polygons. Polygons are rings of points in metres
// (x east, y north), implicitly closed (a repeated closing point is tolerated); a set
// of rings is read with the fill rule given. Results are closed rings without a
// repeated closing point; outer rings run counter-clockwise (positive area) and holes
// clockwise; their order carries no meaning. Coordinates come back rounded to the
// clipping resolution (see kPolygonClipScale).
//
// Failure: a coordinate or distance that is not finite, or that exceeds the library's
// range after scaling (|v| · kPolygonClipScale > 4.6e18), makes the operation return
// false with a Spanish message in `error` (when given); `result` is then left as it
// was. Empty inputs are no failure: they give an empty result.
class PolygonClipper
{
public:
    // subject op clip, each set read with `fill`. Difference is subject minus clip.
    // `scale` replaces kPolygonClipScale for this call: a caller that needs a finer grid
    // (coordinates relative to a nearby origin) passes e.g. 1e9 for a nanometre grid;
    // results are then rounded to 1 / scale m and the range limit becomes 4.6e18 / scale.
    static bool boolean(PolygonBooleanOp op, const QList<QPolygonF>& subject,
                        const QList<QPolygonF>& clip, PolygonFillRule fill,
                        QList<QPolygonF>& result, QString* error = nullptr,
                        double scale = kPolygonClipScale);

    // Grows (delta > 0) or shrinks (delta < 0) the paths by |delta| metres. Closed
    // polygons are offset outwards for positive delta whatever their orientation (the
    // set is oriented as non-zero fill first); lines and open paths are widened by
    // |delta| on each side with the end type of `options`.
    static bool offset(const QList<QPolygonF>& paths, double delta,
                       const PolygonOffsetOptions& options, QList<QPolygonF>& result,
                       QString* error = nullptr);

    // The part of the polygons (non-zero fill) inside the rectangle.
    static bool rectClip(const QRectF& rect, const QList<QPolygonF>& polygons,
                         QList<QPolygonF>& result, QString* error = nullptr);

    // The pieces of open polylines inside the rectangle, each as an open polyline.
    static bool rectClipLines(const QRectF& rect, const QList<QPolygonF>& lines,
                              QList<QPolygonF>& result, QString* error = nullptr);

    // The closed rings of a path: one per subpath (curves flattened by Qt), without a
    // repeated closing point; subpaths of fewer than 3 points are skipped.
    static QList<QPolygonF> ringsOfPath(const QPainterPath& path);

    // A path of closed subpaths, one per ring of at least 3 points, winding fill.
    static QPainterPath pathOfRings(const QList<QPolygonF>& rings);

    // QPainterPath forms of the booleans, both operands read with `fill`, on the grid of
    // `scale` (see boolean); an empty path on failure.
    static QPainterPath intersected(const QPainterPath& a, const QPainterPath& b,
                                    PolygonFillRule fill = PolygonFillRule::NonZero,
                                    double scale = kPolygonClipScale);
    static QPainterPath subtracted(const QPainterPath& a, const QPainterPath& b,
                                   PolygonFillRule fill = PolygonFillRule::NonZero,
                                   double scale = kPolygonClipScale);
    static QPainterPath united(const QPainterPath& a, const QPainterPath& b,
                               PolygonFillRule fill = PolygonFillRule::NonZero,
                               double scale = kPolygonClipScale);

    // Shoelace area of a ring (m²), positive counter-clockwise.
    static double signedArea(const QPolygonF& ring);
};

} // namespace Velmo
