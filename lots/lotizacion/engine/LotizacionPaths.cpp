#include "lots/lotizacion/engine/LotizacionPaths.h"

#include "cad/geometry/PolygonClipper.h"
#include "lots/lotizacion/LotizacionGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Velmo::lotengine
{

namespace
{

struct PathFrameState {
    bool active = false;
    QPointF origin;
};

thread_local PathFrameState t_pathFrame;

QPointF local(double x, double y)
{
    const QPointF o = LocalPathFrame::origin();
    return QPointF(x - o.x(), y - o.y());
}

} // namespace

bool pointInRing(const Vec3& point, const QList<Vec3>& ring)
{
    const QList<Vec3> r = lotizacionNormalizeRing(ring);
    const qsizetype n = r.size();
    if (n < 3)
        return false;
    bool inside = false;
    for (qsizetype i = 0, j = n - 1; i < n; j = i++) {
        const Vec3& a = r[i];
        const Vec3& b = r[j];
        if ((a.y > point.y) != (b.y > point.y) &&
            point.x < a.x + (point.y - a.y) * (b.x - a.x) / ((b.y - a.y) + 1e-12))
            inside = !inside;
    }
    return inside;
}

double distancePointToSegmentLocal(const Vec3& p, const Vec3& a, const Vec3& b)
{
    const double abx = b.x - a.x;
    const double aby = b.y - a.y;
    const double len2 = abx * abx + aby * aby;
    if (len2 <= 1e-9)
        return std::hypot(p.x - a.x, p.y - a.y);
    const double t = std::clamp(((p.x - a.x) * abx + (p.y - a.y) * aby) / len2, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * abx), p.y - (a.y + t * aby));
}

Vec3 interiorPointOfRing(const QList<Vec3>& ring)
{
    const QList<Vec3> r = lotizacionNormalizeRing(ring);
    const QPointF c = lotizacionPolygonCentroid(r);
    const Vec3 centroid{c.x(), c.y(), 0.0};
    if (pointInRing(centroid, r))
        return centroid;
    const qsizetype n = r.size();
    for (qsizetype i = 0; i < n; ++i) {
        for (qsizetype j = i + 2; j < n; ++j) {
            const Vec3 m{(r[i].x + r[j].x) / 2.0, (r[i].y + r[j].y) / 2.0, 0.0};
            if (pointInRing(m, r))
                return m;
        }
    }
    return centroid;
}

