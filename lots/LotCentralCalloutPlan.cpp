#include "model/LotCentralCallout.h"

#include "cad/geometry/BulgeArc.h"
#include "lots/CalloutLeaderRecord.h"
#include "lots/LotLabelFontFamily.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace Velmo
{

namespace
{

using Row = LotCentralCallout::Row;
using Style = LotCentralCallout::Style;

constexpr double kDegToRad = M_PI / 180.0;

// Rows as planned, with the stack measures.
struct MeasuredRows {
    QList<Row> rows;
    double tallest = 0.0; // F: largest height
    double stack = 0.0;   // S: sum of the row slots (1.3 × height)
    double widest = 0.0;  // W: widest outline
};

// The width of the row's outline at angle 0 (centeredTextPath's bounding width): at
// angle 0 that path is the cached outline scaled uniformly, so its width is the
// outline's width times the scale, without mapping the path.
double uprightWidth(const Row& row)
{
    const LotLabelFontScope scope(row.fontFamily.isEmpty() ? currentLotLabelFontFamily()
                                                           : row.fontFamily);
    const LotCentralCallout::CenteredTextOutline outline =
        LotCentralCallout::centeredTextOutline(row.text);
    if (outline.path.isEmpty())
        return 0.0;
    return row.height / std::max(outline.capHeight, 1.0) * outline.path.boundingRect().width();
}

MeasuredRows expandAndMeasure(const QList<Row>& input)
{
    MeasuredRows m;
    for (const Row& in : input) {
        if (!std::isfinite(in.height) || in.height <= 0.0 || in.text.trimmed().isEmpty())
            continue;
        const QStringList parts = in.text.split(QLatin1Char('\n'));
        for (const QString& part : parts) {
            Row row = in;
            row.text = part;
            row.position = QPointF();
            const double w = uprightWidth(row);
            m.tallest = std::max(m.tallest, row.height);
            m.stack += 1.3 * row.height;
            m.widest = std::max(m.widest, w);
            m.rows.append(row);
        }
    }
    return m;
}

// A rotation by an angle in degrees with a translation: local q -> origin + Rot·q.
struct Frame {
    QPointF origin;
    double c = 1.0;
    double s = 0.0;

    Frame(const QPointF& o, double angleDeg)
        : origin(o), c(std::cos(angleDeg * kDegToRad)), s(std::sin(angleDeg * kDegToRad))
    {
    }
    QPointF toDrawing(const QPointF& q) const
    {
        return origin + QPointF(c * q.x() - s * q.y(), s * q.x() + c * q.y());
    }
    QPointF toLocal(const QPointF& p) const
    {
        const QPointF d = p - origin;
        return QPointF(c * d.x() + s * d.y(), -s * d.x() + c * d.y());
    }
    // Rot(-angle)·v for a free vector.
    QPointF vectorToLocal(const QPointF& v) const
    {
        return QPointF(c * v.x() + s * v.y(), -s * v.x() + c * v.y());
    }
};

double distance(const QPointF& a, const QPointF& b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

struct NearestPoint {
    QPointF point;
    double distance = 0.0;
};

// Nearest point of the closed polyline; a later segment wins only when strictly nearer.
NearestPoint nearestOnRing(const QList<QPointF>& ring, const QPointF& p)
{
    if (ring.isEmpty())
        return {p, 0.0};
    NearestPoint best{ring.first(), std::numeric_limits<double>::infinity()};
    const qsizetype n = ring.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QPointF a = ring.at(i);
        const QPointF b = ring.at((i + 1) % n);
        const QPointF ab = b - a;
        const double len2 = ab.x() * ab.x() + ab.y() * ab.y();
        QPointF candidate = a;
        if (len2 > 1e-18) {
            const double t =
                std::clamp(((p.x() - a.x()) * ab.x() + (p.y() - a.y()) * ab.y()) / len2, 0.0, 1.0);
            candidate = a + ab * t;
        }
        const double d = distance(candidate, p);
        if (d < best.distance)
            best = {candidate, d};
    }
    return best;
}

double gapMultiple(double factor)
{
    return std::isfinite(factor) && factor > 0.0 ? std::clamp(factor, 0.2, 50.0) : 3.0;
}

double arrowSizeFor(double factor, double tallest)
{
    if (std::isfinite(factor) && factor > 0.0)
        return std::min(std::max(factor, 0.05), 10.0) * tallest;
    return 0.7 * tallest;
}

// Stacks the rows downwards from `top`, centred on x = `x`, in local coordinates.
void stackRows(QList<Row>& rows, const Frame& frame, double x, double top)
{
    double y = top;
    for (Row& row : rows) {
        y -= 0.65 * row.height;
        row.position = frame.toDrawing(QPointF(x, y));
        y -= 0.65 * row.height;
    }
}

// The farthest reach along v of the closed ring's sides within the stretch
// |(p - c)·u - mid| <= half of the axis u: every side is clipped to the stretch and its
// clipped ends are measured. 0 when no side reaches into the stretch.
double ringExtentAcross(const QList<QPointF>& q, const QPointF& c, const QPointF& u,
                        const QPointF& v, double mid, double half)
{
    const double lo = mid - half;
    const double hi = mid + half;
    double extent = -std::numeric_limits<double>::infinity();
    const qsizetype n = q.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QPointF d0 = q.at(i) - c;
        const QPointF d1 = q.at((i + 1) % n) - c;
        const double a0 = d0.x() * u.x() + d0.y() * u.y();
        const double a1 = d1.x() * u.x() + d1.y() * u.y();
        const double b0 = d0.x() * v.x() + d0.y() * v.y();
        const double b1 = d1.x() * v.x() + d1.y() * v.y();
        if (std::max(a0, a1) < lo || std::min(a0, a1) > hi)
            continue;
        if (a0 == a1) { // across the axis: both ends lie in the stretch
            extent = std::max({extent, b0, b1});
            continue;
        }
        // Parameters of the side where it enters and leaves the stretch.
        const double t0 = std::clamp((lo - a0) / (a1 - a0), 0.0, 1.0);
        const double t1 = std::clamp((hi - a0) / (a1 - a0), 0.0, 1.0);
        extent = std::max({extent, b0 + (b1 - b0) * t0, b0 + (b1 - b0) * t1});
    }
    return std::isfinite(extent) ? extent : 0.0;
}

struct BoxPlacement {
    QPointF centre;
    QPointF towardsLot; // n: from the box towards the lot
};

BoxPlacement placeBox(const QList<QPointF>& q, double gap, double bw, double bh, double tallest)
{
    const double count = double(q.size());
    QPointF c;
    for (const QPointF& p : q)
        c += p;
    c /= count;
    double sxx = 0.0, syy = 0.0, sxy = 0.0;
    for (const QPointF& p : q) {
        const QPointF d = p - c;
        sxx += d.x() * d.x();
        syy += d.y() * d.y();
        sxy += d.x() * d.y();
    }
    const double theta = std::atan2(2.0 * sxy, sxx - syy);
    const double tr = sxx + syy;
    const double disc = std::max(0.0, tr * tr / 4.0 - (sxx * syy - sxy * sxy));
    const double e1 = tr / 2.0 - std::sqrt(disc);
    const double e2 = tr / 2.0 + std::sqrt(disc);
    const bool elongated = (e1 > 1e-12 && std::sqrt(e2 / e1) >= 2.5) || (e1 <= 1e-12 && e2 > 1e-12);

    if (!elongated) {
        double xmax = -std::numeric_limits<double>::infinity();
        double ymax = -std::numeric_limits<double>::infinity();
        for (const QPointF& p : q) {
            xmax = std::max(xmax, p.x());
            ymax = std::max(ymax, p.y());
        }
        return {QPointF(xmax + gap + bw / 2.0, ymax + gap + bh / 2.0), QPointF(-1.0, 0.0)};
    }

    QPointF u(std::cos(theta / 2.0), std::sin(theta / 2.0));
    if (u.x() < -1e-9 || (std::abs(u.x()) <= 1e-9 && u.y() > 0.0))
        u = -u;
    const QPointF v(-u.y(), u.x());
    double amin = std::numeric_limits<double>::infinity();
    double amax = -std::numeric_limits<double>::infinity();
    for (const QPointF& p : q) {
        const QPointF d = p - c;
        const double a = d.x() * u.x() + d.y() * u.y();
        amin = std::min(amin, a);
        amax = std::max(amax, a);
    }
    const double mid = (amin + amax) / 2.0;
    const double halfBand = std::max(tallest, (amax - amin) / 4.0);
    double e = -std::numeric_limits<double>::infinity();
    for (const QPointF& p : q) {
        const QPointF d = p - c;
        const double a = d.x() * u.x() + d.y() * u.y();
        if (std::abs(a - mid) <= halfBand)
            e = std::max(e, d.x() * v.x() + d.y() * v.y());
    }
    if (!std::isfinite(e)) {
        // No vertex in the middle band (a plain rectangle): the boundary there is made of
        // sides that cross it, so its extent is measured on those sides, over the band and
        // over the whole stretch of the axis the box covers. Measured from the centre
        // line instead, the box would stand across a lot thicker than the gap.
        const double boxHalfAlong = (bw * std::abs(u.x()) + bh * std::abs(u.y())) / 2.0;
        e = ringExtentAcross(q, c, u, v, mid, std::max(halfBand, boxHalfAlong));
    }
    const double d = gap + e + (bw * std::abs(v.x()) + bh * std::abs(v.y())) / 2.0;
    return {c + mid * u + d * v, -v};
}

} // namespace

