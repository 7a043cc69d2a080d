#include "LotizacionBlockPassFixture.h"
#include "testing/QtPrinters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

using namespace Velmo;
using namespace Velmo::lotengine;
using namespace Velmo::lotfixtures;

namespace
{

GeneratedBlockRing freeRing(const QList<Vec3>& ring,
                            const std::optional<LotizacionBlock>& seed = std::nullopt)
{
    return GeneratedBlockRing{ring, seed, -1};
}

LotizacionBlock ruled(const QString& id, const QList<Vec3>& ring, LotizacionLotMode mode)
{
    LotizacionBlock b = blockWith(id, ring);
    b.has_rule = true;
    b.rule = rule8x20();
    b.rule.mode = mode;
    return b;
}

Vec3 at(double x, double y)
{
    return Vec3{kE + x, kN + y, 0};
}

} // namespace

TEST(LotizacionBlockRecords, RemnantClassesBySizeAndWidth)
{
    struct Row {
        const char* name;
        QList<Vec3> ring;
        double areaMinima;  // of the layout's lot rule (8 × 20 m)
        bool divide;        // dividir_manzana
        bool seedRule4x10;  // a seed with a custom 4 × 10 m rule covers the ring
        const char* reason; // empty: lotizable
    };
    const Row rows[] = {
        {"wide_but_below_25_m2", utmRect(10, 10, 14, 15), 0, false, false, "area_minima"},
        {"narrower_than_3_m", utmRect(0, 0, 2.5, 1200), 0, false, false, "ancho_minimo"},
        // Smallest lot 0.5 · 8 · 20 = 80 m².
        {"below_one_lot", utmRect(10, 10, 17.9, 20), 0, false, false, "retazo_area"},
        // 4.5 m wide, eroded by min(max(0.25 · 20, 3), 5) / 2 = 2.5 m on each side.
        {"too_narrow_for_a_lot", utmRect(10, 10, 14.5, 110), 0, false, false, "retazo_ancho"},
        {"one_lot_fits", utmRect(10, 10, 18.5, 20), 0, false, false, ""},
        // Smallest lot 0.9 · 100 = 90 m² > 85 m².
        {"below_the_minimum_lot_area", utmRect(10, 10, 18.5, 20), 100, false, false, "retazo_area"},
        // The block's own rule (4 × 10 m: smallest lot 20 m²) governs.
        {"own_rule_governs", utmRect(10, 10, 17.9, 20), 0, false, true, ""},
        {"divide_mode_skips_the_lot_test", utmRect(10, 10, 17.9, 20), 0, true, false, ""},
        {"divide_mode_keeps_the_block_test", utmRect(10, 10, 14, 15), 0, true, false,
         "area_minima"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        BlockPass b(utmRect(0, 0, 200, 100));
        b.session.auto_layout.lot_rule = rule8x20();
        b.session.auto_layout.lot_rule.area_minima = r.areaMinima;
        b.session.auto_layout.dividir_manzana = r.divide;
        std::optional<LotizacionBlock> seed;
        if (r.seedRule4x10) {
            LotizacionBlock s = blockWith("s", utmRect(0, 0, 50, 50));
            s.has_rule = s.custom_rule = true;
            s.rule.frente_ideal = 4;
            s.rule.fondo_ideal = 10;
            seed = s;
        }
        b.pass.generatedRings = {freeRing(r.ring, seed)};
        makeBlockRecords(b.pass);
        ASSERT_EQ(b.session.blocks.size(), 1);
        const LotizacionBlock& block = b.session.blocks[0];
        const bool lotizable = QString(r.reason).isEmpty();
        EXPECT_EQ(block.lotizable, lotizable);
        EXPECT_EQ(block.remnant, !lotizable);
        EXPECT_EQ(block.remnant_reason, QString(r.reason));
        EXPECT_NEAR(block.area, absArea(r.ring), 1e-9);
    }
}

TEST(LotizacionBlockRecords, IdsNamesAndRigidRings)
{
    BlockPass b(utmRect(0, 0, 200, 100));
    b.session.rigid_blocks.resize(2);
    b.session.rigid_blocks[0].name = "A";
    b.session.rigid_blocks[1].name = "C";
    // A previous block with a rule over the whole land; its name "C" is a rigid block's.
    LotizacionBlock previous = ruled("old", utmRect(0, 0, 200, 100), LotizacionLotMode::Auto);
    previous.name = "C";
    b.pass.previousBlocks = {previous};
    b.pass.generatedRings = {freeRing(utmRect(0, 0, 60, 40)),
                             GeneratedBlockRing{utmRect(70, 0, 72, 5), std::nullopt, 1},
                             freeRing(utmRect(100, 0, 150, 40)), freeRing(utmRect(0, 50, 60, 90))};
    makeBlockRecords(b.pass);
    ASSERT_EQ(b.session.blocks.size(), 4);
    const QStringList names{"B", "C", "D", "E"};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        const LotizacionBlock& block = b.session.blocks[k];
        EXPECT_EQ(block.id, QString("block_%1").arg(k + 1));
        EXPECT_EQ(block.name, names[k]);
        EXPECT_EQ(block.has_rule, k != 1);
    }
    // The rigid ring: its block's name, lotizable whatever its size, nothing else.
    const LotizacionBlock& rigid = b.session.blocks[1];
    EXPECT_EQ(rigid.rigid_block_index, 1);
    EXPECT_TRUE(rigid.custom_name);
    EXPECT_TRUE(rigid.lotizable);
    EXPECT_FALSE(rigid.remnant);
    EXPECT_TRUE(rigid.remnant_reason.isEmpty());
    EXPECT_NEAR(rigid.area, 10, 1e-9);
    EXPECT_EQ(b.session.blocks[0].rigid_block_index, -1);
}

