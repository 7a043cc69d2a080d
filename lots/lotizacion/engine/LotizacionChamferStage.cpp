// Corner chamfers, road widening and the road lists of the later stages of a
// regeneration pass.

#include "lots/lotizacion/LotizacionGeometry.h"
#include "lots/lotizacion/engine/LotizacionChamfers.h"
#include "lots/lotizacion/engine/LotizacionLotServices.h"
#include "lots/lotizacion/engine/LotizacionPaths.h"
#include "lots/lotizacion/engine/LotizacionRegeneratePass.h"

#include <QPointF>

#include <cmath>

namespace Velmo::lotengine
{

namespace
{

const QString kOchavoId = QStringLiteral("ochavo");
const QString kEnsancheId = QStringLiteral("ensanche");

// True when one edge of the normalised polygon (more than 2 points) passes within 0.05 m
// of the point.
bool polygonEdgeNear(const QList<Vec3>& polygon, const QPointF& point)
{
    const QList<Vec3> p = lotizacionNormalizeRing(polygon);
    const qsizetype n = p.size();
    if (n <= 2)
        return false;
    for (qsizetype k = 1; k <= n; ++k) {
        if (pointToSegmentDistanceForExtension(point, p[k - 1], p[k % n]) <= 0.05)
            return true;
    }
    return false;
}

// The road polygon that owns a cut-off corner: the first polygon holding the corner
// pushed into the road where an odd number of the pieces of its road hold it (two
// overlapping pieces of one road cancel out), else the first polygon with an edge on the
// corner; −1 when neither.
int chamferOwner(const QList<Vec3>& cut, const QList<LotizacionRoadPreview>& roads)
{
    const QList<Vec3> pushed = overlappingChamferCut(cut, 0.01);
    if (pushed.size() < 2)
        return -1;
    const Vec3 t = pushed[1];
    for (int i = 0; i < roads.size(); ++i) {
        if (!pointInRing(t, roads[i].polygon))
            continue;
        int count = 0;
        for (const LotizacionRoadPreview& other : roads) {
            if (other.id == roads[i].id && pointInRing(t, other.polygon))
                ++count;
        }
        if (count % 2 == 1)
            return i;
    }
    const Vec3& h = cut[1];
    const QPointF corner(h.x, h.y);
    for (int i = 0; i < roads.size(); ++i) {
        if (polygonEdgeNear(roads[i].polygon, corner))
            return i;
    }
    return -1;
}

void cutCornerChamfers(RegeneratePass& pass)
{
    LotizacionSession& session = pass.session;
    const LotizacionAutoLayout& layout = session.auto_layout;
    QList<QList<Vec3>> cuts;
    QList<LotizacionArc> arcs;
    for (LotizacionBlock& block : session.blocks) {
        if (block.ring.size() <= 2 || block.has_manual_ring || block.rigid_block_index >= 0)
            continue;
        block.unchamfered_ring = block.ring;
        block.ring = chamferedBlockRing(block.ring, session.base_ring,
                                        session.street_front_base_edge_indices, layout.chamfer_size,
                                        layout.chamfer_curved, &cuts, &arcs);
        block.area = std::abs(lotizacionPolygonArea(block.ring));
        block.street_front_edge_indices = streetFrontEdgesForBlock(
            block.ring, session.base_ring, session.street_front_base_edge_indices);
    }

    // Owners are searched among the roads as they were before any chamfer piece.
    const QList<LotizacionRoadPreview> roads = session.road_polygons;
    for (const QList<Vec3>& cut : cuts) {
        LotizacionRoadPreview piece;
        piece.id = kOchavoId;
        piece.name = QStringLiteral("Ochavo");
        piece.width = layout.chamfer_size;
        piece.polygon = cut;
        piece.owner_index = chamferOwner(cut, roads);
        session.road_polygons.append(piece);
    }
    pass.ochavoArcs = arcs;
    session.ochavo_arcs = arcs;
}

// A narrow or small remnant ("retazo") with an edge midpoint on a road becomes a widening
// of that road. Blocks are examined from the last so that removing one keeps the
// positions of those still to come.
void widenRoadsWithRemnants(LotizacionSession& session)
{
    for (qsizetype b = session.blocks.size() - 1; b >= 0; --b) {
        const LotizacionBlock& block = session.blocks[b];
        if (block.lotizable || block.has_manual_ring ||
            !block.remnant_reason.startsWith(QStringLiteral("retazo")))
            continue;
        const QList<Vec3> ring = lotizacionNormalizeRing(block.ring);
        const qsizetype n = ring.size();
        int road = -1;
        for (qsizetype k = 1; k <= n && road < 0; ++k) {
            const Vec3& a = ring[k - 1];
            const Vec3& c = ring[k % n];
            const QPointF mid((a.x + c.x) / 2, (a.y + c.y) / 2);
            for (int j = 0; j < session.road_polygons.size(); ++j) {
                const LotizacionRoadPreview& candidate = session.road_polygons[j];
                if (candidate.id != kOchavoId && polygonEdgeNear(candidate.polygon, mid)) {
                    road = j;
                    break;
                }
            }
        }
        if (road < 0)
            continue;
        LotizacionRoadPreview piece;
        piece.id = kEnsancheId;
        piece.name = QStringLiteral("Ensanche de vía");
        piece.width = session.road_polygons[road].width;
        piece.polygon = ring;
        piece.owner_index = road;
        session.road_polygons.append(piece);
        session.blocks.removeAt(b);
    }
}

// Road pieces of a curved user axis (or of a piece "%1_u%2" cut from one) and of the
// automatic curved grid.
bool isCurvedRoadPiece(const QString& id, const QHash<QString, LotizacionRoadAxis>& store)
{
    if (!store.isEmpty() && store.contains(id))
        return true;
    const qsizetype cut = id.lastIndexOf(QStringLiteral("_u"));
    if (cut >= 0 && !store.isEmpty() && store.contains(id.left(cut)))
        return true;
    return id.startsWith(QStringLiteral("auto_C"));
}

} // namespace

void cutChamfersAndWidening(RegeneratePass& pass)
{
    LotizacionSession& session = pass.session;
    const LotizacionAutoLayout& layout = session.auto_layout;
    pass.ochavoArcs.clear();
    if (!layout.dividir_manzana && layout.chamfer_corners)
        cutCornerChamfers(pass);
    else
        session.ochavo_arcs.clear();

    widenRoadsWithRemnants(session);

    pass.plainRoads.clear();
    pass.curvedRoads.clear();
    for (const LotizacionRoadPreview& road : session.road_polygons) {
        if (road.id == kOchavoId)
            continue;
        pass.plainRoads.append(road);
        if (isCurvedRoadPiece(road.id, pass.curvedAxisStore))
            pass.curvedRoads.append(road);
    }
}

} // namespace Velmo::lotengine
