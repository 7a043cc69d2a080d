#include "lots/lotizacion/LotizacionAutoLayout.h"

#include "testing/QtPrinters.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

#include <functional>

using namespace Velmo;

namespace
{

QJsonObject parse(const char* text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

} // namespace

TEST(LotizacionAutoLayout, NewRecordAndEmptyObject)
{
    const LotizacionAutoLayout fresh;
    EXPECT_EQ(fresh.road_width, 11.4);
    EXPECT_EQ(fresh.perimeter_road_width, 11.4);
    EXPECT_EQ(fresh.normativa, LotizacionNormativa::peruRne());
    EXPECT_EQ(fresh.aportes.plantilla, "tipo3");
    EXPECT_EQ(fresh.nombres_vias.prefijo, "Calle");

    const LotizacionAutoLayout read = LotizacionAutoLayout::fromJson(QJsonObject());
    EXPECT_EQ(read.road_width, 8.0);
    EXPECT_EQ(read.perimeter_road_width, 8.0);
    EXPECT_EQ(read.lots_per_row, 10);
    EXPECT_EQ(read.chamfer_size, 3.0);
    EXPECT_EQ(read.sidewalk_width, 1.2);
    EXPECT_TRUE(read.double_loaded);
    EXPECT_TRUE(read.fit_to_matrix);
    EXPECT_TRUE(read.auto_orientation);
    EXPECT_EQ(read.aportes.plantilla, "tipo3");
    EXPECT_EQ(read.lot_rule, LotizacionLotRule());
    EXPECT_EQ(read.normativa, LotizacionNormativa::fromJson(QJsonObject()));
    EXPECT_EQ(read.nombres_vias, LotizacionNombresVias::fromJson(QJsonObject()));
}

TEST(LotizacionAutoLayout, ReaderClamps)
{
    struct Row {
        const char* name;
        const char* json;
        std::function<void(const LotizacionAutoLayout&)> check;
    };
    const Row rows[] = {
        {"road_width_low", R"({"road_width": 0.2})",
         [](const LotizacionAutoLayout& l) { EXPECT_EQ(l.road_width, 0.5); }},
        {"road_width_high", R"({"road_width": 250})",
         [](const LotizacionAutoLayout& l) { EXPECT_EQ(l.road_width, 200.0); }},
        {"lots_per_row_low", R"({"lots_per_row": 0})",
         [](const LotizacionAutoLayout& l) { EXPECT_EQ(l.lots_per_row, 1); }},
        {"lots_per_row_high", R"({"lots_per_row": 500})",
         [](const LotizacionAutoLayout& l) { EXPECT_EQ(l.lots_per_row, 200); }},
        {"variant_low", R"({"aportes": {"variante": -3}})",
         [](const LotizacionAutoLayout& l) { EXPECT_EQ(l.aportes.variante, 0); }},
        {"variant_high", R"({"aportes": {"variante": 20000}})",
         [](const LotizacionAutoLayout& l) { EXPECT_EQ(l.aportes.variante, 10000); }},
        {"deduction_negative", R"({"aportes": {"descuento": -5}})",
         [](const LotizacionAutoLayout& l) { EXPECT_EQ(l.aportes.descuento, 0.0); }},
        {"template_not_text", R"({"aportes": {"plantilla": 4}})",
         [](const LotizacionAutoLayout& l) { EXPECT_TRUE(l.aportes.plantilla.isEmpty()); }},
        {"block_style_capital", R"({"block_style": "Adaptado"})",
         [](const LotizacionAutoLayout& l) { EXPECT_EQ(l.block_style, 0); }},
        {"block_style", R"({"block_style": "adaptado"})",
         [](const LotizacionAutoLayout& l) { EXPECT_EQ(l.block_style, 1); }},
        {"end_style_capitals", R"({"end_style": "FIN"})",
         [](const LotizacionAutoLayout& l) { EXPECT_EQ(l.end_style, 0); }},
        {"end_style", R"({"end_style": "fin"})",
         [](const LotizacionAutoLayout& l) { EXPECT_EQ(l.end_style, 4); }},
        {"axis_maps", R"({"axis_shifts": {"a": 0, "b": -2.5, "c": "x"},
                          "axis_widths": {"a": 0.3, "b": 300, "c": 9.6}})",
         [](const LotizacionAutoLayout& l) {
             EXPECT_EQ(l.axis_shifts, (QMap<QString, double>{{"b", -2.5}}));
             EXPECT_EQ(l.axis_widths, (QMap<QString, double>{{"b", 200.0}, {"c", 9.6}}));
         }},
        {"detached_keys", R"({"detached_keys": ["k1", "", "k1", "k2", 5]})",
         [](const LotizacionAutoLayout& l) {
             EXPECT_EQ(l.detached_keys, (QStringList{"k1", "k2"}));
         }},
        {"uses_without_x", R"({"usos_manzana": [{"y": 4, "uso": "Parque"}, 3]})",
         [](const LotizacionAutoLayout& l) {
             ASSERT_EQ(l.usos_manzana.size(), 2);
             EXPECT_EQ(l.usos_manzana[0].point, (Vec3{0, 4, 0}));
             EXPECT_EQ(l.usos_manzana[0].uso, "Parque");
             EXPECT_FALSE(l.usos_manzana[1].pieza_unica);
         }},
        {"chamfer_and_sidewalk", R"({"chamfer_size": 80, "sidewalk_width": 0})",
         [](const LotizacionAutoLayout& l) {
             EXPECT_EQ(l.chamfer_size, 50.0);
             EXPECT_EQ(l.sidewalk_width, 0.1);
         }},
        {"rule_present", R"({"lot_rule": {"frente_ideal": 12}})",
         [](const LotizacionAutoLayout& l) { EXPECT_EQ(l.lot_rule.frente_ideal, 12.0); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        row.check(LotizacionAutoLayout::fromJson(parse(row.json)));
    }
}

TEST(LotizacionAutoLayout, OptionalKeysAndRoundTrip)
{
    const QJsonObject d = LotizacionAutoLayout().toJson();
    for (const char* key : {"edge_to_edge_blocks", "block_by_area", "dividir_manzana", "aportes",
                            "rotated_cells", "usos_manzana"}) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(d.contains(key));
    }
    EXPECT_EQ(d.value("block_style").toString(), "uniforme");
    EXPECT_EQ(d.value("end_style").toString(), "automatico");

