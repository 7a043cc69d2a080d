#include "model/Dimensions.h"
#include "testing/model/RecordPrinters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Velmo;

namespace
{

constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::nan("");

struct SpecCase {
    const char* name;
    QString input;
    const char* expected;
};

} // namespace

TEST(DimensionSpecs, ColourSpecs)
{
    const SpecCase cases[] = {
        {"by_layer_padded_lower", QStringLiteral("  bylayer "), "BYLAYER"},
        {"spanish_by_layer", QStringLiteral("porcapa"), "BYLAYER"},
        {"empty", QString(), "BYBLOCK"},
        {"by_block_mixed_case", QStringLiteral("ByBlock"), "BYBLOCK"},
        {"spanish_by_block", QStringLiteral("PorBloque"), "BYBLOCK"},
        {"not_a_colour", QStringLiteral("rojo"), "BYBLOCK"},
        {"colour_name", QStringLiteral("red"), "#FF0000"},
        {"lower_case_hex", QStringLiteral("#00a242"), "#00A242"},
        {"short_hex", QStringLiteral("#0f0"), "#00FF00"},
        {"alpha_dropped", QStringLiteral("#8000A242"), "#00A242"},
    };
    for (const SpecCase& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(normalizedDimColorSpec(row.input).toStdString(), row.expected);
    }
}

TEST(DimensionSpecs, LinetypeSpecs)
{
    const SpecCase cases[] = {
        {"spanish_by_layer_mixed_case", QStringLiteral("PorCapa"), "BYLAYER"},
        {"empty_is_by_block", QString(), "BYBLOCK"},
        {"dashed_lower", QStringLiteral("dashed"), "DASHED"},
        {"iso_name_without_underscore", QStringLiteral("acadiso07w100"), "ACAD_ISO07W100"},
        {"iso_name_with_underscore", QStringLiteral("Acad_Iso02W100"), "ACAD_ISO02W100"},
        {"hidden_padded", QStringLiteral(" hidden "), "HIDDEN"},
        {"center", QStringLiteral("Center"), "CENTER"},
        {"continuous", QStringLiteral("continuous"), "CONTINUOUS"},
        {"unknown_name", QStringLiteral("zigzag"), "CONTINUOUS"},
        {"spanish_linetype_word_is_not_a_dxf_name", QStringLiteral("discontinua"), "CONTINUOUS"},
    };
    for (const SpecCase& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(normalizedDimLinetypeSpec(row.input).toStdString(), row.expected);
    }
}

TEST(DimensionSpecs, LineweightsSnapToTheStandardList)
{
    struct Case {
        const char* name;
        int input;
        int expected;
    };
    const Case cases[] = {
        {"by_layer", -1, -1},
        {"by_block", -2, -2},
        {"default", -3, -3},
        {"other_negative", -4, -2},
        {"large_negative", -100, -2},
        {"zero", 0, 0},
        {"between_zero_and_five", 7, 5},
        {"tie_takes_the_smaller", 11, 9},
        {"exact", 100, 100},
        {"near_106", 104, 106},
        {"above_the_list", 500, 211},
        {"far_above_the_list", 1000, 211},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(normalizedDimLineweight(row.input), row.expected);
    }
}

