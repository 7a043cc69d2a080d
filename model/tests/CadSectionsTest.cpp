// The CAD entity, polyline and text records of the project document.

#include "model/Project.h"
#include "model/document/CadRecords.h"
#include "model/document/DocumentSections.h"

#include "testing/Rings.h"
#include "testing/model/RecordPrinters.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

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

QJsonArray parseArray(const char* json)
{
    return QJsonDocument::fromJson(QByteArray(json)).array();
}

QStringList keysOf(const QJsonObject& o)
{
    return o.keys(); // sorted
}

Project::LineData readLine(const QJsonObject& record, int index = 0)
{
    SectionIdRepair ids(QStringLiteral("CAD_BASE"));
    return cadLineFromJson(record, index, ids);
}

PolylineData readPolyline(const QJsonObject& record, int index = 0)
{
    SectionIdRepair ids(QStringLiteral("CAD_POLYLINE"));
    return polylineFromJson(record, index, ids);
}

TextData readText(const QJsonObject& record, int index = 0)
{
    SectionIdRepair ids(QStringLiteral("CAD_TEXT"));
    return cadTextFromJson(record, index, ids);
}

// The entity as its record keeps it: vertex QA UUIDs are never stored, so a reader
// gives fresh ones.
Project::LineData stored(Project::LineData e)
{
    e.vertices = VelmoTest::withoutQaIds(e.vertices);
    return e;
}

Project::LineData fullLine()
{
    Project::LineData e;
    e.id = QStringLiteral("BG_7");
    Vertex a = vertexAt(500100.25, 8650200.5, 120.75, 0.0, QStringLiteral("V1"));
    a.bulge = 0.25;
    a.has_pos_pre_conversion = true;
    a.pos_pre_conversion = {500000.0, 8650000.0, 120.0};
    e.vertices = {a, vertexAt(500110.0, 8650200.5, 121.0, 0.0, QStringLiteral("V2")),
                  vertexAt(500110.0, 8650210.0, 0.0)};
    e.display_name = QStringLiteral("Área verde");
    e.layer = QStringLiteral("PARQUES");
    e.source_type = QStringLiteral("street_projection");
    e.geometry_type = QStringLiteral("polygon");
    e.entity_type = QStringLiteral("LWPOLYLINE");
    e.is_visible = false;
    e.color_aci = 3;
    e.color_r = 10;
    e.color_g = 20;
    e.color_b = 30;
    e.stroke_width = 0.35;
    e.polyline_width = 0.5;
    e.linetype_override = 7;
    e.linetype_scale_override = 2.5;
    e.has_fill = true;
    e.fill_r = 1;
    e.fill_g = 2;
    e.fill_b = 3;
    e.fill_alpha = 128;
    e.hatch = parse(R"({"pattern": "ANSI31", "scale": 2})");
    e.fill_uses_entity_color = true;
    e.radius = 4.5;
    e.start_angle = 30.0;
    e.end_angle = 270.0;
    e.major_axis_x = 3.0;
    e.major_axis_y = -4.0;
    e.minor_ratio = 0.5;
    e.point_label = QStringLiteral("PL");
    e.point_description = QStringLiteral("buzón");
    e.projection_category = QStringLiteral("first");
    e.projection_street_text = QStringLiteral("Av. Grau");
    e.attr_names = {QStringLiteral("uso"), QStringLiteral("zona")};
    e.attr_values = {QStringLiteral("parque"), QString()};
    e.subtipo = QStringLiteral("Verde");
    e.name_callout.show = true;
    e.name_callout.frame = true;
    e.name_callout.text = BaseGeometryCallout::TextSource::Layer;
    e.name_callout.labelOffset = QPointF(1.5, -2.0);
    return e;
}

} // namespace

// ---------------------------------------------------------------- CAD entities

TEST(CadLineRecord, EveryMemberRoundTrips)
{
    const Project::LineData e = fullLine();
    const QJsonObject written = cadLineToJson(e);
    const Project::LineData back = readLine(written);
    EXPECT_EQ(stored(back), stored(e));
    EXPECT_EQ(cadLineToJson(back), written);

    // Spot checks of the written form.
    EXPECT_EQ(written.value("color_rgb").toArray(), (QJsonArray{10, 20, 30}));
    EXPECT_EQ(written.value("solid_fill").toObject(),
              parse(R"({"r": 1, "g": 2, "b": 3, "a": 128})"));
    EXPECT_EQ(written.value("has_fill"), QJsonValue(true));
    EXPECT_EQ(written.value("name_callout").toObject(),
              parse(R"({"show": true, "leader": false, "frame": true, "text": "layer",
                        "label_offset": [1.5, -2]})"));
    const QJsonObject v0 = written.value("vertices").toArray().at(0).toObject();
    EXPECT_EQ(v0, parse(R"({"pos": [500100.25, 8650200.5, 120.75], "id": "V1", "bulge": 0.25,
                            "pos_pre_conversion": [500000, 8650000, 120]})"));
    // A vertex without a name writes no "id"; the QA UUID is never written.
    EXPECT_EQ(keysOf(written.value("vertices").toArray().at(2).toObject()),
              QStringList{QStringLiteral("pos")});
}

TEST(CadLineRecord, EmptyElementTakesReaderDefaultsNotConstructorDefaults)
{
    const Project::LineData e = readLine(QJsonObject(), 4);
    EXPECT_EQ(e.id, QStringLiteral("CAD_BASE_5"));
    EXPECT_TRUE(e.is_visible);
    EXPECT_EQ(e.geometry_type, QStringLiteral("polyline"));
    EXPECT_EQ(e.layer, QStringLiteral("0"));
    EXPECT_TRUE(e.vertices.isEmpty());
    // A new entity has 0.15 mm; a record without the key reads 0 (by layer).
    EXPECT_EQ(Project::LineData().stroke_width, 0.15);
    EXPECT_EQ(e.stroke_width, 0.0);
    EXPECT_EQ(e.end_angle, 360.0);
    EXPECT_EQ(e.minor_ratio, 1.0);
    EXPECT_EQ(e.color_aci, -1);
    EXPECT_EQ(e.color_r, -1);
    EXPECT_FALSE(e.has_fill);
    EXPECT_EQ(e.fill_alpha, 255);
    EXPECT_FALSE(e.subtipo.has_value());
    EXPECT_EQ(e.name_callout, BaseGeometryCallout::Settings());

    // Written back, only the unconditional keys remain (no "stroke_width").
    const QStringList expectedKeys = {"display_name",  "fill_uses_entity_color",
                                      "geometry_type", "id",
                                      "is_visible",    "layer",
                                      "source_type",   "vertices"};
    EXPECT_EQ(keysOf(cadLineToJson(e)), expectedKeys);
}

