#include "lots/lotizacion/engine/LotizacionBorderStrips.h"

#include "lots/lotizacion/LotizacionGeometry.h"

#include <algorithm>
#include <cmath>

namespace Velmo::lotengine
{

namespace
{

Vec3 plus(const Vec3& a, const Vec3& b, double f = 1.0)
{
    return {a.x + f * b.x, a.y + f * b.y, a.z + f * b.z};
}

double edgeLength(const Vec3& a, const Vec3& b)
{
    return std::hypot(b.x - a.x, b.y - a.y);
}

// The point `reach` beyond `to`, away from `from`, z following the pair's slope.
Vec3 movedAway(const Vec3& from, const Vec3& to, double reach)
{
    const double len = std::max(edgeLength(from, to), 1e-9);
    const double ux = (to.x - from.x) / len;
    const double uy = (to.y - from.y) / len;
    const double slope = (to.z - from.z) / len;
    return {to.x + ux * reach, to.y + uy * reach, to.z + slope * reach};
}

} // namespace

QList<QPair<double, double>> lineIntervalsInsideRing(const QList<Vec3>& ring, const Vec3& origin,
                                                     const Vec3& direction)
{
    QList<double> params;
    const int n = ring.size();
    for (int i = 0; i < n; ++i) {
        const Vec3& p = ring[i];
        const Vec3& q = ring[(i + 1) % n];
        const double si = (p.y - origin.y) * direction.x - (p.x - origin.x) * direction.y;
        const double sj = (q.y - origin.y) * direction.x - (q.x - origin.x) * direction.y;
        if ((si > 0) == (sj > 0))
            continue;
        const double f = si / (si - sj);
        const Vec3 x{p.x + f * (q.x - p.x), p.y + f * (q.y - p.y), p.z + f * (q.z - p.z)};
        params.append((x.x - origin.x) * direction.x + (x.y - origin.y) * direction.y +
                      (x.z - origin.z) * direction.z);
    }
    std::sort(params.begin(), params.end());
    QList<QPair<double, double>> out;
    for (int k = 0; k + 1 < params.size(); k += 2) {
        if (params[k + 1] - params[k] > 1e-9)
            out.append({params[k], params[k + 1]});
    }
    return out;
}

QList<QPair<double, double>> roadBandIntervalsInsideRing(const QList<Vec3>& ring,
                                                         const Vec3& origin, const Vec3& direction,
                                                         const Vec3& normal, double halfWidth)
{
    const QList<QPair<double, double>> centre = lineIntervalsInsideRing(ring, origin, direction);
    if (centre.isEmpty() || halfWidth <= 1e-9)
        return centre;
    QList<QPair<double, double>> all = centre;
    all += lineIntervalsInsideRing(ring, plus(origin, normal, halfWidth), direction);
    all += lineIntervalsInsideRing(ring, plus(origin, normal, -halfWidth), direction);
    std::sort(all.begin(), all.end());
    QList<QPair<double, double>> merged;
    for (const auto& iv : all) {
        if (!merged.isEmpty() && iv.first <= merged.last().second + 1e-9)
            merged.last().second = std::max(merged.last().second, iv.second);
        else
            merged.append(iv);
    }
    QList<QPair<double, double>> out;
    for (const auto& m : merged) {
        for (const auto& r : centre) {
            if (m.first + 1e-9 < r.second && m.second - 1e-9 > r.first) {
                out.append(m);
                break;
            }
        }
    }
    return out;
}

QList<BorderStrip> borderStripsForEnd(const QList<Vec3>& outline, const QList<Vec3>& containRing,
                                      const Vec3& endDirection, double inset, double bandWidth,
                                      double minRunLength)
{
    const QList<Vec3> ring = lotizacionNormalizeRing(outline);
    const int n = ring.size();
    if (n < 3)
        return {};
    double twiceArea = 0.0;
    for (int i = 1; i + 1 < n; ++i) {
        const double ax = ring[i].x - ring[0].x;
        const double ay = ring[i].y - ring[0].y;
        const double bx = ring[i + 1].x - ring[0].x;
        const double by = ring[i + 1].y - ring[0].y;
        twiceArea += ax * by - ay * bx;
    }
    const double sigma = twiceArea < 0 ? -1.0 : 1.0;

    QList<double> lengths(n);
    QList<Vec3> normals(n);
    QList<double> facingDot(n);
    QList<bool> facing(n);
    for (int i = 0; i < n; ++i) {
        const Vec3& a = ring[i];
        const Vec3& b = ring[(i + 1) % n];
        const double len = edgeLength(a, b);
        lengths[i] = len;
        normals[i] =
            len <= 1e-9 ? Vec3{} : Vec3{sigma * (b.y - a.y) / len, -sigma * (b.x - a.x) / len, 0};
        facingDot[i] = normals[i].x * endDirection.x + normals[i].y * endDirection.y;
        facing[i] = facingDot[i] > 0.57;
    }
    const auto countFacing = [&] {
        return static_cast<int>(std::count(facing.begin(), facing.end(), true));
    };
    if (countFacing() == 0 || countFacing() == n)
        return {};

    // A short notch in a facing side (no edge turned back against the end) is bridged.
    for (int k = 1; k <= n; ++k) {
        if (!facing[k - 1] || facing[k % n])
            continue;
        QList<int> visited;
        double sum = 0.0;
        bool shallow = true;
        int e = k % n;
        while (!facing[e] && visited.size() < n) {
            visited.append(e);
            sum += lengths[e];
            shallow = shallow && facingDot[e] > -0.3;
            e = (e + 1) % n;
        }
        if (shallow && visited.size() < n && sum <= 1.5 * minRunLength) {
            for (int v : visited)
                facing[v] = true;
        }
    }
    if (countFacing() == n)
        return {};

    const int firstNonFacing =
        static_cast<int>(std::find(facing.begin(), facing.end(), false) - facing.begin());
    QList<QList<int>> runs;
    QList<int> current;
    for (int s = 1; s <= n; ++s) {
        const int e = (firstNonFacing + s) % n;
        if (facing[e]) {
            current.append(e);
        } else if (!current.isEmpty()) {
            runs.append(current);
            current.clear();
        }
    }
    if (!current.isEmpty())
        runs.append(current);

    const double offset = inset + bandWidth / 2.0;
    const double reach = 4.0 * offset + bandWidth;
    const auto extendEnd = [&](const Vec3& from, const Vec3& to) {
        const double len = edgeLength(from, to);
        if (len <= 1e-9)
            return to;
        const double ux = (to.x - from.x) / len;
        const double uy = (to.y - from.y) / len;
        const double h = (to.z - from.z) / len;
        const QList<QPair<double, double>> iv = roadBandIntervalsInsideRing(
            containRing, to, Vec3{ux, uy, h}, Vec3{-uy, ux, 0}, bandWidth / 2.0);
        double available = 0.0;
        bool any = false;
        for (const auto& r : iv) {
            if (r.first <= 1e-6) {
                available = any ? std::max(available, r.second) : r.second;
                any = true;
            }
        }
        const double amount = std::min(available, reach);
        return Vec3{to.x + ux * amount, to.y + uy * amount, to.z + amount * h};
    };

    QList<BorderStrip> strips;
    for (const QList<int>& run : runs) {
        double total = 0.0;
        for (int e : run)
            total += lengths[e];
        if (total < minRunLength)
            continue;
        BorderStrip strip;
        strip.inset = inset;
        for (int e : run)
            strip.edgeChain.append(ring[e]);
        strip.edgeChain.append(ring[(run.last() + 1) % n]);

        QList<QPair<Vec3, Vec3>> segments;
        for (int e : run) {
            const Vec3 delta{-offset * normals[e].x, -offset * normals[e].y, 0};
            segments.append({plus(ring[e], delta), plus(ring[(e + 1) % n], delta)});
        }
        QList<Vec3> inner{segments.first().first};
        for (int k = 0; k + 1 < segments.size(); ++k) {
            const Vec3& A = segments[k].first;
            const Vec3& B = segments[k].second;
            const Vec3& C = segments[k + 1].first;
            const Vec3& D = segments[k + 1].second;
            Vec3 joint{(B.x + C.x) / 2, (B.y + C.y) / 2, (B.z + C.z) / 2};
            const double ab = edgeLength(A, B);
            if (ab > 1e-9) {
                const double wx = (B.x - A.x) / ab;
                const double wy = (B.y - A.y) / ab;
                const Vec3 s0{C.x - 10 * (D.x - C.x), C.y - 10 * (D.y - C.y), 0};
                const double vx = 21 * (D.x - C.x);
                const double vy = 21 * (D.y - C.y);
                const double cross = wx * vy - wy * vx;
                if (std::abs(cross) > 1e-9) {
                    // Parameter on the lengthened segment s0 + u·v of its meeting with
                    // the line A + λ·w.
                    const double u = ((s0.x - A.x) * wy - (s0.y - A.y) * wx) / cross;
                    if (u >= -1e-9 && u <= 1.000000001) {
                        const double px = s0.x + u * vx;
                        const double py = s0.y + u * vy;
                        const double lambda = (px - A.x) * wx + (py - A.y) * wy;
                        const double pz = A.z + (B.z - A.z) * lambda / ab;
                        if (std::hypot(px - joint.x, py - joint.y) <= 3.0 * offset)
                            joint = Vec3{px, py, pz};
                    }
                }
            }
            inner.append(joint);
        }
        inner.append(segments.last().second);
        inner.first() = extendEnd(inner[1], inner.first());
        inner.last() = extendEnd(inner[inner.size() - 2], inner.last());
        strip.innerLine = inner;

        const QList<Vec3>& chain = strip.edgeChain;
        strip.stripRing.append(movedAway(chain[1], chain[0], reach));
        strip.stripRing += chain;
        strip.stripRing.append(movedAway(chain[chain.size() - 2], chain.last(), reach));
        for (int k = inner.size() - 1; k >= 0; --k)
            strip.stripRing.append(inner[k]);
        strips.append(strip);
    }
    return strips;
}

} // namespace Velmo::lotengine