double polygonMinimumWidth(const QList<Vec3>& ring)
{
    const QList<Vec3> r = lotizacionNormalizeRing(ring);
    const qsizetype n = r.size();
    if (n < 3)
        return 0.0;
    double best = std::numeric_limits<double>::infinity();
    for (qsizetype i = 0; i < n; ++i) {
        const Vec3& a = r[i];
        const Vec3& b = r[(i + 1) % n];
        const double len = std::hypot(b.x - a.x, b.y - a.y);
        if (len <= 1e-9)
            continue;
        const double nx = -(b.y - a.y) / len;
        const double ny = (b.x - a.x) / len;
        double lo = std::numeric_limits<double>::infinity();
        double hi = -std::numeric_limits<double>::infinity();
        for (const Vec3& p : r) {
            const double v = (p.x - a.x) * nx + (p.y - a.y) * ny;
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        best = std::min(best, hi - lo);
    }
    return std::isfinite(best) ? best : 0.0;
}

SegmentProjection projectPointToSegment(const QPointF& p, const QPointF& a, const QPointF& b)
{
    SegmentProjection out;
    const double abx = b.x() - a.x();
    const double aby = b.y() - a.y();
    const double len2 = abx * abx + aby * aby;
    if (len2 <= 1e-9) {
        out.point = a;
        out.t = 0.0;
        out.distance = std::hypot(p.x() - a.x(), p.y() - a.y());
        return out;
    }
    out.t = std::clamp(((p.x() - a.x()) * abx + (p.y() - a.y()) * aby) / len2, 0.0, 1.0);
    out.point = QPointF(a.x() + out.t * abx, a.y() + out.t * aby);
    out.distance = std::hypot(p.x() - out.point.x(), p.y() - out.point.y());
    return out;
}

double pointToSegmentDistanceForExtension(const QPointF& p, const Vec3& a, const Vec3& b)
{
    return projectPointToSegment(p, QPointF(a.x, a.y), QPointF(b.x, b.y)).distance;
}

Vec3 rotateXY(const Vec3& point, double angle)
{
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    return Vec3{point.x * c - point.y * s, point.x * s + point.y * c, 0.0};
}

namespace
{

double orientation(const Vec3& a, const Vec3& b, const Vec3& p)
{
    return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}

bool onSegmentBox(const Vec3& a, const Vec3& b, const Vec3& p)
{
    return p.x >= std::min(a.x, b.x) - 1e-8 && p.x <= std::max(a.x, b.x) + 1e-8 &&
           p.y >= std::min(a.y, b.y) - 1e-8 && p.y <= std::max(a.y, b.y) + 1e-8;
}

bool edgesIntersect(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d)
{
    const double o1 = orientation(a, b, c);
    const double o2 = orientation(a, b, d);
    const double o3 = orientation(c, d, a);
    const double o4 = orientation(c, d, b);
    if (((o1 > 1e-8 && o2 < -1e-8) || (o1 < -1e-8 && o2 > 1e-8)) &&
        ((o3 > 1e-8 && o4 < -1e-8) || (o3 < -1e-8 && o4 > 1e-8)))
        return true;
    return (std::abs(o1) <= 1e-8 && onSegmentBox(a, b, c)) ||
           (std::abs(o2) <= 1e-8 && onSegmentBox(a, b, d)) ||
           (std::abs(o3) <= 1e-8 && onSegmentBox(c, d, a)) ||
           (std::abs(o4) <= 1e-8 && onSegmentBox(c, d, b));
}

double planLength(const Vec3& a, const Vec3& b)
{
    return std::hypot(b.x - a.x, b.y - a.y);
}

// Mitred offset of a ring of at least 3 points by d along the given edge normals.
QList<Vec3> mitredOffset(const QList<Vec3>& r, const QList<Vec3>& normals, double d)
{
    const qsizetype n = r.size();
    QList<Vec3> out;
    out.reserve(n);
    for (qsizetype i = 0; i < n; ++i) {
        const qsizetype prev = (i + n - 1) % n;
        const Vec3& p0 = r[prev];
        const Vec3& p1 = r[i];
        const Vec3& p2 = r[(i + 1) % n];
        const Vec3 e1{p1.x - p0.x, p1.y - p0.y, p1.z - p0.z};
        const Vec3 e2{p2.x - p1.x, p2.y - p1.y, p2.z - p1.z};
        const double c = e2.y * e1.x - e2.x * e1.y;
        Vec3 v;
        if (std::abs(c) <= std::max(planLength(p0, p1) * planLength(p1, p2), 1.0) * 1e-9) {
            v = Vec3{p1.x + normals[i].x * d, p1.y + normals[i].y * d, p1.z};
        } else {
            const Vec3 a{p0.x + normals[prev].x * d, p0.y + normals[prev].y * d, p0.z};
            const Vec3 b{p1.x + normals[i].x * d, p1.y + normals[i].y * d, p1.z};
            const double t = ((b.x - a.x) * e2.y - (b.y - a.y) * e2.x) / c;
            v = Vec3{a.x + t * e1.x, a.y + t * e1.y, a.z + t * (p1.z - p0.z)};
        }
        const double dist = planLength(p1, v);
        const double limit = 4.0 * std::abs(d);
        if (dist > limit && dist > 0.0) {
            const Vec3 dir{v.x - p1.x, v.y - p1.y, v.z - p1.z};
            const double len3 = std::sqrt(dir.x * dir.x + dir.y * dir.y + dir.z * dir.z);
            if (len3 > 0.0)
                v = Vec3{p1.x + dir.x / len3 * limit, p1.y + dir.y / len3 * limit,
                         p1.z + dir.z / len3 * limit};
        }
        out.append(v);
    }
    return out;
}

QList<Vec3> edgeNormals(const QList<Vec3>& r, double sign)
{
    const qsizetype n = r.size();
    QList<Vec3> normals;
    normals.reserve(n);
    for (qsizetype i = 0; i < n; ++i) {
        const Vec3& a = r[i];
        const Vec3& b = r[(i + 1) % n];
        const double len = planLength(a, b);
        if (len <= 1e-9)
            normals.append(Vec3{0.0, 0.0, 0.0});
        else
            normals.append(Vec3{-(b.y - a.y) / len * sign, (b.x - a.x) / len * sign, 0.0});
    }
    return normals;
}

} // namespace

bool ringLooksSimple2D(const QList<Vec3>& ring)
{
    const QList<Vec3> r = lotizacionNormalizeRing(ring);
    const qsizetype n = r.size();
    if (n <= 2 || !(std::abs(lotizacionPolygonArea(r)) > 1e-6))
        return false;
    for (qsizetype i = 0; i < n; ++i) {
        const Vec3& a = r[i];
        const Vec3& b = r[(i + 1) % n];
        if (!(planLength(a, b) > 1e-8))
            return false;
        for (qsizetype j = i + 2; j < n; ++j) {
            if (i == 0 && j == n - 1)
                continue;
            if (edgesIntersect(a, b, r[j], r[(j + 1) % n]))
                return false;
        }
    }
    return true;
}

QList<Vec3> outsetRingXY(const QList<Vec3>& ring, double d)
{
    const QList<Vec3> r = lotizacionNormalizeRing(ring);
    if (r.size() < 3)
        return {};
    const double sign = lotizacionPolygonArea(r) >= 0.0 ? 1.0 : -1.0;
    // Right-hand normals times the orientation sign point outwards.
    return mitredOffset(r, edgeNormals(r, -sign), d);
}

QList<Vec3> insetRingXY(const QList<Vec3>& ring, double d)
{
    QList<Vec3> r = lotizacionNormalizeRing(ring);
    if (r.size() < 3 || d <= 1e-9)
        return r;
    if (lotizacionPolygonArea(r) < 0.0)
        std::reverse(r.begin(), r.end());
    const QList<Vec3> out = mitredOffset(r, edgeNormals(r, 1.0), d);
    const double a = lotizacionPolygonArea(out);
    if (a > 1e-9 && a < std::abs(lotizacionPolygonArea(r)) && ringLooksSimple2D(out))
        return out;
    return {};
}

QList<Vec3> simplifiedPathRing(QList<Vec3> ring)
{
    QList<Vec3> r = lotizacionNormalizeRing(ring);
    if (r.size() < 3)
        return r;
    double minX = r[0].x, maxX = r[0].x, minY = r[0].y, maxY = r[0].y;
    for (const Vec3& p : r) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    const double diagonal = std::hypot(maxX - minX, maxY - minY);
    const double tol = std::min(std::max(1e-4 * diagonal, 1e-7), 0.05);
    QList<Vec3> kept;
    kept.reserve(r.size());
    for (const Vec3& p : r) {
        if (kept.isEmpty() || planLength(kept.last(), p) > tol)
            kept.append(p);
    }
    if (kept.size() > 1 && planLength(kept.last(), kept.first()) <= tol)
        kept.removeLast();
    bool removed = true;
    while (removed && kept.size() > 3) {
        removed = false;
        const qsizetype n = kept.size();
        for (qsizetype i = 0; i < n; ++i) {
            const Vec3& p = kept[(i + n - 1) % n];
            const Vec3& c = kept[i];
            const Vec3& q = kept[(i + 1) % n];
            bool drop = planLength(c, p) <= tol || planLength(c, q) <= tol;
            if (!drop) {
                const double forward = (q.x - c.x) * (c.x - p.x) + (q.y - c.y) * (c.y - p.y);
                if (forward >= 0.0) {
                    const double pq2 = (q.x - p.x) * (q.x - p.x) + (q.y - p.y) * (q.y - p.y);
                    const double dist =
                        pq2 <= 1e-9 ? planLength(c, p) : distancePointToSegmentLocal(c, p, q);
                    drop = dist <= tol;
                }
            }
            if (drop) {
                kept.removeAt(i);
                removed = true;
                break;
            }
        }
    }
    return lotizacionNormalizeRing(kept);
}

QList<Vec3> ringFromPolygon(const QPolygonF& polygon)
{
    QList<Vec3> ring;
    ring.reserve(polygon.size());
    for (const QPointF& p : polygon) {
        const Vec3 v{p.x(), p.y(), 0.0};
        if (!ring.isEmpty() && planLength(ring.last(), v) <= 1e-7)
            continue;
        ring.append(v);
    }
    if (ring.size() > 1 && planLength(ring.last(), ring.first()) <= 1e-7)
        ring.removeLast();
    return simplifiedPathRing(ring);
}

double minimumAreaRectangleLongSideDeg(const QList<Vec3>& ring)
{
    if (ring.size() < 3)
        return 0.0;
    QList<QPointF> pts;
    pts.reserve(ring.size());
    for (const Vec3& p : ring)
        pts.append(QPointF(p.x, p.y));
    std::sort(pts.begin(), pts.end(), [](const QPointF& a, const QPointF& b) {
        return a.x() < b.x() || (a.x() == b.x() && a.y() < b.y());
    });
    const auto cross = [](const QPointF& o, const QPointF& a, const QPointF& b) {
        return (a.x() - o.x()) * (b.y() - o.y()) - (a.y() - o.y()) * (b.x() - o.x());
    };
    QList<QPointF> hull;
    for (const QPointF& p : pts) {
        while (hull.size() >= 2 && cross(hull[hull.size() - 2], hull.last(), p) <= 0.0)
            hull.removeLast();
        hull.append(p);
    }
    const qsizetype lower = hull.size() + 1;
    for (qsizetype i = pts.size() - 2; i >= 0; --i) {
        const QPointF& p = pts[i];
        while (hull.size() >= lower && cross(hull[hull.size() - 2], hull.last(), p) <= 0.0)
            hull.removeLast();
        hull.append(p);
    }
    if (!hull.isEmpty())
        hull.removeLast();
    if (hull.size() < 3)
        return 0.0;
    double best = std::numeric_limits<double>::infinity();
    double angle = 0.0;
    for (qsizetype i = 0; i < hull.size(); ++i) {
        const QPointF a = hull[i];
        const QPointF b = hull[(i + 1) % hull.size()];
        const double len = std::hypot(b.x() - a.x(), b.y() - a.y());
        if (len <= 1e-9)
            continue;
        const QPointF e((b.x() - a.x()) / len, (b.y() - a.y()) / len);
        const QPointF m(-e.y(), e.x());
        double lo1 = std::numeric_limits<double>::infinity(), hi1 = -lo1, lo2 = lo1, hi2 = -lo1;
        for (const QPointF& p : hull) {
            const double u = p.x() * e.x() + p.y() * e.y();
            const double v = p.x() * m.x() + p.y() * m.y();
            lo1 = std::min(lo1, u);
            hi1 = std::max(hi1, u);
            lo2 = std::min(lo2, v);
            hi2 = std::max(hi2, v);
        }
        const double area = (hi1 - lo1) * (hi2 - lo2);
        if (area < best - 1e-9) {
            best = area;
            const QPointF dir = (hi1 - lo1) >= (hi2 - lo2) ? e : m;
            angle = std::atan2(dir.y(), dir.x()) * 180.0 / M_PI;
        }
    }
    angle = std::fmod(angle, 180.0);
    if (angle < 0.0)
        angle += 180.0;
    if (angle >= 179.999999999)
        angle = 0.0;
    return angle;
}

QList<QList<Vec3>> polylineOutsideConvex(const QList<Vec3>& polyline, const QList<Vec3>& convexRing)
{
    const QList<Vec3> c = lotizacionNormalizeRing(convexRing);
    double fan = 0.0;
    for (qsizetype i = 1; i + 1 < c.size(); ++i)
        fan +=
            (c[i].x - c[0].x) * (c[i + 1].y - c[0].y) - (c[i].y - c[0].y) * (c[i + 1].x - c[0].x);
    const double s = (c.isEmpty() || fan >= 0.0) ? 1.0 : -1.0;
    QList<QList<Vec3>> out;
    QList<Vec3> current;
    const auto lerp = [](const Vec3& a, const Vec3& b, double t) {
        return Vec3{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z)};
    };
    for (qsizetype k = 0; k + 1 < polyline.size(); ++k) {
        const Vec3& a = polyline[k];
        const Vec3& b = polyline[k + 1];
        if (current.isEmpty())
            current.append(a);
        if (c.size() < 3) {
            current.append(b);
            continue;
        }
        double tIn = 0.0;
        double tOut = 1.0;
        bool outside = false;
        for (qsizetype i = 0; i < c.size() && !outside; ++i) {
            const Vec3& p = c[i];
            const Vec3& q = c[(i + 1) % c.size()];
            const double mx = s * -(q.y - p.y);
            const double my = s * (q.x - p.x);
            const double den = mx * (b.x - a.x) + my * (b.y - a.y);
            const double num = mx * (a.x - p.x) + my * (a.y - p.y);
            if (std::abs(den) > 1e-12) {
                const double t = -num / den;
                if (den <= 0.0)
                    tOut = std::min(tOut, t);
                else
                    tIn = std::max(tIn, t);
                if (tIn > tOut)
                    outside = true;
            } else if (num < 0.0) {
                outside = true;
            }
        }
        if (outside || tOut - tIn <= 1e-9) {
            current.append(b);
            continue;
        }
        if (tIn > 1e-9)
            current.append(lerp(a, b, tIn));
        if (current.size() > 1)
            out.append(current);
        current.clear();
        if (tOut < 0.999999999) {
            current.append(lerp(a, b, tOut));
            current.append(b);
        }
    }
    if (current.size() > 1)
        out.append(current);
    return out;
}

