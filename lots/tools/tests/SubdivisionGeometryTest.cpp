#include "lots/tools/SubdivisionGeometry.h"

#include "testing/Rings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Velmo;
using namespace Velmo::SubdivisionGeometry;

namespace
{

// A corner of the test site in UTM zone 18S.
constexpr double kE = 280000.0;
constexpr double kN = 8660000.0;

Vec3 at(double x, double y, double z = 0.0)
{
    return Vec3{kE + x, kN + y, z};
}

QPolygonF polygon(std::initializer_list<QPointF> points)
{
    QPolygonF result;
    for (const QPointF& p : points)
        result.append(QPointF(kE + p.x(), kN + p.y()));
    return result;
}

} // namespace

TEST(SubdivisionGeometryTest, SanitizeDropsRepeatedAndClosingPoints)
{
    const Ring ring{at(0, 0, 1), at(0, 0, 2), at(10, 0), at(10, 5e-7),
                    at(10, 10),  at(0, 10),   at(0, 0)};
    const Ring clean = sanitizePolygonRing(ring);
    ASSERT_EQ(clean.size(), 4);
    EXPECT_EQ(clean[0], at(0, 0, 1)); // the first kept point keeps its z
    EXPECT_EQ(clean[1], at(10, 0));
    EXPECT_EQ(clean[2], at(10, 10));
    EXPECT_EQ(clean[3], at(0, 10));

    EXPECT_EQ(sanitizePolygonRing({at(3, 4), at(3, 4)}), Ring{at(3, 4)});
    EXPECT_EQ(sanitizePolygonRing({}), Ring{});
    // 2e-6 m apart are two points.
    EXPECT_EQ(sanitizePolygonRing({at(0, 0), at(2e-6, 0)}).size(), 2);
    EXPECT_EQ(sanitizePolygonF(polygon({{0, 0}, {1, 0}, {1, 1}, {0, 0}})).size(), 3);
}

TEST(SubdivisionGeometryTest, AreaAndCentroidAtUtmCoordinates)
{
    // A 40 × 10 rectangle, either orientation, and a right triangle.
    const Ring ccw{at(0, 0), at(40, 0), at(40, 10), at(0, 10)};
    const Ring cw{at(0, 10), at(40, 10), at(40, 0), at(0, 0)};
    EXPECT_NEAR(polygonAreaAbs(ccw), 400.0, 1e-9);
    EXPECT_NEAR(polygonAreaAbs(cw), 400.0, 1e-9);
    EXPECT_EQ(polygonAreaAbs({at(0, 0), at(1, 1)}), 0.0);
    EXPECT_NEAR(polygonAreaAbs({at(0, 0), at(6, 0), at(0, 3)}), 9.0, 1e-9);

    const QPointF c = polygonCentroid2D(polygon({{0, 0}, {6, 0}, {0, 3}}));
    EXPECT_NEAR(c.x() - kE, 2.0, 1e-9);
    EXPECT_NEAR(c.y() - kN, 1.0, 1e-9);
    // An L shape: two rectangles 4×1 (centre 2, 0.5) and 1×3 (centre 0.5, 2.5).
    const QPointF l = polygonCentroid2D(polygon({{0, 0}, {4, 0}, {4, 1}, {1, 1}, {1, 4}, {0, 4}}));
    EXPECT_NEAR(l.x() - kE, (4 * 2.0 + 3 * 0.5) / 7.0, 1e-9);
    EXPECT_NEAR(l.y() - kN, (4 * 0.5 + 3 * 2.5) / 7.0, 1e-9);

    EXPECT_EQ(polygonCentroid2D(QPolygonF()), QPointF(0, 0));
    EXPECT_EQ(polygonCentroid2D(QPolygonF({QPointF(1, 2), QPointF(3, 6)})), QPointF(2, 4));
    // Collinear points have no area: their mean.
    EXPECT_EQ(polygonCentroid2D(QPolygonF({QPointF(0, 0), QPointF(1, 0), QPointF(5, 0)})),
              QPointF(2, 0));
}

