// Reading and writing the two configuration files, and the map key's secret storage.

#include "app/services/AppConfig.h"

#include "app/services/ConfigJsonReads.h"
#include "model/LotLabelFontPresets.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSaveFile>

#include <algorithm>
#include <optional>

namespace Velmo
{

using namespace ConfigJson;

namespace
{

// A name beside `path` that no file holds yet: "<path>.unreadable-<UTC time>[-n]".
QString setAsideName(const QString& path)
{
    const QString base =
        path + QStringLiteral(".unreadable-") +
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString candidate = base;
    for (int n = 2; QFileInfo::exists(candidate); ++n)
        candidate = base + QLatin1Char('-') + QString::number(n);
    return candidate;
}

// Keeps the bytes of a settings file that does not parse: read as empty, it would be
// overwritten by the next save, losing the user's countries, map services and data.
void setUnreadableFileAside(const QString& path)
{
    const QString aside = setAsideName(path);
    if (QFile::rename(path, aside)) {
        qWarning().noquote() << "[AppConfig] El archivo de configuración no es JSON válido;"
                             << "se conserva como" << aside;
        return;
    }
    if (QFile::copy(path, aside)) {
        qWarning().noquote() << "[AppConfig] El archivo de configuración no es JSON válido;"
                             << "se conserva una copia como" << aside;
        return;
    }
    qWarning().noquote() << "[AppConfig] El archivo de configuración no es JSON válido y no"
                         << "se pudo apartar:" << path;
}

// The top-level object of a settings file. std::nullopt when the file cannot be opened
// (the store then stays unchanged); an empty object when it does not parse or is not
// an object, after setting the unreadable file aside.
std::optional<QJsonObject> readSettingsFile(const QString& path)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    file.close();
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error == QJsonParseError::NoError && document.isObject())
        return document.object();
    // An empty (or blank) file holds nothing worth keeping.
    if (!bytes.trimmed().isEmpty())
        setUnreadableFileAside(path);
    return QJsonObject();
}

// Writes the whole file atomically: a save that fails part-way leaves the previous
// file as it was. Failures are logged; callers are not told.
void writeSettingsFile(const QString& path, const QJsonObject& object)
{
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath())) {
        qWarning().noquote() << "[AppConfig] No se pudo crear la carpeta de configuración"
                             << info.absolutePath();
        return;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        qWarning().noquote() << "[AppConfig] No se pudo guardar la configuración en" << path
                             << "(" + file.errorString() + ")";
        return;
    }
    const QByteArray bytes = QJsonDocument(object).toJson(QJsonDocument::Indented);
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        qWarning().noquote() << "[AppConfig] No se pudo guardar la configuración en" << path
                             << "(" + file.errorString() + ")";
        file.cancelWriting();
    }
}

SnapPreferences readSnap(const QJsonObject& o, const SnapPreferences& current)
{
    SnapPreferences s = current;
    s.show_grid = readBool(o, QStringLiteral("show_grid"), current.show_grid);
    s.snap_grid = readBool(o, QStringLiteral("snap_grid"), current.snap_grid);
    s.enabled = readBool(o, QStringLiteral("enabled"), current.enabled);
    s.vertices = readBool(o, QStringLiteral("vertices"), current.vertices);
    s.segments = readBool(o, QStringLiteral("segments"), current.segments);
    s.midpoints = readBool(o, QStringLiteral("midpoints"), current.midpoints);
    s.intersections = readBool(o, QStringLiteral("intersections"), current.intersections);
    s.perpendicular = readBool(o, QStringLiteral("perpendicular"), current.perpendicular);
    s.extension = readBool(o, QStringLiteral("extension"), current.extension);
    return s;
}

QJsonObject snapToJson(const SnapPreferences& s)
{
    QJsonObject o;
    o.insert(QStringLiteral("show_grid"), s.show_grid);
    o.insert(QStringLiteral("snap_grid"), s.snap_grid);
    o.insert(QStringLiteral("enabled"), s.enabled);
    o.insert(QStringLiteral("vertices"), s.vertices);
    o.insert(QStringLiteral("segments"), s.segments);
    o.insert(QStringLiteral("midpoints"), s.midpoints);
    o.insert(QStringLiteral("intersections"), s.intersections);
    o.insert(QStringLiteral("perpendicular"), s.perpendicular);
    o.insert(QStringLiteral("extension"), s.extension);
    return o;
}

