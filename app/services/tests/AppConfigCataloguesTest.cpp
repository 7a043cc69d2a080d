// Countries and administrative levels, custom map providers and report templates.

#include "ConfigTestSupport.h"

#include <QTemporaryDir>

using namespace Velmo;

namespace
{

const AdminSystem kPeru{{"Departamento", "Provincia", "Distrito", "Sector"},
                        "Distrito de {Nivel3}, Provincia de {Nivel2}, Departamento de {Nivel1}",
                        true};

CustomMapProviderConfig provider(const char* key, const char* name, const char* type,
                                 const char* url, const char* layers, int maxZoom = 20)
{
    CustomMapProviderConfig p;
    p.key = QString::fromUtf8(key);
    p.name = QString::fromUtf8(name);
    p.serviceType = QString::fromUtf8(type);
    p.url = QString::fromUtf8(url);
    p.layers = QString::fromUtf8(layers);
    p.maxZoom = maxZoom;
    return p;
}

} // namespace

TEST(AppConfigCountries, BuiltInCatalogue)
{
    const AppConfig config(std::make_unique<MemorySecretStore>());
    const QStringList names = config.builtinCountries();
    ASSERT_EQ(names.size(), 24);
    EXPECT_EQ(names.mid(0, 5), (QStringList{"Argentina", "Belice", "Bolivia", "Brasil", "Chile"}));
    EXPECT_EQ(names.mid(21), (QStringList{"Surinam", "Uruguay", "Venezuela"}));
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(config.adminSystem(name).labels.size(), 4);
        EXPECT_FALSE(config.adminSystem(name).exportFormat.trimmed().isEmpty());
    }
    EXPECT_EQ(config.adminSystem(QStringLiteral("Peru")), kPeru);
    const AdminSystem argentina{
        {"Provincia", "Departamento/Partido", "Municipio/Localidad", "Sector"},
        "{n3_or_n2}, Provincia de {Nivel1}",
        false};
    EXPECT_EQ(config.adminSystem(QStringLiteral("Argentina")), argentina);
    const AdminSystem puertoRico{{"Municipio", "Barrio", "Sector", "Subsector"},
                                 "Sector {Nivel3}, Barrio {Nivel2}, Municipio {Nivel1}",
                                 false};
    EXPECT_EQ(config.adminSystem(QStringLiteral("Puerto Rico")), puertoRico);
    EXPECT_EQ(config.adminSystem(QStringLiteral("Costa Rica")).labels.at(1),
              QString::fromUtf8("Cantón"));
    EXPECT_TRUE(config.adminSystem(QStringLiteral("Panama")).requireN3);
}

TEST(AppConfigCountries, LookUpFallsBackToPeru)
{
    const AppConfig config(std::make_unique<MemorySecretStore>());
    EXPECT_EQ(config.adminSystem(QString()), kPeru);
    EXPECT_EQ(config.adminSystem(QStringLiteral("Narnia")), kPeru);
    EXPECT_EQ(config.adminSystem(QStringLiteral("peru")), kPeru); // exact names only
    EXPECT_FALSE(config.isCustomCountry(QStringLiteral("Peru")));
}

TEST(AppConfigCountries, CustomCountryShadowsTheBuiltInOne)
{
    AppConfig config(std::make_unique<MemorySecretStore>());
    const AdminSystem mine{
        {"Región", "Provincia", "Distrito", "Centro poblado"}, "{Sector}", false};
    config.addCustomCountry(QStringLiteral("Peru"), mine);
    EXPECT_EQ(config.adminSystem(QStringLiteral("Peru")), mine);
    EXPECT_TRUE(config.isCustomCountry(QStringLiteral("Peru")));
    EXPECT_EQ(config.availableCountries().count(QStringLiteral("Peru")), 1);
    EXPECT_EQ(config.availableCountries().size(), 24);

    config.removeCustomCountry(QStringLiteral("Peru"));
    EXPECT_EQ(config.adminSystem(QStringLiteral("Peru")), kPeru);

    // Removing a built-in-only name changes neither map.
    config.removeCustomCountry(QStringLiteral("Chile"));
    EXPECT_EQ(config.builtinCountries().size(), 24);
    EXPECT_TRUE(config.builtinCountries().contains(QStringLiteral("Chile")));
    EXPECT_TRUE(config.custom_countries.isEmpty());
}

TEST(AppConfigCountries, AvailableCountriesSortUpperCaseFirst)
{
    AppConfig config(std::make_unique<MemorySecretStore>());
    config.addCustomCountry(QStringLiteral("alfa"), {});
    config.addCustomCountry(QStringLiteral("Zeta"), {});
    const QStringList names = config.availableCountries();
    ASSERT_EQ(names.size(), 26);
    EXPECT_EQ(names.mid(23), (QStringList{"Venezuela", "Zeta", "alfa"}));
    EXPECT_EQ(config.adminSystem(QStringLiteral("alfa")), AdminSystem());
}

