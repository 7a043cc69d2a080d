#pragma once

#include "app/services/ConfigRecords.h"
#include "app/services/SecretStore.h"
#include "lots/NumberFormatting.h"
#include "model/CoordSystemParams.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>

namespace Velmo
{

// The process-wide store of user preferences and user catalogues, persisted in two
// JSON files:
// - the global file "config.json" (user settings: countries, language, coordinate
//   system, report templates, professional data, map services, last basemap), in
//   VELMAROSCAN_CONFIG_DIR or else ~/.velmaroscan_pro;
// - the local file "velmaroscan_config.json" (how this installation works and looks),
//   in VELMAROSCAN_CONFIG_DIR or else beside the program's executable.
//
// Settings are public members named after their JSON keys. Callers change them
// directly or through the setters (which normalise) and then call the save of the file
// that holds them; nothing is saved implicitly, not even at exit. Reading is lenient:
// missing keys and values of another JSON type take fallbacks, numbers are clamped,
// enumerated strings normalised.
//
// A settings file that exists but does not parse is renamed beside itself
// ("<name>.unreadable-<timestamp>") before it is read as empty, so that the next save
// cannot wipe the user's countries, map services and data for good. Saves go through
// QSaveFile: a failed save leaves the previous file intact and is logged as a warning.
//
// The user's map service key never goes into a file: it lives in the desktop's secret
// service (SecretStore), or in memory only when none answers.
//
// Only app/services and the libraries above it call instance(); engines take the
// values they need as arguments. GUI thread only, no locks.
class AppConfig
{
public:
    // A store with the defaults and the built-in countries. `secrets` null means the
    // desktop's secret service, opened on first need. Tests build their own stores.
    explicit AppConfig(std::unique_ptr<SecretStore> secrets = nullptr);
    ~AppConfig();
    AppConfig(const AppConfig&) = delete;
    AppConfig& operator=(const AppConfig&) = delete;

    // The single process-wide store, created with the defaults on the first call.
    static AppConfig& instance();

    // ---- Folders and files ------------------------------------------------------
    // VELMAROSCAN_CONFIG_DIR trimmed and cleaned ('/' separators, "." and ".."
    // resolved, no trailing separator); empty when unset or blank.
    static QString configDirectoryOverride();
    // The local file: in the override folder, else beside the executable.
    static QString localConfigFilePath();
    // "velmaroscan_config.json" joined to `dir` with '/'.
    static QString localConfigPathForExecutableDir(const QString& dir);
    // The global file: effectiveGlobalConfigDir() + "/config.json".
    static QString globalConfigFilePath();

    void loadGlobal();
    void saveGlobal() const;
    void loadLocal();
    void saveLocal() const;

    // ---- Global settings (config.json) -----------------------------------------
    QString default_country = QStringLiteral("Peru");
    QMap<QString, AdminSystem> builtin_countries; // filled by the constructor
    QMap<QString, AdminSystem> custom_countries;
    ExportNamingConfig export_file_naming;
    QString ui_language = QStringLiteral("es"); // always "es" or "en"
    CoordSystemParams default_coord_system;
    QString templates_dir;                     // memoria_personalizada/templates_dir
    QMap<QString, QString> templates_por_modo; // report mode -> template reference
    QString usuario_empresa;                   // usuario/empresa
    QString usuario_ingeniero;                 // usuario/ingeniero
    QString usuario_cip;                       // usuario/cip
    QString geovisor_profesional_nombre;
    QString geovisor_profesional_celular;
    bool geovisor_mostrar_nombre = false;
    bool geovisor_mostrar_celular = false;
    // The user's Google Maps Platform key. Kept in the secret store, never in a file.
    QString google_maps_api_key;
    BasemapConfig last_basemap; // always off

    // ---- Local settings (velmaroscan_config.json) -------------------------------
    FormatConfig formatos_decimales;
    QString memoria_descriptiva_modo = QStringLiteral("Tradicional");
    QString memoria_coordenadas_formato = QStringLiteral("YX");
    bool memoria_tabla_sistema_alternativo = false;
    QString memoria_tabla_sistema_alternativo_presentacion =
        QStringLiteral("separate"); // "separate" or "columns"
    QString nomenclatura_linderos_modo = QStringLiteral("Cardinal");
    bool canvas_white_background = true;
    QString context_menu_theme = QStringLiteral("blanco"); // "blanco", "oscuro", "verde"
    QJsonArray crs_favorites;                              // opaque
    QJsonArray crs_recent;                                 // opaque
    QJsonArray lot_label_font_presets;                     // the label subsystem's form
    int lot_label_font_presets_seeded = 0;                 // 2 once starters merged in
    QString lot_label_font_default_preset;
    QString canvas_render_backend = QStringLiteral("auto"); // "auto", "opengl", "software-opengl"
    bool zoom_hairline_mode = false;
    bool layer_subtypes_enabled = false;
    QStringList layer_subtype_values; // trimmed, non-empty, no case-insensitive repeats
    SnapPreferences main_canvas_snap;
    SnapPreferences layout_designer_snap;
    bool autosave_enabled = true;
    int autosave_interval_minutes = 5; // 1..60
    UiScaleMode ui_scale_mode = UiScaleMode::Automatic;
    int ui_scale_percent = 100;    // 70..200
    int ui_row_extra_pixels = 0;   // -8..20
    int ui_left_panel_width = 420; // 300..680

