#include "lots/lotizacion/engine/LotizacionPaths.h"

#include "lots/lotizacion/LotizacionGeometry.h"
#include "testing/Rings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Velmo;
using namespace Velmo::lotengine;
using VelmoTest::rectangle;

namespace
{

// A U open to the north: 30 × 30 with a 10 × 20 notch from the top between x = 10 and 20.
const QList<Vec3> kU{{0, 0, 0},   {30, 0, 0},  {30, 30, 0}, {20, 30, 0},
                     {20, 10, 0}, {10, 10, 0}, {10, 30, 0}, {0, 30, 0}};

double totalArea(const QList<QList<Vec3>>& rings)
{
    double sum = 0;
    for (const auto& r : rings)
        sum += std::abs(lotizacionPolygonArea(r));
    return sum;
}

} // namespace

TEST(LotizacionRingQueries, PointInRingAndDistances)
{
    struct Row {
        const char* name;
        Vec3 p;
        bool inside;
    };
    for (const Row& r : {Row{"inside_bar", {5, 5, 0}, true}, Row{"in_notch", {15, 20, 0}, false},
                         Row{"in_leg", {25, 20, 0}, true}, Row{"outside", {35, 5, 0}, false}}) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(pointInRing(r.p, kU), r.inside);
    }
    EXPECT_FALSE(pointInRing({0.5, 0.1, 0}, {{0, 0, 0}, {1, 0, 0}}));

    EXPECT_DOUBLE_EQ(distancePointToSegmentLocal({5, 5, 0}, {0, 0, 0}, {10, 0, 0}), 5.0);
    EXPECT_DOUBLE_EQ(distancePointToSegmentLocal({-3, 4, 0}, {0, 0, 0}, {10, 0, 0}), 5.0);
    EXPECT_DOUBLE_EQ(distancePointToSegmentLocal({3, 4, 0}, {0, 0, 0}, {1e-5, 0, 0}), 5.0);
}

TEST(LotizacionRingQueries, InteriorPointAndMinimumWidth)
{
    EXPECT_EQ(interiorPointOfRing(rectangle(0, 0, 10, 10)), (Vec3{5, 5, 0}));
    // The U's centroid (15, 95/7) lies in the notch; the midpoints of vertices 0–2 and
    // 0–3 ((15, 15), (10, 15)) are not inside either; 0–4 gives (10, 5).
    EXPECT_EQ(interiorPointOfRing(kU), (Vec3{10, 5, 0}));

    EXPECT_DOUBLE_EQ(polygonMinimumWidth(rectangle(0, 0, 40, 10)), 10.0);
    EXPECT_NEAR(polygonMinimumWidth({{0, 0, 0}, {10, 0, 0}, {0, 10, 0}}), 10.0 / std::sqrt(2.0),
                1e-12);
    EXPECT_EQ(polygonMinimumWidth({{0, 0, 0}, {10, 0, 0}}), 0.0);
}

TEST(LotizacionPathFrame, OriginIsScopedAndRounded)
{
    EXPECT_EQ(LocalPathFrame::origin(), QPointF(0, 0));
    {
        const LocalPathFrame outer({{500000.4, 8600000.6, 0}});
        EXPECT_EQ(LocalPathFrame::origin(), QPointF(500000, 8600001));
        {
            const LocalPathFrame inner({{10, 10, 0}});
            EXPECT_EQ(LocalPathFrame::origin(), QPointF(500000, 8600001));
        }
        EXPECT_EQ(LocalPathFrame::origin(), QPointF(500000, 8600001));
    }
    EXPECT_EQ(LocalPathFrame::origin(), QPointF(0, 0));
    {
        const LocalPathFrame nonFinite({{std::numeric_limits<double>::quiet_NaN(), 0, 0}});
        EXPECT_EQ(LocalPathFrame::origin(), QPointF(0, 0));
    }
}

TEST(LotizacionPathFrame, PathsRoundTripNearUtmCoordinates)
{
    const double e = 500123.25;
    const double n = 8600456.75;
    const QList<Vec3> big = rectangle(e, n, e + 40, n + 30);
    const QList<Vec3> small = rectangle(e + 30, n + 20, e + 50, n + 40);
    const LocalPathFrame frame(big);
    const QPainterPath a = pathFromRing(big);
    EXPECT_EQ(a.boundingRect(), QRectF(QPointF(e - 500123, n - 8600457), QSizeF(40, 30)));

    const QList<QList<Vec3>> inter = ringsFromPath(robustIntersected(a, pathFromRing(small)));
    ASSERT_EQ(inter.size(), 1);
    EXPECT_NEAR(totalArea(inter), 100.0, 1e-6);
    for (const Vec3& p : inter.first()) {
        EXPECT_GE(p.x, e + 30 - 1e-6);
        EXPECT_GE(p.y, n + 20 - 1e-6);
    }
    EXPECT_NEAR(totalArea(ringsFromPath(robustSubtracted(a, pathFromRing(small)))), 1100.0, 1e-6);

    // A band across the U falls into two pieces, largest first; the minimum area filters.
    const LocalPathFrame inner(kU);
    const QPainterPath u = pathFromRing(kU);
    const QList<QList<Vec3>> legs =
        ringsFromPath(robustIntersected(u, pathFromRing(rectangle(-1, 15, 25, 25))));
    ASSERT_EQ(legs.size(), 2);
    EXPECT_NEAR(std::abs(lotizacionPolygonArea(legs[0])), 100.0, 1e-6);
    EXPECT_NEAR(std::abs(lotizacionPolygonArea(legs[1])), 50.0, 1e-6);
    EXPECT_EQ(
        ringsFromPath(robustIntersected(u, pathFromRing(rectangle(-1, 15, 25, 25))), 60.0).size(),
        1);
    EXPECT_TRUE(pathFromRing({{0, 0, 0}, {1, 0, 0}}).isEmpty());
}

TEST(LotizacionPathFrame, CellPathFollowsTheBasis)
{
    Basis b;
    b.origin = Vec3{100, 200, 0};
    b.frontAxis = Vec3{0.6, 0.8, 0};
    b.depthAxis = Vec3{-0.8, 0.6, 0};
    const QList<QList<Vec3>> cell = ringsFromPath(cellPath(b, 0, 10, 0, 5));
    ASSERT_EQ(cell.size(), 1);
    EXPECT_NEAR(std::abs(lotizacionPolygonArea(cell.first())), 50.0, 1e-9);
    // Without a frame the path is in world coordinates; its corner (t 10, d 5) is
    // (100 + 6 − 4, 200 + 8 + 3).
    bool found = false;
    for (const Vec3& p : cell.first())
        found = found || (std::abs(p.x - 102) < 1e-9 && std::abs(p.y - 211) < 1e-9);
    EXPECT_TRUE(found);
}
