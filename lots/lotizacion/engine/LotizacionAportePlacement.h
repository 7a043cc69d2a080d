#pragma once

// Placement of the public-use contributions ("aportes") in the blocks of a regenerated
// design. Internal to the lot engine.

#include "lots/lotizacion/LotizacionSession.h"
#include "lots/lotizacion/engine/LotizacionAporteStrips.h"

#include <QList>
#include <QPair>
#include <QPointF>

#include <optional>

namespace Velmo::lotengine
{

// Computes each aporte's required area, carves its pieces from the chosen blocks (recorded
// in the blocks' aporte_pieces and ring_after_aportes) and leaves the figures and messages
// in the aportes. `direction` is the unit vector of the resolved layout orientation.
void placeAportes(LotizacionSession& session, const Vec3& direction);

// ---- working state of one placeAportes call, shared with the recreation placement

// One block as a candidate for aporte pieces: what is left of it (ring, area, long axis
// of the layout frame) and how it measures in that frame.
struct AporteBlockInfo : AporteBlockState {
    bool eligible = false; // may receive an automatic piece
    QPointF centroid;      // of the block's ring
    double fill = 0.0;     // block area over the area of its box in the layout frame
    double width = 0.0;    // the shorter side of that box
};

struct AportePlacementContext {
    explicit AportePlacementContext(LotizacionSession& s) : session(s) {}

    LotizacionSession& session;
    QList<AporteBlockInfo> blocks; // one per session block, in block order
    double maxDistance = 0.0;      // farthest a lot may be from recreation; unlimited = max
    double lotFront = 1.0;         // m
    double lotArea = 1.0;          // m²
    QPointF siteCentre;            // area-weighted centre of the blocks
    std::optional<QPointF> access; // middle of the longest street-front land edge
    int variante = 0;              // ≥ 0; above 0 the choosers take near-best alternatives
};

// The chosen block of (score, block index) candidates, lower scores better: the best one
// when `variante` is 0; otherwise one of the other candidates (at most 5) within
// `tolerance` of the best, picked by `k` + `variante`, the best only when it stands alone.
// −1 without candidates.
int pickCandidate(QList<QPair<double, int>> candidates, double tolerance, int k, int variante);

// The greatest distance from a block's centroid (every block of the context) to the nearest
// centroid of the given blocks: 0 without blocks, the largest double for an empty set.
double coverageRadius(const AportePlacementContext& context, const QList<int>& chosen);

// Places the still missing area of recreation aporte `aporteIndex` by its own rules (blocks
// spread so that every lot is near a park) and returns the area of the pieces it recorded;
// it may leave a message in the aporte. `oldAnchors` are the aporte's piece points of the
// previous placement.
double placeRecreationAporte(AportePlacementContext& context, int aporteIndex, double missing,
                             const QList<Vec3>& oldAnchors);

} // namespace Velmo::lotengine