TEST(AppConfigMapProviders, ProvidersAreNormalisedAndValidated)
{
    struct Row {
        const char* name;
        CustomMapProviderConfig given;
        bool added;
        const char* type;
        int maxZoom;
    };
    const Row rows[] = {
        {"mapserver_blanks", provider("k", "N", " MapServer ", "u", ""), true, "arcgis_mapserver",
         20},
        {"unknown_type_is_wms_without_layers", provider("k", "N", "xyz", "u", ""), false, "", 0},
        {"wms_without_layers", provider("k", "N", "wms", "u", "  "), false, "", 0},
        {"arcgis_without_layers", provider("k", "N", "arcgis", "u", ""), true, "arcgis_mapserver",
         20},
        {"zoom_zero", provider("k", "N", "wms", "u", "l", 0), true, "wms", 1},
        {"zoom_thirty", provider("k", "N", "wms", "u", "l", 30), true, "wms", 22},
        {"zoom_max", provider("k", "N", "wms", "u", "l", 22), true, "wms", 22},
        {"blank_key", provider("  ", "N", "wms", "u", "l"), false, "", 0},
        {"blank_name", provider("k", " ", "wms", "u", "l"), false, "", 0},
        {"blank_url", provider("k", "N", "wms", "", "l"), false, "", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        AppConfig config(std::make_unique<MemorySecretStore>());
        config.addOrReplaceCustomMapProvider(row.given);
        ASSERT_EQ(config.customMapProviders().size(), row.added ? 1 : 0);
        if (!row.added)
            continue;
        EXPECT_EQ(config.customMapProviders().first().serviceType, QLatin1String(row.type));
        EXPECT_EQ(config.customMapProviders().first().maxZoom, row.maxZoom);
    }
}

TEST(AppConfigMapProviders, KeysIdentifyEntries)
{
    AppConfig config(std::make_unique<MemorySecretStore>());
    CustomMapProviderConfig a = provider(" ign ", " IGN ", "wms", " https://a ", " capas ");
    a.attribution = QStringLiteral(" (c) IGN ");
    config.addOrReplaceCustomMapProvider(a);
    config.addOrReplaceCustomMapProvider(provider("other", "Other", "arcgis", "u", ""));
    config.addOrReplaceCustomMapProvider(provider("IGN", "Mayúsculas", "arcgis", "u", ""));
    ASSERT_EQ(config.customMapProviders().size(), 3); // keys are case-sensitive

    CustomMapProviderConfig expected = provider("ign", "IGN", "wms", "https://a", "capas");
    expected.attribution = QStringLiteral(" (c) IGN "); // not trimmed
    EXPECT_EQ(config.customMapProviders().first(), expected);

    // Replacing keeps the position.
    config.addOrReplaceCustomMapProvider(provider("ign", "IGN 2", "arcgis", "u2", ""));
    EXPECT_EQ(config.customMapProviders().first().name, QStringLiteral("IGN 2"));
    EXPECT_EQ(config.customMapProviders().size(), 3);

    EXPECT_FALSE(config.removeCustomMapProvider(QStringLiteral("  ")));
    EXPECT_FALSE(config.removeCustomMapProvider(QStringLiteral("missing")));
    EXPECT_EQ(config.customMapProviders().size(), 3);
    EXPECT_TRUE(config.removeCustomMapProvider(QStringLiteral(" other ")));
    ASSERT_EQ(config.customMapProviders().size(), 2);
    EXPECT_EQ(config.customMapProviders().at(1).key, QStringLiteral("IGN"));
}

TEST(AppConfigMapProviders, SetKeepsFirstPlaceAndLastValues)
{
    AppConfig config(std::make_unique<MemorySecretStore>());
    config.addOrReplaceCustomMapProvider(provider("old", "Old", "arcgis", "u", ""));
    config.setCustomMapProviders(
        {provider("k", "one", "arcgis", "u", ""), provider("m", "em", "arcgis", "u", ""),
         provider("k", "two", "arcgis", "u", ""), provider("c", "no url", "arcgis", "", "")});
    ASSERT_EQ(config.customMapProviders().size(), 2);
    EXPECT_EQ(config.customMapProviders().at(0).key, QStringLiteral("k"));
    EXPECT_EQ(config.customMapProviders().at(0).name, QStringLiteral("two"));
    EXPECT_EQ(config.customMapProviders().at(1).key, QStringLiteral("m"));
}

TEST(AppConfigReportTemplates, ModeMap)
{
    AppConfig config(std::make_unique<MemorySecretStore>());
    const QString mode = QString::fromUtf8("Lotización");
    config.setMemoriaCustomTemplate(mode, QStringLiteral("/a.docx"));
    EXPECT_EQ(config.memoriaCustomTemplate(mode), QStringLiteral("/a.docx"));
    EXPECT_EQ(config.memoriaCustomTemplate(QStringLiteral("lotización")), QString());
    config.setMemoriaCustomTemplate(mode, QString());
    EXPECT_EQ(config.memoriaCustomTemplate(mode), QString());
    EXPECT_FALSE(config.templates_por_modo.contains(mode));
    config.setMemoriaCustomTemplate(mode, QStringLiteral(" x "));
    EXPECT_EQ(config.memoriaCustomTemplate(mode), QStringLiteral(" x ")); // not trimmed
    config.clearMemoriaCustomTemplate(mode);
    config.clearMemoriaCustomTemplate(QStringLiteral("absent"));
    EXPECT_TRUE(config.templates_por_modo.isEmpty());
}

TEST(AppConfigReportTemplates, BundledReferences)
{
    struct Row {
        const char* name;
        QString reference;
        const char* fileName;
    };
    const Row rows[] = {
        {"upper_suffix", "__BUNDLED_MEMORIA__:plantilla_lotizacion.DOCX",
         "plantilla_lotizacion.DOCX"},
        {"slash", "__BUNDLED_MEMORIA__:sub/plantilla.docx", ""},
        {"backslash", "__BUNDLED_MEMORIA__:sub\\plantilla.docx", ""},
        {"lower_prefix", "__bundled_memoria__:plantilla.docx", ""},
        {"doc_suffix", "__BUNDLED_MEMORIA__:plantilla.doc", ""},
        {"empty_name", "__BUNDLED_MEMORIA__:", ""},
        {"plain_path", "/home/a/plantilla.docx", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(AppConfig::bundledMemoriaTemplateFileName(row.reference),
                  QLatin1String(row.fileName));
    }
    EXPECT_EQ(AppConfig::bundledMemoriaTemplateReference("/home/a/plantilla_perimetrico.docx"),
              QStringLiteral("__BUNDLED_MEMORIA__:plantilla_perimetrico.docx"));
    EXPECT_EQ(AppConfig::bundledMemoriaTemplateReference("C:\\Plantillas\\mia.Docx"),
              QStringLiteral("__BUNDLED_MEMORIA__:mia.Docx"));
    EXPECT_EQ(AppConfig::bundledMemoriaTemplateReference("/home/a/plantilla.doc"), QString());
    EXPECT_EQ(AppConfig::bundledMemoriaTemplateReference("/home/a/"), QString());
}

class TemplateResolution : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        ASSERT_TRUE(QDir(m_root.path()).mkpath("instaladas"));
        ASSERT_TRUE(QDir(m_root.path()).mkpath("usuario"));
        m_installed = m_root.filePath("instaladas");
        write(m_installed + "/plantilla_lotizacion.docx", bytes('L'));
        write(m_installed + "/plantilla_perimetrico.docx", bytes('P'));
        write(m_installed + "/notas.txt", bytes('P'));
    }

    // Larger than one 64 KiB comparison chunk, so the chunked comparison is exercised.
    static QByteArray bytes(char fill) { return QByteArray(70000, fill); }
    static void write(const QString& path, const QByteArray& data)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
    }

    QTemporaryDir m_root;
    QString m_installed;
};

