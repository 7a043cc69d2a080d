// Ring helpers, offsets and shape measures, the nanometre path booleans, the options
// record and arc-aware lot measures.

#include "lots/lotizacion/engine/LotizacionEngineOptions.h"
#include "lots/lotizacion/engine/LotizacionLotServices.h"
#include "lots/lotizacion/engine/LotizacionPaths.h"
#include "lots/lotizacion/engine/tests/LotizacionEngineFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Velmo;
using namespace Velmo::lotengine;
using namespace Velmo::lotfixtures;

namespace
{

QList<Vec3> square(double x0, double y0, double size)
{
    return {{x0, y0, 0}, {x0 + size, y0, 0}, {x0 + size, y0 + size, 0}, {x0, y0 + size, 0}};
}

double areaOf(const QList<Vec3>& r)
{
    return std::abs(lotizacionPolygonArea(r));
}

} // namespace

TEST(EngineOptions, DefaultsAndCopies)
{
    const LotizacionEngineOptions o;
    EXPECT_EQ(o.minBlockPieceArea, 1.0);
    EXPECT_EQ(o.minPieceArea, 1.0);
    EXPECT_EQ(o.minBlockArea, 25.0);
    EXPECT_EQ(o.minBlockWidth, 3.0);
    EXPECT_EQ(o.roadEndExtension, 0.0);
    EXPECT_EQ(o.lotCutTolerance, 0.0);
    EXPECT_EQ(o.minUsableAreaFraction, 0.30);
    EXPECT_EQ(o.minUsableFrontFraction, 0.25);
    EXPECT_EQ(o.minUsableDepthFraction, 0.12);
    EXPECT_EQ(o.rowDepthAbsorbFactor, 1.35);
    EXPECT_EQ(o.twoRowDepthFactor, 2.35);
    EXPECT_EQ(o.interiorRoadWidth, 6.0);
    EXPECT_EQ(o.interiorRoadDepthFactor, 2.0);
    EXPECT_EQ(o.areaTolerance, 0.35);
    EXPECT_EQ(o.minInteriorAngleDeg, 35.0);
    EXPECT_EQ(o.maxAspectRatio, 6.0);
    EXPECT_EQ(o.minCompactness, 0.08);
    EXPECT_FALSE(o.reuseAdaptiveSearch);
    EXPECT_TRUE(o.followCuts);
}

