#include "cad/geometry/BulgeArc.h"

#include <algorithm>
#include <cmath>

namespace Velmo
{

ArcParams bulgeToArcParams(const Vec3& start, const Vec3& end, double bulge)
{
    ArcParams arc;
    const double dx = end.x - start.x;
    const double dy = end.y - start.y;
    const double chord = std::hypot(dx, dy);
    // A non-finite bulge (damaged input) is no arc: callers then take the side as straight.
    if (!std::isfinite(bulge) || !std::isfinite(chord) || std::abs(bulge) < 1e-10 || chord < 1e-10)
        return arc;
    const double halfSweep = 2.0 * std::atan(bulge);
    const double s = std::sin(halfSweep);
    if (std::abs(s) < 1e-15)
        return arc;

    const double radius = chord / (2.0 * std::abs(s));
    const double h = std::sqrt(std::abs(radius * radius - 0.25 * chord * chord));
    // The centre lies to the left of the chord for 0 < bulge <= 1 and bulge < -1,
    // to the right otherwise (minor arcs bend away from the centre).
    double side = 1.0;
    if (bulge > 1.0 || (bulge >= -1.0 && bulge < 0.0))
        side = -1.0;
    const double mx = 0.5 * (start.x + end.x);
    const double my = 0.5 * (start.y + end.y);

    arc.center.x = mx + h * side * (-dy) / chord;
    arc.center.y = my + h * side * dx / chord;
    arc.center.z = 0.5 * (start.z + end.z);
    arc.radius = radius;
    arc.startAngle = std::atan2(start.y - arc.center.y, start.x - arc.center.x);
    arc.endAngle = std::atan2(end.y - arc.center.y, end.x - arc.center.x);
    arc.sweep = 4.0 * std::atan(bulge);
    arc.ccw = bulge > 0.0;
    arc.length = radius * std::abs(arc.sweep);
    arc.valid = true;
    return arc;
}

} // namespace Velmo

