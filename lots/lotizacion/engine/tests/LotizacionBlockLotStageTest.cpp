#include "lots/lotizacion/LotizacionGeometry.h"
#include "lots/lotizacion/engine/LotizacionCurvedFront.h"
#include "lots/lotizacion/engine/LotizacionPassClosures.h"
#include "lots/lotizacion/engine/LotizacionPassGuards.h"
#include "lots/lotizacion/engine/LotizacionPaths.h"
#include "lots/lotizacion/engine/LotizacionRegeneratePass.h"
#include "lots/lotizacion/engine/LotizacionRoadBuffers.h"
#include "lots/lotizacion/engine/tests/LotizacionEngineFixtures.h"
#include "testing/QtPrinters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <stdexcept>

using namespace Velmo;
using namespace Velmo::lotengine;
using namespace Velmo::lotfixtures;

namespace
{

// A land of 96 × 50 m cut by a 10 m street along y = 25: the south block (0..20) and the
// north block (30..50) face it with their long sides.
LotizacionRoadAxis streetAxis()
{
    LotizacionRoadAxis a;
    a.id = "calle";
    a.name = "Calle 1";
    a.points = utm({{-10, 25, 0}, {106, 25, 0}});
    a.width = 10.0;
    a.active = true;
    a.fixed_start = a.fixed_end = true;
    return a;
}

LotizacionBlock lotBlock(const QString& id, const QList<Vec3>& ring)
{
    LotizacionBlock b = blockWith(id, ring);
    b.has_rule = true;
    b.rule = rule8x20();
    b.area = std::abs(lotizacionPolygonArea(ring));
    return b;
}

LotizacionBlock southBlock()
{
    return lotBlock("s", utmRect(0, 0, 96, 20));
}

LotizacionBlock northBlock()
{
    return lotBlock("n", utmRect(0, 30, 96, 50));
}

LotizacionSession twoBlockSession()
{
    LotizacionSession s;
    s.base_ring = utmRect(0, 0, 96, 50);
    s.road_axes = {streetAxis()};
    s.auto_layout.lot_rule = rule8x20();
    return s;
}

// One lot step as the pass runs it: path frame over the land, the previous result taken
// into the caches, the road polygons rebuilt, `blocks` as the block records of this
// pass; `adjust` may change the pass state before the stage runs.
void runLotStage(LotizacionSession& s, const QList<LotizacionBlock>& blocks,
                 const std::function<void(RegeneratePass&)>& adjust = {})
{
    const LotizacionEngineOptions options;
    const LocalPathFrame frame(s.base_ring);
    RegeneratePass pass(s, options);
    pass.previousBlocks = s.blocks;
    for (const LotizacionLotPreview& lot : s.lots)
        pass.lotCache[lot.block_id].append(lot);
    for (const LotizacionLotPreview& r : s.remainders)
        pass.remainderCache[r.block_id].append(r);
    for (const LotizacionLotPreview& lot : s.lots)
        if (!lot.aporte_id.isEmpty()) {
            pass.lotCache.remove(lot.block_id);
            pass.remainderCache.remove(lot.block_id);
        }
    s.lots.clear();
    s.remainders.clear();
    pass.landPath = pathFromRing(s.base_ring);
    rebuildRoadPolygons(s, options, pass.landPath, pass.roadUnion);
    pass.plainRoads = s.road_polygons;
    s.blocks = blocks;
    if (adjust)
        adjust(pass);
    makeBlockLots(pass);
}

QList<LotizacionLotPreview> lotsOf(const QList<LotizacionLotPreview>& lots, const QString& blockId)
{
    QList<LotizacionLotPreview> out;
    for (const LotizacionLotPreview& lot : lots)
        if (lot.block_id == blockId)
            out.append(lot);
    return out;
}

Vec3 at(double x, double y)
{
    return Vec3{kE + x, kN + y, 0};
}

bool ringInside(const QList<Vec3>& ring, double x0, double y0, double x1, double y1)
{
    for (const Vec3& p : ring)
        if (p.x < kE + x0 - 1e-6 || p.x > kE + x1 + 1e-6 || p.y < kN + y0 - 1e-6 ||
            p.y > kN + y1 + 1e-6)
            return false;
    return true;
}

} // namespace

