// The two settings files: round trips, lenient reading, the unreadable-file mend,
// failed saves and the map key's secret storage.

#include "ConfigTestSupport.h"

#include "model/LotLabelFontPresets.h"

#include <QFileInfo>
#include <QJsonArray>

#include <functional>
#include <thread>
#include <tuple>

using namespace Velmo;
using VelmoTest::ConfigFolderTest;

namespace
{

// Every global setting, in one tuple, so a round trip compares them all at once.
auto globalSettings(const AppConfig& c)
{
    return std::make_tuple(
        c.default_country, c.custom_countries, c.export_file_naming.plans,
        c.export_file_naming.memories, c.ui_language, c.default_coord_system, c.templates_dir,
        c.templates_por_modo, c.usuario_empresa, c.usuario_ingeniero, c.usuario_cip,
        c.geovisor_profesional_nombre, c.geovisor_profesional_celular, c.geovisor_mostrar_nombre,
        c.geovisor_mostrar_celular, c.google_maps_api_key, c.customMapProviders(), c.last_basemap);
}

auto localSettings(const AppConfig& c)
{
    return std::make_tuple(
        c.formatos_decimales, c.memoria_descriptiva_modo, c.memoria_coordenadas_formato,
        c.memoria_tabla_sistema_alternativo, c.memoria_tabla_sistema_alternativo_presentacion,
        c.nomenclatura_linderos_modo, c.canvas_white_background, c.context_menu_theme,
        c.crs_favorites, c.crs_recent, c.lot_label_font_presets, c.lot_label_font_default_preset,
        c.canvas_render_backend, c.zoom_hairline_mode, c.layer_subtypes_enabled,
        c.layer_subtype_values, c.main_canvas_snap, c.layout_designer_snap, c.autosave_enabled,
        c.autosave_interval_minutes, c.ui_scale_mode, c.ui_scale_percent, c.ui_row_extra_pixels,
        c.ui_left_panel_width);
}

CustomMapProviderConfig provider(const char* key, const char* name, const char* type,
                                 const char* url, const char* layers)
{
    CustomMapProviderConfig p;
    p.key = QString::fromUtf8(key);
    p.name = QString::fromUtf8(name);
    p.serviceType = QString::fromUtf8(type);
    p.url = QString::fromUtf8(url);
    p.layers = QString::fromUtf8(layers);
    return p;
}

// Collects the warnings logged while it lives.
class WarningCollector
{
public:
    WarningCollector()
    {
        s_messages.clear();
        m_previous = qInstallMessageHandler(&WarningCollector::handle);
    }
    ~WarningCollector() { qInstallMessageHandler(m_previous); }
    static const QStringList& messages() { return s_messages; }

private:
    static void handle(QtMsgType type, const QMessageLogContext&, const QString& message)
    {
        if (type == QtWarningMsg)
            s_messages.append(message);
    }
    static inline QStringList s_messages;
    QtMessageHandler m_previous = nullptr;
};

} // namespace

