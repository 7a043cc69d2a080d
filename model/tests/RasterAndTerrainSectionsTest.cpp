// The raster, point-cloud and terrain sections of the project document, and the
// model records they carry.

#include "model/Project.h"
#include "model/document/DocumentSections.h"
#include "model/document/ExternalPaths.h"

#include "testing/model/RecordPrinters.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <cmath>
#include <functional>
#include <limits>

using namespace Velmo;

namespace
{

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// A fixed project file path; the path functions are pure text operations.
const QString kProjectFile = QStringLiteral("/proj/site/levantamiento.vrk");

QJsonObject parseObject(const char* json)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(json), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << json;
    return doc.object();
}

// Reads the raster sections of `json` into a fresh project whose file is kProjectFile.
Project readRasters(const char* json)
{
    Project p;
    readRasterSections(p, parseObject(json), DocumentContext{kProjectFile});
    return p;
}

Project readTerrain(const char* json)
{
    Project p;
    readTerrainSections(p, parseObject(json), DocumentContext{kProjectFile});
    return p;
}

QJsonObject writeAll(const Project& p, const QString& path = kProjectFile)
{
    QJsonObject doc;
    writeRasterSections(p, doc, DocumentContext{path});
    writeTerrainSections(p, doc, DocumentContext{path});
    return doc;
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A project with every raster and terrain member away from its default.
Project fullyPopulatedProject(const QString& folder)
{
    Project p;
    OrthomosaicLayer ortho;
    ortho.id = QStringLiteral("orto-1");
    ortho.name = QStringLiteral("Vuelo dron");
    ortho.source_path = folder + QStringLiteral("/imagenes/orto.tif");
    ortho.is_visible = false;
    ortho.opacity = 0.6;
    ortho.draw_order = 3;
    ortho.raster_width = 4000;
    ortho.raster_height = 3000;
    ortho.min_x = 280000.0;
    ortho.min_y = 8660000.0;
    ortho.max_x = 280400.0;
    ortho.max_y = 8660300.0;
    ortho.manual_placement = true;
    ortho.pdf_page = 2;
    ortho.pdf_vectors_only = true;
    ortho.manual_world_quad = {{0, 10}, {20, 10}, {20, 0}, {0, 0}};
    ortho.control_image_points = {{0, 0}, {4000, 3000}};
    ortho.control_world_points = {{280000, 8660300}, {280400, 8660000}};
    p.orthomosaics = {ortho};

    TerrainRasterLayer dem;
    dem.id = QStringLiteral("dem-a");
    dem.name = QStringLiteral("MDT");
    dem.source_path = QStringLiteral("/otros/mdt.tif");
    dem.is_visible = false;
    dem.opacity = 0.5;
    dem.draw_order = 7;
    dem.colormap_preset = ColormapPreset::Magma;
    dem.invert_colormap = true;
    dem.hillshade_enabled = false;
    dem.render_mode = TerrainRasterRenderMode::SlopeClassified;
    dem.slope_unit = TerrainSlopeUnit::Percent;
    dem.classification_interval = 2.5;
    dem.classification_origin_automatic = false;
    dem.classification_origin = -3.0;
    dem.hillshade_azimuth_deg = 90.0;
    dem.hillshade_altitude_deg = 30.0;
    dem.hillshade_z_factor = 2.0;
    dem.hillshade_intensity = 0.25;
    dem.raster_width = 512;
    dem.raster_height = 256;
    dem.min_x = 1.0;
    dem.min_y = 2.0;
    dem.max_x = 513.0;
    dem.max_y = 258.0;
    dem.z_min = 3200.5;
    dem.z_max = 3410.25;
    dem.cell_size_x = 1.0;
    dem.cell_size_y = 1.0;
    p.terrain_rasters = {dem};

    PointCloudLayer cloud;
    cloud.id = QStringLiteral("nube");
    cloud.name = QStringLiteral("LiDAR");
    cloud.source_path = folder + QStringLiteral("/nubes/vuelo.laz");
    cloud.is_visible = false;
    cloud.opacity = 0.4;
    cloud.point_size = 3.0;
    cloud.solid_color = QColor(0x12, 0x34, 0x56);
    cloud.color_mode = PointCloudColorMode::Solid;
    cloud.draw_order = 1;
    cloud.point_count = 5000000000LL; // beyond 32 bits, exact as a double
    cloud.has_rgb = true;
    cloud.min_x = 10;
    cloud.min_y = 20;
    cloud.max_x = 30;
    cloud.max_y = 40;
    cloud.z_min = 50;
    cloud.z_max = 60;
    p.point_clouds = {cloud};

    p.terrain_tin_surface.vertices = {{0, 0, 100}, {10, 0, 101}, {0, 10, 102.5}};
    p.terrain_tin_surface.triangles = {{0, 1, 2}};
    p.terrain_tin_surface.is_visible = false;

    TerrainContourLine line;
    line.points = {{0, 0}, {5, 1}, {10, 0}};
    line.elevation = 101.0;
    line.major = true;
    line.label_indices = {1};
    line.manual_label_indices = {0, 2};
    line.label = QStringLiteral(" Cota 101 ");
    p.terrain_contours.lines = {line};
    p.terrain_contours.level_count = 4;
    p.terrain_contours.contour_count = 9;
    p.terrain_contours.point_count = 77;
    p.terrain_contours.is_visible = false;
    p.terrain_contours.major_visible = false;
    p.terrain_contours.minor_visible = false;

    TerrainWorkflowSettings& w = p.terrain_workflow_settings;
    w.contour_params = {0.5, 2.5, 3, 4, 6.0, QStringLiteral(" mediana "), 1.5, 5};
    w.tin_raster_cell_size = 0.75;
    w.interpolation_cell_size = 2.0;
    w.interpolation_power = 3;
    w.tin_max_edge_length = 50.0;
    w.contour_source_type = TerrainContourSourceType::Raster;
    w.contour_source_raster_id = QStringLiteral("dem-a");
    w.contour_area_type = TerrainContourAreaType::Freehand;
    w.contour_area = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    w.contour_label_guide = {{1, 1}, {9, 9}};

    TerrainContourStyle& s = p.terrain_contour_style;
    s.major_color = QColor(200, 0, 0);
    s.minor_color = QColor(0, 200, 0);
    s.tin_color = QColor(0, 0, 200);
    s.label_text_color = QColor(10, 20, 30);
    s.label_mask_color = QColor(40, 50, 60);
    s.major_width = 0.5;
    s.minor_width = 0.2;
    s.tin_width = 1.25;
    s.label_font_size = 2.0;
    s.label_mask_alpha = 0.5;
    s.show_labels = true;
    s.label_mode = TerrainContourLabelMode::AllVisible;
    s.label_placement_mode = TerrainContourLabelPlacementMode::Guide;
    s.colormap.preset = ColormapPreset::Custom;
    s.colormap.enabled = true;
    s.colormap.min_elev = 3000.0;
    s.colormap.max_elev = 3500.0;
    s.colormap.custom_stops = {
        {0.0, QColor(0, 0, 255)}, {1.0, QColor(255, 0, 0)}, {0.5, QColor(0, 255, 0)}};
    return p;
}

} // namespace

// ---------------------------------------------------------------- model records

TEST(RasterAndTerrainModel, NewAndClearedProjectTerrainDefaults)
{
    Project changed = fullyPopulatedProject(QStringLiteral("/x"));
    changed.clear();
    const Project fresh;
    for (const Project* p : {&fresh, static_cast<const Project*>(&changed)}) {
        SCOPED_TRACE(p == &fresh ? "new" : "cleared");
        EXPECT_TRUE(p->orthomosaics.isEmpty());
        EXPECT_TRUE(p->terrain_rasters.isEmpty());
        EXPECT_TRUE(p->point_clouds.isEmpty());

        EXPECT_TRUE(p->terrain_tin_surface.vertices.isEmpty());
        EXPECT_TRUE(p->terrain_tin_surface.triangles.isEmpty());
        EXPECT_TRUE(p->terrain_tin_surface.is_visible);

        const TerrainContourSet& c = p->terrain_contours;
        EXPECT_TRUE(c.lines.isEmpty());
        EXPECT_EQ(c.level_count, 0);
        EXPECT_EQ(c.contour_count, 0);
        EXPECT_EQ(c.point_count, 0);
        EXPECT_TRUE(c.is_visible);
        EXPECT_TRUE(c.major_visible);
        EXPECT_TRUE(c.minor_visible);

        const TerrainWorkflowSettings& w = p->terrain_workflow_settings;
        EXPECT_EQ(w.contour_params.interval, 1.0);
        EXPECT_EQ(w.contour_params.index_interval, 5.0);
        EXPECT_EQ(w.contour_params.smooth_iterations, 1);
        EXPECT_EQ(w.contour_params.min_points, 10);
        EXPECT_EQ(w.contour_params.min_length, 15.0);
        EXPECT_EQ(w.contour_params.filter_method, QStringLiteral("gaussian"));
        EXPECT_EQ(w.contour_params.filter_strength, 2.0);
        EXPECT_EQ(w.contour_params.max_labels_per_contour, 2);
        EXPECT_EQ(w.tin_raster_cell_size, 0.0);
        EXPECT_EQ(w.interpolation_cell_size, 1.0);
        EXPECT_EQ(w.interpolation_power, 2);
        EXPECT_EQ(w.tin_max_edge_length, 0.0);
        EXPECT_EQ(w.contour_source_type, TerrainContourSourceType::Unknown);
        EXPECT_TRUE(w.contour_source_raster_id.isEmpty());
        EXPECT_EQ(w.contour_area_type, TerrainContourAreaType::None);
        EXPECT_TRUE(w.contour_area.isEmpty());
        EXPECT_TRUE(w.contour_label_guide.isEmpty());

        const TerrainContourStyle& s = p->terrain_contour_style;
        EXPECT_EQ(s.major_color, QColor(255, 235, 59)); // #FFEB3B
        EXPECT_EQ(s.minor_color, QColor(76, 175, 80));  // #4CAF50
        EXPECT_EQ(s.tin_color, QColor(80, 100, 120));   // #506478
        EXPECT_EQ(s.label_text_color, QColor(0, 0, 0));
        EXPECT_EQ(s.label_mask_color, QColor(255, 255, 255));
        EXPECT_EQ(s.major_width, 0.4);
        EXPECT_EQ(s.minor_width, 0.15);
        EXPECT_EQ(s.tin_width, 0.85);
        EXPECT_EQ(s.label_font_size, 1.0);
        EXPECT_EQ(s.label_mask_alpha, 0.88);
        EXPECT_TRUE(s.show_labels);
        EXPECT_EQ(s.label_mode, TerrainContourLabelMode::MajorOnly);
        EXPECT_EQ(s.label_placement_mode, TerrainContourLabelPlacementMode::Automatic);
        EXPECT_EQ(s.colormap.preset, ColormapPreset::Terrain);
        EXPECT_FALSE(s.colormap.enabled);
        EXPECT_EQ(s.colormap.min_elev, 0.0);
        EXPECT_EQ(s.colormap.max_elev, 0.0);
        EXPECT_TRUE(s.colormap.custom_stops.isEmpty());
    }
}