LocalPathFrame::LocalPathFrame(const QList<Vec3>& ring)
    : m_savedActive(t_pathFrame.active), m_savedOrigin(t_pathFrame.origin)
{
    if (t_pathFrame.active || ring.isEmpty())
        return;
    const Vec3& p = ring.first();
    if (!std::isfinite(p.x) || !std::isfinite(p.y))
        return;
    t_pathFrame.active = true;
    t_pathFrame.origin = QPointF(std::round(p.x), std::round(p.y));
}

LocalPathFrame::~LocalPathFrame()
{
    t_pathFrame.active = m_savedActive;
    t_pathFrame.origin = m_savedOrigin;
}

QPointF LocalPathFrame::origin()
{
    return t_pathFrame.active ? t_pathFrame.origin : QPointF(0.0, 0.0);
}

QPainterPath cellPath(const Basis& basis, double t0, double t1, double d0, double d1)
{
    const auto corner = [&basis](double t, double d) {
        return local(basis.origin.x + t * basis.frontAxis.x + d * basis.depthAxis.x,
                     basis.origin.y + t * basis.frontAxis.y + d * basis.depthAxis.y);
    };
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    path.moveTo(corner(t0, d0));
    path.lineTo(corner(t1, d0));
    path.lineTo(corner(t1, d1));
    path.lineTo(corner(t0, d1));
    path.closeSubpath();
    return path;
}

