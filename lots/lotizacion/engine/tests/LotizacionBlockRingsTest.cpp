#include "lots/lotizacion/engine/LotizacionBlockRings.h"

#include "LotizacionBlockPassFixture.h"
#include "testing/QtPrinters.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Velmo;
using namespace Velmo::lotengine;
using namespace Velmo::lotfixtures;

namespace
{

const double kTan5 = std::tan(5.0 * M_PI / 180.0);
const double kTan10 = std::tan(10.0 * M_PI / 180.0);

::testing::AssertionResult hasEdgeOfLength(const QList<Vec3>& ring, double length, double tol)
{
    const QList<Vec3> r = lotizacionNormalizeRing(ring);
    for (qsizetype k = 0; k < r.size(); ++k) {
        const Vec3& a = r[k];
        const Vec3& b = r[(k + 1) % r.size()];
        if (std::abs(std::hypot(b.x - a.x, b.y - a.y) - length) <= tol)
            return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "no edge of " << length << " m";
}

double maxLocalY(const QList<Vec3>& ring, double belowX)
{
    double y = -1e300;
    for (const Vec3& p : ring)
        if (p.x - kE < belowX)
            y = std::max(y, p.y - kN);
    return y;
}

// A land of 200 × 100 m split by a 6 m road along y = 40: south ring y 0..37 (7 400 m²),
// north ring y 43..100 (11 400 m²).
void splitByRoad(BlockPass& b)
{
    b.session.auto_layout.road_width = 6.0;
    b.addRoad("r", {{-10, 40, 0}, {210, 40, 0}}, 6.0);
    b.rebuildRoads();
    cutBlockRings(b.pass);
}

LotizacionRigidBlock rigidSquare(const QString& name, double x0, double y0, double side,
                                 const Vec3& pivotLocal, double angleDeg)
{
    LotizacionRigidBlock r;
    r.name = name;
    r.base_ring = utmRect(x0, y0, x0 + side, y0 + side);
    r.pivot = Vec3{kE + pivotLocal.x, kN + pivotLocal.y, 0};
    r.angle_deg = angleDeg;
    return r;
}

struct RoadTotals {
    int giroCount = 0;
    double giroArea = 0.0;
    double overlapWithRigid = 0.0; // of every road polygon with the given rings
};

RoadTotals roadTotals(const LotizacionSession& s, const QList<QList<Vec3>>& rigidRings)
{
    RoadTotals t;
    for (const LotizacionRoadPreview& road : s.road_polygons) {
        if (road.id.startsWith("giro_")) {
            ++t.giroCount;
            t.giroArea += absArea(road.polygon);
        }
        for (const QList<Vec3>& r : rigidRings)
            t.overlapWithRigid += overlapArea(road.polygon, r);
    }
    return t;
}

} // namespace

TEST(LotizacionBlockRingCleanup, TrimsNeedleCornersAndSpikesOnlyNextToRoads)
{
    const QList<Vec3> needle = utm({{0, 0, 0}, {100, 0, 0}, {100, 100 * kTan10, 0}});
    const double needleArea = 0.5 * 100 * 100 * kTan10;
    const QList<Vec3> rect = utmRect(0, 0, 50, 30);
    const QList<Vec3> frameRing = utmRect(-100, -100, 200, 200);
    const LocalPathFrame frame(frameRing);
    const QPainterPath roads = pathFromRing(utmRect(-50, -50, -40, -40));

    // Without a cut-away path nothing is touched, needles included.
    const LotizacionEngineOptions defaults;
    EXPECT_EQ(cleanBlockRings({needle, rect}, QPainterPath(), defaults),
              (QList<QList<Vec3>>{needle, rect}));

    struct Row {
        const char* name;
        QList<Vec3> ring;
        double minBlockWidth;
        int count;
        double area;      // m² of the first ring
        double trimWidth; // the cut edge's length; 0: the ring comes back as it was
        double tipMaxY;   // highest local y left of x = 20 (the spike), or NaN
    };
    // A cut across the bisector of a θ corner where the corner is b wide lies at
    // r = b / (2·tan(θ/2)) from the tip and takes off r·b/2.
    const double r3 = 3 / (2 * kTan5);
    const double r5 = 5 / (2 * kTan5);
    const double nan = std::nan("");
    const Row rows[] = {
        {"needle_tip_10_deg", needle, 3.0, 1, needleArea - r3 * 1.5, 3.0, nan},
        {"trim_width_follows_block_width", needle, 5.0, 1, needleArea - r5 * 2.5, 5.0, nan},
        {"trim_width_at_least_3_m", needle, 1.0, 1, needleArea - r3 * 1.5, 3.0, nan},
        // A 40 × 30 block with a spike (4 m at its foot, 1 m at its flat tip, 20 m long):
        // the tip becomes the apex of its sides (y = 56.67, angle 8.58°), which is cut
        // 20 m down where the spike is 3 m wide: 1200 + (4 + 3)/2 · 6.667.
        {"spike_with_a_flat_tip",
         utm({{0, 0, 0},
              {40, 0, 0},
              {40, 30, 0},
              {22, 30, 0},
              {20.5, 50, 0},
              {19.5, 50, 0},
              {18, 30, 0},
              {0, 30, 0}}),
         3.0, 1, 1200 + 3.5 * 20.0 / 3.0, 3.0, 30 + 20.0 / 3.0},
        // The cut line of the 11.42° tip (y = 45) also crosses the 50 m tall part to the
        // east, so a triangle is taken out around the tip: 1250 − 3·15/2.
        {"tip_beside_a_taller_part",
         utm({{0, 0, 0},
              {60, 0, 0},
              {60, 50, 0},
              {50, 50, 0},
              {50, 10, 0},
              {10, 10, 0},
              {5, 60, 0},
              {0, 10, 0}}),
         3.0, 1, 1250 - 22.5, 3.0, 45.0},
        // A 10° sliver 4 m long: the cut falls on its base and nothing is left.
        {"sliver_dropped",
         utm({{0, 0, 0},
              {4 * std::cos(5 * M_PI / 180), -4 * std::sin(5 * M_PI / 180), 0},
              {4 * std::cos(5 * M_PI / 180), 4 * std::sin(5 * M_PI / 180), 0}}),
         3.0, 0, 0, 0, nan},
        {"plain_rectangle", rect, 3.0, 1, 1500, 0.0, nan},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        LotizacionEngineOptions options;
        options.minBlockWidth = r.minBlockWidth;
        const QList<QList<Vec3>> out = cleanBlockRings({r.ring}, roads, options);
        ASSERT_EQ(out.size(), r.count);
        if (r.count == 0)
            continue;
        EXPECT_NEAR(absArea(out[0]), r.area, 1e-3);
        if (r.trimWidth == 0.0) {
            EXPECT_EQ(out[0], lotizacionNormalizeRing(r.ring));
            continue;
        }
        EXPECT_GE(sharpestCornerDeg(out[0]), 20.0);
        EXPECT_TRUE(hasEdgeOfLength(out[0], r.trimWidth, 1e-4));
        if (!std::isnan(r.tipMaxY)) {
            EXPECT_NEAR(maxLocalY(out[0], 20), r.tipMaxY, 1e-4);
        }
    }
}

TEST(LotizacionBlockRingsStage, LandWithoutRoadsGivesOneRingPerPiece)
{
    // A land with a 10° corner: without roads it stays as drawn.
    const QList<Vec3> land = utm({{0, 0, 0}, {200, 0, 0}, {200, 200 * kTan10, 0}});
    struct Row {
        const char* name;
        double minBlockPieceArea;
        int count;
    };
    for (const Row& r : {Row{"piece_kept", 1.0, 1}, Row{"piece_below_minimum", 4000.0, 0}}) {
        SCOPED_TRACE(r.name);
        BlockPass b(land);
        b.options.minBlockPieceArea = r.minBlockPieceArea;
        b.rebuildRoads();
        cutBlockRings(b.pass);
        ASSERT_EQ(b.pass.generatedRings.size(), r.count);
        if (r.count == 0)
            continue;
        const GeneratedBlockRing& g = b.pass.generatedRings[0];
        EXPECT_NEAR(absArea(g.ring), 0.5 * 200 * 200 * kTan10, 1e-6);
        EXPECT_NEAR(sharpestCornerDeg(g.ring), 10.0, 1e-6);
        EXPECT_FALSE(g.seed.has_value());
        EXPECT_EQ(g.rigidIndex, -1);
    }
}

TEST(LotizacionBlockRingsStage, RoadsSplitTheLandLargestFirstAndTrimNeedles)
{
    BlockPass b(utmRect(0, 0, 200, 100));
    splitByRoad(b);
    ASSERT_EQ(b.pass.generatedRings.size(), 2);
    EXPECT_NEAR(absArea(b.pass.generatedRings[0].ring), 11400, 1e-6);
    EXPECT_NEAR(absArea(b.pass.generatedRings[1].ring), 7400, 1e-6);
    ASSERT_EQ(b.session.road_polygons.size(), 1); // the stage leaves the roads alone

    // A road across a land with a 10° corner: the block holding the corner loses its tip
    // where it is 3 m wide (r·b/2 with r = 3/(2·tan 5°)); the other block is left as cut.
    BlockPass needle(utm({{0, 0, 0}, {200, 0, 0}, {200, 200 * kTan10, 0}}));
    needle.addRoad("v", {{180, -10, 0}, {180, 50, 0}}, 8.0);
    needle.rebuildRoads();
    cutBlockRings(needle.pass);
    ASSERT_EQ(needle.pass.generatedRings.size(), 2);
    EXPECT_NEAR(absArea(needle.pass.generatedRings[0].ring),
                0.5 * 176 * 176 * kTan10 - 1.5 * 3 / (2 * kTan5), 1e-3);
    EXPECT_GE(sharpestCornerDeg(needle.pass.generatedRings[0].ring), 20.0);
    EXPECT_NEAR(absArea(needle.pass.generatedRings[1].ring), 16 * (184 + 200) / 2.0 * kTan10, 1e-3);
}

TEST(LotizacionBlockRingsStage, SeedBlocksAreCutOneByOneAndSortedByArea)
{
    BlockPass b(utmRect(0, 0, 200, 100));
    b.addRoad("v", {{130, -10, 0}, {130, 110, 0}}, 6.0);
    b.session.seed_blocks = {blockWith("s1", utmRect(10, 10, 40, 40)),
                             blockWith("s2", utmRect(100, 10, 190, 90)),
                             blockWith("s3", utmRect(-20, 60, 20, 95))}; // half outside
    b.rebuildRoads();
    cutBlockRings(b.pass);
    struct Expect {
        const char* seed;
        double area;
    };
    // s2 is cut by the road (x 127..133) into 57 × 80 and 27 × 80; s3 keeps 20 × 35.
    const Expect expected[] = {{"s2", 4560}, {"s2", 2160}, {"s1", 900}, {"s3", 700}};
    ASSERT_EQ(b.pass.generatedRings.size(), 4);
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        const GeneratedBlockRing& g = b.pass.generatedRings[k];
        ASSERT_TRUE(g.seed.has_value());
        EXPECT_EQ(g.seed->id, QString(expected[k].seed));
        EXPECT_NEAR(absArea(g.ring), expected[k].area, 1e-6);
        EXPECT_EQ(g.rigidIndex, -1);
    }
}

