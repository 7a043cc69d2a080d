#include "model/Project.h"
#include "model/document/DocumentSections.h"

#include "testing/model/RecordPrinters.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <limits>

using namespace Velmo;

namespace
{

const DocumentContext kNoFile{};

QJsonObject parse(const char* json)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(json), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError)
        << error.errorString().toStdString() << " in " << json;
    return doc.object();
}

bool isFreshUuidText(const QString& text)
{
    static const QRegularExpression form(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"));
    return form.match(text).hasMatch() &&
           text != QStringLiteral("00000000-0000-0000-0000-000000000000");
}

// ---- readers over a one-key document

Project readSurvey(const QJsonObject& doc)
{
    Project p;
    readSurveySections(p, doc, kNoFile);
    return p;
}

SurveyPoint readOnePoint(const char* pointJson)
{
    QJsonObject doc;
    doc.insert(QLatin1String("puntos_topograficos"), QJsonArray{parse(pointJson)});
    const Project p = readSurvey(doc);
    EXPECT_EQ(p.survey_points.size(), 1);
    return p.survey_points.value(0);
}

QJsonObject writtenPoint(const SurveyPoint& point)
{
    Project p;
    p.survey_points.append(point);
    QJsonObject doc;
    writeSurveySections(p, doc, kNoFile);
    return doc.value(QLatin1String("puntos_topograficos")).toArray().at(0).toObject();
}

Project readDimensions(const QJsonObject& doc)
{
    Project p;
    readDimensionSections(p, doc, kNoFile);
    return p;
}

DimensionData readOneDimension(const char* dimensionJson)
{
    QJsonObject doc;
    doc.insert(QLatin1String("cotas_data"), QJsonArray{parse(dimensionJson)});
    const Project p = readDimensions(doc);
    EXPECT_EQ(p.dimensions.size(), 1);
    return p.dimensions.value(0);
}

QStringList styleIds(const Project& p)
{
    QStringList ids;
    for (const DimensionStyleData& style : p.dimension_styles)
        ids << style.id;
    return ids;
}

Project readRoads(const QJsonObject& doc)
{
    Project p;
    readRoadCrossSectionSection(p, doc, kNoFile);
    return p;
}

RoadCrossSectionRecord readOneRoad(const char* recordJson)
{
    QJsonObject doc;
    doc.insert(QLatin1String("secciones_viales_data"), QJsonArray{parse(recordJson)});
    const Project p = readRoads(doc);
    EXPECT_EQ(p.road_cross_sections.size(), 1);
    return p.road_cross_sections.value(0);
}

SupportPointCallout readOneCallout(const char* calloutJson)
{
    QJsonObject doc;
    doc.insert(QLatin1String("support_point_callouts_data"), QJsonArray{parse(calloutJson)});
    Project p;
    readSupportPointCalloutSection(p, doc, kNoFile);
    EXPECT_EQ(p.support_point_callouts.size(), 1);
    return p.support_point_callouts.value(0);
}

// ---- fully populated records (every member away from its default)

SurveyPoint populatedPoint()
{
    SurveyPoint p;
    p.uuid = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");
    p.name = QStringLiteral("BM-1");
    p.description = QStringLiteral("Hito de concreto");
    p.x = 276543.125;
    p.y = 8657321.5;
    p.z = 154.75;
    p.layer = QStringLiteral("Puntos GNSS");
    p.is_visible = false;
    p.has_geographic = true;
    p.latitude = -12.0464;
    p.longitude = -77.0428;
    p.color_r = 255;
    p.color_g = 128;
    p.color_b = 0;
    p.point_shape = QStringLiteral("circulo_cruz");
    p.point_radius = 0.4;
    p.label_text_height = 1.8;
    p.label_color_r = 10;
    p.label_color_g = 20;
    p.label_color_b = 30;
    p.label_slot = 5;
    p.label_group_slot = 2;
    p.has_label_offset = true;
    p.label_offset_x = 1.5;
    p.label_offset_y = -0.25;
    p.extra_fields.insert(QStringLiteral("pdop"), QStringLiteral("1.8"));
    p.extra_fields.insert(QStringLiteral("codigo"), QStringLiteral("BM"));
    p.origin_type = QStringLiteral("gnss");
    p.origin_session_id = QStringLiteral("sesion-7");
    p.origin_point_id = QStringLiteral("P12");
    p.latitude_header = QStringLiteral("Latitud");
    p.longitude_header = QStringLiteral("Longitud");
    return p;
}

DimensionData populatedDimension()
{
    DimensionData d;
    d.id = QStringLiteral("dim-1");
    d.display_name = QStringLiteral("Frente");
    d.start = {100.0, 200.0, 1.0};
    d.end = {130.0, 240.0, 2.0};
    d.offset = -3.5;
    d.has_text_position = true;
    d.text_position = {115.0, 221.0, 0.5};
    d.text_override = QStringLiteral("50.00 m");
    d.text_height = 1.2;
    d.text_offset = 0.3;
    d.extension_offset = 0.2;
    d.extension_extend = 0.9;
    d.lines_arrows.arrow_1 = DimArrowKind::ClosedFilled;
    d.lines_arrows.arrow_2 = DimArrowKind::Dot;
    d.lines_arrows.arrow_size = 1.1;
    d.lines_arrows.dim_line_color = QStringLiteral("#FF0000");
    d.lines_arrows.ext_line_lineweight = 25;
    d.lines_arrows.dim_line_linetype = QStringLiteral("DASHED");
    d.lines_arrows.dim_line_extend = 0.4;
    d.lines_arrows.ext_line_fixed = true;
    d.lines_arrows.ext_line_fixed_length = 2.0;
    d.text_units.text_font = QStringLiteral("Romans");
    d.text_units.text_vertical = DimTextAbove;
    d.text_units.unit_decimals = 3;
    d.text_units.decimal_separator = QStringLiteral(",");
    d.text_units.prefix = QStringLiteral("L=");
    d.text_units.suffix = QStringLiteral(" m");
    d.text_units.round_off = 0.05;
    d.text_units.measurement_scale = 2.0;
    d.text_units.suppress_leading_zeros = true;
    d.suppress_extension_line_1 = true;
    d.suppress_dimension_line_2 = true;
    d.color_hex = QStringLiteral("#336699");
    d.layer = QStringLiteral("COTAS_LOTES");
    d.is_visible = false;
    d.style_id = QStringLiteral("mi_estilo");
    return d;
}

RoadCrossSectionRecord populatedRoad()
{
    RoadCrossSectionRecord r;
    r.id = QStringLiteral("sv-1");
    r.code = QStringLiteral("C-C");
    r.start = QPointF(10.0, 20.0);
    r.end = QPointF(16.0, 28.0);
    r.width = 12.0;
    r.measured_width = 9.75;
    r.source_type = QStringLiteral("street_axis");
    r.line_entity_id = QStringLiteral("L1");
    r.start_tick_line_entity_id = QStringLiteral("L2");
    r.end_tick_line_entity_id = QStringLiteral("L3");
    r.start_label_text_id = QStringLiteral("T1");
    r.end_label_text_id = QStringLiteral("T2");
    r.width_label_text_id = QStringLiteral("T3");
    r.created_at = QStringLiteral("2024-05-02T10:11:12");
    r.profile_type = QStringLiteral("advanced");
    r.profile_config = parse(R"({"calzada": 7.2, "veredas": [1.5, 1.5]})");
    r.marker_style = QStringLiteral("flechas");
    r.marker_halo = true;
    r.marker_flip = true;
    r.marker_part_line_ids = {QStringLiteral("L4"), QStringLiteral("L5")};
    r.marker_part_text_ids = {QStringLiteral("T4")};
    return r;
}

SupportPointCallout populatedCallout()
{
    SupportPointCallout c;
    c.id = QStringLiteral("pa-1");
    c.name = QStringLiteral("PA-01");
    c.point = {276000.5, 8650000.25, 152.3};
    c.label_pos = {276010.0, 8650006.0, 152.3};
    c.symbol_style = QStringLiteral("bm");
    c.box_style = QStringLiteral("rectangular");
    c.font_family = QStringLiteral("Calibri");
    c.text_height = 1.1;
    c.symbol_size = 0.8;
    c.scale = 2.5;
    c.text_color_hex = QStringLiteral("#112233");
    c.leader_color_hex = QStringLiteral("#445566");
    c.box_color_hex = QStringLiteral("#778899");
    c.symbol_color_hex = QStringLiteral("#0000FF");
    c.coord_decimals = 2;
    c.elev_decimals = 1;
    c.show_coordinates = false;
    c.show_elevation = false;
    c.elevation_mode = QStringLiteral("orthometric");
    c.has_orthometric_height = true;
    c.orthometric_height = 127.45;
    c.has_ellipsoidal_height = true;
    c.ellipsoidal_height = 153.02;
    c.layer = QStringLiteral("Control");
    c.is_visible = false;
    return c;
}

QJsonObject sectionKeys(const QJsonObject& doc)
{
    QJsonObject kept;
    for (const char* key : {"puntos_topograficos", "puntos_csv_schema",
                            "puntos_csv_schemas_by_layer", "cotas_styles", "cotas_default_style_id",
                            "cotas_data", "secciones_viales_data", "support_point_callouts_data"})
        if (doc.contains(QLatin1String(key)))
            kept.insert(QLatin1String(key), doc.value(QLatin1String(key)));
    return kept;
}

} // namespace

