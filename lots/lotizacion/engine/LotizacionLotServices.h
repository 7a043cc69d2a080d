#pragma once

// Lot records and the checks made on them: building a lot preview, the rejection test
// and the quality warnings of a generated lot, lengths shared between two rings, the
// street-facing edges of a block and arc-aware lot measures.
//
// Units: metres, square metres, degrees. Internal operations of the lot engine
// (namespace Velmo::lotengine): pure functions of their arguments.

#include "lots/lotizacion/LotizacionBlocks.h"
#include "lots/lotizacion/LotizacionPreviews.h"
#include "lots/lotizacion/LotizacionSession.h"
#include "lots/lotizacion/engine/LotizacionEngineOptions.h"
#include "lots/lotizacion/engine/LotizacionLotFrame.h"

#include <QList>
#include <QString>

namespace Velmo::lotengine
{

// A new lot: id and name as given, the block's id and name, the trimmed use (the
// block's when blank), the trimmed service (the block's when `servicio` is null), the
// ring as given with its absolute area and its perimeter.
LotizacionLotPreview makeLotPreview(const QString& id, const QString& name,
                                    const LotizacionBlock& block, QList<Vec3> ring,
                                    const QString& uso, const QString& servicio);

// Shape measures of a lot ring in a block frame.
struct LotShapeMetrics {
    double minAngleDeg = 0.0; // smallest vertex angle (a reflex vertex reports 360° − angle)
    double frontSpan = 0.0;   // extent along the front axis
    double depthSpan = 0.0;   // extent along the depth axis
    double aspectRatio = 0.0; // largest vertex distance / minimum width (+∞ when flat)
    double compactness = 0.0; // 4π·area / perimeter²
};
LotShapeMetrics lotShapeMetrics(const QList<Vec3>& ring, const Basis& basis);

// Empty for an acceptable generated lot, else the first failing reason ("area util
// baja", "angulo interior agudo", "relacion largo/ancho alta", "frente util bajo",
// "fondo util bajo") against the target area, front and depth.
QString generatedLotRejectionReason(const QList<Vec3>& ring, const LotizacionLotRule& rule,
                                    const Basis& basis, double area, double front, double depth,
                                    const LotizacionEngineOptions& options);

// The lot's findings against its targets joined by "; "; empty when none.
QString qualityWarningForLotPreview(const LotizacionLotPreview& lot, const Basis& basis,
                                    const LotizacionLotRule& rule, double area, double front,
                                    double depth, const LotizacionEngineOptions& options);

// Length (m) along which edges of the two rings overlap in plan (parallel within 1e-4,
// within 0.05 m, overlaps above 0.05 m); 0 when either has fewer than 3 points.
double sharedBoundaryLength2D(const QList<Vec3>& a, const QList<Vec3>& b);

// Share (0..1) of edge k of the ring that faces a street: samples moved 0.4 m outwards
// that fall in a road polygon, or outside the land next to one of its street edges.
double edgeStreetFraction(const QList<Vec3>& ring, int k, const QList<LotizacionRoadPreview>& roads,
                          const QList<Vec3>& baseRing, const QList<int>& baseFrontEdges);

// Edges (ascending) of the normalised ring that lie at least half on the listed land
// edges.
QList<int> streetFrontEdgesForBlock(const QList<Vec3>& ring, const QList<Vec3>& baseRing,
                                    const QList<int>& baseFrontEdges);

// The block's stored street-front edges valid for its normalised ring, without
// duplicates, ascending.
QList<int> normalizedBlockStreetFrontEdges(const LotizacionBlock& block);

// The longest stored street-front edge (lowest index on ties); −1 when none.
int preferredStreetFrontEdgeIndex(const LotizacionBlock& block);

// The longest edge (lowest index on ties) of the normalised ring, among those longer than
// 1e-9 m whose plan direction has |cos| ≥ 0.9 with `direction` (a unit plan vector);
// −1 when none does.
int blockEdgeAlignedWith(const QList<Vec3>& ring, const Vec3& direction);

// The block edge that faces the road polygons best; −1 for fewer than 3 points or no
// usable road.
int edgeFacingRoadIndex(const LotizacionBlock& block, const QList<LotizacionRoadPreview>& roads);

// Area and perimeter of the lot with its bulged sides taken as arcs (a polygon when the
// bulge list does not match the ring).
void updateLotMetricsWithArcs(LotizacionLotPreview& lot);

// Street frontage (m) of every lot of the session, in lot order; 0 for aporte lots.
QList<double> lotStreetFrontages(const LotizacionSession& session);

} // namespace Velmo::lotengine
