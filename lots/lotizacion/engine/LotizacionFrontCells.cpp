#include "lots/lotizacion/engine/LotizacionFrontCells.h"

#include "lots/lotizacion/LotizacionGeometry.h"
#include "lots/lotizacion/engine/LotizacionPaths.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Velmo::lotengine
{

namespace
{

double bandAreaBetween(const QList<Ring>& pieces, const Basis& basis, double x, double y)
{
    return std::abs(bandAreaBelow(pieces, basis, y) - bandAreaBelow(pieces, basis, x));
}

// Smallest and largest oblique t over the vertices of the pieces.
bool bandExtent(const QList<Ring>& pieces, const Basis& basis, double& lo, double& hi)
{
    lo = std::numeric_limits<double>::infinity();
    hi = -std::numeric_limits<double>::infinity();
    for (const Ring& piece : pieces) {
        for (const Vec3& p : piece) {
            double t = 0.0;
            double d = 0.0;
            obliqueCoordinates(basis, p, t, d);
            lo = std::min(lo, t);
            hi = std::max(hi, t);
        }
    }
    return lo <= hi;
}

bool withinTolerance(const QList<BandCell>& cells, double target, double tolerance)
{
    return std::all_of(cells.cbegin(), cells.cend(), [&](const BandCell& c) {
        return std::abs(c.area - target) <= tolerance * target;
    });
}

// Quadrilateral of the wedge strip t0..t1 (see stripPieces).
Ring stripRing(const Vec3& a, const Vec3& u, const Vec3& n, double depth, double t0, double t1)
{
    const double lo = std::min(t0, t1);
    const double hi = std::max(t0, t1);
    const auto at = [&](double t, double s) {
        return Vec3{a.x + t * u.x + s * n.x, a.y + t * u.y + s * n.y, a.z + t * u.z + s * n.z};
    };
    return {at(lo, -10.0), at(hi, -10.0), at(hi, depth), at(lo, depth)};
}

// Width of the part of [x, z] that lies on the front edge 0..length.
double widthOnFront(double x, double z, double length)
{
    return std::min(length, std::max(x, z)) - std::max(std::min(x, z), 0.0);
}

} // namespace

double bandAreaBelow(const QList<Ring>& pieces, const Basis& basis, double abscissa)
{
    double sum = 0.0;
    for (const Ring& piece : pieces)
        sum += ringAreaBelowObliqueT(piece, basis, abscissa);
    return sum;
}

QList<BandCell> walkCellsFrom(const QList<Ring>& pieces, const Basis& basis, double width,
                              const LotizacionLotRule& rule, double tHigh, double tLow,
                              double start, int direction)
{
    QList<BandCell> cells;
    const double dir = direction >= 0 ? 1.0 : -1.0;
    const double amin = rule.area_minima;
    double x = start;
    for (int made = 0; made < 100000; ++made) {
        double c = x + dir * width;
        if (amin > 0.0 && bandAreaBetween(pieces, basis, x, c) < amin - 0.01) {
            const double f = dir > 0 ? tHigh : tLow;
            if (pieces.isEmpty())
                break;
            if (bandAreaBetween(pieces, basis, x, f) < amin - 0.01)
                break;
            double lo = c;
            double hi = f;
            for (int i = 0; i < 60 && std::abs(hi - lo) > 1e-7; ++i) {
                const double m = (lo + hi) / 2.0;
                if (bandAreaBetween(pieces, basis, x, m) < amin)
                    lo = m;
                else
                    hi = m;
            }
            c = hi;
        }
        double e = 0.0;
        if (dir > 0) {
            if (c > tHigh + 0.001)
                break;
            e = std::min(tHigh, c);
        } else {
            if (c < tLow - 0.001)
                break;
            e = std::max(tLow, c);
        }
        // A cell without width would repeat forever.
        if (!(std::abs(e - x) > 1e-12))
            break;
        const double from = std::min(x, e);
        const double to = std::max(x, e);
        cells.append({from, to, bandAreaBetween(pieces, basis, from, to), to - from});
        x = e;
    }
    if (dir < 0)
        std::reverse(cells.begin(), cells.end());
    return cells;
}

QList<BandCell> equalCellsBetween(const QList<Ring>& pieces, const Basis& basis, double targetArea,
                                  const LotizacionLotRule& rule, double a, double b)
{
    if (pieces.isEmpty())
        return {};
    const double below = bandAreaBelow(pieces, basis, a);
    const double g = bandAreaBelow(pieces, basis, b) - below;
    if (b - a <= 1e-6 || g <= 1e-6)
        return {};
    const auto count = [](double q) {
        const double f = std::floor(q);
        if (!(f >= std::numeric_limits<int>::min()) || !(f <= std::numeric_limits<int>::max()))
            return std::numeric_limits<int>::min();
        return static_cast<int>(f);
    };
    int n = count((g + 0.01) / std::max(targetArea, 0.1) + 0.35);
    if (rule.area_minima > 0.0)
        n = std::min(n, count((g + 0.01) / rule.area_minima));
    if (rule.frente_minimo > 0.0)
        n = std::min(n, count((b - a + 0.001) / rule.frente_minimo));
    for (int k = n; k >= 1; --k) {
        QList<BandCell> cells;
        double c = a;
        bool narrow = false;
        for (int j = 1; j <= k; ++j) {
            double d = b;
            if (j < k) {
                const double target = below + j * g / k;
                double lo = c;
                double hi = b;
                for (int i = 0; i < 60 && hi - lo > 1e-7; ++i) {
                    const double m = (lo + hi) / 2.0;
                    if (bandAreaBelow(pieces, basis, m) < target)
                        lo = m;
                    else
                        hi = m;
                }
                d = (lo + hi) / 2.0;
            }
            cells.append({c, d, g / k, d - c});
            if (rule.frente_minimo > 0.0 && d - c < rule.frente_minimo - 0.001)
                narrow = true;
            c = d;
        }
        if (!narrow)
            return cells;
    }
    return {};
}

QList<Ring> stripPieces(const QPainterPath& ringPath, const Vec3& a, const Vec3& u, const Vec3& n,
                        double depth, double t0, double t1)
{
    return ringsFromPath(
        robustIntersected(ringPath, pathFromRing(stripRing(a, u, n, depth, t0, t1))), 0.01);
}

double stripArea(const QPainterPath& ringPath, const Vec3& a, const Vec3& u, const Vec3& n,
                 double depth, double t0, double t1)
{
    double sum = 0.0;
    for (const Ring& r : stripPieces(ringPath, a, u, n, depth, t0, t1))
        sum += std::abs(lotizacionPolygonArea(r));
    return sum;
}

QList<Ring> wedgeLotsAlongFront(const Ring& ring, int frontEdge, const LotizacionLotRule& rule,
                                QList<Ring>* remainder)
{
    const Ring r = lotizacionNormalizeRing(ring);
    const qsizetype count = r.size();
    if (count < 3 || frontEdge < 0 || frontEdge >= count)
        return {};
    const Vec3 a = r[frontEdge];
    const Vec3& b = r[(frontEdge + 1) % count];
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    if (length <= 1e-9)
        return {};
    const Vec3 u{(b.x - a.x) / length, (b.y - a.y) / length, (b.z - a.z) / length};
    double meanX = 0.0;
    double meanY = 0.0;
    for (const Vec3& p : r) {
        meanX += p.x;
        meanY += p.y;
    }
    meanX /= static_cast<double>(count);
    meanY /= static_cast<double>(count);
    Vec3 n{-u.y, u.x, 0.0};
    if ((meanX - a.x) * n.x + (meanY - a.y) * n.y < 0)
        n = Vec3{u.y, -u.x, 0.0};

    // t is the plan projection on the front edge; the strips are built in plan too.
    double depth = 0.0;
    double tLow = std::numeric_limits<double>::infinity();
    double tHigh = -std::numeric_limits<double>::infinity();
    for (const Vec3& p : r) {
        const double dx = p.x - a.x;
        const double dy = p.y - a.y;
        depth = std::max(depth, std::abs(dx * n.x + dy * n.y));
        const double t = dx * u.x + dy * u.y;
        tLow = std::min(tLow, t);
        tHigh = std::max(tHigh, t);
    }
    depth += 10.0;

    double target = 0.0;
    if (rule.area_ideal > 1e-9) {
        target = rule.area_ideal;
    } else {
        target = rule.frente_ideal * rule.fondo_ideal;
        if (target <= 1e-9)
            return {};
    }
    const double amin = rule.area_minima > 1e-9 ? rule.area_minima : 0.6 * target;
    const double fmin = rule.frente_minimo > 1e-9 ? rule.frente_minimo : 0.75 * rule.frente_ideal;
    const double minMeanDepth = std::max(0.4 * rule.fondo_ideal, 5.0);

    const LocalPathFrame frame(r);
    const QPainterPath path = pathFromRing(r);
    const auto area = [&](double t0, double t1) { return stripArea(path, a, u, n, depth, t0, t1); };

    const double probe = std::min((tHigh - tLow) * 0.25, 2.0);
    double x = tLow;
    double w = tHigh;
    if (area(tHigh - probe, tHigh) > area(tLow, tLow + probe)) {
        x = tHigh;
        w = tLow;
    }
    const bool upwards = w > x;

    QList<Ring> lots;
    while (lots.size() < 200) {
        const double rest = area(x, w);
        if (rest < amin)
            break;
        double lo = x;
        double hi = w;
        for (int i = 0; i < 40; ++i) {
            const double m = (lo + hi) / 2.0;
            if (area(x, m) < target)
                lo = m;
            else
                hi = m;
        }
        double z = (lo + hi) / 2.0;
        if (fmin > widthOnFront(x, z, length)) {
            const double widened = upwards ? std::max(x, 0.0) + fmin : std::min(x, length) - fmin;
            if (upwards ? widened <= w : widened >= w)
                z = widened;
        }
        double end = z;
        if (area(z, w) < amin && rest <= 1.6 * target)
            end = w;
        const QList<Ring> pieces = stripPieces(path, a, u, n, depth, x, end);
        if (pieces.size() != 1)
            break;
        const double lotArea = std::abs(lotizacionPolygonArea(pieces.first()));
        const double frontWidth = widthOnFront(x, end, length);
        if (lotArea < amin || lotArea > 2.2 * target || frontWidth < fmin - 1e-6 ||
            lotArea / std::max(frontWidth, 1e-9) < minMeanDepth)
            break;
        lots.append(pieces.first());
        x = end;
        if (end == w)
            break;
    }
    if (!lots.isEmpty() && x != w && remainder)
        *remainder = stripPieces(path, a, u, n, depth, x, w);
    return lots;
}

LotRowSplit splitLotsIntoRows(const QList<Ring>& lots, const QList<Vec3>& referencePoints,
                              const Vec3& direction, const Vec3& origin)
{
    LotRowSplit split;
    const qsizetype n = lots.size();
    if (n == 0)
        return split;
    const auto project = [&](const Vec3& p) {
        return (p.x - origin.x) * direction.x + (p.y - origin.y) * direction.y +
               (p.z - origin.z) * direction.z;
    };
    QList<double> lo(n);
    QList<double> hi(n);
    QList<double> key(n);
    double overallLo = std::numeric_limits<double>::infinity();
    double overallHi = -std::numeric_limits<double>::infinity();
    for (qsizetype i = 0; i < n; ++i) {
        lo[i] = std::numeric_limits<double>::infinity();
        hi[i] = -std::numeric_limits<double>::infinity();
        for (const Vec3& p : lots[i]) {
            const double v = project(p);
            lo[i] = std::min(lo[i], v);
            hi[i] = std::max(hi[i], v);
        }
        key[i] = i < referencePoints.size() ? project(referencePoints[i]) : 0.0;
        overallLo = std::min(overallLo, lo[i]);
        overallHi = std::max(overallHi, hi[i]);
    }
    const double overall = overallHi - overallLo;
    QList<int> rest;
    QList<double> extents;
    for (qsizetype i = 0; i < n; ++i) {
        const double extent = hi[i] - lo[i];
        if (extent >= 0.75 * overall) {
            split.throughLots.append(static_cast<int>(i));
        } else {
            rest.append(static_cast<int>(i));
            extents.append(extent);
        }
    }
    if (rest.isEmpty())
        return split;
    std::sort(extents.begin(), extents.end());
    const double median = extents[extents.size() / 2];
    std::stable_sort(rest.begin(), rest.end(), [&key](int a, int b) { return key[a] < key[b]; });
    const double gap = std::max(0.5 * median, 0.05);
    split.rows.append(QList<int>{rest.first()});
    for (qsizetype i = 1; i < rest.size(); ++i) {
        if (key[rest[i]] - key[rest[i - 1]] > gap)
            split.rows.append(QList<int>());
        split.rows.last().append(rest[i]);
    }
    return split;
}

bool endFacesStreet(const Ring& blockRing, const Basis& basis, const LotizacionBlock& block,
                    double requiredLength, double t)
{
    const qsizetype n = blockRing.size();
    const auto projT = [&basis](const Vec3& p) {
        double pt = 0.0;
        double pd = 0.0;
        projectedCoordinates(basis, p, pt, pd);
        return pt;
    };
    const auto near = [](const Vec3& p, const Vec3& q) {
        return std::hypot(p.x - q.x, p.y - q.y) <= 1e-6;
    };
    double sum = 0.0;
    for (qsizetype i = 0; i < n; ++i) {
        const Vec3& q = blockRing[i];
        const Vec3& p = blockRing[(i + 1) % n];
        if (std::abs(projT(q) - t) > 0.05 || std::abs(projT(p) - t) > 0.05)
            continue;
        if (!block.street_edge_segments.isEmpty()) {
            const bool onStreet =
                std::any_of(block.street_edge_segments.cbegin(), block.street_edge_segments.cend(),
                            [&](const QPair<Vec3, Vec3>& s) {
                                return (near(q, s.first) && near(p, s.second)) ||
                                       (near(q, s.second) && near(p, s.first));
                            });
            if (!onStreet)
                continue;
        }
        const Vec3& depthAxis = basis.depthAxis;
        sum += std::abs((p.x - q.x) * depthAxis.x + (p.y - q.y) * depthAxis.y +
                        (p.z - q.z) * depthAxis.z);
    }
    return sum >= 0.5 * requiredLength;
}

int lotZoneOf(const Basis& basis, bool endHead, double endLimit, bool startHead, double startLimit,
              const Vec3& point)
{
    double t = 0.0;
    double d = 0.0;
    projectedCoordinates(basis, point, t, d);
    if (endHead && t > endLimit)
        return 1;
    if (startHead && t < startLimit)
        return 3;
    if (d >= (basis.depthMin + basis.depthMax) / 2.0)
        return 2;
    return 0;
}

void addDepthInterval(const Basis& basis, QList<DepthInterval>& intervals, double a, double b)
{
    const double lo = std::clamp(std::min(a, b), basis.depthMin, basis.depthMax);
    const double hi = std::clamp(std::max(a, b), basis.depthMin, basis.depthMax);
    if (hi - lo > 1e-9)
        intervals.append({lo, hi});
}

void appendBandPieces(const Basis& basis, double margin, const QPainterPath& blockPath,
                      double minimumPieceArea, double& areaSum, QList<Ring>& pieces, double a,
                      double b)
{
    if (b - a <= 1e-6)
        return;
    const double from = std::abs(a - basis.depthMin) <= 1e-7 ? a - margin : a;
    const double to = std::abs(b - basis.depthMax) <= 1e-7 ? b + margin : b;
    const QPainterPath cell =
        cellPath(basis, basis.frontMin - margin, basis.frontMax + margin, from, to);
    for (Ring& ring : ringsFromPath(robustIntersected(cell, blockPath), minimumPieceArea)) {
        areaSum += std::abs(lotizacionPolygonArea(ring));
        pieces.append(std::move(ring));
    }
}

Vec3 frontPointAt(const QList<Vec3>& front, const QList<double>& cumulativeLengths, double sigma,
                  double s, Vec3& normal)
{
    const qsizetype n = std::min(front.size(), cumulativeLengths.size());
    if (n == 0) {
        normal = Vec3{};
        return Vec3{};
    }
    if (n == 1) {
        normal = Vec3{};
        return front.first();
    }
    // A distance exactly on an interior vertex starts the next segment, so that the
    // vertex gets the bisector of both segments' normals.
    qsizetype i = 1;
    while (i + 1 < n && s >= cumulativeLengths[i])
        ++i;
    const Vec3& p0 = front[i - 1];
    const Vec3& p1 = front[i];
    const double len = std::max(cumulativeLengths[i] - cumulativeLengths[i - 1], 1e-9);
    const double g = std::clamp((s - cumulativeLengths[i - 1]) / len, 0.0, 1.0);
    Vec3 nrm{sigma * -(p1.y - p0.y) / len, sigma * (p1.x - p0.x) / len, 0.0};
    if (g < 1e-6 && i > 1) {
        const Vec3& pp = front[i - 2];
        const double prevLen = std::max(cumulativeLengths[i - 1] - cumulativeLengths[i - 2], 1e-9);
        nrm.x += sigma * -(p0.y - pp.y) / prevLen;
        nrm.y += sigma * (p0.x - pp.x) / prevLen;
        const double l = std::max(std::hypot(nrm.x, nrm.y), 1e-9);
        nrm.x /= l;
        nrm.y /= l;
    }
    normal = nrm;
    return Vec3{p0.x + g * (p1.x - p0.x), p0.y + g * (p1.y - p0.y), p0.z + g * (p1.z - p0.z)};
}

bool exactFrontCellsForBand(const QList<Ring>& pieces, const Basis& basis, const BandLayout& layout,
                            const LotizacionLotRule& rule, const LotizacionEngineOptions& options,
                            QList<BandCell>& cells)
{
    double lo = 0.0;
    double hi = 0.0;
    if (pieces.isEmpty() || !bandExtent(pieces, basis, lo, hi))
        return false;
    const double a = std::max(layout.tLow, lo);
    const double b = std::min(layout.tHigh, hi);
    if (b - a <= 1e-6)
        return false;
    const double seed = std::clamp(layout.seed, a, b);
    QList<BandCell> out = walkCellsFrom(pieces, basis, layout.width, rule, b, a, seed, -1);
    out += walkCellsFrom(pieces, basis, layout.width, rule, b, a, seed, +1);

    const double target = layout.targetArea;
    const double tolerance = options.areaTolerance;
    // The gap after the last cell; walked cells before it may be taken back into it.
    {
        const double gapStart = out.isEmpty() ? a : out.last().tTo;
        if (b - gapStart > 1e-6) {
            QList<BandCell> fallback;
            const qsizetype most = std::min<qsizetype>(3, out.size());
            for (qsizetype k = 0; k <= most; ++k) {
                const double from = k == 0 ? gapStart : out[out.size() - k].tFrom;
                const QList<BandCell> filled =
                    equalCellsBetween(pieces, basis, target, rule, from, b);
                if (filled.isEmpty())
                    continue;
                if (withinTolerance(filled, target, tolerance)) {
                    out.remove(out.size() - k, k);
                    out += filled;
                    fallback.clear();
                    break;
                }
                if (k == 0)
                    fallback = filled;
            }
            out += fallback;
        }
    }
    // The gap before the first cell, alike.
    {
        const double gapEnd = out.isEmpty() ? b : out.first().tFrom;
        if (gapEnd - a > 1e-6) {
            QList<BandCell> fallback;
            const qsizetype most = std::min<qsizetype>(3, out.size());
            for (qsizetype k = 0; k <= most; ++k) {
                const double to = k == 0 ? gapEnd : out[k - 1].tTo;
                const QList<BandCell> filled =
                    equalCellsBetween(pieces, basis, target, rule, a, to);
                if (filled.isEmpty())
                    continue;
                if (withinTolerance(filled, target, tolerance)) {
                    out.remove(0, k);
                    out = filled + out;
                    fallback.clear();
                    break;
                }
                if (k == 0)
                    fallback = filled;
            }
            out = fallback + out;
        }
    }
    if (out.isEmpty())
        return false;
    cells = out;
    return true;
}

} // namespace Velmo::lotengine