void readCoordSystem(const QJsonObject& o, CoordSystemParams& cs)
{
    cs.zone = readInt(o, QStringLiteral("zone"), 18);
    const QString hemisphere = readString(o, QStringLiteral("hemisphere"), QString());
    cs.hemisphere = hemisphere.isEmpty() ? QLatin1Char('S') : hemisphere.at(0);
    const QString label =
        readString(o, QStringLiteral("datum_label"),
                   readString(o, QStringLiteral("datum"), QStringLiteral("WGS 84")))
            .trimmed();
    cs.datum =
        label.contains(QLatin1String("PSAD"), Qt::CaseInsensitive) ? Datum::PSAD56 : Datum::WGS84;
    cs.datum_label = label;
    cs.projected_system_id = readString(o, QStringLiteral("projected_system_id"), QString());
    const QString mode = readString(o, QStringLiteral("coordinate_mode"),
                                    readString(o, QStringLiteral("system_type"), QString()))
                             .trimmed()
                             .toLower();
    if (mode == QLatin1String("local")) {
        cs.coordinate_mode = QStringLiteral("local");
        cs.projected_system_id.clear();
    } else {
        cs.coordinate_mode = QStringLiteral("utm");
    }
}

QJsonObject coordSystemToJson(const CoordSystemParams& cs)
{
    QJsonObject o;
    const QString datum = cs.resolvedDatumLabel();
    const bool local = cs.isLocal();
    o.insert(QStringLiteral("zone"), cs.zone);
    o.insert(QStringLiteral("hemisphere"), QString(cs.hemisphere));
    o.insert(QStringLiteral("datum"), datum);
    o.insert(QStringLiteral("datum_label"), datum);
    o.insert(QStringLiteral("coordinate_mode"),
             local ? QStringLiteral("local") : QStringLiteral("utm"));
    if (!local && !cs.projected_system_id.isEmpty())
        o.insert(QStringLiteral("projected_system_id"), cs.projected_system_id);
    return o;
}

QString nonEmptyOr(const QString& value, const QString& fallback)
{
    return value.isEmpty() ? fallback : value;
}

CustomMapProviderConfig providerFromJson(const QJsonObject& o)
{
    CustomMapProviderConfig p;
    p.key = readString(o, QStringLiteral("key"), QString()).trimmed();
    p.name = readString(o, QStringLiteral("name"), QString()).trimmed();
    p.serviceType = normalizedCustomMapServiceType(
        readString(o, QStringLiteral("service_type"), QStringLiteral("wms")));
    p.url = readString(o, QStringLiteral("url"), QString()).trimmed();
    p.layers = readString(o, QStringLiteral("layers"), QString()).trimmed();
    p.attribution = readString(o, QStringLiteral("attribution"), QString()).trimmed();
    p.wmsCrs =
        nonEmptyOr(readString(o, QStringLiteral("wms_crs"), QStringLiteral("CRS:84")).trimmed(),
                   QStringLiteral("CRS:84"));
    p.wmsVersion =
        nonEmptyOr(readString(o, QStringLiteral("wms_version"), QStringLiteral("1.3.0")).trimmed(),
                   QStringLiteral("1.3.0"));
    p.maxZoom = std::clamp(readInt(o, QStringLiteral("max_zoom"), 20), 1, 22);
    p.transparent = readBool(o, QStringLiteral("transparent"), true);
    return p;
}

