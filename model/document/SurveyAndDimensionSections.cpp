// Document sections of survey points and their CSV schemas, dimension styles and
// dimensions, road cross sections and support-point callouts.

#include "model/JsonValues.h"
#include "model/Project.h"
#include "model/Uuid.h"
#include "model/document/DocumentSections.h"
#include "model/document/ParallelWork.h"

#include "lots/DimensionJson.h"
#include "lots/SurveyPointLabelPlacement.h"
#include "model/RoadCrossSectionCodes.h"
#include "model/SurveyPointIds.h"

#include <QJsonArray>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace Velmo
{

namespace
{

const QString kDefaultSurveyLayer = QStringLiteral("Puntos CSV");

// ---- survey points

QJsonObject surveyCsvSchemaToJson(const SurveyCsvSchema& schema)
{
    QJsonObject o;
    o.insert(QLatin1String("column_order"), QJsonArray::fromStringList(schema.column_order));
    o.insert(QLatin1String("id_header"), schema.id_header);
    o.insert(QLatin1String("east_header"), schema.east_header);
    o.insert(QLatin1String("north_header"), schema.north_header);
    o.insert(QLatin1String("z_header"), schema.z_header);
    o.insert(QLatin1String("descr_header"), schema.descr_header);
    o.insert(QLatin1String("lat_header"), schema.lat_header);
    o.insert(QLatin1String("lon_header"), schema.lon_header);
    o.insert(QLatin1String("delimiter"), QString(schema.delimiter));
    return o;
}

SurveyCsvSchema surveyCsvSchemaFromJson(const QJsonObject& o)
{
    SurveyCsvSchema schema;
    for (const QJsonValue& column : o.value(QLatin1String("column_order")).toArray())
        schema.column_order.append(column.toString());
    schema.id_header = o.value(QLatin1String("id_header")).toString();
    schema.east_header = o.value(QLatin1String("east_header")).toString();
    schema.north_header = o.value(QLatin1String("north_header")).toString();
    schema.z_header = o.value(QLatin1String("z_header")).toString();
    schema.descr_header = o.value(QLatin1String("descr_header")).toString();
    schema.lat_header = o.value(QLatin1String("lat_header")).toString();
    schema.lon_header = o.value(QLatin1String("lon_header")).toString();
    const QString delimiter = o.value(QLatin1String("delimiter")).toString();
    schema.delimiter = delimiter.isEmpty() ? QLatin1Char(',') : delimiter.at(0);
    return schema;
}

// Writes "<prefix>hex" and the three channel members when all channels are set.
// Channels above 255 are written as 255, which is what a reader makes of them.
void writeColor(QJsonObject& o, const QString& prefix, int r, int g, int b)
{
    if (r < 0 || g < 0 || b < 0)
        return;
    const QColor color(std::min(r, 255), std::min(g, 255), std::min(b, 255));
    o.insert(prefix + QStringLiteral("hex"), color.name(QColor::HexRgb));
    o.insert(prefix + QStringLiteral("r"), color.red());
    o.insert(prefix + QStringLiteral("g"), color.green());
    o.insert(prefix + QStringLiteral("b"), color.blue());
}

// The hex member wins when it holds any text: a colour that does not parse gives no
// colour, without consulting the channels.
void readColor(const QJsonObject& o, const QString& prefix, int& r, int& g, int& b)
{
    r = g = b = -1;
    const QString hex = o.value(prefix + QStringLiteral("hex")).toString().trimmed();
    if (!hex.isEmpty()) {
        const QColor color = QColor::fromString(hex);
        if (color.isValid()) {
            r = color.red();
            g = color.green();
            b = color.blue();
        }
        return;
    }
    const int cr = o.value(prefix + QStringLiteral("r")).toInt(-1);
    const int cg = o.value(prefix + QStringLiteral("g")).toInt(-1);
    const int cb = o.value(prefix + QStringLiteral("b")).toInt(-1);
    if (cr < 0 || cg < 0 || cb < 0)
        return;
    r = std::min(cr, 255);
    g = std::min(cg, 255);
    b = std::min(cb, 255);
}

int slotOrAutomatic(int slot)
{
    return (slot >= 0 && slot <= 7) ? slot : -1;
}

QJsonObject surveyPointToJson(const SurveyPoint& p)
{
    QJsonObject o;
    if (const QString uuid = canonicalSurveyPointUuid(p.uuid); !uuid.isEmpty())
        o.insert(QLatin1String("uuid"), uuid);
    o.insert(QLatin1String("nombre"), p.name);
    o.insert(QLatin1String("descripcion"), p.description);
    o.insert(QLatin1String("pos"), vec3Array(Vec3{p.x, p.y, p.z}));
    if (!p.layer.trimmed().isEmpty() && p.layer != kDefaultSurveyLayer)
        o.insert(QLatin1String("layer"), p.layer);
    if (!p.is_visible)
        o.insert(QLatin1String("is_visible"), false);
    writeColor(o, QStringLiteral("color_"), p.color_r, p.color_g, p.color_b);
    if (!p.point_shape.trimmed().isEmpty())
        o.insert(QLatin1String("point_shape"), normalizeSurveyPointShapeId(p.point_shape));
    if (p.point_radius > 0.0 && std::isfinite(p.point_radius))
        o.insert(QLatin1String("point_radius"), p.point_radius);
    if (p.label_text_height > 0.0 && std::isfinite(p.label_text_height))
        o.insert(QLatin1String("label_text_height"), p.label_text_height);
    if (slotOrAutomatic(p.label_slot) >= 0)
        o.insert(QLatin1String("label_slot"), p.label_slot);
    if (p.has_label_offset)
        o.insert(QLatin1String("label_offset"), QJsonArray{p.label_offset_x, p.label_offset_y});
    if (slotOrAutomatic(p.label_group_slot) >= 0)
        o.insert(QLatin1String("label_group_slot"), p.label_group_slot);
    writeColor(o, QStringLiteral("label_color_"), p.label_color_r, p.label_color_g,
               p.label_color_b);
    if (p.has_geographic) {
        o.insert(QLatin1String("lat"), p.latitude);
        o.insert(QLatin1String("lon"), p.longitude);
        if (!p.latitude_header.isEmpty())
            o.insert(QLatin1String("geoLatHeader"), p.latitude_header);
        if (!p.longitude_header.isEmpty())
            o.insert(QLatin1String("geoLonHeader"), p.longitude_header);
    }
    if (!p.origin_type.isEmpty() || !p.origin_session_id.isEmpty() ||
        !p.origin_point_id.isEmpty()) {
        QJsonObject origin;
        if (!p.origin_type.isEmpty())
            origin.insert(QLatin1String("type"), p.origin_type);
        if (!p.origin_session_id.isEmpty())
            origin.insert(QLatin1String("session_id"), p.origin_session_id);
        if (!p.origin_point_id.isEmpty())
            origin.insert(QLatin1String("point_id"), p.origin_point_id);
        o.insert(QLatin1String("_origin"), origin);
    }
    if (!p.extra_fields.isEmpty()) {
        QJsonObject extra;
        for (auto it = p.extra_fields.cbegin(); it != p.extra_fields.cend(); ++it)
            extra.insert(it.key(), it.value());
        o.insert(QLatin1String("extra"), extra);
    }
    return o;
}

// Every member but the identity, which the caller repairs across the whole array.
void readSurveyPointMembers(SurveyPoint& p, const QJsonObject& o)
{
    p.name = o.value(QLatin1String("nombre")).toString();
    p.description = o.value(QLatin1String("descripcion")).toString();
    Vec3 pos;
    if (vec3FromArray(o.value(QLatin1String("pos")), pos)) {
        p.x = pos.x;
        p.y = pos.y;
        p.z = pos.z;
    }
    p.layer = o.value(QLatin1String("layer")).toString(kDefaultSurveyLayer);
    p.is_visible = o.value(QLatin1String("is_visible")).toBool(true);
    readColor(o, QStringLiteral("color_"), p.color_r, p.color_g, p.color_b);

    const QString shape = o.value(QLatin1String("point_shape")).toString().trimmed();
    p.point_shape = shape.isEmpty() ? shape : normalizeSurveyPointShapeId(shape);
    const double radius = o.value(QLatin1String("point_radius")).toDouble(0.0);
    p.point_radius = radius > 0.0 ? radius : 0.0;
    const double labelHeight = o.value(QLatin1String("label_text_height")).toDouble(0.0);
    p.label_text_height = labelHeight > 0.0 ? labelHeight : 0.0;

    const SurveyPointLabelPlacement placement = SurveyPointLabelPlacement::fromJson(o);
    p.label_slot = placement.label_slot;
    p.has_label_offset = placement.label_offset.has_value();
    p.label_offset_x = placement.label_offset ? placement.label_offset->x() : 0.0;
    p.label_offset_y = placement.label_offset ? placement.label_offset->y() : 0.0;
    p.label_group_slot = slotOrAutomatic(o.value(QLatin1String("label_group_slot")).toInt(-1));
    readColor(o, QStringLiteral("label_color_"), p.label_color_r, p.label_color_g, p.label_color_b);

    if (o.contains(QLatin1String("lat")) && o.contains(QLatin1String("lon"))) {
        p.has_geographic = true;
        p.latitude = o.value(QLatin1String("lat")).toDouble();
        p.longitude = o.value(QLatin1String("lon")).toDouble();
        p.latitude_header = o.value(QLatin1String("geoLatHeader")).toString();
        p.longitude_header = o.value(QLatin1String("geoLonHeader")).toString();
    }
    if (const QJsonValue origin = o.value(QLatin1String("_origin")); origin.isObject()) {
        const QJsonObject so = origin.toObject();
        p.origin_type = so.value(QLatin1String("type")).toString();
        p.origin_session_id = so.value(QLatin1String("session_id")).toString();
        p.origin_point_id = so.value(QLatin1String("point_id")).toString();
    }
    const QJsonObject extra = o.value(QLatin1String("extra")).toObject();
    for (auto it = extra.constBegin(); it != extra.constEnd(); ++it)
        p.extra_fields.insert(it.key(), it.value().toString());
}

// ---- dimensions

QJsonObject dimensionStyleToJson(const DimensionStyleData& s)
{
    QJsonObject o;
    o.insert(QLatin1String("id"), s.id);
    o.insert(QLatin1String("name"), s.name);
    o.insert(QLatin1String("text_height"), s.text_height);
    o.insert(QLatin1String("text_offset"), s.text_offset);
    writeDimensionLinesArrowsJson(o, s.lines_arrows, false);
    writeDimensionTextUnitsJson(o, s.text_units, false);
    if (std::abs(s.overall_scale - 1.0) > 1e-12)
        o.insert(QLatin1String("overall_scale"), s.overall_scale);
    o.insert(QLatin1String("extension_offset"), s.extension_offset);
    o.insert(QLatin1String("extension_extend"), s.extension_extend);
    if (s.text_only)
        o.insert(QLatin1String("text_only"), true);
    if (s.suppress_extension_line_1)
        o.insert(QLatin1String("suppress_extension_line_1"), true);
    if (s.suppress_extension_line_2)
        o.insert(QLatin1String("suppress_extension_line_2"), true);
    if (s.suppress_dimension_line_1)
        o.insert(QLatin1String("suppress_dimension_line_1"), true);
    if (s.suppress_dimension_line_2)
        o.insert(QLatin1String("suppress_dimension_line_2"), true);
    if (const QString color = s.color_hex.trimmed(); !color.isEmpty())
        o.insert(QLatin1String("color_hex"), color);
    o.insert(QLatin1String("layer"), s.layer);
    return o;
}

bool textOnlyFromJson(const QJsonObject& o)
{
    // "solo_texto" is the older name of the flag.
    return o.value(QLatin1String("text_only")).toBool() ||
           o.value(QLatin1String("solo_texto")).toBool();
}

DimensionStyleData dimensionStyleFromJson(const QJsonObject& o)
{
    const DimensionStyleData initial;
    DimensionStyleData s;
    s.id = o.value(QLatin1String("id")).toString();
    s.name = o.value(QLatin1String("name")).toString();
    s.text_height = o.value(QLatin1String("text_height")).toDouble(initial.text_height);
    s.text_offset = o.value(QLatin1String("text_offset")).toDouble(initial.text_offset);
    s.lines_arrows = readDimensionLinesArrowsJson(o, initial.lines_arrows);
    s.text_units = readDimensionTextUnitsJson(o, initial.text_units);
    s.overall_scale = o.value(QLatin1String("overall_scale")).toDouble(initial.overall_scale);
    s.extension_offset =
        o.value(QLatin1String("extension_offset")).toDouble(initial.extension_offset);
    s.extension_extend =
        o.value(QLatin1String("extension_extend")).toDouble(initial.extension_extend);
    s.text_only = textOnlyFromJson(o);
    s.suppress_extension_line_1 = o.value(QLatin1String("suppress_extension_line_1")).toBool();
    s.suppress_extension_line_2 = o.value(QLatin1String("suppress_extension_line_2")).toBool();
    s.suppress_dimension_line_1 = o.value(QLatin1String("suppress_dimension_line_1")).toBool();
    s.suppress_dimension_line_2 = o.value(QLatin1String("suppress_dimension_line_2")).toBool();
    s.color_hex = o.value(QLatin1String("color_hex")).toString(initial.color_hex);
    s.layer = o.value(QLatin1String("layer")).toString(initial.layer);
    return s;
}

QJsonObject dimensionToJson(const DimensionData& d)
{
    QJsonObject o;
    o.insert(QLatin1String("id"), d.id);
    o.insert(QLatin1String("display_name"), d.display_name);
    o.insert(QLatin1String("start"), vec3Array(d.start));
    o.insert(QLatin1String("end"), vec3Array(d.end));
    o.insert(QLatin1String("offset"), d.offset);
    if (d.has_text_position)
        o.insert(QLatin1String("text_position"), vec3Array(d.text_position));
    if (!d.text_override.trimmed().isEmpty())
        o.insert(QLatin1String("text_override"), d.text_override);
    o.insert(QLatin1String("text_height"), d.text_height);
    o.insert(QLatin1String("text_offset"), d.text_offset);
    writeDimensionLinesArrowsJson(o, d.lines_arrows, false);
    writeDimensionTextUnitsJson(o, d.text_units, false);
    if (!d.style_id.isEmpty())
        o.insert(QLatin1String("style_id"), d.style_id);
    o.insert(QLatin1String("extension_offset"), d.extension_offset);
    o.insert(QLatin1String("extension_extend"), d.extension_extend);
    if (d.text_only)
        o.insert(QLatin1String("text_only"), true);
    if (d.suppress_extension_line_1)
        o.insert(QLatin1String("suppress_extension_line_1"), true);
    if (d.suppress_extension_line_2)
        o.insert(QLatin1String("suppress_extension_line_2"), true);
    if (d.suppress_dimension_line_1)
        o.insert(QLatin1String("suppress_dimension_line_1"), true);
    if (d.suppress_dimension_line_2)
        o.insert(QLatin1String("suppress_dimension_line_2"), true);
    o.insert(QLatin1String("color_hex"), d.color_hex.trimmed());
    o.insert(QLatin1String("layer"), d.layer);
    o.insert(QLatin1String("is_visible"), d.is_visible);
    return o;
}

// Values not greater than 0 become 0; a value that is not finite takes the default.
double gapOrZero(double value, double fallback)
{
    if (!std::isfinite(value))
        return fallback;
    return value > 0.0 ? value : 0.0;
}

DimensionData dimensionFromJson(const QJsonObject& o)
{
    const DimensionData initial;
    DimensionData d;
    d.id = o.value(QLatin1String("id")).toString();
    d.display_name = o.value(QLatin1String("display_name")).toString();
    vec3FromArray(o.value(QLatin1String("start")), d.start);
    vec3FromArray(o.value(QLatin1String("end")), d.end);
    const double offset = o.value(QLatin1String("offset")).toDouble(0.0);
    d.offset = std::isfinite(offset) ? offset : 0.0;
    d.has_text_position = vec3FromArray(o.value(QLatin1String("text_position")), d.text_position);
    const QJsonValue overrideValue = o.value(QLatin1String("text_override"));
    // "text" is the older name of the override.
    d.text_override = overrideValue.isString() ? overrideValue.toString()
                                               : o.value(QLatin1String("text")).toString();
    const double height = o.value(QLatin1String("text_height")).toDouble(initial.text_height);
    d.text_height = std::isfinite(height) ? std::max(height, 0.001) : initial.text_height;
    d.text_offset = gapOrZero(o.value(QLatin1String("text_offset")).toDouble(initial.text_offset),
                              initial.text_offset);
    d.lines_arrows = readDimensionLinesArrowsJson(o, initial.lines_arrows);
    d.text_units = readDimensionTextUnitsJson(o, initial.text_units);
    d.style_id = o.value(QLatin1String("style_id")).toString();
    d.extension_offset =
        gapOrZero(o.value(QLatin1String("extension_offset")).toDouble(initial.extension_offset),
                  initial.extension_offset);
    d.extension_extend =
        gapOrZero(o.value(QLatin1String("extension_extend")).toDouble(initial.extension_extend),
                  initial.extension_extend);
    d.text_only = textOnlyFromJson(o);
    d.suppress_extension_line_1 = o.value(QLatin1String("suppress_extension_line_1")).toBool();
    d.suppress_extension_line_2 = o.value(QLatin1String("suppress_extension_line_2")).toBool();
    d.suppress_dimension_line_1 = o.value(QLatin1String("suppress_dimension_line_1")).toBool();
    d.suppress_dimension_line_2 = o.value(QLatin1String("suppress_dimension_line_2")).toBool();
    if (d.text_only) {
        d.suppress_extension_line_1 = true;
        d.suppress_extension_line_2 = true;
        d.suppress_dimension_line_1 = true;
        d.suppress_dimension_line_2 = true;
    }
    d.color_hex = o.value(QLatin1String("color_hex")).toString(initial.color_hex);
    d.layer = canonicalPhysicalLayerName(o.value(QLatin1String("layer")).toString(initial.layer));
    d.is_visible = o.value(QLatin1String("is_visible")).toBool(true);
    return d;
}

// ---- road cross sections

void insertIfNotBlank(QJsonObject& o, QLatin1String key, const QString& value)
{
    if (!value.trimmed().isEmpty())
        o.insert(key, value);
}

// Width members: not finite or negative becomes 0.
double widthOrZero(double value)
{
    return (std::isfinite(value) && value >= 0.0) ? value : 0.0;
}

QJsonObject roadCrossSectionToJson(const RoadCrossSectionRecord& r)
{
    QJsonObject o;
    o.insert(QLatin1String("id"), r.id);
    o.insert(QLatin1String("code"), r.code);
    o.insert(QLatin1String("start"), pointArray(r.start));
    o.insert(QLatin1String("end"), pointArray(r.end));
    o.insert(QLatin1String("width"), r.width);
    if (std::isfinite(r.measured_width) && r.measured_width > 0.0)
        o.insert(QLatin1String("measured_width"), r.measured_width);
    o.insert(QLatin1String("source_type"), r.source_type);
    insertIfNotBlank(o, QLatin1String("line_entity_id"), r.line_entity_id);
    insertIfNotBlank(o, QLatin1String("start_tick_line_entity_id"), r.start_tick_line_entity_id);
    insertIfNotBlank(o, QLatin1String("end_tick_line_entity_id"), r.end_tick_line_entity_id);
    insertIfNotBlank(o, QLatin1String("start_label_text_id"), r.start_label_text_id);
    insertIfNotBlank(o, QLatin1String("end_label_text_id"), r.end_label_text_id);
    insertIfNotBlank(o, QLatin1String("width_label_text_id"), r.width_label_text_id);
    insertIfNotBlank(o, QLatin1String("created_at"), r.created_at);
    const QString profileType = normalizedRoadCrossSectionProfileType(r.profile_type);
    if (profileType != roadCrossSectionProfileSimpleBasic() || !r.profile_config.isEmpty())
        o.insert(QLatin1String("profile_type"), profileType);
    if (!r.profile_config.isEmpty())
        o.insert(QLatin1String("profile_config"), r.profile_config);
    if (const QString style = r.marker_style.trimmed(); !style.isEmpty())
        o.insert(QLatin1String("marker_style"), style);
    if (r.marker_halo)
        o.insert(QLatin1String("marker_halo"), true);
    if (r.marker_flip)
        o.insert(QLatin1String("marker_flip"), true);
    if (!r.marker_part_line_ids.isEmpty())
        o.insert(QLatin1String("marker_part_line_ids"),
                 QJsonArray::fromStringList(r.marker_part_line_ids));
    if (!r.marker_part_text_ids.isEmpty())
        o.insert(QLatin1String("marker_part_text_ids"),
                 QJsonArray::fromStringList(r.marker_part_text_ids));
    return o;
}

// `index` is the number of records already read: a record without a code gets the
// code of its position.
RoadCrossSectionRecord roadCrossSectionFromJson(const QJsonObject& o, int index)
{
    RoadCrossSectionRecord r;
    r.id = o.value(QLatin1String("id")).toString();
    r.code = o.value(QLatin1String("code")).toString().trimmed().toUpper();
    if (r.code.isEmpty())
        r.code = roadCrossSectionCodeForIndex(index);
    pointFromArray(o.value(QLatin1String("start")), r.start);
    pointFromArray(o.value(QLatin1String("end")), r.end);
    const QPointF span = r.end - r.start;
    const double length = std::hypot(span.x(), span.y());
    r.width = widthOrZero(o.value(QLatin1String("width")).toDouble(length));
    double measured = length;
    if (o.contains(QLatin1String("measured_width")))
        measured = o.value(QLatin1String("measured_width")).toDouble(length);
    else if (o.contains(QLatin1String("raw_width"))) // older name
        measured = o.value(QLatin1String("raw_width")).toDouble(length);
    r.measured_width = widthOrZero(measured);
    r.source_type = o.value(QLatin1String("source_type")).toString(QStringLiteral("manual"));
    r.line_entity_id = o.value(QLatin1String("line_entity_id")).toString();
    r.start_tick_line_entity_id = o.value(QLatin1String("start_tick_line_entity_id")).toString();
    r.end_tick_line_entity_id = o.value(QLatin1String("end_tick_line_entity_id")).toString();
    r.start_label_text_id = o.value(QLatin1String("start_label_text_id")).toString();
    r.end_label_text_id = o.value(QLatin1String("end_label_text_id")).toString();
    r.width_label_text_id = o.value(QLatin1String("width_label_text_id")).toString();
    r.created_at = o.value(QLatin1String("created_at")).toString();
    r.profile_type =
        normalizedRoadCrossSectionProfileType(o.value(QLatin1String("profile_type")).toString());
    r.profile_config = o.value(QLatin1String("profile_config")).toObject();
    r.marker_style = o.value(QLatin1String("marker_style")).toString().trimmed();
    r.marker_halo = o.value(QLatin1String("marker_halo")).toBool();
    r.marker_flip = o.value(QLatin1String("marker_flip")).toBool();
    r.marker_part_line_ids = stringListFromArray(o.value(QLatin1String("marker_part_line_ids")));
    r.marker_part_text_ids = stringListFromArray(o.value(QLatin1String("marker_part_text_ids")));
    return r;
}

// ---- support-point callouts

QJsonObject supportPointCalloutToJson(const SupportPointCallout& c)
{
    QJsonObject o;
    o.insert(QLatin1String("id"), c.id);
    o.insert(QLatin1String("name"), c.name);
    o.insert(QLatin1String("point"), vec3Array(c.point));
    o.insert(QLatin1String("label_pos"), vec3Array(c.label_pos));
    o.insert(QLatin1String("symbol_style"), c.symbol_style);
    o.insert(QLatin1String("box_style"), c.box_style);
    o.insert(QLatin1String("font_family"), c.font_family);
    o.insert(QLatin1String("text_height"), c.text_height);
    o.insert(QLatin1String("symbol_size"), c.symbol_size);
    o.insert(QLatin1String("scale"), c.scale);
    o.insert(QLatin1String("text_color_hex"), c.text_color_hex);
    o.insert(QLatin1String("leader_color_hex"), c.leader_color_hex);
    o.insert(QLatin1String("box_color_hex"), c.box_color_hex);
    o.insert(QLatin1String("symbol_color_hex"), c.symbol_color_hex);
    o.insert(QLatin1String("coord_decimals"), c.coord_decimals);
    o.insert(QLatin1String("elev_decimals"), c.elev_decimals);
    o.insert(QLatin1String("show_coordinates"), c.show_coordinates);
    o.insert(QLatin1String("show_elevation"), c.show_elevation);
    o.insert(QLatin1String("elevation_mode"), c.elevation_mode);
    o.insert(QLatin1String("has_orthometric_height"), c.has_orthometric_height);
    if (c.has_orthometric_height)
        o.insert(QLatin1String("orthometric_height"), c.orthometric_height);
    o.insert(QLatin1String("has_ellipsoidal_height"), c.has_ellipsoidal_height);
    if (c.has_ellipsoidal_height)
        o.insert(QLatin1String("ellipsoidal_height"), c.ellipsoidal_height);
    o.insert(QLatin1String("layer"), c.layer);
    o.insert(QLatin1String("is_visible"), c.is_visible);
    return o;
}

QString calloutSymbolStyle(const QString& text)
{
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("none") || t == QLatin1String("sin_simbolo") ||
        t.startsWith(QLatin1String("ningun")))
        return QStringLiteral("ninguno");
    if (t == QLatin1String("bm"))
        return t;
    return QStringLiteral("geodesico");
}

bool heightFlag(const QJsonObject& o, QLatin1String flagKey, QLatin1String valueKey)
{
    const QJsonValue flag = o.value(flagKey);
    return flag.isBool() ? flag.toBool() : o.contains(valueKey);
}

SupportPointCallout supportPointCalloutFromJson(const QJsonObject& o)
{
    const SupportPointCallout initial;
    SupportPointCallout c;
    c.id = o.value(QLatin1String("id")).toString();
    c.name = o.value(QLatin1String("name")).toString();
    vec3FromArray(o.value(QLatin1String("point")), c.point);
    // The box defaults to a spot up and to the right of the point, at its height.
    c.label_pos = Vec3{c.point.x + 12.0, c.point.y + 8.0, c.point.z};
    if (const QJsonValue label = o.value(QLatin1String("label_pos")); label.isArray()) {
        const QJsonArray a = label.toArray();
        if (a.size() >= 2)
            c.label_pos = Vec3{a.at(0).toDouble(), a.at(1).toDouble(),
                               a.size() >= 3 ? a.at(2).toDouble() : c.point.z};
    }
    c.symbol_style =
        calloutSymbolStyle(o.value(QLatin1String("symbol_style")).toString(initial.symbol_style));
    const QString box =
        o.value(QLatin1String("box_style")).toString(initial.box_style).trimmed().toLower();
    c.box_style = box == QLatin1String("rectangular") ? box : QStringLiteral("biselada");
    const QString font =
        o.value(QLatin1String("font_family")).toString(initial.font_family).trimmed();
    c.font_family =
        (font.isEmpty() || font.compare(QLatin1String("Arial Narrow"), Qt::CaseInsensitive) == 0)
            ? QStringLiteral("Arial")
            : font;
    c.text_height =
        std::max(o.value(QLatin1String("text_height")).toDouble(initial.text_height), 0.05);
    const double symbolSize = o.value(QLatin1String("symbol_size")).toDouble(0.0);
    c.symbol_size = symbolSize > 0.0 ? symbolSize : 0.0;
    // The writer has always stored the scale; it is read back so that a scaled
    // callout keeps its size across a save and a load.
    const double scale = o.value(QLatin1String("scale")).toDouble(initial.scale);
    c.scale = (std::isfinite(scale) && scale > 0.0) ? scale : initial.scale;
    c.text_color_hex = o.value(QLatin1String("text_color_hex")).toString(initial.text_color_hex);
    c.leader_color_hex =
        o.value(QLatin1String("leader_color_hex")).toString(initial.leader_color_hex);
    c.box_color_hex = o.value(QLatin1String("box_color_hex")).toString(initial.box_color_hex);
    c.symbol_color_hex =
        o.value(QLatin1String("symbol_color_hex")).toString(initial.symbol_color_hex);
    c.coord_decimals =
        std::clamp(o.value(QLatin1String("coord_decimals")).toInt(initial.coord_decimals), 0, 8);
    c.elev_decimals =
        std::clamp(o.value(QLatin1String("elev_decimals")).toInt(initial.elev_decimals), 0, 8);
    c.show_coordinates = o.value(QLatin1String("show_coordinates")).toBool(true);
    c.show_elevation = o.value(QLatin1String("show_elevation")).toBool(true);
    const QString mode = o.value(QLatin1String("elevation_mode"))
                             .toString(initial.elevation_mode)
                             .trimmed()
                             .toLower();
    c.elevation_mode =
        (mode == QLatin1String("ellipsoidal") || mode == QLatin1String("orthometric"))
            ? mode
            : QStringLiteral("manual");
    c.has_orthometric_height =
        heightFlag(o, QLatin1String("has_orthometric_height"), QLatin1String("orthometric_height"));
    c.orthometric_height = o.value(QLatin1String("orthometric_height")).toDouble(0.0);
    c.has_ellipsoidal_height =
        heightFlag(o, QLatin1String("has_ellipsoidal_height"), QLatin1String("ellipsoidal_height"));
    c.ellipsoidal_height = o.value(QLatin1String("ellipsoidal_height")).toDouble(0.0);
    c.layer = canonicalPhysicalLayerName(o.value(QLatin1String("layer")).toString(initial.layer));
    c.is_visible = o.value(QLatin1String("is_visible")).toBool(true);
    return c;
}

// The array under `key`, or under `legacyKey` when `key` is absent.
QJsonArray arrayWithLegacy(const QJsonObject& doc, QLatin1String key, QLatin1String legacyKey)
{
    const QJsonValue value = doc.contains(key) ? doc.value(key) : doc.value(legacyKey);
    return value.toArray();
}

} // namespace

