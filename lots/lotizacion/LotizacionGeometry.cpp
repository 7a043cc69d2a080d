#include "lots/lotizacion/LotizacionGeometry.h"

#include <algorithm>
#include <cmath>

namespace Velmo
{

namespace
{

constexpr double kPi = 3.141592653589793;

// Neumaier's compensated sum: long area and perimeter series keep their precision.
class CompensatedSum
{
public:
    void add(double v)
    {
        const double t = m_sum + v;
        if (std::abs(m_sum) >= std::abs(v))
            m_compensation += (m_sum - t) + v;
        else
            m_compensation += (v - t) + m_sum;
        m_sum = t;
    }
    double value() const { return m_sum + m_compensation; }

private:
    double m_sum = 0.0;
    double m_compensation = 0.0;
};

double planDistance(const Vec3& a, const Vec3& b)
{
    return std::hypot(b.x - a.x, b.y - a.y);
}

double cross2(double ux, double uy, double vx, double vy)
{
    return ux * vy - uy * vx;
}

struct Box {
    double minX, minY, maxX, maxY;
};

Box boxOf(const Vec3& a, const Vec3& b, double grow)
{
    return {std::min(a.x, b.x) - grow, std::min(a.y, b.y) - grow, std::max(a.x, b.x) + grow,
            std::max(a.y, b.y) + grow};
}

bool inBox(const Box& box, const Vec3& p)
{
    return p.x >= box.minX && p.x <= box.maxX && p.y >= box.minY && p.y <= box.maxY;
}

// Whether sides P0→P1 and Q0→Q1 cross or touch, within the model's 1e-8 tolerances.
bool sidesHit(const Vec3& p0, const Vec3& p1, const Vec3& q0, const Vec3& q1)
{
    constexpr double eps = 1e-8;
    if (std::min(q0.x, q1.x) - std::max(p0.x, p1.x) > eps ||
        std::min(p0.x, p1.x) - std::max(q0.x, q1.x) > eps ||
        std::min(q0.y, q1.y) - std::max(p0.y, p1.y) > eps ||
        std::min(p0.y, p1.y) - std::max(q0.y, q1.y) > eps)
        return false;
    const double px = p1.x - p0.x;
    const double py = p1.y - p0.y;
    const double qx = q1.x - q0.x;
    const double qy = q1.y - q0.y;
    const double g = cross2(px, py, q0.x - p0.x, q0.y - p0.y);
    const double h = cross2(px, py, q1.x - p0.x, q1.y - p0.y);
    const double j = cross2(qx, qy, p0.x - q0.x, p0.y - q0.y);
    const double k = cross2(qx, qy, p1.x - q0.x, p1.y - q0.y);
    const bool properP = (g > 0 && h < 0) || (g < 0 && h > 0);
    const bool properQ = (j > 0 && k < 0) || (j < 0 && k > 0);
    if (properP && properQ)
        return true;
    const double tp = eps * std::max(1.0, std::hypot(px, py));
    const double tq = eps * std::max(1.0, std::hypot(qx, qy));
    const Box boxP = boxOf(p0, p1, eps);
    const Box boxQ = boxOf(q0, q1, eps);
    if (std::abs(g) <= tp && inBox(boxP, q0))
        return true;
    if (std::abs(h) <= tp && inBox(boxP, q1))
        return true;
    if (std::abs(j) <= tq && inBox(boxQ, p0))
        return true;
    if (std::abs(k) <= tq && inBox(boxQ, p1))
        return true;
    return false;
}

} // namespace

QList<Vec3> lotizacionNormalizeRing(const QList<Vec3>& ring)
{
    QList<Vec3> out;
    out.reserve(ring.size());
    for (const Vec3& p : ring) {
        if (!out.isEmpty() && planDistance(out.last(), p) <= 1e-9)
            continue;
        out.append(p);
    }
    if (out.size() > 1 && planDistance(out.last(), out.first()) <= 1e-9)
        out.removeLast();
    return out;
}

double lotizacionPolygonArea(const QList<Vec3>& ring)
{
    const QList<Vec3> r = lotizacionNormalizeRing(ring);
    const qsizetype n = r.size();
    if (n < 3)
        return 0.0;
    const Vec3& o = r.first();
    CompensatedSum sum;
    for (qsizetype i = 1; i <= n; ++i) {
        const Vec3& a = r[i - 1];
        const Vec3& b = r[i % n];
        sum.add(cross2(a.x - o.x, a.y - o.y, b.x - o.x, b.y - o.y));
    }
    return 0.5 * sum.value();
}

double lotizacionPolygonPerimeter(const QList<Vec3>& ring)
{
    const QList<Vec3> r = lotizacionNormalizeRing(ring);
    const qsizetype n = r.size();
    if (n < 2)
        return 0.0;
    CompensatedSum sum;
    for (qsizetype i = 1; i <= n; ++i)
        sum.add(planDistance(r[i - 1], r[i % n]));
    return sum.value();
}

QPointF lotizacionPolygonCentroid(const QList<Vec3>& ring)
{
    const QList<Vec3> r = lotizacionNormalizeRing(ring);
    const qsizetype n = r.size();
    if (n == 0)
        return QPointF(0.0, 0.0);
    const Vec3& a = r.first();
    CompensatedSum s;
    CompensatedSum cx;
    CompensatedSum cy;
    for (qsizetype i = 0; i < n; ++i) {
        const double ex = r[i].x - a.x;
        const double ey = r[i].y - a.y;
        const double dx = r[(i + 1) % n].x - a.x;
        const double dy = r[(i + 1) % n].y - a.y;
        const double f = cross2(ex, ey, dx, dy);
        s.add(f);
        cx.add((ex + dx) * f);
        cy.add((ey + dy) * f);
    }
    const double sv = s.value();
    if (std::abs(sv) < 1e-12) {
        CompensatedSum mx;
        CompensatedSum my;
        for (const Vec3& p : r) {
            mx.add(p.x);
            my.add(p.y);
        }
        return QPointF(mx.value() / static_cast<double>(n), my.value() / static_cast<double>(n));
    }
    return QPointF(a.x + cx.value() / (3.0 * sv), a.y + cy.value() / (3.0 * sv));
}

bool lotizacionRingIsClosed(const QList<Vec3>& ring, double tolerance)
{
    return ring.size() > 3 && planDistance(ring.first(), ring.last()) <= tolerance;
}

double lotizacionBulgeThrough(const Vec3& start, const Vec3& middle, const Vec3& end)
{
    const double bx = end.x - start.x;
    const double by = end.y - start.y;
    const double c = std::hypot(bx, by);
    if (c < 1e-9)
        return 0.0;
    const double mx = middle.x - start.x;
    const double my = middle.y - start.y;
    const double h = cross2(bx, by, mx, my);
    if (1e-9 * c * c > std::abs(h))
        return 0.0;
    // Circumcentre relative to the start point.
    const double b2 = bx * bx + by * by;
    const double m2 = mx * mx + my * my;
    const double d = 2.0 * h;
    const double ox = (my * b2 - by * m2) / d;
    const double oy = (bx * m2 - mx * b2) / d;
    const double radius = std::hypot(ox, oy);
    const double alpha = std::asin(std::min(1.0, c / (2.0 * radius)));
    double theta = 2.0 * alpha;
    // The centre on the middle point's side of the chord: the arc is the longer one.
    if (cross2(bx, by, ox, oy) * h > 0)
        theta = 2.0 * kPi - 2.0 * alpha;
    const double bulge = std::tan(theta / 4.0);
    return h < 0 ? bulge : -bulge;
}

double lotizacionArcRadius(const Vec3& chordStart, const Vec3& chordEnd, double bulge)
{
    if (std::abs(bulge) < 1e-9)
        return 0.0;
    const double c = planDistance(chordStart, chordEnd);
    return c / (2.0 * std::sin(2.0 * std::atan(std::abs(bulge))));
}

double lotizacionBulgeForRadius(const Vec3& chordStart, const Vec3& chordEnd, double radius,
                                int side)
{
    const double c = planDistance(chordStart, chordEnd);
    if (!(radius > 0.0) || c < 1e-9 || radius < c / 2.0 - 1e-9)
        return 0.0;
    const double s = std::min(1.0, c / (2.0 * radius));
    const double bulge = std::tan(std::asin(s) / 2.0);
    return side <= 0 ? bulge : -bulge;
}

QList<Vec3> lotizacionArcPoints(const Vec3& chordStart, const Vec3& chordEnd, double bulge,
                                double maxAngleStepDeg, double maxArcLength)
{
    const double dx = chordEnd.x - chordStart.x;
    const double dy = chordEnd.y - chordStart.y;
    const double c = std::hypot(dx, dy);
    if (std::abs(bulge) < 1e-9 || c < 1e-9)
        return {chordStart, chordEnd};
    const double theta = 4.0 * std::atan(bulge);
    const double mx = -dy / c;
    const double my = dx / c;
    const double k = c / (2.0 * std::tan(theta / 2.0));
    const double ox = (chordStart.x + chordEnd.x) / 2.0 + mx * k;
    const double oy = (chordStart.y + chordEnd.y) / 2.0 + my * k;
    const double radius = std::hypot(chordStart.x - ox, chordStart.y - oy);
    const double phi0 = std::atan2(chordStart.y - oy, chordStart.x - ox);

    const double angleCount =
        std::ceil(std::abs(theta) * 180.0 / kPi / std::max(maxAngleStepDeg, 0.5));
    const double lengthCount = std::ceil(std::abs(theta) * radius / std::max(maxArcLength, 0.1));
    double pieces = std::max(angleCount, lengthCount);
    if (!(pieces >= 2.0))
        pieces = 2.0;
    const int n = static_cast<int>(std::min(pieces, 360.0));

    QList<Vec3> out;
    out.reserve(n + 1);
    out.append(chordStart);
    for (int i = 1; i < n; ++i) {
        const double phi = phi0 + i * theta / n;
        out.append(Vec3{ox + radius * std::cos(phi), oy + radius * std::sin(phi),
                        chordStart.z + (chordEnd.z - chordStart.z) * i / n});
    }
    out.append(chordEnd);
    return out;
}

QList<Vec3> LotizacionInputGeometry::sampledRing(const QList<Vertex>& vertices)
{
    const qsizetype n = vertices.size();
    if (n == 0)
        return {};
    qsizetype m = n;
    if (n > 1 && planDistance(vertices.last().pos, vertices.first().pos) <= 1e-9)
        m = n - 1;

    QList<Vec3> out;
    for (qsizetype j = 0; j < m; ++j) {
        const Vertex& v = vertices[j];
        if (!std::isfinite(v.pos.x) || !std::isfinite(v.pos.y) || !std::isfinite(v.bulge))
            return {};
        out.append(Vec3{v.pos.x, v.pos.y, 0.0});

        const Vec3& a = v.pos;
        const Vec3& b = vertices[(j + 1) % m].pos;
        const double bulge = v.bulge;
        const double dx = b.x - a.x;
        const double dy = b.y - a.y;
        const double c = std::hypot(dx, dy);
        if (std::abs(bulge) < 1e-10 || c < 1e-10 ||
            std::abs(std::sin(2.0 * std::atan(bulge))) < 1e-15)
            continue;
        const double theta = 4.0 * std::atan(bulge);
        const double radius = std::abs(c / (2.0 * std::sin(theta / 2.0)));
        const double d = std::sqrt(std::abs(radius * radius - (c / 2.0) * (c / 2.0)));
        double nx = 0.0;
        double ny = 0.0;
        if (c > 1e-12) {
            nx = -dy / c;
            ny = dx / c;
        }
        const double sign =
            std::abs(bulge) <= 1.0 ? (bulge > 0 ? 1.0 : -1.0) : (bulge > 0 ? -1.0 : 1.0);
        const double ox = (a.x + b.x) / 2.0 + d * nx * sign;
        const double oy = (a.y + b.y) / 2.0 + d * ny * sign;

        const double step = 2.0 * std::acos(std::max(-1.0, 1.0 - 1e-4 / radius));
        if (!std::isfinite(step) || !(step > 0.0))
            return {};
        const double pieces = std::ceil(std::abs(theta) / std::min(step, 0.1));
        if (!std::isfinite(pieces) || pieces > 100000.0)
            return {};
        const int count = std::max(2, static_cast<int>(pieces));
        const double phi0 = std::atan2(a.y - oy, a.x - ox);
        for (int i = 1; i < count; ++i) {
            const double phi = phi0 + i * theta / count;
            out.append(Vec3{ox + radius * std::cos(phi), oy + radius * std::sin(phi), 0.0});
        }
    }
    return lotizacionNormalizeRing(out);
}

QString LotizacionInputGeometry::ringError(const QList<Vec3>& ring)
{
    for (const Vec3& p : ring) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            return QStringLiteral("El contorno contiene coordenadas no finitas.");
    }
    const QList<Vec3> r = lotizacionNormalizeRing(ring);
    const qsizetype n = r.size();
    if (n < 3)
        return QStringLiteral("El contorno debe tener al menos tres vértices distintos.");

