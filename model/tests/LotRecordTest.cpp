#include "lots/LotAnnotationDocument.h"
#include "lots/LotAnnotationEditing.h"
#include "model/Project.h"
#include "model/document/DocumentSections.h"

#include "testing/Rings.h"
#include "testing/model/RecordPrinters.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QUuid>

#include <cmath>
#include <functional>
#include <limits>

using namespace Velmo;
using VelmoTest::vertexAt;

namespace
{

QJsonObject parse(const char* json)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(json), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << json;
    return doc.object();
}

} // namespace

TEST(LotRecord, EmptyRecordGivesADefaultLot)
{
    const Project p;
    const Lot lot = p.lotFromJson(QJsonObject());
    EXPECT_EQ(lot.uuid.size(), 36);
    EXPECT_TRUE(lot.is_visible);
    EXPECT_TRUE(lot.vertices.isEmpty());
    EXPECT_EQ(lot.layer, QStringLiteral("0"));
    EXPECT_EQ(lot.source_type, QStringLiteral("dxf"));
    EXPECT_TRUE(lot.display_name.isEmpty());
    EXPECT_NE(p.lotFromJson(QJsonObject()).uuid, lot.uuid);
}

TEST(LotRecord, MemberReadingRules)
{
    struct Row {
        const char* name;
        const char* json;
        std::function<void(const Lot&)> check;
    };
    const Project p;
    const Row rows[] = {
        {"empty_uuid_gets_a_new_one", R"({"uuid": ""})",
         [](const Lot& l) { EXPECT_EQ(l.uuid.size(), 36); }},
        {"nombre_is_the_display_name_fallback", R"({"nombre": "Lote 7"})",
         [](const Lot& l) { EXPECT_EQ(l.display_name, QStringLiteral("Lote 7")); }},
        {"empty_display_name_beats_nombre", R"({"display_name": "", "nombre": "Lote 7"})",
         [](const Lot& l) { EXPECT_TRUE(l.display_name.isEmpty()); }},
        {"legacy_layer_sin_capa", R"({"layer": "  sin capa  "})",
         [](const Lot& l) { EXPECT_EQ(l.layer, QStringLiteral("0")); }},
        {"layer_trimmed", R"({"nombre_capa": "  Manzana A "})",
         [](const Lot& l) { EXPECT_EQ(l.layer, QStringLiteral("Manzana A")); }},
        {"empty_source_type_kept", R"({"source_type": ""})",
         [](const Lot& l) { EXPECT_TRUE(l.source_type.isEmpty()); }},
        {"colour_out_of_range", R"({"color_rgb": [300, 0, 0]})",
         [](const Lot& l) {
             EXPECT_EQ(l.color_r, -1);
             EXPECT_EQ(l.color_g, -1);
             EXPECT_EQ(l.color_b, -1);
         }},
        {"colour_too_short", R"({"color_rgb": [10, 20]})",
         [](const Lot& l) { EXPECT_EQ(l.color_r, -1); }},
        {"colour_non_integer_component", R"({"color_rgb": [10.5, 20, 30]})",
         [](const Lot& l) {
             EXPECT_EQ(l.color_r, 0);
             EXPECT_EQ(l.color_g, 20);
             EXPECT_EQ(l.color_b, 30);
         }},
        {"thin_stroke_is_by_layer", R"({"stroke_width": 0.005})",
         [](const Lot& l) { EXPECT_EQ(l.stroke_width, 0.0); }},
        {"negative_linetype", R"({"linetype_override": -3, "linetype": "CENTER"})",
         [](const Lot& l) { EXPECT_EQ(l.linetype_override, -1); }},
        {"fractional_linetype", R"({"linetype_override": 2.5})",
         [](const Lot& l) { EXPECT_EQ(l.linetype_override, -1); }},
        {"legacy_linetype_name", R"({"linetype": "DASHED"})",
         [](const Lot& l) { EXPECT_EQ(l.linetype_override, 7); }},
        {"legacy_linetype_scale", R"({"linetype_scale": 2.5})",
         [](const Lot& l) { EXPECT_EQ(l.linetype_scale_override, 2.5); }},
        {"negative_linetype_scale", R"({"linetype_scale_override": -1})",
         [](const Lot& l) { EXPECT_EQ(l.linetype_scale_override, 0.0); }},
        {"solid_fill_null_switches_on", R"({"solid_fill": null})",
         [](const Lot& l) {
             EXPECT_TRUE(l.solid_fill);
             EXPECT_EQ(l.fillColor(), QColor(200, 200, 200, 255));
         }},
        {"solid_fill_out_of_range", R"({"solid_fill": {"r": 10, "g": 20, "b": 30, "a": 256}})",
         [](const Lot& l) {
             EXPECT_TRUE(l.solid_fill);
             EXPECT_EQ(l.fillColor(), QColor(0, 0, 0, 0));
         }},
        {"hatch_paths_dropped", R"({"fill_hatch_pattern": {"pattern": "ANSI31", "paths": [1, 2]}})",
         [](const Lot& l) {
             EXPECT_EQ(l.fill_hatch_pattern, (QJsonObject{{"pattern", "ANSI31"}}));
         }},
        {"vertex_pos_too_short", R"({"vertices": [{"pos": [1]}]})",
         [](const Lot& l) {
             ASSERT_EQ(l.vertices.size(), 1);
             EXPECT_EQ(l.vertices[0].pos, (Vec3{0, 0, 0}));
         }},
        {"vertex_pos_two_numbers", R"({"vertices": [{"pos": [1, 2]}]})",
         [](const Lot& l) {
             EXPECT_EQ(l.vertices.value(0).pos, (Vec3{1, 2, 0}));
         }},
        {"vertex_numeric_names", R"({"vertices": [{"id": 7}, {"id": 7.25}, {"id": true}]})",
         [](const Lot& l) {
             ASSERT_EQ(l.vertices.size(), 3);
             EXPECT_EQ(l.vertices[0].id, QStringLiteral("7"));
             EXPECT_EQ(l.vertices[1].id, QStringLiteral("7.25"));
             EXPECT_TRUE(l.vertices[2].id.isEmpty());
         }},
        {"vertex_not_an_object", R"({"vertices": [3, {"pos": [5, 6, 7]}]})",
         [](const Lot& l) {
             ASSERT_EQ(l.vertices.size(), 2);
             EXPECT_EQ(l.vertices[0].pos, (Vec3{0, 0, 0}));
             EXPECT_EQ(l.vertices[1].pos, (Vec3{5, 6, 7}));
         }},
        {"vertex_bad_qa_id_is_null", R"({"vertices": [{"qa_vertex_id": "nope"}]})",
         [](const Lot& l) { EXPECT_TRUE(l.vertices.value(0).qa_vertex_id.isNull()); }},
        {"vertex_pre_conversion",
         R"({"vertices": [{"pos": [1, 2], "pos_pre_conversion": [3, 4, 5]}]})",
         [](const Lot& l) {
             EXPECT_TRUE(l.vertices.value(0).has_pos_pre_conversion);
             EXPECT_EQ(l.vertices.value(0).pos_pre_conversion, (Vec3{3, 4, 5}));
         }},
        {"cached_metrics_ignored",
         R"({"vertices": [{"pos": [0,0]}, {"pos": [2,0]}, {"pos": [2,2]}, {"pos": [0,2]}],
                                        "metricas": {"area": 999, "perimetro": 1}, "is_ccw": false})",
         [](const Lot& l) {
             EXPECT_TRUE(l.metricsDirty);
             l.ensureMetrics();
             EXPECT_DOUBLE_EQ(l.area, 4.0);
             EXPECT_DOUBLE_EQ(l.perimetro, 8.0);
             EXPECT_TRUE(l.is_ccw);
         }},
        {"datum_trimmed", R"({"datum_pre_conversion": "  PSAD 56 "})",
         [](const Lot& l) { EXPECT_EQ(l.datum_pre_conversion, QStringLiteral("PSAD 56")); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        row.check(p.lotFromJson(parse(row.json)));
    }
}

TEST(LotRecord, WriterOmitsDefaultsAndThresholds)
{
    const Project p;
    Lot lot;
    lot.stroke_width = 0.005;
    lot.vertices = {vertexAt(0, 0, 0, 1e-12), vertexAt(1, 0), vertexAt(1, 1)};
    const QJsonObject o = p.lotToJson(lot);
    for (const char* key : {"labels_hidden", "color_rgb", "stroke_width", "linetype_override",
                            "linetype_scale_override", "_sent_to_background", "fill_hatch_pattern",
                            "solid_fill", "datum_pre_conversion"}) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(o.contains(QLatin1String(key)));
    }
    const QJsonObject v0 = o.value("vertices").toArray().at(0).toObject();
    EXPECT_FALSE(v0.contains("bulge"));
    EXPECT_FALSE(v0.contains("qa_vertex_id"));
    EXPECT_FALSE(v0.contains("pos_pre_conversion"));
    // A bulge below the threshold is still read as it was stored.
    const Lot back = p.lotFromJson(parse(R"({"vertices": [{"pos": [0, 0], "bulge": 1e-12}]})"));
    EXPECT_EQ(back.vertices.value(0).bulge, 1e-12);
    // The writer brings stale metrics up to date: right triangle of legs 1 and 1.
    EXPECT_DOUBLE_EQ(o.value("metricas").toObject().value("area").toDouble(), 0.5);
    EXPECT_DOUBLE_EQ(o.value("metricas").toObject().value("perimetro").toDouble(),
                     2.0 + std::sqrt(2.0));
    EXPECT_TRUE(o.value("is_ccw").toBool());
    EXPECT_FALSE(lot.metricsDirty);
}

