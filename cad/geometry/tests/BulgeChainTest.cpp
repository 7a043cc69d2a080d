#include "cad/geometry/BulgeArc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using Velmo::Vec3;
using Velmo::Vertex;

namespace
{

Vertex vertex(double x, double y, double bulge = 0.0, double z = 0.0)
{
    Vertex v;
    v.pos = Vec3{x, y, z};
    v.bulge = bulge;
    return v;
}

QList<Vertex> unitSquare(double x0 = 0.0, double y0 = 0.0)
{
    return {vertex(x0, y0), vertex(x0 + 1, y0), vertex(x0 + 1, y0 + 1), vertex(x0, y0 + 1)};
}

} // namespace

// Step counts: K = ceil(|sweep| / α), α = 2·acos(1 − 0.01/R), clamped to 8..1024.
TEST(BulgeChain, ArcStepCounts)
{
    struct Row {
        const char* name;
        double radius;
        double sweep;
        int steps;
    };
    const Row rows[] = {
        // α = 2·acos(0.999) = 0.0894496; (π/2)/α = 17.56.
        {"radius_10_quarter", 10.0, M_PI / 2, 18},
        // α = 2·acos(0.99) = 0.283079; π/α = 11.10.
        {"radius_1_half", 1.0, M_PI, 12},
        {"radius_0_005_half", 0.005, M_PI, 8},
        // α = 2·acos(0.5) = 2.0944; π/α = 1.5, raised to the minimum.
        {"radius_0_02_half", 0.02, M_PI, 8},
        // α = 8.944e-4; π/α = 3512, capped.
        {"radius_100000_half", 100000.0, M_PI, 1024},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Velmo::bulgeArcSampleSteps(row.radius, row.sweep), row.steps);
        // The same count through the chain sampler: a half circle (or quarter) as one
        // bulged segment gives its start plus K samples, all on the circle.
        const double r = row.radius;
        const bool half = row.sweep > 3.0;
        const QList<Vertex> chain =
            half ? QList<Vertex>{vertex(-r, 0, 1.0), vertex(r, 0)}
                 : QList<Vertex>{vertex(r, 0, std::tan(M_PI / 8)), vertex(0, r)};
        const QList<QPointF> points = Velmo::sampledBulgeChainPoints(chain, false);
        ASSERT_EQ(points.size(), row.steps + 1);
        for (const QPointF& p : points)
            EXPECT_NEAR(std::hypot(p.x(), p.y()), r, 1e-9 * std::max(1.0, r));
        EXPECT_NEAR(points.last().x(), chain.last().pos.x, 1e-9 * std::max(1.0, r));
        EXPECT_NEAR(points.last().y(), chain.last().pos.y, 1e-9 * std::max(1.0, r));
    }
}

TEST(BulgeChain, OpenAndClosedChains)
{
    EXPECT_TRUE(Velmo::sampledBulgeChainPoints({}, false).isEmpty());
    EXPECT_TRUE(Velmo::sampledBulgeChainPoints({}, true).isEmpty());
    EXPECT_EQ(Velmo::sampledBulgeChainPoints({vertex(2, 3)}, false),
              (QList<QPointF>{QPointF(2, 3)}));

    // A closed square does not repeat its first point; the open one has no closing side.
    const QList<QPointF> square{QPointF(0, 0), QPointF(1, 0), QPointF(1, 1), QPointF(0, 1)};
    EXPECT_EQ(Velmo::sampledBulgeChainPoints(unitSquare(), true), square);
    EXPECT_EQ(Velmo::sampledBulgeChainPoints(unitSquare(), false), square);

    // An open chain whose last vertex equals its first keeps both.
    QList<Vertex> ring = unitSquare();
    ring.append(vertex(0, 0));
    EXPECT_EQ(Velmo::sampledBulgeChainPoints(ring, false).size(), 5);

    // A full circle of two half circles (radius 1, 12 steps each): the closing arc's
    // computed end falls within 1e-9 of the first point and is dropped.
    const QList<QPointF> circle =
        Velmo::sampledBulgeChainPoints({vertex(1, 0, 1.0), vertex(-1, 0, 1.0)}, true);
    EXPECT_EQ(circle.size(), 24);
    EXPECT_EQ(circle.first(), QPointF(1, 0));
    // Counter-clockwise: the first sample after (1, 0) lies above the x axis.
    EXPECT_GT(circle.at(1).y(), 0.0);

    // The closing side's bulge is the last vertex's; an open chain ignores it.
    const QList<Vertex> lastBulged{vertex(0, 0), vertex(2, 0, 1.0)};
    EXPECT_EQ(Velmo::sampledBulgeChainPoints(lastBulged, false).size(), 2);
    EXPECT_EQ(Velmo::sampledBulgeChainPoints(lastBulged, true).size(), 1 + 1 + 12 - 1);
}

