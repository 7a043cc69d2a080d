#include "model/Project.h"
#include "model/document/DocumentSections.h"

#include "testing/model/RecordPrinters.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <limits>

using namespace Velmo;

namespace
{

QJsonObject parse(const char* json)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(json), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << json;
    return doc.object();
}

const DocumentContext kNoPath{};

QJsonObject written(const Project& p)
{
    QJsonObject doc;
    writeUiAndLayerSections(p, doc, kNoPath);
    return doc;
}

Project readFrom(const QJsonObject& doc)
{
    Project p;
    readUiAndLayerSections(p, doc, kNoPath);
    return p;
}

LayerDef singleLayerFrom(const char* record)
{
    QJsonObject doc;
    doc.insert("capas", QJsonArray{parse(record)});
    const Project p = readFrom(doc);
    EXPECT_EQ(p.layers.size(), 1);
    return p.layers.value(0);
}

} // namespace

TEST(UiAndLayerSections, LotLabelFontsWrittenOnlyWhenNotAllArial)
{
    struct Row {
        const char* name;
        QString global;
        QString vertex;
        QString manzana;
        bool written;
    };
    const Row rows[] = {
        {"all_default", {}, {}, {}, false},
        {"arial_in_any_case", "arial", "ARIAL", " Arial ", false},
        {"one_kind_calibri", {}, "Calibri", {}, true},
        {"global_calibri", "Calibri", {}, {}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Project p;
        p.lot_label_fonts.global = row.global;
        p.lot_label_fonts.byKind[static_cast<int>(LotLabelFontKind::Vertex)] = row.vertex;
        p.lot_label_fonts.byKind[static_cast<int>(LotLabelFontKind::Manzana)] = row.manzana;
        const QJsonObject doc = written(p);
        EXPECT_EQ(doc.contains("lot_label_fonts"), row.written);
        if (row.written) {
            EXPECT_EQ(doc.value("lot_label_fonts").toObject(), p.lot_label_fonts.toJson());
        }
    }

    // A document without the key restores the all-Arial default.
    Project p;
    p.lot_label_fonts.global = QStringLiteral("Calibri");
    readUiAndLayerSections(p, QJsonObject(), kNoPath);
    EXPECT_TRUE(p.lot_label_fonts.isDefault());
    EXPECT_EQ(p.lot_label_fonts.family(LotLabelFontKind::Angle), QStringLiteral("Arial"));

    const Project read =
        readFrom(parse(R"({"lot_label_fonts": {"global": " Tahoma ", "bearing": "Consolas"}})"));
    EXPECT_EQ(read.lot_label_fonts.family(LotLabelFontKind::Vertex), QStringLiteral("Tahoma"));
    EXPECT_EQ(read.lot_label_fonts.family(LotLabelFontKind::Bearing), QStringLiteral("Consolas"));
}

TEST(UiAndLayerSections, AnnotationProfilesReading)
{
    struct Row {
        const char* name;
        const char* doc;
        QStringList ids;
        const char* active;
    };
    const Row rows[] = {
        {"repeated_blank_and_unnamed_dropped",
         R"({"annotation_profiles": [{"id": "a", "name": "A"}, {"id": "a", "name": "A2"},
                                     {"id": "b", "name": "  "}, {"id": "", "name": "C"},
                                     {"name": "D"}, {"id": 4, "name": "E"}, 7,
                                     {"id": "c", "name": "C"}],
             "active_annotation_profile_id": "c"})",
         {"a", "c"},
         "c"},
        {"unknown_active_becomes_first",
         R"({"annotation_profiles": [{"id": "a", "name": "A"}],
             "active_annotation_profile_id": "zzz"})",
         {"a"},
         "a"},
        {"ids_are_case_sensitive",
         R"({"annotation_profiles": [{"id": "a", "name": "A"}, {"id": "A", "name": "B"}],
             "active_annotation_profile_id": "A"})",
         {"a", "A"},
         "A"},
        {"no_profiles_active_kept", R"({"active_annotation_profile_id": "zzz"})", {}, "zzz"},
        {"profiles_not_an_array", R"({"annotation_profiles": {"id": "a", "name": "A"}})", {}, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Project p = readFrom(parse(row.doc));
        QStringList ids;
        for (const QJsonObject& profile : p.annotation_profiles)
            ids << profile.value("id").toString();
        EXPECT_EQ(ids, row.ids);
        EXPECT_EQ(p.active_annotation_profile_id, QString::fromUtf8(row.active));
    }

    // Profiles are kept unchanged, with every member they carry.
    const Project p = readFrom(parse(R"({"annotation_profiles": [
        {"id": "a", "name": "A", "styles": {"vertex_text_height_mm": 2.5}, "scale_table": []}]})"));
    ASSERT_EQ(p.annotation_profiles.size(), 1);
    EXPECT_EQ(
        p.annotation_profiles[0],
        parse(
            R"({"id": "a", "name": "A", "styles": {"vertex_text_height_mm": 2.5}, "scale_table": []})"));
    EXPECT_TRUE(p.hasAnnotationProfile(QStringLiteral("a")));
    EXPECT_FALSE(p.hasAnnotationProfile(QStringLiteral("A")));
}

