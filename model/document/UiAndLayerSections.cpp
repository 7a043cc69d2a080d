// The last sections of the project document: lot label fonts, annotation profiles, the
// main window's UI state with its two top-level mirrors, and the layer registry with
// the semantic layers.

#include "model/JsonValues.h"
#include "model/Project.h"
#include "model/document/DocumentSections.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>

namespace Velmo
{

namespace
{

const QLatin1String kLotLabelFonts("lot_label_fonts");
const QLatin1String kProfilesSchema("annotation_profiles_schema");
const QLatin1String kProfiles("annotation_profiles");
const QLatin1String kActiveProfile("active_annotation_profile_id");
const QLatin1String kUiState("ui_state");
const QLatin1String kCsvLabelType("csv_label_type");
const QLatin1String kFormatConfig("format_config");
const QLatin1String kLayers("capas");
const QLatin1String kSemanticLayers("capas_semanticas");

constexpr double kMinLinetypeScale = 0.05;
constexpr double kMaxLinetypeScale = 100.0;
// Widths up to this (mm) mean "the default width" and are not stored.
constexpr double kStrokeWidthThreshold = 0.01;

double clampedLinetypeScale(double scale)
{
    return std::isfinite(scale) ? std::clamp(scale, kMinLinetypeScale, kMaxLinetypeScale) : 1.0;
}

QJsonObject layerToJson(const LayerDef& layer)
{
    QJsonObject o;
    o.insert(QLatin1String("name"), layer.name);
    o.insert(QLatin1String("color"), layer.color.name(QColor::HexRgb));
    o.insert(QLatin1String("visible"), layer.visible);
    o.insert(QLatin1String("locked"), layer.locked);
    o.insert(QLatin1String("viewport_always_visible"), layer.viewport_always_visible);
    if (layer.cad_frozen)
        o.insert(QLatin1String("cad_frozen"), true);
    o.insert(QLatin1String("linetype"), cadLinetypeToString(layer.linetype));
    o.insert(QLatin1String("linetype_scale"), clampedLinetypeScale(layer.linetype_scale));
    if (layer.stroke_width > kStrokeWidthThreshold)
        o.insert(QLatin1String("stroke_width"), layer.stroke_width);
    o.insert(QLatin1String("draw_order"), layer.draw_order);
    if (const QString subtipo = layer.subtipo.trimmed(); !subtipo.isEmpty())
        o.insert(QLatin1String("subtipo"), subtipo);
    return o;
}

LayerDef layerFromJson(const QJsonObject& o, int defaultDrawOrder)
{
    LayerDef layer;
    layer.name = canonicalPhysicalLayerName(stringOr(o, QLatin1String("name")));
    const QColor color = QColor::fromString(stringOr(o, QLatin1String("color")));
    layer.color =
        color.isValid() ? color : defaultLayerRegistryColor(layer.name, QColor(Qt::black));
    layer.visible = boolOr(o, QLatin1String("visible"), true);
    layer.locked = boolOr(o, QLatin1String("locked"), false);
    layer.viewport_always_visible = boolOr(o, QLatin1String("viewport_always_visible"), false);
    layer.cad_frozen = boolOr(o, QLatin1String("cad_frozen"), false);
    layer.linetype =
        cadLinetypeFromString(stringOr(o, QLatin1String("linetype"), QStringLiteral("Continuous")));
    layer.linetype_scale = clampedLinetypeScale(numberOr(o, QLatin1String("linetype_scale"), 1.0));
    layer.stroke_width = numberOr(o, QLatin1String("stroke_width"), 0.0);
    layer.draw_order = intOr(o, QLatin1String("draw_order"), defaultDrawOrder);
    layer.subtipo = stringOr(o, QLatin1String("subtipo")).trimmed();
    return layer;
}

QJsonObject semanticLayerToJson(const SemanticLayerState& state)
{
    QJsonObject o;
    o.insert(QLatin1String("host_layer"), state.host_layer);
    o.insert(QLatin1String("key"), state.key);
    if (state.color.isValid())
        o.insert(QLatin1String("color"), state.color.name(QColor::HexArgb));
    o.insert(QLatin1String("visible"), state.visible);
    o.insert(QLatin1String("locked"), state.locked);
    o.insert(QLatin1String("draw_order"), state.draw_order);
    return o;
}

SemanticLayerState semanticLayerFromJson(const QJsonObject& o, int defaultDrawOrder)
{
    SemanticLayerState state;
    state.host_layer = normalizedSemanticHostLayerName(stringOr(o, QLatin1String("host_layer")));
    state.key = normalizedSemanticLayerKey(stringOr(o, QLatin1String("key")));
    state.color = QColor::fromString(stringOr(o, QLatin1String("color")));
    state.visible = boolOr(o, QLatin1String("visible"), true);
    state.locked = boolOr(o, QLatin1String("locked"), false);
    state.draw_order = intOr(o, QLatin1String("draw_order"), defaultDrawOrder);
    return state;
}

// The contour layers drive the terrain contour style: what the user set on the
// layer wins over the style stored with the terrain.
void applyContourLayerToTerrainStyle(Project& project, const LayerDef& layer)
{
    if (isMajorTerrainContourLayerName(layer.name)) {
        project.terrain_contours.major_visible = layer.visible;
        project.terrain_contour_style.major_color = layer.color;
        project.terrain_contour_style.major_width = layer.stroke_width;
    } else if (isMinorTerrainContourLayerName(layer.name)) {
        project.terrain_contours.minor_visible = layer.visible;
        project.terrain_contour_style.minor_color = layer.color;
        project.terrain_contour_style.minor_width = layer.stroke_width;
    }
}

void readLayers(Project& project, const QJsonObject& doc)
{
    for (const QJsonValue& value : doc.value(kLayers).toArray()) {
        LayerDef layer = layerFromJson(value.toObject(), static_cast<int>(project.layers.size()));
        seedContourLayerStyle(layer);
        if (LayerDef* existing = project.layerByName(layer.name)) {
            layer.name = existing->name;
            *existing = layer;
        } else {
            project.layers.append(layer);
        }
        applyContourLayerToTerrainStyle(project, layer);
    }
}

void readSemanticLayers(Project& project, const QJsonObject& doc)
{
    for (const QJsonValue& value : doc.value(kSemanticLayers).toArray()) {
        if (!value.isObject())
            continue;
        const SemanticLayerState state = semanticLayerFromJson(
            value.toObject(), static_cast<int>(project.semantic_layers.size()));
        if (!state.key.isEmpty())
            project.semantic_layers.append(state);
    }
}

void readAnnotationProfiles(Project& project, const QJsonObject& doc)
{
    project.annotation_profiles.clear();
    for (const QJsonValue& value : doc.value(kProfiles).toArray()) {
        const QJsonObject profile = value.toObject();
        const QString id = stringOr(profile, QLatin1String("id"));
        if (id.isEmpty() || project.hasAnnotationProfile(id) ||
            stringOr(profile, QLatin1String("name")).trimmed().isEmpty())
            continue;
        project.annotation_profiles.append(profile);
    }
    project.active_annotation_profile_id = stringOr(doc, kActiveProfile);
    if (!project.annotation_profiles.isEmpty() &&
        !project.hasAnnotationProfile(project.active_annotation_profile_id))
        project.active_annotation_profile_id =
            project.annotation_profiles.first().value(QLatin1String("id")).toString();
}

void readUiState(Project& project, const QJsonObject& doc)
{
    if (doc.contains(kUiState)) {
        project.ui_state = doc.value(kUiState).toObject();
        removeLegacyCentroidTextRotationStyleKeys(project.ui_state);
    }
    // The top-level mirrors were written for older readers; they win on reading.
    if (doc.contains(kCsvLabelType))
        project.ui_state.insert(kCsvLabelType, doc.value(kCsvLabelType));
    if (const QJsonValue format = doc.value(kFormatConfig); format.isObject())
        project.ui_state.insert(kFormatConfig, format);
}

} // namespace

void writeUiAndLayerSections(const Project& project, QJsonObject& doc, const DocumentContext&)
{
    if (!project.lot_label_fonts.isDefault())
        doc.insert(kLotLabelFonts, project.lot_label_fonts.toJson());

    if (!project.annotation_profiles.isEmpty()) {
        doc.insert(kProfilesSchema, 1);
        doc.insert(kProfiles, project.annotationProfiles());
        doc.insert(kActiveProfile, project.active_annotation_profile_id);
    }

    if (!project.ui_state.isEmpty()) {
        QJsonObject state = project.ui_state;
        removeLegacyCentroidTextRotationStyleKeys(state);
        doc.insert(kUiState, state);
        if (state.contains(kCsvLabelType))
            doc.insert(kCsvLabelType, state.value(kCsvLabelType));
        if (const QJsonValue format = state.value(kFormatConfig); format.isObject())
            doc.insert(kFormatConfig, format);
    }

    if (!project.layers.isEmpty()) {
        QJsonArray records;
        for (const LayerDef& layer : project.layers)
            records.append(layerToJson(layer));
        doc.insert(kLayers, records);
    }
    if (!project.semantic_layers.isEmpty()) {
        QJsonArray records;
        for (const SemanticLayerState& state : project.semantic_layers)
            records.append(semanticLayerToJson(state));
        doc.insert(kSemanticLayers, records);
    }
}

void readUiAndLayerSections(Project& project, const QJsonObject& doc, const DocumentContext&)
{
    project.lot_label_fonts = LotLabelFonts::fromJson(doc.value(kLotLabelFonts).toObject());
    readAnnotationProfiles(project, doc);
    readUiState(project, doc);
    readLayers(project, doc);
    readSemanticLayers(project, doc);
}

} // namespace Velmo
