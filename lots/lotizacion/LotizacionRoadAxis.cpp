#include "lots/lotizacion/LotizacionRoadAxis.h"

#include "lots/lotizacion/LotizacionGeometry.h"
#include "lots/lotizacion/LotizacionJson.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>

namespace Velmo
{

using namespace lotizacion;

namespace
{

constexpr double kPi = 3.141592653589793;

double clampWidth(double w, double fallback)
{
    if (!std::isfinite(w))
        w = fallback;
    return std::clamp(w, 0.1, 500.0);
}

void resizeWith(QList<double>& list, qsizetype n, double fill)
{
    if (list.size() > n)
        list.resize(n);
    while (list.size() < n)
        list.append(fill);
}

// Unit x direction of the axis frame, or false when no frame exists.
bool frameDirection(const LotizacionRoadAxis& axis, double& ux, double& uy)
{
    if (axis.points.size() < 2)
        return false;
    const Vec3& o = axis.points.first();
    const Vec3* target = &axis.points.last();
    if (std::hypot(target->x - o.x, target->y - o.y) < 1e-6)
        target = &axis.points[1];
    const double len = std::hypot(target->x - o.x, target->y - o.y);
    if (len < 1e-6)
        return false;
    ux = (target->x - o.x) / len;
    uy = (target->y - o.y) / len;
    return true;
}

Vec3 lerp(const Vec3& a, const Vec3& b, double wa, double wb)
{
    return Vec3{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb};
}

// Barry–Goldman evaluation of the Catmull-Rom segment P1 → P2 at knot t.
Vec3 catmullRom(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3, double t0,
                double t1, double t2, double t3, double t)
{
    const Vec3 a1 = lerp(p0, p1, (t1 - t) / (t1 - t0), (t - t0) / (t1 - t0));
    const Vec3 a2 = lerp(p1, p2, (t2 - t) / (t2 - t1), (t - t1) / (t2 - t1));
    const Vec3 a3 = lerp(p2, p3, (t3 - t) / (t3 - t2), (t - t2) / (t3 - t2));
    const Vec3 b1 = lerp(a1, a2, (t2 - t) / (t2 - t0), (t - t0) / (t2 - t0));
    const Vec3 b2 = lerp(a2, a3, (t3 - t) / (t3 - t1), (t - t1) / (t3 - t1));
    return lerp(b1, b2, (t2 - t) / (t2 - t1), (t - t1) / (t2 - t1));
}

double planLength(const Vec3& a, const Vec3& b)
{
    return std::hypot(b.x - a.x, b.y - a.y);
}

QList<Vec3> splineSegment(const QList<Vec3>& pts, qsizetype s)
{
    const qsizetype n = pts.size();
    const Vec3& p1 = pts[s];
    const Vec3& p2 = pts[s + 1];
    const Vec3 p0 = s > 0 ? pts[s - 1] : Vec3{2 * p1.x - p2.x, 2 * p1.y - p2.y, 2 * p1.z - p2.z};
    const Vec3 p3 =
        s + 2 < n ? pts[s + 2] : Vec3{2 * p2.x - p1.x, 2 * p2.y - p1.y, 2 * p2.z - p1.z};
    const double t0 = 0.0;
    const double t1 = t0 + std::sqrt(std::max(planLength(p0, p1), 1e-9));
    const double t2 = t1 + std::sqrt(std::max(planLength(p1, p2), 1e-9));
    const double t3 = t2 + std::sqrt(std::max(planLength(p2, p3), 1e-9));
    // Clamped as a double: a chord beyond the int range (or NaN) must not reach the cast.
    const double pieces = std::ceil(planLength(p1, p2) / 3.0);
    const int m = pieces >= 120.0 ? 120 : (pieces > 4.0 ? static_cast<int>(pieces) : 4);
    QList<Vec3> out;
    out.reserve(m + 1);
    out.append(p1);
    for (int i = 1; i < m; ++i)
        out.append(catmullRom(p0, p1, p2, p3, t0, t1, t2, t3,
                              t1 + (static_cast<double>(i) / m) * (t2 - t1)));
    out.append(p2);
    return out;
}

} // namespace

QJsonObject LotizacionRoadAxis::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("id"), id);
    o.insert(QStringLiteral("name"), name);
    o.insert(QStringLiteral("points"), vec3ListArray(points));
    o.insert(QStringLiteral("width"), width);
    o.insert(QStringLiteral("vertex_widths"), numberListArray(vertex_widths));
    if (!bank_fits.isEmpty()) {
        QJsonArray fits;
        for (const LotizacionRoadBankFit& f : bank_fits) {
            fits.append(vec3ListArray({Vec3{f.blockEdge.x1(), f.blockEdge.y1(), 0.0},
                                       Vec3{f.blockEdge.x2(), f.blockEdge.y2(), 0.0},
                                       Vec3{f.fittedEdge.x1(), f.fittedEdge.y1(), 0.0},
                                       Vec3{f.fittedEdge.x2(), f.fittedEdge.y2(), 0.0}}));
        }
        o.insert(QStringLiteral("bank_fits"), fits);
    }
    o.insert(QStringLiteral("active"), active);
    if (!auto_key.isEmpty())
        o.insert(QStringLiteral("auto_key"), auto_key);
    if (!origin_key.isEmpty())
        o.insert(QStringLiteral("origin_key"), origin_key);
    if (std::any_of(bulges.cbegin(), bulges.cend(), [](double b) { return std::abs(b) > 1e-9; }))
        o.insert(QStringLiteral("bulges"), numberListArray(bulges));
    if (smooth)
        o.insert(QStringLiteral("smooth"), true);
    if (grid_guide)
        o.insert(QStringLiteral("grid_guide"), true);
    if (fixed_start)
        o.insert(QStringLiteral("fixed_start"), true);
    if (fixed_end)
        o.insert(QStringLiteral("fixed_end"), true);
    return o;
}

