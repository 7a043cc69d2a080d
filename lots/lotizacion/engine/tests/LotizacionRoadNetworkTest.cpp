#include "lots/lotizacion/engine/LotizacionRoadNetwork.h"

#include "testing/QtPrinters.h"

#include <gtest/gtest.h>

using namespace Velmo;
using namespace Velmo::lotengine;

namespace
{

const QList<Vec3> kLand{{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}};

LotizacionRoadAxis axisOf(const QString& id, const QList<Vec3>& points, double width = 6.0)
{
    LotizacionRoadAxis a;
    a.id = id;
    a.points = points;
    a.width = width;
    return a;
}

} // namespace

TEST(LotizacionRoadNetwork, SnapToleranceFollowsTheWidestActiveRoad)
{
    LotizacionEngineOptions options;
    struct Row {
        const char* name;
        QList<double> widths;
        QList<bool> active;
        double expected;
    };
    for (const Row& r : {Row{"no_axes", {}, {}, 2.25}, Row{"zero_width", {0.0}, {true}, 2.25},
                         Row{"eight_m", {8.0}, {true}, 2.8},
                         Row{"inactive_wide_ignored", {8.0, 40.0}, {true, false}, 2.8},
                         Row{"clamped_high", {40.0}, {true}, 5.0}}) {
        SCOPED_TRACE(r.name);
        QList<LotizacionRoadAxis> axes;
        for (int k = 0; k < r.widths.size(); ++k) {
            LotizacionRoadAxis a = axisOf("a", {{0, 0, 0}, {10, 0, 0}}, r.widths[k]);
            a.active = r.active[k];
            axes.append(a);
        }
        EXPECT_NEAR(roadNetworkSnapTolerance(axes, options), r.expected, 1e-12);
    }
    // A per-vertex width counts as well.
    LotizacionRoadAxis varying = axisOf("v", {{0, 0, 0}, {10, 0, 0}}, 6.0);
    varying.vertex_widths = {6.0, 10.0};
    EXPECT_NEAR(roadNetworkSnapTolerance({varying}, options), 3.5, 1e-12);
    // A small base clamps to 0.25 m.
    options.minBlockWidth = 0.1;
    EXPECT_NEAR(roadNetworkSnapTolerance({}, options), 0.25, 1e-12);
}

TEST(LotizacionRoadNetwork, EndsSnapToTheLandWithinTolerance)
{
    const LotizacionEngineOptions options; // width 6 → tolerance 2.25
    struct Row {
        const char* name;
        double gap;
        bool fixed;
        QString autoKey;
        double expectedX;
    };
    for (const Row& r : {Row{"two_m_snaps", 2.0, false, {}, 0.0},
                         Row{"beyond_tolerance_stays", 2.3, false, {}, 2.3},
                         Row{"fixed_start_stays", 2.0, true, {}, 2.0},
                         Row{"automatic_axis_stays", 2.0, false, "L1", 2.0}}) {
        SCOPED_TRACE(r.name);
        LotizacionRoadAxis a = axisOf("a", {{r.gap, 50, 3}, {50, 50, 0}});
        a.fixed_start = r.fixed;
        a.auto_key = r.autoKey;
        const QList<LotizacionRoadAxis> out = normalizedRoadNetwork({a}, kLand, options);
        ASSERT_EQ(out.size(), 1);
        EXPECT_NEAR(out[0].points[0].x, r.expectedX, 1e-12);
        EXPECT_NEAR(out[0].points[0].y, 50.0, 1e-12);
        EXPECT_EQ(out[0].points[1], (Vec3{50, 50, 0}));
    }
}

TEST(LotizacionRoadNetwork, TJunctionInsertsOneSharedVertex)
{
    const LotizacionEngineOptions options;
    const LotizacionRoadAxis through = axisOf("through", {{10, 50, 0}, {90, 50, 0}});
    const LotizacionRoadAxis branch = axisOf("branch", {{40, 10, 0}, {40, 48.5, 0}});
    const QList<LotizacionRoadAxis> input{through, branch};
    const QList<LotizacionRoadAxis> out = normalizedRoadNetwork(input, kLand, options);
    ASSERT_EQ(out.size(), 2);
    EXPECT_EQ(out[1].points.last(), (Vec3{40, 50, 0}));
    EXPECT_EQ(out[0].points, (QList<Vec3>{{10, 50, 0}, {40, 50, 0}, {90, 50, 0}}));
    // The input list is left as it was.
    EXPECT_EQ(input[0].points.size(), 2);
    EXPECT_EQ(input[1].points.last(), (Vec3{40, 48.5, 0}));
}

TEST(LotizacionRoadNetwork, VertexBeatsSegmentAtEqualDistance)
{
    const LotizacionEngineOptions options;
    // The end (52, 52) is 2 m from the vertex (52, 54) and 2 m from the inside of the
    // segment (30, 50)–(70, 50) of the same axis: it snaps to the vertex and inserts
    // nothing.
    LotizacionRoadAxis other =
        axisOf("other", {{52, 54, 0}, {52, 80, 0}, {30, 80, 0}, {30, 50, 0}, {70, 50, 0}});
    other.auto_key = "L1";
    const LotizacionRoadAxis moving = axisOf("moving", {{80, 52, 0}, {52, 52, 0}});
    const QList<LotizacionRoadAxis> out = normalizedRoadNetwork({other, moving}, kLand, options);
    EXPECT_EQ(out[1].points.last(), (Vec3{52, 54, 0}));
    EXPECT_EQ(out[0].points, other.points);
}

