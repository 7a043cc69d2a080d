// The chamfer step of a regeneration pass: corner chamfers with their road pieces and
// arcs, narrow remnants turned into road widenings, and the road lists of the later steps.

#include "lots/lotizacion/LotizacionGeometry.h"
#include "lots/lotizacion/engine/LotizacionPaths.h"
#include "lots/lotizacion/engine/LotizacionRegeneratePass.h"
#include "lots/lotizacion/engine/LotizacionRoadBuffers.h"
#include "lots/lotizacion/engine/tests/LotizacionEngineFixtures.h"
#include "testing/QtPrinters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace Velmo;
using namespace Velmo::lotengine;
using namespace Velmo::lotfixtures;

namespace
{

const QList<Vec3> kLand = utmRect(0, 0, 100, 100);

LotizacionRoadPreview roadOf(const QString& id, const QList<Vec3>& polygon, double width = 10.0)
{
    LotizacionRoadPreview r;
    r.id = id;
    r.name = id;
    r.polygon = polygon;
    r.width = width;
    return r;
}

double planDistance(const Vec3& a, const Vec3& b)
{
    return std::hypot(b.x - a.x, b.y - a.y);
}

::testing::AssertionResult sameRing(const QList<Vec3>& got, const QList<Vec3>& want)
{
    if (got.size() != want.size())
        return ::testing::AssertionFailure() << got.size() << " points, expected " << want.size();
    for (qsizetype i = 0; i < got.size(); ++i) {
        if (planDistance(got[i], want[i]) > 1e-6)
            return ::testing::AssertionFailure()
                   << "point " << i << " is (" << got[i].x - kE << ", " << got[i].y - kN
                   << "), expected (" << want[i].x - kE << ", " << want[i].y - kN << ")";
    }
    return ::testing::AssertionSuccess();
}

// A 100 × 100 land crossed by the roads "h" (y 45–55) and "v" (x 45–55), both 10 m wide,
// whose south edge faces an existing street; one block in each quarter. The caller holds
// the path frame.
void crossingSession(LotizacionSession& session, const LotizacionEngineOptions& options)
{
    session.base_ring = kLand;
    session.street_front_base_edge_indices = {0};
    session.road_axes = {axisOf("h", {{-10, 50, 0}, {110, 50, 0}}, 10.0),
                         axisOf("v", {{50, -10, 0}, {50, 110, 0}}, 10.0)};
    QPainterPath roadUnion;
    rebuildRoadPolygons(session, options, pathFromRing(kLand), roadUnion);
    session.blocks = {
        blockWith("ll", utmRect(0, 0, 45, 45)), blockWith("lr", utmRect(55, 0, 100, 45)),
        blockWith("ul", utmRect(0, 55, 45, 100)), blockWith("ur", utmRect(55, 55, 100, 100))};
    session.auto_layout.chamfer_corners = true;
    session.auto_layout.chamfer_size = 3.0;
}

} // namespace

