#include "lots/LotBearings.h"
#include "model/Lot.h"
#include "testing/Rings.h"

#include <gtest/gtest.h>

#include <QList>
#include <QString>

#include <cmath>
#include <limits>
#include <numbers>

namespace
{

using Velmo::Vec3;
using Velmo::Vertex;

constexpr double kPi = std::numbers::pi;

// A unit direction at the given azimuth (degrees, minutes, seconds clockwise from north).
Vec3 towards(int degrees, int minutes, double seconds)
{
    const double azimuth = (degrees + minutes / 60.0 + seconds / 3600.0) * kPi / 180.0;
    return Vec3{std::sin(azimuth), std::cos(azimuth), 0.0};
}

TEST(Bearing, QuadrantTexts)
{
    const QString deg = QStringLiteral("°");
    struct Row {
        const char* name;
        Vec3 from;
        Vec3 to;
        const char* language;
        QString expected;
    };
    const Vec3 origin{0.0, 0.0, 0.0};
    const Vec3 utm{500000.0, 8500000.0, 12.0};
    const Row rows[] = {
        {"north", origin, Vec3{0, 1, 0}, "es", "N 0" + deg + "00'00.00\" E"},
        {"east", origin, Vec3{1, 0, 0}, "es", "S 90" + deg + "00'00.00\" E"},
        {"south", origin, Vec3{0, -1, 0}, "es", "S 0" + deg + "00'00.00\" O"},
        {"west", origin, Vec3{-1, 0, 0}, "es", "N 90" + deg + "00'00.00\" O"},
        {"south_english", origin, Vec3{0, -1, 0}, "en", "S 0" + deg + "00'00.00\" W"},
        {"west_english", origin, Vec3{-1, 0, 0}, "en", "N 90" + deg + "00'00.00\" W"},
        {"west_upper_case_language_is_not_english", origin, Vec3{-1, 0, 0}, "EN",
         "N 90" + deg + "00'00.00\" O"},
        {"west_regional_language_is_not_english", origin, Vec3{-1, 0, 0}, "en-US",
         "N 90" + deg + "00'00.00\" O"},
        {"north_east_diagonal", origin, Vec3{1, 1, 0}, "es", "N 45" + deg + "00'00.00\" E"},
        {"south_east_diagonal", origin, Vec3{3, -3, 0}, "es", "S 45" + deg + "00'00.00\" E"},
        {"south_west_diagonal", origin, Vec3{-2, -2, 0}, "en", "S 45" + deg + "00'00.00\" W"},
        {"north_west_diagonal", origin, Vec3{-2, 2, 0}, "es", "N 45" + deg + "00'00.00\" O"},
        // 3-4-5 triangle: atan(3/4) = 36.869897646° = 36°52'11.63".
        {"three_four_five", origin, Vec3{3, 4, 0}, "es", "N 36" + deg + "52'11.63\" E"},
        {"utm_coordinates_same_direction", utm, Vec3{500003.0, 8500004.0, 0}, "es",
         "N 36" + deg + "52'11.63\" E"},
        // azimuth 200°30' lies in the south-west quadrant: S 20°30' W.
        {"south_west_quadrant", origin, towards(200, 30, 0), "es", "S 20" + deg + "30'00.00\" O"},
        // azimuth 120°15': S (180 - 120°15') = S 59°45' E.
        {"south_east_quadrant", origin, towards(120, 15, 0), "es", "S 59" + deg + "45'00.00\" E"},
        {"seconds_padded_to_two_digits", origin, towards(30, 0, 7.0), "es",
         "N 30" + deg + "00'07.00\" E"},
        {"fractional_seconds", origin, towards(10, 20, 12.5), "es", "N 10" + deg + "20'12.50\" E"},
        {"single_digit_minutes_padded", origin, towards(10, 5, 30.0), "es",
         "N 10" + deg + "05'30.00\" E"},
        // 44°59'59.996" rounds its seconds to 60.00: carry into minutes, then degrees.
        {"seconds_and_minutes_carry", origin, towards(44, 59, 59.996), "es",
         "N 45" + deg + "00'00.00\" E"},
        {"seconds_carry_into_minutes_only", origin, towards(12, 34, 59.999), "es",
         "N 12" + deg + "35'00.00\" E"},
        {"coincident_points", utm, utm, "es", "-"},
        {"nearly_coincident_points", origin, Vec3{5e-11, -5e-11, 0}, "es", "-"},
        {"not_a_number", origin, Vec3{std::numeric_limits<double>::quiet_NaN(), 1.0, 0}, "es", "-"},
        {"infinite", origin, Vec3{std::numeric_limits<double>::infinity(), 1.0, 0}, "es", "-"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString language = QString::fromLatin1(row.language);
        EXPECT_EQ(Velmo::formatBearingLikePython(row.from, row.to, language).toStdString(),
                  row.expected.toStdString());
        EXPECT_EQ(Velmo::Lot::calcBearing(row.from, row.to, language).toStdString(),
                  row.expected.toStdString());
    }
}

TEST(RoundedLength, SumOfRoundedSides)
{
    const auto constant = [](double value) {
        return [value](const Vertex&, const Vertex&) { return value; };
    };
    struct Row {
        const char* name;
        QList<Vertex> ring;
        int decimals;
        std::function<double(const Vertex&, const Vertex&)> lengthFn;
        double expected;
    };
    const Row rows[] = {
        {"unit_square_whole_metres", VelmoTest::ring({{0, 0}, {1, 0}, {1, 1}, {0, 1}}), 0, {}, 4.0},
        // Each side of 1.4 prints as 1, so the printed total is 4, not 5.6 -> 6.
        {"sides_of_1_4_each",
         VelmoTest::ring({{0, 0}, {1.4, 0}, {1.4, 1.4}, {0, 1.4}}),
         0,
         {},
         4.0},
        {"negative_decimals_count_as_zero",
         VelmoTest::ring({{0, 0}, {1.4, 0}, {1.4, 1.4}, {0, 1.4}}),
         -3,
         {},
         4.0},
        // Two-vertex rings measure the side there and back: 2 × the rounded side.
        {"tie_to_even_down_0_125", VelmoTest::ring({{0, 0}, {0.125, 0}}), 2, {}, 0.24},
        {"tie_to_even_up_0_375", VelmoTest::ring({{0, 0}, {0.375, 0}}), 2, {}, 0.76},
        {"product_exactly_half_2_675", VelmoTest::ring({{0, 0}, {2.675, 0}}), 2, {}, 5.36},
        // Half circle of radius 1 (π -> 3.14) and its chord of 2 back.
        {"half_circle_arc_length", VelmoTest::ring({{0, 0, 1.0}, {2, 0}}), 2, {}, 5.14},
        {"length_function_wins", VelmoTest::ring({{0, 0}, {1, 0}, {1, 1}, {0, 1}}), 2,
         constant(1.236), 4.96},
        {"single_vertex", VelmoTest::ring({{3, 4}}), 2, {}, 0.0},
        {"empty_ring", QList<Vertex>{}, 2, {}, 0.0},
        {"repeated_vertex_adds_nothing",
         VelmoTest::ring({{0, 0}, {1, 0}, {1, 0}, {1, 1}, {0, 1}}),
         0,
         {},
         4.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_NEAR(Velmo::roundedSegmentLengthSumLikePython(row.ring, row.decimals, row.lengthFn),
                    row.expected, 1e-12);
    }
}

TEST(RingWalk, PlanarPathLength)
{
    const QList<Vertex> square = VelmoTest::ring({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    // 2 × 2 square whose first side is a half circle of radius 1 bulging outwards
    // (clockwise arc below the chord on a counter-clockwise ring): length π.
    const QList<Vertex> arcSquare = VelmoTest::ring({{0, 0, -1.0}, {2, 0}, {2, 2}, {0, 2}});
    struct Row {
        const char* name;
        const QList<Vertex>* ring;
        int from;
        int to;
        int direction;
        double expected;
    };
    const Row rows[] = {
        {"opposite_corner_forward", &square, 0, 2, 1, 2.0},
        {"opposite_corner_backward", &square, 0, 2, -1, 2.0},
        {"next_corner_forward", &square, 0, 1, 1, 1.0},
        {"next_corner_backward", &square, 0, 1, -1, 3.0},
        {"wraps_past_the_last_vertex", &square, 3, 1, 1, 2.0},
        {"same_vertex", &square, 2, 2, 1, 0.0},
        {"arc_side_forward", &arcSquare, 0, 1, 1, kPi},
        // Walking backwards from vertex 1 to 0 still measures the arc in ring direction.
        {"arc_side_backward", &arcSquare, 1, 0, -1, kPi},
        {"around_the_arc", &arcSquare, 0, 1, -1, 6.0},
        {"index_outside_ring", &square, 0, 7, 1, 0.0},
        {"direction_outside_contract", &square, 0, 2, 2, 0.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_NEAR(Velmo::planarRingPathLength(*row.ring, row.from, row.to, row.direction),
                    row.expected, 1e-12);
    }
    EXPECT_EQ(Velmo::planarRingPathLength(QList<Vertex>{}, 0, 1, 1), 0.0);
}

} // namespace
