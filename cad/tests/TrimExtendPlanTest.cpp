#include "cad/TrimExtendEngine.h"

#include <gtest/gtest.h>

#include <QJsonArray>

#include <ostream>

using Velmo::Lot;
using Velmo::PolylineData;
using Velmo::Project;
using Velmo::TrimExtendEngine;
using Velmo::TrimExtendPlan;
using Velmo::Vec3;
using Velmo::Vertex;
using ApplyResult = Velmo::TrimExtendEngine::ApplyResult;
using CutEdge = Velmo::TrimExtendEngine::CutEdge;
using Status = Velmo::TrimExtendEngine::Status;

namespace Velmo
{
void PrintTo(const TrimExtendEngine::ApplyResult& r, std::ostream* os)
{
    *os << "{applied " << r.applied << ", entitiesChanged " << r.entitiesChanged << "}";
}
} // namespace Velmo

namespace
{

CutEdge verticalAt(double x)
{
    return CutEdge{QPointF(x, -1), QPointF(x, 1)};
}

Project::LineData cadLine(const QString& id, const QList<Vec3>& points,
                          const QString& geometry = QStringLiteral("polyline"),
                          const QString& entity = QStringLiteral("LINE"))
{
    Project::LineData line;
    line.id = id;
    line.display_name = QStringLiteral("Lindero");
    line.layer = QStringLiteral("Linderos");
    line.geometry_type = geometry;
    line.entity_type = entity;
    line.color_r = 10;
    line.stroke_width = 0.35;
    line.has_fill = true;
    for (const Vec3& p : points) {
        Vertex v;
        v.pos = p;
        v.id = QStringLiteral("X");
        line.vertices.append(v);
    }
    return line;
}

// Picks the chain at `at` and trims it against the edges, as the canvas does.
TrimExtendPlan trimLine(const QList<Project::LineData>& lines, int index, const QPointF& at,
                        const QList<CutEdge>& edges)
{
    bool closed = false;
    const QList<Vec3> chain = TrimExtendEngine::lineDataTargetChain(lines.at(index), &closed);
    const auto pick = TrimExtendEngine::pickOnChain(at, chain, closed, 0.5);
    const auto result =
        TrimExtendEngine::trimChainAt(chain, closed, pick.segment, pick.t, edges, false);
    return TrimExtendEngine::trimPlan(result, 0, index, closed);
}

} // namespace

TEST(TrimExtendPlan, DefaultsNameNoTarget)
{
    const TrimExtendPlan plan;
    EXPECT_FALSE(plan.valid);
    EXPECT_EQ(plan.targetKind, -1);
    EXPECT_EQ(plan.targetIndex, -1);
    EXPECT_EQ(plan.vertexIndex, -1);
    // Travels through queued signals.
    EXPECT_TRUE(QMetaType::fromType<TrimExtendPlan>().isValid());
}