TEST(LotizacionChamferStage, CrossingCornersGetStraightChamfersOwnedByTheirRoad)
{
    const LocalPathFrame frame(kLand);
    const LotizacionEngineOptions options;
    LotizacionSession session;
    crossingSession(session, options);
    ASSERT_EQ(session.road_polygons.size(), 2);
    ASSERT_EQ(session.road_polygons[0].id, QString("h"));
    const QList<LotizacionBlock> before = session.blocks;
    session.ochavo_arcs = {LotizacionArc{}}; // stale arcs of an earlier pass go

    RegeneratePass pass(session, options);
    cutChamfersAndWidening(pass);

    // The four crossing corners, and the two corners where "v" meets the existing street
    // of the south edge; corners on the other land edges are not cut.
    ASSERT_EQ(session.blocks.size(), 4);
    EXPECT_TRUE(
        sameRing(session.blocks[0].ring,
                 utm({{0, 0, 0}, {42, 0, 0}, {45, 3, 0}, {45, 42, 0}, {42, 45, 0}, {0, 45, 0}})));
    EXPECT_TRUE(sameRing(
        session.blocks[1].ring,
        utm({{55, 3, 0}, {58, 0, 0}, {100, 0, 0}, {100, 45, 0}, {58, 45, 0}, {55, 42, 0}})));
    EXPECT_TRUE(sameRing(session.blocks[2].ring,
                         utm({{0, 55, 0}, {42, 55, 0}, {45, 58, 0}, {45, 100, 0}, {0, 100, 0}})));
    EXPECT_TRUE(
        sameRing(session.blocks[3].ring,
                 utm({{55, 58, 0}, {58, 55, 0}, {100, 55, 0}, {100, 100, 0}, {55, 100, 0}})));
    const double areas[] = {2025 - 9, 2025 - 9, 2025 - 4.5, 2025 - 4.5};
    const QList<int> fronts[] = {{0}, {1}, {}, {}};
    for (int b = 0; b < 4; ++b) {
        SCOPED_TRACE(b);
        EXPECT_EQ(session.blocks[b].unchamfered_ring, before[b].ring);
        EXPECT_NEAR(session.blocks[b].area, areas[b], 1e-6);
        EXPECT_EQ(session.blocks[b].street_front_edge_indices, fronts[b]);
    }

    // One road piece per cut, in the order of the cuts: the corner between its two
    // chamfer points, both legs 3 m long. The crossing corners belong to the first road
    // holding them ("h"); the south corners lie outside every road and go to the road
    // whose outline passes through them ("v").
    ASSERT_EQ(session.road_polygons.size(), 2 + 6);
    const Vec3 corners[] = {{45, 0, 0},  {45, 45, 0}, {55, 0, 0},
                            {55, 45, 0}, {45, 55, 0}, {55, 55, 0}};
    const int owners[] = {1, 0, 1, 0, 0, 0};
    for (int c = 0; c < 6; ++c) {
        SCOPED_TRACE(c);
        const LotizacionRoadPreview& piece = session.road_polygons[2 + c];
        EXPECT_EQ(piece.id, QString("ochavo"));
        EXPECT_EQ(piece.name, QString("Ochavo"));
        EXPECT_EQ(piece.width, 3.0);
        EXPECT_EQ(piece.owner_index, owners[c]);
        ASSERT_EQ(piece.polygon.size(), 3);
        EXPECT_LE(planDistance(piece.polygon[1], utm({corners[c]})[0]), 1e-9);
        EXPECT_NEAR(planDistance(piece.polygon[0], piece.polygon[1]), 3.0, 1e-9);
        EXPECT_NEAR(planDistance(piece.polygon[2], piece.polygon[1]), 3.0, 1e-9);
    }
    EXPECT_TRUE(session.ochavo_arcs.isEmpty());
    EXPECT_TRUE(pass.ochavoArcs.isEmpty());

    // The later steps see the roads without the chamfer pieces; nothing is curved.
    ASSERT_EQ(pass.plainRoads.size(), 2);
    EXPECT_EQ(pass.plainRoads[0], session.road_polygons[0]);
    EXPECT_EQ(pass.plainRoads[1], session.road_polygons[1]);
    EXPECT_TRUE(pass.curvedRoads.isEmpty());
}

TEST(LotizacionChamferStage, CurvedChamfersKeepTheirArcs)
{
    const LocalPathFrame frame(kLand);
    const LotizacionEngineOptions options;
    LotizacionSession session;
    crossingSession(session, options);
    session.auto_layout.chamfer_curved = true;

    RegeneratePass pass(session, options);
    cutChamfersAndWidening(pass);

    // Each 90° corner gets a quarter circle of radius 3 tangent to both sides.
    ASSERT_EQ(session.ochavo_arcs.size(), 6);
    EXPECT_EQ(pass.ochavoArcs, session.ochavo_arcs);
    ASSERT_EQ(session.road_polygons.size(), 2 + 6);
    for (int c = 0; c < 6; ++c) {
        SCOPED_TRACE(c);
        const LotizacionArc& arc = session.ochavo_arcs[c];
        EXPECT_NEAR(arc.radius, 3.0, 1e-9);
        EXPECT_NEAR(std::abs(arc.sweep_angle), std::numbers::pi / 2, 1e-9);
        const LotizacionRoadPreview& piece = session.road_polygons[2 + c];
        EXPECT_EQ(piece.id, QString("ochavo"));
        ASSERT_GT(piece.polygon.size(), 3);
        EXPECT_NEAR(planDistance(piece.polygon[0], piece.polygon[1]), 3.0, 1e-9);
        EXPECT_NEAR(planDistance(piece.polygon[2], piece.polygon[1]), 3.0, 1e-9);
        for (qsizetype i = 3; i < piece.polygon.size(); ++i)
            EXPECT_NEAR(planDistance(piece.polygon[i], arc.center), 3.0, 1e-9);
    }
    EXPECT_EQ(session.road_polygons[2 + 1].owner_index, 0);
    EXPECT_EQ(session.road_polygons[2 + 0].owner_index, 1);
    // The block outline follows the arc: a quarter circle cut off instead of a triangle.
    const double cut = 9.0 - 9.0 * std::numbers::pi / 4;
    EXPECT_NEAR(session.blocks[2].area, 2025 - cut, 0.05);
    EXPECT_EQ(pass.plainRoads.size(), 2);
}