    for (qsizetype k = 0; k < n; ++k) {
        const Vec3& p0 = r[k];
        const Vec3& p1 = r[(k + 1) % n];
        const double length = planDistance(p0, p1);
        if (length <= 1e-8)
            return QStringLiteral("El contorno contiene una arista de longitud nula.");

        const Vec3& q = r[(k + 2) % n];
        const double tk = 1e-8 * std::max(1.0, length);
        if (std::abs(cross2(p1.x - p0.x, p1.y - p0.y, q.x - p0.x, q.y - p0.y)) <= tk &&
            inBox(boxOf(p0, p1, 1e-8), q) && planDistance(q, p1) > 1e-8)
            return QStringLiteral("El contorno contiene aristas que retroceden o se superponen.");

        if (k <= n - 3) {
            const qsizetype last = k == 0 ? n - 2 : n - 1;
            for (qsizetype j = k + 2; j <= last; ++j) {
                if (sidesHit(p0, p1, r[j], r[(j + 1) % n]))
                    return QStringLiteral("El contorno se autointersecta entre los lados %1 y %2.")
                        .arg(k + 1)
                        .arg(j + 1);
            }
        }
    }
    if (std::abs(lotizacionPolygonArea(r)) <= 1e-8)
        return QStringLiteral("El contorno no encierra un área útil.");
    return QString();
}

} // namespace Velmo
