#pragma once

#include "gnss/session/GnssSession.h"
#include "lots/lotizacion/LotizacionSession.h"
#include "model/AnnotationProfiles.h"
#include "model/CadEntities.h"
#include "model/CoordSystemParams.h"
#include "model/Dimensions.h"
#include "model/GeodesyTypes.h"
#include "model/Layers.h"
#include "model/Layouts.h"
#include "model/Lot.h"
#include "model/LotLabelFonts.h"
#include "model/MapLayers.h"
#include "model/ModelRuntimeState.h"
#include "model/ProjectData.h"
#include "model/Rasters.h"
#include "model/SurveyEntities.h"
#include "model/Terrain.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

namespace Velmo
{

// The whole project in memory: entity lists held by value (implicitly shared Qt
// lists, so copies for undo and background saves are cheap until written to),
// the layer registry, the coordinate system and the document bookkeeping.
//
// All access happens on the GUI thread, except on private copies handed to a
// background save or load. Copying gives another project instance: a new epoch and
// zeroed revision counters.
//
// The document members (serialize*, save*, load*, lotToJson, lotFromJson,
// writeJsonBytesAtomic, constJsonLoadEnabled) are defined by the project document
// library (model/document); link velmo_document to use them.
class Project
{
public:
    enum OperationMode : int { Perimetric = 0, Lotizacion = 1, Subdivision = 2 };

    // One CAD entity of the base geometry; see model/CadEntities.h.
    using LineData = CadLineData;

    Project();
    Project(const Project&) = default;
    Project(Project&&) noexcept = default;
    Project& operator=(const Project&) = default;
    Project& operator=(Project&&) noexcept = default;

    // Resets every member to the state of a new project.
    void clear();

    // ---- runtime state and modification
    ModelRuntimeState runtime;
    // Sets the modified flag and advances every revision counter.
    void markModified();
    void publish(ModelChanges changes) { runtime.publish(changes); }

    // ---- entity lists
    QList<Lot> lots;
    QList<LineData> lines;
    QList<PolylineData> polylines;
    QList<TextData> texts;
    QList<DimensionData> dimensions;
    QList<DimensionStyleData> dimension_styles;
    QString default_dimension_style_id;
    QList<SurveyPoint> survey_points;
    SurveyCsvSchema survey_csv_schema;
    QMap<QString, SurveyCsvSchema> survey_csv_schemas_by_layer; // canonical layer -> schema

    // ---- layers
    QList<LayerDef> layers;
    QList<SemanticLayerState> semantic_layers;

    // ---- coordinate system
    CoordSystemParams coordSystem;
    double datum_delta_e = 0.0; // stored conversion shift, m
    double datum_delta_n = 0.0;

    // ---- calibration, basemap, viewer, map layers, project data, GNSS, lotizacion
    // The shift to the alternative datum (WGS 84 <-> PSAD 56) that applies to this
    // project: stored conversion, manual pivot or translation at the lot-vertex
    // centroid. Defined by the geodesy library (geodesy/DatumConversionEngine.h).
    DatumDelta resolveDatumDelta() const;
    // Alternate-datum pivot (absent when none) and the local site calibration; see
    // model/GeodesyTypes.h. A calibration counts as present when it has point pairs.
    std::optional<DatumPivot> datum_pivot;
    LocalSiteCalibration local_site_calibration;
    // Web basemap and user map services drawn under the drawing; see model/MapLayers.h.
    using BasemapSettings = ProjectBasemapSettings;
    using ExternalMapLayer = ProjectExternalMapLayer;
    BasemapSettings basemapSettings;
    QList<ExternalMapLayer> externalMapLayers; // position = draw order
    // Web-viewer publication.
    bool geovisor_mostrar_estados = false; // viewer links show the lots' commercial states
    QString proyecto_uuid;                 // key of the project's publication; empty = none
    QString token_publico;                 // public token; published while not empty
    bool exponer_todo = true;              // every visible lot is exposed
    QStringList lotes_excluidos;           // lot UUIDs not exposed when exponer_todo is false
    // The expediente (general fields, template, geodetic support points, attachments);
    // see model/ProjectData.h.
    ProjectDataStore project_data;
    // GNSS processing sessions (gnss/session/GnssSession.h) and the lotizacion design
    // (lots/lotizacion/LotizacionSession.h).
    QList<GnssSession> gnss_sessions;
    LotizacionSession lotizacion_session;

    // ---- survey, dimensions, road cross sections, support-point callouts
    QList<RoadCrossSectionRecord> road_cross_sections;
    QList<SupportPointCallout> support_point_callouts;

    // ---- rasters, point clouds, terrain
    // External files drawn under the drawing, in drawing-list order (position = draw
    // order). Paths are absolute after a load; see model/Rasters.h.
    QList<OrthomosaicLayer> orthomosaics;
    QList<TerrainRasterLayer> terrain_rasters;
    QList<PointCloudLayer> point_clouds;
    // The terrain model built inside the project; see model/Terrain.h.
    TerrainTinSurface terrain_tin_surface;
    TerrainContourSet terrain_contours;
    TerrainWorkflowSettings terrain_workflow_settings;
    TerrainContourStyle terrain_contour_style;

