#include "cad/geometry/PolygonClipper.h"
#include "testing/Rings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using Velmo::PolygonBooleanOp;
using Velmo::PolygonClipper;
using Velmo::PolygonEndType;
using Velmo::PolygonFillRule;
using Velmo::PolygonJoinType;
using Velmo::PolygonOffsetOptions;
using VelmoTest::rectanglePolygon;

namespace
{

QPolygonF reversed(QPolygonF ring)
{
    std::reverse(ring.begin(), ring.end());
    return ring;
}

double totalSignedArea(const QList<QPolygonF>& rings)
{
    double sum = 0.0;
    for (const QPolygonF& r : rings)
        sum += PolygonClipper::signedArea(r);
    return sum;
}

double totalLength(const QList<QPolygonF>& lines)
{
    double sum = 0.0;
    for (const QPolygonF& l : lines)
        for (qsizetype i = 1; i < l.size(); ++i)
            sum += std::hypot(l[i].x() - l[i - 1].x(), l[i].y() - l[i - 1].y());
    return sum;
}

} // namespace

// Areas of booleans worked out by hand: two 10 × 10 squares overlapping in a 5 × 10 strip.
TEST(PolygonClipper, BooleansOfOverlappingSquares)
{
    struct Row {
        const char* name;
        PolygonBooleanOp op;
        double area;
        int rings;
    };
    const Row rows[] = {
        {"intersection", PolygonBooleanOp::Intersection, 50.0, 1},
        {"union", PolygonBooleanOp::Union, 150.0, 1},
        {"difference", PolygonBooleanOp::Difference, 50.0, 1},
        {"xor", PolygonBooleanOp::Xor, 100.0, 2},
    };
    const QList<QPolygonF> a{rectanglePolygon(0, 0, 10, 10)};
    // The clip square runs clockwise: orientation must not matter for a single ring.
    const QList<QPolygonF> b{reversed(rectanglePolygon(5, 0, 15, 10))};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        for (PolygonFillRule fill : {PolygonFillRule::NonZero, PolygonFillRule::EvenOdd}) {
            QList<QPolygonF> out;
            ASSERT_TRUE(PolygonClipper::boolean(row.op, a, b, fill, out));
            EXPECT_NEAR(totalSignedArea(out), row.area, 1e-9);
            EXPECT_EQ(out.size(), row.rings);
        }
    }
}

// Two nested counter-clockwise squares: non-zero fill counts the inner one twice (still
// inside), even-odd makes it a hole.
TEST(PolygonClipper, FillRuleDecidesNestedRings)
{
    const QList<QPolygonF> nested{rectanglePolygon(0, 0, 10, 10), rectanglePolygon(3, 3, 7, 7)};
    QList<QPolygonF> nonZero;
    QList<QPolygonF> evenOdd;
    ASSERT_TRUE(PolygonClipper::boolean(PolygonBooleanOp::Union, nested, {},
                                        PolygonFillRule::NonZero, nonZero));
    ASSERT_TRUE(PolygonClipper::boolean(PolygonBooleanOp::Union, nested, {},
                                        PolygonFillRule::EvenOdd, evenOdd));
    EXPECT_NEAR(totalSignedArea(nonZero), 100.0, 1e-9);
    EXPECT_NEAR(totalSignedArea(evenOdd), 84.0, 1e-9);
}

// A difference that leaves a hole: the outer ring comes back counter-clockwise, the hole
// clockwise, so their signed areas add up to the region's area.
TEST(PolygonClipper, HoleOrientation)
{
    QList<QPolygonF> out;
    ASSERT_TRUE(
        PolygonClipper::boolean(PolygonBooleanOp::Difference, {rectanglePolygon(0, 0, 10, 10)},
                                {rectanglePolygon(3, 3, 7, 7)}, PolygonFillRule::NonZero, out));
    ASSERT_EQ(out.size(), 2);
    double positive = 0.0;
    double negative = 0.0;
    for (const QPolygonF& r : out) {
        const double a = PolygonClipper::signedArea(r);
        (a > 0 ? positive : negative) += a;
    }
    EXPECT_NEAR(positive, 100.0, 1e-9);
    EXPECT_NEAR(negative, -16.0, 1e-9);
}