TEST(LotizacionBlockRecords, SeedThenPreviousBlockAsTemplate)
{
    LotizacionBlock seed = ruled("s", utmRect(0, 0, 100, 100), LotizacionLotMode::Auto);
    seed.name = "Norte";
    seed.uso = "COMERCIO";
    seed.custom_rule = true;
    seed.rule.frente_ideal = 10;

    // The seed alone.
    BlockPass b(utmRect(0, 0, 200, 100));
    b.pass.generatedRings = {freeRing(utmRect(10, 10, 60, 40), seed)};
    makeBlockRecords(b.pass);
    ASSERT_EQ(b.session.blocks.size(), 1);
    EXPECT_EQ(b.session.blocks[0].name, QString("Norte"));
    EXPECT_EQ(b.session.blocks[0].uso, QString("COMERCIO"));
    EXPECT_EQ(b.session.blocks[0].rule, seed.rule);

    // Two previous blocks contain the centroid: the first one is the template; its lack
    // of a rule replaces the seed's, and the rule then comes from the second one.
    LotizacionBlock first = blockWith("p1", utmRect(0, 0, 100, 100));
    first.name = "P1";
    first.uso = "VIVIENDA";
    LotizacionBlock second = ruled("p2", utmRect(0, 0, 80, 80), LotizacionLotMode::Auto);
    second.name = "P2";
    second.rule.frente_ideal = 12;
    b.pass.previousBlocks = {first, second};
    makeBlockRecords(b.pass);
    ASSERT_EQ(b.session.blocks.size(), 1);
    const LotizacionBlock& block = b.session.blocks[0];
    EXPECT_EQ(block.name, QString("P1"));
    EXPECT_EQ(block.uso, QString("VIVIENDA"));
    EXPECT_TRUE(block.has_rule);
    EXPECT_DOUBLE_EQ(block.rule.frente_ideal, 12);
    EXPECT_EQ(block.rule.uso, QString("VIVIENDA"));
}

TEST(LotizacionBlockRecords, UseOfTheLayoutDoesNotStickToTheNewBlock)
{
    struct Row {
        const char* name;
        bool customRule;
        bool hasRule;
    };
    for (const Row& r : {Row{"automatic_rule_dropped", false, false},
                         Row{"custom_rule_kept_as_auto", true, true}}) {
        SCOPED_TRACE(r.name);
        BlockPass b(utmRect(0, 0, 200, 100));
        LotizacionBlock claimed =
            ruled("old", utmRect(0, 0, 100, 100), LotizacionLotMode::LoteUnico);
        claimed.uso = "EDUCACION";
        claimed.rule.uso = "EDUCACION";
        claimed.custom_rule = r.customRule;
        claimed.uso_entry_index = 0;
        b.pass.previousBlocks = {claimed};
        b.pass.generatedRings = {freeRing(utmRect(10, 10, 60, 40))};
        makeBlockRecords(b.pass);
        ASSERT_EQ(b.session.blocks.size(), 1);
        const LotizacionBlock& block = b.session.blocks[0];
        EXPECT_TRUE(block.uso.isEmpty());
        EXPECT_TRUE(block.rule.uso.isEmpty());
        EXPECT_EQ(block.rule.mode, LotizacionLotMode::Auto);
        // A claimed block is no rule source either.
        EXPECT_EQ(block.has_rule, r.hasRule);
        EXPECT_EQ(block.uso_entry_index, -1);
    }
}

