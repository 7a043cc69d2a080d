// Road banks: a block edge moved onto a new line becomes a fit of the road in front of it;
// the automatic road along a block edge; a road axis turned about one end.

#include "lots/lotizacion/LotizacionGeometry.h"
#include "lots/lotizacion/engine/LotizacionBorderStrips.h"
#include "lots/lotizacion/engine/LotizacionEngine.h"
#include "lots/lotizacion/engine/LotizacionPaths.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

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

namespace Velmo
{

int LotizacionEngine::automaticRoadAlongBlockEdge(const LotizacionSession& session, int blockIndex,
                                                  int edgeIndex)
{
    if (!session.auto_layout.auto_streets || blockIndex < 0 ||
        blockIndex >= session.blocks.size() || session.road_axes.isEmpty())
        return -1;
    const QList<Vec3> ring = lotizacionNormalizeRing(session.blocks[blockIndex].ring);
    if (edgeIndex < 0 || edgeIndex >= ring.size())
        return -1;
    const Vec3& a = ring[edgeIndex];
    const Vec3& b = ring[(edgeIndex + 1) % ring.size()];
    const double le = std::hypot(b.x - a.x, b.y - a.y);
    if (le <= 1e-9)
        return -1;
    const Vec3 mid{(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2};
    const Vec3 e{(b.x - a.x) / le, (b.y - a.y) / le, (b.z - a.z) / le};
    int best = -1;
    double bestMismatch = 0.0;
    for (int i = 0; i < session.road_axes.size(); ++i) {
        const LotizacionRoadAxis& axis = session.road_axes[i];
        if (axis.auto_key.isEmpty() || axis.auto_key == QLatin1String("P") ||
            axis.points.size() < 2)
            continue;
        const Vec3& f = axis.points.first();
        const Vec3& l = axis.points.last();
        const double lc = std::hypot(l.x - f.x, l.y - f.y);
        if (lc <= 1e-9)
            continue;
        const Vec3 c{(l.x - f.x) / lc, (l.y - f.y) / lc, (l.z - f.z) / lc};
        if (std::abs(e.x * c.x + e.y * c.y + e.z * c.z) < 0.95)
            continue;
        const Vec3 rel{mid.x - f.x, mid.y - f.y, mid.z - f.z};
        const double along = rel.x * c.x + rel.y * c.y + rel.z * c.z;
        if (along < -1e-6 || along > lc + 1e-6)
            continue;
        const double mismatch = std::abs(std::abs(rel.x * c.y - rel.y * c.x) - axis.width / 2);
        if (mismatch > std::max(0.25 * axis.width, 0.5))
            continue;
        if (best < 0 || mismatch < bestMismatch) {
            best = i;
            bestMismatch = mismatch;
        }
    }
    return best;
}

bool LotizacionEngine::rotatedRoadAxisPoints(const LotizacionSession& session, int axisIndex,
                                             int endIndex, const Vec3& target, bool aboutMidpoint,
                                             QList<Vec3>* points, double* angleDeg)
{
    if (!points || axisIndex < 0 || axisIndex >= session.road_axes.size())
        return false;
    const LotizacionRoadAxis& axis = session.road_axes[axisIndex];
    const int n = axis.points.size();
    if (n < 2 || (endIndex != 0 && endIndex != n - 1))
        return false;
    const Vec3& end = axis.points[endIndex];
    const Vec3& other = axis.points[endIndex == 0 ? n - 1 : 0];
    const Vec3 pivot = aboutMidpoint ? Vec3{(axis.points.first().x + axis.points.last().x) / 2,
                                            (axis.points.first().y + axis.points.last().y) / 2,
                                            (axis.points.first().z + axis.points.last().z) / 2}
                                     : other;
    const QPointF ep(end.x - pivot.x, end.y - pivot.y);
    const QPointF tp(target.x - pivot.x, target.y - pivot.y);
    if (std::hypot(ep.x(), ep.y()) <= 1e-9 || std::hypot(tp.x(), tp.y()) < 0.5)
        return false;
    const double theta = std::atan2(cross2(ep, tp), dot2(ep, tp));
    if (angleDeg)
        *angleDeg = std::atan2(tp.y(), tp.x()) * 180.0 / std::numbers::pi;

    bool straight = n == 2;
    const Vec3& f = axis.points.first();
    const Vec3& l = axis.points.last();
    if (!straight && std::hypot(l.x - f.x, l.y - f.y) > 1e-9) {
        straight = true;
        for (int k = 1; k + 1 < n && straight; ++k) {
            const double ax = l.x - f.x, ay = l.y - f.y;
            const double len = std::hypot(ax, ay);
            const double d =
                std::abs((axis.points[k].x - f.x) * ay - (axis.points[k].y - f.y) * ax) / len;
            straight = d <= 0.05;
        }
    }
    const bool automatic = !axis.auto_key.isEmpty() && axis.auto_key != QLatin1String("P");
    const bool takenOver = axis.auto_key.isEmpty() && !axis.origin_key.isEmpty() &&
                           axis.origin_key != QLatin1String("P");
    if (straight && (automatic || takenOver)) {
        QList<Vec3> land = lotizacionNormalizeRing(session.base_ring);
        if (land.size() < 3)
            return false;
        const LotizacionAutoLayout& layout = session.auto_layout;
        if (layout.auto_streets && layout.perimeter_road &&
            !layout.detached_keys.contains(QStringLiteral("P"))) {
            const QList<Vec3> inset =
                lotengine::insetRingXY(land, std::max(layout.perimeter_road_width, 0.5) / 2);
            if (inset.size() > 2)
                land = inset;
        }
        const double tl = std::hypot(tp.x(), tp.y());
        const Vec3 d{tp.x() / tl, tp.y() / tl, 0};
        const double w = std::max(axis.width, 0.5);
        const QList<QPair<double, double>> intervals =
            lotengine::roadBandIntervalsInsideRing(land, pivot, d, Vec3{-d.y, d.x, 0}, w / 2);
        if (intervals.isEmpty())
            return false;
        int chosen = 0;
        bool chosenHasPivot = intervals[0].first <= w && intervals[0].second >= -w;
        for (int k = 1; k < intervals.size(); ++k) {
            const bool hasPivot = intervals[k].first <= w && intervals[k].second >= -w;
            const double len = intervals[k].second - intervals[k].first;
            const double chosenLen = intervals[chosen].second - intervals[chosen].first;
            if ((hasPivot && !chosenHasPivot) || (hasPivot && len > chosenLen) ||
                (!chosenHasPivot && len > chosenLen)) {
                chosen = k;
                chosenHasPivot = hasPivot;
            }
        }
        const auto [lo, hi] = intervals[chosen];
        if (hi - lo < std::max(axis.width, 1.0))
            return false;
        const Vec3 farPoint{pivot.x + d.x * hi, pivot.y + d.y * hi, pivot.z};
        const Vec3 nearPoint{pivot.x + d.x * lo, pivot.y + d.y * lo, pivot.z};
        *points =
            endIndex == 0 ? QList<Vec3>{farPoint, nearPoint} : QList<Vec3>{nearPoint, farPoint};
        return true;
    }
    QList<Vec3> turned;
    const double c = std::cos(theta), s = std::sin(theta);
    for (const Vec3& p : axis.points) {
        const double x = p.x - pivot.x, y = p.y - pivot.y;
        turned.append(Vec3{pivot.x + x * c - y * s, pivot.y + x * s + y * c, p.z});
    }
    *points = turned;
    return true;
}

} // namespace Velmo
