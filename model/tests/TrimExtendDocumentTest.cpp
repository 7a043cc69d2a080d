// A trim and an extend applied to a project's lines and polylines survive a save and a
// reload of the project document.

#include "cad/TrimExtendEngine.h"
#include "model/Project.h"

#include "testing/Rings.h"
#include "testing/model/RecordPrinters.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace Velmo;

namespace
{

Project::LineData cadLine(const QString& id, const QList<Vec3>& points)
{
    Project::LineData line;
    line.id = id;
    line.display_name = QStringLiteral("Lindero norte");
    line.layer = QStringLiteral("Linderos");
    line.geometry_type = QStringLiteral("polyline");
    line.entity_type = QStringLiteral("LINE");
    for (const Vec3& p : points) {
        Vertex v;
        v.pos = p;
        line.vertices.append(v);
    }
    return line;
}

// The document does not store the vertices' QA identities of CAD entities.
QList<Project::LineData> stored(QList<Project::LineData> lines)
{
    for (Project::LineData& line : lines)
        line.vertices = VelmoTest::withoutQaIds(line.vertices);
    return lines;
}

void expectNear(const Vec3& actual, const Vec3& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-6);
    EXPECT_NEAR(actual.y, expected.y, 1e-6);
    EXPECT_NEAR(actual.z, expected.z, 1e-9);
}

TrimExtendEngine::CutEdge edgeOf(const Project::LineData& line)
{
    const Vec3& a = line.vertices.first().pos;
    const Vec3& b = line.vertices.last().pos;
    return TrimExtendEngine::CutEdge{QPointF(a.x, a.y), QPointF(b.x, b.y)};
}

} // namespace

TEST(TrimExtendDocument, EditedLinesSurviveSaveAndReload)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("recorte.vrk"));

    Project p;
    // A boundary line from (500000, 8650000) to (500100, 8650000) and two cross lines at
    // x + 30 and x + 70 that cut it; a fourth line stops 5 short of the first cross line.
    const double x0 = 500000.0;
    const double y0 = 8650000.0;
    p.lines = {
        cadLine(QStringLiteral("BG_MANUAL_1"), {{x0, y0, 100}, {x0 + 100, y0, 110}}),
        cadLine(QStringLiteral("BG_MANUAL_2"), {{x0 + 30, y0 - 10, 0}, {x0 + 30, y0 + 10, 0}}),
        cadLine(QStringLiteral("BG_MANUAL_3"), {{x0 + 70, y0 - 10, 0}, {x0 + 70, y0 + 10, 0}}),
        cadLine(QStringLiteral("BG_MANUAL_4"), {{x0, y0 + 5, 0}, {x0 + 25, y0 + 5, 2.5}})};
    PolylineData road;
    road.id = QStringLiteral("PL_1");
    road.type = QStringLiteral("polyline");
    road.layer = QStringLiteral("Vias");
    road.points = {{x0 + 20, y0 + 20, 0}, {x0 + 20, y0 + 2, 0}};
    p.polylines = {road};

    // Trim the middle of the boundary between the two cross lines.
    bool closed = false;
    const QList<Vec3> chain = TrimExtendEngine::lineDataTargetChain(p.lines.at(0), &closed);
    const QList<TrimExtendEngine::CutEdge> crossEdges{edgeOf(p.lines.at(1)), edgeOf(p.lines.at(2))};
    const auto pick = TrimExtendEngine::pickOnChain(QPointF(x0 + 50, y0 + 0.1), chain, closed, 1.0);
    ASSERT_EQ(pick.segment, 0);
    const TrimExtendPlan trim = TrimExtendEngine::trimPlan(
        TrimExtendEngine::trimChainAt(chain, closed, pick.segment, pick.t, crossEdges, false), 0, 0,
        closed);
    EXPECT_EQ(TrimExtendEngine::applyPlanToProjectGeometry(p.lines, p.polylines, trim, &p.lots),
              (TrimExtendEngine::ApplyResult{true, true}));

    // Extend the fourth line's end to the first cross line, and the road down to the
    // boundary's kept start part.
    const QList<Vec3> short4 = TrimExtendEngine::lineDataTargetChain(p.lines.at(3), &closed);
    const TrimExtendPlan extend = TrimExtendEngine::extendPlan(
        TrimExtendEngine::extendChainAt(short4, closed, 0, 0.9, {edgeOf(p.lines.at(1))}), 0, 3,
        short4);
    EXPECT_EQ(extend.message, QStringLiteral("TEXTEND: extremo extendido 5.000 m"));
    EXPECT_EQ(TrimExtendEngine::applyPlanToProjectGeometry(p.lines, p.polylines, extend, &p.lots),
              (TrimExtendEngine::ApplyResult{true, false}));
    const QList<Vec3> roadChain = TrimExtendEngine::polylineTargetChain(p.polylines.at(0), &closed);
    const TrimExtendPlan extendRoad = TrimExtendEngine::extendPlan(
        TrimExtendEngine::extendChainAt(roadChain, closed, 0, 0.9, {edgeOf(p.lines.at(0))}), 1, 0,
        roadChain);
    EXPECT_EQ(
        TrimExtendEngine::applyPlanToProjectGeometry(p.lines, p.polylines, extendRoad, &p.lots),
        (TrimExtendEngine::ApplyResult{true, false}));

    // What the edits made, checked by hand before the round trip.
    ASSERT_EQ(p.lines.size(), 5);
    EXPECT_EQ(p.lines.at(0).vertices.size(), 2);
    expectNear(p.lines.at(0).vertices.at(1).pos, Vec3{x0 + 30, y0, 103});
    EXPECT_EQ(p.lines.at(4).id, QStringLiteral("BG_TRIM_5"));
    EXPECT_EQ(p.lines.at(4).display_name, QStringLiteral("Lindero norte (recorte)"));
    expectNear(p.lines.at(4).vertices.at(0).pos, Vec3{x0 + 70, y0, 107});
    expectNear(p.lines.at(4).vertices.at(1).pos, Vec3{x0 + 100, y0, 110});
    expectNear(p.lines.at(3).vertices.at(1).pos, Vec3{x0 + 30, y0 + 5, 3.0});
    expectNear(p.polylines.at(0).points.at(1), Vec3{x0 + 20, y0, 0});

    ASSERT_TRUE(p.saveToJson(file));
    Project loaded;
    ASSERT_TRUE(loaded.loadFromJson(file));
    EXPECT_EQ(stored(loaded.lines), stored(p.lines));
    EXPECT_EQ(loaded.polylines, p.polylines);
}
