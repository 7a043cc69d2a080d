// The naming and lot-front step of a regeneration pass: block names by position and the
// uniform lot fronts fixed from the lot guide, the lot-line angle, the border strip or
// the layout direction.

#include "lots/lotizacion/engine/LotizacionPaths.h"
#include "lots/lotizacion/engine/LotizacionRegeneratePass.h"
#include "lots/lotizacion/engine/LotizacionRoadBuffers.h"
#include "lots/lotizacion/engine/tests/LotizacionEngineFixtures.h"
#include "testing/QtPrinters.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Velmo;
using namespace Velmo::lotengine;
using namespace Velmo::lotfixtures;

namespace
{

const QList<Vec3> kLand = utmRect(0, 0, 200, 200);

// An automatic layout with uniform lots of 8 × 20 m along x.
LotizacionSession uniformSession()
{
    LotizacionSession s;
    s.base_ring = kLand;
    s.auto_layout.auto_streets = true;
    s.auto_layout.uniform_lots = true;
    s.auto_layout.resolved_orientation_deg = 0.0;
    s.auto_layout.lot_rule = rule8x20();
    return s;
}

QSet<int> settle(LotizacionSession& session, const QList<LotizacionRoadPreview>& streets = {})
{
    const LotizacionEngineOptions options;
    RegeneratePass pass(session, options);
    pass.plainRoads = streets;
    settleBlockNamesAndFronts(pass);
    return pass.uniformFrontBlocks;
}

Vec3 at(double x, double y)
{
    return Vec3{kE + x, kN + y, 0};
}

} // namespace

TEST(LotizacionLotFronts, FrontOnTheAlignedEdgeThatFacesTheStreet)
{
    const LocalPathFrame frame(kLand);
    const LotizacionEngineOptions options;
    LotizacionSession session = uniformSession();
    session.auto_layout.lot_front_scale = 1.1;
    session.auto_layout.lot_depth_scale = 0.9;
    LotizacionRoadAxis road;
    road.id = "h";
    road.points = utm({{-10, 70, 0}, {210, 70, 0}});
    road.width = 10.0;
    session.road_axes = {road};
    QPainterPath roadUnion;
    rebuildRoadPolygons(session, options, pathFromRing(kLand), roadUnion);
    ASSERT_EQ(session.road_polygons.size(), 1);

    // South of the road (its north edge, 2, faces it), north of the road (its south edge,
    // 0, faces it), and a square turned by 45°, with no edge along the layout direction.
    LotizacionBlock south = blockWith("south", utmRect(20, 40, 80, 65));
    south.cabeceras = 1;
    south.uso = "Vivienda";
    south.servicio_equipamiento = "Residencial";
    LotizacionBlock north = blockWith("north", utmRect(20, 75, 80, 100));
    north.custom_name = true;
    north.name = "Mz. Norte";
    const LotizacionBlock diamond =
        blockWith("diamond", utm({{150, 110, 0}, {170, 130, 0}, {150, 150, 0}, {130, 130, 0}}));
    session.blocks = {south, north, diamond};

    RegeneratePass pass(session, options);
    cutChamfersAndWidening(pass);
    settleBlockNamesAndFronts(pass);

    EXPECT_EQ(pass.uniformFrontBlocks, (QSet<int>{0, 1}));
    const LotizacionLotRule& r = session.blocks[0].rule;
    EXPECT_TRUE(session.blocks[0].has_rule);
    EXPECT_EQ(r.selected_edge_index, 2);
    EXPECT_EQ(session.blocks[1].rule.selected_edge_index, 0);
    EXPECT_EQ(session.blocks[2].rule.selected_edge_index, -1);
    EXPECT_TRUE(session.blocks[2].has_rule);

    // The base rule: the layout's, stretched like the grid, with the block's use and
    // head-lot override, numbered from 1.
    EXPECT_EQ(r.mode, LotizacionLotMode::Auto);
    EXPECT_NEAR(r.frente_ideal, 8.8, 1e-12);
    EXPECT_NEAR(r.fondo_ideal, 18.0, 1e-12);
    EXPECT_TRUE(r.cabeceras);
    EXPECT_FALSE(session.blocks[1].rule.cabeceras);
    EXPECT_EQ(r.start_number, 1);
    EXPECT_EQ(r.uso, QString("Vivienda"));
    EXPECT_EQ(r.servicio_equipamiento, QString("Residencial"));
    EXPECT_TRUE(r.clockwise);
    EXPECT_TRUE(r.axis_points.isEmpty());

    // Named by position; the fixed name stays.
    EXPECT_EQ(session.blocks[1].name, QString("Mz. Norte"));
    EXPECT_NE(session.blocks[0].name, QString("SOUTH"));
    EXPECT_NE(session.blocks[2].name, QString("DIAMOND"));
    EXPECT_NE(session.blocks[0].name, session.blocks[2].name);

    // Without any street the first aligned edge stays the front.
    LotizacionSession bare = uniformSession();
    bare.blocks = {blockWith("south", utmRect(20, 40, 80, 65))};
    EXPECT_EQ(settle(bare), (QSet<int>{0}));
    EXPECT_EQ(bare.blocks[0].rule.selected_edge_index, 0);
}

