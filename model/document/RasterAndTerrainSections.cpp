// The raster, point-cloud and terrain sections of the project document.
//
// Raster and point-cloud files are referenced, not embedded: the document keeps the
// path (relative to the project folder where possible) and the display settings. The
// terrain surface and contours are stored whole, so a project reopens without
// recomputing them. Readers never fail: wrong types take defaults, bad elements are
// skipped, and a path read here is only stored, never opened.

#include "imagery/TerrainColormaps.h"
#include "model/JsonValues.h"
#include "model/Project.h"
#include "model/Uuid.h"
#include "model/document/DocumentSections.h"
#include "model/document/ExternalPaths.h"

#include <QJsonArray>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Velmo
{

namespace
{

// Contour label guide points closer than this are the same point (m).
constexpr double kGuidePointTolerance = 1e-9;

const QColor kDefaultPointCloudColor(0x52, 0xC4, 0xFF);

double clampedOr(double value, double low, double high, double fallback)
{
    return std::isfinite(value) ? std::clamp(value, low, high) : fallback;
}

double positiveOr(double value, double fallback)
{
    return std::isfinite(value) && value > 0.0 ? value : fallback;
}

QString opaqueColorText(const QColor& color)
{
    return color.name(QColor::HexRgb);
}

QColor opaque(QColor color)
{
    color.setAlpha(255);
    return color;
}

double distance(const QPointF& a, const QPointF& b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

bool guideHasLength(const QList<QPointF>& guide)
{
    if (guide.size() < 2)
        return false;
    for (qsizetype i = 1; i < guide.size(); ++i)
        if (distance(guide.at(i - 1), guide.at(i)) > kGuidePointTolerance)
            return true;
    return false;
}

// ---- terrain rasters

QString renderModeKey(TerrainRasterRenderMode mode)
{
    switch (mode) {
    case TerrainRasterRenderMode::ElevationClassified:
        return QStringLiteral("elevation_classified");
    case TerrainRasterRenderMode::Hillshade:
        return QStringLiteral("hillshade");
    case TerrainRasterRenderMode::ColoredHillshade:
        return QStringLiteral("colored_hillshade");
    case TerrainRasterRenderMode::SlopeContinuous:
        return QStringLiteral("slope_continuous");
    case TerrainRasterRenderMode::SlopeClassified:
        return QStringLiteral("slope_classified");
    default:
        return QStringLiteral("elevation_continuous");
    }
}

QJsonObject terrainRasterToJson(const TerrainRasterLayer& layer, const DocumentContext& context)
{
    QJsonObject o;
    writeLayerFileFields(o, layer, projectExternalPathToJson(context.path, layer.source_path));
    o.insert(QLatin1String("draw_order"), layer.draw_order);
    o.insert(QLatin1String("colormap_preset"), presetName(layer.colormap_preset));
    o.insert(QLatin1String("invert_colormap"), layer.invert_colormap);
    o.insert(QLatin1String("hillshade_enabled"), layer.hillshade_enabled);
    o.insert(QLatin1String("render_mode"), renderModeKey(layer.render_mode));
    o.insert(QLatin1String("slope_unit"), layer.slope_unit == TerrainSlopeUnit::Percent
                                              ? QStringLiteral("percent")
                                              : QStringLiteral("degrees"));
    o.insert(QLatin1String("classification_interval"),
             positiveOr(layer.classification_interval, 100.0));
    o.insert(QLatin1String("classification_origin_automatic"),
             layer.classification_origin_automatic);
    o.insert(QLatin1String("classification_origin"),
             std::isfinite(layer.classification_origin) ? layer.classification_origin : 0.0);
    o.insert(QLatin1String("hillshade_azimuth_deg"),
             clampedOr(layer.hillshade_azimuth_deg, 0.0, 360.0, 315.0));
    o.insert(QLatin1String("hillshade_altitude_deg"),
             clampedOr(layer.hillshade_altitude_deg, 0.0, 90.0, 45.0));
    o.insert(QLatin1String("hillshade_z_factor"), positiveOr(layer.hillshade_z_factor, 1.0));
    o.insert(QLatin1String("hillshade_intensity"),
             clampedOr(layer.hillshade_intensity, 0.0, 1.0, 1.0));
    o.insert(QLatin1String("raster_width"), layer.raster_width);
    o.insert(QLatin1String("raster_height"), layer.raster_height);
    o.insert(QLatin1String("min_x"), layer.min_x);
    o.insert(QLatin1String("min_y"), layer.min_y);
    o.insert(QLatin1String("max_x"), layer.max_x);
    o.insert(QLatin1String("max_y"), layer.max_y);
    o.insert(QLatin1String("z_min"), layer.z_min);
    o.insert(QLatin1String("z_max"), layer.z_max);
    o.insert(QLatin1String("cell_size_x"), layer.cell_size_x);
    o.insert(QLatin1String("cell_size_y"), layer.cell_size_y);
    return o;
}

// `usedIds` holds the ids of the rasters read before this one from the same section.
TerrainRasterLayer terrainRasterFromJson(const QJsonObject& o, int position, QSet<QString>& usedIds,
                                         const DocumentContext& context)
{
    TerrainRasterLayer layer;
    readLayerFileFields(o, 0.85, layer);
    layer.source_path = projectExternalPathFromJson(context.path, layer.source_path);
    QString id = layer.id.trimmed();
    if (id.isEmpty() || usedIds.contains(id)) {
        do {
            id = QStringLiteral("dsm_%1").arg(newUuidText());
        } while (usedIds.contains(id));
    }
    usedIds.insert(id);
    layer.id = id;
    layer.draw_order = intOr(o, QLatin1String("draw_order"), position);
    layer.colormap_preset =
        presetFromName(stringOr(o, QLatin1String("colormap_preset")), ColormapPreset::Terrain);
    layer.invert_colormap = boolOr(o, QLatin1String("invert_colormap"), false);
    layer.hillshade_enabled = boolOr(o, QLatin1String("hillshade_enabled"), true);
    layer.render_mode = terrainRasterRenderModeFromKey(
        stringOr(o, QLatin1String("render_mode")),
        layer.hillshade_enabled ? TerrainRasterRenderMode::ColoredHillshade
                                : TerrainRasterRenderMode::ElevationContinuous);
    const QString unit = stringOr(o, QLatin1String("slope_unit")).trimmed().toLower();
    layer.slope_unit = (unit == QLatin1String("percent") || unit == QLatin1String("percentage") ||
                        unit == QLatin1String("pct"))
                           ? TerrainSlopeUnit::Percent
                           : TerrainSlopeUnit::Degrees;
    layer.classification_interval =
        positiveOr(numberOr(o, QLatin1String("classification_interval"), 100.0), 100.0);
    layer.classification_origin_automatic =
        boolOr(o, QLatin1String("classification_origin_automatic"), true);
    layer.classification_origin = numberOr(o, QLatin1String("classification_origin"), 0.0);
    layer.hillshade_azimuth_deg =
        clampedOr(numberOr(o, QLatin1String("hillshade_azimuth_deg"), 315.0), 0.0, 360.0, 315.0);
    layer.hillshade_altitude_deg =
        clampedOr(numberOr(o, QLatin1String("hillshade_altitude_deg"), 45.0), 0.0, 90.0, 45.0);
    layer.hillshade_z_factor =
        positiveOr(numberOr(o, QLatin1String("hillshade_z_factor"), 1.0), 1.0);
    layer.hillshade_intensity =
        clampedOr(numberOr(o, QLatin1String("hillshade_intensity"), 1.0), 0.0, 1.0, 1.0);
    layer.raster_width = intOr(o, QLatin1String("raster_width"), 0);
    layer.raster_height = intOr(o, QLatin1String("raster_height"), 0);
    layer.min_x = numberOr(o, QLatin1String("min_x"), 0.0);
    layer.min_y = numberOr(o, QLatin1String("min_y"), 0.0);
    layer.max_x = numberOr(o, QLatin1String("max_x"), 0.0);
    layer.max_y = numberOr(o, QLatin1String("max_y"), 0.0);
    layer.z_min = numberOr(o, QLatin1String("z_min"), 0.0);
    layer.z_max = numberOr(o, QLatin1String("z_max"), 0.0);
    layer.cell_size_x = numberOr(o, QLatin1String("cell_size_x"), 0.0);
    layer.cell_size_y = numberOr(o, QLatin1String("cell_size_y"), 0.0);
    return layer;
}

// ---- point clouds

QString colorModeKey(PointCloudColorMode mode)
{
    switch (mode) {
    case PointCloudColorMode::Rgb:
        return QStringLiteral("rgb");
    case PointCloudColorMode::Solid:
        return QStringLiteral("solid");
    default:
        return QStringLiteral("elevation");
    }
}

QJsonObject pointCloudToJson(const PointCloudLayer& layer, const DocumentContext& context)
{
    QJsonObject o;
    writeLayerFileFields(o, layer, projectExternalPathToJson(context.path, layer.source_path));
    o.insert(QLatin1String("point_size"), clampedOr(layer.point_size, 0.5, 8.0, 1.4));
    o.insert(
        QLatin1String("solid_color"),
        opaqueColorText(layer.solid_color.isValid() ? layer.solid_color : kDefaultPointCloudColor));
    o.insert(QLatin1String("color_mode"), colorModeKey(layer.color_mode));
    o.insert(QLatin1String("draw_order"), layer.draw_order);
    o.insert(QLatin1String("point_count"), static_cast<double>(layer.point_count));
    o.insert(QLatin1String("has_rgb"), layer.has_rgb);
    o.insert(QLatin1String("min_x"), layer.min_x);
    o.insert(QLatin1String("min_y"), layer.min_y);
    o.insert(QLatin1String("max_x"), layer.max_x);
    o.insert(QLatin1String("max_y"), layer.max_y);
    o.insert(QLatin1String("z_min"), layer.z_min);
    o.insert(QLatin1String("z_max"), layer.z_max);
    return o;
}

// A count beyond 2^53 cannot travel as a JSON number without loss, so it may come
// as a string of digits.
qint64 readPointCount(const QJsonValue& value)
{
    if (value.isString()) {
        bool ok = false;
        const qint64 count = value.toString().trimmed().toLongLong(&ok, 10);
        return ok ? count : 0;
    }
    const double d = value.toDouble(0.0);
    // Out of the 64-bit range (or not finite) has no meaningful count.
    if (!std::isfinite(d) || d >= 9223372036854775808.0 || d < -9223372036854775808.0)
        return 0;
    return static_cast<qint64>(std::trunc(d));
}

PointCloudLayer pointCloudFromJson(const QJsonObject& o, int position,
                                   const DocumentContext& context)
{
    PointCloudLayer layer;
    readLayerFileFields(o, 0.85, layer);
    layer.source_path = projectExternalPathFromJson(context.path, layer.source_path);
    layer.point_size = clampedOr(numberOr(o, QLatin1String("point_size"), 1.4), 0.5, 8.0, 1.4);
    const QColor color =
        QColor::fromString(stringOr(o, QLatin1String("solid_color"), QStringLiteral("#52C4FF")));
    layer.solid_color = color.isValid() ? opaque(color) : kDefaultPointCloudColor;
    layer.color_mode = pointCloudColorModeFromKey(stringOr(o, QLatin1String("color_mode")),
                                                  PointCloudColorMode::Elevation);
    layer.draw_order = intOr(o, QLatin1String("draw_order"), position);
    layer.point_count = readPointCount(o.value(QLatin1String("point_count")));
    layer.has_rgb = boolOr(o, QLatin1String("has_rgb"), false);
    layer.min_x = numberOr(o, QLatin1String("min_x"), 0.0);
    layer.min_y = numberOr(o, QLatin1String("min_y"), 0.0);
    layer.max_x = numberOr(o, QLatin1String("max_x"), 0.0);
    layer.max_y = numberOr(o, QLatin1String("max_y"), 0.0);
    layer.z_min = numberOr(o, QLatin1String("z_min"), 0.0);
    layer.z_max = numberOr(o, QLatin1String("z_max"), 0.0);
    return layer;
}

// ---- terrain surface and contours

QJsonObject tinSurfaceToJson(const TerrainTinSurface& tin)
{
    QJsonArray triangles;
    for (const TerrainTinTriangle& t : tin.triangles)
        triangles.append(QJsonArray{t.a, t.b, t.c});
    QJsonObject o;
    o.insert(QLatin1String("is_visible"), tin.is_visible);
    o.insert(QLatin1String("vertices"), vec3ListArray(tin.vertices));
    o.insert(QLatin1String("triangles"), triangles);
    return o;
}

void readTinSurface(TerrainTinSurface& tin, const QJsonObject& o)
{
    tin.is_visible = boolOr(o, QLatin1String("is_visible"), true);
    // A skipped vertex shifts the later indices; triangles are kept as read and the
    // terrain code range-checks them before use.
    tin.vertices = vec3ListFromArray(o.value(QLatin1String("vertices")));
    tin.triangles.clear();
    for (const QJsonValue& element : o.value(QLatin1String("triangles")).toArray()) {
        const QJsonArray abc = element.toArray();
        if (abc.size() < 3)
            continue;
        tin.triangles.append({abc.at(0).toInt(-1), abc.at(1).toInt(-1), abc.at(2).toInt(-1)});
    }
}

QJsonObject contourLineToJson(const TerrainContourLine& line)
{
    QJsonObject o;
    o.insert(QLatin1String("elevation"), line.elevation);
    o.insert(QLatin1String("major"), line.major);
    if (!line.label.trimmed().isEmpty())
        o.insert(QLatin1String("label"), line.label);
    o.insert(QLatin1String("points"), pointListArray(line.points));
    if (!line.label_indices.isEmpty())
        o.insert(QLatin1String("label_indices"), intListArray(line.label_indices));
    if (!line.manual_label_indices.isEmpty())
        o.insert(QLatin1String("manual_label_indices"), intListArray(line.manual_label_indices));
    return o;
}

TerrainContourLine contourLineFromJson(const QJsonObject& o)
{
    TerrainContourLine line;
    line.elevation = numberOr(o, QLatin1String("elevation"), 0.0);
    line.major = boolOr(o, QLatin1String("major"), false);
    line.label = stringOr(o, QLatin1String("label"));
    line.points = pointListFromArray(o.value(QLatin1String("points")));
    line.label_indices = intListFromArray(o.value(QLatin1String("label_indices")));
    line.manual_label_indices = intListFromArray(o.value(QLatin1String("manual_label_indices")));
    return line;
}

QJsonObject contourSetToJson(const TerrainContourSet& set)
{
    QJsonObject summary;
    summary.insert(QLatin1String("level_count"), set.level_count);
    summary.insert(QLatin1String("contour_count"), set.contour_count);
    summary.insert(QLatin1String("point_count"), set.point_count);
    QJsonArray lines;
    for (const TerrainContourLine& line : set.lines)
        lines.append(contourLineToJson(line));
    QJsonObject o;
    o.insert(QLatin1String("is_visible"), set.is_visible);
    o.insert(QLatin1String("major_visible"), set.major_visible);
    o.insert(QLatin1String("minor_visible"), set.minor_visible);
    o.insert(QLatin1String("summary"), summary);
    o.insert(QLatin1String("lines"), lines);
    return o;
}

void readContourSet(TerrainContourSet& set, const QJsonObject& o)
{
    set.is_visible = boolOr(o, QLatin1String("is_visible"), true);
    set.major_visible = boolOr(o, QLatin1String("major_visible"), true);
    set.minor_visible = boolOr(o, QLatin1String("minor_visible"), true);
    const QJsonObject summary = o.value(QLatin1String("summary")).toObject();
    set.level_count = intOr(summary, QLatin1String("level_count"), 0);
    set.contour_count = intOr(summary, QLatin1String("contour_count"), 0);
    set.point_count = intOr(summary, QLatin1String("point_count"), 0);
    set.lines.clear();
    qint64 totalPoints = 0;
    for (const QJsonValue& element : o.value(QLatin1String("lines")).toArray()) {
        if (!element.isObject())
            continue;
        set.lines.append(contourLineFromJson(element.toObject()));
        totalPoints += set.lines.constLast().points.size();
    }
    if (set.contour_count <= 0)
        set.contour_count =
            static_cast<int>(std::min<qint64>(set.lines.size(), std::numeric_limits<int>::max()));
    if (set.point_count <= 0)
        set.point_count =
            static_cast<int>(std::min<qint64>(totalPoints, std::numeric_limits<int>::max()));
}

// ---- workflow settings

QString contourSourceKey(TerrainContourSourceType type)
{
    switch (type) {
    case TerrainContourSourceType::Tin:
        return QStringLiteral("tin");
    case TerrainContourSourceType::Raster:
        return QStringLiteral("raster");
    default:
        return QStringLiteral("unknown");
    }
}

QString contourAreaKey(TerrainContourAreaType type)
{
    switch (type) {
    case TerrainContourAreaType::Rectangle:
        return QStringLiteral("rectangle");
    case TerrainContourAreaType::Freehand:
        return QStringLiteral("freehand");
    default:
        return QStringLiteral("none");
    }
}

QJsonObject workflowSettingsToJson(const TerrainWorkflowSettings& s)
{
    const TerrainContourGenerationParams& p = s.contour_params;
    QJsonObject params;
    params.insert(QLatin1String("interval"), p.interval);
    params.insert(QLatin1String("index_interval"), p.index_interval);
    params.insert(QLatin1String("smooth_iterations"), p.smooth_iterations);
    params.insert(QLatin1String("min_points"), p.min_points);
    params.insert(QLatin1String("min_length"), p.min_length);
    params.insert(QLatin1String("filter_method"), p.filter_method);
    params.insert(QLatin1String("filter_strength"), p.filter_strength);
    params.insert(QLatin1String("max_labels_per_contour"), p.max_labels_per_contour);

    QJsonObject o;
    o.insert(QLatin1String("contour_params"), params);
    o.insert(QLatin1String("tin_raster_cell_size"), s.tin_raster_cell_size);
    o.insert(QLatin1String("interpolation_cell_size"), s.interpolation_cell_size);
    o.insert(QLatin1String("interpolation_power"), s.interpolation_power);
    o.insert(QLatin1String("tin_max_edge_length"), s.tin_max_edge_length);
    o.insert(QLatin1String("contour_source_type"), contourSourceKey(s.contour_source_type));
    if (const QString rasterId = s.contour_source_raster_id.trimmed(); !rasterId.isEmpty())
        o.insert(QLatin1String("contour_source_raster_id"), rasterId);
    o.insert(QLatin1String("contour_area_type"), contourAreaKey(s.contour_area_type));
    if (s.contour_area_type != TerrainContourAreaType::None && s.contour_area.size() > 2)
        o.insert(QLatin1String("contour_area"), pointListArray(s.contour_area));
    if (guideHasLength(s.contour_label_guide))
        o.insert(QLatin1String("contour_label_guide"), pointListArray(s.contour_label_guide));
    return o;
}

void readWorkflowSettings(TerrainWorkflowSettings& s, const QJsonObject& o)
{
    TerrainContourGenerationParams& p = s.contour_params;
    const QJsonObject params = o.value(QLatin1String("contour_params")).toObject();
    p.interval = numberOr(params, QLatin1String("interval"), p.interval);
    p.index_interval = numberOr(params, QLatin1String("index_interval"), p.index_interval);
    p.smooth_iterations = intOr(params, QLatin1String("smooth_iterations"), p.smooth_iterations);
    p.min_points = intOr(params, QLatin1String("min_points"), p.min_points);
    p.min_length = numberOr(params, QLatin1String("min_length"), p.min_length);
    p.filter_method = stringOr(params, QLatin1String("filter_method"), p.filter_method);
    p.filter_strength = numberOr(params, QLatin1String("filter_strength"), p.filter_strength);
    p.max_labels_per_contour =
        intOr(params, QLatin1String("max_labels_per_contour"), p.max_labels_per_contour);

    s.tin_raster_cell_size =
        numberOr(o, QLatin1String("tin_raster_cell_size"), s.tin_raster_cell_size);
    s.interpolation_cell_size =
        numberOr(o, QLatin1String("interpolation_cell_size"), s.interpolation_cell_size);
    s.interpolation_power = intOr(o, QLatin1String("interpolation_power"), s.interpolation_power);
    s.tin_max_edge_length =
        numberOr(o, QLatin1String("tin_max_edge_length"), s.tin_max_edge_length);

    const QString source = stringOr(o, QLatin1String("contour_source_type")).trimmed().toLower();
    if (source == QLatin1String("tin"))
        s.contour_source_type = TerrainContourSourceType::Tin;
    else if (source == QLatin1String("raster") || source == QLatin1String("dem") ||
             source == QLatin1String("dsm"))
        s.contour_source_type = TerrainContourSourceType::Raster;
    else
        s.contour_source_type = TerrainContourSourceType::Unknown;
    s.contour_source_raster_id = stringOr(o, QLatin1String("contour_source_raster_id")).trimmed();

    const QString area = stringOr(o, QLatin1String("contour_area_type")).trimmed().toLower();
    if (area == QLatin1String("rectangle") || area == QLatin1String("rectangular"))
        s.contour_area_type = TerrainContourAreaType::Rectangle;
    else if (area == QLatin1String("freehand") || area == QLatin1String("lasso") ||
             area == QLatin1String("polygon"))
        s.contour_area_type = TerrainContourAreaType::Freehand;
    else
        s.contour_area_type = TerrainContourAreaType::None;
    // A clip area that is not a polygon is dropped together with its type.
    s.contour_area = pointListFromArray(o.value(QLatin1String("contour_area")));
    if (s.contour_area.size() < 3) {
        s.contour_area.clear();
        s.contour_area_type = TerrainContourAreaType::None;
    }

    // Only finite numeric points, without repeats; a guide without length is dropped.
    s.contour_label_guide.clear();
    for (const QJsonValue& element : o.value(QLatin1String("contour_label_guide")).toArray()) {
        const QJsonArray xy = element.toArray();
        if (xy.size() < 2 || !xy.at(0).isDouble() || !xy.at(1).isDouble())
            continue;
        const QPointF point(xy.at(0).toDouble(), xy.at(1).toDouble());
        if (!std::isfinite(point.x()) || !std::isfinite(point.y()))
            continue;
        if (!s.contour_label_guide.isEmpty() &&
            distance(s.contour_label_guide.constLast(), point) <= kGuidePointTolerance)
            continue;
        s.contour_label_guide.append(point);
    }
    if (!guideHasLength(s.contour_label_guide))
        s.contour_label_guide.clear();
}

// ---- contour style

QString labelModeKey(TerrainContourLabelMode mode)
{
    switch (mode) {
    case TerrainContourLabelMode::MinorOnly:
        return QStringLiteral("minor_only");
    case TerrainContourLabelMode::AllVisible:
        return QStringLiteral("all_visible");
    case TerrainContourLabelMode::None:
        return QStringLiteral("none");
    default:
        return QStringLiteral("major_only");
    }
}

// Stops keep their alpha when it matters ("#aarrggbb"), else "#rrggbb".
QString stopColorText(const QColor& color)
{
    return color.name(color.alpha() == 255 ? QColor::HexRgb : QColor::HexArgb);
}

QJsonObject contourStyleToJson(const TerrainContourStyle& s)
{
    QJsonObject o;
    o.insert(QLatin1String("major_color"), opaqueColorText(s.major_color));
    o.insert(QLatin1String("minor_color"), opaqueColorText(s.minor_color));
    o.insert(QLatin1String("tin_color"), opaqueColorText(s.tin_color));
    o.insert(QLatin1String("label_text_color"), opaqueColorText(s.label_text_color));
    o.insert(QLatin1String("label_mask_color"), opaqueColorText(s.label_mask_color));
    o.insert(QLatin1String("major_width"), s.major_width);
    o.insert(QLatin1String("minor_width"), s.minor_width);
    o.insert(QLatin1String("tin_width"), s.tin_width);
    o.insert(QLatin1String("label_font_size"), s.label_font_size);
    o.insert(QLatin1String("label_mask_alpha"), s.label_mask_alpha);
    o.insert(QLatin1String("show_labels"), s.show_labels);
    o.insert(QLatin1String("label_mode"), labelModeKey(s.label_mode));
    o.insert(QLatin1String("label_placement_mode"),
             s.label_placement_mode == TerrainContourLabelPlacementMode::Guide
                 ? QStringLiteral("guide")
                 : QStringLiteral("automatic"));
    o.insert(QLatin1String("colormap_enabled"), s.colormap.enabled);
    o.insert(QLatin1String("colormap_preset"), presetName(s.colormap.preset));
    o.insert(QLatin1String("colormap_min_elev"), s.colormap.min_elev);
    o.insert(QLatin1String("colormap_max_elev"), s.colormap.max_elev);
    if (!s.colormap.custom_stops.isEmpty()) {
        QJsonArray stops;
        for (const ElevationColorStop& stop : s.colormap.custom_stops) {
            QJsonObject so;
            so.insert(QLatin1String("t"), stop.first);
            so.insert(QLatin1String("color"), stopColorText(stop.second));
            stops.append(so);
        }
        o.insert(QLatin1String("colormap_custom_stops"), stops);
    }
    return o;
}

void readContourStyle(TerrainContourStyle& s, const QJsonObject& o)
{
    // The style's colours are opaque whatever alpha the stored colour text carries.
    s.major_color = opaque(colorFromJson(o, QStringLiteral("major_color"), s.major_color));
    s.minor_color = opaque(colorFromJson(o, QStringLiteral("minor_color"), s.minor_color));
    s.tin_color = opaque(colorFromJson(o, QStringLiteral("tin_color"), s.tin_color));
    s.label_text_color =
        opaque(colorFromJson(o, QStringLiteral("label_text_color"), s.label_text_color));
    s.label_mask_color =
        opaque(colorFromJson(o, QStringLiteral("label_mask_color"), s.label_mask_color));
    s.major_width = numberOr(o, QLatin1String("major_width"), s.major_width);
    s.minor_width = numberOr(o, QLatin1String("minor_width"), s.minor_width);
    s.tin_width = numberOr(o, QLatin1String("tin_width"), s.tin_width);
    s.label_font_size = numberOr(o, QLatin1String("label_font_size"), s.label_font_size);
    s.label_mask_alpha = numberOr(o, QLatin1String("label_mask_alpha"), s.label_mask_alpha);
    s.show_labels = boolOr(o, QLatin1String("show_labels"), s.show_labels);
    s.label_mode = terrainContourLabelModeFromKey(stringOr(o, QLatin1String("label_mode")),
                                                  TerrainContourLabelMode::MajorOnly);
    if (s.label_mode == TerrainContourLabelMode::None)
        s.show_labels = false;
    const QString placement =
        stringOr(o, QLatin1String("label_placement_mode")).trimmed().toLower();
    s.label_placement_mode =
        (placement == QLatin1String("guide") || placement == QLatin1String("trace") ||
         placement == QLatin1String("manual"))
            ? TerrainContourLabelPlacementMode::Guide
            : TerrainContourLabelPlacementMode::Automatic;
    ElevationColormap& map = s.colormap;
    map.enabled = boolOr(o, QLatin1String("colormap_enabled"), map.enabled);
    map.preset = presetFromName(stringOr(o, QLatin1String("colormap_preset")), map.preset);
    map.min_elev = numberOr(o, QLatin1String("colormap_min_elev"), map.min_elev);
    map.max_elev = numberOr(o, QLatin1String("colormap_max_elev"), map.max_elev);
    map.custom_stops.clear();
    for (const QJsonValue& element : o.value(QLatin1String("colormap_custom_stops")).toArray()) {
        if (!element.isObject())
            continue;
        const QJsonObject so = element.toObject();
        const QColor color = QColor::fromString(stringOr(so, QLatin1String("color")));
        if (!color.isValid())
            continue;
        const double t = numberOr(so, QLatin1String("t"), 0.0);
        map.custom_stops.append({std::isnan(t) ? 0.0 : std::clamp(t, 0.0, 1.0), color});
    }
}

} // namespace

void writeRasterSections(const Project& project, QJsonObject& doc, const DocumentContext& context)
{
    if (!project.orthomosaics.isEmpty()) {
        QJsonArray records;
        for (OrthomosaicLayer layer : project.orthomosaics) {
            layer.source_path = projectExternalPathToJson(context.path, layer.source_path);
            records.append(layer.toJson());
        }
        doc.insert(QLatin1String("ortomosaicos_data"), records);
    }
    if (!project.terrain_rasters.isEmpty()) {
        QJsonArray records;
        for (const TerrainRasterLayer& layer : project.terrain_rasters)
            records.append(terrainRasterToJson(layer, context));
        doc.insert(QLatin1String("terrain_rasters"), records);
    }
    if (!project.point_clouds.isEmpty()) {
        QJsonArray records;
        for (const PointCloudLayer& layer : project.point_clouds)
            records.append(pointCloudToJson(layer, context));
        doc.insert(QLatin1String("point_cloud_layers"), records);
    }
}

void readRasterSections(Project& project, const QJsonObject& doc, const DocumentContext& context)
{
    // The current key wins whenever it is present, whatever it holds; only documents
    // without it (older ones used the English name) are read under the old key.
    const QJsonValue orthomosaics = doc.contains(QLatin1String("ortomosaicos_data"))
                                        ? doc.value(QLatin1String("ortomosaicos_data"))
                                        : doc.value(QLatin1String("orthomosaics_data"));
    for (const QJsonValue& element : orthomosaics.toArray()) {
        if (!element.isObject())
            continue;
        OrthomosaicLayer layer = OrthomosaicLayer::fromJson(element.toObject());
        layer.source_path = projectExternalPathFromJson(context.path, layer.source_path);
        project.orthomosaics.append(layer);
    }

    QSet<QString> rasterIds;
    for (const QJsonValue& element : doc.value(QLatin1String("terrain_rasters")).toArray()) {
        if (!element.isObject())
            continue;
        const int position = static_cast<int>(project.terrain_rasters.size());
        project.terrain_rasters.append(
            terrainRasterFromJson(element.toObject(), position, rasterIds, context));
    }

    for (const QJsonValue& element : doc.value(QLatin1String("point_cloud_layers")).toArray()) {
        if (!element.isObject())
            continue;
        const int position = static_cast<int>(project.point_clouds.size());
        project.point_clouds.append(pointCloudFromJson(element.toObject(), position, context));
    }
}

void writeTerrainSections(const Project& project, QJsonObject& doc, const DocumentContext&)
{
    const TerrainTinSurface& tin = project.terrain_tin_surface;
    if (!tin.vertices.isEmpty() && !tin.triangles.isEmpty())
        doc.insert(QLatin1String("terrain_tin_surface"), tinSurfaceToJson(tin));
    if (!project.terrain_contours.lines.isEmpty())
        doc.insert(QLatin1String("terrain_contours"), contourSetToJson(project.terrain_contours));
    doc.insert(QLatin1String("terrain_workflow_settings"),
               workflowSettingsToJson(project.terrain_workflow_settings));
    doc.insert(QLatin1String("terrain_contour_style"),
               contourStyleToJson(project.terrain_contour_style));
}

void readTerrainSections(Project& project, const QJsonObject& doc, const DocumentContext&)
{
    if (const QJsonValue v = doc.value(QLatin1String("terrain_tin_surface")); v.isObject())
        readTinSurface(project.terrain_tin_surface, v.toObject());
    if (const QJsonValue v = doc.value(QLatin1String("terrain_contours")); v.isObject())
        readContourSet(project.terrain_contours, v.toObject());
    if (const QJsonValue v = doc.value(QLatin1String("terrain_workflow_settings")); v.isObject())
        readWorkflowSettings(project.terrain_workflow_settings, v.toObject());
    if (const QJsonValue v = doc.value(QLatin1String("terrain_contour_style")); v.isObject())
        readContourStyle(project.terrain_contour_style, v.toObject());
}

} // namespace Velmo
