#include "lots/lotizacion/engine/LotizacionBlockQueries.h"

#include "lots/lotizacion/engine/LotizacionEngine.h"
#include "testing/QtPrinters.h"

#include <gtest/gtest.h>

using namespace Velmo;
using namespace Velmo::lotengine;

namespace
{

QList<Vec3> rect(double x0, double y0, double x1, double y1)
{
    return {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
}

LotizacionBlock blockAt(const QString& id, const QList<Vec3>& ring)
{
    LotizacionBlock b;
    b.id = id;
    b.name = id.toUpper();
    b.ring = ring;
    return b;
}

} // namespace

TEST(LotizacionBlockQueries, TemplateCopiesTheUserSettings)
{
    LotizacionBlock source = blockAt("old", rect(0, 0, 10, 10));
    source.uso = "COMERCIO";
    source.rule.frente_ideal = 12;
    source.has_rule = true;
    source.lot_line_angle_deg = 80;
    source.remnant = true;
    source.remnant_reason = "angosta";
    LotizacionBlock target = blockAt("new", rect(0, 0, 12, 10));
    target.manual_ring = rect(1, 1, 2, 2);
    target.lot_guide = {{0, 0, 0}, {1, 1, 0}};
    target.rigid_block_index = 3;

    LotizacionBlock copy = target;
    applyBlockTemplate(copy, source, {});
    EXPECT_EQ(copy.uso, QString("COMERCIO"));
    EXPECT_EQ(copy.rule, source.rule);
    EXPECT_TRUE(copy.has_rule);
    EXPECT_DOUBLE_EQ(copy.lot_line_angle_deg, 80);
    EXPECT_TRUE(copy.remnant);
    EXPECT_EQ(copy.remnant_reason, QString("angosta"));
    EXPECT_TRUE(copy.manual_ring.isEmpty()); // empty values are copied too
    EXPECT_TRUE(copy.lot_guide.isEmpty());
    EXPECT_EQ(copy.name, QString("OLD"));
    EXPECT_EQ(copy.id, QString("new"));
    EXPECT_EQ(copy.ring, target.ring);
    EXPECT_EQ(copy.rigid_block_index, 3);

    struct Row {
        const char* name;
        QString sourceName;
        QSet<QString> used;
    };
    for (const Row& r : {Row{"name_in_use", "OLD", {"OLD"}}, Row{"blank_name", "  ", {}}}) {
        SCOPED_TRACE(r.name);
        LotizacionBlock named = target;
        LotizacionBlock s = source;
        s.name = r.sourceName;
        applyBlockTemplate(named, s, r.used);
        EXPECT_EQ(named.name, QString("NEW"));
    }
}

TEST(LotizacionBlockQueries, BlocksAndMergesAtAPoint)
{
    const QList<LotizacionBlock> blocks{blockAt("a", rect(0, 0, 10, 10)),
                                        blockAt("b", rect(20, 0, 30, 10))};
    EXPECT_EQ(bestMatchingBlock(blocks, {25, 5}), &blocks[1]);
    EXPECT_EQ(bestMatchingBlock(blocks, {12, 5}), &blocks[0]); // nearest centroid
    EXPECT_EQ(bestMatchingBlock({}, {12, 5}), nullptr);

    LotizacionSession session;
    session.blocks = blocks;
    LotizacionLotPreview lot;
    lot.ring = rect(0, 0, 5, 5);
    lot.merge_group = 1;
    session.lots = {lot};
    session.lot_merges = {{{1, 1, 0}}, {{2, 2, 0}}};
    EXPECT_EQ(LotizacionEngine::mergeGroupAt(session, {2, 2}), 1);
    EXPECT_EQ(LotizacionEngine::mergeGroupAt(session, {7, 7}), -1);
    session.lots[0].merge_group = 2; // equal to the number of merges
    EXPECT_EQ(LotizacionEngine::mergeGroupAt(session, {2, 2}), -1);

    session.block_merges = {{Vec3{50, 50, 0}, Vec3{60, 60, 0}}, {Vec3{40, 5, 0}, Vec3{25, 5, 0}}};
    EXPECT_EQ(LotizacionEngine::blockMergeAt(session, {22, 2}), 1); // its second point
    EXPECT_EQ(LotizacionEngine::blockMergeAt(session, {2, 2}), -1);
    EXPECT_EQ(LotizacionEngine::blockMergeAt(session, {15, 2}), -1);
}

TEST(LotizacionBlockQueries, RuleSourceSkipsGuidesMissingRulesAndClaimedBlocks)
{
    const auto withRule = [](const QString& id, const QList<Vec3>& ring, LotizacionLotMode mode) {
        LotizacionBlock b = blockAt(id, ring);
        b.has_rule = true;
        b.rule.mode = mode;
        return b;
    };
    // Three blocks hold the point (5, 5) but none may give its rule.
    const LotizacionBlock guided =
        withRule("guided", rect(0, 0, 10, 10), LotizacionLotMode::DesdeEje);
    const LotizacionBlock bare = blockAt("bare", rect(0, 0, 10, 10));
    LotizacionBlock claimed = withRule("claimed", rect(0, 0, 10, 10), LotizacionLotMode::Auto);
    claimed.uso_entry_index = 0;
    const LotizacionBlock far = withRule("far", rect(100, 0, 110, 10), LotizacionLotMode::Auto);
    const LotizacionBlock near =
        withRule("near", rect(30, 0, 40, 10), LotizacionLotMode::DesdeBorde);
    const LotizacionBlock single =
        withRule("single", rect(0, 0, 10, 10), LotizacionLotMode::LoteUnico);
    LotizacionBlock unknown = withRule("unknown", rect(0, 0, 10, 10), LotizacionLotMode::Auto);
    unknown.rule.mode = static_cast<LotizacionLotMode>(7);

    struct Row {
        const char* name;
        QList<LotizacionBlock> blocks;
        const char* expected; // id, or nullptr for none
    };
    const Row rows[] = {
        {"nearest_eligible_centroid", {guided, bare, claimed, unknown, far, near}, "near"},
        {"first_of_equally_near",
         {guided, near, withRule("twin", rect(30, 0, 40, 10), LotizacionLotMode::Auto)},
         "near"},
        {"single_lot_rule_containing_the_point", {far, single}, "single"},
        {"none_eligible", {guided, bare, claimed, unknown}, nullptr},
        {"no_blocks", {}, nullptr},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const LotizacionBlock* found = bestRuleSourceBlock(r.blocks, {5, 5});
        if (!r.expected) {
            EXPECT_EQ(found, nullptr);
            continue;
        }
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->id, QString(r.expected));
    }
}

