#pragma once

// Operations of the lot engine on a whole lotizacion session (static functions over the
// session value, called from the GUI thread; nothing is kept between calls).
//
// Coordinates: the session's drawing plane, metres. Block and zone lookups work on the
// block's normalised ring.

#include "lots/lotizacion/LotizacionSession.h"
#include "lots/lotizacion/engine/LotizacionEngineOptions.h"

#include <QLineF>
#include <QList>
#include <QPointF>
#include <QStringList>

namespace Velmo
{

// Switches of the lot rule suggestion.
struct LotizacionRuleSuggestionOptions {
    bool fullSearch = false; // also try the longest edge and every edge of the block
    bool tryAngles = false;  // also try lot-line angles 90, 75, 105, 60, 120, 45, 135°
    bool useStreetFronts =
        false; // prefer the block's street-front edges and the edge facing a road
};

// A proposed lot rule for a block.
struct LotizacionRuleSuggestion {
    LotizacionLotRule rule; // the proposal; the input rule when no search took place
    bool changed = false;   // differs from the current layout and scores > 10 points better
    double score = 0.0;     // score of the best candidate
    int lotCount = 0;       // lots of the best candidate
    int remnantCount = 0;   // remnants of the best candidate
    QString reason;         // "frente lado %1", "angulo %1°" or "mejor reticula", joined by ", "
};

class LotizacionEngine
{
public:
    // Regenerates the whole design in place: validates the inputs (on failure the
    // messages are left in validation_messages and every output is cleared), then runs
    // one pass, or in the adaptive layout mode a search over grid turns, shifts and head
    // strips whose winner is stored under the layout's search key and reused while the
    // key holds (or, with reuseAdaptiveSearch, while dragging); ends with green areas,
    // pieces clipped to their blocks, access warnings and street labels.
    static void regenerate(LotizacionSession& session, const LotizacionEngineOptions& options);

    // One regeneration pass over valid inputs: roads, blocks, chamfers, aportes, lots,
    // remnants, sidewalks and crosswalks rebuilt from the design, previous lots reused
    // where a block's lot inputs did not change; stamps updated_at.
    static void regenerateOnce(LotizacionSession& session, const LotizacionEngineOptions& options);

    // Empty when the design's inputs are usable; otherwise Spanish messages, in stage
    // order: the land ring ("Matriz: <reason>", alone), else every unusable seed block
    // ("Manzana <name or id>: <reason>"), else every pair of seed blocks overlapping by
    // more than 1e-6 m² inside the land.
    static QStringList validateInputs(const LotizacionSession& session);

    // After a session was loaded or replaced without regenerating it, rebuilds what is
    // never stored: the street labels (when there are none, labels are on and there are
    // road axes), the service of every lot without one (from its use) and, when aportes
    // are on outside divide mode and none holds figures yet, the computable area and each
    // aporte's required area, placed area and piece count counted from the lots. Nothing
    // for an inactive session; a second call changes nothing more.
    static void restoreResolvedResults(LotizacionSession& session);

    // The block's lots for the rule, numbered; no remnants. Empty for an unusable block
    // ring. Sets the thread's path frame at the block when none is active.
    static QList<LotizacionLotPreview> generateLotsForBlock(const LotizacionBlock& block,
                                                            const LotizacionLotRule& rule,
                                                            const LotizacionEngineOptions& options);

    // A better front edge (and, with tryAngles, lot-line angle) for the block's rule,
    // found by generating the block's lots for each candidate and scoring them.
    static LotizacionRuleSuggestion suggestLotRule(const LotizacionBlock& block,
                                                   const LotizacionLotRule& rule,
                                                   const QList<LotizacionRoadPreview>& roads,
                                                   const LotizacionEngineOptions& options,
                                                   const LotizacionRuleSuggestionOptions& switches);

    // Indices (ascending) of the lots that are no aporte and whose street frontage is
    // below max(1 m, half their rule's minimum front).
    static QList<int> lotsWithoutStreetAccess(const LotizacionSession& session);

    // Indices (ascending) of the lots that are no aporte nor green area, that have street
    // access but a frontage below their rule's minimum front − 0.05 m.
    static QList<int> lotsWithShortFront(const LotizacionSession& session);

    // Freezes block `blockIndex` with its lots as a rigid block (pivot at the block
    // centroid, no turn) and returns its index; the block's existing rigid block when it
    // has one; −1 for an index outside the blocks or a ring of 2 points or fewer.
    static int freezeBlockAsRigid(LotizacionSession& session, int blockIndex);

    // The merge group of the first lot containing the point; −1 when none contains it or
    // its group lies outside the session's lot merges.
    static int mergeGroupAt(const LotizacionSession& session, const QPointF& point);

