#include "lots/lotizacion/LotizacionGeometry.h"
#include "testing/Rings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Velmo;

namespace
{

QList<Vec3> square(double side, bool ccw = true)
{
    QList<Vec3> r = VelmoTest::rectangle(0, 0, side, side);
    if (!ccw)
        std::reverse(r.begin(), r.end());
    return r;
}

// At height 7, which the sampled rings drop.
Vertex vertex(double x, double y, double bulge = 0.0)
{
    return VelmoTest::vertexAt(x, y, 7.0, bulge);
}

} // namespace

TEST(LotizacionRingGeometry, NormaliseDropsNearDuplicatesAndClosingPoint)
{
    const Vec3 a{0, 0, 1};
    const Vec3 a1{5e-10, 0, 2};
    const Vec3 b{10, 0, 3};
    const Vec3 c{10, 10, 4};
    const Vec3 a2{0, 8e-10, 5};
    EXPECT_EQ(lotizacionNormalizeRing({a, a1, b, c, a2}), (QList<Vec3>{a, b, c}));
    EXPECT_EQ(lotizacionNormalizeRing({a}), (QList<Vec3>{a}));
    EXPECT_EQ(lotizacionNormalizeRing({a, a1}).size(), 1);
    EXPECT_TRUE(lotizacionNormalizeRing({}).isEmpty());
    // The kept point keeps its own height; orientation and non-finite values pass.
    const Vec3 nan{std::nan(""), 0, 0};
    EXPECT_EQ(lotizacionNormalizeRing({b, a, nan}).size(), 3);
}

