#include "cad/text/FontDiscovery.h"

#include "FontTestFiles.h"
#include "testing/QtPrinters.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace Velmo::FontDiscovery;
using namespace FontTestFiles;

namespace
{

bool makeFile(const QString& path, const QByteArray& bytes = QByteArrayLiteral("x"))
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    return writeFile(path, bytes);
}

// Sets an environment variable for one scope and restores the earlier state.
class EnvScope
{
public:
    EnvScope(const char* name, const QString& value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        qputenv(name, value.toUtf8());
    }
    ~EnvScope()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }
    EnvScope(const EnvScope&) = delete;
    EnvScope& operator=(const EnvScope&) = delete;

private:
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

} // namespace

TEST(FontDiscovery, FontKeyTrimsAndCaseFolds)
{
    EXPECT_EQ(fontKey(QStringLiteral("  DejaVu SANS \t")), QStringLiteral("dejavu sans"));
    // Case folding, not lower-casing: the German sharp s folds like "ss" would not.
    EXPECT_EQ(fontKey(QStringLiteral("STRASSE")), fontKey(QStringLiteral("strasse")));
    EXPECT_EQ(fontKey(QStringLiteral("   ")), QString());
}

TEST(FontDiscovery, SourcePathGivesOneSpellingPerPath)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = QDir(dir.path()).canonicalPath();
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/fonts/sub")));
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/fonts"), root + QStringLiteral("/link")));

    const QString folder = root + QStringLiteral("/fonts");
    struct Row {
        const char* name;
        QString path;
        QString expected;
    };
    const Row rows[] = {
        {"plain", folder, folder},
        {"trailing_separator", folder + QStringLiteral("/"), folder},
        {"dot_dot", folder + QStringLiteral("/sub/.."), folder},
        {"through_link", root + QStringLiteral("/link"), folder},
        {"missing_tail_under_link", root + QStringLiteral("/link/new/a.ttf"),
         folder + QStringLiteral("/new/a.ttf")},
        {"missing_tail_with_dot_dot", root + QStringLiteral("/link/new/../b.ttf"),
         folder + QStringLiteral("/b.ttf")},
        {"nothing_exists", QStringLiteral("/no-such-root-velmo/x/../y"),
         QStringLiteral("/no-such-root-velmo/y")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(sourcePath(row.path), row.expected);
    }
}

TEST(FontDiscovery, WalkFindsEachFontFileOnceAndIgnoresOtherSuffixes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = QDir(dir.path()).canonicalPath();
    ASSERT_TRUE(makeFile(root + QStringLiteral("/a/one.ttf")));
    ASSERT_TRUE(makeFile(root + QStringLiteral("/a/two.OTF")));
    ASSERT_TRUE(makeFile(root + QStringLiteral("/a/sub/three.Ttc")));
    ASSERT_TRUE(makeFile(root + QStringLiteral("/a/sub/romans.shx")));
    ASSERT_TRUE(makeFile(root + QStringLiteral("/a/sub/type1.pfb")));
    ASSERT_TRUE(makeFile(root + QStringLiteral("/a/sub/bitmap.pcf")));
    ASSERT_TRUE(makeFile(root + QStringLiteral("/a/.hidden/four.ttf")));
    ASSERT_TRUE(makeFile(root + QStringLiteral("/single/CAPS.TTF")));

    // Overlapping sources: a folder, its subfolder, the folder again spelled with "..",
    // and a single file given in capitals.
    const Discovery d =
        discover({root + QStringLiteral("/a"), root + QStringLiteral("/a/sub"),
                  root + QStringLiteral("/a/sub/.."), root + QStringLiteral("/single/CAPS.TTF")});
    EXPECT_EQ(d.foundFiles, (QStringList{root + QStringLiteral("/a/one.ttf"),
                                         root + QStringLiteral("/a/sub/romans.shx"),
                                         root + QStringLiteral("/a/sub/three.Ttc"),
                                         root + QStringLiteral("/a/two.OTF"),
                                         root + QStringLiteral("/single/CAPS.TTF")}));
    EXPECT_EQ(d.watchDirectories,
              (QStringList{root + QStringLiteral("/a"), root + QStringLiteral("/a/sub"),
                           root + QStringLiteral("/single")}));
    EXPECT_TRUE(d.messages.isEmpty()) << d.messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(d.complete);
}