TEST(RasterAndTerrainModel, NewLayerDefaults)
{
    const TerrainRasterLayer dem;
    EXPECT_TRUE(dem.is_visible);
    EXPECT_EQ(dem.opacity, 1.0);
    EXPECT_EQ(dem.colormap_preset, ColormapPreset::Terrain);
    EXPECT_TRUE(dem.hillshade_enabled);
    EXPECT_EQ(dem.render_mode, TerrainRasterRenderMode::ColoredHillshade);
    EXPECT_EQ(dem.slope_unit, TerrainSlopeUnit::Degrees);
    EXPECT_EQ(dem.classification_interval, 100.0);
    EXPECT_TRUE(dem.classification_origin_automatic);
    EXPECT_EQ(dem.hillshade_azimuth_deg, 315.0);
    EXPECT_EQ(dem.hillshade_altitude_deg, 45.0);
    EXPECT_EQ(dem.hillshade_z_factor, 1.0);
    EXPECT_EQ(dem.hillshade_intensity, 1.0);

    const PointCloudLayer cloud;
    EXPECT_TRUE(cloud.is_visible);
    EXPECT_EQ(cloud.opacity, 0.85);
    EXPECT_EQ(cloud.point_size, 1.4);
    EXPECT_EQ(cloud.solid_color, QColor(82, 196, 255)); // #52C4FF
    EXPECT_EQ(cloud.color_mode, PointCloudColorMode::Elevation);
    EXPECT_EQ(cloud.point_count, 0);

    const OrthomosaicLayer ortho;
    EXPECT_TRUE(ortho.is_visible);
    EXPECT_EQ(ortho.opacity, 1.0);
    EXPECT_FALSE(ortho.manual_placement);
    EXPECT_EQ(ortho.pdf_page, 0);
}

TEST(RasterAndTerrainModel, KeyReaders)
{
    struct Row {
        const char* name;
        const char* key;
        int expected; // -1: the fallback
    };
    {
        const Row rows[] = {
            {"rgb", "rgb", 1},
            {"color_is_rgb", " Color ", 1},
            {"solid", "SOLID", 2},
            {"spanish_solid", "solido", 2},
            {"elevation", "elevation", 0},
            {"z", "Z", 0},
            {"cota", " cota", 0},
            {"unknown", "intensity", -1},
            {"empty", "", -1},
        };
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            const PointCloudColorMode fallback = PointCloudColorMode::Solid;
            const PointCloudColorMode got = pointCloudColorModeFromKey(row.key, fallback);
            EXPECT_EQ(got,
                      row.expected < 0 ? fallback : static_cast<PointCloudColorMode>(row.expected));
        }
        // The elevation names give elevation whatever the fallback.
        EXPECT_EQ(pointCloudColorModeFromKey("cota", PointCloudColorMode::Rgb),
                  PointCloudColorMode::Elevation);
    }
    {
        const Row rows[] = {
            {"elevation_continuous", "elevation_continuous", 0},
            {"elevation_classified", "Elevation_Classified", 1},
            {"hillshade", " hillshade ", 2},
            {"colored_hillshade", "colored_hillshade", 3},
            {"british_spelling", "COLOUR_HILLSHADE ", 3},
            {"slope_continuous", "slope_continuous", 4},
            {"slope_classified", "slope_classified", 5},
            {"unknown", "relief", -1},
            {"inner_blank", "slope classified", -1},
        };
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            const auto fallback = TerrainRasterRenderMode::Hillshade;
            const auto expected =
                row.expected < 0 ? fallback : static_cast<TerrainRasterRenderMode>(row.expected);
            EXPECT_EQ(terrainRasterRenderModeFromKey(row.key, fallback), expected);
        }
        EXPECT_EQ(
            terrainRasterRenderModeFromKey("hillshade", TerrainRasterRenderMode::SlopeClassified),
            TerrainRasterRenderMode::Hillshade);
    }
    {
        const Row rows[] = {
            {"major_only", "major_only", 0},
            {"major", "MAJOR", 0},
            {"principal", "principal", 0},
            {"principales", " principales", 0},
            {"maestra", "maestra", 0},
            {"maestras", "Maestras", 0},
            {"minor_only", "minor_only", 1},
            {"minor", "minor", 1},
            {"menores", "menores", 1},
            {"all_visible", "all_visible", 2},
            {"all", "ALL", 2},
            {"todas", "todas", 2},
            {"none", "none", 3},
            {"hidden", "Hidden", 3},
            {"sin_etiquetas", "sin_etiquetas ", 3},
            {"unknown", "algunas", -1},
        };
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            const auto fallback = TerrainContourLabelMode::AllVisible;
            const auto expected =
                row.expected < 0 ? fallback : static_cast<TerrainContourLabelMode>(row.expected);
            EXPECT_EQ(terrainContourLabelModeFromKey(row.key, fallback), expected);
        }
        // Guards against the major names falling through to the fallback.
        EXPECT_EQ(terrainContourLabelModeFromKey("principal", TerrainContourLabelMode::None),
                  TerrainContourLabelMode::MajorOnly);
    }
}

TEST(RasterAndTerrainModel, ManualWorldQuadValidity)
{
    struct Row {
        const char* name;
        bool manual;
        QList<QPointF> quad;
        bool expected;
    };
    const Row rows[] = {
        {"square", true, {{0, 10}, {10, 10}, {10, 0}, {0, 0}}, true},
        {"placement_off", false, {{0, 10}, {10, 10}, {10, 0}, {0, 0}}, false},
        {"three_corners", true, {{0, 10}, {10, 10}, {10, 0}}, false},
        {"five_corners", true, {{0, 10}, {10, 10}, {10, 0}, {0, 0}, {5, 5}}, false},
        {"nan_corner", true, {{0, 10}, {10, kNaN}, {10, 0}, {0, 0}}, false},
        {"infinite_corner", true, {{0, 10}, {10, 10}, {kInf, 0}, {0, 0}}, false},
        {"collinear", true, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}, false},
        // (0,0),(1,0),(0,1),(1,1): the two triangles cancel, net area 0.
        {"bowtie_without_net_area", true, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}, false},
        {"tiny_but_real_area", true, {{0, 0}, {1e-3, 0}, {1e-3, 1e-3}, {0, 1e-3}}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        OrthomosaicLayer layer;
        layer.manual_placement = row.manual;
        layer.manual_world_quad = row.quad;
        EXPECT_EQ(layer.hasManualWorldQuad(), row.expected);
    }
}

