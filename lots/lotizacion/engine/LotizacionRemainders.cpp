#include "lots/lotizacion/engine/LotizacionRemainders.h"

#include "lots/lotizacion/LotizacionGeometry.h"
#include "lots/lotizacion/engine/LotizacionLotServices.h"
#include "lots/lotizacion/engine/LotizacionPaths.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace Velmo::lotengine
{

void appendRemnant(QList<LotizacionLotPreview>& remainders, const LotizacionBlock& block,
                   const QList<Vec3>& ring, const QString& warning)
{
    LotizacionLotPreview remnant = makeLotPreview(
        QStringLiteral("%1_rem_%2").arg(block.id).arg(remainders.size() + 1),
        QStringLiteral("Remanente"), block, ring, QStringLiteral("REMANENTE"), QString());
    remnant.quality_warning = warning;
    remainders.append(std::move(remnant));
}

void applyRemainderPolicy(QList<LotizacionLotPreview>* lots, const QList<QList<Vec3>>& pieces,
                          const LotizacionBlock& block, const LotizacionLotRule& rule,
                          const Basis& frame, double targetArea, double targetFront,
                          double targetDepth, const LotizacionEngineOptions& options,
                          QList<LotizacionLotPreview>* remainders)
{
    if (pieces.isEmpty() || !lots)
        return;
    const LotizacionRemainderPolicy policy = rule.remainder_policy;
    if (policy == LotizacionRemainderPolicy::Keep || lots->isEmpty()) {
        if (remainders)
            for (const QList<Vec3>& piece : pieces)
                appendRemnant(*remainders, block, piece);
        return;
    }
    if (policy == LotizacionRemainderPolicy::AsLot) {
        for (const QList<Vec3>& piece : pieces)
            lots->append(
                makeLotPreview(QStringLiteral("%1_lot_tmp_%2").arg(block.id).arg(lots->size() + 1),
                               QString(), block, piece, rule.uso, rule.servicio_equipamiento));
        return;
    }
    for (const QList<Vec3>& piece : pieces) {
        const QPointF cp = lotizacionPolygonCentroid(piece);
        const QPainterPath piecePath = pathFromRing(piece);
        int chosen = -1;
        double chosenShared = 0.0;
        double chosenDistance = 0.0;
        QList<Vec3> chosenRing;
        for (qsizetype i = 0; i < lots->size(); ++i) {
            const LotizacionLotPreview& lot = (*lots)[i];
            const double shared = sharedBoundaryLength2D(lot.ring, piece);
            if (!(shared > 0.05))
                continue;
            const QList<QList<Vec3>> united =
                ringsFromPath(robustUnited(pathFromRing(lot.ring), piecePath));
            if (united.size() != 1 || !ringLooksSimple2D(united.first()))
                continue;
            if (!generatedLotRejectionReason(united.first(), rule, frame, targetArea, targetFront,
                                             targetDepth, options)
                     .isEmpty())
                continue;
            const QPointF c = lot.centroid();
            const double distance =
                (c.x() - cp.x()) * (c.x() - cp.x()) + (c.y() - cp.y()) * (c.y() - cp.y());
            bool better = chosen < 0 || shared > chosenShared + 1e-6;
            if (!better && chosen >= 0 && std::abs(shared - chosenShared) <= 1e-6)
                better = distance < chosenDistance;
            if (better) {
                chosen = static_cast<int>(i);
                chosenShared = shared;
                chosenDistance = distance;
                chosenRing = united.first();
            }
        }
        if (chosen >= 0) {
            LotizacionLotPreview& lot = (*lots)[chosen];
            lot.ring = chosenRing;
            lot.area = std::abs(lotizacionPolygonArea(chosenRing));
            lot.perimeter = lotizacionPolygonPerimeter(chosenRing);
        } else if (remainders) {
            appendRemnant(*remainders, block, piece, QStringLiteral("remanente no absorbible"));
        }
    }
}

void enforceLotMinimums(QList<LotizacionLotPreview>* lots, QList<double>* targetAreas,
                        QList<double>* targetFronts, const Basis& frame,
                        const LotizacionLotRule& rule, const LotizacionBlock& block,
                        QList<LotizacionLotPreview>* remainders)
{
    if (!lots || !(rule.frente_minimo > 0.0 || rule.area_minima > 0.0))
        return;
    const qsizetype budget = 2 * lots->size() + 4;
    QSet<QString> skipped;
    const auto removeAt = [&](qsizetype k) {
        lots->removeAt(k);
        if (targetAreas && k < targetAreas->size())
            targetAreas->removeAt(k);
        if (targetFronts && k < targetFronts->size())
            targetFronts->removeAt(k);
    };
    for (qsizetype pass = 0; pass < budget && !lots->isEmpty(); ++pass) {
        qsizetype k = -1;
        for (qsizetype i = 0; i < lots->size(); ++i) {
            const LotizacionLotPreview& lot = (*lots)[i];
            if (skipped.contains(lot.id))
                continue;
            bool fails = false;
            if (rule.area_minima > 0.0 &&
                std::max(lot.area, lot.area_before_chamfer) < rule.area_minima - 0.005)
                fails = true;
            else if (rule.frente_minimo > 0.0 &&
                     projectedSpan(lot.ring, frame, frame.frontAxis) < rule.frente_minimo - 0.0001)
                fails = true;
            if (fails && (k < 0 || lot.area < (*lots)[k].area))
                k = i;
        }
        if (k < 0)
            return;
        struct Neighbour {
            qsizetype index;
            double shared;
        };
        QList<Neighbour> neighbours;
        for (qsizetype j = 0; j < lots->size(); ++j) {
            if (j == k)
                continue;
            const double shared = sharedBoundaryLength2D((*lots)[j].ring, (*lots)[k].ring);
            if (shared > 0.05)
                neighbours.append({j, shared});
        }
        // Stable, so that equal boundaries keep the list order and the result does not
        // change between identical runs.
        std::stable_sort(
            neighbours.begin(), neighbours.end(),
            [](const Neighbour& a, const Neighbour& b) { return a.shared > b.shared; });
        bool merged = false;
        for (const Neighbour& n : neighbours) {
            const QList<Vec3> ring = unionOfAdjacentRings({(*lots)[n.index].ring, (*lots)[k].ring});
            if (ring.size() <= 2 || !ringLooksSimple2D(ring))
                continue;
            LotizacionLotPreview& target = (*lots)[n.index];
            target.ring = ring;
            target.area = std::abs(lotizacionPolygonArea(ring));
            target.perimeter = lotizacionPolygonPerimeter(ring);
            if (targetAreas && n.index < targetAreas->size() && k < targetAreas->size())
                (*targetAreas)[n.index] += (*targetAreas)[k];
            if (targetFronts && n.index < targetFronts->size() && k < targetFronts->size())
                (*targetFronts)[n.index] += (*targetFronts)[k];
            removeAt(k);
            merged = true;
            break;
        }
        if (merged)
            continue;
        if (!remainders) {
            skipped.insert((*lots)[k].id);
            continue;
        }
        appendRemnant(*remainders, block, (*lots)[k].ring,
                      QStringLiteral("no cumple el minimo exigible"));
        removeAt(k);
    }
}

} // namespace Velmo::lotengine
