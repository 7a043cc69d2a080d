#include "lots/lotizacion/engine/LotizacionRoadBuffers.h"

#include "LotizacionEngineFixtures.h"
#include "lots/lotizacion/engine/LotizacionEngine.h"
#include "lots/lotizacion/engine/LotizacionPaths.h"
#include "testing/QtPrinters.h"

#include <gtest/gtest.h>

using namespace Velmo;
using namespace Velmo::lotengine;
using namespace Velmo::lotfixtures;

namespace
{

// The buffer's extent in land coordinates (the frame's origin is the land's first point).
QRectF extent(const QPainterPath& path)
{
    return path.boundingRect();
}

void expectRect(const QRectF& got, double x0, double y0, double x1, double y1)
{
    EXPECT_NEAR(got.left(), x0, 1e-6);
    EXPECT_NEAR(got.top(), y0, 1e-6);
    EXPECT_NEAR(got.right(), x1, 1e-6);
    EXPECT_NEAR(got.bottom(), y1, 1e-6);
}

const QList<Vec3> kLand = utmRect(0, 0, 100, 100);

} // namespace

TEST(LotizacionRoadBuffers, EndsReachOutOfTheLandOnly)
{
    const LocalPathFrame frame(kLand);
    const LotizacionEngineOptions options; // width 8: reach min(30, 1.5 × 8 + 3) = 15
    struct Row {
        const char* name;
        QList<Vec3> points;
        bool fixedEnd;
        double x0, x1;
    };
    for (const Row& r : {
             Row{"inside_exact_length", {{20, 50, 0}, {80, 50, 0}}, false, 20, 80},
             Row{"leaving_the_land_lengthened", {{20, 50, 0}, {100, 50, 0}}, false, 20, 115},
             Row{"fixed_end_kept", {{20, 50, 0}, {100, 50, 0}}, true, 20, 100},
             Row{"entering_the_land_kept", {{130, 50, 0}, {100, 50, 0}}, false, 100, 130},
         }) {
        SCOPED_TRACE(r.name);
        LotizacionRoadAxis a = axisOf("a", r.points, 8.0);
        a.fixed_end = r.fixedEnd;
        for (bool join : {false, true}) {
            const QPainterPath path = roadBufferPath(a, {a}, 0, kLand, options, join);
            expectRect(extent(path), r.x0, 46, r.x1, 54);
            EXPECT_EQ(path.fillRule(), Qt::WindingFill);
        }
    }
    // A set end reach replaces the automatic one.
    LotizacionEngineOptions reach5;
    reach5.roadEndExtension = 5.0;
    const LotizacionRoadAxis a = axisOf("a", {{20, 50, 0}, {100, 50, 0}}, 8.0);
    expectRect(extent(roadBufferPath(a, {a}, 0, kLand, reach5, false)), 20, 46, 105, 54);
}

TEST(LotizacionRoadBuffers, TJunctionIsJoinedOnlyForTheUnion)
{
    const LocalPathFrame frame(kLand);
    const LotizacionEngineOptions options; // widest 10: tolerance 3.5, reach 15
    const LotizacionRoadAxis through = axisOf("t", {{10, 50, 0}, {90, 50, 0}}, 10.0);
    const LotizacionRoadAxis branch = axisOf("b", {{40, 20, 0}, {40, 49, 0}}, 8.0);
    const QList<LotizacionRoadAxis> axes{through, branch};
    expectRect(extent(roadBufferPath(branch, axes, 1, kLand, options, false)), 36, 20, 44, 49);
    // Lengthened by min(15, max(0.5, 0.5 × 10 + max(0.05, 0.15 × 3.5))) = 5.525; then 4.525
    // beyond the through axis, out of snapping reach.
    expectRect(extent(roadBufferPath(branch, axes, 1, kLand, options, true)), 36, 20, 44, 54.525);
    expectRect(extent(roadBufferPath(through, axes, 0, kLand, options, true)), 10, 45, 90, 55);
}

