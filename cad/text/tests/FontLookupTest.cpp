#include "cad/text/FontManager.h"

#include "FontManagerTestSupport.h"
#include "FontTestFiles.h"
#include "testing/QtPrinters.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFontDatabase>
#include <QJsonDocument>
#include <QJsonObject>

#include <atomic>
#include <thread>
#include <vector>

using FontManagerTesting::FontManagerFixture;
using FontManagerTesting::waitFor;
using FontManagerTesting::waitUntilIdle;
using Velmo::FontManager;
using namespace FontTestFiles;

namespace
{

// A catalogue of font files in a user source folder, with two substitutions in the
// settings file, one of them pointing at a family that is not installed.
class FontLookup : public FontManagerFixture
{
protected:
    void SetUp() override
    {
        FontManagerFixture::SetUp();
        m_fonts = path(QStringLiteral("fuentes"));
        ASSERT_TRUE(QDir().mkpath(m_fonts));
        ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("config"))));
        ASSERT_TRUE(QFile::copy(DejaVuSans, font(QStringLiteral("MiPlano.ttf"))));
        ASSERT_TRUE(QFile::copy(WqyMicroHei, font(QStringLiteral("wqy-microhei.ttc"))));
        ASSERT_TRUE(QFile::copy(CantarellRegular, font(QStringLiteral("cantarell.otf"))));
        // A family in a regular and a bold file, and one in two equal regular files.
        ASSERT_TRUE(
            writeRenamed(DejaVuSans, QStringLiteral("VPareja"), QStringLiteral("pareja-r.ttf")));
        ASSERT_TRUE(writeRenamed(DejaVuSansBold, QStringLiteral("VPareja"),
                                 QStringLiteral("pareja-b.ttf")));
        ASSERT_TRUE(
            writeRenamed(DejaVuSans, QStringLiteral("VEmpate"), QStringLiteral("B-tie.ttf")));
        ASSERT_TRUE(
            writeRenamed(DejaVuSans, QStringLiteral("VEmpate"), QStringLiteral("a-tie.ttf")));
        // Families that sort by number and ignoring case.
        for (const QString& family :
             {QStringLiteral("Probe 10"), QStringLiteral("probe 3"), QStringLiteral("Probe 2")}) {
            ASSERT_TRUE(
                writeRenamed(DejaVuSansCondensed, family,
                             QString(family).remove(QLatin1Char(' ')) + QStringLiteral(".ttf")));
        }
        ASSERT_TRUE(writeFile(font(QStringLiteral("romans.shx")), "AutoCAD-86 shapes 1.0\r\n\x1a"));
        ASSERT_TRUE(writeFile(font(QStringLiteral("roto.ttf")), QByteArray(4000, '\x5a')));

        const QJsonObject settings{
            {QStringLiteral("sources"), QJsonArray({m_fonts})},
            {QStringLiteral("substitutions"),
             QJsonObject{{QStringLiteral("Planos CAD"), QStringLiteral("DejaVu Serif")},
                         {QStringLiteral("romans.shx"), QStringLiteral("DejaVu Sans Mono")},
                         {QStringLiteral("Planos Viejos"), QStringLiteral("Gone Family")}}},
        };
        ASSERT_TRUE(writeFile(m_settings, QJsonDocument(settings).toJson()));
        m_manager = makeManager();
        m_manager->initialize();
        ASSERT_TRUE(waitUntilIdle(*m_manager));
    }

    // The manager goes first: its fonts leave the font database before the files do.
    void TearDown() override
    {
        m_manager.reset();
        FontManagerFixture::TearDown();
    }

    QString font(const QString& name) const { return m_fonts + QLatin1Char('/') + name; }

    bool writeRenamed(const QString& source, const QString& family, const QString& name) const
    {
        const QByteArray bytes = renamedFace(source, family);
        return !bytes.isEmpty() && writeFile(font(name), bytes);
    }

    FontManager::FontFile catalogued(const QString& name) const
    {
        for (const FontManager::FontFile& file : m_manager->fontFiles()) {
            if (QFileInfo(file.path).fileName() == name)
                return file;
        }
        return {};
    }

    QString m_fonts;
    std::unique_ptr<FontManager> m_manager;
};

} // namespace

