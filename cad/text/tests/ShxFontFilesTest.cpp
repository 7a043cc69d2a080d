#include "cad/text/ShxFontFiles.h"

#include "cad/text/CadFontFeatures.h"
#include "cad/text/FontManager.h"
#include "testing/GuiTestApplication.h"
#include "testing/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace Velmo
{
namespace
{

// Small SHX files written byte by byte: the system ships none.

void putU16(QByteArray& b, int v)
{
    b.append(char(v & 0xFF));
    b.append(char((v >> 8) & 0xFF));
}

void putU32(QByteArray& b, quint32 v)
{
    putU16(b, int(v & 0xFFFF));
    putU16(b, int(v >> 16));
}

// A shapes font with the given height above the baseline and one shape ("A": a short stroke).
QByteArray shapesFont(int above)
{
    const QByteArray info = QByteArray("info\0", 5) + QByteArray(1, char(above)) + QByteArray(2, 0);
    const QByteArray glyph = QByteArray("\0\x14\0", 3);
    QByteArray b("AutoCAD-86 shapes 1.0\r\n\x1a");
    putU16(b, 0);
    putU16(b, 255);
    putU16(b, 2);
    putU16(b, 0);
    putU16(b, int(info.size()));
    putU16(b, 65);
    putU16(b, int(glyph.size()));
    b.append(info);
    b.append(glyph);
    return b;
}

// A big font whose information shape gives no height above the baseline.
QByteArray bigFontWithoutHeight()
{
    const QByteArray info = QByteArray("big\0", 4) + QByteArray(3, 0);
    const QByteArray glyph = QByteArray("\0\x14\0", 3);
    QByteArray b("AutoCAD-86 bigfont 1.0\r\n\x1a");
    putU16(b, 0);
    putU16(b, 2); // shapes
    putU16(b, 1); // escape ranges
    putU16(b, 0x81);
    putU16(b, 0xFE);
    quint32 offset = quint32(b.size() + 16);
    putU16(b, 0);
    putU16(b, int(info.size()));
    putU32(b, offset);
    offset += quint32(info.size());
    putU16(b, 0x8140);
    putU16(b, int(glyph.size()));
    putU32(b, offset);
    b.append(info);
    b.append(glyph);
    return b;
}

class ShxFontFilesTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { VelmoTest::ensureGuiApplication(); }

    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        savedShxDirs = qgetenv("VELMAROSCAN_SHX_DIRS");
        savedProgramFiles = qgetenv("ProgramFiles");
        savedProgramW6432 = qgetenv("ProgramW6432");
        qunsetenv("ProgramFiles");
        qunsetenv("ProgramW6432");
    }

    void TearDown() override
    {
        restore("VELMAROSCAN_SHX_DIRS", savedShxDirs);
        restore("ProgramFiles", savedProgramFiles);
        restore("ProgramW6432", savedProgramW6432);
    }

    static void restore(const char* name, const QByteArray& value)
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }

    QString folder(const QString& relative)
    {
        const QString path = root.filePath(relative);
        EXPECT_TRUE(QDir().mkpath(path));
        return path;
    }

    QString write(const QString& relative, const QByteArray& data)
    {
        const QString path = root.filePath(relative);
        EXPECT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(data);
        return QFileInfo(path).absoluteFilePath();
    }

    static void useFolders(const QStringList& folders)
    {
        qputenv("VELMAROSCAN_SHX_DIRS", folders.join(QLatin1Char(';')).toUtf8());
    }

    QTemporaryDir root;
    QByteArray savedShxDirs;
    QByteArray savedProgramFiles;
    QByteArray savedProgramW6432;
};