TEST(LotRecord, FullLotRoundTrips)
{
    const Project p;
    Lot lot;
    lot.display_name = QStringLiteral("Lote 12 – Mz. Ñ");
    lot.layer = QStringLiteral("Lotes");
    lot.id_lote = QStringLiteral("12");
    lot.handle = QStringLiteral("2A7");
    lot.source_type = QStringLiteral("manual");
    lot.archived = true;
    lot.es_servidumbre = true;
    lot.es_calle = true;
    lot.labels_hidden = true;
    lot.is_visible = false;
    lot.sent_to_background = true;
    lot.setColorOverride(QColor(12, 34, 56));
    lot.stroke_width = 0.35;
    lot.linetype_override = 3;
    lot.linetype_scale_override = 2.0;
    lot.fill_hatch_pattern = QJsonObject{{"pattern", "ANSI31"}, {"scale", 2}};
    lot.solid_fill = true;
    lot.setFillColor(QColor(10, 20, 30, 40));
    lot.datum_pre_conversion = QStringLiteral("PSAD 56");
    lot.vertices = {vertexAt(500000.125, 8650000.5, 101.25, 0.0, "P1"),
                    vertexAt(500030.0, 8650000.5, 99.0, 0.414213562373095, "P2"),
                    vertexAt(500030.0, 8650020.0, 98.5, -0.25, "P3"),
                    vertexAt(500000.125, 8650020.0, 100.0, 0.0, "P4")};
    lot.vertices[1].has_pos_pre_conversion = true;
    lot.vertices[1].pos_pre_conversion = {500221.5, 8650367.25, 99.0};

    const QJsonObject record = p.lotToJson(lot);
    const Lot back = p.lotFromJson(record);
    EXPECT_EQ(back.uuid, lot.uuid);
    EXPECT_EQ(back.display_name, lot.display_name);
    EXPECT_EQ(back.layer, lot.layer);
    EXPECT_EQ(back.id_lote, lot.id_lote);
    EXPECT_EQ(back.handle, lot.handle);
    EXPECT_EQ(back.source_type, lot.source_type);
    EXPECT_EQ(back.is_visible, false);
    EXPECT_TRUE(back.archived && back.es_servidumbre && back.es_calle && back.labels_hidden);
    EXPECT_TRUE(back.sent_to_background);
    EXPECT_EQ(back.colorOverride(), QColor(12, 34, 56));
    EXPECT_EQ(back.stroke_width, 0.35);
    EXPECT_EQ(back.linetype_override, 3);
    EXPECT_EQ(back.linetype_scale_override, 2.0);
    EXPECT_EQ(back.fill_hatch_pattern, lot.fill_hatch_pattern);
    EXPECT_TRUE(back.solid_fill);
    EXPECT_EQ(back.fillColor(), QColor(10, 20, 30, 40));
    EXPECT_EQ(back.datum_pre_conversion, lot.datum_pre_conversion);
    // Without annotation edits the lot keeps no vertex QA ids: a reader gives fresh ones.
    EXPECT_EQ(VelmoTest::withoutQaIds(back.vertices), VelmoTest::withoutQaIds(lot.vertices));
    // Writing the lot read back gives the same record.
    EXPECT_EQ(p.lotToJson(back), record);
}

// ---- registry data, boundaries, roles and matrix-layer tracking

namespace
{

using LotCheck = std::function<void(const Lot&)>;

struct ReadRow {
    const char* name;
    const char* json;
    LotCheck check;
};

void runReadRows(const ReadRow* begin, const ReadRow* end)
{
    const Project p;
    for (const ReadRow* row = begin; row != end; ++row) {
        SCOPED_TRACE(row->name);
        row->check(p.lotFromJson(parse(row->json)));
    }
}

} // namespace

TEST(LotRecord, ReportDataReadingRules)
{
    const ReadRow rows[] = {
        {"fields_standing_in_the_lot_object", R"({"propietario": "Juana Quispe", "manzana": "B"})",
         [](const Lot& l) {
             EXPECT_EQ(l.report_data.propietario, QStringLiteral("Juana Quispe"));
             EXPECT_EQ(l.report_data.manzana, QStringLiteral("B"));
             EXPECT_TRUE(l.report_data.calle.isEmpty());
         }},
        {"no_report_anywhere_is_sin_manzana", R"({})",
         [](const Lot& l) {
             EXPECT_EQ(l.report_data.manzana, QStringLiteral("S/M"));
             EXPECT_TRUE(l.report_data.propietario.isEmpty());
             EXPECT_TRUE(l.report_data.uc_ref.isEmpty());
             EXPECT_EQ(l.report_data.estado_comercial, 0);
         }},
        {"report_object_beats_the_lot_object",
         R"({"report_data": {"propietario": "A"}, "propietario": "B", "uc": "UC-7"})",
         [](const Lot& l) {
             EXPECT_EQ(l.report_data.propietario, QStringLiteral("A"));
             EXPECT_EQ(l.report_data.uc, QStringLiteral("UC-7"));
         }},
        // A key present in the report object is not looked up elsewhere, even when its
        // value is unusable.
        {"report_value_of_wrong_type_takes_default",
         R"({"report_data": {"manzana": 5, "uso": null}, "manzana": "C", "uso": "Vivienda"})",
         [](const Lot& l) {
             EXPECT_EQ(l.report_data.manzana, QStringLiteral("S/M"));
             EXPECT_TRUE(l.report_data.uso.isEmpty());
         }},
        {"report_not_an_object", R"({"report_data": [1], "calle": "Jr. Lima"})",
         [](const Lot& l) { EXPECT_EQ(l.report_data.calle, QStringLiteral("Jr. Lima")); }},
        {"plan_code_trimmed", R"({"report_data": {"codigo_plano": "  PL-01 "}})",
         [](const Lot& l) { EXPECT_EQ(l.report_data.codigo_plano, QStringLiteral("PL-01")); }},
        {"service_at_the_top_level", R"({"servicio_equipamiento": "Parque"})",
         [](const Lot& l) {
             EXPECT_EQ(l.report_data.servicio_equipamiento, QStringLiteral("Parque"));
         }},
        {"front_direction_default", R"({"frente_hacia": 3})",
         [](const Lot& l) { EXPECT_EQ(l.frente_hacia, QStringLiteral("Norte")); }},
        {"front_direction_read", R"({"frente_hacia": "Este"})",
         [](const Lot& l) { EXPECT_EQ(l.frente_hacia, QStringLiteral("Este")); }},
    };
    runReadRows(std::begin(rows), std::end(rows));
}

TEST(LotRecord, CommercialStatusIsClampedAndReadFromTheReportOnly)
{
    struct Row {
        const char* name;
        const char* json;
        int status;
    };
    const Row rows[] = {
        {"above_range", R"({"report_data": {"estado_comercial": 7}})", 3},
        {"below_range", R"({"report_data": {"estado_comercial": -2}})", 0},
        {"fractional", R"({"report_data": {"estado_comercial": 2.5}})", 0},
        {"text", R"({"report_data": {"estado_comercial": "2"}})", 0},
        {"reserved", R"({"report_data": {"estado_comercial": 2}})", 2},
        {"top_level_is_ignored", R"({"estado_comercial": 2})", 0},
    };
    const Project p;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(p.lotFromJson(parse(row.json)).report_data.estado_comercial, row.status);
    }
}