LotCentralCallout::Plan LotCentralCallout::make(const QList<QPointF>& ring, const QList<Row>& rows,
                                                double angle, const QPointF& offset,
                                                double gapFactor, double arrowFactor,
                                                const SegmentAnchor& anchor, Style style,
                                                bool nearestSide)
{
    Plan plan;
    plan.angle = angle;
    plan.style = style;
    if (ring.size() <= 2 || !std::isfinite(angle))
        return plan;
    MeasuredRows m = expandAndMeasure(rows);
    if (m.rows.isEmpty())
        return plan;

    const double F = m.tallest;
    const double S = m.stack;
    const double bw = std::max(2.0 * F, m.widest) + 1.4 * F;
    const double bh = S + 1.4 * F;
    const double gap = gapMultiple(gapFactor) * F;

    const Frame frame(ring.first(), angle);
    QList<QPointF> q;
    q.reserve(ring.size());
    for (const QPointF& p : ring)
        q.append(frame.toLocal(p));

    BoxPlacement placed = placeBox(q, gap, bw, bh, F);
    const QPointF C = placed.centre + frame.vectorToLocal(offset);
    QPointF n = placed.towardsLot;

    const QPointF L = C - QPointF(bw / 2.0, bh / 2.0);
    plan.box = {frame.toDrawing(L), frame.toDrawing(L + QPointF(bw, 0.0)),
                frame.toDrawing(L + QPointF(bw, bh)), frame.toDrawing(L + QPointF(0.0, bh))};
    plan.rows = m.rows;
    stackRows(plan.rows, frame, C.x(), C.y() + S / 2.0);

    // Where the leader leaves the box (start) and where it bends (elbow).
    QPointF start;
    QPointF elbow;
    if (style == Style::Leader) {
        const double yu = C.y() - S / 2.0 - 0.3 * F;
        const double hl = std::max(bw / 2.0 - 0.49 * F, F);
        const QPointF left(C.x() - hl, yu);
        const QPointF right(C.x() + hl, yu);
        if (nearestOnRing(q, left).distance < nearestOnRing(q, right).distance) {
            elbow = left;
            start = right;
        } else {
            elbow = right;
            start = left;
        }
    } else {
        if (nearestSide) {
            const std::array<QPointF, 4> mids = {QPointF(L.x(), C.y()), QPointF(L.x() + bw, C.y()),
                                                 QPointF(C.x(), L.y()), QPointF(C.x(), L.y() + bh)};
            const std::array<QPointF, 4> normals = {QPointF(-1, 0), QPointF(1, 0), QPointF(0, -1),
                                                    QPointF(0, 1)};
            double best = std::numeric_limits<double>::infinity();
            for (size_t i = 0; i < mids.size(); ++i) {
                const double d = nearestOnRing(q, mids[i]).distance;
                if (d < best) {
                    best = d;
                    n = normals[i];
                }
            }
        }
        if (std::abs(n.x()) >= std::abs(n.y())) {
            const double dir = n.x() > 0.0 ? 1.0 : -1.0;
            start = QPointF(dir > 0.0 ? L.x() + bw : L.x(), C.y());
            elbow = start + QPointF(dir * 0.6 * gap, 0.0);
        } else {
            const double dir = n.y() > 0.0 ? 1.0 : -1.0;
            start = QPointF(C.x(), dir > 0.0 ? L.y() + bh : L.y());
            elbow = start + QPointF(0.0, dir * 0.6 * gap);
        }
    }

    // The arrow lands on the boundary: on the anchor segment when one is given.
    QPointF tip = nearestOnRing(q, elbow).point;
    if (anchor.vertices != nullptr) {
        const QList<Vertex>& vs = *anchor.vertices;
        const qsizetype count = vs.size();
        if (anchor.segment >= 0 && anchor.segment < count && count != 1) {
            double s = 0.5;
            if (anchor.t && std::isfinite(*anchor.t)) {
                s = std::clamp(*anchor.t, 0.0, 1.0);
            } else {
                const Vertex& a = vs.at(anchor.segment);
                const double len = a.segmentLengthTo(vs.at((anchor.segment + 1) % count));
                if (anchor.clearance > 0.0 && len > 1e-9) {
                    const double r = anchor.clearance / len;
                    const double s0 = r < 0.45 ? 0.5 - r : 0.0;
                    const double s1 = r < 0.45 ? 0.5 + r : 1.0;
                    const auto p0 = segmentPointAt(vs, anchor.segment, s0);
                    const auto p1 = segmentPointAt(vs, anchor.segment, s1);
                    if (p0 && p1)
                        s = distance(frame.toLocal(*p1), elbow) <
                                    distance(frame.toLocal(*p0), elbow)
                                ? s1
                                : s0;
                }
            }
            if (const auto p = segmentPointAt(vs, anchor.segment, s))
                tip = frame.toLocal(*p);
        }
    }

    plan.leader = CalloutLeaderRecord::fromPoints(
        {frame.toDrawing(tip), frame.toDrawing(elbow), frame.toDrawing(start)},
        arrowSizeFor(arrowFactor, F));
    return plan;
}