TEST(UiAndLayerSections, AnnotationProfilesWritingCarriesTheActiveLotStyles)
{
    Project p;
    EXPECT_FALSE(written(p).contains("annotation_profiles"));
    EXPECT_FALSE(written(p).contains("annotation_profiles_schema"));
    EXPECT_FALSE(written(p).contains("active_annotation_profile_id"));

    Lot hidden;
    hidden.uuid = QStringLiteral("u-1");
    hidden.labels_hidden = true;
    hidden.central_label_offset = QPointF(1.5, -2.0);
    DirectrixOverride directrix;
    directrix.anchorVertexId = QStringLiteral("P2");
    directrix.elbow = QPointF(3, 4);
    directrix.textAnchor = QPointF(5, 6);
    directrix.pinned = false;
    hidden.directrix_overrides.insert(directrix.anchorVertexId, directrix);
    Lot plain;
    plain.uuid = QString();
    plain.handle = QStringLiteral("2A");
    p.lots = {hidden, plain};
    p.annotation_profiles = {parse(R"({"id": "p1", "name": "Original", "lots": {"old": {}}})"),
                             parse(R"({"id": "p2", "name": "Detalle"})")};
    p.active_annotation_profile_id = QStringLiteral("p2");

    const QJsonObject doc = written(p);
    EXPECT_EQ(doc.value("annotation_profiles_schema"), QJsonValue(1));
    EXPECT_EQ(doc.value("active_annotation_profile_id").toString(), QStringLiteral("p2"));
    const QJsonArray profiles = doc.value("annotation_profiles").toArray();
    ASSERT_EQ(profiles.size(), 2);
    // Only the active profile's copy gets the current per-lot styles.
    EXPECT_EQ(profiles.at(0).toObject(), p.annotation_profiles[0]);
    EXPECT_EQ(profiles.at(1).toObject(), parse(R"({"id": "p2", "name": "Detalle", "lots": {
        "u-1": {"labels_hidden": true, "central_label_offset": [1.5, -2.0],
                "directrix_overrides": [{"anchor_vertex_id": "P2", "elbow": [3, 4],
                                         "text_anchor": [5, 6], "pinned": false}]},
        "H:2A": {"labels_hidden": false}}})"));
    EXPECT_EQ(p.annotationProfileSnapshot(QStringLiteral("nadie")), QJsonObject());
}

