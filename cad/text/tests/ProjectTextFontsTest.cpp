#include "cad/text/ProjectTextFonts.h"

#include "cad/text/CadFontFeatures.h"
#include "cad/text/CadTextStyle.h"
#include "cad/text/FontManager.h"
#include "cad/text/ShxFontFiles.h"
#include "testing/GuiTestApplication.h"
#include "testing/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace Velmo
{
namespace
{

using namespace CadFontTags;

QJsonObject importedRomans()
{
    QJsonObject attributes;
    attributes.insert(QLatin1String("cad_font_file"), QStringLiteral("romans"));
    attributes.insert(QLatin1String("cad_bigfont_file"), QStringLiteral("gbcbig"));
    attributes.insert(QLatin1String("cad_original_font_name"), QStringLiteral("Arial"));
    attributes.insert(QLatin1String("cad_original_bold"), false);
    attributes.insert(QLatin1String("cad_original_italic"), false);
    attributes.insert(QLatin1String("cad_tracking"), 1.5);
    return attributes;
}

TEST(ProjectTextFonts, ShownNameAndChoosingAFont)
{
    QJsonObject attributes = importedRomans();
    QString family = QStringLiteral("Arial");
    EXPECT_EQ(cadTextDisplayFontName(attributes, family, false, false),
              QStringLiteral("romans.shx"));
    // Bold is not what the SHX files were recorded with: the family shows.
    EXPECT_EQ(cadTextDisplayFontName(attributes, family, true, false), QStringLiteral("Arial"));
    EXPECT_EQ(cadTextDisplayFontName({}, QStringLiteral("  "), false, false),
              QStringLiteral("Arial"));
    // A recorded TrueType file is no SHX name.
    QJsonObject truetype;
    truetype.insert(QLatin1String("cad_font_file"), QStringLiteral("arial.ttf"));
    EXPECT_EQ(cadTextDisplayFontName(truetype, QStringLiteral(" Verdana "), false, false),
              QStringLiteral("Verdana"));

    // Choosing the shown name, in any letter case, or nothing changes nothing.
    EXPECT_FALSE(cadTextApplyChosenFont(attributes, family, false, false, "ROMANS.SHX"));
    EXPECT_FALSE(cadTextApplyChosenFont(attributes, family, false, false, "   "));
    EXPECT_EQ(attributes, importedRomans());

    EXPECT_TRUE(cadTextApplyChosenFont(attributes, family, false, false, " Arial "));
    EXPECT_EQ(family, QStringLiteral("Arial"));
    QJsonObject expected;
    expected.insert(QLatin1String("cad_tracking"), 1.5);
    EXPECT_EQ(attributes, expected);
    EXPECT_FALSE(cadTextApplyChosenFont(attributes, family, false, false, "arial"));

    // Leaving a family while the SHX files no longer apply keeps the recorded keys.
    QJsonObject kept = importedRomans();
    QString other = QStringLiteral("Verdana");
    EXPECT_TRUE(cadTextApplyChosenFont(kept, other, false, false, "Calibri"));
    EXPECT_EQ(kept, importedRomans());
    EXPECT_EQ(other, QStringLiteral("Calibri"));
}

TEST(ProjectTextFonts, NewTextAnchorsAndSingleLine)
{
    const struct {
        int attachment;
        double anchor;
    } rows[] = {{1, 0.0}, {3, 0.0}, {4, 0.5}, {5, 0.5},  {6, 0.5},
                {7, 1.0}, {9, 1.0}, {0, 1.0}, {12, 1.0}, {-4, 1.0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.attachment);
        const QJsonObject attributes = newCadTextData(row.attachment);
        EXPECT_EQ(attributes.value(QLatin1String("cad_text_metrics")), QJsonValue(true));
        EXPECT_EQ(attributes.value(QLatin1String("cad_mtext")), QJsonValue(false));
        EXPECT_EQ(attributes.value(QLatin1String("cad_vertical_anchor")), QJsonValue(row.anchor));
        EXPECT_EQ(attributes.size(), 3);
    }

    // Without a stored anchor the attachment point decides, clamped to 1..9.
    EXPECT_EQ(projectTextVerticalAnchor({}, 0), 0.0);
    EXPECT_EQ(projectTextVerticalAnchor({}, 14), 1.0);
    EXPECT_EQ(projectTextVerticalAnchor({}, 5), 0.5);
    QJsonObject stored;
    stored.insert(QLatin1String("cad_vertical_anchor"), 1.25);
    EXPECT_EQ(projectTextVerticalAnchor(stored, 1), 1.25);
    stored.insert(QLatin1String("cad_vertical_anchor"), QStringLiteral("0.5"));
    EXPECT_EQ(projectTextVerticalAnchor(stored, 1), 0.0);

    EXPECT_TRUE(projectTextSingleLine({}, 0.0, QString()));
    EXPECT_TRUE(projectTextSingleLine({}, -1.0, QStringLiteral("Lote 3")));
    EXPECT_FALSE(projectTextSingleLine({}, 50.0, QStringLiteral("Lote 3")));
    EXPECT_FALSE(projectTextSingleLine({}, 0.0, QStringLiteral("Lote\t3")));
    EXPECT_FALSE(projectTextSingleLine({}, 0.0, QStringLiteral("Mz. A\nLote 3")));
    QJsonObject mtext;
    mtext.insert(QLatin1String("cad_mtext"), true);
    EXPECT_FALSE(projectTextSingleLine(mtext, 0.0, QStringLiteral("x")));
}

class ProjectTextFontsGuiTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { VelmoTest::ensureGuiApplication(); }
};

TEST_F(ProjectTextFontsGuiTest, CapHeightFromMarksMetricsOrPixelSize)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(100);
    const QFontMetricsF metrics(font);
    const double measured = paperFontCapHeight(font, metrics);
    EXPECT_GT(measured, 60.0);
    EXPECT_LT(measured, 80.0);

    setFontFeature(font, CapHeight, 712345);
    setFontFeature(font, CapHeightPixelSize, 100);
    EXPECT_EQ(paperFontCapHeight(font, metrics), 71.2345);
    // Measured at another pixel size: ignored.
    setFontFeature(font, CapHeightPixelSize, 1000);
    EXPECT_EQ(paperFontCapHeight(font, metrics), measured);
    // A zero mark is no cap height.
    setFontFeature(font, CapHeight, 0);
    setFontFeature(font, CapHeightPixelSize, 100);
    EXPECT_EQ(paperFontCapHeight(font, metrics), measured);
}

