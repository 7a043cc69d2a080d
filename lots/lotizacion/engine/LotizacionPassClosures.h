#pragma once

// Street measures used while a regeneration pass lays out the lots of its blocks: the
// street frontage of a ring, whether a point lies on a street, and the cutting of an
// oversize lot into street-facing pieces of about the target area.
//
// Rings are open (closing edge implied), metres and square metres, plan x and y only.
// Internal operations of the lot engine (namespace Velmo::lotengine); the caller holds
// the thread's path frame.

#include "lots/lotizacion/LotizacionBlocks.h"
#include "lots/lotizacion/LotizacionPreviews.h"
#include "model/Vec3.h"

#include <QList>

namespace Velmo::lotengine
{

// Σ over the edges of the normalised ring of edge length × edgeStreetFraction against
// the street roads and the land's street edges; 0 below 3 points.
double streetFrontLength(const QList<Vec3>& ring, const QList<LotizacionRoadPreview>& streetRoads,
                         const QList<Vec3>& baseRing, const QList<int>& baseFrontEdges);

// True when the point lies within 1 m (inclusive, plan) of an edge of the normalised
// outline of one of the roads.
bool pointOnStreet(const Vec3& point, const QList<LotizacionRoadPreview>& streetRoads);

// What splitLotByArea measures a piece against.
struct AreaSplitTargets {
    double targetArea = 0.0; // Aₜ, m²
    double minFront = 0.0;   // f, m: street frontage a piece needs (0.05 m of slack)
    double minArea = 0.0;    // a, m²: area a piece needs (0.01 m² of slack)
    const LotizacionLotRule* rule = nullptr; // front and depth of the wedge lots
    const QList<LotizacionRoadPreview>* streetRoads = nullptr;
    const QList<Vec3>* baseRing = nullptr;
    const QList<int>* baseFrontEdges = nullptr;
};

// The pieces of an oversize lot ring, each of about the target area with a street front.
// A ring below 1.8·Aₜ is the only piece when its street frontage reaches f and its area
// a, else it goes to `extras`. A larger ring is cut into wedge lots along each of its
// street edges (at least f long, at least 80 % on a street, longest first) and the rest
// handled one level deeper (below depth 4, pieces of 1 m² or more); the front whose
// leftovers are smallest wins and its leftovers go to `extras`. Without a usable front
// the ring goes to `extras` and nothing is returned.
QList<QList<Vec3>> splitLotByArea(const AreaSplitTargets& targets, const QList<Vec3>& ring,
                                  int depth, QList<QList<Vec3>>* extras);

} // namespace Velmo::lotengine