TEST(RasterAndTerrainModel, OrthomosaicToJsonConditionalKeys)
{
    OrthomosaicLayer plain;
    plain.id = QStringLiteral("o1");
    plain.source_path = QStringLiteral("a/b.tif");
    plain.opacity = 1.7;
    plain.pdf_vectors_only = true; // no page: not written
    plain.raster_width = 100;      // height unknown
    plain.min_x = 5;               // extent empty on y
    plain.max_x = 9;
    const QJsonObject expectedPlain = parseObject(
        R"({"id": "o1", "name": "", "source_path": "a/b.tif", "is_visible": true,
            "opacity": 1, "draw_order": 0, "raster_width": 100})");
    EXPECT_EQ(plain.toJson(), expectedPlain);

    OrthomosaicLayer placed;
    placed.opacity = -0.25;
    placed.pdf_page = 3;
    placed.min_x = 0;
    placed.min_y = 1;
    placed.max_x = 2;
    placed.max_y = 3;
    placed.manual_placement = true;
    placed.manual_world_quad = {{0, 0}, {1, 1}, {2, 2}, {3, 3}}; // degenerate: not written
    placed.control_image_points = {{1, 2}, {kNaN, 0}, {3, 4}, {5, 6}};
    placed.control_world_points = {{10, 20}, {0, 0}, {30, kInf}};
    const QJsonObject expectedPlaced = parseObject(
        R"({"id": "", "name": "", "source_path": "", "is_visible": true, "opacity": 0,
            "draw_order": 0, "pdf_page": 3, "min_x": 0, "min_y": 1, "max_x": 2, "max_y": 3,
            "manual_placement": true,
            "control_points": [{"image_x": 1, "image_y": 2, "world_x": 10, "world_y": 20}]})");
    EXPECT_EQ(placed.toJson(), expectedPlaced);

    // A manual layer whose control pairs are all unusable writes no "control_points".
    OrthomosaicLayer noPairs;
    noPairs.manual_placement = true;
    noPairs.pdf_page = 1;
    noPairs.pdf_vectors_only = true;
    noPairs.manual_world_quad = {{0, 10}, {10, 10}, {10, 0}, {0, 0}};
    noPairs.control_image_points = {{1, 1}};
    const QJsonObject written = noPairs.toJson();
    EXPECT_FALSE(written.contains("control_points"));
    EXPECT_EQ(written.value("pdf_vectors_only"), QJsonValue(true));
    EXPECT_EQ(
        written.value("manual_world_quad").toArray(),
        QJsonArray({QJsonArray{0, 10}, QJsonArray{10, 10}, QJsonArray{10, 0}, QJsonArray{0, 0}}));
    OrthomosaicLayer readBack = noPairs;
    readBack.control_image_points.clear(); // the unmatched image point is not stored
    EXPECT_EQ(OrthomosaicLayer::fromJson(written), readBack);
}

