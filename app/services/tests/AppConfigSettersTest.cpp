// The store's folders, setters, number formatting and the JSON forms of its records.

#include "ConfigTestSupport.h"

#include "testing/GuiTestApplication.h"

#include <QCoreApplication>
#include <QVariant>

using namespace Velmo;
using VelmoTest::ConfigFolderTest;

namespace
{

class EnvGuard
{
public:
    explicit EnvGuard(const char* name) : m_name(name)
    {
        m_had = qEnvironmentVariableIsSet(name);
        m_value = qgetenv(name);
    }
    ~EnvGuard()
    {
        if (m_had)
            qputenv(m_name, m_value);
        else
            qunsetenv(m_name);
    }

private:
    const char* m_name;
    bool m_had = false;
    QByteArray m_value;
};

} // namespace

TEST(AppConfigFolders, OverrideIsTrimmedAndCleanedAndBlankMeansUnset)
{
    EnvGuard guard("VELMAROSCAN_CONFIG_DIR");
    qputenv("VELMAROSCAN_CONFIG_DIR", "  /tmp/velmo cfg/./sub/../ajustes//  ");
    EXPECT_EQ(AppConfig::configDirectoryOverride(), QStringLiteral("/tmp/velmo cfg/ajustes"));
    EXPECT_EQ(effectiveGlobalConfigDir(), QStringLiteral("/tmp/velmo cfg/ajustes"));
    EXPECT_EQ(AppConfig::globalConfigFilePath(),
              QStringLiteral("/tmp/velmo cfg/ajustes/config.json"));
    EXPECT_EQ(AppConfig::localConfigFilePath(),
              QStringLiteral("/tmp/velmo cfg/ajustes/velmaroscan_config.json"));

    qputenv("VELMAROSCAN_CONFIG_DIR", " \t ");
    EXPECT_EQ(AppConfig::configDirectoryOverride(), QString());
    EXPECT_EQ(effectiveGlobalConfigDir(), QDir::homePath() + QStringLiteral("/.velmaroscan_pro"));
    EXPECT_TRUE(
        AppConfig::localConfigFilePath().endsWith(QStringLiteral("/velmaroscan_config.json")));
    EXPECT_NE(AppConfig::localConfigFilePath(), QStringLiteral("/velmaroscan_config.json"));

    EXPECT_EQ(AppConfig::localConfigPathForExecutableDir(QStringLiteral("/opt/velmo")),
              QStringLiteral("/opt/velmo/velmaroscan_config.json"));
}

TEST_F(ConfigFolderTest, BothFilesGoToTheOverrideFolder)
{
    // Blanks around the folder and a trailing separator are dropped.
    qputenv("VELMAROSCAN_CONFIG_DIR", ("  " + m_dir.path() + "/  ").toUtf8());
    auto config = makeConfig();
    config->default_country = QStringLiteral("Chile");
    config->zoom_hairline_mode = true;
    config->saveGlobal();
    config->saveLocal();
    EXPECT_EQ(readJson(globalPath()).value("default_country").toString(), QStringLiteral("Chile"));
    EXPECT_TRUE(readJson(localPath()).value("zoom_hairline_mode").toBool());

    auto again = makeConfig();
    again->loadGlobal();
    again->loadLocal();
    EXPECT_EQ(again->default_country, QStringLiteral("Chile"));
    EXPECT_TRUE(again->zoom_hairline_mode);
}

