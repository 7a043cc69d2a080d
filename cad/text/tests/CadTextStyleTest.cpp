#include "cad/text/CadTextStyle.h"

#include "cad/text/CadFontFeatures.h"
#include "testing/GuiTestApplication.h"
#include "testing/QtPrinters.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <limits>

namespace Velmo
{
namespace
{

QJsonObject object(std::initializer_list<std::pair<QString, QJsonValue>> members)
{
    QJsonObject o;
    for (const auto& [key, value] : members)
        o.insert(key, value);
    return o;
}

TEST(CadTextStyle, KeysInTableOrder)
{
    EXPECT_EQ(cadTextStyleKeys(),
              QStringList({"cad_underline", "cad_overline", "cad_strikeout", "cad_tracking",
                           "cad_oblique", "cad_line_spacing_style", "cad_bg_mask", "cad_bg_color",
                           "cad_bg_scale", "cad_text_frame"}));
    EXPECT_EQ(&cadTextStyleKeys(), &cadTextStyleKeys());
}

struct SetRow {
    const char* name;
    const char* key;
    QJsonValue value;
    QJsonValue stored; // Undefined: the key is absent afterwards
};

TEST(CadTextStyle, SettingOneKeyClampsOrRemoves)
{
    const double inf = std::numeric_limits<double>::infinity();
    const SetRow rows[] = {
        {"tracking_near_one_removed", "cad_tracking", 1.0000005, QJsonValue::Undefined},
        {"tracking_low_clamped", "cad_tracking", 0.5, 0.75},
        {"tracking_high_clamped", "cad_tracking", 9, 4.0},
        {"tracking_kept", "cad_tracking", 1.25, 1.25},
        {"tracking_zero_removed", "cad_tracking", 0, QJsonValue::Undefined},
        {"tracking_negative_removed", "cad_tracking", -2, QJsonValue::Undefined},
        {"tracking_string_reads_as_one", "cad_tracking", "2", QJsonValue::Undefined},
        {"tracking_infinite_removed", "cad_tracking", inf, QJsonValue::Undefined},
        {"oblique_high_clamped", "cad_oblique", 90, 85.0},
        {"oblique_low_clamped", "cad_oblique", -100, -85.0},
        {"oblique_tiny_removed", "cad_oblique", 1e-10, QJsonValue::Undefined},
        {"oblique_kept", "cad_oblique", -12.5, -12.5},
        {"spacing_at_least", "cad_line_spacing_style", 1, 1},
        {"spacing_exact", "cad_line_spacing_style", 2, 2},
        {"spacing_three_removed", "cad_line_spacing_style", 3, QJsonValue::Undefined},
        {"spacing_string_removed", "cad_line_spacing_style", "1", QJsonValue::Undefined},
        {"spacing_fraction_removed", "cad_line_spacing_style", 1.5, QJsonValue::Undefined},
        {"scale_low_clamped", "cad_bg_scale", 0.2, 1.0},
        {"scale_high_clamped", "cad_bg_scale", 12, 5.0},
        {"scale_string_default", "cad_bg_scale", "x", 1.5},
        {"scale_infinite_default", "cad_bg_scale", inf, 1.5},
        {"scale_kept", "cad_bg_scale", 2.5, 2.5},
        {"colour_blank_removed", "cad_bg_color", "   ", QJsonValue::Undefined},
        {"colour_trimmed", "cad_bg_color", "  #00ff00 ", "#00ff00"},
        {"colour_number_removed", "cad_bg_color", 3, QJsonValue::Undefined},
        {"underline_true", "cad_underline", true, true},
        {"underline_false_removed", "cad_underline", false, QJsonValue::Undefined},
        {"underline_null_removed", "cad_underline", QJsonValue::Null, QJsonValue::Undefined},
        {"underline_string_stored", "cad_underline", "yes", "yes"},
        {"frame_number_stored", "cad_text_frame", 1, 1},
        {"other_key_array_stored", "cad_custom", QJsonArray({1, 2}), QJsonArray({1, 2})},
    };
    for (const SetRow& row : rows) {
        SCOPED_TRACE(row.name);
        // From an empty object and over an existing value: the rule alone decides.
        for (const QJsonObject& start :
             {QJsonObject(), object({{row.key, QJsonValue(QStringLiteral("old"))}})}) {
            QJsonObject attributes = start;
            setCadTextStyleValue(attributes, QString::fromLatin1(row.key), row.value, false);
            EXPECT_EQ(attributes.value(QLatin1String(row.key)), row.stored);
            EXPECT_LE(attributes.size(), 1);
        }
    }
}

struct MaskRow {
    const char* name;
    QJsonObject before;
    const char* key;
    QJsonValue value;
    QJsonObject after;
};

TEST(CadTextStyle, MaskNormalisation)
{
    const MaskRow rows[] = {
        {"mask_on_in_empty_object",
         {},
         "cad_bg_mask",
         true,
         object({{"cad_bg_mask", true}, {"cad_bg_scale", 1.5}, {"cad_bg_color", "background"}})},
        {"mask_on_keeps_colour_and_scale",
         object({{"cad_bg_color", "#ff0000"}, {"cad_bg_scale", 2}}), "cad_bg_mask", true,
         object({{"cad_bg_mask", true}, {"cad_bg_scale", 2}, {"cad_bg_color", "#ff0000"}})},
        {"frame_alone_drops_colour", object({{"cad_bg_color", "#ff0000"}}), "cad_text_frame", true,
         object({{"cad_text_frame", true}, {"cad_bg_scale", 1.5}})},
        {"both_off_drops_scale_and_colour",
         object({{"cad_bg_mask", true}, {"cad_bg_scale", 2}, {"cad_bg_color", "background"}}),
         "cad_bg_mask",
         false,
         {}},
        {"mask_off_frame_on_keeps_scale",
         object({{"cad_bg_mask", true},
                 {"cad_text_frame", true},
                 {"cad_bg_scale", 3},
                 {"cad_bg_color", "background"}}),
         "cad_bg_mask", false, object({{"cad_text_frame", true}, {"cad_bg_scale", 3}})},
        {"colour_without_mask_is_dropped", {}, "cad_bg_color", "#123456", {}},
    };
    for (const MaskRow& row : rows) {
        SCOPED_TRACE(row.name);
        QJsonObject attributes = row.before;
        setCadTextStyleValue(attributes, QString::fromLatin1(row.key), row.value, true);
        EXPECT_EQ(attributes, row.after);

        // Without normalisation only the one key changes.
        QJsonObject raw = row.before;
        setCadTextStyleValue(raw, QString::fromLatin1(row.key), row.value, false);
        QJsonObject expected = row.before;
        if (row.value.isBool() && !row.value.toBool())
            expected.remove(QLatin1String(row.key));
        else
            expected.insert(QLatin1String(row.key), row.value);
        EXPECT_EQ(raw, expected);
    }
}

TEST(CadTextStyle, RibbonChangeOfOneKeyOrOfAnObject)
{
    QJsonObject attributes;
    EXPECT_TRUE(applyCadTextStyleChange(attributes, QStringLiteral("cad_bg_mask"), true));
    EXPECT_EQ(
        attributes,
        object({{"cad_bg_mask", true}, {"cad_bg_scale", 1.5}, {"cad_bg_color", "background"}}));
    EXPECT_FALSE(applyCadTextStyleChange(attributes, QStringLiteral("cad_bg_mask"), true));

    // An object sets each member unnormalised, then normalises once: the colour set in the
    // same change survives although the mask member comes after it.
    QJsonObject fresh;
    EXPECT_TRUE(applyCadTextStyleChange(
        fresh, QStringLiteral("ignored"),
        object({{"cad_bg_color", " #00ff00 "}, {"cad_bg_mask", true}, {"cad_tracking", 9}})));
    EXPECT_EQ(fresh, object({{"cad_bg_color", "#00ff00"},
                             {"cad_bg_mask", true},
                             {"cad_bg_scale", 1.5},
                             {"cad_tracking", 4}}));
    EXPECT_FALSE(fresh.contains(QLatin1String("ignored")));

    QJsonObject plain;
    EXPECT_FALSE(applyCadTextStyleChange(plain, QStringLiteral("cad_underline"), false));
    EXPECT_FALSE(applyCadTextStyleChange(plain, QStringLiteral("cad_tracking"), 1.0));
    EXPECT_TRUE(plain.isEmpty());
}

TEST(CadTextStyle, ObliqueAndLineSpacingReaders)
{
    EXPECT_EQ(cadTextObliqueDegrees({}), 0.0);
    EXPECT_EQ(cadTextObliqueDegrees(object({{"cad_oblique", 30}})), 30.0);
    EXPECT_EQ(cadTextObliqueDegrees(object({{"cad_oblique", -200}})), -85.0);
    EXPECT_EQ(cadTextObliqueDegrees(object({{"cad_oblique", 1e-12}})), 0.0);
    EXPECT_EQ(cadTextObliqueDegrees(object({{"cad_oblique", "30"}})), 0.0);
    EXPECT_EQ(cadTextLineSpacingStyle(object({{"cad_line_spacing_style", 2}})), 2);
    EXPECT_EQ(cadTextLineSpacingStyle(object({{"cad_line_spacing_style", 5}})), 0);
    EXPECT_EQ(cadTextLineSpacingStyle(object({{"cad_line_spacing_style", "1"}})), 0);
}

TEST(CadTextStyle, ReadingADecoration)
{
    EXPECT_EQ(cadTextDecoration({}), CadTextDecoration());

    const CadTextDecoration full = cadTextDecoration(object({{"cad_underline", true},
                                                             {"cad_overline", true},
                                                             {"cad_strikeout", true},
                                                             {"cad_tracking", 7},
                                                             {"cad_bg_mask", true},
                                                             {"cad_bg_color", " BACKGROUND "},
                                                             {"cad_bg_scale", 0.1},
                                                             {"cad_text_frame", true}}));
    EXPECT_TRUE(full.underline && full.overline && full.strikeout && full.mask && full.frame);
    EXPECT_EQ(full.tracking, 4.0);
    EXPECT_TRUE(full.maskUsesBackground);
    EXPECT_EQ(full.maskColor, QColor(255, 255, 255));
    EXPECT_EQ(full.maskScale, 1.0);

    const CadTextDecoration green = cadTextDecoration(object({{"cad_bg_color", "#00ff00"}}));
    EXPECT_FALSE(green.maskUsesBackground);
    EXPECT_EQ(green.maskColor, QColor(0, 255, 0));

    const CadTextDecoration word = cadTextDecoration(object({{"cad_bg_color", "notacolour"}}));
    EXPECT_EQ(word.maskColor, QColor(255, 255, 255));
    EXPECT_FALSE(word.maskUsesBackground);

    // A string under a bool key is no underline; bad numbers give their defaults.
    const CadTextDecoration odd = cadTextDecoration(
        object({{"cad_underline", "yes"}, {"cad_tracking", -1}, {"cad_bg_scale", "big"}}));
    EXPECT_FALSE(odd.underline);
    EXPECT_EQ(odd.tracking, 1.0);
    EXPECT_EQ(odd.maskScale, 1.5);
    EXPECT_EQ(cadTextDecoration(object({{"cad_tracking", 0.5}})).tracking, 0.75);
}

TEST(CadTextStyle, WritingADecorationReadsBackTheSame)
{
    CadTextDecoration d;
    d.overline = true;
    d.tracking = 2.5;
    d.mask = true;
    d.maskColor = QColor(0x12, 0x34, 0xAB);
    d.maskScale = 2.0;
    QJsonObject attributes = object({{"cad_oblique", 10}, {"cad_line_spacing_style", 2}});
    writeCadTextDecoration(attributes, d);
    EXPECT_EQ(attributes, object({{"cad_oblique", 10},
                                  {"cad_line_spacing_style", 2},
                                  {"cad_overline", true},
                                  {"cad_tracking", 2.5},
                                  {"cad_bg_mask", true},
                                  {"cad_bg_scale", 2},
                                  {"cad_bg_color", "#1234ab"}}));
    EXPECT_EQ(cadTextDecoration(attributes), d);

    d.mask = false;
    d.frame = true;
    d.maskScale = 9;
    d.tracking = 1.0000001;
    writeCadTextDecoration(attributes, d);
    EXPECT_EQ(attributes, object({{"cad_oblique", 10},
                                  {"cad_line_spacing_style", 2},
                                  {"cad_overline", true},
                                  {"cad_bg_scale", 5},
                                  {"cad_text_frame", true}}));

    writeCadTextDecoration(attributes, CadTextDecoration());
    EXPECT_EQ(attributes, object({{"cad_oblique", 10}, {"cad_line_spacing_style", 2}}));

    CadTextDecoration background;
    background.mask = true;
    background.maskUsesBackground = true;
    QJsonObject bg;
    writeCadTextDecoration(bg, background);
    EXPECT_EQ(bg.value(QLatin1String("cad_bg_color")), QJsonValue("background"));
    EXPECT_EQ(cadTextDecoration(bg), background);
}

TEST(CadTextStyle, DecorationKey)
{
    EXPECT_EQ(cadTextDecorationKey(CadTextDecoration()), QString());
    CadTextDecoration nearlyPlain;
    nearlyPlain.tracking = 1.0000009;
    EXPECT_EQ(cadTextDecorationKey(nearlyPlain), QString());

    CadTextDecoration underlined;
    underlined.underline = true;
    EXPECT_EQ(cadTextDecorationKey(underlined), QStringLiteral("d100t1m0#ffffffs1.5f0"));

    CadTextDecoration full;
    full.strikeout = true;
    full.tracking = 1.23456789012;
    full.mask = true;
    full.maskUsesBackground = true;
    full.maskScale = 2;
    full.frame = true;
    EXPECT_EQ(cadTextDecorationKey(full), QStringLiteral("d001t1.23456789m1bgs2f1"));
}

class CadTextStyleFontTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { VelmoTest::ensureGuiApplication(); }
};

TEST_F(CadTextStyleFontTest, DecorationMarksOnAFont)
{
    using namespace CadFontTags;
    QFont font(QStringLiteral("DejaVu Sans"));
    const QFont plain = font;

    // Plain: no marks, and stale ones are removed.
    setFontFeature(font, Tracking, 1);
    setFontFeature(font, BackgroundFlags, 1);
    setFontFeature(font, MaskColor, 1);
    setFontFeature(font, MaskScale, 1);
    applyCadTextDecorationMarks(font, CadTextDecoration());
    EXPECT_TRUE(fontFeatureTags(font).isEmpty());
    EXPECT_TRUE(font == plain);

    CadTextDecoration d;
    d.underline = true;
    d.strikeout = true;
    d.tracking = 2;
    d.mask = true;
    d.maskUsesBackground = true;
    d.frame = true;
    applyCadTextDecorationMarks(font, d);
    EXPECT_TRUE(font.underline());
    EXPECT_FALSE(font.overline());
    EXPECT_TRUE(font.strikeOut());
    EXPECT_EQ(fontFeature(font, Tracking), 20000u);
    EXPECT_EQ(fontFeature(font, BackgroundFlags), 7u);
    EXPECT_EQ(fontFeature(font, MaskColor), 0xFFFFFFFFu);
    EXPECT_EQ(fontFeature(font, MaskScale), 15000u);
    EXPECT_EQ(cadTextDecorationFromFont(font), d);

    const struct {
        bool mask, background, frame;
        quint32 flags;
    } flagRows[] = {{true, false, false, 1}, {true, true, false, 3}, {false, false, true, 4},
                    {true, false, true, 5},  {true, true, true, 7},  {false, true, true, 4}};
    for (const auto& row : flagRows) {
        CadTextDecoration m;
        m.mask = row.mask;
        m.maskUsesBackground = row.background;
        m.frame = row.frame;
        m.maskColor = QColor(10, 20, 30, 40);
        m.maskScale = 99;
        QFont f = plain;
        applyCadTextDecorationMarks(f, m);
        EXPECT_EQ(fontFeature(f, BackgroundFlags), row.flags);
        EXPECT_EQ(fontFeature(f, MaskColor), 0xFF0A141Eu);
        EXPECT_EQ(fontFeature(f, MaskScale), 50000u);
        EXPECT_FALSE(hasFontFeature(f, Tracking));
    }

    CadTextDecoration odd;
    odd.tracking = std::numeric_limits<double>::quiet_NaN();
    odd.frame = true;
    odd.maskScale = std::numeric_limits<double>::quiet_NaN();
    QFont f = plain;
    applyCadTextDecorationMarks(f, odd);
    EXPECT_FALSE(hasFontFeature(f, Tracking));
    EXPECT_EQ(fontFeature(f, MaskScale), 15000u);
    odd.tracking = 0.1;
    applyCadTextDecorationMarks(f, odd);
    EXPECT_EQ(fontFeature(f, Tracking), 7500u);
}

TEST_F(CadTextStyleFontTest, EveryDecorationTagRoundTripsThroughTheFont)
{
    // Every decoration a text can store comes back from the marks of its font.
    for (int bits = 0; bits < 64; ++bits) {
        CadTextDecoration d;
        d.underline = (bits & 1) != 0;
        d.overline = (bits & 2) != 0;
        d.strikeout = (bits & 4) != 0;
        d.mask = (bits & 8) != 0;
        d.maskUsesBackground = d.mask && (bits & 16) != 0;
        d.frame = (bits & 32) != 0;
        d.tracking = 0.75 + 0.0001 * bits;
        if (d.mask || d.frame) {
            d.maskScale = 1.0 + 0.25 * (bits % 17);
            if (d.mask && !d.maskUsesBackground)
                d.maskColor = QColor::fromRgb(0x010203u * quint32(bits + 1) | 0xFF000000u);
        }
        SCOPED_TRACE(bits);
        QJsonObject attributes;
        writeCadTextDecoration(attributes, d);
        const CadTextDecoration stored = cadTextDecoration(attributes);
        EXPECT_EQ(stored, d);
        QFont font(QStringLiteral("DejaVu Sans"));
        applyCadTextDecorationMarks(font, stored);
        EXPECT_EQ(cadTextDecorationFromFont(QFont(font)), d);
    }
}

TEST(CadTextStyle, RecordedShxFilesAndTheSourceFontRule)
{
    const QJsonObject imported = object({{"cad_font_file", " C:\\Fuentes\\ROMANS "},
                                         {"cad_bigfont_file", "D:/cad/gbcbig"},
                                         {"cad_original_font_name", "Arial"},
                                         {"cad_original_bold", false}});
    EXPECT_EQ(cadTextStyleFiles(imported, QStringLiteral(" arial "), false, false),
              std::make_pair(QStringLiteral("ROMANS.shx"), QStringLiteral("gbcbig.shx")));
    // Another family, or bold or italic turned on: the SHX files no longer apply.
    EXPECT_EQ(cadTextStyleFiles(imported, QStringLiteral("Verdana"), false, false),
              std::make_pair(QString(), QString()));
    EXPECT_EQ(cadTextStyleFiles(imported, QStringLiteral("Arial"), true, false),
              std::make_pair(QString(), QString()));
    EXPECT_FALSE(cadTextKeepsSourceFont(imported, QStringLiteral("Arial"), false, true));
    EXPECT_TRUE(cadTextKeepsSourceFont(imported, QStringLiteral("ARIAL"), false, false));

    // No recorded family: any family keeps the files.
    EXPECT_TRUE(cadTextKeepsSourceFont(object({{"cad_font_file", "txt"}}),
                                       QStringLiteral("Calibri"), true, true));
    EXPECT_EQ(cadTextStyleFiles(object({{"cad_font_file", "Txt.SHX"}}), {}, true, false),
              std::make_pair(QStringLiteral("Txt.SHX"), QString()));
    // An empty font file empties the big font too.
    EXPECT_EQ(cadTextStyleFiles(object({{"cad_font_file", "  "}, {"cad_bigfont_file", "big"}}), {},
                                false, false),
              std::make_pair(QString(), QString()));
    EXPECT_EQ(cadTextStyleFiles(object({{"cad_font_file", "a/b/"}}), {}, false, false),
              std::make_pair(QString(), QString()));
}

} // namespace
} // namespace Velmo