TEST_F(ProjectTextFontsGuiTest, ProjectTextFontCarriesFamilyStyleShxAndDecoration)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A shapes font with an "above" of 8 and one stroke.
    QByteArray shx("AutoCAD-86 shapes 1.0\r\n\x1a");
    const auto u16 = [&shx](int v) {
        shx.append(char(v & 0xFF));
        shx.append(char((v >> 8) & 0xFF));
    };
    u16(0);
    u16(255);
    u16(2);
    u16(0);
    u16(8);
    u16(65);
    u16(3);
    shx.append(QByteArray("info\0\x08\x02\0", 8));
    shx.append(QByteArray("\0\x14\0", 3));
    QFile file(dir.filePath("romans.shx"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(shx);
    file.close();
    const QByteArray saved = qgetenv("VELMAROSCAN_SHX_DIRS");
    qputenv("VELMAROSCAN_SHX_DIRS", dir.path().toUtf8());

    const QJsonObject attributes = importedRomans();
    const QFont font = projectTextCadFont(QStringLiteral("Arial"), false, false, attributes);
    EXPECT_EQ(font.families(),
              QStringList({FontManager::instance().renderFamily(QStringLiteral("Arial"))}));
    EXPECT_EQ(font.weight(), QFont::Normal);
    EXPECT_EQ(font.style(), QFont::StyleNormal);
    EXPECT_EQ(font.pixelSize(), 100);
    EXPECT_EQ(font.hintingPreference(), QFont::PreferNoHinting);
    EXPECT_EQ(Shx::registeredFontFile(int(fontFeature(font, ShxFont))),
              QFileInfo(file).absoluteFilePath());
    EXPECT_FALSE(hasFontFeature(font, ShxBigFont)); // gbcbig is not there
    EXPECT_EQ(fontFeature(font, Tracking), 15000u);

    // Bold is not the recorded style: no SHX marks, the TrueType family draws.
    const QFont bold = projectTextCadFont(QStringLiteral("Arial"), true, true, attributes);
    EXPECT_EQ(bold.weight(), QFont::Bold);
    EXPECT_EQ(bold.style(), QFont::StyleItalic);
    EXPECT_FALSE(hasFontFeature(bold, ShxFont));
    EXPECT_EQ(fontFeature(bold, Tracking), 15000u);

    const QFont blank = projectTextCadFont(QStringLiteral("  "), false, false, {});
    EXPECT_EQ(blank.families(),
              QStringList({FontManager::instance().renderFamily(QStringLiteral("Arial"))}));
    EXPECT_TRUE(fontFeatureTags(blank).isEmpty());

    if (saved.isNull())
        qunsetenv("VELMAROSCAN_SHX_DIRS");
    else
        qputenv("VELMAROSCAN_SHX_DIRS", saved);
}

TEST_F(ProjectTextFontsGuiTest, ContourLabelReferenceFont)
{
    const QFont font = ContourLabelText::referenceFont();
    EXPECT_EQ(font.families(),
              QStringList({FontManager::instance().renderFamily(QStringLiteral("Arial"))}));
    EXPECT_EQ(font.pixelSize(), 100);
    EXPECT_EQ(font.hintingPreference(), QFont::PreferNoHinting);
    EXPECT_EQ(fontFeatureTags(font), QList<quint32>({LineSpacingStyle}));
    EXPECT_EQ(fontFeature(font, LineSpacingStyle), 1u);
}

} // namespace
} // namespace Velmo