QJsonObject providerToJson(const CustomMapProviderConfig& p)
{
    QJsonObject o;
    o.insert(QStringLiteral("key"), p.key.trimmed());
    o.insert(QStringLiteral("name"), p.name.trimmed());
    o.insert(QStringLiteral("service_type"), normalizedCustomMapServiceType(p.serviceType));
    o.insert(QStringLiteral("url"), p.url.trimmed());
    o.insert(QStringLiteral("layers"), p.layers.trimmed());
    o.insert(QStringLiteral("attribution"), p.attribution.trimmed());
    o.insert(QStringLiteral("wms_crs"), nonEmptyOr(p.wmsCrs.trimmed(), QStringLiteral("CRS:84")));
    o.insert(QStringLiteral("wms_version"),
             nonEmptyOr(p.wmsVersion.trimmed(), QStringLiteral("1.3.0")));
    o.insert(QStringLiteral("max_zoom"), std::clamp(p.maxZoom, 1, 22));
    o.insert(QStringLiteral("transparent"), p.transparent);
    return o;
}

} // namespace

// ---- Map key ------------------------------------------------------------------------

QString AppConfig::mapKeySecretName()
{
    return QStringLiteral("google_maps_platform/api_key");
}

SecretStore& AppConfig::secrets() const
{
    if (!m_secrets)
        m_secrets = std::make_unique<KeychainSecretStore>();
    return *m_secrets;
}

QString AppConfig::secretStorageNotice() const
{
    if (!m_secretsUnavailable)
        return {};
    return QStringLiteral(
        "No hay un almacén seguro de contraseñas disponible en este equipo: la clave de "
        "Google Maps Platform se conserva solo en memoria mientras el programa esté abierto "
        "y deberá ingresarla de nuevo en la próxima sesión.");
}

void AppConfig::readMapKey(const QJsonObject& googleMapsPlatform)
{
    // Files of earlier versions carry the key in clear; it moves to the secret store
    // at the next save, which no longer writes it.
    const QJsonValue inFile = googleMapsPlatform.value(QStringLiteral("api_key"));
    if (inFile.isString()) {
        google_maps_api_key = inFile.toString().trimmed();
        return;
    }
    if (m_secretsUnavailable) // memory only: the key in memory is all there is
        return;
    const std::optional<QString> stored = secrets().read(mapKeySecretName());
    if (!stored) {
        m_secretsUnavailable = true;
        return;
    }
    google_maps_api_key = *stored;
    m_storedMapKey = *stored;
}

void AppConfig::storeMapKey() const
{
    if (m_secretsUnavailable)
        return;
    const QString key = google_maps_api_key.trimmed();
    if (!m_storedMapKey) {
        // Learn what the store holds first, so an unchanged key costs no write.
        const std::optional<QString> stored = secrets().read(mapKeySecretName());
        if (!stored) {
            m_secretsUnavailable = true;
            return;
        }
        m_storedMapKey = *stored;
    }
    if (*m_storedMapKey == key)
        return;
    if (!secrets().available() || !secrets().write(mapKeySecretName(), key)) {
        m_secretsUnavailable = true;
        return;
    }
    m_storedMapKey = key;
}

// ---- Global file --------------------------------------------------------------------

