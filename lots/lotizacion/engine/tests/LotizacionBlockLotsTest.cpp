// Lots of one block: sizes of the worked rectangles, the invariants of every fixture
// block in every mode and sizing priority, and the degenerate cases.

#include "lots/lotizacion/engine/LotizacionBlockLots.h"
#include "lots/lotizacion/engine/LotizacionEngine.h"
#include "lots/lotizacion/engine/LotizacionPaths.h"
#include "lots/lotizacion/engine/tests/LotizacionEngineFixtures.h"

#include <gtest/gtest.h>

using namespace Velmo;
using namespace Velmo::lotengine;
using namespace Velmo::lotfixtures;

namespace
{

double areaOf(const QList<Vec3>& r)
{
    return std::abs(lotizacionPolygonArea(r));
}

// A 60 × 40 block whose corner at (60, 40) is chamfered by 4 m legs.
LotizacionBlock chamferedBlock()
{
    LotizacionBlock b =
        blockWith("mz_c", utm({{0, 0, 0}, {60, 0, 0}, {60, 36, 0}, {56, 40, 0}, {0, 40, 0}}));
    b.unchamfered_ring = utmRect(0, 0, 60, 40);
    return b;
}

struct Fixture {
    const char* name;
    LotizacionBlock block;
};

QList<Fixture> fixtures()
{
    return {
        {"rect_40x20", blockWith("mz_a", utmRect(0, 0, 40, 20))},
        {"rect_100x45", blockWith("mz_b", utmRect(0, 0, 100, 45))},
        {"rect_100x60", blockWith("mz_d", utmRect(0, 0, 100, 60))},
        {"trapezoid", blockWith("mz_t", utm({{0, 0, 0}, {110, 0, 0}, {95, 42, 0}, {12, 42, 0}}))},
        {"chamfered", chamferedBlock()},
    };
}

} // namespace

TEST(BlockLots, WorkedRectangles)
{
    const LocalPathFrame frame(utmRect(0, 0, 1, 1));
    const LotizacionEngineOptions options;
    {
        QList<LotizacionLotPreview> remnants;
        const LotizacionBlock b = blockWith("mz_a", utmRect(0, 0, 40, 20));
        const QList<LotizacionLotPreview> lots =
            generateLotsForBlockInternal(b, rule8x20(), options, &remnants);
        ASSERT_EQ(lots.size(), 5);
        for (const LotizacionLotPreview& lot : lots) {
            EXPECT_NEAR(lot.area, 160.0, 1e-6);
            EXPECT_EQ(lot.quality_warning, QString());
        }
        EXPECT_TRUE(remnants.isEmpty());
    }
    {
        // 13 lots of 100/13 m per row, two rows split at 22.5 m.
        QList<LotizacionLotPreview> remnants;
        const QList<LotizacionLotPreview> lots = generateLotsForBlockInternal(
            blockWith("mz_b", utmRect(0, 0, 100, 45)), rule8x20(), options, &remnants);
        ASSERT_EQ(lots.size(), 26);
        for (const LotizacionLotPreview& lot : lots)
            EXPECT_NEAR(lot.area, 100.0 / 13.0 * 22.5, 1e-4);
        EXPECT_TRUE(remnants.isEmpty());
    }
    {
        // Two edge rows of 20.8 m; the 18.4 m middle strip is a remnant (the rows do not
        // cover the depth, so "merge_to_nearest" acts as "keep").
        QList<LotizacionLotPreview> remnants;
        const QList<LotizacionLotPreview> lots = generateLotsForBlockInternal(
            blockWith("mz_d", utmRect(0, 0, 100, 60)), rule8x20(), options, &remnants);
        ASSERT_EQ(lots.size(), 26);
        ASSERT_EQ(remnants.size(), 1);
        EXPECT_NEAR(remnants[0].area, 100.0 * (60.0 - 2 * 160.0 * 13.0 / 100.0), 1e-3);
        EXPECT_EQ(remnants[0].id, QStringLiteral("mz_d_rem_1"));
        EXPECT_EQ(remnants[0].name, QStringLiteral("Remanente"));
        EXPECT_EQ(remnants[0].uso, QStringLiteral("REMANENTE"));
        // Without a remnant list no remnant is made and the lots stay.
        EXPECT_EQ(generateLotsForBlockInternal(blockWith("mz_d", utmRect(0, 0, 100, 60)),
                                               rule8x20(), options, nullptr)
                      .size(),
                  26);
    }
}