TEST(LotRecord, BoundaryAndNeighbourReadingRules)
{
    const ReadRow rows[] = {
        {"zero_length_and_count", R"({"linderos": {"NORTE": {"colindante": "Calle 1",
                                      "distancia": 0, "tramos": 0}}})",
         [](const Lot& l) {
             ASSERT_TRUE(l.linderos.contains(QStringLiteral("NORTE")));
             const LinderoInfo side = l.linderos.value(QStringLiteral("NORTE"));
             EXPECT_EQ(side.colindante, QStringLiteral("Calle 1"));
             EXPECT_EQ(side.distancia, 0.0);
             EXPECT_EQ(side.tramos, 0);
         }},
        {"sub_segments_need_both_ends",
         R"({"linderos": {"ESTE": {"start_id": 3, "end_id": 4.5, "subtramos": [
               {"start_id": 3, "end_id": 4}, {"start_id": "A", "end_id": ""}, {"start_id": "B"},
               7, {"start_id": "C", "end_id": "D", "colindante": "Lote 8", "distancia": 2.5}]}}})",
         [](const Lot& l) {
             const LinderoInfo side = l.linderos.value(QStringLiteral("ESTE"));
             EXPECT_EQ(side.start_id, QStringLiteral("3"));
             EXPECT_EQ(side.end_id, QStringLiteral("4.5"));
             ASSERT_EQ(side.subtramos.size(), 2);
             EXPECT_EQ(side.subtramos[0], (SubtramoInfo{"3", "4", "", 0.0}));
             EXPECT_EQ(side.subtramos[1], (SubtramoInfo{"C", "D", "Lote 8", 2.5}));
         }},
        {"side_not_an_object", R"({"linderos": {"SUR": 5}})",
         [](const Lot& l) {
             ASSERT_EQ(l.linderos.size(), 1);
             EXPECT_EQ(l.linderos.value(QStringLiteral("SUR")), LinderoInfo());
         }},
        {"boundaries_not_an_object", R"({"linderos": [1, 2]})",
         [](const Lot& l) { EXPECT_TRUE(l.linderos.isEmpty()); }},
        {"lock_time_truncated",
         R"({"linderos": {"A": {"colindante_locked": true, "colindante_locked_ts": 1714060800123.9},
                          "B": {"colindante_locked_ts": -5.7}, "C": {"colindante_locked_ts": "12"}}})",
         [](const Lot& l) {
             EXPECT_TRUE(l.linderos.value(QStringLiteral("A")).colindante_locked);
             EXPECT_EQ(l.linderos.value(QStringLiteral("A")).colindante_locked_ts,
                       Q_INT64_C(1714060800123));
             EXPECT_EQ(l.linderos.value(QStringLiteral("B")).colindante_locked_ts, -5);
             EXPECT_EQ(l.linderos.value(QStringLiteral("C")).colindante_locked_ts, 0);
         }},
        {"neighbours_per_segment",
         R"({"colindantes_por_tramo": {"P1-P2": ["Lote 3", 4], "P2-P3": "x"}})",
         [](const Lot& l) {
             EXPECT_EQ(l.colindantes_por_tramo.value(QStringLiteral("P1-P2")),
                       (QStringList{"Lote 3", ""}));
             ASSERT_TRUE(l.colindantes_por_tramo.contains(QStringLiteral("P2-P3")));
             EXPECT_TRUE(l.colindantes_por_tramo.value(QStringLiteral("P2-P3")).isEmpty());
         }},
        {"gis_lists_of_unequal_length",
         R"({"gis_attr_names": ["a", "b"], "gis_attr_values": ["1", "2", "3"]})",
         [](const Lot& l) {
             EXPECT_TRUE(l.gis_attr_names.isEmpty());
             EXPECT_TRUE(l.gis_attr_values.isEmpty());
         }},
        {"gis_non_string_elements",
         R"({"gis_attr_names": ["zona", 5], "gis_attr_values": ["ZR-2", true]})",
         [](const Lot& l) {
             EXPECT_EQ(l.gis_attr_names, (QStringList{"zona", ""}));
             EXPECT_EQ(l.gis_attr_values, (QStringList{"ZR-2", ""}));
         }},
        {"gis_values_missing", R"({"gis_attr_names": ["zona"]})",
         [](const Lot& l) {
             EXPECT_TRUE(l.gis_attr_names.isEmpty());
             EXPECT_TRUE(l.gis_attr_values.isEmpty());
         }},
        {"gis_values_without_names", R"({"gis_attr_values": ["ZR-2"]})",
         [](const Lot& l) { EXPECT_TRUE(l.gis_attr_values.isEmpty()); }},
    };
    runReadRows(std::begin(rows), std::end(rows));
}

TEST(LotRecord, RoleReadingRules)
{
    struct Row {
        const char* name;
        const char* json;
        int subdivision;
        int affectation;
    };
    const Row rows[] = {
        {"name_in_mixed_case_beats_the_number",
         "{\"rol_afectacion\": \"  \\u00c1rea Remanente \", \"affectation_role\": 1}", 0, 3},
        {"number_with_empty_names",
         R"({"affectation_role": 2, "affectation_role_name": "", "rol_afectacion": ""})", 0, 2},
        {"number_out_of_range", R"({"affectation_role": 5})", 0, 0},
        {"fractional_number", R"({"affectation_role": 2.5})", 0, 0},
        {"second_name_beats_the_number",
         R"({"affectation_role_name": "area afectada", "affectation_role": 1})", 0, 2},
        {"legacy_name_matriz_original", R"({"rol_afectacion": "Matriz Original"})", 0, 1},
        {"name_in_the_number_key", R"({"affectation_role": "matriz_afectada"})", 0, 1},
        {"number_in_the_legacy_key", R"({"rol_afectacion": 2})", 0, 2},
        {"numeric_text_names_a_role", R"({"rol_afectacion": " 3 "})", 0, 3},
        {"unknown_names", R"({"rol_afectacion": "otra", "affectation_role_name": "x"})", 0, 0},
        {"subdivision_role_not_clamped", R"({"subdivision_role": 7})", 7, 0},
        {"subdivision_role_fractional", R"({"subdivision_role": 1.5})", 0, 0},
        {"subdivision_role_as_text", R"({"subdivision_role": "1"})", 0, 0},
    };
    const Project p;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Lot lot = p.lotFromJson(parse(row.json));
        EXPECT_EQ(lot.subdivision_role, row.subdivision);
        EXPECT_EQ(lot.affectation_role, row.affectation);
    }
}

TEST(LotRecord, MatrixLayerTrackingReadingRules)
{
    const ReadRow rows[] = {
        {"only_the_visibility_map",
         R"({"nombre_capa": "Lotes", "matrix_semantic_visibility_before":
               {" VERTEX_LABELS ": false, "labels": true, "area_labels": "no"}})",
         [](const Lot& l) {
             EXPECT_TRUE(l.hasMatrixLayerTracking());
             EXPECT_EQ(l.matrix_original_layer, QStringLiteral("Lotes"));
             EXPECT_EQ(l.matrix_managed_layer, QStringLiteral("Lotes"));
             EXPECT_FALSE(l.matrix_layer_auto_created);
             const QMap<QString, bool> expected{{"vertex_labels", false}, {"area_labels", true}};
             EXPECT_EQ(l.matrix_semantic_visibility_before, expected);
         }},
        {"empty_previous_layer_is_layer_0",
         R"({"nombre_capa": "Lotes", "matrix_original_layer": "",
             "matrix_managed_layer": " Lote Matriz - 1 ", "matrix_layer_auto_created": true})",
         [](const Lot& l) {
             EXPECT_EQ(l.matrix_original_layer, QStringLiteral("0"));
             EXPECT_EQ(l.matrix_managed_layer, QStringLiteral("Lote Matriz - 1"));
             EXPECT_TRUE(l.matrix_layer_auto_created);
             EXPECT_TRUE(l.matrix_semantic_visibility_before.isEmpty());
         }},
        {"auto_created_flag_alone_is_not_tracking", R"({"matrix_layer_auto_created": true})",
         [](const Lot& l) {
             EXPECT_FALSE(l.hasMatrixLayerTracking());
             EXPECT_FALSE(l.matrix_layer_auto_created);
         }},
    };
    runReadRows(std::begin(rows), std::end(rows));
}

TEST(LotRecord, RegistryWriterConditions)
{
    const Project p;
    Lot lot;
    lot.linderos.insert(QStringLiteral("NORTE"), LinderoInfo{});
    lot.gis_attr_names = {QStringLiteral("zona"), QStringLiteral("uso")};
    lot.gis_attr_values = {QStringLiteral("ZR-2")};
    lot.affectation_role = 2;
    lot.subdivision_role = 3;
    QJsonObject o = p.lotToJson(lot);

    EXPECT_EQ(o.value("report_data").toObject().size(), 19); // no status while it is 0
    EXPECT_EQ(o.value("report_data").toObject().value("manzana"), QJsonValue(""));
    EXPECT_EQ(o.value("servicio_equipamiento"), QJsonValue(""));
    EXPECT_EQ(o.value("frente_hacia"), QJsonValue("Norte"));
    EXPECT_FALSE(o.contains("gis_attr_names"));
    EXPECT_FALSE(o.contains("gis_attr_values"));
    EXPECT_EQ(o.value("colindantes_por_tramo").toObject(), QJsonObject());
    EXPECT_EQ(o.value("linderos").toObject().value("NORTE").toObject(),
              parse(R"({"colindante": "", "tipo_colindante": "", "start_id": "", "end_id": "",
                        "colindante_locked": false, "subtramos": []})"));
    EXPECT_EQ(o.value("subdivision_role"), QJsonValue(3));
    EXPECT_EQ(o.value("affectation_role"), QJsonValue(2));
    EXPECT_EQ(o.value("affectation_role_name"), QJsonValue("area_afectada"));
    EXPECT_EQ(o.value("rol_afectacion"), QJsonValue("area_afectada"));
    for (const char* key : {"matrix_original_layer", "matrix_managed_layer",
                            "matrix_layer_auto_created", "matrix_semantic_visibility_before"}) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(o.contains(QLatin1String(key)));
    }

    lot.report_data.estado_comercial = 1;
    lot.gis_attr_values.append(QStringLiteral("RDM"));
    lot.matrix_semantic_visibility_before.insert(QStringLiteral("owner_labels"), false);
    o = p.lotToJson(lot);
    EXPECT_EQ(o.value("report_data").toObject().value("estado_comercial"), QJsonValue(1));
    EXPECT_EQ(o.value("gis_attr_names").toArray(), (QJsonArray{"zona", "uso"}));
    EXPECT_EQ(o.value("gis_attr_values").toArray(), (QJsonArray{"ZR-2", "RDM"}));
    EXPECT_EQ(o.value("matrix_original_layer"), QJsonValue(""));
    EXPECT_EQ(o.value("matrix_semantic_visibility_before").toObject(),
              (QJsonObject{{"owner_labels", false}}));
}