void AppConfig::loadGlobal()
{
    const std::optional<QJsonObject> file = readSettingsFile(globalConfigFilePath());
    if (!file) {
        // The key never lived in this file: without it, it still comes from the secret
        // store, so that a later save does not mistake an unread key for a cleared one.
        if (google_maps_api_key.isEmpty())
            readMapKey(QJsonObject());
        return;
    }
    const QJsonObject& root = *file;

    export_file_naming =
        ExportNamingConfig::fromJson(readObject(root, QStringLiteral("export_file_naming")));
    default_country = readString(root, QStringLiteral("default_country"), QStringLiteral("Peru"));
    setUiLanguage(readString(root, QStringLiteral("ui_language"), ui_language));

    const QJsonObject coord = readObject(root, QStringLiteral("default_coord_system"));
    if (!coord.isEmpty())
        readCoordSystem(coord, default_coord_system);

    custom_countries.clear();
    const QJsonObject countries = readObject(root, QStringLiteral("custom_countries"));
    for (auto it = countries.begin(); it != countries.end(); ++it) {
        const QJsonObject entry = it.value().toObject();
        AdminSystem system;
        const QJsonArray labels = readArray(entry, QStringLiteral("labels"));
        for (const QJsonValue& label : labels)
            system.labels.append(label.isString() ? label.toString() : QString());
        system.exportFormat = readString(entry, QStringLiteral("export"), QString());
        system.requireN3 = readBool(entry, QStringLiteral("require_n3"), false);
        custom_countries.insert(it.key(), system);
    }

    const QJsonObject memoria = readObject(root, QStringLiteral("memoria_personalizada"));
    templates_dir = readString(memoria, QStringLiteral("templates_dir"), QString());
    templates_por_modo.clear();
    const QJsonObject perMode = readObject(memoria, QStringLiteral("templates_por_modo"));
    for (auto it = perMode.begin(); it != perMode.end(); ++it) {
        if (it.value().isString() && !it.value().toString().isEmpty())
            templates_por_modo.insert(it.key(), it.value().toString());
    }

    const QJsonObject usuario = readObject(root, QStringLiteral("usuario"));
    usuario_empresa = readString(usuario, QStringLiteral("empresa"), QString());
    usuario_ingeniero = readString(usuario, QStringLiteral("ingeniero"), QString());
    usuario_cip = readString(usuario, QStringLiteral("cip"), QString());

    const QJsonObject geovisor = readObject(root, QStringLiteral("geovisor"));
    geovisor_profesional_nombre =
        readString(geovisor, QStringLiteral("profesional_nombre"), QString());
    geovisor_profesional_celular =
        readString(geovisor, QStringLiteral("profesional_celular"), QString());
    geovisor_mostrar_nombre = readBool(geovisor, QStringLiteral("mostrar_nombre"), false);
    geovisor_mostrar_celular = readBool(geovisor, QStringLiteral("mostrar_celular"), false);

    const QJsonObject services = readObject(root, QStringLiteral("external_services"));
    readMapKey(readObject(services, QStringLiteral("google_maps_platform")));

    m_customMapProviders.clear();
    const QJsonArray providers = readArray(services, QStringLiteral("custom_map_providers"));
    for (const QJsonValue& provider : providers)
        addOrReplaceCustomMapProvider(providerFromJson(provider.toObject()));

    last_basemap =
        basemapConfigFromJson(readObject(root, QStringLiteral("last_basemap")), last_basemap);
}

void AppConfig::saveGlobal() const
{
    storeMapKey();

    QJsonObject root;
    QJsonObject countries;
    for (auto it = custom_countries.cbegin(); it != custom_countries.cend(); ++it) {
        QJsonObject entry;
        entry.insert(QStringLiteral("labels"), QJsonArray::fromStringList(it.value().labels));
        entry.insert(QStringLiteral("export"), it.value().exportFormat);
        entry.insert(QStringLiteral("require_n3"), it.value().requireN3);
        countries.insert(it.key(), entry);
    }
    root.insert(QStringLiteral("custom_countries"), countries);
    root.insert(QStringLiteral("default_coord_system"), coordSystemToJson(default_coord_system));
    root.insert(QStringLiteral("default_country"), default_country);
    root.insert(QStringLiteral("export_file_naming"), export_file_naming.toJson());

    QJsonArray providers;
    for (const CustomMapProviderConfig& provider : m_customMapProviders)
        providers.append(providerToJson(provider));
    QJsonObject services;
    // The map key is a credential: never written here (see storeMapKey).
    services.insert(QStringLiteral("google_maps_platform"), QJsonObject());
    services.insert(QStringLiteral("custom_map_providers"), providers);
    root.insert(QStringLiteral("external_services"), services);

    QJsonObject geovisor;
    geovisor.insert(QStringLiteral("profesional_nombre"), geovisor_profesional_nombre);
    geovisor.insert(QStringLiteral("profesional_celular"), geovisor_profesional_celular);
    geovisor.insert(QStringLiteral("mostrar_nombre"), geovisor_mostrar_nombre);
    geovisor.insert(QStringLiteral("mostrar_celular"), geovisor_mostrar_celular);
    root.insert(QStringLiteral("geovisor"), geovisor);

    root.insert(QStringLiteral("last_basemap"), basemapConfigToJson(last_basemap));

    QJsonObject perMode;
    for (auto it = templates_por_modo.cbegin(); it != templates_por_modo.cend(); ++it) {
        if (!it.value().isEmpty())
            perMode.insert(it.key(), it.value());
    }
    QJsonObject memoria;
    memoria.insert(QStringLiteral("templates_dir"), templates_dir);
    memoria.insert(QStringLiteral("templates_por_modo"), perMode);
    root.insert(QStringLiteral("memoria_personalizada"), memoria);

    root.insert(QStringLiteral("ui_language"),
                normalizedUiLanguage(ui_language, QStringLiteral("es")));

    QJsonObject usuario;
    usuario.insert(QStringLiteral("cip"), usuario_cip);
    usuario.insert(QStringLiteral("empresa"), usuario_empresa);
    usuario.insert(QStringLiteral("ingeniero"), usuario_ingeniero);
    root.insert(QStringLiteral("usuario"), usuario);

    writeSettingsFile(globalConfigFilePath(), root);
}

