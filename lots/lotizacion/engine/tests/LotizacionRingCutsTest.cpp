#include "lots/lotizacion/engine/LotizacionRingCuts.h"

#include "LotizacionEngineFixtures.h"
#include "lots/lotizacion/LotizacionGeometry.h"
#include "lots/lotizacion/engine/LotizacionEngine.h"
#include "lots/lotizacion/engine/LotizacionPaths.h"
#include "testing/QtPrinters.h"

#include <gtest/gtest.h>

using namespace Velmo;
using namespace Velmo::lotengine;
using namespace Velmo::lotfixtures;

namespace
{

double areaOf(const QList<Vec3>& ring)
{
    return std::abs(lotizacionPolygonArea(ring));
}

const QList<Vec3> kBlock = utmRect(0, 0, 40, 20);

} // namespace

TEST(LotizacionRingCuts, CutsDivideWhereTheyCrossThePiece)
{
    const LocalPathFrame frame(kBlock);
    struct Row {
        const char* name;
        QList<Vec3> cut;
        double minArea;
        QList<double> areas; // of the pieces, in order
    };
    for (const Row& r : {
             // Left of the cut (seen from its first point) first, though smaller.
             Row{"across_left_first", {{5, -5, 0}, {15, 25, 0}}, 1.0, {200, 600}},
             Row{"ends_inside_whole", {{5, -5, 0}, {10, 10, 0}}, 1.0, {800}},
             Row{"ends_near_the_outline_divides", {{5, -5, 0}, {13.3, 19.9, 0}}, 1.0, {200, 600}},
             Row{"clips_a_corner_briefly_whole", {{-0.3, 0.5, 0}, {0.5, -0.3, 0}}, 0.01, {800}},
             Row{"smaller_side_below_min_area_whole", {{0.5, -5, 0}, {0.5, 25, 0}}, 15.0, {800}},
             Row{"smaller_side_above_min_area", {{0.5, -5, 0}, {0.5, 25, 0}}, 1.0, {10, 790}},
         }) {
        SCOPED_TRACE(r.name);
        const QList<QList<Vec3>> pieces = splitRingByCuts(kBlock, {utm(r.cut)}, r.minArea);
        ASSERT_EQ(pieces.size(), r.areas.size());
        double total = 0;
        for (int k = 0; k < pieces.size(); ++k) {
            EXPECT_NEAR(areaOf(pieces[k]), r.areas[k], 0.05) << k;
            total += areaOf(pieces[k]);
        }
        EXPECT_NEAR(total, 800.0, 1e-6);
    }
    // Left of the cut: the west piece first.
    const QList<QList<Vec3>> pieces =
        splitRingByCuts(kBlock, {utm({{5, -5, 0}, {15, 25, 0}})}, 1.0);
    EXPECT_TRUE(pointInRing(utm({{2, 10, 0}}).first(), pieces[0]));
}

TEST(LotizacionRingCuts, CrossingCutsGiveFourPieces)
{
    const QList<Vec3> square = utmRect(0, 0, 20, 20);
    const LocalPathFrame frame(square);
    const QList<QList<Vec3>> cuts{utm({{10, -2, 0}, {10, 22, 0}}), utm({{-2, 10, 0}, {22, 10, 0}})};
    const QList<QList<Vec3>> pieces = splitRingByCuts(square, cuts, 1.0);
    ASSERT_EQ(pieces.size(), 4);
    for (const QList<Vec3>& p : pieces)
        EXPECT_NEAR(areaOf(p), 100.0, 1e-6);
    // Degenerate rings come back alone, whatever the cuts.
    const QList<Vec3> line{{0, 0, 0}, {10, 0, 0}};
    EXPECT_EQ(splitRingByCuts(line, cuts, 1.0), (QList<QList<Vec3>>{line}));
    EXPECT_EQ(splitRingByCuts(square, {}, 1.0), (QList<QList<Vec3>>{square}));
}