TEST(LotizacionRigidBlocks, TakesThePlaceOfTheRingUnderItsPivot)
{
    BlockPass b(utmRect(0, 0, 200, 100));
    splitByRoad(b);
    const QList<Vec3> south = b.pass.generatedRings[1].ring;
    b.session.rigid_blocks = {rigidSquare("R", 90, 65, 20, {100, 75, 0}, 30)};
    placeRigidBlocks(b.pass);

    const QList<Vec3> outline = lotizacionNormalizeRing(b.session.rigid_blocks[0].rotatedRing());
    ASSERT_EQ(b.pass.generatedRings.size(), 2);
    EXPECT_EQ(b.pass.generatedRings[0].ring, south); // out of reach of the rigid zone
    EXPECT_EQ(b.pass.generatedRings[1].ring, outline);
    EXPECT_EQ(b.pass.generatedRings[1].rigidIndex, 0);
    EXPECT_FALSE(b.pass.generatedRings[1].seed.has_value());

    // What is left of the north ring becomes the ring road (11 400 − 400 m²), in pieces
    // without a hole, none of them over the rigid block.
    const RoadTotals t = roadTotals(b.session, {outline});
    EXPECT_GE(t.giroCount, 2);
    EXPECT_NEAR(t.giroArea, 11000, 0.05);
    EXPECT_LT(t.overlapWithRigid, 1e-3);
    for (const LotizacionRoadPreview& road : b.session.road_polygons) {
        if (road.id == "r")
            continue;
        EXPECT_EQ(road.id, QString("giro_1"));
        EXPECT_EQ(road.name, QString("Vía alrededor de manzana girada"));
        EXPECT_DOUBLE_EQ(road.width, 6.0);
        EXPECT_EQ(road.owner_index, -1);
        EXPECT_TRUE(road.bulges.isEmpty());
    }
}

