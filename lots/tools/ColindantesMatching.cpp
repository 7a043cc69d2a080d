#include "lots/tools/ColindantesDetector.h"
#include "lots/tools/ColindantesSupport.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Velmo
{
namespace
{

double dist2(const Vec3& p, const Vec3& q)
{
    const double dx = p.x - q.x;
    const double dy = p.y - q.y;
    return dx * dx + dy * dy;
}

// Whether segment S (s to t, bulge beta) and a segment with bulge gamma, running the same
// way or reversed, describe the same straight side or the same arc.
bool bulgeCompatible(const Vec3& s, const Vec3& t, double beta, double gamma, bool reversed,
                     double tolerance)
{
    if (std::abs(beta) < 1e-10)
        return std::abs(gamma) < 1e-10;
    if (std::abs(gamma) < 1e-10)
        return false;
    const double g = reversed ? -gamma : gamma;
    if ((g > 0.0) != (beta > 0.0))
        return false;
    return std::sqrt(dist2(s, t)) * std::abs(beta - g) / 2.0 <= tolerance;
}

// The axis box of ab widened by `margin` lies apart from the lot's bounds.
bool apartFrom(const Vec3& a, const Vec3& b, double margin, const QRectF& bounds)
{
    return std::min(a.x, b.x) - margin > bounds.right() ||
           std::max(a.x, b.x) + margin < bounds.left() ||
           std::min(a.y, b.y) - margin > bounds.bottom() ||
           std::max(a.y, b.y) + margin < bounds.top();
}

// Candidate `c` when it is another lot, eligible, with a side, and its bounds come
// within `margin` of segment ab; null otherwise.
const Lot* nearbyCandidate(const QList<Lot>& lots, int c, int lotIndex, const Vec3& a,
                           const Vec3& b, double margin)
{
    if (c == lotIndex || c < 0 || c >= int(lots.size()))
        return nullptr;
    const Lot& lot = lots.at(c);
    if (!ColindantesDetector::isEligible(lot) || lot.vertices.size() < 2)
        return nullptr;
    return apartFrom(a, b, margin, lotBounds(lot)) ? nullptr : &lot;
}

} // namespace

double effectiveTolerance(double tolerance)
{
    return std::isfinite(tolerance) && tolerance > 0.0 ? tolerance : 1e-6;
}

QRectF lotBounds(const Lot& lot)
{
    if (lot.vertices.size() == 2) {
        const Vec3& a = lot.vertices.at(0).pos;
        const Vec3& b = lot.vertices.at(1).pos;
        return QRectF(QPointF(std::min(a.x, b.x), std::min(a.y, b.y)),
                      QPointF(std::max(a.x, b.x), std::max(a.y, b.y)));
    }
    lot.ensureMetrics();
    return QRectF(QPointF(lot.minX, lot.minY), QPointF(lot.maxX, lot.maxY));
}

int lotSegmentCount(const Lot& lot)
{
    const int n = int(lot.vertices.size());
    if (n < 2)
        return 0;
    return n == 2 ? 1 : n;
}

bool ColindantesDetector::isEligible(const Lot& lot)
{
    return lot.is_visible && !lot.archived && !lot.es_calle && !lot.sent_to_background;
}

bool ColindantesDetector::quantizeChecked(double x, double y, double step, Cell* cell)
{
    const double s = effectiveTolerance(step);
    const double qx = std::round(x / s);
    const double qy = std::round(y / s);
    // 2^62: comfortably inside a signed 64-bit integer.
    constexpr double limit = 4611686018427387904.0;
    const bool fits =
        std::isfinite(qx) && std::isfinite(qy) && std::abs(qx) < limit && std::abs(qy) < limit;
    if (cell)
        *cell = fits ? Cell(qint64(qx), qint64(qy)) : Cell(0, 0);
    return fits;
}

ColindantesDetector::Cell ColindantesDetector::quantize(double x, double y, double step)
{
    Cell cell;
    quantizeChecked(x, y, step, &cell);
    return cell;
}

bool makeEdgeKeyChecked(double x1, double y1, double x2, double y2, double step,
                        ColindantesDetector::EdgeKey* key)
{
    ColindantesDetector::Cell c1;
    ColindantesDetector::Cell c2;
    const bool ok = ColindantesDetector::quantizeChecked(x1, y1, step, &c1) &&
                    ColindantesDetector::quantizeChecked(x2, y2, step, &c2);
    if (key)
        *key =
            c2 < c1 ? ColindantesDetector::EdgeKey(c2, c1) : ColindantesDetector::EdgeKey(c1, c2);
    return ok;
}

ColindantesDetector::EdgeKey ColindantesDetector::makeEdgeKey(double x1, double y1, double x2,
                                                              double y2, double step)
{
    EdgeKey key;
    makeEdgeKeyChecked(x1, y1, x2, y2, step, &key);
    return key;
}

double ColindantesDetector::perpDistance(const Vec3& p, const Vec3& a, const Vec3& b)
{
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    if (len2 < 1e-20)
        return std::sqrt(dist2(p, a));
    return std::abs(dy * (p.x - a.x) - dx * (p.y - a.y)) / std::sqrt(len2);
}

double ColindantesDetector::segmentOverlap(const Vec3& a, const Vec3& b, const Vec3& c,
                                           const Vec3& d)
{
    const double length = std::sqrt(dist2(a, b));
    if (length < 1e-12)
        return 0.0;
    const double ux = (b.x - a.x) / length;
    const double uy = (b.y - a.y) / length;
    const double tc = (c.x - a.x) * ux + (c.y - a.y) * uy;
    const double td = (d.x - a.x) * ux + (d.y - a.y) * uy;
    return std::max(0.0, std::min(std::max(tc, td), length) - std::max(std::min(tc, td), 0.0));
}

double ColindantesDetector::angleBetweenSegments(const Vec3& a, const Vec3& b, const Vec3& c,
                                                 const Vec3& d)
{
    const double l1 = std::sqrt(dist2(a, b));
    const double l2 = std::sqrt(dist2(c, d));
    if (l1 < 1e-12 || l2 < 1e-12)
        return 90.0;
    const double dot = (b.x - a.x) * (d.x - c.x) + (b.y - a.y) * (d.y - c.y);
    return std::acos(std::min(std::abs(dot) / (l1 * l2), 1.0)) * 180.0 / 3.141592653589793;
}

ColindantesDetector::EdgeIndex ColindantesDetector::buildEdgeIndex(const QList<Lot>& lots,
                                                                   double tolerance)
{
    EdgeIndex index;
    index.bounds.reset(int(lots.size()));
    for (int i = 0; i < int(lots.size()); ++i) {
        const Lot& lot = lots.at(i);
        if (!isEligible(lot) || lot.vertices.size() < 2)
            continue;
        index.bounds.insert(i, lotBounds(lot));
        if (lot.es_servidumbre)
            index.servidumbres.append(i);
        const int n = int(lot.vertices.size());
        for (int k = 0; k < lotSegmentCount(lot); ++k) {
            const Vertex& s = lot.vertices.at(k);
            const Vertex& e = lot.vertices.at((k + 1) % n);
            EdgeKey key;
            // A segment whose cells do not fit in 64 bits gets no exact key; the other
            // matchers still see it.
            if (!makeEdgeKeyChecked(s.pos.x, s.pos.y, e.pos.x, e.pos.y, tolerance, &key))
                continue;
            index.edges[key].append({i, lot.display_name, s.bulge, s.pos, e.pos});
        }
    }
    return index;
}

QList<QString> ColindantesDetector::findExactMatch(const EdgeKey& key, int lotIndex,
                                                   const EdgeIndex& index, const Vertex& start,
                                                   const Vec3& end, double tolerance)
{
    QList<QString> names;
    const auto it = index.edges.constFind(key);
    if (it == index.edges.cend())
        return names;
    for (const EdgeEntry& entry : it.value()) {
        if (entry.lotIndex == lotIndex)
            continue;
        const bool reversed = dist2(start.pos, entry.b) < dist2(start.pos, entry.a);
        if (bulgeCompatible(start.pos, end, start.bulge, entry.bulge, reversed,
                            effectiveTolerance(tolerance)))
            names.append(entry.lotName);
    }
    return names;
}

QList<QString> ColindantesDetector::findSharedVertices(const Vec3& a, const Vec3& b, int lotIndex,
                                                       const QList<Lot>& lots, double tolerance,
                                                       double bulge, const QList<int>& candidates)
{
    QList<QString> names;
    const double tol2 = tolerance * tolerance;
    const auto near = [tol2](const Vec3& p, const Vec3& q) { return dist2(p, q) < tol2; };
    const bool straight = std::abs(bulge) < 1e-10;
    for (const int c : candidates) {
        const Lot* other = nearbyCandidate(lots, c, lotIndex, a, b, tolerance);
        if (!other)
            continue;
        const Lot& lot = *other;
        const int n = int(lot.vertices.size());
        for (int k = 0; k < lotSegmentCount(lot); ++k) {
            const Vec3& e1 = lot.vertices.at(k).pos;
            const Vec3& e2 = lot.vertices.at((k + 1) % n).pos;
            const double gamma = lot.vertices.at(k).bulge;
            bool match = false;
            if (straight) {
                match = std::abs(gamma) < 1e-10 &&
                        ((near(a, e1) && near(b, e2)) || (near(a, e2) && near(b, e1)));
            } else {
                int direction = 0; // +1 same way, -1 reversed
                if (near(a, e1)) {
                    if (near(a, e2) && near(b, e1))
                        direction = -1;
                    else if (near(b, e2))
                        direction = 1;
                } else if (near(a, e2) && near(b, e1)) {
                    direction = -1;
                }
                match =
                    direction != 0 && bulgeCompatible(a, b, bulge, gamma, direction < 0, tolerance);
            }
            if (match) {
                names.append(lot.display_name);
                break;
            }
        }
    }
    return names;
}

QList<QString> ColindantesDetector::findCollinearOverlap(const Vec3& a, const Vec3& b, int lotIndex,
                                                         const QList<Lot>& lots,
                                                         const ColindantesDetectionParams& params,
                                                         const QList<int>& candidates)
{
    QList<QString> names;
    const double length = std::sqrt(dist2(a, b));
    if (length < 1e-10)
        return names;
    const double t = effectiveTolerance(params.tolerance);
    const double nearDistance = std::max(5.0 * t, 0.02);
    const double farDistance = std::max(15.0 * t, 0.05);
    const double minOverlap = std::max(10.0 * t, 0.1);
    for (const int c : candidates) {
        const Lot* other = nearbyCandidate(lots, c, lotIndex, a, b, farDistance);
        if (!other)
            continue;
        const Lot& lot = *other;
        const int n = int(lot.vertices.size());
        for (int k = 0; k < lotSegmentCount(lot); ++k) {
            if (std::abs(lot.vertices.at(k).bulge) >= 1e-10)
                continue;
            const Vec3& p = lot.vertices.at(k).pos;
            const Vec3& q = lot.vertices.at((k + 1) % n).pos;
            const double pq = std::sqrt(dist2(p, q));
            if (pq < 1e-10)
                continue;
            const double dp = perpDistance(p, a, b);
            const double dq = perpDistance(q, a, b);
            const double ov = segmentOverlap(a, b, p, q);
            const bool overlapOk =
                ov >= minOverlap && ov >= params.overlapRatio * std::min(pq, length);
            const bool rule1 = dp <= nearDistance && dq <= nearDistance && overlapOk;
            const bool rule2 = !rule1 && angleBetweenSegments(a, b, p, q) <= params.maxAngleDeg &&
                               std::max(dp, dq) <= farDistance && overlapOk;
            if (rule1 || rule2) {
                names.append(lot.display_name);
                break;
            }
        }
    }
    return names;
}

} // namespace Velmo