TEST(LotizacionBlockLotStage, BlocksGetNumberedLotsFacingTheStreet)
{
    LotizacionSession s = twoBlockSession();
    LotizacionBlock north = northBlock();
    north.rule.start_number = 5;
    runLotStage(s, {southBlock(), north});

    for (const LotizacionBlock& block : s.blocks) {
        SCOPED_TRACE(block.id.toStdString());
        const QList<LotizacionLotPreview> lots = lotsOf(s.lots, block.id);
        ASSERT_EQ(lots.size(), 12);
        EXPECT_TRUE(numberedFrom(lots, block.id, block.id == "n" ? 5 : 1));
        EXPECT_TRUE(holdsBlockInvariants(block.ring, lots, nullptr, 0.0));
        for (const LotizacionLotPreview& lot : lots) {
            EXPECT_NEAR(lot.area, 160.0, 1e-6);
            EXPECT_EQ(lot.block_name, block.name);
        }
        EXPECT_FALSE(block.lot_cache_key.isEmpty());
        EXPECT_EQ(block.rule.mode, LotizacionLotMode::Auto);
    }
    // The automatic rule settles on the edge that faces the street.
    EXPECT_EQ(s.blocks[0].rule.selected_edge_index, 2);
    EXPECT_EQ(s.blocks[1].rule.selected_edge_index, 0);
    EXPECT_TRUE(s.remainders.isEmpty());
}

