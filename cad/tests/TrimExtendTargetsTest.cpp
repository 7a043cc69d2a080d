#include "cad/TrimExtendEngine.h"

#include <gtest/gtest.h>

#include <cmath>

using Velmo::PolylineData;
using Velmo::Project;
using Velmo::TrimExtendEngine;
using Velmo::Vec3;
using Velmo::Vertex;
using CutEdge = Velmo::TrimExtendEngine::CutEdge;

namespace
{

Project::LineData cadLine(const QList<Vec3>& points, const QString& geometry = "polyline",
                          const QString& entity = "LWPOLYLINE")
{
    Project::LineData line;
    line.geometry_type = geometry;
    line.entity_type = entity;
    for (const Vec3& p : points) {
        Vertex v;
        v.pos = p;
        line.vertices.append(v);
    }
    return line;
}

Project::LineData centred(const QString& entity, const QString& geometry, double radius)
{
    Project::LineData line = cadLine({{1, 2, 0}}, geometry, entity);
    line.radius = radius;
    return line;
}

} // namespace

TEST(TrimExtendTargets, EligibleCadEntities)
{
    const QList<Vec3> segment{{0, 0, 0}, {10, 0, 0}};
    Project::LineData invisible = cadLine(segment);
    invisible.is_visible = false;
    Project::LineData bulged = cadLine({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
    bulged.vertices[1].bulge = 0.5;
    Project::LineData lastBulgeOnly = cadLine({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
    lastBulgeOnly.vertices[2].bulge = 0.5;
    Project::LineData polygonClosingArc =
        cadLine({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}, "polygon", "LWPOLYLINE");
    polygonClosingArc.vertices[2].bulge = 0.5;
    struct Row {
        const char* name;
        Project::LineData line;
        bool eligible;
    };
    const Row rows[] = {
        {"line", cadLine(segment, "polyline", "LINE"), true},
        {"polygon", cadLine({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, "polygon", "LWPOLYLINE"), true},
        {"invisible", invisible, false},
        {"one_vertex", cadLine({{0, 0, 0}}), false},
        {"point_geometry", cadLine(segment, "point", "LWPOLYLINE"), false},
        {"circle_by_geometry", cadLine(segment, " Circle ", "LWPOLYLINE"), false},
        {"circle_lower_case", cadLine(segment, "polyline", "circle"), false},
        {"arc", cadLine(segment, "polyline", " arc "), false},
        {"ellipse", cadLine(segment, "polyline", "Ellipse"), false},
        {"spline", cadLine(segment, "polyline", "spline"), false},
        {"point_entity", cadLine(segment, "polyline", "POINT"), false},
        {"hatch", cadLine(segment, "polyline", "hatch"), false},
        {"bulged_segment", bulged, false},
        // The last vertex's bulge belongs to no segment of an open polyline...
        {"last_bulge_of_open_chain", lastBulgeOnly, true},
        // ...but to the closing segment of a polygon.
        {"polygon_closing_arc", polygonClosingArc, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(TrimExtendEngine::isTrimExtendableLineData(row.line), row.eligible);
    }
}

TEST(TrimExtendTargets, CadTargetChains)
{
    struct Row {
        const char* name;
        Project::LineData line;
        int points;
        bool closed;
    };
    const Row rows[] = {
        {"closed_polyline_drops_repeat", cadLine({{0, 0, 1}, {10, 0, 1}, {10, 10, 1}, {0, 0, 1}}),
         3, true},
        // The closed test needs at least 4 vertices.
        {"three_vertices_equal_ends", cadLine({{0, 0, 0}, {10, 0, 0}, {0, 0, 0}}), 3, false},
        {"polygon_is_closed", cadLine({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}, "polygon"), 3, true},
        {"two_vertex_polygon_is_open", cadLine({{0, 0, 0}, {10, 0, 0}}, "polygon"), 2, false},
        // Ends apart by more than 1e-6 (squared 3D distance above 1e-12): open.
        {"ends_apart_in_z", cadLine({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 0, 2e-6}}), 4, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        bool closed = !row.closed;
        const QList<Vec3> chain = TrimExtendEngine::lineDataTargetChain(row.line, &closed);
        EXPECT_EQ(chain.size(), row.points);
        EXPECT_EQ(closed, row.closed);
        EXPECT_EQ(chain.first(), row.line.vertices.first().pos);
        // The repeated point is removed even without a flag to report it.
        EXPECT_EQ(TrimExtendEngine::lineDataTargetChain(row.line, nullptr), chain);
    }
}

TEST(TrimExtendTargets, PolylineTargetChains)
{
    PolylineData arc;
    arc.points = {{0, 0, 0}, {2, 0, 0}, {2, 3, 0}};
    arc.bulges = {1.0, 0.0, 0.0};
    EXPECT_TRUE(TrimExtendEngine::isTrimExtendablePolylineData(arc));
    bool closed = true;
    const QList<Vec3> chain = TrimExtendEngine::polylineTargetChain(arc, &closed);
    // The half circle of radius 1 in 12 steps, then the straight side.
    EXPECT_EQ(chain.size(), 1 + 12 + 1);
    EXPECT_FALSE(closed);
    EXPECT_NEAR(chain.at(6).y, -1.0, 1e-12);

    PolylineData ring;
    ring.points = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 0, 0}};
    ring.bulges = {0.5, 0.0, 0.0, 0.0};
    EXPECT_TRUE(TrimExtendEngine::isClosedPolylineData(ring));
    const QList<Vec3> ringChain = TrimExtendEngine::polylineTargetChain(ring, &closed);
    EXPECT_TRUE(closed);
    EXPECT_NE(ringChain.last(), ringChain.first());

    PolylineData single;
    single.points = {{0, 0, 0}};
    EXPECT_FALSE(TrimExtendEngine::isTrimExtendablePolylineData(single));
    PolylineData hidden = arc;
    hidden.is_visible = false;
    EXPECT_FALSE(TrimExtendEngine::isTrimExtendablePolylineData(hidden));

    EXPECT_TRUE(TrimExtendEngine::hasCurvedSegments(ring.vertexChain(), false));
    EXPECT_FALSE(TrimExtendEngine::hasCurvedSegments(arc.vertexChain().mid(1), false));
    EXPECT_FALSE(TrimExtendEngine::hasCurvedSegments({}, true));
}

TEST(TrimExtendTargets, BoundaryPointsOfCurves)
{
    bool closed = false;
    const QList<QPointF> circle =
        TrimExtendEngine::lineDataBoundaryPoints(centred("CIRCLE", "circle", 2.0), &closed);
    ASSERT_EQ(circle.size(), 96);
    EXPECT_TRUE(closed);
    EXPECT_EQ(circle.first(), QPointF(3, 2));
    // Quarter of the way round, counter-clockwise: straight above the centre.
    EXPECT_NEAR(circle.at(24).x(), 1.0, 1e-12);
    EXPECT_NEAR(circle.at(24).y(), 4.0, 1e-12);

    // Radius 0: the vertex chain instead.
    EXPECT_EQ(TrimExtendEngine::lineDataBoundaryPoints(centred("CIRCLE", "circle", 0.0), &closed),
              (QList<QPointF>{QPointF(1, 2)}));

    struct ArcRow {
        const char* name;
        double start, end;
        int points;
        double firstDegrees, lastDegrees;
    };
    const ArcRow arcs[] = {
        {"equal_angles", 30, 30, 13, 30, 30},
        {"through_zero", 350, 10, 13, 350, 370},
        // 90° at 3.75° a step: 24 steps.
        {"quarter", 0, 90, 25, 0, 90},
        {"three_quarters", 90, 360, 73, 90, 360},
    };
    for (const ArcRow& row : arcs) {
        SCOPED_TRACE(row.name);
        Project::LineData arc = centred("ARC", "polyline", 1.0);
        arc.start_angle = row.start;
        arc.end_angle = row.end;
        const QList<QPointF> points = TrimExtendEngine::lineDataBoundaryPoints(arc, &closed);
        ASSERT_EQ(points.size(), row.points);
        EXPECT_FALSE(closed);
        const double a0 = row.firstDegrees * M_PI / 180.0;
        const double a1 = row.lastDegrees * M_PI / 180.0;
        EXPECT_NEAR(points.first().x(), 1.0 + std::cos(a0), 1e-12);
        EXPECT_NEAR(points.first().y(), 2.0 + std::sin(a0), 1e-12);
        EXPECT_NEAR(points.last().x(), 1.0 + std::cos(a1), 1e-12);
        EXPECT_NEAR(points.last().y(), 2.0 + std::sin(a1), 1e-12);
    }

    Project::LineData ellipse = centred("ELLIPSE", "polyline", 0.0);
    ellipse.major_axis_x = 2.0;
    ellipse.minor_ratio = 0.5;
    const QList<QPointF> ellipsePoints = TrimExtendEngine::lineDataBoundaryPoints(ellipse, &closed);
    ASSERT_EQ(ellipsePoints.size(), 128);
    EXPECT_TRUE(closed);
    EXPECT_EQ(ellipsePoints.first(), QPointF(3, 2));
    // The minor axis is the major one turned by +90°, of length 2 × 0.5.
    EXPECT_NEAR(ellipsePoints.at(32).x(), 1.0, 1e-12);
    EXPECT_NEAR(ellipsePoints.at(32).y(), 3.0, 1e-12);
    // A degenerate major axis: the vertex chain.
    ellipse.major_axis_x = 1e-10;
    EXPECT_EQ(TrimExtendEngine::lineDataBoundaryPoints(ellipse, &closed).size(), 1);

    EXPECT_TRUE(TrimExtendEngine::lineDataBoundaryPoints(Project::LineData(), &closed).isEmpty());
}

TEST(TrimExtendTargets, BoundaryPointsOfChainsAndEdges)
{
    bool closed = false;
    // A closed polyline-type entity keeps its repeated vertex; the sampler drops only
    // the closing side's final duplicate, and the zero-length side gives no edge.
    const Project::LineData ring = cadLine({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}});
    const QList<QPointF> ringPoints = TrimExtendEngine::lineDataBoundaryPoints(ring, &closed);
    EXPECT_TRUE(closed);
    EXPECT_EQ(ringPoints,
              (QList<QPointF>{QPointF(0, 0), QPointF(1, 0), QPointF(1, 1), QPointF(0, 0)}));
    QList<CutEdge> edges;
    TrimExtendEngine::appendChainEdges(&edges, ringPoints, closed);
    EXPECT_EQ(edges.size(), 3);

    // Arcs of a boundary chain are sampled.
    Project::LineData bulged = cadLine({{0, 0, 0}, {2, 0, 0}});
    bulged.vertices[0].bulge = 1.0;
    EXPECT_EQ(TrimExtendEngine::lineDataBoundaryPoints(bulged, &closed).size(), 13);
    EXPECT_FALSE(closed);

    const QList<QPointF> triangle{QPointF(0, 0), QPointF(4, 0), QPointF(0, 3)};
    QList<CutEdge> list{CutEdge{QPointF(9, 9), QPointF(8, 8)}};
    TrimExtendEngine::appendChainEdges(&list, triangle, true);
    EXPECT_EQ(list, (QList<CutEdge>{CutEdge{QPointF(9, 9), QPointF(8, 8)},
                                    CutEdge{QPointF(0, 0), QPointF(4, 0)},
                                    CutEdge{QPointF(4, 0), QPointF(0, 3)},
                                    CutEdge{QPointF(0, 3), QPointF(0, 0)}}));
    list.clear();
    TrimExtendEngine::appendChainEdges(&list, triangle, false);
    EXPECT_EQ(list.size(), 2);
    list.clear();
    TrimExtendEngine::appendChainEdges(
        &list, {QPointF(0, 0), QPointF(0, 0), QPointF(1, 0), QPointF(1, 0)}, false);
    EXPECT_EQ(list, (QList<CutEdge>{CutEdge{QPointF(0, 0), QPointF(1, 0)}}));
    list.clear();
    TrimExtendEngine::appendChainEdges(&list, {QPointF(0, 0)}, true);
    EXPECT_TRUE(list.isEmpty());
    TrimExtendEngine::appendChainEdges(nullptr, triangle, true);
}
