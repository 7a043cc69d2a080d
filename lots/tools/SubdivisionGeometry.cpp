#include "lots/tools/SubdivisionGeometry.h"

#include "cad/geometry/PolygonClipper.h"

#include <QTransform>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Velmo::SubdivisionGeometry
{

namespace
{

constexpr double kSamePointTolerance = 1e-6;
constexpr double kShortSegment = 1e-9;
constexpr double kTiny = 1e-12;
constexpr double kTouchTolerance = 1e-4;
constexpr double kBisectionWidth = 1e-7;
constexpr int kBisectionSteps = 48;

// The clipping grid of the half-plane cuts: 1 µm around a local origin. The project's
// default grid (0.1 mm) is too coarse for cuts searched down to 1e-5 m, and the local
// origin keeps the integers of UTM-sized coordinates small.
constexpr double kCutClipScale = 1e6;

double shoelaceAbs(const QPolygonF& polygon)
{
    const qsizetype n = polygon.size();
    if (n < 3)
        return 0.0;
    // Relative to the first point: the same sum, without the cancellation that raw
    // UTM coordinates (products near 1e13) would bring.
    const QPointF base = polygon.first();
    double sum = 0.0;
    for (qsizetype i = 0; i < n; ++i) {
        const QPointF p = polygon[i] - base;
        const QPointF q = polygon[(i + 1) % n] - base;
        sum += p.x() * q.y() - q.x() * p.y();
    }
    return std::abs(sum) * 0.5;
}

QPolygonF polygonOfRing(const Ring& ring)
{
    QPolygonF polygon;
    polygon.reserve(ring.size());
    for (const Vec3& p : ring)
        polygon.append(QPointF(p.x, p.y));
    return polygon;
}

Ring ringOfPolygon(const QPolygonF& polygon)
{
    Ring ring;
    ring.reserve(polygon.size());
    for (const QPointF& p : polygon)
        ring.append(Vec3{p.x(), p.y(), 0.0});
    return ring;
}

double distanceToSegment(const QPointF& p, const QPointF& a, const QPointF& b)
{
    const QPointF ab = b - a;
    const double lengthSquared = QPointF::dotProduct(ab, ab);
    if (lengthSquared <= kTiny)
        return std::hypot(p.x() - a.x(), p.y() - a.y());
    const double t = std::clamp(QPointF::dotProduct(p - a, ab) / lengthSquared, 0.0, 1.0);
    const QPointF foot = a + t * ab;
    return std::hypot(p.x() - foot.x(), p.y() - foot.y());
}

} // namespace

double polygonAreaAbs(const Ring& ring)
{
    return shoelaceAbs(polygonOfRing(ring));
}

QPointF polygonCentroid2D(const QPolygonF& polygon)
{
    const qsizetype n = polygon.size();
    if (n == 0)
        return QPointF(0.0, 0.0);
    QPointF mean(0.0, 0.0);
    for (const QPointF& p : polygon)
        mean += p;
    mean /= static_cast<double>(n);
    if (n < 3)
        return mean;
    const QPointF base = polygon.first();
    double twiceArea = 0.0;
    QPointF weighted(0.0, 0.0);
    for (qsizetype i = 0; i < n; ++i) {
        const QPointF d = polygon[i] - base;
        const QPointF e = polygon[(i + 1) % n] - base;
        const double f = d.x() * e.y() - d.y() * e.x();
        twiceArea += f;
        weighted += (d + e) * f;
    }
    const double area = twiceArea / 2.0;
    if (std::abs(area) < kTiny)
        return mean;
    return base + weighted / (6.0 * area);
}

Vec3 interpolateAlongPolyline(const Ring& polyline, double distance)
{
    if (polyline.isEmpty())
        return Vec3{};
    if (polyline.size() == 1 || distance <= 0.0)
        return polyline.first();
    double walked = 0.0;
    for (qsizetype i = 0; i + 1 < polyline.size(); ++i) {
        const Vec3& a = polyline[i];
        const Vec3& b = polyline[i + 1];
        const double length = std::hypot(b.x - a.x, b.y - a.y);
        if (length <= kShortSegment)
            continue;
        if (distance <= walked + length) {
            const double t = (distance - walked) / length;
            return Vec3{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z)};
        }
        walked += length;
    }
    return polyline.last();
}