// ---- survey points and CSV schemas

void writeSurveySections(const Project& project, QJsonObject& doc, const DocumentContext&)
{
    doc.insert(QLatin1String("puntos_topograficos"),
               ParallelWork::composeArray(project.survey_points.size(), [&](qsizetype i) {
                   return surveyPointToJson(project.survey_points.at(i));
               }));

    if (!project.survey_csv_schema.column_order.isEmpty())
        doc.insert(QLatin1String("puntos_csv_schema"),
                   surveyCsvSchemaToJson(project.survey_csv_schema));
    QJsonObject byLayer;
    for (auto it = project.survey_csv_schemas_by_layer.cbegin();
         it != project.survey_csv_schemas_by_layer.cend(); ++it)
        if (!it.value().column_order.isEmpty())
            byLayer.insert(it.key(), surveyCsvSchemaToJson(it.value()));
    if (!byLayer.isEmpty())
        doc.insert(QLatin1String("puntos_csv_schemas_by_layer"), byLayer);
}

void readSurveySections(Project& project, const QJsonObject& doc, const DocumentContext&)
{
    const QJsonArray points = doc.value(QLatin1String("puntos_topograficos")).toArray();
    // The records are read on several threads, each point with the identity it stores
    // (empty when unusable); identities are then settled in array order.
    QList<SurveyPoint> read =
        ParallelWork::mapElements<SurveyPoint>(points.size(), [&](qsizetype i) {
            const QJsonObject o = points.at(i).toObject();
            SurveyPoint point;
            readSurveyPointMembers(point, o);
            point.uuid = canonicalSurveyPointUuid(o.value(QLatin1String("uuid")).toString());
            if (point.uuid.isEmpty()) // older name
                point.uuid = canonicalSurveyPointUuid(o.value(QLatin1String("id")).toString());
            return point;
        });
    QSet<QString> taken;
    taken.reserve(read.size());
    for (SurveyPoint& point : read) {
        // A point without a usable identity, or one that repeats an earlier point's,
        // gets a fresh one so that every point of the project stays addressable.
        while (point.uuid.isEmpty() || taken.contains(point.uuid))
            point.uuid = newUuidText();
        taken.insert(point.uuid);
    }
    if (project.survey_points.isEmpty()) {
        project.survey_points = std::move(read);
    } else {
        project.survey_points.reserve(project.survey_points.size() + read.size());
        for (SurveyPoint& point : read)
            project.survey_points.append(std::move(point));
    }

    project.survey_csv_schema = SurveyCsvSchema();
    project.survey_csv_schemas_by_layer.clear();
    if (doc.contains(QLatin1String("puntos_csv_schema")))
        project.survey_csv_schema =
            surveyCsvSchemaFromJson(doc.value(QLatin1String("puntos_csv_schema")).toObject());
    if (doc.contains(QLatin1String("puntos_csv_schemas_by_layer"))) {
        const QJsonObject byLayer =
            doc.value(QLatin1String("puntos_csv_schemas_by_layer")).toObject();
        for (auto it = byLayer.constBegin(); it != byLayer.constEnd(); ++it) {
            const SurveyCsvSchema schema = surveyCsvSchemaFromJson(it.value().toObject());
            if (!schema.column_order.isEmpty())
                project.setSurveyCsvSchemaForLayer(it.key(), schema);
        }
    }
}

