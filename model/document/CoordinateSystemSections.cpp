// Document sections of the coordinate system, the local site calibration, the map
// settings, the web-viewer publication, the project data store, the GNSS sessions and
// the lotizacion design.

#include "model/JsonValues.h"
#include "model/Project.h"
#include "model/Uuid.h"
#include "model/document/DocumentSections.h"

#include <QJsonArray>

#include <cmath>

namespace Velmo
{

namespace
{

// Below this a stored shift component counts as no shift at all (m).
constexpr double kNoShift = 1e-9;

bool hasCoordinateSystem(const CoordSystemParams& cs)
{
    return cs.isLocal() || (cs.zone >= 1 && cs.zone <= 60);
}

QString coordinateModeText(const CoordSystemParams& cs)
{
    return cs.isLocal() ? QStringLiteral("local") : QStringLiteral("utm");
}

bool writesProjectedSystemId(const CoordSystemParams& cs)
{
    return !cs.isLocal() && !cs.projected_system_id.isEmpty();
}

// The first character of the trimmed text, upper-cased; 'S' for an empty text.
QChar hemisphereFromText(const QString& text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? QLatin1Char('S') : trimmed.at(0).toUpper();
}

// The first string among the keys, else the fallback.
QString firstString(const QJsonObject& o, std::initializer_list<QLatin1String> keys,
                    const QString& fallback)
{
    for (const QLatin1String& key : keys) {
        const QJsonValue v = o.value(key);
        if (v.isString())
            return v.toString();
    }
    return fallback;
}

// The reader columns share these steps, in this order: zone, hemisphere, datum label,
// datum, projected system id, coordinate mode (applied last, so that a local system
// always ends without a projected system id).
void readSystem(CoordSystemParams& cs, const QJsonObject& o, QLatin1String zoneKey,
                std::initializer_list<QLatin1String> hemisphereKeys,
                std::initializer_list<QLatin1String> labelKeys, const QString& labelFallback,
                std::initializer_list<QLatin1String> modeKeys)
{
    cs.zone = intOr(o, zoneKey, 18);
    cs.hemisphere = hemisphereFromText(firstString(o, hemisphereKeys, QStringLiteral("S")));
    cs.datum_label = firstString(o, labelKeys, labelFallback).trimmed();
    cs.datum = cs.datum_label.contains(QLatin1String("PSAD"), Qt::CaseInsensitive) ? Datum::PSAD56
                                                                                   : Datum::WGS84;
    cs.projected_system_id = stringOr(o, QLatin1String("projected_system_id"));
    cs.setLocal(firstString(o, modeKeys, QString()).trimmed().toLower() == QLatin1String("local"));
}

QJsonObject coordinateSystemParamsObject(const Project& project)
{
    const CoordSystemParams& cs = project.coordSystem;
    QJsonObject o;
    o.insert(QLatin1String("zone"), cs.zone);
    o.insert(QLatin1String("hemisphere"), QString(cs.hemisphere));
    o.insert(QLatin1String("datum"), cs.resolvedDatumLabel());
    o.insert(QLatin1String("datum_label"), cs.resolvedDatumLabel());
    o.insert(QLatin1String("coordinate_mode"), coordinateModeText(cs));
    if (writesProjectedSystemId(cs))
        o.insert(QLatin1String("projected_system_id"), cs.projected_system_id);
    if (std::fabs(project.datum_delta_e) > kNoShift ||
        std::fabs(project.datum_delta_n) > kNoShift) {
        o.insert(QLatin1String("datum_delta_e"), project.datum_delta_e);
        o.insert(QLatin1String("datum_delta_n"), project.datum_delta_n);
    }
    if (project.datum_pivot && project.datum_pivot->isValid())
        o.insert(QLatin1String("datum_pivot"), project.datum_pivot->toJson());
    return o;
}

QJsonObject projectCrsObject(const CoordSystemParams& cs)
{
    QJsonObject o;
    o.insert(QLatin1String("utm_zone"), cs.zone);
    o.insert(QLatin1String("hemisphere"), QString(cs.hemisphere));
    o.insert(QLatin1String("datum_id"), cs.normalizedDatumId());
    o.insert(QLatin1String("datum_label"), cs.resolvedDatumLabel());
    o.insert(QLatin1String("is_projected"), true);
    o.insert(QLatin1String("projection_family"), cs.projectionFamily());
    o.insert(QLatin1String("coordinate_mode"), coordinateModeText(cs));
    if (writesProjectedSystemId(cs))
        o.insert(QLatin1String("projected_system_id"), cs.projected_system_id);
    if (cs.measure_mode == MeasureMode::Geodesic)
        o.insert(QLatin1String("measurement"),
                 QJsonObject{{QLatin1String("mode"), QStringLiteral("geodesic")}});
    return o;
}

void readCoordinateSystem(Project& project, const QJsonObject& doc)
{
    CoordSystemParams cs = project.coordSystem;
    cs.measure_mode = MeasureMode::Planar;
    const QLatin1String crsKey("project_crs");
    const QLatin1String legacyKey("coordinate_system_params");
    if (doc.contains(crsKey)) {
        const QJsonObject o = doc.value(crsKey).toObject();
        const QString mode =
            stringOr(o.value(QLatin1String("measurement")).toObject(), QLatin1String("mode"));
        if (mode.trimmed().compare(QLatin1String("geodesic"), Qt::CaseInsensitive) == 0)
            cs.measure_mode = MeasureMode::Geodesic;
        readSystem(cs, o, QLatin1String("utm_zone"), {QLatin1String("hemisphere")},
                   {QLatin1String("datum_label"), QLatin1String("datum_id")},
                   QStringLiteral("WGS84"),
                   {QLatin1String("coordinate_mode"), QLatin1String("projection_family")});
    } else if (doc.contains(legacyKey)) {
        readSystem(cs, doc.value(legacyKey).toObject(), QLatin1String("zone"),
                   {QLatin1String("hemisphere"), QLatin1String("hemisferio")},
                   {QLatin1String("datum_label"), QLatin1String("datum")}, QStringLiteral("WGS 84"),
                   {QLatin1String("coordinate_mode"), QLatin1String("system_type")});
    }

    // A current document keeps the stored shift and the pivot beside the legacy keys.
    project.datum_pivot.reset();
    if (doc.contains(legacyKey)) {
        const QJsonObject o = doc.value(legacyKey).toObject();
        project.datum_delta_e = numberOr(o, QLatin1String("datum_delta_e"), project.datum_delta_e);
        project.datum_delta_n = numberOr(o, QLatin1String("datum_delta_n"), project.datum_delta_n);
        if (!cs.isLocal() && cs.projected_system_id.isEmpty())
            cs.projected_system_id = stringOr(o, QLatin1String("projected_system_id"));
        if (const QJsonValue pivot = o.value(QLatin1String("datum_pivot")); pivot.isObject()) {
            const DatumPivot read = DatumPivot::fromJson(pivot.toObject());
            if (read.isValid())
                project.datum_pivot = read;
        }
    }
    project.coordSystem = cs;
}

QJsonObject viewerObject(const Project& project)
{
    QJsonObject o;
    o.insert(QLatin1String("token_publico"), project.token_publico);
    o.insert(QLatin1String("exponer_todo"), project.exponer_todo);
    o.insert(QLatin1String("lotes_excluidos"), QJsonArray::fromStringList(project.lotes_excluidos));
    return o;
}

void readViewer(Project& project, const QJsonObject& doc)
{
    project.geovisor_mostrar_estados =
        boolOr(doc, QLatin1String("geovisor_mostrar_estados"), false);
    project.proyecto_uuid = stringOr(doc, QLatin1String("proyecto_uuid"));
    const QJsonObject viewer = doc.value(QLatin1String("velmovisor")).toObject();
    project.token_publico = stringOr(viewer, QLatin1String("token_publico"));
    project.exponer_todo = boolOr(viewer, QLatin1String("exponer_todo"), true);
    project.lotes_excluidos.clear();
    const QJsonArray excluded = viewer.value(QLatin1String("lotes_excluidos")).toArray();
    for (const QJsonValue& element : excluded) {
        const QString ref = element.isString() ? element.toString().trimmed() : QString();
        if (!ref.isEmpty())
            project.lotes_excluidos.append(ref);
    }
}

void readExternalMapLayers(Project& project, const QJsonObject& doc)
{
    const QLatin1String key("external_map_layers");
    if (!doc.contains(key))
        return;
    const QJsonArray array = doc.value(key).toArray();
    for (const QJsonValue& element : array) {
        if (!element.isObject())
            continue;
        Project::ExternalMapLayer layer = Project::ExternalMapLayer::fromJson(element.toObject());
        if (layer.id.trimmed().isEmpty())
            layer.id = newUuidText();
        if (layer.draw_order < 0)
            layer.draw_order = static_cast<int>(project.externalMapLayers.size());
        project.externalMapLayers.append(layer);
    }
}

} // namespace

void writeCoordinateSystemAndMapSections(const Project& project, QJsonObject& doc,
                                         const DocumentContext& /*context*/)
{
    if (hasCoordinateSystem(project.coordSystem)) {
        doc.insert(QLatin1String("coordinate_system_params"),
                   coordinateSystemParamsObject(project));
        doc.insert(QLatin1String("project_crs"), projectCrsObject(project.coordSystem));
    }
    if (!project.local_site_calibration.pairs.isEmpty())
        doc.insert(QLatin1String("local_site_calibration"),
                   project.local_site_calibration.toJson());
    doc.insert(QLatin1String("basemap_settings"), project.basemapSettings.toJson());
    if (project.geovisor_mostrar_estados)
        doc.insert(QLatin1String("geovisor_mostrar_estados"), true);
    if (!project.proyecto_uuid.isEmpty())
        doc.insert(QLatin1String("proyecto_uuid"), project.proyecto_uuid);
    if (!project.token_publico.isEmpty() || !project.exponer_todo ||
        !project.lotes_excluidos.isEmpty())
        doc.insert(QLatin1String("velmovisor"), viewerObject(project));
    if (!project.externalMapLayers.isEmpty()) {
        QJsonArray layers;
        for (const Project::ExternalMapLayer& layer : project.externalMapLayers)
            layers.append(layer.toJson());
        doc.insert(QLatin1String("external_map_layers"), layers);
    }
    if (!project.project_data.isEmpty())
        doc.insert(QLatin1String("project_data"), project.project_data.toJson());
    if (!project.gnss_sessions.isEmpty()) {
        QJsonArray sessions;
        for (const GnssSession& session : project.gnss_sessions)
            sessions.append(session.toJson());
        doc.insert(QLatin1String("gnss_sessions"), sessions);
    }
}

void readCoordinateSystemAndMapSections(Project& project, const QJsonObject& doc,
                                        const DocumentContext& /*context*/)
{
    readCoordinateSystem(project, doc);
    if (const QJsonValue calibration = doc.value(QLatin1String("local_site_calibration"));
        calibration.isObject())
        project.local_site_calibration = LocalSiteCalibration::fromJson(calibration.toObject());

    if (doc.contains(QLatin1String("basemap_settings")))
        project.basemapSettings = Project::BasemapSettings::fromJson(
            doc.value(QLatin1String("basemap_settings")).toObject());
    readViewer(project, doc);
    readExternalMapLayers(project, doc);
    if (doc.contains(QLatin1String("project_data")))
        project.project_data =
            ProjectDataStore::fromJson(doc.value(QLatin1String("project_data")).toObject());
    if (doc.contains(QLatin1String("gnss_sessions"))) {
        const QJsonArray sessions = doc.value(QLatin1String("gnss_sessions")).toArray();
        for (const QJsonValue& element : sessions)
            if (element.isObject())
                project.gnss_sessions.append(GnssSession::fromJson(element.toObject()));
    }
}

void writeLotizacionSection(const Project& project, QJsonObject& doc,
                            const DocumentContext& /*context*/)
{
    if (!project.lotizacion_session.isEmpty())
        doc.insert(QLatin1String("lotizacion_dinamica"), project.lotizacion_session.toJson());
}

void readLotizacionSection(Project& project, const QJsonObject& doc,
                           const DocumentContext& /*context*/)
{
    if (doc.contains(QLatin1String("lotizacion_dinamica")))
        project.lotizacion_session =
            LotizacionSession::fromJson(doc.value(QLatin1String("lotizacion_dinamica")).toObject());
}

} // namespace Velmo
