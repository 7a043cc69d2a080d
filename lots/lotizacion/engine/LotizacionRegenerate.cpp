// The regeneration of a whole lotizacion design: the pass (one complete rebuild from the
// design's inputs) and the driver that validates, searches the automatic layout and
// finishes the design.

#include "lots/lotizacion/LotizacionGeometry.h"
#include "lots/lotizacion/engine/LotizacionBlockNaming.h"
#include "lots/lotizacion/engine/LotizacionChamfers.h"
#include "lots/lotizacion/engine/LotizacionEngine.h"
#include "lots/lotizacion/engine/LotizacionFinishing.h"
#include "lots/lotizacion/engine/LotizacionLotServices.h"
#include "lots/lotizacion/engine/LotizacionPaths.h"
#include "lots/lotizacion/engine/LotizacionRegeneratePass.h"
#include "lots/lotizacion/engine/LotizacionRegenerateSupport.h"
#include "lots/lotizacion/engine/LotizacionRestoreCurvedAxes.h"
#include "lots/lotizacion/engine/LotizacionRingCuts.h"
#include "lots/lotizacion/engine/LotizacionRoadBuffers.h"
#include "lots/lotizacion/engine/LotizacionSidewalks.h"

#include <QDateTime>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace Velmo
{

using namespace lotengine;

namespace
{

// Previous result of the session, taken before the pass clears it: the blocks as
// templates, their lots and remnants as caches. A block that owned an aporte lot is left
// out of both caches: its lots depend on where the aportes fall this time.
void takeSnapshot(RegeneratePass& pass)
{
    LotizacionSession& session = pass.session;
    pass.previousBlocks = session.blocks;
    QSet<QString> blocksWithAportes;
    for (const LotizacionLotPreview& lot : std::as_const(session.lots)) {
        pass.lotCache[lot.block_id].append(lot);
        if (!lot.aporte_id.isEmpty())
            blocksWithAportes.insert(lot.block_id);
    }
    for (const LotizacionLotPreview& remainder : std::as_const(session.remainders))
        pass.remainderCache[remainder.block_id].append(remainder);
    for (const QString& blockId : std::as_const(blocksWithAportes)) {
        pass.lotCache.remove(blockId);
        pass.remainderCache.remove(blockId);
    }
}

void clearOutputs(LotizacionSession& session)
{
    session.road_polygons.clear();
    session.blocks.clear();
    session.lots.clear();
    session.remainders.clear();
    session.sidewalk_rings.clear();
    session.sidewalk_curbs.clear();
    session.crosswalk_stripes.clear();
}

// Narrow spikes that the road cuts leave on lot outlines. Lots with arcs keep their
// outline: their bulges belong to its points.
void removeSpikes(LotizacionSession& session)
{
    for (LotizacionLotPreview& lot : session.lots) {
        if (!lot.bulges.isEmpty() || lot.ring.size() <= 3)
            continue;
        const qsizetype before = lotizacionNormalizeRing(lot.ring).size();
        removeDegenerateSpikes(lot.ring);
        if (lot.ring.size() != before)
            lot.perimeter = lotizacionPolygonPerimeter(lot.ring);
    }
    for (LotizacionLotPreview& remainder : session.remainders) {
        if (!remainder.bulges.isEmpty() || remainder.ring.size() <= 3)
            continue;
        removeDegenerateSpikes(remainder.ring);
        remainder.perimeter = lotizacionPolygonPerimeter(remainder.ring);
    }
}

// Sides of lots, remnants, curbs and blocks that follow a chamfer arc become arcs.
void fitChamferArcs(LotizacionSession& session, const QList<LotizacionArc>& arcs,
                    double sidewalkWidth)
{
    const auto fitPiece = [&arcs](LotizacionLotPreview& piece) {
        if (!piece.bulges.isEmpty() && piece.bulges.size() == piece.ring.size())
            return; // cut along a curved street already
        piece.ring = lotizacionNormalizeRing(piece.ring);
        fitOchavoArcs(piece.ring, piece.bulges, arcs, true, 0.0);
        if (!piece.bulges.isEmpty())
            updateLotMetricsWithArcs(piece);
    };
    for (LotizacionLotPreview& lot : session.lots)
        fitPiece(lot);
    for (LotizacionLotPreview& remainder : session.remainders)
        fitPiece(remainder);
    for (qsizetype i = 0; i < session.sidewalk_curbs.size(); ++i)
        fitOchavoArcs(session.sidewalk_curbs[i], session.sidewalk_curb_bulges[i], arcs, false,
                      sidewalkWidth);
    for (LotizacionBlock& block : session.blocks) {
        block.arc_ring = lotizacionNormalizeRing(block.ring);
        block.arc_bulges.clear();
        fitOchavoArcs(block.arc_ring, block.arc_bulges, arcs, true, 0.0);
        if (block.arc_bulges.isEmpty())
            block.arc_ring.clear();
    }
}

// The pass proper, after the path frame and the curved-axis guard are in place.
void runPass(RegeneratePass& pass)
{
    LotizacionSession& session = pass.session;
    takeSnapshot(pass);
    clearOutputs(session);

    prepareRoadAxes(pass);

    pass.landPath = pathFromRing(session.base_ring);
    if (pass.landPath.isEmpty())
        return;

    rebuildRoadPolygons(session, pass.options, pass.landPath, pass.roadUnion);
    applyBlockMergeBridges(pass);
    cutBlockRings(pass);
    placeRigidBlocks(pass);
    makeBlockRecords(pass);
    cutChamfersAndWidening(pass);
    settleBlockNamesAndFronts(pass);
    makeBlockLots(pass);

    const LotizacionAutoLayout& layout = session.auto_layout;
    const double sidewalkWidth = layout.sidewalks ? std::max(layout.sidewalk_width, 0.1) : 0.0;
    if (layout.sidewalks && !layout.dividir_manzana)
        buildSidewalks(session, pass.landPath, sidewalkWidth);
    if (!layout.dividir_manzana && layout.crosswalks)
        buildCrosswalks(session, layout.chamfer_corners ? layout.chamfer_size : 0.0, sidewalkWidth);

    removeSpikes(session);
    session.sidewalk_curb_bulges = QList<QList<double>>(session.sidewalk_curbs.size());
    if (!pass.ochavoArcs.isEmpty())
        fitChamferArcs(session, pass.ochavoArcs, sidewalkWidth);

    session.updated_at = QDateTime::currentDateTime();
}

// ---- the adaptive layout search

struct HeadChoice {
    bool atStart = false;
    bool atEnd = false;
};

bool isAdaptive(const LotizacionAutoLayout& layout)
{
    return !layout.dividir_manzana && layout.auto_streets && layout.block_style == 1;
}

// end_style: 0 "automatico", 1 "tipicos", 2 "ambos", 3 "inicio", 4 "fin".
HeadChoice requestedHeads(int endStyle)
{
    return {endStyle == 2 || endStyle == 3, endStyle == 2 || endStyle == 4};
}

void setSearch(LotizacionAutoLayout& layout, double angle, double shiftLong, double shiftTrans)
{
    layout.search_angle_deg = angle;
    layout.search_shift_long = shiftLong;
    layout.search_shift_trans = shiftTrans;
}

// Higher is better: lots count, lots without street access count twice against, lots
// of the target area count half for, and remnant area counts in target lots against.
double trialScore(const LotizacionSession& trial)
{
    const LotizacionLotRule& rule = trial.auto_layout.lot_rule;
    const double target = std::max(rule.frente_ideal * rule.fondo_ideal, 1.0);
    const double tolerance = std::max(0.003 * target, 0.5);
    int onTarget = 0;
    for (const LotizacionLotPreview& lot : trial.lots) {
        if (std::abs(lot.area - target) <= tolerance)
            ++onTarget;
    }
    double remnantArea = 0.0;
    for (const LotizacionLotPreview& remainder : trial.remainders)
        remnantArea += remainder.area;
    qsizetype withoutAccess = 0;
    if (!trial.road_polygons.isEmpty() || !trial.street_front_base_edge_indices.isEmpty())
        withoutAccess = LotizacionEngine::lotsWithoutStreetAccess(trial).size();
    return double(trial.lots.size()) - 2.0 * double(withoutAccess) + 0.5 * onTarget -
           remnantArea / target;
}

void finishDesign(LotizacionSession& session, bool withGreenAreas)
{
    if (withGreenAreas)
        session.auto_layout.green_area_count = applyGreenAreas(session);
    clipPiecesToBlocks(session);
    markLotsWithoutAccess(session);
}

void regenerateAdaptive(LotizacionSession& session, const LotizacionEngineOptions& options)
{
    LotizacionAutoLayout& layout = session.auto_layout;
    setSearch(layout, 0.0, 0.0, 0.0);
    layout.green_area_count = 0;
    const HeadChoice requested = requestedHeads(layout.end_style);
    layout.heads_at_start = requested.atStart;
    layout.heads_at_end = requested.atEnd;
    const QString key = adaptiveSearchKey(session);
    const bool automaticEnds = layout.end_style == 0;

    if (!layout.resolved_grid_key.isEmpty() &&
        (layout.resolved_grid_key == key || options.reuseAdaptiveSearch)) {
        setSearch(layout, layout.adaptive_angle_deg, layout.adaptive_shift_long,
                  layout.adaptive_shift_trans);
        if (automaticEnds) {
            layout.heads_at_start = layout.adaptive_heads_at_start;
            layout.heads_at_end = layout.adaptive_heads_at_end;
        }
        LotizacionEngine::regenerateOnce(session, options);
        finishDesign(session, true);
        return;
    }

    const LotizacionSession base = session;
    const double w = std::max(layout.road_width, 0.5);
    const int n = layout.lots_per_row <= 0 ? 1 : layout.lots_per_row;
    const double f = std::max(layout.lot_rule.frente_ideal, 1.0);
    double d = std::max(layout.lot_rule.fondo_ideal, 3.0);
    if (layout.double_loaded)
        d *= 2.0;
    const double pitchAlong = std::max({2.0 * w, 10.0, n * f}) + w;
    const double pitchAcross = w + d;
    QList<double> angles{0.0};
    if (layout.auto_orientation && automaticEnds)
        angles.append(90.0);
    const QList<HeadChoice> heads =
        automaticEnds
            ? QList<HeadChoice>{{false, false}, {true, false}, {false, true}, {true, true}}
            : QList<HeadChoice>{requested};
    LotizacionEngineOptions trialOptions = options;
    trialOptions.followCuts = false;

    std::optional<double> bestScore;
    for (const double angle : std::as_const(angles)) {
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                for (const HeadChoice& choice : heads) {
                    LotizacionSession trial = base;
                    trial.auto_layout.heads_at_start = choice.atStart;
                    trial.auto_layout.heads_at_end = choice.atEnd;
                    setSearch(trial.auto_layout, angle, i * pitchAlong / 3.0,
                              j * pitchAcross / 3.0);
                    LotizacionEngine::regenerateOnce(trial, trialOptions);
                    if ((choice.atStart && !trial.auto_layout.head_strips_at_start) ||
                        (choice.atEnd && !trial.auto_layout.head_strips_at_end))
                        continue; // asked for head strips that did not fit
                    const double score = trialScore(trial);
                    if (!bestScore || score > *bestScore + 1e-9) {
                        bestScore = score;
                        session = std::move(trial);
                    }
                }
            }
        }
    }
    if (!bestScore) {
        session = base;
        session.auto_layout.heads_at_start = false;
        session.auto_layout.heads_at_end = false;
        LotizacionEngine::regenerateOnce(session, options);
    }

    LotizacionAutoLayout& result = session.auto_layout;
    result.resolved_grid_key = key;
    result.adaptive_heads_at_start = result.heads_at_start;
    result.adaptive_heads_at_end = result.heads_at_end;
    result.adaptive_angle_deg = result.search_angle_deg;
    result.adaptive_shift_long = result.search_shift_long;
    result.adaptive_shift_trans = result.search_shift_trans;
    finishDesign(session, true);
}

} // namespace

