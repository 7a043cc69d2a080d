// Test-only copy of the path-based directrix planner as it stood before the planner
// moved to exact shapes: every overlap is a QPainterPath boolean. The differential
// test plans the same lots with both and requires the same plans.

#include "lots/tests/ReferenceDirectrices.h"

#include "cad/text/CadTextFonts.h"
#include "dxf_export/entities/DxfMultileaderGeometry.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainterPathStroker>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Velmo::reference
{

namespace
{

double length(const QPointF& p)
{
    return std::hypot(p.x(), p.y());
}

QPainterPath strokedPolyline(const QPolygonF& points, double textHeight)
{
    QPainterPath line;
    line.addPolygon(points);
    QPainterPathStroker stroker;
    stroker.setWidth(std::max(0.05, 0.18 * textHeight));
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    return stroker.createStroke(line);
}

struct ProbeFont {
    QFont font;
    double capHeight = 1.0;
};

// Made once per process; only read afterwards, so paint and export threads share it.
const ProbeFont& probeFont()
{
    static const ProbeFont probe = [] {
        ProbeFont p;
        p.font = QFont(cadResolvedFontFamily(QStringLiteral("Arial"), false));
        p.font.setHintingPreference(QFont::PreferNoHinting);
        p.font.setPixelSize(1000);
        p.capHeight = std::max(1.0, QFontMetricsF(p.font).capHeight());
        return p;
    }();
    return probe;
}

double distanceToSegment(const QPointF& p, const QPointF& a, const QPointF& b)
{
    const QPointF ab = b - a;
    const double len2 = QPointF::dotProduct(ab, ab);
    if (std::sqrt(len2) < 1e-6)
        return length(p - a);
    const double t = std::clamp(QPointF::dotProduct(p - a, ab) / len2, 0.0, 1.0);
    return length(p - (a + ab * t));
}

// Distance to the closed ring; NaN when the ring has fewer than 2 points.
double distanceToRing(const QPointF& p, const QList<QPointF>& ring)
{
    if (ring.size() < 2)
        return std::numeric_limits<double>::quiet_NaN();
    double best = std::numeric_limits<double>::infinity();
    for (qsizetype i = 0; i < ring.size(); ++i)
        best = std::min(best, distanceToSegment(p, ring[i], ring[(i + 1) % ring.size()]));
    return best;
}

} // namespace

OrthogonalLeaderCandidate buildOrthogonalLeaderCandidate(const QPointF& anchor,
                                                         const QPointF& direction,
                                                         double textHeight, double leaderLength,
                                                         const QSizeF& textSize,
                                                         double minTextWidth, double lateralOffset)
{
    OrthogonalLeaderCandidate c;
    c.anchor = anchor;
    if (!(textHeight > 1e-9) || !(leaderLength > 1e-9))
        return c;

    const double leg = leaderLength * textHeight;
    double shelf = 1.25 * leg;
    QPointF lateral;
    const double dirLength = length(direction);
    if (dirLength > 1e-9) {
        const QPointF u = direction / dirLength;
        c.elbow = anchor + u * leg;
        if (std::abs(u.x()) > 1e-9)
            shelf = std::copysign(shelf, u.x());
        lateral = QPointF(-u.y(), u.x()) * lateralOffset;
    } else {
        c.elbow = QPointF(anchor.x(), anchor.y() - leg);
        lateral = QPointF(lateralOffset, 0.0);
    }
    c.shelfEnd = c.elbow + QPointF(shelf, 0.0) + lateral;

    const double w = std::max(textSize.width(), minTextWidth);
    const double hh = std::max(textSize.height(), textHeight);
    double left = c.shelfEnd.x();
    if (c.shelfEnd.x() >= c.elbow.x()) {
        c.alignment = 0x81;
    } else {
        c.alignment = 0x82;
        left -= w;
    }
    c.textRect = QRectF(left, c.shelfEnd.y() - hh / 2, w, hh);

    c.screen.anchor = c.anchor;
    c.screen.elbow = c.elbow;
    c.screen.shelfEnd = c.shelfEnd;
    c.screen.textRect = c.textRect;
    c.screen.valid = true;
    QPainterPath box;
    box.addRect(c.textRect.adjusted(-hh / 2, -hh / 2, hh / 2, hh / 2));
    c.screen.shape =
        strokedPolyline(QPolygonF{c.anchor, c.elbow, c.shelfEnd}, textHeight).united(box);
    return c;
}

QList<OrthogonalLeaderCandidate> buildOrthogonalLeaderCandidateLanes(
    const QPointF& anchor, const QPointF& directionA, const QPointF& directionB, double textHeight,
    double leaderLength, const QSizeF& textSize, double minTextWidth, int laneCount)
{
    QList<OrthogonalLeaderCandidate> out;
    if (!(textHeight > 1e-9) || laneCount < 1)
        return out;
    const double step = std::max(1e-6, std::max(1.45, 0.45 * leaderLength) * textHeight);
    out.reserve(2 * laneCount);
    for (int lane = 0; lane < laneCount; ++lane) {
        // 0, -s, +s, -2s, +2s, ...
        const int k = (lane + 1) / 2;
        const double offset = lane == 0 ? 0.0 : (lane % 2 == 1 ? -k * step : k * step);
        out << reference::buildOrthogonalLeaderCandidate(
            anchor, directionA, textHeight, leaderLength, textSize, minTextWidth, offset);
        out << reference::buildOrthogonalLeaderCandidate(
            anchor, directionB, textHeight, leaderLength, textSize, minTextWidth, offset);
    }
    return out;
}

QSizeF directrixTextSize(double textHeight, const QString& text)
{
    const ProbeFont& probe = probeFont();
    const QFontMetricsF metrics(probe.font);
    const double advance = metrics.horizontalAdvance(text.isEmpty() ? QStringLiteral("M") : text);
    return QSizeF((advance / probe.capHeight + 0.32) * textHeight, 1.2 * textHeight);
}

QRectF directrixRenderedTextRect(const OrthogonalLeaderCandidate& candidate, bool elbowInside,
                                 const QPointF& doglegDirection, double textHeight,
                                 double leaderLength, const QString& text)
{
    const QPointF leg = candidate.elbow - candidate.anchor;
    const double legLength = length(leg);
    if (!(legLength > 1e-9) || !(textHeight > 1e-9))
        return candidate.textRect;
    double shelfSign = 0.0;
    if (!elbowInside)
        shelfSign = candidate.shelfEnd.x() < candidate.elbow.x() ? -1.0 : 1.0;
    const DxfMultileaderGeometry g =
        buildDxfMultileaderGeometry(candidate.anchor, leg / legLength, candidate.anchor, textHeight,
                                    leaderLength, text.size(), shelfSign, doglegDirection);
    if (!g.valid)
        return candidate.textRect;
    const QSizeF ts = reference::directrixTextSize(textHeight, text);
    double w = std::max(double(text.size()) * textHeight * 0.6, ts.width());
    double left = g.textPoint.x();
    if (g.landingDirection.x() < 0) {
        left -= w;
        w *= 2;
    }
    return QRectF(left, g.textPoint.y() - ts.height(), w, 0.2 * textHeight + ts.height());
}

QPointF chooseBestDoglegDirectionForInward(const QPointF& anchor, const QPointF& direction,
                                           double textHeight, double leaderLength,
                                           qint64 textLength, const QPainterPath& lotPath,
                                           const QList<QPointF>& lotPoints,
                                           const QList<QPainterPath>& obstacles)
{
    const QPointF fallback(1.0, 0.0);
    const double dirLength = length(direction);
    if (!(textHeight > 1e-9) || !(leaderLength > 1e-9) || lotPath.isEmpty() || !(dirLength > 1e-9))
        return fallback;
    const QPointF u = direction / dirLength;
    const double w = std::max(textHeight, 0.6 * textHeight * double(textLength));

    // Cost of leaving the lot grows with the distance from its outline.
    const auto outsideCost = [&](const QPointF& p) {
        if (lotPath.contains(p))
            return 0.0;
        const double d = distanceToRing(p, lotPoints);
        return std::isfinite(d) ? 50.0 * d : 0.0;
    };

    bool found = false;
    double bestCost = std::numeric_limits<double>::infinity();
    QPointF best = fallback;
    for (int k = 0; k < 24; ++k) {
        const double angle = k * 2.0 * M_PI / 24.0;
        const QPointF d = k == 0 ? QPointF(1.0, 0.0) : QPointF(std::cos(angle), std::sin(angle));
        if (std::abs(QPointF::dotProduct(d, u)) > 0.92)
            continue;
        const DxfMultileaderGeometry g = buildDxfMultileaderGeometry(
            anchor, direction, anchor, textHeight, leaderLength, textLength, 0.0, d);
        if (!g.valid)
            continue;
        const QPainterPath stroke =
            strokedPolyline(QPolygonF{anchor, g.bendPoint, g.landingEnd, g.doglegEnd}, textHeight);
        double left = g.textMiddlePoint.x();
        if (g.landingDirection.x() < 0)
            left -= w;
        const QRectF box(left, g.textMiddlePoint.y() - textHeight / 2, w, textHeight);
        QPainterPath boxPath;
        boxPath.addRect(box);

        double cost =
            outsideCost(g.landingEnd) + outsideCost(g.doglegEnd) + outsideCost(box.center());
        cost += 100000.0 * countMeeting(obstacles, stroke, stroke.boundingRect());
        cost += 100000.0 * countMeeting(obstacles, boxPath, box);
        if (lotPoints.size() >= 2 && lotPath.contains(box.center()) &&
            lotPath.contains(g.doglegEnd)) {
            const double depth = distanceToRing(box.center(), lotPoints);
            if (std::isfinite(depth))
                cost -= depth;
        }
        if (!found || cost < bestCost) {
            found = true;
            bestCost = cost;
            best = g.landingDirection;
        }
    }
    return found ? best : fallback;
}

} // namespace Velmo::reference