TEST(LotizacionRigidBlocks, OverARoadCutsTheRoadAndPushesTheNeighbourBack)
{
    BlockPass b(utmRect(0, 0, 200, 100));
    splitByRoad(b);
    b.session.road_polygons[0].bulges = QList<double>(b.session.road_polygons[0].polygon.size());
    b.session.rigid_blocks = {rigidSquare("R", 90, 30, 20, {100, 45, 0}, 0)};
    placeRigidBlocks(b.pass);
    const QList<Vec3> outline = utmRect(90, 30, 110, 50);

    // North ring replaced; the south ring loses the zone 84..116 × 24..37.
    ASSERT_EQ(b.pass.generatedRings.size(), 2);
    EXPECT_NEAR(absArea(b.pass.generatedRings[0].ring), 7400 - 32 * 13, 1e-3);
    EXPECT_EQ(b.pass.generatedRings[0].rigidIndex, -1);
    EXPECT_EQ(b.pass.generatedRings[1].rigidIndex, 0);

    // The road keeps its id and name on both sides of the block, without bulges.
    int roadPieces = 0;
    for (const LotizacionRoadPreview& road : b.session.road_polygons) {
        if (road.id != "r")
            continue;
        ++roadPieces;
        EXPECT_EQ(road.name, QString("Calle r"));
        EXPECT_NEAR(absArea(road.polygon), 90 * 6, 1e-3);
        EXPECT_TRUE(road.bulges.isEmpty());
    }
    EXPECT_EQ(roadPieces, 2);
    // Ring road: zone and north ring joined, less the block: 624 + 11 260 − 276.
    const RoadTotals t = roadTotals(b.session, {outline});
    EXPECT_NEAR(t.giroArea, 11608, 0.05);
    EXPECT_LT(t.overlapWithRigid, 1e-3);
}