TEST(DimensionSettingsNormalize, LinesAndArrowsLengths)
{
    struct Case {
        const char* name;
        double value;
        double arrowSize;
        double fixedLength;
        double extend;
    };
    // The same value is put in the arrow size, the fixed length and the extension.
    const Case cases[] = {
        {"positive", 1.5, 1.5, 1.5, 1.5},       {"zero", 0.0, 0.0, 0.0, 0.0},
        {"negative", -3.0, 0.0, 0.0, 0.0},      {"infinite", kInf, 0.75, 1.0, 0.0},
        {"not_a_number", kNaN, 0.75, 1.0, 0.0},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        DimensionLinesArrows s;
        s.arrow_size = row.value;
        s.ext_line_fixed_length = row.value;
        s.dim_line_extend = row.value;
        normalizeDimensionLinesArrows(s);
        EXPECT_DOUBLE_EQ(s.arrow_size, row.arrowSize);
        EXPECT_DOUBLE_EQ(s.ext_line_fixed_length, row.fixedLength);
        EXPECT_DOUBLE_EQ(s.dim_line_extend, row.extend);
    }

    DimensionLinesArrows specs;
    specs.dim_line_color = QStringLiteral("blue");
    specs.ext_line_color = QStringLiteral("porcapa");
    specs.dim_line_lineweight = 26;
    specs.ext_line_lineweight = -9;
    specs.dim_line_linetype = QStringLiteral("center");
    specs.ext_line_1_linetype = QStringLiteral("");
    specs.ext_line_2_linetype = QStringLiteral("bylayer");
    specs.arrow_1 = DimArrowKind::Box;
    normalizeDimensionLinesArrows(specs);
    EXPECT_EQ(specs.dim_line_color.toStdString(), "#0000FF");
    EXPECT_EQ(specs.ext_line_color.toStdString(), "BYLAYER");
    EXPECT_EQ(specs.dim_line_lineweight, 25);
    EXPECT_EQ(specs.ext_line_lineweight, -2);
    EXPECT_EQ(specs.dim_line_linetype.toStdString(), "CENTER");
    EXPECT_EQ(specs.ext_line_1_linetype.toStdString(), "BYBLOCK");
    EXPECT_EQ(specs.ext_line_2_linetype.toStdString(), "BYLAYER");
    EXPECT_EQ(int(specs.arrow_1), int(DimArrowKind::Box));
}

TEST(DimensionSettingsNormalize, TextAndUnits)
{
    DimensionTextUnits s;
    s.text_font = QStringLiteral("  Romans  ");
    s.text_color = QStringLiteral("green");
    s.text_vertical = 3; // kept: normalisation does not touch the position code
    s.unit_decimals = 9;
    s.decimal_separator = QStringLiteral(";");
    s.prefix = QString(65, QLatin1Char('a'));
    s.suffix = QStringLiteral(" m ");
    s.round_off = kNaN;
    s.measurement_scale = -2.0;
    normalizeDimensionTextUnits(s);
    EXPECT_EQ(s.text_font.toStdString(), "Romans");
    EXPECT_EQ(s.text_color.toStdString(), "#008000");
    EXPECT_EQ(s.text_vertical, 3);
    EXPECT_EQ(s.unit_decimals, 8);
    EXPECT_EQ(s.decimal_separator.toStdString(), ".");
    EXPECT_EQ(s.prefix, QString(64, QLatin1Char('a')));
    EXPECT_EQ(s.suffix.toStdString(), " m ");
    EXPECT_DOUBLE_EQ(s.round_off, 0.0);
    EXPECT_DOUBLE_EQ(s.measurement_scale, 1.0);

    DimensionTextUnits empty;
    empty.text_font.clear();
    empty.unit_decimals = -7;
    empty.measurement_scale = kInf;
    normalizeDimensionTextUnits(empty);
    EXPECT_EQ(empty.text_font.toStdString(), "Arial");
    EXPECT_EQ(empty.unit_decimals, -1);
    EXPECT_DOUBLE_EQ(empty.measurement_scale, 1.0);
}

TEST(DimensionSettingsEquality, SpecTextsIgnoreCaseAndLengthsHaveATolerance)
{
    DimensionLinesArrows a, b;
    b.dim_line_color = QStringLiteral("byblock");
    b.ext_line_1_linetype = QStringLiteral("ByBlock");
    b.arrow_size = 0.75 + 1e-10;
    EXPECT_EQ(a, b);
    b.arrow_size = 0.75 + 1e-6;
    EXPECT_NE(a, b);
    b = a;
    b.arrow_2 = DimArrowKind::Dot;
    EXPECT_NE(a, b);
    b = a;
    b.ext_line_lineweight = -1;
    EXPECT_NE(a, b);

    DimensionTextUnits t, u;
    u.text_color = QStringLiteral("byblock");
    u.measurement_scale = 1.0 + 1e-10;
    EXPECT_EQ(t, u);
    u.text_font = QStringLiteral("arial"); // the font name compares exactly
    EXPECT_NE(t, u);
    u = t;
    u.suffix = QStringLiteral(" ");
    EXPECT_NE(t, u);
}