TEST(CadFontFileIsStrokeFont, TellsStrokeFontsFromTrueTypeFiles)
{
    const struct {
        const char* name;
        bool stroke;
    } rows[] = {{"txt", true},           {"txt.SHX", true},    {"", true},
                {"  romans.shx ", true}, {"arial.ttf", false}, {"C:\\f\\simplex", true},
                {"font.otf", false},     {"a.shx.bak", false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(cadFontFileIsStrokeFont(QString::fromUtf8(row.name)), row.stroke);
    }
}

TEST_F(ShxFontFilesTest, NamesOfOneStemShareOneResolution)
{
    const QString a = folder("a");
    const QString b = folder("b");
    const QString inA = write("a/Romans.SHX", shapesFont(8));
    write("b/romans.shx", shapesFont(8));
    // Empty entries between the folders are skipped; the first folder wins.
    qputenv("VELMAROSCAN_SHX_DIRS", (a + ";;" + b).toUtf8());
    for (const char* name : {"ROMANS", "romans.shx", "C:\\Fonts\\Romans.SHX", "  romans  "}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Shx::resolveFontFile(QString::fromUtf8(name)), inA);
    }
    // Another extension is no SHX font, without any search.
    EXPECT_EQ(Shx::resolveFontFile(QStringLiteral("romans.ttf")), QString());
    EXPECT_EQ(Shx::resolveFontFile(QStringLiteral("   ")), QString());
}

TEST_F(ShxFontFilesTest, EnvironmentFoldersAreNotSearchedRecursively)
{
    const QString top = folder("top");
    write("top/deep/isoct.shx", shapesFont(6));
    useFolders({top});
    EXPECT_EQ(Shx::resolveFontFile(QStringLiteral("isoct")), QString());
    EXPECT_EQ(Shx::detail::findInDirectories({top}, QStringLiteral("isoct.shx"), true),
              root.filePath("top/deep/isoct.shx"));
}

TEST_F(ShxFontFilesTest, OnlyUsableFontsResolve)
{
    const QString dir = folder("fonts");
    write("fonts/flat.shx", shapesFont(0));                   // shapes font of no height
    write("fonts/junk.shx", QByteArray("not a font at all")); // wrong signature
    write("fonts/cut.shx", shapesFont(8).left(34));           // truncated tables
    const QString big = write("fonts/bigzero.shx", bigFontWithoutHeight());
    const QString good = write("fonts/simplex.shx", shapesFont(10));
    useFolders({dir});
    EXPECT_EQ(Shx::resolveFontFile(QStringLiteral("flat")), QString());
    EXPECT_EQ(Shx::resolveFontFile(QStringLiteral("junk")), QString());
    EXPECT_EQ(Shx::resolveFontFile(QStringLiteral("cut")), QString());
    EXPECT_EQ(Shx::resolveFontFile(QStringLiteral("bigzero")), big);
    EXPECT_EQ(Shx::resolveFontFile(QStringLiteral("simplex.shx")), good);
}

TEST_F(ShxFontFilesTest, AbsolutePathOfAnExistingFontIsTakenAsItIs)
{
    const QString elsewhere = write("elsewhere/complex.shx", shapesFont(9));
    useFolders({folder("empty")});
    EXPECT_EQ(Shx::resolveFontFile(elsewhere), elsewhere);
    // Within the same generation the stem keeps that answer for a bare name.
    EXPECT_EQ(Shx::resolveFontFile(QStringLiteral("complex")), elsewhere);
}

TEST_F(ShxFontFilesTest, FailuresAreCachedUntilTheFontGenerationMoves)
{
    const QString dir = folder("later");
    useFolders({dir});
    EXPECT_EQ(Shx::resolveFontFile(QStringLiteral("gothice")), QString());
    const QString path = write("later/gothice.shx", shapesFont(8));
    EXPECT_EQ(Shx::resolveFontFile(QStringLiteral("gothice")), QString()); // cached failure
    FontManager::instance().databaseChanged();
    EXPECT_EQ(Shx::resolveFontFile(QStringLiteral("gothice")), path);

    // A change of the folder list is a new key: searched at once.
    const QString other = folder("other");
    const QString otherPath = write("other/monotxt.shx", shapesFont(8));
    EXPECT_EQ(Shx::resolveFontFile(QStringLiteral("monotxt")), QString());
    useFolders({dir, other});
    EXPECT_EQ(Shx::resolveFontFile(QStringLiteral("monotxt")), otherPath);
}

TEST_F(ShxFontFilesTest, AFullCacheIsEmptiedBeforeStoring)
{
    const QString dir = folder("full");
    useFolders({dir});
    EXPECT_EQ(Shx::resolveFontFile(QStringLiteral("romant")), QString());
    const QString path = write("full/romant.shx", shapesFont(8));
    for (int i = 0; i < 300; ++i)
        Shx::resolveFontFile(QStringLiteral("stem%1").arg(i));
    EXPECT_EQ(Shx::resolveFontFile(QStringLiteral("romant")), path);
}