TEST(RasterAndTerrainModel, OrthomosaicFromJsonRules)
{
    struct Row {
        const char* name;
        const char* json;
        std::function<void(const OrthomosaicLayer&)> check;
    };
    const Row rows[] = {
        {"defaults", R"({})", [](const OrthomosaicLayer& l) { EXPECT_EQ(l, OrthomosaicLayer()); }},
        {"legacy_path", R"({"path": "viejo/orto.jpg"})",
         [](const OrthomosaicLayer& l) {
             EXPECT_EQ(l.source_path, QStringLiteral("viejo/orto.jpg"));
         }},
        {"path_when_source_path_not_string", R"({"source_path": 4, "path": "p.tif"})",
         [](const OrthomosaicLayer& l) { EXPECT_EQ(l.source_path, QStringLiteral("p.tif")); }},
        {"source_path_wins", R"({"source_path": "n.tif", "path": "p.tif"})",
         [](const OrthomosaicLayer& l) { EXPECT_EQ(l.source_path, QStringLiteral("n.tif")); }},
        {"opacity_clamped_high", R"({"opacity": 3})",
         [](const OrthomosaicLayer& l) { EXPECT_EQ(l.opacity, 1.0); }},
        {"opacity_clamped_low", R"({"opacity": -2})",
         [](const OrthomosaicLayer& l) { EXPECT_EQ(l.opacity, 0.0); }},
        {"opacity_wrong_type", R"({"opacity": "0.3"})",
         [](const OrthomosaicLayer& l) { EXPECT_EQ(l.opacity, 1.0); }},
        {"negative_page", R"({"pdf_page": -3, "pdf_vectors_only": true})",
         [](const OrthomosaicLayer& l) {
             EXPECT_EQ(l.pdf_page, 0);
             EXPECT_FALSE(l.pdf_vectors_only);
         }},
        {"page_with_vectors", R"({"pdf_page": 2, "pdf_vectors_only": true})",
         [](const OrthomosaicLayer& l) {
             EXPECT_EQ(l.pdf_page, 2);
             EXPECT_TRUE(l.pdf_vectors_only);
         }},
        {"quad_of_four", R"({"manual_world_quad": [[0, 1], [2, 3, 9], [4, "x"], [6, 7]]})",
         [](const OrthomosaicLayer& l) {
             EXPECT_EQ(l.manual_world_quad, (QList<QPointF>{{0, 1}, {2, 3}, {4, 0}, {6, 7}}));
         }},
        {"quad_of_three_dropped", R"({"manual_world_quad": [[0, 1], [2, 3], [4, 5]]})",
         [](const OrthomosaicLayer& l) { EXPECT_TRUE(l.manual_world_quad.isEmpty()); }},
        {"quad_of_five_dropped",
         R"({"manual_world_quad": [[0, 1], [2, 3], [4, 5], [6, 7], [8, 9]]})",
         [](const OrthomosaicLayer& l) { EXPECT_TRUE(l.manual_world_quad.isEmpty()); }},
        {"short_element_leaves_four",
         R"({"manual_world_quad": [[0, 1], [2], [2, 3], [4, 5], [6, 7]]})",
         [](const OrthomosaicLayer& l) { EXPECT_EQ(l.manual_world_quad.size(), 4); }},
        {"control_point_missing_values_read_zero",
         R"({"control_points": [{"image_x": 5, "world_y": 7}, 3, {"image_x": 1, "image_y": 2, "world_x": 3, "world_y": 4}]})",
         [](const OrthomosaicLayer& l) {
             EXPECT_EQ(l.control_image_points, (QList<QPointF>{{5, 0}, {1, 2}}));
             EXPECT_EQ(l.control_world_points, (QList<QPointF>{{0, 7}, {3, 4}}));
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        row.check(OrthomosaicLayer::fromJson(parseObject(row.json)));
    }

    // Values that no JSON text can hold but an object built in memory can.
    QJsonObject withInfinity;
    withInfinity.insert(
        "control_points",
        QJsonArray{QJsonObject{{"image_x", kInf}, {"image_y", 0}, {"world_x", 0}, {"world_y", 0}},
                   QJsonObject{{"image_x", 1}, {"image_y", 1}, {"world_x", 2}, {"world_y", 2}}});
    const OrthomosaicLayer finite = OrthomosaicLayer::fromJson(withInfinity);
    EXPECT_EQ(finite.control_image_points, (QList<QPointF>{{1, 1}}));
    EXPECT_EQ(finite.control_world_points, (QList<QPointF>{{2, 2}}));
}

// ---------------------------------------------------------------- paths

TEST(RasterAndTerrainPaths, DocumentFormOfAPath)
{
    struct Row {
        const char* name;
        const char* projectFile;
        const char* path;
        const char* expected;
    };
    const Row rows[] = {
        {"same_folder", "/proj/site/p.vrk", "/proj/site/orto.tif", "orto.tif"},
        {"sub_folder", "/proj/site/p.vrk", "/proj/site/rasters/dem.tif", "rasters/dem.tif"},
        {"cleaned_before_relating", "/proj/site/p.vrk", "/proj/site/a/../rasters/./dem.tif",
         "rasters/dem.tif"},
        {"trimmed", "/proj/site/p.vrk", "  /proj/site/dem.tif \t", "dem.tif"},
        {"above_stays_absolute", "/proj/site/p.vrk", "/proj/other/dem.tif", "/proj/other/dem.tif"},
        {"prefix_sibling_stays_absolute", "/proj/site/p.vrk", "/proj/site2/dem.tif",
         "/proj/site2/dem.tif"},
        {"root_file", "/proj/site/p.vrk", "/dem.tif", "/dem.tif"},
        {"relative_cleaned", "/proj/site/p.vrk", "rasters//x/../dem.tif", "rasters/dem.tif"},
        {"relative_above_kept_relative", "/proj/site/p.vrk", "../comun/dem.tif",
         "../comun/dem.tif"},
        {"blank", "/proj/site/p.vrk", "   ", ""},
        {"no_project_file", "", "/datos/dem.tif", "/datos/dem.tif"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(projectExternalPathToJson(QString::fromUtf8(row.projectFile),
                                            QString::fromUtf8(row.path)),
                  QString::fromUtf8(row.expected));
    }
}

TEST(RasterAndTerrainPaths, PathReadFromADocument)
{
    struct Row {
        const char* name;
        const char* projectFile;
        const char* stored;
        const char* expected;
    };
    const Row rows[] = {
        {"relative_resolved", "/proj/site/p.vrk", "rasters/dem.tif", "/proj/site/rasters/dem.tif"},
        {"dot_relative", "/proj/site/p.vrk", "  ./dem.tif ", "/proj/site/dem.tif"},
        {"relative_above_resolved", "/proj/site/p.vrk", "../comun/dem.tif", "/proj/comun/dem.tif"},
        {"absolute_cleaned", "/proj/site/p.vrk", "/abs/x/../dem.tif", "/abs/dem.tif"},
        {"blank", "/proj/site/p.vrk", " ", ""},
        {"no_project_file_keeps_relative", "", "rasters/dem.tif", "rasters/dem.tif"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(projectExternalPathFromJson(QString::fromUtf8(row.projectFile),
                                              QString::fromUtf8(row.stored)),
                  QString::fromUtf8(row.expected));
    }
}

TEST(RasterAndTerrainPaths, SectionsStoreRelativePathsAndResolveThemAgainstTheReadingFile)
{
    Project p;
    OrthomosaicLayer ortho;
    ortho.source_path = QStringLiteral("/proj/site/img/orto.tif");
    p.orthomosaics = {ortho};
    TerrainRasterLayer inside;
    inside.id = QStringLiteral("a");
    inside.source_path = QStringLiteral("/proj/site/dem/mdt.tif");
    TerrainRasterLayer outside;
    outside.id = QStringLiteral("b");
    outside.source_path = QStringLiteral("/otro/disco/mdt.tif");
    p.terrain_rasters = {inside, outside};
    PointCloudLayer cloud;
    cloud.source_path = QStringLiteral("/proj/site/nube.laz");
    p.point_clouds = {cloud};

    const QJsonObject doc = writeAll(p, QStringLiteral("/proj/site/p.vrk"));
    EXPECT_EQ(doc["ortomosaicos_data"][0]["source_path"].toString(),
              QStringLiteral("img/orto.tif"));
    EXPECT_EQ(doc["terrain_rasters"][0]["source_path"].toString(), QStringLiteral("dem/mdt.tif"));
    EXPECT_EQ(doc["terrain_rasters"][1]["source_path"].toString(),
              QStringLiteral("/otro/disco/mdt.tif"));
    EXPECT_EQ(doc["point_cloud_layers"][0]["source_path"].toString(), QStringLiteral("nube.laz"));

    // The whole folder moved: the relative references follow, the absolute one stays.
    Project moved;
    readRasterSections(moved, doc, DocumentContext{QStringLiteral("/nuevo/lugar/p.vrk")});
    ASSERT_EQ(moved.terrain_rasters.size(), 2);
    EXPECT_EQ(moved.orthomosaics.at(0).source_path, QStringLiteral("/nuevo/lugar/img/orto.tif"));
    EXPECT_EQ(moved.terrain_rasters.at(0).source_path, QStringLiteral("/nuevo/lugar/dem/mdt.tif"));
    EXPECT_EQ(moved.terrain_rasters.at(1).source_path, QStringLiteral("/otro/disco/mdt.tif"));
    EXPECT_EQ(moved.point_clouds.at(0).source_path, QStringLiteral("/nuevo/lugar/nube.laz"));
}

TEST(RasterAndTerrainPaths, ProjectFolderMovedOnDiskKeepsItsRasters)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString before = root.filePath(QStringLiteral("antes"));
    const QString after = root.filePath(QStringLiteral("despues"));
    ASSERT_TRUE(QDir().mkpath(before));

    Project p;
    TerrainRasterLayer dem;
    dem.id = QStringLiteral("mdt");
    dem.source_path = before + QStringLiteral("/rasters/mdt.tif");
    TerrainRasterLayer shared;
    shared.id = QStringLiteral("comun");
    shared.source_path = root.filePath(QStringLiteral("comun.tif"));
    p.terrain_rasters = {dem, shared};
    ASSERT_TRUE(p.saveToJson(before + QStringLiteral("/p.vrk")));
    ASSERT_TRUE(QDir().rename(before, after));

    Project loaded;
    ASSERT_TRUE(loaded.loadFromJson(after + QStringLiteral("/p.vrk")));
    ASSERT_EQ(loaded.terrain_rasters.size(), 2);
    EXPECT_EQ(loaded.terrain_rasters.at(0).source_path, after + QStringLiteral("/rasters/mdt.tif"));
    EXPECT_EQ(loaded.terrain_rasters.at(1).source_path, root.filePath(QStringLiteral("comun.tif")));
}

TEST(RasterAndTerrainPaths, LoadingNeverTouchesTheFilesItNames)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString victim = dir.filePath(QStringLiteral("importante.txt"));
    {
        QFile f(victim);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("no tocar");
    }
    const QString doc = dir.filePath(QStringLiteral("p.vrk"));
    {
        QFile f(doc);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(R"({"version_guardado": "1.10", "modo_operacion": "Perimétrico",
                    "terrain_rasters": [{"id": "a", "source_path": "importante.txt"}],
                    "point_cloud_layers": [{"source_path": "no_existe.laz"}],
                    "ortomosaicos_data": [{"source_path": "../fuera/nada.tif"}]})");
    }
    const QStringList filesBefore =
        QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);

    Project p;
    ASSERT_TRUE(p.loadFromJson(doc));
    ASSERT_EQ(p.terrain_rasters.size(), 1);
    EXPECT_EQ(p.terrain_rasters.at(0).source_path, victim);
    ASSERT_EQ(p.point_clouds.size(), 1); // a missing file still loads as a layer
    EXPECT_EQ(p.point_clouds.at(0).source_path, dir.filePath(QStringLiteral("no_existe.laz")));
    EXPECT_EQ(readFile(victim), QByteArray("no tocar"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              filesBefore);
}

// ---------------------------------------------------------------- raster sections

TEST(RasterSections, EmptyListsWriteNoKeysAndMissingKeysReadEmpty)
{
    const QJsonObject doc = writeAll(Project());
    EXPECT_FALSE(doc.contains("ortomosaicos_data"));
    EXPECT_FALSE(doc.contains("terrain_rasters"));
    EXPECT_FALSE(doc.contains("point_cloud_layers"));
    EXPECT_FALSE(doc.contains("orthomosaics_data"));

    const Project p =
        readRasters(R"({"terrain_rasters": {"id": "x"}, "point_cloud_layers": "no"})");
    EXPECT_TRUE(p.orthomosaics.isEmpty());
    EXPECT_TRUE(p.terrain_rasters.isEmpty());
    EXPECT_TRUE(p.point_clouds.isEmpty());
}

TEST(RasterSections, OrthomosaicLegacyKey)
{
    const Project legacy =
        readRasters(R"({"orthomosaics_data": [{"id": "viejo"}, 7, {"id": "otro"}]})");
    ASSERT_EQ(legacy.orthomosaics.size(), 2);
    EXPECT_EQ(legacy.orthomosaics.at(0).id, QStringLiteral("viejo"));
    EXPECT_EQ(legacy.orthomosaics.at(1).id, QStringLiteral("otro"));

    const Project both = readRasters(
        R"({"ortomosaicos_data": [{"id": "nuevo"}], "orthomosaics_data": [{"id": "viejo"}, {"id": "x"}]})");
    ASSERT_EQ(both.orthomosaics.size(), 1);
    EXPECT_EQ(both.orthomosaics.at(0).id, QStringLiteral("nuevo"));

    // A present current key that is not an array reads as no layers: the old key is read
    // only when the current one is absent.
    for (const char* json :
         {R"({"ortomosaicos_data": {"id": "nuevo"}, "orthomosaics_data": [{"id": "viejo"}]})",
          R"({"ortomosaicos_data": null, "orthomosaics_data": [{"id": "viejo"}]})"}) {
        SCOPED_TRACE(json);
        EXPECT_TRUE(readRasters(json).orthomosaics.isEmpty());
    }

    // The writer uses the current key only.
    const QJsonObject doc = writeAll(legacy);
    EXPECT_TRUE(doc.contains("ortomosaicos_data"));
    EXPECT_FALSE(doc.contains("orthomosaics_data"));
}

TEST(RasterSections, TerrainRasterReaderRules)
{
    struct Row {
        const char* name;
        const char* raster; // one element of "terrain_rasters"
        std::function<double(const TerrainRasterLayer&)> field;
        double expected;
    };
    const auto opacity = [](const TerrainRasterLayer& l) { return l.opacity; };
    const auto mode = [](const TerrainRasterLayer& l) { return double(l.render_mode); };
    const auto unit = [](const TerrainRasterLayer& l) { return double(l.slope_unit); };
    const auto preset = [](const TerrainRasterLayer& l) { return double(l.colormap_preset); };
    const Row rows[] = {
        {"opacity_missing_reads_085", R"({})", opacity, 0.85},
        {"opacity_3_reads_1", R"({"opacity": 3})", opacity, 1.0},
        {"opacity_negative_reads_0", R"({"opacity": -0.5})", opacity, 0.0},
        {"opacity_text_reads_default", R"({"opacity": "0.2"})", opacity, 0.85},
        {"azimuth_negative", R"({"hillshade_azimuth_deg": -20})",
         [](const TerrainRasterLayer& l) { return l.hillshade_azimuth_deg; }, 0.0},
        {"azimuth_400", R"({"hillshade_azimuth_deg": 400})",
         [](const TerrainRasterLayer& l) { return l.hillshade_azimuth_deg; }, 360.0},
        {"azimuth_missing", R"({})",
         [](const TerrainRasterLayer& l) { return l.hillshade_azimuth_deg; }, 315.0},
        {"altitude_120", R"({"hillshade_altitude_deg": 120})",
         [](const TerrainRasterLayer& l) { return l.hillshade_altitude_deg; }, 90.0},
        {"z_factor_0", R"({"hillshade_z_factor": 0})",
         [](const TerrainRasterLayer& l) { return l.hillshade_z_factor; }, 1.0},
        {"z_factor_kept", R"({"hillshade_z_factor": 2.5})",
         [](const TerrainRasterLayer& l) { return l.hillshade_z_factor; }, 2.5},
        {"intensity_clamped", R"({"hillshade_intensity": 1.5})",
         [](const TerrainRasterLayer& l) { return l.hillshade_intensity; }, 1.0},
        {"interval_negative", R"({"classification_interval": -5})",
         [](const TerrainRasterLayer& l) { return l.classification_interval; }, 100.0},
        {"interval_zero", R"({"classification_interval": 0})",
         [](const TerrainRasterLayer& l) { return l.classification_interval; }, 100.0},
        {"origin_negative_kept", R"({"classification_origin": -12.5})",
         [](const TerrainRasterLayer& l) { return l.classification_origin; }, -12.5},
        {"no_mode_hillshade_off", R"({"hillshade_enabled": false})", mode, 0},
        {"no_mode_hillshade_on", R"({})", mode, 3},
        {"colour_hillshade_capitals",
         R"({"render_mode": "COLOUR_HILLSHADE ", "hillshade_enabled": false})", mode, 3},
        {"unknown_mode_hillshade_off", R"({"render_mode": "relieve", "hillshade_enabled": false})",
         mode, 0},
        {"unknown_mode_hillshade_on", R"({"render_mode": "relieve"})", mode, 3},
        {"numeric_mode_is_wrong_type", R"({"render_mode": 4, "hillshade_enabled": false})", mode,
         0},
        {"slope_classified", R"({"render_mode": "slope_classified"})", mode, 5},
        {"pct_any_case", R"({"slope_unit": " PcT"})", unit, 1},
        {"percentage", R"({"slope_unit": "percentage"})", unit, 1},
        {"spanish_unit_is_degrees", R"({"slope_unit": "porcentaje"})", unit, 0},
        {"preset_trimmed_any_case", R"({"colormap_preset": " viridis "})", preset, 2},
        {"unknown_preset_is_terrain", R"({"colormap_preset": "Jet"})", preset, 0},
        {"width_whole", R"({"raster_width": 640})",
         [](const TerrainRasterLayer& l) { return double(l.raster_width); }, 640},
        {"width_fraction_reads_0", R"({"raster_width": 640.5})",
         [](const TerrainRasterLayer& l) { return double(l.raster_width); }, 0},
        {"extent", R"({"max_y": 8660000.25})", [](const TerrainRasterLayer& l) { return l.max_y; },
         8660000.25},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QByteArray json = QByteArray(R"({"terrain_rasters": [)") + row.raster + "]}";
        const Project p = readRasters(json.constData());
        ASSERT_EQ(p.terrain_rasters.size(), 1);
        EXPECT_DOUBLE_EQ(row.field(p.terrain_rasters.at(0)), row.expected);
    }
}

TEST(RasterSections, TerrainRasterWriterNormalisesValues)
{
    struct Row {
        const char* name;
        std::function<void(TerrainRasterLayer&)> set;
        const char* key;
        QJsonValue expected;
    };
    const Row rows[] = {
        {"opacity_3_written_1", [](TerrainRasterLayer& l) { l.opacity = 3; }, "opacity", 1},
        {"opacity_nan_written_0", [](TerrainRasterLayer& l) { l.opacity = kNaN; }, "opacity", 0},
        {"mode_out_of_range",
         [](TerrainRasterLayer& l) { l.render_mode = TerrainRasterRenderMode(9); }, "render_mode",
         "elevation_continuous"},
        {"mode_negative",
         [](TerrainRasterLayer& l) { l.render_mode = TerrainRasterRenderMode(-1); }, "render_mode",
         "elevation_continuous"},
        {"mode_colored_hillshade",
         [](TerrainRasterLayer& l) { l.render_mode = TerrainRasterRenderMode::ColoredHillshade; },
         "render_mode", "colored_hillshade"},
        {"mode_hillshade",
         [](TerrainRasterLayer& l) { l.render_mode = TerrainRasterRenderMode::Hillshade; },
         "render_mode", "hillshade"},
        {"slope_percent", [](TerrainRasterLayer& l) { l.slope_unit = TerrainSlopeUnit::Percent; },
         "slope_unit", "percent"},
        {"slope_other", [](TerrainRasterLayer& l) { l.slope_unit = TerrainSlopeUnit(7); },
         "slope_unit", "degrees"},
        {"interval_zero", [](TerrainRasterLayer& l) { l.classification_interval = 0; },
         "classification_interval", 100},
        {"interval_inf", [](TerrainRasterLayer& l) { l.classification_interval = kInf; },
         "classification_interval", 100},
        {"origin_nan", [](TerrainRasterLayer& l) { l.classification_origin = kNaN; },
         "classification_origin", 0},
        {"azimuth_high", [](TerrainRasterLayer& l) { l.hillshade_azimuth_deg = 720; },
         "hillshade_azimuth_deg", 360},
        {"azimuth_nan", [](TerrainRasterLayer& l) { l.hillshade_azimuth_deg = kNaN; },
         "hillshade_azimuth_deg", 315},
        {"altitude_low", [](TerrainRasterLayer& l) { l.hillshade_altitude_deg = -5; },
         "hillshade_altitude_deg", 0},
        {"altitude_inf", [](TerrainRasterLayer& l) { l.hillshade_altitude_deg = kInf; },
         "hillshade_altitude_deg", 45},
        {"z_factor_negative", [](TerrainRasterLayer& l) { l.hillshade_z_factor = -1; },
         "hillshade_z_factor", 1},
        {"intensity_high", [](TerrainRasterLayer& l) { l.hillshade_intensity = 4; },
         "hillshade_intensity", 1},
        {"intensity_nan", [](TerrainRasterLayer& l) { l.hillshade_intensity = kNaN; },
         "hillshade_intensity", 1},
        {"preset_name",
         [](TerrainRasterLayer& l) { l.colormap_preset = ColormapPreset::Grayscale; },
         "colormap_preset", "Grayscale"},
        {"preset_out_of_range",
         [](TerrainRasterLayer& l) { l.colormap_preset = ColormapPreset(42); }, "colormap_preset",
         "Terrain"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Project p;
        p.terrain_rasters.append(TerrainRasterLayer());
        row.set(p.terrain_rasters.first());
        const QJsonObject doc = writeAll(p);
        EXPECT_EQ(doc["terrain_rasters"][0][QLatin1String(row.key)], row.expected);
    }
}

// Orthomosaics, terrain rasters and point clouds read and write the members they share
// alike; only the opacity taken when none is stored differs.
TEST(RasterSections, SharedFileMembersAreAlikeForEveryLayerKind)
{
    struct Fields {
        QString id;
        QString name;
        QString storedPath; // as the record stores it
        bool visible;
        double opacity; // NaN: the kind's default
    };
    struct Row {
        const char* name;
        const char* record;
        Fields expected;
    };
    const Row rows[] = {
        {"every_member",
         R"({"id": "r1", "name": "Vuelo", "source_path": "img/a.tif", "is_visible": false,
             "opacity": 0.4})",
         {"r1", "Vuelo", "img/a.tif", false, 0.4}},
        {"legacy_path", R"({"id": "r1", "path": "b.tif"})", {"r1", "", "b.tif", true, kNaN}},
        {"path_not_a_string_takes_legacy",
         R"({"id": "r1", "source_path": 5, "path": "c.tif"})",
         {"r1", "", "c.tif", true, kNaN}},
        {"current_path_wins",
         R"({"id": "r1", "source_path": "d.tif", "path": "c.tif"})",
         {"r1", "", "d.tif", true, kNaN}},
        {"wrong_types_take_defaults",
         R"({"id": "r1", "name": 3, "is_visible": "no", "opacity": "0.2"})",
         {"r1", "", "", true, kNaN}},
        {"opacity_above_one", R"({"id": "r1", "opacity": 3})", {"r1", "", "", true, 1.0}},
        {"opacity_below_zero", R"({"id": "r1", "opacity": -1})", {"r1", "", "", true, 0.0}},
    };
    struct Kind {
        const char* key;
        double defaultOpacity;
        std::function<Fields(const Project&)> read;
    };
    const auto fieldsOf = [](const auto& layer) {
        return Fields{layer.id, layer.name, layer.source_path, layer.is_visible, layer.opacity};
    };
    const Kind kinds[] = {
        {"ortomosaicos_data", 1.0,
         [&](const Project& p) { return fieldsOf(p.orthomosaics.at(0)); }},
        {"terrain_rasters", 0.85,
         [&](const Project& p) { return fieldsOf(p.terrain_rasters.at(0)); }},
        {"point_cloud_layers", 0.85,
         [&](const Project& p) { return fieldsOf(p.point_clouds.at(0)); }},
    };
    for (const Kind& kind : kinds) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(kind.key) + " " + row.name);
            const QByteArray json = QByteArray("{\"") + kind.key + "\": [" + row.record + "]}";
            const Fields read = kind.read(readRasters(json.constData()));
            EXPECT_EQ(read.id, row.expected.id);
            EXPECT_EQ(read.name, row.expected.name);
            EXPECT_EQ(read.storedPath,
                      projectExternalPathFromJson(kProjectFile, row.expected.storedPath));
            EXPECT_EQ(read.visible, row.expected.visible);
            EXPECT_EQ(read.opacity, std::isnan(row.expected.opacity) ? kind.defaultOpacity
                                                                     : row.expected.opacity);
        }
    }

    // Writing: the path made relative to the project, the opacity clamped with NaN as 0.
    const QString path = QStringLiteral("/proj/site/img/a.tif");
    const std::pair<double, double> opacities[] = {{kNaN, 0.0}, {2.5, 1.0}, {0.3, 0.3}};
    for (const auto& [opacity, written] : opacities) {
        SCOPED_TRACE(opacity);
        Project p;
        const auto set = [&](auto& layer) {
            layer.id = QStringLiteral("r1");
            layer.name = QStringLiteral("Vuelo");
            layer.source_path = path;
            layer.is_visible = false;
            layer.opacity = opacity;
        };
        set(p.orthomosaics.emplace_back());
        set(p.terrain_rasters.emplace_back());
        set(p.point_clouds.emplace_back());
        const QJsonObject doc = writeAll(p);
        for (const Kind& kind : kinds) {
            SCOPED_TRACE(kind.key);
            const QJsonObject record = doc.value(kind.key).toArray().at(0).toObject();
            EXPECT_EQ(record.value("id"), QJsonValue("r1"));
            EXPECT_EQ(record.value("name"), QJsonValue("Vuelo"));
            EXPECT_EQ(record.value("source_path"), QJsonValue("img/a.tif"));
            EXPECT_EQ(record.value("is_visible"), QJsonValue(false));
            EXPECT_EQ(record.value("opacity"), QJsonValue(written));
            EXPECT_FALSE(record.contains("path"));
        }
    }
}

