#include "lots/lotizacion/engine/LotizacionFinishing.h"

#include "cad/geometry/PolygonClipper.h"
#include "lots/lotizacion/LotizacionAportes.h"
#include "lots/lotizacion/LotizacionGeometry.h"
#include "lots/lotizacion/engine/LotizacionChamfers.h"
#include "lots/lotizacion/engine/LotizacionLotServices.h"
#include "lots/lotizacion/engine/LotizacionPaths.h"
#include "lots/lotizacion/engine/LotizacionRingCuts.h"

#include <QHash>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace Velmo::lotengine
{

namespace
{

// Fits the session's chamfer arcs onto the piece's ring and, when sides became arcs,
// measures the piece with them.
void fitChamferArcs(LotizacionLotPreview& piece, const QList<LotizacionArc>& arcs)
{
    if (arcs.isEmpty())
        return;
    fitOchavoArcs(piece.ring, piece.bulges, arcs, true, 0.0);
    if (!piece.bulges.isEmpty())
        updateLotMetricsWithArcs(piece);
}

// The path's area as simple rings (holes cut open) of at least `minArea` m², largest first.
QList<QList<Vec3>> simpleRingsOf(const QPainterPath& path, double minArea)
{
    return ringsFromPath(PolygonClipper::pathOfRings(splitHoles(PolygonClipper::ringsOfPath(path))),
                         minArea);
}

// Signed plan distance of p from the line through a and b (left positive); 0 for a − b of
// 1e-9 m or less.
double sideOfLine(const Vec3& a, const Vec3& b, const Vec3& p)
{
    const double len = std::hypot(b.x - a.x, b.y - a.y);
    if (len <= 1e-9)
        return 0.0;
    return ((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x)) / len;
}

// True when the segments cross each other with every end point more than 1 cm off the
// other segment's line.
bool crossesClearly(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d)
{
    const auto apart = [](double s, double t) {
        return (s > 0.01 && t < -0.01) || (s < -0.01 && t > 0.01);
    };
    return apart(sideOfLine(a, b, c), sideOfLine(a, b, d)) &&
           apart(sideOfLine(c, d, a), sideOfLine(c, d, b));
}

// A piece whose vertices all lie in its block may still leave it across a notch of a
// concave block: the block's outline then runs through the piece, crossing its sides or
// turning at a vertex well inside it.
bool outlineEntersPiece(const QList<Vec3>& blockRing, const QList<Vec3>& pieceRing)
{
    const qsizetype n = blockRing.size();
    const qsizetype m = pieceRing.size();
    for (qsizetype i = 0; i < n; ++i) {
        const Vec3& v = blockRing[i];
        if (pointInRing(v, pieceRing)) {
            bool onOutline = false;
            for (qsizetype k = 0; k < m && !onOutline; ++k)
                onOutline =
                    distancePointToSegmentLocal(v, pieceRing[k], pieceRing[(k + 1) % m]) <= 0.01;
            if (!onOutline)
                return true;
        }
        for (qsizetype k = 0; k < m; ++k) {
            if (crossesClearly(v, blockRing[(i + 1) % n], pieceRing[k], pieceRing[(k + 1) % m]))
                return true;
        }
    }
    return false;
}

// Clips one lot or remnant to its block's normalised ring when it leaves it by more than
// 1 cm; the largest part inside is kept.
void clipPieceToBlock(LotizacionLotPreview& piece, const QList<Vec3>& blockRing,
                      const QList<LotizacionArc>& arcs)
{
    if (piece.ring.size() < 3)
        return;
    const auto nearOutline = [](const Vec3& p, const QList<Vec3>& ring) {
        const qsizetype n = ring.size();
        for (qsizetype i = 0; i < n; ++i) {
            if (distancePointToSegmentLocal(p, ring[i], ring[(i + 1) % n]) <= 0.01)
                return true;
        }
        return false;
    };
    const bool verticesInside =
        std::all_of(piece.ring.cbegin(), piece.ring.cend(), [&](const Vec3& p) {
            return pointInRing(p, blockRing) || nearOutline(p, blockRing);
        });
    if (verticesInside && !outlineEntersPiece(blockRing, lotizacionNormalizeRing(piece.ring)))
        return;
    const LocalPathFrame frame(blockRing);
    const QList<QList<Vec3>> parts =
        ringsFromPath(robustIntersected(pathFromRing(piece.ring), pathFromRing(blockRing)));
    if (parts.isEmpty())
        return;
    piece.ring = parts.first();
    piece.bulges.clear();
    removeDegenerateSpikes(piece.ring);
    piece.area = std::abs(lotizacionPolygonArea(piece.ring));
    piece.perimeter = lotizacionPolygonPerimeter(piece.ring);
    fitChamferArcs(piece, arcs);
}

// Where a road fronts a piece of released land: the fronting edge's start (path frame)
// and its unit normal pointing into the piece.
struct RoadFront {
    int road = -1;
    QPointF point;
    QPointF inwardNormal;
};

// Length (m) along which the segment c–d lies on the segment a–b: parallel within 1e-4,
// both ends within 1 mm of a–b's line, overlaps of 1 mm or less ignored.
double collinearOverlap(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d)
{
    const double ex = b.x - a.x;
    const double ey = b.y - a.y;
    const double fx = d.x - c.x;
    const double fy = d.y - c.y;
    const double l1 = std::hypot(ex, ey);
    const double l2 = std::hypot(fx, fy);
    if (l1 <= 1e-9 || l2 <= 1e-9)
        return 0.0;
    const double ux = ex / l1;
    const double uy = ey / l1;
    if (std::abs(ux * (fy / l2) - uy * (fx / l2)) > 1e-4)
        return 0.0;
    const auto offLine = [&](const Vec3& p) {
        return std::abs((p.x - a.x) * uy - (p.y - a.y) * ux);
    };
    if (offLine(c) > 1e-3 || offLine(d) > 1e-3)
        return 0.0;
    const double tc = (c.x - a.x) * ux + (c.y - a.y) * uy;
    const double td = (d.x - a.x) * ux + (d.y - a.y) * uy;
    const double overlap = std::min(l1, std::max(tc, td)) - std::max(0.0, std::min(tc, td));
    return overlap > 1e-3 ? overlap : 0.0;
}

// The road whose outline runs longest along the edge a–b (strictly more than 0, the first
// on ties); −1 when none touches it.
int frontingRoad(const Vec3& a, const Vec3& b, const QList<QList<Vec3>>& roadRings)
{
    int best = -1;
    double bestShared = 0.0;
    for (qsizetype r = 0; r < roadRings.size(); ++r) {
        const QList<Vec3>& poly = roadRings[r];
        const qsizetype m = poly.size();
        double shared = 0.0;
        for (qsizetype k = 1; k <= m && m >= 2; ++k)
            shared += collinearOverlap(a, b, poly[k - 1], poly[k % m]);
        if (shared > bestShared) {
            bestShared = shared;
            best = static_cast<int>(r);
        }
    }
    return best;
}

// The rectangle grown by 1 m, clipped to the half-plane where a point lies no deeper
// behind f's edge than behind g's (Sutherland–Hodgman against one line).
QPolygonF nearerToFrontHalfPlane(const QRectF& bounds, const RoadFront& f, const RoadFront& g)
{
    const QRectF r = bounds.adjusted(-1.0, -1.0, 1.0, 1.0);
    const QPolygonF box({QPointF(r.left(), r.top()), QPointF(r.right(), r.top()),
                         QPointF(r.right(), r.bottom()), QPointF(r.left(), r.bottom())});
    const auto h = [&](const QPointF& p) {
        const QPointF pf = p - f.point;
        const QPointF pg = p - g.point;
        return (pf.x() * f.inwardNormal.x() + pf.y() * f.inwardNormal.y()) -
               (pg.x() * g.inwardNormal.x() + pg.y() * g.inwardNormal.y());
    };
    QPolygonF out;
    const qsizetype n = box.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QPointF& cur = box[i];
        const QPointF& nxt = box[(i + 1) % n];
        const double hc = h(cur);
        const double hn = h(nxt);
        if (hc <= 0.0)
            out.append(cur);
        if ((hc <= 0.0) != (hn <= 0.0)) {
            const double t = hc / (hc - hn);
            out.append(cur + t * (nxt - cur));
        }
    }
    return out;
}

} // namespace