QPainterPath pathFromRing(const QList<Vec3>& ring)
{
    const QList<Vec3> r = lotizacionNormalizeRing(ring);
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    if (r.size() < 3)
        return path;
    path.moveTo(local(r[0].x, r[0].y));
    for (qsizetype i = 1; i < r.size(); ++i)
        path.lineTo(local(r[i].x, r[i].y));
    path.closeSubpath();
    return path;
}

namespace
{

QPainterPath clipped(PolygonBooleanOp op, const QPainterPath& a, const QPainterPath& b)
{
    QList<QPolygonF> rings;
    if (!PolygonClipper::boolean(op, PolygonClipper::ringsOfPath(a), PolygonClipper::ringsOfPath(b),
                                 PolygonFillRule::NonZero, rings, nullptr, kPathClipScale))
        return QPainterPath();
    return PolygonClipper::pathOfRings(rings);
}

qint64 gridUnits(double metres)
{
    return static_cast<qint64>(std::llround(metres * kPathClipScale));
}

} // namespace

QPainterPath robustIntersected(const QPainterPath& a, const QPainterPath& b)
{
    return clipped(PolygonBooleanOp::Intersection, a, b);
}

QPainterPath robustSubtracted(const QPainterPath& a, const QPainterPath& b)
{
    return clipped(PolygonBooleanOp::Difference, a, b);
}

