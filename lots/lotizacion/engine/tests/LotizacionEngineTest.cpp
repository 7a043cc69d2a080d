#include "lots/lotizacion/engine/LotizacionEngine.h"

#include "lots/lotizacion/LotizacionGeometry.h"
#include "testing/Rings.h"

#include <gtest/gtest.h>

using namespace Velmo;
using VelmoTest::rectangle;

namespace
{

LotizacionBlock blockOf(const QString& id, const QString& name, QList<Vec3> ring)
{
    LotizacionBlock b;
    b.id = id;
    b.name = name;
    b.ring = std::move(ring);
    return b;
}

} // namespace

TEST(LotizacionEngineSession, ValidateInputs)
{
    // Seed blocks are checked (not the generated ones), and only when the land is usable.
    LotizacionSession s;
    s.base_ring = rectangle(0, 0, 100, 100);
    s.seed_blocks = {blockOf("b1", "A", rectangle(0, 0, 40, 30))};
    EXPECT_TRUE(LotizacionEngine::validateInputs(s).isEmpty());

    s.seed_blocks.append(blockOf("b2", "B", {{0, 0, 0}, {10, 0, 0}}));
    EXPECT_EQ(LotizacionEngine::validateInputs(s),
              (QStringList{QStringLiteral("Manzana B: El contorno debe tener al menos tres "
                                          "vértices distintos.")}));

    s.base_ring = {{0, 0, 0}, {1, 1, 0}, {1, 0, 0}, {0, 1, 0}};
    EXPECT_EQ(LotizacionEngine::validateInputs(s),
              (QStringList{
                  QStringLiteral("Matriz: El contorno se autointersecta entre los lados 1 y 3.")}));
}

TEST(LotizacionEngineSession, FreezeBlockAsRigid)
{
    LotizacionSession s;
    s.blocks = {blockOf("b1", "A", rectangle(0, 0, 40, 30)),
                blockOf("b2", "B", {{0, 0, 0}, {10, 0, 0}, {10, 0, 0}})};
    LotizacionLotPreview mine;
    mine.block_id = "b1";
    mine.name = "1";
    LotizacionLotPreview other;
    other.block_id = "b9";
    s.lots = {mine, other, mine};

    EXPECT_EQ(LotizacionEngine::freezeBlockAsRigid(s, 5), -1);
    EXPECT_EQ(LotizacionEngine::freezeBlockAsRigid(s, -1), -1);
    ASSERT_EQ(LotizacionEngine::freezeBlockAsRigid(s, 0), 0);
    ASSERT_EQ(s.rigid_blocks.size(), 1);
    const LotizacionRigidBlock& r = s.rigid_blocks[0];
    EXPECT_EQ(r.name, "A");
    EXPECT_EQ(r.base_ring, rectangle(0, 0, 40, 30));
    EXPECT_EQ(r.base_lots.size(), 2);
    EXPECT_EQ(r.pivot, (Vec3{20, 15, 0}));
    EXPECT_EQ(r.angle_deg, 0.0);
    EXPECT_EQ(s.blocks[0].rigid_block_index, 0);
    // Frozen once: the same index, nothing appended.
    EXPECT_EQ(LotizacionEngine::freezeBlockAsRigid(s, 0), 0);
    EXPECT_EQ(s.rigid_blocks.size(), 1);
    // Two distinct points only.
    EXPECT_EQ(LotizacionEngine::freezeBlockAsRigid(s, 1), -1);
    EXPECT_EQ(s.rigid_blocks.size(), 1);
}

TEST(LotizacionEngineSession, RotatedCellOfBlock)
{
    LotizacionSession s;
    s.auto_layout.rotated_cells = {{100, 100, 0}, {10, 10, 0}, {20, 20, 0}};
    EXPECT_EQ(LotizacionEngine::rotatedCellOfBlock(s, blockOf("b", "A", rectangle(0, 0, 40, 30))),
              1);
    EXPECT_EQ(LotizacionEngine::rotatedCellOfBlock(s, blockOf("b", "A", rectangle(50, 0, 60, 30))),
              -1);
}

TEST(LotizacionEngineSession, BlockZones)
{
    LotizacionSession s;
    s.blocks = {blockOf("b1", "A", rectangle(0, 0, 40, 30)),
                blockOf("b2", "B", rectangle(100, 0, 140, 30))};
    s.blocks[0].rule.mode = LotizacionLotMode::DesdeEje;
    s.blocks[0].rule.selected_edge_index = 2;
    s.blocks[0].rule.axis_points = {{0, 15, 0}, {40, 15, 0}};
    s.blocks[0].rule.frente_ideal = 12;
    // One cut splits block A at x = 20; the far cut does not touch it.
    s.block_cuts = {{{20, -5, 0}, {20, 35, 0}}, {{300, 0, 0}, {300, 10, 0}}};
    LotizacionBlockZone east;
    east.anchor = Vec3{30, 15, 0};
    s.block_zones = {east};

    QList<Vec3> piece;
    EXPECT_EQ(LotizacionEngine::blockZoneAt(s, 0, Vec3{35, 5, 0}, &piece), 0);
    EXPECT_NEAR(std::abs(lotizacionPolygonArea(piece)), 600.0, 0.1);
    piece.clear();
    EXPECT_EQ(LotizacionEngine::blockZoneAt(s, 0, Vec3{10, 5, 0}, &piece), -1);
    EXPECT_NEAR(std::abs(lotizacionPolygonArea(piece)), 600.0, 0.1);
    // Block B is not cut; indices outside the blocks have no zone.
    EXPECT_EQ(LotizacionEngine::blockZoneAt(s, 1, Vec3{110, 5, 0}), -1);
    EXPECT_EQ(LotizacionEngine::blockZoneAt(s, 2, Vec3{10, 5, 0}), -1);
    EXPECT_EQ(LotizacionEngine::blockZoneAt(s, 0, Vec3{60, 5, 0}), -1);

    // A new zone for the western piece: anchored inside it, with the block's rule in mode
    // "auto" without a front edge or guide.
    ASSERT_EQ(LotizacionEngine::ensureBlockZoneAt(s, 0, Vec3{10, 5, 0}), 1);
    ASSERT_EQ(s.block_zones.size(), 2);
    const LotizacionBlockZone& west = s.block_zones[1];
    EXPECT_LT(west.anchor.x, 20.0);
    EXPECT_GT(west.anchor.x, 0.0);
    EXPECT_EQ(west.rule.mode, LotizacionLotMode::Auto);
    EXPECT_EQ(west.rule.selected_edge_index, -1);
    EXPECT_TRUE(west.rule.axis_points.isEmpty());
    EXPECT_EQ(west.rule.frente_ideal, 12.0);
    // Asking again finds it; an existing zone is returned as is.
    EXPECT_EQ(LotizacionEngine::ensureBlockZoneAt(s, 0, Vec3{5, 25, 0}), 1);
    EXPECT_EQ(LotizacionEngine::ensureBlockZoneAt(s, 0, Vec3{35, 25, 0}), 0);
    EXPECT_EQ(LotizacionEngine::ensureBlockZoneAt(s, 1, Vec3{110, 5, 0}), -1);
    EXPECT_EQ(s.block_zones.size(), 2);
}
