#include "lots/lotizacion/engine/LotizacionBlockQueries.h"

#include "lots/lotizacion/engine/LotizacionEngine.h"
#include "lots/lotizacion/engine/LotizacionPaths.h"
#include "lots/lotizacion/engine/LotizacionRoadBuffers.h"

#include <algorithm>
#include <limits>

namespace Velmo
{

namespace lotengine
{

void applyBlockTemplate(LotizacionBlock& target, const LotizacionBlock& source,
                        const QSet<QString>& usedNames)
{
    target.uso = source.uso;
    target.servicio_equipamiento = source.servicio_equipamiento;
    target.source_type = source.source_type;
    target.source_id = source.source_id;
    target.rule = source.rule;
    target.has_rule = source.has_rule;
    target.custom_rule = source.custom_rule;
    target.custom_name = source.custom_name;
    target.lots_rotated = source.lots_rotated;
    target.cabeceras = source.cabeceras;
    target.lot_line_angle_deg = source.lot_line_angle_deg;
    target.lot_guide = source.lot_guide;
    target.has_manual_ring = source.has_manual_ring;
    target.manual_ring = source.manual_ring;
    target.manual_reference_ring = source.manual_reference_ring;
    target.lotizable = source.lotizable;
    target.remnant = source.remnant;
    target.remnant_reason = source.remnant_reason;
    if (!source.name.trimmed().isEmpty() && !usedNames.contains(source.name))
        target.name = source.name;
}

namespace
{

// The first accepted block whose ring holds the point, else the accepted block whose
// centroid lies nearest (the first on ties); null when no block is accepted.
template <typename Accept>
const LotizacionBlock* blockAtOrNearest(const QList<LotizacionBlock>& blocks, const QPointF& point,
                                        Accept accept)
{
    const Vec3 p{point.x(), point.y(), 0};
    for (const LotizacionBlock& b : blocks) {
        if (accept(b) && pointInRing(p, b.ring))
            return &b;
    }
    const LotizacionBlock* best = nullptr;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (const LotizacionBlock& b : blocks) {
        if (!accept(b))
            continue;
        const QPointF c = b.centroid();
        const double d =
            (c.x() - point.x()) * (c.x() - point.x()) + (c.y() - point.y()) * (c.y() - point.y());
        if (!best || d < bestDistance) {
            best = &b;
            bestDistance = d;
        }
    }
    return best;
}

} // namespace

const LotizacionBlock* bestRuleSourceBlock(const QList<LotizacionBlock>& blocks,
                                           const QPointF& point)
{
    return blockAtOrNearest(blocks, point, [](const LotizacionBlock& b) {
        return b.has_rule && b.uso_entry_index < 0 &&
               (b.rule.mode == LotizacionLotMode::Auto ||
                b.rule.mode == LotizacionLotMode::DesdeBorde ||
                b.rule.mode == LotizacionLotMode::LoteUnico);
    });
}

const LotizacionBlock* bestMatchingBlock(const QList<LotizacionBlock>& blocks, const QPointF& point)
{
    return blockAtOrNearest(blocks, point, [](const LotizacionBlock&) { return true; });
}

} // namespace lotengine

int LotizacionEngine::mergeGroupAt(const LotizacionSession& session, const QPointF& point)
{
    const Vec3 p{point.x(), point.y(), 0};
    for (const LotizacionLotPreview& lot : session.lots) {
        if (!lotengine::pointInRing(p, lot.ring))
            continue;
        return lot.merge_group >= 0 && lot.merge_group < session.lot_merges.size() ? lot.merge_group
                                                                                   : -1;
    }
    return -1;
}

int LotizacionEngine::blockMergeAt(const LotizacionSession& session, const QPointF& point)
{
    const Vec3 p{point.x(), point.y(), 0};
    for (const LotizacionBlock& block : session.blocks) {
        if (!lotengine::pointInRing(p, block.ring))
            continue;
        for (int k = 0; k < session.block_merges.size(); ++k) {
            if (lotengine::pointInRing(session.block_merges[k].first, block.ring) ||
                lotengine::pointInRing(session.block_merges[k].second, block.ring))
                return k;
        }
        return -1;
    }
    return -1;
}

QList<int> LotizacionEngine::neighborBlocksAcrossRoad(const LotizacionSession& session,
                                                      int blockIndex)
{
    if (blockIndex < 0 || blockIndex >= session.blocks.size())
        return {};
    double widest = 0.0;
    for (const LotizacionRoadAxis& axis : session.road_axes) {
        widest = std::max({widest, 0.5, axis.width});
        for (double w : axis.vertex_widths)
            widest = std::max(widest, w);
    }
    const double reach = std::max(widest, 1.0) * 1.6;
    QList<int> out;
    for (int k = 0; k < session.blocks.size(); ++k) {
        if (k == blockIndex)
            continue;
        if (lotengine::bridgeBetweenBlocks(session.blocks[blockIndex].ring, session.blocks[k].ring,
                                           reach)
                .size() == 4)
            out.append(k);
    }
    return out;
}

} // namespace Velmo
