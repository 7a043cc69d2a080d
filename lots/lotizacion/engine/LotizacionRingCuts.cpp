#include "lots/lotizacion/engine/LotizacionRingCuts.h"

#include "lots/lotizacion/LotizacionGeometry.h"
#include "lots/lotizacion/engine/LotizacionPaths.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Velmo::lotengine
{

namespace
{

struct Bounds {
    double minX = std::numeric_limits<double>::infinity();
    double minY = std::numeric_limits<double>::infinity();
    double maxX = -std::numeric_limits<double>::infinity();
    double maxY = -std::numeric_limits<double>::infinity();
};

Bounds boundsOf(const QList<Vec3>& points)
{
    Bounds b;
    for (const Vec3& p : points) {
        b.minX = std::min(b.minX, p.x);
        b.minY = std::min(b.minY, p.y);
        b.maxX = std::max(b.maxX, p.x);
        b.maxY = std::max(b.maxY, p.y);
    }
    return b;
}

Vec3 unit(const Vec3& v)
{
    const double len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (len <= 0.0)
        return Vec3{};
    return {v.x / len, v.y / len, v.z / len};
}

// Distance along d from p to the square's side that d points at (the nearer one when it
// points at two); the largest double when d is parallel to both axes' sides.
double toSquare(const Vec3& p, const Vec3& d, double cx, double cy, double a)
{
    double t = std::numeric_limits<double>::max();
    if (d.x > 1e-12)
        t = std::min(t, (cx + a - p.x) / d.x);
    else if (d.x < -1e-12)
        t = std::min(t, (cx - a - p.x) / d.x);
    if (d.y > 1e-12)
        t = std::min(t, (cy + a - p.y) / d.y);
    else if (d.y < -1e-12)
        t = std::min(t, (cy - a - p.y) / d.y);
    return t;
}

// Position of a point of the square's outline, 0..4 counter-clockwise from the
// bottom-left corner.
double perimeterCoordinate(const Vec3& p, double cx, double cy, double a)
{
    const double u = (p.x - (cx - a)) / (2 * a);
    const double w = (p.y - (cy - a)) / (2 * a);
    const double dists[4] = {std::abs(w), std::abs(1 - u), std::abs(1 - w), std::abs(u)};
    int side = 0;
    for (int k = 1; k < 4; ++k) {
        if (dists[k] < dists[side])
            side = k;
    }
    const auto c = [](double v) { return std::clamp(v, 0.0, 1.0); };
    switch (side) {
    case 0:
        return c(u);
    case 1:
        return 1 + c(w);
    case 2:
        return 2 + c(1 - u);
    default:
        return 3 + c(1 - w);
    }
}

bool startsInside(const Vec3& p, const QList<Vec3>& piece)
{
    if (!pointInRing(p, piece))
        return false;
    const int n = piece.size();
    for (int k = 0; k < n; ++k) {
        if (distancePointToSegmentLocal(p, piece[k], piece[(k + 1) % n]) <= 0.25)
            return false;
    }
    return true;
}

} // namespace

QList<QList<Vec3>> cutsNearRing(const QList<Vec3>& ring, const QList<QList<Vec3>>& cuts)
{
    if (ring.isEmpty() || cuts.isEmpty())
        return {};
    const Bounds r = boundsOf(ring);
    QList<QList<Vec3>> out;
    for (const QList<Vec3>& cut : cuts) {
        if (cut.isEmpty())
            continue;
        const Bounds c = boundsOf(cut);
        if (c.maxX < r.minX - 1 || c.minX > r.maxX + 1 || c.maxY < r.minY - 1 ||
            c.minY > r.maxY + 1)
            continue;
        out.append(cut);
    }
    return out;
}

double cutLengthInsideRing(const QList<Vec3>& cut, const QList<Vec3>& ring)
{
    double inside = 0.0;
    for (int k = 0; k + 1 < cut.size(); ++k) {
        const Vec3& a = cut[k];
        const Vec3& b = cut[k + 1];
        const double len = std::hypot(b.x - a.x, b.y - a.y);
        const int n = static_cast<int>(std::clamp(std::ceil(4 * len), 1.0, 4000.0));
        for (int i = 0; i < n; ++i) {
            const double t = (i + 0.5) / n;
            if (pointInRing({a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), 0}, ring))
                inside += len / n;
        }
    }
    return inside;
}

QList<Vec3> cleanCutTrace(const QList<Vec3>& trace, double endTolerance)
{
    QList<Vec3> out;
    for (const Vec3& p : trace) {
        if (!out.isEmpty() && std::hypot(p.x - out.last().x, p.y - out.last().y) <= 1e-6)
            continue;
        out.append(Vec3{p.x, p.y, 0.0});
    }
    if (endTolerance > 0 && out.size() > 2) {
        const Vec3& last = out.last();
        const Vec3& before = out[out.size() - 2];
        if (std::hypot(last.x - before.x, last.y - before.y) <= endTolerance)
            out.removeLast();
    }
    return out;
}

