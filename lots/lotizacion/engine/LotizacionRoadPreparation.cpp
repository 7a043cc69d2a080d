// The road axes as the regeneration pass works with them, and the bridges of recorded
// block merges: automatic axes rebuilt from the layout (or handed over to the user),
// detached ones dropped, curved user axes flattened for the pass (the store gives them
// back at its end), the network normalised and named; then every axis crossing a bridge
// between two merged blocks cut there, so the two blocks become one.

#include "lots/lotizacion/LotizacionGeometry.h"
#include "lots/lotizacion/LotizacionStreetNaming.h"
#include "lots/lotizacion/engine/LotizacionAutomaticAxes.h"
#include "lots/lotizacion/engine/LotizacionPaths.h"
#include "lots/lotizacion/engine/LotizacionRegeneratePass.h"
#include "lots/lotizacion/engine/LotizacionRoadBuffers.h"
#include "lots/lotizacion/engine/LotizacionRoadNetwork.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace Velmo::lotengine
{

namespace
{

double polylineLength(const QList<Vec3>& points)
{
    double length = 0.0;
    for (qsizetype i = 1; i < points.size(); ++i)
        length += std::hypot(points[i].x - points[i - 1].x, points[i].y - points[i - 1].y);
    return length;
}

bool samePolyline(const QList<Vec3>& a, const QList<Vec3>& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (std::hypot(a[i].x - b[i].x, a[i].y - b[i].y) > 1e-6)
            return false;
    return true;
}

// The automatic axes rebuilt from the layout, with the bank fits the user fitted on the
// previous axes of the same key given back unless the rebuild dropped the adjustments.
void rebuildAutomaticAxesKeepingBankFits(LotizacionSession& session)
{
    QHash<QString, QList<LotizacionRoadBankFit>> savedFits;
    for (const LotizacionRoadAxis& axis : std::as_const(session.road_axes))
        if (!axis.auto_key.isEmpty() && !axis.bank_fits.isEmpty())
            savedFits.insert(axis.auto_key, axis.bank_fits);

    rebuildAutomaticRoadAxes(session);

    if (session.auto_layout.road_rebuild_flag_a || savedFits.isEmpty())
        return;
    for (LotizacionRoadAxis& axis : session.road_axes) {
        if (axis.auto_key.isEmpty())
            continue;
        const auto it = savedFits.constFind(axis.auto_key);
        if (it != savedFits.constEnd())
            axis.bank_fits = *it;
    }
}

// Widest road of the network (0 without axes): the size of a bridge across any road.
double widestRoad(const QList<LotizacionRoadAxis>& axes)
{
    double widest = 0.0;
    for (const LotizacionRoadAxis& axis : axes) {
        widest = std::max(widest, std::max(axis.width, 0.5));
        for (double w : axis.vertex_widths)
            widest = std::max(widest, w);
    }
    return widest;
}

// The axes with every stretch inside a bridge removed; an axis cut into several pieces
// gives one axis per piece ("%1_u%2", automatic key "%1.u%2", numbered over all pieces).
QList<LotizacionRoadAxis> axesCutAtBridges(const QList<LotizacionRoadAxis>& axes,
                                           const QList<QList<Vec3>>& bridges,
                                           const QStringList& detachedKeys)
{
    QList<LotizacionRoadAxis> result;
    for (const LotizacionRoadAxis& axis : axes) {
        QList<QList<Vec3>> pieces{axis.points};
        for (const QList<Vec3>& bridge : bridges) {
            QList<QList<Vec3>> next;
            for (const QList<Vec3>& piece : std::as_const(pieces))
                next.append(polylineOutsideConvex(piece, bridge));
            pieces = next;
        }
        // Untouched only when the one piece left is the whole axis: an axis that merely
        // ends inside a bridge keeps its point count but must still be shortened.
        if (pieces.size() == 1 && samePolyline(pieces.front(), axis.points)) {
            result.append(axis);
            continue;
        }
        for (qsizetype k = 1; k <= pieces.size(); ++k) {
            const QList<Vec3>& piece = pieces[k - 1];
            if (piece.size() < 2 || polylineLength(piece) < 0.5)
                continue;
            LotizacionRoadAxis copy = axis;
            copy.points = piece;
            copy.vertex_widths.clear();
            copy.id = QStringLiteral("%1_u%2").arg(axis.id).arg(k);
            if (!axis.auto_key.isEmpty()) {
                copy.auto_key = QStringLiteral("%1.u%2").arg(axis.auto_key).arg(k);
                if (detachedKeys.contains(copy.auto_key))
                    continue;
            }
            result.append(copy);
        }
    }
    return result;
}

} // namespace

void prepareRoadAxes(RegeneratePass& pass)
{
    LotizacionSession& session = pass.session;
    LotizacionAutoLayout& layout = session.auto_layout;

    if (layout.dividir_manzana) {
        session.road_axes.clear();
        session.block_merges.clear();
        layout.road_rebuild_flag_a = false;
        layout.road_rebuild_flag_b = false;
    } else if (!layout.auto_streets) {
        // The layout no longer owns its axes: they become the user's, remembering their key.
        for (LotizacionRoadAxis& axis : session.road_axes) {
            if (axis.auto_key.isEmpty())
                continue;
            axis.origin_key = axis.auto_key;
            axis.auto_key.clear();
        }
        layout.road_rebuild_flag_a = false;
        layout.road_rebuild_flag_b = false;
    } else {
        rebuildAutomaticAxesKeepingBankFits(session);
        // An axis the user detached stays away even when the rebuild made it again.
        const QStringList& detached = layout.detached_keys;
        session.road_axes.removeIf([&detached](const LotizacionRoadAxis& axis) {
            return !axis.auto_key.isEmpty() && detached.contains(axis.auto_key);
        });
    }

    // The rest of the pass cuts with polylines; the user's arcs come back from the store.
    for (LotizacionRoadAxis& axis : session.road_axes) {
        if (!axis.auto_key.isEmpty() || !axis.isCurved())
            continue;
        pass.curvedAxisStore.insert(axis.id, axis);
        QList<double> widths;
        axis.points = lotizacionSampledAxisPoints(axis, &widths, nullptr);
        axis.vertex_widths = widths;
        axis.bulges.clear();
        axis.smooth = false;
    }

    session.road_axes = normalizedRoadNetwork(session.road_axes, session.base_ring, pass.options);
    lotizacionApplyStreetNames(session);
}

void applyBlockMergeBridges(RegeneratePass& pass)
{
    LotizacionSession& session = pass.session;
    if (session.auto_layout.dividir_manzana)
        session.block_merges.clear();
    if (session.block_merges.isEmpty())
        return;

    const QList<QList<Vec3>> freeRings = ringsFromPath(
        robustSubtracted(pass.landPath, pass.roadUnion), pass.options.minBlockPieceArea);
    const double bridgeWidth = std::max(widestRoad(session.road_axes), 1.0) * 1.6;

    const auto firstRingHolding = [&freeRings](const Vec3& point) {
        for (qsizetype i = 0; i < freeRings.size(); ++i)
            if (pointInRing(point, freeRings[i]))
                return i;
        return qsizetype(-1);
    };

    QList<QList<Vec3>> bridges;
    for (const auto& merge : std::as_const(session.block_merges)) {
        const qsizetype i = firstRingHolding(merge.first);
        const qsizetype j = firstRingHolding(merge.second);
        if (i < 0 || j < 0 || i == j)
            continue;
        const QList<Vec3> bridge = bridgeBetweenBlocks(freeRings[i], freeRings[j], bridgeWidth);
        if (bridge.size() == 4)
            bridges.append(bridge);
    }
    if (bridges.isEmpty())
        return;

    session.road_axes =
        axesCutAtBridges(session.road_axes, bridges, session.auto_layout.detached_keys);
    rebuildRoadPolygons(session, pass.options, pass.landPath, pass.roadUnion);
}

} // namespace Velmo::lotengine
