#include "cad/text/CadFontFeatures.h"

#include "testing/GuiTestApplication.h"
#include "testing/QtPrinters.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QRawFont>

#include <gtest/gtest.h>

namespace Velmo
{
namespace
{

using namespace CadFontTags;

class CadFontFeaturesTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { VelmoTest::ensureGuiApplication(); }

    static QFont plainFont(const QString& family = QStringLiteral("DejaVu Sans"))
    {
        QFont font(family);
        font.setPixelSize(100);
        font.setHintingPreference(QFont::PreferNoHinting);
        return font;
    }

    // What Qt draws a font with, as far as a caller can see it.
    struct Face {
        QString infoFamily;
        QString infoStyle;
        bool bold = false;
        bool italic = false;
        QString rawFamily;
        QString rawStyle;
        QByteArray head;
        QPainterPath glyphA;
        double advance = 0.0;
    };

    static Face faceOf(const QFont& font)
    {
        Face face;
        const QFontInfo info(font);
        face.infoFamily = info.family();
        face.infoStyle = info.styleName();
        face.bold = info.bold();
        face.italic = info.italic();
        const QRawFont raw = QRawFont::fromFont(font);
        face.rawFamily = raw.familyName();
        face.rawStyle = raw.styleName();
        face.head = raw.fontTable("head");
        const QList<quint32> glyphs = raw.glyphIndexesForString(QStringLiteral("A"));
        if (!glyphs.isEmpty())
            face.glyphA = raw.pathForGlyph(glyphs.first());
        face.advance = QFontMetricsF(font).horizontalAdvance(QStringLiteral("Ag\u00d1\u4e2d"));
        return face;
    }

