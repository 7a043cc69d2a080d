// The frame of the project document (.vrk): header, section order, version rule and
// the load flow with backup fallback and quarantine of a damaged file.

#include "model/JsonValues.h"
#include "model/Project.h"
#include "model/document/AtomicWrite.h"
#include "model/document/DocumentBytes.h"
#include "model/document/DocumentSections.h"
#include "model/document/ParallelWork.h"
#include "model/document/RestorableDocument.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QtDebug>

#include <atomic>
#include <optional>

namespace Velmo
{

namespace
{

QString operationModeText(Project::OperationMode mode)
{
    switch (mode) {
    case Project::Lotizacion:
        return QStringLiteral("Lotización");
    case Project::Subdivision:
        return QStringLiteral("Subdivisión");
    default:
        return QStringLiteral("Perimétrico");
    }
}

Project::OperationMode operationModeFromText(const QString& text)
{
    // Exact comparison: older documents wrote other spellings that meant perimetric.
    if (text == QStringLiteral("Lotización"))
        return Project::Lotizacion;
    if (text == QStringLiteral("Subdivisión"))
        return Project::Subdivision;
    return Project::Perimetric;
}

bool hasCoordinateSystem(const Project& project)
{
    return project.coordSystem.isLocal() ||
           (project.coordSystem.zone >= 1 && project.coordSystem.zone <= 60);
}

QJsonObject projectSummary(const Project& project)
{
    QJsonObject s;
    s.insert(QLatin1String("total_poligonos"), project.lots.size());
    s.insert(QLatin1String("total_lineas"), project.lines.size());
    s.insert(QLatin1String("total_puntos_topo"), project.survey_points.size());
    s.insert(QLatin1String("total_polylines"), project.polylines.size());
    s.insert(QLatin1String("total_textos_cad"), project.texts.size());
    s.insert(QLatin1String("total_secciones_viales"), project.road_cross_sections.size());
    s.insert(QLatin1String("total_puntos_geodesicos"),
             project.project_data.geodetic_support_points.size());
    s.insert(QLatin1String("total_sesiones_gnss"), project.gnss_sessions.size());
    s.insert(QLatin1String("total_capas_externas"), project.externalMapLayers.size());
    s.insert(QLatin1String("total_ortomosaicos"), project.orthomosaics.size());
    s.insert(QLatin1String("total_nubes_puntos"), project.point_clouds.size());
    s.insert(QLatin1String("modo_operacion"), operationModeText(project.operation_mode));
    s.insert(QLatin1String("tiene_sistema_coordenadas"), hasCoordinateSystem(project));
    s.insert(QLatin1String("tiene_calibracion_local"),
             !project.local_site_calibration.pairs.isEmpty());
    return s;
}

// Moves a damaged main file aside and puts the backup in its place. Failures are
// only logged: the load goes on from the backup's content either way.
void quarantineAndRestore(const QString& path)
{
    const QString backup = path + QStringLiteral(".bak");
    const QString quarantine =
        path + QStringLiteral(".corrupt-") +
        QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    if (QFileInfo::exists(path) || QFileInfo(path).isSymLink()) {
        if (!QFile::rename(path, quarantine)) {
            qWarning().noquote()
                << "Se abrió el respaldo; se conserva el archivo principal deteriorado";
            return;
        }
    }
    if (!QFile::copy(backup, path))
        qWarning().noquote()
            << "No se pudo restituir el archivo principal; se conserva el respaldo";
}

// A restorable document ready to be loaded, with its lots already read.
struct LoadableDocument {
    QJsonObject doc;
    QList<Lot> lots;
};

// The document in the file at `path` when readRestorableProjectFile would accept it,
// with the lots of its "poligonos_data" read. The integrity check of each lot record
// and the reading of that record are one pass over the lots (spread over the cores):
// a document is parsed once and its lots are visited once. Nothing of `project` is
// changed or read but its lot reader.
std::optional<LoadableDocument> readLoadableDocument(const Project& project, const QString& path)
{
    LoadableDocument loadable;
    {
        QString readError;
        const QByteArray bytes = readWholeFile(path, &readError);
        if (!readError.isEmpty())
            return std::nullopt;
        QJsonParseError parseError;
        const QJsonDocument parsed = QJsonDocument::fromJson(bytes, &parseError);
        if (parseError.error != QJsonParseError::NoError || !parsed.isObject())
            return std::nullopt;
        loadable.doc = parsed.object();
    } // the file's bytes are not needed any more
    if (!hasRestorableProjectFrame(loadable.doc))
        return std::nullopt;
    // Not an array: no lots to check or read.
    const QJsonArray records = loadable.doc.value(QLatin1String("poligonos_data")).toArray();
    std::atomic<bool> refused{false};
    loadable.lots = ParallelWork::mapElements<Lot>(records.size(), [&](qsizetype i) {
        const QJsonValue record = records.at(i);
        if (refused.load(std::memory_order_relaxed) || !isRestorableLotRecord(record)) {
            refused.store(true, std::memory_order_relaxed);
            return Lot();
        }
        return project.lotFromJson(record.toObject());
    });
    if (refused.load())
        return std::nullopt;
    return loadable;
}

} // namespace

bool Project::constJsonLoadEnabled()
{
    static const bool enabled = qgetenv("VELMAROSCAN_DISABLE_CONST_JSON_LOAD").isNull();
    return enabled;
}

QJsonObject Project::serializeToJsonObject(const QString& path) const
{
    QJsonObject doc;
    doc.insert(QLatin1String("version_guardado"), currentSavedVersion());
    // An autosave of a document written by a newer program keeps that version on
    // record, so that reopening the autosave still warns about it.
    if (path.endsWith(QLatin1String(".autosave"), Qt::CaseInsensitive) &&
        loadedFileIsNewerThanApp())
        doc.insert(QLatin1String("version_origen_guardado"), loaded_saved_version);
    doc.insert(QLatin1String("ruta_dxf_original"), ruta_dxf_original);
    doc.insert(QLatin1String("fecha_modificacion_proyecto"),
               QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")));
    doc.insert(QLatin1String("modo_operacion"), operationModeText(operation_mode));
    doc.insert(QLatin1String("resumen_proyecto"), projectSummary(*this));

    const DocumentContext context{path};
    writeCoordinateSystemAndMapSections(*this, doc, context);

    // Each lot record is composed on its own (a stale lot refreshes its own metrics).
    const QList<QJsonObject> records = ParallelWork::mapElements<QJsonObject>(
        lots.size(), [this](qsizetype i) { return lotToJson(lots.at(i)); });
    QJsonArray lotRecords;
    for (const QJsonObject& record : records)
        lotRecords.append(record);
    doc.insert(QLatin1String("poligonos_data"), lotRecords);

    writeCadLineSection(*this, doc, context);
    writeSurveySections(*this, doc, context);
    writePolylineSection(*this, doc, context);
    writeLotizacionSection(*this, doc, context);
    writeCadTextSection(*this, doc, context);
    writeDimensionSections(*this, doc, context);
    writeRoadCrossSectionSection(*this, doc, context);
    writeSupportPointCalloutSection(*this, doc, context);
    writeRasterSections(*this, doc, context);
    writeTerrainSections(*this, doc, context);
    writeLotRegistrySections(*this, doc, context);
    writeLayoutSections(*this, doc, context);
    writeUiAndLayerSections(*this, doc, context);
    return doc;
}

QByteArray Project::serializeToJsonBytes(const QString& path) const
{
    return indentedDocumentBytes(serializeToJsonObject(path));
}

bool Project::saveToJson(const QString& path) const
{
    if (path.trimmed().isEmpty())
        return writeJsonBytesAtomic(path, QByteArray());
    // The document being replaced is read and checked while this one is composed, and
    // the composed object is checked directly: its bytes parse back to it.
    std::future<PreviousDocument> previous = readPreviousDocumentAsync(path);
    const QJsonObject doc = serializeToJsonObject(path);
    std::promise<bool> restorable;
    restorable.set_value(isRestorableProjectObject(doc));
    const QByteArray bytes = indentedDocumentBytes(doc);
    return writeDocumentBytesAtomic(path, bytes, restorable.get_future(), std::move(previous),
                                    nullptr);
}

bool Project::loadFromJson(const QString& path)
{
    // Opening a document also clears what interrupted saves of it left behind.
    removeStaleSaveTemporaries(path);

    std::optional<LoadableDocument> loadable = readLoadableDocument(*this, path);
    if (!loadable) {
        loadable = readLoadableDocument(*this, path + QStringLiteral(".bak"));
        if (!loadable)
            return false;
        quarantineAndRestore(path);
    }
    const QJsonObject doc = std::move(loadable->doc);

    clear();

    // Version rule: an autosave records the newer version it came from.
    loaded_saved_version = stringOr(doc, QLatin1String("version_guardado"));
    const QString origin = stringOr(doc, QLatin1String("version_origen_guardado"));
    if (!origin.trimmed().isEmpty() && (loaded_saved_version.trimmed().isEmpty() ||
                                        savedVersionIsNewer(origin, loaded_saved_version)))
        loaded_saved_version = origin;

    ruta_dxf_original = stringOr(doc, QLatin1String("ruta_dxf_original"));
    operation_mode = operationModeFromText(
        stringOr(doc, QLatin1String("modo_operacion"), QStringLiteral("Perimétrico")));

    const DocumentContext context{path};
    readCoordinateSystemAndMapSections(*this, doc, context);

    // "poligonos_data", read with the integrity check.
    lots = std::move(loadable->lots);

    readCadLineSection(*this, doc, context);
    readSurveySections(*this, doc, context);
    readPolylineSection(*this, doc, context);
    readLotizacionSection(*this, doc, context);
    readCadTextSection(*this, doc, context);
    readDimensionSections(*this, doc, context);
    readRoadCrossSectionSection(*this, doc, context);
    readSupportPointCalloutSection(*this, doc, context);
    readRasterSections(*this, doc, context);
    readTerrainSections(*this, doc, context);
    readLotRegistrySections(*this, doc, context);
    readLayoutSections(*this, doc, context);
    readUiAndLayerSections(*this, doc, context);

    rebuildLayerRegistry();
    rebuildSemanticLayerRegistry();
    normalizeSubdivisionRoles();

    file_path = path;
    modified = false;
    return true;
}

} // namespace Velmo