TEST(CadLineRecord, ReaderNormalisesAndFallsBackPerKey)
{
    using Check = std::function<void(const Project::LineData&, const QJsonObject& rewritten)>;
    struct Row {
        const char* name;
        const char* record;
        Check check;
    };
    const Row rows[] = {
        {"geometry_polygon_mixed_case", R"({"geometry_type": "  Polygon "})",
         [](const auto& e, const auto& w) {
             EXPECT_EQ(e.geometry_type, QStringLiteral("polygon"));
             EXPECT_EQ(w.value("geometry_type").toString(), QStringLiteral("polygon"));
         }},
        {"geometry_point_upper", R"({"geometry_type": "POINT"})",
         [](const auto& e, const auto&) { EXPECT_EQ(e.geometry_type, QStringLiteral("point")); }},
        {"geometry_line_is_polyline", R"({"geometry_type": "line"})",
         [](const auto& e, const auto&) {
             EXPECT_EQ(e.geometry_type, QStringLiteral("polyline"));
         }},
        {"geometry_arc_is_polyline", R"({"geometry_type": "arc"})",
         [](const auto& e, const auto&) {
             EXPECT_EQ(e.geometry_type, QStringLiteral("polyline"));
         }},
        {"geometry_number_is_polyline", R"({"geometry_type": 3})",
         [](const auto& e, const auto&) {
             EXPECT_EQ(e.geometry_type, QStringLiteral("polyline"));
         }},
        {"entity_type_kept_then_written_trimmed", R"({"entity_type": "  ARC "})",
         [](const auto& e, const auto& w) {
             EXPECT_EQ(e.entity_type, QStringLiteral("  ARC "));
             EXPECT_EQ(w.value("entity_type").toString(), QStringLiteral("ARC"));
         }},
        {"blank_entity_type_not_written", R"({"entity_type": "   "})",
         [](const auto&, const auto& w) { EXPECT_FALSE(w.contains("entity_type")); }},
        {"negative_polyline_width_reads_zero", R"({"polyline_width": -2})",
         [](const auto& e, const auto& w) {
             EXPECT_EQ(e.polyline_width, 0.0);
             EXPECT_FALSE(w.contains("polyline_width"));
         }},
        {"stroke_width_text_reads_zero", R"({"stroke_width": "0.3"})",
         [](const auto& e, const auto& w) {
             EXPECT_EQ(e.stroke_width, 0.0);
             EXPECT_FALSE(w.contains("stroke_width"));
         }},
        {"color_rgb_two_elements_no_colour", R"({"color_rgb": [12, 40]})",
         [](const auto& e, const auto& w) {
             EXPECT_EQ(e.color_r, -1);
             EXPECT_EQ(e.color_g, -1);
             EXPECT_EQ(e.color_b, -1);
             EXPECT_FALSE(w.contains("color_rgb"));
         }},
        {"color_rgb_partial_kept_since_red_set", R"({"color_rgb": [12, -1, 3]})",
         [](const auto& e, const auto& w) {
             EXPECT_EQ(e.color_r, 12);
             EXPECT_EQ(e.color_g, -1);
             EXPECT_EQ(e.color_b, 3);
             EXPECT_EQ(w.value("color_rgb").toArray(), (QJsonArray{12, -1, 3}));
         }},
        {"color_rgb_fraction_element_is_none", R"({"color_rgb": [1.5, 2, "3"]})",
         [](const auto& e, const auto&) {
             EXPECT_EQ(e.color_r, -1);
             EXPECT_EQ(e.color_g, 2);
             EXPECT_EQ(e.color_b, -1);
         }},
        {"color_aci_fraction_is_none", R"({"color_aci": 2.5})",
         [](const auto& e, const auto&) { EXPECT_EQ(e.color_aci, -1); }},
        {"negative_linetype_scale_kept_not_written", R"({"linetype_scale_override": -1})",
         [](const auto& e, const auto& w) {
             EXPECT_EQ(e.linetype_scale_override, -1.0);
             EXPECT_FALSE(w.contains("linetype_scale_override"));
         }},
        {"attributes_of_different_length_dropped",
         R"({"attr_names": ["a", "b", "c"], "attr_values": ["1", "2"]})",
         [](const auto& e, const auto& w) {
             EXPECT_TRUE(e.attr_names.isEmpty());
             EXPECT_TRUE(e.attr_values.isEmpty());
             EXPECT_FALSE(w.contains("attr_names"));
             EXPECT_FALSE(w.contains("attr_values"));
         }},
        {"attr_values_without_names_ignored", R"({"attr_values": ["1"]})",
         [](const auto& e, const auto&) { EXPECT_TRUE(e.attr_values.isEmpty()); }},
        {"attribute_non_string_reads_empty",
         R"({"attr_names": ["a", 5], "attr_values": [true, "x"]})",
         [](const auto& e, const auto&) {
             EXPECT_EQ(e.attr_names, (QStringList{QStringLiteral("a"), QString()}));
             EXPECT_EQ(e.attr_values, (QStringList{QString(), QStringLiteral("x")}));
         }},
        {"street_projection_without_category_is_normal", R"({"source_type": "street_projection"})",
         [](const auto& e, const auto& w) {
             EXPECT_EQ(e.projection_category, QStringLiteral("normal"));
             EXPECT_EQ(w.value("projection_category").toString(), QStringLiteral("normal"));
         }},
        {"street_projection_capitalised_first_written_normal",
         R"({"source_type": "street_projection", "projection_category": "First",
             "projection_street_text": "  Jr. Puno  "})",
         [](const auto& e, const auto& w) {
             EXPECT_EQ(e.projection_category, QStringLiteral("First"));
             EXPECT_EQ(w.value("projection_category").toString(), QStringLiteral("normal"));
             EXPECT_EQ(w.value("projection_street_text").toString(), QStringLiteral("Jr. Puno"));
         }},
        {"category_of_non_street_not_written", R"({"projection_category": "first"})",
         [](const auto& e, const auto& w) {
             EXPECT_EQ(e.projection_category, QStringLiteral("first"));
             EXPECT_FALSE(w.contains("projection_category"));
         }},
        {"solid_fill_null_switches_fill_on", R"({"solid_fill": null})",
         [](const auto& e, const auto& w) {
             EXPECT_TRUE(e.has_fill);
             EXPECT_EQ(QColor(e.fill_r, e.fill_g, e.fill_b, e.fill_alpha),
                       QColor(200, 200, 200, 255));
             EXPECT_EQ(w.value("solid_fill").toObject(),
                       parse(R"({"r": 200, "g": 200, "b": 200, "a": 255})"));
         }},
        {"solid_fill_partial_components", R"({"solid_fill": {"r": 10, "g": "x", "a": 300}})",
         [](const auto& e, const auto&) {
             EXPECT_EQ(e.fill_r, 10);
             EXPECT_EQ(e.fill_g, 200);
             EXPECT_EQ(e.fill_b, 200);
             EXPECT_EQ(e.fill_alpha, 300);
         }},
        {"hatch_without_has_fill_switches_fill_on", R"({"hatch": {"pattern": "SOLID"}})",
         [](const auto& e, const auto& w) {
             EXPECT_TRUE(e.has_fill);
             EXPECT_EQ(w.value("has_fill"), QJsonValue(true));
         }},
        {"hatch_with_has_fill_false_wins_over_solid_fill",
         R"({"hatch": {"pattern": "ANSI31"}, "has_fill": false, "solid_fill": {"r": 1, "g": 2, "b": 3}})",
         [](const auto& e, const auto& w) {
             EXPECT_FALSE(e.has_fill);
             EXPECT_EQ(w.value("has_fill"), QJsonValue(false));
             EXPECT_FALSE(w.contains("solid_fill"));
         }},
        {"has_fill_without_hatch_ignored", R"({"has_fill": true, "hatch": {}})",
         [](const auto& e, const auto& w) {
             EXPECT_FALSE(e.has_fill);
             EXPECT_FALSE(w.contains("has_fill"));
             EXPECT_FALSE(w.contains("hatch"));
         }},
        {"subtipo_trimmed", R"({"subtipo": "  Agua "})",
         [](const auto& e, const auto& w) {
             EXPECT_EQ(e.subtipo, std::optional<QString>(QStringLiteral("Agua")));
             EXPECT_EQ(w.value("subtipo").toString(), QStringLiteral("Agua"));
         }},
        {"subtipo_empty_text_is_set", R"({"subtipo": ""})",
         [](const auto& e, const auto& w) {
             EXPECT_EQ(e.subtipo, std::optional<QString>(QString()));
             EXPECT_TRUE(w.contains("subtipo"));
         }},
        {"subtipo_number_not_set", R"({"subtipo": 4})",
         [](const auto& e, const auto&) { EXPECT_FALSE(e.subtipo.has_value()); }},
        {"name_callout_not_object_is_default", R"({"name_callout": "show"})",
         [](const auto& e, const auto& w) {
             EXPECT_EQ(e.name_callout, BaseGeometryCallout::Settings());
             EXPECT_FALSE(w.contains("name_callout"));
         }},
        {"name_callout_show_only_gets_leader_and_frame", R"({"name_callout": {"show": true}})",
         [](const auto& e, const auto& w) {
             EXPECT_TRUE(e.name_callout.show);
             EXPECT_TRUE(e.name_callout.leader);
             EXPECT_TRUE(e.name_callout.frame);
             EXPECT_EQ(w.value("name_callout").toObject(),
                       parse(R"({"show": true, "leader": true, "frame": true})"));
         }},
        {"layer_sin_capa_is_zero", R"({"layer": "sin capa"})",
         [](const auto& e, const auto&) { EXPECT_EQ(e.layer, QStringLiteral("0")); }},
        {"layer_trimmed", R"({"layer": "  Vías "})",
         [](const auto& e, const auto&) { EXPECT_EQ(e.layer, QStringLiteral("Vías")); }},
        {"angles_and_axes_written_only_off_default",
         R"({"start_angle": 1e-13, "end_angle": 360, "major_axis_x": 0, "major_axis_y": 2e-12,
             "minor_ratio": 1, "radius": -3})",
         [](const auto& e, const auto& w) {
             EXPECT_EQ(e.radius, -3.0);
             EXPECT_FALSE(w.contains("radius"));
             EXPECT_FALSE(w.contains("start_angle"));
             EXPECT_FALSE(w.contains("end_angle"));
             EXPECT_EQ(w.value("major_axis_x").toDouble(-1), 0.0);
             EXPECT_EQ(w.value("major_axis_y").toDouble(), 2e-12);
             EXPECT_FALSE(w.contains("minor_ratio"));
         }},
        {"blank_point_label_not_written", R"({"point_label": "  ", "point_description": " d "})",
         [](const auto& e, const auto& w) {
             EXPECT_EQ(e.point_label, QStringLiteral("  "));
             EXPECT_FALSE(w.contains("point_label"));
             EXPECT_EQ(w.value("point_description").toString(), QStringLiteral(" d "));
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Project::LineData e = readLine(parse(row.record));
        row.check(e, cadLineToJson(e));
    }
}