    static QImage painted(const QFont& font)
    {
        QImage image(420, 150, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setFont(font);
        painter.drawText(10, 110, QStringLiteral("Ag\u00d1\u4e2d"));
        return image;
    }
};

TEST_F(CadFontFeaturesTest, TagsAreFourBytesFirstLetterHighest)
{
    EXPECT_EQ(fontFeatureTag("VKtk"), 0x564B746Bu);
    EXPECT_EQ(fontFeatureTagFromString("VKtk"), std::optional<quint32>(0x564B746Bu));
    EXPECT_EQ(fontFeatureTagFromString("VKt"), std::nullopt);
    EXPECT_EQ(fontFeatureTagFromString("VKtkx"), std::nullopt);
    EXPECT_EQ(fontFeatureTagToString(Tracking), QByteArray("VKtk"));
    EXPECT_NE(fontFeatureTag("VKtk"), fontFeatureTag("vktk"));
}

TEST_F(CadFontFeaturesTest, SetReadReplaceAndUnsetByTag)
{
    QFont font = plainFont();
    EXPECT_FALSE(hasFontFeature(font, "VKtk"));
    EXPECT_EQ(fontFeature(font, "VKtk"), 0u);
    EXPECT_TRUE(fontFeatureTags(font).isEmpty());

    const quint32 values[] = {0u, 1u, 20000u, 0x80000000u, 0xFFFFFFFFu};
    for (const quint32 value : values) {
        SCOPED_TRACE(value);
        setFontFeature(font, "VKtk", value);
        EXPECT_TRUE(hasFontFeature(font, Tracking));
        EXPECT_EQ(fontFeature(font, Tracking), value);
    }

    setFontFeature(font, MaskColor, 0xFF00FF00u);
    setFontFeature(font, fontFeatureTag("vktk"), 7u); // differs from VKtk in letter case only
    EXPECT_EQ(fontFeatureTags(font), QList<quint32>({MaskColor, Tracking, fontFeatureTag("vktk")}));
    EXPECT_EQ(fontFeature(font, Tracking), 0xFFFFFFFFu);
    EXPECT_EQ(fontFeature(font, "vktk"), 7u);

    unsetFontFeature(font, "VKtk");
    EXPECT_FALSE(hasFontFeature(font, Tracking));
    EXPECT_EQ(fontFeature(font, MaskColor), 0xFF00FF00u);
    unsetFontFeature(font, Tracking); // not set: nothing happens
    EXPECT_EQ(fontFeatureTags(font), QList<quint32>({MaskColor, fontFeatureTag("vktk")}));

    clearFontFeatures(font);
    EXPECT_TRUE(fontFeatureTags(font).isEmpty());
}

TEST_F(CadFontFeaturesTest, MarksSurviveCopiesAndAssignment)
{
    QFont font = plainFont();
    setFontFeature(font, ShxFont, 3);
    setFontFeature(font, Oblique, 0x80000000u + 15000u);

    const QFont copy(font);
    QFont assigned;
    assigned = font;
    QFont changed = font; // a copy changed in other respects keeps its marks
    changed.setBold(true);
    changed.setPixelSize(1000);
    changed.setUnderline(true);
    changed.setFamily(QStringLiteral("Liberation Serif"));
    for (const QFont* f : std::initializer_list<const QFont*>{&copy, &assigned, &changed}) {
        EXPECT_EQ(fontFeature(*f, ShxFont), 3u);
        EXPECT_EQ(fontFeature(*f, Oblique), 0x80000000u + 15000u);
    }
    // Marking a copy leaves the original alone.
    QFont other = font;
    setFontFeature(other, ShxFont, 4);
    EXPECT_EQ(fontFeature(font, ShxFont), 3u);
}

TEST_F(CadFontFeaturesTest, MarksCountInEqualityKeyAndHash)
{
    const QFont plain = plainFont();
    QFont a = plain;
    setFontFeature(a, Tracking, 20000);
    QFont b = plain;
    setFontFeature(b, Tracking, 20001);
    QFont c = plain;
    setFontFeature(c, fontFeatureTag("vktk"), 20000); // same letters, other case
    QFont same = plain;
    setFontFeature(same, Tracking, 20000);

    EXPECT_TRUE(a == same);
    EXPECT_EQ(a.key(), same.key());
    EXPECT_EQ(qHash(a), qHash(same));

    for (const QFont* other : std::initializer_list<const QFont*>{&plain, &b, &c}) {
        EXPECT_FALSE(a == *other) << other->key().toStdString();
        EXPECT_NE(a.key(), other->key());
        EXPECT_NE(qHash(a), qHash(*other));
    }

    // A hash keyed by fonts keeps marked fonts apart.
    QHash<QFont, int> cache;
    cache.insert(plain, 0);
    cache.insert(a, 1);
    cache.insert(b, 2);
    cache.insert(same, 3);
    EXPECT_EQ(cache.size(), 3);
    EXPECT_EQ(cache.value(a), 3);
}

TEST_F(CadFontFeaturesTest, MarksSurviveTheFontsTextForm)
{
    QFont font = plainFont();
    setFontFeature(font, Tracking, 20000);
    setFontFeature(font, MaskColor, 0xFF123456u);
    QFont back;
    ASSERT_TRUE(back.fromString(font.toString()));
    EXPECT_EQ(fontFeature(back, Tracking), 20000u);
    EXPECT_EQ(fontFeature(back, MaskColor), 0xFF123456u);
    EXPECT_EQ(back.key(), font.key());
}

TEST_F(CadFontFeaturesTest, EqualMarkSetsAreEqualWhateverTheOrderOfSetting)
{
    QFont first = plainFont();
    setFontFeature(first, Tracking, 1);
    setFontFeature(first, ShxFont, 2);
    setFontFeature(first, CapHeight, 3);
    QFont second = plainFont();
    setFontFeature(second, CapHeight, 3);
    setFontFeature(second, Tracking, 9);
    setFontFeature(second, ShxFont, 2);
    setFontFeature(second, Tracking, 1);
    EXPECT_TRUE(first == second);
    EXPECT_EQ(first.key(), second.key());
    EXPECT_EQ(qHash(first), qHash(second));
}

TEST_F(CadFontFeaturesTest, RemovingTheLastMarkGivesBackTheUnmarkedFont)
{
    const QFont plain = plainFont();
    QFont font = plain;
    setFontFeature(font, Tracking, 5);
    setFontFeature(font, MaskScale, 15000);
    unsetFontFeature(font, Tracking);
    unsetFontFeature(font, MaskScale);
    EXPECT_TRUE(font == plain);
    EXPECT_EQ(font.key(), plain.key());
    EXPECT_EQ(qHash(font), qHash(plain));
    EXPECT_EQ(font.styleName(), QString());

    QFont cleared = plain;
    setFontFeature(cleared, ShxBigFont, 1);
    clearFontFeatures(cleared);
    EXPECT_TRUE(cleared == plain);
}

TEST_F(CadFontFeaturesTest, OwnStyleNameIsKeptBesideTheMarks)
{
    QFont font = plainFont();
    font.setStyleName(QStringLiteral("Condensed Bold"));
    const QFont named = font;
    setFontFeature(font, LineSpacingStyle, 2);
    EXPECT_EQ(fontStyleNameWithoutFeatures(font), QStringLiteral("Condensed Bold"));
    EXPECT_EQ(fontFeature(font, LineSpacingStyle), 2u);
    unsetFontFeature(font, LineSpacingStyle);
    EXPECT_EQ(font.styleName(), QStringLiteral("Condensed Bold"));
    EXPECT_TRUE(font == named);
}

TEST_F(CadFontFeaturesTest, DamagedCarrierReadsAsNoMarks)
{
    QFont font = plainFont();
    font.setStyleName(QString::fromLatin1("\x1fvk;zz=1;564b746b=;564b746b=0000001g;=1;;"));
    EXPECT_TRUE(fontFeatureTags(font).isEmpty());
    setFontFeature(font, Tracking, 4);
    EXPECT_EQ(fontFeatureTags(font), QList<quint32>({Tracking}));
    EXPECT_EQ(fontFeature(font, Tracking), 4u);
}

// The marks must not change the face Qt picks, whether the family is installed, reached
// through a fontconfig alias (Arial) or missing, and whether the style is real or synthetic.
TEST_F(CadFontFeaturesTest, MarksNeverChangeTheFaceQtPicks)
{
    const QString families[] = {QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Serif"),
                                QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Arial"),
                                QStringLiteral("No Such Family Velmo")};
    for (const QString& family : families) {
        for (const int style : {0, 1, 2, 3}) {
            SCOPED_TRACE(
                (family + QStringLiteral(" style ") + QString::number(style)).toStdString());
            QFont plain = plainFont(family);
            plain.setBold((style & 1) != 0);
            plain.setItalic((style & 2) != 0);
            QFont marked = plain;
            setFontFeature(marked, Tracking, 20000);
            setFontFeature(marked, ShxFont, 1);
            setFontFeature(marked, Oblique, 0x80000000u + 15000u);

            const Face expected = faceOf(plain);
            const Face actual = faceOf(marked);
            EXPECT_EQ(actual.infoFamily, expected.infoFamily);
            EXPECT_EQ(actual.infoStyle, expected.infoStyle);
            EXPECT_EQ(actual.bold, expected.bold);
            EXPECT_EQ(actual.italic, expected.italic);
            EXPECT_EQ(actual.rawFamily, expected.rawFamily);
            EXPECT_EQ(actual.rawStyle, expected.rawStyle);
            EXPECT_EQ(actual.head, expected.head);
            EXPECT_FALSE(expected.head.isEmpty());
            EXPECT_EQ(actual.glyphA, expected.glyphA);
            EXPECT_EQ(actual.advance, expected.advance);
            EXPECT_TRUE(painted(marked) == painted(plain));
        }
    }
}

} // namespace
} // namespace Velmo