int applyGreenAreas(LotizacionSession& session)
{
    const LotizacionAutoLayout& layout = session.auto_layout;
    if (layout.dividir_manzana)
        return 0;
    double a0 = layout.lot_rule.frente_ideal * layout.lot_rule.fondo_ideal;
    if (!(a0 >= 1.0))
        a0 = 1.0;
    const QString greenUso =
        layout.aportes.activos ? QStringLiteral("Área verde") : lotizacionGreenAreaUso();

    // Blocks that are free to become a park and received no lot of useful size.
    QSet<QString> greenBlocks;
    for (LotizacionBlock& block : session.blocks) {
        if (!block.aporte_pieces.isEmpty() || !block.lotizable || !(block.area >= 0.5 * a0) ||
            block.custom_rule || block.rigid_block_index >= 0 || block.uso_entry_index >= 0 ||
            (block.has_rule && block.rule.mode == LotizacionLotMode::LoteUnico) ||
            !block.uso.trimmed().isEmpty())
            continue;
        double usefulArea = 0.0;
        for (const LotizacionLotPreview& lot : session.lots) {
            if (lot.block_id == block.id && lot.area >= 0.9 * a0 && lot.area <= 2.2 * a0)
                usefulArea += lot.area;
        }
        if (usefulArea > 0.0)
            continue;
        greenBlocks.insert(block.id);
        block.lot_cache_key.clear();
    }

    // Large remnants of other blocks become parks too (collected last first).
    QList<LotizacionLotPreview> promoted;
    for (qsizetype i = session.remainders.size() - 1; i >= 0; --i) {
        const LotizacionLotPreview& rem = session.remainders[i];
        if (greenBlocks.contains(rem.block_id) || !(rem.area >= 0.3 * a0))
            continue;
        promoted.append(rem);
        session.remainders.removeAt(i);
    }
    if (greenBlocks.isEmpty() && promoted.isEmpty())
        return 0;

    const auto inGreenBlock = [&greenBlocks](const LotizacionLotPreview& piece) {
        return greenBlocks.contains(piece.block_id);
    };
    session.lots.removeIf(inGreenBlock);
    session.remainders.removeIf(inGreenBlock);

    int n = 0;
    for (const LotizacionBlock& block : session.blocks) {
        if (!greenBlocks.contains(block.id))
            continue;
        ++n;
        LotizacionLotPreview green =
            makeLotPreview(QStringLiteral("%1_verde").arg(block.id), QStringLiteral("AV-%1").arg(n),
                           block, lotizacionNormalizeRing(block.ring), greenUso, QString());
        removeDegenerateSpikes(green.ring);
        green.perimeter = lotizacionPolygonPerimeter(green.ring);
        fitChamferArcs(green, session.ochavo_arcs);
        session.lots.append(green);
    }
    for (LotizacionLotPreview& rem : promoted) {
        ++n;
        rem.id = QStringLiteral("%1_verde").arg(rem.id);
        rem.name = QStringLiteral("AV-%1").arg(n);
        rem.uso = greenUso;
        session.lots.append(rem);
    }
    return n;
}