// ---- label and annotation overrides

namespace
{

struct MinimumRow {
    const char* key;
    double minimum;
    bool (Lot::*has)() const;
    double (Lot::*get)() const;
    void (Lot::*set)(double);
    void (Lot::*clear)();
};

#define VELMO_ROW(key, min, Stem, stem)                                                            \
    MinimumRow                                                                                     \
    {                                                                                              \
        key, min, &Lot::has##Stem##Override, &Lot::stem##Override, &Lot::set##Stem##Override,      \
            &Lot::clear##Stem##Override                                                            \
    }

const MinimumRow kMinimumRows[] = {
    VELMO_ROW("central_label_owner_text_height", 0.1, CentralLabelOwnerTextHeight,
              centralLabelOwnerTextHeight),
    VELMO_ROW("central_label_name_text_height", 0.1, CentralLabelNameTextHeight,
              centralLabelNameTextHeight),
    VELMO_ROW("central_label_area_perimeter_text_height", 0.1, CentralLabelAreaPerimeterTextHeight,
              centralLabelAreaPerimeterTextHeight),
    VELMO_ROW("centroid_text_height", 0.1, CentroidTextHeight, centroidTextHeight),
    VELMO_ROW("vertex_label_text_height", 0.1, VertexLabelTextHeight, vertexLabelTextHeight),
    VELMO_ROW("segment_distance_text_height", 0.1, SegmentDistanceTextHeight,
              segmentDistanceTextHeight),
    VELMO_ROW("vertex_label_distance", 0.0, VertexLabelDistance, vertexLabelDistance),
    VELMO_ROW("vertex_circle_radius", 0.01, VertexCircleRadius, vertexCircleRadius),
    VELMO_ROW("segment_distance_label_distance", 0.0, SegmentDistanceLabelDistance,
              segmentDistanceLabelDistance),
    VELMO_ROW("bearing_text_height", 0.1, BearingTextHeight, bearingTextHeight),
    VELMO_ROW("bearing_label_distance", 0.0, BearingLabelDistance, bearingLabelDistance),
    VELMO_ROW("angle_text_height", 0.1, AngleTextHeight, angleTextHeight),
    VELMO_ROW("angle_arc_radius", 0.01, AngleArcRadius, angleArcRadius),
    VELMO_ROW("angle_arrow_size", 0.01, AngleArrowSize, angleArrowSize),
    VELMO_ROW("angle_leader_length", 0.01, AngleLeaderLength, angleLeaderLength),
    VELMO_ROW("directrices_threshold", 0.1, DirectricesThreshold, directricesThreshold),
    VELMO_ROW("directrix_length", 0.1, DirectrixLength, directrixLength),
};

#undef VELMO_ROW

} // namespace

// The edit document derived for a lot without edits is a cache: it travels with copies
// of the lot but never into its record.
TEST(LotRecord, DerivedEditDocumentIsNotStored)
{
    const Project p;
    Lot lot;
    lot.vertices = {vertexAt(0, 0, 0, 0, "P1"), vertexAt(10, 0, 0, 0, "P2"),
                    vertexAt(10, 10, 0, 0, "P3")};
    const QJsonObject before = p.lotToJson(lot);
    const auto derived = LotAnnotationEditing::current(lot);
    ASSERT_NE(derived, nullptr);
    ASSERT_EQ(lot.derivedAnnotationDocument.load(), derived);
    EXPECT_EQ(p.lotToJson(lot), before);

    const Lot copy = lot;
    EXPECT_EQ(copy.derivedAnnotationDocument.load(), derived);
    Lot assigned;
    assigned = copy;
    EXPECT_EQ(assigned.derivedAnnotationDocument.load(), derived);
    Lot moved = std::move(assigned);
    EXPECT_EQ(moved.derivedAnnotationDocument.load(), derived);
    EXPECT_EQ(LotAnnotationEditing::current(moved), derived);

    const Lot back = p.lotFromJson(before);
    EXPECT_EQ(back.derivedAnnotationDocument.load(), nullptr);
    EXPECT_EQ(back.annotationDocument, nullptr);
}

TEST(LotRecord, OverridesWithAMinimum)
{
    const Project p;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (const MinimumRow& row : kMinimumRows) {
        SCOPED_TRACE(row.key);
        Lot lot;
        EXPECT_FALSE((lot.*row.has)());
        EXPECT_EQ((lot.*row.get)(), 0.0);
        (lot.*row.set)(nan);
        EXPECT_FALSE((lot.*row.has)());
        (lot.*row.set)(row.minimum - 1.0);
        EXPECT_TRUE((lot.*row.has)());
        EXPECT_EQ((lot.*row.get)(), row.minimum);
        (lot.*row.set)(inf);
        (lot.*row.set)(-inf);
        EXPECT_EQ((lot.*row.get)(), row.minimum);
        (lot.*row.set)(row.minimum + 2.5);
        EXPECT_EQ((lot.*row.get)(), row.minimum + 2.5);

        // Written only while set, as the stored value.
        EXPECT_EQ(p.lotToJson(lot).value(QLatin1String(row.key)), QJsonValue(row.minimum + 2.5));
        (lot.*row.clear)();
        EXPECT_FALSE((lot.*row.has)());
        EXPECT_FALSE(p.lotToJson(lot).contains(QLatin1String(row.key)));

        // The reader applies the setter's rule.
        const Lot below = p.lotFromJson(QJsonObject{{QLatin1String(row.key), -1.0}});
        EXPECT_TRUE((below.*row.has)());
        EXPECT_EQ((below.*row.get)(), row.minimum);
        EXPECT_EQ(p.lotToJson(below).value(QLatin1String(row.key)), QJsonValue(row.minimum));
        const Lot text = p.lotFromJson(QJsonObject{{QLatin1String(row.key), "2"}});
        EXPECT_FALSE((text.*row.has)());
    }
}