// ======================================================================== defaults

TEST(SurveyAndDimensionDefaults, NewRecordsStartFromTheirInitialValues)
{
    const SurveyPoint point;
    EXPECT_TRUE(isFreshUuidText(point.uuid)) << point.uuid.toStdString();
    EXPECT_NE(point.uuid, SurveyPoint().uuid);
    EXPECT_EQ(point.layer, QStringLiteral("Puntos CSV"));
    EXPECT_TRUE(point.is_visible);
    EXPECT_EQ(point.color_r, -1);
    EXPECT_EQ(point.label_color_b, -1);
    EXPECT_EQ(point.label_slot, -1);
    EXPECT_EQ(point.label_group_slot, -1);
    EXPECT_FALSE(point.has_label_offset);

    const SurveyCsvSchema schema;
    EXPECT_TRUE(schema.column_order.isEmpty());
    EXPECT_EQ(schema.delimiter, QLatin1Char(','));

    const DimensionData dim;
    EXPECT_DOUBLE_EQ(dim.text_height, 2.5);
    EXPECT_DOUBLE_EQ(dim.text_offset, 0.625);
    EXPECT_DOUBLE_EQ(dim.extension_offset, 0.625);
    EXPECT_DOUBLE_EQ(dim.extension_extend, 1.25);
    EXPECT_EQ(int(dim.lines_arrows.arrow_1), 5);
    EXPECT_EQ(int(dim.lines_arrows.arrow_2), 5);
    EXPECT_DOUBLE_EQ(dim.lines_arrows.arrow_size, 0.75);
    EXPECT_EQ(dim.lines_arrows.dim_line_lineweight, -2);
    EXPECT_EQ(dim.lines_arrows.ext_line_2_linetype, QStringLiteral("BYBLOCK"));
    EXPECT_DOUBLE_EQ(dim.lines_arrows.ext_line_fixed_length, 1.0);
    EXPECT_EQ(dim.text_units.text_font, QStringLiteral("Arial"));
    EXPECT_EQ(dim.text_units.text_vertical, 0);
    EXPECT_EQ(dim.text_units.unit_decimals, -1);
    EXPECT_DOUBLE_EQ(dim.text_units.measurement_scale, 1.0);
    EXPECT_EQ(dim.color_hex, QStringLiteral("#000000"));
    EXPECT_EQ(dim.layer, QStringLiteral("COTAS"));
    EXPECT_TRUE(dim.is_visible);

    const RoadCrossSectionRecord road;
    EXPECT_EQ(road.source_type, QStringLiteral("manual"));
    EXPECT_EQ(road.profile_type, QStringLiteral("simple_basic"));
    EXPECT_FALSE(road.marker_halo);

    const SupportPointCallout callout;
    EXPECT_EQ(callout.symbol_style, QStringLiteral("geodesico"));
    EXPECT_EQ(callout.box_style, QStringLiteral("biselada"));
    EXPECT_DOUBLE_EQ(callout.text_height, 0.7);
    EXPECT_DOUBLE_EQ(callout.scale, 1.0);
    EXPECT_EQ(callout.symbol_color_hex, QStringLiteral("#C00000"));
    EXPECT_EQ(callout.coord_decimals, 4);
    EXPECT_EQ(callout.elev_decimals, 3);
    EXPECT_EQ(callout.elevation_mode, QStringLiteral("manual"));
    EXPECT_EQ(callout.layer, QStringLiteral("Puntos de apoyo"));

    const Project project;
    EXPECT_TRUE(project.road_cross_sections.isEmpty());
    EXPECT_TRUE(project.support_point_callouts.isEmpty());
}

// ======================================================================== survey points

TEST(SurveyPointRecord, EveryMemberRoundTrips)
{
    const SurveyPoint original = populatedPoint();
    Project p;
    p.survey_points.append(original);
    QJsonObject doc;
    writeSurveySections(p, doc, kNoFile);
    const Project back = readSurvey(doc);
    ASSERT_EQ(back.survey_points.size(), 1);
    EXPECT_EQ(back.survey_points.first(), original);

    const QJsonObject record =
        doc.value(QLatin1String("puntos_topograficos")).toArray().at(0).toObject();
    EXPECT_EQ(record.value(QLatin1String("color_hex")).toString(), QStringLiteral("#ff8000"));
    EXPECT_EQ(record.value(QLatin1String("label_color_hex")).toString(), QStringLiteral("#0a141e"));
    EXPECT_EQ(record.value(QLatin1String("pos")).toArray(),
              (QJsonArray{276543.125, 8657321.5, 154.75}));
    EXPECT_EQ(record.value(QLatin1String("_origin")).toObject(),
              parse(R"({"type": "gnss", "session_id": "sesion-7", "point_id": "P12"})"));
}

TEST(SurveyPointRecord, DefaultPointWritesOnlyItsIdentityNamesAndPosition)
{
    SurveyPoint point;
    point.uuid = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");
    QJsonObject expected = parse(R"({"uuid": "0f8fad5b-d9cb-469f-a165-70867728950e",
                                     "nombre": "", "descripcion": "", "pos": [0, 0, 0]})");
    EXPECT_EQ(writtenPoint(point), expected);

    // Blank and default layers are both left out; blank does not survive a reload.
    point.layer = QStringLiteral("   ");
    EXPECT_EQ(writtenPoint(point), expected);
    point.uuid = QStringLiteral("not a uuid");
    expected.remove(QLatin1String("uuid"));
    EXPECT_EQ(writtenPoint(point), expected);
}

TEST(SurveyPointRecord, UuidIsWrittenInCanonicalForm)
{
    SurveyPoint point;
    point.uuid = QStringLiteral(" UUID:{0F8FAD5B-D9CB-469F-A165-70867728950E} ");
    EXPECT_EQ(writtenPoint(point).value(QLatin1String("uuid")).toString(),
              QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e"));
}

TEST(SurveyPointRecord, IdentityRepairOnReading)
{
    const QJsonObject doc = parse(R"({"puntos_topograficos": [
        {"uuid": "{0F8FAD5B-D9CB-469F-A165-70867728950E}", "nombre": "braces"},
        {"uuid": "UUID:0f8fad5b-d9cb-469f-a165-70867728950e", "nombre": "same_uuid_again"},
        {"id": "7c9e6679-7425-40de-944b-e07fc1f90ae7", "nombre": "legacy_id"},
        {"uuid": "P-1", "id": "{8D3F2A10-1B2C-4D5E-8F90-A1B2C3D4E5F6}", "nombre": "unusable_uuid_then_id"},
        {"nombre": "no_identity"},
        {"uuid": "00000000-0000-0000-0000-000000000000", "nombre": "nil_uuid"},
        "not an object"
    ]})");
    const Project p = readSurvey(doc);
    ASSERT_EQ(p.survey_points.size(), 7);
    EXPECT_EQ(p.survey_points[0].uuid, QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e"));
    EXPECT_EQ(p.survey_points[2].uuid, QStringLiteral("7c9e6679-7425-40de-944b-e07fc1f90ae7"));
    EXPECT_EQ(p.survey_points[3].uuid, QStringLiteral("8d3f2a10-1b2c-4d5e-8f90-a1b2c3d4e5f6"));
    QSet<QString> seen;
    for (int i = 0; i < p.survey_points.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(isFreshUuidText(p.survey_points[i].uuid))
            << p.survey_points[i].uuid.toStdString();
        EXPECT_FALSE(seen.contains(p.survey_points[i].uuid));
        seen.insert(p.survey_points[i].uuid);
    }
    // The element that is not an object still gives a point with the initial values.
    EXPECT_EQ(p.survey_points[6].layer, QStringLiteral("Puntos CSV"));
    EXPECT_DOUBLE_EQ(p.survey_points[6].x, 0.0);
}

