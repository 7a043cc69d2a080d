#pragma once

// A block outline edited by hand, replayed on the block's newly generated outline: what
// the user cut away from the outline they edited is cut from the new one, and what they
// added beyond it is added again when it still lies in the new outline or the road area
// and no active road axis runs through it.
//
// Paths are frame-relative (the caller holds the thread's path frame). Internal
// operation of the lot engine (namespace Velmo::lotengine).

#include "lots/lotizacion/LotizacionRoadAxis.h"
#include "lots/lotizacion/engine/LotizacionEngineOptions.h"

#include <QList>
#include <QPainterPath>

namespace Velmo::lotengine
{

// True with the replayed outline in `result`; false (result untouched) for a hand-drawn
// ring of two points or fewer or below minBlockPieceArea, a reference (the generated
// outline when empty) sharing nothing with the generated outline, or no usable ring.
bool clippedManualRingForGeneratedBlock(const QList<Vec3>& manualRing,
                                        const QList<Vec3>& referenceRing,
                                        const QList<Vec3>& generatedRing,
                                        const QPainterPath& landPath, const QPainterPath& roadUnion,
                                        const QList<LotizacionRoadAxis>& roadAxes,
                                        const LotizacionEngineOptions& options,
                                        QList<Vec3>* result);

} // namespace Velmo::lotengine
