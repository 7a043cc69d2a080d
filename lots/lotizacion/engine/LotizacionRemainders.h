#pragma once

// What happens to the pieces of a block that the cutting leaves over (the rule's
// remainder policy) and to lots below the rule's minimum front or area. Internal
// operations of the lot engine (namespace Velmo::lotengine); they change the lists in
// place and report nothing.

#include "lots/lotizacion/LotizacionBlocks.h"
#include "lots/lotizacion/LotizacionPreviews.h"
#include "lots/lotizacion/engine/LotizacionEngineOptions.h"
#include "lots/lotizacion/engine/LotizacionLotFrame.h"

#include <QList>

namespace Velmo::lotengine
{

// "keep" (or no lots): the pieces become remnants; "as_lot": temporary lots;
// "merge_to_nearest": each piece joins the lot it shares the longest boundary with
// (nearest centroid on ties) when the union is one simple acceptable ring, else it is a
// remnant "remanente no absorbible". Without `remainders` no remnant is made.
void applyRemainderPolicy(QList<LotizacionLotPreview>* lots, const QList<QList<Vec3>>& pieces,
                          const LotizacionBlock& block, const LotizacionLotRule& rule,
                          const Basis& frame, double targetArea, double targetFront,
                          double targetDepth, const LotizacionEngineOptions& options,
                          QList<LotizacionLotPreview>* remainders);

// Merges every lot below frente_minimo or area_minima into the neighbour it shares the
// longest boundary with; a lot no neighbour takes becomes a remnant "no cumple el minimo
// exigible" (or stays, without `remainders`). targetAreas / targetFronts run parallel to
// the lots and may be null or shorter.
void enforceLotMinimums(QList<LotizacionLotPreview>* lots, QList<double>* targetAreas,
                        QList<double>* targetFronts, const Basis& frame,
                        const LotizacionLotRule& rule, const LotizacionBlock& block,
                        QList<LotizacionLotPreview>* remainders);

// A remnant "<block id>_rem_<n>" named "Remanente", use "REMANENTE", numbered after the
// remnants already in the list, appended to it.
void appendRemnant(QList<LotizacionLotPreview>& remainders, const LotizacionBlock& block,
                   const QList<Vec3>& ring, const QString& warning = QString());

} // namespace Velmo::lotengine
