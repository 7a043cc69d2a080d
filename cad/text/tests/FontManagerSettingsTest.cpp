#include "cad/text/FontManager.h"

#include "FontManagerTestSupport.h"
#include "FontTestFiles.h"
#include "testing/QtPrinters.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <functional>
#include <optional>

using FontManagerTesting::FontManagerFixture;
using FontManagerTesting::waitUntilIdle;
using Velmo::FontManager;

namespace
{

class FontManagerSettings : public FontManagerFixture
{
protected:
    QJsonObject savedObject() const
    {
        return QJsonDocument::fromJson(FontTestFiles::readFile(m_settings)).object();
    }

    static QStringList userSources(const FontManager& manager)
    {
        QStringList paths;
        for (const FontManager::Source& source : manager.sources()) {
            if (!source.automatic)
                paths.append(source.path);
        }
        return paths;
    }
};

} // namespace

TEST_F(FontManagerSettings, SettingsPathComesFromTheEnvironmentOrTheHomeFolder)
{
    EXPECT_EQ(FontManager::defaultSettingsPath(), m_settings);
    const auto manager = makeManager();
    EXPECT_EQ(manager->settingsFilePath(), m_settings);
    EXPECT_EQ(manager->managedDirectory(), path(QStringLiteral("config/fonts")));

    qunsetenv("VELMAROSCAN_FONT_CONFIG");
    EXPECT_EQ(FontManager::defaultSettingsPath(),
              QDir::homePath() + QStringLiteral("/.velmaroscan_pro/font-manager.json"));
}