LotizacionRoadAxis LotizacionRoadAxis::fromJson(const QJsonObject& o)
{
    LotizacionRoadAxis a;
    a.id = stringOr(o, QStringLiteral("id"));
    a.name = stringOr(o, QStringLiteral("name"));
    a.points = cleanPointSequence(vec3ArrayFromJson(o.value(QStringLiteral("points"))));
    a.width = clampWidth(numberOr(o.value(QStringLiteral("width")), 6.0), 6.0);

    QList<double> widths = numberListFromArray(o.value(QStringLiteral("vertex_widths")));
    if (!widths.isEmpty() && !a.points.isEmpty()) {
        resizeWith(widths, a.points.size(), 0.0);
        for (double& w : widths)
            w = clampWidth(w, a.width);
        a.vertex_widths = widths;
    }

    for (const QJsonValue& entry : o.value(QStringLiteral("bank_fits")).toArray()) {
        const QList<Vec3> p = vec3ArrayFromJson(entry);
        if (p.size() != 4 || planLength(p[0], p[1]) <= 1e-6 || planLength(p[2], p[3]) <= 1e-6)
            continue;
        a.bank_fits.append(LotizacionRoadBankFit{QLineF(p[0].x, p[0].y, p[1].x, p[1].y),
                                                 QLineF(p[2].x, p[2].y, p[3].x, p[3].y)});
    }

    a.active = boolOr(o.value(QStringLiteral("active")), true);
    a.auto_key = stringOr(o, QStringLiteral("auto_key"));
    a.origin_key = stringOr(o, QStringLiteral("origin_key"));

    // Every finite bulge is kept as written: removing a point can join two arcs into one
    // longer than a half circle (|bulge| > 1), which must keep its shape after a save.
    QList<double> bulges = numberListFromArray(o.value(QStringLiteral("bulges")));
    if (!bulges.isEmpty()) {
        resizeWith(bulges, a.points.size(), 0.0);
        for (double& b : bulges)
            b = std::isfinite(b) ? b : 0.0;
    }
    a.bulges = bulges;

    a.smooth = boolOr(o.value(QStringLiteral("smooth")), false);
    a.grid_guide = boolOr(o.value(QStringLiteral("grid_guide")), false);
    a.fixed_start = boolOr(o.value(QStringLiteral("fixed_start")), false);
    a.fixed_end = boolOr(o.value(QStringLiteral("fixed_end")), false);
    return a;
}

