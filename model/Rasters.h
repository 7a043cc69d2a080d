#pragma once

// References to the external raster and point files shown under the drawing:
// orthomosaics and placed images, elevation rasters (DEM/DSM) and point clouds. The
// project keeps only the path of each file, its display settings and the metadata
// needed to draw it before the file is loaded again. World coordinates are project
// grid coordinates in metres; image coordinates are pixels.
//
// Paths held here are absolute after a document load (or empty); the document stores
// them relative to the project folder where possible. A path is data: nothing in the
// model opens, runs or deletes the file it names.

#include "model/JsonValues.h"
#include "model/Terrain.h"

#include <QColor>
#include <QJsonObject>
#include <QList>
#include <QPointF>
#include <QString>
#include <QtGlobal>

namespace Velmo
{

// An orthomosaic, image or PDF page placed under the drawing.
struct OrthomosaicLayer {
    QString id;
    QString name;
    QString source_path;
    bool is_visible = true;
    double opacity = 1.0; // 0 transparent .. 1 opaque
    int draw_order = 0;
    int raster_width = 0;  // pixels, 0 = unknown
    int raster_height = 0; // pixels, 0 = unknown
    double min_x = 0.0;    // world extent, m
    double min_y = 0.0;
    double max_x = 0.0;
    double max_y = 0.0;
    // Placed by a user-drawn quadrilateral and/or control points instead of the
    // file's georeference.
    bool manual_placement = false;
    int pdf_page = 0; // 0 = not a PDF, else the 1-based page
    bool pdf_vectors_only = false;
    // World positions of the image corners: top-left, top-right, bottom-right,
    // bottom-left. Meaningful only with exactly 4 points (see hasManualWorldQuad).
    QList<QPointF> manual_world_quad;
    // Control points as two parallel lists: image point (pixels) i matches world
    // point i; extra entries of the longer list are ignored.
    QList<QPointF> control_image_points;
    QList<QPointF> control_world_points;

    // True when manual placement is on and the quad has exactly 4 finite corners that
    // enclose an area (|(p1-p0)x(p2-p0) + (p2-p0)x(p3-p0)| > 1e-12) inside a bounding
    // box of positive width and height.
    bool hasManualWorldQuad() const;

    // The record of one element of "ortomosaicos_data". The path is written as held;
    // the document section makes it relative first.
    QJsonObject toJson() const;
    // Never fails: missing or mistyped keys take their defaults, opacity is clamped to
    // [0, 1], a quad is kept only with exactly 4 corners and a control point only
    // when its four values are finite.
    static OrthomosaicLayer fromJson(const QJsonObject& record);

    friend bool operator==(const OrthomosaicLayer&, const OrthomosaicLayer&) = default;
};

enum class TerrainRasterRenderMode : int {
    ElevationContinuous = 0,
    ElevationClassified = 1,
    Hillshade = 2,
    ColoredHillshade = 3,
    SlopeContinuous = 4,
    SlopeClassified = 5,
};

enum class TerrainSlopeUnit : int { Degrees = 0, Percent = 1 };

// An elevation raster (DEM/DSM) drawn as a coloured and/or shaded image.
struct TerrainRasterLayer {
    QString id;
    QString name;
    QString source_path;
    bool is_visible = true;
    double opacity = 1.0; // 0 .. 1
    int draw_order = 0;
    ColormapPreset colormap_preset = ColormapPreset::Terrain;
    bool invert_colormap = false;
    bool hillshade_enabled = true;
    TerrainRasterRenderMode render_mode = TerrainRasterRenderMode::ColoredHillshade;
    TerrainSlopeUnit slope_unit = TerrainSlopeUnit::Degrees;
    double classification_interval = 100.0; // class width: m, or slope units
    bool classification_origin_automatic = true;
    double classification_origin = 0.0;
    double hillshade_azimuth_deg = 315.0; // light direction, degrees clockwise from north, 0..360
    double hillshade_altitude_deg = 45.0; // light elevation above the horizon, 0..90
    double hillshade_z_factor = 1.0;      // vertical exaggeration, > 0
    double hillshade_intensity = 1.0;     // 0..1
    int raster_width = 0;                 // pixels
    int raster_height = 0;                // pixels
    double min_x = 0.0;                   // world extent, m
    double min_y = 0.0;
    double max_x = 0.0;
    double max_y = 0.0;
    double z_min = 0.0; // elevation range, m
    double z_max = 0.0;
    double cell_size_x = 0.0; // m
    double cell_size_y = 0.0;