TEST(LotizacionRigidBlocks, PivotInNoRingAndNarrowRoadWidth)
{
    struct Row {
        const char* name;
        double x0, y0;  // the 20 m square, not turned
        double pivotX;  // outside the land: no ring is replaced
        double outline; // m² of the rigid ring
        double north;   // m² of free ground left in the north ring
        double giro;    // m² of ring road
    };
    // Road width 0.2 m: the zone is the block grown by 0.5 m (a 1 m stroke).
    const Row rows[] = {
        // Half outside the land: 10 × 20 stays; 10.5 × 21 of zone on the land.
        {"half_outside_the_land", 190, 60, 205, 200, 11400 - 10.5 * 21, 10.5 * 21 - 200},
        // Inside the north ring: the ring keeps the ground around the zone (21 × 21).
        {"inside_a_free_ring", 120, 60, 130, 400, 11400 - 21 * 21, 21 * 21 - 400},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        BlockPass b(utmRect(0, 0, 200, 100));
        splitByRoad(b);
        b.session.auto_layout.road_width = 0.2;
        b.session.rigid_blocks = {rigidSquare("R", r.x0, r.y0, 20, {r.pivotX, 150, 0}, 0)};
        placeRigidBlocks(b.pass);
        ASSERT_GE(b.pass.generatedRings.size(), 3);
        const GeneratedBlockRing& rigid = b.pass.generatedRings.last();
        EXPECT_EQ(rigid.rigidIndex, 0);
        EXPECT_NEAR(absArea(rigid.ring), r.outline, 1e-3);
        double north = 0.0;
        double south = 0.0;
        for (qsizetype k = 0; k + 1 < b.pass.generatedRings.size(); ++k) {
            const QList<Vec3>& ring = b.pass.generatedRings[k].ring;
            EXPECT_LT(overlapArea(ring, rigid.ring), 1e-3);
            (lotizacionPolygonCentroid(ring).y() - kN > 40 ? north : south) += absArea(ring);
        }
        EXPECT_NEAR(north, r.north, 1e-3);
        EXPECT_NEAR(south, 7400, 1e-3);
        const RoadTotals t = roadTotals(b.session, {rigid.ring});
        EXPECT_NEAR(t.giroArea, r.giro, 1e-3);
        EXPECT_LT(t.overlapWithRigid, 1e-3);
        for (const LotizacionRoadPreview& road : b.session.road_polygons) {
            if (road.id == "giro_1") {
                EXPECT_DOUBLE_EQ(road.width, 0.5);
            }
        }
    }
}

TEST(LotizacionRigidBlocks, SecondZoneNeverCutsTheFirstRigidRing)
{
    BlockPass b(utmRect(0, 0, 200, 100));
    splitByRoad(b);
    // The second block's zone (66..98 × 16..48) reaches over the first (50..70 × 44..64).
    b.session.rigid_blocks = {rigidSquare("R1", 50, 44, 20, {60, 54, 0}, 0),
                              rigidSquare("R2", 72, 22, 20, {82, 32, 0}, 0)};
    placeRigidBlocks(b.pass);
    const QList<Vec3> first = utmRect(50, 44, 70, 64);
    const QList<Vec3> second = utmRect(72, 22, 92, 42);
    ASSERT_EQ(b.pass.generatedRings.size(), 2);
    EXPECT_EQ(b.pass.generatedRings[0].ring, first);
    EXPECT_EQ(b.pass.generatedRings[0].rigidIndex, 0);
    EXPECT_EQ(b.pass.generatedRings[1].ring, second);
    EXPECT_EQ(b.pass.generatedRings[1].rigidIndex, 1);
    // No road, ring roads included, lies over either block.
    EXPECT_LT(roadTotals(b.session, {first, second}).overlapWithRigid, 1e-3);
}