TEST(FontDiscovery, MissingSourceIsReportedAndItsNearestParentWatched)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = QDir(dir.path()).canonicalPath();
    const QString missing = root + QStringLiteral("/later/fonts");
    const Discovery d = discover({missing});
    EXPECT_TRUE(d.foundFiles.isEmpty());
    EXPECT_EQ(d.watchDirectories, QStringList{root});
    EXPECT_EQ(d.messages, QStringList{QStringLiteral("No se puede leer: %1").arg(missing)});
    EXPECT_TRUE(d.complete);
}

TEST(FontDiscovery, WalkStopsSixteenLevelsBelowASource)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = QDir(dir.path()).canonicalPath();
    // The source's own entries are 1 level below it: a file in folder 16 is 17 below.
    QString folder = root;
    for (int level = 1; level <= 16; ++level) {
        folder += QStringLiteral("/d%1").arg(level);
        ASSERT_TRUE(makeFile(folder + QStringLiteral("/f%1.ttf").arg(level)));
    }
    const Discovery d = discover({root});
    // Subfolders sort before the files beside them: the deepest file comes first.
    ASSERT_EQ(d.foundFiles.size(), 15);
    EXPECT_TRUE(d.foundFiles.first().endsWith(QStringLiteral("/d15/f15.ttf")))
        << d.foundFiles.first().toStdString();
    EXPECT_TRUE(d.foundFiles.last().endsWith(QStringLiteral("/d1/f1.ttf")))
        << d.foundFiles.last().toStdString();
    EXPECT_FALSE(d.complete);
    ASSERT_FALSE(d.messages.isEmpty());
    EXPECT_EQ(d.messages.last(),
              QStringLiteral("Búsqueda parcial: selecciona carpetas de fuentes más específicas."));
}

TEST(FontDiscovery, CadFontFoldersComeFromTheProgramFilesRoots)
{
    // Without the variables (as on this system) there are none.
    {
        for (const char* name : {"ProgramW6432", "ProgramFiles", "ProgramFiles(x86)"})
            ASSERT_FALSE(qEnvironmentVariableIsSet(name)) << name;
        EXPECT_EQ(cadFontDirectories(), QStringList());
    }

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = QDir(dir.path()).canonicalPath();
    const QString x64 = root + QStringLiteral("/Program Files");
    const QString x86 = root + QStringLiteral("/Program Files (x86)");
    // Folder names as a copied Windows tree may spell them: the rule ignores case.
    ASSERT_TRUE(QDir().mkpath(x64 + QStringLiteral("/Autodesk/AutoCAD 2024/Fonts")));
    ASSERT_TRUE(QDir().mkpath(x64 + QStringLiteral("/Autodesk/AutoCAD 2020/fonts")));
    ASSERT_TRUE(QDir().mkpath(x64 + QStringLiteral("/Autodesk/AutoCAD LT 2021/Support")));
    ASSERT_TRUE(QDir().mkpath(x64 + QStringLiteral("/Autodesk/Revit 2024/Fonts")));
    ASSERT_TRUE(makeFile(x64 + QStringLiteral("/Autodesk/AutoCAD 2019")));
    ASSERT_TRUE(QDir().mkpath(x86 + QStringLiteral("/common files/Autodesk Shared/Fonts")));

    const EnvScope w6432("ProgramW6432", x64);
    const EnvScope files("ProgramFiles", x64);
    const EnvScope files86("ProgramFiles(x86)", x86);
    EXPECT_EQ(cadFontDirectories(),
              (QStringList{x64 + QStringLiteral("/Autodesk/AutoCAD 2020/fonts"),
                           x64 + QStringLiteral("/Autodesk/AutoCAD 2024/Fonts"),
                           x64 + QStringLiteral("/Autodesk/AutoCAD 2020/fonts"),
                           x64 + QStringLiteral("/Autodesk/AutoCAD 2024/Fonts"),
                           x86 + QStringLiteral("/common files/Autodesk Shared/Fonts")}));
}

