// Input validation of a lotizacion design: the land ring, the seed block rings and the
// overlaps of seed blocks inside the land.

#include "lots/lotizacion/LotizacionGeometry.h"
#include "lots/lotizacion/engine/LotizacionEngine.h"
#include "lots/lotizacion/engine/LotizacionPaths.h"

#include <cmath>

namespace Velmo
{

using namespace lotengine;

QStringList LotizacionEngine::validateInputs(const LotizacionSession& session)
{
    const QString land = LotizacionInputGeometry::ringError(session.base_ring);
    if (!land.isEmpty())
        return {QStringLiteral("Matriz: %1").arg(land)};

    const auto label = [](const LotizacionBlock& block) {
        return block.name.isEmpty() ? block.id : block.name;
    };
    QStringList messages;
    for (const LotizacionBlock& block : session.seed_blocks) {
        const QString error = LotizacionInputGeometry::ringError(block.ring);
        if (!error.isEmpty())
            messages.append(QStringLiteral("Manzana %1: %2").arg(label(block), error));
    }
    if (!messages.isEmpty())
        return messages;

    const LocalPathFrame frame(session.base_ring);
    const QPainterPath landPath = pathFromRing(session.base_ring);
    QList<QPainterPath> clipped;
    QList<QRectF> bounds;
    clipped.reserve(session.seed_blocks.size());
    for (const LotizacionBlock& block : session.seed_blocks) {
        clipped.append(robustIntersected(pathFromRing(block.ring), landPath));
        bounds.append(clipped.last().boundingRect());
    }
    for (qsizetype i = 0; i < clipped.size(); ++i) {
        for (qsizetype j = i + 1; j < clipped.size(); ++j) {
            if (clipped[i].isEmpty() || clipped[j].isEmpty() || !bounds[i].intersects(bounds[j]))
                continue;
            const QPainterPath overlap = robustIntersected(clipped[i], clipped[j]);
            double area = 0.0;
            for (const QList<Vec3>& ring : ringsFromPath(overlap, 1e-8))
                area += std::abs(lotizacionPolygonArea(ring));
            if (area > 1e-6)
                messages.append(
                    QStringLiteral(
                        "Las manzanas %1 y %2 se superponen (%3 m²). Corrija sus linderos.")
                        .arg(label(session.seed_blocks[i]), label(session.seed_blocks[j]))
                        .arg(area, 0, 'f', 6));
        }
    }
    return messages;
}

} // namespace Velmo
