#include "geodesy/InjectedMeasure.h"
#include "model/Lot.h"
#include "testing/Rings.h"
#include "testing/model/Lots.h"

#include <gtest/gtest.h>

#include <QList>
#include <QString>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace
{

using Velmo::Lot;
using Velmo::Vec3;
using Velmo::Vertex;
using VelmoTest::lotWithRing;
using VelmoTest::namedRing;

// Expected texts of one row; a null field is not checked.
struct ExpectedRow {
    QString sideLabel;
    QString este;
    QString norte;
    QString distancia;
    QString angulo;
    QString rumbo;
};

QString dms(const char* text)
{
    return QString::fromUtf8(text);
}

void expectRows(const QList<Lot::CDTRow>& rows, const std::vector<ExpectedRow>& expected,
                const Lot& lot)
{
    ASSERT_EQ(rows.size(), qsizetype(expected.size()));
    for (qsizetype i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE("row " + std::to_string(i));
        const Lot::CDTRow& row = rows.at(i);
        const ExpectedRow& want = expected.at(std::size_t(i));
        EXPECT_EQ(row.vertexId, lot.vertices.at(i).id);
        const auto check = [](const QString& got, const QString& wanted) {
            if (!wanted.isNull()) {
                EXPECT_EQ(got.toStdString(), wanted.toStdString());
            }
        };
        check(row.sideLabel, want.sideLabel);
        check(row.este, want.este);
        check(row.norte, want.norte);
        check(row.distancia, want.distancia);
        check(row.angulo, want.angulo);
        check(row.rumbo, want.rumbo);
        EXPECT_TRUE(row.este_alt.isEmpty());
        EXPECT_TRUE(row.norte_alt.isEmpty());
        for (const QString& text : {row.este, row.norte, row.distancia, row.angulo, row.rumbo}) {
            EXPECT_FALSE(text.contains(QLatin1String("nan"), Qt::CaseInsensitive))
                << text.toStdString();
            EXPECT_FALSE(text.contains(QLatin1String("inf"), Qt::CaseInsensitive))
                << text.toStdString();
        }
    }
}

struct CdtCase {
    const char* name;
    Lot lot;
    int coordinateDecimals;
    int distanceDecimals;
    int angleDecimals;
    bool withBearing;
    const char* language;
    bool plainCurveText;
    Lot::SegmentLengthFn lengthFn;
    std::vector<ExpectedRow> rows;
};

const QString kNull;

TEST(CdtRows, Table)
{
    const QString right = dms("90°0'0.00\"");
    const auto twice = [](const Vertex& a, const Vertex& b) { return 2.0 * a.segmentLengthTo(b); };
    const auto failing = [](const Vertex&, const Vertex&) {
        return std::numeric_limits<double>::quiet_NaN();
    };
    // 2 × 3 rectangle whose top side P3 → P4 is a half circle of radius 1 outwards.
    const Lot halfCircle =
        lotWithRing(namedRing({{"P1", 0, 0}, {"P2", 2, 0}, {"P3", 2, 3, 1.0}, {"P4", 0, 3}}));
    const CdtCase cases[] = {
        {"counter_clockwise_unit_square",
         lotWithRing(namedRing({{"P1", 0, 0}, {"P2", 1, 0}, {"P3", 1, 1}, {"P4", 0, 1}})),
         2,
         2,
         2,
         true,
         "es",
         false,
         {},
         {{"P1 - P2", "0.00", "0.00", "1.00", right, dms("S 90°00'00.00\" E")},
          {"P2 - P3", "1.00", "0.00", "1.00", right, dms("N 0°00'00.00\" E")},
          {"P3 - P4", "1.00", "1.00", "1.00", right, dms("N 90°00'00.00\" O")},
          {"P4 - P1", "0.00", "1.00", "1.00", right, dms("S 0°00'00.00\" O")}}},
        {"clockwise_unit_square_english",
         lotWithRing(namedRing({{"P1", 0, 0}, {"P2", 0, 1}, {"P3", 1, 1}, {"P4", 1, 0}})),
         2,
         2,
         2,
         true,
         "en",
         false,
         {},
         {{"P1 - P2", "0.00", "0.00", "1.00", right, dms("N 0°00'00.00\" E")},
          {"P2 - P3", "0.00", "1.00", "1.00", right, dms("S 90°00'00.00\" E")},
          {"P3 - P4", "1.00", "1.00", "1.00", right, dms("S 0°00'00.00\" W")},
          {"P4 - P1", "1.00", "0.00", "1.00", right, dms("N 90°00'00.00\" W")}}},
        // 3-4-5 triangle: angles atan(3/4) = 36.8698976° = 36°52'11.63" and
        // 53.1301024° = 53°07'48.37".
        {"three_four_five_triangle",
         lotWithRing(namedRing({{"P1", 0, 0}, {"P2", 4, 0}, {"P3", 0, 3}})),
         3,
         2,
         2,
         true,
         "es",
         false,
         {},
         {{"P1 - P2", "0.000", "0.000", "4.00", right, dms("S 90°00'00.00\" E")},
          {"P2 - P3", "4.000", "0.000", "5.00", dms("36°52'11.63\""), dms("N 53°07'48.37\" O")},
          {"P3 - P1", "0.000", "3.000", "3.00", dms("53°7'48.37\""), dms("S 0°00'00.00\" O")}}},
        {"whole_seconds",
         lotWithRing(namedRing({{"P1", 0, 0}, {"P2", 4, 0}, {"P3", 0, 3}})),
         0,
         1,
         0,
         false,
         "es",
         false,
         {},
         {{"P1 - P2", "0", "0", "4.0", dms("90°0'0\""), ""},
          {"P2 - P3", "4", "0", "5.0", dms("36°52'12\""), ""},
          {"P3 - P1", "0", "3", "3.0", dms("53°7'48\""), ""}}},
        {"half_circle_side",
         halfCircle,
         2,
         2,
         2,
         true,
         "es",
         false,
         {},
         {{"P1 - P2", kNull, kNull, "2.00", right, kNull},
          {"P2 - P3", kNull, kNull, "3.00", right, kNull},
          {"P3 - P4", "2.00", "3.00", dms("⌒3.14"), dms("∠180.00° R1.00"),
           dms("N 90°00'00.00\" O")},
          // The straight side continues the arc's tangent: a straight angle.
          {"P4 - P1", kNull, kNull, "3.00", dms("180°0'0.00\""), kNull}}},
        {"half_circle_plain_curve_text",
         halfCircle,
         2,
         3,
         2,
         false,
         "es",
         true,
         {},
         {{}, {}, {"P3 - P4", kNull, kNull, dms("⌒3.142"), dms("180.00° R1.000"), ""}, {}}},
        {"length_function_on_arc_and_sides",
         halfCircle,
         2,
         2,
         2,
         false,
         "es",
         false,
         twice,
         {{"P1 - P2", kNull, kNull, "4.00", right, ""},
          {"P2 - P3", kNull, kNull, "6.00", right, ""},
          {"P3 - P4", kNull, kNull, dms("⌒6.28"), dms("∠180.00° R1.00"), ""},
          {"P4 - P1", kNull, kNull, "6.00", kNull, ""}}},
        {"negative_decimals_print_whole_numbers",
         lotWithRing(
             namedRing({{"P1", 1234.567, 89.5}, {"P2", 1244.567, 89.5}, {"P3", 1234.567, 99.5}})),
         -1,
         -2,
         -1,
         false,
         "es",
         false,
         {},
         {{"P1 - P2", "1235", "90", "10", dms("90°0'0\""), ""},
          {"P2 - P3", "1245", "90", "14", dms("45°0'0\""), ""},
          {"P3 - P1", "1235", "100", "10", dms("45°0'0\""), ""}}},
        {"repeated_vertex",
         lotWithRing(namedRing({{"P1", 0, 0}, {"P2", 2, 0}, {"P3", 2, 0}, {"P4", 0, 2}})),
         2,
         2,
         2,
         true,
         "es",
         false,
         {},
         {{"P1 - P2", kNull, kNull, "2.00", right, dms("S 90°00'00.00\" E")},
          {"P2 - P3", kNull, kNull, "0.00", dms("0°0'0.00\""), "-"},
          {"P3 - P4", kNull, kNull, "2.83", dms("0°0'0.00\""), dms("N 45°00'00.00\" O")},
          {"P4 - P1", kNull, kNull, "2.00", dms("45°0'0.00\""), dms("S 0°00'00.00\" O")}}},
        {"collinear_vertices_zero_area",
         lotWithRing(namedRing({{"P1", 0, 0}, {"P2", 1, 0}, {"P3", 3, 0}})),
         2,
         2,
         2,
         true,
         "es",
         false,
         {},
         {{"P1 - P2", kNull, kNull, "1.00", dms("0°0'0.00\""), dms("S 90°00'00.00\" E")},
          {"P2 - P3", kNull, kNull, "2.00", dms("180°0'0.00\""), dms("S 90°00'00.00\" E")},
          {"P3 - P1", kNull, kNull, "3.00", dms("0°0'0.00\""), dms("N 90°00'00.00\" O")}}},
        {"all_vertices_coincide",
         lotWithRing(namedRing({{"P1", 5, 5}, {"P2", 5, 5}, {"P3", 5, 5}})),
         2,
         2,
         2,
         true,
         "es",
         false,
         {},
         {{"P1 - P2", "5.00", "5.00", "0.00", dms("0°0'0.00\""), "-"},
          {"P2 - P3", "5.00", "5.00", "0.00", dms("0°0'0.00\""), "-"},
          {"P3 - P1", "5.00", "5.00", "0.00", dms("0°0'0.00\""), "-"}}},
        // A bulge on a side of zero length has no arc: a straight side of length 0.
        {"zero_radius_arc",
         lotWithRing(namedRing({{"P1", 0, 0, 1.0}, {"P2", 0, 0}, {"P3", 1, 0}, {"P4", 0, 1}})),
         2,
         2,
         2,
         true,
         "es",
         false,
         {},
         {{"P1 - P2", kNull, kNull, "0.00", dms("0°0'0.00\""), "-"}, {}, {}, {}}},
        {"negligible_bulge_is_straight",
         lotWithRing(namedRing({{"P1", 0, 0, 1e-12}, {"P2", 1, 0}, {"P3", 1, 1}, {"P4", 0, 1}})),
         2,
         2,
         2,
         false,
         "es",
         false,
         {},
         {{"P1 - P2", kNull, kNull, "1.00", right, ""}, {}, {}, {}}},
        {"not_a_number_bulge_is_straight",
         lotWithRing(namedRing({{"P1", 0, 0, std::numeric_limits<double>::quiet_NaN()},
                                {"P2", 1, 0},
                                {"P3", 1, 1},
                                {"P4", 0, 1}})),
         2,
         2,
         2,
         false,
         "es",
         false,
         {},
         {{"P1 - P2", kNull, kNull, "1.00", right, ""}, {}, {}, {}}},
        {"failing_length_function_prints_zero",
         lotWithRing(namedRing({{"P1", 0, 0}, {"P2", 1, 0}, {"P3", 1, 1, 0.5}})),
         2,
         2,
         2,
         false,
         "es",
         false,
         failing,
         {{"P1 - P2", kNull, kNull, "0.00", kNull, ""},
          {"P2 - P3", kNull, kNull, "0.00", kNull, ""},
          {"P3 - P1", kNull, kNull, dms("⌒0.00"), kNull, ""}}},
    };
    for (const CdtCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto rows = c.lot.generateCDTData(
            c.coordinateDecimals, c.distanceDecimals, c.angleDecimals, c.withBearing,
            QString::fromLatin1(c.language), c.plainCurveText, c.lengthFn);
        expectRows(rows, c.rows, c.lot);
    }
}

TEST(CdtRows, MetricsOfTableLotsByHand)
{
    // The lots of the table above, measured by hand: shoelace area plus the half disc
    // of an outward half circle (½·π·1²), perimeter with the half circle's length π.
    constexpr double kPi = 3.141592653589793;
    struct Row {
        const char* name;
        Lot lot;
        double area;
        double perimetro;
        bool ccw;
    };
    const Row rows[] = {
        {"half_circle_side",
         lotWithRing(namedRing({{"P1", 0, 0}, {"P2", 2, 0}, {"P3", 2, 3, 1.0}, {"P4", 0, 3}})),
         6.0 + kPi / 2.0, 2.0 + 3.0 + kPi + 3.0, true},
        {"three_four_five_triangle",
         lotWithRing(namedRing({{"P1", 0, 0}, {"P2", 4, 0}, {"P3", 0, 3}})), 6.0, 12.0, true},
        {"repeated_vertex",
         lotWithRing(namedRing({{"P1", 0, 0}, {"P2", 2, 0}, {"P3", 2, 0}, {"P4", 0, 2}})), 2.0,
         4.0 + 2.0 * std::sqrt(2.0), true},
        {"collinear_vertices_zero_area",
         lotWithRing(namedRing({{"P1", 0, 0}, {"P2", 1, 0}, {"P3", 3, 0}})), 0.0, 6.0, false},
        {"all_vertices_coincide",
         lotWithRing(namedRing({{"P1", 5, 5}, {"P2", 5, 5}, {"P3", 5, 5}})), 0.0, 0.0, false},
        {"zero_radius_arc",
         lotWithRing(namedRing({{"P1", 0, 0, 1.0}, {"P2", 0, 0}, {"P3", 1, 0}, {"P4", 0, 1}})), 0.5,
         2.0 + std::sqrt(2.0), true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        row.lot.recalcMetrics();
        EXPECT_NEAR(row.lot.area, row.area, 1e-9);
        EXPECT_NEAR(row.lot.perimetro, row.perimetro, 1e-9);
        EXPECT_EQ(row.lot.is_ccw, row.ccw);
        EXPECT_TRUE(std::isfinite(row.lot.centro.x) && std::isfinite(row.lot.centro.y));
    }
}

TEST(CdtRows, TooFewVerticesGiveNoRows)
{
    for (int count = 0; count <= 2; ++count) {
        SCOPED_TRACE(count);
        Lot lot;
        for (int i = 0; i < count; ++i) {
            Vertex v;
            v.id = QStringLiteral("P%1").arg(i + 1);
            v.pos = Vec3{double(i), 1.0, 0.0};
            lot.vertices.append(v);
        }
        EXPECT_TRUE(lot.generateCDTData(2, 2, 2, true, QStringLiteral("es"), false, {}).isEmpty());
    }
}

TEST(CdtRows, StaleMetricsRefreshedBeforeAngles)
{
    // A clockwise square whose stale cache claims counter-clockwise would print 270° at
    // every corner if the orientation were not recomputed first.
    Lot lot = lotWithRing(namedRing({{"P1", 0, 0}, {"P2", 0, 1}, {"P3", 1, 1}, {"P4", 1, 0}}));
    lot.is_ccw = true;
    lot.metricsDirty = true;
    const auto rows = lot.generateCDTData(2, 2, 2, false, QString(), false, {});
    ASSERT_EQ(rows.size(), 4);
    for (const Lot::CDTRow& row : rows)
        EXPECT_EQ(row.angulo.toStdString(), dms("90°0'0.00\"").toStdString());
    EXPECT_FALSE(lot.metricsDirty);
    EXPECT_FALSE(lot.is_ccw);
    EXPECT_NEAR(lot.area, 1.0, 1e-12);
}

TEST(CdtRows, InjectedMeasureUsedWhenNoFunctionIsGiven)
{
    const auto previous = Velmo::InjectedMeasure::detail::slot().load();
    auto state = std::make_shared<Velmo::InjectedMeasure::State>();
    state->segmentLength = [](const Vertex&, const Vertex&) { return 1.5; };
    Velmo::InjectedMeasure::detail::slot().store(std::move(state));

    const Lot lot = lotWithRing(namedRing({{"P1", 0, 0}, {"P2", 1, 0}, {"P3", 1, 1}}));
    const auto injected = lot.generateCDTData(2, 2, 2, false, QString(), false, {});
    const auto explicitFn = lot.generateCDTData(2, 2, 2, false, QString(), false,
                                                [](const Vertex&, const Vertex&) { return 0.25; });
    Velmo::InjectedMeasure::detail::slot().store(previous);

    ASSERT_EQ(injected.size(), 3);
    ASSERT_EQ(explicitFn.size(), 3);
    for (qsizetype i = 0; i < 3; ++i) {
        EXPECT_EQ(injected.at(i).distancia, QStringLiteral("1.50"));
        EXPECT_EQ(explicitFn.at(i).distancia, QStringLiteral("0.25"));
    }
}

} // namespace