TEST(FontDiscovery, LegacyFamilyNameFromNameTables)
{
    const QByteArray windows = utf16be(QStringLiteral(" Planos Sans "));
    const QByteArray spanish = utf16be(QStringLiteral("Planos Español"));
    const QByteArray mac = QByteArrayLiteral("Planos Mac");
    struct Row {
        const char* name;
        QByteArray table;
        QString expected;
    };
    QByteArray outside = nameTable({NameRecord{3, 1, 0x0409, 1, windows}});
    put16(outside, 6 + 10, 200); // string offset past the end of the table
    QByteArray oddLength = nameTable({NameRecord{3, 1, 0x0409, 1, windows + "A"}});
    QByteArray manyRecords = nameTable({NameRecord{1, 0, 0, 1, mac}});
    put16(manyRecords, 2, 5000); // claims far more records than it holds
    const Row rows[] = {
        {"windows_us_english", nameTable({NameRecord{3, 1, 0x0409, 1, windows}}),
         QStringLiteral("Planos Sans")},
        {"windows_symbol_encoding", nameTable({NameRecord{3, 0, 0x0409, 1, windows}}),
         QStringLiteral("Planos Sans")},
        {"mac_when_windows_in_other_language",
         nameTable({NameRecord{3, 1, 0x0C0A, 1, spanish}, NameRecord{1, 0, 0, 1, mac}}),
         QStringLiteral("Planos Mac")},
        {"windows_wins_over_earlier_mac",
         nameTable({NameRecord{1, 0, 0, 1, mac}, NameRecord{3, 1, 0x0409, 1, windows}}),
         QStringLiteral("Planos Sans")},
        {"first_mac_kept", nameTable({NameRecord{1, 0, 0, 1, mac}, NameRecord{1, 0, 0, 1, "Otro"}}),
         QStringLiteral("Planos Mac")},
        {"other_name_ids_ignored", nameTable({NameRecord{3, 1, 0x0409, 4, windows}}), QString()},
        {"odd_last_byte_ignored", oddLength, QStringLiteral("Planos Sans")},
        {"string_outside_table", outside, QString()},
        {"record_count_beyond_table", manyRecords, QStringLiteral("Planos Mac")},
        {"zero_records", nameTable({}), QString()},
        {"shorter_than_header", QByteArray("\0\0\0", 3), QString()},
        {"empty", QByteArray(), QString()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(legacyFamilyName(row.table), row.expected);
    }
    // Every prefix of a valid table reads without reading past its end.
    const QByteArray full =
        nameTable({NameRecord{3, 1, 0x0C0A, 1, spanish}, NameRecord{1, 0, 0, 1, mac}});
    for (qsizetype n = 0; n <= full.size(); ++n) {
        const QString name = legacyFamilyName(full.left(n));
        EXPECT_TRUE(name.isEmpty() || name == QStringLiteral("Planos Mac")) << n;
    }
    EXPECT_EQ(legacyFamilyName(full), QStringLiteral("Planos Mac"));
}

TEST(FontDiscovery, CollectionFaceNames)
{
    // The installed collection: two faces, the proportional one first.
    EXPECT_EQ(collectionFaceFamilyNames(WqyMicroHei),
              (QStringList{QStringLiteral("WenQuanYi Micro Hei"),
                           QStringLiteral("WenQuanYi Micro Hei Mono")}));

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto namesOf = [&](const QByteArray& bytes) {
        const QString path = dir.filePath(QStringLiteral("probe.ttc"));
        EXPECT_TRUE(writeFile(path, bytes));
        return collectionFaceFamilyNames(path);
    };
    const QByteArray three = collection({QStringLiteral("Uno"), QString(), QStringLiteral("Tres")});
    EXPECT_EQ(namesOf(three),
              (QStringList{QStringLiteral("Uno"), QString(), QStringLiteral("Tres")}));

    QByteArray zero = three;
    put32(zero, 8, 0);
    EXPECT_EQ(namesOf(zero), QStringList());
    QByteArray huge = three;
    put32(huge, 8, 5000);
    EXPECT_EQ(namesOf(huge), QStringList());
    QByteArray faceOutside = three;
    put32(faceOutside, 12, quint32(three.size()));
    EXPECT_EQ(namesOf(faceOutside), (QStringList{QString(), QString(), QStringLiteral("Tres")}));
    EXPECT_EQ(namesOf(QByteArrayLiteral("OTTO\0\0\0\0\0\0\0\1")), QStringList());
    EXPECT_EQ(collectionFaceFamilyNames(dir.filePath(QStringLiteral("missing.ttc"))),
              QStringList());
    EXPECT_EQ(collectionFaceFamilyNames(DejaVuSans), QStringList());

    // Truncated anywhere, the file gives no more faces than it declares and never crashes.
    for (qsizetype n = 0; n < three.size(); ++n) {
        const QStringList names = namesOf(three.left(n));
        EXPECT_TRUE(names.isEmpty() || names.size() == 3) << n;
    }
}
