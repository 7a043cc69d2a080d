#include "lots/lotizacion/engine/LotizacionLotServices.h"

#include "cad/geometry/BulgeArc.h"
#include "lots/lotizacion/LotizacionAportes.h"
#include "lots/lotizacion/LotizacionGeometry.h"
#include "lots/lotizacion/engine/LotizacionEngine.h"
#include "lots/lotizacion/engine/LotizacionPaths.h"

#include <QHash>
#include <QRectF>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Velmo::lotengine
{

namespace
{

double planLength(const Vec3& a, const Vec3& b)
{
    return std::hypot(b.x - a.x, b.y - a.y);
}

double distanceToSegment(const Vec3& p, const Vec3& a, const Vec3& b)
{
    return distancePointToSegmentLocal(p, a, b);
}

bool isSoloFrente(const LotizacionLotRule& rule)
{
    return rule.sizing_priority == LotizacionLotSizingPriority::SoloFrente;
}

// True when the sample point t (on a block edge) with probe p (moved outwards) faces a
// street: p lies in a road polygon, or outside the land next to a listed land edge.
bool streetSample(const Vec3& t, const Vec3& p, const QList<QList<Vec3>>& roads,
                  const QList<QRectF>& roadBoxes, const QList<Vec3>& base,
                  const QList<int>& baseFrontEdges)
{
    for (qsizetype r = 0; r < roads.size(); ++r) {
        if ((roadBoxes.isEmpty() || roadBoxes[r].contains(QPointF(p.x, p.y))) &&
            pointInRing(p, roads[r]))
            return true;
    }
    if (base.size() > 2 && pointInRing(p, base))
        return false;
    const qsizetype m = base.size();
    for (int k : baseFrontEdges) {
        if (k < 0 || k >= m)
            continue;
        if (distanceToSegment(t, base[k], base[(k + 1) % m]) < 1.0)
            return true;
    }
    return false;
}

QRectF boundsOf(const QList<Vec3>& ring)
{
    if (ring.isEmpty())
        return QRectF();
    double minX = ring[0].x, maxX = ring[0].x, minY = ring[0].y, maxY = ring[0].y;
    for (const Vec3& p : ring) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    // Closed on all sides: a point on the edge of the rectangle is inside.
    return QRectF(QPointF(minX, minY), QPointF(maxX, maxY)).adjusted(-1e-9, -1e-9, 1e-9, 1e-9);
}

} // namespace

LotizacionLotPreview makeLotPreview(const QString& id, const QString& name,
                                    const LotizacionBlock& block, QList<Vec3> ring,
                                    const QString& uso, const QString& servicio)
{
    LotizacionLotPreview lot;
    lot.id = id;
    lot.name = name;
    lot.block_id = block.id;
    lot.block_name = block.name;
    const QString u = uso.trimmed();
    lot.uso = u.isEmpty() ? block.uso : u;
    lot.servicio_equipamiento =
        servicio.isNull() ? block.servicio_equipamiento : servicio.trimmed();
    lot.ring = std::move(ring);
    lot.area = std::abs(lotizacionPolygonArea(lot.ring));
    lot.perimeter = lotizacionPolygonPerimeter(lot.ring);
    return lot;
}

LotShapeMetrics lotShapeMetrics(const QList<Vec3>& ring, const Basis& basis)
{
    LotShapeMetrics m;
    const QList<Vec3> r = lotizacionNormalizeRing(ring);
    const qsizetype n = r.size();
    if (n >= 3) {
        m.minAngleDeg = 180.0;
        for (qsizetype i = 0; i < n; ++i) {
            const Vec3& p = r[(i + n - 1) % n];
            const Vec3& c = r[i];
            const Vec3& q = r[(i + 1) % n];
            const double lp = planLength(c, p);
            const double lq = planLength(c, q);
            if (lp <= 1e-9 || lq <= 1e-9)
                continue;
            const double dot =
                (p.x - c.x) * (q.x - c.x) + (p.y - c.y) * (q.y - c.y) + (p.z - c.z) * (q.z - c.z);
            const double cosine = std::clamp(dot / (lp * lq), -1.0, 1.0);
            m.minAngleDeg = std::min(m.minAngleDeg, std::acos(cosine) * 180.0 / M_PI);
        }
    }
    m.frontSpan = projectedSpan(ring, basis, basis.frontAxis);
    m.depthSpan = projectedSpan(ring, basis, basis.depthAxis);
    double longest = 0.0;
    for (qsizetype i = 0; i < n; ++i)
        for (qsizetype j = i + 1; j < n; ++j)
            longest = std::max(longest, planLength(r[i], r[j]));
    const double width = polygonMinimumWidth(r);
    m.aspectRatio = width > 1e-9 ? longest / width : std::numeric_limits<double>::infinity();
    const double perimeter = lotizacionPolygonPerimeter(ring);
    m.compactness = perimeter > 1e-9 ? 4.0 * M_PI * std::abs(lotizacionPolygonArea(ring)) /
                                           (perimeter * perimeter)
                                     : 0.0;
    return m;
}

QString generatedLotRejectionReason(const QList<Vec3>& ring, const LotizacionLotRule& rule,
                                    const Basis& basis, double area, double front, double depth,
                                    const LotizacionEngineOptions& options)
{
    const double a = std::abs(lotizacionPolygonArea(ring));
    if (!(a >= std::max(std::max(options.minUsableAreaFraction, 0.0) * area, options.minPieceArea)))
        return QStringLiteral("area util baja");
    const LotShapeMetrics m = lotShapeMetrics(ring, basis);
    if (!isSoloFrente(rule)) {
        if (m.minAngleDeg < std::max(options.minInteriorAngleDeg, 0.0))
            return QStringLiteral("angulo interior agudo");
        if (m.aspectRatio > std::max(options.maxAspectRatio, 1.0))
            return QStringLiteral("relacion largo/ancho alta");
    }
    if (m.frontSpan < std::max(std::max(options.minUsableFrontFraction, 0.0) * front, 0.5))
        return QStringLiteral("frente util bajo");
    if (m.depthSpan < std::max(std::max(options.minUsableDepthFraction, 0.0) * depth, 0.5))
        return QStringLiteral("fondo util bajo");
    return QString();
}

QString qualityWarningForLotPreview(const LotizacionLotPreview& lot, const Basis& basis,
                                    const LotizacionLotRule& rule, double area, double front,
                                    double depth, const LotizacionEngineOptions& options)
{
    QStringList findings;
    const bool solo = isSoloFrente(rule);
    const LotShapeMetrics m = lotShapeMetrics(lot.ring, basis);
    if (!solo && area > 1e-9 &&
        std::abs(lot.area - area) / area > std::max(options.areaTolerance, 0.0))
        findings.append(QStringLiteral("area fuera de tolerancia"));
    if (m.frontSpan <
        std::max(std::max(options.minUsableFrontFraction, 0.0) * std::max(front, 0.1), 0.5))
        findings.append(QStringLiteral("frente util bajo"));
    if (m.depthSpan <
        std::max(std::max(options.minUsableDepthFraction, 0.0) * std::max(depth, 0.1), 0.5))
        findings.append(QStringLiteral("fondo util bajo"));
    if (!solo) {
        if (m.minAngleDeg < std::max(options.minInteriorAngleDeg, 0.0))
            findings.append(QStringLiteral("angulo interior agudo"));
        if (m.aspectRatio > std::max(options.maxAspectRatio, 1.0))
            findings.append(QStringLiteral("relacion largo/ancho alta"));
        if (m.compactness < std::max(options.minCompactness, 0.0))
            findings.append(QStringLiteral("compacidad baja"));
        if (front > 1e-9 && m.frontSpan < 0.75 * front)
            findings.append(QStringLiteral("frente real bajo"));
    }
    if (rule.frente_minimo > 0.0 && m.frontSpan < rule.frente_minimo - 1e-4)
        findings.append(QStringLiteral("frente menor al minimo exigible"));
    if (rule.area_minima > 0.0 &&
        std::max(lot.area, lot.area_before_chamfer) < rule.area_minima - 0.005)
        findings.append(QStringLiteral("area menor a la minima exigible"));
    return findings.join(QStringLiteral("; "));
}

double sharedBoundaryLength2D(const QList<Vec3>& a, const QList<Vec3>& b)
{
    const QList<Vec3> ra = lotizacionNormalizeRing(a);
    const QList<Vec3> rb = lotizacionNormalizeRing(b);
    if (ra.size() < 3 || rb.size() < 3)
        return 0.0;
    double sum = 0.0;
    for (qsizetype i = 0; i < ra.size(); ++i) {
        const Vec3& e0 = ra[i];
        const Vec3& e1 = ra[(i + 1) % ra.size()];
        const double le = planLength(e0, e1);
        if (le <= 1e-9)
            continue;
        const double ex = (e1.x - e0.x) / le;
        const double ey = (e1.y - e0.y) / le;
        for (qsizetype j = 0; j < rb.size(); ++j) {
            const Vec3& f0 = rb[j];
            const Vec3& f1 = rb[(j + 1) % rb.size()];
            const double lf = planLength(f0, f1);
            if (lf <= 1e-9)
                continue;
            const double fx = (f1.x - f0.x) / lf;
            const double fy = (f1.y - f0.y) / lf;
            if (std::abs(ex * fy - ey * fx) > 1e-4)
                continue;
            const auto off = [&](const Vec3& p) {
                return std::abs(ex * (p.y - e0.y) - ey * (p.x - e0.x));
            };
            if (off(f0) > 0.05 || off(f1) > 0.05)
                continue;
            const double s1 = (f0.x - e0.x) * ex + (f0.y - e0.y) * ey;
            const double s2 = (f1.x - e0.x) * ex + (f1.y - e0.y) * ey;
            const double overlap = std::min(std::max(s1, s2), le) - std::max(std::min(s1, s2), 0.0);
            if (overlap > 0.05)
                sum += overlap;
        }
    }
    return sum;
}

double edgeStreetFraction(const QList<Vec3>& ring, int k, const QList<LotizacionRoadPreview>& roads,
                          const QList<Vec3>& baseRing, const QList<int>& baseFrontEdges)
{
    const qsizetype n = ring.size();
    if (k < 0 || k >= n || n < 2)
        return 0.0;
    const Vec3& a = ring[k];
    const Vec3& b = ring[(k + 1) % n];
    const double len = planLength(a, b);
    if (!(len > 1e-9))
        return 0.0;
    const double s = lotizacionPolygonArea(ring) >= 0.0 ? 1.0 : -1.0;
    const double ox = s * 0.4 * (b.y - a.y) / len;
    const double oy = s * 0.4 * -(b.x - a.x) / len;
    const int samples = std::clamp(static_cast<int>(std::ceil(0.5 * len)), 3, 24);
    QList<QList<Vec3>> polygons;
    polygons.reserve(roads.size());
    for (const LotizacionRoadPreview& road : roads)
        polygons.append(road.polygon);
    const QList<Vec3> base = lotizacionNormalizeRing(baseRing);
    int hits = 0;
    for (int j = 0; j < samples; ++j) {
        const double f = (j + 0.5) / samples;
        const Vec3 t{a.x + f * (b.x - a.x), a.y + f * (b.y - a.y), 0.0};
        const Vec3 p{t.x + ox, t.y + oy, 0.0};
        if (streetSample(t, p, polygons, {}, base, baseFrontEdges))
            ++hits;
    }
    return static_cast<double>(hits) / samples;
}

QList<int> streetFrontEdgesForBlock(const QList<Vec3>& ring, const QList<Vec3>& baseRing,
                                    const QList<int>& baseFrontEdges)
{
    const QList<Vec3> r = lotizacionNormalizeRing(ring);
    const QList<Vec3> base = lotizacionNormalizeRing(baseRing);
    const qsizetype n = r.size();
    const qsizetype m = base.size();
    QList<int> out;
    if (n <= 2 || m <= 2 || baseFrontEdges.isEmpty())
        return out;
    for (qsizetype i = 0; i < n; ++i) {
        const Vec3& a = r[i];
        const Vec3& b = r[(i + 1) % n];
        const double len = planLength(a, b);
        if (len <= 1e-9)
            continue;
        const double ux = (b.x - a.x) / len;
        const double uy = (b.y - a.y) / len;
        double covered = 0.0;
        for (int j : baseFrontEdges) {
            if (j < 0 || j >= m)
                continue;
            const Vec3& p = base[j];
            const Vec3& q = base[(j + 1) % m];
            const double lb = planLength(p, q);
            if (lb <= 1e-9)
                continue;
            const double wx = (q.x - p.x) / lb;
            const double wy = (q.y - p.y) / lb;
            if (std::abs(wy * ux - wx * uy) > 1e-4)
                continue;
            if (std::abs(ux * (p.y - a.y) - uy * (p.x - a.x)) > 0.05 ||
                std::abs(ux * (q.y - a.y) - uy * (q.x - a.x)) > 0.05)
                continue;
            const double sp = (p.x - a.x) * ux + (p.y - a.y) * uy;
            const double sq = (q.x - a.x) * ux + (q.y - a.y) * uy;
            const double overlap =
                std::min(std::max(sp, sq), len) - std::max(std::min(sp, sq), 0.0);
            if (overlap > 0.05)
                covered += overlap;
        }
        if (covered >= std::max(0.5 * len, 0.05))
            out.append(static_cast<int>(i));
    }
    return out;
}

QList<int> normalizedBlockStreetFrontEdges(const LotizacionBlock& block)
{
    const qsizetype n = lotizacionNormalizeRing(block.ring).size();
    QList<int> out;
    if (n <= 2)
        return out;
    for (int k : block.street_front_edge_indices) {
        if (k >= 0 && k < n && !out.contains(k))
            out.append(k);
    }
    std::sort(out.begin(), out.end());
    return out;
}

int preferredStreetFrontEdgeIndex(const LotizacionBlock& block)
{
    const QList<Vec3> r = lotizacionNormalizeRing(block.ring);
    int best = -1;
    double bestLength = -1.0;
    for (int k : normalizedBlockStreetFrontEdges(block)) {
        const double len = planLength(r[k], r[(k + 1) % r.size()]);
        if (len > bestLength) {
            bestLength = len;
            best = k;
        }
    }
    return best;
}

int blockEdgeAlignedWith(const QList<Vec3>& ring, const Vec3& direction)
{
    const QList<Vec3> r = lotizacionNormalizeRing(ring);
    const qsizetype n = r.size();
    int best = -1;
    double bestLength = 0.0;
    for (qsizetype k = 0; k < n; ++k) {
        const Vec3& a = r[k];
        const Vec3& b = r[(k + 1) % n];
        const double len = planLength(a, b);
        if (!(len > 1e-9))
            continue;
        const double dot = ((b.x - a.x) * direction.x + (b.y - a.y) * direction.y) / len;
        if (std::abs(dot) >= 0.9 && (best < 0 || len > bestLength)) {
            best = static_cast<int>(k);
            bestLength = len;
        }
    }
    return best;
}

int edgeFacingRoadIndex(const LotizacionBlock& block, const QList<LotizacionRoadPreview>& roads)
{
    const QList<Vec3> r = lotizacionNormalizeRing(block.ring);
    const qsizetype n = r.size();
    if (n <= 2 || roads.isEmpty())
        return -1;
    QList<QList<Vec3>> polygons;
    for (const LotizacionRoadPreview& road : roads) {
        QList<Vec3> p = lotizacionNormalizeRing(road.polygon);
        if (p.size() >= 2)
            polygons.append(std::move(p));
    }
    int best = -1;
    double bestScore = std::numeric_limits<double>::max();
    for (qsizetype i = 0; i < n; ++i) {
        const Vec3& a = r[i];
        const Vec3& b = r[(i + 1) % n];
        const double len = planLength(a, b);
        if (len <= 1e-9)
            continue;
        double sum = 0.0;
        double nearest = std::numeric_limits<double>::infinity();
        int counted = 0;
        for (double f : {0.0, 0.25, 0.5, 0.75, 1.0}) {
            const Vec3 s{a.x + f * (b.x - a.x), a.y + f * (b.y - a.y), 0.0};
            double d = std::numeric_limits<double>::infinity();
            for (const QList<Vec3>& poly : polygons)
                for (qsizetype k = 0; k < poly.size(); ++k)
                    d = std::min(d, distanceToSegment(s, poly[k], poly[(k + 1) % poly.size()]));
            if (d <= std::numeric_limits<double>::max()) {
                sum += d;
                nearest = std::min(nearest, d);
                ++counted;
            }
        }
        if (counted == 0)
            continue;
        const double score = 0.7 * (sum / counted) + 0.3 * nearest - 0.0025 * std::min(len, 80.0);
        if (score < bestScore) {
            bestScore = score;
            best = static_cast<int>(i);
        }
    }
    return best;
}

void updateLotMetricsWithArcs(LotizacionLotPreview& lot)
{
    if (lot.ring.size() != lot.bulges.size()) {
        lot.area = std::abs(lotizacionPolygonArea(lot.ring));
        lot.perimeter = lotizacionPolygonPerimeter(lot.ring);
        return;
    }
    const qsizetype n = lot.ring.size();
    double cross = 0.0;
    double segments = 0.0;
    double perimeter = 0.0;
    const Vec3 p0 = n > 0 ? lot.ring[0] : Vec3{};
    for (qsizetype i = 0; i < n; ++i) {
        const Vec3& a = lot.ring[i];
        const Vec3& b = lot.ring[(i + 1) % n];
        const double bulge = lot.bulges[i];
        const double c = planLength(a, b);
        const double half = 2.0 * std::atan(bulge);
        if (std::abs(bulge) < 1e-10 || c < 1e-10 || std::abs(std::sin(half)) < 1e-15) {
            perimeter += c;
        } else {
            const double radius = c / (2.0 * std::sin(half));
            perimeter += std::abs(4.0 * std::atan(bulge) * radius);
        }
        cross += (a.x - p0.x) * (b.y - p0.y) - (b.x - p0.x) * (a.y - p0.y);
        if (std::abs(bulge) >= 1e-10) {
            const ArcParams arc = bulgeToArcParams(a, b, bulge);
            if (arc.valid) {
                const double theta = std::abs(arc.sweep);
                const double segment = arc.radius * arc.radius * (theta - std::sin(theta)) / 2.0;
                segments += bulge > 0.0 ? segment : -segment;
            }
        }
    }
    lot.area = n < 2 ? 0.0 : std::abs(cross / 2.0 + segments);
    lot.perimeter = perimeter;
}

QList<double> lotStreetFrontages(const LotizacionSession& session)
{
    QList<double> out(session.lots.size(), 0.0);
    const QList<Vec3> base = lotizacionNormalizeRing(session.base_ring);
    QList<QList<Vec3>> roads;
    QList<QRectF> boxes;
    for (const LotizacionRoadPreview& road : session.road_polygons) {
        roads.append(road.polygon);
        boxes.append(boundsOf(road.polygon));
    }
    QHash<QString, QList<Vec3>> blockRings;
    for (const LotizacionBlock& block : session.blocks)
        blockRings.insert(block.id, lotizacionNormalizeRing(block.ring));
    for (qsizetype l = 0; l < session.lots.size(); ++l) {
        const LotizacionLotPreview& lot = session.lots[l];
        if (!lot.aporte_id.isEmpty())
            continue;
        const QList<Vec3> ring = lotizacionNormalizeRing(lot.ring);
        const QList<Vec3> blockRing = blockRings.value(lot.block_id);
        const double s = lotizacionPolygonArea(ring) >= 0.0 ? 1.0 : -1.0;
        double frontage = 0.0;
        const qsizetype n = ring.size();
        for (qsizetype i = 0; i < n && n >= 3; ++i) {
            const Vec3& a = ring[i];
            const Vec3& b = ring[(i + 1) % n];
            const double len = planLength(a, b);
            if (len < 0.05)
                continue;
            const double ox = s * 0.4 * (b.y - a.y) / len;
            const double oy = s * 0.4 * -(b.x - a.x) / len;
            const auto probe = [&](double f) {
                return Vec3{a.x + f * (b.x - a.x) + ox, a.y + f * (b.y - a.y) + oy, 0.0};
            };
            if (blockRing.size() > 2 && pointInRing(probe(0.5), blockRing) &&
                pointInRing(probe(0.1), blockRing) && pointInRing(probe(0.9), blockRing))
                continue;
            const int samples = std::clamp(static_cast<int>(std::ceil(2.0 * len)), 2, 60);
            int hits = 0;
            for (int j = 0; j < samples; ++j) {
                const double f = (j + 0.5) / samples;
                const Vec3 t{a.x + f * (b.x - a.x), a.y + f * (b.y - a.y), 0.0};
                if (streetSample(t, probe(f), roads, boxes, base,
                                 session.street_front_base_edge_indices))
                    ++hits;
            }
            frontage += hits * len / samples;
        }
        out[l] = frontage;
    }
    return out;
}

} // namespace Velmo::lotengine