TEST(LotizacionBlockRecords, RuleInheritedFromANeighbour)
{
    // The ring's template has no rule; a guide-bound rule (nearer) is never inherited.
    LotizacionBlock plain = blockWith("p0", utmRect(0, 0, 70, 50));
    plain.uso = "VIVIENDA";
    plain.servicio_equipamiento = "Z";
    LotizacionBlock guided = ruled("p1", utmRect(70, 10, 100, 40), LotizacionLotMode::DesdeEje);
    LotizacionBlock edge = ruled("p2", utmRect(150, 10, 190, 40), LotizacionLotMode::DesdeBorde);
    edge.rule.frente_ideal = 0.05;
    edge.rule.fondo_ideal = std::nan("");
    edge.rule.area_ideal = 0;
    edge.rule.selected_edge_index = 2;
    edge.rule.angle_deg = 170;
    edge.rule.axis_points = {at(150, 10), at(190, 10)};
    edge.rule.clockwise = false;
    edge.rule.uso = "X";
    edge.rule.servicio_equipamiento = "Y";
    LotizacionBlock seed = ruled("s", utmRect(150, 60, 190, 90), LotizacionLotMode::LoteUnico);
    seed.rule.frente_ideal = 9;

    struct Row {
        const char* name;
        QList<LotizacionBlock> previous;
        QList<LotizacionBlock> seeds;
        bool hasRule;
        LotizacionLotMode mode;
        double frente, fondo, area, angle;
    };
    const Row rows[] = {
        {"from_a_previous_block",
         {plain, guided, edge},
         {},
         true,
         LotizacionLotMode::Auto,
         0.1,
         0.1,
         0.1,
         165},
        {"from_a_seed_block", {plain}, {seed}, true, LotizacionLotMode::LoteUnico, 9, 20, 160, 90},
        {"no_source", {plain, guided}, {}, false, LotizacionLotMode::Auto, 8, 20, 160, 90},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        BlockPass b(utmRect(0, 0, 200, 100));
        b.pass.previousBlocks = r.previous;
        b.session.seed_blocks = r.seeds;
        b.pass.generatedRings = {freeRing(utmRect(10, 10, 60, 40))};
        makeBlockRecords(b.pass);
        ASSERT_EQ(b.session.blocks.size(), 1);
        const LotizacionBlock& block = b.session.blocks[0];
        EXPECT_EQ(block.name, QString("P0"));
        EXPECT_EQ(block.has_rule, r.hasRule);
        EXPECT_EQ(block.rule.mode, r.mode);
        EXPECT_DOUBLE_EQ(block.rule.frente_ideal, r.frente);
        EXPECT_DOUBLE_EQ(block.rule.fondo_ideal, r.fondo);
        EXPECT_DOUBLE_EQ(block.rule.area_ideal, r.area);
        EXPECT_DOUBLE_EQ(block.rule.angle_deg, r.angle);
        if (!r.hasRule)
            continue;
        EXPECT_EQ(block.rule.selected_edge_index, -1);
        EXPECT_TRUE(block.rule.axis_points.isEmpty());
        EXPECT_TRUE(block.rule.clockwise);
        EXPECT_EQ(block.rule.uso, QString("VIVIENDA"));
        EXPECT_EQ(block.rule.servicio_equipamiento, QString("Z"));
    }
}