TEST(LotizacionRoadNetwork, CrossingsBecomeSharedVertices)
{
    const LotizacionEngineOptions options;
    LotizacionRoadAxis a = axisOf("a", {{10, 30, 0}, {90, 30, 0}});
    LotizacionRoadAxis b = axisOf("b", {{60, 10, 0}, {60, 90, 0}});
    a.auto_key = "L1"; // automatic axes still receive crossing vertices
    QList<LotizacionRoadAxis> out = normalizedRoadNetwork({a, b}, kLand, options);
    EXPECT_EQ(out[0].points, (QList<Vec3>{{10, 30, 0}, {60, 30, 0}, {90, 30, 0}}));
    EXPECT_EQ(out[1].points, (QList<Vec3>{{60, 10, 0}, {60, 30, 0}, {60, 90, 0}}));

    // A crossing within 0.001 × T of an existing vertex adds nothing.
    b.points = {{60, 10, 0}, {60.001, 30, 0}, {60, 90, 0}};
    out = normalizedRoadNetwork({a, b}, kLand, options);
    EXPECT_EQ(out[1].points.size(), 3);
    EXPECT_EQ(out[0].points.size(), 3);

    // Parallel overlapping segments do not cross.
    const LotizacionRoadAxis c = axisOf("c", {{20, 70, 0}, {80, 70, 0}});
    const LotizacionRoadAxis d = axisOf("d", {{30, 70, 0}, {60, 70, 0}});
    LotizacionRoadAxis cFixed = c;
    cFixed.fixed_start = cFixed.fixed_end = true;
    LotizacionRoadAxis dFixed = d;
    dFixed.fixed_start = dFixed.fixed_end = true;
    out = normalizedRoadNetwork({cFixed, dFixed}, kLand, options);
    EXPECT_EQ(out[0].points, c.points);
    EXPECT_EQ(out[1].points, d.points);
}

TEST(LotizacionRoadNetwork, DuplicateRemovalAndInsertionKeepWidthsInStep)
{
    LotizacionRoadAxis a = axisOf("a", {{0, 0, 0}, {10, 0, 0}, {10.0005, 0, 0}, {20, 0, 0}});
    a.vertex_widths = {6, 8, 9, 10};
    a.bulges = {0, 0.1, 0, 0};
    removeConsecutiveDuplicatePoints(a, 0.001);
    EXPECT_EQ(a.points, (QList<Vec3>{{0, 0, 0}, {10, 0, 0}, {20, 0, 0}}));
    EXPECT_EQ(a.vertex_widths, (QList<double>{6, 9, 10})); // the later width wins
    EXPECT_EQ(a.bulges, (QList<double>{0, 0.1, 0, 0}));    // never adjusted

    insertPointOnAxis(a, {15, 1}, 2.0);
    EXPECT_EQ(a.points, (QList<Vec3>{{0, 0, 0}, {10, 0, 0}, {15, 1, 0}, {20, 0, 0}}));
    EXPECT_EQ(a.vertex_widths, (QList<double>{6, 9, 9.5, 10}));

    // Too far from every segment, or on an existing vertex: nothing.
    insertPointOnAxis(a, {5, 3}, 2.0);
    insertPointOnAxis(a, {10.001, 0}, 2.0);
    EXPECT_EQ(a.points.size(), 4);

    // One width for the axis: the list is left alone.
    LotizacionRoadAxis b = axisOf("b", {{0, 0, 0}, {10, 0, 0}});
    insertPointOnAxis(b, {4, 0}, 2.0);
    EXPECT_EQ(b.points.size(), 3);
    EXPECT_TRUE(b.vertex_widths.isEmpty());
}

TEST(LotizacionRoadNetwork, AutomaticAxisConstruction)
{
    struct Row {
        double width;
        double expected;
    };
    for (const Row& r : {Row{0.3, 0.5}, Row{0.5, 0.5}, Row{8.0, 8.0}}) {
        const LotizacionRoadAxis a = makeAutoAxis("T2", "Calle 2", {0, 0, 0}, {5, 5, 0}, r.width);
        EXPECT_EQ(a.id, QString("auto_T2"));
        EXPECT_EQ(a.name, QString("Calle 2"));
        EXPECT_EQ(a.auto_key, QString("T2"));
        EXPECT_TRUE(a.active);
        EXPECT_DOUBLE_EQ(a.width, r.expected);
        EXPECT_EQ(a.points, (QList<Vec3>{{0, 0, 0}, {5, 5, 0}}));
        EXPECT_TRUE(a.vertex_widths.isEmpty());
        EXPECT_FALSE(a.fixed_start || a.fixed_end || a.smooth);
    }
}