TEST(TrimExtendPlan, TrimSplitsALineInTwo)
{
    QList<Project::LineData> lines{cadLine("A", {{0, 5, 0}, {1, 5, 0}}),
                                   cadLine("L1", {{0, 0, 0}, {10, 0, 0}}),
                                   cadLine("C", {{0, 9, 0}, {1, 9, 0}})};
    QList<PolylineData> polylines(1);
    const QList<Lot> lots = [] {
        Lot lot;
        lot.handle = QStringLiteral("BG_TRIM_4");
        return QList<Lot>{lot};
    }();
    const TrimExtendPlan plan = trimLine(lines, 1, QPointF(5, 0), {verticalAt(3), verticalAt(7)});
    ASSERT_TRUE(plan.valid);
    EXPECT_EQ(plan.message,
              QString::fromUtf8("TTRIM: tramo recortado (la entidad se dividió en 2)"));
    const Project::LineData original = lines.at(1);
    const QList<PolylineData> polylinesBefore = polylines;

    EXPECT_EQ(TrimExtendEngine::applyPlanToProjectGeometry(lines, polylines, plan, &lots),
              (ApplyResult{true, true}));
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(polylines, polylinesBefore);

    // The target keeps its attributes on the start part, with new named vertices.
    const Project::LineData& first = lines.at(1);
    EXPECT_EQ(first.id, QStringLiteral("L1"));
    EXPECT_EQ(first.layer, original.layer);
    EXPECT_EQ(first.color_r, 10);
    EXPECT_EQ(first.stroke_width, 0.35);
    EXPECT_EQ(first.entity_type, QStringLiteral("LINE"));
    EXPECT_EQ(first.geometry_type, QStringLiteral("polyline"));
    EXPECT_TRUE(first.has_fill); // an open target keeps its fill flag
    ASSERT_EQ(first.vertices.size(), 2);
    EXPECT_EQ(first.vertices.at(0).pos, (Vec3{0, 0, 0}));
    EXPECT_NEAR(first.vertices.at(1).pos.x, 3.0, 1e-12);
    EXPECT_EQ(first.vertices.at(0).id, QStringLiteral("P1"));
    EXPECT_EQ(first.vertices.at(1).id, QStringLiteral("P2"));
    EXPECT_NE(first.vertices.at(0).qa_vertex_id, original.vertices.at(0).qa_vertex_id);

    // The second part is a new entity after the others, its id clear of the lot handle.
    const Project::LineData& second = lines.at(3);
    EXPECT_EQ(second.id, QStringLiteral("BG_TRIM_5"));
    EXPECT_EQ(second.display_name, QStringLiteral("Lindero (recorte)"));
    EXPECT_EQ(second.layer, original.layer);
    ASSERT_EQ(second.vertices.size(), 2);
    EXPECT_NEAR(second.vertices.at(0).pos.x, 7.0, 1e-12);
    EXPECT_EQ(second.vertices.at(1).pos, (Vec3{10, 0, 0}));
    EXPECT_EQ(lines.at(2).id, QStringLiteral("C"));

    // Without lots and with a blank name: the first free number, named after the id.
    QList<Project::LineData> unnamed{cadLine("L1", {{0, 0, 0}, {10, 0, 0}})};
    unnamed[0].display_name = QStringLiteral("  ");
    const TrimExtendPlan again =
        trimLine(unnamed, 0, QPointF(5, 0), {verticalAt(3), verticalAt(7)});
    EXPECT_EQ(TrimExtendEngine::applyPlanToProjectGeometry(unnamed, polylines, again, nullptr),
              (ApplyResult{true, true}));
    ASSERT_EQ(unnamed.size(), 2);
    EXPECT_EQ(unnamed.at(1).id, QStringLiteral("BG_TRIM_2"));
    EXPECT_EQ(unnamed.at(1).display_name, QStringLiteral("L1 (recorte)"));
}