TEST(RasterSections, TerrainRasterIdsAreMadeUnique)
{
    const Project p = readRasters(
        R"({"terrain_rasters": [{"id": "a"}, {"id": " a "}, {"id": "  "}, {}, {"id": "b "}, {"id": 5}]})");
    ASSERT_EQ(p.terrain_rasters.size(), 6);
    EXPECT_EQ(p.terrain_rasters.at(0).id, QStringLiteral("a"));
    EXPECT_EQ(p.terrain_rasters.at(4).id, QStringLiteral("b"));
    const QRegularExpression fresh(QStringLiteral(
        "^dsm_[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
    QSet<QString> ids;
    for (int i : {1, 2, 3, 5}) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(fresh.match(p.terrain_rasters.at(i).id).hasMatch())
            << p.terrain_rasters.at(i).id.toStdString();
    }
    for (const TerrainRasterLayer& l : p.terrain_rasters)
        ids.insert(l.id);
    EXPECT_EQ(ids.size(), 6);
}

TEST(RasterSections, DrawOrderDefaultsToThePositionAmongLayersRead)
{
    // The non-object element is skipped and does not count as a position.
    const Project p = readRasters(R"({
        "terrain_rasters": [{"id": "r0"}, "x", {"id": "r1", "draw_order": 9}, {"id": "r2"}],
        "point_cloud_layers": [{}, null, {}, {}],
        "ortomosaicos_data": [{}, {}, {}]})");
    ASSERT_EQ(p.terrain_rasters.size(), 3);
    EXPECT_EQ(p.terrain_rasters.at(0).draw_order, 0);
    EXPECT_EQ(p.terrain_rasters.at(1).draw_order, 9);
    EXPECT_EQ(p.terrain_rasters.at(2).draw_order, 2);
    ASSERT_EQ(p.point_clouds.size(), 3);
    EXPECT_EQ(p.point_clouds.at(2).draw_order, 2);
    ASSERT_EQ(p.orthomosaics.size(), 3);
    EXPECT_EQ(p.orthomosaics.at(2).draw_order, 0); // the orthomosaic record has its own default
}