TEST(LotizacionRoadBuffers, JoinedEndsSnapOntoTheLineTheyHeadInto)
{
    const LocalPathFrame frame(kLand);
    const LotizacionEngineOptions options; // widths 1: tolerance 2.25
    const LotizacionRoadAxis through = axisOf("t", {{10, 50, 0}, {90, 50, 0}}, 1.0);
    // 2 m short: lengthened by 0.5 + 0.3375 to 1.1625 short, then snapped onto y = 50.
    LotizacionRoadAxis branch = axisOf("b", {{40, 20, 0}, {40, 48, 0}}, 1.0);
    expectRect(extent(roadBufferPath(branch, {through, branch}, 1, kLand, options, true)), 39.5, 20,
               40.5, 50);
    branch.fixed_end = true;
    expectRect(extent(roadBufferPath(branch, {through, branch}, 1, kLand, options, true)), 39.5, 20,
               40.5, 48);
}

TEST(LotizacionRoadBuffers, VaryingWidthsClosedAxesAndStraightRuns)
{
    const LocalPathFrame frame(kLand);
    const LotizacionEngineOptions options;
    LotizacionRoadAxis tapered = axisOf("v", {{20, 50, 0}, {50, 50, 0}, {80, 50, 0}}, 6.0);
    tapered.vertex_widths = {6, 10, 6};
    const QPainterPath taper = roadBufferPath(tapered, {tapered}, 0, kLand, options, false);
    EXPECT_TRUE(taper.contains(QPointF(50, 54.9)));  // the circle at the middle point
    EXPECT_TRUE(taper.contains(QPointF(35, 53.9)));  // half width 4 halfway
    EXPECT_FALSE(taper.contains(QPointF(25, 53.5))); // half width 3.33 there
    expectRect(extent(taper), 20, 45, 80, 55);

    // Widths all equal to the axis width: the plain stroke.
    LotizacionRoadAxis even = tapered;
    even.vertex_widths = {6, 6, 6};
    const LotizacionRoadAxis straight = axisOf("s", {{20, 50, 0}, {80, 50, 0}}, 6.0);
    EXPECT_EQ(roadBufferPath(even, {even}, 0, kLand, options, false),
              roadBufferPath(straight, {straight}, 0, kLand, options, false));

    // A point that barely turns is dropped before stroking.
    const LotizacionRoadAxis bent = axisOf("k", {{20, 50, 0}, {50, 50.05, 0}, {80, 50, 0}}, 6.0);
    EXPECT_EQ(roadBufferPath(bent, {bent}, 0, kLand, options, false),
              roadBufferPath(straight, {straight}, 0, kLand, options, false));

    // A closed loop is mitred at its start corner; open, that corner stays flat-capped.
    const QList<Vec3> loop{{20, 20, 0}, {80, 20, 0}, {80, 80, 0}, {20, 80, 0}, {20, 20, 0}};
    const LotizacionRoadAxis closed = axisOf("c", loop, 4.0);
    EXPECT_TRUE(
        roadBufferPath(closed, {closed}, 0, kLand, options, false).contains(QPointF(18.5, 18.5)));
    const LotizacionRoadAxis open = axisOf("o", loop.mid(0, 4), 4.0);
    EXPECT_FALSE(
        roadBufferPath(open, {open}, 0, kLand, options, false).contains(QPointF(18.5, 18.5)));

    // Nothing for one point or no width.
    LotizacionRoadAxis flat = straight;
    flat.width = 0.0;
    EXPECT_TRUE(roadBufferPath(flat, {flat}, 0, kLand, options, false).isEmpty());
    const LotizacionRoadAxis dot = axisOf("d", {{20, 50, 0}}, 6.0);
    EXPECT_TRUE(roadBufferPath(dot, {dot}, 0, kLand, options, false).isEmpty());
}