TEST(SurveyPointRecord, PositionLayerAndVisibilityOnReading)
{
    struct Case {
        const char* name;
        const char* json;
        Vec3 pos;
        const char* layer;
        bool visible;
    };
    const Case cases[] = {
        {"two_numbers", R"({"pos": [5, 7]})", {5, 7, 0}, "Puntos CSV", true},
        {"three_numbers", R"({"pos": [5, 7, 9.5]})", {5, 7, 9.5}, "Puntos CSV", true},
        {"one_number", R"({"pos": [5]})", {0, 0, 0}, "Puntos CSV", true},
        {"not_an_array", R"({"pos": "5,7"})", {0, 0, 0}, "Puntos CSV", true},
        {"empty_layer_kept", R"({"layer": ""})", {0, 0, 0}, "", true},
        {"layer_not_a_string", R"({"layer": 4})", {0, 0, 0}, "Puntos CSV", true},
        {"named_layer", R"({"layer": "Bordes"})", {0, 0, 0}, "Bordes", true},
        {"hidden", R"({"is_visible": false})", {0, 0, 0}, "Puntos CSV", false},
        {"visibility_not_a_bool", R"({"is_visible": 0})", {0, 0, 0}, "Puntos CSV", true},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const SurveyPoint p = readOnePoint(row.json);
        EXPECT_EQ((Vec3{p.x, p.y, p.z}), row.pos);
        EXPECT_EQ(p.layer.toStdString(), row.layer);
        EXPECT_EQ(p.is_visible, row.visible);
    }

    SurveyPoint hidden;
    hidden.is_visible = false;
    EXPECT_EQ(writtenPoint(hidden).value(QLatin1String("is_visible")), QJsonValue(false));
    EXPECT_FALSE(writtenPoint(SurveyPoint()).contains(QLatin1String("is_visible")));
}

