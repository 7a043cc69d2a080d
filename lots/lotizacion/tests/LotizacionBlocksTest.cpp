#include "lots/lotizacion/LotizacionBlocks.h"

#include "testing/QtPrinters.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>
#include <functional>

using namespace Velmo;

namespace
{

QJsonObject parse(const char* text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

} // namespace

TEST(LotizacionLotRuleEnums, ReadersTrimLowerAndFallBack)
{
    struct ModeRow {
        const char* text;
        LotizacionLotMode mode;
    };
    for (const ModeRow& r :
         {ModeRow{"  Desde_Eje ", LotizacionLotMode::DesdeEje},
          ModeRow{"desde_borde", LotizacionLotMode::DesdeBorde},
          ModeRow{"LOTE_UNICO", LotizacionLotMode::LoteUnico},
          ModeRow{"auto", LotizacionLotMode::Auto}, ModeRow{"", LotizacionLotMode::Auto},
          ModeRow{"desde borde", LotizacionLotMode::Auto}}) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(lotizacionLotModeFromString(QString::fromUtf8(r.text)), r.mode);
    }
    struct PriorityRow {
        const char* text;
        LotizacionLotSizingPriority priority;
    };
    for (const PriorityRow& r :
         {PriorityRow{"FRENTE", LotizacionLotSizingPriority::SoloFrente},
          PriorityRow{"Area", LotizacionLotSizingPriority::SoloArea},
          PriorityRow{"frente_fondo", LotizacionLotSizingPriority::FrenteFondo},
          PriorityRow{"area_igual", LotizacionLotSizingPriority::AreaIgual},
          PriorityRow{"frente_area", LotizacionLotSizingPriority::FrenteArea},
          PriorityRow{"xyz", LotizacionLotSizingPriority::FrenteArea}}) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(lotizacionLotSizingPriorityFromString(QString::fromUtf8(r.text)), r.priority);
    }
    struct PolicyRow {
        const char* text;
        LotizacionRemainderPolicy policy;
    };
    for (const PolicyRow& r : {PolicyRow{"keep", LotizacionRemainderPolicy::Keep},
                               PolicyRow{"AS_LOT", LotizacionRemainderPolicy::AsLot},
                               PolicyRow{"", LotizacionRemainderPolicy::MergeToNearest},
                               PolicyRow{"merge", LotizacionRemainderPolicy::MergeToNearest}}) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(lotizacionRemainderPolicyFromString(QString::fromUtf8(r.text)), r.policy);
    }
    // Writers map values outside the enumerations to their fallback ids.
    EXPECT_EQ(lotizacionLotModeToString(static_cast<LotizacionLotMode>(9)), "auto");
    EXPECT_EQ(lotizacionRemainderPolicyToString(static_cast<LotizacionRemainderPolicy>(7)),
              "merge_to_nearest");
    EXPECT_EQ(lotizacionLotSizingPriorityToString(static_cast<LotizacionLotSizingPriority>(-1)),
              "frente_area");
    EXPECT_EQ(lotizacionLotSizingPriorityToString(LotizacionLotSizingPriority::SoloArea),
              "solo_area");
}

