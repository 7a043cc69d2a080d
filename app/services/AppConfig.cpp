#include "app/services/AppConfig.h"

#include "app/services/ConfigJsonReads.h"
#include "lots/CdtCoordinateOrder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QVariant>

#include <algorithm>
#include <cmath>

namespace Velmo
{

using namespace ConfigJson;

namespace
{

const QString kBundledPrefix = QStringLiteral("__BUNDLED_MEMORIA__:");

QString normalizedHectareFormat(const QString& value, const QString& fallback)
{
    const QString v = value.trimmed().toLower();
    if (v == QLatin1String("mixto") || v == QLatin1String("decimal"))
        return v;
    return fallback == QLatin1String("mixto") ? QStringLiteral("mixto") : QStringLiteral("decimal");
}

QString normalizedAreaUnitsMode(const QString& value, const QString& fallback)
{
    const QString v = value.trimmed().toLower();
    if (v == QLatin1String("ha") || v == QLatin1String("ambas") || v == QLatin1String("m2"))
        return v;
    if (fallback == QLatin1String("ha") || fallback == QLatin1String("ambas"))
        return fallback;
    return QStringLiteral("m2");
}

QString normalizedBearingLanguage(const QString& value, const QString& fallback)
{
    const QString v = value.trimmed().toLower();
    if (v == QLatin1String("en") || v == QLatin1String("es"))
        return v;
    return fallback == QLatin1String("en") ? QStringLiteral("en") : QStringLiteral("es");
}

QString normalizedBasemapProvider(const QString& value, const QString& fallback)
{
    const QString v = value.trimmed();
    if (!v.isEmpty())
        return v;
    const QString f = fallback.trimmed();
    return f.isEmpty() ? QStringLiteral("bing_aerial") : f;
}

QString normalizedContourMode(const QString& value)
{
    return value.trimmed().toLower() == QLatin1String("3d") ? QStringLiteral("3d")
                                                            : QStringLiteral("2d");
}

// Decimals as the formatters print them: a count the reader would never produce
// (negative) prints as 0 rather than in Qt's default precision.
int decimalsToPrint(int decimals)
{
    return std::max(decimals, 0);
}

// The folder that holds the executable, also before the application object exists.
QString executableDir()
{
    if (QCoreApplication::instance() != nullptr)
        return QCoreApplication::applicationDirPath();
    const QFileInfo exe(QStringLiteral("/proc/self/exe"));
    return QFileInfo(exe.symLinkTarget()).absolutePath();
}

// Same size, and the same file or the same bytes (compared in 64 KiB chunks). A file
// that cannot be read counts as different.
bool sameFileContents(const QFileInfo& a, const QFileInfo& b)
{
    if (!a.isFile() || !b.isFile() || a.size() != b.size())
        return false;
    const QString ca = a.canonicalFilePath();
    if (!ca.isEmpty() && ca == b.canonicalFilePath())
        return true;
    QFile fa(a.absoluteFilePath());
    QFile fb(b.absoluteFilePath());
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly))
        return false;
    constexpr qint64 kChunk = 65536;
    for (;;) {
        const QByteArray ba = fa.read(kChunk);
        const QByteArray bb = fb.read(kChunk);
        if (fa.error() != QFileDevice::NoError || fb.error() != QFileDevice::NoError)
            return false;
        if (ba != bb)
            return false;
        if (ba.isEmpty())
            return fa.atEnd() && fb.atEnd();
    }
}

} // namespace

// ---- Construction and files ------------------------------------------------------

AppConfig::AppConfig(std::unique_ptr<SecretStore> secrets) : m_secrets(std::move(secrets))
{
    initBuiltinCountries();
}

AppConfig::~AppConfig() = default;

AppConfig& AppConfig::instance()
{
    // Function-local static: one-time creation safe against concurrent first calls;
    // destroyed at exit without saving.
    static AppConfig config;
    return config;
}

QString AppConfig::configDirectoryOverride()
{
    const QString value = qEnvironmentVariable("VELMAROSCAN_CONFIG_DIR").trimmed();
    if (value.isEmpty())
        return {};
    return QDir::cleanPath(QDir::fromNativeSeparators(value));
}

