#include "lots/lotizacion/engine/LotizacionEngine.h"

#include "cad/geometry/PolygonClipper.h"
#include "lots/lotizacion/LotizacionGeometry.h"
#include "lots/lotizacion/engine/LotizacionPaths.h"

#include <algorithm>
#include <limits>

namespace Velmo
{

using namespace lotengine;

namespace
{

// Half the width of the slit a block cut makes in a block (m): wide enough to separate
// the pieces at the clipping resolution, narrow enough not to matter for lookups.
constexpr double kCutHalfWidth = 1e-3;

struct Box {
    double minX = std::numeric_limits<double>::infinity();
    double minY = std::numeric_limits<double>::infinity();
    double maxX = -std::numeric_limits<double>::infinity();
    double maxY = -std::numeric_limits<double>::infinity();

    void add(const Vec3& p)
    {
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    }
    bool overlaps(const Box& o) const
    {
        return minX <= o.maxX && o.minX <= maxX && minY <= o.maxY && o.minY <= maxY;
    }
};

Box boxOf(const QList<Vec3>& points)
{
    Box b;
    for (const Vec3& p : points)
        b.add(p);
    return b;
}

// The block ring split by the session's cuts that come near it (each cut a slit of
// 2·kCutHalfWidth); the whole ring when no cut touches it.
QList<QList<Vec3>> blockPieces(const LotizacionSession& session, const QList<Vec3>& ring)
{
    const LocalPathFrame frame(ring);
    const QPointF origin = LocalPathFrame::origin();
    const Box ringBox = boxOf(ring);
    QList<QPolygonF> slits;
    for (const QList<Vec3>& cut : session.block_cuts) {
        if (cut.size() < 2 || !boxOf(cut).overlaps(ringBox))
            continue;
        QPolygonF line;
        for (const Vec3& p : cut)
            line.append(QPointF(p.x - origin.x(), p.y - origin.y()));
        PolygonOffsetOptions options;
        options.join = PolygonJoinType::Miter;
        options.end = PolygonEndType::OpenSquare; // a cut ending on the outline still splits it
        QList<QPolygonF> slit;
        if (PolygonClipper::offset({line}, kCutHalfWidth, options, slit))
            slits += slit;
    }
    const QPainterPath path = pathFromRing(ring);
    if (slits.isEmpty())
        return ringsFromPath(path);
    return ringsFromPath(robustSubtracted(path, PolygonClipper::pathOfRings(slits)));
}

} // namespace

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
    const QList<Vec3>& cells = session.auto_layout.rotated_cells;
    for (qsizetype i = 0; i < cells.size(); ++i) {
        if (pointInRing(cells[i], block.ring))
            return static_cast<int>(i);
    }
    return -1;
}

int LotizacionEngine::blockZoneAt(const LotizacionSession& session, int blockIndex,
                                  const Vec3& point, QList<Vec3>* pieceRing)
{
    if (blockIndex < 0 || blockIndex >= session.blocks.size())
        return -1;
    const QList<Vec3> ring = lotizacionNormalizeRing(session.blocks[blockIndex].ring);
    if (ring.size() < 3)
        return -1;
    const QList<QList<Vec3>> pieces = blockPieces(session, ring);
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
