#include "lots/DimensionJson.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QSet>

#include <cmath>

using namespace Velmo;

namespace
{

QJsonObject parse(const char* json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

std::string compact(const QJsonObject& o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString();
}

// The settings compared member by member, so a failure names the member.
void expectSameLinesArrows(const DimensionLinesArrows& a, const DimensionLinesArrows& b)
{
    EXPECT_EQ(int(a.arrow_1), int(b.arrow_1));
    EXPECT_EQ(int(a.arrow_2), int(b.arrow_2));
    EXPECT_DOUBLE_EQ(a.arrow_size, b.arrow_size);
    EXPECT_EQ(a.dim_line_color.toStdString(), b.dim_line_color.toStdString());
    EXPECT_EQ(a.ext_line_color.toStdString(), b.ext_line_color.toStdString());
    EXPECT_EQ(a.dim_line_lineweight, b.dim_line_lineweight);
    EXPECT_EQ(a.ext_line_lineweight, b.ext_line_lineweight);
    EXPECT_EQ(a.dim_line_linetype.toStdString(), b.dim_line_linetype.toStdString());
    EXPECT_EQ(a.ext_line_1_linetype.toStdString(), b.ext_line_1_linetype.toStdString());
    EXPECT_EQ(a.ext_line_2_linetype.toStdString(), b.ext_line_2_linetype.toStdString());
    EXPECT_DOUBLE_EQ(a.dim_line_extend, b.dim_line_extend);
    EXPECT_EQ(a.ext_line_fixed, b.ext_line_fixed);
    EXPECT_DOUBLE_EQ(a.ext_line_fixed_length, b.ext_line_fixed_length);
}

void expectSameTextUnits(const DimensionTextUnits& a, const DimensionTextUnits& b)
{
    EXPECT_EQ(a.text_font.toStdString(), b.text_font.toStdString());
    EXPECT_EQ(a.text_color.toStdString(), b.text_color.toStdString());
    EXPECT_EQ(a.text_vertical, b.text_vertical);
    EXPECT_EQ(a.unit_decimals, b.unit_decimals);
    EXPECT_EQ(a.decimal_separator.toStdString(), b.decimal_separator.toStdString());
    EXPECT_EQ(a.prefix.toStdString(), b.prefix.toStdString());
    EXPECT_EQ(a.suffix.toStdString(), b.suffix.toStdString());
    EXPECT_DOUBLE_EQ(a.round_off, b.round_off);
    EXPECT_DOUBLE_EQ(a.measurement_scale, b.measurement_scale);
    EXPECT_EQ(a.suppress_leading_zeros, b.suppress_leading_zeros);
    EXPECT_EQ(a.suppress_trailing_zeros, b.suppress_trailing_zeros);
}

} // namespace

// ---- arrow catalogue

TEST(DimArrowCatalog, TwentyKindsInValueOrderEachFoundByItsOwnNames)
{
    const auto& catalog = dimArrowCatalog();
    ASSERT_EQ(catalog.size(), 20u);
    QSet<QString> ids;
    for (size_t i = 0; i < catalog.size(); ++i) {
        const DimArrowInfo& info = catalog[i];
        SCOPED_TRACE(info.id);
        EXPECT_EQ(int(info.kind), int(i));
        ids.insert(QString::fromLatin1(info.id));
        EXPECT_EQ(dimArrowId(info.kind).toStdString(), info.id);
        const QString names[] = {QString::fromLatin1(info.id), QString::fromUtf8(info.spanishLabel),
                                 QString::fromUtf8(info.englishLabel)};
        for (const QString& name : names) {
            SCOPED_TRACE(name.toStdString());
            const auto kind = dimArrowFromName(name);
            ASSERT_TRUE(kind.has_value());
            EXPECT_EQ(int(*kind), int(i));
        }
        // Only the closed filled head is drawn without a DXF arrow block.
        EXPECT_EQ(QLatin1String(info.dxfArrowName).isEmpty(), i == 0);
        if (i != 0) {
            const auto kind =
                dimArrowFromName(QLatin1Char('_') + QString::fromLatin1(info.dxfArrowName));
            ASSERT_TRUE(kind.has_value());
            EXPECT_EQ(int(*kind), int(i));
        }
    }
    EXPECT_EQ(ids.size(), 20);
    EXPECT_EQ(dimArrowId(static_cast<DimArrowKind>(20)).toStdString(), "oblique");
    EXPECT_EQ(dimArrowId(static_cast<DimArrowKind>(-1)).toStdString(), "oblique");
}

TEST(DimArrowFromName, IdsDxfNamesLabelsAndAliases)
{
    struct Case {
        const char* name;
        QString input;
        int expected; // -1 = no kind
    };
    const Case cases[] = {
        {"empty", QString(), -1},
        {"single_letter", QStringLiteral("a"), -1},
        {"id_in_capitals", QStringLiteral("CLOSED_FILLED"), 0},
        {"id_with_blanks_and_hyphen", QStringLiteral(" Origin Indicator-2 "), 8},
        {"dot_alias", QStringLiteral("."), 0},
        {"closedfilled_alias_lower_case", QStringLiteral("closedfilled"), 0},
        {"dxf_name_lower_case", QStringLiteral("open90"), 9},
        {"dxf_name_one_underscore_upper", QStringLiteral("_ORIGIN2"), 8},
        {"dxf_name_one_underscore_lower", QStringLiteral("_origin2"), 8},
        {"dxf_name_two_underscores", QStringLiteral("__ORIGIN2"), -1},
        {"dxf_name_shared_by_no_id", QStringLiteral("SMALL"), 13},
        {"spanish_label_upper_case_accent", QStringLiteral("CERRADA VACÍA"), 1},
        {"spanish_label_with_accent", QStringLiteral("Ángulo recto"), 9},
        {"english_label_without_blank", QStringLiteral("origin indicator2"), 8},
        {"tick_alias", QStringLiteral("Tick"), 5},
        {"trazo_alias", QStringLiteral("trazo"), 5},
        {"architectural_label", QStringLiteral("Trazo de arquitectura"), 4},
        {"none_word", QStringLiteral("Ninguna"), 19},
        {"unknown_word", QStringLiteral("flecha"), -1},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const auto kind = dimArrowFromName(row.input);
        EXPECT_EQ(kind ? int(*kind) : -1, row.expected);
    }
}

// ---- lines and arrows

TEST(DimensionLinesArrowsJson, CompactFormOfDefaultsHoldsOnlyTheArrows)
{
    QJsonObject o;
    writeDimensionLinesArrowsJson(o, DimensionLinesArrows(), false);
    EXPECT_EQ(compact(o), compact(parse(R"({"arrow_size": 0.75, "tick_size": 1.0606601717798214,
                                "arrow_1": "oblique", "arrow_2": "oblique"})")));
}

TEST(DimensionLinesArrowsJson, FullFormWritesEveryKeyAndKeepsOtherKeys)
{
    QJsonObject o = parse(R"({"id": "d1"})");
    writeDimensionLinesArrowsJson(o, DimensionLinesArrows(), true);
    EXPECT_EQ(compact(o), compact(parse(R"({
        "id": "d1", "arrow_size": 0.75, "tick_size": 1.0606601717798214,
        "arrow_1": "oblique", "arrow_2": "oblique",
        "dim_line_color": "BYBLOCK", "ext_line_color": "BYBLOCK",
        "dim_line_lineweight": -2, "ext_line_lineweight": -2,
        "dim_line_linetype": "BYBLOCK", "ext_line_1_linetype": "BYBLOCK",
        "ext_line_2_linetype": "BYBLOCK", "dim_line_extend": 0,
        "ext_line_fixed": false, "ext_line_fixed_length": 1})")));
}

TEST(DimensionLinesArrowsJson, CompactFormWritesWhatDiffersFromTheDefaults)
{
    DimensionLinesArrows s;
    s.arrow_1 = DimArrowKind::ClosedFilled;
    s.arrow_2 = static_cast<DimArrowKind>(42); // outside the catalogue
    s.arrow_size = -1.0;                       // not normalised: the tick is written as 0
    s.ext_line_color = QStringLiteral("#FF0000");
    s.dim_line_lineweight = 35;
    s.ext_line_2_linetype = QStringLiteral("DASHED");
    s.dim_line_extend = 0.5;
    s.ext_line_fixed = true;
    s.ext_line_fixed_length = 1.0 + 1e-13; // within 1e-12 of the default
    QJsonObject o;
    writeDimensionLinesArrowsJson(o, s, false);
    EXPECT_EQ(compact(o), compact(parse(R"({
        "arrow_size": -1, "tick_size": 0, "arrow_1": "closed_filled", "arrow_2": "oblique",
        "ext_line_color": "#FF0000", "dim_line_lineweight": 35,
        "ext_line_2_linetype": "DASHED", "dim_line_extend": 0.5, "ext_line_fixed": true})")));
}

TEST(DimensionLinesArrowsJson, ReadsOverTheFallbackAndNormalises)
{
    DimensionLinesArrows dotted;
    dotted.arrow_1 = DimArrowKind::Dot;
    dotted.arrow_2 = DimArrowKind::Dot;
    dotted.arrow_size = 2.0;

    struct Case {
        const char* name;
        const char* json;
        int arrow1;
        int arrow2;
        double arrowSize;
    };
    const double sqrt2 = 1.4142135623730951;
    const Case cases[] = {
        {"empty_object_keeps_fallback", "{}", 3, 3, 2.0},
        {"tick_size_alone_makes_oblique_ticks", R"({"tick_size": 1.5})", 5, 5, 1.5 / sqrt2},
        {"arrow_size_wins_over_tick_size", R"({"arrow_size": 0.5, "tick_size": 9})", 3, 3, 0.5},
        {"negative_tick_size", R"({"tick_size": -2})", 5, 5, 0.0},
        {"tick_size_not_a_number_counts_as_one", R"({"tick_size": "x"})", 5, 5, 1.0 / sqrt2},
        {"tick_size_then_arrow", R"({"tick_size": 1, "arrow": "dot"})", 3, 3, 1.0 / sqrt2},
        {"arrow_sets_both", R"({"arrow": "Cuadro"})", 14, 14, 2.0},
        {"unknown_arrow_keeps_both", R"({"arrow": "flecha"})", 3, 3, 2.0},
        {"ends_one_by_one", R"({"arrow": "box", "arrow_1": "_DATUMFILLED", "arrow_2": "zzz"})", 17,
         14, 2.0},
        {"arrow_size_as_text_keeps_fallback", R"({"arrow_size": "3"})", 3, 3, 2.0},
        {"negative_arrow_size", R"({"arrow_size": -1})", 3, 3, 0.0},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const DimensionLinesArrows s = readDimensionLinesArrowsJson(parse(row.json), dotted);
        EXPECT_EQ(int(s.arrow_1), row.arrow1);
        EXPECT_EQ(int(s.arrow_2), row.arrow2);
        EXPECT_DOUBLE_EQ(s.arrow_size, row.arrowSize);
    }
}

TEST(DimensionLinesArrowsJson, LineMembersAreNormalisedOnReading)
{
    const DimensionLinesArrows s = readDimensionLinesArrowsJson(parse(R"({
        "dim_line_color": " porcapa ", "ext_line_color": "red",
        "dim_line_lineweight": 11, "ext_line_lineweight": 1000,
        "dim_line_linetype": "acadiso07w100", "ext_line_1_linetype": "zigzag",
        "ext_line_2_linetype": "PorBloque",
        "dim_line_extend": -1, "ext_line_fixed": true, "ext_line_fixed_length": -3})"),
                                                                DimensionLinesArrows());
    EXPECT_EQ(s.dim_line_color.toStdString(), "BYLAYER");
    EXPECT_EQ(s.ext_line_color.toStdString(), "#FF0000");
    EXPECT_EQ(s.dim_line_lineweight, 9);   // 9 and 13 equally near: the smaller wins
    EXPECT_EQ(s.ext_line_lineweight, 211); // the largest standard lineweight
    EXPECT_EQ(s.dim_line_linetype.toStdString(), "ACAD_ISO07W100");
    EXPECT_EQ(s.ext_line_1_linetype.toStdString(), "CONTINUOUS");
    EXPECT_EQ(s.ext_line_2_linetype.toStdString(), "BYBLOCK");
    EXPECT_DOUBLE_EQ(s.dim_line_extend, 0.0);
    EXPECT_TRUE(s.ext_line_fixed);
    EXPECT_DOUBLE_EQ(s.ext_line_fixed_length, 0.0);

    const DimensionLinesArrows kept = readDimensionLinesArrowsJson(
        parse(R"({"dim_line_lineweight": 2.5, "ext_line_lineweight": "30", "ext_line_fixed": 1})"),
        DimensionLinesArrows());
    EXPECT_EQ(kept.dim_line_lineweight, -2);
    EXPECT_EQ(kept.ext_line_lineweight, -2);
    EXPECT_FALSE(kept.ext_line_fixed);
}

TEST(DimensionLinesArrowsJson, FullWriteThenReadGivesTheSameRecord)
{
    DimensionLinesArrows s;
    s.arrow_1 = DimArrowKind::Integral;
    s.arrow_2 = DimArrowKind::None;
    s.arrow_size = 1.25;
    s.dim_line_color = QStringLiteral("BYLAYER");
    s.ext_line_color = QStringLiteral("#00A242");
    s.dim_line_lineweight = -3;
    s.ext_line_lineweight = 50;
    s.dim_line_linetype = QStringLiteral("HIDDEN");
    s.ext_line_1_linetype = QStringLiteral("BYLAYER");
    s.ext_line_2_linetype = QStringLiteral("ACAD_ISO02W100");
    s.dim_line_extend = 0.3;
    s.ext_line_fixed = true;
    s.ext_line_fixed_length = 2.0;
    QJsonObject o;
    writeDimensionLinesArrowsJson(o, s, true);
    DimensionLinesArrows other;
    other.arrow_1 = DimArrowKind::Dot;
    expectSameLinesArrows(readDimensionLinesArrowsJson(o, other), s);
}

// ---- text and units

TEST(DimensionTextUnitsJson, CompactFormOfDefaultsAddsNothing)
{
    QJsonObject o;
    writeDimensionTextUnitsJson(o, DimensionTextUnits(), false);
    EXPECT_TRUE(o.isEmpty()) << compact(o);

    DimensionTextUnits byBlockLower;
    byBlockLower.text_color = QStringLiteral("byblock");
    writeDimensionTextUnitsJson(o, byBlockLower, false);
    EXPECT_TRUE(o.isEmpty()) << compact(o);
}

TEST(DimensionTextUnitsJson, CompactFormWritesWhatDiffers)
{
    DimensionTextUnits s;
    s.text_font = QStringLiteral("arial"); // differs from "Arial" exactly
    s.text_vertical = 3;                   // no such code: written as centred
    s.unit_decimals = 2;
    s.decimal_separator = QStringLiteral(",");
    s.suffix = QStringLiteral(" m");
    s.round_off = 0.05;
    s.measurement_scale = 100.0;
    s.suppress_trailing_zeros = true;
    QJsonObject o;
    writeDimensionTextUnitsJson(o, s, false);
    EXPECT_EQ(compact(o), compact(parse(R"({
        "text_font": "arial", "text_vertical": "centered", "unit_decimals": 2,
        "decimal_separator": ",", "suffix": " m", "round_off": 0.05,
        "measurement_scale": 100, "suppress_trailing_zeros": true})")));
}

TEST(DimensionTextUnitsJson, TextVerticalWordsAndCodes)
{
    DimensionTextUnits fallback;
    fallback.text_vertical = DimTextAbove;
    struct Case {
        const char* name;
        const char* json;
        int expected;
    };
    const Case cases[] = {
        {"spanish_below", R"({"text_vertical": "Debajo"})", 4},
        {"spanish_outside", R"({"text_vertical": "Fuera"})", 2},
        {"spanish_centred", R"({"text_vertical": " centrada "})", 0},
        {"english_center", R"({"text_vertical": "center"})", 0},
        {"english_below", R"({"text_vertical": "BELOW"})", 4},
        {"number_zero", R"({"text_vertical": 0})", 0},
        {"number_two", R"({"text_vertical": 2})", 2},
        {"code_as_text", R"({"text_vertical": "4"})", 4},
        {"no_code_three", R"({"text_vertical": "3"})", 1},
        {"unknown_word", R"({"text_vertical": "left"})", 1},
        {"boolean", R"({"text_vertical": true})", 1},
        {"fractional_number", R"({"text_vertical": 1.5})", 1},
        {"missing", R"({})", 1},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(readDimensionTextUnitsJson(parse(row.json), fallback).text_vertical,
                  row.expected);
    }
}

TEST(DimensionTextUnitsJson, MembersAreCheckedAndNormalisedOnReading)
{
    DimensionTextUnits blankFont;
    blankFont.text_font = QStringLiteral("  ");
    blankFont.unit_decimals = 3;
    EXPECT_EQ(readDimensionTextUnitsJson(QJsonObject(), blankFont).text_font.toStdString(),
              "Arial");

    struct Case {
        const char* name;
        const char* json;
        int decimals;
        const char* separator;
        double roundOff;
        double scale;
    };
    const Case cases[] = {
        {"decimals_above_eight", R"({"unit_decimals": 12})", 8, ".", 0.0, 1.0},
        {"decimals_below_minus_one", R"({"unit_decimals": -5})", -1, ".", 0.0, 1.0},
        {"fractional_decimals_keep_fallback", R"({"unit_decimals": 2.5})", 3, ".", 0.0, 1.0},
        {"semicolon_separator", R"({"decimal_separator": ";"})", 3, ".", 0.0, 1.0},
        {"padded_comma_separator", R"({"decimal_separator": " , "})", 3, ",", 0.0, 1.0},
        {"negative_round_off", R"({"round_off": -1})", 3, ".", 0.0, 1.0},
        {"round_off_as_text", R"({"round_off": "0.5"})", 3, ".", 0.0, 1.0},
        {"zero_measurement_scale", R"({"measurement_scale": 0})", 3, ".", 0.0, 1.0},
        {"usable_round_off_and_scale", R"({"round_off": 0.25, "measurement_scale": 1000})", 3, ".",
         0.25, 1000.0},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const DimensionTextUnits s = readDimensionTextUnitsJson(parse(row.json), blankFont);
        EXPECT_EQ(s.unit_decimals, row.decimals);
        EXPECT_EQ(s.decimal_separator.toStdString(), row.separator);
        EXPECT_DOUBLE_EQ(s.round_off, row.roundOff);
        EXPECT_DOUBLE_EQ(s.measurement_scale, row.scale);
    }

    QJsonObject lengths;
    lengths.insert(QLatin1String("prefix"), QString(70, QLatin1Char('p')));
    lengths.insert(QLatin1String("suffix"), QStringLiteral("  m  "));
    lengths.insert(QLatin1String("text_font"),
                   QStringLiteral("  ") + QString(200, QLatin1Char('f')));
    lengths.insert(QLatin1String("text_color"), QStringLiteral("#00a242"));
    lengths.insert(QLatin1String("suppress_leading_zeros"), true);
    lengths.insert(QLatin1String("suppress_trailing_zeros"), QStringLiteral("yes"));
    const DimensionTextUnits s = readDimensionTextUnitsJson(lengths, DimensionTextUnits());
    EXPECT_EQ(s.prefix, QString(64, QLatin1Char('p')));
    EXPECT_EQ(s.suffix.toStdString(), "  m  "); // kept exactly, blanks included
    EXPECT_EQ(s.text_font, QString(128, QLatin1Char('f')));
    EXPECT_EQ(s.text_color.toStdString(), "#00A242");
    EXPECT_TRUE(s.suppress_leading_zeros);
    EXPECT_FALSE(s.suppress_trailing_zeros);
}

TEST(DimensionTextUnitsJson, FullWriteThenReadGivesTheSameRecordForEveryPosition)
{
    for (int code : {0, 1, 2, 4}) {
        SCOPED_TRACE(code);
        DimensionTextUnits s;
        s.text_font = QStringLiteral("Romans");
        s.text_color = QStringLiteral("BYLAYER");
        s.text_vertical = code;
        s.unit_decimals = 0;
        s.decimal_separator = QStringLiteral(",");
        s.prefix = QStringLiteral("L=");
        s.suffix = QStringLiteral(" m");
        s.round_off = 0.5;
        s.measurement_scale = 0.001;
        s.suppress_leading_zeros = true;
        s.suppress_trailing_zeros = true;
        QJsonObject o;
        writeDimensionTextUnitsJson(o, s, true);
        DimensionTextUnits other;
        other.text_vertical = code == 1 ? 2 : 1;
        expectSameTextUnits(readDimensionTextUnitsJson(o, other), s);
    }
}
