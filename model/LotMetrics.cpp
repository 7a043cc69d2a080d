// The lot's metrics cache: planar area and perimeter with arcs, bounding box,
// orientation and the interior anchor point of the central label.
//
// Everything here is planar in the units of the lot's coordinates. Results are finite
// for finite coordinates; a degenerate ring (too few vertices, all on one line,
// repeated vertices) yields zeros or the vertex mean, never NaN.

#include "model/Lot.h"

#include "cad/geometry/BulgeArc.h"

#include <QList>
#include <QPointF>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace Velmo
{
namespace
{

// Distances and widths at or below this are treated as zero (coordinate units).
constexpr double kLinearTolerance = 1e-9;
// Extra scan lines tried on each side of the first one, spaced by 1/24 of the height.
constexpr int kExtraScanLines = 12;
constexpr double kScanSpacingDivisor = 24.0;

// Neumaier's compensated summation: long rings with large coordinates would otherwise
// lose the small terms of the shoelace sum.
class CompensatedSum
{
public:
    void add(double value)
    {
        const double t = m_sum + value;
        if (std::abs(m_sum) >= std::abs(value))
            m_correction += (m_sum - t) + value;
        else
            m_correction += (value - t) + m_sum;
        m_sum = t;
    }
    double value() const { return m_sum + m_correction; }

private:
    double m_sum = 0.0;
    double m_correction = 0.0;
};

// The arc of the side leaving `from`, when the side is curved and its arc usable.
// A NaN bulge would otherwise pass as a "valid" arc with NaN parameters.
std::optional<ArcParams> sideArc(const Vertex& from, const Vertex& to)
{
    if (!(std::abs(from.bulge) >= kStraightBulge))
        return std::nullopt;
    const ArcParams arc = bulgeToArcParams(from.pos, to.pos, from.bulge);
    if (!arc.valid || !std::isfinite(arc.radius) || !std::isfinite(arc.sweep) ||
        !std::isfinite(arc.length) || !std::isfinite(arc.startAngle) ||
        !std::isfinite(arc.center.x) || !std::isfinite(arc.center.y))
        return std::nullopt;
    return arc;
}

// θ − sin θ for θ ≥ 0 without the cancellation of the direct form: for the nearly
// straight arcs of a tiny bulge the direct difference is pure rounding noise, which
// the huge r² of such an arc would blow up into a visible area error.
double thetaMinusSine(double theta)
{
    if (theta < 1e-2) {
        const double t2 = theta * theta;
        return theta * t2 / 6.0 * (1.0 - t2 / 20.0 * (1.0 - t2 / 42.0 * (1.0 - t2 / 72.0)));
    }
    return theta - std::sin(theta);
}

// One scan line at height y over a ring given by count and an accessor: the midpoint of
// the widest interior span (even-odd pairing of the sorted crossings); among spans of
// equal width the one whose midpoint is nearest to referenceX. Crossings are taken on
// the half-open span of each side's y values, so a vertex on the line counts once.
template <typename PointAt>
std::optional<QPointF> widestSpanMidpoint(int count, const PointAt& pointAt, double y,
                                          double referenceX)
{
    std::vector<double> xs;
    for (int i = 0; i < count; ++i) {
        const QPointF a = pointAt(i);
        const QPointF b = pointAt((i + 1) % count);
        if ((y >= a.y() && y < b.y()) || (y >= b.y() && y < a.y())) {
            const double x = a.x() + (b.x() - a.x()) * (y - a.y()) / (b.y() - a.y());
            if (std::isfinite(x))
                xs.push_back(x);
        }
    }
    if (xs.size() < 2)
        return std::nullopt;
    std::sort(xs.begin(), xs.end());

    bool found = false;
    double bestLeft = 0.0;
    double bestRight = 0.0;
    for (std::size_t k = 0; k + 1 < xs.size(); k += 2) {
        const double left = xs[k];
        const double right = xs[k + 1];
        const double width = right - left;
        if (width <= kLinearTolerance)
            continue;
        if (!found) {
            found = true;
            bestLeft = left;
            bestRight = right;
            continue;
        }
        const double bestWidth = bestRight - bestLeft;
        const double mid = 0.5 * (left + right);
        const double bestMid = 0.5 * (bestLeft + bestRight);
        if (width > bestWidth + kLinearTolerance ||
            (std::abs(width - bestWidth) <= kLinearTolerance &&
             std::abs(mid - referenceX) < std::abs(bestMid - referenceX))) {
            bestLeft = left;
            bestRight = right;
        }
    }
    if (!found)
        return std::nullopt;
    return QPointF(0.5 * (bestLeft + bestRight), y);
}

// The scan-line search for an interior point: first a line midway between the two
// point levels nearest the middle height (so it does not graze a vertex), then lines
// stepping away from it on both sides.
template <typename ScanAt, typename PointAt>
std::optional<QPointF> scanLineSearch(int count, const PointAt& pointAt, double minY, double maxY,
                                      const ScanAt& scanAt)
{
    const double mid = 0.5 * (minY + maxY);
    double below = minY;
    double above = maxY;
    for (int i = 0; i < count; ++i) {
        const double y = pointAt(i).y();
        if (y < mid && y > below)
            below = y;
        if (y > mid && y < above)
            above = y;
    }
    const double firstLine = (above - below > kLinearTolerance) ? 0.5 * (below + above) : mid;
    if (const auto hit = scanAt(firstLine))
        return hit;

    if (maxY - minY > kLinearTolerance) {
        const double step = (maxY - minY) / kScanSpacingDivisor;
        if (step > kLinearTolerance) {
            for (int k = 1; k <= kExtraScanLines; ++k) {
                const double lower = firstLine - k * step;
                if (lower > minY + kLinearTolerance) {
                    if (const auto hit = scanAt(lower))
                        return hit;
                }
                const double upper = firstLine + k * step;
                if (upper < maxY - kLinearTolerance) {
                    if (const auto hit = scanAt(upper))
                        return hit;
                }
            }
        }
    }
    return std::nullopt;
}

// Even-odd point-in-polygon over a ring closed implicitly. A point within the boundary
// band of a side (cross product not normalised by the side length, projection within the
// side's extent) yields `onBoundary`; a point on a side's extension beyond its end is
// decided by the even-odd rule.
bool pointInPolygon(const QPointF& point, const QList<QPointF>& polygon, bool onBoundary)
{
    const qsizetype count = polygon.size();
    if (count < 3)
        return false;

    for (qsizetype i = 0, j = count - 1; i < count; j = i++) {
        const QPointF& a = polygon[j];
        const QPointF& b = polygon[i];
        const double ex = b.x() - a.x();
        const double ey = b.y() - a.y();
        const double px = point.x() - a.x();
        const double py = point.y() - a.y();
        const double cross = ex * py - ey * px;
        if (std::abs(cross) <= kLinearTolerance) {
            const double projection = px * ex + py * ey;
            if (projection >= -kLinearTolerance &&
                projection <= ex * ex + ey * ey + kLinearTolerance)
                return onBoundary;
        }
    }

    bool inside = false;
    for (qsizetype i = 0, j = count - 1; i < count; j = i++) {
        const QPointF& a = polygon[j];
        const QPointF& b = polygon[i];
        if ((point.y() < b.y()) != (point.y() < a.y())) {
            const double x = (a.x() - b.x()) * (point.y() - b.y()) / (a.y() - b.y()) + b.x();
            if (point.x() < x)
                inside = !inside;
        }
    }
    return inside;
}

// A point inside a sampled ring: the area centroid when it is inside, else the middle of
// the widest span of a scan line, else the centroid or the bounding-box centre when they
// touch the boundary, else the mean of the points.
QPointF safeInteriorPoint(const QList<QPointF>& ring)
{
    const qsizetype count = ring.size();
    if (count == 0)
        return QPointF();

    double meanX = 0.0;
    double meanY = 0.0;
    for (const QPointF& p : ring) {
        meanX += p.x();
        meanY += p.y();
    }
    meanX /= double(count);
    meanY /= double(count);
    const QPointF mean(meanX, meanY);
    if (count < 3)
        return mean;

    const QPointF origin = ring.first();
    CompensatedSum wx;
    CompensatedSum wy;
    CompensatedSum twiceArea;
    for (qsizetype j = 1; j <= count; ++j) {
        const QPointF a = ring[j - 1] - origin;
        const QPointF b = ring[j % count] - origin;
        const double t = a.x() * b.y() - a.y() * b.x();
        wx.add((a.x() + b.x()) * t);
        wy.add((a.y() + b.y()) * t);
        twiceArea.add(t);
    }
    const double t = twiceArea.value();
    // Sums that overflowed (samples of an enormous arc) give no centroid either; the
    // division is left to finite, non-degenerate sums.
    const QPointF centroid = !(std::abs(t) >= kLinearTolerance) || !std::isfinite(t)
                                 ? mean
                                 : origin + QPointF(wx.value() / (3.0 * t), wy.value() / (3.0 * t));
    if (pointInPolygon(centroid, ring, false))
        return centroid;

    double minX = ring.first().x();
    double maxX = minX;
    double minY = ring.first().y();
    double maxY = minY;
    for (const QPointF& p : ring) {
        minX = std::min(minX, p.x());
        maxX = std::max(maxX, p.x());
        minY = std::min(minY, p.y());
        maxY = std::max(maxY, p.y());
    }

    const auto pointAt = [&ring](int i) { return ring[i]; };
    const auto scanAt = [&](double y) {
        return widestSpanMidpoint(int(count), pointAt, y, centroid.x());
    };
    if (const auto hit = scanLineSearch(int(count), pointAt, minY, maxY, scanAt))
        return *hit;

    if (pointInPolygon(centroid, ring, true))
        return centroid;
    const QPointF boxCentre(0.5 * (minX + maxX), 0.5 * (minY + maxY));
    if (pointInPolygon(boxCentre, ring, true))
        return boxCentre;
    return mean;
}

} // namespace

void Lot::recalcMetrics() const
{
    metricsDirty = false;

    const qsizetype n = vertices.size();
    if (n <= 2) {
        perimetro = 0.0;
        area = 0.0;
        minX = maxX = minY = maxY = 0.0;
        centro = Vec3{};
        is_ccw = false;
        return;
    }

    // Shoelace sums relative to the first vertex, which keeps the products small for
    // lots far from the coordinate origin (UTM coordinates).
    const double x0 = vertices.first().pos.x;
    const double y0 = vertices.first().pos.y;
    CompensatedSum crossSum;
    CompensatedSum weightedX;
    CompensatedSum weightedY;
    CompensatedSum segmentSum;
    CompensatedSum perimeterSum;
    bool anyCurvedSide = false;
    for (qsizetype i = 0; i < n; ++i) {
        const Vertex& from = vertices[i];
        const Vertex& to = vertices[(i + 1) % n];
        const double xi = from.pos.x - x0;
        const double yi = from.pos.y - y0;
        const double xj = to.pos.x - x0;
        const double yj = to.pos.y - y0;
        const double k = xi * yj - yi * xj;
        crossSum.add(k);
        weightedX.add((xi + xj) * k);
        weightedY.add((yi + yj) * k);

        if (std::abs(from.bulge) > kStraightBulge)
            anyCurvedSide = true;
        if (const auto arc = sideArc(from, to)) {
            const double segment =
                0.5 * arc->radius * arc->radius * thetaMinusSine(std::abs(arc->sweep));
            segmentSum.add(from.bulge > 0.0 ? segment : -segment);
            perimeterSum.add(arc->length);
        } else {
            perimeterSum.add(std::hypot(from.pos.x - to.pos.x, from.pos.y - to.pos.y));
        }
    }

    const double s = crossSum.value();
    const double signedArea = 0.5 * s + segmentSum.value();
    is_ccw = signedArea > 0.0;
    area = std::isfinite(signedArea) ? std::abs(signedArea) : 0.0;
    const double p = perimeterSum.value();
    perimetro = std::isfinite(p) ? p : 0.0;

    double boxMinX = vertices.first().pos.x;
    double boxMaxX = boxMinX;
    double boxMinY = vertices.first().pos.y;
    double boxMaxY = boxMinY;
    for (const Vertex& v : vertices) {
        boxMinX = std::min(boxMinX, v.pos.x);
        boxMaxX = std::max(boxMaxX, v.pos.x);
        boxMinY = std::min(boxMinY, v.pos.y);
        boxMaxY = std::max(boxMaxY, v.pos.y);
    }
    minX = boxMinX;
    maxX = boxMaxX;
    minY = boxMinY;
    maxY = boxMaxY;

    std::optional<QPointF> anchor;
    if (anyCurvedSide) {
        const QList<QPointF> samples = sampledBulgeChainPoints(vertices, true);
        if (samples.size() >= 3)
            anchor = safeInteriorPoint(samples);
    }

    if (!anchor) {
        // Straight ring: work on the vertex list itself, with the centroid from the
        // sums above; crossings are collected only for scan lines actually needed.
        QPointF centroid;
        if (std::abs(3.0 * s) > kLinearTolerance) {
            centroid =
                QPointF(x0 + weightedX.value() / (3.0 * s), y0 + weightedY.value() / (3.0 * s));
        } else {
            double sumX = 0.0;
            double sumY = 0.0;
            for (const Vertex& v : vertices) {
                sumX += v.pos.x;
                sumY += v.pos.y;
            }
            centroid = QPointF(sumX / double(n), sumY / double(n));
        }

        bool inside = false;
        for (qsizetype i = 0, j = n - 1; i < n; j = i++) {
            const Vec3& pi = vertices[i].pos;
            const Vec3& pj = vertices[j].pos;
            if ((centroid.y() < pi.y) != (centroid.y() < pj.y) &&
                centroid.x() < (centroid.y() - pi.y) * (pj.x - pi.x) / (pj.y - pi.y) + pi.x)
                inside = !inside;
        }

        if (inside) {
            anchor = centroid;
        } else {
            const auto pointAt = [this](int i) {
                return QPointF(vertices[i].pos.x, vertices[i].pos.y);
            };
            const auto scanAt = [&](double y) {
                return widestSpanMidpoint(int(n), pointAt, y, centroid.x());
            };
            anchor = scanLineSearch(int(n), pointAt, boxMinY, boxMaxY, scanAt);
            if (!anchor)
                anchor = centroid;
        }
    }

    if (std::isfinite(anchor->x()) && std::isfinite(anchor->y()))
        centro = Vec3{anchor->x(), anchor->y(), 0.0};
    else
        centro = Vec3{};
}

} // namespace Velmo