// ---- dimension styles and dimensions

void writeDimensionSections(const Project& project, QJsonObject& doc, const DocumentContext&)
{
    // The styles are repaired on a copy: saving never changes the project.
    Project styles;
    styles.dimension_styles = project.dimension_styles;
    styles.default_dimension_style_id = project.default_dimension_style_id;
    styles.ensureDefaultDimensionStyles();

    QJsonArray styleRecords;
    for (const DimensionStyleData& style : std::as_const(styles.dimension_styles))
        styleRecords.append(dimensionStyleToJson(style));
    doc.insert(QLatin1String("cotas_styles"), styleRecords);
    doc.insert(QLatin1String("cotas_default_style_id"), styles.default_dimension_style_id);

    if (!project.dimensions.isEmpty()) {
        QJsonArray records;
        for (const DimensionData& dimension : project.dimensions)
            records.append(dimensionToJson(dimension));
        doc.insert(QLatin1String("cotas_data"), records);
    }
}

void readDimensionSections(Project& project, const QJsonObject& doc, const DocumentContext&)
{
    project.dimension_styles.clear();
    project.default_dimension_style_id =
        doc.value(QLatin1String("cotas_default_style_id")).toString();
    for (const QJsonValue& element : doc.value(QLatin1String("cotas_styles")).toArray())
        if (element.isObject())
            project.dimension_styles.append(dimensionStyleFromJson(element.toObject()));
    project.ensureDefaultDimensionStyles();

    for (const QJsonValue& element : doc.value(QLatin1String("cotas_data")).toArray())
        if (element.isObject())
            project.dimensions.append(dimensionFromJson(element.toObject()));
}