TEST(UiAndLayerSections, UiStateAndItsTopLevelMirrors)
{
    struct Row {
        const char* name;
        const char* doc;
        const char* state;
    };
    const Row rows[] = {
        {"top_level_mirrors_win",
         R"({"ui_state": {"csv_label_type": "nombre", "format_config": {"a": 1}, "x": 1,
                          "centroid_text_rotate_with_central": true,
                          "centroid_text_rotation_deg": 12},
             "csv_label_type": "descripcion", "format_config": {"b": 2}})",
         R"({"csv_label_type": "descripcion", "format_config": {"b": 2}, "x": 1})"},
        {"mirrors_without_ui_state", R"({"csv_label_type": 3, "format_config": {"b": 2}})",
         R"({"csv_label_type": 3, "format_config": {"b": 2}})"},
        {"csv_label_type_of_any_type",
         R"({"ui_state": {"csv_label_type": "a"}, "csv_label_type": null})",
         R"({"csv_label_type": null})"},
        {"format_config_not_an_object",
         R"({"ui_state": {"format_config": {"a": 1}}, "format_config": "x"})",
         R"({"format_config": {"a": 1}})"},
        {"ui_state_not_an_object", R"({"ui_state": [1, 2]})", R"({})"},
        {"nothing", R"({})", R"({})"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(readFrom(parse(row.doc)).ui_state, parse(row.state));
    }
}

TEST(UiAndLayerSections, UiStateWriting)
{
    Project p;
    EXPECT_FALSE(written(p).contains("ui_state"));

    p.ui_state = parse(R"({"csv_label_type": "nombre", "format_config": {"decimales": 3},
                           "centroid_text_rotation_deg": 5, "panel": "capas"})");
    QJsonObject doc = written(p);
    EXPECT_EQ(
        doc.value("ui_state").toObject(),
        parse(
            R"({"csv_label_type": "nombre", "format_config": {"decimales": 3}, "panel": "capas"})"));
    EXPECT_EQ(doc.value("csv_label_type"), QJsonValue("nombre"));
    EXPECT_EQ(doc.value("format_config").toObject(), parse(R"({"decimales": 3})"));

    p.ui_state = parse(R"({"format_config": [1], "panel": "capas"})");
    doc = written(p);
    EXPECT_FALSE(doc.contains("csv_label_type"));
    EXPECT_FALSE(doc.contains("format_config"));
}