LotCentralCallout::Plan LotCentralCallout::makeInline(const QPointF& center, const QList<Row>& rows,
                                                      double angle, Style style)
{
    Plan plan;
    plan.angle = angle;
    plan.style = style;
    if (!std::isfinite(angle) || !std::isfinite(center.x()) || !std::isfinite(center.y()))
        return plan;
    MeasuredRows m = expandAndMeasure(rows);
    if (m.rows.isEmpty())
        return plan;
    const double F = m.tallest;
    const double bw = std::max(2.0 * F, m.widest) + 1.4 * F;
    const double bh = m.stack + 1.4 * F;
    const Frame frame(center, angle);
    plan.box = {frame.toDrawing(QPointF(-bw / 2.0, -bh / 2.0)),
                frame.toDrawing(QPointF(bw / 2.0, -bh / 2.0)),
                frame.toDrawing(QPointF(bw / 2.0, bh / 2.0)),
                frame.toDrawing(QPointF(-bw / 2.0, bh / 2.0))};
    plan.rows = m.rows;
    stackRows(plan.rows, frame, 0.0, m.stack / 2.0);
    return plan;
}

QList<QPointF> LotCentralCallout::rerouteLeader(Plan& plan, const QPointF& anchor,
                                                const std::optional<QPointF>& elbow)
{
    if (plan.rows.isEmpty() || plan.box.size() != 4)
        return CalloutLeaderRecord::vertices(plan.leader);

    double tallest = 0.0;
    for (const Row& row : std::as_const(plan.rows))
        tallest = std::max(tallest, row.height);
    const double k = 0.7 * tallest;

    const Frame frame(plan.box.first(), plan.angle);
    QPolygonF local;
    for (const QPointF& p : std::as_const(plan.box))
        local.append(frame.toLocal(p));
    const QRectF r = local.boundingRect();
    const double x = r.x(), y = r.y(), w = r.width(), h = r.height();
    const QPointF ref = frame.toLocal(elbow ? *elbow : anchor);

    QList<QPointF> localPoints;
    if (plan.style == Style::Leader) {
        const QPointF left(x + 0.3 * k, y + 0.4 * k);
        const QPointF right(x + w - 0.3 * k, y + 0.4 * k);
        const bool leftNear = distance(left, ref) <= distance(right, ref);
        const QPointF nearEnd = leftNear ? left : right;
        const QPointF farEnd = leftNear ? right : left;
        if (elbow)
            localPoints.append(frame.toLocal(*elbow));
        localPoints << nearEnd << farEnd;
    } else {
        const double cy = std::clamp(ref.y(), y, y + h);
        const double cx = std::clamp(ref.x(), x, x + w);
        const std::array<QPointF, 4> candidates = {QPointF(x, cy), QPointF(x + w, cy),
                                                   QPointF(cx, y), QPointF(cx, y + h)};
        const std::array<QPointF, 4> normals = {QPointF(-1, 0), QPointF(1, 0), QPointF(0, -1),
                                                QPointF(0, 1)};
        size_t best = 0;
        double bestDistance = std::numeric_limits<double>::infinity();
        for (size_t i = 0; i < candidates.size(); ++i) {
            const double d = distance(candidates[i], ref);
            if (d < bestDistance) {
                bestDistance = d;
                best = i;
            }
        }
        const QPointF bend =
            elbow ? frame.toLocal(*elbow) : candidates[best] + normals[best] * std::max(k, 1e-6);
        localPoints << bend << candidates[best];
    }

    QList<QPointF> vertices{anchor};
    for (qsizetype i = 0; i < localPoints.size(); ++i) {
        // A given elbow is kept exactly as the editor placed it.
        if (i == 0 && elbow)
            vertices.append(*elbow);
        else
            vertices.append(frame.toDrawing(localPoints.at(i)));
    }
    const double arrowSize = plan.leader.value(QLatin1String("arrow_size")).toDouble(0.0);
    plan.leader = CalloutLeaderRecord::fromPoints(vertices, arrowSize);
    return vertices;
}