// ---- Local file ----------------------------------------------------------------------

void AppConfig::loadLocal()
{
    const std::optional<QJsonObject> file = readSettingsFile(localConfigFilePath());
    if (!file)
        return;
    const QJsonObject& root = *file;

    formatos_decimales = formatConfigFromJson(
        readObject(root, QStringLiteral("formatos_decimales")), FormatConfig());
    memoria_descriptiva_modo =
        readString(root, QStringLiteral("memoria_descriptiva_modo"), QStringLiteral("Tradicional"));
    memoria_coordenadas_formato =
        readString(root, QStringLiteral("memoria_coordenadas_formato"), QStringLiteral("YX"));
    memoria_tabla_sistema_alternativo =
        readBool(root, QStringLiteral("memoria_tabla_sistema_alternativo"), false);
    memoria_tabla_sistema_alternativo_presentacion =
        readString(root, QStringLiteral("memoria_tabla_sistema_alternativo_presentacion"),
                   QStringLiteral("separate"))
                    .trimmed()
                    .toLower() == QLatin1String("columns")
            ? QStringLiteral("columns")
            : QStringLiteral("separate");
    nomenclatura_linderos_modo =
        readString(root, QStringLiteral("nomenclatura_linderos_modo"), QStringLiteral("Cardinal"));
    canvas_white_background = readBool(root, QStringLiteral("canvas_white_background"), true);
    setContextMenuTheme(
        readString(root, QStringLiteral("context_menu_theme"), QStringLiteral("blanco")));
    crs_favorites = readArray(root, QStringLiteral("crs_favorites"));
    crs_recent = readArray(root, QStringLiteral("crs_recent"));
    lot_label_font_presets = readArray(root, QStringLiteral("lot_label_font_presets"));
    const QJsonValue seeded = root.value(QStringLiteral("lot_label_font_presets_seeded"));
    lot_label_font_presets_seeded =
        seeded.isBool() ? (seeded.toBool() ? 1 : 0)
                        : readInt(root, QStringLiteral("lot_label_font_presets_seeded"), 0);
    lot_label_font_default_preset =
        readString(root, QStringLiteral("lot_label_font_default_preset"), QString());
    setCanvasRenderBackend(
        readString(root, QStringLiteral("canvas_render_backend"), QStringLiteral("auto")));
    zoom_hairline_mode = readBool(root, QStringLiteral("zoom_hairline_mode"), false);
    layer_subtypes_enabled = readBool(root, QStringLiteral("layer_subtypes_enabled"), false);
    QStringList subtypes;
    for (const QJsonValue& value : readArray(root, QStringLiteral("layer_subtype_values")))
        subtypes.append(value.isString() ? value.toString() : QString());
    setLayerSubtypeValues(subtypes);
    main_canvas_snap =
        readSnap(readObject(root, QStringLiteral("main_canvas_snap")), main_canvas_snap);
    layout_designer_snap =
        readSnap(readObject(root, QStringLiteral("layout_designer_snap")), layout_designer_snap);
    autosave_enabled = readBool(root, QStringLiteral("autosave_enabled"), true);
    autosave_interval_minutes =
        std::clamp(readInt(root, QStringLiteral("autosave_interval_minutes"), 5), 1, 60);

    // Files written before the scale mode existed mark a manual scale by a percentage
    // other than 100.
    const int percent = readInt(root, QStringLiteral("ui_scale_percent"), 100);
    const bool manual =
        root.contains(QStringLiteral("ui_scale_mode"))
            ? readString(root, QStringLiteral("ui_scale_mode"), QStringLiteral("auto"))
                      .compare(QLatin1String("manual"), Qt::CaseInsensitive) == 0
            : percent != 100;
    ui_scale_mode = manual ? UiScaleMode::Manual : UiScaleMode::Automatic;
    ui_scale_percent = std::clamp(percent, 70, 200);
    ui_row_extra_pixels =
        std::clamp(readInt(root, QStringLiteral("ui_row_extra_pixels"), 0), -8, 20);
    ui_left_panel_width =
        std::clamp(readInt(root, QStringLiteral("ui_left_panel_width"), 420), 300, 680);
}

