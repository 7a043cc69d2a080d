#pragma once

// The terrain model the project keeps: the triangulated surface (TIN), the generated
// contour lines, the parameters of contour generation and the contour drawing style.
// These are plain values held by the project; building and drawing them belongs to
// the terrain tools. Coordinates are project grid coordinates in metres (x easting,
// y northing, z elevation); widths are millimetres on paper.

#include "model/Vec3.h"

#include <QColor>
#include <QList>
#include <QPair>
#include <QPointF>
#include <QString>

namespace Velmo
{

// Elevation colour palettes. The stored number is the document value; names come
// from presetName / presetFromName (imagery/TerrainColormaps.h).
enum class ColormapPreset : int {
    Terrain = 0,
    Turbo = 1,
    Viridis = 2,
    Magma = 3,
    Plasma = 4,
    Grayscale = 5,
    Custom = 6,
};

// One colour stop of a custom palette: position t in [0, 1] and its colour.
using ElevationColorStop = QPair<double, QColor>;

// Colouring of the surface and contours by elevation.
struct ElevationColormap {
    ColormapPreset preset = ColormapPreset::Terrain;
    bool enabled = false;
    double min_elev = 0.0; // m
    double max_elev = 0.0; // m
    // Kept in the order given (not sorted); positions within [0, 1].
    QList<ElevationColorStop> custom_stops;

    friend bool operator==(const ElevationColormap&, const ElevationColormap&) = default;
};

// Three 0-based indices into TerrainTinSurface::vertices. Indices are not checked
// against the vertex list when read from a document: users must test the range.
struct TerrainTinTriangle {
    int a = 0;
    int b = 0;
    int c = 0;

    friend bool operator==(const TerrainTinTriangle&, const TerrainTinTriangle&) = default;
};

struct TerrainTinSurface {
    QList<Vec3> vertices; // easting, northing, elevation (m)
    QList<TerrainTinTriangle> triangles;
    bool is_visible = true;

    friend bool operator==(const TerrainTinSurface&, const TerrainTinSurface&) = default;
};

struct TerrainContourLine {
    QList<QPointF> points;  // project coordinates, m
    double elevation = 0.0; // m
    bool major = false;     // index contour
    // Indices into `points` where labels sit (automatic / placed by the user). Not
    // range-checked when read from a document.
    QList<int> label_indices;
    QList<int> manual_label_indices;
    QString label; // replaces the elevation as label text when not blank

    friend bool operator==(const TerrainContourLine&, const TerrainContourLine&) = default;
};

struct TerrainContourSet {
    QList<TerrainContourLine> lines;
    // Figures of the last generation.
    int level_count = 0;
    int contour_count = 0;
    int point_count = 0;
    bool is_visible = true;
    bool major_visible = true;
    bool minor_visible = true;

    friend bool operator==(const TerrainContourSet&, const TerrainContourSet&) = default;
};

struct TerrainContourGenerationParams {
    double interval = 1.0;       // m between contours
    double index_interval = 5.0; // m between index contours
    int smooth_iterations = 1;
    int min_points = 10;
    double min_length = 15.0; // m
    QString filter_method = QStringLiteral("gaussian");
    double filter_strength = 2.0;
    int max_labels_per_contour = 2;

    friend bool operator==(const TerrainContourGenerationParams&,
                           const TerrainContourGenerationParams&) = default;
};

enum class TerrainContourSourceType : int { Unknown = 0, Tin = 1, Raster = 2 };

enum class TerrainContourAreaType : int { None = 0, Rectangle = 1, Freehand = 2 };

struct TerrainWorkflowSettings {
    TerrainContourGenerationParams contour_params;
    double tin_raster_cell_size = 0.0;    // m, 0 = automatic
    double interpolation_cell_size = 1.0; // m
    int interpolation_power = 2;          // inverse-distance power
    double tin_max_edge_length = 0.0;     // m, 0 = no limit
    TerrainContourSourceType contour_source_type = TerrainContourSourceType::Unknown;
    QString contour_source_raster_id; // id of a TerrainRasterLayer, or empty
    TerrainContourAreaType contour_area_type = TerrainContourAreaType::None;
    // Clip polygon (3 or more points) when the area type is not None, else empty.
    QList<QPointF> contour_area;
    // Polyline along which labels are placed: empty, or 2 or more points with some
    // length.
    QList<QPointF> contour_label_guide;

    friend bool operator==(const TerrainWorkflowSettings&,
                           const TerrainWorkflowSettings&) = default;
};

enum class TerrainContourLabelMode : int { MajorOnly = 0, MinorOnly = 1, AllVisible = 2, None = 3 };

enum class TerrainContourLabelPlacementMode : int { Automatic = 0, Guide = 1 };

// Colours are opaque.
struct TerrainContourStyle {
    QColor major_color = QColor(0xFF, 0xEB, 0x3B);
    QColor minor_color = QColor(0x4C, 0xAF, 0x50);
    QColor tin_color = QColor(0x50, 0x64, 0x78);
    QColor label_text_color = QColor(0, 0, 0);
    QColor label_mask_color = QColor(255, 255, 255);
    double major_width = 0.4;  // mm
    double minor_width = 0.15; // mm
    double tin_width = 0.85;   // mm
    double label_font_size = 1.0;
    double label_mask_alpha = 0.88; // 0 transparent .. 1 opaque
    bool show_labels = true;
    TerrainContourLabelMode label_mode = TerrainContourLabelMode::MajorOnly;
    TerrainContourLabelPlacementMode label_placement_mode =
        TerrainContourLabelPlacementMode::Automatic;
    ElevationColormap colormap;

    friend bool operator==(const TerrainContourStyle&, const TerrainContourStyle&) = default;
};

// Reads a label mode name (trimmed, any letter case; English and Spanish names:
// "major_only", "principales", "todas", "sin_etiquetas", ...); `fallback` otherwise.
TerrainContourLabelMode terrainContourLabelModeFromKey(const QString& key,
                                                       TerrainContourLabelMode fallback);

} // namespace Velmo