TEST(LotizacionRoadBuffers, BankFitsAreReplayedOnTheBuffer)
{
    const LocalPathFrame frame(kLand);
    const LotizacionEngineOptions options;
    const QPainterPath land = pathFromRing(kLand);
    LotizacionRoadAxis a = axisOf("a", {{-20, 50, 0}, {120, 50, 0}}, 8.0);
    const QPainterPath buffer = roadBufferPath(a, {a}, 0, kLand, options, false);
    // Without fits: the buffer itself, not even clipped to the land.
    EXPECT_EQ(fittedRoadBuffer(buffer, land, a), buffer);

    // The block south of the road, its north edge (the road's bank y = 46) moved to y = 44.
    const QList<Vec3> block = utmRect(20, 10, 60, 46);
    LotizacionRoadBankFit fit;
    ASSERT_TRUE(LotizacionEngine::fitRoadBank(a, block, 2,
                                              QLineF(kE + 0, kN + 44, kE + 100, kN + 44), &fit));
    // Replayed on the road's own outline, the fit moves the whole straight bank the block
    // edge lies on.
    QLineF bank = a.bankLine(fit.blockEdge, true);
    EXPECT_NEAR(bank.y1() - kN, 46.0, 1e-9);
    a.bank_fits = {fit};
    const QPainterPath fitted = fittedRoadBuffer(buffer, land, a);
    EXPECT_TRUE(fitted.contains(QPointF(40, 45)));
    EXPECT_TRUE(fitted.contains(QPointF(10, 45)));
    EXPECT_FALSE(fitted.contains(QPointF(10, 43.9)));
    expectRect(extent(fitted), 0, 44, 100, 54);
}

TEST(LotizacionRoadBanks, FitMovesTheStraightRunOntoTheCut)
{
    // A 40 × 30 block north of a road along y = −6.
    LotizacionRoadAxis road;
    road.points = {{-20, -6, 0}, {60, -6, 0}};
    road.width = 12;
    const QList<Vec3> ccw{{0, 0, 0}, {40, 0, 0}, {40, 30, 0}, {0, 30, 0}};
    const QList<Vec3> withMiddle{{0, 0, 0}, {20, 0, 0}, {40, 0, 0}, {40, 30, 0}, {0, 30, 0}};
    QList<Vec3> cw = ccw;
    std::reverse(cw.begin(), cw.end());
    const QLineF cut(0, -2, 40, -2);

    LotizacionRoadBankFit fit;
    ASSERT_TRUE(LotizacionEngine::fitRoadBank(road, ccw, 0, cut, &fit));
    EXPECT_EQ(fit.blockEdge, QLineF(20, 6, 60, 6));
    EXPECT_EQ(fit.fittedEdge, QLineF(20, 4, 60, 4));

    // A run continued straight through a middle vertex moves as one edge.
    LotizacionRoadBankFit run;
    ASSERT_TRUE(LotizacionEngine::fitRoadBank(road, withMiddle, 1, cut, &run));
    EXPECT_EQ(run, fit);

    // Both lines are stored as the counter-clockwise ring runs, so the fit of the same
    // edge read on a clockwise ring is the same.
    LotizacionRoadBankFit reversed;
    ASSERT_TRUE(LotizacionEngine::fitRoadBank(road, cw, 2, cut, &reversed));
    EXPECT_EQ(reversed, fit);
}

TEST(LotizacionRoadBanks, FitRefusesUnsoundMoves)
{
    LotizacionRoadAxis road;
    road.points = {{-20, -6, 0}, {60, -6, 0}};
    road.width = 12;
    const QList<Vec3> ring{{0, 0, 0}, {40, 0, 0}, {40, 30, 0}, {0, 30, 0}};
    struct Row {
        const char* name;
        int edge;
        QLineF cut;
    };
    for (const Row& r : {
             Row{"parallel_to_a_neighbour", 0, QLineF(-5, -10, -5, 10)},
             Row{"corner_behind_the_neighbour", 0, QLineF(0, 35, 40, 35)},
             Row{"crossing_the_axis", 0, QLineF(0, -10, 40, 0)},
             Row{"axis_on_the_other_side", 0, QLineF(0, -7, 40, -7)},
             Row{"short_cut", 0, QLineF(0, -2, 0, -2)},
             Row{"edge_out_of_range", 4, QLineF(0, -2, 40, -2)},
         }) {
        SCOPED_TRACE(r.name);
        LotizacionRoadBankFit fit;
        EXPECT_FALSE(LotizacionEngine::fitRoadBank(road, ring, r.edge, r.cut, &fit));
    }
    // The cut's own direction does not matter: the new edge keeps the run's.
    LotizacionRoadBankFit fit;
    EXPECT_TRUE(LotizacionEngine::fitRoadBank(road, ring, 0, QLineF(40, -2, 0, -2), &fit));
    EXPECT_EQ(fit.fittedEdge, QLineF(20, 4, 60, 4));
    EXPECT_FALSE(LotizacionEngine::fitRoadBank(road, ring, 0, QLineF(0, -2, 40, -2), nullptr));
}

