// The automatic road layout. The land is covered by a grid laid in a local frame (u along
// the blocks, v across the strips): streets between strips of lots along u, passages
// between blocks along v, an optional perimeter road, mid passages in over-long blocks
// and border passages behind the head strips at the two ends. Every automatic axis is
// derived data keyed by family and position ("P", "L%1", "T%1", "T%1m%2", "B1", "B2"), so
// the user's shifts, widths and detachments stored per key survive each rebuild.

#include "lots/lotizacion/engine/LotizacionAutomaticAxes.h"

#include "lots/lotizacion/LotizacionGeometry.h"
#include "lots/lotizacion/engine/LotizacionBorderStrips.h"
#include "lots/lotizacion/engine/LotizacionLotFrame.h"
#include "lots/lotizacion/engine/LotizacionPaths.h"
#include "lots/lotizacion/engine/LotizacionRoadNetwork.h"

#include <QHash>
#include <QMap>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace Velmo::lotengine
{

QList<double> bestStripCount(const StripDepthRule& stripDepthAt, double available, double roadWidth,
                             bool fitToMatrix)
{
    QList<double> best;
    bool taken = false;
    double bestScore = std::numeric_limits<double>::infinity();
    for (int count = 1; count <= 400; ++count) {
        const int roads = count - 1;
        QList<double> depths;
        depths.reserve(count);
        double sum = 0.0;
        for (int k = 0; k < count; ++k) {
            depths.append(stripDepthAt(k, count));
            sum += depths.back();
        }
        if (!(sum > 1e-9))
            break;
        const double total = roads * roadWidth + sum;
        if (fitToMatrix) {
            const double ratio = (available - roads * roadWidth) / sum;
            if (!(ratio > 0.0))
                break;
            const double score = std::abs(std::log(ratio));
            if (score < bestScore) {
                bestScore = score;
                best = depths;
                taken = true;
            }
        } else if (total <= available + 1e-6 || !taken) {
            best = depths;
            taken = true;
        } else {
            break;
        }
        if (total > 2.0 * available + roadWidth)
            break;
    }
    if (!taken)
        return {stripDepthAt(0, 1)};
    return best;
}

StripSpacing spacingForStrips(const QList<double>& depths, const QList<double>& gaps, double start,
                              double end, bool fit, double shift)
{
    StripSpacing result;
    const qsizetype n = depths.size();
    double sumD = 0.0;
    for (double d : depths)
        sumD += d;
    const auto gapAt = [&gaps](qsizetype i) { return i < gaps.size() ? gaps[i] : 0.0; };
    double gapTotal = 0.0;
    for (qsizetype i = 0; i + 1 < n; ++i)
        gapTotal += gapAt(i);
    if (n == 0 || !(sumD > 1e-9))
        return result;

    QList<double> w = depths;
    if (!fit) {
        if (n < 2)
            return result;
        start += ((end - start) - sumD - gapTotal) * 0.5;
    } else {
        const double avail = (end - start) - gapTotal;
        const double slack = avail - sumD;
        if (n == 1) {
            w[0] += slack;
        } else {
            w[0] += slack / 2.0;
            w[n - 1] += slack / 2.0;
        }
        if (w[0] <= 0.05 * depths[0] || w[n - 1] <= 0.05 * depths[n - 1]) {
            // The end strips cannot take the slack: every strip is scaled alike.
            w = depths;
            result.depthScale = std::max(avail / sumD, 0.05);
            for (double& d : w)
                d *= result.depthScale;
        }
        if (n < 2)
            return result;
    }

    QList<double> gl;
    for (qsizetype i = 0; i + 1 < n; ++i)
        gl.append(gapAt(i));

    if (fit && std::abs(result.depthScale - 1.0) <= 1e-12) {
        // The shift moves the interior axes; the end strips make up for it.
        w[0] += shift;
        w.back() -= shift;
        const double m = *std::max_element(depths.begin(), depths.end());
        const double g0 = gl.front();
        // An end strip that took too much slack is split into a full strip and a rest, or
        // into two halves, with a new road between them.
        const double refStart = std::max(m, depths.front());
        for (int it = 0; it < 400 && w.front() > 1.05 * refStart; ++it) {
            const double whole = w.front();
            const double rest = whole - m - g0;
            w.removeFirst();
            if (rest >= 0.4 * m) {
                w.prepend(m);
                w.prepend(rest);
            } else {
                const double half = (whole - g0) / 2.0;
                w.prepend(half);
                w.prepend(half);
            }
            gl.prepend(g0);
            ++result.addedAtStart;
        }
        const double refEnd = std::max(m, depths.back());
        for (int it = 0; it < 400 && w.back() > 1.05 * refEnd; ++it) {
            const double whole = w.back();
            const double rest = whole - m - g0;
            w.removeLast();
            if (rest >= 0.4 * m) {
                w.append(m);
                w.append(rest);
            } else {
                const double half = (whole - g0) / 2.0;
                w.append(half);
                w.append(half);
            }
            gl.append(g0);
            ++result.addedAtEnd;
        }
        shift = 0.0;
    }

    double pos = start + shift;
    for (qsizetype i = 0; i + 1 < w.size(); ++i) {
        pos += w[i];
        result.axisPositions.append(pos + gl[i] * 0.5);
        pos += gl[i];
    }
    return result;
}

namespace
{

constexpr double kLowest = std::numeric_limits<double>::lowest();
constexpr double kLargest = std::numeric_limits<double>::max();

// x modulo 180 in [0, 180); a value a hair below 180 counts as 0.
double normalizedOrientation(double x)
{
    double r = x - 180.0 * std::trunc(x / 180.0);
    if (r < 0.0)
        r += 180.0;
    if (r >= 179.999999999)
        r = 0.0;
    return r;
}

double planarLength(const Vec3& a, const Vec3& b)
{
    return std::hypot(b.x - a.x, b.y - a.y);
}

double dot3(const Vec3& a, const Vec3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

Vec3 along(const Vec3& p, const Vec3& d, double t)
{
    return Vec3{p.x + d.x * t, p.y + d.y * t, p.z + d.z * t};
}

double valueOr(const QMap<QString, double>& map, const QString& key, double fallback)
{
    const auto it = map.constFind(key);
    return it == map.constEnd() ? fallback : *it;
}

struct GridFrame {
    Vec3 origin;
    Vec3 u;
    Vec3 v;

    double uOf(const Vec3& p) const
    {
        return dot3(Vec3{p.x - origin.x, p.y - origin.y, p.z - origin.z}, u);
    }
    double vOf(const Vec3& p) const
    {
        return dot3(Vec3{p.x - origin.x, p.y - origin.y, p.z - origin.z}, v);
    }
    Vec3 at(double uu, double vv) const
    {
        return Vec3{origin.x + uu * u.x + vv * v.x, origin.y + uu * u.y + vv * v.y,
                    origin.z + uu * u.z + vv * v.z};
    }
};

// True when some edge of the ring longer than 1 m lies on the cross line v = x (both
// ends strictly within 0.05 m).
bool ringHasEdgeOnCrossLine(const QList<Vec3>& ring, const GridFrame& frame, double x)
{
    const qsizetype n = ring.size();
    for (qsizetype i = 0; i < n; ++i) {
        const Vec3& a = ring[i];
        const Vec3& b = ring[(i + 1) % n];
        if (planarLength(a, b) > 1.0 && std::abs(frame.vOf(a) - x) < 0.05 &&
            std::abs(frame.vOf(b) - x) < 0.05)
            return true;
    }
    return false;
}

// Land area on the low side (v ≤ y) of a cross line.
double ringAreaBelowCrossLine(const QList<Vec3>& ring, const GridFrame& frame, double y)
{
    const qsizetype n = ring.size();
    QList<QPointF> clipped;
    for (qsizetype i = 0; i < n; ++i) {
        const QPointF a(frame.uOf(ring[i]), frame.vOf(ring[i]));
        const QPointF b(frame.uOf(ring[(i + 1) % n]), frame.vOf(ring[(i + 1) % n]));
        const bool aIn = a.y() <= y;
        const bool bIn = b.y() <= y;
        if (aIn)
            clipped.append(a);
        if (aIn != bIn) {
            const double f = (y - a.y()) / (b.y() - a.y());
            clipped.append(QPointF(a.x() + f * (b.x() - a.x()), y));
        }
    }
    if (clipped.size() < 3)
        return 0.0;
    double twice = 0.0;
    for (qsizetype i = 0; i < clipped.size(); ++i) {
        const QPointF& p = clipped[i];
        const QPointF& q = clipped[(i + 1) % clipped.size()];
        twice += p.x() * q.y() - q.x() * p.y();
    }
    return std::abs(twice) / 2.0;
}

// The distance from `reference` to the nearest crossing of a→b with a road axis segment,
// the crossing in *hit; the largest double (hit untouched) when there is none.
double nearestAxisCrossing(const QList<LotizacionRoadAxis>& axes, const Vec3& reference,
                           const Vec3& a, const Vec3& b, Vec3* hit)
{
    double best = kLargest;
    const double wx = b.x - a.x;
    const double wy = b.y - a.y;
    for (const LotizacionRoadAxis& axis : axes) {
        for (qsizetype i = 0; i + 1 < axis.points.size(); ++i) {
            const Vec3& p = axis.points[i];
            const Vec3& q = axis.points[i + 1];
            const double len = planarLength(p, q);
            if (!(len > 1e-9))
                continue;
            const double ux = (q.x - p.x) / len;
            const double uy = (q.y - p.y) / len;
            const double den = ux * wy - uy * wx;
            if (std::abs(den) <= 1e-9)
                continue;
            const double g = (uy * (a.x - p.x) - ux * (a.y - p.y)) / den;
            const double t = (wy * (a.x - p.x) - wx * (a.y - p.y)) / den;
            if (g < -1e-9 || g > 1.000000001 || t < -1e-6 || t > len + 1e-6)
                continue;
            const Vec3 x{p.x + ux * t, p.y + uy * t, p.z + (q.z - p.z) * t / len};
            const double d = std::hypot(x.x - reference.x, x.y - reference.y);
            if (d < best) {
                best = d;
                if (hit)
                    *hit = x;
            }
        }
    }
    return best;
}

double distanceToChain(const QList<Vec3>& chain, const Vec3& p)
{
    double best = kLargest;
    for (qsizetype i = 0; i + 1 < chain.size(); ++i)
        best = std::min(best, distancePointToSegmentLocal(p, chain[i], chain[i + 1]));
    if (chain.size() == 1)
        best = std::hypot(p.x - chain[0].x, p.y - chain[0].y);
    return best;
}

// An inset deeper than the land allows can come back turned inside out (a square inset by
// more than half its side gives a small square again); such a ring has vertices closer to
// the outline than the inset distance.
bool insetKeepsItsDistance(const QList<Vec3>& ring, const QList<Vec3>& inset, double d)
{
    const Vec3 base = ring.front();
    const auto local = [&base](const Vec3& p) { return Vec3{p.x - base.x, p.y - base.y, 0.0}; };
    const qsizetype n = ring.size();
    for (const Vec3& p : inset) {
        const Vec3 q = local(p);
        for (qsizetype i = 0; i < n; ++i)
            if (distancePointToSegmentLocal(q, local(ring[i]), local(ring[(i + 1) % n])) < d - 1e-4)
                return false;
    }
    return true;
}

// One rebuild of the straight grid, with everything its steps share.
class StraightGrid
{
public:
    explicit StraightGrid(LotizacionSession& session)
        : m_session(session), m_layout(session.auto_layout)
    {
    }

    void run();

private:
    bool computeFrame();
    void layPerimeterRoad();
    bool layCurvedGrid();
    void readStreetFronts();
    void planStrips();
    void computeRoadPositions();
    void settleSignature();
    void placeRotatedCellMarks();
    StripSpacing spaceColumns(const QList<double>& columns) const;
    void cellOf(const Vec3& p, int* column, int* row) const;
    void makeBorderStrips();
    void placeStraightAxis(const QString& prefix, int index, double offset, const Vec3& direction,
                           const Vec3& normal, const QString& namePattern, const QString& key);
    void placeMidPassages();
    void placeBorderPassages();
    void layGrid();
    void clipStraightOutsideCurve();

    double stripDepthAt(int k, int count) const;
    double shiftOf(const QString& key) const { return valueOr(m_layout.axis_shifts, key, 0.0); }
    double widthOf(const QString& key) const { return valueOr(m_layout.axis_widths, key, m_w); }
    double shiftedLongPosition(int k) const
    {
        return m_streets.axisPositions[k] + shiftOf(QStringLiteral("L%1").arg(k + 1));
    }
    double shiftedTransPosition(int k) const
    {
        return m_passages.axisPositions[k] + shiftOf(QStringLiteral("T%1").arg(k + 1));
    }
    // The border strip whose road edge passes nearest to p, and the gap left between the
    // strip's passage and p; nullptr without strips.
    const BorderStrip* nearestBorderStrip(const Vec3& p, double* gap) const;
    bool insideBorderStrip(const Vec3& p) const;

    LotizacionSession& m_session;
    LotizacionAutoLayout& m_layout;

    QList<Vec3> m_r; // normalised land
    QList<Vec3> m_a; // ring the straight axes are cut to
    QList<Vec3> m_b; // usable area
    GridFrame m_frame;
    bool m_perimeterBuilt = false;
    double m_w = 11.4;
    double m_f = 8.0;
    double m_t = 20.0;
    double m_l = 80.0;
    double m_umin = 0.0, m_umax = 0.0, m_vmin = 0.0, m_vmax = 0.0;
    bool m_frontLowV = false, m_frontHighV = false, m_frontLowU = false, m_frontHighU = false;
    QList<double> m_stripDepths;
    QList<double> m_columnLengths;
    StripSpacing m_streets;
    StripSpacing m_passages;
    QList<BorderStrip> m_borderStrips; // callerFlagA: start end; callerFlagB: single-loaded
    int m_subCount = 1;
    // Grid columns holding turned cells: the passages around them (u) and how far each
    // street moves across inside the column.
    struct RotatedStrip {
        int column = 0;
        double lo = 0.0;
        double hi = 0.0;
        QList<double> shifts;
    };
    QMap<int, RotatedStrip> m_rotatedStrips;
    bool m_outsideCurve = false;   // a curved grid covers part of the land
    int m_firstStraightIndex = -1; // first axis of the straight grid beside a curved one
};

double StraightGrid::stripDepthAt(int k, int count) const
{
    const bool outerLowWithoutStreet = k == 0 && !m_frontLowV;
    const bool outerHighWithoutStreet = k == count - 1 && !m_frontHighV;
    const bool twoRows =
        m_layout.double_loaded && !outerLowWithoutStreet && !outerHighWithoutStreet;
    return twoRows ? 2.0 * m_t : m_t;
}

bool StraightGrid::computeFrame()
{
    const QList<int>& fronts = m_session.street_front_base_edge_indices;
    const qsizetype n = m_r.size();
    double a = 0.0;
    if (!m_layout.auto_orientation) {
        a = normalizedOrientation(m_layout.orientation_deg);
    } else {
        int winner = -1;
        double longest = -1.0;
        for (int i : fronts) {
            if (i < 0 || i >= n)
                continue;
            const double len = planarLength(m_r[i], m_r[(i + 1) % n]);
            if (len > longest) {
                longest = len;
                winner = i;
            }
        }
        if (winner >= 0 && longest > 1e-9) {
            const Vec3& p = m_r[winner];
            const Vec3& q = m_r[(winner + 1) % n];
            a = normalizedOrientation(std::atan2(q.y - p.y, q.x - p.x) * 180.0 / std::numbers::pi);
        } else {
            a = minimumAreaRectangleLongSideDeg(m_r);
        }
    }
    a = normalizedOrientation(a + m_layout.search_angle_deg);
    m_layout.resolved_orientation_deg = a;

    const QPointF c = lotizacionPolygonCentroid(m_r);
    const double rad = a * std::numbers::pi / 180.0;
    m_frame.origin = Vec3{c.x(), c.y(), 0.0};
    m_frame.u = Vec3{std::cos(rad), std::sin(rad), 0.0};
    m_frame.v = Vec3{-std::sin(rad), std::cos(rad), 0.0};
    if (m_layout.block_by_area) {
        // Area slicing starts from a straight side of the land.
        double vmin = kLargest;
        double vmax = kLowest;
        for (const Vec3& p : std::as_const(m_r)) {
            vmin = std::min(vmin, m_frame.vOf(p));
            vmax = std::max(vmax, m_frame.vOf(p));
        }
        if (ringHasEdgeOnCrossLine(m_r, m_frame, vmax) &&
            !ringHasEdgeOnCrossLine(m_r, m_frame, vmin)) {
            m_frame.u = Vec3{-m_frame.u.x, -m_frame.u.y, 0.0};
            m_frame.v = Vec3{-m_frame.v.x, -m_frame.v.y, 0.0};
        }
    }
    return true;
}

void StraightGrid::layPerimeterRoad()
{
    m_a = m_r;
    m_b = m_r;
    if (!m_layout.perimeter_road || m_layout.detached_keys.contains(QStringLiteral("P")))
        return;
    const double w = std::max(m_layout.perimeter_road_width, 0.5);
    const QList<Vec3> centre = insetRingXY(m_r, w / 2.0);
    const QList<Vec3> inner = insetRingXY(m_r, w);
    if (centre.size() <= 2 || inner.size() <= 2 || !insetKeepsItsDistance(m_r, centre, w / 2.0) ||
        !insetKeepsItsDistance(m_r, inner, w))
        return;
    LotizacionRoadAxis axis = makeAutoAxis(QStringLiteral("P"), QStringLiteral("Vía perimetral"),
                                           centre[0], centre[0], w);
    axis.points = centre;
    axis.points.append(centre.front());
    m_session.road_axes.append(axis);
    m_a = centre;
    m_b = inner;
    m_perimeterBuilt = true;
}

bool StraightGrid::layCurvedGrid()
{
    const LotizacionRoadAxis* guide = nullptr;
    for (const LotizacionRoadAxis& axis : std::as_const(m_session.road_axes)) {
        if (axis.auto_key.isEmpty() && axis.grid_guide && axis.active && axis.points.size() >= 2) {
            guide = &axis;
            break;
        }
    }
    if (guide) {
        bool outsideCurve = false;
        const LotizacionRoadAxis guideCopy = *guide;
        if (buildCurvilinearGrid(m_session, guideCopy, m_b, false, &outsideCurve)) {
            if (!outsideCurve)
                return true;
            // The straight grid covers the rest of the land, outside the curved band.
            m_outsideCurve = true;
            m_firstStraightIndex = int(m_session.road_axes.size());
            return false;
        }
    }
    m_layout.grid_guide_line.clear();
    return false;
}

void StraightGrid::readStreetFronts()
{
    if (m_perimeterBuilt) {
        m_frontLowV = m_frontHighV = m_frontLowU = m_frontHighU = true;
        return;
    }
    const qsizetype n = m_r.size();
    for (int i : std::as_const(m_session.street_front_base_edge_indices)) {
        if (i < 0 || i >= n)
            continue;
        const Vec3& p = m_r[i];
        const Vec3& q = m_r[(i + 1) % n];
        const double len = planarLength(p, q);
        if (len <= 1e-9)
            continue;
        const Vec3 d{(q.x - p.x) / len, (q.y - p.y) / len, 0.0};
        const Vec3 mid{(p.x + q.x) / 2.0, (p.y + q.y) / 2.0, (p.z + q.z) / 2.0};
        if (std::abs(dot3(d, m_frame.v)) <= 0.45) {
            if (m_frame.vOf(mid) >= (m_vmin + m_vmax) / 2.0)
                m_frontHighV = true;
            else
                m_frontLowV = true;
        }
        if (std::abs(dot3(d, m_frame.u)) <= 0.45) {
            if (m_frame.uOf(mid) >= (m_umin + m_umax) / 2.0)
                m_frontHighU = true;
            else
                m_frontLowU = true;
        }
    }
}

void StraightGrid::planStrips()
{
    const double dv = m_vmax - m_vmin;
    const double du = m_umax - m_umin;
    m_stripDepths = bestStripCount([this](int k, int count) { return stripDepthAt(k, count); }, dv,
                                   m_w, m_layout.fit_to_matrix);
    if (m_layout.edge_to_edge_blocks) {
        m_columnLengths = {du};
    } else {
        const double l = m_l;
        m_columnLengths =
            bestStripCount([l](int, int) { return l; }, du, m_w, m_layout.fit_to_matrix);
    }
}

void StraightGrid::computeRoadPositions()
{
    const auto gapWidths = [this](const QString& prefix, qsizetype count) {
        QList<double> gaps;
        for (qsizetype i = 1; i < count; ++i)
            gaps.append(widthOf(QStringLiteral("%1%2").arg(prefix).arg(i)));
        return gaps;
    };

    const double shiftTrans = m_layout.offset_trans + m_layout.search_shift_trans;
    if (!m_layout.block_by_area) {
        m_streets =
            spacingForStrips(m_stripDepths, gapWidths(QStringLiteral("L"), m_stripDepths.size()),
                             m_vmin, m_vmax, m_layout.fit_to_matrix, shiftTrans);
    } else {
        // Streets cut the land into strips of one block's area each.
        const double k = m_layout.double_loaded ? 2.0 : 1.0;
        const double lotArea = std::max(m_layout.lot_rule.area_ideal, 1.0);
        const double target = std::max(m_layout.lots_per_row, 1) * k * lotArea;
        const auto areaBelow = [this](double y) { return ringAreaBelowCrossLine(m_r, m_frame, y); };
        const double total = areaBelow(m_vmax + 1.0);
        double prev = m_vmin;
        QList<double> positions;
        QList<double> depths;
        for (int i = 1; i <= 400; ++i) {
            const double below = areaBelow(prev);
            if (total - below <= target + 1e-6)
                break;
            double lo = prev;
            double hi = m_vmax;
            for (int it = 0; it < 100 && hi - lo > 1e-11; ++it) {
                const double mid = (lo + hi) / 2.0;
                if (areaBelow(mid) - below < target)
                    lo = mid;
                else
                    hi = mid;
            }
            const double cut = (lo + hi) / 2.0;
            const QString key = QStringLiteral("L%1").arg(i);
            const double w = widthOf(key);
            const double s = shiftOf(key);
            const double extra = i == 1 ? shiftTrans : 0.0;
            const double c = cut + w / 2.0 + s + extra;
            const double next = c + w / 2.0;
            if (m_vmax <= next || c - w / 2.0 <= prev + 0.5 || total - areaBelow(next) < lotArea)
                break;
            positions.append(c - s);
            depths.append(c - w / 2.0 - prev);
            prev = next;
        }
        depths.append(m_vmax - prev);
        m_stripDepths = depths;
        m_streets = StripSpacing{};
        m_streets.axisPositions = positions;
    }
    m_passages = spacingForStrips(
        m_columnLengths, gapWidths(QStringLiteral("T"), m_columnLengths.size()), m_umin, m_umax,
        m_layout.fit_to_matrix, m_layout.offset_long + m_layout.search_shift_long);
}

void StraightGrid::settleSignature()
{
    const auto signature = [this] {
        const int perimeter = m_perimeterBuilt ? 1 : 0;
        if (m_layout.block_by_area)
            return QStringLiteral("AC%1P%2")
                .arg(m_passages.axisPositions.size() + 1)
                .arg(perimeter);
        return QStringLiteral("R%1C%2P%3")
            .arg(m_streets.axisPositions.size() + 1)
            .arg(m_passages.axisPositions.size() + 1)
            .arg(perimeter);
    };
    QString fresh = signature();
    m_layout.road_rebuild_flag_a = false;
    const bool hasAdjustments = !m_layout.axis_shifts.isEmpty() ||
                                !m_layout.axis_widths.isEmpty() ||
                                !m_layout.detached_keys.isEmpty();
    if (hasAdjustments && !m_layout.grid_signature.isEmpty() && m_layout.grid_signature != fresh) {
        // The user's adjustments belong to another grid: they are dropped, but the
        // perimeter road's keep holding.
        m_layout.axis_shifts.clear();
        m_layout.axis_widths.clear();
        m_layout.detached_keys.removeIf(
            [](const QString& key) { return key != QStringLiteral("P"); });
        m_session.road_axes.removeIf([](const LotizacionRoadAxis& axis) {
            return !axis.origin_key.isEmpty() && axis.origin_key != QStringLiteral("P");
        });
        m_layout.road_rebuild_flag_a = true;
        computeRoadPositions();
        fresh = signature();
    }
    m_layout.grid_signature = fresh;
}

StripSpacing StraightGrid::spaceColumns(const QList<double>& columns) const
{
    QList<double> gaps;
    for (qsizetype i = 1; i < columns.size(); ++i)
        gaps.append(widthOf(QStringLiteral("T%1").arg(i)));
    return spacingForStrips(columns, gaps, m_umin, m_umax, m_layout.fit_to_matrix,
                            m_layout.offset_long + m_layout.search_shift_long);
}

void StraightGrid::cellOf(const Vec3& p, int* column, int* row) const
{
    const double u = m_frame.uOf(p);
    const double v = m_frame.vOf(p);
    int c = 0;
    while (c < m_passages.axisPositions.size() && shiftedTransPosition(c) < u)
        ++c;
    int r = 0;
    while (r < m_streets.axisPositions.size() && shiftedLongPosition(r) < v)
        ++r;
    *column = c;
    *row = r;
}

void StraightGrid::placeRotatedCellMarks()
{
    // Marked cells get their lots turned: their column narrows to a strip depth and the
    // streets around their row open up to a block length inside that column only.
    QList<Vec3>& centres = m_layout.rotated_cells_current;
    centres = m_layout.rotated_cells;
    if (centres.isEmpty())
        return;
    const double longest = m_columnLengths.isEmpty()
                               ? m_l
                               : *std::max_element(m_columnLengths.begin(), m_columnLengths.end());
    QList<double> working = m_columnLengths;
    for (qsizetype k = 1; k <= centres.size(); ++k) {
        m_rotatedStrips.clear();
        QList<Vec3> marks = centres.mid(0, k);

        // A mark in a column split off an end makes that column a real one.
        for (const Vec3& mark : std::as_const(marks)) {
            int c = 0;
            int r = 0;
            cellOf(mark, &c, &r);
            const int a = m_passages.addedAtStart;
            const int b = m_passages.addedAtEnd;
            const int passages = int(m_passages.axisPositions.size());
            if (!((a >= 1 && c <= a) || (b >= 1 && c >= passages - b)))
                continue;
            for (int spacing = 0;
                 spacing < 6 && (m_passages.addedAtStart > 0 || m_passages.addedAtEnd > 0);
                 ++spacing) {
                for (int i = 0; i < m_passages.addedAtStart; ++i)
                    working.insert(std::min<qsizetype>(1, working.size()), longest);
                for (int i = 0; i < m_passages.addedAtEnd; ++i)
                    working.insert(std::max<qsizetype>(working.size() - 1, 0), longest);
                m_passages = spaceColumns(working);
            }
            break;
        }

        // Marked columns take the depth of their deepest marked strip.
        struct Mark {
            int column;
            int row;
        };
        QList<Mark> located;
        QList<double> respaced = working;
        for (const Vec3& mark : std::as_const(marks)) {
            int c = 0;
            int r = 0;
            cellOf(mark, &c, &r);
            c = std::clamp(c - m_passages.addedAtStart, 0, int(working.size()) - 1);
            if (r < 0 || r >= m_stripDepths.size()) {
                located.append({-1, -1});
                continue;
            }
            located.append({c, r});
        }
        QHash<int, double> deepest;
        for (const Mark& m : std::as_const(located))
            if (m.column >= 0)
                deepest[m.column] = std::max(deepest.value(m.column, 0.0), m_stripDepths[m.row]);
        for (auto it = deepest.constBegin(); it != deepest.constEnd(); ++it)
            respaced[it.key()] = it.value();
        m_passages = spaceColumns(respaced);
        for (Mark& m : located)
            if (m.column >= 0)
                m.column += m_passages.addedAtStart;

        const int passages = int(m_passages.axisPositions.size());
        const int streets = int(m_streets.axisPositions.size());
        for (const Mark& m : std::as_const(located)) {
            if (m.column < 0)
                continue;
            if (!m_rotatedStrips.contains(m.column)) {
                RotatedStrip strip;
                strip.column = m.column;
                strip.lo = m.column >= 1 && m.column <= passages
                               ? shiftedTransPosition(m.column - 1)
                               : kLowest;
                strip.hi = m.column < passages ? shiftedTransPosition(m.column) : kLargest;
                strip.shifts.fill(0.0, streets);
                m_rotatedStrips.insert(m.column, strip);
            }
        }
        // Each marked row of a column opens up once, however many marks it holds.
        QSet<QPair<int, int>> opened;
        for (const Mark& m : std::as_const(located)) {
            if (m.column < 0 || opened.contains({m.column, m.row}))
                continue;
            opened.insert({m.column, m.row});
            RotatedStrip& strip = m_rotatedStrips[m.column];
            const double g = std::max(0.0, m_l - m_stripDepths[m.row]);
            for (int i = 0; i < streets; ++i)
                strip.shifts[i] += i >= m.row ? g / 2.0 : -g / 2.0;
        }

        for (qsizetype i = 0; i < located.size(); ++i) {
            const Mark& m = located[i];
            if (m.column < 0)
                continue;
            const RotatedStrip& strip = m_rotatedStrips[m.column];
            const double u0 = m.column == 0 ? m_umin : strip.lo;
            const double u1 = m.column >= passages ? m_umax : strip.hi;
            const double v0 =
                m.row == 0 ? m_vmin : shiftedLongPosition(m.row - 1) + strip.shifts[m.row - 1];
            const double v1 =
                m.row >= streets ? m_vmax : shiftedLongPosition(m.row) + strip.shifts[m.row];
            const Vec3 centre = m_frame.at((u0 + u1) / 2.0, (v0 + v1) / 2.0);
            centres[i] = centre;
            marks[i] = centre;
        }
    }
}

void StraightGrid::makeBorderStrips()
{
    const auto makeEnd = [this](bool atStart) {
        const QString key = atStart ? QStringLiteral("B1") : QStringLiteral("B2");
        const Vec3 direction = atStart ? Vec3{-m_frame.u.x, -m_frame.u.y, -m_frame.u.z} : m_frame.u;
        const bool front = atStart ? m_frontLowU : m_frontHighU;
        const bool twoRows = m_layout.double_loaded && front;
        const double depth = twoRows ? 2.0 * m_t : m_t;
        const double stripDepth = std::max(shiftOf(key) + depth, m_t / 2.0);
        const double minEnd = std::max(4.0 * m_f, 0.75 * m_l);
        QList<BorderStrip> strips =
            borderStripsForEnd(m_b, m_a, direction, stripDepth, m_w, minEnd);
        for (BorderStrip& strip : strips) {
            strip.callerFlagA = atStart;
            strip.callerFlagB = !twoRows;
            m_borderStrips.append(strip);
        }
        return !strips.isEmpty();
    };
    if (m_layout.heads_at_start)
        m_layout.head_strips_at_start = makeEnd(true);
    if (m_layout.heads_at_end)
        m_layout.head_strips_at_end = makeEnd(false);
    for (const BorderStrip& strip : std::as_const(m_borderStrips)) {
        m_layout.border_strip_rings.append(strip.stripRing);
        m_layout.border_strip_axes.append(strip.edgeChain);
        m_layout.border_strip_flags.append(strip.callerFlagB);
    }
}

bool StraightGrid::insideBorderStrip(const Vec3& p) const
{
    for (const BorderStrip& strip : m_borderStrips)
        if (pointInRing(p, strip.stripRing))
            return true;
    return false;
}

const BorderStrip* StraightGrid::nearestBorderStrip(const Vec3& p, double* gap) const
{
    const BorderStrip* nearest = nullptr;
    double best = kLargest;
    for (const BorderStrip& strip : m_borderStrips) {
        const double d = distanceToChain(strip.edgeChain, p);
        if (d < best) {
            best = d;
            nearest = &strip;
        }
    }
    if (nearest && gap)
        *gap = best - nearest->inset - m_w;
    return nearest;
}

void StraightGrid::placeStraightAxis(const QString& prefix, int index, double offset,
                                     const Vec3& direction, const Vec3& normal,
                                     const QString& namePattern, const QString& key)
{
    const QString k = key.isEmpty() ? QStringLiteral("%1%2").arg(prefix).arg(index) : key;
    double x = offset + shiftOf(k);
    const double w = widthOf(k);
    const bool passage = prefix == QStringLiteral("T");
    Vec3 p0 = along(m_frame.origin, normal, x);
    QList<QPair<double, double>> intervals =
        roadBandIntervalsInsideRing(m_a, p0, direction, normal, w / 2.0);

    const qsizetype passageCount = m_passages.axisPositions.size();
    // The passage next to a border strip: its neighbour's position, when the rule applies.
    const auto neighbourPosition = [&](const BorderStrip& strip, double gap, double* pn) {
        if (!(strip.callerFlagA || index != 1) || !(gap < m_l / 2.0))
            return false;
        const int neighbour = strip.callerFlagA ? index + 1 : index - 1;
        if (neighbour < 1 || neighbour > passageCount)
            return false;
        *pn =
            m_passages.axisPositions[neighbour - 1] + shiftOf(QStringLiteral("T%1").arg(neighbour));
        return true;
    };

    if (passage && !m_borderStrips.isEmpty() && !intervals.isEmpty()) {
        qsizetype longest = 0;
        for (qsizetype i = 1; i < intervals.size(); ++i)
            if (intervals[i].second - intervals[i].first >
                intervals[longest].second - intervals[longest].first)
                longest = i;
        const Vec3 pm =
            along(p0, direction, (intervals[longest].first + intervals[longest].second) / 2.0);
        if (!insideBorderStrip(pm)) {
            double gap = 0.0;
            const BorderStrip* strip = nearestBorderStrip(pm, &gap);
            double pn = 0.0;
            if (strip && neighbourPosition(*strip, gap, &pn)) {
                if (std::abs(x - pn) + gap <= 1.05 * m_l)
                    return; // the block between the neighbour and the strip stays one
                const double sigma = x <= pn ? -1.0 : 1.0;
                x = ((m_w + gap) * sigma + x + pn) / 2.0;
                p0 = along(m_frame.origin, normal, x);
                intervals = roadBandIntervalsInsideRing(m_a, p0, direction, normal, w / 2.0);
            }
        }
    }

    // A street through turned cells: its own line leaves their columns, and a shifted
    // copy runs inside each of them.
    if (!passage && !m_rotatedStrips.isEmpty()) {
        for (const RotatedStrip& strip : std::as_const(m_rotatedStrips)) {
            QList<QPair<double, double>> outside;
            for (const auto& iv : std::as_const(intervals)) {
                if (iv.second <= strip.lo || iv.first >= strip.hi) {
                    outside.append(iv);
                    continue;
                }
                if (iv.first < strip.lo)
                    outside.append({iv.first, strip.lo});
                if (iv.second > strip.hi)
                    outside.append({strip.hi, iv.second});
            }
            intervals = outside;
        }
        const QString name = namePattern.arg(index);
        for (const RotatedStrip& strip : std::as_const(m_rotatedStrips)) {
            if (index - 1 >= strip.shifts.size())
                continue;
            const Vec3 shifted = along(m_frame.origin, normal, x + strip.shifts[index - 1]);
            const auto band = roadBandIntervalsInsideRing(m_a, shifted, direction, normal, w / 2.0);
            const auto line = lineIntervalsInsideRing(m_a, shifted, direction);
            int c = 0;
            for (const auto& iv : band) {
                const double a0 = std::max(strip.lo, iv.first);
                const double b0 = std::min(strip.hi, iv.second);
                if (b0 - a0 < m_w)
                    continue;
                double inside = 0.0;
                for (const auto& j : line)
                    inside += std::max(0.0, std::min(b0, j.second) - std::max(a0, j.first));
                if (inside < (b0 - a0) / 2.0)
                    continue;
                ++c;
                m_session.road_axes.append(
                    makeAutoAxis(QStringLiteral("%1g%2.%3").arg(k).arg(strip.column + 1).arg(c),
                                 QStringLiteral("%1 (corrida)").arg(name),
                                 along(shifted, direction, a0), along(shifted, direction, b0), w));
            }
        }
    }

    QList<QPair<double, double>> pieces;
    if (!m_borderStrips.isEmpty() && (passage || index % m_subCount != 0)) {
        for (const auto& iv : std::as_const(intervals)) {
            QList<double> cuts{iv.first, iv.second};
            if (passage) {
                for (qsizetype i = 0; i < m_streets.axisPositions.size(); ++i) {
                    const double t = shiftedLongPosition(int(i));
                    if (t > iv.first && t < iv.second)
                        cuts.append(t);
                }
            }
            for (const BorderStrip& strip : m_borderStrips) {
                for (qsizetype i = 0; i + 1 < strip.innerLine.size(); ++i) {
                    const Vec3& a = strip.innerLine[i];
                    const Vec3& b = strip.innerLine[i + 1];
                    const double ex = b.x - a.x;
                    const double ey = b.y - a.y;
                    const double den = direction.x * ey - direction.y * ex;
                    if (std::abs(den) <= 1e-9)
                        continue;
                    const double rx = a.x - p0.x;
                    const double ry = a.y - p0.y;
                    const double t = (rx * ey - ry * ex) / den;
                    const double s = (rx * direction.y - ry * direction.x) / den;
                    if (s < -1e-9 || s > 1.0 + 1e-9)
                        continue;
                    if (t > iv.first && t < iv.second)
                        cuts.append(t);
                }
            }
            std::sort(cuts.begin(), cuts.end());
            for (qsizetype i = 0; i + 1 < cuts.size(); ++i) {
                const double t0 = cuts[i];
                const double t1 = cuts[i + 1];
                if (!(t1 - t0 > 1e-9))
                    continue;
                const Vec3 m = along(p0, direction, (t0 + t1) / 2.0);
                if (insideBorderStrip(m))
                    continue;
                if (passage) {
                    double gap = 0.0;
                    const BorderStrip* strip = nearestBorderStrip(m, &gap);
                    if (strip) {
                        if (gap < m_w / 2.0)
                            continue;
                        double pn = 0.0;
                        if (neighbourPosition(*strip, gap, &pn) &&
                            std::abs(x - pn) + gap <= 1.05 * m_l)
                            continue;
                    }
                }
                if (!pieces.isEmpty() && std::abs(t0 - pieces.back().second) <= 1e-9)
                    pieces.back().second = t1;
                else
                    pieces.append({t0, t1});
            }
        }
    } else {
        pieces = intervals;
    }

    const QString name = namePattern.arg(index);
    const qsizetype c = pieces.size();
    for (qsizetype j = 1; j <= c; ++j) {
        const QString pieceKey = c == 1 ? k : QStringLiteral("%1.%2").arg(k).arg(j);
        const double t0 = pieces[j - 1].first;
        const double t1 = pieces[j - 1].second;
        // Beside a curved grid the pass drops the detached pieces after the clipping.
        if ((!m_outsideCurve && m_layout.detached_keys.contains(pieceKey)) || t1 - t0 < m_w)
            continue;
        const QString pieceName = c == 1 ? name : QStringLiteral("%1-%2").arg(name).arg(j);
        m_session.road_axes.append(makeAutoAxis(pieceKey, pieceName, along(p0, direction, t0),
                                                along(p0, direction, t1), w));
    }
}

void StraightGrid::placeMidPassages()
{
    const qsizetype passages = m_passages.axisPositions.size();
    for (int k = 1; k <= passages - 1; ++k) {
        const QString keyLow = QStringLiteral("T%1").arg(k);
        const QString keyHigh = QStringLiteral("T%1").arg(k + 1);
        if (m_layout.detached_keys.contains(keyLow) || m_layout.detached_keys.contains(keyHigh))
            continue;
        double start = m_passages.axisPositions[k - 1] + shiftOf(keyLow) + widthOf(keyLow) / 2.0;
        const double end = m_passages.axisPositions[k] + shiftOf(keyHigh) - widthOf(keyHigh) / 2.0;
        for (int m = 1; m <= 39 && end - start > 1.05 * m_l; ++m) {
            const double gap = end - start;
            double len = m_l;
            if (gap - m_l - m_w < 0.4 * m_l) {
                // Two near-equal blocks, each a whole number of lot fronts long.
                const double fronts = std::round((gap - m_w) / 2.0 / m_f);
                len = std::min(gap - m_w - m_f, std::max(m_f, fronts * m_f));
            }
            const QString key = QStringLiteral("T%1m%2").arg(k).arg(m);
            placeStraightAxis(QStringLiteral("T"), k, start + len + m_w / 2.0, m_frame.v, m_frame.u,
                              QStringLiteral("Pasaje %1.") + QString::number(m), key);
            start += len + m_w + shiftOf(key);
        }
    }
}

void StraightGrid::placeBorderPassages()
{
    int startCount = 0;
    int endCount = 0;
    for (const BorderStrip& strip : std::as_const(m_borderStrips))
        ++(strip.callerFlagA ? startCount : endCount);
    int startOrdinal = 0;
    int endOrdinal = 0;
    for (const BorderStrip& strip : std::as_const(m_borderStrips)) {
        const bool atStart = strip.callerFlagA;
        const int count = atStart ? startCount : endCount;
        const int ordinal = atStart ? ++startOrdinal : ++endOrdinal;
        const QString base = atStart ? QStringLiteral("B1") : QStringLiteral("B2");
        const int endNumber = atStart ? 1 : 2;
        const QString key = count == 1 ? base : QStringLiteral("%1.%2").arg(base).arg(ordinal);
        if (m_layout.detached_keys.contains(key) || strip.innerLine.size() < 2)
            continue;
        const QString name =
            count == 1 ? QStringLiteral("Pasaje de borde %1").arg(endNumber)
                       : QStringLiteral("Pasaje de borde %1-%2").arg(endNumber).arg(ordinal);
        LotizacionRoadAxis axis =
            makeAutoAxis(key, name, strip.innerLine.front(), strip.innerLine.back(), m_w);
        axis.points = strip.innerLine;
        // A slight bend close to a crossing road is moved onto the crossing.
        for (qsizetype i = 1; i + 1 < axis.points.size(); ++i) {
            const Vec3 q = axis.points[i - 1];
            const Vec3 p = axis.points[i];
            const Vec3 s = axis.points[i + 1];
            const Vec3 a{p.x - q.x, p.y - q.y, p.z - q.z};
            const Vec3 b{s.x - p.x, s.y - p.y, s.z - p.z};
            const double la = std::sqrt(dot3(a, a));
            const double lb = std::sqrt(dot3(b, b));
            if (!(la > 0.0) || !(lb > 0.0))
                continue;
            const double turn =
                std::acos(std::clamp(dot3(a, b) / (la * lb), -1.0, 1.0)) * 180.0 / std::numbers::pi;
            if (turn < 0.5 || turn > 30.0)
                continue;
            Vec3 x1;
            Vec3 x2;
            const double d1 = nearestAxisCrossing(m_session.road_axes, p, q, p, &x1);
            const double d2 = nearestAxisCrossing(m_session.road_axes, p, p, s, &x2);
            const double d = std::min(d1, d2);
            if (!(d >= 0.05 && d < m_w / 2.0 + 1.5))
                continue;
            if (d1 <= d2) {
                if (distancePointToSegmentLocal(p, x1, s) < 1.0)
                    axis.points[i] = x1;
            } else if (distancePointToSegmentLocal(p, q, x2) < 1.0) {
                axis.points[i] = x2;
            }
        }
        m_session.road_axes.append(axis);
    }
}

void StraightGrid::run()
{
    layGrid();
    if (m_outsideCurve)
        clipStraightOutsideCurve();
}

void StraightGrid::clipStraightOutsideCurve()
{
    const QList<Vec3>& guide = m_layout.grid_guide_line;
    const double bandMin = m_layout.grid_guide_offset_min;
    const double bandMax = m_layout.grid_guide_offset_max;
    const QList<LotizacionRoadAxis> axes = m_session.road_axes;
    const qsizetype first = std::min<qsizetype>(m_firstStraightIndex, axes.size());

    // The curved parallels that bound the band.
    QList<QList<Vec3>> bounds;
    for (qsizetype i = 0; i < first; ++i) {
        const LotizacionRoadAxis& axis = axes[i];
        if (!axis.auto_key.startsWith(QLatin1Char('C')) || axis.points.size() < 2)
            continue;
        const double g = guideSignedOffset(guide, axis.points[axis.points.size() / 2]);
        if (std::abs(g - bandMin) < 2.0 || std::abs(g - bandMax) < 2.0)
            bounds.append(axis.points);
    }

    QList<LotizacionRoadAxis> result = axes.mid(0, first);
    for (qsizetype i = first; i < axes.size(); ++i) {
        const LotizacionRoadAxis& axis = axes[i];
        if (axis.auto_key == QStringLiteral("P") || axis.points.size() < 2) {
            result.append(axis);
            continue;
        }
        const Vec3 a = axis.points.front();
        const Vec3 b = axis.points.back();
        const double rx = b.x - a.x, ry = b.y - a.y;
        QList<double> cuts{0.0, 1.0};
        for (const QList<Vec3>& bound : std::as_const(bounds)) {
            for (qsizetype j = 0; j + 1 < bound.size(); ++j) {
                const double sx = bound[j + 1].x - bound[j].x;
                const double sy = bound[j + 1].y - bound[j].y;
                const double den = rx * sy - ry * sx;
                if (std::abs(den) < 1e-12)
                    continue;
                const double qx = bound[j].x - a.x, qy = bound[j].y - a.y;
                const double t = (qx * sy - qy * sx) / den;
                const double u = (qx * ry - qy * rx) / den;
                if (t > 0.0 && t < 1.0 && u >= 0.0 && u <= 1.0)
                    cuts.append(t);
            }
        }
        std::sort(cuts.begin(), cuts.end());
        int kept = 0;
        for (qsizetype j = 0; j + 1 < cuts.size(); ++j) {
            const auto at = [&](double t) {
                return Vec3{a.x + t * rx, a.y + t * ry, a.z + t * (b.z - a.z)};
            };
            const Vec3 p = at(cuts[j]);
            const Vec3 q = at(cuts[j + 1]);
            if (planarLength(p, q) < 5.0)
                continue;
            const double g = guideSignedOffset(guide, at((cuts[j] + cuts[j + 1]) / 2.0));
            if (g > bandMin && g < bandMax)
                continue;
            LotizacionRoadAxis piece = axis;
            piece.points = {p, q};
            piece.vertex_widths.clear();
            if (kept > 0) {
                piece.id = QStringLiteral("%1_c%2").arg(axis.id).arg(kept);
                piece.auto_key = QStringLiteral("%1.c%2").arg(axis.auto_key).arg(kept);
            }
            ++kept;
            result.append(piece);
        }
    }
    m_session.road_axes = result;
}

void StraightGrid::layGrid()
{
    // Outputs that always start afresh.
    m_layout.grid_guide_line.clear();
    m_layout.border_strip_rings.clear();
    m_layout.border_strip_axes.clear();
    m_layout.border_strip_flags.clear();
    m_layout.head_strips_at_start = false;
    m_layout.head_strips_at_end = false;
    m_layout.rotated_cells_current = m_layout.rotated_cells;

    m_session.road_axes.removeIf(
        [](const LotizacionRoadAxis& axis) { return !axis.auto_key.isEmpty(); });

    m_r = lotizacionNormalizeRing(m_session.base_ring);
    if (m_r.size() < 3)
        return;
    for (const Vec3& p : m_r)
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            return;

    m_w = std::max(m_layout.road_width, 0.5);
    m_f = std::max(m_layout.lot_rule.frente_ideal, 1.0);
    m_t = std::max(m_layout.lot_rule.fondo_ideal, 3.0);
    const int n = std::max(m_layout.lots_per_row, 1);
    m_l = std::max(2.0 * m_w, std::max(10.0, n * m_f));

    computeFrame();
    layPerimeterRoad();
    if (layCurvedGrid())
        return;

    m_umin = m_vmin = kLargest;
    m_umax = m_vmax = kLowest;
    for (const Vec3& p : std::as_const(m_b)) {
        m_umin = std::min(m_umin, m_frame.uOf(p));
        m_umax = std::max(m_umax, m_frame.uOf(p));
        m_vmin = std::min(m_vmin, m_frame.vOf(p));
        m_vmax = std::max(m_vmax, m_frame.vOf(p));
    }
    m_layout.road_rebuild_flag_b = m_layout.perimeter_road && !m_perimeterBuilt &&
                                   !m_layout.detached_keys.contains(QStringLiteral("P"));
    if (m_umax - m_umin <= 1e-9 || m_vmax - m_vmin <= 1e-9)
        return;

    readStreetFronts();
    planStrips();
    computeRoadPositions();
    settleSignature();
    placeRotatedCellMarks();
    makeBorderStrips();

    const auto stretch = [](double f) { return f >= 0.8 && f <= 1.25 ? f : 1.0; };
    m_layout.lot_depth_scale = stretch(m_streets.depthScale);
    m_layout.lot_front_scale = stretch(m_passages.depthScale);
    const double tPrime = m_layout.double_loaded ? 2.0 * m_t : m_t;
    m_subCount = std::max(1, int(std::round(m_l / (m_w + tPrime))));

    for (qsizetype i = 0; i < m_streets.axisPositions.size(); ++i)
        placeStraightAxis(QStringLiteral("L"), int(i + 1), m_streets.axisPositions[i], m_frame.u,
                          m_frame.v, QStringLiteral("Calle %1"), QString());
    for (qsizetype i = 0; i < m_passages.axisPositions.size(); ++i)
        placeStraightAxis(QStringLiteral("T"), int(i + 1), m_passages.axisPositions[i], m_frame.v,
                          m_frame.u, QStringLiteral("Pasaje %1"), QString());
    placeMidPassages();
    placeBorderPassages();
}

} // namespace

void rebuildAutomaticRoadAxes(LotizacionSession& session)
{
    StraightGrid(session).run();
}

namespace
{

// The extended guide of a curved grid: the sampled guide with 8 points added before and
// after along its end directions, with stations, left normals and turn radii.
struct Centreline {
    QList<Vec3> points;
    QList<double> stations;
    QList<Vec3> normals;
    QList<double> radius; // largest double on straight stretches
    QList<int> turn;      // +1 left turn, −1 right turn, 0 straight

    int count() const { return int(points.size()); }

    // Station and signed offset (left positive) of p on the nearest segment; with
    // `restricted` only the segments of the guide itself (8 .. restrictedEnd − 1).
    void stationOffsetOnCentreline(const Vec3& p, double* station, double* offset,
                                   bool restricted) const
    {
        const int n = count();
        const int first = restricted ? 8 : 0;
        const int end = restricted ? n - 9 : n - 1;
        double best = kLargest;
        for (int i = first; i < end; ++i) {
            const Vec3& a = points[i];
            const Vec3& b = points[i + 1];
            const Vec3 d{b.x - a.x, b.y - a.y, b.z - a.z};
            const double l2 = std::max(d.x * d.x + d.y * d.y, 1e-9);
            const double u =
                std::clamp(dot3(Vec3{p.x - a.x, p.y - a.y, p.z - a.z}, d) / l2, 0.0, 1.0);
            const double fx = a.x + u * d.x;
            const double fy = a.y + u * d.y;
            const double dist = std::hypot(p.x - fx, p.y - fy);
            if (dist < best) {
                best = dist;
                if (station)
                    *station = stations[i] + std::hypot(d.x, d.y) * u;
                if (offset)
                    *offset = (p.y - fy) * d.x - d.y * (p.x - fx) >= 0.0 ? dist : -dist;
            }
        }
    }
};

Vec3 planarUnit(const Vec3& from, const Vec3& to)
{
    const double len = std::max(std::hypot(to.x - from.x, to.y - from.y), 1e-9);
    return Vec3{(to.x - from.x) / len, (to.y - from.y) / len, (to.z - from.z) / len};
}

Centreline extendedCentreline(const QList<Vec3>& samples, double diameter)
{
    Centreline c;
    const qsizetype n = samples.size();
    const Vec3 d0 = planarUnit(samples[1], samples[0]);
    const Vec3 d1 = planarUnit(samples[n - 2], samples[n - 1]);
    for (int i = 8; i >= 1; --i)
        c.points.append(along(samples[0], d0, i * diameter / 8.0));
    c.points.append(samples);
    for (int i = 1; i <= 8; ++i)
        c.points.append(along(samples[n - 1], d1, i * diameter / 8.0));

    const int count = c.count();
    c.stations.resize(count);
    c.normals.resize(count);
    c.radius.fill(kLargest, count);
    c.turn.fill(0, count);
    c.stations[0] = 0.0;
    for (int i = 1; i < count; ++i)
        c.stations[i] = c.stations[i - 1] + planarLength(c.points[i - 1], c.points[i]);
    for (int i = 0; i < count; ++i) {
        const Vec3 t =
            planarUnit(c.points[std::max(i - 1, 0)], c.points[std::min(i + 1, count - 1)]);
        const double len = std::hypot(t.x, t.y);
        c.normals[i] = len > 0.0 ? Vec3{-t.y / len, t.x / len, 0.0} : Vec3{};
    }
    for (int i = 1; i + 1 < count; ++i) {
        const Vec3& p = c.points[i];
        const Vec3 a{p.x - c.points[i - 1].x, p.y - c.points[i - 1].y, p.z - c.points[i - 1].z};
        const Vec3 b{c.points[i + 1].x - p.x, c.points[i + 1].y - p.y, c.points[i + 1].z - p.z};
        const double angle = std::atan2(a.x * b.y - a.y * b.x, dot3(a, b));
        if (std::abs(angle) > 1e-6) {
            c.radius[i] = ((std::hypot(a.x, a.y) + std::hypot(b.x, b.y)) / 2.0) / std::abs(angle);
            c.turn[i] = angle > 0 ? 1 : -1;
        }
    }
    return c;
}

double polylinePlanarLength(const QList<Vec3>& points)
{
    double length = 0.0;
    for (qsizetype i = 1; i < points.size(); ++i)
        length += planarLength(points[i - 1], points[i]);
    return length;
}

// Cuts the loops an offset line makes inside tight bends.
void removeOffsetLoops(QList<Vec3>& line)
{
    bool spliced = true;
    while (spliced && line.size() >= 4) {
        spliced = false;
        const qsizetype count = line.size();
        for (qsizetype i = 1; i < count && !spliced; ++i) {
            const Vec3& a = line[i - 1];
            const Vec3& b = line[i];
            for (qsizetype j = count - 2; j >= i + 1 && !spliced; --j) {
                const Vec3& c = line[j];
                const Vec3& d = line[j + 1];
                const double rx = b.x - a.x, ry = b.y - a.y;
                const double sx = d.x - c.x, sy = d.y - c.y;
                const double den = rx * sy - ry * sx;
                if (std::abs(den) < 1e-12)
                    continue;
                const double qx = c.x - a.x, qy = c.y - a.y;
                const double t = (qx * sy - qy * sx) / den;
                const double u = (qx * ry - qy * rx) / den;
                if (t < 0.0 || t > 1.0 || u < 0.0 || u > 1.0)
                    continue;
                const Vec3 x{a.x + t * rx, a.y + t * ry, a.z + t * (b.z - a.z)};
                QList<Vec3> next = line.mid(0, i);
                next.append(x);
                next.append(line.mid(j + 1));
                line = next;
                spliced = true;
            }
        }
    }
}

struct Parallel {
    int index = 0;
    double offset = 0.0;
    QList<Vec3> points;
    bool spansFull = false;
};

struct Radial {
    Vec3 origin;
    Vec3 direction;
    double positiveReach = 0.0;
    double negativeReach = 0.0;
};

} // namespace

bool buildCurvilinearGrid(LotizacionSession& session, const LotizacionRoadAxis& guide,
                          const QList<Vec3>& land, bool reserved, bool* outsideCurve)
{
    Q_UNUSED(reserved);
    bool outside = false;
    if (outsideCurve)
        *outsideCurve = false;
    const QList<Vec3> samples = lotizacionSampledAxisPoints(guide);
    const qsizetype ringCount = land.size();
    if (samples.size() < 2 || ringCount < 3)
        return false;

    double diameter = 0.0;
    for (qsizetype i = 0; i < ringCount; ++i)
        for (qsizetype j = i + 1; j < ringCount; ++j)
            diameter = std::max(diameter, planarLength(land[i], land[j]));
    const Centreline c = extendedCentreline(samples, diameter);
    const int n = c.count();

    // Extent of the land along and across the guide.
    double minS = kLargest, maxS = kLowest, minD = kLargest, maxD = kLowest;
    for (qsizetype i = 0; i < ringCount; ++i) {
        const Vec3& a = land[i];
        const Vec3& b = land[(i + 1) % ringCount];
        const int parts = std::max(int(std::ceil(planarLength(a, b) / 5.0)), 1);
        for (int k = 0; k < parts; ++k) {
            const double f = double(k) / parts;
            const Vec3 p{a.x + f * (b.x - a.x), a.y + f * (b.y - a.y), a.z + f * (b.z - a.z)};
            double station = 0.0;
            double offset = 0.0;
            c.stationOffsetOnCentreline(p, &station, &offset, true);
            minS = std::min(minS, station);
            maxS = std::max(maxS, station);
            minD = std::min(minD, offset);
            maxD = std::max(maxD, offset);
        }
    }
    if (maxS - minS < 10.0)
        return false;

    LotizacionAutoLayout& layout = session.auto_layout;
    const double w = std::max(layout.road_width, 0.5);
    const double f = std::max(layout.lot_rule.frente_ideal, 1.0);
    const double t = std::max(layout.lot_rule.fondo_ideal, 3.0);
    const double blockDepth = layout.double_loaded ? 2.0 * t : t;
    const int lots = std::max(layout.lots_per_row, 1);
    const double spacing = blockDepth + w;
    const double blockLength = std::max(10.0, lots * f);
    const double minPiece = std::max(2.0 * w, blockLength);
    const double pitch = w + minPiece;
    layout.grid_signature = QStringLiteral("curva:%1").arg(guide.id);
    layout.resolved_orientation_deg = 0.0;
    layout.grid_guide_line = c.points;

    // Streets parallel to the guide, cut where they would pass a bend's centre.
    QList<Parallel> parallels;
    const int kFirst = int(std::ceil((minD + w) / spacing));
    const int kLast = int(std::floor((maxD - w) / spacing));
    for (int k = kFirst; k <= kLast; ++k) {
        if (k == 0)
            continue;
        const double o = k * spacing;
        QList<Vec3> line;
        for (int i = 0; i < n; ++i)
            if (c.stations[i] >= minS - pitch && c.stations[i] <= maxS + pitch)
                line.append(along(c.points[i], c.normals[i], o));
        removeOffsetLoops(line);

        QList<QList<Vec3>> pieces{{}};
        int previous = 0;
        for (const Vec3& p : std::as_const(line)) {
            int g = -1;
            double best = kLargest;
            for (int i = std::max(previous - 3, 0); i < n; ++i) {
                const double d = planarLength(p, along(c.points[i], c.normals[i], o));
                if (d < best) {
                    best = d;
                    g = i;
                } else if (d > best + spacing) {
                    break;
                }
            }
            previous = std::max(g, 0);
            if (g >= 0 && c.turn[g] != 0 && (c.turn[g] > 0) == (o > 0) &&
                std::abs(o) >= 0.85 * c.radius[g]) {
                if (!pieces.back().isEmpty())
                    pieces.append(QList<Vec3>{});
                continue;
            }
            pieces.back().append(p);
        }
        for (const QList<Vec3>& piece : std::as_const(pieces)) {
            if (piece.size() < 2 || polylinePlanarLength(piece) < minPiece)
                continue;
            double s0 = 0.0, s1 = 0.0;
            c.stationOffsetOnCentreline(piece.front(), &s0, nullptr, false);
            c.stationOffsetOnCentreline(piece.back(), &s1, nullptr, false);
            const bool full = std::min(s0, s1) <= minS + 1.0 && std::max(s0, s1) >= maxS - 1.0;
            parallels.append(Parallel{k, o, piece, full});
        }
    }

    // The band covered by full-length parallels on each side.
    const auto spansFull = [&parallels](int index) {
        for (const Parallel& p : std::as_const(parallels))
            if (p.index == index && p.spansFull)
                return true;
        return false;
    };
    double posCov = 0.0;
    for (int j = 1; spansFull(j); ++j)
        posCov = j * spacing;
    double negCov = 0.0;
    for (int j = -1; spansFull(j); --j)
        negCov = j * spacing;
    outside = minD < negCov - 1.5 * spacing || maxD > posCov + 1.5 * spacing;

    QHash<int, int> taken;
    for (const Parallel& p : std::as_const(parallels)) {
        if (outside && (p.offset < negCov - 1e-6 || p.offset > posCov + 1e-6))
            continue;
        const int already = taken.value(p.index, 0);
        taken.insert(p.index, already + 1);
        QString key = QStringLiteral("C%1%2")
                          .arg(p.index < 0 ? QStringLiteral("m") : QString())
                          .arg(std::abs(p.index));
        if (already > 0)
            key += QStringLiteral(".%1").arg(already);
        LotizacionRoadAxis axis =
            makeAutoAxis(key, QStringLiteral("Calle %1").arg(p.index), p.points.front(),
                         p.points.back(), valueOr(layout.axis_widths, key, w));
        axis.points = p.points;
        session.road_axes.append(axis);
    }

    // Cross streets at a fixed pitch about the middle station.
    QList<Radial> radials;
    const double mid = (minS + maxS) / 2.0;
    const int hFirst = int(std::ceil((minS + minPiece / 2.0 - mid) / pitch - 0.5));
    const int hLast = int(std::floor((maxS - minPiece / 2.0 - mid) / pitch + 0.5));
    for (int h = hFirst; h <= hLast; ++h) {
        const double sh = (h - 0.5) * pitch + mid + pitch / 2.0;
        if (!(sh > minS + 0.4 * minPiece && sh < maxS - 0.4 * minPiece))
            continue;
        int i = 1;
        while (i + 1 < n && c.stations[i] < sh)
            ++i;
        const double ft = std::clamp(
            (sh - c.stations[i - 1]) / std::max(c.stations[i] - c.stations[i - 1], 1e-9), 0.0, 1.0);
        const Vec3& p0 = c.points[i - 1];
        const Vec3& p1 = c.points[i];
        Radial r;
        r.origin =
            Vec3{p0.x + ft * (p1.x - p0.x), p0.y + ft * (p1.y - p0.y), p0.z + ft * (p1.z - p0.z)};
        const Vec3 d{(1 - ft) * c.normals[i - 1].x + ft * c.normals[i].x,
                     (1 - ft) * c.normals[i - 1].y + ft * c.normals[i].y,
                     (1 - ft) * c.normals[i - 1].z + ft * c.normals[i].z};
        const double len = std::max(std::hypot(d.x, d.y), 1e-9);
        r.direction = Vec3{d.x / len, d.y / len, d.z / len};
        const int governing = ft >= 0.5 ? i : i - 1;
        r.positiveReach = maxD + w;
        r.negativeReach = w - minD;
        if (c.turn[governing] > 0)
            r.positiveReach = std::min(r.positiveReach, 0.85 * c.radius[governing]);
        else if (c.turn[governing] < 0)
            r.negativeReach = std::min(r.negativeReach, 0.85 * c.radius[governing]);
        radials.append(r);
    }
    for (qsizetype i = 0; i < radials.size(); ++i) {
        Radial& r = radials[i];
        if (outside) {
            r.positiveReach = std::min(r.positiveReach, posCov);
            r.negativeReach = std::min(r.negativeReach, -negCov);
        }
        // Cross streets stop short of where they would meet their neighbours.
        for (qsizetype j : {i - 1, i + 1}) {
            if (j < 0 || j >= radials.size())
                continue;
            const Radial& o = radials[j];
            const double den = r.direction.x * o.direction.y - r.direction.y * o.direction.x;
            if (std::abs(den) < 1e-9)
                continue;
            const double ox = o.origin.x - r.origin.x;
            const double oy = o.origin.y - r.origin.y;
            const double e = (ox * o.direction.y - oy * o.direction.x) / den;
            if (e > 0)
                r.positiveReach = std::min(r.positiveReach, 0.9 * e);
            else if (e < 0)
                r.negativeReach = std::min(r.negativeReach, 0.9 * -e);
        }
        if (r.positiveReach < w + maxD - 1e-6)
            r.positiveReach = std::floor(r.positiveReach / spacing) * spacing;
        if (r.negativeReach < w - minD - 1e-6)
            r.negativeReach = std::floor(r.negativeReach / spacing) * spacing;
    }
    for (qsizetype i = 0; i < radials.size(); ++i) {
        const Radial& r = radials[i];
        const QString key = QStringLiteral("R%1").arg(i + 1);
        session.road_axes.append(makeAutoAxis(key, QStringLiteral("Pasaje %1").arg(i + 1),
                                              along(r.origin, r.direction, -r.negativeReach),
                                              along(r.origin, r.direction, r.positiveReach),
                                              valueOr(layout.axis_widths, key, w)));
    }

    layout.grid_guide_offset_min = outside ? negCov : -1e9;
    layout.grid_guide_offset_max = outside ? posCov : 1e9;
    if (outsideCurve)
        *outsideCurve = outside;
    return true;
}

} // namespace Velmo::lotengine
