#include "lots/lotizacion/engine/LotizacionManualRings.h"

#include "LotizacionEngineFixtures.h"
#include "lots/lotizacion/LotizacionGeometry.h"
#include "lots/lotizacion/engine/LotizacionPaths.h"
#include "testing/QtPrinters.h"

#include <gtest/gtest.h>

using namespace Velmo;
using namespace Velmo::lotengine;
using namespace Velmo::lotfixtures;

namespace
{

const QList<Vec3> kLand = utmRect(0, 0, 100, 100);
const QList<Vec3> kBlock = utmRect(10, 10, 40, 40);
const QList<Vec3> kCornerCut =
    utm({{10, 10, 0}, {40, 10, 0}, {40, 35, 0}, {35, 40, 0}, {10, 40, 0}});

LotizacionRoadAxis axisAt(double y)
{
    LotizacionRoadAxis a;
    a.points = utm({{0, y, 0}, {100, y, 0}});
    a.width = 12;
    return a;
}

} // namespace

TEST(LotizacionManualRings, EditsAreReplayedOnTheNewOutline)
{
    const LocalPathFrame frame(kLand);
    const QPainterPath land = pathFromRing(kLand);
    const QPainterPath roads = pathFromRing(utmRect(0, 40, 100, 52));
    const LotizacionEngineOptions options;
    struct Row {
        const char* name;
        QList<Vec3> manual;
        QList<Vec3> reference;
        QList<Vec3> generated;
        QList<LotizacionRoadAxis> axes;
        double area;
    };
    for (const Row& r : {
             Row{"unchanged_edit_follows_growth", kBlock, kBlock, utmRect(10, 10, 42, 40), {}, 960},
             Row{"cut_corner_replayed", kCornerCut, kBlock, utmRect(10, 10, 42, 40), {}, 947.5},
             Row{"empty_reference_is_the_generated", kCornerCut, {}, kBlock, {}, 887.5},
             Row{"addition_into_the_road_kept",
                 utmRect(10, 10, 40, 43),
                 kBlock,
                 kBlock,
                 {axisAt(46)},
                 990},
             Row{"addition_crossed_by_an_axis_dropped",
                 utmRect(10, 10, 40, 43),
                 kBlock,
                 kBlock,
                 {axisAt(41.5)},
                 900},
         }) {
        SCOPED_TRACE(r.name);
        QList<Vec3> result;
        ASSERT_TRUE(clippedManualRingForGeneratedBlock(r.manual, r.reference, r.generated, land,
                                                       roads, r.axes, options, &result));
        EXPECT_NEAR(std::abs(lotizacionPolygonArea(result)), r.area, 1e-6);
    }
    // An inactive axis does not count.
    LotizacionRoadAxis off = axisAt(41.5);
    off.active = false;
    QList<Vec3> result;
    ASSERT_TRUE(clippedManualRingForGeneratedBlock(utmRect(10, 10, 40, 43), kBlock, kBlock, land,
                                                   roads, {off}, options, &result));
    EXPECT_NEAR(std::abs(lotizacionPolygonArea(result)), 990, 1e-6);
}

TEST(LotizacionManualRings, UnusableEditsFail)
{
    const LocalPathFrame frame(kLand);
    const QPainterPath land = pathFromRing(kLand);
    const LotizacionEngineOptions options;
    struct Row {
        const char* name;
        QList<Vec3> manual;
        QList<Vec3> reference;
    };
    for (const Row& r : {
             Row{"two_points", utm({{10, 10, 0}, {40, 10, 0}}), kBlock},
             Row{"below_min_area", utmRect(10, 10, 10.5, 11), kBlock},
             Row{"reference_elsewhere", kBlock, utmRect(60, 60, 90, 90)},
         }) {
        SCOPED_TRACE(r.name);
        const QList<Vec3> before{{1, 2, 3}};
        QList<Vec3> result = before;
        EXPECT_FALSE(clippedManualRingForGeneratedBlock(r.manual, r.reference, kBlock, land, {}, {},
                                                        options, &result));
        EXPECT_EQ(result, before);
    }
}
