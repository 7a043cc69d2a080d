// The last stage of a regeneration pass: every block receives its lots and remnants.
// What is decided here is which layout runs for which block and with which rule, what
// is kept from the previous pass, and how ids, names and remnants come out; the lot
// geometry comes from the generators.

#include "lots/lotizacion/LotizacionGeometry.h"
#include "lots/lotizacion/engine/LotizacionBlockLotCache.h"
#include "lots/lotizacion/engine/LotizacionBlockLots.h"
#include "lots/lotizacion/engine/LotizacionBlockQueries.h"
#include "lots/lotizacion/engine/LotizacionCurvedFront.h"
#include "lots/lotizacion/engine/LotizacionEngine.h"
#include "lots/lotizacion/engine/LotizacionFrontCells.h"
#include "lots/lotizacion/engine/LotizacionLotServices.h"
#include "lots/lotizacion/engine/LotizacionNumbering.h"
#include "lots/lotizacion/engine/LotizacionNumberingStarts.h"
#include "lots/lotizacion/engine/LotizacionPassClosures.h"
#include "lots/lotizacion/engine/LotizacionPassGuards.h"
#include "lots/lotizacion/engine/LotizacionPaths.h"
#include "lots/lotizacion/engine/LotizacionRegeneratePass.h"
#include "lots/lotizacion/engine/LotizacionRingCuts.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