TEST_F(ShxFontFilesTest, HostileNamesFindNothingOutsideTheSearchedFolders)
{
    const QString inner = folder("jail/inner");
    write("jail/passwd.shx", shapesFont(8)); // beside the searched folder, not in it
    write("jail/inner/ok.shx", shapesFont(8));
    useFolders({inner});
    const QString hostile[] = {
        QStringLiteral("../passwd.shx"),
        QStringLiteral("..\\passwd"),
        QStringLiteral("inner/../../passwd.shx"),
        QStringLiteral(".."),
        QStringLiteral("."),
        QStringLiteral("/"),
        QStringLiteral("\\"),
        QStringLiteral(".shx"),
        QString(5000, QLatin1Char('x')),
        QString(5000, QLatin1Char('x')) + QStringLiteral(".shx"),
        QStringLiteral("ok") + QChar(0) + QStringLiteral("/../../passwd"),
        QStringLiteral("ok") + QChar(0),
        QStringLiteral("*"),
        QStringLiteral("*.shx"),
    };
    for (const QString& name : hostile) {
        SCOPED_TRACE(name.left(40).toStdString());
        const QString result = Shx::resolveFontFile(name);
        EXPECT_TRUE(result.isEmpty() || result.startsWith(inner + QLatin1Char('/')))
            << result.toStdString();
    }
    EXPECT_EQ(Shx::detail::findInDirectories({inner}, QStringLiteral("../passwd.shx"), true),
              QString());
    EXPECT_EQ(Shx::detail::findInDirectories({inner}, QStringLiteral(".."), true), QString());
    EXPECT_EQ(Shx::detail::findInDirectories({inner}, QString(), true), QString());
    // A name ending in ../something keeps only its last part.
    EXPECT_EQ(Shx::resolveFontFile(QStringLiteral("../../OK.SHX")), inner + "/ok.shx");
}

TEST_F(ShxFontFilesTest, FindInDirectoriesPrefersTheExactNameAndSkipsEmptyEntries)
{
    const QString one = folder("one");
    const QString two = folder("two");
    write("one/sub/Txt.shx", shapesFont(8));
    const QString exact = write("two/txt.shx", shapesFont(8));
    EXPECT_EQ(Shx::detail::findInDirectories({QString(), one, two}, "txt.shx", true),
              root.filePath("one/sub/Txt.shx"));
    EXPECT_EQ(Shx::detail::findInDirectories({one, two}, "txt.shx", false), exact);
    EXPECT_EQ(Shx::detail::findInDirectories({two, one}, "TXT.SHX", true), exact);
    EXPECT_EQ(Shx::detail::findInDirectories({}, "txt.shx", true), QString());
}

TEST_F(ShxFontFilesTest, AutocadFoldersUnderTheProgramRoots)
{
    EXPECT_TRUE(Shx::autocadFontDirectories().isEmpty()); // no roots here

    const QString programs = folder("Program Files");
    folder("Program Files/Autodesk/AutoCAD 2020/Fonts");
    folder("Program Files/Autodesk/AutoCAD 2020/Support");
    folder("Program Files/Autodesk/AutoCAD LT 2021/Fonts");
    folder("Program Files/Autodesk/Revit 2020/Fonts");
    write("Program Files/Autodesk/AutoCAD 2019", "a file, not a folder");
    qputenv("ProgramFiles", programs.toUtf8());
    qputenv("ProgramW6432", programs.toUtf8()); // the same root twice

    QStringList found = Shx::autocadFontDirectories();
    std::sort(found.begin(), found.end());
    const QString autodesk = programs + "/Autodesk/";
    EXPECT_EQ(found,
              QStringList({autodesk + "AutoCAD 2020/Fonts", autodesk + "AutoCAD 2020/Support",
                           autodesk + "AutoCAD LT 2021/Fonts"}));

    // Searched recursively, after the environment folders.
    const QString nested =
        write("Program Files/Autodesk/AutoCAD 2020/Support/es/isocpeur.shx", shapesFont(8));
    useFolders({folder("nothing")});
    EXPECT_EQ(Shx::resolveFontFile(QStringLiteral("isocpeur")), nested);
}