QString effectiveGlobalConfigDir()
{
    const QString overrideDir = AppConfig::configDirectoryOverride();
    if (!overrideDir.isEmpty())
        return overrideDir;
    return QDir::homePath() + QStringLiteral("/.velmaroscan_pro");
}

QString AppConfig::globalConfigFilePath()
{
    return effectiveGlobalConfigDir() + QStringLiteral("/config.json");
}

QString AppConfig::localConfigPathForExecutableDir(const QString& dir)
{
    return dir + QStringLiteral("/velmaroscan_config.json");
}

QString AppConfig::localConfigFilePath()
{
    const QString overrideDir = configDirectoryOverride();
    return localConfigPathForExecutableDir(overrideDir.isEmpty() ? executableDir() : overrideDir);
}

// ---- Setters -------------------------------------------------------------------------

QString normalizedUiLanguage(const QString& value, const QString& fallback)
{
    QString v = value.trimmed().toLower();
    if (v == QLatin1String("english"))
        v = QStringLiteral("en");
    else if (v == QString::fromUtf8("español") || v == QLatin1String("espanol") ||
             v == QLatin1String("spanish"))
        v = QStringLiteral("es");
    else if (v.contains(QLatin1Char('_')) || v.contains(QLatin1Char('-')))
        v = v.left(2);
    if (v == QLatin1String("en") || v == QLatin1String("es"))
        return v;
    return fallback == QLatin1String("en") ? QStringLiteral("en") : QStringLiteral("es");
}

void AppConfig::setUiLanguage(const QString& language)
{
    ui_language = normalizedUiLanguage(language, ui_language);
    if (QCoreApplication* app = QCoreApplication::instance())
        app->setProperty("vkrUiLanguage", ui_language);
}

void AppConfig::setCanvasRenderBackend(const QString& backend)
{
    const QString v = backend.trimmed().toLower();
    canvas_render_backend = (v == QLatin1String("opengl") || v == QLatin1String("software-opengl"))
                                ? v
                                : QStringLiteral("auto");
}

void AppConfig::setContextMenuTheme(const QString& theme)
{
    const QString v = theme.trimmed().toLower();
    context_menu_theme = (v == QLatin1String("oscuro") || v == QLatin1String("verde"))
                             ? v
                             : QStringLiteral("blanco");
}

void AppConfig::setLayerSubtypeValues(const QStringList& values)
{
    QStringList kept;
    for (const QString& value : values) {
        const QString v = value.trimmed();
        if (v.isEmpty() || kept.contains(v, Qt::CaseInsensitive))
            continue;
        kept.append(v);
    }
    layer_subtype_values = kept;
}

void AppConfig::setLastBasemapConfig(const BasemapConfig& config)
{
    BasemapConfig next = config;
    next.enabled = false;
    next.provider = normalizedBasemapProvider(config.provider, last_basemap.provider);
    next.opacity =
        std::isfinite(config.opacity) ? std::clamp(config.opacity, 0.0, 1.0) : last_basemap.opacity;
    next.pdf_prefetch_timeout_ms = std::max(config.pdf_prefetch_timeout_ms, 1000);
    last_basemap = next;
}

// ---- Number formatting ------------------------------------------------------------

QString AppConfig::formatDistance(double value) const
{
    return fixedTextWithoutRounding(value, decimalsToPrint(formatos_decimales.decimales_distancia));
}

QString AppConfig::formatArea(double value) const
{
    return fixedTextWithoutRounding(value, decimalsToPrint(formatos_decimales.decimales_area));
}

QString AppConfig::formatCoordinate(double value) const
{
    return fixedTextWithoutRounding(value,
                                    decimalsToPrint(formatos_decimales.decimales_coordenada));
}

QString AppConfig::formatElevation(double value) const
{
    return fixedTextWithoutRounding(value,
                                    decimalsToPrint(formatos_decimales.decimales_cota_curva));
}

QString AppConfig::formatHectares(double squareMetres) const
{
    if (formatos_decimales.formato_hectarea == QLatin1String("mixto"))
        return formatOnlyHectaresLikePython(squareMetres, formatos_decimales);
    return fixedTextWithoutRounding(squareMetres / 10000.0,
                                    decimalsToPrint(formatos_decimales.decimales_hectarea));
}