TEST(LotizacionBlockRecords, HandDrawnOutlineReplayedOrForgotten)
{
    const QList<Vec3> reference = utmRect(10, 10, 60, 40);
    // The user cut the north-east corner (10 × 10 m triangle) off the reference outline.
    const QList<Vec3> manual =
        utm({{10, 10, 0}, {60, 10, 0}, {60, 30, 0}, {50, 40, 0}, {10, 40, 0}});
    const QList<Vec3> generated = utmRect(10, 10, 62, 40);
    struct Row {
        const char* name;
        QList<Vec3> manual;
        QList<Vec3> reference;
        bool kept;
        double area;
        QList<Vec3> referenceAfter;
    };
    const Row rows[] = {
        // The corner is cut from the new, 2 m longer outline: 52 · 30 − 50.
        {"replayed_on_the_new_outline", manual, reference, true, 52 * 30 - 50, reference},
        // Without a reference the generated outline is the reference: the manual outline.
        {"reference_from_the_generated_ring", manual, {}, true, 50 * 30 - 50, generated},
        {"outline_of_two_points_forgotten",
         {at(10, 10), at(60, 10)},
         reference,
         false,
         52 * 30,
         {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        BlockPass b(utmRect(0, 0, 200, 100));
        LotizacionBlock previous = blockWith("p", reference);
        previous.has_manual_ring = true;
        previous.manual_ring = r.manual;
        previous.manual_reference_ring = r.reference;
        b.pass.previousBlocks = {previous};
        b.pass.generatedRings = {freeRing(generated)};
        makeBlockRecords(b.pass);
        ASSERT_EQ(b.session.blocks.size(), 1);
        const LotizacionBlock& block = b.session.blocks[0];
        EXPECT_EQ(block.has_manual_ring, r.kept);
        EXPECT_NEAR(block.area, r.area, 1e-3);
        EXPECT_NEAR(absArea(block.ring), r.area, 1e-3);
        EXPECT_EQ(block.manual_reference_ring, r.referenceAfter);
        if (!r.kept) {
            EXPECT_TRUE(block.manual_ring.isEmpty());
            EXPECT_EQ(block.ring, generated);
            EXPECT_TRUE(b.pass.manualRingPairs.isEmpty());
            continue;
        }
        EXPECT_EQ(block.manual_ring, lotizacionNormalizeRing(r.manual));
        ASSERT_EQ(b.pass.manualRingPairs.size(), 1);
        EXPECT_EQ(b.pass.manualRingPairs[0].first, generated);
        EXPECT_EQ(b.pass.manualRingPairs[0].second, block.ring);
    }
}

TEST(LotizacionBlockRecords, StreetFrontsOnListedLandEdges)
{
    BlockPass b(utmRect(0, 0, 200, 100));
    b.session.street_front_base_edge_indices = {0, 1}; // south and east land edges
    b.pass.generatedRings = {freeRing(utmRect(20, 0, 70, 30)), freeRing(utmRect(150, 50, 200, 100)),
                             freeRing(utmRect(20, 50, 70, 100))};
    makeBlockRecords(b.pass);
    ASSERT_EQ(b.session.blocks.size(), 3);
    EXPECT_EQ(b.session.blocks[0].street_front_edge_indices, QList<int>{0});
    EXPECT_EQ(b.session.blocks[1].street_front_edge_indices, QList<int>{1});
    EXPECT_TRUE(b.session.blocks[2].street_front_edge_indices.isEmpty());
}

TEST(LotizacionBlockRecords, BlockUsesClaimTheFirstFreeBlockAtTheirPoint)
{
    BlockPass b(utmRect(0, 0, 200, 100));
    b.session.auto_layout.lot_rule = rule8x20();
    LotizacionBlock single = ruled("s", utmRect(25, 5, 85, 45), LotizacionLotMode::LoteUnico);
    single.servicio_equipamiento = "SZ";
    b.pass.generatedRings = {freeRing(utmRect(10, 10, 17.9, 20)), // 79 m²: retazo_area
                             freeRing(utmRect(30, 10, 80, 40), single),
                             freeRing(utmRect(100, 10, 150, 40))};
    LotizacionUsoManzana park{at(14, 15), "Parque", true};
    LotizacionUsoManzana shops{at(50, 25), "Comercio", false};
    LotizacionUsoManzana nowhere{at(90, 25), "Nada", false};
    LotizacionUsoManzana again{at(55, 25), "Otro", false};
    b.session.auto_layout.usos_manzana = {park, shops, nowhere, again};
    makeBlockRecords(b.pass);
    ASSERT_EQ(b.session.blocks.size(), 3);

    // A single-piece use makes even a remnant one whole lot.
    const LotizacionBlock& parque = b.session.blocks[0];
    EXPECT_EQ(parque.uso_entry_index, 0);
    EXPECT_EQ(parque.uso, QString("Parque"));
    EXPECT_EQ(parque.rule.uso, QString("Parque"));
    EXPECT_TRUE(parque.has_rule);
    EXPECT_EQ(parque.rule.mode, LotizacionLotMode::LoteUnico);
    EXPECT_TRUE(parque.lotizable);
    EXPECT_FALSE(parque.remnant);
    EXPECT_TRUE(parque.remnant_reason.isEmpty());

    // Any other use undoes an inherited single-lot rule.
    const LotizacionBlock& comercio = b.session.blocks[1];
    EXPECT_EQ(comercio.uso_entry_index, 1);
    EXPECT_EQ(comercio.uso, QString("Comercio"));
    EXPECT_EQ(comercio.rule.uso, QString("Comercio"));
    EXPECT_EQ(comercio.rule.servicio_equipamiento, QString("SZ"));
    EXPECT_EQ(comercio.rule.mode, LotizacionLotMode::Auto);
    EXPECT_FALSE(comercio.has_rule);

    EXPECT_EQ(b.session.blocks[2].uso_entry_index, -1); // the later entries claim nothing
}
