// The outline before chamfers of a block and the area before chamfers of a lot are
// working values: copied with the record, never written to or read from JSON.

#include "lots/lotizacion/LotizacionBlocks.h"
#include "lots/lotizacion/LotizacionPreviews.h"

#include <gtest/gtest.h>

using namespace Velmo;

TEST(LotizacionChamferFields, CopiedButNeverInJson)
{
    LotizacionBlock block;
    block.id = QStringLiteral("mz");
    block.ring = {{0, 0, 0}, {10, 0, 0}, {10, 8, 0}, {8, 10, 0}, {0, 10, 0}};
    block.unchamfered_ring = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
    const LotizacionBlock copy = block;
    EXPECT_EQ(copy.unchamfered_ring, block.unchamfered_ring);
    EXPECT_EQ(copy, block);
    const QJsonObject blockJson = block.toJson();
    for (const QString& key : blockJson.keys())
        EXPECT_FALSE(key.contains(QStringLiteral("chamfer"))) << key.toStdString();
    EXPECT_TRUE(LotizacionBlock::fromJson(blockJson).unchamfered_ring.isEmpty());
    LotizacionBlock other = block;
    other.unchamfered_ring.clear();
    EXPECT_FALSE(other == block);

    LotizacionLotPreview lot;
    lot.id = QStringLiteral("mz_lot_1");
    lot.ring = block.ring;
    lot.area_before_chamfer = 100.0;
    const LotizacionLotPreview lotCopy = lot;
    EXPECT_EQ(lotCopy.area_before_chamfer, 100.0);
    const QJsonObject lotJson = lot.toJson();
    for (const QString& key : lotJson.keys())
        EXPECT_FALSE(key.contains(QStringLiteral("chamfer"))) << key.toStdString();
    EXPECT_EQ(LotizacionLotPreview::fromJson(lotJson).area_before_chamfer, 0.0);
}