TEST(TrimExtendPlan, TrimRebuildsTheEntityKind)
{
    QList<PolylineData> polylines;
    // A closed polygon opens into a polyline without fill.
    {
        QList<Project::LineData> lines{cadLine(
            "P", {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, "polygon", "LWPOLYLINE")};
        const TrimExtendPlan plan =
            trimLine(lines, 0, QPointF(5, 0), {verticalAt(3), verticalAt(7)});
        ASSERT_TRUE(plan.closed);
        EXPECT_EQ(plan.message,
                  QString::fromUtf8("TTRIM: tramo recortado (el anillo quedó abierto)"));
        EXPECT_EQ(TrimExtendEngine::applyPlanToProjectGeometry(lines, polylines, plan, nullptr),
                  (ApplyResult{true, false}));
        ASSERT_EQ(lines.size(), 1);
        EXPECT_EQ(lines.at(0).geometry_type, QStringLiteral("polyline"));
        EXPECT_FALSE(lines.at(0).has_fill);
        EXPECT_EQ(lines.at(0).vertices.size(), 6);
    }
    // A LINE cut at its own crossing keeps a piece of 5 points: a LWPOLYLINE now.
    {
        QList<Project::LineData> lines{cadLine(
            "S", {{0, 0, 0}, {10, 0, 0}, {10, 5, 0}, {5, 5, 0}, {5, -5, 0}}, "polyline", " line ")};
        const TrimExtendPlan plan = trimLine(lines, 0, QPointF(2, 0), {});
        EXPECT_EQ(plan.message, QString::fromUtf8("TTRIM: tramo recortado"));
        EXPECT_EQ(TrimExtendEngine::applyPlanToProjectGeometry(lines, polylines, plan, nullptr),
                  (ApplyResult{true, false}));
        EXPECT_EQ(lines.at(0).entity_type, QStringLiteral("LWPOLYLINE"));
        EXPECT_EQ(lines.at(0).vertices.size(), 5);
    }
}

TEST(TrimExtendPlan, DeletedTargetMovesTheOthersUp)
{
    QList<Project::LineData> lines{cadLine("A", {{0, 0, 0}, {10, 0, 0}}),
                                   cadLine("B", {{0, 5, 0}, {10, 5, 0}})};
    QList<PolylineData> polylines;
    bool closed = false;
    const QList<Vec3> chain = TrimExtendEngine::lineDataTargetChain(lines.at(0), &closed);
    const auto result = TrimExtendEngine::trimChainAt(chain, closed, 0, 0.5, {}, true);
    const TrimExtendPlan plan = TrimExtendEngine::trimPlan(result, 0, 0, closed);
    EXPECT_TRUE(plan.deletedWhole);
    EXPECT_EQ(
        plan.message,
        QString::fromUtf8("TTRIM: el objeto no cruzaba ningún borde y se borró (modo Rápido)"));
    EXPECT_EQ(TrimExtendEngine::applyPlanToProjectGeometry(lines, polylines, plan, nullptr),
              (ApplyResult{true, true}));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines.at(0).id, QStringLiteral("B"));
}

TEST(TrimExtendPlan, TrimOfAPolyline)
{
    PolylineData target;
    target.id = QStringLiteral("PL_1");
    target.layer = QStringLiteral("Ejes");
    target.points = {{0, 0, 0}, {2, 0, 0}, {10, 0, 0}};
    target.bulges = {0.0, 0.0, 0.0};
    target.label_offsets = QJsonObject{{QStringLiteral("v1"), QJsonArray{1, 2}}};
    QList<PolylineData> polylines{target};
    QList<Project::LineData> lines{cadLine("L", {{0, 9, 0}, {1, 9, 0}})};
    const QList<Project::LineData> linesBefore = lines;
    bool closed = false;
    const QList<Vec3> chain = TrimExtendEngine::polylineTargetChain(target, &closed);
    const auto result =
        TrimExtendEngine::trimChainAt(chain, closed, 1, 0.5, {verticalAt(3), verticalAt(8)}, false);
    const TrimExtendPlan plan = TrimExtendEngine::trimPlan(result, 1, 0, closed);
    EXPECT_EQ(TrimExtendEngine::applyPlanToProjectGeometry(lines, polylines, plan, nullptr),
              (ApplyResult{true, true}));
    EXPECT_EQ(lines, linesBefore);
    ASSERT_EQ(polylines.size(), 2);
    EXPECT_EQ(polylines.at(0).points.size(), 3);
    EXPECT_TRUE(polylines.at(0).bulges.isEmpty());
    EXPECT_TRUE(polylines.at(0).label_offsets.isEmpty());
    EXPECT_EQ(polylines.at(1).id, QStringLiteral("PL_TRIM_2"));
    EXPECT_EQ(polylines.at(1).display_name, QStringLiteral("PL_1 (recorte)"));
    EXPECT_EQ(polylines.at(1).layer, QStringLiteral("Ejes"));
    EXPECT_EQ(polylines.at(1).points.first().x, 8.0);
}