TEST_F(ConfigFolderTest, GlobalSettingsSurviveSaveAndLoad)
{
    auto config = makeConfig();
    config->default_country = QStringLiteral("Colombia");
    config->addCustomCountry(QStringLiteral("Zeta"),
                             {{QStringLiteral("Región"), QStringLiteral("Comuna"),
                               QStringLiteral("Barrio"), QStringLiteral("Sector")},
                              QStringLiteral("Barrio {Nivel3}, {Nivel1}"),
                              true});
    config->addCustomCountry(QStringLiteral("alfa"), {{}, QString(), false});
    config->export_file_naming = {ExportNamePattern::LotOnly, ExportNamePattern::CodeLot};
    config->setUiLanguage(QStringLiteral("en"));
    config->default_coord_system.zone = 17;
    config->default_coord_system.hemisphere = QLatin1Char('N');
    config->default_coord_system.datum = Datum::PSAD56;
    config->default_coord_system.datum_label = QStringLiteral("PSAD 56");
    config->default_coord_system.projected_system_id = QStringLiteral("PE_TM_CENTRAL");
    config->templates_dir = QStringLiteral("/home/topo/plantillas");
    config->setMemoriaCustomTemplate(QString::fromUtf8("Lotización"),
                                     QStringLiteral("__BUNDLED_MEMORIA__:lotes.docx"));
    config->setMemoriaCustomTemplate(QString::fromUtf8("Perimétrico"),
                                     QStringLiteral("/home/topo/mi_plantilla.docx"));
    config->usuario_empresa = QStringLiteral("Topografía Andina SAC");
    config->usuario_ingeniero = QString::fromUtf8("Ana Quispe Huamán");
    config->usuario_cip = QStringLiteral("123456");
    config->geovisor_profesional_nombre = QStringLiteral("Ana Quispe");
    config->geovisor_profesional_celular = QStringLiteral("+51 999 888 777");
    config->geovisor_mostrar_nombre = true;
    config->geovisor_mostrar_celular = true;
    config->google_maps_api_key = QStringLiteral("AIza-test-key");
    config->addOrReplaceCustomMapProvider(
        provider("ign", "IGN Perú", "wms", "https://ign.example/wms", "limites,vias"));
    CustomMapProviderConfig arcgis =
        provider("esri_topo", "Topográfico", "arcgis", "https://arcgis.example/MapServer", "");
    arcgis.attribution = QStringLiteral("Esri");
    arcgis.wmsCrs = QStringLiteral("EPSG:3857");
    arcgis.wmsVersion = QStringLiteral("1.1.1");
    arcgis.maxZoom = 17;
    arcgis.transparent = false;
    config->addOrReplaceCustomMapProvider(arcgis);
    config->last_basemap = {false, QStringLiteral("esri_world"), 0.5, 7000, false};
    ASSERT_EQ(config->customMapProviders().size(), 2);
    config->saveGlobal();

    auto loaded = makeConfig();
    loaded->loadGlobal();
    EXPECT_EQ(globalSettings(*loaded), globalSettings(*config));
    EXPECT_NE(globalSettings(*loaded), globalSettings(*makeConfig())); // not all defaults

    // Loading and saving again writes the same file.
    const QByteArray first = readFile(globalPath());
    loaded->saveGlobal();
    EXPECT_EQ(readFile(globalPath()), first);
    EXPECT_EQ(readJson(globalPath()).keys().size(), 10);
}

TEST_F(ConfigFolderTest, LocalSettingsSurviveSaveAndLoad)
{
    auto config = makeConfig();
    FormatConfig& f = config->formatos_decimales;
    f = {3,
         1,
         2,
         3,
         1,
         0,
         QStringLiteral("3d"),
         QStringLiteral("mixto"),
         QStringLiteral("ambas"),
         QStringLiteral("NE"),
         QStringLiteral("en"),
         true};
    config->memoria_descriptiva_modo = QStringLiteral("Notarial");
    config->memoria_coordenadas_formato = QStringLiteral("XY");
    config->memoria_tabla_sistema_alternativo = true;
    config->memoria_tabla_sistema_alternativo_presentacion = QStringLiteral("columns");
    config->nomenclatura_linderos_modo = QStringLiteral("Frentes");
    config->canvas_white_background = false;
    config->setContextMenuTheme(QStringLiteral("verde"));
    config->crs_favorites = QJsonArray{QJsonObject{{"epsg", 32718}}, "local"};
    config->crs_recent = QJsonArray{24891, QJsonArray{1, 2}};
    // Already seeded: the array is stored as it is.
    config->lot_label_font_presets =
        QJsonArray{QJsonObject{{"id", "mio"}, {"name", "Mío"}, {"fonts", QJsonObject{}}}};
    config->lot_label_font_presets_seeded = 2;
    config->lot_label_font_default_preset = QStringLiteral("mio");
    config->setCanvasRenderBackend(QStringLiteral("software-opengl"));
    config->zoom_hairline_mode = true;
    config->layer_subtypes_enabled = true;
    config->setLayerSubtypeValues({QStringLiteral("Principal"), QStringLiteral("Auxiliar")});
    config->main_canvas_snap = {true, true, false, false, true, true, true, true, true};
    config->layout_designer_snap = {false, true, true, false, false, true, false, true, false};
    config->autosave_enabled = false;
    config->autosave_interval_minutes = 12;
    config->ui_scale_mode = UiScaleMode::Manual;
    config->ui_scale_percent = 100; // manual at 100: the mode key must carry it
    config->ui_row_extra_pixels = -4;
    config->ui_left_panel_width = 500;
    config->saveLocal();

    auto loaded = makeConfig();
    loaded->lot_label_font_presets_seeded = 0;
    loaded->loadLocal();
    EXPECT_EQ(localSettings(*loaded), localSettings(*config));
    EXPECT_EQ(loaded->lot_label_font_presets_seeded, 2);
    EXPECT_NE(localSettings(*loaded), localSettings(*makeConfig()));

    const QByteArray first = readFile(localPath());
    loaded->saveLocal();
    EXPECT_EQ(readFile(localPath()), first);
}