TEST(BulgeChain, SignedAreaWithArcs)
{
    struct Row {
        const char* name;
        QList<Vertex> ring;
        double area;
    };
    QList<Vertex> clockwise = unitSquare();
    std::reverse(clockwise.begin(), clockwise.end());
    QList<Vertex> bulged = unitSquare();
    // A half circle of radius 0.5 below the bottom side: outward on a ccw ring, π/8 more.
    bulged[0].bulge = 1.0;
    QList<Vertex> dented = unitSquare();
    dented[0].bulge = -1.0;
    const Row rows[] = {
        {"ccw_square", unitSquare(), 1.0},
        {"cw_square", clockwise, -1.0},
        {"ccw_square_outward_half_circle", bulged, 1.0 + M_PI / 8},
        {"ccw_square_inward_half_circle", dented, 1.0 - M_PI / 8},
        // Far from the origin (UTM-sized) the result stays exact to the last digits.
        {"utm_square", unitSquare(500000.0, 8650000.0), 1.0},
        {"circle_two_halves", {vertex(1, 0, 1.0), vertex(-1, 0, 1.0)}, M_PI},
        {"single_vertex", {vertex(1, 1)}, 0.0},
        {"empty", {}, 0.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_NEAR(Velmo::polygonSignedAreaWithArcs2D(row.ring), row.area, 1e-9);
    }
}

TEST(BulgeChain, SplitAtClosestPoint)
{
    // Half circle (0,0) -> (2,0), centre (1,0). Bulge 1 runs counter-clockwise from angle
    // π through the bottom (1,-1); bulge -1 clockwise through the top (1,1).
    const double quarter = std::tan(M_PI / 8);
    struct Row {
        const char* name;
        double bulge;
        Vec3 p;
        Vec3 point;
        double t, before, after;
    };
    const Row rows[] = {
        {"ccw_middle", 1.0, {1, -5, 0}, {1, -1, 5}, 0.5, quarter, quarter},
        {"cw_middle", -1.0, {1, 4, 0}, {1, 1, 5}, 0.5, -quarter, -quarter},
        // Angle 3π/2 from the start is past the span π: the nearer end wins.
        {"outside_nearer_start", 1.0, {0.5, 3, 0}, {0, 0, 0}, 0.0, 0.0, 1.0},
        {"outside_nearer_end", 1.0, {1.5, 3, 0}, {2, 0, 10}, 1.0, 1.0, 0.0},
        {"outside_tie_takes_start", 1.0, {1, 3, 0}, {0, 0, 0}, 0.0, 0.0, 1.0},
        {"at_centre", 1.0, {1, 0, 0}, {0, 0, 0}, 0.0, 0.0, 1.0},
        // A quarter of the way: angle 5π/4, point (1 − √½, −√½), bulge tan(π/16) before.
        {"ccw_quarter_way",
         1.0,
         {0, -1, 0},
         {1 - M_SQRT1_2, -M_SQRT1_2, 2.5},
         0.25,
         std::tan(M_PI / 16),
         std::tan(3 * M_PI / 16)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Velmo::BulgeSegmentSplit split =
            Velmo::splitBulgeSegmentAtClosestPoint({0, 0, 0}, {2, 0, 10}, row.bulge, row.p);
        ASSERT_TRUE(split.valid);
        EXPECT_NEAR(split.point.x, row.point.x, 1e-12);
        EXPECT_NEAR(split.point.y, row.point.y, 1e-12);
        EXPECT_NEAR(split.point.z, row.point.z, 1e-12);
        EXPECT_NEAR(split.t, row.t, 1e-12);
        EXPECT_NEAR(split.bulgeBefore, row.before, 1e-12);
        EXPECT_NEAR(split.bulgeAfter, row.after, 1e-12);
    }

    const Velmo::BulgeSegmentSplit straight =
        Velmo::splitBulgeSegmentAtClosestPoint({0, 0, 0}, {2, 0, 0}, 0.0, {1, 1, 0});
    EXPECT_FALSE(straight.valid);
    EXPECT_EQ(straight.point, Vec3{});
    EXPECT_EQ(straight.t, 0.0);
    EXPECT_EQ(straight.bulgeAfter, 0.0);
}