    // ---- layouts, fonts, annotation profiles, UI state
    // Paper sheets, in order; see model/Layouts.h.
    using LayoutEntry = ProjectLayoutEntry;
    QList<LayoutEntry> layouts;
    bool subdivision_auto_layouts = false;
    QStringList subdivision_auto_layouts_dismissed; // trimmed roles, without duplicates
    LotLabelFonts lot_label_fonts;
    // Named sets of annotation style defaults; each object has at least a unique "id"
    // and a "name". The active one is what the views paint with.
    QList<QJsonObject> annotation_profiles;
    QString active_annotation_profile_id;

    // Layout entries (model/ProjectLayouts.cpp). Each gives every entry a unique layout
    // id after changing the list; an index outside the list changes nothing.
    // Appends the entry; a design that names no existing annotation profile under
    // "annotation_profile_id" gets the active profile. Returns the new index.
    int addLayoutEntry(const LayoutEntry& entry);
    void setLayoutEntryName(int index, const QString& name);
    // Replaces the design; an "annotation_profile_id" naming no existing profile falls
    // back to the entry's previous profile when that exists, else to the active one.
    void setLayoutEntryData(int index, const QJsonObject& design);
    // The single-layout setters of older callers: the first entry's design and file
    // path, creating the entry "Layout 1" when there is none.
    void setLayoutDesignData(const QJsonObject& design);
    void setLayoutDesignPath(const QString& path);
    // Copies the coordinate system, the stored datum shift and the datum pivot into
    // "project_crs" of every design that has content (elements, additional pages or a
    // true "blank"); removes "project_crs" there when the project has no usable system.
    void syncLayoutProjectCrsSnapshots();

    // Annotation profiles (model/AnnotationProfiles.cpp).
    // The snapshots of every profile, in order.
    QJsonArray annotationProfiles() const;
    // The stored profile with exactly this id; the active profile's copy also gets
    // "lots": the current annotation style of every lot, keyed by the lot's trimmed
    // UUID (its stable reference when it has none). Empty when no profile has the id.
    QJsonObject annotationProfileSnapshot(const QString& id) const;
    bool hasAnnotationProfile(const QString& id) const; // exact, case-sensitive
    // The annotation style of one lot as JSON, under the keys of the lot record.
    QJsonObject annotationStyleJson(const Lot& lot) const;

    // ---- document bookkeeping
    QString loaded_saved_version;
    QString ruta_dxf_original;
    OperationMode operation_mode = Perimetric;
    QString file_path;
    bool modified = false;
    int activeLotIndex = -1;
    QJsonObject datos_lote_matriz;
    QJsonObject ui_state;

    // ---- versions
    static QString currentSavedVersion() { return QStringLiteral("1.10"); }
    // True when version text a is newer than b ("1.10" is newer than "1.9"). Only the
    // major and minor numbers count; false when either is blank or not a number.
    static bool savedVersionIsNewer(const QString& a, const QString& b);
    bool loadedFileIsNewerThanApp() const;
    void acknowledgeSavedAtCurrentVersion() { loaded_saved_version = currentSavedVersion(); }

    // ---- lots
    Lot* activeLot();
    const Lot* activeLot() const;
    int matrixLotIndex() const;
    // "H:handle", else "ID:id_lote", else "UUID:uuid", else "OBJ:index"; empty when
    // the index is out of range.
    QString stableLotRef(int index) const;
    // First lot matching any of its reference forms (ignoring case); -1 when none.
    int findLotIndexByStableRef(const QString& ref) const;
    // Re-derives the lots' subdivision roles after a load or a role change: matrix
    // lots and lots sent to the background lead the list (each group in its order).
    void normalizeSubdivisionRoles();
    void reorderLots(const QList<int>& order);

    // ---- layers
    LayerDef* layerByName(const QString& name);
    const LayerDef* layerByName(const QString& name) const;
    // The existing layer of that (canonical) name, or a new visible layer coloured
    // with `color` when valid, else the default colour for the name.
    LayerDef* addLayer(const QString& name, const QColor& color = QColor());
    // Registers every layer used by an entity and missing from the registry.
    void rebuildLayerRegistry();
    // Drops semantic layer states whose host layer or key is gone, and duplicates.
    void rebuildSemanticLayerRegistry();

    // ---- dimension styles
    void ensureDefaultDimensionStyles();

    // ---- survey CSV schemas
    void setSurveyCsvSchemaForLayer(const QString& layer, const SurveyCsvSchema& schema);
    void clearSurveyCsvSchemaForLayer(const QString& layer);
    SurveyCsvSchema surveyCsvSchemaForLayer(const QString& layer) const;

    // ---- the project document (defined in model/document)
    QJsonObject serializeToJsonObject(const QString& path) const;
    QByteArray serializeToJsonBytes(const QString& path) const;
    bool saveToJson(const QString& path) const;
    // True when a document (or its backup) was loaded; on false the project is unchanged.
    bool loadFromJson(const QString& path);
    QJsonObject lotToJson(const Lot& lot) const;
    Lot lotFromJson(const QJsonObject& record) const;
    // Replaces the file at `path` by `bytes` in one step, after checking that they
    // read back as a restorable document; keeps the previous document as path.bak.
    // When it fails, `error` (optional) receives a Spanish sentence and the files are
    // unchanged.
    static bool writeJsonBytesAtomic(const QString& path, const QByteArray& bytes,
                                     QString* error = nullptr);
    static bool constJsonLoadEnabled();
};

// Colour of a contour layer, else the fallback.
QColor defaultLayerRegistryColor(const QString& name, const QColor& fallback);
// Gives the contour layers their colour and width when they have none.
void seedContourLayerStyle(LayerDef& layer);

} // namespace Velmo
