#include "cad/PolylineGeometry.h"

#include "geodesy/InjectedMeasure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using Velmo::PolylineData;
using Velmo::Vec3;
using Velmo::Vertex;
namespace PolylineGeometry = Velmo::PolylineGeometry;
namespace InjectedMeasure = Velmo::InjectedMeasure;

namespace
{

PolylineData polyline(const QList<Vec3>& points, const QList<double>& bulges = {})
{
    PolylineData p;
    p.points = points;
    p.bulges = bulges;
    return p;
}

// Puts a segment-length function into the process-wide slot for one test.
class InjectedLength : public ::testing::Test
{
protected:
    void inject(InjectedMeasure::SegmentLengthFn fn)
    {
        InjectedMeasure::detail::slot().store(
            std::make_shared<const InjectedMeasure::State>(InjectedMeasure::State{fn, {}}));
    }
    void TearDown() override
    {
        InjectedMeasure::detail::slot().store(std::make_shared<const InjectedMeasure::State>());
    }
};

} // namespace

TEST(PolylineVertexChain, BulgesCountOnlyWithOnePerPoint)
{
    const PolylineData p = polyline({{0, 0, 1}, {2, 0, 2}, {2, 2, 3}}, {0.5, -0.25, 0.75});
    const QList<Vertex> chain = p.vertexChain();
    ASSERT_EQ(chain.size(), 3);
    EXPECT_EQ(chain.at(0).pos, (Vec3{0, 0, 1}));
    EXPECT_EQ(chain.at(0).bulge, 0.5);
    EXPECT_EQ(chain.at(1).bulge, -0.25);
    // The last vertex's bulge is dropped: a closed polyline's closing side is straight.
    EXPECT_EQ(chain.at(2).bulge, 0.0);
    EXPECT_TRUE(chain.at(0).id.isEmpty());
    EXPECT_NE(chain.at(0).qa_vertex_id, chain.at(1).qa_vertex_id);

    const QList<Vertex> mismatched =
        polyline({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}}, {1.0, 1.0}).vertexChain();
    for (const Vertex& v : mismatched)
        EXPECT_EQ(v.bulge, 0.0);
    EXPECT_TRUE(PolylineData().vertexChain().isEmpty());
}

TEST(PolylineSampling, StraightPolylinesPassThrough)
{
    const QList<Vec3> points{{0, 0, 1}, {3, 0, 2}, {3, 4, 3}};
    // Sizes differ: every side is straight even with non-zero bulges.
    const PolylineData mismatched = polyline(points, {1.0, 1.0});
    EXPECT_EQ(PolylineGeometry::sampledChain(mismatched),
              (QList<QPointF>{QPointF(0, 0), QPointF(3, 0), QPointF(3, 4)}));
    EXPECT_EQ(PolylineGeometry::sampledChain3D(mismatched), points);
    // Only the last bulge set: it belongs to no side of an open polyline.
    const PolylineData lastOnly = polyline(points, {0.0, 0.0, 1.0});
    EXPECT_FALSE(PolylineGeometry::hasUsableBulges(lastOnly));
    EXPECT_EQ(PolylineGeometry::sampledChain3D(lastOnly), points);
    // A last point repeating the first adds no closing side.
    const PolylineData ring = polyline({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}});
    EXPECT_EQ(PolylineGeometry::sampledChain(ring).size(), 4);
}