void AppConfig::saveLocal() const
{
    QJsonObject root;
    root.insert(QStringLiteral("formatos_decimales"), formatConfigToJson(formatos_decimales));
    root.insert(QStringLiteral("memoria_descriptiva_modo"), memoria_descriptiva_modo);
    root.insert(QStringLiteral("memoria_coordenadas_formato"), memoria_coordenadas_formato);
    root.insert(QStringLiteral("memoria_tabla_sistema_alternativo"),
                memoria_tabla_sistema_alternativo);
    root.insert(QStringLiteral("memoria_tabla_sistema_alternativo_presentacion"),
                memoria_tabla_sistema_alternativo_presentacion);
    root.insert(QStringLiteral("nomenclatura_linderos_modo"), nomenclatura_linderos_modo);
    root.insert(QStringLiteral("canvas_white_background"), canvas_white_background);
    root.insert(QStringLiteral("context_menu_theme"), context_menu_theme);
    root.insert(QStringLiteral("crs_favorites"), crs_favorites);
    root.insert(QStringLiteral("crs_recent"), crs_recent);
    root.insert(QStringLiteral("lot_label_font_presets"),
                lot_label_font_presets_seeded < 2
                    ? seedStarterLotLabelFontPresets(lot_label_font_presets)
                    : lot_label_font_presets);
    root.insert(QStringLiteral("lot_label_font_presets_seeded"), 2);
    if (!lot_label_font_default_preset.isEmpty())
        root.insert(QStringLiteral("lot_label_font_default_preset"), lot_label_font_default_preset);
    root.insert(QStringLiteral("canvas_render_backend"), canvas_render_backend);
    root.insert(QStringLiteral("zoom_hairline_mode"), zoom_hairline_mode);
    root.insert(QStringLiteral("layer_subtypes_enabled"), layer_subtypes_enabled);
    root.insert(QStringLiteral("layer_subtype_values"),
                QJsonArray::fromStringList(layer_subtype_values));
    root.insert(QStringLiteral("main_canvas_snap"), snapToJson(main_canvas_snap));
    root.insert(QStringLiteral("layout_designer_snap"), snapToJson(layout_designer_snap));
    root.insert(QStringLiteral("autosave_enabled"), autosave_enabled);
    root.insert(QStringLiteral("autosave_interval_minutes"), autosave_interval_minutes);
    root.insert(QStringLiteral("ui_scale_mode"), ui_scale_mode == UiScaleMode::Manual
                                                     ? QStringLiteral("manual")
                                                     : QStringLiteral("auto"));
    root.insert(QStringLiteral("ui_scale_percent"), ui_scale_percent);
    root.insert(QStringLiteral("ui_row_extra_pixels"), ui_row_extra_pixels);
    root.insert(QStringLiteral("ui_left_panel_width"), ui_left_panel_width);

    writeSettingsFile(localConfigFilePath(), root);
}

} // namespace Velmo