TEST_F(FontLookup, RegistrationRecordsEachFile)
{
    EXPECT_EQ(m_manager->lastScanMessages(), QStringList());
    EXPECT_EQ(m_manager->fontFiles().size(), 12);

    const FontManager::FontFile plain = catalogued(QStringLiteral("MiPlano.ttf"));
    EXPECT_EQ(plain.path, font(QStringLiteral("MiPlano.ttf")));
    EXPECT_EQ(plain.families, QStringList{QStringLiteral("DejaVu Sans")});
    EXPECT_EQ(plain.status, QStringLiteral("Cargada"));
    EXPECT_GE(plain.fontId, 0);
    EXPECT_EQ(plain.size, QFileInfo(DejaVuSans).size());
    EXPECT_FALSE(plain.bold);
    EXPECT_FALSE(plain.italic);
    EXPECT_TRUE(catalogued(QStringLiteral("pareja-b.ttf")).bold);

    const FontManager::FontFile cff = catalogued(QStringLiteral("cantarell.otf"));
    EXPECT_EQ(cff.status,
              QStringLiteral("Cargada para Modelo / Layout / PDF · CFF no compatible con AutoCAD"));
    EXPECT_GE(cff.fontId, 0);

    const FontManager::FontFile collection = catalogued(QStringLiteral("wqy-microhei.ttc"));
    EXPECT_EQ(collection.families.size(), 2)
        << collection.families.join(QLatin1Char(',')).toStdString();

    const FontManager::FontFile shx = catalogued(QStringLiteral("romans.shx"));
    EXPECT_EQ(shx.status, QStringLiteral("SHX · trazos propios en los textos CAD"));
    EXPECT_EQ(shx.fontId, -1);
    EXPECT_EQ(shx.families, QStringList());

    const FontManager::FontFile broken = catalogued(QStringLiteral("roto.ttf"));
    EXPECT_EQ(broken.status,
              QStringLiteral("No se pudo cargar · archivo inválido o formato no compatible"));
    EXPECT_EQ(broken.fontId, -1);
}