TEST(UiAndLayerSections, LayerRecordReading)
{
    struct Row {
        const char* name;
        const char* record;
        const char* layerName;
        QColor color;
        double linetypeScale;
        double strokeWidth;
        CadLinetype linetype;
    };
    const QColor black(Qt::black);
    const Row rows[] = {
        {"blank_name_is_layer_zero", R"({"name": "   "})", "0", black, 1.0, 0.0,
         CadLinetype::Continuous},
        {"sin_capa_is_layer_zero", R"({"name": "sin CAPA", "color": "#abc"})", "0",
         QColor(0xAA, 0xBB, 0xCC), 1.0, 0.0, CadLinetype::Continuous},
        {"name_trimmed", R"({"name": " Lotes ", "color": "red"})", "Lotes", QColor(255, 0, 0), 1.0,
         0.0, CadLinetype::Continuous},
        {"invalid_colour_black", R"({"name": "A", "color": "no-es-color"})", "A", black, 1.0, 0.0,
         CadLinetype::Continuous},
        {"argb_colour", R"({"name": "A", "color": "#80112233"})", "A",
         QColor(0x11, 0x22, 0x33, 0x80), 1.0, 0.0, CadLinetype::Continuous},
        {"scale_zero_clamped_up", R"({"name": "A", "linetype_scale": 0})", "A", black, 0.05, 0.0,
         CadLinetype::Continuous},
        {"scale_large_clamped_down", R"({"name": "A", "linetype_scale": 1000})", "A", black, 100.0,
         0.0, CadLinetype::Continuous},
        {"scale_negative_clamped_up", R"({"name": "A", "linetype_scale": -3})", "A", black, 0.05,
         0.0, CadLinetype::Continuous},
        {"scale_text_ignored", R"({"name": "A", "linetype_scale": "2"})", "A", black, 1.0, 0.0,
         CadLinetype::Continuous},
        {"scale_in_range_kept", R"({"name": "A", "linetype_scale": 2.5})", "A", black, 2.5, 0.0,
         CadLinetype::Continuous},
        {"linetype_name", R"({"name": "A", "linetype": "DASHED", "stroke_width": 0.35})", "A",
         black, 1.0, 0.35, CadLinetype::Dashed},
        {"linetype_not_a_string", R"({"name": "A", "linetype": 4})", "A", black, 1.0, 0.0,
         CadLinetype::Continuous},
        {"major_contour_seeded", R"({"name": "curvas_indice", "stroke_width": 0})", "curvas_indice",
         QColor(255, 235, 59), 1.0, 0.4, CadLinetype::Continuous},
        {"minor_contour_seeded", R"({"name": "CURVAS_NORMALES", "stroke_width": 0.01})",
         "CURVAS_NORMALES", QColor(76, 175, 80), 1.0, 0.15, CadLinetype::Continuous},
        {"contour_own_style_kept",
         R"({"name": "CURVAS_INDICE", "color": "#010203", "stroke_width": 0.3})", "CURVAS_INDICE",
         QColor(1, 2, 3), 1.0, 0.3, CadLinetype::Continuous},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const LayerDef layer = singleLayerFrom(row.record);
        EXPECT_EQ(layer.name, QString::fromUtf8(row.layerName));
        EXPECT_EQ(layer.color, row.color);
        EXPECT_DOUBLE_EQ(layer.linetype_scale, row.linetypeScale);
        EXPECT_DOUBLE_EQ(layer.stroke_width, row.strokeWidth);
        EXPECT_EQ(layer.linetype, row.linetype);
    }

    const LayerDef defaults = singleLayerFrom("{}");
    EXPECT_TRUE(defaults.visible);
    EXPECT_FALSE(defaults.locked);
    EXPECT_FALSE(defaults.cad_frozen);
    EXPECT_FALSE(defaults.viewport_always_visible);
    EXPECT_EQ(defaults.draw_order, 0);
    EXPECT_TRUE(defaults.subtipo.isEmpty());

    const LayerDef full = singleLayerFrom(R"({"name": "Muros", "visible": false, "locked": true,
        "cad_frozen": true, "viewport_always_visible": true, "draw_order": 7,
        "subtipo": "  lindero ", "visible_extra": 1})");
    EXPECT_FALSE(full.visible);
    EXPECT_TRUE(full.locked);
    EXPECT_TRUE(full.cad_frozen);
    EXPECT_TRUE(full.viewport_always_visible);
    EXPECT_EQ(full.draw_order, 7);
    EXPECT_EQ(full.subtipo, QStringLiteral("lindero"));
}

TEST(UiAndLayerSections, LayerRecordsMergeByCanonicalName)
{
    const Project p = readFrom(parse(R"({"capas": [
        {"name": "A", "color": "#111111", "draw_order": 4},
        5,
        {"name": " A ", "color": "#222222", "locked": true},
        {"name": "B"}]})"));
    ASSERT_EQ(p.layers.size(), 3);
    EXPECT_EQ(p.layers[0].name, QStringLiteral("A"));
    EXPECT_EQ(p.layers[0].color, QColor(0x22, 0x22, 0x22));
    EXPECT_TRUE(p.layers[0].locked);
    // Missing draw orders take the registry size at that moment: 2 ("A" and "0").
    EXPECT_EQ(p.layers[0].draw_order, 2);
    EXPECT_EQ(p.layers[1].name, QStringLiteral("0")); // the element that is no object
    EXPECT_EQ(p.layers[1].draw_order, 1);
    EXPECT_EQ(p.layers[2].name, QStringLiteral("B"));
    EXPECT_EQ(p.layers[2].draw_order, 2);
}