TEST(LotizacionChamferStage, NoChamfersWhereTheyDoNotApply)
{
    const LocalPathFrame frame(kLand);
    const LotizacionEngineOptions options;
    struct Row {
        const char* name;
        bool chamfers;
        bool divide;
        bool manual;
        int rigid;
        int cuts; // chamfer pieces made
    };
    for (const Row& r : {
             Row{"chamfers_off", false, false, false, -1, 0},
             Row{"divide_mode", true, true, false, -1, 0},
             Row{"hand_drawn_block_skipped", true, false, true, -1, 4},
             Row{"rigid_block_skipped", true, false, false, 0, 4},
         }) {
        SCOPED_TRACE(r.name);
        LotizacionSession session;
        crossingSession(session, options);
        session.auto_layout.chamfer_corners = r.chamfers;
        session.auto_layout.dividir_manzana = r.divide;
        session.auto_layout.chamfer_curved = true;
        session.blocks[0].has_manual_ring = r.manual;
        session.blocks[0].rigid_block_index = r.rigid;
        session.ochavo_arcs = {LotizacionArc{}};
        const QList<LotizacionBlock> before = session.blocks;

        RegeneratePass pass(session, options);
        cutChamfersAndWidening(pass);

        // The first block keeps its outline and gets no unchamfered copy.
        EXPECT_EQ(session.blocks[0], before[0]);
        EXPECT_EQ(session.road_polygons.size(), 2 + r.cuts);
        EXPECT_EQ(session.ochavo_arcs.size(), r.cuts);
        EXPECT_EQ(pass.ochavoArcs.size(), r.cuts);
        if (r.cuts == 0) {
            EXPECT_EQ(session.blocks, before);
        }
        EXPECT_EQ(pass.plainRoads.size(), 2);
    }
}

TEST(LotizacionChamferStage, OwnerOfACutCorner)
{
    // Block 0..45 × 0..45 of a 100 × 100 land without street edges: only its north-east
    // corner (45, 45) is cut; its test point lies just north-east of it.
    const QList<Vec3> h = utmRect(0, 45, 100, 55);
    const QList<Vec3> v = utmRect(45, 0, 55, 100);
    const QList<Vec3> southOfCorner = utmRect(45, 0, 55, 45); // ends at the corner
    const QList<Vec3> far = utmRect(80, 80, 90, 90);
    struct Row {
        const char* name;
        QList<LotizacionRoadPreview> roads;
        int owner;
    };
    for (const Row& r : {
             Row{"first_road_holding_it", {roadOf("v", v), roadOf("h", h)}, 0},
             Row{"two_pieces_of_one_road_cancel",
                 {roadOf("h", h), roadOf("h", h), roadOf("v", v)},
                 2},
             Row{"a_third_piece_owns_again",
                 {roadOf("h", h), roadOf("h", h), roadOf("h", h), roadOf("v", v)},
                 0},
             Row{"road_ending_at_the_corner", {roadOf("far", far), roadOf("s", southOfCorner)}, 1},
             Row{"no_road_near", {roadOf("far", far)}, -1},
             Row{"no_roads", {}, -1},
         }) {
        SCOPED_TRACE(r.name);
        LotizacionSession session;
        session.base_ring = kLand;
        session.road_polygons = r.roads;
        session.blocks = {blockWith("b", utmRect(0, 0, 45, 45))};
        session.auto_layout.chamfer_corners = true;
        session.auto_layout.chamfer_size = 2.0;
        const LotizacionEngineOptions options;
        RegeneratePass pass(session, options);
        cutChamfersAndWidening(pass);
        ASSERT_EQ(session.road_polygons.size(), r.roads.size() + 1);
        const LotizacionRoadPreview& piece = session.road_polygons.last();
        EXPECT_EQ(piece.id, QString("ochavo"));
        EXPECT_EQ(piece.width, 2.0);
        EXPECT_EQ(piece.owner_index, r.owner);
        EXPECT_EQ(pass.plainRoads, r.roads);
    }
}