TEST_F(FontLookup, ResolveStatuses)
{
    struct Row {
        const char* name;
        QString request;
        QString requested;
        QString family;
        FontManager::Status status;
    };
    // Arial and Helvetica are not installed here: Liberation Sans is the first installed
    // built-in candidate.
    const QString fallback = QStringLiteral("Liberation Sans");
    const Row rows[] = {
        {"installed_family_other_case_and_blanks", QStringLiteral("  dejavu SERIF "),
         QStringLiteral("dejavu SERIF"), QStringLiteral("DejaVu Serif"), FontManager::Available},
        {"registered_family", QStringLiteral("vpareja"), QStringLiteral("vpareja"),
         QStringLiteral("VPareja"), FontManager::Available},
        {"blank_stands_for_arial", QStringLiteral("   "), QString(), fallback,
         FontManager::AutomaticSubstitution},
        {"windows_path_of_catalogued_file", QStringLiteral("C:\\Planos\\Fuentes\\MIPLANO.TTF"),
         QStringLiteral("C:\\Planos\\Fuentes\\MIPLANO.TTF"), QStringLiteral("DejaVu Sans"),
         FontManager::AvailableByFileName},
        {"catalogued_file_without_extension", QStringLiteral("miplano"), QStringLiteral("miplano"),
         QStringLiteral("DejaVu Sans"), FontManager::AvailableByFileName},
        {"collection_file_gives_first_face", QStringLiteral("/x/wqy-microhei.ttc"),
         QStringLiteral("/x/wqy-microhei.ttc"), QStringLiteral("WenQuanYi Micro Hei"),
         FontManager::AvailableByFileName},
        {"system_file_not_catalogued", QStringLiteral("LiberationSerif-Regular.ttf"),
         QStringLiteral("LiberationSerif-Regular.ttf"), fallback,
         FontManager::AutomaticSubstitution},
        {"configured_substitution", QStringLiteral("PLANOS cad"), QStringLiteral("PLANOS cad"),
         QStringLiteral("DejaVu Serif"), FontManager::ConfiguredSubstitution},
        {"substitute_no_longer_installed", QStringLiteral("Planos Viejos"),
         QStringLiteral("Planos Viejos"), fallback, FontManager::AutomaticSubstitution},
        {"shx_with_configured_substitution", QStringLiteral("Romans.SHX"),
         QStringLiteral("Romans.SHX"), QStringLiteral("DejaVu Sans Mono"), FontManager::ShxStrokes},
        {"shx_without_substitution", QStringLiteral("C:\\acad\\txt.shx"),
         QStringLiteral("C:\\acad\\txt.shx"), fallback, FontManager::ShxStrokes},
        {"unknown_family", QStringLiteral("Familia Inexistente"),
         QStringLiteral("Familia Inexistente"), fallback, FontManager::AutomaticSubstitution},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const FontManager::Resolution r = m_manager->resolve(row.request);
        EXPECT_EQ(r, (FontManager::Resolution{row.requested, row.family, row.status}))
            << r.requested.toStdString() << " -> " << r.family.toStdString() << " " << r.status;
        EXPECT_EQ(m_manager->renderFamily(row.request), row.family);
        // The second answer comes from the thread's memo and is the same.
        EXPECT_EQ(m_manager->resolve(row.request), r);
    }
    // One answer per font key: the spelling first resolved is kept.
    EXPECT_EQ(m_manager->resolve(QStringLiteral("DEJAVU serif")).requested,
              QStringLiteral("dejavu SERIF"));
}

TEST_F(FontLookup, AnotherThreadSeesASubstitutionMadeAfterItsFirstLookup)
{
    const QString name = QStringLiteral("Planos Nuevos");
    const auto resolveElsewhere = [&] {
        FontManager::Resolution r;
        std::thread([&] { r = m_manager->resolve(name); }).join();
        return r;
    };
    std::thread worker;
    FontManager::Resolution before;
    FontManager::Resolution after;
    // One thread, two lookups around the change: its memo must not answer the second.
    std::atomic<int> step{0};
    worker = std::thread([&] {
        before = m_manager->resolve(name);
        step = 1;
        while (step != 2)
            std::this_thread::yield();
        after = m_manager->resolve(name);
    });
    while (step != 1)
        std::this_thread::yield();
    EXPECT_EQ(m_manager->resolve(name).status, FontManager::AutomaticSubstitution);
    ASSERT_TRUE(m_manager->setSubstitution(name, QStringLiteral("liberation MONO")));
    step = 2;
    worker.join();
    EXPECT_EQ(before.status, FontManager::AutomaticSubstitution);
    EXPECT_EQ(after, (FontManager::Resolution{name, QStringLiteral("Liberation Mono"),
                                              FontManager::ConfiguredSubstitution}));
    EXPECT_EQ(m_manager->resolve(name), after);
    EXPECT_EQ(resolveElsewhere(), after);

    m_manager->clearSubstitution(name);
    EXPECT_EQ(m_manager->resolve(name).status, FontManager::AutomaticSubstitution);
}

