#include "lots/NumberFormatting.h"
#include "testing/QtPrinters.h"

#include <gtest/gtest.h>

#include <QString>

#include <climits>
#include <cmath>
#include <limits>

using Velmo::FormatConfig;

namespace
{

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

FormatConfig mixto()
{
    FormatConfig c;
    c.formato_hectarea = QStringLiteral("mixto");
    return c;
}

FormatConfig withUnits(FormatConfig c, const char* mode)
{
    c.area_units_mode = QString::fromLatin1(mode);
    return c;
}

} // namespace

// The double products quoted below were computed independently with Python's IEEE
// float arithmetic (for example 2.675 * 100 == 267.5, 1.005 * 100 == 100.49999999999999).
TEST(NumberFormatting, RoundLikePythonTiesToEvenOnTheDoubleProduct)
{
    struct Row {
        const char* name;
        double value;
        int decimals;
        double expected;
    } const rows[] = {
        {"tie_to_even_down", 2.5, 0, 2.0},
        {"tie_to_even_up", 3.5, 0, 4.0},
        {"negative_tie_to_even_down", -2.5, 0, -2.0},
        {"negative_tie_to_even_up", -3.5, 0, -4.0},
        {"exact_binary_tie_0_125", 0.125, 2, 0.12},
        {"exact_binary_tie_0_375", 0.375, 2, 0.38},
        {"negative_exact_tie_0_125", -0.125, 2, -0.12},
        {"product_2_675_is_exactly_267_5", 2.675, 2, 2.68},
        {"negative_2_675", -2.675, 2, -2.68},
        {"product_1_005_is_below_the_tie", 1.005, 2, 1.0},
        {"product_8_345_is_above_the_tie", 8.345, 2, 8.35},
        {"product_0_285_is_below_the_tie", 0.285, 2, 0.28},
        {"three_decimals_tie_1_0005", 1.0005, 3, 1.0},
        {"negative_area_tie_12_345", -12.345, 2, -12.34},
        {"not_a_tie", 1234567.891, 2, 1234567.89},
        {"negative_decimals_mean_zero", 1234.5, -3, 1234.0},
        {"too_many_decimals_unchanged", 0.123456789, 400, 0.123456789},
        {"scaled_product_overflows_unchanged", 1.0e300, 10, 1.0e300},
        {"large_area_tie_on_product", 987654321987.655, 2, 987654321987.66},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Velmo::roundLikePython(row.value, row.decimals), row.expected);
    }
}

TEST(NumberFormatting, RoundLikePythonPassesNonFiniteAndDropsNegativeZero)
{
    EXPECT_TRUE(std::isnan(Velmo::roundLikePython(kNaN, 2)));
    EXPECT_EQ(Velmo::roundLikePython(kInf, 2), kInf);
    EXPECT_EQ(Velmo::roundLikePython(-kInf, 0), -kInf);

    // Guards against a tiny negative residue coming back as -0.0.
    const double rounded = Velmo::roundLikePython(-0.001, 2);
    EXPECT_EQ(rounded, 0.0);
    EXPECT_FALSE(std::signbit(rounded));
}

TEST(NumberFormatting, FixedTextLikePython)
{
    struct Row {
        const char* name;
        double value;
        int decimals;
        const char* expected;
    } const rows[] = {
        {"keeps_trailing_zeros", 2.5, 2, "2.50"},
        {"no_grouping", 1234567.891, 2, "1234567.89"},
        {"tie_to_even", 0.125, 2, "0.12"},
        {"tie_on_product_up", 2.675, 2, "2.68"},
        {"below_tie", 1.005, 2, "1.00"},
        {"negative_tie", -2.675, 2, "-2.68"},
        {"negative_below_tie", -1.005, 2, "-1.00"},
        {"negative_decimals", 7.0, -1, "7"},
        {"zero", 0.0, 2, "0.00"},
        {"negative_zero", -0.0, 2, "0.00"},
        {"negative_residue_no_minus", -0.001, 2, "0.00"},
        {"negative_half_cent_ties_to_zero", -0.005, 2, "0.00"},
        {"negative_value", -12.5, 1, "-12.5"},
        {"very_large_no_exponent", 1.0e15, 2, "1000000000000000.00"},
        {"nan", kNaN, 2, "nan"},
        {"infinity", kInf, 2, "inf"},
        {"negative_infinity", -kInf, 2, "-inf"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Velmo::fixedTextLikePython(row.value, row.decimals),
                  QString::fromUtf8(row.expected));
    }
}

TEST(NumberFormatting, FixedTextWithoutRoundingHasNoNegativeZero)
{
    EXPECT_EQ(Velmo::fixedTextWithoutRounding(-0.00004, 4), QStringLiteral("0.0000"));
    EXPECT_EQ(Velmo::fixedTextWithoutRounding(-0.4, 0), QStringLiteral("0"));
    EXPECT_EQ(Velmo::fixedTextWithoutRounding(-0.6, 0), QStringLiteral("-1"));
    EXPECT_EQ(Velmo::fixedTextWithoutRounding(1.23456, 4), QStringLiteral("1.2346"));
}