    // ---- Setters that normalise ---------------------------------------------------
    // "english", "en_US"... give "en"; "español", "es-PE"... give "es"; anything else
    // keeps "en" when it is current, else "es". Also sets the application object's
    // dynamic property "vkrUiLanguage" when the application exists.
    void setUiLanguage(const QString& language);
    void setCanvasRenderBackend(const QString& backend);
    void setContextMenuTheme(const QString& theme);
    void setLayerSubtypeValues(const QStringList& values);
    void setLastBasemapConfig(const BasemapConfig& config);

    // ---- Number formatting (C locale, fixed decimals, no grouping) -------------
    QString formatDistance(double value) const;
    QString formatArea(double value) const;
    QString formatCoordinate(double value) const;
    QString formatElevation(double value) const;
    // "mixto": "%1 Ha + %2 m²" or "%1 Ha"; otherwise m² / 10000 with the hectare
    // decimals and no unit.
    QString formatHectares(double squareMetres) const;

    // ---- Settings records in JSON ------------------------------------------------
    static QJsonObject formatConfigToJson(const FormatConfig& config);
    static FormatConfig formatConfigFromJson(const QJsonObject& object,
                                             const FormatConfig& fallback);
    static QJsonObject basemapConfigToJson(const BasemapConfig& config);
    static BasemapConfig basemapConfigFromJson(const QJsonObject& object,
                                               const BasemapConfig& fallback);

    // ---- Countries -----------------------------------------------------------------
    void initBuiltinCountries();
    QStringList builtinCountries() const;
    QStringList availableCountries() const;
    bool isCustomCountry(const QString& name) const;
    // Custom entry, else built-in entry, else the built-in "Peru".
    AdminSystem adminSystem(const QString& name) const;
    void addCustomCountry(const QString& name, const AdminSystem& system);
    void removeCustomCountry(const QString& name);

    // ---- Custom map providers ----------------------------------------------------
    // Normalises a copy; refuses silently one without key, name or url, or a "wms"
    // one without layers; replaces the entry of the same key in place or appends.
    void addOrReplaceCustomMapProvider(const CustomMapProviderConfig& provider);
    bool removeCustomMapProvider(const QString& key);
    void setCustomMapProviders(const QList<CustomMapProviderConfig>& providers);
    const QList<CustomMapProviderConfig>& customMapProviders() const
    {
        return m_customMapProviders;
    }

    // ---- Report templates ------------------------------------------------------------
    QString memoriaCustomTemplate(const QString& mode) const;
    void setMemoriaCustomTemplate(const QString& mode, const QString& reference);
    void clearMemoriaCustomTemplate(const QString& mode);
    static QString bundledMemoriaTemplateFileName(const QString& reference);
    static QString bundledMemoriaTemplateReference(const QString& pathOrFileName);
    static QString resolveMemoriaTemplatePath(const QString& reference,
                                              const QString& templatesDir);

    // ---- Secret storage of the map key -------------------------------------------
    // Empty while the secret service answers; otherwise a Spanish notice for the user
    // that the key is kept in memory only.
    QString secretStorageNotice() const;
    // The name under which the map key is kept in the secret store.
    static QString mapKeySecretName();

private:
    SecretStore& secrets() const;
    void readMapKey(const QJsonObject& googleMapsPlatform);
    void storeMapKey() const;

    QList<CustomMapProviderConfig> m_customMapProviders;
    mutable std::unique_ptr<SecretStore> m_secrets;
    // The key as the secret store last held it, so a save writes only a change.
    mutable std::optional<QString> m_storedMapKey;
    mutable bool m_secretsUnavailable = false;
};

// The global folder: the override folder, else the home folder + "/.velmaroscan_pro".
QString effectiveGlobalConfigDir();

// Trims and lower-cases; "english" -> "en"; "español", "espanol", "spanish" -> "es";
// with '_' or '-' the first two characters; "en" and "es" are kept, anything else
// gives "en" when `fallback` is exactly "en", else "es".
QString normalizedUiLanguage(const QString& value, const QString& fallback);

// "arcgis", "arcgis_mapserver", "mapserver" (trimmed, any case) give
// "arcgis_mapserver"; anything else "wms".
QString normalizedCustomMapServiceType(const QString& type);

} // namespace Velmo