void clipPiecesToBlocks(LotizacionSession& session)
{
    QHash<QString, qsizetype> blockById;
    for (qsizetype i = 0; i < session.blocks.size(); ++i)
        blockById.insert(session.blocks[i].id, i); // a later block with the same id wins
    QHash<QString, QList<Vec3>> normalisedRings;
    const auto clipAll = [&](QList<LotizacionLotPreview>& pieces) {
        for (LotizacionLotPreview& piece : pieces) {
            const auto it = blockById.constFind(piece.block_id);
            if (it == blockById.cend())
                continue;
            auto ring = normalisedRings.constFind(piece.block_id);
            if (ring == normalisedRings.cend())
                ring = normalisedRings.insert(
                    piece.block_id, lotizacionNormalizeRing(session.blocks[it.value()].ring));
            if (ring.value().size() < 3)
                continue;
            clipPieceToBlock(piece, ring.value(), session.ochavo_arcs);
        }
    };
    clipAll(session.lots);
    clipAll(session.remainders);

    // Pieces of one aporte are numbered 1, 2, … after their shared name.
    QHash<QString, int> aporteCounters;
    for (LotizacionLotPreview& lot : session.lots) {
        if (lot.aporte_id.isEmpty())
            continue;
        const int k = ++aporteCounters[lot.aporte_id];
        lot.name = QStringLiteral("%1-%2").arg(lot.name.section(QLatin1Char('-'), 0, 0),
                                               QString::number(k));
    }
}