TEST(PolylineSampling, ArcsAreSampledWithHeights)
{
    // A half circle of radius 1 from (0,0) to (2,0), z 0 -> 10: 12 steps; then a
    // straight side to (2,5) at z 20.
    const PolylineData p = polyline({{0, 0, 0}, {2, 0, 10}, {2, 5, 20}}, {1.0, 0.0, 0.0});
    const QList<QPointF> plan = PolylineGeometry::sampledChain(p);
    ASSERT_EQ(plan.size(), 1 + 12 + 1);
    for (int i = 1; i <= 12; ++i)
        EXPECT_NEAR(std::hypot(plan.at(i).x() - 1.0, plan.at(i).y()), 1.0, 1e-12);
    // Counter-clockwise from angle π: through the bottom of the circle.
    EXPECT_NEAR(plan.at(6).x(), 1.0, 1e-12);
    EXPECT_NEAR(plan.at(6).y(), -1.0, 1e-12);

    const QList<Vec3> chain = PolylineGeometry::sampledChain3D(p);
    ASSERT_EQ(chain.size(), plan.size());
    for (int j = 1; j < 12; ++j) {
        SCOPED_TRACE(j);
        EXPECT_NEAR(chain.at(j).z, 10.0 * j / 12.0, 1e-12);
        EXPECT_NEAR(chain.at(j).x, plan.at(j).x(), 1e-12);
    }
    // Every vertex is passed exactly, no duplicate at the joints.
    EXPECT_EQ(chain.at(0), (Vec3{0, 0, 0}));
    EXPECT_EQ(chain.at(12), (Vec3{2, 0, 10}));
    EXPECT_EQ(chain.at(13), (Vec3{2, 5, 20}));
}

TEST(PolylineSampling, EightStepArcHeightsAreLinearInIndex)
{
    // Radius 0.005 (chord 0.01, bulge 1): 8 steps; z 0 -> 10 gives 1.25, 2.5, ..., 10.
    const PolylineData p = polyline({{0, 0, 0}, {0.01, 0, 10}}, {1.0, 0.0});
    const QList<Vec3> chain = PolylineGeometry::sampledChain3D(p);
    ASSERT_EQ(chain.size(), 9);
    for (int j = 1; j <= 8; ++j)
        EXPECT_NEAR(chain.at(j).z, 1.25 * j, 1e-12);
    EXPECT_EQ(chain.last(), (Vec3{0.01, 0, 10}));
}

TEST_F(InjectedLength, PlanLengthsWithoutInjection)
{
    struct Row {
        const char* name;
        PolylineData p;
        double length;
    };
    const Row rows[] = {
        {"single_point", polyline({{1, 1, 0}}), 0.0},
        {"empty", polyline({}), 0.0},
        // 3-4-5 plus a vertical side of 4; heights do not count.
        {"straight", polyline({{0, 0, 0}, {3, 4, 100}, {3, 8, 0}}), 9.0},
        {"half_circle_then_straight", polyline({{0, 0, 0}, {2, 0, 0}, {2, 3, 0}}, {1, 0, 0}),
         M_PI + 3.0},
        // Bulge 5e-11 is straight: the chord.
        {"tiny_bulge", polyline({{0, 0, 0}, {2, 0, 0}}, {5e-11, 0}), 2.0},
        {"bulges_ignored_when_sizes_differ", polyline({{0, 0, 0}, {2, 0, 0}}, {1.0}), 2.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_NEAR(PolylineGeometry::reportedLength(row.p), row.length, 1e-12);
    }
    EXPECT_NEAR(PolylineGeometry::reportedSegmentLength({0, 0, 0}, {2, 0, 0}, -1.0), M_PI, 1e-12);
}

TEST_F(InjectedLength, InjectedFunctionMeasuresEverySegment)
{
    QList<std::pair<Vertex, Vertex>> calls;
    inject([&calls](const Vertex& a, const Vertex& b) {
        calls.append({a, b});
        return 7.0;
    });
    const PolylineData p = polyline({{0, 0, 5}, {2, 0, 6}, {2, 3, 7}}, {1.0, 0.0, 0.0});
    EXPECT_EQ(PolylineGeometry::reportedLength(p), 14.0);
    ASSERT_EQ(calls.size(), 2);
    // Fresh vertices at plan positions with z 0, the first carrying the side's bulge.
    EXPECT_EQ(calls.at(0).first.pos, (Vec3{0, 0, 0}));
    EXPECT_EQ(calls.at(0).first.bulge, 1.0);
    EXPECT_EQ(calls.at(0).second.pos, (Vec3{2, 0, 0}));
    EXPECT_EQ(calls.at(1).first.bulge, 0.0);
    EXPECT_EQ(PolylineGeometry::reportedSegmentLength({0, 0, 0}, {1, 0, 0}, 0.0), 7.0);
}
