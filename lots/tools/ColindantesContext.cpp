#include "lots/tools/ColindantesDetector.h"
#include "lots/tools/ColindantesSupport.h"

#include <QPainterPath>
#include <QPainterPathStroker>

#include <algorithm>
#include <cmath>

namespace Velmo
{
namespace
{

constexpr double kPi = 3.141592653589793;

// The lot's ring as a closed path relative to `origin`, arcs cut into chords that stray
// at most m/8 from the arc. Empty for fewer than 3 vertices or an arc that would need
// more than a million pieces.
QPainterPath coveragePath(const Lot& lot, const QPointF& origin, double m)
{
    const QList<Vertex>& ring = lot.vertices;
    const int n = int(ring.size());
    if (n < 3)
        return {};
    QPainterPath path;
    path.moveTo(ring.at(0).pos.x - origin.x(), ring.at(0).pos.y - origin.y());
    for (int i = 0; i < n; ++i) {
        const Vertex& v = ring.at(i);
        const Vec3& a = v.pos;
        const Vec3& b = ring.at((i + 1) % n).pos;
        const QPointF end(b.x - origin.x(), b.y - origin.y());
        const double cx = b.x - a.x;
        const double cy = b.y - a.y;
        const double chord = std::hypot(cx, cy);
        const double theta = 4.0 * std::atan(v.bulge);
        if (std::abs(v.bulge) < 1e-10 || chord < 1e-10 || std::abs(std::sin(theta / 2.0)) < 1e-15) {
            path.lineTo(end);
            continue;
        }
        const double radius = std::abs(chord / (2.0 * std::sin(theta / 2.0)));
        const double h = std::sqrt(std::abs(radius * radius - chord * chord / 4.0));
        // Left of the chord for a positive bulge, right for a negative one; the other
        // way round for arcs larger than a half circle.
        double side = v.bulge > 0.0 ? 1.0 : -1.0;
        if (std::abs(v.bulge) > 1.0)
            side = -side;
        const double mx = (a.x + b.x) / 2.0;
        const double my = (a.y + b.y) / 2.0;
        const double centreX = mx + side * (-cy / chord) * h;
        const double centreY = my + side * (cx / chord) * h;
        const double step = 4.0 * std::asin(std::sqrt(std::min(m / (16.0 * radius), 1.0)));
        const double pieces = std::ceil(std::abs(theta) / step);
        if (!std::isfinite(pieces) || pieces > 1000000.0)
            return {};
        const int count = int(pieces);
        const double phi0 = std::atan2(a.y - centreY, a.x - centreX);
        for (int k = 1; k < count; ++k) {
            const double phi = phi0 + k * theta / count;
            path.lineTo(centreX + radius * std::cos(phi) - origin.x(),
                        centreY + radius * std::sin(phi) - origin.y());
        }
        path.lineTo(end);
    }
    path.closeSubpath();
    return path;
}

bool pointInLot(const QList<Vertex>& ring, double x, double y)
{
    bool inside = false;
    const int n = int(ring.size());
    for (int i = 0, j = n - 1; i < n; j = i++) {
        const Vec3& pi = ring.at(i).pos;
        const Vec3& pj = ring.at(j).pos;
        if ((pi.y > y) != (pj.y > y) && x < (pj.x - pi.x) * (y - pi.y) / (pj.y - pi.y) + pi.x)
            inside = !inside;
    }
    return inside;
}

double distanceToSegment(double px, double py, const Vec3& a, const Vec3& b, double* along)
{
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    double u = len2 > 0.0 ? ((px - a.x) * dx + (py - a.y) * dy) / len2 : 0.0;
    if (along)
        *along = u;
    u = std::clamp(u, 0.0, 1.0);
    return std::hypot(px - (a.x + u * dx), py - (a.y + u * dy));
}

bool nearlyEqual(double a, double b)
{
    return std::abs(a - b) <= 1e-9;
}

struct Match {
    QString name;
    double score = 0.0;
    double distance = 0.0;
};

} // namespace

QList<QString> ColindantesDetector::findContainingServidumbres(int lotIndex, const QList<Lot>& lots,
                                                               double tolerance,
                                                               const QList<int>& servidumbres)
{
    if (lotIndex < 0 || lotIndex >= int(lots.size()))
        return {};
    const Lot& lot = lots.at(lotIndex);
    if (!isEligible(lot) || lot.es_servidumbre)
        return {};
    const double m = std::max(0.01, 10.0 * effectiveTolerance(tolerance));
    if (lot.vertices.isEmpty())
        return {};
    const QPointF origin(lot.vertices.at(0).pos.x, lot.vertices.at(0).pos.y);

    QList<std::pair<double, QString>> records;
    for (const int e : servidumbres) {
        if (e == lotIndex || e < 0 || e >= int(lots.size()))
            continue;
        const Lot& easement = lots.at(e);
        if (!easement.es_servidumbre || !isEligible(easement))
            continue;
        if (lot.vertices.size() < 3 || easement.vertices.size() < 3)
            continue;
        const QPainterPath p = coveragePath(lot, origin, m);
        const QPainterPath s = coveragePath(easement, origin, m);
        if (p.isEmpty() || s.isEmpty())
            continue;
        if (!s.boundingRect().adjusted(-m, -m, m, m).contains(p.boundingRect()))
            continue;
        bool covers = p.subtracted(s).isEmpty();
        if (!covers) {
            QPainterPathStroker stroker;
            stroker.setWidth(2.0 * m);
            stroker.setJoinStyle(Qt::RoundJoin);
            stroker.setCapStyle(Qt::RoundCap);
            const QPainterPath grown = s.united(stroker.createStroke(s));
            covers = p.subtracted(grown).isEmpty();
        }
        if (!covers)
            continue;
        easement.ensureMetrics();
        QString name = easement.display_name.trimmed();
        if (name.isEmpty())
            name = easement.layer.trimmed();
        if (name.isEmpty())
            name = QStringLiteral("Servidumbre");
        records.append({easement.area, name});
    }
    std::sort(records.begin(), records.end(), [](const auto& x, const auto& y) {
        if (!nearlyEqual(x.first, y.first))
            return x.first < y.first;
        return x.second < y.second;
    });
    QList<QString> names;
    for (const auto& record : records) {
        if (!record.second.isEmpty() && !names.contains(record.second))
            names.append(record.second);
    }
    return names;
}

QList<QString> ColindantesDetector::findTextColindantes(const Vec3& a, const Vec3& b, int lotIndex,
                                                        const QList<Lot>& lots,
                                                        const ColindantesDetectionParams& params,
                                                        int edgeIndex)
{
    if (lotIndex < 0 || lotIndex >= int(lots.size()) || params.texts.isEmpty())
        return {};
    const Lot& lot = lots.at(lotIndex);
    const double abx = b.x - a.x;
    const double aby = b.y - a.y;
    const double abLength = std::hypot(abx, aby);
    if (!isEligible(lot) || lot.vertices.size() < 3 || abLength < 1e-10)
        return {};

    const QList<Vertex>& ring = lot.vertices;
    const int n = int(ring.size());
    const double theta = std::atan2(aby, abx) * 180.0 / kPi;
    const double midX = (a.x + b.x) / 2.0;
    const double midY = (a.y + b.y) / 2.0;
    const QPointF normal = edgeIndex >= 0 && edgeIndex < n
                               ? segmentOutwardNormalByWinding(ring, edgeIndex, QPointF(0, 0))
                               : QPointF(0, 0);
    const bool hasNormal = std::hypot(normal.x(), normal.y()) > 1e-9;
    const double tolerance = effectiveTolerance(params.tolerance);
    const double tp = std::max(0.001, tolerance);
    const QString ownName = lot.display_name.simplified();
    const QString ownId = lot.id_lote.simplified();

    QList<Match> matches;
    for (const ColindantesDetectionParams::TextCandidate& candidate : params.texts) {
        if (!candidate.visible)
            continue;
        QString text = candidate.text;
        text.replace(QStringLiteral("\\P"), QStringLiteral(" "));
        text.replace(QLatin1Char('\r'), QLatin1Char(' '));
        text.replace(QLatin1Char('\n'), QLatin1Char(' '));
        text.remove(QLatin1Char('{'));
        text.remove(QLatin1Char('}'));
        text = text.simplified();
        if (text.size() < 2)
            continue;
        if ((!ownName.isEmpty() && text.compare(ownName, Qt::CaseInsensitive) == 0) ||
            (!ownId.isEmpty() && text.compare(ownId, Qt::CaseInsensitive) == 0))
            continue;

        const double h =
            std::isfinite(candidate.height) && candidate.height > 1e-6 ? candidate.height : 1.0;
        const double k = 2.0 * h;
        const double maxDistance = params.textMaxDistance > 1e-6
                                       ? params.textMaxDistance
                                       : std::max({std::max(15.0 * tolerance, 0.05), 7.0 * h, 3.0});
        const double slack = std::max(0.25 * maxDistance, k) / abLength;
        double width = candidate.width;
        if (!(std::isfinite(width) && width > 1e-6)) {
            const double f = std::isfinite(candidate.widthFactor) && candidate.widthFactor > 0.1
                                 ? candidate.widthFactor
                                 : 1.0;
            width = std::max(double(text.size()) * h * 0.6 * f, h);
        }
        const QString alignment = candidate.alignment.trimmed().toLower();
        double shift = width / 2.0;
        if (alignment == QStringLiteral("center") || alignment == QStringLiteral("middle"))
            shift = 0.0;
        else if (alignment == QStringLiteral("right"))
            shift = -width / 2.0;
        const double r = candidate.rotationDeg * kPi / 180.0;
        const double samples[2][3] = {
            {candidate.pos.x + shift * std::cos(r), candidate.pos.y + shift * std::sin(r), 0.0},
            {candidate.pos.x, candidate.pos.y, k},
        };

        bool found = false;
        double bestValue = 0.0;
        double bestD = 0.0;
        double bestU = 0.0;
        for (const auto& sample : samples) {
            const double px = sample[0];
            const double py = sample[1];
            if (pointInLot(ring, px, py))
                continue;
            bool onSide = false;
            for (int i = 0; i < n && !onSide; ++i)
                onSide = distanceToSegment(px, py, ring.at(i).pos, ring.at((i + 1) % n).pos,
                                           nullptr) <= tp;
            if (onSide)
                continue;
            if (hasNormal && (px - midX) * normal.x() + (py - midY) * normal.y() <= tp)
                continue;
            double u = 0.0;
            const double d = distanceToSegment(px, py, a, b, &u);
            if (u < -slack || u > 1.0 + slack || d > maxDistance)
                continue;
            const double value = sample[2] + d;
            if (!found || value < bestValue) {
                found = true;
                bestValue = value;
                bestD = d;
                bestU = u;
            }
        }
        if (!found)
            continue;
        double delta = std::fmod(std::abs(candidate.rotationDeg - theta), 180.0);
        if (delta > 90.0)
            delta = 180.0 - delta;
        const double anglePenalty = delta > 35.0 ? 0.35 * h : 0.0;
        const double spanPenalty = bestU < 0.0 || bestU > 1.0 ? 0.15 * h : 0.0;
        matches.append({text, bestValue + anglePenalty + spanPenalty, bestD});
    }
    if (matches.isEmpty())
        return {};
    std::sort(matches.begin(), matches.end(), [](const Match& x, const Match& y) {
        if (!nearlyEqual(x.score, y.score))
            return x.score < y.score;
        if (!nearlyEqual(x.distance, y.distance))
            return x.distance < y.distance;
        return x.name < y.name;
    });
    return {matches.first().name};
}

} // namespace Velmo