TEST(UiAndLayerSections, ContourLayersDriveTheTerrainContourStyle)
{
    const Project p = readFrom(parse(R"({"capas": [
        {"name": "CURVAS_INDICE", "visible": false},
        {"name": "CURVAS_NORMALES", "color": "#102030", "stroke_width": 0.25}]})"));
    EXPECT_FALSE(p.terrain_contours.major_visible);
    EXPECT_EQ(p.terrain_contour_style.major_color, QColor(255, 235, 59));
    EXPECT_DOUBLE_EQ(p.terrain_contour_style.major_width, 0.4);
    EXPECT_TRUE(p.terrain_contours.minor_visible);
    EXPECT_EQ(p.terrain_contour_style.minor_color, QColor(0x10, 0x20, 0x30));
    EXPECT_DOUBLE_EQ(p.terrain_contour_style.minor_width, 0.25);
}

TEST(UiAndLayerSections, LayerRecordWriting)
{
    struct Row {
        const char* name;
        double linetypeScale;
        double strokeWidth;
        bool frozen;
        const char* subtipo;
        const char* expected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Row rows[] = {
        {"defaults", 1.0, 0.0, false, "", R"({"linetype_scale": 1, "draw_order": 3})"},
        {"width_at_threshold_not_written", 1.0, 0.01, false, "  ",
         R"({"linetype_scale": 1, "draw_order": 3})"},
        {"width_above_threshold", 1.0, 0.011, false, "",
         R"({"linetype_scale": 1, "stroke_width": 0.011, "draw_order": 3})"},
        {"scale_clamped_high", 1000.0, 0.0, false, "",
         R"({"linetype_scale": 100, "draw_order": 3})"},
        {"scale_clamped_low", 0.01, 0.0, false, "", R"({"linetype_scale": 0.05, "draw_order": 3})"},
        {"scale_not_finite", nan, 0.0, false, "", R"({"linetype_scale": 1, "draw_order": 3})"},
        {"frozen_and_subtype", 2.0, 0.5, true, " lindero ",
         R"({"linetype_scale": 2, "stroke_width": 0.5, "cad_frozen": true, "subtipo": "lindero",
             "draw_order": 3})"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Project p;
        LayerDef layer;
        layer.name = QStringLiteral("Lotes");
        layer.color = QColor(0xAA, 0xBB, 0xCC);
        layer.linetype = CadLinetype::Center;
        layer.linetype_scale = row.linetypeScale;
        layer.stroke_width = row.strokeWidth;
        layer.cad_frozen = row.frozen;
        layer.subtipo = QString::fromUtf8(row.subtipo);
        layer.draw_order = 3;
        layer.locked = true;
        p.layers = {layer};
        QJsonObject expected = parse(row.expected);
        expected.insert("name", "Lotes");
        expected.insert("color", "#aabbcc");
        expected.insert("linetype", "CENTER");
        expected.insert("visible", true);
        expected.insert("locked", true);
        expected.insert("viewport_always_visible", false);
        const QJsonArray records = written(p).value("capas").toArray();
        ASSERT_EQ(records.size(), 1);
        EXPECT_EQ(records.at(0).toObject(), expected);
    }
    EXPECT_FALSE(written(Project()).contains("capas"));
}

TEST(UiAndLayerSections, SemanticLayerRecords)
{
    const Project p = readFrom(parse(R"({"capas_semanticas": [
        {"host_layer": "0", "key": " Area_Labels ", "color": "#80ff0000"},
        {"host_layer": "Lotes", "key": "labels"},
        "x",
        {"host_layer": " Lotes ", "key": "vertex_labels", "visible": false, "locked": true},
        {"key": "centroid_text", "draw_order": 9, "color": "ninguno"}]})"));
    ASSERT_EQ(p.semantic_layers.size(), 3);
    const SemanticLayerState& area = p.semantic_layers[0];
    EXPECT_EQ(area.host_layer, QStringLiteral("Sin capa"));
    EXPECT_EQ(area.key, QStringLiteral("area_labels"));
    EXPECT_EQ(area.color, QColor(255, 0, 0, 128));
    EXPECT_TRUE(area.visible);
    EXPECT_FALSE(area.locked);
    EXPECT_EQ(area.draw_order, 0);
    const SemanticLayerState& vertex = p.semantic_layers[1];
    EXPECT_EQ(vertex.host_layer, QStringLiteral("Lotes"));
    EXPECT_FALSE(vertex.color.isValid());
    EXPECT_FALSE(vertex.visible);
    EXPECT_TRUE(vertex.locked);
    EXPECT_EQ(vertex.draw_order, 1); // one semantic layer read before it
    EXPECT_EQ(p.semantic_layers[2].host_layer, QStringLiteral("Sin capa"));
    EXPECT_EQ(p.semantic_layers[2].draw_order, 9);

    const QJsonArray records = written(p).value("capas_semanticas").toArray();
    ASSERT_EQ(records.size(), 3);
    EXPECT_EQ(records.at(0).toObject(),
              parse(R"({"host_layer": "Sin capa", "key": "area_labels", "color": "#80ff0000",
                        "visible": true, "locked": false, "draw_order": 0})"));
    EXPECT_EQ(records.at(1).toObject(), parse(R"({"host_layer": "Lotes", "key": "vertex_labels",
                        "visible": false, "locked": true, "draw_order": 1})"));
    EXPECT_FALSE(written(Project()).contains("capas_semanticas"));
}