TEST(BlockLots, EveryModeAndPriorityHoldsTheInvariants)
{
    const LocalPathFrame frame(utmRect(0, 0, 1, 1));
    const LotizacionEngineOptions options;
    const LotizacionLotMode modes[] = {LotizacionLotMode::Auto, LotizacionLotMode::DesdeBorde,
                                       LotizacionLotMode::DesdeEje, LotizacionLotMode::LoteUnico};
    const LotizacionLotSizingPriority priorities[] = {
        LotizacionLotSizingPriority::FrenteArea, LotizacionLotSizingPriority::FrenteFondo,
        LotizacionLotSizingPriority::SoloFrente, LotizacionLotSizingPriority::SoloArea,
        LotizacionLotSizingPriority::AreaIgual};
    const LotizacionRemainderPolicy policies[] = {LotizacionRemainderPolicy::Keep,
                                                  LotizacionRemainderPolicy::MergeToNearest,
                                                  LotizacionRemainderPolicy::AsLot};
    for (const Fixture& f : fixtures()) {
        const double blockArea = areaOf(f.block.ring);
        const double coverage = std::max(0.002 * blockArea, options.minPieceArea);
        for (LotizacionLotMode mode : modes) {
            for (LotizacionLotSizingPriority priority : priorities) {
                for (LotizacionRemainderPolicy policy : policies) {
                    SCOPED_TRACE(testing::Message()
                                 << f.name << " mode " << int(mode) << " priority " << int(priority)
                                 << " policy " << int(policy));
                    LotizacionLotRule rule = rule8x20();
                    rule.mode = mode;
                    rule.sizing_priority = priority;
                    rule.remainder_policy = policy;
                    rule.start_number = 5;
                    rule.axis_points = utm({{0, 10, 0}, {100, 10, 0}});
                    QList<LotizacionLotPreview> remnants;
                    const QList<LotizacionLotPreview> lots =
                        generateLotsForBlockInternal(f.block, rule, options, &remnants);
                    // "desde_borde" with "merge_to_nearest" takes the whole 60 m depth in
                    // one row: lots 7.7 m wide are too elongated and all are rejected,
                    // unless the priority skips the shape test or widens the lots.
                    const bool allRejected = QByteArray(f.name) == "rect_100x60" &&
                                             mode == LotizacionLotMode::DesdeBorde &&
                                             policy == LotizacionRemainderPolicy::MergeToNearest &&
                                             priority != LotizacionLotSizingPriority::SoloFrente &&
                                             priority != LotizacionLotSizingPriority::SoloArea;
                    EXPECT_EQ(lots.isEmpty(), allRejected);
                    EXPECT_TRUE(holdsBlockInvariants(f.block.ring, lots, &remnants, coverage));
                    EXPECT_TRUE(numberedFrom(lots, f.block.id, 5));
                    for (qsizetype r = 0; r < remnants.size(); ++r)
                        EXPECT_EQ(remnants[r].id,
                                  QStringLiteral("%1_rem_%2").arg(f.block.id).arg(r + 1));
                    QList<LotizacionLotPreview> again;
                    EXPECT_EQ(generateLotsForBlockInternal(f.block, rule, options, &again), lots);
                    EXPECT_EQ(again, remnants);
                }
            }
        }
    }
}

TEST(BlockLots, ChamferedCornerLotKeepsItsAreaBeforeTheChamfer)
{
    const LocalPathFrame frame(utmRect(0, 0, 1, 1));
    LotizacionLotRule rule = rule8x20();
    rule.filas = 1;
    rule.area_minima = 160.0;
    const LotizacionBlock b = chamferedBlock();
    QList<LotizacionLotPreview> remnants;
    const QList<LotizacionLotPreview> lots =
        generateLotsForBlockInternal(b, rule, LotizacionEngineOptions(), &remnants);
    ASSERT_FALSE(lots.isEmpty());
    int corners = 0;
    for (const LotizacionLotPreview& lot : lots) {
        if (lot.area_before_chamfer > 0.0) {
            ++corners;
            EXPECT_GT(lot.area_before_chamfer, lot.area + 1.0);
        }
        // The chamfer does not make the corner lot fail the area minimum.
        EXPECT_FALSE(lot.quality_warning.contains(QStringLiteral("area menor a la minima")));
    }
    EXPECT_EQ(corners, 1);
}

