#include "model/Project.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <functional>

using namespace Velmo;

namespace {

QJsonObject parse(const char* json)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(json), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << json;
    return doc.object();
}

Vertex vertexAt(double x, double y, double z = 0.0, double bulge = 0.0, const char* id = "")
{
    Vertex v;
    v.pos = {x, y, z};
    v.bulge = bulge;
    v.id = QString::fromUtf8(id);
    return v;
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
         [](const Lot& l) { EXPECT_EQ(l.color_r, -1); EXPECT_EQ(l.color_g, -1); EXPECT_EQ(l.color_b, -1); }},
        {"colour_too_short", R"({"color_rgb": [10, 20]})",
         [](const Lot& l) { EXPECT_EQ(l.color_r, -1); }},
        {"colour_non_integer_component", R"({"color_rgb": [10.5, 20, 30]})",
         [](const Lot& l) { EXPECT_EQ(l.color_r, 0); EXPECT_EQ(l.color_g, 20); EXPECT_EQ(l.color_b, 30); }},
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
         [](const Lot& l) { EXPECT_TRUE(l.solid_fill); EXPECT_EQ(l.fillColor(), QColor(200, 200, 200, 255)); }},
        {"solid_fill_out_of_range", R"({"solid_fill": {"r": 10, "g": 20, "b": 30, "a": 256}})",
         [](const Lot& l) { EXPECT_TRUE(l.solid_fill); EXPECT_EQ(l.fillColor(), QColor(0, 0, 0, 0)); }},
        {"hatch_paths_dropped", R"({"fill_hatch_pattern": {"pattern": "ANSI31", "paths": [1, 2]}})",
         [](const Lot& l) {
             EXPECT_EQ(l.fill_hatch_pattern, (QJsonObject{{"pattern", "ANSI31"}}));
         }},
        {"vertex_pos_too_short", R"({"vertices": [{"pos": [1]}]})",
         [](const Lot& l) { ASSERT_EQ(l.vertices.size(), 1); EXPECT_EQ(l.vertices[0].pos, (Vec3{0, 0, 0})); }},
        {"vertex_pos_two_numbers", R"({"vertices": [{"pos": [1, 2]}]})",
         [](const Lot& l) { EXPECT_EQ(l.vertices.value(0).pos, (Vec3{1, 2, 0})); }},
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
        {"vertex_pre_conversion", R"({"vertices": [{"pos": [1, 2], "pos_pre_conversion": [3, 4, 5]}]})",
         [](const Lot& l) {
             EXPECT_TRUE(l.vertices.value(0).has_pos_pre_conversion);
             EXPECT_EQ(l.vertices.value(0).pos_pre_conversion, (Vec3{3, 4, 5}));
         }},
        {"cached_metrics_ignored", R"({"vertices": [{"pos": [0,0]}, {"pos": [2,0]}, {"pos": [2,2]}, {"pos": [0,2]}],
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
    EXPECT_DOUBLE_EQ(o.value("metricas").toObject().value("perimetro").toDouble(), 2.0 + std::sqrt(2.0));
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
    ASSERT_EQ(back.vertices.size(), lot.vertices.size());
    for (int i = 0; i < lot.vertices.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(back.vertices[i].pos, lot.vertices[i].pos);
        EXPECT_EQ(back.vertices[i].id, lot.vertices[i].id);
        EXPECT_EQ(back.vertices[i].bulge, lot.vertices[i].bulge);
        EXPECT_EQ(back.vertices[i].has_pos_pre_conversion, lot.vertices[i].has_pos_pre_conversion);
        EXPECT_EQ(back.vertices[i].pos_pre_conversion, lot.vertices[i].pos_pre_conversion);
    }
    // Writing the lot read back gives the same record.
    EXPECT_EQ(p.lotToJson(back), record);
}
