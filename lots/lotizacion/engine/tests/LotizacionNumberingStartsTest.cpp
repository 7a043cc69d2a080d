#include "lots/lotizacion/engine/LotizacionNumberingStarts.h"

#include "LotizacionEngineFixtures.h"
#include "lots/lotizacion/engine/LotizacionEngine.h"
#include "testing/QtPrinters.h"

#include <gtest/gtest.h>

using namespace Velmo;
using namespace Velmo::lotengine;
using namespace Velmo::lotfixtures;

namespace
{

// A row of `count` lots 10 m × 20 m along x, numbered 1 … count in that order.
QList<LotizacionLotPreview> rowOfLots(const QString& blockId, int count, double x0 = 0.0)
{
    QList<LotizacionLotPreview> lots;
    for (int i = 0; i < count; ++i) {
        LotizacionLotPreview lot;
        lot.id = QStringLiteral("%1_lot_%2").arg(blockId).arg(i + 1);
        lot.name = QString::number(i + 1);
        lot.block_id = blockId;
        lot.uso = QStringLiteral("VIVIENDA %1").arg(i); // marks the lot through the renumbering
        lot.ring = utmRect(x0 + 10 * i, 0, x0 + 10 * (i + 1), 20);
        lot.area = 200;
        lots.append(lot);
    }
    return lots;
}

Vec3 insideLot(int index, double x0 = 0.0)
{
    return Vec3{kE + x0 + 10 * index + 3, kN + 7, 0};
}

QStringList usesOf(const QList<LotizacionLotPreview>& lots)
{
    QStringList out;
    for (const LotizacionLotPreview& lot : lots)
        out.append(lot.uso);
    return out;
}

// Blocks "a" (x 0 … 80) and "b" (x 100 … 140), with their lots.
LotizacionSession twoBlockSession()
{
    LotizacionSession s;
    s.blocks = {blockWith("a", utmRect(0, 0, 80, 20)), blockWith("b", utmRect(100, 0, 140, 20))};
    s.lots = rowOfLots("a", 8) + rowOfLots("b", 4, 100);
    return s;
}

} // namespace

TEST(LotizacionNumberingStarts, StartLotComesFirstAndTheRowIsRenumbered)
{
    // Old order 0 … 7; the start in the fifth lot (index 4) gives 4 5 6 7 0 1 2 3.
    const QStringList rotated{"VIVIENDA 4", "VIVIENDA 5", "VIVIENDA 6", "VIVIENDA 7",
                              "VIVIENDA 0", "VIVIENDA 1", "VIVIENDA 2", "VIVIENDA 3"};
    struct Row {
        const char* name;
        int startNumber;
        int firstName;
    };
    for (const Row& r : {Row{"from_one", 1, 1}, Row{"zero_starts_at_one", 0, 1},
                         Row{"negative_starts_at_one", -4, 1}, Row{"from_ten", 10, 10}}) {
        SCOPED_TRACE(r.name);
        QList<LotizacionLotPreview> lots = rowOfLots("mz7", 8);
        applyNumberingStart(lots, {insideLot(4)}, "mz7", r.startNumber);
        EXPECT_EQ(usesOf(lots), rotated);
        EXPECT_TRUE(numberedFrom(lots, "mz7", r.firstName)); // ids count from 1 whatever the start
        EXPECT_EQ(lots[4].name, QString::number(r.firstName + 4)); // the old first lot
        EXPECT_EQ(lots[0].ring, utmRect(40, 0, 50, 20));           // nothing else changes
        EXPECT_DOUBLE_EQ(lots[0].area, 200);
    }
}

TEST(LotizacionNumberingStarts, NothingChangesWithoutAStartToMove)
{
    struct Row {
        const char* name;
        int lotCount;
        QList<Vec3> starts;
    };
    const Vec3 outside{kE + 500, kN + 500, 0};
    for (const Row& r :
         {Row{"no_starts", 5, {}}, Row{"start_on_first_lot", 5, {insideLot(0)}},
          Row{"single_lot", 1, {insideLot(0)}}, Row{"start_in_no_lot", 5, {outside}}}) {
        SCOPED_TRACE(r.name);
        QList<LotizacionLotPreview> lots = rowOfLots("b", r.lotCount);
        lots[0].name = "custom"; // a renumbering would overwrite it
        const QList<LotizacionLotPreview> before = lots;
        applyNumberingStart(lots, r.starts, "b", 7);
        EXPECT_EQ(lots, before);
    }
}