TEST(CadLineRecord, VertexRecordReading)
{
    struct Row {
        const char* name;
        const char* vertex;
        Vec3 pos;
        QString id;
        double bulge;
        bool hasPre;
        Vec3 pre;
    };
    const Row rows[] = {
        {"pos_one_element_is_origin", R"({"pos": [1]})", {0, 0, 0}, {}, 0, false, {}},
        {"pos_two_elements_z_zero", R"({"pos": [1, 2]})", {1, 2, 0}, {}, 0, false, {}},
        {"pos_text_element_is_zero", R"({"pos": [1, "a", 3]})", {1, 0, 3}, {}, 0, false, {}},
        {"id_whole_number", R"({"id": 7})", {}, QStringLiteral("7"), 0, false, {}},
        {"id_fraction", R"({"id": 7.25})", {}, QStringLiteral("7.25"), 0, false, {}},
        {"id_bool_is_empty", R"({"id": true})", {}, QString(), 0, false, {}},
        {"id_not_trimmed", R"({"id": " P1 "})", {}, QStringLiteral(" P1 "), 0, false, {}},
        {"bulge_text_is_zero", R"({"bulge": "0.5"})", {}, {}, 0, false, {}},
        {"pre_conversion_short_leaves_flag_clear",
         R"({"pos_pre_conversion": [4]})",
         {},
         {},
         0,
         false,
         {}},
        {"pre_conversion_two_elements",
         R"({"pos_pre_conversion": [4, 5]})",
         {},
         {},
         0,
         true,
         {4, 5, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QJsonObject record;
        record.insert("vertices", QJsonArray{parse(row.vertex)});
        const Project::LineData e = readLine(record);
        ASSERT_EQ(e.vertices.size(), 1);
        const Vertex& v = e.vertices.first();
        EXPECT_EQ(v.pos, row.pos);
        EXPECT_EQ(v.id, row.id);
        EXPECT_EQ(v.bulge, row.bulge);
        EXPECT_EQ(v.has_pos_pre_conversion, row.hasPre);
        EXPECT_EQ(v.pos_pre_conversion, row.pre);
    }

    // A non-object element still yields a vertex; a tiny bulge stays in the model but
    // is not written back; every load draws fresh QA UUIDs.
    const QJsonObject record = parse(R"({"vertices": [5, {"pos": [1, 1], "bulge": 1e-12}]})");
    const Project::LineData e = readLine(record);
    ASSERT_EQ(e.vertices.size(), 2);
    EXPECT_EQ(e.vertices[0].pos, (Vec3{0, 0, 0}));
    EXPECT_EQ(e.vertices[1].bulge, 1e-12);
    EXPECT_FALSE(cadLineToJson(e).value("vertices").toArray().at(1).toObject().contains("bulge"));
    EXPECT_FALSE(e.vertices[1].qa_vertex_id.isNull());
    EXPECT_NE(readLine(record).vertices[1].qa_vertex_id, e.vertices[1].qa_vertex_id);
}

TEST(CadLineRecord, LeaderIsRefittedToTheVerticesWhenWritten)
{
    Project::LineData e;
    e.entity_type = QStringLiteral("MULTILEADER");
    e.leader = parse(R"({"branches": [{"points": [[0, 0], [1, 1]], "dogleg": false}],
                         "text_pos": [1, 1], "text": "Pozo"})");
    e.vertices = {vertexAt(0, 0, 0), vertexAt(4, 5, 0)};
    const QJsonObject written = cadLineToJson(e);
    // The last point moved by (3, 4): the text follows it.
    EXPECT_EQ(written.value("leader").toObject(),
              parse(R"({"branches": [{"points": [[0, 0], [4, 5]], "dogleg": false}],
                        "text_pos": [4, 5], "text": "Pozo"})"));
    // The model is not changed by writing, and the reader stores the object as is.
    EXPECT_EQ(e.leader.value("text_pos").toArray(), (QJsonArray{1, 1}));
    EXPECT_EQ(readLine(written).leader, written.value("leader").toObject());
    EXPECT_TRUE(readLine(parse(R"({"leader": [1, 2]})")).leader.isEmpty());
}

TEST(CadLineRecord, BothReaderFormsGiveIdenticalEntities)
{
    // A mix of absent, null, mistyped and present members, duplicate ids included.
    const QJsonArray section = parseArray(R"([
        {},
        {"id": "A", "solid_fill": null, "color_rgb": null, "attr_names": null},
        {"id": "a", "layer": null, "geometry_type": null, "entity_type": " circle ", "radius": 2,
         "vertices": [{"pos": [1, 2, 3], "id": 4}], "solid_fill": {"r": 5}},
        {"id": " B ", "hatch": {"p": 1}, "has_fill": null, "attr_names": ["x"], "attr_values": null,
         "name_callout": {"show": true, "segment": 2, "segment_t": 1.7}, "subtipo": null},
        {"source_type": "manual_circle_radius",
         "vertices": [{"pos": [5, 0]}, {"pos": [4.330127018922194, 2.5]}, {"pos": [2.5, 4.330127018922194]},
                      {"pos": [0, 5]}, {"pos": [-2.5, 4.330127018922194]}, {"pos": [-4.330127018922194, 2.5]},
                      {"pos": [-5, 0]}, {"pos": [-4.330127018922194, -2.5]}, {"pos": [-2.5, -4.330127018922194]},
                      {"pos": [0, -5]}, {"pos": [2.5, -4.330127018922194]}, {"pos": [4.330127018922194, -2.5]}]},
        7,
        {"source_type": "street_projection", "projection_category": null, "color_rgb": [1, 2, 3]}
    ])");
    const QJsonArray untouched = section;
    Project constForm;
    Project copyingForm;
    readCadLineArray(constForm, section, true);
    readCadLineArray(copyingForm, section, false);
    ASSERT_EQ(constForm.lines.size(), section.size());
    ASSERT_EQ(copyingForm.lines.size(), section.size());
    for (qsizetype i = 0; i < section.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(stored(constForm.lines[i]), stored(copyingForm.lines[i]));
        EXPECT_EQ(cadLineToJson(constForm.lines[i]), cadLineToJson(copyingForm.lines[i]));
    }
    // The copying form works on a private copy: the document is unchanged.
    EXPECT_EQ(section, untouched);

    // Spot checks of what both read.
    EXPECT_EQ(constForm.lines[1].has_fill, true); // "solid_fill": null
    EXPECT_EQ(constForm.lines[2].id, QStringLiteral("CAD_BASE_3"));
    EXPECT_EQ(constForm.lines[2].entity_type, QStringLiteral("CIRCLE"));
    EXPECT_FALSE(constForm.lines[2].has_fill);
    EXPECT_TRUE(constForm.lines[3].has_fill); // hatch with "has_fill": null
    EXPECT_TRUE(constForm.lines[3].attr_names.isEmpty());
    EXPECT_EQ(constForm.lines[4].vertices.size(), 1);
    EXPECT_EQ(constForm.lines[5].id, QStringLiteral("CAD_BASE_6")); // non-object element
    EXPECT_EQ(constForm.lines[6].projection_category, QStringLiteral("normal"));
}