bool LotizacionRoadAxis::isCurved() const
{
    if (smooth && points.size() > 2)
        return true;
    return std::any_of(bulges.cbegin(), bulges.cend(), [](double b) { return std::abs(b) > 1e-9; });
}

QLineF LotizacionRoadAxis::bankLine(const QLineF& line, bool toWorld) const
{
    double ux = 0.0;
    double uy = 0.0;
    if (!frameDirection(*this, ux, uy))
        return QLineF(0.0, 0.0, 0.0, 0.0);
    const Vec3& o = points.first();
    const auto map = [&](const QPointF& p) {
        if (toWorld)
            return QPointF(o.x + p.x() * ux - p.y() * uy, o.y + p.x() * uy + p.y() * ux);
        const double dx = p.x() - o.x;
        const double dy = p.y() - o.y;
        return QPointF(dx * ux + dy * uy, ux * dy - uy * dx);
    };
    return QLineF(map(line.p1()), map(line.p2()));
}

void LotizacionRoadAxis::moveVertex(int index, const Vec3& position)
{
    const qsizetype n = points.size();
    if (index < 0 || index >= n || n == 1)
        return;
    if (index > 0 && index < n - 1) {
        points[index] = position;
        return;
    }
    const bool first = index == 0;
    if (first)
        fixed_start = true;
    else
        fixed_end = true;
    if (smooth) {
        points[index] = position;
        return;
    }

    const Vec3 o = points[index];
    const double vx = position.x - o.x;
    const double vy = position.y - o.y;
    const double g = std::hypot(vx, vy);
    if (g <= 1e-6) {
        points[index] = position;
        return;
    }
    const auto bulgeOf = [this](qsizetype segment) {
        return segment >= 0 && segment < bulges.size() ? bulges[segment] : 0.0;
    };
    double previous = 0.0;
    for (qsizetype step = 1; step < n; ++step) {
        const qsizetype q = first ? step : n - 1 - step;
        // The segment between q and its predecessor in the walk.
        const qsizetype segment = first ? q - 1 : q;
        if (std::abs(bulgeOf(segment)) > 1e-9)
            break;
        const double qx = points[q].x - o.x;
        const double qy = points[q].y - o.y;
        const double d = (qx * vx + qy * vy) / g;
        if (!(d > previous) || std::abs(qx * vy - qy * vx) / g > 1e-5)
            break;
        if (d >= g - 1e-6) {
            const qsizetype passed = step - 1;
            const qsizetype absorbed = std::abs(d - g) <= 1e-6 ? passed + 1 : passed;
            const bool widthsPerPoint = vertex_widths.size() == n;
            const bool bulgesPerPoint = bulges.size() == n;
            const auto removeAtEnd = [first, absorbed](auto& list) {
                if (first)
                    list.remove(0, absorbed);
                else
                    list.remove(list.size() - absorbed, absorbed);
            };
            removeAtEnd(points);
            if (widthsPerPoint)
                removeAtEnd(vertex_widths);
            if (bulgesPerPoint)
                removeAtEnd(bulges);
            points[first ? 0 : points.size() - 1] = position;
            return;
        }
        previous = d;
    }
    points[index] = position;
}