TEST(NumberFormatting, FormatAreaLikePython)
{
    FormatConfig threeDecimals = mixto();
    threeDecimals.decimales_area = 3;
    FormatConfig upperCaseMixto;
    upperCaseMixto.formato_hectarea = QStringLiteral("Mixto");

    struct Row {
        const char* name;
        double area;
        FormatConfig config;
        bool withHectares;
        const char* expected;
    } const rows[] = {
        {"square_metres_only", 12345.678, FormatConfig(), false, "12345.68 m²"},
        {"decimal_hectares", 12345.678, FormatConfig(), true, "12345.68 m² (1.2346 ha)"},
        {"mixed_hectares", 12345.678, mixto(), true, "12345.68 m² (1 Ha + 2346 m²)"},
        {"below_one_ha_with_ambas", 500.0, withUnits(FormatConfig(), "ambas"), true,
         "500.00 m² (0.0500 ha)"},
        {"below_one_ha_without_ambas", 500.0, withUnits(FormatConfig(), "m2"), true, "500.00 m²"},
        {"ambas_compared_exactly", 500.0, withUnits(FormatConfig(), "AMBAS"), true, "500.00 m²"},
        {"mixed_whole_hectares", 20000.0, mixto(), true, "20000.00 m² (2 Ha)"},
        {"mixed_remainder_rounds_away", 20000.4, mixto(), true, "20000.40 m² (2 Ha)"},
        {"mixed_carries_to_next_hectare", 9999.6, withUnits(mixto(), "ambas"), true,
         "9999.60 m² (1 Ha)"},
        {"mixed_whole_metres_tie_to_even_down", 10000.5, mixto(), true, "10000.50 m² (1 Ha)"},
        {"mixed_whole_metres_tie_to_even_up", 10001.5, mixto(), true, "10001.50 m² (1 Ha + 2 m²)"},
        {"mixed_keeps_area_decimals", 15000.25, threeDecimals, true,
         "15000.250 m² (1 Ha + 5000 m²)"},
        {"other_case_behaves_like_decimal", 12345.678, upperCaseMixto, true,
         "12345.68 m² (1.2346 ha)"},
        {"negative_area_tie", -12.345, FormatConfig(), false, "-12.34 m²"},
        {"negative_residue_prints_zero", -0.001, withUnits(FormatConfig(), "ambas"), true,
         "0.00 m² (0.0000 ha)"},
        {"negative_area_mixed_is_zero_ha", -20.0, withUnits(mixto(), "ambas"), true,
         "-20.00 m² (0 Ha)"},
        // Peru's surface, 1 285 216 km².
        {"country_size_decimal", 1285216000000.0, FormatConfig(), true,
         "1285216000000.00 m² (128521600.0000 ha)"},
        {"large_area_mixed", 987654321987.655, mixto(), true,
         "987654321987.66 m² (98765432 Ha + 1988 m²)"},
        {"hectares_beyond_int_range", 3.0e13, mixto(), true,
         "30000000000000.00 m² (3000000000 Ha)"},
        {"nan_decimal", kNaN, FormatConfig(), true, "nan m² (nan ha)"},
        {"nan_mixed", kNaN, mixto(), true, "nan m² (0 Ha)"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Velmo::formatAreaLikePython(row.area, row.config, row.withHectares),
                  QString::fromUtf8(row.expected));
    }
}

TEST(NumberFormatting, NegativeDecimalsClampedOnlyForSquareMetres)
{
    // A negative `decimales_area` prints whole square metres, while a negative
    // `decimales_hectarea` reaches the fixed formatter as it is, in both the area
    // text and the hectare-only text: the settings reader owns that range.
    FormatConfig config = withUnits(FormatConfig(), "ambas");
    config.decimales_area = -1;
    config.decimales_hectarea = -1;
    const double area = 12345.678;
    const QString asGiven = QString::number(area / 10000.0, 'f', -1);
    ASSERT_NE(asGiven, QStringLiteral("1")); // what clamping to 0 would print

    EXPECT_EQ(Velmo::formatAreaLikePython(area, config, true),
              QStringLiteral("12346 m² (%1 ha)").arg(asGiven));
    EXPECT_EQ(Velmo::formatOnlyHectaresLikePython(area, config),
              QStringLiteral("%1 ha").arg(asGiven));
    EXPECT_EQ(Velmo::fixedTextWithoutRounding(area, -1), QString::number(area, 'f', -1));
    // The rounded texts still clamp their count.
    EXPECT_EQ(Velmo::fixedTextLikePython(area, -1), QStringLiteral("12346"));
}