// ---------------------------------------------------------------- circles

TEST(CadLineCircles, IsCircleLineData)
{
    struct Row {
        const char* name;
        const char* entityType;
        const char* geometryType;
        bool expected;
    };
    const Row rows[] = {
        {"entity_upper", "CIRCLE", "", true},
        {"entity_lower_padded", "  circle ", "polyline", true},
        {"geometry_mixed_case", "", " Circle", true},
        {"arc_polyline", "ARC", "polyline", false},
        {"circles_plural", "CIRCLES", "", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Project::LineData e;
        e.entity_type = QString::fromUtf8(row.entityType);
        e.geometry_type = QString::fromUtf8(row.geometryType);
        EXPECT_EQ(isCircleLineData(e), row.expected);
    }
}

TEST(CadLineCircles, NormalisationOfCircleEntities)
{
    struct Row {
        const char* name;
        const char* entityType;
        const char* geometryType;
        double radius;
        int vertexCount;
        const char* expectedEntity;
        const char* expectedGeometry;
        bool expectedFill;
    };
    const Row rows[] = {
        {"entity_circle_complete", " circle ", "polyline", 5, 1, "CIRCLE", "circle", false},
        {"geometry_circle_complete", "", "Circle", 3, 1, "CIRCLE", "circle", false},
        {"entity_circle_without_radius", " circle ", "polyline", 0, 1, " circle ", "circle", true},
        {"entity_circle_without_vertex", "CIRCLE", "polygon", 5, 0, "CIRCLE", "circle", true},
        {"geometry_circle_without_radius", "", "circle", 0, 1, "", "circle", true},
        {"not_a_circle", "ARC", "polyline", 5, 1, "ARC", "polyline", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Project::LineData e;
        e.entity_type = QString::fromUtf8(row.entityType);
        e.geometry_type = QString::fromUtf8(row.geometryType);
        e.radius = row.radius;
        e.has_fill = true;
        for (int i = 0; i < row.vertexCount; ++i)
            e.vertices.append(vertexAt(10, 20, 0));
        normalizeManualCircleLineData(e);
        EXPECT_EQ(e.entity_type, QString::fromUtf8(row.expectedEntity));
        EXPECT_EQ(e.geometry_type, QString::fromUtf8(row.expectedGeometry));
        EXPECT_EQ(e.has_fill, row.expectedFill);
        EXPECT_EQ(e.radius, row.radius);
        EXPECT_EQ(e.vertices.size(), row.vertexCount);
    }
}

TEST(CadLineCircles, ManualCircleRingCollapsesToItsCentre)
{
    // Vertices on the circle of centre (100, 200) and radius 5, starting at angle 0;
    // `bump` moves the first vertex radially outwards.
    auto ring = [](int count, double bump) {
        QList<Vertex> vertices;
        for (int k = 0; k < count; ++k) {
            const double a = 2.0 * std::numbers::pi * k / count;
            const double r = 5.0 + (k == 0 ? bump : 0.0);
            vertices.append(
                vertexAt(100.0 + r * std::cos(a), 200.0 + r * std::sin(a), k == 0 ? 7.0 : 9.0));
        }
        return vertices;
    };
    struct Row {
        const char* name;
        const char* source;
        int count;
        double bump;
        bool collapses;
        double radius;  // expected, m
        double centreX; // expected, m
    };
    // With one vertex pushed out by b, the mean centre moves by b/n towards it and the
    // mean distance grows by b/n (first order; the second-order terms are < 1e-8 m).
    const Row rows[] = {
        {"sixteen_on_circle", "manual_circle_radius", 16, 0.0, true, 5.0, 100.0},
        {"twelve_on_circle", "manual_circle_diameter", 12, 0.0, true, 5.0, 100.0},
        {"source_with_blanks", "  manual_circle_radius ", 16, 0.0, true, 5.0, 100.0},
        {"eleven_vertices_stay", "manual_circle_radius", 11, 0.0, false, 0.0, 0.0},
        {"other_source_stays", "manual_circle", 16, 0.0, false, 0.0, 0.0},
        // 0.005 m out: 0.0047 m from the fitted circle, tolerance 0.002 · 5.0003 = 0.0100 m.
        {"within_tolerance", "manual_circle_radius", 16, 0.005, true, 5.0 + 0.005 / 16,
         100.0 + 0.005 / 16},
        // 0.02 m out: 0.0175 m from the fitted circle, beyond the 0.0100 m tolerance.
        {"one_vertex_off_circle", "manual_circle_radius", 16, 0.02, false, 0.0, 0.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Project::LineData e;
        e.source_type = QString::fromUtf8(row.source);
        e.entity_type = QStringLiteral("LWPOLYLINE");
        e.geometry_type = QStringLiteral("polygon");
        e.has_fill = true;
        e.vertices = ring(row.count, row.bump);
        const QList<Vertex> before = e.vertices;
        normalizeManualCircleLineData(e);
        if (!row.collapses) {
            EXPECT_EQ(e.vertices.size(), before.size());
            EXPECT_EQ(e.vertices.first().pos, before.first().pos);
            EXPECT_EQ(e.geometry_type, QStringLiteral("polygon"));
            EXPECT_EQ(e.entity_type, QStringLiteral("LWPOLYLINE"));
            EXPECT_TRUE(e.has_fill);
            EXPECT_EQ(e.radius, 0.0);
            continue;
        }
        ASSERT_EQ(e.vertices.size(), 1);
        const Vertex& c = e.vertices.first();
        EXPECT_EQ(c.id, QStringLiteral("C"));
        EXPECT_NEAR(c.pos.x, row.centreX, 1e-8);
        EXPECT_NEAR(c.pos.y, 200.0, 1e-8);
        EXPECT_EQ(c.pos.z, 7.0); // height of the first vertex
        EXPECT_EQ(c.bulge, 0.0);
        EXPECT_FALSE(c.has_pos_pre_conversion);
        EXPECT_NEAR(e.radius, row.radius, 1e-8);
        EXPECT_EQ(e.geometry_type, QStringLiteral("circle"));
        EXPECT_EQ(e.entity_type, QStringLiteral("CIRCLE"));
        EXPECT_FALSE(e.has_fill);
    }
}

TEST(CadLineCircles, ReaderRunsTheNormalisation)
{
    // Entity type CIRCLE with a radius and a vertex: no fill even with "solid_fill".
    const Project::LineData e = readLine(parse(
        R"({"entity_type": "CIRCLE", "radius": 5, "vertices": [{"pos": [1, 2]}], "solid_fill": {}})"));
    EXPECT_EQ(e.geometry_type, QStringLiteral("circle"));
    EXPECT_FALSE(e.has_fill);
    EXPECT_FALSE(cadLineToJson(e).contains("solid_fill"));
}

// ---------------------------------------------------------------- ids

namespace
{

enum class Section { Lines, Polylines, Texts };

QStringList idsAfterLoad(Section section, const QStringList& ids)
{
    QJsonArray array;
    for (const QString& id : ids)
        array.append(QJsonObject{{QStringLiteral("id"), id}});
    Project p;
    QStringList out;
    switch (section) {
    case Section::Lines:
        readCadLineArray(p, array, true);
        for (const auto& e : std::as_const(p.lines))
            out << e.id;
        break;
    case Section::Polylines: {
        SectionIdRepair repair(QStringLiteral("CAD_POLYLINE"));
        for (qsizetype i = 0; i < array.size(); ++i)
            out << polylineFromJson(array.at(i).toObject(), int(i), repair).id;
        break;
    }
    case Section::Texts: {
        SectionIdRepair repair(QStringLiteral("CAD_TEXT"));
        for (qsizetype i = 0; i < array.size(); ++i)
            out << cadTextFromJson(array.at(i).toObject(), int(i), repair).id;
        break;
    }
    }
    return out;
}

} // namespace

TEST(CadSectionIds, RepairedPerSectionAfterCaseFolding)
{
    struct Row {
        const char* name;
        QStringList ids;
        QStringList expected; // "%P" stands for the section's prefix
    };
    const Row rows[] = {
        {"kept_when_unique", {"A", "B"}, {"A", "B"}},
        {"trimmed", {"  Lote 1 "}, {"Lote 1"}},
        {"blank_replaced", {"", "   "}, {"%P_1", "%P_2"}},
        {"case_duplicate_uses_own_position", {"x", "A", "a"}, {"x", "A", "%P_3"}},
        {"accented_case_duplicate", {"Vía Ñ", "VÍA ñ"}, {"Vía Ñ", "%P_2"}},
        {"generated_taken_adds_counter", {"%P_2", "%p_2"}, {"%P_2", "%P_2_2"}},
        {"counter_advances", {"%P_3", "%P_3_2", ""}, {"%P_3", "%P_3_2", "%P_3_3"}},
    };
    const struct {
        Section section;
        const char* prefix;
    } sections[] = {{Section::Lines, "CAD_BASE"},
                    {Section::Polylines, "CAD_POLYLINE"},
                    {Section::Texts, "CAD_TEXT"}};
    for (const auto& s : sections) {
        const QString prefix = QString::fromUtf8(s.prefix);
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(s.prefix) + " " + row.name);
            QStringList ids = row.ids;
            ids.replaceInStrings(QStringLiteral("%P"), prefix);
            ids.replaceInStrings(QStringLiteral("%p"), prefix.toLower());
            QStringList expected = row.expected;
            expected.replaceInStrings(QStringLiteral("%P"), prefix);
            EXPECT_EQ(idsAfterLoad(s.section, ids), expected);
        }
    }
}

TEST(CadSectionIds, SectionsDoNotShareIds)
{
    QJsonObject doc;
    doc.insert("lineas_data", parseArray(R"([{"id": "A"}])"));
    doc.insert("polylines_data", parseArray(R"([{"id": "a"}])"));
    doc.insert("textos_cad_data", parseArray(R"([{"id": "A"}])"));
    Project p;
    readCadLineSection(p, doc, DocumentContext{});
    readPolylineSection(p, doc, DocumentContext{});
    readCadTextSection(p, doc, DocumentContext{});
    ASSERT_EQ(p.lines.size(), 1);
    ASSERT_EQ(p.polylines.size(), 1);
    ASSERT_EQ(p.texts.size(), 1);
    EXPECT_EQ(p.lines[0].id, QStringLiteral("A"));
    EXPECT_EQ(p.polylines[0].id, QStringLiteral("a"));
    EXPECT_EQ(p.texts[0].id, QStringLiteral("A"));
}

// ---------------------------------------------------------------- polylines

TEST(PolylineRecord, EveryMemberRoundTrips)
{
    PolylineData p;
    p.id = QStringLiteral("PL_1");
    p.display_name = QStringLiteral("Eje vía");
    p.type = QStringLiteral("polyline");
    p.source_type = QStringLiteral("manual");
    p.layer = QStringLiteral("EJES");
    p.is_visible = false;
    p.has_fill = true;
    p.fill_r = 9;
    p.fill_g = 8;
    p.fill_b = 7;
    p.fill_alpha = 60;
    p.color_r = 255;
    p.color_g = 0;
    p.color_b = 16;
    p.points = {{1.5, 2.5, 3.5}, {10, 0, 0}, {10, 10, -1}};
    p.stroke_width = 0.25;
    p.linetype_override = 3;
    p.linetype_scale_override = 0.5;
    p.label_offsets = parse(R"({"v0": [1, 2], "d1": [-0.5, 0.25]})");
    p.bulges = {0.0, 0.41421356, 0.0};

    const QJsonObject written = polylineToJson(p);
    EXPECT_EQ(written.value("color_hex").toString(), QStringLiteral("#ff0010"));
    EXPECT_EQ(written.value("points").toArray(),
              parseArray("[[1.5, 2.5, 3.5], [10, 0, 0], [10, 10, -1]]"));
    const PolylineData back = readPolyline(written);
    EXPECT_EQ(back, p);
    EXPECT_EQ(polylineToJson(back), written);
}

TEST(PolylineRecord, ReaderDefaultsAndEdgeCases)
{
    using Check = std::function<void(const PolylineData&, const QJsonObject& rewritten)>;
    struct Row {
        const char* name;
        const char* record;
        Check check;
    };
    const Row rows[] = {
        {"empty_element", "{}",
         [](const auto& p, const auto& w) {
             EXPECT_EQ(p.id, QStringLiteral("CAD_POLYLINE_1"));
             EXPECT_EQ(p.layer, QStringLiteral("0"));
             EXPECT_TRUE(p.is_visible);
             EXPECT_TRUE(p.points.isEmpty());
             EXPECT_EQ(p.color_r, -1);
             EXPECT_FALSE(p.has_fill);
             const QStringList keys = {"display_name", "id",          "is_visible", "layer",
                                       "points",       "source_type", "type"};
             EXPECT_EQ(keysOf(w), keys);
         }},
        {"upper_case_hex_written_lower_with_components", R"({"color_hex": "#A0B1C2"})",
         [](const auto& p, const auto& w) {
             EXPECT_EQ(QColor(p.color_r, p.color_g, p.color_b), QColor(160, 177, 194));
             EXPECT_EQ(w.value("color_hex").toString(), QStringLiteral("#a0b1c2"));
             EXPECT_EQ(w.value("color_r").toInt(), 160);
             EXPECT_EQ(w.value("color_g").toInt(), 177);
             EXPECT_EQ(w.value("color_b").toInt(), 194);
         }},
        {"hex_with_alpha_drops_alpha",
         R"({"color_hex": "#80102030", "color_r": 1, "color_g": 1, "color_b": 1})",
         [](const auto& p, const auto&) {
             EXPECT_EQ(QColor(p.color_r, p.color_g, p.color_b), QColor(16, 32, 48));
         }},
        {"svg_keyword", R"({"color_hex": "red"})",
         [](const auto& p, const auto&) {
             EXPECT_EQ(QColor(p.color_r, p.color_g, p.color_b), QColor(255, 0, 0));
         }},
        {"bad_hex_falls_back_to_components_limited",
         R"({"color_hex": "verde", "color_r": 300, "color_g": 10, "color_b": 20})",
         [](const auto& p, const auto&) {
             EXPECT_EQ(p.color_r, 255);
             EXPECT_EQ(p.color_g, 10);
             EXPECT_EQ(p.color_b, 20);
         }},
        {"missing_component_gives_no_colour",
         R"({"color_hex": "verde", "color_r": 300, "color_b": 20})",
         [](const auto& p, const auto& w) {
             EXPECT_EQ(p.color_r, -1);
             EXPECT_EQ(p.color_g, -1);
             EXPECT_EQ(p.color_b, -1);
             EXPECT_FALSE(w.contains("color_hex"));
             EXPECT_FALSE(w.contains("color_r"));
         }},
        {"points_short_and_non_array_skipped",
         R"({"points": [[1, 2], [3], [4, 5, 6], "x", {"x": 1}]})",
         [](const auto& p, const auto&) {
             EXPECT_EQ(p.points, (QList<Vec3>{{1, 2, 0}, {4, 5, 6}}));
         }},
        {"bulges_wrong_length_ignored", R"({"points": [[0, 0], [1, 0]], "bulges": [0.5]})",
         [](const auto& p, const auto& w) {
             EXPECT_TRUE(p.bulges.isEmpty());
             EXPECT_FALSE(w.contains("bulges"));
         }},
        {"bulges_all_zero_emptied", R"({"points": [[0, 0], [1, 0]], "bulges": [0, 0]})",
         [](const auto& p, const auto&) { EXPECT_TRUE(p.bulges.isEmpty()); }},
        {"bulge_on_last_point_only_emptied",
         R"({"points": [[0, 0], [1, 0], [2, 0]], "bulges": [0, 1e-11, 0.7]})",
         [](const auto& p, const auto&) { EXPECT_TRUE(p.bulges.isEmpty()); }},
        {"bulge_text_element_reads_zero",
         R"({"points": [[0, 0], [1, 0], [2, 0]], "bulges": ["a", 0.5, 0.25]})",
         [](const auto& p, const auto& w) {
             EXPECT_EQ(p.bulges, (QList<double>{0.0, 0.5, 0.25}));
             EXPECT_EQ(w.value("bulges").toArray(), parseArray("[0, 0.5, 0.25]"));
         }},
        {"bulges_counted_against_points_read",
         R"({"points": [[0, 0], [1], [2, 0]], "bulges": [0.5, 0]})",
         [](const auto& p, const auto&) {
             EXPECT_EQ(p.bulges, (QList<double>{0.5, 0.0}));
         }},
        {"first_type_without_category", R"({"type": "street_projection_first"})",
         [](const auto& p, const auto& w) {
             EXPECT_EQ(p.projection_category, QStringLiteral("first"));
             EXPECT_EQ(w.value("projection_category").toString(), QStringLiteral("first"));
         }},
        {"first_type_with_normal_category_written_first",
         R"({"type": "street_projection_first", "projection_category": "normal"})",
         [](const auto& p, const auto& w) {
             EXPECT_EQ(p.projection_category, QStringLiteral("normal"));
             EXPECT_EQ(w.value("projection_category").toString(), QStringLiteral("first"));
         }},
        {"street_source_blank_category_is_normal",
         R"({"source_type": "street_projection", "projection_category": "  ", "projection_street_text": " Jr. Puno "})",
         [](const auto& p, const auto& w) {
             EXPECT_EQ(p.projection_category, QStringLiteral("normal"));
             EXPECT_EQ(p.projection_street_text, QStringLiteral(" Jr. Puno "));
             EXPECT_EQ(w.value("projection_street_text").toString(), QStringLiteral("Jr. Puno"));
         }},
        {"non_street_category_not_written",
         R"({"type": "polygon", "projection_category": "first"})",
         [](const auto&, const auto& w) { EXPECT_FALSE(w.contains("projection_category")); }},
        {"solid_fill_empty_object", R"({"solid_fill": {}})",
         [](const auto& p, const auto&) {
             EXPECT_TRUE(p.has_fill);
             EXPECT_EQ(QColor(p.fill_r, p.fill_g, p.fill_b, p.fill_alpha),
                       QColor(200, 200, 200, 255));
         }},
        {"solid_fill_alpha_out_of_range_kept", R"({"solid_fill": {"a": 300}})",
         [](const auto& p, const auto& w) {
             EXPECT_EQ(p.fill_alpha, 300);
             EXPECT_EQ(w.value("solid_fill").toObject().value("a").toInt(), 300);
         }},
        {"label_offsets_non_object_empty", R"({"label_offsets": [1, 2]})",
         [](const auto& p, const auto& w) {
             EXPECT_TRUE(p.label_offsets.isEmpty());
             EXPECT_FALSE(w.contains("label_offsets"));
         }},
        {"conditional_style_keys",
         R"({"stroke_width": -1, "linetype_override": -3, "linetype_scale_override": 0})",
         [](const auto& p, const auto& w) {
             EXPECT_EQ(p.stroke_width, -1.0);
             EXPECT_FALSE(w.contains("stroke_width"));
             EXPECT_FALSE(w.contains("linetype_override"));
             EXPECT_FALSE(w.contains("linetype_scale_override"));
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const PolylineData p = readPolyline(parse(row.record));
        row.check(p, polylineToJson(p));
    }
}

TEST(PolylineRecord, SectionPresenceAndShape)
{
    Project p;
    readPolylineSection(p, parse(R"({"lineas_data": []})"), DocumentContext{});
    EXPECT_TRUE(p.polylines.isEmpty());
    readPolylineSection(p, parse(R"({"polylines_data": {"id": "x"}})"), DocumentContext{});
    EXPECT_TRUE(p.polylines.isEmpty());
    // Every element yields one polyline, a non-object one too.
    readPolylineSection(p, parse(R"({"polylines_data": [3, {"id": "B"}]})"), DocumentContext{});
    ASSERT_EQ(p.polylines.size(), 2);
    EXPECT_EQ(p.polylines[0].id, QStringLiteral("CAD_POLYLINE_1"));
    EXPECT_EQ(p.polylines[1].id, QStringLiteral("B"));

    QJsonObject doc;
    writePolylineSection(Project(), doc, DocumentContext{});
    EXPECT_EQ(doc.value("polylines_data"), QJsonValue(QJsonArray()));
}

// ---------------------------------------------------------------- texts

TEST(CadTextRecord, EveryMemberRoundTrips)
{
    TextData t;
    t.id = QStringLiteral("T1");
    t.content = QStringLiteral("Mz. A\nLote 3");
    t.pos = {500000.5, 8650000.25, 12.0};
    t.height = 1.8;
    t.width = 25.0;
    t.line_spacing_factor = 1.5;
    t.rotation = -30.0;
    t.width_factor = 0.8;
    t.font_family = QStringLiteral("Romans");
    t.alignment = QStringLiteral("right");
    t.bold = true;
    t.italic = true;
    t.color_hex = QStringLiteral("#00ff00");
    t.source_type = QStringLiteral("dxf");
    t.layer = QStringLiteral("TEXTOS_DXF");
    t.is_visible = false;
    t.attachment_point = 5;
    t.cad_text_data = parse(R"({"cad_text_metrics": true, "cad_mtext": "{\\fArial;x}"})");

    const QJsonObject written = cadTextToJson(t);
    const TextData back = readText(written);
    EXPECT_EQ(back, t);
    EXPECT_EQ(cadTextToJson(back), written);
}

TEST(CadTextRecord, ReaderDefaultsAndEdgeCases)
{
    using Check = std::function<void(const TextData&, const QJsonObject& rewritten)>;
    struct Row {
        const char* name;
        const char* record;
        Check check;
    };
    const Row rows[] = {
        {"empty_element", "{}",
         [](const auto& t, const auto& w) {
             EXPECT_EQ(t.id, QStringLiteral("CAD_TEXT_1"));
             EXPECT_TRUE(t.content.isEmpty());
             EXPECT_EQ(t.pos, (Vec3{0, 0, 0}));
             EXPECT_EQ(t.height, 2.5);
             EXPECT_EQ(t.font_family, QStringLiteral("Arial"));
             EXPECT_EQ(t.alignment, QStringLiteral("left"));
             EXPECT_EQ(t.layer, QStringLiteral("Textos"));
             EXPECT_EQ(t.source_type, QStringLiteral("manual"));
             EXPECT_EQ(t.attachment_point, 7);
             EXPECT_TRUE(t.is_visible);
             for (const char* key :
                  {"bold", "italic", "color_hex", "attachment_point", "cad_text_data"})
                 EXPECT_FALSE(w.contains(QLatin1String(key))) << key;
         }},
        {"width_factor_zero", R"({"width_factor": 0})",
         [](const auto& t, const auto&) { EXPECT_EQ(t.width_factor, 1.0); }},
        {"width_factor_negative", R"({"width_factor": -2})",
         [](const auto& t, const auto&) { EXPECT_EQ(t.width_factor, 1.0); }},
        {"width_factor_half_kept", R"({"width_factor": 0.5})",
         [](const auto& t, const auto&) { EXPECT_EQ(t.width_factor, 0.5); }},
        {"line_spacing_below_half", R"({"line_spacing_factor": 0.4})",
         [](const auto& t, const auto&) { EXPECT_EQ(t.line_spacing_factor, 1.0); }},
        {"line_spacing_half_kept", R"({"line_spacing_factor": 0.5})",
         [](const auto& t, const auto&) { EXPECT_EQ(t.line_spacing_factor, 0.5); }},
        {"font_empty_kept", R"({"font_family": ""})",
         [](const auto& t, const auto&) { EXPECT_EQ(t.font_family, QString()); }},
        {"font_number_is_arial", R"({"font_family": 3})",
         [](const auto& t, const auto&) { EXPECT_EQ(t.font_family, QStringLiteral("Arial")); }},
        {"alignment_center_padded", R"({"alignment": "  Center "})",
         [](const auto& t, const auto& w) {
             EXPECT_EQ(t.alignment, QStringLiteral("center"));
             EXPECT_EQ(w.value("alignment").toString(), QStringLiteral("center"));
         }},
        {"alignment_right_upper", R"({"alignment": "RIGHT"})",
         [](const auto& t, const auto&) { EXPECT_EQ(t.alignment, QStringLiteral("right")); }},
        {"alignment_middle_is_left", R"({"alignment": "middle"})",
         [](const auto& t, const auto&) { EXPECT_EQ(t.alignment, QStringLiteral("left")); }},
        {"layer_empty_is_zero", R"({"layer": ""})",
         [](const auto& t, const auto&) { EXPECT_EQ(t.layer, QStringLiteral("0")); }},
        {"layer_number_is_textos", R"({"layer": 4})",
         [](const auto& t, const auto&) { EXPECT_EQ(t.layer, QStringLiteral("Textos")); }},
        {"attachment_out_of_range_kept", R"({"attachment_point": 12})",
         [](const auto& t, const auto& w) {
             EXPECT_EQ(t.attachment_point, 12);
             EXPECT_EQ(w.value("attachment_point").toInt(), 12);
         }},
        {"attachment_fraction_is_default", R"({"attachment_point": 2.5})",
         [](const auto& t, const auto& w) {
             EXPECT_EQ(t.attachment_point, 7);
             EXPECT_FALSE(w.contains("attachment_point"));
         }},
        {"colour_padded_kept_written_trimmed", R"({"color_hex": " #ff0000 "})",
         [](const auto& t, const auto& w) {
             EXPECT_EQ(t.color_hex, QStringLiteral(" #ff0000 "));
             EXPECT_EQ(w.value("color_hex").toString(), QStringLiteral("#ff0000"));
         }},
        {"pos_short_is_origin", R"({"pos": [4]})",
         [](const auto& t, const auto&) {
             EXPECT_EQ(t.pos, (Vec3{0, 0, 0}));
         }},
        {"pos_two_elements", R"({"pos": [4, 5]})",
         [](const auto& t, const auto&) {
             EXPECT_EQ(t.pos, (Vec3{4, 5, 0}));
         }},
        {"mistyped_flags_default",
         R"({"bold": 1, "italic": "true", "is_visible": 0, "height": "3"})",
         [](const auto& t, const auto&) {
             EXPECT_FALSE(t.bold);
             EXPECT_FALSE(t.italic);
             EXPECT_TRUE(t.is_visible);
             EXPECT_EQ(t.height, 2.5);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const TextData t = readText(parse(row.record));
        row.check(t, cadTextToJson(t));
    }
}

TEST(CadTextRecord, SectionSkipsNonObjectsButCountsTheirPositions)
{
    Project p;
    readCadTextSection(p, parse(R"({"textos_cad_data": [5, {}]})"), DocumentContext{});
    ASSERT_EQ(p.texts.size(), 1);
    EXPECT_EQ(p.texts[0].id, QStringLiteral("CAD_TEXT_2"));

    Project none;
    readCadTextSection(none, parse(R"({"textos_cad_data": {"id": "x"}})"), DocumentContext{});
    EXPECT_TRUE(none.texts.isEmpty());

    QJsonObject doc;
    writeCadTextSection(Project(), doc, DocumentContext{});
    EXPECT_FALSE(doc.contains("textos_cad_data"));
}

// ---------------------------------------------------------------- whole document

TEST(CadSectionsDocument, SaveLoadSaveGivesTheSameSections)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("cad.vrk"));

    Project p;
    Project::LineData leader;
    leader.id = QStringLiteral("ML1");
    leader.entity_type = QStringLiteral("MULTILEADER");
    leader.leader = parse(R"({"branches": [{"points": [[0, 0], [2, 2], [4, 2]], "dogleg": true}],
                              "text_pos": [4, 2], "text": "Buzón"})");
    leader.vertices = {vertexAt(0, 0, 0), vertexAt(2, 2, 0), vertexAt(4, 2, 0)};
    p.lines = {fullLine(), Project::LineData(), leader};
    PolylineData pl;
    pl.points = {{0, 0, 0}, {5, 0, 0}};
    pl.bulges = {1.0, 0.0};
    p.polylines = {pl, PolylineData()};
    TextData t;
    t.content = QStringLiteral("Norte");
    p.texts = {t};

    const QJsonObject first = p.serializeToJsonObject(file);
    EXPECT_EQ(first.value("lineas_data").toArray().size(), 3);
    EXPECT_EQ(first.value("polylines_data").toArray().size(), 2);
    EXPECT_EQ(first.value("textos_cad_data").toArray().size(), 1);
    const QJsonObject summary = first.value("resumen_proyecto").toObject();
    EXPECT_EQ(summary.value("total_lineas").toInt(), 3);
    EXPECT_EQ(summary.value("total_polylines").toInt(), 2);
    EXPECT_EQ(summary.value("total_textos_cad").toInt(), 1);

    ASSERT_TRUE(p.saveToJson(file));
    Project loaded;
    ASSERT_TRUE(loaded.loadFromJson(file));
    ASSERT_EQ(loaded.lines.size(), 3);
    EXPECT_EQ(stored(loaded.lines[0]), stored(fullLine()));
    // The blank ids got their generated ids at this load.
    EXPECT_EQ(loaded.lines[1].id, QStringLiteral("CAD_BASE_2"));
    EXPECT_EQ(loaded.polylines[0].id, QStringLiteral("CAD_POLYLINE_1"));
    EXPECT_EQ(loaded.texts[0].id, QStringLiteral("CAD_TEXT_1"));

    // From now on the ids are stable: a second round trip changes nothing.
    const QJsonObject second = loaded.serializeToJsonObject(file);
    ASSERT_TRUE(loaded.saveToJson(file));
    Project again;
    ASSERT_TRUE(again.loadFromJson(file));
    const QJsonObject third = again.serializeToJsonObject(file);
    for (const char* key : {"lineas_data", "polylines_data", "textos_cad_data"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(third.value(QLatin1String(key)), second.value(QLatin1String(key)));
    }
}

TEST(CadSectionsDocument, EmptyProjectWritesEmptyArraysAndNoTexts)
{
    const QJsonObject doc = Project().serializeToJsonObject(QString());
    EXPECT_EQ(doc.value("lineas_data"), QJsonValue(QJsonArray()));
    EXPECT_EQ(doc.value("polylines_data"), QJsonValue(QJsonArray()));
    EXPECT_FALSE(doc.contains("textos_cad_data"));
}