TEST_F(FontManagerSettings, ReadingTheSettingsFile)
{
    const QString folder = path(QStringLiteral("Fuentes"));
    struct Row {
        const char* name;
        std::optional<QByteArray> content; // none: no file
        bool readError;
        bool automatic;
        QStringList sources;                    // as sources() lists the user's
        QList<QPair<QString, QString>> lookups; // family -> expected substitution
    };
    const QString readError =
        QStringLiteral("No se pudo leer la configuración de fuentes: %1").arg(m_settings);
    const Row rows[] = {
        {"missing_file", std::nullopt, false, true, {}, {}},
        {"array_not_object", QByteArrayLiteral("[]"), true, true, {}, {}},
        {"garbage", QByteArrayLiteral("\x00\xff{{ nope"), true, true, {}, {}},
        {"empty_file", QByteArrayLiteral(""), true, true, {}, {}},
        {"automatic_as_string", QByteArrayLiteral(R"({"automatic": "no"})"), false, true, {}, {}},
        {"automatic_off",
         QByteArrayLiteral(R"({"automatic": false, "version": 7})"),
         false,
         false,
         {},
         {}},
        {"sources_filtered_and_case_duplicates_listed_once",
         QStringLiteral(R"({"sources": ["  ", 3, "%1/", "%2", null]})")
             .arg(folder, folder.toUpper())
             .toUtf8(),
         false,
         true,
         {folder},
         {}},
        {"substitutions_keyed_by_font_key",
         QByteArrayLiteral(
             R"({"substitutions": {"  Mi Fuente ": " DejaVu Sans", "otra": 3, "Tercera": "X"}})"),
         false,
         true,
         {},
         {{QStringLiteral("mi fuente"), QStringLiteral(" DejaVu Sans")},
          {QStringLiteral("OTRA"), QString()},
          {QStringLiteral("tercera "), QStringLiteral("X")}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QFile::remove(m_settings);
        QDir().mkpath(path(QStringLiteral("config")));
        if (row.content) {
            ASSERT_TRUE(FontTestFiles::writeFile(m_settings, *row.content));
        }
        const auto manager = makeManager();
        manager->initialize();
        ASSERT_TRUE(waitUntilIdle(*manager));
        EXPECT_EQ(manager->settingsErrorText(), row.readError ? readError : QString());
        EXPECT_EQ(manager->automaticDiscoveryEnabled(), row.automatic);
        EXPECT_EQ(userSources(*manager), row.sources);
        for (const auto& [family, expected] : row.lookups)
            EXPECT_EQ(manager->substitution(family), expected) << family.toStdString();
        // Reading never writes: the file is as it was.
        if (row.content) {
            EXPECT_EQ(FontTestFiles::readFile(m_settings), *row.content);
        } else {
            EXPECT_FALSE(QFile::exists(m_settings));
        }
        EXPECT_TRUE(QFileInfo(manager->managedDirectory()).isDir());
    }
}

TEST_F(FontManagerSettings, ReadingKeepsCaseDuplicatesUntilTheNextSave)
{
    const QString folder = path(QStringLiteral("Fuentes"));
    QDir().mkpath(path(QStringLiteral("config")));
    ASSERT_TRUE(FontTestFiles::writeFile(
        m_settings,
        QStringLiteral(R"({"sources": ["%1", "%2"]})").arg(folder, folder.toUpper()).toUtf8()));
    const auto manager = makeManager();
    manager->initialize();
    ASSERT_TRUE(waitUntilIdle(*manager));
    manager->setAutomaticDiscovery(false);
    EXPECT_EQ(savedObject().value(QStringLiteral("sources")),
              QJsonArray({folder, folder.toUpper()}));
    ASSERT_TRUE(waitUntilIdle(*manager));
}

TEST_F(FontManagerSettings, RoundTrip)
{
    const QString fonts = path(QStringLiteral("fuentes"));
    const QString single = path(QStringLiteral("otras/plano.ttf"));
    QDir().mkpath(fonts);
    {
        const auto manager = makeManager();
        manager->initialize();
        ASSERT_TRUE(waitUntilIdle(*manager));
        EXPECT_FALSE(QFile::exists(m_settings)); // nothing changed: nothing saved
        // The same folder three ways, a blank entry and a file that does not exist yet.
        manager->addSources({fonts, fonts + QStringLiteral("/"), QStringLiteral("  "),
                             fonts + QStringLiteral("/../fuentes"), single});
        ASSERT_TRUE(waitUntilIdle(*manager));
        manager->addSources({fonts});
        ASSERT_TRUE(waitUntilIdle(*manager));
        manager->setAutomaticDiscovery(false);
        ASSERT_TRUE(waitUntilIdle(*manager));
        EXPECT_TRUE(manager->setSubstitution(QStringLiteral("  PLANOS Antiguos "),
                                             QStringLiteral("dejavu serif")));
        EXPECT_EQ(manager->settingsErrorText(), QString());

        const QJsonObject expected{
            {QStringLiteral("automatic"), false},
            {QStringLiteral("sources"), QJsonArray({fonts, single})},
            {QStringLiteral("substitutions"),
             QJsonObject{{QStringLiteral("planos antiguos"), QStringLiteral("DejaVu Serif")}}},
            {QStringLiteral("version"), 1},
        };
        EXPECT_EQ(savedObject(), expected);
        // Indented, keys in sorted order.
        const QByteArray text = FontTestFiles::readFile(m_settings);
        EXPECT_TRUE(text.contains("\n    \"automatic\": false"));
        EXPECT_LT(text.indexOf("\"automatic\""), text.indexOf("\"sources\""));
        EXPECT_LT(text.indexOf("\"substitutions\""), text.indexOf("\"version\""));
    }
    const auto reread = makeManager();
    reread->initialize();
    ASSERT_TRUE(waitUntilIdle(*reread));
    EXPECT_EQ(reread->settingsErrorText(), QString());
    EXPECT_FALSE(reread->automaticDiscoveryEnabled());
    EXPECT_EQ(reread->sources(),
              (QList<FontManager::Source>{
                  {fonts, false}, {single, false}, {reread->managedDirectory(), true}}));
    EXPECT_EQ(reread->substitution(QStringLiteral("Planos antiguos")),
              QStringLiteral("DejaVu Serif"));

    // Removing by another spelling of the same folder; clearing a substitution.
    reread->removeSource(fonts + QStringLiteral("/./"));
    ASSERT_TRUE(waitUntilIdle(*reread));
    reread->clearSubstitution(QStringLiteral("PLANOS ANTIGUOS"));
    EXPECT_EQ(savedObject().value(QStringLiteral("sources")), QJsonArray({single}));
    EXPECT_EQ(savedObject().value(QStringLiteral("substitutions")), QJsonObject());
}

// Regression: a settings file that did not parse was overwritten by the next save,
// losing the user's sources and substitutions for good.
TEST_F(FontManagerSettings, UnreadableFileIsSetAsideBeforeTheNextSave)
{
    const QByteArray damaged = QByteArrayLiteral("{\"sources\": [\"/datos/fuentes\"], \"substitu");
    QDir().mkpath(path(QStringLiteral("config")));
    ASSERT_TRUE(FontTestFiles::writeFile(m_settings, damaged));
    ASSERT_TRUE(FontTestFiles::writeFile(m_settings + QStringLiteral(".unreadable"), "older"));

    const auto manager = makeManager();
    manager->initialize();
    ASSERT_TRUE(waitUntilIdle(*manager));
    EXPECT_FALSE(manager->settingsErrorText().isEmpty());
    EXPECT_EQ(FontTestFiles::readFile(m_settings), damaged);

    manager->setAutomaticDiscovery(false);
    ASSERT_TRUE(waitUntilIdle(*manager));
    EXPECT_EQ(manager->settingsErrorText(), QString());
    // The damaged file is kept beside the new one, and an older copy is not replaced.
    EXPECT_EQ(FontTestFiles::readFile(m_settings + QStringLiteral(".unreadable-2")), damaged);
    EXPECT_EQ(FontTestFiles::readFile(m_settings + QStringLiteral(".unreadable")), "older");
    EXPECT_EQ(savedObject().value(QStringLiteral("automatic")), QJsonValue(false));

    // Set aside once: the next save writes over the file the program wrote itself.
    manager->setAutomaticDiscovery(true);
    ASSERT_TRUE(waitUntilIdle(*manager));
    EXPECT_FALSE(QFile::exists(m_settings + QStringLiteral(".unreadable-3")));
    EXPECT_EQ(savedObject().value(QStringLiteral("automatic")), QJsonValue(true));
}

TEST_F(FontManagerSettings, FailedSaveKeepsTheChangeAndSaysWhy)
{
    // The settings folder is taken by a file: nothing can be saved there.
    ASSERT_TRUE(FontTestFiles::writeFile(path(QStringLiteral("config")), "a file"));
    const auto manager = makeManager();
    manager->initialize();
    ASSERT_TRUE(waitUntilIdle(*manager));
    EXPECT_EQ(manager->settingsErrorText(), QString());
    manager->setAutomaticDiscovery(false);
    ASSERT_TRUE(waitUntilIdle(*manager));
    EXPECT_TRUE(manager->settingsErrorText().startsWith(
        QStringLiteral("No se pudo guardar la configuración: ")))
        << manager->settingsErrorText().toStdString();
    EXPECT_FALSE(manager->automaticDiscoveryEnabled());
    EXPECT_EQ(FontTestFiles::readFile(path(QStringLiteral("config"))), "a file");
}

TEST_F(FontManagerSettings, GenerationRisesOnEveryChangeAndOnlyThen)
{
    const auto manager = makeManager();
    EXPECT_EQ(manager->generation(), 1u);
    quint64 expected = 1;
    const QString settings = m_settings;
    struct Step {
        const char* name;
        std::function<void(FontManager&)> run;
        bool raises;
    };
    const Step steps[] = {
        {"resolve", [](FontManager& m) { m.resolve(QStringLiteral("DejaVu Sans")); }, false},
        {"families", [](FontManager& m) { m.families(); }, false},
        {"reads",
         [](FontManager& m) {
             m.substitution(QStringLiteral("x"));
             m.sources();
             m.fontFiles();
             m.sourceFileForFamily(QStringLiteral("DejaVu Sans"), false, false);
         },
         false},
        {"substitute_not_installed",
         [](FontManager& m) {
             EXPECT_FALSE(m.setSubstitution(QStringLiteral("x"), QStringLiteral("No Such Face")));
         },
         false},
        {"blank_family",
         [settings](FontManager& m) {
             EXPECT_FALSE(m.setSubstitution(QStringLiteral("  "), QStringLiteral("DejaVu Sans")));
             EXPECT_FALSE(QFile::exists(settings)); // refused: nothing saved
         },
         false},
        {"substitution_set",
         [](FontManager& m) {
             EXPECT_TRUE(m.setSubstitution(QStringLiteral("x"), QStringLiteral("DejaVu Sans")));
         },
         true},
        {"substitution_cleared", [](FontManager& m) { m.clearSubstitution(QStringLiteral("x")); },
         true},
        {"clearing_nothing_still_invalidates",
         [](FontManager& m) { m.clearSubstitution(QStringLiteral("never set")); }, true},
        {"database_changed", [](FontManager& m) { m.databaseChanged(); }, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.run(*manager);
        if (step.raises)
            ++expected;
        EXPECT_EQ(manager->generation(), expected);
    }
    EXPECT_EQ(savedObject().value(QStringLiteral("substitutions")), QJsonObject());
}

TEST_F(FontManagerSettings, CatalogChangedIsCoalescedAndHeldDuringAScan)
{
    const auto manager = makeManager();
    int catalog = 0;
    int scanState = 0;
    QObject::connect(manager.get(), &FontManager::catalogChanged, [&] { ++catalog; });
    QObject::connect(manager.get(), &FontManager::scanStateChanged, [&] { ++scanState; });

    manager->databaseChanged();
    manager->databaseChanged();
    EXPECT_EQ(catalog, 0); // on the next turn of the event loop
    EXPECT_TRUE(FontManagerTesting::waitFor([&] { return catalog > 0; }, 5000));
    QCoreApplication::processEvents();
    EXPECT_EQ(catalog, 1);

    manager->initialize();
    EXPECT_TRUE(manager->isScanning());
    ASSERT_TRUE(waitUntilIdle(*manager));
    // A second initialize does nothing.
    scanState = 0;
    manager->initialize();
    EXPECT_FALSE(manager->isScanning());
    EXPECT_EQ(scanState, 0);

    catalog = 0;
    manager->rescan();
    EXPECT_TRUE(manager->isScanning());
    EXPECT_EQ(scanState, 1);
    const quint64 during = manager->generation();
    manager->databaseChanged();
    EXPECT_EQ(manager->generation(), during + 1);
    ASSERT_TRUE(waitUntilIdle(*manager));
    EXPECT_EQ(scanState, 2);
    EXPECT_EQ(catalog, 1);
    EXPECT_EQ(manager->generation(), during + 2); // the scan's end
}

TEST(FontManagerUtilities, StatusTexts)
{
    struct Row {
        int status;
        QString text;
    };
    const Row rows[] = {
        {FontManager::Available, QStringLiteral("Disponible")},
        {FontManager::AvailableByFileName, QStringLiteral("Disponible por nombre de archivo")},
        {FontManager::ConfiguredSubstitution, QStringLiteral("Sustitución configurada")},
        {FontManager::AutomaticSubstitution,
         QStringLiteral("Falta la original · sustitución automática")},
        {FontManager::ShxStrokes,
         QStringLiteral("SHX · trazos propios si el archivo está en el equipo")},
        {5, QString()},
        {-1, QString()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.status);
        EXPECT_EQ(FontManager::statusText(row.status), row.text);
    }
    EXPECT_EQ(FontManager::statusText(FontManager::ShxStrokes),
              FontManager::statusText(int(FontManager::ShxStrokes)));
}

TEST(FontManagerUtilities, FontsInJson)
{
    const QJsonValue document = QJsonDocument::fromJson(R"({
        "texts": [
            {"font_family": "  Arial  ", "height": 2.5},
            {"FontName": "arial", "fontFile": "romans.shx"},
            {"cad_font_file": "isocp.shx", "nested": {"style": {"label_font_family": "Calibri"}}},
            {"font_family": 3, "fontFamily": {"font_family": "not descended"}},
            {"font_name": "   "}
        ]
    })")
                                    .object();
    EXPECT_EQ(FontManager::fontsInJson(document),
              (QStringList{QStringLiteral("arial"), QStringLiteral("Calibri"),
                           QStringLiteral("romans.shx")}));
    EXPECT_EQ(FontManager::fontsInJson(QJsonValue(QStringLiteral("Arial"))), QStringList());
}