TEST(LotizacionLotFronts, RulesLeftAloneOrTakenOver)
{
    const LocalPathFrame frame(kLand);
    LotizacionSession session = uniformSession();
    session.auto_layout.lot_front_scale = 1.1;
    LotizacionBlock remnant = blockWith("remnant", utmRect(0, 0, 60, 30));
    remnant.lotizable = false;
    LotizacionBlock rigid = blockWith("rigid", utmRect(0, 40, 60, 70));
    rigid.rigid_block_index = 0;
    LotizacionBlock fromEdge = blockWith("from_edge", utmRect(0, 80, 60, 110));
    fromEdge.has_rule = true;
    fromEdge.rule = rule8x20();
    fromEdge.rule.mode = LotizacionLotMode::DesdeBorde;
    fromEdge.rule.selected_edge_index = 3;
    LotizacionBlock custom = blockWith("custom", utmRect(0, 120, 60, 150));
    custom.has_rule = custom.custom_rule = true;
    custom.rule = rule8x20();
    custom.rule.frente_ideal = 12.0;
    custom.rule.start_number = 0;
    custom.rule.clockwise = false;
    custom.rule.axis_points = {at(0, 0), at(1, 1)};
    LotizacionBlock numbered = blockWith("numbered", utmRect(100, 0, 160, 30));
    numbered.has_rule = true;
    numbered.rule = rule8x20();
    numbered.rule.frente_ideal = 15.0;
    numbered.rule.start_number = 7;
    session.blocks = {remnant, rigid, fromEdge, custom, numbered};
    const QList<LotizacionBlock> before = session.blocks;

    EXPECT_EQ(settle(session), (QSet<int>{3, 4}));
    for (int b = 0; b < 3; ++b) {
        SCOPED_TRACE(b);
        EXPECT_EQ(session.blocks[b].rule, before[b].rule);
        EXPECT_EQ(session.blocks[b].has_rule, before[b].has_rule);
    }
    // A custom rule is the base and is not stretched; numbering starts at 1 at least.
    const LotizacionLotRule& c = session.blocks[3].rule;
    EXPECT_EQ(c.frente_ideal, 12.0);
    EXPECT_EQ(c.start_number, 1);
    EXPECT_TRUE(c.clockwise);
    EXPECT_TRUE(c.axis_points.isEmpty());
    EXPECT_EQ(c.selected_edge_index, 0);
    // A rule that is not custom gives way to the layout's, keeping its start number.
    const LotizacionLotRule& n = session.blocks[4].rule;
    EXPECT_NEAR(n.frente_ideal, 8.8, 1e-12);
    EXPECT_EQ(n.start_number, 7);

    // With uniform lots off (and no automatic streets to name by) nothing changes.
    LotizacionSession off = uniformSession();
    off.auto_layout.uniform_lots = false;
    off.auto_layout.auto_streets = false;
    off.blocks = before;
    EXPECT_TRUE(settle(off).isEmpty());
    EXPECT_EQ(off.blocks, before);
}