void lotizacionAxisVertexInserted(LotizacionRoadAxis& axis, int index)
{
    QList<double>& b = axis.bulges;
    if (b.isEmpty())
        return;
    const qsizetype n = axis.points.size();
    if (index > 0 && index < n - 1) {
        const qsizetype old = index - 1;
        if (old < b.size() && std::abs(b[old]) > 1e-9) {
            const Vec3& s = axis.points[index - 1];
            const Vec3& e = axis.points[index + 1];
            Vec3& p = axis.points[index];
            const double theta = 4.0 * std::atan(b[old]);
            const double dx = e.x - s.x;
            const double dy = e.y - s.y;
            const double c = std::hypot(dx, dy);
            double phi = 0.0;
            if (c >= 1e-9) {
                const double k = c / (2.0 * std::tan(theta / 2.0));
                const double ox = (s.x + e.x) / 2.0 - dy / c * k;
                const double oy = (s.y + e.y) / 2.0 + dx / c * k;
                const double radius = std::hypot(s.x - ox, s.y - oy);
                const double start = std::atan2(s.y - oy, s.x - ox);
                phi = std::atan2(p.y - oy, p.x - ox) - start;
                if (theta > 0) {
                    while (phi < 0)
                        phi += 2.0 * kPi;
                    phi = std::min(phi, theta);
                } else {
                    while (phi > 0)
                        phi -= 2.0 * kPi;
                    phi = std::max(phi, theta);
                }
                p.x = ox + radius * std::cos(start + phi);
                p.y = oy + radius * std::sin(start + phi);
            }
            b[old] = std::tan(phi / 4.0);
            b.insert(std::min<qsizetype>(index, b.size()), std::tan((theta - phi) / 4.0));
        } else {
            if (old < b.size())
                b[old] = 0.0;
            b.insert(std::min<qsizetype>(index, b.size()), 0.0);
        }
    } else {
        b.insert(std::clamp<qsizetype>(index, 0, b.size()), 0.0);
    }
    resizeWith(b, n, 0.0);
}

void lotizacionAxisVertexRemoved(LotizacionRoadAxis& axis, int index, const Vec3& removed)
{
    QList<double>& b = axis.bulges;
    if (b.isEmpty())
        return;
    const qsizetype n = axis.points.size();
    if (index <= 0) {
        b.removeFirst();
    } else if (index < n) {
        const bool before = index - 1 < b.size() && std::abs(b[index - 1]) > 1e-9;
        const bool after = index < b.size() && std::abs(b[index]) > 1e-9;
        const double joined = before || after ? lotizacionBulgeThrough(axis.points[index - 1],
                                                                       removed, axis.points[index])
                                              : 0.0;
        if (index - 1 < b.size())
            b[index - 1] = joined;
        if (index < b.size())
            b.removeAt(index);
    } else {
        if (b.size() < index)
            b.removeLast();
        else
            b.removeAt(index - 1);
    }
    resizeWith(b, n, 0.0);
}

QList<Vec3> lotizacionSampledAxisPoints(const LotizacionRoadAxis& axis, QList<double>* widths,
                                        QList<int>* segments)
{
    if (widths)
        widths->clear();
    if (segments)
        segments->clear();
    const QList<Vec3>& pts = axis.points;
    const qsizetype n = pts.size();
    if (n == 0)
        return {};
    const auto widthAt = [&axis](qsizetype i) {
        return i < axis.vertex_widths.size() ? axis.vertex_widths[i] : axis.width;
    };
    QList<Vec3> out;
    out.append(pts.first());
    if (widths)
        widths->append(widthAt(0));
    const bool spline = axis.smooth && n > 2;
    for (qsizetype s = 0; s + 1 < n; ++s) {
        const QList<Vec3> seg =
            spline ? splineSegment(pts, s)
                   : lotizacionArcPoints(pts[s], pts[s + 1],
                                         s < axis.bulges.size() ? axis.bulges[s] : 0.0, 4.0, 4.0);
        const qsizetype c = seg.size();
        const double d = widthAt(s);
        const double e = widthAt(s + 1);
        for (qsizetype j = 1; j < c; ++j) {
            out.append(seg[j]);
            if (widths)
                widths->append((e - d) * static_cast<double>(j) / static_cast<double>(c - 1) + d);
            if (segments)
                segments->append(static_cast<int>(s));
        }
    }
    return out;
}

} // namespace Velmo
