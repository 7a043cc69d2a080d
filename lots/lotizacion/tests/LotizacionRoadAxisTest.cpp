#include "lots/lotizacion/LotizacionRoadAxis.h"

#include "testing/QtPrinters.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace Velmo;

namespace
{

QJsonObject parse(const char* text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

LotizacionRoadAxis axisOf(QList<Vec3> points, QList<double> bulges = {})
{
    LotizacionRoadAxis a;
    a.points = std::move(points);
    a.bulges = std::move(bulges);
    return a;
}

::testing::AssertionResult sameLine(const QLineF& a, const QLineF& b, double tol)
{
    const double e = std::max({std::abs(a.x1() - b.x1()), std::abs(a.y1() - b.y1()),
                               std::abs(a.x2() - b.x2()), std::abs(a.y2() - b.y2())});
    if (e <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << a.x1() << ", " << a.y1() << ")–(" << a.x2() << ", " << a.y2() << ") vs ("
           << b.x1() << ", " << b.y1() << ")–(" << b.x2() << ", " << b.y2() << "), off by " << e;
}

} // namespace

TEST(LotizacionRoadAxis, CurvedAndBulgesWritten)
{
    LotizacionRoadAxis smooth2 = axisOf({{0, 0, 0}, {10, 0, 0}});
    smooth2.smooth = true;
    EXPECT_FALSE(smooth2.isCurved());
    // A smooth two-point axis samples as a straight segment.
    EXPECT_EQ(lotizacionSampledAxisPoints(smooth2).size(), 2);
    LotizacionRoadAxis smooth3 = axisOf({{0, 0, 0}, {10, 0, 0}, {20, 5, 0}}, {0, 0, 0});
    smooth3.smooth = true;
    EXPECT_TRUE(smooth3.isCurved());

    const LotizacionRoadAxis tiny = axisOf({{0, 0, 0}, {10, 0, 0}, {20, 0, 0}}, {0, 1e-10, 0});
    EXPECT_FALSE(tiny.isCurved());
    EXPECT_FALSE(tiny.toJson().contains("bulges"));
    const LotizacionRoadAxis arc = axisOf({{0, 0, 0}, {10, 0, 0}}, {0, 0.5});
    EXPECT_TRUE(arc.isCurved());
    EXPECT_EQ(arc.toJson().value("bulges").toArray(), (QJsonArray{0, 0.5}));
}

TEST(LotizacionRoadAxis, ReaderClamps)
{
    struct Row {
        const char* name;
        const char* json;
        double width;
        QList<double> vertexWidths;
        QList<double> bulges;
    };
    const Row rows[] = {
        {"wide", R"({"width": 1000})", 500, {}, {}},
        {"zero", R"({"width": 0})", 0.1, {}, {}},
        {"text", R"({"width": "7"})", 6, {}, {}},
        {"vertex_widths_padded",
         R"({"points": [[0,0],[1,0],[2,0]], "width": 4, "vertex_widths": [2, 700]})",
         4,
         {2, 500, 0.1},
         {}},
        {"vertex_widths_cut",
         R"({"points": [[0,0],[1,0]], "vertex_widths": [3, 4, 5, 6]})",
         6,
         {3, 4},
         {}},
        {"vertex_widths_without_points", R"({"vertex_widths": [3, 4]})", 6, {}, {}},
        {"vertex_width_text_takes_width",
         R"({"points": [[0,0],[1,0]], "width": 9, "vertex_widths": ["a", 2]})",
         9,
         {0.1, 2},
         {}},
        // Arcs longer than a half circle (|bulge| > 1) are kept as written.
        {"bulges_kept_and_padded",
         R"({"points": [[0,0],[1,0],[2,0]], "bulges": [2, -3]})",
         6,
         {},
         {2, -3, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const LotizacionRoadAxis a = LotizacionRoadAxis::fromJson(parse(row.json));
        EXPECT_EQ(a.width, row.width);
        EXPECT_EQ(a.vertex_widths, row.vertexWidths);
        EXPECT_EQ(a.bulges, row.bulges);
        EXPECT_TRUE(a.active);
    }
}

TEST(LotizacionRoadAxis, ReaderRefusesOnlyNonFiniteBulges)
{
    const double inf = std::numeric_limits<double>::infinity();
    const QJsonObject o{{"points", QJsonArray{QJsonArray{0, 0}, QJsonArray{1, 0}, QJsonArray{2, 0},
                                              QJsonArray{3, 0}}},
                        {"bulges", QJsonArray{inf, std::nan(""), -1e6}}};
    EXPECT_EQ(LotizacionRoadAxis::fromJson(o).bulges, (QList<double>{0, 0, -1e6, 0}));
}

// Removing the point of an arc can join it into one longer than a half circle; that
// arc must keep its shape through a save and a load.
TEST(LotizacionRoadAxis, ArcBeyondAHalfCircleSurvivesSaveAndLoad)
{
    LotizacionRoadAxis a = axisOf({{0, 0, 0}, {10, 0, 0}}, {0.3, 0.3, 0});
    lotizacionAxisVertexRemoved(a, 1, Vec3{5, 8, 0});
    ASSERT_EQ(a.bulges.size(), 2);
    // The circle through the three points has its centre at (5, 2.4375), radius 5.5625,
    // so the arc over the top spans more than a half circle.
    EXPECT_GT(std::abs(a.bulges[0]), 1.0);
    const QList<Vec3> before = lotizacionSampledAxisPoints(a);

    const QByteArray saved = QJsonDocument(a.toJson()).toJson();
    const LotizacionRoadAxis back =
        LotizacionRoadAxis::fromJson(QJsonDocument::fromJson(saved).object());
    EXPECT_EQ(back.bulges, a.bulges);
    EXPECT_EQ(lotizacionSampledAxisPoints(back), before);
    // The arc still passes through the removed point's place.
    const bool passes = std::any_of(before.cbegin(), before.cend(), [](const Vec3& p) {
        return std::hypot(p.x - 5.0, p.y - 8.0) < 0.5;
    });
    EXPECT_TRUE(passes);
}

// A point far beyond any survey (fuzzing found one at 3e80 beside "smooth") is dropped
// at reading; sampling an axis built in memory with such a chord caps the spline pieces
// instead of converting the piece count past the int range.
TEST(LotizacionRoadAxis, FarPointsAreDroppedAndSplinePiecesCapped)
{
    const LotizacionRoadAxis read =
        LotizacionRoadAxis::fromJson(parse(R"({"points":[[0,0],[3e80,5],[2,0]],"smooth":true})"));
    EXPECT_EQ(read.points, (QList<Vec3>{{0, 0, 0}, {2, 0, 0}}));

    LotizacionRoadAxis far = axisOf({{0, 0, 0}, {3e80, 5, 0}, {2, 0, 0}});
    far.smooth = true;
    // Two segments of 120 pieces each after the first point.
    EXPECT_EQ(lotizacionSampledAxisPoints(far).size(), 1 + 120 + 120);
}

TEST(LotizacionRoadAxis, BankFitsReadOnlyWhenUsable)
{
    const LotizacionRoadAxis a = LotizacionRoadAxis::fromJson(parse(R"({"bank_fits": [
        [[0,0],[1,0],[0,1]],
        [[0,0],[1e-7,0],[0,1],[0,2]],
        [[0,0],[5,0],[0,1],[5,1]],
        "x"
    ]})"));
    ASSERT_EQ(a.bank_fits.size(), 1);
    EXPECT_EQ(a.bank_fits[0].blockEdge, QLineF(0, 0, 5, 0));
    EXPECT_EQ(a.bank_fits[0].fittedEdge, QLineF(0, 1, 5, 1));
}

TEST(LotizacionRoadAxis, RoundTripAndOptionalKeys)
{
    LotizacionRoadAxis a;
    a.id = "eje1";
    a.name = "Calle 1";
    a.points = {{0, 0, 1}, {50, 0, 2}, {80, 20, 3}};
    a.width = 11.4;
    a.vertex_widths = {11.4, 9.6, 9.6};
    a.bank_fits = {{QLineF(1, 2, 3, 4), QLineF(1, 3, 3, 5)}};
    a.active = false;
    a.auto_key = "L1";
    a.origin_key = "L0";
    a.bulges = {0, 0.25, 0};
    a.smooth = true;
    a.grid_guide = true;
    a.fixed_start = true;
    a.fixed_end = true;
    EXPECT_EQ(LotizacionRoadAxis::fromJson(a.toJson()), a);

    const QJsonObject d = LotizacionRoadAxis().toJson();
    for (const char* key : {"bank_fits", "auto_key", "origin_key", "bulges", "smooth", "grid_guide",
                            "fixed_start", "fixed_end"}) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(d.contains(key));
    }
    EXPECT_TRUE(d.contains("vertex_widths"));
}

TEST(LotizacionRoadAxis, BankLineFrames)
{
    const LotizacionRoadAxis east = axisOf({{0, 0, 0}, {10, 0, 0}});
    EXPECT_TRUE(sameLine(east.bankLine(QLineF(5, 2, 7, 2), false), QLineF(5, 2, 7, 2), 1e-12));
    const LotizacionRoadAxis north = axisOf({{0, 0, 0}, {0, 10, 0}});
    const QLineF mapped = north.bankLine(QLineF(5, 2, 7, 2), false);
    EXPECT_TRUE(sameLine(mapped, QLineF(2, -5, 2, -7), 1e-12));
    EXPECT_TRUE(sameLine(north.bankLine(mapped, true), QLineF(5, 2, 7, 2), 1e-12));
    // Closed axis: the first and last points coincide, the second point gives x.
    const LotizacionRoadAxis loop = axisOf({{1, 1, 0}, {1, 11, 0}, {5, 5, 0}, {1, 1, 0}});
    EXPECT_TRUE(sameLine(loop.bankLine(QLineF(6, 3, 8, 3), false), QLineF(2, -5, 2, -7), 1e-12));
    EXPECT_TRUE(sameLine(axisOf({{1, 1, 0}}).bankLine(QLineF(6, 3, 8, 3), false), QLineF(), 0));
    EXPECT_TRUE(
        sameLine(axisOf({{1, 1, 0}, {1, 1, 0}}).bankLine(QLineF(6, 3, 8, 3), true), QLineF(), 0));
}

TEST(LotizacionRoadAxis, VertexRemoved)
{
    // The half circle through (0,0), (5,5), (10,0) runs clockwise: bulge −1.
    LotizacionRoadAxis a = axisOf({{0, 0, 0}, {10, 0, 0}}, {0.3, 0, 0});
    lotizacionAxisVertexRemoved(a, 1, Vec3{5, 5, 0});
    EXPECT_EQ(a.bulges.size(), 2);
    EXPECT_NEAR(a.bulges[0], -1.0, 1e-12);
    EXPECT_EQ(a.bulges[1], 0.0);

    LotizacionRoadAxis straight = axisOf({{0, 0, 0}, {10, 0, 0}}, {0, 0, 0});
    lotizacionAxisVertexRemoved(straight, 1, Vec3{5, 5, 0});
    EXPECT_EQ(straight.bulges, (QList<double>{0, 0}));

    LotizacionRoadAxis first = axisOf({{10, 0, 0}, {20, 0, 0}}, {0.5, 0.2, 0});
    lotizacionAxisVertexRemoved(first, 0, Vec3{0, 0, 0});
    EXPECT_EQ(first.bulges, (QList<double>{0.2, 0}));

    LotizacionRoadAxis last = axisOf({{0, 0, 0}, {10, 0, 0}}, {0.5, 0.2, 0});
    lotizacionAxisVertexRemoved(last, 2, Vec3{20, 0, 0});
    EXPECT_EQ(last.bulges, (QList<double>{0.5, 0}));

    LotizacionRoadAxis none = axisOf({{0, 0, 0}, {10, 0, 0}});
    lotizacionAxisVertexRemoved(none, 1, Vec3{5, 5, 0});
    EXPECT_TRUE(none.bulges.isEmpty());
}

TEST(LotizacionRoadAxis, VertexInsertedOnArc)
{
    // Half circle (0,0) → (10,0) with bulge 1 (counter-clockwise, below the chord); a
    // point inserted near its middle snaps to (5, −5) and splits it into two quarters.
    LotizacionRoadAxis a = axisOf({{0, 0, 0}, {5, -4, 3}, {10, 0, 0}}, {1, 0});
    lotizacionAxisVertexInserted(a, 1);
    EXPECT_NEAR(a.points[1].x, 5.0, 1e-12);
    EXPECT_NEAR(a.points[1].y, -5.0, 1e-12);
    EXPECT_EQ(a.points[1].z, 3.0);
    ASSERT_EQ(a.bulges.size(), 3);
    EXPECT_NEAR(a.bulges[0], std::tan(M_PI / 8), 1e-12);
    EXPECT_NEAR(a.bulges[1], std::tan(M_PI / 8), 1e-12);
    EXPECT_EQ(a.bulges[2], 0.0);

    // A point beyond the arc's end is cut to the end: the first part takes the whole arc.
    LotizacionRoadAxis beyond = axisOf({{0, 0, 0}, {12, 1, 0}, {10, 0, 0}}, {1, 0});
    lotizacionAxisVertexInserted(beyond, 1);
    EXPECT_NEAR(beyond.points[1].x, 10.0, 1e-9);
    EXPECT_NEAR(beyond.points[1].y, 0.0, 1e-9);
    EXPECT_NEAR(beyond.bulges[0], 1.0, 1e-12);
    EXPECT_NEAR(beyond.bulges[1], 0.0, 1e-12);

    LotizacionRoadAxis straight = axisOf({{0, 0, 0}, {5, 3, 0}, {10, 0, 0}}, {0, 0.4});
    lotizacionAxisVertexInserted(straight, 1);
    EXPECT_EQ(straight.points[1], (Vec3{5, 3, 0}));
    EXPECT_EQ(straight.bulges, (QList<double>{0, 0, 0.4}));

    LotizacionRoadAxis atEnd = axisOf({{0, 0, 0}, {10, 0, 0}, {20, 0, 0}}, {0.2, 0});
    lotizacionAxisVertexInserted(atEnd, 2);
    EXPECT_EQ(atEnd.bulges, (QList<double>{0.2, 0, 0}));
    LotizacionRoadAxis atStart = axisOf({{-10, 0, 0}, {0, 0, 0}, {10, 0, 0}}, {0.2, 0});
    lotizacionAxisVertexInserted(atStart, 0);
    EXPECT_EQ(atStart.bulges, (QList<double>{0, 0.2, 0}));
}

TEST(LotizacionRoadAxis, MoveVertexAbsorbsDraggedOverPoints)
{
    const QList<Vec3> line{{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {30, 0, 0}};
    struct Row {
        const char* name;
        int index;
        Vec3 to;
        QList<double> bulges;
        QList<Vec3> points;
    };
    const Row rows[] = {
        {"onto_third_point", 0, {20, 0, 0}, {}, {{20, 0, 0}, {30, 0, 0}}},
        {"between_points", 0, {15, 0, 0}, {}, {{15, 0, 0}, {20, 0, 0}, {30, 0, 0}}},
        {"backwards", 0, {-5, 0, 0}, {}, {{-5, 0, 0}, {10, 0, 0}, {20, 0, 0}, {30, 0, 0}}},
        {"curved_first_segment",
         0,
         {20, 0, 0},
         {0.3, 0, 0, 0},
         {{20, 0, 0}, {10, 0, 0}, {20, 0, 0}, {30, 0, 0}}},
        {"last_onto_second", 3, {10, 0, 0}, {}, {{0, 0, 0}, {10, 0, 0}}},
        {"off_the_line", 0, {20, 1, 0}, {}, {{20, 1, 0}, {10, 0, 0}, {20, 0, 0}, {30, 0, 0}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LotizacionRoadAxis a = axisOf(line, row.bulges);
        a.vertex_widths = {1, 2, 3, 4};
        a.moveVertex(row.index, row.to);
        EXPECT_EQ(a.points, row.points);
        EXPECT_EQ(a.fixed_start, row.index == 0);
        EXPECT_EQ(a.fixed_end, row.index == 3);
        EXPECT_EQ(a.vertex_widths.size(), row.points.size());
        if (!row.bulges.isEmpty()) {
            EXPECT_EQ(a.bulges.size(), row.points.size());
        }
    }
    // The moved end takes the width entry of the farthest absorbed point.
    LotizacionRoadAxis w = axisOf(line);
    w.vertex_widths = {1, 2, 3, 4};
    w.moveVertex(0, Vec3{20, 0, 0});
    EXPECT_EQ(w.vertex_widths, (QList<double>{3, 4}));

    LotizacionRoadAxis inner = axisOf(line);
    inner.moveVertex(1, Vec3{12, 3, 4});
    EXPECT_EQ(inner.points[1], (Vec3{12, 3, 4}));
    EXPECT_FALSE(inner.fixed_start);
    LotizacionRoadAxis one = axisOf({{0, 0, 0}});
    one.moveVertex(0, Vec3{5, 5, 0});
    EXPECT_EQ(one.points.first(), (Vec3{0, 0, 0}));
    EXPECT_FALSE(one.fixed_start);
}

TEST(LotizacionRoadAxis, Sampling)
{
    LotizacionRoadAxis straight = axisOf({{0, 0, 0}, {10, 0, 0}});
    straight.vertex_widths = {6, 8};
    QList<double> widths;
    QList<int> segments;
    EXPECT_EQ(lotizacionSampledAxisPoints(straight, &widths, &segments).size(), 2);
    EXPECT_EQ(widths, (QList<double>{6, 8}));
    EXPECT_EQ(segments, (QList<int>{0}));

    // Half circle of radius 10 (bulge 1 over a 20 m chord) then a straight segment:
    // 46 + 1 points; widths interpolate by point count over the arc.
    LotizacionRoadAxis arc = axisOf({{0, 0, 0}, {20, 0, 0}, {30, 0, 0}}, {1, 0, 0});
    arc.width = 10;
    arc.vertex_widths = {10, 20};
    const QList<Vec3> pts = lotizacionSampledAxisPoints(arc, &widths, &segments);
    ASSERT_EQ(pts.size(), 47);
    ASSERT_EQ(widths.size(), 47);
    ASSERT_EQ(segments.size(), 46);
    EXPECT_EQ(segments[44], 0);
    EXPECT_EQ(segments[45], 1);
    EXPECT_DOUBLE_EQ(widths[9], 10.0 + 10.0 * 9.0 / 45.0);
    EXPECT_DOUBLE_EQ(widths[45], 20.0);
    // The third point has no width entry: the axis width stands in.
    EXPECT_DOUBLE_EQ(widths[46], 10.0);

    // Smooth: a straight run of collinear points stays on the line; 4 pieces per
    // segment shorter than 12 m.
    LotizacionRoadAxis smooth = axisOf({{0, 0, 0}, {9, 0, 3}, {18, 0, 6}});
    smooth.smooth = true;
    const QList<Vec3> s = lotizacionSampledAxisPoints(smooth, &widths, &segments);
    ASSERT_EQ(s.size(), 9);
    for (const Vec3& p : s)
        EXPECT_NEAR(p.y, 0.0, 1e-12);
    EXPECT_EQ(s[4], (Vec3{9, 0, 3}));
    // Evenly spaced collinear points give the uniform parameterisation: x = 2.25 i.
    EXPECT_NEAR(s[1].x, 2.25, 1e-9);
    EXPECT_NEAR(s[1].z, 0.75, 1e-9);

    EXPECT_TRUE(lotizacionSampledAxisPoints(LotizacionRoadAxis(), &widths, &segments).isEmpty());
    EXPECT_TRUE(widths.isEmpty());
    EXPECT_TRUE(segments.isEmpty());
}