TEST(SurveyPointRecord, ColoursOnReading)
{
    struct Case {
        const char* name;
        const char* json;
        int r, g, b;
    };
    const Case cases[] = {
        {"hex_upper_case", R"({"color_hex": "#FF8000"})", 255, 128, 0},
        {"hex_padded_colour_name", R"({"color_hex": "  red "})", 255, 0, 0},
        {"bad_hex_ignores_channels",
         R"({"color_hex": "#GG0000", "color_r": 1, "color_g": 2, "color_b": 3})", -1, -1, -1},
        {"channels_capped", R"({"color_r": 300, "color_g": 20, "color_b": 30})", 255, 20, 30},
        {"blank_hex_uses_channels",
         R"({"color_hex": "  ", "color_r": 1, "color_g": 2, "color_b": 3})", 1, 2, 3},
        {"one_channel_negative", R"({"color_r": 10, "color_g": -1, "color_b": 30})", -1, -1, -1},
        {"one_channel_missing", R"({"color_r": 10, "color_g": 20})", -1, -1, -1},
        {"none", R"({})", -1, -1, -1},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const SurveyPoint p = readOnePoint(row.json);
        EXPECT_EQ(p.color_r, row.r);
        EXPECT_EQ(p.color_g, row.g);
        EXPECT_EQ(p.color_b, row.b);
    }

    // The label colour follows the same rules under its own members.
    const SurveyPoint label =
        readOnePoint(R"({"label_color_r": 300, "label_color_g": 0, "label_color_b": 7})");
    EXPECT_EQ(label.label_color_r, 255);
    EXPECT_EQ(label.label_color_g, 0);
    EXPECT_EQ(label.label_color_b, 7);
    EXPECT_EQ(label.color_r, -1);

    SurveyPoint written;
    written.color_r = 255;
    written.color_g = 128;
    written.color_b = 0;
    written.label_color_r = 12; // incomplete: no label colour is written
    const QJsonObject o = writtenPoint(written);
    EXPECT_EQ(o.value(QLatin1String("color_hex")).toString(), QStringLiteral("#ff8000"));
    EXPECT_EQ(o.value(QLatin1String("color_g")).toInt(), 128);
    EXPECT_FALSE(o.contains(QLatin1String("label_color_hex")));
    EXPECT_FALSE(o.contains(QLatin1String("label_color_r")));
}

TEST(SurveyPointRecord, ShapeSizesSlotsAndOffsets)
{
    struct Case {
        const char* name;
        const char* json;
        const char* shape;
        int slot;
        int groupSlot;
        bool hasOffset;
    };
    const Case cases[] = {
        {"padded_capital_shape", R"({"point_shape": "  Cuadrado_Cruz  "})", "cuadrado_cruz", -1, -1,
         false},
        {"unknown_shape", R"({"point_shape": "hexagono"})", "x", -1, -1, false},
        {"blank_shape", R"({"point_shape": "   "})", "", -1, -1, false},
        {"slot_past_the_last", R"({"label_slot": 8})", "", -1, -1, false},
        {"group_slot_negative", R"({"label_group_slot": -3})", "", -1, -1, false},
        {"slots_in_range", R"({"label_slot": 0, "label_group_slot": 7})", "", 0, 7, false},
        {"offset_of_three_numbers", R"({"label_offset": [1, 2, 3]})", "", -1, -1, false},
        {"offset_with_text", R"({"label_offset": [1, "2"]})", "", -1, -1, false},
        {"offset_of_two_numbers", R"({"label_offset": [1, 2]})", "", -1, -1, true},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const SurveyPoint p = readOnePoint(row.json);
        EXPECT_EQ(p.point_shape.toStdString(), row.shape);
        EXPECT_EQ(p.label_slot, row.slot);
        EXPECT_EQ(p.label_group_slot, row.groupSlot);
        EXPECT_EQ(p.has_label_offset, row.hasOffset);
    }

    const SurveyPoint sizes = readOnePoint(R"({"point_radius": -1, "label_text_height": 0})");
    EXPECT_DOUBLE_EQ(sizes.point_radius, 0.0);
    EXPECT_DOUBLE_EQ(sizes.label_text_height, 0.0);

    SurveyPoint unset;
    unset.label_slot = 9;
    unset.point_shape = QStringLiteral(" Estrella ");
    const QJsonObject o = writtenPoint(unset);
    EXPECT_FALSE(o.contains(QLatin1String("label_slot")));
    EXPECT_FALSE(o.contains(QLatin1String("label_group_slot")));
    EXPECT_FALSE(o.contains(QLatin1String("label_offset")));
    EXPECT_FALSE(o.contains(QLatin1String("point_radius")));
    EXPECT_EQ(o.value(QLatin1String("point_shape")).toString(), QStringLiteral("estrella"));
}

TEST(SurveyPointRecord, GeographicOriginAndExtraFields)
{
    const SurveyPoint latOnly =
        readOnePoint(R"({"lat": -12.5, "geoLatHeader": "Lat", "geoLonHeader": "Lon"})");
    EXPECT_FALSE(latOnly.has_geographic);
    EXPECT_DOUBLE_EQ(latOnly.latitude, 0.0);
    EXPECT_TRUE(latOnly.latitude_header.isEmpty());

    const SurveyPoint both =
        readOnePoint(R"({"lat": -12.5, "lon": -77.25, "geoLatHeader": "Lat"})");
    EXPECT_TRUE(both.has_geographic);
    EXPECT_DOUBLE_EQ(both.latitude, -12.5);
    EXPECT_DOUBLE_EQ(both.longitude, -77.25);
    EXPECT_EQ(both.latitude_header, QStringLiteral("Lat"));
    EXPECT_TRUE(both.longitude_header.isEmpty());

    const SurveyPoint originText = readOnePoint(R"({"_origin": "gnss"})");
    EXPECT_TRUE(originText.origin_type.isEmpty());
    const SurveyPoint sessionOnly = readOnePoint(R"({"_origin": {"session_id": "S1"}})");
    EXPECT_TRUE(sessionOnly.origin_type.isEmpty());
    EXPECT_EQ(sessionOnly.origin_session_id, QStringLiteral("S1"));
    EXPECT_TRUE(sessionOnly.origin_point_id.isEmpty());
    EXPECT_EQ(writtenPoint(sessionOnly).value(QLatin1String("_origin")).toObject(),
              parse(R"({"session_id": "S1"})"));

    const SurveyPoint extra = readOnePoint(R"({"extra": {"b": "1", "a": 2}})");
    EXPECT_EQ(extra.extra_fields.keys(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(extra.extra_fields.value(QStringLiteral("a")), QString());
    EXPECT_EQ(extra.extra_fields.value(QStringLiteral("b")), QStringLiteral("1"));
    EXPECT_EQ(writtenPoint(extra).value(QLatin1String("extra")).toObject(),
              parse(R"({"a": "", "b": "1"})"));
}

// ======================================================================== CSV schemas

TEST(SurveyCsvSchemas, DelimiterIsTheFirstCharacterOrAComma)
{
    struct Case {
        const char* name;
        const char* json;
        QChar delimiter;
    };
    const Case cases[] = {
        {"semicolon", R"({"column_order": ["id"], "delimiter": ";"})", QLatin1Char(';')},
        {"tab", R"({"column_order": ["id"], "delimiter": "\t"})", QLatin1Char('\t')},
        {"blank_kept", R"({"column_order": ["id"], "delimiter": " "})", QLatin1Char(' ')},
        {"longer_text_first_character", R"({"column_order": ["id"], "delimiter": "|;"})",
         QLatin1Char('|')},
        {"empty_text", R"({"column_order": ["id"], "delimiter": ""})", QLatin1Char(',')},
        {"not_a_string", R"({"column_order": ["id"], "delimiter": 59})", QLatin1Char(',')},
        {"missing", R"({"column_order": ["id"]})", QLatin1Char(',')},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        QJsonObject doc;
        doc.insert(QLatin1String("puntos_csv_schema"), parse(row.json));
        EXPECT_EQ(readSurvey(doc).survey_csv_schema.delimiter, row.delimiter);
    }
}

TEST(SurveyCsvSchemas, ProjectWideAndPerLayerSchemasRoundTrip)
{
    SurveyCsvSchema schema;
    schema.column_order = {QStringLiteral("PUNTO"), QStringLiteral("ESTE"), QStringLiteral("NORTE"),
                           QStringLiteral("COTA"), QStringLiteral("DESC")};
    schema.id_header = QStringLiteral("PUNTO");
    schema.east_header = QStringLiteral("ESTE");
    schema.north_header = QStringLiteral("NORTE");
    schema.z_header = QStringLiteral("COTA");
    schema.descr_header = QStringLiteral("DESC");
    schema.lat_header = QStringLiteral("LAT");
    schema.lon_header = QStringLiteral("LON");
    schema.delimiter = QLatin1Char(';');
    SurveyCsvSchema other = schema;
    other.column_order = {QStringLiteral("N"), QStringLiteral("E")};
    other.delimiter = QLatin1Char('\t');

    Project p;
    p.survey_csv_schema = schema;
    p.setSurveyCsvSchemaForLayer(QStringLiteral("Bordes"), other);
    p.setSurveyCsvSchemaForLayer(QStringLiteral("Sin capa"), schema);
    QJsonObject doc;
    writeSurveySections(p, doc, kNoFile);
    EXPECT_EQ(doc.value(QLatin1String("puntos_csv_schema")).toObject(), parse(R"({
        "column_order": ["PUNTO", "ESTE", "NORTE", "COTA", "DESC"], "id_header": "PUNTO",
        "east_header": "ESTE", "north_header": "NORTE", "z_header": "COTA", "descr_header": "DESC",
        "lat_header": "LAT", "lon_header": "LON", "delimiter": ";"})"));

    const Project back = readSurvey(doc);
    EXPECT_EQ(back.survey_csv_schema, schema);
    EXPECT_EQ(back.survey_csv_schemas_by_layer.keys(),
              (QStringList{QStringLiteral("0"), QStringLiteral("Bordes")}));
    EXPECT_EQ(back.survey_csv_schemas_by_layer.value(QStringLiteral("Bordes")), other);
    EXPECT_EQ(back.survey_csv_schemas_by_layer.value(QStringLiteral("0")), schema);
}

TEST(SurveyCsvSchemas, FilingAndDroppingOnReading)
{
    const Project p = readSurvey(parse(R"({
        "puntos_csv_schema": {"column_order": [], "id_header": "ID", "delimiter": ";"},
        "puntos_csv_schemas_by_layer": {
            "": {"column_order": ["A"]},
            "Vacio": {"column_order": [], "id_header": "X"},
            "Bordes": {"column_order": ["B"]},
            "Puntos": "not an object"
        }})"));
    // A project-wide schema with an empty column order is read as it is ...
    EXPECT_TRUE(p.survey_csv_schema.column_order.isEmpty());
    EXPECT_EQ(p.survey_csv_schema.id_header, QStringLiteral("ID"));
    EXPECT_EQ(p.survey_csv_schema.delimiter, QLatin1Char(';'));
    // ... per-layer ones without columns disappear; the blank name files under "0".
    EXPECT_EQ(p.survey_csv_schemas_by_layer.keys(),
              (QStringList{QStringLiteral("0"), QStringLiteral("Bordes")}));
    EXPECT_EQ(p.survey_csv_schemas_by_layer.value(QStringLiteral("0")).column_order,
              QStringList{QStringLiteral("A")});

    // ... and neither empty schema is written again.
    Project again = p;
    again.setSurveyCsvSchemaForLayer(QStringLiteral("Bordes"), SurveyCsvSchema());
    again.setSurveyCsvSchemaForLayer(QStringLiteral("0"), SurveyCsvSchema());
    QJsonObject doc;
    writeSurveySections(again, doc, kNoFile);
    EXPECT_FALSE(doc.contains(QLatin1String("puntos_csv_schema")));
    EXPECT_FALSE(doc.contains(QLatin1String("puntos_csv_schemas_by_layer")));
    EXPECT_EQ(doc.value(QLatin1String("puntos_topograficos")), QJsonValue(QJsonArray()));

    const Project none = readSurvey(QJsonObject());
    EXPECT_EQ(none.survey_csv_schema, SurveyCsvSchema());
    EXPECT_TRUE(none.survey_csv_schemas_by_layer.isEmpty());
}

TEST(SurveyCsvSchemas, ReadingReplacesWhatTheProjectHeld)
{
    Project p;
    SurveyCsvSchema old;
    old.column_order = {QStringLiteral("OLD")};
    p.survey_csv_schema = old;
    p.setSurveyCsvSchemaForLayer(QStringLiteral("Viejo"), old);
    readSurveySections(p, QJsonObject(), kNoFile);
    EXPECT_EQ(p.survey_csv_schema, SurveyCsvSchema());
    EXPECT_TRUE(p.survey_csv_schemas_by_layer.isEmpty());
}

// ======================================================================== dimension styles

TEST(DimensionStyles, ProjectWithoutStylesSavesTheBuiltInsWithoutChangingItself)
{
    Project p;
    p.dimension_styles.clear();
    p.default_dimension_style_id.clear();
    QJsonObject doc;
    writeDimensionSections(p, doc, kNoFile);
    const QJsonArray styles = doc.value(QLatin1String("cotas_styles")).toArray();
    ASSERT_EQ(styles.size(), 2);
    EXPECT_EQ(styles.at(0).toObject().value(QLatin1String("id")).toString(),
              QStringLiteral("dim_line_default"));
    EXPECT_EQ(styles.at(1).toObject().value(QLatin1String("id")).toString(),
              QStringLiteral("dim_text_only_default"));
    EXPECT_EQ(doc.value(QLatin1String("cotas_default_style_id")).toString(),
              QStringLiteral("dim_line_default"));
    EXPECT_FALSE(doc.contains(QLatin1String("cotas_data")));
    EXPECT_TRUE(p.dimension_styles.isEmpty());
    EXPECT_TRUE(p.default_dimension_style_id.isEmpty());

    // The built-in line style: the default lines and arrows, written compactly.
    EXPECT_EQ(styles.at(0).toObject(), parse(R"({
        "id": "dim_line_default", "name": "Cota con lineas", "text_height": 2.5, "text_offset": 0.625,
        "arrow_size": 0.75, "tick_size": 1.0606601717798214, "arrow_1": "oblique", "arrow_2": "oblique",
        "extension_offset": 0.625, "extension_extend": 1.25, "color_hex": "#000000", "layer": "COTAS"})"));
    const QJsonObject textOnly = styles.at(1).toObject();
    for (const char* key : {"text_only", "suppress_extension_line_1", "suppress_extension_line_2",
                            "suppress_dimension_line_1", "suppress_dimension_line_2"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(textOnly.value(QLatin1String(key)), QJsonValue(true));
    }
}

TEST(DimensionStyles, MissingEmptyOrDanglingStylesAreRepairedOnReading)
{
    struct Case {
        const char* name;
        const char* json;
        QStringList ids;
        const char* defaultId;
    };
    const Case cases[] = {
        {"no_styles_key",
         R"({})",
         {QStringLiteral("dim_line_default"), QStringLiteral("dim_text_only_default")},
         "dim_line_default"},
        {"empty_styles",
         R"({"cotas_styles": [], "cotas_default_style_id": "x"})",
         {QStringLiteral("dim_line_default"), QStringLiteral("dim_text_only_default")},
         "dim_line_default"},
        {"only_non_objects",
         R"({"cotas_styles": [1, "a", null]})",
         {QStringLiteral("dim_line_default"), QStringLiteral("dim_text_only_default")},
         "dim_line_default"},
        {"dangling_default",
         R"({"cotas_styles": [{"id": "s1"}, {"id": "s2"}], "cotas_default_style_id": "s9"})",
         {QStringLiteral("s1"), QStringLiteral("s2")},
         "s1"},
        {"default_differs_in_case_only",
         R"({"cotas_styles": [{"id": "s1"}, {"id": "S2"}], "cotas_default_style_id": "s2"})",
         {QStringLiteral("s1"), QStringLiteral("S2")},
         "s1"},
        {"valid_default",
         R"({"cotas_styles": [{"id": "s1"}, {"id": "s2"}], "cotas_default_style_id": "s2"})",
         {QStringLiteral("s1"), QStringLiteral("s2")},
         "s2"},
        {"ids_differing_in_case",
         R"({"cotas_styles": [{"id": "A"}, {"id": "a"}], "cotas_default_style_id": "A"})",
         {QStringLiteral("A"), QStringLiteral("a_2")},
         "A"},
        {"repeated_id_with_suffix_taken",
         R"({"cotas_styles": [{"id": "A"}, {"id": "A_2"}, {"id": "a"}]})",
         {QStringLiteral("A"), QStringLiteral("A_2"), QStringLiteral("a_3")},
         "A"},
        {"empty_id_in_third_place",
         R"({"cotas_styles": [{"id": "s1"}, {"id": "s2"}, {"id": "  "}], "cotas_default_style_id": "s1"})",
         {QStringLiteral("s1"), QStringLiteral("s2"), QStringLiteral("dim_style_3")},
         "s1"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const Project p = readDimensions(parse(row.json));
        EXPECT_EQ(styleIds(p), row.ids);
        EXPECT_EQ(p.default_dimension_style_id.toStdString(), row.defaultId);
    }
}

TEST(DimensionStyles, EmptyIdIsWrittenWithItsPositionName)
{
    Project p;
    DimensionStyleData blank;
    p.dimension_styles.append(blank); // third style, after the two built-ins
    QJsonObject doc;
    writeDimensionSections(p, doc, kNoFile);
    const QJsonObject third = doc.value(QLatin1String("cotas_styles")).toArray().at(2).toObject();
    EXPECT_EQ(third.value(QLatin1String("id")).toString(), QStringLiteral("dim_style_3"));
    EXPECT_EQ(third.value(QLatin1String("name")).toString(), QStringLiteral("Estilo cota 3"));
    EXPECT_TRUE(p.dimension_styles.at(2).id.isEmpty());
}

TEST(DimensionStyles, StyleMembersRoundTripAndLegacyTextOnly)
{
    DimensionStyleData style;
    style.id = QStringLiteral("planos");
    style.name = QStringLiteral("Planos 1:500");
    style.text_height = 1.8;
    style.text_offset = 0.4;
    style.extension_offset = 0.3;
    style.extension_extend = 0.8;
    style.lines_arrows.arrow_1 = DimArrowKind::ArchitecturalTick;
    style.lines_arrows.arrow_2 = DimArrowKind::ArchitecturalTick;
    style.lines_arrows.ext_line_color = QStringLiteral("BYLAYER");
    style.text_units.unit_decimals = 2;
    style.text_units.text_vertical = DimTextOutside;
    style.suppress_extension_line_2 = true;
    style.color_hex = QStringLiteral("#0080FF");
    style.layer = QStringLiteral("ACOTACIONES");
    style.overall_scale = 2.0;

    Project p;
    p.dimension_styles = {style};
    p.default_dimension_style_id = QStringLiteral("planos");
    QJsonObject doc;
    writeDimensionSections(p, doc, kNoFile);
    const QJsonObject written = doc.value(QLatin1String("cotas_styles")).toArray().at(0).toObject();
    EXPECT_EQ(written.value(QLatin1String("overall_scale")).toDouble(), 2.0);
    EXPECT_EQ(written.value(QLatin1String("text_vertical")).toString(), QStringLiteral("outside"));
    EXPECT_FALSE(written.contains(QLatin1String("text_only")));

    const Project back = readDimensions(doc);
    ASSERT_EQ(back.dimension_styles.size(), 1);
    const DimensionStyleData& s = back.dimension_styles.first();
    EXPECT_EQ(back.default_dimension_style_id, QStringLiteral("planos"));
    EXPECT_EQ(s, style);

    // An overall scale of 1 is not written.
    p.dimension_styles.first().overall_scale = 1.0;
    QJsonObject unscaled;
    writeDimensionSections(p, unscaled, kNoFile);
    EXPECT_FALSE(unscaled.value(QLatin1String("cotas_styles"))
                     .toArray()
                     .at(0)
                     .toObject()
                     .contains(QLatin1String("overall_scale")));

    // The older "solo_texto" reads as text only and is written back as "text_only".
    const Project legacy =
        readDimensions(parse(R"({"cotas_styles": [{"id": "t", "solo_texto": true}]})"));
    ASSERT_EQ(legacy.dimension_styles.size(), 1);
    EXPECT_TRUE(legacy.dimension_styles.first().text_only);
    EXPECT_TRUE(legacy.dimension_styles.first().suppress_dimension_line_1);
    QJsonObject rewritten;
    writeDimensionSections(legacy, rewritten, kNoFile);
    const QJsonObject t = rewritten.value(QLatin1String("cotas_styles")).toArray().at(0).toObject();
    EXPECT_EQ(t.value(QLatin1String("text_only")), QJsonValue(true));
    EXPECT_FALSE(t.contains(QLatin1String("solo_texto")));
}

TEST(DimensionStyles, StyleColourAndLayerAreNormalisedOnReading)
{
    const Project p = readDimensions(parse(R"({"cotas_styles": [
        {"id": "a", "color_hex": " red ", "layer": "Sin capa"},
        {"id": "b", "color_hex": "no es color"},
        {"id": "c", "text_height": 0}
    ]})"));
    ASSERT_EQ(p.dimension_styles.size(), 3);
    EXPECT_EQ(p.dimension_styles[0].color_hex, QStringLiteral("#FF0000"));
    EXPECT_EQ(p.dimension_styles[0].layer, QStringLiteral("0"));
    EXPECT_EQ(p.dimension_styles[1].color_hex, QStringLiteral("#000000"));
    EXPECT_EQ(p.dimension_styles[1].layer, QStringLiteral("COTAS"));
    EXPECT_DOUBLE_EQ(p.dimension_styles[2].text_height, 0.001);
}

// ======================================================================== dimensions

TEST(DimensionRecord, EveryMemberRoundTrips)
{
    Project p;
    p.dimensions = {populatedDimension(), DimensionData()};
    QJsonObject doc;
    writeDimensionSections(p, doc, kNoFile);
    const Project back = readDimensions(doc);
    ASSERT_EQ(back.dimensions.size(), 2);
    EXPECT_EQ(back.dimensions[0], p.dimensions[0]);
    EXPECT_EQ(back.dimensions[1], p.dimensions[1]);

    EXPECT_EQ(doc.value(QLatin1String("cotas_data")).toArray().at(1).toObject(), parse(R"({
        "id": "", "display_name": "", "start": [0, 0, 0], "end": [0, 0, 0], "offset": 0,
        "text_height": 2.5, "text_offset": 0.625,
        "arrow_size": 0.75, "tick_size": 1.0606601717798214, "arrow_1": "oblique", "arrow_2": "oblique",
        "extension_offset": 0.625, "extension_extend": 1.25,
        "color_hex": "#000000", "layer": "COTAS", "is_visible": true})"));
}

TEST(DimensionRecord, ValuesAndLegacyMembersOnReading)
{
    const DimensionData legacyText = readOneDimension(R"({"text": "12 m"})");
    EXPECT_EQ(legacyText.text_override, QStringLiteral("12 m"));
    const DimensionData overrideWins =
        readOneDimension(R"({"text": "viejo", "text_override": "nuevo"})");
    EXPECT_EQ(overrideWins.text_override, QStringLiteral("nuevo"));

    struct Case {
        const char* name;
        const char* json;
        double textHeight;
        double textOffset;
        double offset;
        double extensionOffset;
    };
    const Case cases[] = {
        {"zero_text_height", R"({"text_height": 0})", 0.001, 0.625, 0.0, 0.625},
        {"text_height_as_text", R"({"text_height": "3"})", 2.5, 0.625, 0.0, 0.625},
        {"negative_text_offset", R"({"text_offset": -1})", 2.5, 0.0, 0.0, 0.625},
        {"negative_offset_kept", R"({"offset": -4.5})", 2.5, 0.625, -4.5, 0.625},
        {"zero_extension_offset", R"({"extension_offset": 0})", 2.5, 0.625, 0.0, 0.0},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const DimensionData d = readOneDimension(row.json);
        EXPECT_DOUBLE_EQ(d.text_height, row.textHeight);
        EXPECT_DOUBLE_EQ(d.text_offset, row.textOffset);
        EXPECT_DOUBLE_EQ(d.offset, row.offset);
        EXPECT_DOUBLE_EQ(d.extension_offset, row.extensionOffset);
    }

    // JSON text cannot hold an infinite number, but a record built in memory (a
    // clipboard or a sheet copy of the section) can.
    QJsonObject infinite = parse(R"({"id": "inf"})");
    infinite.insert(QLatin1String("offset"), std::numeric_limits<double>::infinity());
    infinite.insert(QLatin1String("text_height"), std::numeric_limits<double>::infinity());
    QJsonObject infiniteDoc;
    infiniteDoc.insert(QLatin1String("cotas_data"), QJsonArray{infinite});
    const DimensionData overflow = readDimensions(infiniteDoc).dimensions.value(0);
    EXPECT_EQ(overflow.id, QStringLiteral("inf"));
    EXPECT_DOUBLE_EQ(overflow.offset, 0.0);
    EXPECT_DOUBLE_EQ(overflow.text_height, 2.5);

    const DimensionData shortStart =
        readOneDimension(R"({"start": [4], "end": [1, 2], "text_position": [7, 8]})");
    EXPECT_EQ(shortStart.start, (Vec3{0, 0, 0}));
    EXPECT_EQ(shortStart.end, (Vec3{1, 2, 0}));
    EXPECT_TRUE(shortStart.has_text_position);
    EXPECT_EQ(shortStart.text_position, (Vec3{7, 8, 0}));
    EXPECT_FALSE(readOneDimension(R"({"text_position": [7]})").has_text_position);

    struct LayerCase {
        const char* name;
        const char* json;
        const char* layer;
    };
    const LayerCase layers[] = {
        {"sin_capa", R"({"layer": "Sin capa"})", "0"},
        {"empty", R"({"layer": ""})", "0"},
        {"missing", R"({})", "COTAS"},
        {"padded", R"({"layer": "  Cotas Lote "})", "Cotas Lote"},
    };
    for (const LayerCase& row : layers) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(readOneDimension(row.json).layer.toStdString(), row.layer);
    }
}

TEST(DimensionRecord, TextOnlyForcesTheSuppressFlags)
{
    const DimensionData d = readOneDimension(
        R"({"solo_texto": true, "suppress_extension_line_1": false, "suppress_dimension_line_2": false})");
    EXPECT_TRUE(d.text_only);
    EXPECT_TRUE(d.suppress_extension_line_1);
    EXPECT_TRUE(d.suppress_extension_line_2);
    EXPECT_TRUE(d.suppress_dimension_line_1);
    EXPECT_TRUE(d.suppress_dimension_line_2);

    Project p;
    p.dimensions = {d};
    QJsonObject doc;
    writeDimensionSections(p, doc, kNoFile);
    const QJsonObject o = doc.value(QLatin1String("cotas_data")).toArray().at(0).toObject();
    EXPECT_EQ(o.value(QLatin1String("text_only")), QJsonValue(true));
    EXPECT_FALSE(o.contains(QLatin1String("solo_texto")));
}

TEST(DimensionRecord, OverrideOfBlanksAndEmptyColourAreWrittenAsTheTextSays)
{
    DimensionData d;
    d.text_override = QStringLiteral("   ");
    d.color_hex = QStringLiteral("  ");
    d.style_id.clear();
    Project p;
    p.dimensions = {d};
    QJsonObject doc;
    writeDimensionSections(p, doc, kNoFile);
    const QJsonObject o = doc.value(QLatin1String("cotas_data")).toArray().at(0).toObject();
    EXPECT_FALSE(o.contains(QLatin1String("text_override")));
    EXPECT_FALSE(o.contains(QLatin1String("style_id")));
    EXPECT_EQ(o.value(QLatin1String("color_hex")), QJsonValue(QString()));
    EXPECT_EQ(readDimensions(doc).dimensions.first().color_hex, QString());
}

TEST(DimensionRecord, NonObjectsAreSkippedAndStylesAreNotApplied)
{
    const Project p = readDimensions(parse(R"({
        "cotas_styles": [{"id": "grande", "text_height": 9}],
        "cotas_data": [1, {"id": "d1", "style_id": "grande"}, "x", {"id": "d2", "style_id": "ninguno"}]})"));
    ASSERT_EQ(p.dimensions.size(), 2);
    EXPECT_EQ(p.dimensions[0].id, QStringLiteral("d1"));
    EXPECT_DOUBLE_EQ(p.dimensions[0].text_height, 2.5);
    EXPECT_EQ(p.dimensions[1].id, QStringLiteral("d2"));
    EXPECT_EQ(p.dimensions[1].style_id, QStringLiteral("ninguno"));
}

// ======================================================================== road cross sections

TEST(RoadCrossSectionRecord, EveryMemberRoundTrips)
{
    Project p;
    p.road_cross_sections = {populatedRoad()};
    QJsonObject doc;
    writeRoadCrossSectionSection(p, doc, kNoFile);
    const Project back = readRoads(doc);
    ASSERT_EQ(back.road_cross_sections.size(), 1);
    EXPECT_EQ(back.road_cross_sections.first(), p.road_cross_sections.first());

    QJsonObject none;
    writeRoadCrossSectionSection(Project(), none, kNoFile);
    EXPECT_FALSE(none.contains(QLatin1String("secciones_viales_data")));
}

TEST(RoadCrossSectionRecord, NewKeyWinsOverTheOlderOne)
{
    const Project both = readRoads(parse(R"({
        "secciones_viales_data": [{"id": "nuevo"}],
        "road_cross_sections": [{"id": "viejo1"}, {"id": "viejo2"}]})"));
    ASSERT_EQ(both.road_cross_sections.size(), 1);
    EXPECT_EQ(both.road_cross_sections.first().id, QStringLiteral("nuevo"));

    const Project legacy = readRoads(parse(R"({"road_cross_sections": [{"id": "viejo"}]})"));
    ASSERT_EQ(legacy.road_cross_sections.size(), 1);
    QJsonObject doc;
    writeRoadCrossSectionSection(legacy, doc, kNoFile);
    EXPECT_FALSE(doc.contains(QLatin1String("road_cross_sections")));
    EXPECT_EQ(doc.value(QLatin1String("secciones_viales_data")).toArray().size(), 1);
}

TEST(RoadCrossSectionRecord, MissingCodesFollowThePositionAmongRecordsRead)
{
    QJsonArray records;
    for (int i = 0; i < 27; ++i)
        records.append(QJsonObject());
    records.insert(1, QStringLiteral("not a record"));
    records.insert(3, parse(R"({"code": "  b-b "})"));
    QJsonObject doc;
    doc.insert(QLatin1String("secciones_viales_data"), records);
    const Project p = readRoads(doc);
    ASSERT_EQ(p.road_cross_sections.size(), 28);
    struct Case {
        int position;
        const char* code;
    };
    const Case expected[] = {{0, "A-A"}, {1, "B-B"},    {2, "B-B"},
                             {3, "D-D"}, {26, "A1-A1"}, {27, "B1-B1"}};
    for (const Case& row : expected) {
        SCOPED_TRACE(row.position);
        EXPECT_EQ(p.road_cross_sections[row.position].code.toStdString(), row.code);
    }
}

TEST(RoadCrossSectionRecord, WidthsAndPointsOnReading)
{
    struct Case {
        const char* name;
        const char* json;
        QPointF start;
        double width;
        double measured;
    };
    const Case cases[] = {
        {"width_from_the_line", R"({"start": [0, 0], "end": [3, 4]})", {0, 0}, 5.0, 5.0},
        {"negative_width", R"({"start": [0, 0], "end": [3, 4], "width": -2})", {0, 0}, 0.0, 5.0},
        {"raw_width_legacy",
         R"({"start": [0, 0], "end": [3, 4], "raw_width": 7.5})",
         {0, 0},
         5.0,
         7.5},
        {"measured_wins_over_raw",
         R"({"end": [3, 4], "measured_width": 6, "raw_width": 7.5})",
         {0, 0},
         5.0,
         6.0},
        {"negative_measured", R"({"end": [3, 4], "measured_width": -1})", {0, 0}, 5.0, 0.0},
        {"short_start_stays_at_origin", R"({"start": [9], "end": [6, 8]})", {0, 0}, 10.0, 10.0},
        {"start_with_extra_elements", R"({"start": [1, 1, 99], "end": [4, 5]})", {1, 1}, 5.0, 5.0},
        {"width_as_text", R"({"start": [0, 0], "end": [3, 4], "width": "9"})", {0, 0}, 5.0, 5.0},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const RoadCrossSectionRecord r = readOneRoad(row.json);
        EXPECT_EQ(r.start, row.start);
        EXPECT_DOUBLE_EQ(r.width, row.width);
        EXPECT_DOUBLE_EQ(r.measured_width, row.measured);
    }

    // A measured width of 0 is not written and comes back as the line length.
    RoadCrossSectionRecord zero;
    zero.end = QPointF(3, 4);
    zero.width = 5.0;
    Project p;
    p.road_cross_sections = {zero};
    QJsonObject doc;
    writeRoadCrossSectionSection(p, doc, kNoFile);
    EXPECT_FALSE(doc.value(QLatin1String("secciones_viales_data"))
                     .toArray()
                     .at(0)
                     .toObject()
                     .contains(QLatin1String("measured_width")));
    EXPECT_DOUBLE_EQ(readRoads(doc).road_cross_sections.first().measured_width, 5.0);
}

TEST(RoadCrossSectionRecord, ProfileMarkerAndIdsOnWritingAndReading)
{
    struct Case {
        const char* name;
        const char* json;
        const char* profileType;
    };
    const Case profiles[] = {
        {"spanish_upper_case", R"({"profile_type": "AVANZADO"})", "advanced"},
        {"other_word", R"({"profile_type": "complejo"})", "simple_basic"},
        {"not_a_string", R"({"profile_type": 1})", "simple_basic"},
    };
    for (const Case& row : profiles) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(readOneRoad(row.json).profile_type.toStdString(), row.profileType);
    }

    RoadCrossSectionRecord plain;
    plain.id = QStringLiteral("sv");
    plain.code = QStringLiteral("A-A");
    plain.line_entity_id = QStringLiteral("   ");
    plain.marker_style = QStringLiteral("  ");
    Project p;
    p.road_cross_sections = {plain};
    QJsonObject doc;
    writeRoadCrossSectionSection(p, doc, kNoFile);
    EXPECT_EQ(doc.value(QLatin1String("secciones_viales_data")).toArray().at(0).toObject(),
              parse(R"({
        "id": "sv", "code": "A-A", "start": [0, 0], "end": [0, 0], "width": 0, "source_type": "manual"})"));
    EXPECT_TRUE(readRoads(doc).road_cross_sections.first().line_entity_id.isEmpty());

    // A simple profile with a configuration keeps both members.
    p.road_cross_sections.first().profile_config = parse(R"({"calzada": 6})");
    QJsonObject configured;
    writeRoadCrossSectionSection(p, configured, kNoFile);
    const QJsonObject o =
        configured.value(QLatin1String("secciones_viales_data")).toArray().at(0).toObject();
    EXPECT_EQ(o.value(QLatin1String("profile_type")).toString(), QStringLiteral("simple_basic"));
    EXPECT_EQ(o.value(QLatin1String("profile_config")).toObject(), parse(R"({"calzada": 6})"));

    const RoadCrossSectionRecord parts = readOneRoad(
        R"({"marker_part_line_ids": ["L1", 7, "L3"], "marker_part_text_ids": "T1", "marker_style": " halo ",
            "profile_config": [1], "source_type": 5})");
    EXPECT_EQ(parts.marker_part_line_ids,
              (QStringList{QStringLiteral("L1"), QString(), QStringLiteral("L3")}));
    EXPECT_TRUE(parts.marker_part_text_ids.isEmpty());
    EXPECT_EQ(parts.marker_style, QStringLiteral("halo"));
    EXPECT_TRUE(parts.profile_config.isEmpty());
    EXPECT_EQ(parts.source_type, QStringLiteral("manual"));
}

// ======================================================================== support-point callouts

TEST(SupportPointCalloutRecord, EveryMemberRoundTrips)
{
    Project p;
    p.support_point_callouts = {populatedCallout(), SupportPointCallout()};
    QJsonObject doc;
    writeSupportPointCalloutSection(p, doc, kNoFile);
    Project back;
    readSupportPointCalloutSection(back, doc, kNoFile);
    ASSERT_EQ(back.support_point_callouts.size(), 2);
    EXPECT_EQ(back.support_point_callouts[0], p.support_point_callouts[0]);
    EXPECT_EQ(back.support_point_callouts[1], p.support_point_callouts[1]);

    QJsonObject none;
    writeSupportPointCalloutSection(Project(), none, kNoFile);
    EXPECT_FALSE(none.contains(QLatin1String("support_point_callouts_data")));
}

TEST(SupportPointCalloutRecord, OlderKeyIsReadAndSavedUnderTheNewOne)
{
    Project p;
    readSupportPointCalloutSection(p, parse(R"({"puntos_apoyo_data": [{"name": "PA-1"}, 3]})"),
                                   kNoFile);
    ASSERT_EQ(p.support_point_callouts.size(), 1);
    EXPECT_EQ(p.support_point_callouts.first().name, QStringLiteral("PA-1"));
    QJsonObject doc;
    writeSupportPointCalloutSection(p, doc, kNoFile);
    EXPECT_FALSE(doc.contains(QLatin1String("puntos_apoyo_data")));
    EXPECT_EQ(doc.value(QLatin1String("support_point_callouts_data")).toArray().size(), 1);

    Project both;
    readSupportPointCalloutSection(both, parse(R"({"support_point_callouts_data": [],
                                                   "puntos_apoyo_data": [{"name": "viejo"}]})"),
                                   kNoFile);
    EXPECT_TRUE(both.support_point_callouts.isEmpty());
}

TEST(SupportPointCalloutRecord, LabelPositionDefaultsFromThePoint)
{
    struct Case {
        const char* name;
        const char* json;
        Vec3 label;
    };
    const Case cases[] = {
        {"missing", R"({"point": [100, 200, 50]})", {112, 208, 50}},
        {"two_numbers_take_point_z",
         R"({"point": [100, 200, 50], "label_pos": [1, 2]})",
         {1, 2, 50}},
        {"three_numbers", R"({"point": [100, 200, 50], "label_pos": [1, 2, 3]})", {1, 2, 3}},
        {"one_number", R"({"point": [100, 200, 50], "label_pos": [1]})", {112, 208, 50}},
        {"two_number_point", R"({"point": [100, 200]})", {112, 208, 0}},
        {"no_point", R"({})", {12, 8, 0}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(readOneCallout(row.json).label_pos, row.label);
    }
}

TEST(SupportPointCalloutRecord, StyleWordsFontsSizesAndDecimals)
{
    struct WordCase {
        const char* name;
        const char* json;
        const char* symbol;
        const char* box;
        const char* font;
        const char* mode;
    };
    const WordCase words[] = {
        {"none_words",
         R"({"symbol_style": "None", "box_style": "Rectangular", "elevation_mode": "ORTHOMETRIC"})",
         "ninguno", "rectangular", "Arial", "orthometric"},
        {"sin_simbolo", R"({"symbol_style": "SIN_SIMBOLO", "elevation_mode": " ellipsoidal "})",
         "ninguno", "biselada", "Arial", "ellipsoidal"},
        {"ninguna",
         R"({"symbol_style": "Ninguna", "box_style": "redondeada", "elevation_mode": "geoidal"})",
         "ninguno", "biselada", "Arial", "manual"},
        {"bm_upper_case", R"({"symbol_style": "BM", "font_family": "  Calibri "})", "bm",
         "biselada", "Calibri", "manual"},
        {"other_symbol", R"({"symbol_style": "triangulo", "font_family": "ARIAL NARROW"})",
         "geodesico", "biselada", "Arial", "manual"},
        {"blank_font", R"({"font_family": "   "})", "geodesico", "biselada", "Arial", "manual"},
        {"wrong_types",
         R"({"symbol_style": 3, "box_style": true, "font_family": 1, "elevation_mode": []})",
         "geodesico", "biselada", "Arial", "manual"},
    };
    for (const WordCase& row : words) {
        SCOPED_TRACE(row.name);
        const SupportPointCallout c = readOneCallout(row.json);
        EXPECT_EQ(c.symbol_style.toStdString(), row.symbol);
        EXPECT_EQ(c.box_style.toStdString(), row.box);
        EXPECT_EQ(c.font_family.toStdString(), row.font);
        EXPECT_EQ(c.elevation_mode.toStdString(), row.mode);
    }

    struct SizeCase {
        const char* name;
        const char* json;
        double textHeight;
        double symbolSize;
        int coordDecimals;
        int elevDecimals;
    };
    const SizeCase sizes[] = {
        {"tiny_text", R"({"text_height": 0.01})", 0.05, 0.0, 4, 3},
        {"negative_symbol", R"({"symbol_size": -1})", 0.7, 0.0, 4, 3},
        {"too_many_decimals", R"({"coord_decimals": 12, "elev_decimals": 9})", 0.7, 0.0, 8, 8},
        {"negative_decimals", R"({"coord_decimals": -2, "elev_decimals": -1})", 0.7, 0.0, 0, 0},
        {"fractional_decimals", R"({"coord_decimals": 2.5})", 0.7, 0.0, 4, 3},
        {"usable_values",
         R"({"text_height": 2, "symbol_size": 1.5, "coord_decimals": 3, "elev_decimals": 2})", 2.0,
         1.5, 3, 2},
    };
    for (const SizeCase& row : sizes) {
        SCOPED_TRACE(row.name);
        const SupportPointCallout c = readOneCallout(row.json);
        EXPECT_DOUBLE_EQ(c.text_height, row.textHeight);
        EXPECT_DOUBLE_EQ(c.symbol_size, row.symbolSize);
        EXPECT_EQ(c.coord_decimals, row.coordDecimals);
        EXPECT_EQ(c.elev_decimals, row.elevDecimals);
    }
}

TEST(SupportPointCalloutRecord, HeightFlagsLayerAndScale)
{
    const SupportPointCallout implied = readOneCallout(R"({"orthometric_height": 12.3})");
    EXPECT_TRUE(implied.has_orthometric_height);
    EXPECT_DOUBLE_EQ(implied.orthometric_height, 12.3);
    EXPECT_FALSE(implied.has_ellipsoidal_height);

    const SupportPointCallout off = readOneCallout(
        R"({"orthometric_height": 12.3, "has_orthometric_height": false, "ellipsoidal_height": 40, "has_ellipsoidal_height": "si"})");
    EXPECT_FALSE(off.has_orthometric_height);
    EXPECT_DOUBLE_EQ(off.orthometric_height, 12.3);
    EXPECT_TRUE(
        off.has_ellipsoidal_height); // a flag that is no bool falls back to the member's presence
    Project p;
    p.support_point_callouts = {off};
    QJsonObject doc;
    writeSupportPointCalloutSection(p, doc, kNoFile);
    const QJsonObject o =
        doc.value(QLatin1String("support_point_callouts_data")).toArray().at(0).toObject();
    EXPECT_FALSE(o.contains(QLatin1String("orthometric_height")));
    EXPECT_EQ(o.value(QLatin1String("has_orthometric_height")), QJsonValue(false));
    EXPECT_EQ(o.value(QLatin1String("ellipsoidal_height")).toDouble(), 40.0);

    EXPECT_EQ(readOneCallout(R"({"layer": "Sin capa"})").layer, QStringLiteral("0"));
    EXPECT_EQ(readOneCallout(R"({"layer": ""})").layer, QStringLiteral("0"));
    EXPECT_EQ(readOneCallout(R"({})").layer, QStringLiteral("Puntos de apoyo"));

    // A scaled callout keeps its scale across a save and a load.
    EXPECT_DOUBLE_EQ(readOneCallout(R"({"scale": 2.5})").scale, 2.5);
    EXPECT_DOUBLE_EQ(readOneCallout(R"({"scale": 0})").scale, 1.0);
    EXPECT_DOUBLE_EQ(readOneCallout(R"({"scale": "2"})").scale, 1.0);
}

// ======================================================================== whole document

TEST(SurveyAndDimensionDocument, SaveLoadSaveGivesTheSameSectionsAndSummaryCount)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("proyecto.vrk"));

    Project p;
    p.survey_points = {populatedPoint(), SurveyPoint()};
    SurveyCsvSchema schema;
    schema.column_order = {QStringLiteral("P"), QStringLiteral("E"), QStringLiteral("N")};
    schema.delimiter = QLatin1Char('\t');
    p.survey_csv_schema = schema;
    p.setSurveyCsvSchemaForLayer(QStringLiteral("Bordes"), schema);
    DimensionStyleData style;
    style.id = QStringLiteral("mi_estilo");
    style.name = QStringLiteral("Mi estilo");
    p.dimension_styles.append(style);
    p.default_dimension_style_id = QStringLiteral("mi_estilo");
    p.dimensions = {populatedDimension()};
    RoadCrossSectionRecord second = populatedRoad();
    second.code = QStringLiteral("D-D");
    p.road_cross_sections = {populatedRoad(), second};
    p.support_point_callouts = {populatedCallout()};

    const QJsonObject first = p.serializeToJsonObject(path);
    EXPECT_EQ(first.value(QLatin1String("resumen_proyecto"))
                  .toObject()
                  .value(QLatin1String("total_secciones_viales")),
              QJsonValue(2));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QJsonDocument(first).toJson(QJsonDocument::Indented));
    }
    Project loaded;
    ASSERT_TRUE(loaded.loadFromJson(path));
    ASSERT_EQ(loaded.survey_points.size(), 2);
    EXPECT_EQ(loaded.survey_points[0], p.survey_points[0]);
    EXPECT_EQ(loaded.survey_points[1], p.survey_points[1]);
    EXPECT_EQ(loaded.survey_csv_schema, schema);
    EXPECT_EQ(loaded.survey_csv_schemas_by_layer.value(QStringLiteral("Bordes")), schema);
    EXPECT_EQ(styleIds(loaded),
              (QStringList{QStringLiteral("dim_line_default"),
                           QStringLiteral("dim_text_only_default"), QStringLiteral("mi_estilo")}));
    EXPECT_EQ(loaded.default_dimension_style_id, QStringLiteral("mi_estilo"));
    ASSERT_EQ(loaded.dimensions.size(), 1);
    EXPECT_EQ(loaded.dimensions.first(), p.dimensions.first());
    ASSERT_EQ(loaded.road_cross_sections.size(), 2);
    EXPECT_EQ(loaded.road_cross_sections[1], second);
    ASSERT_EQ(loaded.support_point_callouts.size(), 1);
    EXPECT_EQ(loaded.support_point_callouts.first(), p.support_point_callouts.first());

    EXPECT_EQ(sectionKeys(loaded.serializeToJsonObject(path)), sectionKeys(first));
}