// ---- Records in JSON ----------------------------------------------------------------

QJsonObject AppConfig::formatConfigToJson(const FormatConfig& config)
{
    QJsonObject o;
    o.insert(QStringLiteral("decimales_distancia"), config.decimales_distancia);
    o.insert(QStringLiteral("decimales_area"), config.decimales_area);
    o.insert(QStringLiteral("decimales_hectarea"), config.decimales_hectarea);
    o.insert(QStringLiteral("decimales_coordenada"), config.decimales_coordenada);
    o.insert(QStringLiteral("decimales_angulo"), std::clamp(config.decimales_angulo, 0, 2));
    o.insert(QStringLiteral("decimales_cota_curva"), config.decimales_cota_curva);
    o.insert(QStringLiteral("contour_output_mode"),
             config.contour_output_mode.toLower() == QLatin1String("3d") ? QStringLiteral("3d")
                                                                         : QStringLiteral("2d"));
    o.insert(QStringLiteral("formato_hectarea"),
             normalizedHectareFormat(config.formato_hectarea, QStringLiteral("decimal")));
    o.insert(QStringLiteral("area_units_mode"),
             normalizedAreaUnitsMode(config.area_units_mode, QStringLiteral("m2")));
    o.insert(QStringLiteral("orden_coordenadas"),
             normalizedCdtCoordinateOrder(config.orden_coordenadas, QStringLiteral("EN")));
    o.insert(QStringLiteral("idioma_rumbo"),
             normalizedBearingLanguage(config.idioma_rumbo, QStringLiteral("es")));
    o.insert(QStringLiteral("rumbo_en_cd"), config.rumbo_en_cd);
    return o;
}

FormatConfig AppConfig::formatConfigFromJson(const QJsonObject& object,
                                             const FormatConfig& fallback)
{
    if (object.isEmpty())
        return fallback;
    const auto decimals = [&](const char* key, int current, int high) {
        return std::clamp(readInt(object, QLatin1String(key), current), 0, high);
    };
    FormatConfig c = fallback;
    c.decimales_distancia = decimals("decimales_distancia", fallback.decimales_distancia, 6);
    c.decimales_area = decimals("decimales_area", fallback.decimales_area, 6);
    c.decimales_hectarea = decimals("decimales_hectarea", fallback.decimales_hectarea, 6);
    c.decimales_coordenada = decimals("decimales_coordenada", fallback.decimales_coordenada, 6);
    c.decimales_angulo = decimals("decimales_angulo", fallback.decimales_angulo, 2);
    c.decimales_cota_curva = decimals("decimales_cota_curva", fallback.decimales_cota_curva, 6);
    c.contour_output_mode = normalizedContourMode(
        readString(object, QStringLiteral("contour_output_mode"), fallback.contour_output_mode));
    c.formato_hectarea = normalizedHectareFormat(
        readString(object, QStringLiteral("formato_hectarea"), fallback.formato_hectarea),
        fallback.formato_hectarea);
    c.area_units_mode = normalizedAreaUnitsMode(
        readString(object, QStringLiteral("area_units_mode"), fallback.area_units_mode),
        fallback.area_units_mode);
    // Files of earlier versions name the order "coordinate_order".
    const QString order = readString(
        object, QStringLiteral("orden_coordenadas"),
        readString(object, QStringLiteral("coordinate_order"), fallback.orden_coordenadas));
    c.orden_coordenadas = normalizedCdtCoordinateOrder(order, fallback.orden_coordenadas);
    c.idioma_rumbo = normalizedBearingLanguage(
        readString(object, QStringLiteral("idioma_rumbo"), fallback.idioma_rumbo),
        fallback.idioma_rumbo);
    c.rumbo_en_cd = readBool(object, QStringLiteral("rumbo_en_cd"), fallback.rumbo_en_cd);
    return c;
}