TEST(NumberFormatting, FormatOnlyHectaresLikePython)
{
    struct Row {
        const char* name;
        double area;
        FormatConfig config;
        const char* expected;
    } const rows[] = {
        {"mixed_negative", -5.0, mixto(), "0 Ha"},
        {"mixed_infinite", kInf, mixto(), "0 Ha"},
        {"mixed_nan", kNaN, mixto(), "0 Ha"},
        {"mixed_with_remainder", 15000.0, mixto(), "1 Ha + 5000 m²"},
        {"mixed_carry", 29999.6, mixto(), "3 Ha"},
        {"mixed_small_remainder_dropped", 30000.4, mixto(), "3 Ha"},
        {"decimal", 15000.0, FormatConfig(), "1.5000 ha"},
        {"decimal_negative_residue", -0.4, FormatConfig(), "0.0000 ha"},
        {"decimal_negative", -15000.0, FormatConfig(), "-1.5000 ha"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Velmo::formatOnlyHectaresLikePython(row.area, row.config),
                  QString::fromUtf8(row.expected));
    }
}

TEST(NumberFormatting, SplitHectaresForDisplay)
{
    struct Row {
        const char* name;
        double area;
        int decimals;
        int hectares;
        double squareMeters;
    } const rows[] = {
        {"keeps_decimals", 12345.678, 2, 1, 2345.68},
        {"negative", -5.0, 2, 0, 0.0},
        {"nan", kNaN, 2, 0, 0.0},
        {"infinite", kInf, 2, 0, 0.0},
        {"rounds_to_whole_hectare", 10000.004, 2, 1, 0.0},
        {"tiny_rest_is_zero", 0.004, 2, 0, 0.0},
        {"carry_into_next_hectare", 19999.996, 2, 2, 0.0},
        {"just_below_carry", 19999.994, 2, 1, 9999.99},
        {"zero_decimals_tie_to_even", 29999.5, 0, 3, 0.0},
        {"negative_decimals", 12345.678, -2, 1, 2346.0},
        // Beyond INT_MAX hectares the remainder carries the rest: 3e13 - 2147483647e4.
        {"saturates_beyond_int_range", 3.0e13, 2, INT_MAX, 8525163530000.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Velmo::HectareSplit split = Velmo::splitHectaresForDisplay(row.area, row.decimals);
        EXPECT_EQ(split.hectares, row.hectares);
        EXPECT_NEAR(split.squareMeters, row.squareMeters, 1e-9);
        EXPECT_FALSE(std::signbit(split.squareMeters));
    }
}

TEST(NumberFormatting, FormatAngleLikePython)
{
    struct Row {
        const char* name;
        double degrees;
        int decimals;
        const char* expected;
    } const rows[] = {
        {"half_degree", 45.5, 0, "45°30'0\""},
        {"one_decimal", 12.3456, 1, "12°20'44.2\""},
        {"two_decimals", 12.3456, 2, "12°20'44.16\""},
        {"whole_degrees_keep_decimals", 30.0, 2, "30°0'0.00\""},
        {"both_carries", 359.9999999, 0, "360°0'0\""},
        {"no_carry_below_sixty", 59.9999, 1, "59°59'59.6\""},
        {"zero", 0.0, 0, "0°0'0\""},
        {"carry_to_right_angle", 89.99999, 0, "90°0'0\""},
        {"negative_keeps_sign_in_each_part", -10.5, 0, "-10°-30'0\""},
        // Guards against "-89°-59'-60\"": negative seconds carry like positive ones.
        {"negative_carry", -89.99999, 0, "-90°0'0\""},
        {"negative_decimals_mean_whole_seconds", 45.5, -2, "45°30'0\""},
        {"nan", kNaN, 0, "nan"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Velmo::formatAngleLikePython(row.degrees, row.decimals),
                  QString::fromUtf8(row.expected));
    }
}

TEST(NumberFormatting, FormatConfigDefaults)
{
    const FormatConfig c;
    EXPECT_EQ(c.decimales_distancia, 2);
    EXPECT_EQ(c.decimales_area, 2);
    EXPECT_EQ(c.decimales_hectarea, 4);
    EXPECT_EQ(c.decimales_coordenada, 4);
    EXPECT_EQ(c.decimales_angulo, 0);
    EXPECT_EQ(c.decimales_cota_curva, 2);
    EXPECT_EQ(c.contour_output_mode, QStringLiteral("2d"));
    EXPECT_EQ(c.formato_hectarea, QStringLiteral("decimal"));
    EXPECT_EQ(c.area_units_mode, QStringLiteral("m2"));
    EXPECT_EQ(c.orden_coordenadas, QStringLiteral("EN"));
    EXPECT_EQ(c.idioma_rumbo, QStringLiteral("es"));
    EXPECT_FALSE(c.rumbo_en_cd);
}
