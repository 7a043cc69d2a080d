#include "lots/OrthogonalLeader.h"

#include "cad/text/CadTextFonts.h"
#include "dxf_export/entities/DxfMultileaderGeometry.h"
#include "lots/LeaderCollisions.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainterPathStroker>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Velmo
{

namespace
{

double length(const QPointF& p)
{
    return std::hypot(p.x(), p.y());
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

OrthogonalLeaderCandidate leadershapes::orthogonalLeaderGeometry(
    const QPointF& anchor, const QPointF& direction, double textHeight, double leaderLength,
    const QSizeF& textSize, double minTextWidth, double lateralOffset)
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
    return c;
}

double leadershapes::leaderStrokeWidth(double textHeight)
{
    return std::max(0.05, 0.18 * textHeight);
}

QPainterPath leadershapes::strokedLeaderPolyline(const QPolygonF& points, double textHeight)
{
    QPainterPath line;
    line.addPolygon(points);
    QPainterPathStroker stroker;
    stroker.setWidth(leaderStrokeWidth(textHeight));
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    return stroker.createStroke(line);
}

QPainterPath leadershapes::orthogonalLeaderShape(const ScreenLeaderCandidate& c, double textHeight)
{
    const double hh = c.textRect.height();
    QPainterPath box;
    box.addRect(c.textRect.adjusted(-hh / 2, -hh / 2, hh / 2, hh / 2));
    return strokedLeaderPolyline(QPolygonF{c.anchor, c.elbow, c.shelfEnd}, textHeight).united(box);
}

OrthogonalLeaderCandidate buildOrthogonalLeaderCandidate(const QPointF& anchor,
                                                         const QPointF& direction,
                                                         double textHeight, double leaderLength,
                                                         const QSizeF& textSize,
                                                         double minTextWidth, double lateralOffset)
{
    OrthogonalLeaderCandidate c = leadershapes::orthogonalLeaderGeometry(
        anchor, direction, textHeight, leaderLength, textSize, minTextWidth, lateralOffset);
    if (c.screen.valid)
        c.screen.shape = leadershapes::orthogonalLeaderShape(c.screen, textHeight);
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
        out << buildOrthogonalLeaderCandidate(anchor, directionA, textHeight, leaderLength,
                                              textSize, minTextWidth, offset);
        out << buildOrthogonalLeaderCandidate(anchor, directionB, textHeight, leaderLength,
                                              textSize, minTextWidth, offset);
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

QRectF leadershapes::directrixRenderedTextRect(const OrthogonalLeaderCandidate& candidate,
                                               bool elbowInside, const QPointF& doglegDirection,
                                               double textHeight, double leaderLength,
                                               qint64 textLength, const QSizeF& textSize)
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
                                    leaderLength, textLength, shelfSign, doglegDirection);
    if (!g.valid)
        return candidate.textRect;
    double w = std::max(double(textLength) * textHeight * 0.6, textSize.width());
    double left = g.textPoint.x();
    if (g.landingDirection.x() < 0) {
        left -= w;
        w *= 2;
    }
    return QRectF(left, g.textPoint.y() - textSize.height(), w,
                  0.2 * textHeight + textSize.height());
}

QRectF directrixRenderedTextRect(const OrthogonalLeaderCandidate& candidate, bool elbowInside,
                                 const QPointF& doglegDirection, double textHeight,
                                 double leaderLength, const QString& text)
{
    const QPointF leg = candidate.elbow - candidate.anchor;
    if (!(length(leg) > 1e-9) || !(textHeight > 1e-9))
        return candidate.textRect;
    return leadershapes::directrixRenderedTextRect(candidate, elbowInside, doglegDirection,
                                                   textHeight, leaderLength, text.size(),
                                                   directrixTextSize(textHeight, text));
}

QPointF leadershapes::chooseBestDoglegDirection(const QPointF& anchor, const QPointF& direction,
                                                double textHeight, double leaderLength,
                                                qint64 textLength, const QPainterPath& lotPath,
                                                const QList<QPointF>& lotPoints,
                                                DoglegQuestions& questions)
{
    const QPointF fallback(1.0, 0.0);
    const double dirLength = length(direction);
    if (!(textHeight > 1e-9) || !(leaderLength > 1e-9) || lotPath.isEmpty() || !(dirLength > 1e-9))
        return fallback;
    const QPointF u = direction / dirLength;
    const double w = std::max(textHeight, 0.6 * textHeight * double(textLength));

    // Cost of leaving the lot grows with the distance from its outline.
    const auto outsideCost = [&](const QPointF& p) {
        if (questions.lotContains(p))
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
        double left = g.textMiddlePoint.x();
        if (g.landingDirection.x() < 0)
            left -= w;
        const QRectF box(left, g.textMiddlePoint.y() - textHeight / 2, w, textHeight);

        const double outside =
            outsideCost(g.landingEnd) + outsideCost(g.doglegEnd) + outsideCost(box.center());
        double depth = 0.0;
        bool deep = false;
        if (lotPoints.size() >= 2 && questions.lotContains(box.center()) &&
            questions.lotContains(g.doglegEnd)) {
            depth = distanceToRing(box.center(), lotPoints);
            deep = std::isfinite(depth);
        }
        // Obstacles only add to the cost: a direction that cannot beat the best one
        // even without them is not tested against them.
        if (found && (deep ? outside - depth : outside) >= bestCost)
            continue;
        double cost = outside;
        cost += 100000.0 *
                questions.strokeHits({anchor, g.bendPoint, g.landingEnd, g.doglegEnd}, textHeight);
        cost += 100000.0 * questions.boxHits(box);
        if (deep)
            cost -= depth;
        if (!found || cost < bestCost) {
            found = true;
            bestCost = cost;
            best = g.landingDirection;
        }
    }
    return found ? best : fallback;
}

QPointF chooseBestDoglegDirectionForInward(const QPointF& anchor, const QPointF& direction,
                                           double textHeight, double leaderLength,
                                           qint64 textLength, const QPainterPath& lotPath,
                                           const QList<QPointF>& lotPoints,
                                           const QList<QPainterPath>& obstacles)
{
    leadershapes::PathDoglegQuestions paths(lotPath, obstacles);
    return leadershapes::chooseBestDoglegDirection(anchor, direction, textHeight, leaderLength,
                                                   textLength, lotPath, lotPoints, paths);
}

} // namespace Velmo
