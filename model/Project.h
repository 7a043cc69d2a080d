#pragma once

#include "model/CoordSystemParams.h"
#include "model/CadEntities.h"
#include "model/Dimensions.h"
#include "model/SurveyEntities.h"
#include "model/Layers.h"
#include "model/Lot.h"
#include "model/ModelRuntimeState.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

namespace Velmo {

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
class Project {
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
    // [members: coordinate-system/map/viewer]

    // ---- CAD entities (see the lists above)
    // [members: cad]

    // ---- survey, dimensions, road cross sections, support-point callouts
    // [members: survey/dimensions]

    // ---- rasters, point clouds, terrain
    // [members: rasters/terrain]

    // ---- layouts, fonts, annotation profiles, UI state
    // [members: layouts/ui/layers]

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