QJsonObject AppConfig::basemapConfigToJson(const BasemapConfig& config)
{
    QJsonObject o;
    o.insert(QStringLiteral("enabled"), false);
    o.insert(QStringLiteral("provider"),
             normalizedBasemapProvider(config.provider, QStringLiteral("bing_aerial")));
    o.insert(QStringLiteral("opacity"),
             std::isfinite(config.opacity) ? std::clamp(config.opacity, 0.0, 1.0) : 1.0);
    o.insert(QStringLiteral("pdf_prefetch_timeout_ms"),
             std::max(config.pdf_prefetch_timeout_ms, 1000));
    o.insert(QStringLiteral("warn_on_approximate_datum"), config.warn_on_approximate_datum);
    return o;
}

BasemapConfig AppConfig::basemapConfigFromJson(const QJsonObject& object,
                                               const BasemapConfig& fallback)
{
    BasemapConfig c = fallback;
    c.enabled = false;
    if (object.isEmpty())
        return c;
    c.provider = normalizedBasemapProvider(
        readString(object, QStringLiteral("provider"), fallback.provider), fallback.provider);
    c.opacity =
        std::clamp(readDouble(object, QStringLiteral("opacity"), fallback.opacity), 0.0, 1.0);
    c.pdf_prefetch_timeout_ms = std::max(readInt(object, QStringLiteral("pdf_prefetch_timeout_ms"),
                                                 fallback.pdf_prefetch_timeout_ms),
                                         1000);
    c.warn_on_approximate_datum = readBool(object, QStringLiteral("warn_on_approximate_datum"),
                                           fallback.warn_on_approximate_datum);
    return c;
}

// ---- Countries ------------------------------------------------------------------------

void AppConfig::initBuiltinCountries()
{
    struct Row {
        const char* name;
        const char* labels[4];
        const char* format;
        bool requireN3;
    };
    // clang-format off
    static const Row rows[] = {
        {"Peru", {"Departamento", "Provincia", "Distrito", "Sector"},
         "Distrito de {Nivel3}, Provincia de {Nivel2}, Departamento de {Nivel1}", true},
        {"Colombia", {"Departamento", "Municipio", "Localidad/Vereda", "Sector"},
         "Municipio de {Nivel2}, Departamento de {Nivel1}{opt3}", false},
        {"Mexico", {"Estado", "Municipio", "Localidad", "Sector"},
         "Municipio de {Nivel2}, Estado de {Nivel1}{opt3}", false},
        {"Argentina", {"Provincia", "Departamento/Partido", "Municipio/Localidad", "Sector"},
         "{n3_or_n2}, Provincia de {Nivel1}", false},
        {"Chile", {"Región", "Provincia", "Comuna", "Sector"},
         "Comuna de {Nivel3}, Provincia de {Nivel2}, Región de {Nivel1}", true},
        {"Ecuador", {"Provincia", "Cantón", "Parroquia", "Sector"},
         "Parroquia {Nivel3}, Cantón {Nivel2}, Provincia {Nivel1}", true},
        {"Bolivia", {"Departamento", "Provincia", "Municipio", "Sector"},
         "Municipio {Nivel3}, Provincia {Nivel2}, Departamento {Nivel1}", true},
        {"Paraguay", {"Departamento", "Distrito (Municipio)", "Barrio/Compañía/Localidad", "Sector"},
         "Distrito de {Nivel2}, Departamento de {Nivel1}{opt3}", false},
        {"Uruguay", {"Departamento", "Municipio", "Localidad/Barrio", "Sector"},
         "Municipio {Nivel2}, Departamento {Nivel1}{opt3}", false},
        {"Venezuela", {"Estado", "Municipio", "Parroquia", "Sector"},
         "Parroquia {Nivel3}, Municipio {Nivel2}, Estado {Nivel1}", true},
        {"Brasil", {"Estado", "Município", "Distrito", "Sector"},
         "Município de {Nivel2}, Estado de {Nivel1}{opt3}", false},
        {"Cuba", {"Provincia", "Municipio", "Consejo Popular", "Sector"},
         "Consejo Popular {Nivel3}, Municipio {Nivel2}, Provincia {Nivel1}", false},
        {"Republica Dominicana", {"Provincia/Distrito Nacional", "Municipio", "Distrito Municipal", "Sector"},
         "Distrito Municipal {Nivel3}, Municipio {Nivel2}, {Nivel1}", false},
        {"Puerto Rico", {"Municipio", "Barrio", "Sector", "Subsector"},
         "Sector {Nivel3}, Barrio {Nivel2}, Municipio {Nivel1}", false},
        {"Honduras", {"Departamento", "Municipio", "Aldea/Caserío", "Sector"},
         "Aldea/Caserío {Nivel3}, Municipio {Nivel2}, Departamento {Nivel1}", false},
        {"Guatemala", {"Departamento", "Municipio", "Aldea/Caserío", "Sector"},
         "Aldea/Caserío {Nivel3}, Municipio {Nivel2}, Departamento {Nivel1}", false},
        {"El Salvador", {"Departamento", "Municipio", "Cantón/Caserío", "Sector"},
         "Cantón/Caserío {Nivel3}, Municipio {Nivel2}, Departamento {Nivel1}", false},
        {"Nicaragua", {"Departamento/Región Autónoma", "Municipio", "Comarca/Comunidad", "Sector"},
         "Comarca/Comunidad {Nivel3}, Municipio {Nivel2}, {Nivel1}", false},
        {"Costa Rica", {"Provincia", "Cantón", "Distrito", "Sector"},
         "Distrito {Nivel3}, Cantón {Nivel2}, Provincia {Nivel1}", true},
        {"Panama", {"Provincia/Comarca indígena", "Distrito", "Corregimiento", "Sector"},
         "Corregimiento {Nivel3}, Distrito {Nivel2}, {Nivel1}", true},
        {"Haiti", {"Departamento", "Arrondissement", "Commune/Sección comunal", "Sector"},
         "Commune/Sección {Nivel3}, Arrondissement {Nivel2}, Departamento {Nivel1}", false},
        {"Belice", {"Distrito", "Ciudad/Pueblo", "Aldea (Village)", "Sector"},
         "Aldea {Nivel3}, {Nivel2}, Distrito {Nivel1}", false},
        {"Guyana", {"Región", "Municipio/NDC", "Villa/Comunidad", "Sector"},
         "Villa/Comunidad {Nivel3}, {Nivel2}, Región {Nivel1}", false},
        {"Surinam", {"Distrito", "Resort", "Localidad/Comunidad", "Sector"},
         "Localidad {Nivel3}, Resort {Nivel2}, Distrito {Nivel1}", false},
    };
    // clang-format on
    for (const Row& row : rows) {
        AdminSystem system;
        for (const char* label : row.labels)
            system.labels.append(QString::fromUtf8(label));
        system.exportFormat = QString::fromUtf8(row.format);
        system.requireN3 = row.requireN3;
        builtin_countries.insert(QString::fromUtf8(row.name), system);
    }
}

