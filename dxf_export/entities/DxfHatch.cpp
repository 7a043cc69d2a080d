#include "dxf_export/entities/DxfHatch.h"

#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace Velmo
{

namespace
{

constexpr double kRadToDeg = 180.0 / std::numbers::pi;

QJsonArray sixNumbers(const QTransform& m)
{
    return QJsonArray{m.m11(), m.m12(), m.m21(), m.m22(), m.dx(), m.dy()};
}

QPointF linear(const QTransform& t, QPointF v)
{
    return QPointF(t.m11() * v.x() + t.m21() * v.y(), t.m12() * v.x() + t.m22() * v.y());
}

} // namespace

QJsonObject DxfHatch::transformed(QJsonObject hatch, const QTransform& t)
{
    const QTransform s = matrix(hatch);
    // Qt's product a * b applies a first, then b.
    hatch.insert(QLatin1String("transform"), sixNumbers(s * t));
    return hatch;
}

bool DxfHatch::similarity(const QTransform& t)
{
    const double ul = std::hypot(t.m11(), t.m12());
    const double vl = std::hypot(t.m21(), t.m22());
    const double dot = t.m11() * t.m21() + t.m12() * t.m22();
    return ul > 1e-12 && std::abs(ul - vl) < 1e-9 * std::max(ul, vl) &&
           std::abs(dot) < 1e-9 * ul * vl;
}

QJsonObject DxfHatch::bulgeEdge(QPointF from, QPointF to, double bulge)
{
    QJsonObject edge;
    const double dx = to.x() - from.x();
    const double dy = to.y() - from.y();
    if (!(std::abs(bulge) >= 1e-12) || !(std::hypot(dx, dy) >= 1e-12)) {
        edge.insert(QLatin1String("type"), 1);
        edge.insert(QLatin1String("start"), xy(from));
        edge.insert(QLatin1String("end"), xy(to));
        return edge;
    }
    const double t = (1.0 - bulge * bulge) / (4.0 * bulge);
    const QPointF c((from.x() + to.x()) / 2.0 - dy * t, (from.y() + to.y()) / 2.0 + dx * t);
    const double start = std::atan2(from.y() - c.y(), from.x() - c.x()) * kRadToDeg;
    edge.insert(QLatin1String("type"), 2);
    edge.insert(QLatin1String("center"), xy(c));
    edge.insert(QLatin1String("radius"), std::hypot(from.x() - c.x(), from.y() - c.y()));
    edge.insert(QLatin1String("start_angle"), start);
    edge.insert(QLatin1String("end_angle"), start + 4.0 * std::atan(bulge) * kRadToDeg);
    edge.insert(QLatin1String("ccw"), bulge > 0);
    return edge;
}

QPainterPath DxfHatch::edgePath(const QJsonObject& edge)
{
    QPainterPath path;
    const int type = edge.value(QLatin1String("type")).toInt(0);
    if (type == 1) {
        path.moveTo(point(edge.value(QLatin1String("start"))));
        path.lineTo(point(edge.value(QLatin1String("end"))));
        return path;
    }
    const double start = edge.value(QLatin1String("start_angle")).toDouble(0.0);
    const double span = sweep(edge);
    const QRectF unitRect(-1.0, -1.0, 2.0, 2.0);
    // Qt measures arc angles with y pointing down, hence the negated angles.
    path.arcMoveTo(unitRect, -start);
    path.arcTo(unitRect, -start, -span);
    const QPointF c = point(edge.value(QLatin1String("center")));
    QTransform map;
    if (type == 2) {
        const double r = edge.value(QLatin1String("radius")).toDouble(0.0);
        map = QTransform(r, 0.0, 0.0, r, c.x(), c.y());
    } else {
        const QPointF m = point(edge.value(QLatin1String("major")));
        const double k = type == 3 ? edge.value(QLatin1String("ratio")).toDouble(0.0) : 1.0;
        map = QTransform(m.x(), m.y(), -m.y() * k, m.x() * k, c.x(), c.y());
    }
    return map.map(path);
}

QJsonObject DxfHatch::affineEdge(QJsonObject edge, const QTransform& t)
{
    const int type = edge.value(QLatin1String("type")).toInt(0);
    if (type == 1) {
        edge.insert(QLatin1String("start"), xy(t.map(point(edge.value(QLatin1String("start"))))));
        edge.insert(QLatin1String("end"), xy(t.map(point(edge.value(QLatin1String("end"))))));
        return edge;
    }
    const bool ccw = edge.value(QLatin1String("ccw")).toBool(false);
    const double s = edge.value(QLatin1String("start_angle")).toDouble(0.0);
    const double e = edge.value(QLatin1String("end_angle")).toDouble(0.0);
    const double oldSweep = sweep(edge);
    edge.insert(QLatin1String("center"), xy(t.map(point(edge.value(QLatin1String("center"))))));

    double ns = 0.0;
    double ne = 0.0;
    if (type == 2 && similarity(t)) {
        const double r = edge.value(QLatin1String("radius")).toDouble(0.0);
        edge.insert(QLatin1String("radius"), r * std::hypot(t.m11(), t.m12()));
        const auto direction = [&t](double deg) {
            const QPointF d = linear(t, unit(deg));
            return std::atan2(d.y(), d.x()) * kRadToDeg;
        };
        ns = direction(s);
        ne = direction(e);
    } else {
        QPointF a;
        QPointF b;
        if (type == 2) {
            const double r = edge.value(QLatin1String("radius")).toDouble(0.0);
            a = QPointF(r, 0.0);
            b = QPointF(0.0, r);
        } else {
            a = point(edge.value(QLatin1String("major")));
            const double k = type == 3 ? edge.value(QLatin1String("ratio")).toDouble(0.0) : 1.0;
            b = QPointF(-a.y() * k, a.x() * k);
        }
        const QPointF a2 = linear(t, a);
        const QPointF b2 = linear(t, b);
        const double l = a2.x(), j = a2.y(), p = b2.x(), n = b2.y();
        const double kk = l * l + p * p;
        const double ii = j * j + n * n;
        const double x = kk - ii;
        const double y = 2.0 * (l * j + p * n);
        const double h = std::hypot(x, y);
        const double major = std::sqrt(std::max((kk + ii + h) / 2.0, 0.0));
        const double minor = std::sqrt(std::max((kk + ii - h) / 2.0, 0.0));
        const double phi = std::atan2(y, x) / 2.0;
        const QPointF eu(std::cos(phi), std::sin(phi));
        const QPointF mu(-std::sin(phi), std::cos(phi));
        const auto parametric = [&](double deg) {
            const double rad = deg / kRadToDeg;
            const QPointF q = std::cos(rad) * a2 + std::sin(rad) * b2;
            const double along = (q.x() * eu.x() + q.y() * eu.y()) / std::max(major, 1e-15);
            const double across = (q.x() * mu.x() + q.y() * mu.y()) / std::max(minor, 1e-15);
            return std::atan2(across, along) * kRadToDeg;
        };
        edge.insert(QLatin1String("type"), 3);
        edge.remove(QLatin1String("radius"));
        edge.insert(QLatin1String("major"), xy(major * eu));
        edge.insert(QLatin1String("ratio"), minor / std::max(major, 1e-15));
        ns = parametric(s);
        ne = parametric(e);
    }
    const bool newCcw = (t.determinant() < 0.0) != ccw;
    if (std::abs(oldSweep) > 359.999999)
        ne = newCcw ? ns + 360.0 : ns - 360.0;
    edge.insert(QLatin1String("ccw"), newCcw);
    edge.insert(QLatin1String("start_angle"), ns);
    edge.insert(QLatin1String("end_angle"), ne);
    return edge;
}

QList<QJsonObject> DxfHatch::segmentEdges(const QJsonObject& path)
{
    QList<QJsonObject> edges;
    const QJsonArray vertices = path.value(QLatin1String("vertices")).toArray();
    const qsizetype count = vertices.size();
    const qsizetype segments = closed(path) ? count : count - 1;
    for (qsizetype i = 0; i < segments; ++i) {
        const QJsonArray v = vertices.at(i).toArray();
        const double bulge = v.size() > 2 ? v.at(2).toDouble(0.0) : 0.0;
        edges.append(bulgeEdge(point(v), point(vertices.at((i + 1) % count)), bulge));
    }
    return edges;
}

namespace
{

bool finiteNumbers(const QJsonValue& v)
{
    if (v.isDouble())
        return std::isfinite(v.toDouble());
    if (v.isArray()) {
        const QJsonArray a = v.toArray();
        return std::all_of(a.begin(), a.end(),
                           [](const QJsonValue& e) { return finiteNumbers(e); });
    }
    if (v.isObject()) {
        const QJsonObject o = v.toObject();
        return std::all_of(o.begin(), o.end(),
                           [](const QJsonValue& e) { return finiteNumbers(e); });
    }
    return true;
}

} // namespace

bool DxfHatch::isValid(const QJsonObject& hatch)
{
    const QJsonArray paths = hatch.value(QLatin1String("paths")).toArray();
    if (paths.isEmpty())
        return false;
    if (!hatch.value(QLatin1String("solid")).toBool(false) &&
        hatch.value(QLatin1String("lines")).toArray().isEmpty())
        return false;
    for (const QJsonValue& p : paths) {
        for (const QJsonValue& e : p.toObject().value(QLatin1String("edges")).toArray()) {
            const QJsonObject edge = e.toObject();
            if (edge.value(QLatin1String("type")).toInt(0) == 3 &&
                !(edge.value(QLatin1String("ratio")).toDouble(0.0) > 0.0))
                return false;
        }
    }
    return finiteNumbers(hatch.value(QLatin1String("paths"))) &&
           finiteNumbers(hatch.value(QLatin1String("lines")));
}

QPainterPath DxfHatch::boundaryUncached(const QJsonObject& hatch, bool applyTransform)
{
    QPainterPath result;
    result.setFillRule(Qt::OddEvenFill);
    const QJsonArray paths = hatch.value(QLatin1String("paths")).toArray();
    for (const QJsonValue& pv : paths) {
        const QJsonObject path = pv.toObject();
        if (!fills(hatch, path))
            continue;
        QList<QJsonObject> edges;
        if (isPolyline(path)) {
            if (path.value(QLatin1String("vertices")).toArray().size() < 2)
                continue;
            edges = segmentEdges(path);
        } else {
            for (const QJsonValue& ev : path.value(QLatin1String("edges")).toArray())
                edges.append(ev.toObject());
        }
        QPainterPath sub;
        bool first = true;
        for (const QJsonObject& edge : std::as_const(edges)) {
            const QPainterPath piece = edgePath(edge);
            if (first)
                sub = piece;
            else
                sub.connectPath(piece);
            first = false;
        }
        if (first)
            continue;
        sub.closeSubpath();
        result.addPath(sub);
    }
    if (applyTransform)
        return matrix(hatch).map(result);
    return result;
}

QJsonObject DxfHatch::clipped(QJsonObject hatch, const QRectF& rect, double unit)
{
    const QPainterPath placed = boundary(hatch, true);
    if (rect.contains(placed.boundingRect()))
        return hatch;
    // Qt's path intersection works best on coordinates well above one, so the cut is
    // made at a quarter of the unit per coordinate step.
    const double k = 0.25 / std::max(unit, 1e-6);
    const QTransform up = QTransform::fromScale(k, k);
    QPainterPath clip;
    clip.addRect(up.mapRect(rect));
    const QList<QPolygonF> polygons = up.map(placed).intersected(clip).toFillPolygons();
    bool invertible = false;
    const QTransform back = up.inverted() * matrix(hatch).inverted(&invertible);
    if (!invertible || polygons.isEmpty())
        return QJsonObject();
    QJsonArray paths;
    for (const QPolygonF& polygon : polygons) {
        if (polygon.size() <= 2)
            continue;
        QJsonArray vertices;
        for (const QPointF& p : polygon)
            vertices.append(xy(back.map(p)));
        QJsonObject path;
        path.insert(QLatin1String("flags"), 2);
        path.insert(QLatin1String("closed"), true);
        path.insert(QLatin1String("vertices"), vertices);
        paths.append(path);
    }
    if (paths.isEmpty())
        return QJsonObject();
    hatch.insert(QLatin1String("paths"), paths);
    hatch.insert(QLatin1String("style"), 0);
    return hatch;
}

} // namespace Velmo