void extendCutEndsToPieces(QList<Vec3>& cut, const QList<QList<Vec3>>& pieces, bool extendStart,
                           bool extendEnd)
{
    if (cut.size() < 2)
        return;
    const auto extend = [&](int endIndex, int neighbourIndex) {
        const Vec3 e = cut[endIndex];
        const Vec3& p = cut[neighbourIndex];
        const Vec3 v{e.x - p.x, e.y - p.y, e.z - p.z};
        const double h = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        const Vec3 d = h <= 1e-12 ? Vec3{} : Vec3{v.x / h, v.y / h, v.z / h};
        for (const QList<Vec3>& piece : pieces) {
            if (!pointInRing(e, piece))
                continue;
            double best = std::numeric_limits<double>::infinity();
            const int n = piece.size();
            for (int k = 0; k < n; ++k) {
                const Vec3& A = piece[k];
                const Vec3& B = piece[(k + 1) % n];
                const double den = (B.y - A.y) * d.x - (B.x - A.x) * d.y;
                if (std::abs(den) < 1e-12)
                    continue;
                const double t = ((B.y - A.y) * (A.x - e.x) - (B.x - A.x) * (A.y - e.y)) / den;
                const double u = ((A.x - e.x) * d.y - (A.y - e.y) * d.x) / den;
                if (t >= 0 && u >= -1e-9 && u <= 1.000000001)
                    best = std::min(best, t);
            }
            if (std::isfinite(best))
                cut[endIndex] = Vec3{e.x + best * d.x, e.y + best * d.y, e.z + best * d.z};
            return;
        }
    };
    if (extendStart)
        extend(0, 1);
    if (extendEnd)
        extend(static_cast<int>(cut.size()) - 1, static_cast<int>(cut.size()) - 2);
}

QList<QList<Vec3>> splitRingByCuts(const QList<Vec3>& ring, const QList<QList<Vec3>>& cuts,
                                   double minArea)
{
    QList<QList<Vec3>> pieces{lotizacionNormalizeRing(ring)};
    if (pieces.first().size() <= 2)
        return pieces;
    for (const QList<Vec3>& cut : cuts) {
        QList<Vec3> pts;
        for (const Vec3& p : cut) {
            if (!pts.isEmpty() && std::hypot(p.x - pts.last().x, p.y - pts.last().y) <= 1e-6)
                continue;
            pts.append(Vec3{p.x, p.y, 0.0});
        }
        if (pts.size() < 2)
            continue;
        const int last = static_cast<int>(pts.size()) - 1;
        const Vec3 dStart = unit({pts[0].x - pts[1].x, pts[0].y - pts[1].y, 0});
        const Vec3 dEnd = unit({pts[last].x - pts[last - 1].x, pts[last].y - pts[last - 1].y, 0});
        const Bounds box = boundsOf(pts);
        const double cx = (box.minX + box.maxX) / 2;
        const double cy = (box.minY + box.maxY) / 2;
        const double a = std::max(box.maxX - box.minX, box.maxY - box.minY) / 2 + 10000.0;
        const double t0 = toSquare(pts[0], dStart, cx, cy, a);
        const double t1 = toSquare(pts[last], dEnd, cx, cy, a);
        const Vec3 p0{pts[0].x + t0 * dStart.x, pts[0].y + t0 * dStart.y, 0};
        const Vec3 p1{pts[last].x + t1 * dEnd.x, pts[last].y + t1 * dEnd.y, 0};

        // The knife: the part of the frame square left of the cut.
        QList<Vec3> knife{p0};
        knife += pts;
        knife.append(p1);
        const double s1 = perimeterCoordinate(p1, cx, cy, a);
        double s0 = perimeterCoordinate(p0, cx, cy, a);
        if (s1 >= s0)
            s0 += 4;
        const Vec3 corners[4] = {
            {cx - a, cy - a, 0}, {cx + a, cy - a, 0}, {cx + a, cy + a, 0}, {cx - a, cy + a, 0}};
        for (int k = static_cast<int>(std::floor(s1)) + 1; k < s0; ++k)
            knife.append(corners[k % 4]);
        const QPainterPath knifePath = pathFromRing(knife);

        QList<QList<Vec3>> next;
        for (const QList<Vec3>& piece : pieces) {
            if (startsInside(pts[0], piece) || startsInside(pts[last], piece) ||
                cutLengthInsideRing(pts, piece) < 0.5) {
                next.append(piece);
                continue;
            }
            const QPainterPath piecePath = pathFromRing(piece);
            const QList<QList<Vec3>> left =
                ringsFromPath(robustIntersected(piecePath, knifePath), minArea);
            const QList<QList<Vec3>> right =
                ringsFromPath(robustSubtracted(piecePath, knifePath), minArea);
            if (left.size() + right.size() < 2) {
                next.append(piece);
                continue;
            }
            for (const QList<Vec3>& r : left)
                next.append(lotizacionNormalizeRing(r));
            for (const QList<Vec3>& r : right)
                next.append(lotizacionNormalizeRing(r));
        }
        pieces = next;
    }
    return pieces;
}

void removeDegenerateSpikes(QList<Vec3>& ring)
{
    ring = lotizacionNormalizeRing(ring);
    bool removed = true;
    while (removed && ring.size() > 3) {
        removed = false;
        const int n = static_cast<int>(ring.size());
        for (int i = 0; i < n; ++i) {
            const Vec3& r = ring[i];
            const Vec3& p = ring[(i - 1 + n) % n];
            const Vec3& q = ring[(i + 1) % n];
            const Vec3 a{p.x - r.x, p.y - r.y, p.z - r.z};
            const Vec3 b{q.x - r.x, q.y - r.y, q.z - r.z};
            const double la = std::hypot(a.x, a.y);
            const double lb = std::hypot(b.x, b.y);
            if (la <= 1e-6 || lb <= 1e-6 ||
                (a.x * b.x + a.y * b.y + a.z * b.z) / (la * lb) > 0.9993908270190958) {
                ring.removeAt(i);
                removed = true;
                break;
            }
        }
    }
}

} // namespace Velmo::lotengine