QStringList AppConfig::builtinCountries() const
{
    QStringList names = builtin_countries.keys();
    names.sort(Qt::CaseSensitive);
    return names;
}

QStringList AppConfig::availableCountries() const
{
    QStringList names = builtinCountries();
    for (auto it = custom_countries.cbegin(); it != custom_countries.cend(); ++it) {
        if (!names.contains(it.key()))
            names.append(it.key());
    }
    names.sort(Qt::CaseSensitive);
    return names;
}

bool AppConfig::isCustomCountry(const QString& name) const
{
    return custom_countries.contains(name);
}

AdminSystem AppConfig::adminSystem(const QString& name) const
{
    if (auto it = custom_countries.constFind(name); it != custom_countries.cend())
        return it.value();
    if (auto it = builtin_countries.constFind(name); it != builtin_countries.cend())
        return it.value();
    return builtin_countries.value(QStringLiteral("Peru"));
}

void AppConfig::addCustomCountry(const QString& name, const AdminSystem& system)
{
    custom_countries.insert(name, system);
}

void AppConfig::removeCustomCountry(const QString& name)
{
    custom_countries.remove(name);
}

// ---- Custom map providers -----------------------------------------------------------

QString normalizedCustomMapServiceType(const QString& type)
{
    const QString v = type.trimmed().toLower();
    if (v == QLatin1String("arcgis") || v == QLatin1String("arcgis_mapserver") ||
        v == QLatin1String("mapserver"))
        return QStringLiteral("arcgis_mapserver");
    return QStringLiteral("wms");
}