void fitRoadsToEditedBlocks(QList<LotizacionRoadPreview>& roads,
                            const QList<std::pair<QList<Vec3>, QList<Vec3>>>& pairs)
{
    if (roads.isEmpty() || pairs.isEmpty())
        return;
    // The booleans run near the first point of the first ring given (survey coordinates
    // would leave too few digits on the clipping grid).
    QList<Vec3> frameRing;
    for (const auto& edit : pairs) {
        if (frameRing.isEmpty())
            frameRing = !edit.first.isEmpty() ? edit.first : edit.second;
    }
    for (const LotizacionRoadPreview& road : roads) {
        if (frameRing.isEmpty())
            frameRing = road.polygon;
    }
    const LocalPathFrame frame(frameRing);
    const QPointF origin = LocalPathFrame::origin();

    QList<QList<Vec3>> roadRings;
    QList<QPainterPath> roadPaths;
    roadRings.reserve(roads.size());
    roadPaths.reserve(roads.size());
    for (const LotizacionRoadPreview& road : roads) {
        roadRings.append(lotizacionNormalizeRing(road.polygon));
        roadPaths.append(pathFromRing(road.polygon));
    }
    QList<QPainterPath> growth(roads.size());
    QPainterPath taken;
    taken.setFillRule(Qt::WindingFill);

    for (const auto& [generated, edited] : pairs) {
        const QPainterPath pG = pathFromRing(generated);
        const QPainterPath pE = pathFromRing(edited);
        taken = robustUnited(taken, robustSubtracted(pE, pG));
        // The land the edited block gave up goes to the roads that front it, each taking
        // the part nearer to its own fronting edge.
        for (const QList<Vec3>& released : simpleRingsOf(robustSubtracted(pG, pE), 1e-6)) {
            const qsizetype n = released.size();
            const double s = lotizacionPolygonArea(released) >= 0.0 ? 1.0 : -1.0;
            QList<RoadFront> fronts;
            for (qsizetype i = 1; i <= n; ++i) {
                const Vec3& a = released[i - 1];
                const Vec3& b = released[i % n];
                const int road = frontingRoad(a, b, roadRings);
                if (road < 0)
                    continue;
                const double len = std::hypot(b.x - a.x, b.y - a.y);
                RoadFront f;
                f.road = road;
                f.point = QPointF(a.x - origin.x(), a.y - origin.y());
                if (len > 1e-12)
                    f.inwardNormal = QPointF(-s * (b.y - a.y) / len, s * (b.x - a.x) / len);
                fronts.append(f);
            }
            const QPainterPath pR = pathFromRing(released);
            for (const RoadFront& f : fronts) {
                QPainterPath region = pR;
                for (const RoadFront& g : fronts) {
                    if (g.road == f.road)
                        continue;
                    const QPolygonF half = nearerToFrontHalfPlane(region.boundingRect(), f, g);
                    if (half.size() < 3) {
                        region = QPainterPath();
                        break;
                    }
                    region = robustIntersected(region, PolygonClipper::pathOfRings({half}));
                }
                if (!region.isEmpty())
                    growth[f.road] = robustUnited(growth[f.road], region);
            }
        }
    }

    QList<LotizacionRoadPreview> rebuilt;
    rebuilt.reserve(roads.size());
    for (qsizetype r = 0; r < roads.size(); ++r) {
        const LotizacionRoadPreview& road = roads[r];
        if (growth[r].isEmpty() && robustIntersected(roadPaths[r], taken).isEmpty()) {
            rebuilt.append(road);
            continue;
        }
        const QPainterPath area = robustSubtracted(robustUnited(roadPaths[r], growth[r]), taken);
        for (const QList<Vec3>& ring : simpleRingsOf(area, 1e-6)) {
            LotizacionRoadPreview piece;
            piece.id = road.id;
            piece.name = road.name;
            piece.width = road.width;
            piece.owner_index = road.owner_index;
            piece.polygon = ring;
            rebuilt.append(piece);
        }
    }
    roads = rebuilt;
}

} // namespace Velmo::lotengine
