#include "lots/lotizacion/engine/LotizacionBlockLotCache.h"

#include "testing/QtPrinters.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Velmo;
using namespace Velmo::lotengine;

namespace
{

LotizacionBlock square(const QString& id, double x0)
{
    LotizacionBlock b;
    b.id = id;
    b.name = "A";
    b.ring = {{x0, 0, 0}, {x0 + 10, 0, 0}, {x0 + 10, 10, 0}, {x0, 10, 0}};
    return b;
}

} // namespace

TEST(LotizacionBlockLotCache, KeyLayoutAndNumbers)
{
    LotizacionBlock b = square("block_1", 0);
    b.uso = "VIVIENDA";
    b.rule.frente_ideal = 12.3;
    b.rule.area_minima = 1e-15;
    b.rule.proportions = {1, 2.5};
    b.street_front_edge_indices = {0, 2};
    const QString key = blockLotCacheKey(b, false, {}, {});
    EXPECT_EQ(key, QString("A|VIVIENDA||1|0|12.3|20|160|0|90|1|1|1|0|||-2|0|1e-15|0|0|0|0|0|0|0|"
                           "|1,2.5,||0,2,|||nan|"));
    // Another id with the same inputs: the same key.
    LotizacionBlock other = b;
    other.id = "block_9";
    EXPECT_EQ(blockLotCacheKey(other, false, {}, {}), key);
}

TEST(LotizacionBlockLotCache, FrontEdgeCountsOnlyWhenChosen)
{
    LotizacionBlock b = square("b", 0);
    b.rule.selected_edge_index = 3;
    const QString automatic = blockLotCacheKey(b, false, {}, {});
    b.rule.selected_edge_index = 1;
    EXPECT_EQ(blockLotCacheKey(b, false, {}, {}), automatic);
    EXPECT_NE(blockLotCacheKey(b, true, {}, {}), automatic);
    EXPECT_TRUE(blockLotCacheKey(b, true, {}, {}).contains("|1|"));
    b.rule.mode = LotizacionLotMode::DesdeBorde;
    EXPECT_NE(blockLotCacheKey(b, false, {}, {}), automatic);
}

TEST(LotizacionBlockLotCache, PointsCountInTheirOwnBlockOnly)
{
    const LotizacionBlock a = square("a", 0);
    const LotizacionBlock b = square("b", 20);
    const LotizacionBlock c = square("c", 40);
    const QList<Vec3> startsInA{{5, 5, 0}};
    const QList<Vec3> startsInB{{25, 5, 0}};
    EXPECT_NE(blockLotCacheKey(a, false, {}, startsInA), blockLotCacheKey(a, false, {}, startsInB));
    EXPECT_NE(blockLotCacheKey(b, false, {}, startsInA), blockLotCacheKey(b, false, {}, startsInB));
    EXPECT_EQ(blockLotCacheKey(c, false, {}, startsInA), blockLotCacheKey(c, false, {}, startsInB));

    // A merge group without a point in the block adds nothing, but keeps its position.
    const QList<QList<Vec3>> merges{{{25, 5, 0}}, {{2, 2, 0}, {8, 2, 0}}};
    EXPECT_TRUE(blockLotCacheKey(a, false, merges, {}).contains("|1:2,2;1:8,2;|"));
    EXPECT_EQ(blockLotCacheKey(c, false, merges, {}), blockLotCacheKey(c, false, {}, {}));
}

TEST(LotizacionBlockLotCache, EveryLotShapingInputChangesTheKey)
{
    const LotizacionBlock base = square("b", 0);
    const QString key = blockLotCacheKey(base, false, {}, {});
    struct Row {
        const char* name;
        std::function<void(LotizacionBlock&)> change;
    };
    const QList<Row> rows{
        {"name", [](LotizacionBlock& b) { b.name = "B"; }},
        {"lotizable", [](LotizacionBlock& b) { b.lotizable = false; }},
        {"fondo", [](LotizacionBlock& b) { b.rule.fondo_ideal = 25; }},
        {"sizing",
         [](LotizacionBlock& b) {
             b.rule.sizing_priority = LotizacionLotSizingPriority::SoloArea;
         }},
        {"filas", [](LotizacionBlock& b) { b.rule.filas = 2; }},
        {"axis_points",
         [](LotizacionBlock& b) {
             b.rule.axis_points = {{1, 1, 0}, {9, 9, 0}};
         }},
        {"street_edges",
         [](LotizacionBlock& b) {
             b.street_edge_segments = {{Vec3{0, 0, 0}, Vec3{10, 0, 0}}};
         }},
        // Both decide the block's front and lot lines; a key without them kept stale lots.
        {"lot_guide",
         [](LotizacionBlock& b) {
             b.lot_guide = {{0, 5, 0}, {10, 5, 0}};
         }},
        {"lot_line_angle", [](LotizacionBlock& b) { b.lot_line_angle_deg = 75.0; }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        LotizacionBlock changed = base;
        r.change(changed);
        EXPECT_NE(blockLotCacheKey(changed, false, {}, {}), key);
    }
    // The ring, the id and the rule's orientation flag are not in the key.
    LotizacionBlock moved = base;
    moved.ring = square("x", 100).ring;
    moved.id = "other";
    moved.rule.clockwise = false;
    EXPECT_EQ(blockLotCacheKey(moved, false, {}, {}), key);
}