TEST(LotizacionChamferStage, RemnantsAlongARoadWidenIt)
{
    LotizacionSession session;
    session.base_ring = kLand;
    session.road_polygons = {roadOf("h", utmRect(0, 45, 100, 55), 10.0),
                             roadOf("v", utmRect(45, 0, 55, 100), 8.0),
                             roadOf("ochavo", utm({{70, 70, 0}, {80, 70, 0}, {80, 80, 0}}), 3.0)};
    const auto remnant = [](const QString& id, const QList<Vec3>& ring, const QString& reason) {
        LotizacionBlock b = blockWith(id, ring);
        b.lotizable = false;
        b.remnant = true;
        b.remnant_reason = reason;
        return b;
    };
    LotizacionBlock manual = remnant("manual", utmRect(55, 42, 100, 45), "retazo_ancho");
    manual.has_manual_ring = true;
    session.blocks = {
        blockWith("lot", utmRect(0, 0, 45, 45)),                       // lotizable
        remnant("strip_h", utmRect(0, 55, 45, 58), "retazo_ancho"),    // along "h"
        remnant("small", utmRect(55, 55, 100, 58), "area_minima"),     // not a retazo
        remnant("alone", utmRect(60, 60, 64, 64), "retazo_area"),      // touches nothing
        remnant("strip_v", utmRect(55, 0, 58, 40), "retazo_area"),     // along "v"
        remnant("by_chamfer", utmRect(70, 66, 80, 70), "retazo_area"), // chamfer only
        manual,                                                        // hand-drawn
    };

    const LotizacionEngineOptions options;
    RegeneratePass pass(session, options);
    cutChamfersAndWidening(pass);

    QStringList ids;
    for (const LotizacionBlock& b : session.blocks)
        ids.append(b.id);
    EXPECT_EQ(ids, (QStringList{"lot", "small", "alone", "by_chamfer", "manual"}));
    // Examined from the last block: "strip_v" is widened first.
    ASSERT_EQ(session.road_polygons.size(), 5);
    const LotizacionRoadPreview& first = session.road_polygons[3];
    EXPECT_EQ(first.id, QString("ensanche"));
    EXPECT_EQ(first.name, QString("Ensanche de vía"));
    EXPECT_EQ(first.width, 8.0);
    EXPECT_EQ(first.owner_index, 1);
    EXPECT_EQ(first.polygon, utmRect(55, 0, 58, 40));
    const LotizacionRoadPreview& second = session.road_polygons[4];
    EXPECT_EQ(second.id, QString("ensanche"));
    EXPECT_EQ(second.width, 10.0);
    EXPECT_EQ(second.owner_index, 0);
    EXPECT_EQ(second.polygon, utmRect(0, 55, 45, 58));
    // Widenings are street roads for the later steps; the chamfer piece is not.
    ASSERT_EQ(pass.plainRoads.size(), 4);
    EXPECT_EQ(pass.plainRoads[2].id, QString("ensanche"));
    EXPECT_TRUE(session.ochavo_arcs.isEmpty());

    // Without road polygons nothing is widened.
    LotizacionSession bare;
    bare.base_ring = kLand;
    bare.blocks = {remnant("strip", utmRect(0, 55, 45, 58), "retazo_ancho")};
    RegeneratePass barePass(bare, options);
    cutChamfersAndWidening(barePass);
    EXPECT_EQ(bare.blocks.size(), 1);
    EXPECT_TRUE(bare.road_polygons.isEmpty());
    EXPECT_TRUE(barePass.plainRoads.isEmpty());
}

TEST(LotizacionChamferStage, CurvedRoadPieces)
{
    const QList<Vec3> square = utmRect(0, 0, 10, 10);
    LotizacionSession session;
    session.base_ring = kLand;
    session.road_polygons = {roadOf("c1", square),       roadOf("c1_u2", square),
                             roadOf("x_u1", square),     roadOf("auto_C3", square),
                             roadOf("straight", square), roadOf("ochavo", square),
                             roadOf("c1_u2_u5", square)};
    const LotizacionEngineOptions options;
    const auto curvedIds = [&](const QHash<QString, LotizacionRoadAxis>& store) {
        LotizacionSession copy = session;
        RegeneratePass pass(copy, options);
        pass.curvedAxisStore = store;
        cutChamfersAndWidening(pass);
        EXPECT_EQ(pass.plainRoads.size(), 6);
        QStringList ids;
        for (const LotizacionRoadPreview& r : pass.curvedRoads)
            ids.append(r.id);
        return ids;
    };
    LotizacionRoadAxis curved;
    curved.id = "c1";
    // Pieces of a stored curved axis are looked up under its id (cut at the last "_u").
    EXPECT_EQ(curvedIds({{"c1", curved}}), (QStringList{"c1", "c1_u2", "auto_C3"}));
    EXPECT_EQ(curvedIds({{"c1_u2", curved}}), (QStringList{"c1_u2", "auto_C3", "c1_u2_u5"}));
    // Without curved user axes only the automatic curved grid counts.
    EXPECT_EQ(curvedIds({}), (QStringList{"auto_C3"}));
}
