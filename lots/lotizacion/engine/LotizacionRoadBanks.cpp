// Road banks: a block edge moved onto a new line becomes a fit of the road in front of it.

#include "lots/lotizacion/LotizacionGeometry.h"
#include "lots/lotizacion/engine/LotizacionEngine.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Velmo
{

namespace
{

QPointF plan(const Vec3& p)
{
    return {p.x, p.y};
}

double cross2(const QPointF& a, const QPointF& b)
{
    return a.x() * b.y() - a.y() * b.x();
}

double dot2(const QPointF& a, const QPointF& b)
{
    return a.x() * b.x() + a.y() * b.y();
}

// The segments a–b and c–d cross at a point inside both (not at an end).
bool crossesProperly(const QPointF& a, const QPointF& b, const QPointF& c, const QPointF& d)
{
    const QPointF r = b - a;
    const QPointF s = d - c;
    const double den = cross2(r, s);
    if (std::abs(den) <= 1e-12)
        return false;
    const double t = cross2(c - a, s) / den;
    const double u = cross2(c - a, r) / den;
    return t > 1e-9 && t < 1.0 - 1e-9 && u > 1e-9 && u < 1.0 - 1e-9;
}

} // namespace

bool LotizacionEngine::fitRoadBank(const LotizacionRoadAxis& axis, const QList<Vec3>& blockRing,
                                   int edgeIndex, const QLineF& cutLine, LotizacionRoadBankFit* fit)
{
    const int n = blockRing.size();
    if (!fit || edgeIndex < 0 || edgeIndex >= n || n < 3 || cutLine.length() < 1e-6)
        return false;
    const auto at = [&](int i) { return plan(blockRing[((i % n) + n) % n]); };
    const QPointF A = at(edgeIndex);
    const QPointF B = at(edgeIndex + 1);
    const double len = std::hypot(B.x() - A.x(), B.y() - A.y());
    if (len < 1e-6)
        return false;
    const QPointF e = (B - A) / len;
    const QPointF normal{-e.y(), e.x()};
    const auto dist = [&](const QPointF& p) { return dot2(p - A, normal); };

    const int b = (edgeIndex + 1) % n;
    int s = edgeIndex;
    for (int steps = 0; steps < n; ++steps) {
        const int prev = (s - 1 + n) % n;
        if (prev == b || std::abs(dist(at(prev))) >= 0.001)
            break;
        s = prev;
    }
    int E = b;
    for (int steps = 0; steps < n; ++steps) {
        const int next = (E + 1) % n;
        if (next == s || std::abs(dist(at(next))) >= 0.001)
            break;
        E = next;
    }
    const QLineF l1(at(s - 1), at(s));
    const QLineF l2(at(E + 1), at(E));
    QPointF x1, x2;
    if (l1.intersects(cutLine, &x1) == QLineF::NoIntersection ||
        l2.intersects(cutLine, &x2) == QLineF::NoIntersection)
        return false;
    if (dot2(at(s) - at(s - 1), x1 - at(s - 1)) <= 0 ||
        dot2(at(E) - at(E + 1), x2 - at(E + 1)) <= 0 || dot2(x2 - x1, e) <= 0.001)
        return false;

    // The rest of the ring: edges from vertex E + 1 round to vertex s − 1.
    for (int k = (E + 1) % n; k != (s - 1 + n) % n; k = (k + 1) % n) {
        if (crossesProperly(x1, x2, at(k), at(k + 1)))
            return false;
    }
    const QList<Vec3> samples = lotizacionSampledAxisPoints(axis);
    if (samples.size() < 2)
        return false;
    for (int k = 0; k + 1 < samples.size(); ++k) {
        if (crossesProperly(x1, x2, plan(samples[k]), plan(samples[k + 1])))
            return false;
    }
    const QPointF mid = (at(E) + at(s)) / 2.0;
    QPointF nearest;
    double best = std::numeric_limits<double>::infinity();
    for (int k = 0; k + 1 < samples.size(); ++k) {
        const QPointF p = plan(samples[k]);
        const QPointF q = plan(samples[k + 1]);
        const QPointF v = q - p;
        const double l2sq = dot2(v, v);
        if (l2sq < 1e-12)
            continue;
        const double t = std::clamp(dot2(mid - p, v) / l2sq, 0.0, 1.0);
        const QPointF foot = p + t * v;
        const double d = std::hypot(foot.x() - mid.x(), foot.y() - mid.y());
        if (d < best) {
            best = d;
            nearest = foot;
        }
    }
    if (!std::isfinite(best) || dot2(nearest - mid, normal) * cross2(x2 - x1, nearest - x1) <= 0)
        return false;

    const bool ccw = lotizacionPolygonArea(blockRing) > 0;
    const QLineF runLine = ccw ? QLineF(at(s), at(E)) : QLineF(at(E), at(s));
    const QLineF newLine = ccw ? QLineF(x1, x2) : QLineF(x2, x1);
    fit->blockEdge = axis.bankLine(runLine, false);
    fit->fittedEdge = axis.bankLine(newLine, false);
    // QPointF's equality is Qt's fuzzy comparison.
    if (fit->blockEdge.p1() == fit->blockEdge.p2())
        return false;
    return fit->fittedEdge.p1() != fit->fittedEdge.p2();
}

} // namespace Velmo