namespace Velmo::lotengine
{

namespace
{

using Ring = QList<Vec3>;

double absoluteArea(const Ring& ring)
{
    return std::abs(lotizacionPolygonArea(ring));
}

QString provisionalId(const QString& blockId, qsizetype k)
{
    return QStringLiteral("%1_lot_tmp_%2").arg(blockId).arg(k + 1);
}

QString remnantId(const LotizacionSession& session, const QString& blockId)
{
    return QStringLiteral("%1_rem_%2").arg(blockId).arg(session.remainders.size() + 1);
}

// True when both normalised rings have the same points within 1e-9 m in x and in y.
bool sameRing(const Ring& a, const Ring& b)
{
    const Ring ra = lotizacionNormalizeRing(a);
    const Ring rb = lotizacionNormalizeRing(b);
    if (ra.size() != rb.size())
        return false;
    for (qsizetype k = 0; k < ra.size(); ++k)
        if (!(std::abs(ra[k].x - rb[k].x) <= 1e-9 && std::abs(ra[k].y - rb[k].y) <= 1e-9))
            return false;
    return true;
}

bool hasLotGuideOrAngle(const LotizacionBlock& block)
{
    return std::isfinite(block.lot_line_angle_deg) || block.lot_guide.size() == 2;
}

QPainterPath unionOfRings(const QList<Ring>& rings)
{
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    for (const Ring& r : rings)
        path.addPath(pathFromRing(r));
    path.setFillRule(Qt::WindingFill);
    return path;
}

// The union of the two rings when it is one ring; empty otherwise.
Ring singleUnion(const Ring& a, const Ring& b)
{
    const QList<Ring> u = ringsFromPath(robustUnited(pathFromRing(a), pathFromRing(b)), 0.01);
    return u.size() == 1 ? u.first() : Ring{};
}

// Among the candidates that join the piece into one ring, the one whose union is the
// smallest and below `bound` m² (the first on ties): its index, and the union in
// `joined`; −1 when none qualifies.
template <typename RingOf>
qsizetype smallestJoin(const Ring& piece, qsizetype count, RingOf ringOf, double bound,
                       Ring* joined)
{
    double best = bound;
    qsizetype bestIndex = -1;
    for (qsizetype k = 0; k < count; ++k) {
        const Ring u = singleUnion(piece, ringOf(k));
        if (u.isEmpty())
            continue;
        const double a = absoluteArea(u);
        if (a < best) {
            best = a;
            bestIndex = k;
            *joined = u;
        }
    }
    return bestIndex;
}

// Everything one block's lot step reads from the pass.
struct StageContext {
    RegeneratePass& pass;
    LotizacionSession& session;
    const LotizacionEngineOptions& options;
    const QList<LotizacionRoadPreview>& streetRoads;
    const QList<LotizacionRoadPreview>& curvedRoads;
    Ring baseRing; // normalised land ring
};

// The block's ring edges lying at least half on a street, for head lots; known only for
// a rule with head lots in automatic mode.
void fillStreetEdgeSegments(const StageContext& c, LotizacionBlock& block,
                            const LotizacionLotRule& rule)
{
    block.street_edge_segments.clear();
    block.street_edge_segments_known = false;
    if (!rule.cabeceras || rule.mode != LotizacionLotMode::Auto)
        return;
    const Ring r = lotizacionNormalizeRing(block.ring);
    const qsizetype n = r.size();
    for (qsizetype k = 0; k < n; ++k)
        if (edgeStreetFraction(r, static_cast<int>(k), c.streetRoads, c.baseRing,
                               c.session.street_front_base_edge_indices) >= 0.5)
            block.street_edge_segments.append(qMakePair(r[k], r[(k + 1) % n]));
    block.street_edge_segments_known = true;
}

// The longest edge of the ring at least `minLength` long whose midpoint lies on a street;
// −1 when none.
int longestStreetEdge(const StageContext& c, const Ring& ring, double minLength)
{
    int best = -1;
    double bestLength = 0.0;
    const qsizetype n = ring.size();
    for (qsizetype k = 0; k < n && n >= 3; ++k) {
        const Vec3& a = ring[k];
        const Vec3& b = ring[(k + 1) % n];
        const double length = std::hypot(b.x - a.x, b.y - a.y);
        if (length > bestLength && length >= minLength &&
            pointOnStreet(Vec3{(a.x + b.x) / 2, (a.y + b.y) / 2, 0.0}, c.streetRoads)) {
            best = static_cast<int>(k);
            bestLength = length;
        }
    }
    return best;
}

// Lots along a curved street front; false when the block has none.
bool curvedFrontLayout(const StageContext& c, const LotizacionBlock& block,
                       const LotizacionLotRule& r, double m, qsizetype firstRemnant,
                       QList<LotizacionLotPreview>& lots)
{
    QList<Ring> lotRings;
    QList<Ring> leftovers;
    if (!curvedFrontLots(block, r, c.curvedRoads, c.baseRing, {}, &lotRings, &leftovers))
        return false;
    for (qsizetype k = 0; k < lotRings.size(); ++k)
        lots.append(makeLotPreview(provisionalId(block.id, k), QString(), block, lotRings[k], r.uso,
                                   r.servicio_equipamiento));

    std::function<void(const Ring&, int)> self;
    RingRuleContext context;
    context.minimumArea = m;
    context.block = &block;
    context.session = &c.session;
    context.rule = &r;
    context.curvedRoads = &c.curvedRoads;
    context.output = &lots;
    context.self = &self;
    context.frontRoads = &c.streetRoads;
    context.options = &c.options;
    self = [&context](const Ring& ring, int depth) { applyRuleToRing(context, ring, depth); };
    for (const Ring& leftover : leftovers)
        applyRuleToRing(context, leftover, 0);

    // Small remnants of the block join the lot whose union with them stays smallest
    // (below two nominal lots).
    QList<LotizacionLotPreview>& remainders = c.session.remainders;
    for (qsizetype j = remainders.size() - 1; j >= firstRemnant; --j) {
        const Ring q = lotizacionNormalizeRing(remainders[j].ring);
        Ring bestRing;
        const qsizetype bestLot = smallestJoin(
            q, lots.size(), [&lots](qsizetype k) { return lots[k].ring; }, 2.0 * m + 1e-6,
            &bestRing);
        if (bestLot < 0)
            continue;
        lots[bestLot] =
            makeLotPreview(lots[bestLot].id, QString(), block, lotizacionNormalizeRing(bestRing),
                           r.uso, r.servicio_equipamiento);
        remainders.removeAt(j);
    }
    sortAndNumberLotsInU(lots, lotizacionNormalizeRing(block.ring), block.id, r.start_number);
    return true;
}

// The part of the block no lot covers, laid out again piece by piece or left as
// "Remanente" remnants in place of the generator's own remnants of the block.
void layOutLeftovers(const StageContext& c, const LotizacionBlock& block,
                     const LotizacionLotRule& r, double m, qsizetype firstRemnant,
                     QList<LotizacionLotPreview>& lots)
{
    double covered = 0.0;
    QList<Ring> lotRings;
    for (const LotizacionLotPreview& lot : lots) {
        covered += lot.area;
        lotRings.append(lot.ring);
    }
    const double uncovered = block.area - covered;
    if (!(uncovered >= 2.0 * m))
        return;
    const QList<Ring> pieces = ringsFromPath(
        robustSubtracted(pathFromRing(block.ring), unionOfRings(lotRings)), c.options.minPieceArea);
    double piecesArea = 0.0;
    for (const Ring& q : pieces)
        piecesArea += absoluteArea(q);
    if (pieces.isEmpty() || piecesArea > uncovered + m)
        return;

    QList<LotizacionLotPreview>& remainders = c.session.remainders;
    remainders.resize(firstRemnant);
    for (const Ring& piece : pieces) {
        const Ring q = lotizacionNormalizeRing(piece);
        const double area = absoluteArea(q);
        const double perimeter = lotizacionPolygonPerimeter(q);
        const double width = perimeter > 1e-9 ? 2.0 * area / perimeter : 0.0;
        QList<LotizacionLotPreview> pieceLots;
        QList<LotizacionLotPreview> localRemnants;

        if (area >= 2.0 * m && width >= 0.6 * r.fondo_ideal) {
            const int front = longestStreetEdge(c, q, 2.0 * r.frente_ideal);
            if (front >= 0) {
                LotizacionBlock sub = block;
                sub.ring = q;
                sub.unchamfered_ring.clear();
                sub.area = area;
                LotizacionLotRule rule = r;
                rule.selected_edge_index = front;
                rule.angle_deg = 90.0;
                pieceLots = generateLotsForBlockInternal(sub, rule, c.options, &localRemnants);
            }
        }
        if (pieceLots.isEmpty() && area >= r.frente_ideal * r.fondo_ideal) {
            // The sub-block's remnants cover the whole piece when it made no lot; the
            // wedges below would lie on top of them.
            localRemnants.clear();
            const double minFront =
                r.frente_minimo > 1e-9 ? r.frente_minimo : 0.75 * r.frente_ideal;
            const int front = longestStreetEdge(c, q, minFront);
            QList<Ring> rest;
            const QList<Ring> wedges = wedgeLotsAlongFront(q, front, r, &rest);
            for (qsizetype k = 0; k < wedges.size(); ++k)
                pieceLots.append(makeLotPreview(provisionalId(block.id, lots.size() + k), QString(),
                                                block, wedges[k], r.uso, r.servicio_equipamiento));
            for (const Ring& rr : rest)
                localRemnants.append(makeLotPreview(QString(), QStringLiteral("Remanente"), block,
                                                    rr, QStringLiteral("REMANENTE"), QString()));
        }
        if (!pieceLots.isEmpty()) {
            lots.append(pieceLots);
            for (LotizacionLotPreview& remnant : localRemnants) {
                remnant.id = remnantId(c.session, block.id);
                remainders.append(remnant);
            }
        } else {
            remainders.append(makeLotPreview(remnantId(c.session, block.id),
                                             QStringLiteral("Remanente"), block, q,
                                             QStringLiteral("REMANENTE"), QString()));
        }
    }
    sortAndNumberLotsInU(lots, lotizacionNormalizeRing(block.ring), block.id, r.start_number);
}

// Oversize lots of an automatic layout cut into street-facing pieces of the target area.
void splitOversizeLots(const StageContext& c, const LotizacionBlock& block,
                       const LotizacionLotRule& r, QList<LotizacionLotPreview>& lots)
{
    const double target = r.area_ideal > 1e-9 ? r.area_ideal : r.frente_ideal * r.fondo_ideal;
    AreaSplitTargets targets;
    targets.targetArea = target;
    targets.minFront = r.frente_minimo > 1e-9 ? r.frente_minimo : 0.75 * r.frente_ideal;
    targets.minArea = r.area_minima > 1e-9 ? r.area_minima : 0.6 * target;
    targets.rule = &r;
    targets.streetRoads = &c.streetRoads;
    targets.baseRing = &c.baseRing;
    targets.baseFrontEdges = &c.session.street_front_base_edge_indices;

    QList<LotizacionLotPreview> out;
    bool anySplit = false;
    for (const LotizacionLotPreview& lot : lots) {
        if (!(target > 1e-9 && lot.area >= 2.5 * target && lot.aporte_id.isEmpty())) {
            out.append(lot);
            continue;
        }
        QList<Ring> extras;
        QList<Ring> pieces = splitLotByArea(targets, lot.ring, 0, &extras);
        bool accepted = pieces.size() >= 2;
        for (const Ring& extra : extras) {
            if (!accepted)
                break;
            Ring bestRing;
            const qsizetype bestPiece = smallestJoin(
                extra, pieces.size(), [&pieces](qsizetype k) { return pieces[k]; },
                2.0 * target + 1e-6, &bestRing);
            if (bestPiece < 0)
                accepted = false;
            else
                pieces[bestPiece] = bestRing;
        }
        double sum = 0.0;
        for (const Ring& piece : pieces) {
            sum += absoluteArea(piece);
            if (streetFrontLength(piece, c.streetRoads, c.baseRing,
                                  c.session.street_front_base_edge_indices) <
                targets.minFront - 0.05)
                accepted = false;
        }
        if (!(std::abs(sum - lot.area) <= 1.0))
            accepted = false;
        if (!accepted) {
            out.append(lot);
            continue;
        }
        anySplit = true;
        for (const Ring& piece : pieces)
            out.append(makeLotPreview(provisionalId(block.id, out.size()), QString(), block, piece,
                                      r.uso, r.servicio_equipamiento));
    }
    if (!anySplit)
        return;
    lots = out;
    sortAndNumberLotsInU(lots, lotizacionNormalizeRing(block.ring), block.id, r.start_number);
}

// Lots of a block divided by the user's cuts: each piece with its zone's rule (or the
// block's), one whole lot where the generator finds none.
void dividedBlockLots(const StageContext& c, const LotizacionBlock& block,
                      const LotizacionLotRule& r, const QList<Ring>& pieces,
                      QList<LotizacionLotPreview>& lots)
{
    for (const Ring& piece : pieces) {
        const Ring pn = lotizacionNormalizeRing(piece);
        LotizacionBlockZone* zone = nullptr;
        for (LotizacionBlockZone& z : c.session.block_zones) {
            if (pointInRing(z.anchor, pn)) {
                zone = &z;
                break;
            }
        }
        if (zone)
            zone->anchor = interiorPointOfRing(pn);

        LotizacionBlock sub = block;
        sub.ring = pn;
        sub.area = absoluteArea(pn);
        sub.unchamfered_ring.clear();
        sub.lot_guide.clear();
        sub.aporte_pieces.clear();
        sub.ring_after_aportes.clear();
        sub.lots_rotated = false;
        sub.lot_line_angle_deg = std::numeric_limits<double>::quiet_NaN();
        sub.street_front_edge_indices = streetFrontEdgesForBlock(
            pn, c.session.base_ring, c.session.street_front_base_edge_indices);

        LotizacionLotRule z = zone ? zone->rule : r;
        if (z.mode != LotizacionLotMode::LoteUnico)
            z.mode = LotizacionLotMode::Auto;
        z.axis_points.clear();
        z.clockwise = true;
        z.start_number = 1;
        if (z.uso.trimmed().isEmpty())
            z.uso = r.uso;
        if (z.servicio_equipamiento.trimmed().isEmpty())
            z.servicio_equipamiento = r.servicio_equipamiento;

        int front = -1;
        if (zone && zone->has_front_point && !pn.isEmpty()) {
            double best = 0.0;
            const qsizetype n = pn.size();
            for (qsizetype k = 1; k <= n; ++k) {
                const double d =
                    distancePointToSegmentLocal(zone->front_point, pn[k - 1], pn[k % n]);
                if (front < 0 || d < best) {
                    front = static_cast<int>(k - 1);
                    best = d;
                }
            }
        } else {
            front = preferredStreetFrontEdgeIndex(sub);
            if (front < 0)
                front = edgeFacingRoadIndex(sub, c.streetRoads);
        }
        z.selected_edge_index = front;
        sub.rule = z;
        fillStreetEdgeSegments(c, sub, z);

        QList<LotizacionLotPreview> pieceLots =
            generateLotsForBlockInternal(sub, z, c.options, &c.session.remainders);
        if (pieceLots.isEmpty())
            pieceLots.append(makeLotPreview(provisionalId(block.id, lots.size()), QString(), block,
                                            pn, z.uso, z.servicio_equipamiento));
        lots.append(pieceLots);
    }
    sortAndNumberLotsAroundBlock(lots, block.ring, block.id, r.start_number);
}

// The session's lot merges applied to the block's lots; true when a lot was absorbed.
bool applyLotMerges(const QList<QList<Vec3>>& merges, QList<LotizacionLotPreview>& lots)
{
    QList<bool> absorbed(lots.size(), false);
    bool any = false;
    for (qsizetype j = 0; j < merges.size(); ++j) {
        QList<qsizetype> listed;
        for (const Vec3& point : merges[j]) {
            for (qsizetype k = 0; k < lots.size(); ++k) {
                if (absorbed[k] || !pointInRing(point, lots[k].ring))
                    continue;
                if (!listed.contains(k))
                    listed.append(k);
                break;
            }
        }
        if (listed.size() < 2)
            continue;
        QList<Ring> rings;
        for (qsizetype k : listed)
            rings.append(lots[k].ring);
        const Ring u = unionOfAdjacentRings(rings);
        if (u.size() <= 2)
            continue;
        LotizacionLotPreview& first = lots[listed.first()];
        first.ring = u;
        first.bulges.clear(); // they belonged to the outline before the merge
        first.area = absoluteArea(u);
        first.perimeter = lotizacionPolygonPerimeter(u);
        first.quality_warning.clear();
        first.merge_group = static_cast<int>(j);
        for (qsizetype t = 1; t < listed.size(); ++t) {
            absorbed[listed[t]] = true;
            any = true;
        }
    }
    if (!any)
        return false;
    QList<LotizacionLotPreview> kept;
    for (qsizetype k = 0; k < lots.size(); ++k)
        if (!absorbed[k])
            kept.append(lots[k]);
    lots = kept;
    return true;
}

// The lots of the rigid block the block stands for, clipped to the land.
void rigidBlockLots(const StageContext& c, const LotizacionBlock& block,
                    const LotizacionRigidBlock& rigid)
{
    QList<LotizacionLotPreview> lots = rigid.rotatedLots();
    for (qsizetype k = lots.size() - 1; k >= 0; --k) {
        LotizacionLotPreview& lot = lots[k];
        const bool outside = std::any_of(lot.ring.cbegin(), lot.ring.cend(), [&](const Vec3& p) {
            return !pointInRing(p, c.session.base_ring);
        });
        if (!outside)
            continue;
        const QList<Ring> pieces =
            ringsFromPath(robustIntersected(pathFromRing(lot.ring), pathFromRing(block.ring)),
                          c.options.minPieceArea);
        // ringsFromPath gives the largest first, the first of equal areas first.
        const double area = pieces.isEmpty() ? 0.0 : absoluteArea(pieces.first());
        if (pieces.isEmpty() || !(area >= 0.5 * lot.area)) {
            lots.removeAt(k);
            continue;
        }
        lot.ring = pieces.first();
        lot.bulges.clear();
        lot.area = area;
        lot.perimeter = lotizacionPolygonPerimeter(lot.ring);
    }
    for (qsizetype k = 0; k < lots.size(); ++k) {
        lots[k].block_id = block.id;
        lots[k].block_name = block.name;
        lots[k].id = QStringLiteral("%1_lot_%2").arg(block.id).arg(k + 1);
    }
    c.session.lots.append(lots);
}

// The lot step of block i.
void blockLots(const StageContext& c, qsizetype i)
{
    LotizacionSession& session = c.session;
    LotizacionBlock& block = session.blocks[i];
    AporteSwap guard(session, block);
    block.lot_cache_key.clear();

    // Lots are cut only from what the aporte pieces leave.
    if (!block.aporte_pieces.isEmpty()) {
        QList<Ring> pieceRings;
        for (const auto& piece : block.aporte_pieces)
            pieceRings.append(piece.second);
        const QPainterPath aportePath = unionOfRings(pieceRings);
        const Ring rest = block.ring_after_aportes;
        const double restArea = rest.size() >= 3 ? absoluteArea(rest) : 0.0;
        const LotizacionLotRule& layoutRule = session.auto_layout.lot_rule;
        if (!(restArea >= 0.9 * std::max(layoutRule.frente_ideal * layoutRule.fondo_ideal, 1.0)))
            return;
        const Ring before = lotizacionNormalizeRing(block.ring);
        const int e = block.rule.selected_edge_index;
        std::optional<Vec3> direction;
        if (e >= 0 && e < before.size()) {
            const Vec3& a = before[e];
            const Vec3& b = before[(e + 1) % before.size()];
            direction = Vec3{b.x - a.x, b.y - a.y, 0.0};
        }
        block.ring = rest;
        block.area = restArea;
        guard.markSwapped();
        if (block.unchamfered_ring.size() >= 3) {
            const QList<Ring> left =
                ringsFromPath(robustSubtracted(pathFromRing(block.unchamfered_ring), aportePath),
                              c.options.minPieceArea);
            block.unchamfered_ring = left.isEmpty() ? Ring{} : left.first();
        }
        if (direction && std::hypot(direction->x, direction->y) > 1e-9)
            block.rule.selected_edge_index =
                blockEdgeAlignedWith(block.ring, direction->normalize());
    }

    if (block.rigid_block_index >= 0 && block.rigid_block_index < session.rigid_blocks.size()) {
        rigidBlockLots(c, block, session.rigid_blocks[block.rigid_block_index]);
        return;
    }

    if (!block.lotizable && block.remnant_reason.startsWith(QStringLiteral("retazo"))) {
        LotizacionLotPreview remnant =
            makeLotPreview(remnantId(session, block.id), QStringLiteral("R"), block,
                           lotizacionNormalizeRing(block.ring), block.uso, QString());
        remnant.quality_warning = block.remnant_reason == QStringLiteral("retazo_ancho")
                                      ? QStringLiteral("retazo angosto: no da para un lote")
                                      : QStringLiteral("retazo menor que un lote");
        session.remainders.append(remnant);
        return;
    }
    if (!block.has_rule || (!block.lotizable && block.rule.mode != LotizacionLotMode::LoteUnico))
        return;

    fillStreetEdgeSegments(c, block, block.rule);
    const bool edgeChosenInPass = c.pass.uniformFrontBlocks.contains(static_cast<int>(i));
    block.lot_cache_key =
        blockLotCacheKey(block, edgeChosenInPass, session.lot_merges, session.numbering_starts);

    QList<Ring> pieces;
    bool divided = false;
    if (!session.block_cuts.isEmpty() && block.lotizable &&
        block.rule.mode != LotizacionLotMode::LoteUnico) {
        pieces = splitRingByCuts(block.ring, cutsNearRing(block.ring, session.block_cuts),
                                 c.options.minPieceArea);
        divided = pieces.size() >= 2;
        if (divided)
            block.lot_cache_key.clear(); // a divided block is always laid out anew
    }

    LotizacionLotRule r = block.rule;
    const bool automatic = r.mode == LotizacionLotMode::Auto && !edgeChosenInPass;
    const LotizacionBlock* previous = bestMatchingBlock(c.pass.previousBlocks, block.centroid());
    const bool reuse = !divided && previous && !previous->lot_cache_key.isEmpty() &&
                       previous->lot_cache_key == block.lot_cache_key &&
                       sameRing(previous->ring, block.ring) &&
                       c.pass.lotCache.contains(previous->id);
    if (reuse && automatic)
        r = previous->rule;

    if (!reuse && automatic) {
        r.selected_edge_index = -1;
        r.axis_points.clear();
        r.clockwise = true;
        LotizacionRuleSuggestionOptions switches;
        switches.fullSearch = true;
        switches.useStreetFronts = true;
        switches.tryAngles = false;
        const LotizacionRuleSuggestion s =
            LotizacionEngine::suggestLotRule(block, r, c.streetRoads, c.options, switches);
        if (s.changed)
            r = s.rule;
        if (r.selected_edge_index < 0) {
            r.selected_edge_index = preferredStreetFrontEdgeIndex(block);
            if (r.selected_edge_index < 0)
                r.selected_edge_index = edgeFacingRoadIndex(block, c.streetRoads);
        }
        r.mode = LotizacionLotMode::Auto;
        r.axis_points.clear();
        r.clockwise = true;
        block.rule = r;
    }

    if (!block.uso.trimmed().isEmpty() && r.uso.trimmed().isEmpty())
        r.uso = block.uso;
    if (!block.servicio_equipamiento.trimmed().isEmpty() &&
        r.servicio_equipamiento.trimmed().isEmpty())
        r.servicio_equipamiento = block.servicio_equipamiento;
    if (r.mode == LotizacionLotMode::Auto)
        block.rule = r;
    const qsizetype firstRemnant = session.remainders.size();
    const double m = std::max(r.frente_ideal * r.fondo_ideal, 1.0);

    QList<LotizacionLotPreview> lots;
    if (reuse) {
        lots = c.pass.lotCache.value(previous->id);
        for (qsizetype k = 0; k < lots.size(); ++k) {
            lots[k].block_id = block.id;
            lots[k].block_name = block.name;
            lots[k].id = QStringLiteral("%1_lot_%2").arg(block.id).arg(k + 1);
        }
        for (LotizacionLotPreview remnant : c.pass.remainderCache.value(previous->id)) {
            remnant.block_id = block.id;
            remnant.block_name = block.name;
            remnant.id = remnantId(session, block.id);
            session.remainders.append(remnant);
        }
        session.lots.append(lots);
        return;
    }

    const bool automaticLayout =
        r.mode == LotizacionLotMode::Auto && block.lotizable && !hasLotGuideOrAngle(block);
    if (!divided) {
        const bool curved = !c.curvedRoads.isEmpty() && automaticLayout &&
                            curvedFrontLayout(c, block, r, m, firstRemnant, lots);
        if (!curved)
            lots = generateLotsForBlockInternal(block, r, c.options, &session.remainders);
        if (automaticLayout && !lots.isEmpty())
            layOutLeftovers(c, block, r, m, firstRemnant, lots);
        if (automaticLayout && session.auto_layout.auto_streets &&
            r.sizing_priority == LotizacionLotSizingPriority::FrenteFondo)
            splitOversizeLots(c, block, r, lots);
    } else {
        dividedBlockLots(c, block, r, pieces, lots);
    }

    if (!session.lot_merges.isEmpty() && applyLotMerges(session.lot_merges, lots)) {
        if (divided)
            sortAndNumberLotsAroundBlock(lots, block.ring, block.id, r.start_number);
        else
            sortAndNumberLotsInU(lots, lotizacionNormalizeRing(block.ring), block.id,
                                 r.start_number);
    }
    applyNumberingStart(lots, session.numbering_starts, block.id, r.start_number);
    session.lots.append(lots);
}

} // namespace

void makeBlockLots(RegeneratePass& pass)
{
    const StageContext context{pass,
                               pass.session,
                               pass.options,
                               pass.plainRoads,
                               pass.curvedRoads,
                               lotizacionNormalizeRing(pass.session.base_ring)};
    for (qsizetype i = 0; i < pass.session.blocks.size(); ++i)
        blockLots(context, i);
}

} // namespace Velmo::lotengine
