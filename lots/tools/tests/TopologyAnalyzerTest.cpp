#include "lots/tools/TopologyAnalyzer.h"
#include "lots/tools/TopologyGeometry.h"

#include "model/Project.h"
#include "testing/QtPrinters.h"
#include "testing/Rings.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <cmath>
#include <limits>
#include <vector>

using namespace Velmo;
using namespace Velmo::TopologyDetail;

namespace
{

// Survey coordinates of the test drawings: UTM zone 18 S near Lima.
constexpr double kE = 280000.0;
constexpr double kN = 8660000.0;

struct XY {
    double x;
    double y;
};

QList<Vertex> verticesAt(const std::vector<XY>& points)
{
    QList<Vertex> vertices;
    for (const XY& p : points)
        vertices.append(VelmoTest::vertexAt(kE + p.x, kN + p.y));
    return vertices;
}

Lot lotAt(const std::vector<XY>& points)
{
    Lot lot;
    lot.vertices = verticesAt(points);
    return lot;
}

Lot squareLot(double x0, double y0, double x1, double y1)
{
    return lotAt({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
}

CadLineData baseLine(const std::vector<XY>& points, const QString& type = "polyline")
{
    CadLineData line;
    line.vertices = verticesAt(points);
    line.geometry_type = type;
    return line;
}

// One line per issue: what the lead and the canvas read from it.
QString describe(const TopologyIssue& issue)
{
    return QStringLiteral("%1 %2:%3:%4 %5:%6:%7 [%8]")
        .arg(TopologyAnalyzer::issueTypeLabel(issue.type))
        .arg(issue.entityKind)
        .arg(issue.entityIndex)
        .arg(issue.vertexIndex)
        .arg(issue.otherEntityKind)
        .arg(issue.otherEntityIndex)
        .arg(issue.otherVertexIndex)
        .arg(issue.label);
}

QStringList describe(const TopologyReport& report)
{
    QStringList lines;
    for (const TopologyIssue& issue : report.issues)
        lines.append(describe(issue));
    return lines;
}

TopologyIssue issueOfType(int type, TopologyIssue::Severity severity)
{
    TopologyIssue issue;
    issue.type = static_cast<TopologyIssue::Type>(type);
    issue.severity = severity;
    return issue;
}

// ---- report, labels and summary

TEST(TopologyReportTest, EmptyReport)
{
    const TopologyReport report;
    EXPECT_FALSE(report.hasErrors());
    EXPECT_EQ(report.summary(), QString::fromUtf8("Topología CAD: sin errores detectados."));
}

TEST(TopologyReportTest, LabelsSeveritiesAndSummaryPhrases)
{
    const char* labels[] = {"DUP",      "APROX", "GAP",  "T-GAP",   "OPEN",
                            "POLY DUP", "AREA",  "SELF", "OVERLAP", "SEG-GAP"};
    for (int type = 0; type < 10; ++type)
        EXPECT_EQ(TopologyAnalyzer::issueTypeLabel(static_cast<TopologyIssue::Type>(type)),
                  QString::fromLatin1(labels[type]));
    EXPECT_EQ(TopologyAnalyzer::issueTypeLabel(static_cast<TopologyIssue::Type>(10)), "TOPO");
    EXPECT_EQ(TopologyAnalyzer::issueTypeLabel(static_cast<TopologyIssue::Type>(-1)), "TOPO");

    TopologyReport report;
    for (int i = 0; i < 3; ++i)
        report.add(issueOfType(TopologyIssue::DuplicateVertex, TopologyIssue::Warning));
    report.add(issueOfType(TopologyIssue::OpenEndpointGap, TopologyIssue::Error));
    EXPECT_EQ(report.summary(),
              QString::fromUtf8("Topología CAD: 4 problema(s): 3 vértices duplicados, 1 gaps"));

    // Types outside the ten are listed but counted nowhere.
    report.add(issueOfType(10, TopologyIssue::Warning));
    report.add(issueOfType(-1, TopologyIssue::Warning));
    EXPECT_EQ(report.issues.size(), 6);
    EXPECT_EQ(report.duplicateVertices, 3);
    EXPECT_EQ(report.openEndpointGaps, 1);
    EXPECT_EQ(report.summary(),
              QString::fromUtf8("Topología CAD: 6 problema(s): 3 vértices duplicados, 1 gaps"));
}

TEST(TopologyReportTest, WarningsAloneAreNoErrors)
{
    TopologyReport warnings;
    for (int type : {0, 4, 5, 8})
        warnings.add(issueOfType(type, TopologyIssue::Warning));
    EXPECT_FALSE(warnings.hasErrors());
    EXPECT_EQ(warnings.summary(),
              QString::fromUtf8("Topología CAD: 4 problema(s): 1 vértices duplicados, 1 contornos "
                                "abiertos, 1 polígonos duplicados, 1 segmentos superpuestos"));
    warnings.add(issueOfType(TopologyIssue::NodeMismatch, TopologyIssue::Error));
    EXPECT_TRUE(warnings.hasErrors());

    TopologyReport many; // plain decimals, no digit grouping
    for (int i = 0; i < 1234; ++i)
        many.add(issueOfType(TopologyIssue::SelfIntersection, TopologyIssue::Error));
    EXPECT_EQ(many.summary(),
              QString::fromUtf8("Topología CAD: 1234 problema(s): 1234 autointersecciones"));
}

TEST(TopologyReportTest, DerivedTolerances)
{
    TopologySettings settings;
    const TopologyTolerances defaults(settings);
    EXPECT_DOUBLE_EQ(defaults.vertexRadius, 0.05);
    EXPECT_DOUBLE_EQ(defaults.nodeTolerance, 0.001);
    EXPECT_DOUBLE_EQ(defaults.gapRadius, 0.1);
    EXPECT_DOUBLE_EQ(defaults.polygonDuplicateTolerance, 0.02);
    EXPECT_NEAR(defaults.parallelLimit, 0.017452, 1e-6);

    settings.vertexRadius = 0.0;
    settings.gapRadius = -1.0;
    settings.collinearityDeg = 90.0;
    const TopologyTolerances clamped(settings);
    EXPECT_DOUBLE_EQ(clamped.vertexRadius, 1e-6);
    EXPECT_DOUBLE_EQ(clamped.nodeTolerance, 1e-7);
    EXPECT_DOUBLE_EQ(clamped.gapRadius, 1e-6);
    EXPECT_NEAR(clamped.parallelLimit, std::sin(15.0 * M_PI / 180.0), 1e-15);
}

// ---- collection

TEST(TopologyCollectionTest, RecordsOfLotsBaseGeometryAndPolylines)
{
    Project project;
    project.lots.append(lotAt({{0, 0}, {10, 0}}));          // 2 vertices: no ring
    project.lots.append(lotAt({{0, 0}, {10, 0}, {0, 10}})); // triangle
    project.lines.append(baseLine({{0, 0}, {5, 0}, {5, 5}, {0, 5}}, "Polygon"));
    project.lines.append(baseLine({{0, 0}, {5, 0}}, "Polygon"));
    CadLineData filled = baseLine({{0, 0}, {5, 0}, {5, 5}}, "polyline");
    filled.has_fill = true;
    project.lines.append(filled);
    project.lines.append(baseLine({{1, 1}}, "point"));
    PolylineData polyline;
    for (const XY& p : std::vector<XY>{{0, 0}, {10, 0}, {10, 10}, {0, 0}})
        polyline.points.append(Vec3{kE + p.x, kN + p.y, 0});
    polyline.bulges = {0.5, 0.0}; // out of step with the points: straight sides
    project.polylines.append(polyline);

    QList<VertexRef> vertices, endpoints;
    QList<SegmentRef> segments;
    QList<PolygonRef> polygons;
    collectGeometry(project, TopologySettings(), vertices, endpoints, segments, polygons);

    // Lots 2 + 3, base 4 + 2 + 3 + 1, polyline 4.
    EXPECT_EQ(vertices.size(), 19);
    EXPECT_FALSE(vertices[0].closed);
    EXPECT_TRUE(vertices[2].closed);
    // Endpoints: the open two-point base line, the point, the polyline's two ends.
    ASSERT_EQ(endpoints.size(), 5);
    EXPECT_EQ(endpoints[0].kind, "base");
    EXPECT_EQ(endpoints[0].entityIndex, 1);
    EXPECT_EQ(endpoints[2].entityIndex, 3);
    EXPECT_EQ(endpoints[3].point, endpoints[4].point);
    // Polygons: the triangle lot, the "Polygon" base, the filled base.
    ASSERT_EQ(polygons.size(), 3);
    EXPECT_EQ(polygons[0].kind, "lot");
    EXPECT_DOUBLE_EQ(polygons[0].area, 50.0);
    EXPECT_EQ(polygons[1].entityIndex, 0);
    EXPECT_EQ(polygons[2].entityIndex, 2);
    // Segments: lot ring 3 (the last back to vertex 0), base ring 4, open base 1, filled
    // ring 3, polyline 3 straight.
    ASSERT_EQ(segments.size(), 14);
    EXPECT_EQ(segments[2].segmentIndex, 2);
    EXPECT_EQ(segments[2].b, QPointF(kE, kN));
    EXPECT_FALSE(segments[7].closed);
    EXPECT_EQ(segments[13].kind, "polyline");
    EXPECT_EQ(segments[13].segmentIndex, 2);
}

TEST(TopologyCollectionTest, ArcsOfPolylinesAreSampledUnderOneSegmentIndex)
{
    Project project;
    PolylineData polyline;
    polyline.points = {Vec3{kE, kN, 0}, Vec3{kE + 20, kN, 0}, Vec3{kE + 20, kN + 10, 0}};
    polyline.bulges = {1.0, 0.0, 0.0}; // a half circle, then a straight side
    project.polylines.append(polyline);
    QList<VertexRef> vertices, endpoints;
    QList<SegmentRef> segments;
    QList<PolygonRef> polygons;
    collectGeometry(project, TopologySettings(), vertices, endpoints, segments, polygons);
    ASSERT_GT(segments.size(), 3);
    EXPECT_EQ(segments.first().a, QPointF(kE, kN));
    EXPECT_EQ(segments.last().segmentIndex, 1);
    for (int i = 0; i + 1 < segments.size(); ++i) {
        EXPECT_EQ(segments[i].segmentIndex, 0);
        // A half circle of radius 10 bulges 10 m away from its chord.
        EXPECT_LE(std::fabs(segments[i].b.y() - kN), 10.0 + 1e-6);
    }
    EXPECT_NEAR(std::fabs(segments[segments.size() / 2 - 1].b.y() - kN), 10.0, 0.1);
    EXPECT_TRUE(polygons.isEmpty());
}

TEST(TopologyCollectionTest, VisibilityLayerAndSourceFilters)
{
    struct Case {
        const char* name;
        bool lotVisible;
        bool layerVisible;
        bool layerLocked;
        QString layer;
        bool includeHidden;
        bool includeLocked;
        bool analyzeLots;
        bool collected;
    };
    const Case cases[] = {
        {"plain", true, true, false, "LOTES", false, false, true, true},
        {"hidden_layer", true, false, false, "LOTES", false, false, true, false},
        {"hidden_layer_included", true, false, false, "LOTES", true, false, true, true},
        {"invisible_lot", false, true, false, "LOTES", false, false, true, false},
        {"invisible_lot_included", false, true, false, "LOTES", true, false, true, true},
        {"locked_layer", true, true, true, "LOTES", false, false, true, false},
        {"locked_layer_included", true, true, true, "LOTES", false, true, true, true},
        {"no_layer_name", true, false, true, "  ", false, false, true, true},
        {"unknown_layer", true, false, true, "OTRA", false, false, true, true},
        {"lots_off", true, true, false, "LOTES", false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Project project;
        LayerDef* layer = project.addLayer("LOTES");
        layer->visible = c.layerVisible;
        layer->locked = c.layerLocked;
        Lot lot = squareLot(0, 0, 10, 10);
        lot.layer = c.layer;
        lot.is_visible = c.lotVisible;
        project.lots.append(lot);
        TopologySettings settings;
        settings.includeHidden = c.includeHidden;
        settings.includeLocked = c.includeLocked;
        settings.analyzeLots = c.analyzeLots;
        QList<VertexRef> vertices, endpoints;
        QList<SegmentRef> segments;
        QList<PolygonRef> polygons;
        collectGeometry(project, settings, vertices, endpoints, segments, polygons);
        EXPECT_EQ(vertices.size(), c.collected ? 4 : 0);
        EXPECT_EQ(polygons.size(), c.collected ? 1 : 0);
    }
}

TEST(TopologyCollectionTest, RingFunctions)
{
    EXPECT_EQ(boundsOf({}), QRectF());
    EXPECT_EQ(centroidOf({}), QPointF(0, 0));
    const QList<QPointF> square = {{0, 0}, {4, 0}, {4, 2}, {0, 2}};
    EXPECT_DOUBLE_EQ(signedArea(square), 8.0);
    QList<QPointF> clockwise(square.rbegin(), square.rend());
    EXPECT_DOUBLE_EQ(signedArea(clockwise), -8.0);
    EXPECT_EQ(centroidOf(square), QPointF(2, 1));
    EXPECT_EQ(boundsOf(square), QRectF(0, 0, 4, 2));
    // An L shape: the area centroid, not the vertex mean.
    const QList<QPointF> ell = {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};
    const QPointF c = centroidOf(ell);
    EXPECT_NEAR(c.x(), 5.0 / 6.0, 1e-12);
    EXPECT_NEAR(c.y(), 5.0 / 6.0, 1e-12);
    // Collinear points: the mean of the points.
    EXPECT_EQ(centroidOf({{0, 0}, {1, 0}, {5, 0}}), QPointF(2, 0));
}

// ---- grid, union-find and cell keys

QList<SegmentRef> segmentsOf(const std::vector<std::pair<XY, XY>>& ends)
{
    QList<SegmentRef> segments;
    int k = 0;
    for (const auto& [a, b] : ends)
        segments.append(SegmentRef{"base", k, k++, QPointF(a.x, a.y), QPointF(b.x, b.y), false});
    return segments;
}

TEST(TopologyGridTest, EmptyGridAndCellSize)
{
    SegmentGrid empty({}, 0.1);
    EXPECT_DOUBLE_EQ(empty.cellSize(), 0.4);
    SegmentGrid zero({}, 0.0);
    EXPECT_DOUBLE_EQ(zero.cellSize(), 1e-6);
    QList<int> out = {7};
    empty.candidates(0, 0, 10, 10, 1, 0, &out);
    EXPECT_TRUE(out.isEmpty());
    // The average extent wins over four times the tolerance.
    SegmentGrid grid(segmentsOf({{{0, 0}, {10, 0}}, {{0, 0}, {0, 2}}}), 0.1);
    EXPECT_DOUBLE_EQ(grid.cellSize(), 6.0);
}

TEST(TopologyGridTest, CandidatesAreFilteredAscendingAndStartBounded)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QList<SegmentRef> segments = segmentsOf({
        {{0, 0}, {1, 0}},           // 0
        {{1, 0}, {1, 1}},           // 1: touches a query edge at x = 1
        {{5, 5}, {5, 5}},           // 2: zero length
        {{nan, 0}, {1, 1}},         // 3: not finite
        {{0, 0}, {0.2, 0.2}},       // 4
        {{-500, -500}, {500, 500}}, // 5: a long diagonal
    });
    for (int i = 0; i < 300; ++i) // many short segments make the cells small
        segments.append(
            SegmentRef{"base", 6 + i, 0, QPointF(100 + i, 100), QPointF(100 + i, 100.1), false});
    SegmentGrid grid(segments, 0.1);
    EXPECT_TRUE(grid.overflow().contains(3));
    EXPECT_TRUE(grid.overflow().contains(5));

    QList<int> out;
    grid.candidates(-1, -1, 1, 0.5, 0, 0, &out);
    EXPECT_EQ(out, QList<int>({0, 1, 3, 4, 5}));
    grid.candidates(-1, -1, 1, 0.5, 0, 3, &out);
    EXPECT_EQ(out, QList<int>({3, 4, 5}));
    grid.candidates(5, 5, 5, 5, 0, 0, &out);
    EXPECT_EQ(out, QList<int>({2, 3, 5}));
    // The diagonal's box covers this corner although the diagonal does not: the grid
    // only filters by boxes.
    grid.candidates(300, -300, 400, -200, 0, 0, &out);
    EXPECT_EQ(out, QList<int>({3, 5}));
    grid.candidates(600, 600, 700, 700, 0, 0, &out);
    EXPECT_EQ(out, QList<int>({3}));
    // A non-finite query takes every index from start.
    grid.candidates(nan, 0, 1, 1, 0, 300, &out);
    EXPECT_EQ(out.size(), 6);
    EXPECT_EQ(out.first(), 300);
    // A huge query scans linearly with the same answer as the cells would give.
    grid.candidates(-1e7, -1e7, 1e7, 1e7, 0, 0, &out);
    EXPECT_EQ(out.size(), segments.size());
}

TEST(TopologyGridTest, UnionFindAndCellKeys)
{
    Dsu dsu(8);
    dsu.unite(2, 5);
    EXPECT_EQ(dsu.find(5), 2);
    dsu.unite(7, 5);
    EXPECT_EQ(dsu.find(7), 2);
    EXPECT_EQ(dsu.find(3), 3);
    EXPECT_EQ(cellKey(QPointF(12.5, -0.2), 5), "2:-1");
    EXPECT_EQ(cellKey(QPointF(-0.5, 3.0), 1), "-1:3");
    EXPECT_EQ(cellKey(QPointF(-1.0, 3.0), 1), "-1:3");
    EXPECT_EQ(cellKey(QPointF(kE, kN), 0.05), "5600000:173200000");
}

// ---- vertex checks

// A thin triangle lot whose first corner lies `offset` metres from the origin in the
// direction 300 degrees and whose two sides leave it 10 degrees either side of
// `wedgeDeg`. Wedges at 180 and 60 degrees and a stray corner towards 300 degrees
// keep every corner clear of the other lots' sides, so only the node is at stake.
Lot wedgeLot(double offset, double wedgeDeg)
{
    const double rad = M_PI / 180.0;
    const XY c{offset * std::cos(300 * rad), offset * std::sin(300 * rad)};
    const double a = (wedgeDeg - 10) * rad;
    const double b = (wedgeDeg + 10) * rad;
    return lotAt({c,
                  {c.x + 10 * std::cos(a), c.y + 10 * std::sin(a)},
                  {c.x + 10 * std::cos(b), c.y + 10 * std::sin(b)}});
}

TEST(TopologyVertexChecksTest, NodeCases)
{
    struct Case {
        const char* name;
        std::vector<XY> wedges; // (offset of the first corner, wedge direction)
        QStringList expected;
    };
    const Case cases[] = {
        {"shared_corner", {{0, 180}, {0, 60}}, {"DUP lot:0:0 lot:1:0 [DUP 0.000 m]"}},
        {"two_apart", {{0, 180}, {0.02, 300}}, {"APROX lot:0:0 lot:1:0 [APROX 0.020 m]"}},
        {"tiny_gap", {{0, 180}, {0.0004, 300}}, {"DUP lot:0:0 lot:1:0 [DUP 0.000 m]"}},
        {"beyond_radius", {{0, 180}, {0.06, 300}}, {}},
        {"node_with_stray",
         {{0, 180}, {0, 60}, {0.02, 300}},
         {"DUP lot:0:0 lot:1:0 [DUP 0.000 m]", "APROX lot:2:0 :-1:-1 [APROX 0.020 m]"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Project project;
        for (const XY& w : c.wedges)
            project.lots.append(wedgeLot(w.x, w.y));
        EXPECT_EQ(describe(TopologyAnalyzer::analyze(project, TopologySettings())), c.expected);
    }
}

TEST(TopologyVertexChecksTest, NodeIssueIsMeasuredToTheMeanOfTheCoincidentVertices)
{
    Project project;
    project.lots.append(wedgeLot(0, 180));
    project.lots.append(wedgeLot(0, 60));
    project.lots.append(wedgeLot(0.02, 300));
    const TopologyReport report = TopologyAnalyzer::analyze(project, TopologySettings());
    ASSERT_EQ(report.issues.size(), 2);
    const TopologyIssue& node = report.issues[1];
    EXPECT_EQ(node.type, TopologyIssue::NodeMismatch);
    EXPECT_EQ(node.severity, TopologyIssue::Error);
    EXPECT_EQ(node.otherPosition, QPointF(kE, kN));
    EXPECT_NEAR(node.value, 0.02, 1e-9);
    EXPECT_EQ(node.detail,
              QString::fromUtf8("Hay un nodo con varios vértices coincidentes y este "
                                "vértice quedó aproximado, pero no toca exactamente."));
}

TEST(TopologyVertexChecksTest, OpenEndsGapsAndTJunctions)
{
    struct Case {
        const char* name;
        std::vector<std::vector<XY>> lines;
        QStringList expected;
    };
    const Case cases[] = {
        {"gap",
         {{{0, 0}, {10, 0}}, {{10.07, 0}, {20, 5}}},
         {"GAP base:0:1 base:1:0 [GAP 0.070 m]"}},
        {"gap_too_wide", {{{0, 0}, {10, 0}}, {{10.15, 0}, {20, 5}}}, {}},
        {"almost_closed",
         {{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0.08}}},
         {"GAP base:0:0 base:0:4 [GAP 0.080 m]", "OPEN base:0:0 :-1:4 [OPEN 0.080 m]"}},
        // An outline closed by repeating its first point: its ends coincide.
        {"closed_exactly",
         {{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}},
         {"DUP base:0:0 base:0:4 [DUP 0.000 m]"}},
        {"t_junction",
         {{{0, 0}, {10, 0}}, {{5, -10}, {5, -0.03}}},
         {"T-GAP base:1:1 base:0:0 [T-GAP 0.030 m]"}},
        {"on_segment",
         {{{0, 0}, {10, 0}}, {{5, -10}, {5, 0}}},
         {"T-GAP base:1:1 base:0:0 [T-GAP 0.000 m]"}},
        {"near_segment_end",
         {{{0, 0}, {10, 0}}, {{10.0005, -10}, {10.0005, -0.03}}},
         {"APROX base:0:1 base:1:1 [APROX 0.030 m]", "GAP base:0:1 base:1:1 [GAP 0.030 m]"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Project project;
        for (const auto& points : c.lines)
            project.lines.append(baseLine(points));
        EXPECT_EQ(describe(TopologyAnalyzer::analyze(project, TopologySettings())), c.expected);
    }
}

// ---- polygon and segment checks

TEST(TopologySegmentChecksTest, PolygonAndSegmentCases)
{
    struct Case {
        const char* name;
        std::vector<std::vector<XY>> lots;
        QStringList expected;
    };
    const Case cases[] = {
        {"sliver", {{{0, 0}, {1, 0}, {0.5, 0.01}}}, {"AREA lot:0:-1 :-1:-1 [AREA 0.0050 m²]"}},
        {"above_minimum", {{{0, 0}, {1, 0}, {0.5, 0.0201}}}, {}},
        {"bow_tie", {{{0, 0}, {10, 10}, {10, 0}, {0, 4}}}, {"SELF lot:0:0 :-1:2 [SELF]"}},
        {"crosses_twice",
         {{{0, 0}, {10, 10}, {10, 0}, {0, 10}, {5, 20}, {-2, 15}}},
         {"SELF lot:0:0 :-1:2 [SELF]"}},
        {"mirrored_twins",
         {{{7, 0}, {10, 3}, {3, 10}, {0, 7}}, {{3, 0}, {10, 7}, {7, 10}, {0, 3}}},
         {"POLY DUP lot:0:-1 lot:1:-1 [POLY DUP]"}},
        {"shifted_copy",
         {{{7, 0}, {10, 3}, {3, 10}, {0, 7}}, {{3.03, 0}, {10.03, 7}, {7.03, 10}, {0.03, 3}}},
         {}},
        {"parallel_gap",
         {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{10.07, 0}, {20, 0}, {20, 10}, {10.07, 10}}},
         {"SEG-GAP lot:0:1 lot:1:3 [SEG-GAP 0.070 m]"}},
        {"parallel_too_far",
         {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{10.15, 0}, {20, 0}, {20, 10}, {10.15, 10}}},
         {}},
        {"v_opening",
         {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{10.06, 0}, {20, 0}, {20, 10}, {10, 10}}},
         {"DUP lot:0:2 lot:1:3 [DUP 0.000 m]", "SEG-GAP lot:0:1 lot:1:3 [SEG-GAP 0.030 m]"}},
        {"shared_edge",
         {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{10, 0}, {20, 0}, {20, 10}, {10, 10}}},
         {"DUP lot:0:1 lot:1:0 [DUP 0.000 m]", "DUP lot:0:2 lot:1:3 [DUP 0.000 m]",
          "OVERLAP lot:0:1 lot:1:3 [OVERLAP]"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Project project;
        for (const auto& points : c.lots)
            project.lots.append(lotAt(points));
        EXPECT_EQ(describe(TopologyAnalyzer::analyze(project, TopologySettings())), c.expected);
    }
}

TEST(TopologySegmentChecksTest, AnAreaEqualToTheMinimumPasses)
{
    // Sides of 1/8 m keep the survey coordinates and the area exact.
    Project project;
    project.lots.append(lotAt({{0, 0}, {0.125, 0}, {0, 0.125}}));
    TopologySettings settings;
    settings.minValidArea = 0.0078125;
    EXPECT_TRUE(TopologyAnalyzer::analyze(project, settings).issues.isEmpty());
    settings.minValidArea = 0.0078126;
    EXPECT_EQ(describe(TopologyAnalyzer::analyze(project, settings)),
              QStringList({"AREA lot:0:-1 :-1:-1 [AREA 0.0078 m²]"}));
}

TEST(TopologySegmentChecksTest, SwitchesTurnChecksOff)
{
    Project project;
    project.lots.append(lotAt({{0, 0}, {1, 0}, {0.5, 0.01}}));
    project.lots.append(lotAt({{100, 0}, {110, 10}, {110, 0}, {100, 4}}));
    TopologySettings settings;
    EXPECT_EQ(TopologyAnalyzer::analyze(project, settings).issues.size(), 2);
    settings.checkDegeneratePolygons = false;
    EXPECT_EQ(describe(TopologyAnalyzer::analyze(project, settings)),
              QStringList({"SELF lot:1:0 :-1:2 [SELF]"}));
    settings.checkSelfIntersections = false;
    EXPECT_TRUE(TopologyAnalyzer::analyze(project, settings).issues.isEmpty());
}

// ---- the whole drawing

// One fault of each kind, each 100 m from the next, in survey coordinates. The almost
// closed outline also leaves its two ends within the gap radius, which the gap check
// reports with it.
Project drawingWithOneFaultOfEachKind()
{
    Project project;
    project.lots.append(squareLot(0, 0, 10, 10));        // 0: corner shared with 1
    project.lots.append(squareLot(10, 10, 20, 20));      // 1
    project.lots.append(squareLot(100, 0, 110, 10));     // 2: corner 0.02 m from 3
    project.lots.append(squareLot(110.02, 10, 120, 20)); // 3
    project.lots.append(squareLot(295, 10, 305, 20));    // 4: a line ends short of it
    project.lots.append(lotAt({{607, 0}, {610, 3}, {603, 10}, {600, 7}})); // 5: twin of 6
    project.lots.append(lotAt({{603, 0}, {610, 7}, {607, 10}, {600, 3}})); // 6
    project.lots.append(lotAt({{700, 0}, {701, 0}, {700.5, 0.01}}));       // 7: sliver
    project.lots.append(lotAt({{800, 0}, {810, 10}, {810, 0}, {800, 4}})); // 8: bow tie
    project.lots.append(squareLot(1000, 0, 1010, 10));                     // 9: 0.07 m beside 10
    project.lots.append(squareLot(1010.07, 0, 1020, 10));                  // 10
    project.lines.append(baseLine({{200, 0}, {210, 0}}));                  // 0: 0.07 m short of 1
    project.lines.append(baseLine({{210.07, 0}, {220, 0}}));
    project.lines.append(baseLine({{300, 0}, {300, 9.97}})); // 2: ends near lot 4
    project.lines.append(baseLine({{400, 0}, {410, 0}, {410, 10}, {400, 10}, {400, 0.08}}));
    // 4: drawn back over its own first side
    project.lines.append(
        baseLine({{900, 0}, {910, 0}, {910, 3}, {908, 3}, {908, 0}, {902, 0}, {902, -3}}));
    return project;
}

TEST(TopologyAnalyzerTest, ReportsExactlyThePlantedFaultsTwice)
{
    const Project project = drawingWithOneFaultOfEachKind();
    const TopologyReport report = TopologyAnalyzer::analyze(project, TopologySettings());
    const QStringList expected = {
        "DUP lot:0:2 lot:1:0 [DUP 0.000 m]",      "APROX lot:2:2 lot:3:0 [APROX 0.020 m]",
        "GAP base:0:1 base:1:0 [GAP 0.070 m]",    "GAP base:3:0 base:3:4 [GAP 0.080 m]",
        "T-GAP base:2:1 lot:4:0 [T-GAP 0.030 m]", "OPEN base:3:0 :-1:4 [OPEN 0.080 m]",
        "AREA lot:7:-1 :-1:-1 [AREA 0.0050 m²]",  "SELF lot:8:0 :-1:2 [SELF]",
        "POLY DUP lot:5:-1 lot:6:-1 [POLY DUP]",  "SEG-GAP lot:9:1 lot:10:3 [SEG-GAP 0.070 m]",
        "OVERLAP base:4:0 base:4:4 [OVERLAP]",
    };
    EXPECT_EQ(describe(report), expected);
    EXPECT_TRUE(report.hasErrors());
    EXPECT_EQ(report.summary(),
              QString::fromUtf8("Topología CAD: 11 problema(s): 1 vértices duplicados, 1 vértices "
                                "aprox. sin tocar, 2 gaps, 1 extremos cerca de segmento, 1 "
                                "contornos abiertos, 1 polígonos duplicados, 1 áreas inválidas, "
                                "1 autointersecciones, 1 segmentos superpuestos, 1 segmentos "
                                "próximos sin coincidir"));

    // Positions, partner points and values of a few findings.
    const TopologyIssue& tgap = report.issues[4];
    EXPECT_EQ(tgap.severity, TopologyIssue::Error);
    EXPECT_EQ(tgap.position, QPointF(kE + 300, kN + 9.97));
    EXPECT_NEAR(tgap.otherPosition.x() - kE, 300, 1e-6);
    EXPECT_NEAR(tgap.otherPosition.y() - kN, 10, 1e-6);
    EXPECT_NEAR(tgap.value, 0.03, 1e-6);
    EXPECT_EQ(tgap.detail, QString::fromUtf8("Vértice cercano a un segmento sin tocarlo "
                                             "exactamente; requiere partir el segmento."));
    const TopologyIssue& self = report.issues[7];
    EXPECT_NEAR(self.position.x() - kE, 800 + 20.0 / 7.0, 1e-6);
    EXPECT_NEAR(self.position.y() - kN, 20.0 / 7.0, 1e-6);
    EXPECT_EQ(self.outline.size(), 4);
    const TopologyIssue& dup = report.issues[8];
    EXPECT_EQ(dup.severity, TopologyIssue::Warning);
    EXPECT_NEAR(dup.position.x() - kE, 605, 1e-6);
    EXPECT_NEAR(dup.position.y() - kN, 5, 1e-6);
    EXPECT_DOUBLE_EQ(dup.value, 42.0);
    const TopologyIssue& segGap = report.issues[9];
    EXPECT_EQ(segGap.outline.size(), 4);
    EXPECT_NEAR(segGap.position.y() - kN, 5, 1e-6);
    EXPECT_NEAR(segGap.otherPosition.x() - kE, 1010.07, 1e-6);
    const TopologyIssue& overlap = report.issues[10];
    EXPECT_EQ(overlap.position, overlap.otherPosition);
    EXPECT_NEAR(overlap.position.x() - kE, 905, 1e-6);

    const TopologyReport again = TopologyAnalyzer::analyze(project, TopologySettings());
    EXPECT_EQ(describe(again), expected);
    for (int i = 0; i < report.issues.size(); ++i) {
        EXPECT_EQ(again.issues[i].position, report.issues[i].position);
        EXPECT_EQ(again.issues[i].otherPosition, report.issues[i].otherPosition);
        EXPECT_EQ(again.issues[i].value, report.issues[i].value);
    }
}

TEST(TopologyAnalyzerTest, NothingCollectedGivesAnEmptyReport)
{
    const Project project = drawingWithOneFaultOfEachKind();
    TopologySettings settings;
    settings.analyzeLots = false;
    settings.analyzeBaseGeometry = false;
    settings.analyzePolylines = false;
    const TopologyReport report = TopologyAnalyzer::analyze(project, settings);
    EXPECT_TRUE(report.issues.isEmpty());
    EXPECT_EQ(report.summary(), QString::fromUtf8("Topología CAD: sin errores detectados."));
}

} // namespace