TEST(SubdivisionGeometryTest, InterpolateAlongPolyline)
{
    // The middle segment is a repeated point and is skipped; the next segment starts
    // from the repeated point, so its z (99) is the one interpolated.
    const Ring line{at(0, 0, 0), at(10, 0, 10), at(10, 0, 99), at(10, 20, 30)};
    struct Case {
        double distance;
        Vec3 expected;
    };
    const Case cases[] = {
        {-1.0, at(0, 0, 0)},      {0.0, at(0, 0, 0)},       {5.0, at(5, 0, 5)},
        {10.0, at(10, 0, 10)},    {20.0, at(10, 10, 64.5)}, {30.0, at(10, 20, 30)},
        {1000.0, at(10, 20, 30)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        const Vec3 p = interpolateAlongPolyline(line, c.distance);
        EXPECT_NEAR(p.x, c.expected.x, 1e-9);
        EXPECT_NEAR(p.y, c.expected.y, 1e-9);
        EXPECT_NEAR(p.z, c.expected.z, 1e-9);
    }
    EXPECT_EQ(interpolateAlongPolyline({}, 3.0), Vec3{});
    EXPECT_EQ(interpolateAlongPolyline({at(1, 2, 3)}, 3.0), at(1, 2, 3));
}

TEST(SubdivisionGeometryTest, AxisSpans)
{
    const Ring ring{at(0, 0), at(40, 0), at(40, 10), at(0, 10)};
    const Vec3 origin = at(10, 0);
    EXPECT_NEAR(axisSpanMin(ring, origin, Vec3{1, 0, 0}), -10.0, 1e-9);
    EXPECT_NEAR(axisSpanMax(ring, origin, Vec3{1, 0, 0}), 30.0, 1e-9);
    EXPECT_NEAR(axisSpanMin(ring, origin, Vec3{0, -1, 0}), -10.0, 1e-9);
    EXPECT_NEAR(axisSpanMax(ring, origin, Vec3{0, -1, 0}), 0.0, 1e-9);
    EXPECT_EQ(axisSpanMin({}, origin, Vec3{1, 0, 0}), std::numeric_limits<double>::infinity());
    EXPECT_EQ(axisSpanMax({}, origin, Vec3{1, 0, 0}), -std::numeric_limits<double>::infinity());
}

TEST(SubdivisionGeometryTest, StraightLotRingTakesChords)
{
    Lot lot;
    lot.vertices = VelmoTest::ring({{kE, kN, 0.0}, {kE + 10, kN, 1.0}, {kE + 10, kN + 10, 0.0}});
    lot.vertices[1].pos.z = 7.0;
    const Ring ring = straightLotRing(lot);
    ASSERT_EQ(ring.size(), 3);
    EXPECT_EQ(ring[1], at(10, 0, 7.0));
    EXPECT_NEAR(polygonAreaAbs(ring), 50.0, 1e-9);
}

TEST(SubdivisionGeometryTest, PathPolygonsAndAreas)
{
    // Two disjoint squares and one sliver of 0.5 m² in one region.
    QPainterPath path = polygonPathFromRing({at(0, 0), at(10, 0), at(10, 10), at(0, 10)});
    path.addPath(polygonPathFromRing({at(20, 0), at(25, 0), at(25, 5), at(20, 5)}));
    path.addPath(polygonPathFromRing({at(30, 0), at(31, 0), at(31, 0.5), at(30, 0.5)}));
    EXPECT_EQ(path.fillRule(), Qt::WindingFill);

    const QList<QPolygonF> all = extractPolygonsFromPath(path, 0.0);
    ASSERT_EQ(all.size(), 3);
    EXPECT_EQ(all[0].size(), 4); // the closing point is not repeated
    EXPECT_NEAR(pathAreaAbs(path, 0.0), 125.5, 1e-6);
    EXPECT_NEAR(pathAreaAbs(path, 0.5), 125.0, 1e-6); // area at most minArea does not count
    EXPECT_EQ(extractPolygonsFromPath(path, 0.5).size(), 2);
    EXPECT_EQ(pathAreaAbs(QPainterPath(), 0.0), 0.0);

    const QList<Ring> rings = ringsFromPath(path, 1.0);
    ASSERT_EQ(rings.size(), 2);
    for (const Ring& ring : rings)
        for (const Vec3& p : ring)
            EXPECT_EQ(p.z, 0.0);
    EXPECT_NEAR(polygonAreaAbs(rings[1]), 25.0, 1e-6);

    EXPECT_TRUE(polygonPathFromRing({at(0, 0), at(1, 1), at(0, 0)}).isEmpty());
}

TEST(SubdivisionGeometryTest, ChoosePolygonForPoint)
{
    QPainterPath path = polygonPathFromRing({at(0, 0), at(10, 0), at(10, 10), at(0, 10)});
    path.addPath(polygonPathFromRing({at(20, 0), at(30, 0), at(30, 10), at(20, 10)}));
    struct Case {
        const char* name;
        QPointF point;
        double expectedLeftX; // least x of the chosen polygon, relative
    };
    const Case cases[] = {
        {"inside the second", {25, 5}, 20},
        {"on the second's left edge", {20, 5}, 20},
        {"just outside the second, within 1e-4 m", {20 - 5e-5, 5}, 20},
        {"on the first's right edge", {10, 5}, 0},
        {"nearest centroid", {21, 40}, 20},
        {"nearest centroid, far left", {-50, 5}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto chosen =
            choosePolygonFromPath(path, QPointF(kE + c.point.x(), kN + c.point.y()), 0.0);
        ASSERT_TRUE(chosen.has_value());
        EXPECT_NEAR(chosen->boundingRect().left() - kE, c.expectedLeftX, 1e-9);
    }
    EXPECT_FALSE(choosePolygonFromPath(QPainterPath(), QPointF(kE, kN), 0.0).has_value());
}

TEST(SubdivisionGeometryTest, HalfPlaneRectangles)
{
    const QRectF rect(0, 0, 3, 4); // diagonal 5
    const QPolygonF withNormal =
        buildHalfPlanePolygonWithNormal(QPointF(1, 1), QPointF(1, 0), QPointF(0, 1), rect);
    const QPolygonF expected(
        {QPointF(-99, 101), QPointF(101, 101), QPointF(101, 1), QPointF(-99, 1)});
    EXPECT_EQ(withNormal, expected);

    // Size factor 10, at least 1 m.
    const QPolygonF negative =
        buildHalfPlanePolygonFromNormal(QPointF(0, 0), QPointF(0, 2), rect, true);
    EXPECT_EQ(negative,
              QPolygonF({QPointF(50, -50), QPointF(-50, -50), QPointF(-50, 0), QPointF(50, 0)}));
    const QPolygonF positive =
        buildHalfPlanePolygonFromNormal(QPointF(0, 0), QPointF(0, 1), rect, false);
    EXPECT_EQ(positive,
              QPolygonF({QPointF(50, 50), QPointF(-50, 50), QPointF(-50, 0), QPointF(50, 0)}));
    const QPolygonF tiny =
        buildHalfPlanePolygonFromNormal(QPointF(0, 0), QPointF(1, 0), QRectF(), true);
    EXPECT_EQ(tiny.boundingRect(), QRectF(-1, -1, 1, 2));
    EXPECT_TRUE(
        buildHalfPlanePolygonFromNormal(QPointF(0, 0), QPointF(1e-13, 0), rect, true).isEmpty());
}

TEST(SubdivisionGeometryTest, SplitKeepsTheReferenceSideFirst)
{
    const QPainterPath lot = polygonPathFromRing({at(0, 0), at(40, 0), at(40, 10), at(0, 10)});
    const QPointF cut(kE + 12.5, kN);
    // Reference left of the vertical line x = 12.5, whichever way the line points.
    for (const QPointF direction : {QPointF(0, 1), QPointF(0, -3)}) {
        const auto [first, second] =
            splitPathByReferenceHalfPlane(lot, cut, direction, QPointF(kE + 1, kN + 5));
        EXPECT_NEAR(pathAreaAbs(first, 0.0), 125.0, 1e-5);
        EXPECT_NEAR(pathAreaAbs(second, 0.0), 275.0, 1e-5);
        EXPECT_NEAR(first.boundingRect().right() - kE, 12.5, 1e-6);
    }
    // A reference on the line keeps the left normal of the direction: (0, 1) points
    // up the line, its left is west.
    const auto [onLeft, onRight] =
        splitPathByReferenceHalfPlane(lot, cut, QPointF(0, 1), QPointF(kE + 12.5, kN + 5));
    EXPECT_NEAR(onLeft.boundingRect().left() - kE, 0.0, 1e-6);
    EXPECT_NEAR(pathAreaAbs(onLeft, 0.0), 125.0, 1e-5);
    EXPECT_NEAR(pathAreaAbs(onRight, 0.0), 275.0, 1e-5);

    const auto [none1, none2] =
        splitPathByReferenceHalfPlane(lot, cut, QPointF(0, 0), QPointF(kE, kN));
    EXPECT_TRUE(none1.isEmpty());
    EXPECT_TRUE(none2.isEmpty());
    const auto [empty1, empty2] =
        splitPathByReferenceHalfPlane(QPainterPath(), cut, QPointF(0, 1), QPointF(kE, kN));
    EXPECT_TRUE(empty1.isEmpty());
    EXPECT_TRUE(empty2.isEmpty());

    // A slice along a diagonal axis: the part towards t0 first.
    const QPointF axis(std::sqrt(0.5), std::sqrt(0.5));
    const auto [low, high] = slicePathAlongAxis(lot, QPointF(kE, kN), axis, 0.0, std::sqrt(50.0));
    // The line x + y = 10 cuts the triangle (0,0)-(10,0)-(0,10) off the rectangle.
    EXPECT_NEAR(pathAreaAbs(low, 0.0), 50.0, 1e-5);
    EXPECT_NEAR(pathAreaAbs(high, 0.0), 350.0, 1e-5);
}

TEST(SubdivisionGeometryTest, BisectionFindsTheCutForAnArea)
{
    // A right trapezoid whose width grows along x: the top edge rises from y = 10 at
    // x = 0 to y = 12 at x = 40, so the area before x is 10 x + x² / 40.
    const QPainterPath lot = polygonPathFromRing({at(0, 0), at(40, 0), at(40, 12), at(0, 10)});
    const QPointF origin(kE, kN);
    const QPointF axis(1, 0);
    for (const double target : {50.0, 200.0, 300.0}) {
        SCOPED_TRACE(target);
        // Solve x² / 40 + 10 x = target.
        const double expected = (-10.0 + std::sqrt(100.0 + target / 10.0)) * 20.0;
        const double t = bisectCutForArea(lot, origin, axis, 0.0, 40.0, target, 1e-4);
        EXPECT_NEAR(t, expected, 1e-5);
    }
    // A target above the whole area converges to the end of the bracket.
    EXPECT_NEAR(bisectCutForArea(lot, origin, axis, 0.0, 40.0, 1e6, 1e-4), 40.0, 1e-7);
    // A bracket already narrower than 1e-7 m is returned as its middle.
    EXPECT_EQ(bisectCutForArea(lot, origin, axis, 5.0, 5.00000005, 1.0, 1e-4), 5.000000025);
}