    friend bool operator==(const TerrainRasterLayer&, const TerrainRasterLayer&) = default;
};

enum class PointCloudColorMode : int { Elevation = 0, Rgb = 1, Solid = 2 };

struct PointCloudLayer {
    QString id;
    QString name;
    QString source_path;
    bool is_visible = true;
    double opacity = 0.85;   // 0 .. 1
    double point_size = 1.4; // screen pixels, 0.5 .. 8
    QColor solid_color = QColor(0x52, 0xC4, 0xFF);
    PointCloudColorMode color_mode = PointCloudColorMode::Elevation;
    int draw_order = 0;
    qint64 point_count = 0;
    bool has_rgb = false;
    double min_x = 0.0; // bounding box, m
    double min_y = 0.0;
    double max_x = 0.0;
    double max_y = 0.0;
    double z_min = 0.0;
    double z_max = 0.0;

    friend bool operator==(const PointCloudLayer&, const PointCloudLayer&) = default;
};

// ---- the members every layer drawn from an external file shares

// An opacity as the records hold it: clamped to [0, 1], NaN as 0 (transparent), so
// that no NaN reaches a file, where it would turn into null.
double clampedLayerOpacity(double opacity);

// The stored path text: "source_path", or the older "path" when that is missing or
// not a string; else "".
QString storedLayerSourcePath(const QJsonObject& record);

// Writes "id", "name", "source_path" (`storedPath`: the path in the form the record
// stores), "is_visible" and "opacity" (clampedLayerOpacity) of an orthomosaic,
// terrain raster or point-cloud layer.
template <typename Layer>
void writeLayerFileFields(QJsonObject& record, const Layer& layer, const QString& storedPath)
{
    record.insert(QLatin1String("id"), layer.id);
    record.insert(QLatin1String("name"), layer.name);
    record.insert(QLatin1String("source_path"), storedPath);
    record.insert(QLatin1String("is_visible"), layer.is_visible);
    record.insert(QLatin1String("opacity"), clampedLayerOpacity(layer.opacity));
}

// Reads them back: "id" and "name" when strings, else ""; the path as
// storedLayerSourcePath gives it (the caller resolves it); "is_visible" when a bool,
// else true; "opacity" when a number, else `defaultOpacity`, then clamped.
template <typename Layer>
void readLayerFileFields(const QJsonObject& record, double defaultOpacity, Layer& layer)
{
    layer.id = stringOr(record, QLatin1String("id"));
    layer.name = stringOr(record, QLatin1String("name"));
    layer.source_path = storedLayerSourcePath(record);
    layer.is_visible = boolOr(record, QLatin1String("is_visible"), true);
    layer.opacity = clampedLayerOpacity(numberOr(record, QLatin1String("opacity"), defaultOpacity));
}

// Key readers: the key trimmed and lower-cased; an unknown key gives `fallback`.
// "rgb"/"color" RGB, "solid"/"solido" solid, "elevation"/"z"/"cota" elevation.
PointCloudColorMode pointCloudColorModeFromKey(const QString& key, PointCloudColorMode fallback);
// "elevation_continuous", "elevation_classified", "hillshade", "colored_hillshade"
// (also "colour_hillshade"), "slope_continuous", "slope_classified".
TerrainRasterRenderMode terrainRasterRenderModeFromKey(const QString& key,
                                                       TerrainRasterRenderMode fallback);

} // namespace Velmo