TEST_F(FontLookup, ResolveFromManyThreadsWhileTheCatalogueChanges)
{
    struct Expected {
        QString request;
        QString family;
    };
    const Expected stable[] = {
        {QStringLiteral("DejaVu Serif"), QStringLiteral("DejaVu Serif")},
        {QStringLiteral("miplano.ttf"), QStringLiteral("DejaVu Sans")},
        {QStringLiteral("planos cad"), QStringLiteral("DejaVu Serif")},
        {QStringLiteral("romans.shx"), QStringLiteral("DejaVu Sans Mono")},
        {QStringLiteral("Sin Fuente"), QStringLiteral("Liberation Sans")},
    };
    const QString toggled = QStringLiteral("Alternada");
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    std::atomic<long> lookups{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([&, t] {
            while (!stop) {
                for (const Expected& e : stable) {
                    // Each thread asks in its own spelling, so the shared cache is used too.
                    const QString request = t % 2 == 0 ? e.request : e.request.toUpper();
                    if (m_manager->resolve(request).family != e.family)
                        ++wrong;
                }
                const QString family = m_manager->renderFamily(toggled);
                if (family != QStringLiteral("Liberation Sans") &&
                    family != QStringLiteral("DejaVu Serif"))
                    ++wrong;
                if (m_manager->families().isEmpty())
                    ++wrong;
                lookups += 7;
            }
        });
    }
    // The GUI thread changes the lookups meanwhile, as font registration and the font
    // dialog do.
    for (int i = 0; i < 40; ++i) {
        if (i % 2 == 0)
            EXPECT_TRUE(m_manager->setSubstitution(toggled, QStringLiteral("DejaVu Serif")));
        else
            m_manager->clearSubstitution(toggled);
        m_manager->databaseChanged();
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(waitFor([&] { return lookups.load() > 20000; }, 20000));
    stop = true;
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST_F(FontLookup, FamiliesForThePickers)
{
    const QStringList families = m_manager->families();
    const qsizetype two = families.indexOf(QStringLiteral("Probe 2"));
    const qsizetype three = families.indexOf(QStringLiteral("probe 3"));
    const qsizetype ten = families.indexOf(QStringLiteral("Probe 10"));
    ASSERT_GE(two, 0) << families.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(three, two + 1);
    EXPECT_EQ(ten, two + 2);
    EXPECT_TRUE(families.contains(QStringLiteral("Liberation Sans")));
    EXPECT_TRUE(families.contains(QStringLiteral("VPareja")));
    EXPECT_LT(families.indexOf(QStringLiteral("DejaVu Sans")),
              families.indexOf(QStringLiteral("Liberation Sans")));
}

TEST_F(FontLookup, SourceFileForFamily)
{
    struct Row {
        const char* name;
        QString family;
        bool bold;
        bool italic;
        QString file;
    };
    const Row rows[] = {
        {"bold_wished", QStringLiteral("VPareja"), true, false, QStringLiteral("pareja-b.ttf")},
        {"regular_wished", QStringLiteral("vpareja "), false, false,
         QStringLiteral("pareja-r.ttf")},
        {"equal_scores_first_name_ignoring_case", QStringLiteral("VEmpate"), false, false,
         QStringLiteral("a-tie.ttf")},
        {"given_as_file_name", QStringLiteral("D:\\cad\\MiPlano.ttf"), false, false,
         QStringLiteral("MiPlano.ttf")},
        {"second_face_of_collection", QStringLiteral("WenQuanYi Micro Hei Mono"), false, false,
         QStringLiteral("wqy-microhei.ttc")},
        {"system_font_not_catalogued", QStringLiteral("Liberation Sans"), false, false, QString()},
        {"not_installed", QStringLiteral("Familia Inexistente"), false, false, QString()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(m_manager->sourceFileForFamily(row.family, row.bold, row.italic), row.file);
    }
}

TEST_F(FontLookup, RescanDropsVanishedFilesAndKeepsUnchangedOnes)
{
    const int unchangedId = catalogued(QStringLiteral("pareja-r.ttf")).fontId;
    const int goneId = catalogued(QStringLiteral("MiPlano.ttf")).fontId;
    ASSERT_GE(goneId, 0);
    ASSERT_TRUE(QFile::remove(font(QStringLiteral("MiPlano.ttf"))));
    // The folder watcher notices and rescans 350 ms after the change.
    ASSERT_TRUE(
        waitFor([&] { return catalogued(QStringLiteral("MiPlano.ttf")).path.isEmpty(); }, 20000));
    ASSERT_TRUE(waitUntilIdle(*m_manager));
    EXPECT_EQ(QFontDatabase::applicationFontFamilies(goneId), QStringList());
    EXPECT_EQ(catalogued(QStringLiteral("pareja-r.ttf")).fontId, unchangedId);
    EXPECT_EQ(m_manager->resolve(QStringLiteral("miplano")).status,
              FontManager::AutomaticSubstitution);

    // A new file is found the same way.
    ASSERT_TRUE(QFile::copy(DejaVuSansBold, font(QStringLiteral("nueva.ttf"))));
    ASSERT_TRUE(
        waitFor([&] { return catalogued(QStringLiteral("nueva.ttf")).fontId >= 0; }, 20000));
    ASSERT_TRUE(waitUntilIdle(*m_manager));
    EXPECT_EQ(catalogued(QStringLiteral("nueva.ttf")).families,
              QStringList{QStringLiteral("DejaVu Sans")});

    // Rescans asked for during a scan give one more scan, right after it.
    int scanState = 0;
    QObject::connect(m_manager.get(), &FontManager::scanStateChanged, [&] { ++scanState; });
    m_manager->rescan();
    m_manager->rescan();
    m_manager->rescan();
    EXPECT_TRUE(waitFor([&] { return scanState >= 4 && !m_manager->isScanning(); }, 20000));
    QCoreApplication::processEvents();
    EXPECT_EQ(scanState, 4);

    // Removing the source empties the catalogue of its files.
    m_manager->removeSource(m_fonts);
    ASSERT_TRUE(waitUntilIdle(*m_manager));
    EXPECT_EQ(m_manager->fontFiles(), QList<FontManager::FontFile>());
    EXPECT_FALSE(m_manager->families().contains(QStringLiteral("VPareja")));
}

TEST_F(FontManagerFixture, AutomaticDiscoveryFindsTheCadFontFolders)
{
    const QString root = path(QStringLiteral("Program Files"));
    const QString cadFonts = root + QStringLiteral("/Autodesk/AutoCAD 2024/Fonts");
    ASSERT_TRUE(QDir().mkpath(cadFonts));
    ASSERT_TRUE(writeFile(cadFonts + QStringLiteral("/simplex.shx"), "AutoCAD-86 shapes 1.0"));
    qputenv("ProgramFiles", root.toUtf8());
    const auto manager = makeManager();
    manager->initialize();
    ASSERT_TRUE(waitUntilIdle(*manager));
    qunsetenv("ProgramFiles");
    // The variable is read when the sources are listed; the scan above saw it.
    ASSERT_EQ(manager->fontFiles().size(), 1);
    EXPECT_EQ(manager->fontFiles().first().path, cadFonts + QStringLiteral("/simplex.shx"));

    qputenv("ProgramFiles", root.toUtf8());
    EXPECT_EQ(manager->sources(),
              (QList<FontManager::Source>{{manager->managedDirectory(), true}, {cadFonts, true}}));
    manager->setAutomaticDiscovery(false);
    EXPECT_EQ(manager->sources(),
              (QList<FontManager::Source>{{manager->managedDirectory(), true}}));
    ASSERT_TRUE(waitUntilIdle(*manager));
    qunsetenv("ProgramFiles");
    EXPECT_EQ(manager->fontFiles(), QList<FontManager::FontFile>());
}

// With Arial installed (a face renamed so), a CAD file name of the Arial family finds it
// through the CAD font names, and a blank name is Arial itself.
TEST_F(FontManagerFixture, CadFontFileNamesFindTheirInstalledFamily)
{
    const QString fonts = path(QStringLiteral("fuentes"));
    ASSERT_TRUE(QDir().mkpath(fonts));
    ASSERT_TRUE(writeFile(fonts + QStringLiteral("/imitacion.ttf"),
                          renamedFace(DejaVuSansCondensed, QStringLiteral("Arial"))));
    {
        const auto manager = makeManager();
        manager->initialize();
        ASSERT_TRUE(waitUntilIdle(*manager));
        manager->addSources({fonts});
        ASSERT_TRUE(waitUntilIdle(*manager));
        ASSERT_TRUE(QFontDatabase::families().contains(QStringLiteral("Arial")));
        struct Row {
            QString request;
            QString family;
            FontManager::Status status;
        };
        const Row rows[] = {
            {QStringLiteral("C:\\Windows\\Fonts\\arialbd.ttf"), QStringLiteral("Arial"),
             FontManager::AvailableByFileName},
            {QStringLiteral("standard"), QStringLiteral("Arial"), FontManager::AvailableByFileName},
            {QString(), QStringLiteral("Arial"), FontManager::Available},
            {QStringLiteral("romans.shx"), QStringLiteral("Arial"), FontManager::ShxStrokes},
            {QStringLiteral("Sin Fuente"), QStringLiteral("Arial"),
             FontManager::AutomaticSubstitution},
        };
        for (const Row& row : rows) {
            SCOPED_TRACE(row.request.toStdString());
            const FontManager::Resolution r = manager->resolve(row.request);
            EXPECT_EQ(r.family, row.family);
            EXPECT_EQ(r.status, row.status);
        }
    }
    // The manager's fonts left the font database with it.
    EXPECT_FALSE(QFontDatabase::families().contains(QStringLiteral("Arial")));
}

TEST_F(FontManagerFixture, WalkLimitsKeepTheCatalogueAndSayWhy)
{
    const QString fonts = path(QStringLiteral("fuentes"));
    ASSERT_TRUE(QDir().mkpath(fonts));
    ASSERT_TRUE(QFile::copy(DejaVuSans, fonts + QStringLiteral("/plano.ttf")));
    const auto manager = makeManager();
    manager->initialize();
    ASSERT_TRUE(waitUntilIdle(*manager));
    manager->addSources({fonts});
    ASSERT_TRUE(waitUntilIdle(*manager));
    ASSERT_EQ(manager->fontFiles().size(), 1);

    // The file goes, and a tree deeper than the walk may go appears: the walk is cut
    // short, so it proves nothing about the file, whose entry stays.
    ASSERT_TRUE(QFile::remove(fonts + QStringLiteral("/plano.ttf")));
    QString deep = fonts;
    for (int level = 1; level <= 17; ++level)
        deep += QStringLiteral("/n%1").arg(level);
    ASSERT_TRUE(QDir().mkpath(deep));
    manager->rescan();
    ASSERT_TRUE(waitUntilIdle(*manager));
    ASSERT_FALSE(manager->lastScanMessages().isEmpty());
    EXPECT_EQ(manager->lastScanMessages().last(),
              QStringLiteral("Búsqueda parcial: selecciona carpetas de fuentes más específicas."));
    EXPECT_EQ(manager->fontFiles().size(), 1);

    // More folders than the watcher is given.
    QDir(fonts + QStringLiteral("/n1")).removeRecursively();
    for (int i = 0; i < 600; ++i)
        ASSERT_TRUE(
            QDir().mkpath(fonts + QStringLiteral("/muchas/c%1").arg(i, 3, 10, QLatin1Char('0'))));
    manager->rescan();
    ASSERT_TRUE(waitUntilIdle(*manager));
    EXPECT_EQ(manager->lastScanMessages(),
              QStringList{QStringLiteral(
                  "Algunas carpetas requieren «Volver a detectar» para revisar cambios.")});
    // This walk was complete: the vanished file leaves the catalogue.
    EXPECT_EQ(manager->fontFiles(), QList<FontManager::FontFile>());
}
