#include "model/document/RestorableDocument.h"

#include "lots/LotAnnotationEditing.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>

#include <array>

namespace Velmo
{

namespace
{

// Sections stored as arrays, including the older names a reader still accepts.
constexpr std::array<QLatin1String, 17> kArrayPayloadKeys = {
    QLatin1String("poligonos_data"),
    QLatin1String("lineas_data"),
    QLatin1String("puntos_topograficos"),
    QLatin1String("polylines_data"),
    QLatin1String("textos_cad_data"),
    QLatin1String("cotas_data"),
    QLatin1String("secciones_viales_data"),
    QLatin1String("road_cross_sections"),
    QLatin1String("support_point_callouts_data"),
    QLatin1String("puntos_apoyo_data"),
    QLatin1String("ortomosaicos_data"),
    QLatin1String("orthomosaics_data"),
    QLatin1String("terrain_rasters"),
    QLatin1String("point_cloud_layers"),
    QLatin1String("layout_designs"),
    QLatin1String("capas"),
    QLatin1String("capas_semanticas"),
};

// Sections stored as objects.
constexpr std::array<QLatin1String, 10> kObjectPayloadKeys = {
    QLatin1String("project_data"),        QLatin1String("coordinate_system_params"),
    QLatin1String("project_crs"),         QLatin1String("basemap_settings"),
    QLatin1String("lotizacion_dinamica"), QLatin1String("terrain_tin_surface"),
    QLatin1String("terrain_contours"),    QLatin1String("datos_lote_matriz"),
    QLatin1String("layout_design_data"),  QLatin1String("ui_state"),
};

bool looksLikeProjectJsonObject(const QJsonObject& object)
{
    for (QLatin1String key : kArrayPayloadKeys)
        if (object.value(key).isArray())
            return true;
    for (QLatin1String key : kObjectPayloadKeys)
        if (object.value(key).isObject())
            return true;
    // A document with no section at all still carries its header.
    return object.value(QLatin1String("version_guardado")).isString() &&
           object.value(QLatin1String("modo_operacion")).isString();
}

} // namespace

QJsonObject readRestorableProject(const QByteArray& bytes)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return {};
    QJsonObject object = document.object();
    return isRestorableProjectObject(object) ? object : QJsonObject();
}

bool isRestorableProjectObject(const QJsonObject& object)
{
    if (!hasRestorableProjectFrame(object))
        return false;
    // A lot whose label edits cannot be read back would lose them on the next load, so
    // the whole document is refused (the loader then falls back to the backup).
    const QJsonArray lots = object.value(QLatin1String("poligonos_data")).toArray();
    for (const QJsonValue& lot : lots)
        if (!isRestorableLotRecord(lot))
            return false;
    return true;
}

bool hasRestorableProjectFrame(const QJsonObject& object)
{
    return !object.isEmpty() && looksLikeProjectJsonObject(object);
}

bool isRestorableLotRecord(const QJsonValue& record)
{
    return LotAnnotationEditing::validateLotJson(record.toObject());
}

QJsonObject readRestorableProjectFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return {};
    return readRestorableProject(bytes);
}

} // namespace Velmo