TEST(RasterSections, PointCloudReaderRules)
{
    struct Row {
        const char* name;
        const char* cloud;
        std::function<void(const PointCloudLayer&)> check;
    };
    const Row rows[] = {
        {"defaults", R"({})",
         [](const PointCloudLayer& l) {
             PointCloudLayer expected;
             EXPECT_EQ(l, expected);
         }},
        {"size_too_small", R"({"point_size": 0.1})",
         [](const PointCloudLayer& l) { EXPECT_EQ(l.point_size, 0.5); }},
        {"size_too_large", R"({"point_size": 20})",
         [](const PointCloudLayer& l) { EXPECT_EQ(l.point_size, 8.0); }},
        {"opacity_clamped", R"({"opacity": 1.5})",
         [](const PointCloudLayer& l) { EXPECT_EQ(l.opacity, 1.0); }},
        {"colour_not_a_colour", R"({"solid_color": "azulito"})",
         [](const PointCloudLayer& l) { EXPECT_EQ(l.solid_color, QColor(82, 196, 255)); }},
        {"colour_keyword", R"({"solid_color": "red"})",
         [](const PointCloudLayer& l) { EXPECT_EQ(l.solid_color, QColor(255, 0, 0)); }},
        {"colour_hex", R"({"solid_color": "#0a0B0c"})",
         [](const PointCloudLayer& l) { EXPECT_EQ(l.solid_color, QColor(10, 11, 12)); }},
        {"colour_wrong_type", R"({"solid_color": 255})",
         [](const PointCloudLayer& l) { EXPECT_EQ(l.solid_color, QColor(82, 196, 255)); }},
        // 2^53 + 1 = 9007199254740993 has no exact double: it must be parsed as text.
        {"count_beyond_double_precision", R"({"point_count": "9007199254740993"})",
         [](const PointCloudLayer& l) { EXPECT_EQ(l.point_count, Q_INT64_C(9007199254740993)); }},
        {"count_beyond_32_bits", R"({"point_count": "5000000000"})",
         [](const PointCloudLayer& l) { EXPECT_EQ(l.point_count, Q_INT64_C(5000000000)); }},
        {"count_fraction_truncated", R"({"point_count": 12.9})",
         [](const PointCloudLayer& l) { EXPECT_EQ(l.point_count, 12); }},
        {"count_text_not_a_number", R"({"point_count": "mil"})",
         [](const PointCloudLayer& l) { EXPECT_EQ(l.point_count, 0); }},
        {"count_out_of_range", R"({"point_count": 1e30})",
         [](const PointCloudLayer& l) { EXPECT_EQ(l.point_count, 0); }},
        {"mode_cota", R"({"color_mode": "COTA"})",
         [](const PointCloudLayer& l) { EXPECT_EQ(l.color_mode, PointCloudColorMode::Elevation); }},
        {"mode_solido", R"({"color_mode": " Solido"})",
         [](const PointCloudLayer& l) { EXPECT_EQ(l.color_mode, PointCloudColorMode::Solid); }},
        {"mode_color", R"({"color_mode": "color"})",
         [](const PointCloudLayer& l) { EXPECT_EQ(l.color_mode, PointCloudColorMode::Rgb); }},
        {"mode_unknown", R"({"color_mode": "intensidad"})",
         [](const PointCloudLayer& l) { EXPECT_EQ(l.color_mode, PointCloudColorMode::Elevation); }},
        {"id_untrimmed", R"({"id": " nube "})",
         [](const PointCloudLayer& l) { EXPECT_EQ(l.id, QStringLiteral(" nube ")); }},
        {"legacy_path", R"({"path": "nubes/a.las"})",
         [](const PointCloudLayer& l) {
             EXPECT_EQ(l.source_path, QStringLiteral("/proj/site/nubes/a.las"));
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QByteArray json = QByteArray(R"({"point_cloud_layers": [)") + row.cloud + "]}";
        const Project p = readRasters(json.constData());
        ASSERT_EQ(p.point_clouds.size(), 1);
        row.check(p.point_clouds.at(0));
    }

    // Ids of point clouds are not made unique.
    const Project twins = readRasters(R"({"point_cloud_layers": [{"id": "n"}, {"id": "n"}]})");
    ASSERT_EQ(twins.point_clouds.size(), 2);
    EXPECT_EQ(twins.point_clouds.at(1).id, QStringLiteral("n"));
}

TEST(RasterSections, PointCloudWriter)
{
    Project p;
    PointCloudLayer cloud;
    cloud.opacity = -1;
    cloud.point_size = 0.2;
    cloud.solid_color = QColor(0xAB, 0xCD, 0xEF, 0x40);
    cloud.color_mode = PointCloudColorMode::Rgb;
    cloud.point_count = 123456789;
    p.point_clouds = {cloud};
    PointCloudLayer other;
    other.point_size = kNaN;
    other.solid_color = QColor();
    other.color_mode = PointCloudColorMode(5);
    p.point_clouds.append(other);

    const QJsonObject doc = writeAll(p);
    const QJsonObject first = doc["point_cloud_layers"][0].toObject();
    EXPECT_EQ(first["opacity"], QJsonValue(0));
    EXPECT_EQ(first["point_size"], QJsonValue(0.5));
    EXPECT_EQ(first["solid_color"], QJsonValue("#abcdef")); // lower case, alpha dropped
    EXPECT_EQ(first["color_mode"], QJsonValue("rgb"));
    EXPECT_EQ(first["point_count"], QJsonValue(123456789.0));
    const QJsonObject second = doc["point_cloud_layers"][1].toObject();
    EXPECT_EQ(second["point_size"], QJsonValue(1.4));
    EXPECT_EQ(second["solid_color"], QJsonValue("#52c4ff"));
    EXPECT_EQ(second["color_mode"], QJsonValue("elevation"));
}

// ---------------------------------------------------------------- terrain sections

TEST(TerrainSections, TinSurfaceRules)
{
    Project vertsOnly;
    vertsOnly.terrain_tin_surface.vertices = {{1, 2, 3}};
    EXPECT_FALSE(writeAll(vertsOnly).contains("terrain_tin_surface"));
    Project trianglesOnly;
    trianglesOnly.terrain_tin_surface.triangles = {{0, 1, 2}};
    EXPECT_FALSE(writeAll(trianglesOnly).contains("terrain_tin_surface"));

    const Project p = readTerrain(R"({"terrain_tin_surface": {
        "is_visible": false,
        "vertices": [[10, 20], [10], [1, 2, 3], [4, "x", 6], 7],
        "triangles": [[0, 1, "2"], [0, 1], [2, 1, 0, 9], [0, 1.5, 2], "t"]}})");
    const TerrainTinSurface& tin = p.terrain_tin_surface;
    EXPECT_FALSE(tin.is_visible);
    // [10] is skipped, so [1, 2, 3] becomes vertex 1.
    EXPECT_EQ(tin.vertices, (QList<Vec3>{{10, 20, 0}, {1, 2, 3}, {4, 0, 6}}));
    EXPECT_EQ(tin.triangles, (QList<TerrainTinTriangle>{{0, 1, -1}, {2, 1, 0}, {0, -1, 2}}));

    const Project missing = readTerrain(R"({})");
    EXPECT_TRUE(missing.terrain_tin_surface.vertices.isEmpty());
    EXPECT_TRUE(missing.terrain_tin_surface.is_visible);
}