TEST(LotizacionNumberingStarts, EarlierStartPointDecidesOverLotOrder)
{
    // An older document may hold two starts for one block; the first in the list applies
    // (the one numberingStartOfBlock reports), even when it lies in a later lot.
    QList<LotizacionLotPreview> lots = rowOfLots("a", 6);
    const Vec3 elsewhere{kE - 50, kN + 5, 0}; // another block's start
    applyNumberingStart(lots, {elsewhere, insideLot(4), insideLot(2)}, "a", 1);
    EXPECT_EQ(lots[0].uso, QString("VIVIENDA 4"));
    EXPECT_TRUE(numberedFrom(lots, "a", 1));
}

TEST(LotizacionNumberingStarts, StartOfBlockIsTheFirstPointInsideIt)
{
    LotizacionSession s = twoBlockSession();
    EXPECT_EQ(LotizacionEngine::numberingStartOfBlock(s, 0), -1);
    s.numbering_starts = {insideLot(1, 100), {kE + 500, kN, 0}, insideLot(6), insideLot(2)};
    EXPECT_EQ(LotizacionEngine::numberingStartOfBlock(s, 0), 2);
    EXPECT_EQ(LotizacionEngine::numberingStartOfBlock(s, 1), 0);
    for (int bad : {-1, 2, 99})
        EXPECT_EQ(LotizacionEngine::numberingStartOfBlock(s, bad), -1) << bad;
}

TEST(LotizacionNumberingStarts, SettingReplacesTheBlocksStart)
{
    LotizacionSession s = twoBlockSession();
    ASSERT_TRUE(LotizacionEngine::setNumberingStart(s, 4)); // fifth lot of block a
    ASSERT_EQ(s.numbering_starts.size(), 1);
    EXPECT_EQ(s.numbering_starts[0], (Vec3{kE + 45, kN + 10, 0})); // the lot's centroid
    EXPECT_EQ(LotizacionEngine::numberingStartOfBlock(s, 0), 0);

    ASSERT_TRUE(LotizacionEngine::setNumberingStart(s, 9)); // second lot of block b
    ASSERT_TRUE(LotizacionEngine::setNumberingStart(s, 6)); // block a again
    // One point per block; block a's new start moved to the end.
    ASSERT_EQ(s.numbering_starts.size(), 2);
    EXPECT_EQ(s.numbering_starts[0], (Vec3{kE + 115, kN + 10, 0}));
    EXPECT_EQ(s.numbering_starts[1], (Vec3{kE + 65, kN + 10, 0}));

    // The stored point renumbers the regenerated lots from that place.
    QList<LotizacionLotPreview> lots = rowOfLots("a", 8);
    applyNumberingStart(lots, s.numbering_starts, "a", 1);
    EXPECT_EQ(lots[0].uso, QString("VIVIENDA 6"));
}

TEST(LotizacionNumberingStarts, SettingRefusesLotsWithoutABlock)
{
    LotizacionSession s = twoBlockSession();
    s.numbering_starts = {insideLot(2)};
    s.lots[3].block_id = "ghost";
    s.lots[5].ring = {s.lots[5].ring[0], s.lots[5].ring[1]};
    const LotizacionSession before = s;
    struct Row {
        const char* name;
        int lot;
    };
    for (const Row& r : {Row{"negative_index", -1}, Row{"past_the_end", 12},
                         Row{"block_id_names_no_block", 3}, Row{"lot_without_outline", 5}}) {
        SCOPED_TRACE(r.name);
        EXPECT_FALSE(LotizacionEngine::setNumberingStart(s, r.lot));
        EXPECT_EQ(s, before);
    }
    LotizacionSession noBlocks = s;
    noBlocks.blocks.clear();
    EXPECT_FALSE(LotizacionEngine::setNumberingStart(noBlocks, 0));
    EXPECT_EQ(noBlocks.numbering_starts, before.numbering_starts);
}

TEST(LotizacionNumberingStarts, ClearingRemovesEveryStartOfTheBlock)
{
    LotizacionSession s = twoBlockSession();
    const Vec3 strayPoint{kE + 500, kN + 500, 0}; // lies in no block: kept and ignored
    s.numbering_starts = {insideLot(3), insideLot(1, 100), strayPoint, insideLot(5)};
    ASSERT_TRUE(LotizacionEngine::clearNumberingStart(s, 0));
    EXPECT_EQ(s.numbering_starts, (QList<Vec3>{insideLot(1, 100), strayPoint}));
    EXPECT_FALSE(LotizacionEngine::clearNumberingStart(s, 0));
    for (int bad : {-1, 2})
        EXPECT_FALSE(LotizacionEngine::clearNumberingStart(s, bad)) << bad;
    EXPECT_EQ(s.numbering_starts.size(), 2);
    ASSERT_TRUE(LotizacionEngine::clearNumberingStart(s, 1));
    EXPECT_EQ(s.numbering_starts, (QList<Vec3>{strayPoint}));
}