TEST(LotRecord, OverrideReadingRules)
{
    const ReadRow rows[] = {
        {"text_height_below_minimum", R"({"vertex_label_text_height": 0.02})",
         [](const Lot& l) { EXPECT_EQ(l.vertexLabelTextHeightOverride(), 0.1); }},
        {"negative_text_height", R"({"vertex_label_text_height": -5})",
         [](const Lot& l) { EXPECT_EQ(l.vertexLabelTextHeightOverride(), 0.1); }},
        {"text_height_as_text", R"({"vertex_label_text_height": "2"})",
         [](const Lot& l) { EXPECT_FALSE(l.hasVertexLabelTextHeightOverride()); }},
        {"negative_label_distance_is_zero", R"({"vertex_label_distance": -1})",
         [](const Lot& l) {
             EXPECT_TRUE(l.hasVertexLabelDistanceOverride());
             EXPECT_EQ(l.vertexLabelDistanceOverride(), 0.0);
         }},
        {"rotation_360_kept", R"({"central_label_rotation_deg": 360})",
         [](const Lot& l) { EXPECT_EQ(l.central_label_rotation_deg, 360.0); }},
        {"rotation_370", R"({"central_label_rotation_deg": 370})",
         [](const Lot& l) { EXPECT_EQ(l.central_label_rotation_deg, 10.0); }},
        {"rotation_minus_30", R"({"central_label_rotation_deg": -30})",
         [](const Lot& l) { EXPECT_EQ(l.central_label_rotation_deg, 330.0); }},
        {"rotation_720", R"({"central_label_rotation_deg": 720})",
         [](const Lot& l) { EXPECT_EQ(l.central_label_rotation_deg, 0.0); }},
        {"rotation_minus_360", R"({"central_label_rotation_deg": -360})",
         [](const Lot& l) {
             ASSERT_TRUE(l.central_label_rotation_deg.has_value());
             EXPECT_EQ(*l.central_label_rotation_deg, 0.0);
             EXPECT_FALSE(std::signbit(*l.central_label_rotation_deg));
         }},
        {"rotation_as_text", R"({"central_label_rotation_deg": "90"})",
         [](const Lot& l) { EXPECT_FALSE(l.central_label_rotation_deg.has_value()); }},
        {"style_mleader_between_blanks", R"({"central_callout_style": "  MLeader "})",
         [](const Lot& l) {
             EXPECT_EQ(l.central_callout_style, LotCentralCallout::Style::Leader);
         }},
        {"style_directriz", R"({"central_callout_style": "Directriz"})",
         [](const Lot& l) {
             EXPECT_EQ(l.central_callout_style, LotCentralCallout::Style::Leader);
         }},
        {"style_other_word_is_frame", R"({"central_callout_style": "caja"})",
         [](const Lot& l) { EXPECT_EQ(l.central_callout_style, LotCentralCallout::Style::Frame); }},
        {"style_blank", R"({"central_callout_style": "  "})",
         [](const Lot& l) { EXPECT_FALSE(l.central_callout_style.has_value()); }},
        {"style_as_number", R"({"central_callout_style": 1})",
         [](const Lot& l) { EXPECT_FALSE(l.central_callout_style.has_value()); }},
        {"gap_factor_zero",
         R"({"central_callout_gap_factor": 0, "central_callout_arrow_factor": -1})",
         [](const Lot& l) {
             EXPECT_FALSE(l.central_callout_gap_factor.has_value());
             EXPECT_FALSE(l.central_callout_arrow_factor.has_value());
         }},
        {"factors_set",
         R"({"central_callout_gap_factor": 0.25, "central_callout_arrow_factor": 1.5})",
         [](const Lot& l) {
             EXPECT_EQ(l.central_callout_gap_factor, 0.25);
             EXPECT_EQ(l.central_callout_arrow_factor, 1.5);
         }},
        {"segment_negative", R"({"central_callout_segment": -1})",
         [](const Lot& l) { EXPECT_FALSE(l.central_callout_segment.has_value()); }},
        {"segment_fractional", R"({"central_callout_segment": 1.5})",
         [](const Lot& l) { EXPECT_FALSE(l.central_callout_segment.has_value()); }},
        {"segment_two", R"({"central_callout_segment": 2})",
         [](const Lot& l) { EXPECT_EQ(l.central_callout_segment, 2); }},
        {"offset_of_three_numbers", R"({"central_label_offset": [1, 2, 3]})",
         [](const Lot& l) { EXPECT_EQ(l.central_label_offset, QPointF(0, 0)); }},
        {"offset_with_text_element", R"({"central_label_offset": [1.5, "a"]})",
         [](const Lot& l) {
             EXPECT_EQ(l.central_label_offset.x(), 1.5);
             EXPECT_EQ(l.central_label_offset.y(), 0.0);
         }},
        {"switches", R"({"show_vertices": true, "show_angles": "true", "use_directrices": false})",
         [](const Lot& l) {
             EXPECT_EQ(l.show_vertices, true);
             EXPECT_FALSE(l.show_angles.has_value());
             EXPECT_EQ(l.use_directrices, false);
             EXPECT_FALSE(l.central_label_outside.has_value());
         }},
        {"circle_fill_read_through_its_json_form",
         R"({"vertex_circle_fill": {"solid": "yes", "color": "#80ff0000"}})",
         [](const Lot& l) {
             ASSERT_TRUE(l.vertex_circle_fill.has_value());
             EXPECT_FALSE(l.vertex_circle_fill->solid);
             EXPECT_EQ(l.vertex_circle_fill->color.rgba(), QColor(255, 0, 0, 255).rgba());
         }},
        {"circle_fill_empty_object", R"({"vertex_circle_fill": {}})",
         [](const Lot& l) { EXPECT_EQ(l.vertex_circle_fill, VertexCircleFill()); }},
        {"circle_fill_not_an_object", R"({"vertex_circle_fill": [true, "#ff0000"]})",
         [](const Lot& l) { EXPECT_FALSE(l.vertex_circle_fill.has_value()); }},
        {"directrix_overrides",
         R"({"directrix_overrides": [
               {"anchor_vertex_id": "P1", "elbow": [1, 2], "text_anchor": [3, 4], "pinned": false},
               {"anchor_vertex_id": "P1", "elbow": [5, 6], "text_anchor": [7, 8]},
               {"anchor_vertex_id": "", "elbow": [1, 1]}, {"elbow": [1, 1]},
               {"anchor_vertex_id": 4, "elbow": [1, 1]},
               {"anchor_vertex_id": "P2", "elbow": [9], "text_anchor": ["a", 2], "pinned": "no"},
               5]})",
         [](const Lot& l) {
             ASSERT_EQ(l.directrix_overrides.size(), 2);
             EXPECT_EQ(l.directrix_overrides.value("P1"),
                       (DirectrixOverride{"P1", QPointF(5, 6), QPointF(7, 8), true}));
             EXPECT_EQ(l.directrix_overrides.value("P2"),
                       (DirectrixOverride{"P2", QPointF(0, 0), QPointF(0, 2), true}));
         }},
    };
    runReadRows(std::begin(rows), std::end(rows));
}

TEST(LotRecord, OverrideWriterConditions)
{
    const Project p;
    Lot lot;
    QJsonObject o = p.lotToJson(lot);
    for (const char* key :
         {"central_label_outside", "central_label_offset", "central_callout_style",
          "central_callout_gap_factor", "central_callout_arrow_factor", "central_callout_segment",
          "central_label_rotation_deg", "central_label_show_owner", "central_label_show_name",
          "central_label_show_area", "central_label_show_perimeter", "show_vertices",
          "vertex_circle_fill", "show_angles", "angle_leader", "use_directrices",
          "directrix_overrides", "qa_annotations_v1", "qa_annotation_angles_v1"}) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(o.contains(QLatin1String(key)));
    }

    lot.central_label_offset = QPointF(0.0, -0.75);
    lot.central_callout_style = LotCentralCallout::Style::Frame;
    lot.central_label_show_area = false;
    lot.vertex_circle_fill = VertexCircleFill{true, QColor(0x12, 0x34, 0x56)};
    lot.directrix_overrides.insert("P3", DirectrixOverride{"P3", {1, 1}, {2, 2}, false});
    lot.directrix_overrides.insert("P1", DirectrixOverride{"P1", {3, 3}, {4, 4}, true});
    lot.directrix_overrides.insert("P2", DirectrixOverride{"P2", {5, 5}, {6, 6}, true});
    o = p.lotToJson(lot);
    EXPECT_EQ(o.value("central_label_offset").toArray(), (QJsonArray{0.0, -0.75}));
    EXPECT_EQ(o.value("central_callout_style"), QJsonValue("frame"));
    EXPECT_EQ(o.value("central_label_show_area"), QJsonValue(false));
    EXPECT_EQ(o.value("vertex_circle_fill").toObject(),
              parse(R"({"solid": true, "color": "#123456"})"));
    // One element per override, the same order on every save.
    const QJsonArray expected = QJsonDocument::fromJson(R"([
        {"anchor_vertex_id": "P1", "elbow": [3, 3], "text_anchor": [4, 4], "pinned": true},
        {"anchor_vertex_id": "P2", "elbow": [5, 5], "text_anchor": [6, 6], "pinned": true},
        {"anchor_vertex_id": "P3", "elbow": [1, 1], "text_anchor": [2, 2], "pinned": false}
    ])")
                                    .array();
    EXPECT_EQ(o.value("directrix_overrides").toArray(), expected);

    // A style read from any leader word is written back as "leader".
    const Lot mleader = p.lotFromJson(parse(R"({"central_callout_style": " MLeader "})"));
    EXPECT_EQ(p.lotToJson(mleader).value("central_callout_style"), QJsonValue("leader"));
    // An offset read as (0, 0) is not written back.
    const Lot zero = p.lotFromJson(parse(R"({"central_label_offset": [0, 0]})"));
    EXPECT_FALSE(p.lotToJson(zero).contains("central_label_offset"));
}

// ---- manual annotation edits and the complete lot

namespace
{

const QString kEditedLotUuid = QStringLiteral("d65fad9c-46cf-4198-882d-348e3cad7367");

// SHA-256 over the ring P1 (0, 0, 100.25), P2 (20, 0, 100.5, bulge 0.125), P3 (20, 15, 101),
// P4 (0, 15, 100): per vertex the name's byte count (uint32 LE), its UTF-16LE code units and
// x, y, z, bulge as little-endian doubles; computed with Python's hashlib.
const QString kSquareFingerprint =
    QStringLiteral("4a9c0b6cb0c7075806ad043adb9ab2f454c15efe9867570c760e42aad9c36355");

struct SquareVertex {
    const char* id;
    double x, y, z, bulge;
    const char* qaId;
    const char* snapshotKey;
};

const SquareVertex kSquare[] = {
    {"P1", 0, 0, 100.25, 0, "0175eefc-0985-45fc-83f6-e8f1960ad1a5",
     "5cbf1ce3-8045-4126-ad33-05edbe6b22f9"},
    {"P2", 20, 0, 100.5, 0.125, "45948dbe-2a89-47fc-b4db-e954f949b56b",
     "c91647b9-1d0b-415f-94d5-b092d57ff2e5"},
    {"P3", 20, 15, 101, 0, "05652e60-d038-4b06-b7c0-28884c998541",
     "8eed0e06-c12d-4e47-967c-c985b4ad12f7"},
    {"P4", 0, 15, 100, 0, "f3af2932-4468-49cb-9ac9-2f2a597a63bc",
     "e5a40276-4d67-4e35-b1f6-e448ef9265de"},
};

// Vertex label P1 moved, side P1-P2 turned, callout placed absolutely.
QJsonObject squareAnnotations()
{
    QJsonArray geometry;
    for (const SquareVertex& v : kSquare)
        geometry.append(QJsonObject{{"id", v.id},
                                    {"key", v.snapshotKey},
                                    {"x", v.x},
                                    {"y", v.y},
                                    {"z", v.z},
                                    {"bulge", v.bulge}});
    const auto placement = [](int kind, const char* start, const char* end = "") {
        return QJsonObject{{"kind", kind},  {"start", start}, {"end", end},
                           {"profile", ""}, {"viewport", ""}, {"mode", 0}};
    };
    QJsonObject moved = placement(0, "v1");
    moved["position"] = QJsonArray{1.5, -2.0};
    QJsonObject turned = placement(1, "v1", "v2");
    turned["rotation"] = 30.0;
    QJsonObject callout = placement(6, "central:6");
    callout["mode"] = 1;
    callout["position"] = QJsonArray{10.0, 7.5};
    const QJsonObject state{{"schema", 1},
                            {"lot", kEditedLotUuid},
                            {"geometry", kSquareFingerprint},
                            {"vertices", QJsonArray{"v1", "v2", "v3", "v4"}},
                            {"placements", QJsonArray{moved, turned, callout}}};
    return QJsonObject{{"schema", 1}, {"state", state}, {"geometry", geometry}};
}

QJsonObject squareAngles()
{
    return parse(R"({"schema": 1, "placements": [{"kind": 8, "start": "v3", "end": "",
                     "profile": "", "viewport": "", "mode": 0, "arc_radius": 2.5, "leader": false}]})");
}