TEST(RingHelpers, SimpleRingsProjectionsAndRotation)
{
    EXPECT_TRUE(ringLooksSimple2D(square(0, 0, 1)));
    QList<Vec3> closed = square(0, 0, 1);
    closed.append(closed.first());
    EXPECT_TRUE(ringLooksSimple2D(closed));
    EXPECT_FALSE(ringLooksSimple2D({{0, 0, 0}, {1, 1, 0}, {1, 0, 0}, {0, 1, 0}}));
    EXPECT_FALSE(
        ringLooksSimple2D({{0, 0, 0}, {2, 0, 0}, {3, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}));
    EXPECT_FALSE(ringLooksSimple2D({{0, 0, 0}, {1e-3, 0, 0}, {0, 1e-3, 0}})); // 5e-7 m²

    const SegmentProjection beyond =
        projectPointToSegment(QPointF(3, 1), QPointF(0, 0), QPointF(2, 0));
    EXPECT_EQ(beyond.point, QPointF(2, 0));
    EXPECT_EQ(beyond.t, 1.0);
    EXPECT_NEAR(beyond.distance, std::sqrt(2.0), 1e-12);
    EXPECT_EQ(beyond.segment, -1);
    const SegmentProjection tiny =
        projectPointToSegment(QPointF(0, 1), QPointF(0, 0), QPointF(1e-5, 0));
    EXPECT_EQ(tiny.point, QPointF(0, 0));
    EXPECT_EQ(tiny.t, 0.0);
    EXPECT_DOUBLE_EQ(
        pointToSegmentDistanceForExtension(QPointF(1, 2), Vec3{0, 0, 0}, Vec3{4, 0, 0}), 2.0);

    const Vec3 r = rotateXY(Vec3{1, 0, 5}, M_PI / 2);
    EXPECT_NEAR(r.x, 0.0, 1e-12);
    EXPECT_NEAR(r.y, 1.0, 1e-12);
    EXPECT_EQ(r.z, 0.0);
}

TEST(RingOffsets, InsetOutsetAndSimplify)
{
    QList<Vec3> cw = square(0, 0, 10);
    std::reverse(cw.begin(), cw.end());
    const QList<Vec3> in = insetRingXY(cw, 1.0);
    ASSERT_EQ(in.size(), 4);
    EXPECT_NEAR(lotizacionPolygonArea(in), 64.0, 1e-9); // counter-clockwise
    EXPECT_TRUE(insetRingXY(square(0, 0, 10), 5.0).isEmpty());
    EXPECT_EQ(insetRingXY(square(0, 0, 10), 0.0), square(0, 0, 10));

    const QList<Vec3> out = outsetRingXY(cw, 1.0);
    EXPECT_NEAR(lotizacionPolygonArea(out), -144.0, 1e-9); // input orientation kept
    // A sharp spike is cut at 4·d from its tip.
    const QList<Vec3> spike{{0, 0, 0}, {10, 0, 0}, {100, 1, 0}, {10, 2, 0}, {0, 2, 0}};
    const QList<Vec3> grown = outsetRingXY(spike, 1.0);
    ASSERT_EQ(grown.size(), 5);
    EXPECT_NEAR(std::hypot(grown[2].x - 100, grown[2].y - 1), 4.0, 1e-9);

    // A vertex in the middle of a side and one within the tolerance of its neighbour go;
    // a spike tip stays.
    const QList<Vec3> noisy{{0, 0, 0},   {5, 0, 0},           {10, 0, 0},
                            {10, 10, 0}, {10, 10.0000001, 0}, {0, 10, 0}};
    EXPECT_EQ(simplifiedPathRing(noisy).size(), 4);
    const QList<Vec3> tip{{0, 0, 0},  {10, 0, 0},  {10, 4, 0}, {20, 5, 0},
                          {10, 6, 0}, {10, 10, 0}, {0, 10, 0}};
    EXPECT_EQ(simplifiedPathRing(tip).size(), 7);
    EXPECT_EQ(simplifiedPathRing({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}).size(), 3);

    const QPolygonF closedPolygon({QPointF(0, 0), QPointF(4, 0), QPointF(4, 3), QPointF(0, 0)});
    EXPECT_EQ(ringFromPolygon(closedPolygon).size(), 3);
}

TEST(RingOffsets, ShapeMeasures)
{
    const QList<Vec3> turned = {
        rotateXY(Vec3{0, 0, 0}, M_PI / 6), rotateXY(Vec3{100, 0, 0}, M_PI / 6),
        rotateXY(Vec3{100, 20, 0}, M_PI / 6), rotateXY(Vec3{0, 20, 0}, M_PI / 6)};
    EXPECT_NEAR(minimumAreaRectangleLongSideDeg(turned), 30.0, 1e-9);
    EXPECT_EQ(minimumAreaRectangleLongSideDeg({{0, 0, 0}, {5, 5, 0}}), 0.0);
    EXPECT_EQ(minimumAreaRectangleLongSideDeg({{0, 0, 0}, {5, 5, 0}, {10, 10, 0}}), 0.0);
    EXPECT_NEAR(polygonMinimumWidth({{0, 0, 0}, {100, 0, 0}, {100, 20, 0}, {0, 20, 0}}), 20.0,
                1e-12);

    const QList<Vec3> box = square(0, 0, 10);
    const QList<QList<Vec3>> crossing = polylineOutsideConvex({{-5, 5, 0}, {15, 5, 0}}, box);
    ASSERT_EQ(crossing.size(), 2);
    EXPECT_EQ(crossing[0], (QList<Vec3>{{-5, 5, 0}, {0, 5, 0}}));
    EXPECT_EQ(crossing[1], (QList<Vec3>{{10, 5, 0}, {15, 5, 0}}));
    EXPECT_TRUE(polylineOutsideConvex({{2, 2, 0}, {8, 8, 0}}, box).isEmpty());
    EXPECT_EQ(polylineOutsideConvex({{20, 0, 0}, {30, 0, 0}}, box).size(), 1);
    EXPECT_EQ(polylineOutsideConvex({{2, 2, 0}, {8, 8, 0}}, {{0, 0, 0}, {1, 1, 0}}),
              (QList<QList<Vec3>>{{{2, 2, 0}, {8, 8, 0}}}));
}

TEST(PathBooleans, NanometreGridInTheFrame)
{
    const LocalPathFrame frame(utmRect(0, 0, 1, 1));
    EXPECT_EQ(LocalPathFrame::origin(), QPointF(kE, kN));
    const QPainterPath a = pathFromRing(utmRect(0, 0, 10, 10));
    const QPainterPath b = pathFromRing(utmRect(5, 0, 15, 10));
    EXPECT_NEAR(pathArea(robustIntersected(a, b), 0.0), 50.0, 1e-6);
    EXPECT_NEAR(pathArea(robustUnited(a, b), 0.0), 150.0, 1e-6);

    // A sub-millimetre overlap survives the grid (0.1 mm would round it away).
    const QPainterPath c = pathFromRing(utmRect(10 - 3e-6, 0, 20, 10));
    double sliver = 0.0;
    for (const QPolygonF& p : PolygonClipper::ringsOfPath(robustIntersected(a, c)))
        sliver += std::abs(PolygonClipper::signedArea(p));
    EXPECT_NEAR(sliver, 3e-5, 1e-9);

    // A hole: two rings from ringsFromPath, hole-free pieces from the pieces variant.
    const QPainterPath big = pathFromRing(utmRect(0, 0, 10, 10));
    const QPainterPath holed = robustSubtracted(big, pathFromRing(utmRect(4, 3, 6, 7)));
    const QList<QList<Vec3>> rings = ringsFromPath(holed);
    ASSERT_EQ(rings.size(), 2);
    EXPECT_NEAR(areaOf(rings[0]), 100.0, 1e-6);
    EXPECT_NEAR(pathArea(holed, 0.0), 108.0, 1e-6);
    const QPainterPath pieces =
        robustIntersectedPieces(holed, pathFromRing(utmRect(-1, -1, 11, 11)));
    double sum = 0.0;
    for (const QList<Vec3>& r : ringsFromPath(pieces)) {
        EXPECT_GT(lotizacionPolygonArea(r), 0.0);
        sum += areaOf(r);
    }
    EXPECT_NEAR(sum, 92.0, 1e-6);

    // Rings come back in model coordinates; small triangles follow the minimum area.
    const QList<Vec3> tri = utm({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    EXPECT_EQ(ringsFromPath(pathFromRing(tri)).size(), 1);
    EXPECT_TRUE(ringsFromPath(pathFromRing(tri), 1.0).isEmpty());
    EXPECT_NEAR(ringsFromPath(pathFromRing(tri)).first()[1].x, kE + 1.0, 1e-9);
}

TEST(PathBooleans, SplitHolesByTheirShape)
{
    // A tall hole is split by a vertical line through its centre, a wide one by a
    // horizontal line; no piece keeps a hole.
    const QPolygonF outer({QPointF(0, 0), QPointF(10, 0), QPointF(10, 10), QPointF(0, 10)});
    const QPolygonF tallHole({QPointF(4, 2), QPointF(4, 8), QPointF(6, 8), QPointF(6, 2)});
    const QList<QPolygonF> tall = splitHoles({outer, tallHole});
    ASSERT_EQ(tall.size(), 2);
    for (const QPolygonF& p : tall) {
        EXPECT_GT(PolygonClipper::signedArea(p), 0.0);
        EXPECT_NEAR(PolygonClipper::signedArea(p), 44.0, 1e-9);
        const QRectF r = p.boundingRect();
        EXPECT_TRUE(std::abs(r.left() - 5) < 1e-9 || std::abs(r.right() - 5) < 1e-9);
    }
    const QPolygonF wideHole({QPointF(2, 4), QPointF(2, 6), QPointF(8, 6), QPointF(8, 4)});
    for (const QPolygonF& p : splitHoles({outer, wideHole})) {
        const QRectF r = p.boundingRect();
        EXPECT_TRUE(std::abs(r.top() - 5) < 1e-9 || std::abs(r.bottom() - 5) < 1e-9);
    }
    EXPECT_EQ(splitHoles({outer, tallHole}, 9).size(), 2); // depth limit: unchanged
    EXPECT_LT(PolygonClipper::signedArea(splitHoles({outer, tallHole}, 9)[1]), 0.0);
}

TEST(PathBooleans, UnionOfAdjacentRings)
{
    const LocalPathFrame frame(utmRect(0, 0, 1, 1));
    const QList<Vec3> joined = unionOfAdjacentRings({utmRect(0, 0, 1, 1), utmRect(1, 0, 2, 1)});
    ASSERT_EQ(joined.size(), 4);
    EXPECT_NEAR(areaOf(joined), 2.0, 1e-6);
    EXPECT_TRUE(unionOfAdjacentRings({utmRect(0, 0, 1, 1), utmRect(2, 0, 3, 1)}).isEmpty());
    EXPECT_NEAR(areaOf(unionOfAdjacentRings({utmRect(0, 0, 4, 3)})), 12.0, 1e-6);
}

TEST(LotMetrics, ArcsCountInAreaAndPerimeter)
{
    LotizacionLotPreview lot;
    lot.ring = square(0, 0, 1);
    lot.bulges = {0, 0, 0, 0};
    updateLotMetricsWithArcs(lot);
    EXPECT_NEAR(lot.area, 1.0, 1e-12);
    EXPECT_NEAR(lot.perimeter, 4.0, 1e-12);
    // The first side (y = 0) of the counter-clockwise square as a half circle: b = 1
    // turns counter-clockwise from (0, 0) to (1, 0), below the side, outwards.
    lot.bulges = {1, 0, 0, 0};
    updateLotMetricsWithArcs(lot);
    EXPECT_NEAR(lot.area, 1.0 + M_PI / 8, 1e-9);
    EXPECT_NEAR(lot.perimeter, 3.0 + M_PI / 2, 1e-9);
    lot.bulges = {-1, 0, 0, 0};
    updateLotMetricsWithArcs(lot);
    EXPECT_NEAR(lot.area, 1.0 - M_PI / 8, 1e-9);
    lot.bulges = {1e-11, 0, 0, 0};
    updateLotMetricsWithArcs(lot);
    EXPECT_NEAR(lot.area, 1.0, 1e-12);
    lot.bulges = {1, 0};
    updateLotMetricsWithArcs(lot);
    EXPECT_NEAR(lot.area, 1.0, 1e-12);
    EXPECT_NEAR(lot.perimeter, 4.0, 1e-12);
    lot.ring.clear();
    lot.bulges.clear();
    updateLotMetricsWithArcs(lot);
    EXPECT_EQ(lot.area, 0.0);
    EXPECT_EQ(lot.perimeter, 0.0);
}
