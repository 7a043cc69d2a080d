#pragma once

// Aporte pieces carved from a block: a strip across the block (perpendicular to its long
// axis of the layout frame) from the end nearest an anchor, just deep enough for the
// required area, then lengthened so that the rest is a whole number of lot fronts; the
// whole block when too little would remain for ordinary lots.
//
// Plan coordinates in metres; the booleans run in the thread's path frame. Internal
// operations of the lot engine (namespace Velmo::lotengine).

#include "lots/lotizacion/LotizacionAportes.h"
#include "lots/lotizacion/LotizacionBlocks.h"
#include "model/Vec3.h"

#include <QList>
#include <QPointF>

namespace Velmo::lotengine
{

// What is left of one block for aporte pieces, and the block's long axis.
struct AporteBlockState {
    QList<Vec3> availableRing;
    double availableArea = 0.0;
    Vec3 axis{1, 0, 0}; // unit; the cross direction is (−axis.y, axis.x)
};

// The rectangle between axis positions s0 and s1 across the cross range [tMin, tMax]
// widened by 5 m on both sides.
// The smallest and largest projection p·axis (plan) of the ring's points; (+∞, −∞) for an
// empty ring.
struct ProjectedExtent {
    double min = 0.0;
    double max = 0.0;
    double length() const { return max - min; }
};
ProjectedExtent projectedExtent(const QList<Vec3>& ring, const Vec3& axis);

QList<Vec3> bandRectangle(const Vec3& axis, double s0, double s1, double tMin, double tMax);

// Cuts a strip of about `target` m² (at least `minDepth` m deep) from the block's
// available ring, starting at the end nearer to `anchor` (the s_max end on a tie) and
// lengthened so that the rest is a whole number of `lotFront` fronts; the whole ring when
// the rest would be shorter than two fronts or smaller than four lot areas. Returns the
// piece (the largest one) and leaves the largest rest ring available; an empty piece
// (state unchanged) when nothing can be cut.
QList<Vec3> carveStrip(AporteBlockState& block, double target, double minDepth,
                       const QPointF& anchor, double lotFront, double lotArea);

// Records a carved piece of aporte `aporteIndex` (its index in the layout's list) in the
// block and the aporte: the piece joins the block's aporte pieces, the aporte counts one
// piece more and keeps an interior point of it. Returns the piece's area; a piece of 2
// points or fewer is not recorded and gives 0.
double recordAportePiece(LotizacionBlock& block, LotizacionAporte& aporte, int aporteIndex,
                         const QList<Vec3>& piece);

// Carves a strip of about `target` m² for the aporte from the block, at least the aporte's
// minimum width deep and starting at the end nearer to `siteCentre`, and records it.
// Returns the recorded area (0 when nothing was cut).
double placePiece(AporteBlockState& state, LotizacionBlock& block, LotizacionAporte& aporte,
                  int aporteIndex, double target, const QPointF& siteCentre, double lotFront,
                  double lotArea);

} // namespace Velmo::lotengine