// The square lot with the manual edits above, angle labels included.
Lot editedSquareLot()
{
    Lot lot;
    lot.uuid = kEditedLotUuid;
    QJsonArray records;
    for (const SquareVertex& s : kSquare) {
        Vertex v = vertexAt(s.x, s.y, s.z, s.bulge, s.id);
        v.qa_vertex_id = QUuid::fromString(QLatin1String(s.qaId));
        lot.vertices.append(v);
        records.append(QJsonObject{{"pos", QJsonArray{s.x, s.y, s.z}}, {"qa_vertex_id", s.qaId}});
    }
    const QJsonObject record{{"uuid", kEditedLotUuid},
                             {"vertices", records},
                             {"qa_annotations_v1", squareAnnotations()},
                             {"qa_annotation_angles_v1", squareAngles()}};
    EXPECT_TRUE(LotAnnotationEditing::decodeLotJson(lot, record));
    EXPECT_NE(lot.annotationDocument, nullptr);
    return lot;
}

// Every member of the registry, boundary, role, override and annotation groups set away
// from its default.
Lot fullLot()
{
    Lot lot = editedSquareLot();
    lot.display_name = QStringLiteral("Lote 5 – Mz. Ñ");
    lot.layer = QStringLiteral("Lote Matriz - Lote 5");
    lot.handle = QStringLiteral("3C1");
    lot.sent_to_background = true;
    lot.frente_hacia = QStringLiteral("Este");

    ReportData& r = lot.report_data;
    r.codigo_plano = QStringLiteral("PL-07");
    r.propietario = QStringLiteral("Rosa Huamán");
    r.uso = QStringLiteral("Vivienda");
    r.servicio_equipamiento = QStringLiteral("Parque zonal");
    r.manzana = QStringLiteral("Ñ");
    r.calle = QStringLiteral("Jr. Los Olivos");
    r.nombre = QStringLiteral("Lote 5");
    r.tipo_predio = QStringLiteral("Urbano");
    r.departamento = QStringLiteral("Cusco");
    r.provincia = QStringLiteral("Urubamba");
    r.distrito = QStringLiteral("Ollantaytambo");
    r.sector = QStringLiteral("Sector 2");
    r.ubicacion = QStringLiteral("Pampa baja");
    r.lote = QStringLiteral("5");
    r.sublote = QStringLiteral("5-A");
    r.lote_matriz = QStringLiteral("Matriz 1");
    r.lote_matriz_ref = QStringLiteral("H:3C1");
    r.uc = QStringLiteral("UC-1023");
    r.uc_ref = QStringLiteral("UC:9");
    r.estado_comercial = 2;

    LinderoInfo north;
    north.colindante = QStringLiteral("Jr. Los Olivos");
    north.tipo_colindante = QStringLiteral("manual");
    north.start_id = QStringLiteral("P1");
    north.end_id = QStringLiteral("P2");
    north.distancia = 20.5;
    north.tramos = 2;
    north.colindante_locked = true;
    north.colindante_locked_reason = QStringLiteral("Verificado en campo");
    north.colindante_locked_ts = Q_INT64_C(1714060800000);
    north.subtramos = {SubtramoInfo{"P1", "Q1", "Lote 4", 12.25},
                       SubtramoInfo{"Q1", "P2", "Lote 6", 8.25}};
    LinderoInfo south;
    south.colindante = QStringLiteral("Lote 9");
    south.tipo_colindante = QStringLiteral("ai");
    south.start_id = QStringLiteral("P3");
    south.end_id = QStringLiteral("P4");
    lot.linderos = {{QStringLiteral("NORTE"), north}, {QStringLiteral("SUR"), south}};
    lot.gis_attr_names = {QStringLiteral("zona"), QStringLiteral("uso_suelo")};
    lot.gis_attr_values = {QStringLiteral("ZR-2"), QString()};
    lot.colindantes_por_tramo = {
        {QStringLiteral("P1-P2"), {QStringLiteral("Jr. Los Olivos")}},
        {QStringLiteral("P2-P3"), {QStringLiteral("Lote 4"), QStringLiteral("Lote 6")}}};
    lot.subdivision_role = 1;
    lot.affectation_role = 3;

    lot.matrix_original_layer = QStringLiteral("Lotes");
    lot.matrix_managed_layer = QStringLiteral("Lote Matriz - Lote 5");
    lot.matrix_layer_auto_created = true;
    lot.matrix_semantic_visibility_before = {{QStringLiteral("vertex_labels"), false},
                                             {QStringLiteral("area_labels"), true}};

    lot.central_label_outside = true;
    lot.central_label_offset = QPointF(1.25, -0.5);
    lot.central_callout_style = LotCentralCallout::Style::Leader;
    lot.central_callout_gap_factor = 0.3;
    lot.central_callout_arrow_factor = 1.5;
    lot.central_callout_segment = 2;
    lot.central_label_rotation_deg = 45.5;
    lot.central_label_show_owner = false;
    lot.central_label_show_name = true;
    lot.central_label_show_area = true;
    lot.central_label_show_perimeter = false;
    lot.show_vertices = true;
    lot.vertex_circle_fill = VertexCircleFill{true, QColor(0x33, 0x66, 0x99)};
    lot.show_angles = false;
    lot.angle_leader = true;
    lot.use_directrices = true;
    double value = 1.0;
    for (const MinimumRow& row : kMinimumRows) {
        (lot.*row.set)(value);
        value += 0.25;
    }
    lot.directrix_overrides = {
        {QStringLiteral("P2"), DirectrixOverride{"P2", {21, 4}, {24, 4}, false}},
        {QStringLiteral("P3"), DirectrixOverride{"P3", {22, 16}, {25, 17}, true}}};
    return lot;
}

void expectSameRegistryAndOverrides(const Lot& back, const Lot& lot)
{
    EXPECT_EQ(back.report_data, lot.report_data);
    EXPECT_EQ(back.frente_hacia, lot.frente_hacia);
    EXPECT_EQ(back.linderos, lot.linderos);
    EXPECT_EQ(back.gis_attr_names, lot.gis_attr_names);
    EXPECT_EQ(back.gis_attr_values, lot.gis_attr_values);
    EXPECT_EQ(back.colindantes_por_tramo, lot.colindantes_por_tramo);
    EXPECT_EQ(back.subdivision_role, lot.subdivision_role);
    EXPECT_EQ(back.affectation_role, lot.affectation_role);
    EXPECT_EQ(back.matrix_original_layer, lot.matrix_original_layer);
    EXPECT_EQ(back.matrix_managed_layer, lot.matrix_managed_layer);
    EXPECT_EQ(back.matrix_layer_auto_created, lot.matrix_layer_auto_created);
    EXPECT_EQ(back.matrix_semantic_visibility_before, lot.matrix_semantic_visibility_before);
    EXPECT_EQ(back.central_label_outside, lot.central_label_outside);
    EXPECT_EQ(back.central_label_offset, lot.central_label_offset);
    EXPECT_EQ(back.central_callout_style, lot.central_callout_style);
    EXPECT_EQ(back.central_callout_gap_factor, lot.central_callout_gap_factor);
    EXPECT_EQ(back.central_callout_arrow_factor, lot.central_callout_arrow_factor);
    EXPECT_EQ(back.central_callout_segment, lot.central_callout_segment);
    EXPECT_EQ(back.central_label_rotation_deg, lot.central_label_rotation_deg);
    EXPECT_EQ(back.central_label_show_owner, lot.central_label_show_owner);
    EXPECT_EQ(back.central_label_show_name, lot.central_label_show_name);
    EXPECT_EQ(back.central_label_show_area, lot.central_label_show_area);
    EXPECT_EQ(back.central_label_show_perimeter, lot.central_label_show_perimeter);
    EXPECT_EQ(back.show_vertices, lot.show_vertices);
    EXPECT_EQ(back.vertex_circle_fill, lot.vertex_circle_fill);
    EXPECT_EQ(back.show_angles, lot.show_angles);
    EXPECT_EQ(back.angle_leader, lot.angle_leader);
    EXPECT_EQ(back.use_directrices, lot.use_directrices);
    for (const MinimumRow& row : kMinimumRows) {
        SCOPED_TRACE(row.key);
        EXPECT_EQ((back.*row.has)(), (lot.*row.has)());
        EXPECT_EQ((back.*row.get)(), (lot.*row.get)());
    }
    EXPECT_EQ(back.directrix_overrides, lot.directrix_overrides);
    ASSERT_EQ(back.annotationDocument != nullptr, lot.annotationDocument != nullptr);
    if (lot.annotationDocument) {
        EXPECT_EQ(back.annotationDocument->toJson(), lot.annotationDocument->toJson());
        EXPECT_EQ(back.annotationDocument->anglesJson(), lot.annotationDocument->anglesJson());
    }
    ASSERT_EQ(back.vertices.size(), lot.vertices.size());
    for (int i = 0; i < lot.vertices.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(back.vertices[i].qa_vertex_id, lot.vertices[i].qa_vertex_id);
    }
}