namespace Velmo
{

namespace
{

const LotizacionLotRule& effectiveRuleOf(const LotizacionSession& session,
                                         const LotizacionLotPreview& lot)
{
    const LotizacionLotRule* rule = &session.auto_layout.lot_rule;
    for (const LotizacionBlock& block : session.blocks) {
        if (block.id == lot.block_id && block.has_rule && block.custom_rule)
            rule = &block.rule;
    }
    return *rule;
}

double minimumFrontOf(const LotizacionLotRule& rule)
{
    return rule.frente_minimo > 1e-9 ? rule.frente_minimo : 0.75 * rule.frente_ideal;
}

} // namespace

QList<int> LotizacionEngine::lotsWithoutStreetAccess(const LotizacionSession& session)
{
    const QList<double> frontages = lotengine::lotStreetFrontages(session);
    QList<int> out;
    for (qsizetype i = 0; i < session.lots.size(); ++i) {
        const LotizacionLotPreview& lot = session.lots[i];
        if (!lot.aporte_id.isEmpty())
            continue;
        const double threshold = std::max(0.5 * minimumFrontOf(effectiveRuleOf(session, lot)), 1.0);
        if (threshold > frontages[i])
            out.append(static_cast<int>(i));
    }
    return out;
}

QList<int> LotizacionEngine::lotsWithShortFront(const LotizacionSession& session)
{
    const QList<double> frontages = lotengine::lotStreetFrontages(session);
    const QString green = lotizacionGreenAreaUso();
    QList<int> out;
    for (qsizetype i = 0; i < session.lots.size(); ++i) {
        const LotizacionLotPreview& lot = session.lots[i];
        if (!lot.aporte_id.isEmpty() || lot.uso == green || lot.uso == QStringLiteral("Área verde"))
            continue;
        const double minimum = minimumFrontOf(effectiveRuleOf(session, lot));
        const double threshold = std::max(0.5 * minimum, 1.0);
        if (frontages[i] >= threshold && frontages[i] < minimum - 0.05)
            out.append(static_cast<int>(i));
    }
    return out;
}

} // namespace Velmo