QPainterPath robustUnited(const QPainterPath& a, const QPainterPath& b)
{
    return clipped(PolygonBooleanOp::Union, a, b);
}

QList<QPolygonF> splitHoles(const QList<QPolygonF>& paths, int depth)
{
    const QPolygonF* hole = nullptr;
    for (const QPolygonF& p : paths) {
        if (p.size() >= 3 && PolygonClipper::signedArea(p) < 0.0) {
            hole = &p;
            break;
        }
    }
    if (!hole || depth >= 9)
        return paths;
    qint64 hMinX = std::numeric_limits<qint64>::max(), hMinY = hMinX;
    qint64 hMaxX = std::numeric_limits<qint64>::min(), hMaxY = hMaxX;
    for (const QPointF& q : *hole) {
        hMinX = std::min(hMinX, gridUnits(q.x()));
        hMaxX = std::max(hMaxX, gridUnits(q.x()));
        hMinY = std::min(hMinY, gridUnits(q.y()));
        hMaxY = std::max(hMaxY, gridUnits(q.y()));
    }
    qint64 minX = std::numeric_limits<qint64>::max(), minY = minX;
    qint64 maxX = std::numeric_limits<qint64>::min(), maxY = maxX;
    for (const QPolygonF& p : paths) {
        for (const QPointF& q : p) {
            minX = std::min(minX, gridUnits(q.x()));
            maxX = std::max(maxX, gridUnits(q.x()));
            minY = std::min(minY, gridUnits(q.y()));
            maxY = std::max(maxY, gridUnits(q.y()));
        }
    }
    const qint64 unit = static_cast<qint64>(kPathClipScale);
    const double l = static_cast<double>(minX - unit) / kPathClipScale;
    const double t = static_cast<double>(minY - unit) / kPathClipScale;
    const double r = static_cast<double>(maxX + unit) / kPathClipScale;
    const double b = static_cast<double>(maxY + unit) / kPathClipScale;
    const auto box = [](double x0, double y0, double x1, double y1) {
        return QPolygonF({QPointF(x0, y0), QPointF(x1, y0), QPointF(x1, y1), QPointF(x0, y1)});
    };
    QPolygonF first;
    QPolygonF second;
    if (hMaxX - hMinX < hMaxY - hMinY) {
        const double c = static_cast<double>((hMinX + hMaxX) / 2) / kPathClipScale;
        first = box(l, t, c, b);
        second = box(c, t, r, b);
    } else {
        const double c = static_cast<double>((hMinY + hMaxY) / 2) / kPathClipScale;
        first = box(l, t, r, c);
        second = box(l, c, r, b);
    }
    QList<QPolygonF> pieces;
    for (const QPolygonF& rect : {first, second}) {
        QList<QPolygonF> part;
        if (PolygonClipper::boolean(PolygonBooleanOp::Intersection, paths, {rect},
                                    PolygonFillRule::NonZero, part, nullptr, kPathClipScale))
            pieces += part;
    }
    return splitHoles(pieces, depth + 1);
}

