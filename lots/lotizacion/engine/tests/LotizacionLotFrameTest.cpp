#include "lots/lotizacion/engine/LotizacionLotFrame.h"
#include "testing/Rings.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Velmo;
using namespace Velmo::lotengine;

namespace
{

LotizacionBlock blockOf(QList<Vec3> ring)
{
    LotizacionBlock b;
    b.ring = std::move(ring);
    return b;
}

// The 40 × 30 rectangle, counter-clockwise from the origin.
LotizacionBlock rectangle()
{
    return blockOf(VelmoTest::rectangle(0, 0, 40, 30));
}

LotizacionLotRule ruleAt(double angle, int edge = -1)
{
    LotizacionLotRule r;
    r.angle_deg = angle;
    r.selected_edge_index = edge;
    return r;
}

::testing::AssertionResult nearVec(const Vec3& a, const Vec3& b, double tol)
{
    const double e = std::max({std::abs(a.x - b.x), std::abs(a.y - b.y), std::abs(a.z - b.z)});
    if (e <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs ("
                                         << b.x << ", " << b.y << ", " << b.z << ")";
}

} // namespace

TEST(LotFrame, BuildBasisOnTheFront)
{
    const double s60 = std::sin(M_PI / 3);
    struct Row {
        const char* name;
        LotizacionBlock block;
        LotizacionLotRule rule;
        Vec3 origin, frontAxis, depthAxis;
        double frontMin, frontMax, depthMin, depthMax;
    };
    // The same rectangle clockwise: its longest edge, index 1, runs east along y = 30.
    const LotizacionBlock clockwise = blockOf({{0, 0, 0}, {0, 30, 0}, {40, 30, 0}, {40, 0, 0}});
    const Row rows[] = {
        // Two equally long edges (0 and 2): the lower index is the front.
        {"longest_edge", rectangle(), ruleAt(90), {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 0, 40, 0, 30},
        {"edge_beyond_ring",
         rectangle(),
         ruleAt(90, 7),
         {0, 0, 0},
         {1, 0, 0},
         {0, 1, 0},
         0,
         40,
         0,
         30},
        {"selected_edge",
         rectangle(),
         ruleAt(90, 1),
         {40, 0, 0},
         {0, 1, 0},
         {-1, 0, 0},
         0,
         30,
         0,
         40},
        // The +angle candidate points out of the block: the −angle one is taken. Vertex
        // (0,0) solves (0,−30) = t·(1,0) + d·(½, −sin 60°): d = 30/sin 60°, t = −d/2.
        {"minus_angle_side",
         clockwise,
         ruleAt(60),
         {0, 30, 0},
         {1, 0, 0},
         {0.5, -s60, 0},
         -15.0 / s60,
         40,
         0,
         30.0 / s60},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Basis b;
        ASSERT_TRUE(buildBasis(row.block, row.rule, b));
        EXPECT_TRUE(nearVec(b.origin, row.origin, 1e-12));
        EXPECT_TRUE(nearVec(b.frontAxis, row.frontAxis, 1e-12));
        EXPECT_TRUE(nearVec(b.depthAxis, row.depthAxis, 1e-12));
        EXPECT_NEAR(b.frontMin, row.frontMin, 1e-9);
        EXPECT_NEAR(b.frontMax, row.frontMax, 1e-9);
        EXPECT_NEAR(b.depthMin, row.depthMin, 1e-9);
        EXPECT_NEAR(b.depthMax, row.depthMax, 1e-9);
    }
}

TEST(LotFrame, AngleClampAndRise)
{
    Basis a5;
    Basis a15;
    ASSERT_TRUE(buildBasis(rectangle(), ruleAt(5), a5));
    ASSERT_TRUE(buildBasis(rectangle(), ruleAt(15), a15));
    EXPECT_TRUE(nearVec(a5.depthAxis, a15.depthAxis, 0));
    EXPECT_TRUE(nearVec(a15.depthAxis, Vec3{std::cos(M_PI / 12), std::sin(M_PI / 12), 0}, 1e-12));
    Basis a175;
    ASSERT_TRUE(buildBasis(rectangle(), ruleAt(175), a175));
    EXPECT_TRUE(nearVec(a175.depthAxis, Vec3{-std::cos(M_PI / 12), std::sin(M_PI / 12), 0}, 1e-12));
    // Invariants of any frame built on the front.
    for (const Basis& b : {a5, a15, a175}) {
        EXPECT_LE(b.frontMin, 0.0);
        EXPECT_GE(b.frontMax, 40.0);
        EXPECT_LE(b.depthMin, 0.0);
        EXPECT_GE(b.depthMax, 0.0);
    }
    // The front's rise per metre of plan length is frontAxis.z: 3 m over 40 m.
    Basis sloped;
    ASSERT_TRUE(
        buildBasis(blockOf({{0, 0, 0}, {40, 0, 3}, {40, 30, 3}, {0, 30, 0}}), ruleAt(90), sloped));
    EXPECT_TRUE(nearVec(sloped.frontAxis, Vec3{1, 0, 0.075}, 1e-12));
}

TEST(LotFrame, BuildersRejectDegenerateInput)
{
    Basis untouched;
    untouched.frontMax = 99;
    EXPECT_FALSE(buildBasis(blockOf({{0, 0, 0}, {10, 0, 0}}), ruleAt(90), untouched));
    EXPECT_EQ(untouched.frontMax, 99.0);
    LotizacionLotRule guide = ruleAt(90);
    guide.axis_points = {{0, 10, 0}};
    EXPECT_FALSE(buildAxisBasis(rectangle(), guide, untouched));
    guide.axis_points = {{0, 10, 0}, {40, 10, 0}};
    EXPECT_FALSE(buildAxisBasis(blockOf({{0, 0, 0}, {10, 0, 0}}), guide, untouched));
    EXPECT_EQ(untouched.frontMax, 99.0);
}

TEST(LotFrame, AxisBasisKeepsTheCentroidSide)
{
    // Guide along y = 10 through the 40 × 30 rectangle; the centroid (20, 15) lies above.
    LotizacionLotRule r = ruleAt(90);
    r.axis_points = {{0, 10, 0}, {15, 10, 0}, {40, 10, 0}};
    r.both_sides = false;
    Basis one;
    ASSERT_TRUE(buildAxisBasis(rectangle(), r, one));
    EXPECT_TRUE(nearVec(one.origin, Vec3{15, 10, 0}, 0)); // the longer guide segment
    EXPECT_NEAR(one.frontMin, -15, 1e-12);
    EXPECT_NEAR(one.frontMax, 25, 1e-12);
    EXPECT_NEAR(one.depthMin, 0, 1e-12);
    EXPECT_NEAR(one.depthMax, 20, 1e-12);
    r.both_sides = true;
    Basis both;
    ASSERT_TRUE(buildAxisBasis(rectangle(), r, both));
    EXPECT_NEAR(both.depthMin, -10, 1e-12);
    EXPECT_NEAR(both.depthMax, 20, 1e-12);
    // A guide along the top edge keeps the half below it (centroid on the −d side).
    r.both_sides = false;
    r.axis_points = {{0, 30, 0}, {40, 30, 0}};
    Basis top;
    ASSERT_TRUE(buildAxisBasis(rectangle(), r, top));
    EXPECT_NEAR(top.depthMin, -30, 1e-12);
    EXPECT_NEAR(top.depthMax, 0, 1e-12);
}

TEST(LotFrame, AreasBelowCuts)
{
    Basis b;
    ASSERT_TRUE(buildBasis(rectangle(), ruleAt(90), b));
    const QList<Vec3>& ring = rectangle().ring;
    struct Row {
        const char* name;
        double cut;
        double areaD;
        double areaT;
    };
    const Row rows[] = {
        {"at_max", 30, 1200, 900}, // d = 30 holds the whole ring; t = 30 three quarters
        {"beyond_max", 45, 1200, 1200}, {"at_min", 0, 0, 0},
        {"below_min", -5, 0, 0},        {"inside", 10, 400, 300},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_NEAR(ringAreaBelowObliqueD(ring, b, row.cut), row.areaD, 1e-9);
        EXPECT_NEAR(ringAreaBelowObliqueT(ring, b, row.cut), row.areaT, 1e-9);
    }
    // A vertex on the cut repeats a point of the clipped ring without changing its area.
    EXPECT_NEAR(
        ringAreaBelowObliqueD({{0, 0, 0}, {40, 0, 0}, {40, 10, 0}, {40, 30, 0}, {0, 30, 0}}, b, 10),
        400, 1e-9);

    // Oblique frame (60° on the clockwise rectangle's top edge): d ≤ D is the strip
    // y ≥ 30 − D·sin 60°; t ≤ T the part left of x = T + (30 − y)·tan 30°.
    Basis ob;
    ASSERT_TRUE(
        buildBasis(blockOf({{0, 0, 0}, {0, 30, 0}, {40, 30, 0}, {40, 0, 0}}), ruleAt(60), ob));
    const QList<Vec3> cw{{0, 0, 0}, {0, 30, 0}, {40, 30, 0}, {40, 0, 0}};
    EXPECT_NEAR(ringAreaBelowObliqueD(cw, ob, 10), 400 * std::sin(M_PI / 3), 1e-9);
    EXPECT_NEAR(ringAreaBelowObliqueT(cw, ob, 10), 300 + 450 * std::tan(M_PI / 6), 1e-9);

    EXPECT_NEAR(depthCutForArea(ring, b, 600), 15.0, 1e-9);
    EXPECT_NEAR(depthCutForArea(ring, b, 5000), 30.0, 1e-9);
    EXPECT_NEAR(depthCutForArea(ring, b, -1), 0.0, 1e-9);
    EXPECT_EQ(ringAreaBelowObliqueD({{0, 0, 0}, {1, 1, 0}}, b, 10), 0.0);
}

TEST(LotFrame, LotCountAndTargetArea)
{
    EXPECT_EQ(exactLotCountForArea(999.996, 100), 10);
    EXPECT_EQ(exactLotCountForArea(999.9, 100), 9);
    EXPECT_EQ(exactLotCountForArea(1000, 100), 10);
    // A target of 0 counts as 0.1: 100 lots, plus one since 10/101 ≥ 0.1 − 0.005.
    EXPECT_EQ(exactLotCountForArea(10, 0), 101);
    EXPECT_EQ(exactLotCountForArea(0, 100), 0);

    struct Row {
        const char* name;
        LotizacionLotSizingPriority priority;
        double areaIdeal;
        double front, depth, minimum;
        double target;
    };
    const Row rows[] = {
        {"area_governs", LotizacionLotSizingPriority::FrenteArea, 160, 8, 20, 1, 160},
        {"minimum_floor", LotizacionLotSizingPriority::SoloArea, 160, 8, 20, 200, 200},
        {"front_and_depth", LotizacionLotSizingPriority::FrenteFondo, 300, 8, 20, 1, 160},
        {"front_only_ignores_sizes", LotizacionLotSizingPriority::SoloFrente, 300, 8, 20, 1, 1},
        {"front_only_raised_minimum", LotizacionLotSizingPriority::SoloFrente, 300, 8, 20, 0, 0.1},
        {"no_ideal_area", LotizacionLotSizingPriority::AreaIgual, 0, 10, 25, 1, 250},
        {"tiny_sizes_raised", LotizacionLotSizingPriority::FrenteFondo, 0, 0.01, 0.01, 0.001, 0.1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LotizacionLotRule r;
        r.sizing_priority = row.priority;
        r.area_ideal = row.areaIdeal;
        EXPECT_NEAR(effectiveTargetArea(r, row.front, row.depth, row.minimum), row.target, 1e-12);
    }
}

TEST(LotFrame, ProjectionsOffsetsAndAxes)
{
    Basis b;
    ASSERT_TRUE(buildBasis(rectangle(), ruleAt(90), b));
    EXPECT_DOUBLE_EQ(projectedSpan(rectangle().ring, b, b.frontAxis), 40.0);
    EXPECT_DOUBLE_EQ(projectedSpan(rectangle().ring, b, b.depthAxis), 30.0);
    EXPECT_EQ(projectedSpan({}, b, b.frontAxis), 0.0);

    const QList<Vec3> east{{0, 0, 0}, {10, 0, 0}};
    EXPECT_DOUBLE_EQ(guideSignedOffset(east, Vec3{5, 3, 0}), 3.0);
    EXPECT_DOUBLE_EQ(guideSignedOffset(east, Vec3{5, -2, 0}), -2.0);
    EXPECT_DOUBLE_EQ(guideSignedOffset(east, Vec3{13, 4, 0}), 5.0);
    EXPECT_EQ(guideSignedOffset({{0, 0, 0}}, Vec3{13, 4, 0}), 0.0);

    // A square lot in a frame whose front runs south: equal spans take the front axis,
    // atan2(−1, 0) = −90°, reported as 90°.
    Basis south;
    south.frontAxis = Vec3{0, -1, 0};
    south.depthAxis = Vec3{1, 0, 0};
    const QList<Vec3> sq{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
    EXPECT_DOUBLE_EQ(lotLongAxisAngleDeg(sq, south), 90.0);
    EXPECT_DOUBLE_EQ(lotLongAxisAngleDeg({{0, 0, 0}, {10, 0, 0}, {10, 30, 0}, {0, 30, 0}}, b),
                     90.0);
    EXPECT_DOUBLE_EQ(lotLongAxisAngleDeg({{0, 0, 0}, {30, 0, 0}, {30, 10, 0}, {0, 10, 0}}, b), 0.0);
    EXPECT_TRUE(std::isnan(lotLongAxisAngleDeg({}, b)));

    // A 20 × 5 rectangle turned by 30°: axis along its long side, ratio 4.
    const double c = std::cos(M_PI / 6);
    const double s = std::sin(M_PI / 6);
    const QList<Vec3> turned{
        {0, 0, 0}, {20 * c, 20 * s, 0}, {20 * c - 5 * s, 20 * s + 5 * c, 0}, {-5 * s, 5 * c, 0}};
    Vec3 axis;
    double ratio = 0;
    ASSERT_TRUE(ringMinimumRectangleAxis(turned, axis, ratio));
    EXPECT_TRUE(nearVec(axis, Vec3{c, s, 0}, 1e-12));
    EXPECT_NEAR(ratio, 4.0, 1e-12);
    EXPECT_FALSE(ringMinimumRectangleAxis({{0, 0, 0}, {1, 0, 0}}, axis, ratio));

    EXPECT_TRUE(nearVec(normalize(Vec3{3, 4, 0}), Vec3{0.6, 0.8, 0}, 1e-15));
    EXPECT_TRUE(nearVec(normalize(Vec3{1e-13, 0, 0}), Vec3{}, 0));
    EXPECT_TRUE(nearVec(rotateXY(1, 0, M_PI / 2), Vec3{0, 1, 0}, 1e-15));
}