TEST(TerrainSections, ContourSetRules)
{
    const Project p = readTerrain(R"({"terrain_contours": {
        "major_visible": false,
        "lines": [
            {"elevation": 100, "major": true, "points": [[0, 0], [1], [2, "y"], [3, 3]],
             "label_indices": [0, 1.5, "2", 7], "label": "  "},
            "no es linea",
            {"points": [[5, 5]]}]}})");
    const TerrainContourSet& c = p.terrain_contours;
    EXPECT_TRUE(c.is_visible);
    EXPECT_FALSE(c.major_visible);
    EXPECT_TRUE(c.minor_visible);
    ASSERT_EQ(c.lines.size(), 2);
    EXPECT_EQ(c.lines.at(0).points, (QList<QPointF>{{0, 0}, {2, 0}, {3, 3}}));
    EXPECT_EQ(c.lines.at(0).label_indices, (QList<int>{0, 0, 0, 7})); // kept without range test
    EXPECT_EQ(c.lines.at(0).label, QStringLiteral("  "));
    EXPECT_EQ(c.lines.at(1).elevation, 0.0);
    EXPECT_FALSE(c.lines.at(1).major);
    // No summary: the counts come from the lines read (2 lines, 3 + 1 points).
    EXPECT_EQ(c.level_count, 0);
    EXPECT_EQ(c.contour_count, 2);
    EXPECT_EQ(c.point_count, 4);

    struct Row {
        const char* name;
        const char* summary;
        int level, contours, points;
    };
    const Row rows[] = {
        {"positive_counts_kept", R"({"level_count": 3, "contour_count": 40, "point_count": 900})",
         3, 40, 900},
        {"zero_counts_replaced", R"({"level_count": 0, "contour_count": 0, "point_count": 0})", 0,
         1, 2},
        {"negative_counts_replaced",
         R"({"level_count": -4, "contour_count": -1, "point_count": -9})", -4, 1, 2},
        {"summary_not_an_object", R"([1, 2, 3])", 0, 1, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QByteArray json = QByteArray(R"({"terrain_contours": {"summary": )") + row.summary +
                                R"(, "lines": [{"points": [[0, 0], [1, 1]]}]}})";
        const Project q = readTerrain(json.constData());
        EXPECT_EQ(q.terrain_contours.level_count, row.level);
        EXPECT_EQ(q.terrain_contours.contour_count, row.contours);
        EXPECT_EQ(q.terrain_contours.point_count, row.points);
    }
}

TEST(TerrainSections, ContourLineOptionalKeys)
{
    Project p;
    TerrainContourLine blankLabel;
    blankLabel.points = {{1, 2}};
    blankLabel.label = QStringLiteral("   ");
    TerrainContourLine labelled;
    labelled.label = QStringLiteral(" 3 250 m ");
    p.terrain_contours.lines = {blankLabel, labelled};
    const QJsonObject doc = writeAll(p);
    const QJsonObject first = doc["terrain_contours"]["lines"][0].toObject();
    EXPECT_EQ(first, parseObject(R"({"elevation": 0, "major": false, "points": [[1, 2]]})"));
    EXPECT_EQ(doc["terrain_contours"]["lines"][1]["label"], QJsonValue(" 3 250 m "));

    Project back;
    readTerrainSections(back, doc, DocumentContext{kProjectFile});
    ASSERT_EQ(back.terrain_contours.lines.size(), 2);
    EXPECT_TRUE(back.terrain_contours.lines.at(0).label.isEmpty());
    EXPECT_TRUE(back.terrain_contours.lines.at(0).label_indices.isEmpty());
    EXPECT_TRUE(back.terrain_contours.lines.at(0).manual_label_indices.isEmpty());
    EXPECT_EQ(back.terrain_contours.lines.at(1).label, QStringLiteral(" 3 250 m "));

    EXPECT_FALSE(writeAll(Project()).contains("terrain_contours"));
}

TEST(TerrainSections, WorkflowSettingsReaderRules)
{
    struct Row {
        const char* name;
        const char* settings;
        std::function<void(const TerrainWorkflowSettings&)> check;
    };
    const Row rows[] = {
        {"dsm_capitals_is_raster", R"({"contour_source_type": "DSM"})",
         [](const TerrainWorkflowSettings& w) {
             EXPECT_EQ(w.contour_source_type, TerrainContourSourceType::Raster);
         }},
        {"dem_is_raster", R"({"contour_source_type": "dem"})",
         [](const TerrainWorkflowSettings& w) {
             EXPECT_EQ(w.contour_source_type, TerrainContourSourceType::Raster);
         }},
        {"tin_trailing_blank", R"({"contour_source_type": "tin "})",
         [](const TerrainWorkflowSettings& w) {
             EXPECT_EQ(w.contour_source_type, TerrainContourSourceType::Tin);
         }},
        {"unknown_source", R"({"contour_source_type": "puntos"})",
         [](const TerrainWorkflowSettings& w) {
             EXPECT_EQ(w.contour_source_type, TerrainContourSourceType::Unknown);
         }},
        {"raster_id_trimmed", R"({"contour_source_raster_id": "  dem-1 "})",
         [](const TerrainWorkflowSettings& w) {
             EXPECT_EQ(w.contour_source_raster_id, QStringLiteral("dem-1"));
         }},
        {"lasso_four_points",
         R"({"contour_area_type": "lasso", "contour_area": [[0, 0], [4, 0], [4, 4], [0, 4]]})",
         [](const TerrainWorkflowSettings& w) {
             EXPECT_EQ(w.contour_area_type, TerrainContourAreaType::Freehand);
             EXPECT_EQ(w.contour_area.size(), 4);
         }},
        {"rectangular",
         R"({"contour_area_type": " Rectangular", "contour_area": [[0, 0], [4, 0], [4, 4], [0, 4]]})",
         [](const TerrainWorkflowSettings& w) {
             EXPECT_EQ(w.contour_area_type, TerrainContourAreaType::Rectangle);
         }},
        {"rectangle_two_points",
         R"({"contour_area_type": "rectangle", "contour_area": [[0, 0], [4, 4]]})",
         [](const TerrainWorkflowSettings& w) {
             EXPECT_EQ(w.contour_area_type, TerrainContourAreaType::None);
             EXPECT_TRUE(w.contour_area.isEmpty());
         }},
        {"short_area_points_skipped",
         R"({"contour_area_type": "polygon", "contour_area": [[0, 0], [4], [4, 4], [0, "a"]]})",
         [](const TerrainWorkflowSettings& w) {
             EXPECT_EQ(w.contour_area_type, TerrainContourAreaType::Freehand);
             EXPECT_EQ(w.contour_area, (QList<QPointF>{{0, 0}, {4, 4}, {0, 0}}));
         }},
        {"guide_all_same_point", R"({"contour_label_guide": [[0, 0], [0, 0], [0, 0]]})",
         [](const TerrainWorkflowSettings& w) { EXPECT_TRUE(w.contour_label_guide.isEmpty()); }},
        {"guide_text_coordinate", R"({"contour_label_guide": [[0, 0], [3, "4"]]})",
         [](const TerrainWorkflowSettings& w) { EXPECT_TRUE(w.contour_label_guide.isEmpty()); }},
        {"guide_repeats_dropped", R"({"contour_label_guide": [[0, 0], [0, 0], [3, 4]]})",
         [](const TerrainWorkflowSettings& w) {
             EXPECT_EQ(w.contour_label_guide, (QList<QPointF>{{0, 0}, {3, 4}}));
         }},
        {"guide_within_tolerance_dropped",
         R"({"contour_label_guide": [[0, 0], [1e-10, 0], [0, 2]]})",
         [](const TerrainWorkflowSettings& w) { EXPECT_EQ(w.contour_label_guide.size(), 2); }},
        {"params_over_current_values",
         R"({"contour_params": {"interval": 0.25, "filter_method": " media ",
                                           "min_points": 3.5, "max_labels_per_contour": 6}})",
         [](const TerrainWorkflowSettings& w) {
             EXPECT_EQ(w.contour_params.interval, 0.25);
             EXPECT_EQ(w.contour_params.filter_method, QStringLiteral(" media "));
             EXPECT_EQ(w.contour_params.min_points, 10); // not a whole number: kept
             EXPECT_EQ(w.contour_params.max_labels_per_contour, 6);
             EXPECT_EQ(w.contour_params.index_interval, 5.0);
         }},
        {"no_clamping",
         R"({"interpolation_power": -3, "interpolation_cell_size": -1, "tin_max_edge_length": 12.5})",
         [](const TerrainWorkflowSettings& w) {
             EXPECT_EQ(w.interpolation_power, -3);
             EXPECT_EQ(w.interpolation_cell_size, -1.0);
             EXPECT_EQ(w.tin_max_edge_length, 12.5);
             EXPECT_EQ(w.tin_raster_cell_size, 0.0);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QByteArray json =
            QByteArray(R"({"terrain_workflow_settings": )") + row.settings + "}";
        row.check(readTerrain(json.constData()).terrain_workflow_settings);
    }

    // Without the section the initial settings stay.
    EXPECT_EQ(readTerrain(R"({})").terrain_workflow_settings, TerrainWorkflowSettings());
}