double axisSpanMin(const Ring& ring, const Vec3& origin, const Vec3& axis)
{
    double least = std::numeric_limits<double>::infinity();
    for (const Vec3& p : ring)
        least = std::min(least, (p.x - origin.x) * axis.x + (p.y - origin.y) * axis.y);
    return least;
}

double axisSpanMax(const Ring& ring, const Vec3& origin, const Vec3& axis)
{
    double greatest = -std::numeric_limits<double>::infinity();
    for (const Vec3& p : ring)
        greatest = std::max(greatest, (p.x - origin.x) * axis.x + (p.y - origin.y) * axis.y);
    return greatest;
}

Ring straightLotRing(const Lot& lot)
{
    Ring ring;
    ring.reserve(lot.vertices.size());
    for (const Vertex& v : lot.vertices)
        ring.append(v.pos);
    return ring;
}

Ring sanitizePolygonRing(const Ring& ring)
{
    Ring kept;
    kept.reserve(ring.size());
    for (const Vec3& p : ring) {
        if (!kept.isEmpty()) {
            const Vec3& last = kept.last();
            if (std::hypot(p.x - last.x, p.y - last.y) <= kSamePointTolerance)
                continue;
        }
        kept.append(p);
    }
    if (kept.size() > 1) {
        const Vec3& first = kept.first();
        const Vec3& last = kept.last();
        if (std::hypot(first.x - last.x, first.y - last.y) <= kSamePointTolerance)
            kept.removeLast();
    }
    return kept;
}

QPolygonF sanitizePolygonF(const QPolygonF& polygon)
{
    return polygonOfRing(sanitizePolygonRing(ringOfPolygon(polygon)));
}

QList<QPolygonF> extractPolygonsFromPath(const QPainterPath& path, double minArea)
{
    QList<QPolygonF> raw = path.toSubpathPolygons(QTransform());
    if (raw.isEmpty())
        raw = path.toFillPolygons(QTransform());
    QList<QPolygonF> polygons;
    for (const QPolygonF& polygon : std::as_const(raw)) {
        QPolygonF clean = sanitizePolygonF(polygon);
        if (clean.size() > 2 && shoelaceAbs(clean) > minArea)
            polygons.append(std::move(clean));
    }
    return polygons;
}

QList<Ring> ringsFromPath(const QPainterPath& path, double minArea)
{
    QList<Ring> rings;
    for (const QPolygonF& polygon : extractPolygonsFromPath(path, minArea)) {
        Ring ring = sanitizePolygonRing(ringOfPolygon(polygon));
        if (ring.size() > 2)
            rings.append(std::move(ring));
    }
    return rings;
}

double pathAreaAbs(const QPainterPath& path, double minArea)
{
    double total = 0.0;
    for (const QPolygonF& polygon : extractPolygonsFromPath(path, minArea))
        total += shoelaceAbs(polygon);
    return total;
}

QPainterPath polygonPathFromPolygon(const QPolygonF& polygon)
{
    const QPolygonF clean = sanitizePolygonF(polygon);
    QPainterPath path;
    if (clean.size() <= 2)
        return path;
    path.setFillRule(Qt::WindingFill);
    path.moveTo(clean.first());
    for (qsizetype i = 1; i < clean.size(); ++i)
        path.lineTo(clean[i]);
    path.closeSubpath();
    return path;
}

QPainterPath polygonPathFromRing(const Ring& ring)
{
    return polygonPathFromPolygon(polygonOfRing(ring));
}

std::optional<QPolygonF> choosePolygonFromPath(const QPainterPath& path, const QPointF& point,
                                               double minArea)
{
    const QList<QPolygonF> polygons = extractPolygonsFromPath(path, minArea);
    for (const QPolygonF& polygon : polygons) {
        if (polygonPathFromPolygon(polygon).contains(point))
            return polygon;
        if (polygon.size() < 2)
            continue;
        double nearest = std::numeric_limits<double>::infinity();
        for (qsizetype i = 0; i < polygon.size(); ++i)
            nearest = std::min(
                nearest, distanceToSegment(point, polygon[i], polygon[(i + 1) % polygon.size()]));
        if (nearest <= kTouchTolerance)
            return polygon;
    }
    std::optional<QPolygonF> best;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (const QPolygonF& polygon : polygons) {
        const QPointF d = polygonCentroid2D(polygon) - point;
        const double distance = QPointF::dotProduct(d, d);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = polygon;
        }
    }
    return best;
}