TEST(TrimExtendPlan, ExtendMovesAPoint)
{
    // A polyline with an arc: its target chain is sampled (14 points), yet the extend
    // moves the polyline's own last point.
    PolylineData arc;
    arc.points = {{0, 0, 0}, {2, 0, 0}, {4, 0, 2}};
    arc.bulges = {1.0, 0.0, 0.0};
    QList<PolylineData> polylines{arc};
    QList<Project::LineData> lines;
    bool closed = false;
    const QList<Vec3> chain = TrimExtendEngine::polylineTargetChain(arc, &closed);
    ASSERT_EQ(chain.size(), 14);
    const auto result = TrimExtendEngine::extendChainAt(chain, closed, 12, 0.9, {verticalAt(6)});
    ASSERT_EQ(result.status, Status::Ok);
    const TrimExtendPlan plan = TrimExtendEngine::extendPlan(result, 1, 0, chain);
    EXPECT_TRUE(plan.extend);
    EXPECT_EQ(plan.vertexIndex, 13);
    EXPECT_EQ(plan.oldPoint, (Vec3{4, 0, 2}));
    EXPECT_EQ(plan.newPoint, (Vec3{6, 0, 4}));
    EXPECT_EQ(plan.message, QString::fromUtf8("TEXTEND: extremo extendido 2.000 m"));
    EXPECT_EQ(TrimExtendEngine::applyPlanToProjectGeometry(lines, polylines, plan, nullptr),
              (ApplyResult{true, false}));
    EXPECT_EQ(polylines.at(0).points, (QList<Vec3>{{0, 0, 0}, {2, 0, 0}, {6, 0, 4}}));
    EXPECT_EQ(polylines.at(0).bulges, arc.bulges);

    QList<Project::LineData> cad{cadLine("L", {{0, 0, 0}, {10, 0, 0}})};
    TrimExtendPlan first = plan;
    first.targetKind = 0;
    first.vertexIndex = 0;
    first.newPoint = Vec3{-2, 0, 1};
    EXPECT_EQ(TrimExtendEngine::applyPlanToProjectGeometry(cad, polylines, first, nullptr),
              (ApplyResult{true, false}));
    EXPECT_EQ(cad.at(0).vertices.at(0).pos, (Vec3{-2, 0, 1}));
}

// A plan that cannot be applied leaves both lists exactly as they were.
TEST(TrimExtendPlan, UnusablePlansChangeNothing)
{
    const QList<Project::LineData> linesBefore{cadLine("A", {{0, 0, 0}, {10, 0, 0}})};
    PolylineData polyline;
    polyline.points = {{0, 0, 0}, {5, 0, 0}};
    const QList<PolylineData> polylinesBefore{polyline};

    TrimExtendPlan trim;
    trim.valid = true;
    trim.targetKind = 0;
    trim.targetIndex = 0;
    trim.keptPieces = {{{0, 0, 0}, {3, 0, 0}}};
    TrimExtendPlan extend = trim;
    extend.extend = true;
    extend.vertexIndex = 1;
    extend.newPoint = Vec3{12, 0, 0};

    struct Row {
        const char* name;
        TrimExtendPlan plan;
    };
    QList<Row> rows;
    rows.append({"not_valid", [&] {
                     TrimExtendPlan p = trim;
                     p.valid = false;
                     return p;
                 }()});
    rows.append({"unknown_kind", [&] {
                     TrimExtendPlan p = trim;
                     p.targetKind = 2;
                     return p;
                 }()});
    rows.append({"index_past_end", [&] {
                     TrimExtendPlan p = trim;
                     p.targetIndex = 1;
                     return p;
                 }()});
    rows.append({"index_negative", [&] {
                     TrimExtendPlan p = trim;
                     p.targetIndex = -1;
                     return p;
                 }()});
    rows.append({"extend_no_vertex", [&] {
                     TrimExtendPlan p = extend;
                     p.vertexIndex = -1;
                     return p;
                 }()});
    rows.append({"extend_vertex_past_end", [&] {
                     TrimExtendPlan p = extend;
                     p.vertexIndex = 2;
                     return p;
                 }()});
    rows.append({"extend_polyline_no_vertex", [&] {
                     TrimExtendPlan p = extend;
                     p.targetKind = 1;
                     p.vertexIndex = -1;
                     return p;
                 }()});
    rows.append({"extend_polyline_vertex_past_end", [&] {
                     TrimExtendPlan p = extend;
                     p.targetKind = 1;
                     p.vertexIndex = 2;
                     return p;
                 }()});
    rows.append({"polyline_index_past_end", [&] {
                     TrimExtendPlan p = trim;
                     p.targetKind = 1;
                     p.targetIndex = 1;
                     return p;
                 }()});
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QList<Project::LineData> lines = linesBefore;
        QList<PolylineData> polylines = polylinesBefore;
        EXPECT_EQ(TrimExtendEngine::applyPlanToProjectGeometry(lines, polylines, row.plan, nullptr),
                  (ApplyResult{false, false}));
        EXPECT_EQ(lines, linesBefore);
        EXPECT_EQ(polylines, polylinesBefore);
    }
}