TEST(TerrainSections, WorkflowSettingsWriterConditions)
{
    Project p;
    TerrainWorkflowSettings& w = p.terrain_workflow_settings;
    w.contour_source_type = TerrainContourSourceType::Tin;
    w.contour_source_raster_id = QStringLiteral("   ");
    w.contour_area_type = TerrainContourAreaType::None;
    w.contour_area = {{0, 0}, {1, 0}, {1, 1}};
    w.contour_label_guide = {{2, 2}, {2, 2}};
    const QJsonObject written = writeAll(p)["terrain_workflow_settings"].toObject();
    const QJsonObject expected = parseObject(R"({
        "contour_params": {"interval": 1, "index_interval": 5, "smooth_iterations": 1, "min_points": 10,
                           "min_length": 15, "filter_method": "gaussian", "filter_strength": 2,
                           "max_labels_per_contour": 2},
        "tin_raster_cell_size": 0, "interpolation_cell_size": 1, "interpolation_power": 2,
        "tin_max_edge_length": 0, "contour_source_type": "tin", "contour_area_type": "none"})");
    EXPECT_EQ(written, expected);

    w.contour_source_type = TerrainContourSourceType::Raster;
    w.contour_source_raster_id = QStringLiteral(" dem ");
    w.contour_area_type = TerrainContourAreaType::Rectangle;
    w.contour_label_guide = {{2, 2}, {2, 2}, {5, 6}};
    const QJsonObject second = writeAll(p)["terrain_workflow_settings"].toObject();
    EXPECT_EQ(second["contour_source_type"], QJsonValue("raster"));
    EXPECT_EQ(second["contour_source_raster_id"], QJsonValue("dem"));
    EXPECT_EQ(second["contour_area_type"], QJsonValue("rectangle"));
    EXPECT_EQ(second["contour_area"].toArray().size(), 3);
    EXPECT_EQ(second["contour_label_guide"].toArray().size(), 3);

    // Two points of an area are not a polygon: the type is written, the points not.
    w.contour_area = {{0, 0}, {1, 1}};
    EXPECT_FALSE(writeAll(p)["terrain_workflow_settings"].toObject().contains("contour_area"));
}

TEST(TerrainSections, ContourStyleRules)
{
    const Project p = readTerrain(R"({"terrain_contour_style": {
        "major_color": "#00FF00", "minor_color": "ningun color", "tin_color": 12,
        "label_mode": "sin_etiquetas", "show_labels": true,
        "label_placement_mode": "trace",
        "colormap_preset": " PLASMA", "colormap_enabled": true,
        "colormap_custom_stops": [{"t": 1.5, "color": "#ff0000"}, {"t": 0.2, "color": "verdoso"},
                                  {"color": "blue"}, {"t": -1, "color": "#8000ff00"}, 4]}})");
    const TerrainContourStyle& s = p.terrain_contour_style;
    EXPECT_EQ(s.major_color, QColor(0, 255, 0));
    EXPECT_EQ(s.minor_color, QColor(76, 175, 80)); // unparsable: current colour kept
    EXPECT_EQ(s.tin_color, QColor(80, 100, 120));  // not a text: current colour kept
    EXPECT_EQ(s.label_mode, TerrainContourLabelMode::None);
    EXPECT_FALSE(s.show_labels); // no labels forces them off
    EXPECT_EQ(s.label_placement_mode, TerrainContourLabelPlacementMode::Guide);
    EXPECT_EQ(s.colormap.preset, ColormapPreset::Plasma);
    EXPECT_TRUE(s.colormap.enabled);
    ASSERT_EQ(s.colormap.custom_stops.size(), 3);
    EXPECT_EQ(s.colormap.custom_stops.at(0), ElevationColorStop(1.0, QColor(255, 0, 0)));
    EXPECT_EQ(s.colormap.custom_stops.at(1), ElevationColorStop(0.0, QColor(0, 0, 255)));
    EXPECT_EQ(s.colormap.custom_stops.at(2).first, 0.0);
    EXPECT_EQ(s.colormap.custom_stops.at(2).second, QColor(0, 255, 0, 0x80));

    const QJsonObject written = writeAll(p)["terrain_contour_style"].toObject();
    EXPECT_EQ(written["label_mode"], QJsonValue("none"));
    EXPECT_EQ(written["label_placement_mode"], QJsonValue("guide"));
    EXPECT_EQ(written["major_color"], QJsonValue("#00ff00"));
    EXPECT_EQ(written["colormap_preset"], QJsonValue("Plasma"));
    EXPECT_EQ(written["colormap_custom_stops"],
              QJsonValue(QJsonArray{QJsonObject{{"t", 1}, {"color", "#ff0000"}},
                                    QJsonObject{{"t", 0}, {"color", "#0000ff"}},
                                    QJsonObject{{"t", 0}, {"color", "#8000ff00"}}}));

    // A style without "label_mode" reads major only, not the mode the project had.
    Project q;
    q.terrain_contour_style.label_mode = TerrainContourLabelMode::AllVisible;
    q.terrain_contour_style.colormap.preset = ColormapPreset::Viridis;
    readTerrainSections(q, parseObject(R"({"terrain_contour_style": {"colormap_preset": "nada"}})"),
                        DocumentContext{kProjectFile});
    EXPECT_EQ(q.terrain_contour_style.label_mode, TerrainContourLabelMode::MajorOnly);
    EXPECT_EQ(q.terrain_contour_style.colormap.preset, ColormapPreset::Viridis); // current kept

    const Project none = readTerrain(R"({"terrain_contour_style": "no"})");
    EXPECT_EQ(none.terrain_contour_style, TerrainContourStyle());
    const QJsonObject initial = writeAll(Project())["terrain_contour_style"].toObject();
    EXPECT_EQ(initial, parseObject(R"({
        "major_color": "#ffeb3b", "minor_color": "#4caf50", "tin_color": "#506478",
        "label_text_color": "#000000", "label_mask_color": "#ffffff",
        "major_width": 0.4, "minor_width": 0.15, "tin_width": 0.85, "label_font_size": 1,
        "label_mask_alpha": 0.88, "show_labels": true, "label_mode": "major_only",
        "label_placement_mode": "automatic", "colormap_enabled": false, "colormap_preset": "Terrain",
        "colormap_min_elev": 0, "colormap_max_elev": 0})"));
}

// ---------------------------------------------------------------- round trips

TEST(RasterAndTerrainRoundTrip, SectionsRoundTripEveryMember)
{
    const QString folder = QStringLiteral("/proj/site");
    const Project original = fullyPopulatedProject(folder);
    const QJsonObject first = writeAll(original, folder + QStringLiteral("/p.vrk"));

    Project loaded;
    readRasterSections(loaded, first, DocumentContext{folder + QStringLiteral("/p.vrk")});
    readTerrainSections(loaded, first, DocumentContext{folder + QStringLiteral("/p.vrk")});
    EXPECT_EQ(loaded.orthomosaics, original.orthomosaics);
    EXPECT_EQ(loaded.terrain_rasters, original.terrain_rasters);
    EXPECT_EQ(loaded.point_clouds, original.point_clouds);
    EXPECT_EQ(loaded.terrain_tin_surface, original.terrain_tin_surface);
    EXPECT_EQ(loaded.terrain_contours, original.terrain_contours);
    EXPECT_EQ(loaded.terrain_workflow_settings, original.terrain_workflow_settings);
    EXPECT_EQ(loaded.terrain_contour_style, original.terrain_contour_style);

    EXPECT_EQ(writeAll(loaded, folder + QStringLiteral("/p.vrk")), first);
}

TEST(RasterAndTerrainRoundTrip, ThroughTheDocumentFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("proyecto.vrk"));
    const Project original = fullyPopulatedProject(dir.path());
    ASSERT_TRUE(original.saveToJson(file));

    const QJsonObject doc = QJsonDocument::fromJson(readFile(file)).object();
    const QJsonObject summary = doc.value("resumen_proyecto").toObject();
    EXPECT_EQ(summary.value("total_ortomosaicos"), QJsonValue(1));
    EXPECT_EQ(summary.value("total_nubes_puntos"), QJsonValue(1));
    EXPECT_EQ(doc["ortomosaicos_data"][0]["source_path"], QJsonValue("imagenes/orto.tif"));

    Project loaded;
    ASSERT_TRUE(loaded.loadFromJson(file));
    EXPECT_EQ(loaded.orthomosaics, original.orthomosaics);
    EXPECT_EQ(loaded.terrain_rasters, original.terrain_rasters);
    EXPECT_EQ(loaded.point_clouds, original.point_clouds);
    EXPECT_EQ(loaded.terrain_tin_surface, original.terrain_tin_surface);
    EXPECT_EQ(loaded.terrain_contours, original.terrain_contours);
    EXPECT_EQ(loaded.terrain_workflow_settings, original.terrain_workflow_settings);
    // The layer section may carry the contour layers' colours into the style, so only
    // the members it does not touch are compared here.
    EXPECT_EQ(loaded.terrain_contour_style.tin_color, original.terrain_contour_style.tin_color);
    EXPECT_EQ(loaded.terrain_contour_style.colormap, original.terrain_contour_style.colormap);
    EXPECT_EQ(loaded.terrain_contour_style.label_mode, original.terrain_contour_style.label_mode);

    const QJsonObject again = loaded.serializeToJsonObject(file);
    for (const char* key :
         {"ortomosaicos_data", "terrain_rasters", "point_cloud_layers", "terrain_tin_surface",
          "terrain_contours", "terrain_workflow_settings"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(again.value(QLatin1String(key)), doc.value(QLatin1String(key)));
    }
}