// ---- road cross sections

void writeRoadCrossSectionSection(const Project& project, QJsonObject& doc, const DocumentContext&)
{
    if (project.road_cross_sections.isEmpty())
        return;
    QJsonArray records;
    for (const RoadCrossSectionRecord& record : project.road_cross_sections)
        records.append(roadCrossSectionToJson(record));
    doc.insert(QLatin1String("secciones_viales_data"), records);
}

void readRoadCrossSectionSection(Project& project, const QJsonObject& doc, const DocumentContext&)
{
    const QJsonArray records = arrayWithLegacy(doc, QLatin1String("secciones_viales_data"),
                                               QLatin1String("road_cross_sections"));
    for (const QJsonValue& element : records)
        if (element.isObject())
            project.road_cross_sections.append(roadCrossSectionFromJson(
                element.toObject(), int(project.road_cross_sections.size())));
}

// ---- support-point callouts

void writeSupportPointCalloutSection(const Project& project, QJsonObject& doc,
                                     const DocumentContext&)
{
    if (project.support_point_callouts.isEmpty())
        return;
    QJsonArray records;
    for (const SupportPointCallout& callout : project.support_point_callouts)
        records.append(supportPointCalloutToJson(callout));
    doc.insert(QLatin1String("support_point_callouts_data"), records);
}

void readSupportPointCalloutSection(Project& project, const QJsonObject& doc,
                                    const DocumentContext&)
{
    const QJsonArray records = arrayWithLegacy(doc, QLatin1String("support_point_callouts_data"),
                                               QLatin1String("puntos_apoyo_data"));
    for (const QJsonValue& element : records)
        if (element.isObject())
            project.support_point_callouts.append(supportPointCalloutFromJson(element.toObject()));
}

} // namespace Velmo