TEST_F(ConfigFolderTest, GlobalFileIsReadLeniently)
{
    struct Row {
        const char* name;
        QJsonObject file;
        std::function<void(AppConfig&)> check;
    };
    const auto zone17 = [] {
        CoordSystemParams c;
        c.zone = 17;
        c.datum_label = QStringLiteral("WGS 84");
        return c;
    }();
    const Row rows[] = {
        {"coord_missing_keeps_current", {},
         [](AppConfig& c) { EXPECT_EQ(c.default_coord_system.zone, 19); }},
        {"coord_empty_object_keeps_current", {{"default_coord_system", QJsonObject()}},
         [](AppConfig& c) { EXPECT_EQ(c.default_coord_system.zone, 19); }},
        {"coord_only_zone", {{"default_coord_system", QJsonObject{{"zone", 17}}}},
         [&](AppConfig& c) { EXPECT_EQ(c.default_coord_system, zone17); }},
        {"zone_as_string", {{"default_coord_system", QJsonObject{{"zone", "17"}}}},
         [](AppConfig& c) { EXPECT_EQ(c.default_coord_system.zone, 18); }},
        {"zone_fraction", {{"default_coord_system", QJsonObject{{"zone", 17.5}}}},
         [](AppConfig& c) { EXPECT_EQ(c.default_coord_system.zone, 18); }},
        {"zone_beyond_int", {{"default_coord_system", QJsonObject{{"zone", 1e12}}}},
         [](AppConfig& c) { EXPECT_EQ(c.default_coord_system.zone, 18); }},
        {"hemisphere_empty",
         {{"default_coord_system", QJsonObject{{"zone", 17}, {"hemisphere", ""}}}},
         [](AppConfig& c) { EXPECT_EQ(c.default_coord_system.hemisphere, QLatin1Char('S')); }},
        {"hemisphere_first_char_as_given",
         {{"default_coord_system", QJsonObject{{"hemisphere", "norte"}}}},
         [](AppConfig& c) { EXPECT_EQ(c.default_coord_system.hemisphere, QLatin1Char('n')); }},
        {"datum_label_psad_lower",
         {{"default_coord_system", QJsonObject{{"datum_label", " psad 56 "}}}},
         [](AppConfig& c) {
             EXPECT_EQ(c.default_coord_system.datum, Datum::PSAD56);
             EXPECT_EQ(c.default_coord_system.datum_label, QStringLiteral("psad 56"));
         }},
        {"datum_used_without_label", {{"default_coord_system", QJsonObject{{"datum", "PSAD56"}}}},
         [](AppConfig& c) { EXPECT_EQ(c.default_coord_system.datum, Datum::PSAD56); }},
        {"local_mode_drops_projected_id",
         {{"default_coord_system",
           QJsonObject{{"coordinate_mode", " Local "}, {"projected_system_id", "PE_TM"}}}},
         [](AppConfig& c) {
             EXPECT_EQ(c.default_coord_system.coordinate_mode, QStringLiteral("local"));
             EXPECT_EQ(c.default_coord_system.projected_system_id, QString());
         }},
        {"old_system_type_key", {{"default_coord_system", QJsonObject{{"system_type", "local"}}}},
         [](AppConfig& c) {
             EXPECT_EQ(c.default_coord_system.coordinate_mode, QStringLiteral("local"));
         }},
        {"providers_clamped_and_defaulted",
         {{"external_services",
           QJsonObject{{"custom_map_providers",
                        QJsonArray{QJsonObject{{"key", "a"},
                                               {"name", "A"},
                                               {"url", "u"},
                                               {"layers", "l"},
                                               {"max_zoom", 0},
                                               {"wms_crs", "   "}},
                                   QJsonObject{{"key", "b"},
                                               {"name", "B"},
                                               {"url", "u"},
                                               {"layers", "l"},
                                               {"max_zoom", 25},
                                               {"wms_version", ""}},
                                   QJsonObject{{"key", "c"},
                                               {"name", "C"},
                                               {"url", "u"},
                                               {"layers", "l"},
                                               {"transparent", "no"}},
                                   "not an object",
                                   QJsonObject{{"key", "d"}, {"name", "D"}, {"url", "u"}}}}}}},
         [](AppConfig& c) {
             const auto& p = c.customMapProviders();
             ASSERT_EQ(p.size(), 3); // "d" is WMS without layers
             EXPECT_EQ(p[0].maxZoom, 1);
             EXPECT_EQ(p[0].wmsCrs, QStringLiteral("CRS:84"));
             EXPECT_EQ(p[1].maxZoom, 22);
             EXPECT_EQ(p[1].wmsVersion, QStringLiteral("1.3.0"));
             EXPECT_EQ(p[2].maxZoom, 20);
             EXPECT_TRUE(p[2].transparent);
         }},
        {"templates_drop_empty_and_non_strings",
         {{"memoria_personalizada",
           QJsonObject{{"templates_por_modo",
                        QJsonObject{{"A", ""}, {"B", 5}, {"C", "__BUNDLED_MEMORIA__:c.docx"}}}}}},
         [](AppConfig& c) {
             EXPECT_EQ(c.templates_por_modo,
                       (QMap<QString, QString>{{"C", "__BUNDLED_MEMORIA__:c.docx"}}));
         }},
        {"countries_empty_object", {{"custom_countries", QJsonObject()}},
         [](AppConfig& c) { EXPECT_TRUE(c.custom_countries.isEmpty()); }},
        {"country_label_number_is_empty",
         {{"custom_countries",
           QJsonObject{{"Atlantis", QJsonObject{{"labels", QJsonArray{"Isla", 7, "Bahía"}},
                                                {"require_n3", "yes"}}}}}},
         [](AppConfig& c) {
             const AdminSystem expected{{"Isla", "", QString::fromUtf8("Bahía")}, "", false};
             EXPECT_EQ(c.custom_countries, (QMap<QString, AdminSystem>{{"Atlantis", expected}}));
         }},
        {"wrong_types_take_fallbacks",
         {{"default_country", 5},
          {"usuario", QJsonArray{"x"}},
          {"geovisor", QJsonObject{{"mostrar_nombre", 1}, {"profesional_nombre", true}}},
          {"ui_language", QJsonArray()}},
         [](AppConfig& c) {
             EXPECT_EQ(c.default_country, QStringLiteral("Peru"));
             EXPECT_EQ(c.usuario_empresa, QString());
             EXPECT_FALSE(c.geovisor_mostrar_nombre);
             EXPECT_EQ(c.geovisor_profesional_nombre, QString());
             EXPECT_EQ(c.ui_language, QStringLiteral("en")); // kept
         }},
        {"unknown_language_keeps_current", {{"ui_language", "fr"}},
         [](AppConfig& c) { EXPECT_EQ(c.ui_language, QStringLiteral("en")); }},
        {"naming_missing_gives_defaults", {},
         [](AppConfig& c) {
             EXPECT_EQ(c.export_file_naming, ExportNamingConfig());
             EXPECT_TRUE(c.custom_countries.isEmpty());
             EXPECT_TRUE(c.customMapProviders().isEmpty());
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        writeJson(globalPath(), row.file);
        auto config = makeConfig();
        // Current values that the file must either keep or replace.
        config->default_coord_system.zone = 19;
        config->ui_language = QStringLiteral("en");
        config->export_file_naming.plans = ExportNamePattern::LotOnly;
        config->addCustomCountry(QStringLiteral("Antes"), {});
        config->addOrReplaceCustomMapProvider(provider("old", "Old", "arcgis", "u", ""));
        config->loadGlobal();
        row.check(*config);
    }
}

TEST_F(ConfigFolderTest, GlobalFileIsWrittenNormalised)
{
    auto config = makeConfig();
    config->default_coord_system.datum_label = QStringLiteral("psad 56");
    config->default_coord_system.datum = Datum::PSAD56;
    config->default_coord_system.coordinate_mode = QStringLiteral(" LOCAL ");
    config->default_coord_system.projected_system_id = QStringLiteral("PE_TM");
    config->ui_language = QStringLiteral("en_GB"); // set directly, bypassing the setter
    config->templates_por_modo.insert(QStringLiteral("Vacío"), QString());
    config->saveGlobal();
    const QJsonObject root = readJson(globalPath());
    const QJsonObject coord = root.value("default_coord_system").toObject();
    EXPECT_EQ(coord.value("datum").toString(), QStringLiteral("PSAD 56"));
    EXPECT_EQ(coord.value("datum_label").toString(), QStringLiteral("PSAD 56"));
    EXPECT_EQ(coord.value("coordinate_mode").toString(), QStringLiteral("local"));
    EXPECT_FALSE(coord.contains("projected_system_id"));
    EXPECT_EQ(root.value("ui_language").toString(), QStringLiteral("en"));
    EXPECT_EQ(root.value("memoria_personalizada").toObject().value("templates_por_modo"),
              QJsonValue(QJsonObject()));
}

TEST_F(ConfigFolderTest, LocalFileIsReadLeniently)
{
    struct Row {
        const char* name;
        QJsonObject file;
        std::function<void(AppConfig&)> check;
    };
    const Row rows[] = {
        {"presentation_columns",
         {{"memoria_tabla_sistema_alternativo_presentacion", " Columns "}},
         [](AppConfig& c) {
             EXPECT_EQ(c.memoria_tabla_sistema_alternativo_presentacion, QStringLiteral("columns"));
         }},
        {"presentation_other",
         {{"memoria_tabla_sistema_alternativo_presentacion", "tabla"}},
         [](AppConfig& c) {
             EXPECT_EQ(c.memoria_tabla_sistema_alternativo_presentacion,
                       QStringLiteral("separate"));
         }},
        {"seeded_true_is_one",
         {{"lot_label_font_presets_seeded", true}},
         [](AppConfig& c) { EXPECT_EQ(c.lot_label_font_presets_seeded, 1); }},
        {"scale_percent_100_is_auto",
         {{"ui_scale_percent", 100}},
         [](AppConfig& c) { EXPECT_EQ(c.ui_scale_mode, UiScaleMode::Automatic); }},
        {"scale_percent_125_is_manual",
         {{"ui_scale_percent", 125}},
         [](AppConfig& c) {
             EXPECT_EQ(c.ui_scale_mode, UiScaleMode::Manual);
             EXPECT_EQ(c.ui_scale_percent, 125);
         }},
        {"scale_percent_250_clamped_manual",
         {{"ui_scale_percent", 250}},
         [](AppConfig& c) {
             EXPECT_EQ(c.ui_scale_mode, UiScaleMode::Manual);
             EXPECT_EQ(c.ui_scale_percent, 200);
         }},
        {"scale_mode_upper",
         {{"ui_scale_mode", "MANUAL"}},
         [](AppConfig& c) {
             EXPECT_EQ(c.ui_scale_mode, UiScaleMode::Manual);
             EXPECT_EQ(c.ui_scale_percent, 100);
         }},
        {"scale_mode_not_string",
         {{"ui_scale_mode", 1}, {"ui_scale_percent", 125}},
         [](AppConfig& c) { EXPECT_EQ(c.ui_scale_mode, UiScaleMode::Automatic); }},
        {"autosave_zero",
         {{"autosave_interval_minutes", 0}},
         [](AppConfig& c) { EXPECT_EQ(c.autosave_interval_minutes, 1); }},
        {"autosave_ninety",
         {{"autosave_interval_minutes", 90}},
         [](AppConfig& c) { EXPECT_EQ(c.autosave_interval_minutes, 60); }},
        {"autosave_string",
         {{"autosave_interval_minutes", "10"}},
         [](AppConfig& c) { EXPECT_EQ(c.autosave_interval_minutes, 5); }},
        {"rows_and_panel_clamped_low",
         {{"ui_row_extra_pixels", -20}, {"ui_left_panel_width", 100}},
         [](AppConfig& c) {
             EXPECT_EQ(c.ui_row_extra_pixels, -8);
             EXPECT_EQ(c.ui_left_panel_width, 300);
         }},
        {"panel_clamped_high",
         {{"ui_left_panel_width", 1000}, {"ui_row_extra_pixels", 40}},
         [](AppConfig& c) {
             EXPECT_EQ(c.ui_left_panel_width, 680);
             EXPECT_EQ(c.ui_row_extra_pixels, 20);
         }},
        {"subtypes_cleaned",
         {{"layer_subtype_values", QJsonArray{" A", "a", 3, "B"}}},
         [](AppConfig& c) {
             EXPECT_EQ(c.layer_subtype_values, (QStringList{QStringLiteral("A"), "B"}));
         }},
        {"no_snap_keeps_flags_no_formats_resets",
         {{"layout_designer_snap", QJsonObject{{"show_grid", true}, {"enabled", "x"}}}},
         [](AppConfig& c) {
             EXPECT_EQ(c.main_canvas_snap,
                       (SnapPreferences{true, true, false, false, true, true, true, true, true}));
             EXPECT_EQ(c.layout_designer_snap,
                       (SnapPreferences{true, true, false, false, true, true, true, true, true}));
             EXPECT_EQ(c.formatos_decimales, FormatConfig());
         }},
        {"enumerations_normalised",
         {{"canvas_render_backend", " OpenGL"}, {"context_menu_theme", 5}},
         [](AppConfig& c) {
             EXPECT_EQ(c.canvas_render_backend, QStringLiteral("opengl"));
             EXPECT_EQ(c.context_menu_theme, QStringLiteral("blanco"));
         }},
        {"opaque_arrays_of_other_type",
         {{"crs_favorites", QJsonObject{{"a", 1}}}, {"crs_recent", "x"}},
         [](AppConfig& c) {
             EXPECT_EQ(c.crs_favorites, QJsonArray());
             EXPECT_EQ(c.crs_recent, QJsonArray());
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        writeJson(localPath(), row.file);
        auto config = makeConfig();
        const SnapPreferences current{true, true, false, false, true, true, true, true, true};
        config->main_canvas_snap = current;
        config->layout_designer_snap = current;
        config->formatos_decimales.decimales_area = 5;
        config->context_menu_theme = QStringLiteral("oscuro");
        config->loadLocal();
        row.check(*config);
    }
}

TEST_F(ConfigFolderTest, LocalSaveSeedsStarterPresetsUntilMarked)
{
    auto config = makeConfig();
    const QJsonArray mine{QJsonObject{{"id", "mio"}, {"name", "Mío"}}};
    config->lot_label_font_presets = mine;
    config->lot_label_font_presets_seeded = 1;
    config->saveLocal();
    QJsonObject root = readJson(localPath());
    EXPECT_EQ(root.value("lot_label_font_presets").toArray(), seedStarterLotLabelFontPresets(mine));
    EXPECT_EQ(root.value("lot_label_font_presets").toArray().size(), 10);
    EXPECT_EQ(root.value("lot_label_font_presets_seeded").toInt(), 2);
    // The save changes nothing in memory.
    EXPECT_EQ(config->lot_label_font_presets, mine);
    EXPECT_EQ(config->lot_label_font_presets_seeded, 1);
    EXPECT_FALSE(root.contains("lot_label_font_default_preset"));

    config->lot_label_font_presets_seeded = 2;
    config->saveLocal();
    root = readJson(localPath());
    EXPECT_EQ(root.value("lot_label_font_presets").toArray(), mine);
}

// A damaged settings file is read as empty; before the next save could overwrite the
// user's countries, map services and data with that, the file is kept aside.
TEST_F(ConfigFolderTest, UnreadableFilesAreSetAsideNotOverwritten)
{
    struct Row {
        const char* name;
        bool global;
        QByteArray bytes;
        bool keptAside;
    };
    const Row rows[] = {
        {"global_truncated", true, R"({"custom_countries": {"Atlantis": {"labels": ["Isla")", true},
        {"global_top_level_array", true, "[1, 2, 3]", true},
        {"global_empty_file", true, "  \n", false},
        {"local_garbage", false, QByteArray("\x00\x01garbage{", 11), true},
        {"local_truncated", false, R"({"crs_favorites": [{"epsg": 32718})", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        for (const QString& name : otherFiles())
            QFile::remove(m_dir.filePath(name));
        const QString path = row.global ? globalPath() : localPath();
        writeFile(path, row.bytes);

        auto config = makeConfig();
        config->addCustomCountry(QStringLiteral("Antes"), {});
        config->crs_favorites = QJsonArray{1};
        WarningCollector warnings;
        if (row.global)
            config->loadGlobal();
        else
            config->loadLocal();

        // Read as an empty object.
        if (row.global)
            EXPECT_TRUE(config->custom_countries.isEmpty());
        else
            EXPECT_EQ(config->crs_favorites, QJsonArray());

        const QStringList aside = otherFiles();
        if (!row.keptAside) {
            EXPECT_TRUE(aside.isEmpty()) << aside.join(' ').toStdString();
            continue;
        }
        ASSERT_EQ(aside.size(), 1);
        EXPECT_TRUE(aside.first().startsWith(QFileInfo(path).fileName() + ".unreadable-"))
            << aside.first().toStdString();
        EXPECT_EQ(readFile(m_dir.filePath(aside.first())), row.bytes);
        EXPECT_FALSE(QFileInfo::exists(path));
        ASSERT_EQ(warnings.messages().size(), 1);
        EXPECT_TRUE(warnings.messages().first().startsWith("[AppConfig]"));

        // The next save writes a fresh file and leaves the kept one alone.
        if (row.global)
            config->saveGlobal();
        else
            config->saveLocal();
        EXPECT_TRUE(QFileInfo::exists(path));
        EXPECT_EQ(readFile(m_dir.filePath(aside.first())), row.bytes);
    }
}

TEST_F(ConfigFolderTest, SettingAsideTwiceKeepsBothCopies)
{
    writeFile(globalPath(), "{broken one");
    makeConfig()->loadGlobal();
    writeFile(globalPath(), "{broken two");
    makeConfig()->loadGlobal();
    QStringList aside = otherFiles();
    ASSERT_EQ(aside.size(), 2);
    QList<QByteArray> contents{readFile(m_dir.filePath(aside[0])),
                               readFile(m_dir.filePath(aside[1]))};
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, (QList<QByteArray>{"{broken one", "{broken two"}));
}

TEST_F(ConfigFolderTest, FailedSaveIsLoggedAndKeepsWhatWasThere)
{
    // A folder where the file should be: the save cannot replace it.
    ASSERT_TRUE(QDir().mkpath(globalPath()));
    auto config = makeConfig();
    config->default_country = QStringLiteral("Chile");
    {
        WarningCollector warnings;
        config->saveGlobal();
        ASSERT_EQ(warnings.messages().size(), 1);
        EXPECT_TRUE(warnings.messages().first().startsWith("[AppConfig]"));
        EXPECT_TRUE(warnings.messages().first().contains(globalPath()));
    }
    EXPECT_TRUE(QFileInfo(globalPath()).isDir());
    EXPECT_EQ(config->default_country, QStringLiteral("Chile"));

    // A settings folder that cannot be created: a regular file stands in its way.
    writeFile(m_dir.filePath("bloqueo"), "x");
    qputenv("VELMAROSCAN_CONFIG_DIR", m_dir.filePath("bloqueo/sub").toUtf8());
    {
        WarningCollector warnings;
        config->saveLocal();
        ASSERT_EQ(warnings.messages().size(), 1);
        EXPECT_TRUE(warnings.messages().first().startsWith("[AppConfig]"));
    }
    EXPECT_EQ(readFile(m_dir.filePath("bloqueo")), QByteArray("x"));
}

TEST_F(ConfigFolderTest, MissingFilesLeaveSettingsUnchanged)
{
    auto config = makeConfig();
    config->default_country = QStringLiteral("Chile");
    config->addCustomCountry(QStringLiteral("Atlantis"), {});
    config->formatos_decimales.decimales_area = 5;
    config->loadGlobal();
    config->loadLocal();
    EXPECT_EQ(config->default_country, QStringLiteral("Chile"));
    EXPECT_TRUE(config->isCustomCountry(QStringLiteral("Atlantis")));
    EXPECT_EQ(config->formatos_decimales.decimales_area, 5);
    EXPECT_TRUE(otherFiles().isEmpty());
}

// ---- The map key --------------------------------------------------------------------

TEST_F(ConfigFolderTest, KeyInAnOldFileMovesToTheSecretStore)
{
    writeJson(globalPath(),
              {{"external_services",
                QJsonObject{{"google_maps_platform", QJsonObject{{"api_key", "  AIza-old  "}}}}}});
    auto config = makeConfig();
    config->loadGlobal();
    EXPECT_EQ(config->google_maps_api_key, QStringLiteral("AIza-old"));
    config->saveGlobal();

    const QJsonObject services = readJson(globalPath()).value("external_services").toObject();
    EXPECT_EQ(services.value("google_maps_platform"), QJsonValue(QJsonObject()));
    EXPECT_FALSE(readFile(globalPath()).contains("AIza-old"));
    EXPECT_EQ(m_secrets->entries().value(AppConfig::mapKeySecretName()),
              QStringLiteral("AIza-old"));
    EXPECT_EQ(config->secretStorageNotice(), QString());

    auto next = makeConfig();
    next->loadGlobal();
    EXPECT_EQ(next->google_maps_api_key, QStringLiteral("AIza-old"));

    // Clearing the key removes it from the store.
    next->google_maps_api_key.clear();
    next->saveGlobal();
    EXPECT_FALSE(m_secrets->entries().contains(AppConfig::mapKeySecretName()));
}

TEST_F(ConfigFolderTest, KeyStaysInMemoryWithoutASecretService)
{
    m_secrets = std::make_shared<MemorySecretStore>(false);
    writeJson(globalPath(),
              {{"external_services",
                QJsonObject{{"google_maps_platform", QJsonObject{{"api_key", "AIza-old"}}}}}});
    auto config = makeConfig();
    config->loadGlobal();
    EXPECT_EQ(config->google_maps_api_key, QStringLiteral("AIza-old"));
    config->saveGlobal();
    EXPECT_FALSE(readFile(globalPath()).contains("AIza-old"));
    EXPECT_EQ(config->google_maps_api_key, QStringLiteral("AIza-old"));
    EXPECT_TRUE(config->secretStorageNotice().contains(QStringLiteral("solo en memoria")))
        << config->secretStorageNotice().toStdString();

    // Loading the file again keeps the key held in memory.
    config->loadGlobal();
    EXPECT_EQ(config->google_maps_api_key, QStringLiteral("AIza-old"));

    // A fresh start without the service knows at its first load.
    auto fresh = makeConfig();
    EXPECT_EQ(fresh->secretStorageNotice(), QString());
    fresh->loadGlobal();
    EXPECT_EQ(fresh->google_maps_api_key, QString());
    EXPECT_FALSE(fresh->secretStorageNotice().isEmpty());
}

TEST_F(ConfigFolderTest, KeyIsReadFromTheStoreWhenTheFileIsMissing)
{
    m_secrets->write(AppConfig::mapKeySecretName(), QStringLiteral("AIza-stored"));
    auto config = makeConfig();
    config->loadGlobal(); // no config.json yet
    EXPECT_EQ(config->google_maps_api_key, QStringLiteral("AIza-stored"));
    config->saveGlobal();
    EXPECT_EQ(m_secrets->entries().value(AppConfig::mapKeySecretName()),
              QStringLiteral("AIza-stored"));
}

TEST(KeychainSecretStore, OffTheApplicationThreadItIsUnavailableAtOnce)
{
    // Jobs need the GUI thread's event loop; elsewhere the store must fail fast
    // instead of waiting for its time-out.
    std::optional<QString> read = QStringLiteral("not run");
    bool available = true;
    bool written = true;
    std::thread worker([&] {
        KeychainSecretStore store(QStringLiteral("velmo-tests"), 60000);
        read = store.read(QStringLiteral("k"));
        written = store.write(QStringLiteral("k"), QStringLiteral("v"));
        available = store.available();
    });
    worker.join();
    EXPECT_EQ(read, std::nullopt);
    EXPECT_FALSE(written);
    EXPECT_FALSE(available);
}