TEST(LotizacionRingGeometry, AreaPerimeterCentroid)
{
    struct Row {
        const char* name;
        QList<Vec3> ring;
        double area;
        double perimeter;
        double cx, cy;
    };
    const Row rows[] = {
        {"square_ccw", square(10), 100.0, 40.0, 5.0, 5.0},
        {"square_cw", square(10, false), -100.0, 40.0, 5.0, 5.0},
        // A repeated closing point changes nothing.
        {"closing_point", square(10) + QList<Vec3>{{0, 0, 0}}, 100.0, 40.0, 5.0, 5.0},
        // Collinear: no area, centroid is the mean of the points.
        {"collinear", {{0, 0, 0}, {1, 0, 0}, {5, 0, 0}}, 0.0, 10.0, 2.0, 0.0},
        // Two points measure twice their distance.
        {"two_points", {{0, 0, 0}, {3, 4, 0}}, 0.0, 10.0, 1.5, 2.0},
        {"single", {{2, 3, 0}}, 0.0, 0.0, 2.0, 3.0},
        {"empty", {}, 0.0, 0.0, 0.0, 0.0},
        // Right triangle legs 6 and 3: area 9, centroid at a third of the legs,
        // hypotenuse √45.
        {"triangle_far",
         {{500000, 8600000, 0}, {500006, 8600000, 0}, {500000, 8600003, 0}},
         9.0,
         9.0 + std::sqrt(45.0),
         500002.0,
         8600001.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_NEAR(lotizacionPolygonArea(row.ring), row.area, 1e-9);
        EXPECT_NEAR(lotizacionPolygonPerimeter(row.ring), row.perimeter, 1e-9);
        const QPointF c = lotizacionPolygonCentroid(row.ring);
        EXPECT_NEAR(c.x(), row.cx, 1e-7);
        EXPECT_NEAR(c.y(), row.cy, 1e-7);
    }
}

TEST(LotizacionRingGeometry, RingIsClosed)
{
    QList<Vec3> closed = square(10);
    closed.append(closed.first());
    EXPECT_TRUE(lotizacionRingIsClosed(closed, 0.0));
    EXPECT_FALSE(lotizacionRingIsClosed(square(10), 0.0));
    EXPECT_FALSE(lotizacionRingIsClosed({{0, 0, 0}, {1, 0, 0}, {0, 0, 0}}, 1.0));
    EXPECT_TRUE(lotizacionRingIsClosed(square(10), 10.0)); // last point 10 m from the first
}

TEST(LotizacionArcGeometry, BulgeThroughThreePoints)
{
    struct Row {
        const char* name;
        Vec3 middle;
        double bulge;
    };
    // Chord (0,0) → (2,0); a middle point below the chord lies to its right.
    const Row rows[] = {
        {"half_circle_right", {1, -1, 0}, 1.0},
        {"half_circle_left", {1, 1, 0}, -1.0},
        {"collinear", {1, 0, 0}, 0.0},
        // A quarter circle of radius √2 centred at (1,1): bulge tan(π/8).
        {"quarter_circle", {1, 1 - std::sqrt(2.0), 0}, std::tan(M_PI / 8.0)},
        // The middle point on the far side of the circle centred at (1, -1) (radius √2):
        // the arc spans 3π/2, bulge tan(3π/8).
        {"major_arc", {1, -1 - std::sqrt(2.0), 0}, std::tan(3.0 * M_PI / 8.0)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_NEAR(lotizacionBulgeThrough({0, 0, 0}, row.middle, {2, 0, 0}), row.bulge, 1e-12);
    }
    EXPECT_EQ(lotizacionBulgeThrough({0, 0, 0}, {1, 1, 0}, {5e-10, 0, 0}), 0.0);
}

TEST(LotizacionArcGeometry, RadiusAndBulgeForRadius)
{
    const Vec3 a{0, 0, 0};
    const Vec3 b{10, 0, 0};
    EXPECT_NEAR(lotizacionArcRadius(a, b, 1.0), 5.0, 1e-12);
    EXPECT_NEAR(lotizacionArcRadius(a, b, -1.0), 5.0, 1e-12);
    EXPECT_EQ(lotizacionArcRadius(a, b, 5e-10), 0.0);
    // Quarter circle over a chord of 10: radius 10/√2.
    EXPECT_NEAR(lotizacionArcRadius(a, b, std::tan(M_PI / 8)), 10.0 / std::sqrt(2.0), 1e-12);

    EXPECT_NEAR(lotizacionBulgeForRadius(a, b, 5.0, 0), 1.0, 1e-12);
    EXPECT_NEAR(lotizacionBulgeForRadius(a, b, 5.0, 1), -1.0, 1e-12);
    EXPECT_NEAR(lotizacionBulgeForRadius(a, b, 10.0 / std::sqrt(2.0), -3), std::tan(M_PI / 8),
                1e-12);
    EXPECT_EQ(lotizacionBulgeForRadius(a, b, 4.9, 0), 0.0);
    EXPECT_EQ(lotizacionBulgeForRadius(a, b, 0.0, 0), 0.0);
    EXPECT_EQ(lotizacionBulgeForRadius(a, a, 5.0, 0), 0.0);
}

TEST(LotizacionArcGeometry, ArcPoints)
{
    const Vec3 a{0, 0, 0};
    const Vec3 b{20, 0, 10};
    EXPECT_EQ(lotizacionArcPoints(a, b, 0.0, 4, 4), (QList<Vec3>{a, b}));
    EXPECT_EQ(lotizacionArcPoints(a, Vec3{5e-10, 0, 0}, 1.0, 4, 4).size(), 2);

    // Half circle of radius 10: 180°/4° = 45 pieces beat π·10/4 m → 8 pieces.
    const QList<Vec3> half = lotizacionArcPoints(a, b, 1.0, 4, 4);
    ASSERT_EQ(half.size(), 46);
    EXPECT_EQ(half.first(), a);
    EXPECT_EQ(half.last(), b);
    for (const Vec3& p : half)
        EXPECT_NEAR(std::hypot(p.x - 10.0, p.y), 10.0, 1e-9);
    // Counter-clockwise from (0,0) to (20,0) runs below the chord, from the direction π
    // seen from the centre (10, 0); point 9 lies at π + 9·π/45 and at 9/45 of the rise.
    EXPECT_NEAR(half[9].x, 10.0 + 10.0 * std::cos(6.0 * M_PI / 5.0), 1e-9);
    EXPECT_NEAR(half[9].y, 10.0 * std::sin(6.0 * M_PI / 5.0), 1e-9);
    EXPECT_NEAR(half[9].z, 2.0, 1e-12);

    // A tiny arc still gives 3 points; a huge arc is capped at 360 pieces.
    EXPECT_EQ(lotizacionArcPoints(a, Vec3{0.001, 0, 0}, 0.01, 4, 4).size(), 3);
    EXPECT_EQ(lotizacionArcPoints(a, Vec3{10000, 0, 0}, 1.0, 4, 4).size(), 361);
}

TEST(LotizacionInputRings, SampledRing)
{
    // A drawn square whose last vertex repeats the first: the four corners, z = 0.
    const QList<Vertex> drawn{vertex(0, 0), vertex(10, 0), vertex(10, 10), vertex(0, 10),
                              vertex(0, 0)};
    EXPECT_EQ(LotizacionInputGeometry::sampledRing(drawn),
              (QList<Vec3>{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}));

    QList<Vertex> bad = drawn;
    bad[1].bulge = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(LotizacionInputGeometry::sampledRing(bad).isEmpty());
    bad = drawn;
    bad[2].pos.y = std::numeric_limits<double>::infinity();
    EXPECT_TRUE(LotizacionInputGeometry::sampledRing(bad).isEmpty());
    EXPECT_TRUE(LotizacionInputGeometry::sampledRing({}).isEmpty());

    // A 20 m side with bulge 1 (half circle of radius 10 bowing right of (0,0)→(20,0),
    // i.e. below it): step 2·acos(1 − 1e-5) ≈ 0.0089443 rad, ceil(π / step) = 352 pieces,
    // so 351 inner points.
    const QList<Vertex> dome{vertex(0, 0, 1.0), vertex(20, 0), vertex(20, 20), vertex(0, 20)};
    const QList<Vec3> ring = LotizacionInputGeometry::sampledRing(dome);
    ASSERT_EQ(ring.size(), 4 + 351);
    double lowest = 0.0;
    for (qsizetype i = 1; i <= 351; ++i) {
        EXPECT_NEAR(std::hypot(ring[i].x - 10.0, ring[i].y), 10.0, 1e-9);
        EXPECT_EQ(ring[i].z, 0.0);
        lowest = std::min(lowest, ring[i].y);
    }
    EXPECT_NEAR(lowest, -10.0, 1e-3);
    // The area: 20 × 20 plus the half disc, less the chord segments (≤ 1e-4 m deep).
    EXPECT_NEAR(lotizacionPolygonArea(ring), 400.0 + M_PI * 50.0, 0.01);
}

TEST(LotizacionInputRings, RingErrorMessages)
{
    const QString crossing =
        QStringLiteral("El contorno se autointersecta entre los lados %1 y %2.");
    const QString foldBack =
        QStringLiteral("El contorno contiene aristas que retroceden o se superponen.");
    struct Row {
        const char* name;
        QList<Vec3> ring;
        QString message;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Row rows[] = {
        {"valid_triangle", {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}}, QString()},
        {"non_finite",
         {{0, 0, 0}, {nan, 0, 0}, {0, 10, 0}},
         QStringLiteral("El contorno contiene coordenadas no finitas.")},
        {"two_points",
         {{0, 0, 0}, {10, 0, 0}, {10, 1e-10, 0}},
         QStringLiteral("El contorno debe tener al menos tres vértices distintos.")},
        {"bow_tie", {{0, 0, 0}, {1, 1, 0}, {1, 0, 0}, {0, 1, 0}}, crossing.arg(1).arg(3)},
        {"runs_back", {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {10, 5, 0}}, foldBack},
        {"collinear", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, foldBack},
        {"zero_side",
         {{0, 0, 0}, {5e-9, 0, 0}, {10, 10, 0}, {0, 10, 0}},
         QStringLiteral("El contorno contiene una arista de longitud nula.")},
        {"tiny_square",
         {{0, 0, 0}, {5e-5, 0, 0}, {5e-5, 5e-5, 0}, {0, 5e-5, 0}},
         QStringLiteral("El contorno no encierra un área útil.")},
        // The short second side is touched by side 3 before it is reached in the walk.
        {"touch_before_short_side",
         {{0, 0, 0}, {10, 0, 0}, {10, 5e-9, 0}, {0, 10, 0}},
         crossing.arg(1).arg(3)},
        // Side 4, (10,10) → (5,−5), crosses side 1 at (20/3, 0); sides 1 and 3 lie apart.
        {"first_and_fourth_cross",
         {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {10, 10, 0}, {5, -5, 0}},
         crossing.arg(1).arg(4)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(LotizacionInputGeometry::ringError(row.ring), row.message);
    }
}