TEST(TrimExtendPlan, StatusMessages)
{
    using TrimResult = TrimExtendEngine::TrimResult;
    using ExtendResult = TrimExtendEngine::ExtendResult;
    const auto trim = [](Status status, int kept = 0) {
        TrimResult r;
        r.status = status;
        for (int i = 0; i < kept; ++i)
            r.keptPieces.append(QList<Vec3>{{0, 0, 0}, {1, 0, 0}});
        return r;
    };
    struct TrimRow {
        TrimResult result;
        bool closed;
        const char* message;
    };
    const TrimRow trims[] = {
        {trim(Status::Ok, 0), false,
         "TTRIM: tramo recortado (la entidad quedó vacía y se eliminó)"},
        {trim(Status::Ok, 1), false, "TTRIM: tramo recortado"},
        {trim(Status::InvalidEntity), false, "TTRIM: la entidad ya no es válida"},
        {trim(Status::TooShort), false, "TTRIM: la entidad es demasiado corta"},
        {trim(Status::RingNeedsTwoCuts), true,
         "TTRIM: el anillo necesita al menos dos intersecciones con aristas de corte"},
        {trim(Status::NoCut), false, "TTRIM: el tramo no cruza ninguna arista de corte"},
    };
    for (const TrimRow& row : trims) {
        SCOPED_TRACE(row.message);
        const TrimExtendPlan plan = TrimExtendEngine::trimPlan(row.result, 0, 0, row.closed);
        EXPECT_EQ(plan.message, QString::fromUtf8(row.message));
        EXPECT_EQ(plan.valid, row.result.status == Status::Ok);
    }
    const auto extend = [](Status status) {
        ExtendResult r;
        r.status = status;
        return r;
    };
    struct ExtendRow {
        ExtendResult result;
        const char* message;
    };
    const ExtendRow extends[] = {
        {extend(Status::InvalidEntity), "TEXTEND: la entidad ya no es válida"},
        {extend(Status::ClosedNoEnds), "TEXTEND: la entidad es cerrada y no tiene extremos"},
        {extend(Status::NoDirection), "TEXTEND: el extremo no define una dirección válida"},
        {extend(Status::NoBoundaryHit),
         "TEXTEND: no hay entidad límite en la prolongación del extremo"},
    };
    for (const ExtendRow& row : extends) {
        SCOPED_TRACE(row.message);
        const TrimExtendPlan plan = TrimExtendEngine::extendPlan(row.result, 0, 0, {});
        EXPECT_EQ(plan.message, QString::fromUtf8(row.message));
        EXPECT_FALSE(plan.valid);
    }
}