TEST(LotizacionRingCuts, NearCutsAndInsideLength)
{
    const QList<Vec3> ring{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
    const QList<Vec3> far{{11.5, 0, 0}, {15, 5, 0}};
    const QList<Vec3> near{{10.9, 0, 0}, {15, 5, 0}};
    EXPECT_EQ(cutsNearRing(ring, {far, {}, near}), (QList<QList<Vec3>>{near}));
    EXPECT_TRUE(cutsNearRing({}, {near}).isEmpty());

    EXPECT_NEAR(cutLengthInsideRing({{-5, 5, 0}, {15, 5, 0}}, ring), 10.0, 1e-9);
    EXPECT_NEAR(cutLengthInsideRing({{-5, 5, 0}, {5, 5, 0}, {5, 20, 0}}, ring), 10.0, 1e-9);
    EXPECT_DOUBLE_EQ(cutLengthInsideRing({{5, 5, 0}}, ring), 0.0);
}

TEST(LotizacionRingCuts, TraceCleaningAndEndProlonging)
{
    struct Row {
        const char* name;
        QList<Vec3> trace;
        double endTolerance;
        int expected;
    };
    for (const Row& r : {
             Row{"no_tolerance_keeps_the_end", {{0, 0, 1}, {5, 0, 0}, {5.2, 0, 0}}, 0.0, 3},
             Row{"double_click_dropped", {{0, 0, 1}, {5, 0, 0}, {5.2, 0, 0}}, 0.5, 2},
             Row{"two_points_never_dropped", {{0, 0, 0}, {0.2, 0, 0}}, 0.5, 2},
             Row{"repeats_removed", {{0, 0, 0}, {0, 0, 0}, {3, 0, 0}, {3, 1e-7, 0}}, 0.0, 2},
         }) {
        SCOPED_TRACE(r.name);
        const QList<Vec3> clean = cleanCutTrace(r.trace, r.endTolerance);
        EXPECT_EQ(clean.size(), r.expected);
        EXPECT_EQ(clean.first(), (Vec3{0, 0, 0}));
    }

    const QList<QList<Vec3>> pieces{{{0, 0, 0}, {40, 0, 0}, {40, 20, 0}, {0, 20, 0}}};
    QList<Vec3> cut{{10, 10, 0}, {20, 10, 0}};
    extendCutEndsToPieces(cut, pieces, false, true);
    EXPECT_EQ(cut, (QList<Vec3>{{10, 10, 0}, {40, 10, 0}}));
    extendCutEndsToPieces(cut, pieces, true, false);
    EXPECT_EQ(cut, (QList<Vec3>{{0, 10, 0}, {40, 10, 0}}));
    QList<Vec3> outside{{50, 10, 0}, {60, 10, 0}};
    extendCutEndsToPieces(outside, pieces, true, true);
    EXPECT_EQ(outside, (QList<Vec3>{{50, 10, 0}, {60, 10, 0}}));
}

TEST(LotizacionRingCuts, SpikesAndDuplicatesAreRemoved)
{
    // A spike at (20, 10) out of the top edge, and a near-duplicate of (0, 10).
    QList<Vec3> ring{{0, 0, 0},   {30, 0, 0},    {30, 10, 0}, {20, 10, 0},
                     {20, 30, 0}, {20.1, 10, 0}, {0, 10, 0},  {0, 10 - 1e-7, 0}};
    removeDegenerateSpikes(ring);
    EXPECT_NEAR(std::abs(lotizacionPolygonArea(ring)), 300.0, 1e-3);
    EXPECT_FALSE(std::any_of(ring.begin(), ring.end(), [](const Vec3& p) { return p.y > 10.5; }));
    QList<Vec3> triangle{{0, 0, 0}, {10, 0, 0}, {0, 0.0001, 0}};
    removeDegenerateSpikes(triangle);
    EXPECT_EQ(triangle.size(), 3);
}

TEST(LotizacionRingCuts, BlockZonePiecesUseTheCutsNearTheBlock)
{
    LotizacionSession session;
    LotizacionBlock block;
    block.ring = kBlock;
    session.blocks = {block};
    EXPECT_EQ(LotizacionEngine::blockZonePieces(session, 0), (QList<QList<Vec3>>{kBlock}));
    EXPECT_TRUE(LotizacionEngine::blockZonePieces(session, 1).isEmpty());
    session.block_cuts = {utm({{100, -5, 0}, {100, 25, 0}}), utm({{20, -5, 0}, {20, 25, 0}})};
    const QList<QList<Vec3>> pieces = LotizacionEngine::blockZonePieces(session, 0);
    ASSERT_EQ(pieces.size(), 2);
    EXPECT_NEAR(areaOf(pieces[0]), 400.0, 1e-6);
    EXPECT_TRUE(pointInRing(utm({{10, 10, 0}}).first(), pieces[0]));
}