TEST(UiAndLayerSections, DocumentRoundTripThroughTheFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("proyecto.vrk"));

    Project p;
    Lot lot;
    lot.uuid = QStringLiteral("cccccccc-0000-4000-8000-000000000003");
    lot.layer = QStringLiteral("Lotes");
    lot.labels_hidden = true;
    p.lots = {lot};
    p.lot_label_fonts.byKind[static_cast<int>(LotLabelFontKind::Distance)] =
        QStringLiteral("Calibri");
    p.annotation_profiles = {parse(R"({"id": "p1", "name": "Original", "styles": {"a": 1}})")};
    p.active_annotation_profile_id = QStringLiteral("p1");
    p.ui_state = parse(R"({"csv_label_type": "nombre", "format_config": {"decimales": 3}})");
    LayerDef lotes;
    lotes.name = QStringLiteral("Lotes");
    lotes.color = QColor(10, 20, 30);
    lotes.linetype = CadLinetype::Iso02W100;
    lotes.linetype_scale = 0.5;
    lotes.stroke_width = 0.35;
    lotes.subtipo = QStringLiteral("lote");
    LayerDef contour;
    contour.name = QStringLiteral("CURVAS_INDICE");
    contour.color = QColor(200, 100, 0);
    contour.stroke_width = 0.5;
    contour.draw_order = 1;
    p.layers = {lotes, contour};
    SemanticLayerState labels;
    labels.host_layer = QStringLiteral("Lotes");
    labels.key = QStringLiteral("distance_labels");
    labels.color = QColor(0, 0, 255, 200);
    p.semantic_layers = {labels};
    ASSERT_TRUE(p.saveToJson(file));

    Project loaded;
    ASSERT_TRUE(loaded.loadFromJson(file));
    EXPECT_EQ(loaded.lot_label_fonts, p.lot_label_fonts);
    EXPECT_EQ(loaded.annotation_profiles.size(), 1);
    EXPECT_EQ(loaded.active_annotation_profile_id, QStringLiteral("p1"));
    EXPECT_EQ(loaded.ui_state, p.ui_state);
    EXPECT_EQ(loaded.layers, p.layers);
    EXPECT_EQ(loaded.semantic_layers, p.semantic_layers);
    EXPECT_EQ(loaded.terrain_contour_style.major_color, QColor(200, 100, 0));
    EXPECT_DOUBLE_EQ(loaded.terrain_contour_style.major_width, 0.5);

    const QJsonObject first = p.serializeToJsonObject(file);
    const QJsonObject second = loaded.serializeToJsonObject(file);
    for (const char* key : {"lot_label_fonts", "annotation_profiles_schema", "annotation_profiles",
                            "active_annotation_profile_id", "ui_state", "csv_label_type",
                            "format_config", "capas", "capas_semanticas"}) {
        SCOPED_TRACE(key);
        EXPECT_TRUE(first.contains(key));
        EXPECT_EQ(first.value(key), second.value(key));
    }
}