TEST(BlockLots, SingleLotAndDegenerateBlocks)
{
    const LocalPathFrame frame(utmRect(0, 0, 1, 1));
    const LotizacionEngineOptions options;
    LotizacionBlock b = blockWith("mz_u", utmRect(0, 0, 30, 20));
    b.name = QStringLiteral("Mz. B");
    b.lotizable = false;
    LotizacionLotRule single = rule8x20();
    single.mode = LotizacionLotMode::LoteUnico;
    single.start_number = 0;
    QList<LotizacionLotPreview> lots = generateLotsForBlockInternal(b, single, options, nullptr);
    ASSERT_EQ(lots.size(), 1);
    EXPECT_EQ(lots[0].id, QStringLiteral("mz_u_lot_1"));
    EXPECT_EQ(lots[0].name, QStringLiteral("1"));
    single.uso = QStringLiteral("Aporte: Recreación pública");
    lots = generateLotsForBlockInternal(b, single, options, nullptr);
    ASSERT_EQ(lots.size(), 1);
    EXPECT_EQ(lots[0].name, QStringLiteral("REC-B"));

    // Not lotizable: nothing, not even a remnant.
    QList<LotizacionLotPreview> remnants;
    EXPECT_TRUE(generateLotsForBlockInternal(b, rule8x20(), options, &remnants).isEmpty());
    EXPECT_TRUE(remnants.isEmpty());

    // All points on one line: no frame, the whole ring is one remnant.
    const LotizacionBlock flat = blockWith("mz_f", utm({{0, 0, 0}, {10, 0, 0}, {20, 0, 0}}));
    EXPECT_TRUE(generateLotsForBlockInternal(flat, rule8x20(), options, &remnants).isEmpty());
    ASSERT_EQ(remnants.size(), 1);
    EXPECT_EQ(remnants[0].id, QStringLiteral("mz_f_rem_1"));
    EXPECT_EQ(remnants[0].uso, QStringLiteral("REMANENTE"));
    EXPECT_EQ(remnants[0].quality_warning, QString());

    // Non-finite coordinates: no lot and no remnant that would carry them.
    LotizacionBlock nan = blockWith("mz_n", utmRect(0, 0, 40, 20));
    nan.ring[2].y = std::nan("");
    EXPECT_TRUE(generateLotsForBlockInternal(nan, rule8x20(), options, &remnants).isEmpty());
    EXPECT_EQ(remnants.size(), 1);
    // A sliver 1 mm deep: nothing NaN comes out.
    QList<LotizacionLotPreview> sliverRemnants;
    const QList<LotizacionLotPreview> sliver = generateLotsForBlockInternal(
        blockWith("mz_s", utmRect(0, 0, 40, 0.001)), rule8x20(), options, &sliverRemnants);
    EXPECT_TRUE(holdsBlockInvariants(utmRect(0, 0, 40, 0.001), sliver, &sliverRemnants, 1.0));
    for (const LotizacionLotPreview& r : sliverRemnants)
        EXPECT_TRUE(std::isfinite(r.area) && std::isfinite(r.perimeter));
}

TEST(BlockLots, PublicEntryChecksTheRingAndKeepsTheActiveFrame)
{
    const LotizacionEngineOptions options;
    LotizacionBlock bad = blockWith("mz_x", utm({{0, 0, 0}, {10, 10, 0}, {10, 0, 0}, {0, 10, 0}}));
    EXPECT_TRUE(LotizacionEngine::generateLotsForBlock(bad, rule8x20(), options).isEmpty());
    LotizacionBlock nan = blockWith("mz_n", utmRect(0, 0, 40, 20));
    nan.ring[1].x = std::nan("");
    EXPECT_TRUE(LotizacionEngine::generateLotsForBlock(nan, rule8x20(), options).isEmpty());

    EXPECT_EQ(LocalPathFrame::origin(), QPointF(0, 0));
    const LotizacionBlock good = blockWith("mz_a", utmRect(0, 0, 40, 20));
    EXPECT_EQ(LotizacionEngine::generateLotsForBlock(good, rule8x20(), options).size(), 5);
    EXPECT_EQ(LocalPathFrame::origin(), QPointF(0, 0));
    {
        const LocalPathFrame outer(utmRect(3, 4, 10, 10));
        const QPointF before = LocalPathFrame::origin();
        const QList<LotizacionLotPreview> lots =
            LotizacionEngine::generateLotsForBlock(good, rule8x20(), options);
        EXPECT_EQ(LocalPathFrame::origin(), before);
        ASSERT_EQ(lots.size(), 5);
        EXPECT_NEAR(lots[0].ring[0].x, kE, 10.0);
    }
}