TEST(LotizacionBlockQueries, NeighboursAcrossARoad)
{
    LotizacionSession session;
    // Gaps of 1.5 m and 12 m; without axes the reach is 1.6 m.
    session.blocks = {blockAt("a", rect(0, 0, 30, 30)), blockAt("b", rect(31.5, 0, 60, 30)),
                      blockAt("c", rect(0, 42, 30, 70))};
    EXPECT_EQ(LotizacionEngine::neighborBlocksAcrossRoad(session, 0), (QList<int>{1}));
    LotizacionRoadAxis road;
    road.width = 10; // reach 16 m
    session.road_axes = {road};
    EXPECT_EQ(LotizacionEngine::neighborBlocksAcrossRoad(session, 0), (QList<int>{1, 2}));
    EXPECT_TRUE(LotizacionEngine::neighborBlocksAcrossRoad(session, 5).isEmpty());
}

TEST(LotizacionBlockQueries, RotatedCellsAndBorderStrips)
{
    LotizacionSession session;
    const LotizacionBlock block = blockAt("a", rect(0, 0, 10, 10));
    EXPECT_EQ(LotizacionEngine::rotatedCellOfBlock(session, block), -1);
    session.auto_layout.rotated_cells = {{50, 50, 0}, {5, 5, 0}};
    EXPECT_EQ(LotizacionEngine::rotatedCellOfBlock(session, block), 1);
    // The re-centred marks count when they pair with the cells one to one...
    session.auto_layout.rotated_cells_current = {{5, 5, 0}, {50, 50, 0}};
    EXPECT_EQ(LotizacionEngine::rotatedCellOfBlock(session, block), 0);
    // ...and not when their count differs.
    session.auto_layout.rotated_cells_current = {{5, 5, 0}};
    EXPECT_EQ(LotizacionEngine::rotatedCellOfBlock(session, block), 1);
    // Moving the session moves the re-centred marks with it.
    session.auto_layout.rotated_cells_current = {{5, 5, 0}, {50, 50, 0}};
    session.auto_layout.border_strip_rings = {rect(100, 0, 110, 10), rect(-5, -5, 15, 15)};
    EXPECT_EQ(LotizacionEngine::borderStripOfBlock(session, block), 1);
    EXPECT_EQ(LotizacionEngine::borderStripOfBlock(session, blockAt("b", rect(30, 0, 40, 10))), -1);
    session.translate(1000, 0);
    EXPECT_EQ(session.auto_layout.rotated_cells_current.first(), (Vec3{1005, 5, 0}));
    EXPECT_EQ(session.auto_layout.border_strip_rings[1].first(), (Vec3{995, -5, 0}));
}