    // Index in numbering_starts of the start of block `blockIndex`: the first point lying
    // in its normalised ring; −1 for an index outside the blocks or a block without one.
    static int numberingStartOfBlock(const LotizacionSession& session, int blockIndex);

    // Makes lot `lotIndex` the start of its block's numbering: the block's starts are
    // cleared and the interior point of the lot's ring is appended to numbering_starts.
    // False (nothing changed) for an index outside the lots, a lot ring of fewer than 3
    // points, or when no block has the lot's block_id.
    static bool setNumberingStart(LotizacionSession& session, int lotIndex);

    // Removes every start point lying in block `blockIndex`, the other points keeping
    // their order; false when the block had none.
    static bool clearNumberingStart(LotizacionSession& session, int blockIndex);

    // The first block merge with a point inside the first block containing `point`; −1
    // when no block contains the point or no merge has a point in it.
    static int blockMergeAt(const LotizacionSession& session, const QPointF& point);

    // Positions (ascending) of the other blocks facing block `blockIndex` across a road: a
    // bridge of at most 1.6 × max(widest road, 1) m joins them. Empty for a bad index.
    static QList<int> neighborBlocksAcrossRoad(const LotizacionSession& session, int blockIndex);

    // Index of the first rotated-cell mark inside the block's ring: the marks moved onto
    // the rebuilt grid when they pair one to one with the layout's rotated cells, else the
    // cells themselves; −1 without rotated cells or when none lies inside.
    static int rotatedCellOfBlock(const LotizacionSession& session, const LotizacionBlock& block);

    // Index of the first border-strip ring of the automatic layout containing the block's
    // centroid; −1 when none does.
    static int borderStripOfBlock(const LotizacionSession& session, const LotizacionBlock& block);

    // The pieces of block `blockIndex` divided by the session's cuts near it (pieces of at
    // least 1 m²); its normalised ring alone when no cut divides it; empty for an index
    // outside the blocks.
    static QList<QList<Vec3>> blockZonePieces(const LotizacionSession& session, int blockIndex);

    // The zone of the piece of block `blockIndex` (split by the session's block cuts) that
    // contains `point`: the first zone whose anchor lies in that piece. −1 when the index
    // is invalid, the block is not cut, no piece contains the point or no zone is
    // anchored in it. `pieceRing` (when given) receives the piece that contains the
    // point whenever there is one.
    static int blockZoneAt(const LotizacionSession& session, int blockIndex, const Vec3& point,
                           QList<Vec3>* pieceRing = nullptr);

    // The zone of blockZoneAt, or a new zone anchored inside the point's piece with a
    // copy of the block's rule in mode "auto" (no front edge, no guide); −1 when there
    // is no such piece.
    static int ensureBlockZoneAt(LotizacionSession& session, int blockIndex, const Vec3& point);

    // Moves the straight run of the block ring that holds edge `edgeIndex` onto `cutLine`
    // (its neighbour edges stretched or shortened) when the new edge keeps the run's
    // direction, crosses neither the ring nor the sampled axis and keeps the axis on the
    // same side. `fit` receives the run and the new edge in the axis frame (ring
    // orientation made counter-clockwise). False for a null fit, a bad index, a ring of
    // fewer than 3 points, a cut or edge shorter than 1e-6 or a run that cannot move.
    static bool fitRoadBank(const LotizacionRoadAxis& axis, const QList<Vec3>& blockRing,
                            int edgeIndex, const QLineF& cutLine, LotizacionRoadBankFit* fit);

    // Index of the automatic axis (not the perimeter road "P") whose road runs along edge
    // `edgeIndex` of block `blockIndex`: nearly parallel (|cos| ≥ 0.95), the edge's
    // midpoint beside the axis chord and its distance from the axis within max(0.25 ×
    // width, 0.5) of half the road width; the closest fit wins. −1 without automatic
    // streets, for a bad index or when no axis qualifies.
    static int automaticRoadAlongBlockEdge(const LotizacionSession& session, int blockIndex,
                                           int edgeIndex);

    // The points of axis `axisIndex` with its end `endIndex` (first or last) turned towards
    // `target` about the other end (or the middle of both ends): a straight automatic axis
    // (or one taken over from the layout), other than the perimeter road, is laid anew
    // across the land in the new direction; any other axis is turned rigidly. `angleDeg`
    // (optional) receives the direction from the pivot to the target. False for a null
    // `points`, a bad index or end, a target within 0.5 m of the pivot, or a refit that
    // finds no stretch of the land as long as the road is wide.
    static bool rotatedRoadAxisPoints(const LotizacionSession& session, int axisIndex, int endIndex,
                                      const Vec3& target, bool aboutMidpoint, QList<Vec3>* points,
                                      double* angleDeg = nullptr);
};

} // namespace Velmo
