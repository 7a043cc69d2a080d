#include "lots/lotizacion/engine/LotizacionLotFrame.h"

#include "lots/lotizacion/LotizacionGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Velmo::lotengine
{

namespace
{

constexpr double kPi = 3.141592653589793;
constexpr double kLargest = std::numeric_limits<double>::max();

double dot3(const Vec3& a, const Vec3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

Vec3 minus(const Vec3& a, const Vec3& b)
{
    return Vec3{a.x - b.x, a.y - b.y, a.z - b.z};
}

double planLength(const Vec3& a, const Vec3& b)
{
    return std::hypot(b.x - a.x, b.y - a.y);
}

// Unit plan direction of A → B with its rise per metre of plan length as z.
Vec3 frontAxis(const Vec3& a, const Vec3& b, double planLen)
{
    if (planLen <= 1e-12)
        return Vec3{};
    return Vec3{(b.x - a.x) / planLen, (b.y - a.y) / planLen, (b.z - a.z) / planLen};
}

bool rangesUsable(const Basis& b)
{
    const auto finite = [](double v) { return std::abs(v) <= kLargest; };
    return finite(b.frontMin) && finite(b.frontMax) && finite(b.depthMin) && finite(b.depthMax) &&
           b.frontMax - b.frontMin > 1e-9 && b.depthMax - b.depthMin > 1e-9;
}

// Area of the ring clipped to {coordinate ≤ cut}, in one pass and without a buffer:
// the clipped ring's vertices are fed to a shoelace sum about the frame origin as the
// Sutherland–Hodgman step produces them.
template <typename Coordinate>
double areaBelow(const QList<Vec3>& ring, const Basis& basis, double cut, Coordinate coordinate)
{
    const qsizetype n = ring.size();
    if (n < 3)
        return 0.0;
    const double ox = basis.origin.x;
    const double oy = basis.origin.y;
    int count = 0;
    double firstX = 0.0;
    double firstY = 0.0;
    double prevX = 0.0;
    double prevY = 0.0;
    double sum = 0.0;
    const auto take = [&](double x, double y) {
        x -= ox;
        y -= oy;
        if (count == 0) {
            firstX = x;
            firstY = y;
        } else {
            sum += prevX * y - x * prevY;
        }
        prevX = x;
        prevY = y;
        ++count;
    };
    double sQ = cut - coordinate(ring[0]);
    for (qsizetype i = 0; i < n; ++i) {
        const Vec3& q = ring[i];
        const Vec3& p = ring[(i + 1) % n];
        const double sP = cut - coordinate(p);
        if (sQ >= 0)
            take(q.x, q.y);
        if ((sQ >= 0) != (sP >= 0)) {
            const double f = sQ / (sQ - sP);
            take(q.x + (p.x - q.x) * f, q.y + (p.y - q.y) * f);
        }
        sQ = sP;
    }
    if (count < 3)
        return 0.0;
    sum += prevX * firstY - firstX * prevY;
    return 0.5 * std::abs(sum);
}

} // namespace

Vec3 normalize(const Vec3& v)
{
    const double len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (len > 1e-12)
        return Vec3{v.x / len, v.y / len, v.z / len};
    return Vec3{};
}

Vec3 rotateXY(double x, double y, double angle)
{
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    return Vec3{x * c - y * s, x * s + y * c, 0.0};
}

void obliqueCoordinates(const Basis& basis, const Vec3& p, double& t, double& d)
{
    const Vec3& a = basis.frontAxis;
    const Vec3& b = basis.depthAxis;
    const double c = a.x * b.y - a.y * b.x;
    const double px = p.x - basis.origin.x;
    const double py = p.y - basis.origin.y;
    if (std::abs(c) > 1e-9) {
        t = (px * b.y - py * b.x) / c;
        d = (a.x * py - a.y * px) / c;
    } else {
        projectedCoordinates(basis, p, t, d);
    }
}

void projectedCoordinates(const Basis& basis, const Vec3& p, double& t, double& d)
{
    const Vec3 r = minus(p, basis.origin);
    t = dot3(r, basis.frontAxis);
    d = dot3(r, basis.depthAxis);
}

bool buildBasis(const LotizacionBlock& block, const LotizacionLotRule& rule, Basis& basis)
{
    const QList<Vec3> ring = lotizacionNormalizeRing(block.ring);
    const qsizetype n = ring.size();
    if (n < 3)
        return false;
    qsizetype k = rule.selected_edge_index;
    if (k < 0 || k >= n) {
        k = 0;
        double longest = -1.0;
        for (qsizetype i = 0; i < n; ++i) {
            const double len = planLength(ring[i], ring[(i + 1) % n]);
            if (len > longest) {
                longest = len;
                k = i;
            }
        }
    }
    const Vec3& a = ring[k];
    const Vec3& b = ring[(k + 1) % n];
    const double len = planLength(a, b);
    if (len <= 1e-9)
        return false;

    Basis out;
    out.frontAxis = frontAxis(a, b, len);
    const double angle = std::clamp(rule.angle_deg, 15.0, 165.0) * kPi / 180.0;
    const Vec3 plus = normalize(rotateXY(out.frontAxis.x, out.frontAxis.y, angle));
    const Vec3 minusCandidate = normalize(rotateXY(out.frontAxis.x, out.frontAxis.y, -angle));
    const QPointF c = block.centroid();
    const double mx = c.x() - (a.x + b.x) / 2.0;
    const double my = c.y() - (a.y + b.y) / 2.0;
    const double dotPlus = plus.x * mx + plus.y * my;
    const double dotMinus = minusCandidate.x * mx + minusCandidate.y * my;
    out.depthAxis = dotMinus > dotPlus ? minusCandidate : plus;
    out.origin = a;
    out.frontMin = 0.0;
    out.frontMax = len;
    out.depthMin = kLargest;
    out.depthMax = -kLargest;
    for (const Vec3& p : ring) {
        double t = 0.0;
        double d = 0.0;
        obliqueCoordinates(out, p, t, d);
        out.frontMin = std::min(out.frontMin, t);
        out.frontMax = std::max(out.frontMax, t);
        out.depthMin = std::min(out.depthMin, d);
        out.depthMax = std::max(out.depthMax, d);
    }
    if (!rangesUsable(out))
        return false;
    out.depthMin = std::min(out.depthMin, 0.0);
    out.depthMax = std::max(out.depthMax, 0.0);
    basis = out;
    return true;
}

bool buildAxisBasis(const LotizacionBlock& block, const LotizacionLotRule& rule, Basis& basis)
{
    const QList<Vec3> ring = lotizacionNormalizeRing(block.ring);
    const QList<Vec3>& guide = rule.axis_points;
    if (ring.size() < 3 || guide.size() < 2)
        return false;
    qsizetype k = 0;
    double longest = -1.0;
    for (qsizetype j = 0; j + 1 < guide.size(); ++j) {
        const double len = planLength(guide[j], guide[j + 1]);
        if (len > longest) {
            longest = len;
            k = j;
        }
    }
    const Vec3& a = guide[k];
    const Vec3& b = guide[k + 1];
    const double len = planLength(a, b);
    if (len <= 1e-9)
        return false;

    Basis out;
    out.frontAxis = frontAxis(a, b, len);
    const double angle = std::clamp(rule.angle_deg, 15.0, 165.0) * kPi / 180.0;
    const Vec3 turned = rotateXY(out.frontAxis.x, out.frontAxis.y, angle);
    if (std::hypot(turned.x, turned.y) <= 1e-9)
        return false;
    out.depthAxis = normalize(turned);
    out.origin = a;
    out.frontMin = kLargest;
    out.frontMax = -kLargest;
    out.depthMin = kLargest;
    out.depthMax = -kLargest;
    for (const Vec3& p : ring) {
        double t = 0.0;
        double d = 0.0;
        projectedCoordinates(out, p, t, d);
        out.frontMin = std::min(out.frontMin, t);
        out.frontMax = std::max(out.frontMax, t);
        out.depthMin = std::min(out.depthMin, d);
        out.depthMax = std::max(out.depthMax, d);
    }
    if (!rangesUsable(out))
        return false;
    if (!rule.both_sides) {
        const QPointF c = block.centroid();
        const double side = (c.x() - a.x) * out.depthAxis.x + (c.y() - a.y) * out.depthAxis.y;
        if (side >= 0)
            out.depthMin = std::max(out.depthMin, 0.0);
        else
            out.depthMax = std::min(out.depthMax, 0.0);
        if (out.depthMax - out.depthMin <= 1e-9)
            return false;
    }
    basis = out;
    return true;
}

double projectedSpan(const QList<Vec3>& ring, const Basis& basis, const Vec3& direction)
{
    if (ring.isEmpty())
        return 0.0;
    double lo = kLargest;
    double hi = -kLargest;
    for (const Vec3& p : ring) {
        const double v = dot3(minus(p, basis.origin), direction);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    if (!std::isfinite(lo) || !std::isfinite(hi))
        return 0.0;
    return std::max(0.0, hi - lo);
}

double guideSignedOffset(const QList<Vec3>& guide, const Vec3& point)
{
    if (guide.size() < 2)
        return 0.0;
    double best = std::numeric_limits<double>::infinity();
    double bestSign = 1.0;
    for (qsizetype i = 0; i + 1 < guide.size(); ++i) {
        const Vec3& a = guide[i];
        const Vec3& b = guide[i + 1];
        const Vec3 ab = minus(b, a);
        const double planSq = std::max(ab.x * ab.x + ab.y * ab.y, 1e-9);
        double t = dot3(minus(point, a), ab) / planSq;
        if (std::isnan(t))
            t = 0.0;
        t = std::clamp(t, 0.0, 1.0);
        const double qx = a.x + t * ab.x;
        const double qy = a.y + t * ab.y;
        const double dist = std::hypot(point.x - qx, point.y - qy);
        if (dist < best) {
            best = dist;
            bestSign = ab.x * (point.y - qy) - ab.y * (point.x - qx) >= 0 ? 1.0 : -1.0;
        }
    }
    return bestSign * best;
}

double lotLongAxisAngleDeg(const QList<Vec3>& ring, const Basis& basis)
{
    if (ring.isEmpty())
        return std::numeric_limits<double>::quiet_NaN();
    const double spanT = projectedSpan(ring, basis, basis.frontAxis);
    const double spanD = projectedSpan(ring, basis, basis.depthAxis);
    const Vec3& axis = spanT >= spanD ? basis.frontAxis : basis.depthAxis;
    double angle = std::atan2(axis.y, axis.x) * 180.0 / kPi;
    while (angle > 90.0)
        angle -= 180.0;
    while (angle <= -90.0)
        angle += 180.0;
    return angle;
}

bool ringMinimumRectangleAxis(const QList<Vec3>& ring, Vec3& axis, double& ratio)
{
    const qsizetype n = ring.size();
    if (n < 3)
        return false;
    bool found = false;
    double bestArea = 0.0;
    Vec3 bestAxis;
    double bestRatio = 1.0;
    for (qsizetype i = 1; i <= n; ++i) {
        const Vec3& p = ring[i - 1];
        const Vec3& q = ring[i % n];
        const double len = planLength(p, q);
        if (len <= 1e-6)
            continue;
        const double ux = (q.x - p.x) / len;
        const double uy = (q.y - p.y) / len;
        double uMin = kLargest;
        double uMax = -kLargest;
        double wMin = kLargest;
        double wMax = -kLargest;
        for (const Vec3& v : ring) {
            const double rx = v.x - ring[0].x;
            const double ry = v.y - ring[0].y;
            const double pu = rx * ux + ry * uy;
            const double pw = -rx * uy + ry * ux;
            uMin = std::min(uMin, pu);
            uMax = std::max(uMax, pu);
            wMin = std::min(wMin, pw);
            wMax = std::max(wMax, pw);
        }
        const double w = uMax - uMin;
        const double h = wMax - wMin;
        const double area = w * h;
        if (!found || area < bestArea - 1e-9) {
            found = true;
            bestArea = area;
            bestAxis = w >= h ? Vec3{ux, uy, 0.0} : Vec3{-uy, ux, 0.0};
            const double shorter = std::min(w, h);
            bestRatio = shorter <= 1e-9 ? 1.0 : std::max(w, h) / shorter;
        }
    }
    if (found) {
        axis = bestAxis;
        ratio = bestRatio;
    }
    return found;
}

double ringAreaBelowObliqueD(const QList<Vec3>& ring, const Basis& basis, double depth)
{
    return areaBelow(ring, basis, depth, [&basis](const Vec3& p) {
        double t = 0.0;
        double d = 0.0;
        obliqueCoordinates(basis, p, t, d);
        return d;
    });
}

double ringAreaBelowObliqueT(const QList<Vec3>& ring, const Basis& basis, double abscissa)
{
    return areaBelow(ring, basis, abscissa, [&basis](const Vec3& p) {
        double t = 0.0;
        double d = 0.0;
        obliqueCoordinates(basis, p, t, d);
        return t;
    });
}

double depthCutForArea(const QList<Vec3>& ring, const Basis& basis, double area)
{
    double a = basis.depthMin;
    double b = basis.depthMax;
    for (int i = 0; i < 80; ++i) {
        const double m = (a + b) / 2.0;
        if (b - a <= 1e-10)
            return m;
        if (ringAreaBelowObliqueD(ring, basis, m) < area)
            a = m;
        else
            b = m;
    }
    return (a + b) / 2.0;
}

int exactLotCountForArea(double totalArea, double target)
{
    const double a = std::max(target, 0.1);
    const double q = std::floor(totalArea / a + 1e-6);
    // Guard against areas that do not fit an int (or are not numbers): no lots.
    if (!(q >= 0.0) || q >= static_cast<double>(std::numeric_limits<int>::max()))
        return 0;
    const int n = static_cast<int>(q);
    return totalArea / (n + 1) >= a - 0.005 ? n + 1 : n;
}

double effectiveTargetArea(const LotizacionLotRule& rule, double front, double depth,
                           double minimumArea)
{
    front = std::max(front, 0.1);
    depth = std::max(depth, 0.1);
    minimumArea = std::max(minimumArea, 0.1);
    switch (rule.sizing_priority) {
    case LotizacionLotSizingPriority::FrenteFondo:
        return std::max(front * depth, minimumArea);
    case LotizacionLotSizingPriority::SoloFrente:
        return minimumArea;
    default:
        if (rule.area_ideal > 0.0)
            return std::max(rule.area_ideal, minimumArea);
        return std::max(front * depth, minimumArea);
    }
}

} // namespace Velmo::lotengine