TEST(LotizacionLotRule, ReaderClampsAndDefaults)
{
    struct Row {
        const char* name;
        const char* json;
        std::function<void(const LotizacionLotRule&)> check;
    };
    const Row rows[] = {
        {"empty_object_is_default", "{}",
         [](const LotizacionLotRule& r) { EXPECT_EQ(r, LotizacionLotRule()); }},
        {"front_zero_reads_minimum", R"({"frente_ideal": 0})",
         [](const LotizacionLotRule& r) {
             EXPECT_EQ(r.frente_ideal, 0.1);
             // area_ideal defaults from the front and depth just read.
             EXPECT_DOUBLE_EQ(r.area_ideal, 0.1 * 20.0);
         }},
        {"front_as_text_reads_default", R"({"frente_ideal": "12"})",
         [](const LotizacionLotRule& r) { EXPECT_EQ(r.frente_ideal, 8.0); }},
        {"area_from_front_and_depth", R"({"frente_ideal": 10, "fondo_ideal": 25})",
         [](const LotizacionLotRule& r) { EXPECT_EQ(r.area_ideal, 250.0); }},
        {"angle_low", R"({"angle_deg": 5})",
         [](const LotizacionLotRule& r) { EXPECT_EQ(r.angle_deg, 15.0); }},
        {"angle_high", R"({"angle_deg": 170})",
         [](const LotizacionLotRule& r) { EXPECT_EQ(r.angle_deg, 165.0); }},
        {"rows_negative", R"({"filas": -3})",
         [](const LotizacionLotRule& r) { EXPECT_EQ(r.filas, -1); }},
        {"rows_high", R"({"filas": 7})", [](const LotizacionLotRule& r) { EXPECT_EQ(r.filas, 2); }},
        {"lot_count_high", R"({"lot_count": 900})",
         [](const LotizacionLotRule& r) { EXPECT_EQ(r.lot_count, 500); }},
        {"exact_count_negative", R"({"cantidad_exacta": -4})",
         [](const LotizacionLotRule& r) { EXPECT_EQ(r.cantidad_exacta, 0); }},
        {"anchor_number_and_text", R"({"anchor": [1, "x"]})",
         [](const LotizacionLotRule& r) { EXPECT_EQ(r.anchor, QPointF(1, 0)); }},
        {"anchor_single_number", R"({"anchor": [1]})",
         [](const LotizacionLotRule& r) { EXPECT_EQ(r.anchor, QPointF(0, 0)); }},
        {"start_number_below_one", R"({"start_number": -5})",
         [](const LotizacionLotRule& r) { EXPECT_EQ(r.start_number, 1); }},
        {"clockwise_always_true", R"({"clockwise": false})",
         [](const LotizacionLotRule& r) { EXPECT_TRUE(r.clockwise); }},
        {"proportions_keep_positive", R"({"proportions": [2, 0, -1, "x", 1.5]})",
         [](const LotizacionLotRule& r) {
             EXPECT_EQ(r.proportions, (QList<double>{2, 1.5}));
         }},
        {"minimums", R"({"frente_minimo": 20000, "area_minima": -3})",
         [](const LotizacionLotRule& r) {
             EXPECT_EQ(r.frente_minimo, 10000.0);
             EXPECT_EQ(r.area_minima, 0.0);
         }},
        {"axis_points_cleaned", R"({"axis_points": [[0, 0], [0, 5e-8], [10, 0]]})",
         [](const LotizacionLotRule& r) {
             EXPECT_EQ(r.axis_points, (QList<Vec3>{{0, 0, 0}, {10, 0, 0}}));
         }},
        {"selected_edge_any_int", R"({"selected_edge_index": 4000})",
         [](const LotizacionLotRule& r) { EXPECT_EQ(r.selected_edge_index, 4000); }},
        {"fractional_int_is_missing", R"({"selected_edge_index": 1.5, "lot_count": 2.5})",
         [](const LotizacionLotRule& r) {
             EXPECT_EQ(r.selected_edge_index, -1);
             EXPECT_EQ(r.lot_count, 0);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        row.check(LotizacionLotRule::fromJson(parse(row.json)));
    }
}

TEST(LotizacionLotRule, RoundTripAndOptionalKeys)
{
    LotizacionLotRule r;
    r.id = "r1";
    r.mode = LotizacionLotMode::DesdeEje;
    r.frente_ideal = 9.5;
    r.fondo_ideal = 18;
    r.area_ideal = 171;
    r.sizing_priority = LotizacionLotSizingPriority::AreaIgual;
    r.angle_deg = 75;
    r.selected_edge_index = 2;
    r.start_number = 4;
    r.clockwise = false;
    r.both_sides = false;
    r.remainder_policy = LotizacionRemainderPolicy::AsLot;
    r.anchor = QPointF(3.5, -2);
    r.axis_points = {{0, 0, 1}, {20, 5, 2}};
    r.uso = "Vivienda";
    r.servicio_equipamiento = "Ninguno";
    r.lot_count = 6;
    r.proportions = {2, 1, 1};
    r.frente_minimo = 6;
    r.area_minima = 90;
    r.cabeceras = true;
    r.igualar_filas = true;
    r.area_exacta = true;
    r.cantidad_exacta = 40;
    r.repartir_sobrante = true;
    r.sobrante_al_inicio = true;
    r.filas = -1;

    const QJsonObject o = r.toJson();
    EXPECT_EQ(o.value("filas").toInt(), -1);
    EXPECT_EQ(o.value("clockwise").toBool(), true);
    EXPECT_EQ(o.value("mode").toString(), "desde_eje");
    EXPECT_EQ(o.value("anchor").toArray(), (QJsonArray{3.5, -2}));
    LotizacionLotRule expected = r;
    expected.clockwise = true;
    EXPECT_EQ(LotizacionLotRule::fromJson(o), expected);

    // The default rule leaves out every key written only when set.
    const QJsonObject d = LotizacionLotRule().toJson();
    for (const char* key :
         {"lot_count", "proportions", "frente_minimo", "area_minima", "cabeceras", "igualar_filas",
          "area_exacta", "cantidad_exacta", "repartir_sobrante", "sobrante_al_inicio", "filas"}) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(d.contains(key));
    }
    EXPECT_EQ(d.size(), 16);
}

TEST(LotizacionBlockZone, AnchorAndFrontPoint)
{
    const LotizacionBlockZone shortAnchor =
        LotizacionBlockZone::fromJson(parse(R"({"anchor": [5]})"));
    EXPECT_TRUE(std::isnan(shortAnchor.anchor.x));
    EXPECT_TRUE(std::isnan(shortAnchor.anchor.y));
    EXPECT_EQ(shortAnchor.rule, LotizacionLotRule());

    const LotizacionBlockZone textAnchor =
        LotizacionBlockZone::fromJson(parse(R"({"anchor": ["a", 2], "front_point": [1, null]})"));
    EXPECT_TRUE(std::isnan(textAnchor.anchor.x));
    EXPECT_EQ(textAnchor.anchor.y, 2.0);
    EXPECT_FALSE(textAnchor.has_front_point);

    LotizacionBlockZone z;
    z.anchor = Vec3{10, 20, 0};
    z.rule.frente_ideal = 12;
    z.rule.area_ideal = 240;
    z.has_front_point = true;
    z.front_point = Vec3{11, 19, 0};
    const QJsonObject o = z.toJson();
    EXPECT_EQ(o.value("front_point").toArray(), (QJsonArray{11, 19}));
    EXPECT_EQ(LotizacionBlockZone::fromJson(o), z);
    EXPECT_FALSE(LotizacionBlockZone().toJson().contains("front_point"));
}

TEST(LotizacionBlock, ReaderRules)
{
    struct Row {
        const char* name;
        const char* json;
        std::function<void(const LotizacionBlock&)> check;
    };
    const char* ring4 = R"("ring": [[0,0],[10,0],[10,10],[0,10],[0,0]])";
    const auto withRing = [ring4](const char* rest) {
        return QByteArray("{") + ring4 + (rest[0] ? ", " : "") + rest + "}";
    };
    const QByteArray noCabeceras = withRing("");
    const QByteArray cabecerasFalse = withRing(R"("cabeceras": false)");
    const QByteArray manualTwo =
        withRing(R"("has_manual_ring": true, "manual_ring": [[0,0],[1,1]])");
    const QByteArray negativeArea = withRing(R"("area": -3)");
    const QByteArray edges = withRing(R"("street_front_edge_indices": [3, 1, 3, 9, -1])");
    const QByteArray guide3 =
        withRing(R"("lot_guide": [[0,0],[1,1],[2,2]], "lot_line_angle_deg": "x")");
    const Row rows[] = {
        {"ring_normalised_area_from_ring", noCabeceras.constData(),
         [](const LotizacionBlock& b) {
             EXPECT_EQ(b.ring.size(), 4);
             EXPECT_EQ(b.area, 100.0);
             EXPECT_EQ(b.cabeceras, -1);
             EXPECT_FALSE(b.toJson().contains("cabeceras"));
             EXPECT_TRUE(b.lotizable);
             EXPECT_TRUE(std::isnan(b.lot_line_angle_deg));
         }},
        {"cabeceras_false_kept", cabecerasFalse.constData(),
         [](const LotizacionBlock& b) {
             EXPECT_EQ(b.cabeceras, 0);
             EXPECT_EQ(b.toJson().value("cabeceras"), QJsonValue(false));
         }},
        {"manual_ring_too_short", manualTwo.constData(),
         [](const LotizacionBlock& b) { EXPECT_FALSE(b.has_manual_ring); }},
        {"negative_area_from_ring", negativeArea.constData(),
         [](const LotizacionBlock& b) { EXPECT_EQ(b.area, 100.0); }},
        {"edge_indices_normalised", edges.constData(),
         [](const LotizacionBlock& b) {
             EXPECT_EQ(b.street_front_edge_indices, (QList<int>{1, 3}));
         }},
        {"guide_of_three_dropped", guide3.constData(),
         [](const LotizacionBlock& b) {
             EXPECT_TRUE(b.lot_guide.isEmpty());
             EXPECT_TRUE(std::isnan(b.lot_line_angle_deg));
         }},
        {"rule_missing_is_default", "{}",
         [](const LotizacionBlock& b) { EXPECT_EQ(b.rule, LotizacionLotRule()); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        row.check(LotizacionBlock::fromJson(parse(row.json)));
    }
}

TEST(LotizacionBlock, RoundTripDropsWorkingValues)
{
    LotizacionBlock b;
    b.id = "blk1";
    b.name = "Manzana C";
    b.uso = "Residencial";
    b.servicio_equipamiento = "Ninguno";
    b.source_type = "polyline";
    b.source_id = "p7";
    b.ring = {{0, 0, 1}, {40, 0, 1}, {40, 30, 2}, {0, 30, 2}};
    b.manual_ring = {{0, 0, 0}, {38, 0, 0}, {38, 30, 0}, {0, 30, 0}};
    b.manual_reference_ring = b.ring;
    b.rule.frente_ideal = 10;
    b.rule.area_ideal = 200;
    b.has_rule = true;
    b.custom_rule = true;
    b.custom_name = true;
    b.lots_rotated = true;
    b.cabeceras = 1;
    b.lot_line_angle_deg = 30;
    b.lot_guide = {{0, 0, 0}, {10, 10, 0}};
    b.has_manual_ring = true;
    b.lotizable = false;
    b.remnant = true;
    b.remnant_reason = "sin frente";
    b.street_front_edge_indices = {0, 2};
    b.area = 1200;

    EXPECT_EQ(LotizacionBlock::fromJson(b.toJson()), b);

    LotizacionBlock working = b;
    working.rigid_block_index = 3;
    working.lot_cache_key = "k";
    working.street_edge_segments = {{Vec3{0, 0, 0}, Vec3{40, 0, 0}}};
    working.front_polyline = {{0, 0, 0}, {40, 0, 0}};
    working.road_frontages = {{2, {{0, 0, 0}}}};
    EXPECT_NE(working, b);
    EXPECT_EQ(LotizacionBlock::fromJson(working.toJson()), b);

    // The manual reference ring is written only with a manual ring in force.
    b.has_manual_ring = false;
    EXPECT_FALSE(b.toJson().contains("manual_reference_ring"));
    EXPECT_NEAR(b.centroid().x(), 20.0, 1e-12);
    EXPECT_NEAR(b.centroid().y(), 15.0, 1e-12);
}

TEST(LotizacionBlockNames, SeriesMigrationIdentifierDisplay)
{
    struct Series {
        int index;
        const char* name;
    };
    for (const Series& s : {Series{0, "A"}, Series{25, "Z"}, Series{26, "A1"}, Series{51, "A26"},
                            Series{701, "A676"}, Series{-5, "A"}}) {
        SCOPED_TRACE(s.index);
        EXPECT_EQ(lotizacionBlockSeriesName(s.index), QString::fromLatin1(s.name));
    }
    struct Pair {
        const char* in;
        const char* out;
    };
    for (const Pair& p : {Pair{"AA", "A1"}, Pair{"AB", "A2"}, Pair{"AZ", "A26"}, Pair{"BA", "A27"},
                          Pair{"ZZ", "A676"}, Pair{"aa", "aa"}, Pair{"A1", "A1"}, Pair{"B", "B"},
                          Pair{"Ab", "Ab"}, Pair{"AA1", "AA1"}, Pair{" AA", " AA"}}) {
        SCOPED_TRACE(p.in);
        EXPECT_EQ(lotizacionBlockSeriesMigratedName(QString::fromLatin1(p.in)),
                  QString::fromLatin1(p.out));
    }
    for (const Pair& p :
         {Pair{"Mz. B", "B"}, Pair{"MANZANA 12", "12"}, Pair{"Mz.B", "B"}, Pair{"Mzna  C", "C"},
          Pair{"mz. 7", "7"}, Pair{"MzB", "MzB"}, Pair{"Mz.", "Mz."}, Pair{"Manzana", "Manzana"},
          Pair{"Mza B", "Mza B"}, Pair{"  B  ", "B"}}) {
        SCOPED_TRACE(p.in);
        EXPECT_EQ(lotizacionBlockIdentifier(QString::fromLatin1(p.in)), QString::fromLatin1(p.out));
    }
    EXPECT_EQ(lotizacionBlockDisplayName("Manzana C", "Mz."), "Mz. C");
    EXPECT_EQ(lotizacionBlockDisplayName("B", "  "), "B");
    EXPECT_EQ(lotizacionBlockDisplayName("   ", "Mz."), "");
}

TEST(LotizacionProportions, TextForms)
{
    struct Row {
        const char* name;
        const char* text;
        QList<double> values;
    };
    const Row rows[] = {
        {"colons", "2:1:1", {2, 1, 1}},
        {"percent_and_slashes", "50% / 25% / 25%", {50, 25, 25}},
        {"comma_separates", "1,5:1", {1, 5, 1}},
        {"drops_non_positive_and_text", "0:-1:x:3", {3}},
        {"blanks_only", "   ", {}},
        {"decimal_point", "1.5; 2", {1.5, 2}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(lotizacionProportionsFromText(QString::fromLatin1(row.text)), row.values);
    }
    QStringList many;
    for (int i = 1; i <= 600; ++i)
        many << QString::number(i);
    const QList<double> first = lotizacionProportionsFromText(many.join(' '));
    ASSERT_EQ(first.size(), 500);
    EXPECT_EQ(first.last(), 500.0);

    EXPECT_EQ(lotizacionProportionsToText({2, 1.5, 1.0 / 3.0, 1234567}),
              "2:1.5:0.333333:1.23457e+06");
    EXPECT_EQ(lotizacionProportionsToText({}), "");
}