void LotizacionEngine::regenerateOnce(LotizacionSession& session,
                                      const LotizacionEngineOptions& options)
{
    const LocalPathFrame frame(session.base_ring);
    RegeneratePass pass(session, options);
    const RestoreCurvedAxes restoreCurvedAxes(session, pass.curvedAxisStore);
    runPass(pass);
}

void LotizacionEngine::regenerate(LotizacionSession& session,
                                  const LotizacionEngineOptions& options)
{
    session.validation_messages = validateInputs(session);
    if (!session.validation_messages.isEmpty()) {
        clearOutputs(session);
        session.sidewalk_curb_bulges.clear();
        session.ochavo_arcs.clear();
        session.street_labels.clear();
        for (LotizacionAporte& aporte : session.auto_layout.aportes.lista) {
            aporte.area_requerida = 0.0;
            aporte.area_ubicada = 0.0;
            aporte.piezas_ubicadas = 0;
        }
        return;
    }

    const LabelStreets labelStreets(session);
    LotizacionAutoLayout& layout = session.auto_layout;
    if (isAdaptive(layout)) {
        regenerateAdaptive(session, options);
        return;
    }
    layout.heads_at_start = false;
    layout.heads_at_end = false;
    setSearch(layout, 0.0, 0.0, 0.0);
    layout.green_area_count = 0;
    layout.resolved_grid_key.clear();
    regenerateOnce(session, options);
    finishDesign(session, false);
}

} // namespace Velmo
