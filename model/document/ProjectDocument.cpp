// The frame of the project document (.vrk): header, section order, version rule and
// the load flow with backup fallback and quarantine of a damaged file.

#include "model/Project.h"
#include "model/document/DocumentSections.h"
#include "model/document/JsonValues.h"
#include "model/document/RestorableDocument.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtDebug>

namespace Velmo {

namespace {

QString operationModeText(Project::OperationMode mode)
{
    switch (mode) {
    case Project::Lotizacion: return QStringLiteral("Lotización");
    case Project::Subdivision: return QStringLiteral("Subdivisión");
    default: return QStringLiteral("Perimétrico");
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
    // [summary: survey/dimensions]
    s.insert(QLatin1String("total_secciones_viales"), 0);
    // [summary: coordinate-system/map/viewer]
    s.insert(QLatin1String("total_puntos_geodesicos"), 0);
    s.insert(QLatin1String("total_sesiones_gnss"), 0);
    s.insert(QLatin1String("total_capas_externas"), 0);
    // [summary: rasters/terrain]
    s.insert(QLatin1String("total_ortomosaicos"), 0);
    s.insert(QLatin1String("total_nubes_puntos"), 0);
    s.insert(QLatin1String("modo_operacion"), operationModeText(project.operation_mode));
    s.insert(QLatin1String("tiene_sistema_coordenadas"), hasCoordinateSystem(project));
    // [summary-calibration: coordinate-system/map/viewer]
    s.insert(QLatin1String("tiene_calibracion_local"), false);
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
            qWarning().noquote() << "Se abrió el respaldo; se conserva el archivo principal deteriorado";
            return;
        }
    }
    if (!QFile::copy(backup, path))
        qWarning().noquote() << "No se pudo restituir el archivo principal; se conserva el respaldo";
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
    if (path.endsWith(QLatin1String(".autosave"), Qt::CaseInsensitive) && loadedFileIsNewerThanApp())
        doc.insert(QLatin1String("version_origen_guardado"), loaded_saved_version);
    doc.insert(QLatin1String("ruta_dxf_original"), ruta_dxf_original);
    doc.insert(QLatin1String("fecha_modificacion_proyecto"),
               QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")));
    doc.insert(QLatin1String("modo_operacion"), operationModeText(operation_mode));
    doc.insert(QLatin1String("resumen_proyecto"), projectSummary(*this));

    const DocumentContext context{path};
    // [write 7-16: coordinate-system/map/viewer]

    QJsonArray lotRecords;
    for (const Lot& lot : lots)
        lotRecords.append(lotToJson(lot));
    doc.insert(QLatin1String("poligonos_data"), lotRecords);

    // [write 18: cad]
    // [write 19-21: survey/dimensions]
    // [write 22: cad]
    // [write 23: coordinate-system/map/viewer]
    // [write 24: cad]
    // [write 25-29: survey/dimensions]
    // [write 30-36: rasters/terrain]
    // [write 37: lot-registry]
    // [write 38-51: layouts/ui/layers]
    return doc;
}

QByteArray Project::serializeToJsonBytes(const QString& path) const
{
    return QJsonDocument(serializeToJsonObject(path)).toJson(QJsonDocument::Indented);
}

bool Project::saveToJson(const QString& path) const
{
    return writeJsonBytesAtomic(path, serializeToJsonBytes(path));
}

bool Project::loadFromJson(const QString& path)
{
    QJsonObject doc = readRestorableProjectFile(path);
    if (doc.isEmpty()) {
        doc = readRestorableProjectFile(path + QStringLiteral(".bak"));
        if (doc.isEmpty())
            return false;
        quarantineAndRestore(path);
    }

    clear();

    // Version rule: an autosave records the newer version it came from.
    loaded_saved_version = stringOr(doc, QLatin1String("version_guardado"));
    const QString origin = stringOr(doc, QLatin1String("version_origen_guardado"));
    if (!origin.trimmed().isEmpty() &&
        (loaded_saved_version.trimmed().isEmpty() || savedVersionIsNewer(origin, loaded_saved_version)))
        loaded_saved_version = origin;

    ruta_dxf_original = stringOr(doc, QLatin1String("ruta_dxf_original"));
    operation_mode = operationModeFromText(
        stringOr(doc, QLatin1String("modo_operacion"), QStringLiteral("Perimétrico")));

    const DocumentContext context{path};
    // [read 7-8: coordinate-system/map/viewer]

    if (const QJsonValue records = doc.value(QLatin1String("poligonos_data")); records.isArray()) {
        const QJsonArray array = records.toArray();
        lots.reserve(array.size());
        for (const QJsonValue& record : array)
            lots.append(lotFromJson(record.toObject()));
    }

    // [read 10: cad]
    // [read 11: survey/dimensions]
    // [read 12: cad]
    // [read 13: coordinate-system/map/viewer]
    // [read 14: cad]
    // [read 15-17: survey/dimensions]
    // [read 18-19: rasters/terrain]
    // [read 20: lot-registry]
    // [read 21-24: layouts/ui/layers]

    rebuildLayerRegistry();
    rebuildSemanticLayerRegistry();
    normalizeSubdivisionRoles();

    file_path = path;
    modified = false;
    return true;
}

} // namespace Velmo
