#pragma once

// The working state of one regeneration pass and its stages. The pass
// (LotizacionEngine::regenerateOnce) makes one RegeneratePass, runs the stages below in
// order on it and drops it at the end; nothing here outlives the call. Internal to the
// lot engine (namespace Velmo::lotengine).

#include "lots/lotizacion/LotizacionSession.h"
#include "lots/lotizacion/engine/LotizacionEngineOptions.h"

#include <QHash>
#include <QList>
#include <QPainterPath>
#include <QSet>
#include <QString>

#include <optional>
#include <utility>

namespace Velmo::lotengine
{

// A block ring cut from the land (or from a seed block), before it becomes a block record.
struct GeneratedBlockRing {
    QList<Vec3> ring;
    std::optional<LotizacionBlock> seed; // the seed block the ring was cut from
    int rigidIndex = -1;                 // the rigid block the ring stands for; −1 none
};

struct RegeneratePass {
    RegeneratePass(LotizacionSession& s, const LotizacionEngineOptions& o) : session(s), options(o)
    {
    }

    LotizacionSession& session;
    const LotizacionEngineOptions& options;

    // The previous result, taken when the pass starts.
    QList<LotizacionBlock> previousBlocks;
    // Previous lots and remnants by block id, in list order; blocks that owned an aporte
    // lot are left out, so their lots are always made anew.
    QHash<QString, QList<LotizacionLotPreview>> lotCache;
    QHash<QString, QList<LotizacionLotPreview>> remainderCache;

    // Curved user axes as drawn, by axis id, before the pass flattened them.
    QHash<QString, LotizacionRoadAxis> curvedAxisStore;

    QPainterPath landPath;  // the land ring in the pass's path frame
    QPainterPath roadUnion; // every road buffer joined, not clipped to the land

    QList<GeneratedBlockRing> generatedRings;
    // (generated ring, clipped manual ring) of the blocks whose outline was edited by hand.
    QList<std::pair<QList<Vec3>, QList<Vec3>>> manualRingPairs;
    // Blocks whose front edge the uniform lot fronts fixed.
    QSet<int> uniformFrontBlocks;

    // Road polygons that are no chamfer piece, and the curved road pieces.
    QList<LotizacionRoadPreview> plainRoads;
    QList<LotizacionRoadPreview> curvedRoads;
    // Chamfer arcs cut by this pass, for the arc fitting at its end.
    QList<LotizacionArc> ochavoArcs;
};

// ---- stages, in the order the pass runs them

// Automatic axes rebuilt (or handed over), detached ones removed, curved user axes
// flattened into the store, the network normalised and the streets named.
void prepareRoadAxes(RegeneratePass& pass);

// Road axes crossing a bridge between two merged blocks are cut and the road polygons
// rebuilt; block merges are dropped in divide mode.
void applyBlockMergeBridges(RegeneratePass& pass);

// The free land (or each seed block) minus the road union, cleaned, largest first.
void cutBlockRings(RegeneratePass& pass);

// Each rigid block takes the place of the ring holding its pivot, with its ring road.
void placeRigidBlocks(RegeneratePass& pass);

// One block record per generated ring, with its remnant class, then the roads fitted to
// hand-edited outlines and the usos_manzana claims.
void makeBlockRecords(RegeneratePass& pass);

// Corner chamfers with their road pieces and the road widenings.
void cutChamfersAndWidening(RegeneratePass& pass);

// Block names, uniform lot fronts, aporte placement and cut following.
void settleBlockNamesAndFronts(RegeneratePass& pass);

// Every block's lots and remnants.
void makeBlockLots(RegeneratePass& pass);

} // namespace Velmo::lotengine
