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
        if ((point.y < a.y) != (point.y < b.y)) {
            const double x = (point.y - a.y) * (b.x - a.x) / (b.y - a.y + 1e-12) + a.x;
            if (x > point.x)
                inside = !inside;
        }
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
        return local(basis.origin.x + t * basis.tAxis.x + d * basis.dAxis.x,
                     basis.origin.y + t * basis.tAxis.y + d * basis.dAxis.y);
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

QPainterPath robustIntersected(const QPainterPath& a, const QPainterPath& b)
{
    return PolygonClipper::intersected(a, b, PolygonFillRule::NonZero);
}

QPainterPath robustSubtracted(const QPainterPath& a, const QPainterPath& b)
{
    return PolygonClipper::subtracted(a, b, PolygonFillRule::NonZero);
}

QList<QList<Vec3>> ringsFromPath(const QPainterPath& path, double minimumArea)
{
    QList<QPolygonF> polygons = PolygonClipper::ringsOfPath(path);
    if (polygons.isEmpty() && !path.isEmpty()) {
        for (QPolygonF p : path.toFillPolygons()) {
            if (p.size() > 1 && p.first() == p.last())
                p.removeLast();
            polygons.append(p);
        }
    }
    const QPointF o = LocalPathFrame::origin();
    struct Piece {
        QList<Vec3> ring;
        double area;
    };
    QList<Piece> pieces;
    for (const QPolygonF& polygon : polygons) {
        QList<Vec3> ring;
        ring.reserve(polygon.size());
        for (const QPointF& p : polygon)
            ring.append(Vec3{p.x() + o.x(), p.y() + o.y(), 0.0});
        ring = lotizacionNormalizeRing(ring);
        if (ring.size() < 3)
            continue;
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

} // namespace Velmo::lotengine