TEST(LotizacionRoadPolygons, PolygonsPerPieceAndOneUnion)
{
    // A U-shaped land open to the north: 100 × 100 with a 40 × 60 notch from the top.
    const QList<Vec3> u = utm({{0, 0, 0},
                               {100, 0, 0},
                               {100, 100, 0},
                               {70, 100, 0},
                               {70, 40, 0},
                               {30, 40, 0},
                               {30, 100, 0},
                               {0, 100, 0}});
    const LocalPathFrame frame(u);
    const LotizacionEngineOptions options;
    const QPainterPath land = pathFromRing(u);

    LotizacionSession session;
    session.base_ring = u;
    QPainterPath roadUnion;
    rebuildRoadPolygons(session, options, land, roadUnion);
    EXPECT_TRUE(session.road_polygons.isEmpty());
    EXPECT_TRUE(roadUnion.isEmpty());

    // Crossing both legs (the west piece is longer), an inactive axis, and a 0.75 m²
    // stub inside the east leg.
    LotizacionRoadAxis legs = axisOf("legs", {{-10, 70, 0}, {85, 70, 0}}, 8.0);
    legs.fixed_start = legs.fixed_end = true;
    LotizacionRoadAxis off = axisOf("off", {{10, 10, 0}, {90, 10, 0}}, 8.0);
    off.active = false;
    const LotizacionRoadAxis stub = axisOf("stub", {{90, 20, 0}, {91.5, 20, 0}}, 0.5);
    session.road_axes = {legs, off, stub};
    rebuildRoadPolygons(session, options, land, roadUnion);
    ASSERT_EQ(session.road_polygons.size(), 2);
    for (const LotizacionRoadPreview& r : session.road_polygons) {
        EXPECT_EQ(r.id, QString("legs"));
        EXPECT_EQ(r.name, QString("Calle legs"));
        EXPECT_DOUBLE_EQ(r.width, 8.0);
        EXPECT_EQ(r.owner_index, -1);
        EXPECT_TRUE(r.bulges.isEmpty());
    }
    EXPECT_NEAR(lotizacionPolygonArea(session.road_polygons[0].polygon), 240.0, 1e-6);
    EXPECT_NEAR(lotizacionPolygonArea(session.road_polygons[1].polygon), 120.0, 1e-6);
    // The union keeps the stub and the parts outside the land; not the inactive axis.
    EXPECT_NEAR(pathArea(roadUnion, 0.01), 95 * 8 + 0.75, 1e-6);
    EXPECT_FALSE(roadUnion.contains(QPointF(50, 10)));

    // Two crossing roads: each clipped only to the land, one merged union.
    LotizacionRoadAxis north = axisOf("n", {{10, 20, 0}, {90, 20, 0}}, 6.0);
    LotizacionRoadAxis east = axisOf("e", {{85, 5, 0}, {85, 90, 0}}, 6.0);
    north.fixed_start = north.fixed_end = east.fixed_start = east.fixed_end = true;
    session.road_axes = {north, east};
    rebuildRoadPolygons(session, options, land, roadUnion);
    ASSERT_EQ(session.road_polygons.size(), 2);
    EXPECT_NEAR(lotizacionPolygonArea(session.road_polygons[0].polygon), 480.0, 1e-6);
    EXPECT_NEAR(lotizacionPolygonArea(session.road_polygons[1].polygon), 510.0, 1e-6);
    const QList<QList<Vec3>> unionRings = ringsFromPath(roadUnion, 0.01);
    ASSERT_EQ(unionRings.size(), 1);
    EXPECT_NEAR(std::abs(lotizacionPolygonArea(unionRings[0])), 480 + 510 - 36, 1e-6);
}