TEST(LotizacionBlockLotStage, UnchangedBlockTakesItsCachedLotsVerbatim)
{
    LotizacionSession s = twoBlockSession();
    runLotStage(s, {southBlock(), northBlock()});
    ASSERT_EQ(lotsOf(s.lots, "s").size(), 12);

    // Mark the previous lots of the south block so that only reuse can give them back:
    // no generator makes triangles named "x…".
    for (qsizetype k = 0; k < s.lots.size(); ++k) {
        LotizacionLotPreview& lot = s.lots[k];
        if (lot.block_id != "s")
            continue;
        lot.ring = {at(k, 1), at(k + 0.5, 1), at(k, 2)};
        lot.name = QString("x%1").arg(k);
    }
    LotizacionLotPreview oldRemnant = s.lots.first();
    oldRemnant.id = "s_rem_9";
    s.remainders.append(oldRemnant);
    const LotizacionSession firstPass = s;
    const QList<LotizacionLotPreview> marked = lotsOf(s.lots, "s");

    struct Case {
        const char* name;
        std::function<void(LotizacionBlock&)> edit;
        bool reused;
    };
    const QList<Case> cases{
        {"unchanged, new id", [](LotizacionBlock& b) { b.id = "s2"; }, true},
        {"ring moved by 5e-10 m", [](LotizacionBlock& b) { b.ring[1].x += 5e-10; }, true},
        {"ring moved by 1e-8 m", [](LotizacionBlock& b) { b.ring[1].x += 1e-8; }, false},
        {"front changed", [](LotizacionBlock& b) { b.rule.frente_ideal = 12.0; }, false},
        {"name changed", [](LotizacionBlock& b) { b.name = "Z"; }, false},
        {"use changed", [](LotizacionBlock& b) { b.uso = "Comercio"; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s = firstPass;
        LotizacionBlock south = southBlock();
        c.edit(south);
        runLotStage(s, {south, northBlock()});
        const QList<LotizacionLotPreview> lots = lotsOf(s.lots, south.id);
        ASSERT_FALSE(lots.isEmpty());
        if (c.reused) {
            ASSERT_EQ(lots.size(), marked.size());
            for (qsizetype k = 0; k < lots.size(); ++k) {
                EXPECT_EQ(lots[k].ring, marked[k].ring);
                EXPECT_EQ(lots[k].name, marked[k].name);
                EXPECT_EQ(lots[k].id, QString("%1_lot_%2").arg(south.id).arg(k + 1));
                EXPECT_EQ(lots[k].block_name, south.name);
            }
            ASSERT_EQ(s.remainders.size(), 1);
            EXPECT_EQ(s.remainders[0].id, QString("%1_rem_1").arg(south.id));
            EXPECT_EQ(s.remainders[0].block_id, south.id);
            EXPECT_EQ(s.blocks[0].lot_cache_key, firstPass.blocks[0].lot_cache_key);
        } else {
            EXPECT_TRUE(numberedFrom(lots, south.id, 1));
            EXPECT_TRUE(holdsBlockInvariants(s.blocks[0].ring, lots, nullptr, 0.0));
            for (const LotizacionLotPreview& lot : lots)
                EXPECT_GT(lot.area, 100.0) << "a cached triangle came back";
            EXPECT_TRUE(s.remainders.isEmpty());
        }
        // The untouched north block is always reused.
        EXPECT_EQ(lotsOf(s.lots, "n"), lotsOf(firstPass.lots, "n"));
    }

    // Without the previous lots in the cache the block is laid out anew.
    s = firstPass;
    runLotStage(s, {southBlock(), northBlock()},
                [](RegeneratePass& pass) { pass.lotCache.remove("s"); });
    for (const LotizacionLotPreview& lot : lotsOf(s.lots, "s"))
        EXPECT_NEAR(lot.area, 160.0, 1e-6);
}

TEST(LotizacionBlockLotStage, RemnantBlocksAndTheRuleGate)
{
    struct Case {
        const char* name;
        QString reason;
        LotizacionLotMode mode;
        int lots;
        QString warning; // of the one remnant; null: no remnant
    };
    const QList<Case> cases{
        {"narrow strip", "retazo_ancho", LotizacionLotMode::Auto, 0,
         "retazo angosto: no da para un lote"},
        {"small piece", "retazo_area", LotizacionLotMode::Auto, 0, "retazo menor que un lote"},
        {"below the minimum area", "area_minima", LotizacionLotMode::Auto, 0, QString()},
        {"minimum area, single lot", "area_minima", LotizacionLotMode::LoteUnico, 1, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LotizacionSession s = twoBlockSession();
        LotizacionBlock south = southBlock();
        south.lotizable = false;
        south.remnant = true;
        south.remnant_reason = c.reason;
        south.rule.mode = c.mode;
        south.uso = "Vivienda";
        south.servicio_equipamiento = "Residencial";
        // A remnant numbered after one already in the session.
        LotizacionBlock north = northBlock();
        north.lotizable = false;
        north.remnant_reason = "retazo_area";
        runLotStage(s, {north, south});
        const QList<LotizacionLotPreview> lots = lotsOf(s.lots, "s");
        EXPECT_EQ(lots.size(), c.lots);
        const QList<LotizacionLotPreview> remnants = lotsOf(s.remainders, "s");
        if (c.warning.isNull()) {
            EXPECT_TRUE(remnants.isEmpty());
            continue;
        }
        ASSERT_EQ(remnants.size(), 1);
        EXPECT_EQ(remnants[0].id, QString("s_rem_2"));
        EXPECT_EQ(remnants[0].name, QString("R"));
        EXPECT_EQ(remnants[0].quality_warning, c.warning);
        EXPECT_EQ(remnants[0].uso, QString("Vivienda"));
        EXPECT_EQ(remnants[0].servicio_equipamiento, QString("Residencial"));
        EXPECT_NEAR(remnants[0].area, 1920.0, 1e-6);
        EXPECT_TRUE(s.blocks[1].lot_cache_key.isEmpty());
    }
}

TEST(LotizacionBlockLotStage, RigidBlockLotsClippedToTheLand)
{
    LotizacionSession s = twoBlockSession();
    LotizacionRigidBlock rigid;
    rigid.name = "N";
    rigid.base_ring = utmRect(0, 30, 96, 50);
    rigid.pivot = at(48, 40);
    const auto lot = [](const QString& name, const QList<Vec3>& ring) {
        LotizacionLotPreview l;
        l.id = "old_" + name;
        l.name = name;
        l.uso = "Vivienda";
        l.ring = ring;
        l.area = std::abs(lotizacionPolygonArea(ring));
        l.perimeter = lotizacionPolygonPerimeter(ring);
        return l;
    };
    rigid.base_lots = {lot("7", utmRect(10, 30, 18, 49)),   // inside the land
                       lot("8", utmRect(-7, 30, 3, 50)),    // 3 of 10 m inside: dropped
                       lot("9", utmRect(90, 30, 100, 50))}; // 6 of 10 m inside: clipped
    s.rigid_blocks = {rigid};
    LotizacionBlock north = northBlock();
    north.rigid_block_index = 0;
    runLotStage(s, {southBlock(), north});

    const QList<LotizacionLotPreview> lots = lotsOf(s.lots, "n");
    ASSERT_EQ(lots.size(), 2);
    EXPECT_EQ(lots[0].id, QString("n_lot_1"));
    EXPECT_EQ(lots[0].name, QString("7"));
    EXPECT_EQ(lots[0].ring, utmRect(10, 30, 18, 49));
    EXPECT_EQ(lots[1].id, QString("n_lot_2"));
    EXPECT_EQ(lots[1].name, QString("9"));
    EXPECT_EQ(lots[1].uso, QString("Vivienda"));
    EXPECT_EQ(lots[1].block_name, QString("N"));
    EXPECT_NEAR(lots[1].area, 120.0, 1e-6);
    EXPECT_NEAR(lots[1].perimeter, 52.0, 1e-6);
    EXPECT_TRUE(ringInside(lots[1].ring, 90, 30, 96, 50));
    // Rigid blocks are no layout of this pass: no key, no remnants.
    EXPECT_TRUE(s.blocks[1].lot_cache_key.isEmpty());
    EXPECT_TRUE(lotsOf(s.remainders, "n").isEmpty());
    EXPECT_EQ(lotsOf(s.lots, "s").size(), 12);
}

TEST(LotizacionBlockLotStage, LotMergesAndNumberingStart)
{
    LotizacionSession s = twoBlockSession();
    runLotStage(s, {southBlock(), northBlock()});
    const QList<LotizacionLotPreview> plain = lotsOf(s.lots, "s");
    ASSERT_EQ(plain.size(), 12);

    // Two neighbouring lots of the south block, picked twice each, and a merge whose
    // points hit one lot only.
    const Vec3 a = interiorPointOfRing(plain[3].ring);
    const Vec3 b = interiorPointOfRing(plain[4].ring);
    const Vec3 lone = interiorPointOfRing(plain[8].ring);
    const Vec3 start = interiorPointOfRing(plain[6].ring);
    s = twoBlockSession();
    s.lot_merges = {{lone, lone}, {a, b, a}};
    s.numbering_starts = {start};
    LotizacionBlock south = southBlock();
    south.rule.start_number = 3;
    runLotStage(s, {south, northBlock()});

    const QList<LotizacionLotPreview> lots = lotsOf(s.lots, "s");
    ASSERT_EQ(lots.size(), 11);
    EXPECT_TRUE(numberedFrom(lots, "s", 3));
    EXPECT_TRUE(holdsBlockInvariants(south.ring, lots, nullptr, 0.0));
    EXPECT_TRUE(pointInRing(start, lots[0].ring)) << "numbering starts at the marked lot";
    int merged = 0;
    for (const LotizacionLotPreview& lot : lots) {
        if (lot.merge_group < 0) {
            EXPECT_NEAR(lot.area, 160.0, 1e-6);
            continue;
        }
        ++merged;
        EXPECT_EQ(lot.merge_group, 1);
        EXPECT_NEAR(lot.area, 320.0, 0.05);
        EXPECT_TRUE(pointInRing(a, lot.ring) && pointInRing(b, lot.ring));
        EXPECT_TRUE(lot.quality_warning.isEmpty());
    }
    EXPECT_EQ(merged, 1);
    // The north block holds no merge point: its lots are as before.
    EXPECT_EQ(lotsOf(s.lots, "n").size(), 12);
}

TEST(LotizacionBlockLotStage, DividedBlockUsesItsZonesAndIsNeverCached)
{
    LotizacionSession s = twoBlockSession();
    s.block_cuts = {{at(40, -5), at(40, 25)}};
    LotizacionBlockZone zone;
    zone.anchor = at(5, 5);
    zone.rule = rule8x20();
    zone.rule.frente_ideal = 10.0;
    zone.rule.area_ideal = 200.0;
    s.block_zones = {zone};
    runLotStage(s, {southBlock(), northBlock()});

    EXPECT_TRUE(s.blocks[0].lot_cache_key.isEmpty());
    EXPECT_FALSE(s.blocks[1].lot_cache_key.isEmpty());
    const QList<LotizacionLotPreview> lots = lotsOf(s.lots, "s");
    ASSERT_FALSE(lots.isEmpty());
    EXPECT_TRUE(numberedFrom(lots, "s", 1));
    EXPECT_TRUE(holdsBlockInvariants(s.blocks[0].ring, lots, &s.remainders, 0.05));
    int west = 0;
    int east = 0;
    for (const LotizacionLotPreview& lot : lots) {
        if (ringInside(lot.ring, 0, 0, 40, 20)) {
            ++west;
            EXPECT_NEAR(lot.area, 200.0, 1e-6); // the zone's 10 m front
        } else {
            EXPECT_TRUE(ringInside(lot.ring, 40, 0, 96, 20)) << "a lot crosses the cut";
            ++east;
            EXPECT_NEAR(lot.area, 160.0, 1e-6);
        }
    }
    EXPECT_EQ(west, 4);
    EXPECT_EQ(east, 7);
    // The zone's anchor moved to its piece's interior point, the piece's centroid.
    EXPECT_NEAR(s.block_zones[0].anchor.x, kE + 20, 1e-6);
    EXPECT_NEAR(s.block_zones[0].anchor.y, kN + 10, 1e-6);
}

TEST(LotizacionBlockLotStage, AportePiecesLeaveTheRestForLots)
{
    LotizacionSession s = twoBlockSession();
    LotizacionAporte rec;
    rec.id = "ap_rec";
    rec.nombre = "Parque";
    rec.tipo = LotizacionAporteTipo::Recreacion;
    LotizacionAporte edu;
    edu.id = "ap_edu";
    edu.tipo = LotizacionAporteTipo::Educacion;
    s.auto_layout.aportes.lista = {rec, edu};

    LotizacionBlock south = southBlock();
    south.rule.mode = LotizacionLotMode::DesdeBorde;
    south.rule.selected_edge_index = 2;
    south.servicio_equipamiento = "Residencial";
    south.unchamfered_ring = south.ring;
    south.aporte_pieces = {{0, utmRect(0, 0, 24, 20)},
                           {-1, utmRect(24, 0, 30, 20)},
                           {1, utmRect(72, 0, 96, 20)},
                           {7, utmRect(66, 0, 72, 20)}};
    south.ring_after_aportes = utmRect(24, 0, 72, 20);
    // The rest of the north block (130 m²) is below 0.9 of a layout lot (144 m²).
    LotizacionBlock north = northBlock();
    north.aporte_pieces = {{0, utmRect(0, 30, 89.5, 50)}};
    north.ring_after_aportes = utmRect(89.5, 30, 96, 50);
    runLotStage(s, {south, north});

    // The blocks are back as they were.
    EXPECT_EQ(s.blocks[0].ring, south.ring);
    EXPECT_EQ(s.blocks[0].unchamfered_ring, south.ring);
    EXPECT_DOUBLE_EQ(s.blocks[0].area, 1920.0);
    EXPECT_EQ(s.blocks[0].rule.selected_edge_index, 2);

    const QList<LotizacionLotPreview> lots = lotsOf(s.lots, "s");
    ASSERT_EQ(lots.size(), 8); // 6 lots on 48 m of front, then the two aporte lots
    for (qsizetype k = 0; k < 6; ++k) {
        EXPECT_TRUE(ringInside(lots[k].ring, 24, 0, 72, 20)) << k;
        EXPECT_TRUE(lots[k].aporte_id.isEmpty());
        EXPECT_EQ(lots[k].id, QString("s_lot_%1").arg(k + 1));
    }
    EXPECT_EQ(lots[6].id, QString("s_ap_1"));
    EXPECT_EQ(lots[6].name, QString("REC"));
    EXPECT_EQ(lots[6].uso, QString("Aporte: Parque"));
    EXPECT_EQ(lots[6].aporte_id, QString("ap_rec"));
    EXPECT_EQ(lots[6].servicio_equipamiento, QString("Residencial"));
    EXPECT_NEAR(lots[6].area, 480.0, 1e-6);
    EXPECT_EQ(lots[7].id, QString("s_ap_3"));
    EXPECT_EQ(lots[7].name, QString("EDU"));
    EXPECT_EQ(lots[7].aporte_id, QString("ap_edu"));

    const QList<LotizacionLotPreview> northLots = lotsOf(s.lots, "n");
    ASSERT_EQ(northLots.size(), 1);
    EXPECT_EQ(northLots[0].id, QString("n_ap_1"));
    EXPECT_EQ(s.blocks[1].ring, north.ring);
    EXPECT_TRUE(lotsOf(s.remainders, "n").isEmpty());
}

TEST(LotizacionBlockLotStage, UncoveredStripBecomesLotsOrOneRemanente)
{
    // A 60 m deep block facing the street on its north side: two rows of 20 m lots leave
    // a 96 × 20 m strip in the middle. With a street along its east end the strip is laid
    // out from there; without, it stays one remnant in place of the generator's own.
    for (const bool eastStreet : {false, true}) {
        SCOPED_TRACE(eastStreet ? "street on the east end" : "no street on the strip");
        LotizacionSession s = twoBlockSession();
        s.base_ring = utmRect(0, -40, 110, 50);
        if (eastStreet) {
            LotizacionRoadAxis east = streetAxis();
            east.id = "este";
            east.points = utm({{101, -50, 0}, {101, 60, 0}});
            s.road_axes.append(east);
        }
        LotizacionBlock south = lotBlock("s", utmRect(0, -40, 96, 20));
        south.servicio_equipamiento = "Residencial";
        runLotStage(s, {south, northBlock()});

        const QList<LotizacionLotPreview> lots = lotsOf(s.lots, "s");
        const QList<LotizacionLotPreview> remnants = lotsOf(s.remainders, "s");
        EXPECT_TRUE(numberedFrom(lots, "s", 1));
        EXPECT_TRUE(holdsBlockInvariants(south.ring, lots, &remnants, 0.05));
        ASSERT_FALSE(remnants.isEmpty());
        for (qsizetype k = 0; k < remnants.size(); ++k) {
            EXPECT_EQ(remnants[k].id, QString("s_rem_%1").arg(k + 1));
            EXPECT_EQ(remnants[k].name, QString("Remanente"));
            EXPECT_EQ(remnants[k].uso, QString("REMANENTE"));
            EXPECT_EQ(remnants[k].servicio_equipamiento, QString("Residencial"));
        }
        if (!eastStreet) {
            EXPECT_EQ(lots.size(), 24);
            ASSERT_EQ(remnants.size(), 1);
            EXPECT_NEAR(remnants[0].area, 1920.0, 1e-6);
            EXPECT_TRUE(ringInside(remnants[0].ring, 0, -20, 96, 0));
        } else {
            EXPECT_GT(lots.size(), 24);
            double remnantArea = 0.0;
            for (const LotizacionLotPreview& r : remnants)
                remnantArea += r.area;
            EXPECT_LT(remnantArea, 1920.0);
        }
    }
}

TEST(LotizacionBlockLotStage, OversizeLotsSplitOnAutomaticStreets)
{
    // Lots of 24 × 20 m against a target of 160 m²: with automatic streets each is cut
    // into street-facing pieces of the target area.
    for (const bool autoStreets : {false, true}) {
        SCOPED_TRACE(autoStreets ? "automatic streets" : "hand-drawn streets");
        LotizacionSession s = twoBlockSession();
        s.auto_layout.auto_streets = autoStreets;
        LotizacionBlock south = southBlock();
        south.rule.frente_ideal = 24.0;
        south.rule.area_ideal = 160.0;
        south.rule.frente_minimo = 6.0;
        south.rule.sizing_priority = LotizacionLotSizingPriority::FrenteFondo;
        runLotStage(s, {south, northBlock()});

        const QList<LotizacionLotPreview> lots = lotsOf(s.lots, "s");
        ASSERT_EQ(lots.size(), autoStreets ? 12 : 4);
        EXPECT_TRUE(numberedFrom(lots, "s", 1));
        EXPECT_TRUE(holdsBlockInvariants(south.ring, lots, nullptr, 0.0));
        for (const LotizacionLotPreview& lot : lots) {
            EXPECT_NEAR(lot.area, autoStreets ? 160.0 : 480.0, 1e-6);
            EXPECT_GE(streetFrontLength(lot.ring, s.road_polygons, s.base_ring, {}), 6.0 - 0.05);
        }
    }
}

TEST(LotizacionAporteSwap, PutsTheOutlineBackEvenOnAnException)
{
    LotizacionSession s;
    LotizacionAporte ap;
    ap.id = "a1";
    ap.tipo = LotizacionAporteTipo::OtrosFines;
    s.auto_layout.aportes.lista = {ap};
    LotizacionBlock block = lotBlock("b", utmRect(0, 0, 40, 20));
    block.unchamfered_ring = utmRect(-1, -1, 41, 21);
    block.rule.selected_edge_index = 3;
    block.aporte_pieces = {{0, utmRect(0, 0, 10, 20)}};
    const LotizacionBlock before = block;
    s.blocks = {block};

    try {
        AporteSwap guard(s, s.blocks[0]);
        LotizacionBlock& b = s.blocks[0];
        b.ring = utmRect(10, 0, 40, 20);
        b.unchamfered_ring.clear();
        b.area = 600.0;
        b.rule.selected_edge_index = 0;
        guard.markSwapped();
        throw std::runtime_error("lot generation failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(s.blocks[0], before);
    ASSERT_EQ(s.lots.size(), 1);
    EXPECT_EQ(s.lots[0].id, QString("b_ap_1"));
    EXPECT_EQ(s.lots[0].name, QString("OF"));
    EXPECT_EQ(s.lots[0].aporte_id, QString("a1"));
    EXPECT_EQ(s.lots[0].block_id, QString("b"));

    // Not swapped: the block stays as the pass left it; the aporte lots come anyway.
    s.lots.clear();
    {
        AporteSwap guard(s, s.blocks[0]);
        s.blocks[0].area = 1.0;
    }
    EXPECT_DOUBLE_EQ(s.blocks[0].area, 1.0);
    EXPECT_EQ(s.lots.size(), 1);

    // No pieces, no lots.
    s.lots.clear();
    s.blocks[0].aporte_pieces.clear();
    {
        AporteSwap guard(s, s.blocks[0]);
    }
    EXPECT_TRUE(s.lots.isEmpty());
}

TEST(LotizacionPassClosures, StreetFrontLengthAndPointOnStreet)
{
    const QList<Vec3> land = utmRect(0, 0, 96, 50);
    const LocalPathFrame frame(land);
    LotizacionRoadPreview road;
    road.id = "calle";
    road.polygon = utmRect(0, 20, 96, 30);
    const QList<LotizacionRoadPreview> roads{road};

    EXPECT_NEAR(streetFrontLength(utmRect(0, 0, 96, 20), roads, land, {}), 96.0, 1e-9);
    EXPECT_NEAR(streetFrontLength(utmRect(10, 0, 18, 20), roads, land, {}), 8.0, 1e-9);
    EXPECT_NEAR(streetFrontLength(utmRect(10, 0, 18, 10), roads, land, {}), 0.0, 1e-9);
    // A lot on the land's street edge (edge 0, y = 0) counts it too.
    EXPECT_NEAR(streetFrontLength(utmRect(10, 0, 18, 10), roads, land, {0}), 8.0, 1e-9);
    EXPECT_EQ(streetFrontLength({at(0, 0), at(1, 1)}, roads, land, {0}), 0.0);

    EXPECT_TRUE(pointOnStreet(at(50, 19), roads));
    EXPECT_TRUE(pointOnStreet(at(50, 31), roads)); // exactly 1 m: inclusive
    EXPECT_FALSE(pointOnStreet(at(50, 18.9), roads));
    EXPECT_FALSE(pointOnStreet(at(50, 25), {}));
    EXPECT_FALSE(pointOnStreet(at(50, 25), roads)) << "5 m from every edge";
}

TEST(LotizacionPassClosures, SplitLotByAreaCutsStreetFacingPieces)
{
    const QList<Vec3> land = utmRect(0, 0, 96, 50);
    const LocalPathFrame frame(land);
    LotizacionRoadPreview road;
    road.polygon = utmRect(0, 20, 96, 30);
    const QList<LotizacionRoadPreview> roads{road};
    const QList<int> fronts;
    const LotizacionLotRule rule = rule8x20();
    AreaSplitTargets t;
    t.targetArea = 160.0;
    t.minFront = 6.0;
    t.minArea = 96.0;
    t.rule = &rule;
    t.streetRoads = &roads;
    t.baseRing = &land;
    t.baseFrontEdges = &fronts;

    // 1.5 × the target with a street front: the lot itself.
    QList<QList<Vec3>> extras;
    const QList<Vec3> small = utmRect(0, 0, 12, 20);
    EXPECT_EQ(splitLotByArea(t, small, 0, &extras), QList<QList<Vec3>>{small});
    EXPECT_TRUE(extras.isEmpty());
    // The same without a street front: handed back.
    const QList<Vec3> inner = utmRect(0, 0, 20, 12);
    EXPECT_TRUE(splitLotByArea(t, inner, 0, &extras).isEmpty());
    EXPECT_EQ(extras, QList<QList<Vec3>>{inner});
    // Large, but too deep in the recursion: handed back uncut.
    extras.clear();
    const QList<Vec3> large = utmRect(0, 0, 40, 20);
    EXPECT_TRUE(splitLotByArea(t, large, 4, &extras).isEmpty());
    EXPECT_EQ(extras, QList<QList<Vec3>>{large});
    // Large on the street: wedge lots of the target area that keep the whole area.
    extras.clear();
    const QList<QList<Vec3>> pieces = splitLotByArea(t, large, 0, &extras);
    ASSERT_GE(pieces.size(), 4);
    double sum = 0.0;
    for (const QList<Vec3>& p : pieces) {
        sum += std::abs(lotizacionPolygonArea(p));
        EXPECT_GE(streetFrontLength(p, roads, land, fronts), 6.0 - 0.05);
    }
    for (const QList<Vec3>& e : extras)
        sum += std::abs(lotizacionPolygonArea(e));
    EXPECT_NEAR(sum, 800.0, 0.05);
}

TEST(LotizacionBlockLotStage, CurvedStreetFrontFansTheLots)
{
    // A quarter ring between radii 10 and 30 m whose outer arc faces a curved avenue.
    LotizacionSession s;
    s.base_ring = utmRect(-10, -10, 60, 60);
    s.auto_layout.lot_rule = rule8x20();
    LotizacionRoadAxis avenue = streetAxis();
    avenue.id = "curva";
    avenue.points.clear();
    for (int d = -20; d <= 110; d += 5) {
        const double t = d * M_PI / 180.0;
        avenue.points.append(at(35 * std::cos(t), 35 * std::sin(t)));
    }
    s.road_axes = {avenue};
    QList<Vec3> ring;
    for (int d = 0; d <= 90; d += 5)
        ring.append(at(30 * std::cos(d * M_PI / 180.0), 30 * std::sin(d * M_PI / 180.0)));
    for (int d = 90; d >= 0; d -= 15)
        ring.append(at(10 * std::cos(d * M_PI / 180.0), 10 * std::sin(d * M_PI / 180.0)));
    const LotizacionBlock block = lotBlock("c", ring);

    runLotStage(s, {block});
    const QList<LotizacionLotPreview> straight = s.lots;
    s.blocks.clear();
    s.lots.clear();
    runLotStage(s, {block}, [](RegeneratePass& pass) { pass.curvedRoads = pass.plainRoads; });
    const QList<LotizacionLotPreview> fanned = s.lots;

    QList<QList<Vec3>> fanRings;
    QList<QList<Vec3>> leftovers;
    {
        const LocalPathFrame frame(s.base_ring);
        ASSERT_TRUE(curvedFrontLots(s.blocks[0], s.blocks[0].rule, s.road_polygons, s.base_ring, {},
                                    &fanRings, &leftovers));
    }
    ASSERT_EQ(fanned.size(), fanRings.size());
    for (const LotizacionLotPreview& lot : fanned)
        EXPECT_TRUE(fanRings.contains(lot.ring)) << lot.id.toStdString();
    EXPECT_NE(fanned, straight);
    EXPECT_TRUE(numberedFrom(fanned, "c", 1));
    EXPECT_TRUE(holdsBlockInvariants(ring, fanned, &s.remainders, 0.05));
}