void AppConfig::addOrReplaceCustomMapProvider(const CustomMapProviderConfig& provider)
{
    CustomMapProviderConfig p = provider;
    p.key = p.key.trimmed();
    p.name = p.name.trimmed();
    p.url = p.url.trimmed();
    p.layers = p.layers.trimmed();
    p.serviceType = normalizedCustomMapServiceType(p.serviceType);
    p.maxZoom = std::clamp(p.maxZoom, 1, 22);
    if (p.key.isEmpty() || p.name.isEmpty() || p.url.isEmpty())
        return;
    if (p.serviceType == QLatin1String("wms") && p.layers.isEmpty())
        return;
    for (CustomMapProviderConfig& existing : m_customMapProviders) {
        if (existing.key == p.key) {
            existing = p;
            return;
        }
    }
    m_customMapProviders.append(p);
}

bool AppConfig::removeCustomMapProvider(const QString& key)
{
    const QString k = key.trimmed();
    if (k.isEmpty())
        return false;
    for (qsizetype i = 0; i < m_customMapProviders.size(); ++i) {
        if (m_customMapProviders.at(i).key == k) {
            m_customMapProviders.removeAt(i);
            return true;
        }
    }
    return false;
}

void AppConfig::setCustomMapProviders(const QList<CustomMapProviderConfig>& providers)
{
    m_customMapProviders.clear();
    for (const CustomMapProviderConfig& provider : providers)
        addOrReplaceCustomMapProvider(provider);
}

// ---- Report templates -----------------------------------------------------------------

QString AppConfig::memoriaCustomTemplate(const QString& mode) const
{
    return templates_por_modo.value(mode);
}

void AppConfig::setMemoriaCustomTemplate(const QString& mode, const QString& reference)
{
    if (reference.isEmpty())
        templates_por_modo.remove(mode);
    else
        templates_por_modo.insert(mode, reference);
}

void AppConfig::clearMemoriaCustomTemplate(const QString& mode)
{
    templates_por_modo.remove(mode);
}

namespace
{

bool isBareDocxName(const QString& name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) &&
           !name.contains(QLatin1Char('\\')) && QFileInfo(name).fileName() == name &&
           QFileInfo(name).suffix().compare(QLatin1String("docx"), Qt::CaseInsensitive) == 0;
}

} // namespace

QString AppConfig::bundledMemoriaTemplateFileName(const QString& reference)
{
    if (!reference.startsWith(kBundledPrefix))
        return {};
    const QString name = reference.mid(kBundledPrefix.size());
    return isBareDocxName(name) ? name : QString();
}

QString AppConfig::bundledMemoriaTemplateReference(const QString& pathOrFileName)
{
    // Backslashes count as separators too, so a Windows path gives its file name.
    QString path = pathOrFileName;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString name = QFileInfo(path).fileName();
    return isBareDocxName(name) ? kBundledPrefix + name : QString();
}

QString AppConfig::resolveMemoriaTemplatePath(const QString& reference, const QString& templatesDir)
{
    const QDir dir(templatesDir);
    const QString bundled = bundledMemoriaTemplateFileName(reference);
    if (!bundled.isEmpty())
        return dir.absoluteFilePath(bundled);

    const QFileInfo ref(reference);
    if (!reference.isEmpty() && ref.isFile()) {
        QFileInfoList entries = dir.entryInfoList({QStringLiteral("*.docx")},
                                                  QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
        for (qsizetype i = 0; i < entries.size(); ++i) {
            if (entries.at(i).fileName().compare(ref.fileName(), Qt::CaseInsensitive) == 0) {
                entries.move(i, 0);
                break;
            }
        }
        for (const QFileInfo& entry : entries) {
            if (sameFileContents(entry, ref))
                return entry.absoluteFilePath();
        }
        return ref.absoluteFilePath();
    }

    if (!reference.isEmpty() && ref.isAbsolute()) {
        const QFileInfo installed(dir.filePath(ref.fileName()));
        if (!ref.fileName().isEmpty() && installed.isFile())
            return installed.absoluteFilePath();
    }
    return reference;
}

} // namespace Velmo