// Offsets of a 10 × 10 square and of a 10 m segment by 1 m, areas by hand:
// miter 12²; square join cuts each corner at 1 m from the vertex, leaving 2√2 − 2 of the
// unit corner square; round adds a full unit circle; a closed line is a 12² frame minus 8².
TEST(PolygonClipper, OffsetAreas)
{
    struct Row {
        const char* name;
        QPolygonF path;
        double delta;
        PolygonJoinType join;
        PolygonEndType end;
        double area;
        double tolerance;
    };
    const QPolygonF square = rectanglePolygon(0, 0, 10, 10);
    const QPolygonF segment({{0, 0}, {10, 0}});
    const Row rows[] = {
        {"miter_grow", square, 1.0, PolygonJoinType::Miter, PolygonEndType::ClosedPolygon, 144.0,
         1e-9},
        {"miter_shrink", square, -1.0, PolygonJoinType::Miter, PolygonEndType::ClosedPolygon, 64.0,
         1e-9},
        {"clockwise_grows_too", reversed(square), 1.0, PolygonJoinType::Miter,
         PolygonEndType::ClosedPolygon, 144.0, 1e-9},
        {"square_join", square, 1.0, PolygonJoinType::Square, PolygonEndType::ClosedPolygon,
         132.0 + 8.0 * std::sqrt(2.0), 2e-3},
        {"round_join", square, 1.0, PolygonJoinType::Round, PolygonEndType::ClosedPolygon,
         140.0 + M_PI, 2e-3},
        {"closed_line_frame", square, 1.0, PolygonJoinType::Miter, PolygonEndType::ClosedLine, 80.0,
         1e-9},
        {"open_butt", segment, 1.0, PolygonJoinType::Miter, PolygonEndType::OpenButt, 20.0, 1e-9},
        {"open_square", segment, 1.0, PolygonJoinType::Miter, PolygonEndType::OpenSquare, 24.0,
         1e-9},
        {"open_round", segment, 1.0, PolygonJoinType::Round, PolygonEndType::OpenRound, 20.0 + M_PI,
         2e-3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PolygonOffsetOptions options;
        options.join = row.join;
        options.end = row.end;
        options.arcTolerance = 1e-4;
        QList<QPolygonF> out;
        ASSERT_TRUE(PolygonClipper::offset({row.path}, row.delta, options, out));
        EXPECT_NEAR(totalSignedArea(out), row.area, row.tolerance);
    }
}

// A miter limit of 2 (the smallest) squares off a sharp spike: the tip of a 10 m high,
// 2 m wide triangle lies far beyond 2·delta, so the grown area stays well under the
// unlimited miter's.
TEST(PolygonClipper, MiterLimitSquaresSharpTips)
{
    const QPolygonF spike({{0, 0}, {2, 0}, {1, 10}});
    PolygonOffsetOptions tight;
    tight.miterLimit = 2.0;
    PolygonOffsetOptions loose;
    loose.miterLimit = 100.0;
    QList<QPolygonF> a;
    QList<QPolygonF> b;
    ASSERT_TRUE(PolygonClipper::offset({spike}, 0.5, tight, a));
    ASSERT_TRUE(PolygonClipper::offset({spike}, 0.5, loose, b));
    // The unlimited miter is the similar triangle grown by 0.5 m on each side: its
    // inradius r = area / semiperimeter grows to r + 0.5, area scales by ((r + 0.5)/r)².
    const double side = std::hypot(1.0, 10.0);
    const double r = 10.0 / ((2.0 + 2.0 * side) / 2.0);
    EXPECT_NEAR(totalSignedArea(b), 10.0 * std::pow((r + 0.5) / r, 2.0), 1e-3);
    EXPECT_LT(totalSignedArea(a), totalSignedArea(b) - 1.0);
}

// Rectangle clip of the triangle (0,0),(10,0),(0,10) by [2,8] × [0,4]: 4 × 4 full square
// up to x = 6, then ∫₆⁸ (10 − x) dx = 6, 22 m² in all.
TEST(PolygonClipper, RectangleClip)
{
    QList<QPolygonF> out;
    ASSERT_TRUE(PolygonClipper::rectClip(QRectF(QPointF(2, 0), QPointF(8, 4)),
                                         {QPolygonF({{0, 0}, {10, 0}, {0, 10}})}, out));
    EXPECT_NEAR(totalSignedArea(out), 22.0, 1e-9);

    QList<QPolygonF> outside;
    ASSERT_TRUE(
        PolygonClipper::rectClip(QRectF(20, 20, 5, 5), {rectanglePolygon(0, 0, 10, 10)}, outside));
    EXPECT_TRUE(outside.isEmpty());

    QList<QPolygonF> lines;
    ASSERT_TRUE(PolygonClipper::rectClipLines(
        QRectF(0, 0, 10, 10), {QPolygonF({{-5, 5}, {15, 5}}), QPolygonF({{-5, -5}, {-1, -1}})},
        lines));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_NEAR(totalLength(lines), 10.0, 1e-9);
}

// Coordinates of UTM magnitude keep the 0.1 mm resolution: a union of two squares placed
// at 500 km east, 8 600 km north measures exactly 150 m².
TEST(PolygonClipper, UtmMagnitudeCoordinates)
{
    const double e = 500000.0;
    const double n = 8600000.0;
    QList<QPolygonF> out;
    ASSERT_TRUE(PolygonClipper::boolean(
        PolygonBooleanOp::Union, {rectanglePolygon(e, n, e + 10, n + 10)},
        {rectanglePolygon(e + 5, n, e + 15, n + 10)}, PolygonFillRule::NonZero, out));
    EXPECT_NEAR(totalSignedArea(out), 150.0, 1e-6);
    ASSERT_EQ(out.size(), 1);
    for (const QPointF& p : out.first()) {
        EXPECT_GE(p.x(), e - 1e-9);
        EXPECT_LE(p.y(), n + 10 + 1e-9);
    }
}

TEST(PolygonClipper, InvalidCoordinatesFailWithoutTouchingResult)
{
    struct Row {
        const char* name;
        double bad;
    };
    const Row rows[] = {
        {"nan", std::numeric_limits<double>::quiet_NaN()},
        {"infinite", std::numeric_limits<double>::infinity()},
        {"beyond_range", 1e16},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QList<QPolygonF> out{rectanglePolygon(0, 0, 1, 1)};
        QString error;
        EXPECT_FALSE(PolygonClipper::boolean(PolygonBooleanOp::Union,
                                             {QPolygonF({{0, 0}, {row.bad, 0}, {0, 1}})}, {},
                                             PolygonFillRule::NonZero, out, &error));
        EXPECT_FALSE(error.isEmpty());
        ASSERT_EQ(out.size(), 1);
        EXPECT_EQ(out.first(), rectanglePolygon(0, 0, 1, 1));

        QString offsetError;
        EXPECT_FALSE(
            PolygonClipper::offset({rectanglePolygon(0, 0, 1, 1)}, row.bad, {}, out, &offsetError));
        EXPECT_FALSE(offsetError.isEmpty());
    }
}

TEST(PolygonClipper, PainterPathForms)
{
    const QPainterPath a = PolygonClipper::pathOfRings({rectanglePolygon(0, 0, 10, 10)});
    const QPainterPath b = PolygonClipper::pathOfRings({rectanglePolygon(5, 5, 15, 15)});
    EXPECT_EQ(a.fillRule(), Qt::WindingFill);

    const auto area = [](const QPainterPath& p) {
        return totalSignedArea(PolygonClipper::ringsOfPath(p));
    };
    EXPECT_NEAR(area(PolygonClipper::intersected(a, b)), 25.0, 1e-9);
    EXPECT_NEAR(area(PolygonClipper::subtracted(a, b)), 75.0, 1e-9);
    EXPECT_NEAR(area(PolygonClipper::united(a, b)), 175.0, 1e-9);
    EXPECT_TRUE(PolygonClipper::intersected(a, QPainterPath()).isEmpty());

    // ringsOfPath drops the closing point that Qt repeats and skips degenerate subpaths.
    QPainterPath withLine = a;
    withLine.moveTo(20, 20);
    withLine.lineTo(21, 21);
    const QList<QPolygonF> rings = PolygonClipper::ringsOfPath(withLine);
    ASSERT_EQ(rings.size(), 1);
    EXPECT_EQ(rings.first().size(), 4);
}

TEST(PolygonClipper, SignedAreaOrientation)
{
    EXPECT_DOUBLE_EQ(PolygonClipper::signedArea(rectanglePolygon(0, 0, 4, 3)), 12.0);
    EXPECT_DOUBLE_EQ(PolygonClipper::signedArea(reversed(rectanglePolygon(0, 0, 4, 3))), -12.0);
    EXPECT_DOUBLE_EQ(PolygonClipper::signedArea(QPolygonF({{0, 0}, {1, 1}})), 0.0);
}

TEST(PolygonClipper, ScaleOfTheGrid)
{
    // Two squares 3 µm apart overlap on the nanometre grid and not on the default one.
    const QList<QPolygonF> a{rectanglePolygon(0, 0, 10, 10)};
    const QList<QPolygonF> b{rectanglePolygon(10 - 3e-6, 0, 20, 10)};
    QList<QPolygonF> fine;
    ASSERT_TRUE(PolygonClipper::boolean(PolygonBooleanOp::Intersection, a, b,
                                        PolygonFillRule::NonZero, fine, nullptr, 1e9));
    EXPECT_NEAR(totalSignedArea(fine), 3e-5, 1e-12);
    QList<QPolygonF> coarse;
    ASSERT_TRUE(PolygonClipper::boolean(PolygonBooleanOp::Intersection, a, b,
                                        PolygonFillRule::NonZero, coarse));
    EXPECT_EQ(totalSignedArea(coarse), 0.0);
    const QPainterPath pa = PolygonClipper::pathOfRings(a);
    const QPainterPath pb = PolygonClipper::pathOfRings(b);
    EXPECT_NEAR(totalSignedArea(PolygonClipper::ringsOfPath(
                    PolygonClipper::intersected(pa, pb, PolygonFillRule::NonZero, 1e9))),
                3e-5, 1e-12);

    // The range shrinks with the scale; a scale that is not positive is refused.
    QString error;
    QList<QPolygonF> out;
    EXPECT_FALSE(PolygonClipper::boolean(PolygonBooleanOp::Union, {rectanglePolygon(0, 0, 5e9, 1)},
                                         {}, PolygonFillRule::NonZero, out, &error, 1e9));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(PolygonClipper::boolean(PolygonBooleanOp::Union, a, {}, PolygonFillRule::NonZero,
                                         out, nullptr, 0.0));
}