TEST(LotizacionBlockBridges, LongestFacingOverlapWithinTheGap)
{
    const QList<Vec3> a{{0, 0, 0}, {40, 0, 0}, {40, 30, 0}, {0, 30, 0}};
    const auto shifted = [](double dx, double dy) {
        return QList<Vec3>{
            {dx, 30 + dy, 0}, {dx + 40, 30 + dy, 0}, {dx + 40, 60 + dy, 0}, {dx, 60 + dy, 0}};
    };
    const QList<Vec3> bridge = bridgeBetweenBlocks(a, shifted(10, 10), 16.0);
    EXPECT_EQ(bridge, (QList<Vec3>{{40, 30, 0}, {10, 30, 0}, {10, 40, 0}, {40, 40, 0}}));
    struct Row {
        const char* name;
        double dx, dy, maxGap;
    };
    for (const Row& r : {Row{"gap_above_max", 0, 10, 8}, Row{"gap_below_0_3", 0, 0.2, 16},
                         Row{"overlap_of_2_m", 38, 10, 16}}) {
        SCOPED_TRACE(r.name);
        EXPECT_TRUE(bridgeBetweenBlocks(a, shifted(r.dx, r.dy), r.maxGap).isEmpty());
    }
}

TEST(LotizacionRoadBanks, AutomaticRoadAlongABlockEdge)
{
    LotizacionSession session;
    session.auto_layout.auto_streets = true;
    session.road_axes = {axisOf("p", {{0, 0, 0}, {100, 0, 0}}, 8.0),
                         axisOf("l", {{0, 0, 0}, {100, 0, 0}}, 8.0)};
    session.road_axes[0].auto_key = "P";
    session.road_axes[1].auto_key = "L1";
    struct Row {
        const char* name;
        double y;
        int edge;
        bool autoStreets;
        int expected;
    };
    for (const Row& r :
         {Row{"bank_4_5_m_away", 4.5, 0, true, 1}, Row{"7_m_away", 7.0, 0, true, -1},
          Row{"oblique_edge", 4.5, 1, true, -1}, Row{"no_automatic_streets", 4.5, 0, false, -1},
          Row{"edge_out_of_range", 4.5, 4, true, -1}}) {
        SCOPED_TRACE(r.name);
        session.auto_layout.auto_streets = r.autoStreets;
        LotizacionBlock block;
        block.ring = utmRect(10, r.y, 40, 30);
        session.blocks = {block};
        EXPECT_EQ(LotizacionEngine::automaticRoadAlongBlockEdge(session, 0, r.edge), r.expected);
    }
    EXPECT_EQ(LotizacionEngine::automaticRoadAlongBlockEdge(session, 3, 0), -1);
}

TEST(LotizacionRoadBanks, TurningARoadAxis)
{
    LotizacionSession session;
    session.base_ring = utmRect(0, 0, 100, 60);
    session.road_axes = {axisOf("m", {{0, 30, 0}, {100, 30, 0}}, 8.0)};
    QList<Vec3> points;
    double angle = 0.0;
    // A drawn axis turns rigidly about its other end.
    ASSERT_TRUE(LotizacionEngine::rotatedRoadAxisPoints(session, 0, 1, utm({{0, 80, 0}}).first(),
                                                        false, &points, &angle));
    ASSERT_EQ(points.size(), 2);
    EXPECT_NEAR(points[1].x - kE, 0.0, 1e-6);
    EXPECT_NEAR(points[1].y - kN, 130.0, 1e-6);
    EXPECT_NEAR(angle, 90.0, 1e-9);
    // A target within 0.5 m of the pivot, a bad end or a null output: false.
    EXPECT_FALSE(LotizacionEngine::rotatedRoadAxisPoints(session, 0, 1, utm({{0.3, 30, 0}}).first(),
                                                         false, &points));
    EXPECT_FALSE(LotizacionEngine::rotatedRoadAxisPoints(session, 0, 2, utm({{0, 80, 0}}).first(),
                                                         false, &points));
    EXPECT_FALSE(LotizacionEngine::rotatedRoadAxisPoints(session, 0, 1, utm({{0, 80, 0}}).first(),
                                                         false, nullptr));
    // An automatic axis is laid anew across the land: 60 m instead of 100 m.
    session.road_axes[0].auto_key = "T1";
    ASSERT_TRUE(LotizacionEngine::rotatedRoadAxisPoints(session, 0, 1, utm({{50, 50, 0}}).first(),
                                                        true, &points));
    ASSERT_EQ(points.size(), 2);
    EXPECT_NEAR(points[0].x - kE, 50.0, 1e-6);
    EXPECT_NEAR(points[0].y - kN, 0.0, 1e-6);
    EXPECT_NEAR(points[1].y - kN, 60.0, 1e-6);
}