QList<QPointF> LotCentralCallout::sampleBoundary(const QList<Vertex>& vertices)
{
    QList<QPointF> out;
    const qsizetype n = vertices.size();
    for (qsizetype i = 0; i < n; ++i) {
        const Vertex& a = vertices.at(i);
        const Vertex& b = vertices.at((i + 1) % n);
        out.append(QPointF(a.pos.x, a.pos.y));
        const double bulge = a.bulge;
        if (!(std::abs(bulge) >= kStraightBulge))
            continue;
        const double dx = b.pos.x - a.pos.x;
        const double dy = b.pos.y - a.pos.y;
        const double chord = std::hypot(dx, dy);
        const double sweep = 4.0 * std::atan(bulge);
        const double half = std::sin(sweep / 2.0);
        if (chord < 1e-10 || std::abs(half) < 1e-15)
            continue;
        const double radius = std::abs(chord / (2.0 * half));
        const double side = (bulge > 0.0 ? 1.0 : -1.0) * (std::abs(bulge) > 1.0 ? -1.0 : 1.0);
        const double offset = std::sqrt(std::abs(radius * radius - chord * chord / 4.0)) * side;
        const QPointF centre(a.pos.x + dx / 2.0 - dy / chord * offset,
                             a.pos.y + dy / 2.0 + dx / chord * offset);
        const double a0 = std::atan2(a.pos.y - centre.y(), a.pos.x - centre.x());
        const int steps = std::max(8, int(std::ceil(std::abs(sweep) / (M_PI / 2.0) * 32.0)));
        for (int j = 1; j < steps; ++j) {
            const double ang = a0 + j * sweep / steps;
            out.append(centre + radius * QPointF(std::cos(ang), std::sin(ang)));
        }
    }
    return out;
}

std::optional<QPointF> LotCentralCallout::segmentPointAt(const QList<Vertex>& vertices, int segment,
                                                         double t)
{
    const qsizetype n = vertices.size();
    if (segment < 0 || segment >= n || n < 2)
        return std::nullopt;
    const Vertex& a = vertices.at(segment);
    const Vertex& b = vertices.at((segment + 1) % n);
    const double s = std::clamp(t, 0.0, 1.0);
    const ArcParams arc = bulgeToArcParams(a.pos, b.pos, a.bulge);
    if (arc.valid) {
        const double ang = arc.startAngle + s * arc.sweep;
        return QPointF(arc.center.x + arc.radius * std::cos(ang),
                       arc.center.y + arc.radius * std::sin(ang));
    }
    return QPointF(a.pos.x + (b.pos.x - a.pos.x) * s, a.pos.y + (b.pos.y - a.pos.y) * s);
}

QPointF LotCentralCallout::nearestBoundaryPoint(const QList<QPointF>& ring, const QPointF& point)
{
    return nearestOnRing(ring, point).point;
}

} // namespace Velmo