QPolygonF buildHalfPlanePolygonWithNormal(const QPointF& point, const QPointF& direction,
                                          const QPointF& normal, const QRectF& rect)
{
    const double s = std::max(1.0, 20.0 * std::hypot(rect.width(), rect.height()));
    return QPolygonF({point + s * (normal - direction), point + s * (normal + direction),
                      point + s * direction, point - s * direction});
}

QPolygonF buildHalfPlanePolygonFromNormal(const QPointF& point, const QPointF& normal,
                                          const QRectF& rect, bool keepNegativeSide)
{
    const double length = std::hypot(normal.x(), normal.y());
    if (length < kTiny)
        return QPolygonF();
    const QPointF n = normal / length;
    const double e = std::max(1.0, 10.0 * std::hypot(rect.width(), rect.height()));
    const QPointF f = keepNegativeSide ? n * e : -n * e;
    const QPointF g(-n.y() * e, n.x() * e);
    return QPolygonF({point - f - g, point - f + g, point + g, point - g});
}

QPainterPath intersectRegions(const QPainterPath& a, const QPainterPath& b)
{
    if (a.isEmpty() || b.isEmpty())
        return QPainterPath();
    const QPointF centre = a.boundingRect().center();
    const QPointF origin(std::round(centre.x()), std::round(centre.y()));
    QPainterPath result = PolygonClipper::intersected(a.translated(-origin), b.translated(-origin),
                                                      PolygonFillRule::NonZero, kCutClipScale);
    return result.translated(origin);
}

std::pair<QPainterPath, QPainterPath> splitPathByReferenceHalfPlane(const QPainterPath& path,
                                                                    const QPointF& point,
                                                                    const QPointF& direction,
                                                                    const QPointF& reference)
{
    const double length = std::hypot(direction.x(), direction.y());
    if (length < kTiny || path.isEmpty())
        return {QPainterPath(), QPainterPath()};
    const QPointF e = direction / length;
    QPointF n(-e.y(), e.x());
    if (QPointF::dotProduct(reference - point, n) < 0.0)
        n = -n;
    const QRectF rect = path.boundingRect();
    QPainterPath first = intersectRegions(
        path, polygonPathFromPolygon(buildHalfPlanePolygonWithNormal(point, e, n, rect)));
    QPainterPath second = intersectRegions(
        path, polygonPathFromPolygon(buildHalfPlanePolygonWithNormal(point, e, -n, rect)));
    return {std::move(first), std::move(second)};
}

std::pair<QPainterPath, QPainterPath> slicePathAlongAxis(const QPainterPath& path,
                                                         const QPointF& origin, const QPointF& axis,
                                                         double t0, double t1)
{
    return splitPathByReferenceHalfPlane(path, origin + t1 * axis, QPointF(-axis.y(), axis.x()),
                                         origin + ((t0 + t1) / 2.0) * axis);
}

double bisectCutForArea(const QPainterPath& path, const QPointF& origin, const QPointF& axis,
                        double lo, double hi, double targetArea, double minArea)
{
    double low = lo;
    for (int step = 0; step < kBisectionSteps && hi - low > kBisectionWidth; ++step) {
        const double mid = (low + hi) / 2.0;
        // The reference stays on the side of the bracket's original start.
        const auto [before, after] =
            splitPathByReferenceHalfPlane(path, origin + mid * axis, QPointF(-axis.y(), axis.x()),
                                          origin + ((lo + mid) / 2.0) * axis);
        if (pathAreaAbs(before, minArea) >= targetArea)
            hi = mid;
        else
            low = mid;
    }
    return (low + hi) / 2.0;
}

} // namespace Velmo::SubdivisionGeometry