// Collects the warnings logged while it lives.
class WarningLog
{
public:
    WarningLog()
    {
        messages().clear();
        m_previous = qInstallMessageHandler(&WarningLog::handle);
    }
    ~WarningLog() { qInstallMessageHandler(m_previous); }
    static QStringList& messages()
    {
        static QStringList list;
        return list;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext&, const QString& message)
    {
        if (type == QtWarningMsg)
            messages().append(message);
    }
    QtMessageHandler m_previous = nullptr;
};

const QString kAnnotationWarning = QStringLiteral(
    "[Anotaciones] Ajustes de anotación inválidos; se conserva el cálculo automático");

} // namespace

TEST(LotRecord, EveryRegistryBoundaryRoleOverrideAndEditRoundTrips)
{
    const Project p;
    const Lot lot = fullLot();
    const QJsonObject record = p.lotToJson(lot);

    // Spot checks of the written form against the values set above.
    EXPECT_EQ(record.value("qa_annotations_v1").toObject(), squareAnnotations());
    EXPECT_EQ(record.value("qa_annotation_angles_v1").toObject(), squareAngles());
    EXPECT_EQ(record.value("servicio_equipamiento"), QJsonValue("Parque zonal"));
    EXPECT_EQ(record.value("report_data").toObject().value("estado_comercial"), QJsonValue(2));
    EXPECT_EQ(record.value("affectation_role_name"), QJsonValue("area_remanente"));
    EXPECT_EQ(record.value("rol_afectacion"), QJsonValue("area_remanente"));
    EXPECT_EQ(record.value("central_callout_style"), QJsonValue("leader"));
    EXPECT_EQ(
        record.value("linderos").toObject().value("NORTE").toObject().value("colindante_locked_ts"),
        QJsonValue(qint64(1714060800000)));
    const QJsonArray vertices = record.value("vertices").toArray();
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(vertices.at(i).toObject().value("qa_vertex_id"), QJsonValue(kSquare[i].qaId));
    }
    EXPECT_TRUE(LotAnnotationEditing::validateLotJson(record));

    WarningLog log;
    const Lot back = p.lotFromJson(record);
    EXPECT_TRUE(WarningLog::messages().isEmpty());
    expectSameRegistryAndOverrides(back, lot);
    EXPECT_EQ(p.lotToJson(back), record);
}

