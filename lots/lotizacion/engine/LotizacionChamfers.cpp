#include "lots/lotizacion/engine/LotizacionChamfers.h"

#include "lots/lotizacion/LotizacionGeometry.h"
#include "lots/lotizacion/engine/LotizacionPaths.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace Velmo::lotengine
{

namespace
{

constexpr double kArcStep = 0.1308996938995747;         // 7.5° in radians
constexpr double kSagitta = 0.002141076761396521;       // 1 − cos 3.75°
constexpr double kMaxSegmentAngle = 0.5890486225480862; // 33.75° in radians

Vec3 normalized(const Vec3& v)
{
    const double len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (len <= 1e-12)
        return Vec3{};
    return {v.x / len, v.y / len, v.z / len};
}

double wrap2Pi(double a)
{
    a = std::fmod(a, 2 * std::numbers::pi);
    return a < 0 ? a + 2 * std::numbers::pi : a;
}

} // namespace

bool blockEdgeFacesRoad(const Vec3& a, const Vec3& b, const QList<Vec3>& baseRing,
                        const QList<int>& streetFrontBaseEdges)
{
    const int n = baseRing.size();
    if (n == 0)
        return true;
    const Vec3 mid{(a.x + b.x) / 2, (a.y + b.y) / 2, 0};
    for (int k = 0; k < n; ++k) {
        const Vec3& p = baseRing[k];
        const Vec3& q = baseRing[(k + 1) % n];
        if (distancePointToSegmentLocal(a, p, q) <= 0.05 &&
            distancePointToSegmentLocal(b, p, q) <= 0.05 &&
            distancePointToSegmentLocal(mid, p, q) <= 0.05)
            return streetFrontBaseEdges.contains(k);
    }
    return true;
}

QList<Vec3> chamferedBlockRing(const QList<Vec3>& ring, const QList<Vec3>& baseRing,
                               const QList<int>& streetFrontBaseEdges, double chamferSize,
                               bool curved, QList<QList<Vec3>>* cornerPieces,
                               QList<LotizacionArc>* arcs)
{
    const QList<Vec3> r = lotizacionNormalizeRing(ring);
    const int n = r.size();
    if (n < 3 || chamferSize <= 1e-9)
        return r;
    const double s = lotizacionPolygonArea(r) >= 0 ? 1.0 : -1.0;
    QList<bool> faces(n);
    for (int i = 0; i < n; ++i)
        faces[i] = blockEdgeFacesRoad(r[i], r[(i + 1) % n], baseRing, streetFrontBaseEdges);

    QList<Vec3> out;
    for (int j = 0; j < n; ++j) {
        const Vec3& H = r[j];
        const Vec3& G = r[(j - 1 + n) % n];
        const Vec3& Q = r[(j + 1) % n];
        const Vec3 F{Q.x - H.x, Q.y - H.y, Q.z - H.z};
        const Vec3 E{G.x - H.x, G.y - H.y, G.z - H.z};
        const double lF = std::hypot(F.x, F.y);
        const double lE = std::hypot(E.x, E.y);
        bool chamfer = faces[(j - 1 + n) % n] && faces[j] &&
                       ((H.x - G.x) * F.y - (H.y - G.y) * F.x) * s > 0 && lE > 1e-9 && lF > 1e-9;
        double h = 0.0;
        if (chamfer) {
            const double angle =
                std::acos(std::clamp((F.x * E.x + F.y * E.y + F.z * E.z) / (lF * lE), -1.0, 1.0)) *
                180.0 / std::numbers::pi;
            h = std::min({0.4 * lF, 0.4 * lE, chamferSize});
            chamfer = angle >= 20.0 && angle <= 160.0 && h >= std::min(1.0, chamferSize);
        }
        if (!chamfer) {
            out.append(H);
            continue;
        }
        const Vec3 M{H.x + h * E.x / lE, H.y + h * E.y / lE, H.z + h * E.z / lE};
        const Vec3 L{H.x + h * F.x / lF, H.y + h * F.y / lF, H.z + h * F.z / lF};
        QList<Vec3> inner;
        if (curved) {
            const Vec3 u1{F.x / lF, F.y / lF, F.z / lF};
            const Vec3 u2{E.x / lE, E.y / lE, E.z / lE};
            const double theta =
                std::acos(std::clamp(u1.x * u2.x + u1.y * u2.y + u1.z * u2.z, -1.0, 1.0));
            const Vec3 b = normalized({u1.x + u2.x, u1.y + u2.y, u1.z + u2.z});
            if (std::sin(theta / 2) > 1e-6 && std::hypot(b.x, b.y) > 1e-9) {
                const double reach = h / std::cos(theta / 2);
                const Vec3 R{H.x + reach * b.x, H.y + reach * b.y, H.z + reach * b.z};
                const double rho = std::hypot(M.x - R.x, M.y - R.y);
                const double alpha = std::atan2(M.y - R.y, M.x - R.x);
                double delta = std::atan2(L.y - R.y, L.x - R.x) - alpha;
                while (delta > std::numbers::pi)
                    delta -= 2 * std::numbers::pi;
                while (delta < -std::numbers::pi)
                    delta += 2 * std::numbers::pi;
                if (arcs)
                    arcs->append(LotizacionArc{R, rho, alpha, delta});
                const int k =
                    std::clamp(static_cast<int>(std::ceil(std::abs(delta) / kArcStep)), 3, 32);
                for (int i = 1; i < k; ++i) {
                    const double a = alpha + i * delta / k;
                    inner.append(Vec3{R.x + rho * std::cos(a), R.y + rho * std::sin(a), 0.0});
                }
            }
        }
        out.append(M);
        out += inner;
        out.append(L);
        if (cornerPieces) {
            QList<Vec3> piece{M, H, L};
            for (int i = static_cast<int>(inner.size()) - 1; i >= 0; --i)
                piece.append(inner[i]);
            cornerPieces->append(piece);
        }
    }
    return out;
}

QList<Vec3> overlappingChamferCut(const QList<Vec3>& piece, double distance)
{
    QList<Vec3> out = piece;
    if (out.size() <= 2)
        return out;
    const Vec3& M = out[0];
    const Vec3& L = out[2];
    Vec3& H = out[1];
    const Vec3 m{(M.x + L.x) / 2, (M.y + L.y) / 2, (M.z + L.z) / 2};
    if (std::hypot(H.x - m.x, H.y - m.y) > 1e-9) {
        const Vec3 d = normalized({H.x - m.x, H.y - m.y, H.z - m.z});
        H = Vec3{H.x + distance * d.x, H.y + distance * d.y, H.z + distance * d.z};
    }
    return out;
}

void fitOchavoArcs(QList<Vec3>& points, QList<double>& bulges, const QList<LotizacionArc>& arcs,
                   bool closed, double radiusOffset)
{
    bulges.clear();
    const int n = points.size();
    if (arcs.isEmpty() || n < (closed ? 3 : 2))
        return;
    double minX = std::numeric_limits<double>::infinity(), minY = minX;
    double maxX = -minX, maxY = -minX;
    for (const Vec3& p : points) {
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    }
    QList<LotizacionArc> candidates;
    for (LotizacionArc arc : arcs) {
        arc.radius += radiusOffset;
        const double g = arc.radius + 0.05;
        if (arc.center.x + g >= minX && arc.center.x - g <= maxX && arc.center.y + g >= minY &&
            arc.center.y - g <= maxY)
            candidates.append(arc);
    }
    if (candidates.isEmpty())
        return;

    QList<int> owner(n, -1);
    bool anyOwner = false;
    for (int i = 0; i < n; ++i) {
        const Vec3& p = points[i];
        for (int c = 0; c < candidates.size(); ++c) {
            const LotizacionArc& arc = candidates[c];
            const double dist = std::hypot(p.x - arc.center.x, p.y - arc.center.y);
            if (std::abs(dist - arc.radius) > arc.radius * kSagitta + 0.005)
                continue;
            const double phi = std::atan2(p.y - arc.center.y, p.x - arc.center.x);
            const bool inSpan =
                arc.sweep_angle >= 0
                    ? wrap2Pi(phi - (arc.start_angle - 1e-4)) <= arc.sweep_angle + 2e-4
                    : wrap2Pi((arc.start_angle + 1e-4) - phi) <= -arc.sweep_angle + 2e-4;
            if (inSpan) {
                owner[i] = c;
                anyOwner = true;
                break;
            }
        }
    }
    if (!anyOwner)
        return;

    const int m = closed ? n : n - 1;
    QList<double> psi(m, 0.0);
    QList<bool> onArc(m, false);
    bool anyArc = false;
    for (int i = 0; i < m; ++i) {
        const int j = (i + 1) % n;
        if (owner[i] < 0 || owner[i] != owner[j])
            continue;
        const Vec3& c = candidates[owner[i]].center;
        const double ax = points[i].x - c.x, ay = points[i].y - c.y;
        const double bx = points[j].x - c.x, by = points[j].y - c.y;
        const double angle = std::atan2(ax * by - ay * bx, ax * bx + ay * by);
        if (std::abs(angle) > 1e-9 && std::abs(angle) <= kMaxSegmentAngle) {
            psi[i] = angle;
            onArc[i] = true;
            anyArc = true;
        }
    }
    if (!anyArc)
        return;

    const auto snapped = [&](int i) {
        const Vec3& p = points[i];
        if (owner[i] < 0)
            return p;
        const LotizacionArc& arc = candidates[owner[i]];
        const double dist = std::hypot(p.x - arc.center.x, p.y - arc.center.y);
        if (dist <= 1e-9)
            return p;
        const double f = arc.radius / dist;
        return Vec3{arc.center.x + (p.x - arc.center.x) * f,
                    arc.center.y + (p.y - arc.center.y) * f,
                    arc.center.z + (p.z - arc.center.z) * f};
    };

    int start = 0;
    if (closed) {
        start = -1;
        for (int k = 0; k < n; ++k) {
            if (!(onArc[(k - 1 + m) % m] && onArc[k])) {
                start = k;
                break;
            }
        }
        if (start < 0)
            return;
    }
    QList<Vec3> outPoints;
    QList<double> outBulges;
    int v = start;
    int done = 0;
    while (done < m) {
        outPoints.append(snapped(v));
        const int seg = v % n;
        if (!onArc[seg]) {
            outBulges.append(0.0);
            v = (v + 1) % n;
            ++done;
            continue;
        }
        // A run: consecutive arc sides of the same arc turning the same way.
        const int runOwner = owner[seg];
        double sum = 0.0;
        int cur = seg;
        while (done < m && onArc[cur] && owner[cur] == runOwner &&
               (sum == 0.0 || (sum > 0) == (psi[cur] > 0))) {
            sum += psi[cur];
            cur = (cur + 1) % n;
            ++done;
        }
        outBulges.append(std::tan(sum / 4.0));
        v = cur;
    }
    if (!closed) {
        outPoints.append(snapped(n - 1));
        outBulges.append(0.0);
    }
    points = outPoints;
    bulges = outBulges;
}

} // namespace Velmo::lotengine
