#pragma once

// Lots along a curved street front, fanned out along the curve's normals, and the
// per-ring application of a lot rule that tries them first. Internal operations of the
// lot engine (namespace Velmo::lotengine); the caller holds the thread's path frame.

#include "lots/lotizacion/LotizacionBlocks.h"
#include "lots/lotizacion/LotizacionPreviews.h"
#include "lots/lotizacion/LotizacionSession.h"
#include "lots/lotizacion/engine/LotizacionEngineOptions.h"

#include <QList>

#include <functional>

namespace Velmo::lotengine
{

// Cuts the block into lots along its longest curved street front (a run of more than
// three street edges, most of them 6 m or shorter, turning by 8° or more). False, with
// the outputs untouched, when there is no such front or no acceptable lots; otherwise
// the lot rings in order along the front and the leftover rings.
bool curvedFrontLots(const LotizacionBlock& block, const LotizacionLotRule& rule,
                     const QList<LotizacionRoadPreview>& roads, const QList<Vec3>& baseRing,
                     const QList<int>& baseFrontEdges, QList<QList<Vec3>>* outLots,
                     QList<QList<Vec3>>* outLeftovers);

// What the per-ring rule application works on, captured from the pass for one block.
struct RingRuleContext {
    double minimumArea = 1.0;                                  // rings below 0.9 of it are remnants
    const LotizacionBlock* block = nullptr;                    // template of the temporary blocks
    LotizacionSession* session = nullptr;                      // land, street fronts, remainders
    const LotizacionLotRule* rule = nullptr;                   // the rule to apply
    const QList<LotizacionRoadPreview>* curvedRoads = nullptr; // for the curved-front layout
    QList<LotizacionLotPreview>* output = nullptr;             // lots are appended
    const std::function<void(const QList<Vec3>&, int)>* self =
        nullptr;                                              // leftovers, one level deeper
    const QList<LotizacionRoadPreview>* frontRoads = nullptr; // for the edge facing a road
    const LotizacionEngineOptions* options = nullptr;
};

// One ring of a block: fan lots along a curved front (depth < 2) with the leftovers
// passed to `self` at depth + 1, else the per-block generator with the ring as a block,
// else a remnant of the session.
void applyRuleToRing(const RingRuleContext& context, const QList<Vec3>& ring, int depth);

} // namespace Velmo::lotengine