TEST(AppConfigSetters, UiLanguageIsNormalisedAndPublishedOnTheApplication)
{
    VelmoTest::ensureGuiApplication();
    struct Row {
        const char* name;
        const char* current;
        QString input;
        const char* expected;
    };
    const Row rows[] = {
        {"english_word", "es", QStringLiteral("English"), "en"},
        {"region_dash", "es", QStringLiteral("EN-us"), "en"},
        {"region_underscore", "en", QStringLiteral("es_PE"), "es"},
        {"spanish_accented", "en", QString::fromUtf8("Español"), "es"},
        {"spanish_plain", "en", QStringLiteral(" espanol "), "es"},
        {"spanish_english_word", "en", QStringLiteral("SPANISH"), "es"},
        {"unknown_keeps_en", "en", QStringLiteral("fr"), "en"},
        {"unknown_gives_es", "es", QStringLiteral("fr"), "es"},
        {"unknown_region_gives_es", "es", QStringLiteral("pt-BR"), "es"},
        {"empty_keeps_en", "en", QString(), "en"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        AppConfig config(std::make_unique<MemorySecretStore>());
        config.ui_language = QLatin1String(row.current);
        qApp->setProperty("vkrUiLanguage", QStringLiteral("unset"));
        config.setUiLanguage(row.input);
        EXPECT_EQ(config.ui_language, QLatin1String(row.expected));
        EXPECT_EQ(qApp->property("vkrUiLanguage").toString(), QLatin1String(row.expected));
    }
}

TEST(AppConfigSetters, EnumeratedSettingsAreNormalised)
{
    AppConfig config(std::make_unique<MemorySecretStore>());
    struct Row {
        const char* name;
        QString input;
        const char* backend;
        const char* theme;
    };
    const Row rows[] = {
        {"opengl_blanks", QStringLiteral("  OpenGL "), "opengl", "blanco"},
        {"software", QStringLiteral("Software-OpenGL"), "software-opengl", "blanco"},
        {"other", QStringLiteral("vulkan"), "auto", "blanco"},
        {"verde", QStringLiteral(" Verde"), "auto", "verde"},
        {"oscuro", QStringLiteral("OSCURO"), "auto", "oscuro"},
        {"empty", QString(), "auto", "blanco"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        config.setCanvasRenderBackend(row.input);
        config.setContextMenuTheme(row.input);
        EXPECT_EQ(config.canvas_render_backend, QLatin1String(row.backend));
        EXPECT_EQ(config.context_menu_theme, QLatin1String(row.theme));
    }
}

TEST(AppConfigSetters, LayerSubtypesAreTrimmedWithoutEmptiesOrRepeats)
{
    AppConfig config(std::make_unique<MemorySecretStore>());
    config.setLayerSubtypeValues({QStringLiteral("  Principal "), QStringLiteral("principal"),
                                  QString(), QStringLiteral("   "), QStringLiteral("Auxiliar"),
                                  QStringLiteral("AUXILIAR ")});
    EXPECT_EQ(config.layer_subtype_values,
              (QStringList{QStringLiteral("Principal"), QStringLiteral("Auxiliar")}));
}

TEST(AppConfigSetters, LastBasemapIsStoredOffAndInRange)
{
    AppConfig config(std::make_unique<MemorySecretStore>());
    config.last_basemap.provider = QString();
    BasemapConfig given;
    given.enabled = true;
    given.provider = QStringLiteral("   ");
    given.opacity = 1.7;
    given.pdf_prefetch_timeout_ms = 200;
    given.warn_on_approximate_datum = false;
    config.setLastBasemapConfig(given);
    BasemapConfig expected;
    expected.enabled = false;
    expected.provider = QStringLiteral("bing_aerial");
    expected.opacity = 1.0;
    expected.pdf_prefetch_timeout_ms = 1000;
    expected.warn_on_approximate_datum = false;
    EXPECT_EQ(config.last_basemap, expected);

    // An empty provider keeps the current one (trimmed); a negative opacity gives 0.
    config.last_basemap.provider = QStringLiteral(" esri_world ");
    given.provider = QString();
    given.opacity = -0.3;
    given.pdf_prefetch_timeout_ms = 8000;
    config.setLastBasemapConfig(given);
    EXPECT_EQ(config.last_basemap.provider, QStringLiteral("esri_world"));
    EXPECT_EQ(config.last_basemap.opacity, 0.0);
    EXPECT_EQ(config.last_basemap.pdf_prefetch_timeout_ms, 8000);
    EXPECT_FALSE(config.last_basemap.enabled);
}

TEST(AppConfigFormatting, NumbersUseTheConfiguredDecimals)
{
    AppConfig config(std::make_unique<MemorySecretStore>());
    EXPECT_EQ(config.formatHectares(12345.0), QStringLiteral("1.2345"));
    EXPECT_EQ(config.formatDistance(12.3456), QStringLiteral("12.35"));
    EXPECT_EQ(config.formatArea(1234.5), QStringLiteral("1234.50"));
    EXPECT_EQ(config.formatCoordinate(8654321.123456), QStringLiteral("8654321.1235"));
    EXPECT_EQ(config.formatElevation(-0.001), QStringLiteral("0.00")); // no negative zero

    config.formatos_decimales.formato_hectarea = QStringLiteral("mixto");
    EXPECT_EQ(config.formatHectares(12345.0), QString::fromUtf8("1 Ha + 2345 m²"));
    EXPECT_EQ(config.formatHectares(20000.2), QStringLiteral("2 Ha"));

    config.formatos_decimales.formato_hectarea = QStringLiteral("MIXTO"); // exact match only
    config.formatos_decimales.decimales_hectarea = 2;
    config.formatos_decimales.decimales_distancia = 0;
    EXPECT_EQ(config.formatHectares(12345.0), QStringLiteral("1.23"));
    EXPECT_EQ(config.formatDistance(2.4), QStringLiteral("2"));
    EXPECT_EQ(config.formatDistance(1e7), QStringLiteral("10000000")); // no grouping
}

TEST(ConfigRecordsJson, FormatConfigReadingClampsAndNormalises)
{
    FormatConfig outOfRange;
    outOfRange.decimales_area = 11;
    outOfRange.formato_hectarea = QStringLiteral("raro");
    EXPECT_EQ(AppConfig::formatConfigFromJson(QJsonObject(), outOfRange), outOfRange);

    struct Row {
        const char* name;
        QJsonObject json;
        FormatConfig fallback;
        FormatConfig expected;
    };
    const auto with = [](auto change) {
        FormatConfig c;
        change(c);
        return c;
    };
    FormatConfig mixtoHa = with([](FormatConfig& c) {
        c.formato_hectarea = QStringLiteral("mixto");
        c.area_units_mode = QStringLiteral("ha");
        c.idioma_rumbo = QStringLiteral("en");
        c.orden_coordenadas = QStringLiteral("NE");
    });
    const Row rows[] = {
        {"area_decimals_clamped",
         {{"decimales_area", 9}},
         FormatConfig(),
         with([](FormatConfig& c) { c.decimales_area = 6; })},
        {"negative_decimals_clamped",
         {{"decimales_distancia", -3}},
         FormatConfig(),
         with([](FormatConfig& c) { c.decimales_distancia = 0; })},
        {"angle_decimals_clamped",
         {{"decimales_angulo", 5}},
         FormatConfig(),
         with([](FormatConfig& c) { c.decimales_angulo = 2; })},
        {"decimals_as_string_keep_fallback",
         {{"decimales_coordenada", "3"}},
         FormatConfig(),
         FormatConfig()},
        {"decimals_fraction_keep_fallback",
         {{"decimales_coordenada", 2.5}},
         FormatConfig(),
         FormatConfig()},
        {"contour_3d_blanks",
         {{"contour_output_mode", " 3D "}},
         FormatConfig(),
         with([](FormatConfig& c) { c.contour_output_mode = QStringLiteral("3d"); })},
        {"contour_other_2d",
         {{"contour_output_mode", "4d"}},
         with([](FormatConfig& c) { c.contour_output_mode = QStringLiteral("3d"); }),
         FormatConfig()},
        {"hectare_upper",
         {{"formato_hectarea", "MIXTO"}},
         FormatConfig(),
         with([](FormatConfig& c) { c.formato_hectarea = QStringLiteral("mixto"); })},
        {"unknown_words_take_fallbacks",
         {{"formato_hectarea", "x"},
          {"area_units_mode", "y"},
          {"idioma_rumbo", "fr"},
          {"orden_coordenadas", "z"}},
         mixtoHa,
         mixtoHa},
        {"unknown_words_default_fallbacks",
         {{"formato_hectarea", "x"}, {"area_units_mode", "y"}, {"idioma_rumbo", "fr"}},
         FormatConfig(),
         FormatConfig()},
        {"area_units_ambas",
         {{"area_units_mode", "Ambas"}},
         FormatConfig(),
         with([](FormatConfig& c) { c.area_units_mode = QStringLiteral("ambas"); })},
        {"old_coordinate_order_key",
         {{"coordinate_order", "norte_este"}},
         FormatConfig(),
         with([](FormatConfig& c) { c.orden_coordenadas = QStringLiteral("NE"); })},
        {"new_order_key_wins",
         {{"coordinate_order", "NE"}, {"orden_coordenadas", "ESTE/NORTE"}},
         FormatConfig(),
         FormatConfig()},
        {"bearing_column", {{"rumbo_en_cd", true}}, FormatConfig(), with([](FormatConfig& c) {
             c.rumbo_en_cd = true;
         })},
        {"bearing_column_number_ignored", {{"rumbo_en_cd", 1}}, FormatConfig(), FormatConfig()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(AppConfig::formatConfigFromJson(row.json, row.fallback), row.expected);
    }
}

TEST(ConfigRecordsJson, FormatConfigWritingNormalises)
{
    FormatConfig c;
    c.decimales_angulo = 5;
    c.contour_output_mode = QStringLiteral(" 3d ");
    c.formato_hectarea = QStringLiteral(" Mixto");
    c.area_units_mode = QStringLiteral("hectareas");
    c.orden_coordenadas = QStringLiteral("norte_este");
    c.idioma_rumbo = QStringLiteral("EN");
    const QJsonObject o = AppConfig::formatConfigToJson(c);
    EXPECT_EQ(o.size(), 12);
    EXPECT_EQ(o.value("decimales_angulo").toInt(), 2);
    EXPECT_EQ(o.value("contour_output_mode").toString(), QStringLiteral("2d"));
    EXPECT_EQ(o.value("formato_hectarea").toString(), QStringLiteral("mixto"));
    EXPECT_EQ(o.value("area_units_mode").toString(), QStringLiteral("m2"));
    EXPECT_EQ(o.value("orden_coordenadas").toString(), QStringLiteral("NE"));
    EXPECT_EQ(o.value("idioma_rumbo").toString(), QStringLiteral("en"));
    EXPECT_FALSE(o.contains("coordinate_order"));
}

TEST(ConfigRecordsJson, BasemapReadingClampsAndIsAlwaysOff)
{
    BasemapConfig fallback;
    fallback.enabled = true;
    fallback.provider = QStringLiteral("osm");
    fallback.opacity = 0.4;
    struct Row {
        const char* name;
        QJsonObject json;
        const char* provider;
        double opacity;
        int timeout;
    };
    const Row rows[] = {
        {"empty_object_is_fallback", {}, "osm", 0.4, 5000},
        {"negative_opacity", {{"opacity", -0.5}}, "osm", 0.0, 5000},
        {"large_opacity", {{"opacity", 3}}, "osm", 1.0, 5000},
        {"short_timeout", {{"pdf_prefetch_timeout_ms", 250}}, "osm", 0.4, 1000},
        {"blank_provider", {{"provider", "   "}}, "osm", 0.4, 5000},
        {"provider_trimmed", {{"provider", " google_satellite "}}, "google_satellite", 0.4, 5000},
        {"enabled_true", {{"enabled", true}}, "osm", 0.4, 5000},
        {"opacity_string", {{"opacity", "0.9"}}, "osm", 0.4, 5000},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const BasemapConfig read = AppConfig::basemapConfigFromJson(row.json, fallback);
        EXPECT_FALSE(read.enabled);
        EXPECT_EQ(read.provider, QLatin1String(row.provider));
        EXPECT_EQ(read.opacity, row.opacity);
        EXPECT_EQ(read.pdf_prefetch_timeout_ms, row.timeout);
        EXPECT_TRUE(read.warn_on_approximate_datum);
    }

    BasemapConfig stored;
    stored.enabled = true;
    stored.provider = QString();
    stored.opacity = 2.0;
    stored.pdf_prefetch_timeout_ms = 10;
    const QJsonObject written = AppConfig::basemapConfigToJson(stored);
    EXPECT_EQ(written.value("enabled"), QJsonValue(false));
    EXPECT_EQ(written.value("provider").toString(), QStringLiteral("bing_aerial"));
    EXPECT_EQ(written.value("opacity").toDouble(), 1.0);
    EXPECT_EQ(written.value("pdf_prefetch_timeout_ms").toInt(), 1000);
}

TEST(ConfigRecordsJson, ExportPatternsMatchTheirKeysExactly)
{
    struct Row {
        const char* key;
        ExportNamePattern expected;
    };
    const Row rows[] = {
        {"code_type_lot", ExportNamePattern::CodeTypeLot},
        {"code_lot", ExportNamePattern::CodeLot},
        {"type_lot", ExportNamePattern::TypeLot},
        {"lot_only", ExportNamePattern::LotOnly},
        {"CODE_LOT", ExportNamePattern::CodeTypeLot},
        {" code_lot", ExportNamePattern::CodeTypeLot},
        {"", ExportNamePattern::CodeTypeLot},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        EXPECT_EQ(exportPatternFromKey(QLatin1String(row.key)), row.expected);
    }

    ExportNamingConfig naming;
    naming.plans = ExportNamePattern::LotOnly;
    naming.memories = static_cast<ExportNamePattern>(7);
    const QJsonObject written = naming.toJson();
    EXPECT_EQ(written.value("plans").toString(), QStringLiteral("lot_only"));
    EXPECT_EQ(written.value("memories").toString(), QStringLiteral("code_type_lot"));
    const ExportNamingConfig read =
        ExportNamingConfig::fromJson({{"plans", "type_lot"}, {"memories", 2}});
    EXPECT_EQ(read.plans, ExportNamePattern::TypeLot);
    EXPECT_EQ(read.memories, ExportNamePattern::CodeTypeLot);
}