namespace Velmo
{
namespace
{

constexpr double kTwoPi = 6.283185307179586;
// Largest distance between an arc and the chords that sample it (model units).
constexpr double kArcSampleSag = 0.01;
constexpr int kMinArcSteps = 8;
constexpr int kMaxArcSteps = 1024;
// A closed chain's last sample this close to its first one repeats it.
constexpr double kClosingTolerance = 1e-9;

// θ − sin θ for θ >= 0 without the cancellation of the direct form, which for the
// nearly straight arcs of a tiny bulge is rounding noise that the huge r² of such an
// arc would blow up.
double thetaMinusSine(double theta)
{
    if (theta < 1e-2) {
        const double t2 = theta * theta;
        return theta * t2 / 6.0 * (1.0 - t2 / 20.0 * (1.0 - t2 / 42.0 * (1.0 - t2 / 72.0)));
    }
    return theta - std::sin(theta);
}

// An arc whose numbers can be used to place points (finite centre and radius).
bool usableArc(const ArcParams& arc)
{
    return arc.valid && std::isfinite(arc.radius) && std::isfinite(arc.center.x) &&
           std::isfinite(arc.center.y) && std::isfinite(arc.startAngle);
}

} // namespace

BulgeSegmentSplit splitBulgeSegmentAtClosestPoint(const Vec3& a, const Vec3& b, double bulge,
                                                  const Vec3& p)
{
    BulgeSegmentSplit split;
    const ArcParams arc = bulgeToArcParams(a, b, bulge);
    if (!usableArc(arc))
        return split;
    const double sweep = arc.sweep;
    double t = 0.0;
    double first = 0.0;
    double second = sweep;
    bool onSpan = false;
    const double px = p.x - arc.center.x;
    const double py = p.y - arc.center.y;
    if (std::hypot(px, py) > 1e-12) {
        const double phi = std::atan2(py, px);
        double rho = sweep >= 0.0 ? std::fmod(phi - arc.startAngle, kTwoPi)
                                  : std::fmod(arc.startAngle - phi, kTwoPi);
        if (rho < 0.0)
            rho += kTwoPi;
        const double span = std::min(std::abs(sweep), kTwoPi);
        if (rho <= span + 1e-10) {
            t = std::clamp(rho / std::max(span, 1e-12), 0.0, 1.0);
            first = t * sweep;
            second = (1.0 - t) * sweep;
            onSpan = true;
        }
    }
    if (!onSpan) {
        const double toStart = std::hypot(p.x - a.x, p.y - a.y);
        const double toEnd = std::hypot(p.x - b.x, p.y - b.y);
        if (toEnd < toStart) {
            t = 1.0;
            first = sweep;
            second = 0.0;
        }
    }
    const double angle = arc.startAngle + first;
    split.point.x = arc.center.x + arc.radius * std::cos(angle);
    split.point.y = arc.center.y + arc.radius * std::sin(angle);
    split.point.z = a.z + t * (b.z - a.z);
    split.bulgeBefore = std::tan(first / 4.0);
    split.bulgeAfter = std::tan(second / 4.0);
    split.t = t;
    split.valid = true;
    return split;
}

double polygonSignedAreaWithArcs2D(const QList<Vertex>& ring)
{
    const qsizetype n = ring.size();
    if (n < 2)
        return 0.0;
    // Relative to the first vertex: UTM coordinates would otherwise make the products
    // large and their differences inexact.
    const double x0 = ring.first().pos.x;
    const double y0 = ring.first().pos.y;
    double cross = 0.0;
    double segments = 0.0;
    for (qsizetype i = 0; i < n; ++i) {
        const Vertex& from = ring.at(i);
        const Vertex& to = ring.at((i + 1) % n);
        cross += (from.pos.x - x0) * (to.pos.y - y0) - (to.pos.x - x0) * (from.pos.y - y0);
        const ArcParams arc = bulgeToArcParams(from.pos, to.pos, from.bulge);
        if (!arc.valid)
            continue;
        const double segment = 0.5 * arc.radius * arc.radius * thetaMinusSine(std::abs(arc.sweep));
        segments += from.bulge > 0.0 ? segment : -segment;
    }
    return cross / 2.0 + segments;
}

int bulgeArcSampleSteps(double radius, double sweep)
{
    if (!(radius > kArcSampleSag))
        return kMinArcSteps;
    // The angle of the chord whose distance from the arc is the allowed sag.
    const double step = 2.0 * std::acos(1.0 - kArcSampleSag / radius);
    if (!(step > 1e-9))
        return kMinArcSteps;
    const double wanted = std::ceil(std::abs(sweep) / step);
    return int(std::clamp(wanted, double(kMinArcSteps), double(kMaxArcSteps)));
}

bool appendBulgeSegmentSamples(QList<QPointF>& out, const Vec3& a, const Vec3& b, double bulge)
{
    const ArcParams arc = bulgeToArcParams(a, b, bulge);
    if (!usableArc(arc)) {
        out.append(QPointF(b.x, b.y));
        return false;
    }
    const int steps = bulgeArcSampleSteps(arc.radius, arc.sweep);
    for (int l = 1; l <= steps; ++l) {
        const double angle = arc.startAngle + (double(l) / steps) * arc.sweep;
        out.append(QPointF(arc.center.x + arc.radius * std::cos(angle),
                           arc.center.y + arc.radius * std::sin(angle)));
    }
    return true;
}

QList<QPointF> sampledBulgeChainPoints(const QList<Vertex>& chain, bool closed)
{
    QList<QPointF> out;
    const qsizetype n = chain.size();
    if (n == 0)
        return out;
    out.reserve(6 * n);
    out.append(QPointF(chain.first().pos.x, chain.first().pos.y));
    const qsizetype segments = closed ? n : n - 1;
    for (qsizetype i = 0; i < segments; ++i) {
        const Vertex& from = chain.at(i);
        appendBulgeSegmentSamples(out, from.pos, chain.at((i + 1) % n).pos, from.bulge);
    }
    if (closed && out.size() > 1) {
        const QPointF closing = out.last() - out.first();
        if (std::hypot(closing.x(), closing.y()) <= kClosingTolerance)
            out.removeLast();
    }
    return out;
}

} // namespace Velmo