    LotizacionAutoLayout l;
    l.auto_streets = true;
    l.auto_orientation = false;
    l.orientation_deg = 33.5;
    l.road_width = 9.6;
    l.lots_per_row = 12;
    l.double_loaded = false;
    l.perimeter_road = true;
    l.perimeter_road_width = 15.6;
    l.fit_to_matrix = false;
    l.edge_to_edge_blocks = true;
    l.block_by_area = true;
    l.offset_long = -3;
    l.offset_trans = 4;
    l.drag_moves_blocks = true;
    l.dividir_manzana = true;
    l.block_style = 1;
    l.end_style = 3;
    l.rotated_cells = {{5, 6, 0}};
    l.usos_manzana = {{Vec3{1, 2, 0}, "Parque", true}};
    l.axis_shifts = {{"L1", 2.5}};
    l.axis_widths = {{"T2", 7.2}};
    l.detached_keys = {"L3"};
    l.grid_signature = "sig";
    l.chamfer_corners = true;
    l.chamfer_size = 4;
    l.chamfer_curved = true;
    l.sidewalks = true;
    l.sidewalk_width = 1.8;
    l.crosswalks = true;
    l.uniform_lots = true;
    l.lot_rule.frente_ideal = 7;
    l.lot_rule.area_ideal = 140;
    l.aportes.activos = true;
    l.aportes.plantilla = "tipo4";
    l.aportes.descuento = 120;
    l.aportes.variante = 2;
    l.aportes.lista = lotizacionAportesDePlantilla("tipo4", 90);
    l.normativa.nombre = "Mía";
    l.nombres_vias.modo = LotizacionNombresVias::Modo::Peru;
    l.resolved_orientation_deg = 12;
    EXPECT_EQ(LotizacionAutoLayout::fromJson(l.toJson()), l);

    // Run-time state is not written; the template settings survive without aportes.
    LotizacionAutoLayout runtime;
    runtime.area_computable = 5000;
    runtime.resolved_grid_key = "key";
    runtime.resolved_grid_valid = true;
    runtime.aportes.plantilla = "tipo2";
    const LotizacionAutoLayout back = LotizacionAutoLayout::fromJson(runtime.toJson());
    EXPECT_EQ(back.area_computable, 0.0);
    EXPECT_TRUE(back.resolved_grid_key.isNull());
    EXPECT_FALSE(back.resolved_grid_valid);
    EXPECT_EQ(back.aportes.plantilla, "tipo2");
}
