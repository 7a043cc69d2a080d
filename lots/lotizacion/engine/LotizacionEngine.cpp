#include "lots/lotizacion/engine/LotizacionEngine.h"

#include "lots/lotizacion/LotizacionGeometry.h"
#include "lots/lotizacion/engine/LotizacionPaths.h"
#include "lots/lotizacion/engine/LotizacionRingCuts.h"

#include <algorithm>
#include <limits>

namespace Velmo
{

using namespace lotengine;

int LotizacionEngine::freezeBlockAsRigid(LotizacionSession& session, int blockIndex)
{
    if (blockIndex < 0 || blockIndex >= session.blocks.size())
        return -1;
    LotizacionBlock& block = session.blocks[blockIndex];
    if (block.rigid_block_index >= 0)
        return block.rigid_block_index;
    const QList<Vec3> ring = lotizacionNormalizeRing(block.ring);
    if (ring.size() <= 2)
        return -1;
    LotizacionRigidBlock rigid;
    rigid.name = block.name;
    rigid.base_ring = ring;
    for (const LotizacionLotPreview& lot : session.lots) {
        if (lot.block_id == block.id)
            rigid.base_lots.append(lot);
    }
    const QPointF c = block.centroid();
    rigid.pivot = Vec3{c.x(), c.y(), 0.0};
    rigid.angle_deg = 0.0;
    session.rigid_blocks.append(rigid);
    block.rigid_block_index = static_cast<int>(session.rigid_blocks.size() - 1);
    return block.rigid_block_index;
}

int LotizacionEngine::rotatedCellOfBlock(const LotizacionSession& session,
                                         const LotizacionBlock& block)
{
    const LotizacionAutoLayout& layout = session.auto_layout;
    if (layout.rotated_cells.isEmpty())
        return -1;
    // The marks moved onto the rebuilt grid count only while they still pair with the
    // user's marks one to one.
    const QList<Vec3>& cells = layout.rotated_cells_current.size() == layout.rotated_cells.size()
                                   ? layout.rotated_cells_current
                                   : layout.rotated_cells;
    for (qsizetype i = 0; i < cells.size(); ++i) {
        if (pointInRing(cells[i], block.ring))
            return static_cast<int>(i);
    }
    return -1;
}

int LotizacionEngine::borderStripOfBlock(const LotizacionSession& session,
                                         const LotizacionBlock& block)
{
    const QList<QList<Vec3>>& rings = session.auto_layout.border_strip_rings;
    const QPointF c = block.centroid();
    for (qsizetype i = 0; i < rings.size(); ++i) {
        if (pointInRing(Vec3{c.x(), c.y(), 0}, rings[i]))
            return static_cast<int>(i);
    }
    return -1;
}

QList<QList<Vec3>> LotizacionEngine::blockZonePieces(const LotizacionSession& session,
                                                     int blockIndex)
{
    if (blockIndex < 0 || blockIndex >= session.blocks.size())
        return {};
    const QList<Vec3>& ring = session.blocks[blockIndex].ring;
    const LocalPathFrame frame(ring);
    return splitRingByCuts(ring, cutsNearRing(ring, session.block_cuts), 1.0);
}

int LotizacionEngine::blockZoneAt(const LotizacionSession& session, int blockIndex,
                                  const Vec3& point, QList<Vec3>* pieceRing)
{
    if (blockIndex < 0 || blockIndex >= session.blocks.size())
        return -1;
    const QList<Vec3> ring = lotizacionNormalizeRing(session.blocks[blockIndex].ring);
    if (ring.size() < 3)
        return -1;
    const QList<QList<Vec3>> pieces = blockZonePieces(session, blockIndex);
    if (pieces.size() <= 1)
        return -1;
    for (const QList<Vec3>& piece : pieces) {
        if (!pointInRing(point, piece))
            continue;
        if (pieceRing)
            *pieceRing = piece;
        for (qsizetype z = 0; z < session.block_zones.size(); ++z) {
            if (pointInRing(session.block_zones[z].anchor, piece))
                return static_cast<int>(z);
        }
        return -1;
    }
    return -1;
}

int LotizacionEngine::ensureBlockZoneAt(LotizacionSession& session, int blockIndex,
                                        const Vec3& point)
{
    QList<Vec3> piece;
    const int zone = blockZoneAt(session, blockIndex, point, &piece);
    if (zone >= 0)
        return zone;
    if (piece.size() <= 2)
        return -1;
    LotizacionBlockZone z;
    z.anchor = interiorPointOfRing(piece);
    z.rule = session.blocks[blockIndex].rule;
    z.rule.mode = LotizacionLotMode::Auto;
    z.rule.selected_edge_index = -1;
    z.rule.axis_points.clear();
    session.block_zones.append(z);
    return static_cast<int>(session.block_zones.size() - 1);
}

} // namespace Velmo
