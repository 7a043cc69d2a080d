#pragma once

// The section code of the project document. Every section has a writer, which adds
// its keys to the document under their conditions, and a reader, which fills a
// freshly cleared project from the document and never fails: a missing key or a value
// of the wrong JSON type keeps the default. The frame (ProjectDocument.cpp) calls them
// in the document's order.

#include <QJsonObject>
#include <QString>

namespace Velmo
{

class Project;

// What every section may need to know about the file being written or read.
struct DocumentContext {
    QString path; // destination of a save or source of a load; may be empty
};

// ---- coordinate system, calibration, basemap, viewer, map layers, project data, GNSS
// "coordinate_system_params" and "project_crs" (both only for a set system: local, or
// UTM zone 1..60), "local_site_calibration" (with point pairs), "basemap_settings"
// (always), the viewer keys "geovisor_mostrar_estados", "proyecto_uuid" and
// "velmovisor" (each only when not at its default), "external_map_layers",
// "project_data" and "gnss_sessions" (each only when not empty).
void writeCoordinateSystemAndMapSections(const Project& project, QJsonObject& doc,
                                         const DocumentContext& context);
// The coordinate system from "project_crs", else from the legacy
// "coordinate_system_params"; the stored shift, the projected-system fallback and the
// datum pivot always from "coordinate_system_params"; then the other sections above.
void readCoordinateSystemAndMapSections(Project& project, const QJsonObject& doc,
                                        const DocumentContext& context);
// "lotizacion_dinamica", only when the session is not empty.
void writeLotizacionSection(const Project& project, QJsonObject& doc,
                            const DocumentContext& context);
void readLotizacionSection(Project& project, const QJsonObject& doc,
                           const DocumentContext& context);

// ---- CAD lines, polylines, texts
// "lineas_data" (always written), "polylines_data" (always written) and
// "textos_cad_data" (only with texts); records in model/document/CadRecords.h.
void writeCadLineSection(const Project& project, QJsonObject& doc, const DocumentContext& context);
void writePolylineSection(const Project& project, QJsonObject& doc, const DocumentContext& context);
void writeCadTextSection(const Project& project, QJsonObject& doc, const DocumentContext& context);
// The CAD line reader takes the form that Project::constJsonLoadEnabled() selects.
void readCadLineSection(Project& project, const QJsonObject& doc, const DocumentContext& context);
void readPolylineSection(Project& project, const QJsonObject& doc, const DocumentContext& context);
void readCadTextSection(Project& project, const QJsonObject& doc, const DocumentContext& context);

// ---- survey points, dimensions, road cross sections, support-point callouts
// "puntos_topograficos", "puntos_csv_schema", "puntos_csv_schemas_by_layer".
void writeSurveySections(const Project& project, QJsonObject& doc, const DocumentContext& context);
void readSurveySections(Project& project, const QJsonObject& doc, const DocumentContext& context);
// "cotas_styles", "cotas_default_style_id", "cotas_data"; the reader makes sure the
// default dimension styles exist before it reads the dimensions.
void writeDimensionSections(const Project& project, QJsonObject& doc,
                            const DocumentContext& context);
void readDimensionSections(Project& project, const QJsonObject& doc,
                           const DocumentContext& context);
// "secciones_viales_data" (read also from the older "road_cross_sections").
void writeRoadCrossSectionSection(const Project& project, QJsonObject& doc,
                                  const DocumentContext& context);
void readRoadCrossSectionSection(Project& project, const QJsonObject& doc,
                                 const DocumentContext& context);
// "support_point_callouts_data" (read also from the older "puntos_apoyo_data").
void writeSupportPointCalloutSection(const Project& project, QJsonObject& doc,
                                     const DocumentContext& context);
void readSupportPointCalloutSection(Project& project, const QJsonObject& doc,
                                    const DocumentContext& context);

// ---- rasters, point clouds and terrain
// "ortomosaicos_data" (legacy "orthomosaics_data"), "terrain_rasters" and
// "point_cloud_layers": each written only when its list is not empty; file paths are
// made relative to the folder of context.path where possible, and resolved against it
// on reading.
void writeRasterSections(const Project& project, QJsonObject& doc, const DocumentContext& context);
void readRasterSections(Project& project, const QJsonObject& doc, const DocumentContext& context);
// "terrain_tin_surface", "terrain_contours" (each only when there is geometry),
// "terrain_workflow_settings" and "terrain_contour_style" (always).
void writeTerrainSections(const Project& project, QJsonObject& doc, const DocumentContext& context);
void readTerrainSections(Project& project, const QJsonObject& doc, const DocumentContext& context);

// ---- lot registry data: matrix-lot data
// "datos_lote_matriz": written only when the project's matrix-lot data is not empty; when
// present in a document it replaces that data (a non-object reads as an empty object).
void writeLotRegistrySections(const Project& project, QJsonObject& doc,
                              const DocumentContext& context);
void readLotRegistrySections(Project& project, const QJsonObject& doc,
                             const DocumentContext& context);

// ---- layouts, fonts, annotation profiles, UI state, layers
// "layout_designs" (or the single-layout keys of older documents) with the lot
// references of the designs made canonical, and the subdivision auto-layout keys.
// The reader needs the lots already read.
void writeLayoutSections(const Project& project, QJsonObject& doc, const DocumentContext& context);
void readLayoutSections(Project& project, const QJsonObject& doc, const DocumentContext& context);
// "lot_label_fonts", the annotation profiles, "ui_state" with its top-level mirrors
// "csv_label_type" and "format_config", "capas" and "capas_semanticas".
void writeUiAndLayerSections(const Project& project, QJsonObject& doc,
                             const DocumentContext& context);
void readUiAndLayerSections(Project& project, const QJsonObject& doc,
                            const DocumentContext& context);

} // namespace Velmo