TEST(LotizacionLotFronts, LotGuide)
{
    const LocalPathFrame frame(kLand);
    // A 60 × 40 block: 40 m across a guide along x, more than 1.35 × 20 m of lot depth.
    struct Row {
        const char* name;
        Vec3 a, b;
        LotizacionLotMode userMode;
        double depth; // fondo_ideal of the layout's rule
        LotizacionLotMode mode;
        int edge;
        bool fixed;
    };
    const auto A = LotizacionLotMode::Auto;
    const auto E = LotizacionLotMode::DesdeEje;
    const auto B = LotizacionLotMode::DesdeBorde;
    for (const Row& r : {
             Row{"through_the_block_lots_on_both_sides", at(-5, 20), at(65, 20), A, 20, E, -1,
                 false},
             Row{"off_centre_still_through", at(-5, 35), at(65, 35), A, 20, E, -1, false},
             Row{"user_edge_rule_taken_over_by_its_guide", at(-5, 20), at(65, 20), B, 20, E, -1,
                 false},
             Row{"through_but_too_shallow_for_two_rows", at(-5, 20), at(65, 20), A, 30, A, 0, true},
             Row{"along_the_south_side", at(0, 0), at(60, 0), A, 20, A, 0, true},
             Row{"along_the_north_side", at(60, 40), at(0, 40), A, 20, A, 0, true},
             Row{"beside_the_west_side", at(-3, 0), at(-3, 40), A, 20, A, 1, true},
             Row{"degenerate_falls_to_the_layout_direction", at(5, 5), at(5, 5), A, 20, A, 0, true},
         }) {
        SCOPED_TRACE(r.name);
        LotizacionSession session = uniformSession();
        session.auto_layout.lot_rule.fondo_ideal = r.depth;
        session.auto_layout.lot_rule.both_sides = false;
        LotizacionBlock block = blockWith("b", utmRect(0, 0, 60, 40));
        block.lot_guide = {r.a, r.b};
        block.has_rule = true;
        block.rule = rule8x20();
        block.rule.mode = r.userMode;
        session.blocks = {block};
        const QSet<int> fixed = settle(session);
        const LotizacionLotRule& rule = session.blocks[0].rule;
        EXPECT_EQ(rule.mode, r.mode);
        EXPECT_EQ(rule.selected_edge_index, r.edge);
        EXPECT_EQ(fixed.contains(0), r.fixed);
        if (r.mode == E) {
            EXPECT_EQ(rule.axis_points, (QList<Vec3>{r.a, r.b}));
            EXPECT_TRUE(rule.both_sides);
        } else {
            EXPECT_TRUE(rule.axis_points.isEmpty());
        }
    }
}

TEST(LotizacionLotFronts, LotLineAngle)
{
    const LocalPathFrame frame(kLand);
    struct Row {
        const char* name;
        QList<Vec3> ring;
        double alpha;
        int edge;
        double angle;
    };
    const QList<Vec3> rect = utmRect(0, 0, 60, 30);
    const QList<Vec3> thin = utmRect(0, 0, 200, 10);
    for (const Row& r : {
             Row{"square_to_the_front", rect, 90, 0, 90},
             Row{"oblique", rect, 60, 0, 60},
             Row{"pointing_out_is_turned_in", rect, -60, 0, 120},
             Row{"opposite_sense_same_lines", rect, 240, 0, 60},
             Row{"along_x_crosses_the_east_side", rect, 0, 1, 90},
             Row{"nearly_along_the_front_at_least_15", thin, 3, 0, 15},
             Row{"nearly_along_backwards_at_most_165", thin, 177, 0, 165},
         }) {
        SCOPED_TRACE(r.name);
        LotizacionSession session = uniformSession();
        LotizacionBlock block = blockWith("b", r.ring);
        block.lot_line_angle_deg = r.alpha;
        session.blocks = {block};
        EXPECT_EQ(settle(session), (QSet<int>{0}));
        EXPECT_EQ(session.blocks[0].rule.selected_edge_index, r.edge);
        EXPECT_NEAR(session.blocks[0].rule.angle_deg, r.angle, 1e-9);
        EXPECT_EQ(session.blocks[0].rule.mode, LotizacionLotMode::Auto);
    }

    // A guide is the stronger hint.
    LotizacionSession session = uniformSession();
    LotizacionBlock block = blockWith("b", rect);
    block.lot_line_angle_deg = 0;
    block.lot_guide = {at(0, 0), at(60, 0)};
    session.blocks = {block};
    settle(session);
    EXPECT_EQ(session.blocks[0].rule.selected_edge_index, 0);
    EXPECT_EQ(session.blocks[0].rule.angle_deg, 90.0);
}