TEST_F(TemplateResolution, CopiesOfInstalledTemplatesResolveToTheInstalledFile)
{
    const QString copy = m_root.filePath("usuario/mi_copia.docx");
    write(copy, bytes('P'));
    EXPECT_EQ(AppConfig::resolveMemoriaTemplatePath(copy, m_installed),
              m_installed + "/plantilla_perimetrico.docx");

    QByteArray changed = bytes('P');
    changed[69999] = 'X'; // differs only in the second chunk
    const QString edited = m_root.filePath("usuario/editada.docx");
    write(edited, changed);
    EXPECT_EQ(AppConfig::resolveMemoriaTemplatePath(edited, m_installed), edited);

    // The installed file itself resolves to itself.
    EXPECT_EQ(AppConfig::resolveMemoriaTemplatePath(m_installed + "/plantilla_lotizacion.docx",
                                                    m_installed),
              m_installed + "/plantilla_lotizacion.docx");
}

TEST_F(TemplateResolution, BundledAndMissingReferences)
{
    // A bundled reference gives its path whether or not the file exists.
    EXPECT_EQ(AppConfig::resolveMemoriaTemplatePath("__BUNDLED_MEMORIA__:falta.docx", m_installed),
              m_installed + "/falta.docx");

    // A deleted file elsewhere finds the installed file of the same name.
    const QString gone = m_root.filePath("usuario/plantilla_perimetrico.docx");
    EXPECT_EQ(AppConfig::resolveMemoriaTemplatePath(gone, m_installed),
              m_installed + "/plantilla_perimetrico.docx");
    const QString goneOther = m_root.filePath("usuario/otra.docx");
    EXPECT_EQ(AppConfig::resolveMemoriaTemplatePath(goneOther, m_installed), goneOther);

    // A relative path to a missing file comes back unchanged.
    EXPECT_EQ(AppConfig::resolveMemoriaTemplatePath("plantilla_perimetrico.docx", m_installed),
              QStringLiteral("plantilla_perimetrico.docx"));

    // A user file while no template is installed: its absolute path.
    const QString mine = m_root.filePath("usuario/propia.docx");
    write(mine, bytes('Q'));
    EXPECT_EQ(AppConfig::resolveMemoriaTemplatePath(mine, m_root.filePath("vacia")), mine);
}
