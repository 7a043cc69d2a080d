#include "lots/LotGeometry.h"
#include "model/Lot.h"
#include "testing/Rings.h"
#include "testing/model/Lots.h"

#include <gtest/gtest.h>

#include <QList>

#include <cmath>
#include <numbers>
#include <vector>

namespace
{

using Velmo::Lot;
using Velmo::Vec3;
using Velmo::Vertex;
using VelmoTest::lotWithRing;
using VelmoTest::RingPoint;

constexpr double kPi = std::numbers::pi;

// The sampled-centroid x of the trapezoid with a bulged base used by the slit cases
// below (the base arc sampled into 9 chords), computed independently. A zero-width slit
// placed at this x passes exactly through the anchor candidate.
constexpr double kTrapezoidCentroidX = 3.473151048260077;
constexpr double kTrapezoidCentroidY = 1.863685327919187;
// Trapezoid (0,0) (6,0) (8,4) (0,4) with bulge 0.25 on the base: 28 plus the circular
// segment ½r²(θ − sin θ), θ = 4·atan(0.25), r = 3 / sin(θ/2).
constexpr double kTrapezoidArea = 31.037171962280429;
// Arc r·θ + right side √20 + top 8 + left 4.
constexpr double kTrapezoidPerimeter = 22.719091864734615;

std::vector<RingPoint> trapezoidWithSlit(double slitBottom)
{
    const double xs = kTrapezoidCentroidX;
    return {{0, 0, 0.25}, {6, 0}, {8, 4}, {xs, 4}, {xs, slitBottom}, {xs, 4}, {0, 4}};
}

struct MetricsCase {
    const char* name;
    std::vector<RingPoint> ring;
    double area;
    double perimetro;
    bool ccw;
    double centroX;
    double centroY;
    double minX, maxX, minY, maxY;
    double areaTolerance;   // m²
    double lengthTolerance; // m
    double pointTolerance;  // m
};

TEST(LotMetrics, RecalcMetricsTable)
{
    const double sqrt3 = std::sqrt(3.0);
    const double thirdCircleBulge = std::tan(kPi / 6.0);   // 120° arcs
    const double quarterCircleBulge = std::tan(kPi / 8.0); // 90° arc
    // clang-format off
    const MetricsCase cases[] = {
        {"empty_ring", {}, 0, 0, false, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {"single_vertex", {{5, 7}}, 0, 0, false, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {"two_vertices_bulged", {{0, 0, 1}, {3, 4, 1}}, 0, 0, false, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {"unit_square_ccw",
         {{0, 0}, {1, 0}, {1, 1}, {0, 1}},
         1, 4, true, 0.5, 0.5, 0, 1, 0, 1, 1e-12, 1e-12, 1e-12},
        {"unit_square_cw",
         {{0, 0}, {0, 1}, {1, 1}, {1, 0}},
         1, 4, false, 0.5, 0.5, 0, 1, 0, 1, 1e-12, 1e-12, 1e-12},
        // L of three unit squares: centroid (2.5/3, 2.5/3) lies inside.
        {"l_shape_centroid_inside",
         {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}},
         3, 8, true, 2.5 / 3.0, 2.5 / 3.0, 0, 2, 0, 2, 1e-12, 1e-12, 1e-12},
        // UTM-sized coordinates: the sums are taken relative to the first vertex.
        {"square_far_from_origin",
         {{500000, 8500000}, {500010, 8500000}, {500010, 8500010}, {500000, 8500010}},
         100, 40, true, 500005, 8500005, 500000, 500010, 8500000, 8500010, 1e-9, 1e-9, 1e-8},
        // U: base 7×1, left arm 2 wide, right arm 3 wide, both 4 high; area 28 − 6.
        // Centroid (80/22, 41/22) falls in the notch; the scan line midway between the
        // levels 1 and 4 crosses at x 0, 2, 4, 7; the widest span is 4..7.
        {"u_shape_widest_span",
         {{0, 0}, {7, 0}, {7, 4}, {4, 4}, {4, 1}, {2, 1}, {2, 4}, {0, 4}},
         22, 28, true, 5.5, 2.5, 0, 7, 0, 4, 1e-12, 1e-12, 1e-12},
        // U with arms of equal width (2) but the right arm taller: area 6 + 6 + 10 = 22,
        // centroid x = (6·3 + 6·1 + 10·5)/22 = 74/22 lies in the notch and nearer to the
        // right span's midpoint 5 than to the left one's 1. Levels 1 and 4 → line 2.5.
        {"u_shape_equal_spans_nearest_centroid",
         {{0, 0}, {6, 0}, {6, 6}, {4, 6}, {4, 1}, {2, 1}, {2, 4}, {0, 4}},
         22, 30, true, 5, 2.5, 0, 6, 0, 6, 1e-12, 1e-12, 1e-12},
        // All vertices on one line: no area, centro at the vertex mean.
        {"collinear_diagonal",
         {{0, 0}, {1, 1}, {3, 3}},
         0, 6 * std::sqrt(2.0), false, 4.0 / 3.0, 4.0 / 3.0, 0, 3, 0, 3, 1e-12, 1e-12, 1e-12},
        {"collinear_horizontal_repeated_vertex",
         {{0, 0}, {2, 0}, {2, 0}, {5, 0}},
         0, 10, false, 2.25, 0, 0, 5, 0, 0, 1e-12, 1e-12, 1e-12},
        {"square_with_repeated_vertex",
         {{0, 0}, {1, 0}, {1, 0}, {1, 1}, {0, 1}},
         1, 4, true, 0.5, 0.5, 0, 1, 0, 1, 1e-12, 1e-12, 1e-12},
        // A bulge on a zero-length side has no arc: the side stays a point.
        {"bulge_on_zero_length_side",
         {{0, 0}, {1, 0, 0.5}, {1, 0}, {1, 1}, {0, 1}},
         1, 4, true, 0.5, 0.5, 0, 1, 0, 1, 1e-12, 1e-12, 1e-12},
        {"bulge_below_straight_threshold",
         {{0, 0}, {1, 0, 1e-11}, {1, 1}, {0, 1}},
         1, 4, true, 0.5, 0.5, 0, 1, 0, 1, 1e-15, 1e-15, 1e-12},
        // Smallest curved bulge: segment ≈ c²·θ/12 = 4b/12 = 3.333…e-11 for c = 1. The
        // direct θ − sin θ cancels to nothing here.
        {"bulge_at_straight_threshold",
         {{0, 0}, {1, 0, 1e-10}, {1, 1}, {0, 1}},
         1 + 1e-10 / 3.0, 4, true, 0.5, 0.5, 0, 1, 0, 1, 1e-15, 1e-12, 1e-9},
        {"tiny_bulge_curved_search",
         {{0, 0}, {1, 0, 2e-10}, {1, 1}, {0, 1}},
         1 + 2e-10 / 3.0, 4, true, 0.5, 0.5, 0, 1, 0, 1, 1e-15, 1e-12, 1e-9},
        // Square of side 2 with a half circle outwards on the right side (bulge 1 on a
        // counter-clockwise ring): 4 + ½π·1², perimeter 6 + π. The anchor is the centroid
        // of the ring sampled with 12 chords on the half circle (sag ≤ 0.01), computed
        // independently; the bounding box ignores the arc.
        {"half_disc_outwards",
         {{0, 0}, {2, 0, 1}, {2, 2}, {0, 2}},
         4 + kPi / 2, 6 + kPi, true, 1.397669182660285, 1.0, 0, 2, 0, 2, 1e-12, 1e-12, 1e-9},
        {"half_disc_inwards",
         {{0, 0}, {2, 0, -1}, {2, 2}, {0, 2}},
         4 - kPi / 2, 6 + kPi, true, 0.633194027052851, 1.0, 0, 2, 0, 2, 1e-12, 1e-12, 1e-9},
        // Quarter circle of radius √2 over the right side (8 chords): segment ½·2·(π/2 − 1).
        {"quarter_arc_outwards",
         {{0, 0}, {2, 0, quarterCircleBulge}, {2, 2}, {0, 2}},
         4 + kPi / 2 - 1, 6 + std::sqrt(2.0) * kPi / 2, true, 1.143366942998125, 1.0,
         0, 2, 0, 2, 1e-12, 1e-12, 1e-9},
        // The unit circle as three 120° arcs.
        {"circle_of_three_arcs_ccw",
         {{1, 0, thirdCircleBulge}, {-0.5, sqrt3 / 2, thirdCircleBulge},
          {-0.5, -sqrt3 / 2, thirdCircleBulge}},
         kPi, 2 * kPi, true, 0, 0, -0.5, 1, -sqrt3 / 2, sqrt3 / 2, 1e-12, 1e-12, 1e-9},
        {"circle_of_three_arcs_cw",
         {{1, 0, -thirdCircleBulge}, {-0.5, -sqrt3 / 2, -thirdCircleBulge},
          {-0.5, sqrt3 / 2, -thirdCircleBulge}},
         kPi, 2 * kPi, false, 0, 0, -0.5, 1, -sqrt3 / 2, sqrt3 / 2, 1e-12, 1e-12, 1e-9},
        // Self-touching rings: a zero-width slit through the sampled centroid. When the
        // centroid lies on the slit it is on the boundary and refused; the scan line at
        // 2.5 (midway between the levels 1 and 4) crosses at 0, xs, xs, 7.25 and the
        // wider span is xs..7.25.
        {"slit_through_centroid",
         trapezoidWithSlit(1.0),
         kTrapezoidArea, kTrapezoidPerimeter + 6, true, (kTrapezoidCentroidX + 7.25) / 2, 2.5,
         0, 8, 0, 4, 1e-12, 1e-12, 1e-9},
        // When the slit ends above the centroid, the centroid lies only on the slit's
        // extension and is inside by the even-odd rule.
        {"slit_ending_above_centroid",
         trapezoidWithSlit(3.0),
         kTrapezoidArea, kTrapezoidPerimeter + 2, true, kTrapezoidCentroidX, kTrapezoidCentroidY,
         0, 8, 0, 4, 1e-12, 1e-12, 1e-9},
    };
    // clang-format on

    for (const MetricsCase& row : cases) {
        SCOPED_TRACE(row.name);
        const Lot lot = lotWithRing(VelmoTest::ring(row.ring));
        ASSERT_TRUE(lot.metricsDirty);
        lot.recalcMetrics();
        EXPECT_FALSE(lot.metricsDirty);
        EXPECT_NEAR(lot.area, row.area, row.areaTolerance);
        EXPECT_NEAR(lot.perimetro, row.perimetro, row.lengthTolerance);
        EXPECT_EQ(lot.is_ccw, row.ccw);
        EXPECT_NEAR(lot.centro.x, row.centroX, row.pointTolerance);
        EXPECT_NEAR(lot.centro.y, row.centroY, row.pointTolerance);
        EXPECT_EQ(lot.centro.z, 0.0);
        EXPECT_NEAR(lot.minX, row.minX, row.pointTolerance);
        EXPECT_NEAR(lot.maxX, row.maxX, row.pointTolerance);
        EXPECT_NEAR(lot.minY, row.minY, row.pointTolerance);
        EXPECT_NEAR(lot.maxY, row.maxY, row.pointTolerance);
    }
}

// Degenerate input must never leave NaN in the cache that painters and writers read.
TEST(LotMetrics, DegenerateRingsStayFinite)
{
    const double nan = std::nan("");
    const std::vector<std::vector<RingPoint>> rings = {
        {{0, 0}, {0, 0}, {0, 0}},
        {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}},
        {{0, 0}, {1, 0, nan}, {1, 1}, {0, 1}},
        {{0, 0}, {1e-12, 0}, {0, 1e-12}},
        {{0, 0, 1e15}, {1, 0}, {1, 1}},
        {{0, 0}, {2, 2}, {0, 2}, {2, 0}}, // bow tie: the two lobes cancel
        // Found by fuzzing: a half circle out to 1e308 overflows the sampled ring's sums;
        // the interior point divided by their NaN (a failed assertion in Qt's point
        // division).
        {{2, 8}, {0, 0, 1}, {1e308, 8}},
    };
    for (std::size_t i = 0; i < rings.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "ring " << i);
        const Lot lot = lotWithRing(VelmoTest::ring(rings[i]));
        lot.recalcMetrics();
        EXPECT_TRUE(std::isfinite(lot.area));
        EXPECT_GE(lot.area, 0.0);
        EXPECT_TRUE(std::isfinite(lot.perimetro));
        EXPECT_TRUE(std::isfinite(lot.centro.x));
        EXPECT_TRUE(std::isfinite(lot.centro.y));
    }
}

TEST(LotMetrics, NanBulgeCountsAsStraightSide)
{
    const Lot lot = lotWithRing(VelmoTest::ring({{0, 0}, {1, 0, std::nan("")}, {1, 1}, {0, 1}}));
    lot.recalcMetrics();
    EXPECT_NEAR(lot.area, 1.0, 1e-12);
    EXPECT_NEAR(lot.perimetro, 4.0, 1e-12);
    EXPECT_TRUE(lot.is_ccw);
}

// Guards against stale fields surviving a recomputation of a shrunk ring.
TEST(LotMetrics, RecalcRewritesTheWholeCache)
{
    Lot lot = lotWithRing(VelmoTest::ring({{0, 0}, {3, 0}, {3, 2}, {0, 2}}));
    lot.recalcMetrics();
    EXPECT_NEAR(lot.area, 6.0, 1e-12);

    lot.moveVertex(2, Vec3{3, 4, 0});
    EXPECT_TRUE(lot.metricsDirty);
    lot.ensureMetrics();
    EXPECT_FALSE(lot.metricsDirty);
    EXPECT_NEAR(lot.area, 9.0, 1e-12); // trapezoid (2 + 4)/2 · 3
    EXPECT_NEAR(lot.maxY, 4.0, 1e-12);

    lot.vertices.removeLast();
    lot.vertices.removeLast();
    lot.metricsDirty = true;
    lot.ensureMetrics();
    EXPECT_EQ(lot.area, 0.0);
    EXPECT_EQ(lot.perimetro, 0.0);
    EXPECT_EQ(lot.maxX, 0.0);
    EXPECT_EQ(lot.maxY, 0.0);
    EXPECT_EQ(lot.centro, Vec3{});
    EXPECT_FALSE(lot.is_ccw);
}

struct PlainAngleCase {
    const char* name;
    Vec3 previous;
    Vec3 vertex;
    Vec3 next;
    bool ccw;
    double degrees;
};

TEST(InternalAngle, LikePythonTable)
{
    const PlainAngleCase cases[] = {
        {"square_corner_ccw", {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, true, 90},
        {"square_corner_as_cw", {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, false, 270},
        {"square_corner_cw_ring", {1, 1, 0}, {1, 0, 0}, {0, 0, 0}, false, 90},
        {"triangle_45_degrees", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, true, 45},
        {"l_shape_reflex_corner", {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, true, 270},
        {"straight_continuation", {-1, 0, 0}, {0, 0, 0}, {3, 0, 0}, true, 180},
        // 60°: directions to (1, 0) and (½, √3/2) from the origin; ccw triangle.
        {"equilateral_corner", {0.5, std::sqrt(3.0) / 2, 0}, {0, 0, 0}, {1, 0, 0}, true, 60},
        {"previous_coincides", {1, 0, 0}, {1, 0, 0}, {1, 1, 0}, true, 0},
        {"next_coincides", {0, 0, 0}, {1, 0, 0}, {1, 0, 0}, false, 0},
        {"heights_ignored", {0, 0, 50}, {1, 0, -3}, {1, 1, 9}, true, 90},
    };
    for (const PlainAngleCase& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_NEAR(Velmo::internalAngleLikePython(row.previous, row.vertex, row.next, row.ccw),
                    row.degrees, 1e-9);
    }
}

struct RingAngleCase {
    const char* name;
    std::vector<RingPoint> ring;
    bool ccw;
    std::vector<double> degrees; // at every vertex, in ring order
};

TEST(InternalAngle, AtVertexTable)
{
    const double quarter = std::tan(kPi / 8.0);
    const double third = std::tan(kPi / 6.0);
    const RingAngleCase cases[] = {
        {"square_ccw", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, true, {90, 90, 90, 90}},
        {"square_cw", {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, false, {90, 90, 90, 90}},
        {"l_shape",
         {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}},
         true,
         {90, 90, 90, 270, 90, 90}},
        // A half circle tangent to both straight sides: the sides continue the arc.
        {"tangent_half_circle_ccw", {{0, 0}, {2, 0, 1}, {2, 2}, {0, 2}}, true, {90, 180, 180, 90}},
        {"tangent_half_circle_cw", {{0, 0}, {0, 2}, {2, 2, -1}, {2, 0}}, false, {90, 90, 180, 180}},
        // A 90° arc leaves its chord at 45°: outwards it widens both corners by 45°,
        // inwards it narrows them.
        {"quarter_arc_outwards",
         {{0, 0}, {2, 0, quarter}, {2, 2}, {0, 2}},
         true,
         {90, 135, 135, 90}},
        {"quarter_arc_inwards", {{0, 0}, {2, 0, -quarter}, {2, 2}, {0, 2}}, true, {90, 45, 45, 90}},
        {"circle_of_three_arcs",
         {{1, 0, third}, {-0.5, std::sqrt(3.0) / 2, third}, {-0.5, -std::sqrt(3.0) / 2, third}},
         true,
         {180, 180, 180}},
        // A bulge on a zero-length side gives no arc: the side is a point and the angle 0.
        {"bulge_on_zero_length_side", {{0, 0}, {1, 0, 0.5}, {1, 0}, {0, 1}}, true, {90, 0, 0, 45}},
    };
    for (const RingAngleCase& row : cases) {
        SCOPED_TRACE(row.name);
        const QList<Vertex> ring = VelmoTest::ring(row.ring);
        ASSERT_EQ(std::size_t(ring.size()), row.degrees.size());
        for (int i = 0; i < ring.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "vertex " << i);
            EXPECT_NEAR(Velmo::internalAngleAtVertex(ring, i, row.ccw), row.degrees[i], 1e-9);
        }
    }
}

TEST(InternalAngle, AtVertexOutsideContractGivesZero)
{
    const QList<Vertex> square = VelmoTest::ring({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    EXPECT_EQ(Velmo::internalAngleAtVertex(square, -1, true), 0.0);
    EXPECT_EQ(Velmo::internalAngleAtVertex(square, 4, true), 0.0);
    EXPECT_EQ(Velmo::internalAngleAtVertex(VelmoTest::ring({{0, 0}, {1, 0}}), 0, true), 0.0);
    EXPECT_EQ(Velmo::internalAngleAtVertex({}, 0, true), 0.0);
}

} // namespace