TEST_F(ShxFontFilesTest, RegistryIndexesAreStableAndOneBased)
{
    EXPECT_EQ(Shx::registeredFontFile(0), QString());
    EXPECT_EQ(Shx::registeredFontFile(-3), QString());
    EXPECT_EQ(Shx::registerFontFile(QString()), 0);

    const QString first = root.filePath("C/f/romans.shx");
    const QString upper = root.filePath("C/F/romans.shx");
    const int before = int(Shx::registryPaths().size());
    const int a = Shx::registerFontFile(first);
    const int b = Shx::registerFontFile(upper);
    EXPECT_EQ(a, before + 1);
    EXPECT_EQ(b, before + 2); // paths compare case-sensitively
    EXPECT_EQ(Shx::registerFontFile(first), a);
    EXPECT_EQ(Shx::registeredFontFile(a), first);
    EXPECT_EQ(Shx::registeredFontFile(b), upper);
    EXPECT_EQ(Shx::registeredFontFile(b + 1), QString());
}

TEST_F(ShxFontFilesTest, ConcurrentRegistrationsAgreeOnTheIndexes)
{
    QStringList paths;
    for (int i = 0; i < 40; ++i)
        paths.append(root.filePath(QStringLiteral("threads/f%1.shx").arg(i)));
    const int before = int(Shx::registryPaths().size());
    std::vector<std::vector<int>> seen(4);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&paths, &seen, t] {
            // Each thread walks the paths from another starting point.
            for (int i = 0; i < paths.size(); ++i)
                seen[t].push_back(Shx::registerFontFile(paths.at((i + 10 * t) % paths.size())));
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(int(Shx::registryPaths().size()), before + 40);
    for (int t = 0; t < 4; ++t) {
        for (int i = 0; i < paths.size(); ++i) {
            const QString& path = paths.at((i + 10 * t) % paths.size());
            EXPECT_EQ(Shx::registeredFontFile(seen[t][i]), path);
            EXPECT_GT(seen[t][i], before);
        }
    }
}

TEST_F(ShxFontFilesTest, StyleFontFilesMarkTheFont)
{
    using namespace CadFontTags;
    const QString dir = folder("style");
    const QString font = write("style/isocp.shx", shapesFont(8));
    const QString big = write("style/chineset.shx", bigFontWithoutHeight());
    useFolders({dir});

    QFont styled(QStringLiteral("DejaVu Sans"));
    Shx::applyStyleFontFile(styled, QStringLiteral("ISOCP"), QStringLiteral(" chineset.shx "));
    ASSERT_TRUE(hasFontFeature(styled, ShxFont));
    ASSERT_TRUE(hasFontFeature(styled, ShxBigFont));
    EXPECT_EQ(Shx::registeredFontFile(int(fontFeature(styled, ShxFont))), font);
    EXPECT_EQ(Shx::registeredFontFile(int(fontFeature(styled, ShxBigFont))), big);

    QFont again(QStringLiteral("DejaVu Sans"));
    Shx::applyStyleFontFile(again, QStringLiteral("isocp.shx"), QStringLiteral("chineset"));
    EXPECT_TRUE(again == styled); // the same indexes

    // A big font that does not resolve removes only the big-font mark.
    Shx::applyStyleFontFile(styled, QStringLiteral("isocp"), QStringLiteral("missingbig"));
    EXPECT_TRUE(hasFontFeature(styled, ShxFont));
    EXPECT_FALSE(hasFontFeature(styled, ShxBigFont));
    Shx::applyStyleFontFile(again, QStringLiteral("isocp"), QStringLiteral("  "));
    EXPECT_FALSE(hasFontFeature(again, ShxBigFont));

    // A font file that does not resolve removes both marks.
    Shx::applyStyleFontFile(again, QStringLiteral("chineset"), QString());
    EXPECT_TRUE(hasFontFeature(again, ShxFont)); // a big font is usable as a font file
    Shx::applyStyleFontFile(again, QStringLiteral("arial.ttf"), QStringLiteral("chineset"));
    EXPECT_FALSE(hasFontFeature(again, ShxFont));
    EXPECT_FALSE(hasFontFeature(again, ShxBigFont));
    EXPECT_TRUE(again == QFont(QStringLiteral("DejaVu Sans")));
}

} // namespace
} // namespace Velmo