TEST(LotRecord, UnreadableEditsWarnAndLeaveAutomaticLabels)
{
    const Project p;
    const QJsonObject good = p.lotToJson(editedSquareLot());

    struct Row {
        const char* name;
        std::function<void(QJsonObject&)> edit;
        bool warns;
        bool keepsEdits;
        bool keepsAngles;
    };
    const Row rows[] = {
        {"readable_edits", [](QJsonObject&) {}, false, true, true},
        {"angles_without_their_state", [](QJsonObject& r) { r.remove("qa_annotations_v1"); }, true,
         false, false},
        {"snapshot_edited_by_hand",
         [](QJsonObject& r) {
             QJsonObject a = r["qa_annotations_v1"].toObject();
             QJsonArray geometry = a["geometry"].toArray();
             QJsonObject v = geometry[2].toObject();
             v["x"] = 20.001;
             geometry[2] = v;
             a["geometry"] = geometry;
             r["qa_annotations_v1"] = a;
         },
         true, false, false},
        {"edits_of_another_lot",
         [](QJsonObject& r) { r["uuid"] = QStringLiteral("9b1f6a52-0c3e-4b8e-a2d4-6f0e1c7b5a39"); },
         true, false, false},
        // The other edits are kept when only the angle placements cannot be read.
        {"unreadable_angles",
         [](QJsonObject& r) {
             QJsonObject angles = r["qa_annotation_angles_v1"].toObject();
             angles["schema"] = 2;
             r["qa_annotation_angles_v1"] = angles;
         },
         true, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QJsonObject record = good;
        row.edit(record);
        WarningLog log;
        const Lot lot = p.lotFromJson(record);
        EXPECT_EQ(WarningLog::messages(),
                  row.warns ? QStringList{kAnnotationWarning} : QStringList{});
        ASSERT_EQ(lot.annotationDocument != nullptr, row.keepsEdits);
        if (lot.annotationDocument) {
            EXPECT_EQ(!lot.annotationDocument->anglesJson().isEmpty(), row.keepsAngles);
        }
        // The lot itself is read all the same.
        EXPECT_EQ(lot.vertices.size(), 4);
        const QJsonObject written = p.lotToJson(lot);
        EXPECT_EQ(written.contains("qa_annotations_v1"), row.keepsEdits);
        EXPECT_TRUE(LotAnnotationEditing::validateLotJson(written));
    }
}

namespace
{

class LotRecordDocument : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QString path(const QString& name) const { return m_dir.filePath(name); }
    static QJsonObject document(const QString& file)
    {
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return QJsonDocument::fromJson(f.readAll()).object();
    }
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(LotRecordDocument, FullLotAndMatrixLotDataSurviveSaveAndLoad)
{
    Project p;
    p.operation_mode = Project::Subdivision;
    const Lot full = fullLot();
    Lot plain;
    plain.display_name = QStringLiteral("Lote 6");
    plain.vertices = {vertexAt(30, 0), vertexAt(40, 0), vertexAt(40, 10)};
    plain.subdivision_role = 2;
    p.lots = {full, plain};
    p.datos_lote_matriz = QJsonObject{{"tipo_predio", "Urbano"},
                                      {"propietario", "Rosa Huamán"},
                                      {"lote_matriz", "Lote 5 – Mz. Ñ"},
                                      {"lote_matriz_ref", "H:3C1"},
                                      {"uc", ""},
                                      {"uc_ref", ""}};

    const QString file = path(QStringLiteral("lotes.vrk"));
    ASSERT_TRUE(p.saveToJson(file));
    const QJsonObject first = document(file);
    EXPECT_EQ(first.value("datos_lote_matriz").toObject(), p.datos_lote_matriz);

    Project loaded;
    ASSERT_TRUE(loaded.loadFromJson(file));
    ASSERT_EQ(loaded.lots.size(), 2);
    expectSameRegistryAndOverrides(loaded.lots[0], full);
    EXPECT_EQ(loaded.lots[1].subdivision_role, 2);
    EXPECT_EQ(loaded.lots[1].annotationDocument, nullptr);
    // Without edits the vertex QA ids are not kept: each load draws new ones.
    EXPECT_NE(loaded.lots[1].vertices[0].qa_vertex_id, plain.vertices[0].qa_vertex_id);
    EXPECT_EQ(loaded.datos_lote_matriz, p.datos_lote_matriz);

    ASSERT_TRUE(loaded.saveToJson(file));
    const QJsonObject second = document(file);
    EXPECT_EQ(second.value("datos_lote_matriz"), first.value("datos_lote_matriz"));
    EXPECT_EQ(second.value("poligonos_data").toArray().at(0),
              first.value("poligonos_data").toArray().at(0));
}

// Guards against a lot whose edits no longer fit it (here: a copy given a new uuid)
// making the saved document fail its own integrity check, which refused the save.
TEST_F(LotRecordDocument, CopiedLotWithEditsStillSaves)
{
    Project p;
    Lot copy = editedSquareLot();
    copy.uuid = QStringLiteral("7e0d9a6c-31b2-4f55-9a0e-84c2d1f3b6a7");
    p.lots = {editedSquareLot(), copy};

    const QString file = path(QStringLiteral("copia.vrk"));
    ASSERT_TRUE(p.saveToJson(file));
    Project loaded;
    ASSERT_TRUE(loaded.loadFromJson(file));
    ASSERT_EQ(loaded.lots.size(), 2);
    EXPECT_NE(loaded.lots[0].annotationDocument, nullptr);
    EXPECT_EQ(loaded.lots[1].annotationDocument, nullptr);
    EXPECT_EQ(loaded.lots[1].uuid, copy.uuid);
}

namespace
{

void writeDocument(const QString& file, const QJsonArray& lots)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    const QJsonObject doc{
        {"version_guardado", "1.10"}, {"modo_operacion", "Perimétrico"}, {"poligonos_data", lots}};
    f.write(QJsonDocument(doc).toJson());
}

} // namespace

// One empty optional record must not make a project unopenable: {} under either edit key
// reads as if the key were absent, and the document loads and saves again.
TEST_F(LotRecordDocument, EmptyEditRecordsReadAsAbsent)
{
    const Project p;
    QJsonObject plain = p.lotToJson(editedSquareLot());
    plain.remove("qa_annotations_v1");
    plain.remove("qa_annotation_angles_v1");
    QJsonArray unnamed; // no QA ids either: nothing refers to them
    for (const QJsonValue& v : plain.value("vertices").toArray()) {
        QJsonObject o = v.toObject();
        o.remove("qa_vertex_id");
        unnamed.append(o);
    }
    plain["vertices"] = unnamed;

    struct Row {
        const char* name;
        std::function<QJsonObject()> record;
        bool keepsEdits;
        bool keepsAngles;
    };
    const Row rows[] = {
        {"empty_annotations",
         [&] {
             QJsonObject r = plain;
             r["qa_annotations_v1"] = QJsonObject{};
             return r;
         },
         false, false},
        {"both_empty",
         [&] {
             QJsonObject r = plain;
             r["qa_annotations_v1"] = QJsonObject{};
             r["qa_annotation_angles_v1"] = QJsonObject{};
             return r;
         },
         false, false},
        {"empty_angles_beside_edits",
         [&] {
             QJsonObject r = p.lotToJson(editedSquareLot());
             r["qa_annotation_angles_v1"] = QJsonObject{};
             return r;
         },
         true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString file = path(QStringLiteral("%1.vrk").arg(QLatin1String(row.name)));
        writeDocument(file, QJsonArray{row.record()});

        WarningLog log;
        Project loaded;
        ASSERT_TRUE(loaded.loadFromJson(file));
        EXPECT_TRUE(WarningLog::messages().isEmpty())
            << WarningLog::messages().join('\n').toStdString();
        ASSERT_EQ(loaded.lots.size(), 1);
        EXPECT_EQ(loaded.lots[0].vertices.size(), 4);
        ASSERT_EQ(loaded.lots[0].annotationDocument != nullptr, row.keepsEdits);
        if (row.keepsEdits) {
            EXPECT_EQ(!loaded.lots[0].annotationDocument->anglesJson().isEmpty(), row.keepsAngles);
        }

        ASSERT_TRUE(loaded.saveToJson(file));
        const QJsonObject saved = document(file).value("poligonos_data").toArray().at(0).toObject();
        EXPECT_EQ(saved.contains("qa_annotations_v1"), row.keepsEdits);
        EXPECT_EQ(saved.contains("qa_annotation_angles_v1"), row.keepsAngles);
        Project again;
        EXPECT_TRUE(again.loadFromJson(file));
    }
}

namespace
{

// A triangle whose vertices have no names (null strings, as a record without "id"
// reads) holding one manual label edit.
Lot unnamedLotWithAnEdit()
{
    Lot lot;
    lot.uuid = kEditedLotUuid;
    for (const QPointF& xy : {QPointF(0, 0), QPointF(20, 0), QPointF(20, 15)}) {
        Vertex v;
        v.pos = {xy.x(), xy.y(), 0.0};
        lot.vertices.append(v);
    }
    EXPECT_TRUE(lot.vertices[0].id.isNull());
    LotAnnotationEditState state = LotAnnotationEditing::current(lot)->state;
    AnnotationManualPlacement moved;
    moved.target = *state.target(AnnotationEditKind::Vertex, 0);
    moved.position = QPointF(1.5, -2.0);
    EXPECT_TRUE(state.setPlacement(moved));
    LotAnnotationEditing::apply(lot, state);
    EXPECT_NE(lot.annotationDocument, nullptr);
    return lot;
}

} // namespace

// Fuzzing found it: a lot whose vertices have no "id" and that holds one label edit. The
// vertices read with null names, which the edits' ring fingerprint told apart from the
// empty names written beside them, so the save's read-back check refused the whole
// document, over the same file and to a new path; the project opened but could never be
// saved again. A lot built in memory the same way could not be saved either.
TEST_F(LotRecordDocument, LotWithUnnamedVerticesAndAnEditSaves)
{
    Project built;
    built.lots = {unnamedLotWithAnEdit()};
    const QString file = path(QStringLiteral("sin_nombres.vrk"));
    ASSERT_TRUE(built.saveToJson(file));

    // The record as a program that leaves out empty names writes it.
    QJsonObject record = document(file).value("poligonos_data").toArray().at(0).toObject();
    ASSERT_TRUE(record.contains("qa_annotations_v1"));
    QJsonArray vertices;
    for (const QJsonValue& v : record.value("vertices").toArray()) {
        QJsonObject o = v.toObject();
        o.remove("id");
        vertices.append(o);
    }
    record["vertices"] = vertices;
    writeDocument(file, QJsonArray{record});

    Project loaded;
    ASSERT_TRUE(loaded.loadFromJson(file));
    ASSERT_EQ(loaded.lots.size(), 1);
    ASSERT_NE(loaded.lots[0].annotationDocument, nullptr);
    const QString elsewhere = path(QStringLiteral("otra.vrk"));
    EXPECT_TRUE(loaded.saveToJson(elsewhere));
    EXPECT_TRUE(loaded.saveToJson(file));

    Project again;
    ASSERT_TRUE(again.loadFromJson(elsewhere));
    ASSERT_EQ(again.lots.size(), 1);
    ASSERT_NE(again.lots[0].annotationDocument, nullptr);
    EXPECT_EQ(again.lots[0].annotationDocument->toJson(),
              loaded.lots[0].annotationDocument->toJson());
}

// Fuzzing found it: edits read from their own snapshot while a record vertex carries the
// null QA id. The edits cannot be written (nothing could refer to that vertex), yet the
// vertices were written with their QA ids, so the next read and write gave another
// record. QA ids now go with the edits only, and the written record is a fixed point.
TEST(LotRecord, EditsThatCannotBeWrittenLeaveAStableRecord)
{
    const Project p;
    QJsonObject record = p.lotToJson(editedSquareLot());
    QJsonArray vertices = record.value("vertices").toArray();
    QJsonObject first = vertices.at(0).toObject();
    first["qa_vertex_id"] = QStringLiteral("00000000-0000-0000-0000-000000000000");
    vertices[0] = first;
    record["vertices"] = vertices;

    const Lot lot = p.lotFromJson(record);
    ASSERT_NE(lot.annotationDocument, nullptr); // read against its own snapshot
    const QJsonObject written = p.lotToJson(lot);
    EXPECT_FALSE(written.contains("qa_annotations_v1"));
    for (const QJsonValue& v : written.value("vertices").toArray())
        EXPECT_FALSE(v.toObject().contains("qa_vertex_id"));
    EXPECT_TRUE(LotAnnotationEditing::validateLotJson(written));
    EXPECT_EQ(p.lotToJson(p.lotFromJson(written)), written);
}

// Fuzzing found a vertex near 1e308 beside a bulge, which drove the lot metrics into an
// overflow and a division by a NaN length. Geometry beyond what a survey can hold is
// skipped at reading, with a warning; the rest of the lot is read.
TEST(LotRecord, VerticesBeyondTheSurveyExtentAreSkippedWithAWarning)
{
    const Project p;
    WarningLog log;
    const Lot lot = p.lotFromJson(parse(
        R"({"uuid": "u", "vertices": [{"pos": [2, 8]}, {"bulge": 1}, {"pos": [1e308, 8]},
                                      {"pos": [0, 0, -2e9]}, {"pos": [1e9, -1e9, 1e9]}]})"));
    ASSERT_EQ(lot.vertices.size(), 3);
    EXPECT_EQ(lot.vertices[0].pos, (Vec3{2, 8, 0}));
    EXPECT_EQ(lot.vertices[1].pos, (Vec3{0, 0, 0}));
    EXPECT_EQ(lot.vertices[1].bulge, 1.0);
    EXPECT_EQ(lot.vertices[2].pos, (Vec3{1e9, -1e9, 1e9})); // the limit itself is kept
    EXPECT_EQ(WarningLog::messages(),
              QStringList{QStringLiteral("[Lotes] Lote u: se omitieron 2 vértices con coordenadas "
                                         "no válidas o fuera de ±1e9 m")});
    lot.ensureMetrics();
    EXPECT_TRUE(std::isfinite(lot.area));
    EXPECT_TRUE(std::isfinite(lot.perimetro));
    EXPECT_TRUE(std::isfinite(lot.centro.x) && std::isfinite(lot.centro.y));

    // A pre-conversion position beyond the extent is dropped; the vertex stays.
    const Lot pre = p.lotFromJson(
        parse(R"({"vertices": [{"pos": [1, 2], "pos_pre_conversion": [5e9, 0, 0]}]})"));
    ASSERT_EQ(pre.vertices.size(), 1);
    EXPECT_FALSE(pre.vertices[0].has_pos_pre_conversion);
}

TEST(LotRegistrySection, MatrixLotDataIsStoredWhole)
{
    const Project empty;
    EXPECT_FALSE(empty.serializeToJsonObject(QString()).contains("datos_lote_matriz"));

    struct Row {
        const char* name;
        const char* json;
        QJsonObject expected;
    };
    const QJsonObject before{{"tipo_predio", "Agrícola"}};
    const Row rows[] = {
        {"absent_keeps_the_data", R"({})", before},
        {"object_replaces_the_data", R"({"datos_lote_matriz": {"uc": "UC-1", "extra": 3}})",
         QJsonObject{{"uc", "UC-1"}, {"extra", 3}}},
        {"non_object_reads_as_empty", R"({"datos_lote_matriz": ["uc"]})", QJsonObject()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Project p;
        p.datos_lote_matriz = before;
        readLotRegistrySections(p, parse(row.json), DocumentContext{});
        EXPECT_EQ(p.datos_lote_matriz, row.expected);
    }
}