QPainterPath robustIntersectedPieces(const QPainterPath& a, const QPainterPath& b)
{
    QList<QPolygonF> rings;
    if (!PolygonClipper::boolean(PolygonBooleanOp::Intersection, PolygonClipper::ringsOfPath(a),
                                 PolygonClipper::ringsOfPath(b), PolygonFillRule::NonZero, rings,
                                 nullptr, kPathClipScale))
        return QPainterPath();
    return PolygonClipper::pathOfRings(splitHoles(rings, 0));
}

QList<QList<Vec3>> ringsFromPath(const QPainterPath& path, double minimumArea)
{
    QList<QPolygonF> polygons = path.toSubpathPolygons();
    if (polygons.isEmpty() && !path.isEmpty())
        polygons = path.toFillPolygons();
    const QPointF o = LocalPathFrame::origin();
    struct Piece {
        QList<Vec3> ring;
        double area;
    };
    QList<Piece> pieces;
    for (const QPolygonF& polygon : polygons) {
        QList<Vec3> ring = ringFromPolygon(polygon);
        if (ring.size() <= 2)
            continue;
        for (Vec3& p : ring) {
            p.x += o.x();
            p.y += o.y();
        }
        const double area = std::abs(lotizacionPolygonArea(ring));
        if (area < minimumArea)
            continue;
        pieces.append({std::move(ring), area});
    }
    std::stable_sort(pieces.begin(), pieces.end(),
                     [](const Piece& a, const Piece& b) { return a.area > b.area; });
    QList<QList<Vec3>> out;
    out.reserve(pieces.size());
    for (Piece& p : pieces)
        out.append(std::move(p.ring));
    return out;
}

double pathArea(const QPainterPath& path, double minimumArea)
{
    double sum = 0.0;
    for (const QList<Vec3>& ring : ringsFromPath(path, minimumArea))
        sum += std::abs(lotizacionPolygonArea(ring));
    return sum;
}

QList<Vec3> unionOfAdjacentRings(const QList<QList<Vec3>>& rings)
{
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    double sum = 0.0;
    bool first = true;
    for (const QList<Vec3>& ring : rings) {
        const QList<Vec3> grown = outsetRingXY(ring, 0.002);
        if (grown.size() < 3)
            return {};
        const QPainterPath p = pathFromRing(grown);
        if (first)
            path = p;
        else
            path = path.united(p);
        first = false;
        sum += std::abs(lotizacionPolygonArea(ring));
    }
    const QList<QList<Vec3>> joined = ringsFromPath(path);
    if (joined.size() != 1)
        return {};
    const QList<Vec3> shrunk = insetRingXY(joined.first(), 0.002);
    if (shrunk.size() < 3)
        return {};
    const QList<Vec3> simple = simplifiedPathRing(shrunk);
    if (std::abs(std::abs(lotizacionPolygonArea(simple)) - sum) > std::max(0.002 * sum, 0.05))
        return {};
    return simple;
}

} // namespace Velmo::lotengine