TEST(LotizacionLotFronts, BorderStrip)
{
    const LocalPathFrame frame(kLand);
    // A 30 × 60 block inside border strip 1, whose axis runs north 5 m east of it.
    struct Row {
        const char* name;
        QList<Vec3> axis;
        bool flagged;
        bool rotated;
        int edge;
    };
    const QList<Vec3> axis = {at(35, 0), at(35, 60)};
    for (const Row& r : {
             Row{"longest_along_the_axis_first_of_equal", axis, false, false, 1},
             Row{"flagged_farthest_from_the_axis", axis, true, false, 3},
             Row{"flagged_without_axis_first_along_the_turned_direction", {}, true, false, 1},
             Row{"rotated_lots_use_the_layout_direction", axis, true, true, 0},
         }) {
        SCOPED_TRACE(r.name);
        LotizacionSession session = uniformSession();
        session.auto_layout.lot_front_scale = 1.5;
        session.auto_layout.border_strip_rings = {utmRect(100, 100, 150, 150),
                                                  utmRect(-5, -5, 40, 70)};
        session.auto_layout.border_strip_axes = {{}, r.axis};
        session.auto_layout.border_strip_flags = {false, r.flagged};
        LotizacionBlock block = blockWith("b", utmRect(0, 0, 30, 60));
        block.lots_rotated = r.rotated;
        session.blocks = {block};
        EXPECT_EQ(settle(session), (QSet<int>{0}));
        EXPECT_EQ(session.blocks[0].rule.selected_edge_index, r.edge);
        // Strip blocks keep the rule's own front.
        EXPECT_EQ(session.blocks[0].rule.frente_ideal, 8.0);
    }
}

TEST(LotizacionLotFronts, LayoutDirection)
{
    const LocalPathFrame frame(kLand);
    const QList<Vec3> alongX = utmRect(0, 0, 60, 30);
    const QList<Vec3> alongY = utmRect(0, 0, 30, 60);
    struct Row {
        const char* name;
        QList<Vec3> ring;
        bool autoStreets;
        bool rotated;
        bool cell;
        QList<Vec3> guide;
        double orientation;
        int edge; // −1: no front fixed
    };
    const QList<Vec3> near = {at(10, -100), at(10, 100)}; // 20 m from the centroid
    const QList<Vec3> far = {at(500, -100), at(500, 100)};
    for (const Row& r : {
             Row{"layout_direction", alongX, true, false, false, {}, 0, 0},
             Row{"turned_layout", alongX, true, false, false, {}, 90, 1},
             Row{"rotated_lots", alongX, true, true, false, {}, 0, 1},
             Row{"cell_longer_along", alongX, true, false, true, {}, 0, 1},
             Row{"cell_longer_across", alongY, true, false, true, {}, 0, 0},
             Row{"cell_with_rotated_lots", alongX, true, true, true, {}, 0, 0},
             Row{"guide_line_near", alongX, true, false, false, near, 0, 1},
             Row{"guide_line_far", alongX, true, false, false, far, 0, 0},
             Row{"no_streets_rotated_short_side", alongX, false, true, false, {}, 0, 1},
             Row{"no_streets_long_side_across", alongY, false, true, false, {}, 0, 0},
             Row{"no_streets_no_hint", alongX, false, false, false, {}, 0, -1},
         }) {
        SCOPED_TRACE(r.name);
        LotizacionSession session = uniformSession();
        session.auto_layout.auto_streets = r.autoStreets;
        session.auto_layout.resolved_orientation_deg = r.orientation;
        session.auto_layout.grid_guide_line = r.guide;
        if (r.cell)
            session.auto_layout.rotated_cells = {at(5, 5)};
        LotizacionBlock block = blockWith("b", r.ring);
        block.lots_rotated = r.rotated;
        session.blocks = {block};
        const QSet<int> fixed = settle(session);
        EXPECT_EQ(session.blocks[0].rule.selected_edge_index, r.edge);
        EXPECT_EQ(fixed.contains(0), r.edge >= 0);
        EXPECT_TRUE(session.blocks[0].has_rule);
    }
}
