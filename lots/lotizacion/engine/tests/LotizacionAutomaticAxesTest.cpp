// The automatic road grid and the strip planning under it.

#include "lots/lotizacion/engine/LotizacionAutomaticAxes.h"

#include "LotizacionEngineFixtures.h"
#include "lots/lotizacion/engine/LotizacionLotFrame.h"
#include "testing/QtPrinters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace Velmo;
using namespace Velmo::lotengine;
using namespace Velmo::lotfixtures;

namespace
{

// ---- strip counts

// Single-loaded end strips (no street outside them), double-loaded inner strips.
StripDepthRule endsSingle(double depth)
{
    return [depth](int k, int count) { return (k == 0 || k == count - 1) ? depth : 2 * depth; };
}

TEST(StripCount, PlainModeTakesTheLargestCountThatFits)
{
    // 20 | 10 | 20 = 50 and 20 | 40 | 20 + 20 = 100 fit in 100 m; four strips need 150.
    EXPECT_EQ(bestStripCount(endsSingle(20), 100, 10, false), (QList<double>{20, 40, 20}));
    EXPECT_EQ(bestStripCount(endsSingle(20), 99.9, 10, false), (QList<double>{20, 20}));
}

TEST(StripCount, ANarrowLandStillGetsOneStrip)
{
    EXPECT_EQ(bestStripCount(endsSingle(20), 5, 10, false), (QList<double>{20}));
    EXPECT_EQ(bestStripCount(endsSingle(20), 5, 10, true), (QList<double>{20}));
}

TEST(StripCount, FittingModeTakesTheClosestTotalOnALogScale)
{
    // Land 130 m, roads 11.4 m: 2 strips stretch by 2.97, 3 by 1.34, 4 by 0.80, 5 by 0.53.
    EXPECT_EQ(bestStripCount(endsSingle(20), 130, 11.4, true), (QList<double>{20, 40, 40, 20}));
    // Stretch 2 against shrink 1/2: the fewer strips stay.
    const StripDepthRule rule = [](int, int count) {
        return count == 1 ? 1.0 : count == 2 ? 2.0 : 100.0;
    };
    EXPECT_EQ(bestStripCount(rule, 2, 0, true), (QList<double>{1}));
}

// ---- axis positions

TEST(StripSpacing, OneStripHasNoAxis)
{
    for (bool fit : {false, true}) {
        const StripSpacing s = spacingForStrips({20}, {}, 0, 100, fit, 0);
        EXPECT_TRUE(s.axisPositions.isEmpty());
    }
    EXPECT_TRUE(spacingForStrips({}, {}, 0, 100, true, 0).axisPositions.isEmpty());
}

TEST(StripSpacing, PlainModeCentresTheStripsAndShiftsThemAll)
{
    const StripSpacing s = spacingForStrips({20, 20}, {10}, 0, 100, false, 3);
    EXPECT_EQ(s.axisPositions, (QList<double>{53}));
    EXPECT_EQ(s.addedAtStart, 0);
    EXPECT_EQ(s.addedAtEnd, 0);
    EXPECT_EQ(s.depthScale, 1.0);
}

struct EndSplitCase {
    const char* label;
    double end;
    QList<double> positions;
    int added; // at each end
};

class EndStripSplit : public ::testing::TestWithParam<EndSplitCase>
{
};

TEST_P(EndStripSplit, OversizedEndStripsBecomeFullStripsOrHalves)
{
    const EndSplitCase& c = GetParam();
    const StripSpacing s = spacingForStrips({20, 20}, {10}, 0, c.end, true, 0);
    ASSERT_EQ(s.axisPositions.size(), c.positions.size()) << c.label;
    for (qsizetype i = 0; i < c.positions.size(); ++i)
        EXPECT_NEAR(s.axisPositions[i], c.positions[i], 1e-9) << c.label << " axis " << i;
    EXPECT_EQ(s.addedAtStart, c.added) << c.label;
    EXPECT_EQ(s.addedAtEnd, c.added) << c.label;
    EXPECT_EQ(s.depthScale, 1.0) << c.label;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EndStripSplit,
    ::testing::Values(
        // Each end strip 46 m = 2.3 × 20: a full 20 m strip beside the others, 16 m outside.
        EndSplitCase{"full and rest", 102, {21, 51, 81}, 1},
        // 24 m: 24 − 20 − 10 < 8, two strips of 7 m with a road between them.
        EndSplitCase{"halves", 58, {12, 29, 46}, 1},
        // 21 m ≤ 1.05 × 20: not split.
        EndSplitCase{"kept", 52, {26}, 0}),
    [](const auto& caseInfo) { return std::to_string(caseInfo.index); });

TEST(StripSpacing, FittingTooTightScalesEveryStrip)
{
    // 1 m for two strips of 20: the end strips would vanish, so all shrink alike (≥ 5 %).
    const StripSpacing s = spacingForStrips({20, 20}, {10}, 0, 11, true, 0);
    EXPECT_EQ(s.depthScale, 0.05);
    ASSERT_EQ(s.axisPositions.size(), 1);
    EXPECT_NEAR(s.axisPositions[0], 6.0, 1e-12);
}

TEST(StripSpacing, FittingShiftMovesTheInnerAxesOnly)
{
    // Ends 20 ± 3: the axes move by 3, the span stays covered.
    const StripSpacing s = spacingForStrips({20, 40, 20}, {10, 10}, 0, 100, true, 3);
    EXPECT_EQ(s.axisPositions, (QList<double>{28, 78}));
}

// ---- the grid

LotizacionSession rectangleLayout(double width, double height)
{
    LotizacionSession session;
    session.base_ring = utmRect(0, 0, width, height);
    session.auto_layout.auto_streets = true;
    session.auto_layout.auto_orientation = false;
    session.auto_layout.orientation_deg = 0.0;
    return session;
}

double planarDistance(const Vec3& a, const Vec3& b)
{
    return std::hypot(b.x - a.x, b.y - a.y);
}

const LotizacionRoadAxis* axisByKey(const LotizacionSession& session, const QString& key)
{
    for (const LotizacionRoadAxis& a : session.road_axes)
        if (a.auto_key == key)
            return &a;
    return nullptr;
}

QStringList keysOf(const LotizacionSession& session)
{
    QStringList keys;
    for (const LotizacionRoadAxis& a : session.road_axes)
        keys.append(a.auto_key);
    return keys;
}

void expectPoint(const Vec3& got, double x, double y, const char* what)
{
    EXPECT_NEAR(got.x, kE + x, 1e-6) << what;
    EXPECT_NEAR(got.y, kN + y, 1e-6) << what;
}

// A 176 × 130 m land with the default layout (road 11.4, lots 8 × 20, 10 per row, double
// loaded, fitted): across, strips 20 | 40 | 40 | 20 take the 24.2 m they lack out of the
// end strips (7.9 m each), so the streets lie at y = 7.9 + 5.7 = 13.6, 65 and 116.4; along,
// two blocks of 80 m take the 4.6 m they have over at the ends (82.3 m each) and the one
// passage lies in the middle, x = 88.
TEST(AutomaticGrid, RectangleLandGetsTheGridComputedByHand)
{
    LotizacionSession session = rectangleLayout(176, 130);
    LotizacionRoadAxis mine;
    mine.id = "mine";
    mine.points = utm({{10, 10, 0}, {20, 20, 0}});
    session.road_axes = {mine};

    rebuildAutomaticRoadAxes(session);

    EXPECT_EQ(keysOf(session), (QStringList{"", "L1", "L2", "L3", "T1"}));
    const double streetY[] = {13.6, 65.0, 116.4};
    for (int i = 0; i < 3; ++i) {
        const LotizacionRoadAxis* street = axisByKey(session, QString("L%1").arg(i + 1));
        ASSERT_NE(street, nullptr);
        EXPECT_EQ(street->id, QString("auto_L%1").arg(i + 1));
        EXPECT_EQ(street->name, QString("Calle %1").arg(i + 1));
        EXPECT_EQ(street->width, 11.4);
        ASSERT_EQ(street->points.size(), 2);
        expectPoint(street->points[0], 0, streetY[i], "street start");
        expectPoint(street->points[1], 176, streetY[i], "street end");
    }
    const LotizacionRoadAxis* passage = axisByKey(session, "T1");
    ASSERT_NE(passage, nullptr);
    EXPECT_EQ(passage->name, QString("Pasaje 1"));
    ASSERT_EQ(passage->points.size(), 2);
    expectPoint(passage->points[0], 88, 0, "passage start");
    expectPoint(passage->points[1], 88, 130, "passage end");

    const LotizacionAutoLayout& layout = session.auto_layout;
    EXPECT_EQ(layout.grid_signature, QString("R4C2P0"));
    EXPECT_EQ(layout.resolved_orientation_deg, 0.0);
    EXPECT_EQ(layout.lot_front_scale, 1.0);
    EXPECT_EQ(layout.lot_depth_scale, 1.0);
    EXPECT_FALSE(layout.road_rebuild_flag_a);
    EXPECT_FALSE(layout.road_rebuild_flag_b);
    EXPECT_FALSE(layout.head_strips_at_start);
    EXPECT_FALSE(layout.head_strips_at_end);

    // Rebuilding again replaces the automatic axes instead of adding to them.
    const QList<LotizacionRoadAxis> first = session.road_axes;
    rebuildAutomaticRoadAxes(session);
    EXPECT_EQ(session.road_axes, first);
}

TEST(AutomaticGrid, SearchShiftsAndTurnEnterTheLayout)
{
    LotizacionSession session = rectangleLayout(176, 130);
    session.auto_layout.search_shift_trans = 2.0;
    session.auto_layout.offset_trans = 1.0;
    rebuildAutomaticRoadAxes(session);
    // The end strips make up for the shift; the streets between them move by 3 m.
    const double streetY[] = {16.6, 68.0, 119.4};
    for (int i = 0; i < 3; ++i) {
        const LotizacionRoadAxis* street = axisByKey(session, QString("L%1").arg(i + 1));
        ASSERT_NE(street, nullptr);
        expectPoint(street->points[0], 0, streetY[i], "shifted street");
    }

    LotizacionSession shifted = rectangleLayout(176, 130);
    shifted.auto_layout.search_shift_long = -4.0;
    rebuildAutomaticRoadAxes(shifted);
    const LotizacionRoadAxis* passage = axisByKey(shifted, "T1");
    ASSERT_NE(passage, nullptr);
    expectPoint(passage->points[0], 84, 0, "shifted passage");
}

struct OrientationCase {
    double orientation;
    double searchAngle;
    double resolved;
};

class GridOrientation : public ::testing::TestWithParam<OrientationCase>
{
};

TEST_P(GridOrientation, IsNormalisedToHalfATurn)
{
    const OrientationCase& c = GetParam();
    LotizacionSession session = rectangleLayout(176, 130);
    session.auto_layout.orientation_deg = c.orientation;
    session.auto_layout.search_angle_deg = c.searchAngle;
    rebuildAutomaticRoadAxes(session);
    EXPECT_NEAR(session.auto_layout.resolved_orientation_deg, c.resolved, 1e-9);
    const LotizacionRoadAxis* street = axisByKey(session, "L1");
    ASSERT_NE(street, nullptr);
    const double a = c.resolved * std::numbers::pi / 180.0;
    const double dx = street->points[1].x - street->points[0].x;
    const double dy = street->points[1].y - street->points[0].y;
    EXPECT_NEAR(std::abs(dx * std::sin(a) - dy * std::cos(a)), 0.0, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Cases, GridOrientation,
                         ::testing::Values(OrientationCase{180, 0, 0}, OrientationCase{-1e-9, 0, 0},
                                           OrientationCase{-30, 0, 150}, OrientationCase{0, 90, 90},
                                           OrientationCase{170, 20, 10}));

TEST(AutomaticGrid, AutomaticOrientationFollowsTheLongestStreetFront)
{
    LotizacionSession session = rectangleLayout(176, 130);
    session.auto_layout.auto_orientation = true;
    session.auto_layout.orientation_deg = 45;
    session.street_front_base_edge_indices = {1}; // the east side, running north
    rebuildAutomaticRoadAxes(session);
    EXPECT_NEAR(session.auto_layout.resolved_orientation_deg, 90.0, 1e-9);

    // Without a usable front the minimum rectangle's long side (along x) is taken.
    session.street_front_base_edge_indices = {7};
    rebuildAutomaticRoadAxes(session);
    EXPECT_NEAR(session.auto_layout.resolved_orientation_deg, 0.0, 1e-9);
}

TEST(AutomaticGrid, PerimeterRoadMakesEveryStripDoubleLoaded)
{
    LotizacionSession session = rectangleLayout(176, 114.2);
    session.auto_layout.perimeter_road = true;
    rebuildAutomaticRoadAxes(session);

    const LotizacionRoadAxis* perimeter = axisByKey(session, "P");
    ASSERT_NE(perimeter, nullptr);
    EXPECT_EQ(perimeter->id, QString("auto_P"));
    EXPECT_EQ(perimeter->name, QString("Vía perimetral"));
    ASSERT_EQ(perimeter->points.size(), 5);
    EXPECT_EQ(perimeter->points.front(), perimeter->points.back());
    for (const Vec3& p : perimeter->points) {
        EXPECT_NEAR(std::min(std::abs(p.x - kE - 5.7), std::abs(p.x - kE - 170.3)), 0.0, 1e-6);
        EXPECT_NEAR(std::min(std::abs(p.y - kN - 5.7), std::abs(p.y - kN - 108.5)), 0.0, 1e-6);
    }
    // Inside the road 153.2 × 91.4 m: two strips of 40 m (a street on both sides of each)
    // and two blocks, one street and one passage through the middle, cut to the perimeter
    // road's centre line.
    EXPECT_EQ(session.auto_layout.grid_signature, QString("R2C2P1"));
    const LotizacionRoadAxis* street = axisByKey(session, "L1");
    ASSERT_NE(street, nullptr);
    expectPoint(street->points[0], 5.7, 57.1, "street start");
    expectPoint(street->points[1], 170.3, 57.1, "street end");
    const LotizacionRoadAxis* passage = axisByKey(session, "T1");
    ASSERT_NE(passage, nullptr);
    expectPoint(passage->points[0], 88, 5.7, "passage start");
    EXPECT_FALSE(session.auto_layout.road_rebuild_flag_b);
}

TEST(AutomaticGrid, PerimeterRoadLeftOutWhenDetachedOrTooBig)
{
    LotizacionSession detached = rectangleLayout(176, 130);
    detached.auto_layout.perimeter_road = true;
    detached.auto_layout.detached_keys = {"P"};
    rebuildAutomaticRoadAxes(detached);
    EXPECT_EQ(axisByKey(detached, "P"), nullptr);
    EXPECT_FALSE(detached.auto_layout.road_rebuild_flag_b);
    EXPECT_EQ(detached.auto_layout.grid_signature, QString("R4C2P0"));

    LotizacionSession small = rectangleLayout(20, 20);
    small.auto_layout.perimeter_road = true;
    rebuildAutomaticRoadAxes(small);
    EXPECT_EQ(axisByKey(small, "P"), nullptr);
    EXPECT_TRUE(small.auto_layout.road_rebuild_flag_b);
}

TEST(AutomaticGrid, AdjustmentsOfAnotherGridAreDropped)
{
    LotizacionSession session = rectangleLayout(176, 130);
    LotizacionAutoLayout& layout = session.auto_layout;
    layout.grid_signature = "R9C9P0";
    layout.axis_shifts.insert("L1", 1.0);
    layout.axis_widths.insert("T1", 6.0);
    layout.detached_keys = {"P", "T1"};
    LotizacionRoadAxis fromPassage;
    fromPassage.id = "taken";
    fromPassage.origin_key = "T1";
    LotizacionRoadAxis fromPerimeter;
    fromPerimeter.id = "ring";
    fromPerimeter.origin_key = "P";
    session.road_axes = {fromPassage, fromPerimeter};

    rebuildAutomaticRoadAxes(session);

    EXPECT_TRUE(layout.road_rebuild_flag_a);
    EXPECT_TRUE(layout.axis_shifts.isEmpty());
    EXPECT_TRUE(layout.axis_widths.isEmpty());
    EXPECT_EQ(layout.detached_keys, QStringList{"P"});
    EXPECT_EQ(layout.grid_signature, QString("R4C2P0"));
    EXPECT_EQ(keysOf(session), (QStringList{"", "L1", "L2", "L3", "T1"}));
    EXPECT_EQ(session.road_axes.front().id, QString("ring"));
    expectPoint(axisByKey(session, "L1")->points[0], 0, 13.6, "unshifted street");
}

TEST(AutomaticGrid, AdjustmentsOfTheSameGridHold)
{
    LotizacionSession session = rectangleLayout(176, 130);
    LotizacionAutoLayout& layout = session.auto_layout;
    layout.grid_signature = "R4C2P0";
    layout.axis_shifts.insert("L2", 1.5);
    layout.axis_widths.insert("L3", 6.0);
    layout.detached_keys = {"T1"};

    rebuildAutomaticRoadAxes(session);

    // The narrower third street leaves 5.6 m more to the strips: the end strips lose 9.4 m
    // each instead of 12.1 m; street 2 moves by its own shift.
    EXPECT_FALSE(layout.road_rebuild_flag_a);
    EXPECT_EQ(keysOf(session), (QStringList{"L1", "L2", "L3"}));
    expectPoint(axisByKey(session, "L1")->points[0], 0, 16.3, "street 1");
    expectPoint(axisByKey(session, "L2")->points[0], 0, 69.2, "shifted street 2");
    expectPoint(axisByKey(session, "L3")->points[0], 0, 116.4, "narrow street 3");
    EXPECT_EQ(axisByKey(session, "L3")->width, 6.0);
}

TEST(AutomaticGrid, HeadStripAtTheStartGetsABorderPassage)
{
    LotizacionSession session = rectangleLayout(176, 130);
    session.auto_layout.heads_at_start = true;
    session.auto_layout.head_strips_at_end = true; // stale value of an earlier rebuild
    rebuildAutomaticRoadAxes(session);

    const LotizacionAutoLayout& layout = session.auto_layout;
    EXPECT_TRUE(layout.head_strips_at_start);
    EXPECT_FALSE(layout.head_strips_at_end);
    ASSERT_EQ(layout.border_strip_rings.size(), 1);
    EXPECT_EQ(layout.border_strip_axes.size(), 1);
    EXPECT_EQ(layout.border_strip_flags, QList<bool>{true}); // no street outside: one row
    const LotizacionRoadAxis* border = axisByKey(session, "B1");
    ASSERT_NE(border, nullptr);
    EXPECT_EQ(border->id, QString("auto_B1"));
    EXPECT_EQ(border->name, QString("Pasaje de borde 1"));
    // One lot depth in from the west side, plus half a road.
    for (const Vec3& p : border->points)
        EXPECT_NEAR(p.x, kE + 25.7, 1e-6);
    // The passage in the middle is far from the strip and stays whole.
    const LotizacionRoadAxis* passage = axisByKey(session, "T1");
    ASSERT_NE(passage, nullptr);
    expectPoint(passage->points[0], 88, 0, "passage start");
    expectPoint(passage->points[1], 88, 130, "passage end");
    // Streets stop at the border passage, but every second one (a block holds 80 / 51.4
    // ≈ 2 strips) runs through the head strip to the land's edge.
    expectPoint(axisByKey(session, "L1")->points[0], 25.7, 13.6, "street 1 start");
    expectPoint(axisByKey(session, "L2")->points[0], 0, 65, "street 2 start");
    expectPoint(axisByKey(session, "L3")->points[0], 25.7, 116.4, "street 3 start");
    expectPoint(axisByKey(session, "L3")->points[1], 176, 116.4, "street 3 end");
}

TEST(AutomaticGrid, HeadStripsNeedALongEnoughEnd)
{
    // The west side is 50 m, shorter than 0.75 of an 80 m block.
    LotizacionSession session = rectangleLayout(176, 50);
    session.auto_layout.heads_at_start = true;
    rebuildAutomaticRoadAxes(session);
    EXPECT_FALSE(session.auto_layout.head_strips_at_start);
    EXPECT_TRUE(session.auto_layout.border_strip_rings.isEmpty());
    EXPECT_EQ(axisByKey(session, "B1"), nullptr);
}

TEST(AutomaticGrid, LongBlocksGetMidPassages)
{
    // Five columns (end blocks 57.2 m, inner ones 80 m), passages 91.4 m apart; passage 1 moved 60
    // m west leaves a 140 m block after it: one mid passage, one full block from passage 1.
    LotizacionSession session = rectangleLayout(400, 130);
    rebuildAutomaticRoadAxes(session);
    ASSERT_EQ(session.auto_layout.grid_signature, QString("R4C5P0"));
    EXPECT_EQ(axisByKey(session, "T1m1"), nullptr);

    session.auto_layout.axis_shifts.insert("T1", -60.0);
    rebuildAutomaticRoadAxes(session);
    const LotizacionRoadAxis* t1 = axisByKey(session, "T1");
    const LotizacionRoadAxis* t2 = axisByKey(session, "T2");
    const LotizacionRoadAxis* mid = axisByKey(session, "T1m1");
    ASSERT_NE(t1, nullptr);
    ASSERT_NE(t2, nullptr);
    ASSERT_NE(mid, nullptr);
    EXPECT_EQ(mid->name, QString("Pasaje 1.1"));
    EXPECT_EQ(mid->id, QString("auto_T1m1"));
    // A full block after passage 1, then the mid passage.
    EXPECT_NEAR(mid->points[0].x - t1->points[0].x, 5.7 + 80 + 5.7, 1e-6);
    EXPECT_LT(mid->points[0].x, t2->points[0].x);
}

TEST(AutomaticGrid, AreaModeCutsStripsOfOneBlockEach)
{
    // One block: 10 lots × 2 rows × 160 m² = 3200 m², 18.18 m of a 176 m wide land.
    LotizacionSession session = rectangleLayout(176, 130);
    session.auto_layout.block_by_area = true;
    rebuildAutomaticRoadAxes(session);
    const double strip = 3200.0 / 176.0;
    for (int i = 0; i < 4; ++i) {
        const LotizacionRoadAxis* street = axisByKey(session, QString("L%1").arg(i + 1));
        ASSERT_NE(street, nullptr) << i;
        EXPECT_NEAR(street->points[0].y, kN + (i + 1) * strip + i * 11.4 + 5.7, 1e-6) << i;
    }
    // What is left after the fourth street is less than one block.
    EXPECT_EQ(axisByKey(session, "L5"), nullptr);
    EXPECT_EQ(session.auto_layout.grid_signature, QString("AC2P0"));
}

// A 400 × 130 m land: five columns (57.2 | 80 | 80 | 80 | 57.2, passages at x = 62.9,
// 154.3, 245.7, 337.1) over strips 20 | 40 | 40 | 20 (streets at y = 13.6, 65, 116.4). A
// turned cell in the middle column, second strip: that column narrows to the strip's 40 m
// (the end columns give up 2.8 m each: passages at x = 82.9, 174.3, 225.7, 317.1), and
// inside it the streets below the cell move 20 m down and those above 20 m up, so the
// cell becomes one block length (80 m) deep.
TEST(AutomaticGrid, TurnedCellNarrowsItsColumnAndOpensItsRow)
{
    LotizacionSession session = rectangleLayout(400, 130);
    session.auto_layout.rotated_cells = utm({{200, 40, 0}});
    rebuildAutomaticRoadAxes(session);

    ASSERT_EQ(session.auto_layout.rotated_cells_current.size(), 1);
    expectPoint(session.auto_layout.rotated_cells_current[0], 200, 39.3, "turned cell centre");
    EXPECT_EQ(session.auto_layout.rotated_cells, utm({{200, 40, 0}}));

    const double passageX[] = {82.9, 174.3, 225.7, 317.1};
    for (int i = 0; i < 4; ++i) {
        const LotizacionRoadAxis* passage = axisByKey(session, QString("T%1").arg(i + 1));
        ASSERT_NE(passage, nullptr) << i;
        EXPECT_NEAR(passage->points[0].x, kE + passageX[i], 1e-6) << i;
    }
    // Street 2 leaves the column and runs 20 m higher inside it; street 1 would run
    // 20 m lower, outside the land, so it only leaves the column.
    const LotizacionRoadAxis* corrida = axisByKey(session, "L2g3.1");
    ASSERT_NE(corrida, nullptr);
    EXPECT_EQ(corrida->name, QString("Calle 2 (corrida)"));
    expectPoint(corrida->points[0], 174.3, 85, "shifted street start");
    expectPoint(corrida->points[1], 225.7, 85, "shifted street end");
    const struct {
        const char* key;
        const char* name;
        double x0, x1, y;
    } pieces[] = {{"L1.1", "Calle 1-1", 0, 174.3, 13.6},
                  {"L1.2", "Calle 1-2", 225.7, 400, 13.6},
                  {"L2.1", "Calle 2-1", 0, 174.3, 65},
                  {"L2.2", "Calle 2-2", 225.7, 400, 65}};
    for (const auto& piece : pieces) {
        const LotizacionRoadAxis* axis = axisByKey(session, piece.key);
        ASSERT_NE(axis, nullptr) << piece.key;
        EXPECT_EQ(axis->name, QString(piece.name));
        expectPoint(axis->points[0], piece.x0, piece.y, piece.key);
        expectPoint(axis->points[1], piece.x1, piece.y, piece.key);
    }
    EXPECT_EQ(axisByKey(session, "L1"), nullptr);
    EXPECT_EQ(axisByKey(session, "L1g3.1"), nullptr);
    // The shifted copy comes before the street's own pieces.
    const QStringList keys = keysOf(session);
    EXPECT_LT(keys.indexOf("L2g3.1"), keys.indexOf("L2.1"));
}

TEST(AutomaticGrid, DegenerateLandKeepsOnlyTheUsersAxes)
{
    LotizacionSession session = rectangleLayout(176, 130);
    session.base_ring = utm({{0, 0, 0}, {10, 0, 0}});
    LotizacionRoadAxis stale;
    stale.id = "auto_L1";
    stale.auto_key = "L1";
    LotizacionRoadAxis mine;
    mine.id = "mine";
    session.road_axes = {stale, mine};
    session.auto_layout.border_strip_rings = {utmRect(0, 0, 1, 1)};
    rebuildAutomaticRoadAxes(session);
    EXPECT_EQ(keysOf(session), QStringList{""});
    EXPECT_TRUE(session.auto_layout.border_strip_rings.isEmpty());
}

// ---- the curved grid

LotizacionRoadAxis guideAxis(const QList<Vec3>& local, double bulge)
{
    LotizacionRoadAxis guide;
    guide.id = "guia";
    guide.grid_guide = true;
    guide.points = utm(local);
    if (bulge != 0.0)
        guide.bulges = {bulge, 0.0};
    return guide;
}

// A straight guide across the middle of a 300 × 200 m land: parallels 2 × 20 + 11.4 =
// 51.4 m off it on both sides, cross streets 11.4 + 80 = 91.4 m apart about the middle,
// reaching one road beyond the land on both sides. The curved grid is the whole layout.
TEST(CurvedGrid, StraightGuideGivesParallelsAndCrossStreetsAtTheirPitch)
{
    LotizacionSession session = rectangleLayout(300, 200);
    session.road_axes = {guideAxis({{0, 100, 0}, {300, 100, 0}}, 0.0)};
    session.auto_layout.axis_widths.insert("R1", 0.2);
    rebuildAutomaticRoadAxes(session);

    EXPECT_EQ(keysOf(session), (QStringList{"", "Cm1", "C1", "R1", "R2", "R3"}));
    const LotizacionAutoLayout& layout = session.auto_layout;
    EXPECT_EQ(layout.grid_signature, QString("curva:guia"));
    EXPECT_EQ(layout.resolved_orientation_deg, 0.0);
    EXPECT_EQ(layout.grid_guide_offset_min, -1e9);
    EXPECT_EQ(layout.grid_guide_offset_max, 1e9);
    EXPECT_EQ(layout.grid_guide_line.size(), 16 + 2);

    const struct {
        const char* key;
        const char* name;
        double y;
    } parallels[] = {{"Cm1", "Calle -1", 48.6}, {"C1", "Calle 1", 151.4}};
    for (const auto& p : parallels) {
        const LotizacionRoadAxis* axis = axisByKey(session, p.key);
        ASSERT_NE(axis, nullptr) << p.key;
        EXPECT_EQ(axis->name, QString(p.name));
        EXPECT_EQ(axis->width, 11.4);
        for (const Vec3& q : axis->points)
            EXPECT_NEAR(q.y, kN + p.y, 1e-6) << p.key;
        // The parallel reaches beyond both ends of the land.
        EXPECT_LT(axis->points.front().x, kE - 80.0) << p.key;
        EXPECT_GT(axis->points.back().x, kE + 380.0) << p.key;
    }
    const double crossX[] = {58.6, 150.0, 241.4};
    for (int i = 0; i < 3; ++i) {
        const LotizacionRoadAxis* cross = axisByKey(session, QString("R%1").arg(i + 1));
        ASSERT_NE(cross, nullptr);
        EXPECT_EQ(cross->name, QString("Pasaje %1").arg(i + 1));
        ASSERT_EQ(cross->points.size(), 2);
        expectPoint(cross->points[0], crossX[i], -11.4, "cross street start");
        expectPoint(cross->points[1], crossX[i], 211.4, "cross street end");
    }
    EXPECT_EQ(axisByKey(session, "R1")->width, 0.5);
    EXPECT_EQ(axisByKey(session, "R2")->width, 11.4);
}

TEST(CurvedGrid, TooShortOrDegenerateGivesNoCurvedGrid)
{
    LotizacionSession session = rectangleLayout(300, 200);
    const LotizacionSession before = session;
    bool outside = true;
    // The land spans only 8 m along this guide.
    EXPECT_FALSE(buildCurvilinearGrid(session, guideAxis({{0, 0, 0}, {10, 0, 0}}, 0.0),
                                      utmRect(0, 0, 8, 50), false, &outside));
    EXPECT_FALSE(outside);
    EXPECT_FALSE(buildCurvilinearGrid(session, guideAxis({{0, 0, 0}, {10, 0, 0}}, 0.0),
                                      utm({{0, 0, 0}, {10, 0, 0}}), false, &outside));
    LotizacionRoadAxis single = guideAxis({{0, 0, 0}}, 0.0);
    EXPECT_FALSE(buildCurvilinearGrid(session, single, session.base_ring, false, &outside));
    EXPECT_EQ(session.road_axes, before.road_axes);
    EXPECT_EQ(session.auto_layout, before.auto_layout);
}

// An arc guide of radius 290 m over a 400 × 400 m land: inside the bend, parallels from
// 0.85 × 290 m on are cut, so the curved grid covers only a band and the straight grid
// takes the rest of the land, clipped outside that band.
TEST(CurvedGrid, PartialBandLeavesTheRestToTheClippedStraightGrid)
{
    LotizacionSession session = rectangleLayout(400, 400);
    const LotizacionRoadAxis guide = guideAxis({{0, 100, 0}, {400, 100, 0}}, 0.4);
    session.road_axes = {guide};

    bool outside = false;
    LotizacionSession direct = session;
    ASSERT_TRUE(buildCurvilinearGrid(direct, guide, direct.base_ring, false, &outside));
    EXPECT_TRUE(outside);
    EXPECT_NEAR(direct.auto_layout.grid_guide_offset_min, -51.4, 1e-9);
    EXPECT_NEAR(direct.auto_layout.grid_guide_offset_max, 4 * 51.4, 1e-9);
    // Only parallels inside the band are laid.
    for (const LotizacionRoadAxis& axis : direct.road_axes) {
        if (!axis.auto_key.startsWith('C'))
            continue;
        const double g = guideSignedOffset(direct.auto_layout.grid_guide_line,
                                           axis.points[axis.points.size() / 2]);
        EXPECT_GE(g, -51.4 - 0.5) << axis.auto_key.toStdString();
        EXPECT_LE(g, 4 * 51.4 + 0.5) << axis.auto_key.toStdString();
    }

    rebuildAutomaticRoadAxes(session);
    const LotizacionAutoLayout& layout = session.auto_layout;
    int curved = 0;
    int straight = 0;
    for (const LotizacionRoadAxis& axis : session.road_axes) {
        if (axis.auto_key.startsWith('C') || axis.auto_key.startsWith('R')) {
            ++curved;
            continue;
        }
        if (axis.auto_key.isEmpty())
            continue;
        ++straight;
        ASSERT_EQ(axis.points.size(), 2);
        EXPECT_GE(planarDistance(axis.points[0], axis.points[1]), 5.0);
        const Vec3 mid{(axis.points[0].x + axis.points[1].x) / 2,
                       (axis.points[0].y + axis.points[1].y) / 2, 0};
        const double g = guideSignedOffset(layout.grid_guide_line, mid);
        EXPECT_FALSE(g > layout.grid_guide_offset_min && g < layout.grid_guide_offset_max)
            << axis.auto_key.toStdString() << " lies in the curved band at " << g;
    }
    EXPECT_GT(curved, 0);
    EXPECT_GT(straight, 0);
}

} // namespace
