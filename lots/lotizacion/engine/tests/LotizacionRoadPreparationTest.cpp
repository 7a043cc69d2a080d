// The road axes as the regeneration pass prepares them, and the bridges of block merges.

#include "LotizacionEngineFixtures.h"
#include "lots/lotizacion/engine/LotizacionPaths.h"
#include "lots/lotizacion/engine/LotizacionRegeneratePass.h"
#include "lots/lotizacion/engine/LotizacionRoadBuffers.h"
#include "testing/QtPrinters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace Velmo;
using namespace Velmo::lotengine;
using namespace Velmo::lotfixtures;

namespace
{

const LotizacionRoadAxis* axisById(const LotizacionSession& session, const QString& id)
{
    for (const LotizacionRoadAxis& a : session.road_axes)
        if (a.id == id)
            return &a;
    return nullptr;
}

QStringList idsOf(const LotizacionSession& session)
{
    QStringList ids;
    for (const LotizacionRoadAxis& a : session.road_axes)
        ids.append(a.id);
    return ids;
}

LotizacionRoadBankFit fitOf(double x)
{
    return LotizacionRoadBankFit{QLineF(x, 1, x + 10, 1), QLineF(x, 2, x + 10, 2)};
}

class RoadPreparation : public ::testing::Test
{
protected:
    RoadPreparation() { session.base_ring = utmRect(0, 0, 200, 100); }

    LotizacionSession session;
    LotizacionEngineOptions options;
};

TEST_F(RoadPreparation, DivideModeLeavesNoAxesNoMergesAndClearsTheFlags)
{
    session.road_axes = {axisOf("a", {{0, 50, 0}, {200, 50, 0}}, 10)};
    session.block_merges = {{utm({{50, 20, 0}}).front(), utm({{50, 80, 0}}).front()}};
    session.auto_layout.dividir_manzana = true;
    session.auto_layout.auto_streets = true;
    session.auto_layout.road_rebuild_flag_a = true;
    session.auto_layout.road_rebuild_flag_b = true;

    RegeneratePass pass(session, options);
    LocalPathFrame frame(session.base_ring);
    prepareRoadAxes(pass);

    EXPECT_TRUE(session.road_axes.isEmpty());
    EXPECT_TRUE(session.block_merges.isEmpty());
    EXPECT_FALSE(session.auto_layout.road_rebuild_flag_a);
    EXPECT_FALSE(session.auto_layout.road_rebuild_flag_b);
}

TEST_F(RoadPreparation, WithoutAutomaticStreetsTheLayoutAxesBecomeTheUsersOwn)
{
    LotizacionRoadAxis automatic = axisOf("auto_L1", {{0, 50, 0}, {200, 50, 0}}, 11.4);
    automatic.auto_key = "L1";
    session.road_axes = {automatic};
    session.auto_layout.auto_streets = false;
    session.auto_layout.road_rebuild_flag_a = true;
    session.auto_layout.road_rebuild_flag_b = true;

    RegeneratePass pass(session, options);
    LocalPathFrame frame(session.base_ring);
    prepareRoadAxes(pass);

    ASSERT_EQ(session.road_axes.size(), 1);
    const LotizacionRoadAxis& axis = session.road_axes.front();
    EXPECT_EQ(axis.auto_key, QString());
    EXPECT_EQ(axis.origin_key, QString("L1"));
    EXPECT_EQ(axis.points, automatic.points);
    EXPECT_FALSE(session.auto_layout.road_rebuild_flag_a);
    EXPECT_FALSE(session.auto_layout.road_rebuild_flag_b);

    // A second pass finds a user axis: nothing is rebuilt or handed over again.
    prepareRoadAxes(pass);
    ASSERT_EQ(session.road_axes.size(), 1);
    EXPECT_EQ(session.road_axes.front().origin_key, QString("L1"));
    EXPECT_EQ(session.road_axes.front().points, automatic.points);
}

TEST_F(RoadPreparation, CurvedUserAxisIsFlattenedForThePassAndStoredAsDrawn)
{
    LotizacionRoadAxis curved = axisOf("curva", {{20, 50, 0}, {100, 50, 0}, {180, 50, 0}}, 8);
    curved.bulges = {0.2, 0.0, 0.0};
    LotizacionRoadAxis straight = axisOf("recta", {{100, 0, 0}, {100, 100, 0}}, 8);
    session.road_axes = {curved, straight};

    RegeneratePass pass(session, options);
    LocalPathFrame frame(session.base_ring);
    prepareRoadAxes(pass);

    ASSERT_EQ(pass.curvedAxisStore.size(), 1);
    ASSERT_TRUE(pass.curvedAxisStore.contains("curva"));
    EXPECT_EQ(pass.curvedAxisStore.value("curva"), curved);

    const LotizacionRoadAxis* flat = axisById(session, "curva");
    ASSERT_NE(flat, nullptr);
    EXPECT_TRUE(flat->bulges.isEmpty());
    EXPECT_FALSE(flat->smooth);
    EXPECT_FALSE(flat->isCurved());
    // The arc became a chain of chords that follows it.
    EXPECT_GT(flat->points.size(), 4);
    EXPECT_EQ(flat->vertex_widths.size(), flat->points.size());
    // The chain keeps the arc's sag (40 m × 0.2 = 8 m off the chord).
    const auto sag = [](const QList<Vec3>& points) {
        double most = 0.0;
        for (const Vec3& p : points)
            most = std::max(most, std::abs(p.y - (kN + 50.0)));
        return most;
    };
    EXPECT_NEAR(sag(flat->points), 8.0, 0.5);
    EXPECT_NEAR(sag(flat->points), sag(lotizacionSampledAxisPoints(curved)), 1e-6);

    // A straight user axis is neither stored nor changed in kind.
    const LotizacionRoadAxis* kept = axisById(session, "recta");
    ASSERT_NE(kept, nullptr);
    EXPECT_FALSE(pass.curvedAxisStore.contains("recta"));
    EXPECT_TRUE(kept->vertex_widths.isEmpty());
}

TEST_F(RoadPreparation, AutomaticStreetsRebuildTheGridAndDropDetachedAxes)
{
    session.base_ring = utmRect(0, 0, 176, 130);
    session.auto_layout.auto_streets = true;
    session.auto_layout.auto_orientation = false;
    LotizacionRoadAxis stale = axisOf("auto_L7", {{0, 1, 0}, {176, 1, 0}}, 11.4);
    stale.auto_key = "L7";
    LotizacionRoadAxis detachedCopy = axisOf("mine", {{88, 0, 0}, {88, 130, 0}}, 11.4);
    detachedCopy.origin_key = "T1";
    session.road_axes = {stale, detachedCopy};
    session.auto_layout.detached_keys = {"T1"};

    RegeneratePass pass(session, options);
    LocalPathFrame frame(session.base_ring);
    prepareRoadAxes(pass);

    const QStringList ids = idsOf(session);
    EXPECT_FALSE(ids.contains("auto_L7"));
    EXPECT_FALSE(ids.contains("auto_T1"));
    EXPECT_TRUE(ids.contains("mine"));
    EXPECT_TRUE(ids.contains("auto_L1"));
    EXPECT_TRUE(ids.contains("auto_L3"));
    for (const LotizacionRoadAxis& a : session.road_axes)
        EXPECT_NE(a.auto_key, QString("T1"));
}

struct BankFitCase {
    const char* label;
    QString storedSignature;
    bool withShift;
    bool fitsExpected;
};

class BankFitsAfterRebuild : public RoadPreparation,
                             public ::testing::WithParamInterface<BankFitCase>
{
};

TEST_P(BankFitsAfterRebuild, AreHandedBackByKeyUnlessTheGridWasReset)
{
    const BankFitCase& c = GetParam();
    session.base_ring = utmRect(0, 0, 176, 130);
    session.auto_layout.auto_streets = true;
    session.auto_layout.auto_orientation = false;
    session.auto_layout.grid_signature = c.storedSignature;
    if (c.withShift)
        session.auto_layout.axis_shifts.insert("L3", 0.5);
    LotizacionRoadAxis oldL1 = axisOf("auto_L1", {{0, 10, 0}, {176, 10, 0}}, 11.4);
    oldL1.auto_key = "L1";
    oldL1.bank_fits = {fitOf(3)};
    LotizacionRoadAxis oldL2a = axisOf("auto_L2", {{0, 60, 0}, {176, 60, 0}}, 11.4);
    oldL2a.auto_key = "L2";
    oldL2a.bank_fits = {fitOf(4)};
    // A later axis of the same key wins.
    LotizacionRoadAxis oldL2b = oldL2a;
    oldL2b.bank_fits = {fitOf(5), fitOf(6)};
    session.road_axes = {oldL1, oldL2a, oldL2b};

    RegeneratePass pass(session, options);
    LocalPathFrame frame(session.base_ring);
    prepareRoadAxes(pass);

    const LotizacionRoadAxis* l1 = axisById(session, "auto_L1");
    const LotizacionRoadAxis* l2 = axisById(session, "auto_L2");
    const LotizacionRoadAxis* l3 = axisById(session, "auto_L3");
    ASSERT_NE(l1, nullptr);
    ASSERT_NE(l2, nullptr);
    ASSERT_NE(l3, nullptr);
    EXPECT_EQ(session.auto_layout.road_rebuild_flag_a, !c.fitsExpected) << c.label;
    if (c.fitsExpected) {
        EXPECT_EQ(l1->bank_fits, oldL1.bank_fits) << c.label;
        EXPECT_EQ(l2->bank_fits, oldL2b.bank_fits) << c.label;
    } else {
        EXPECT_TRUE(l1->bank_fits.isEmpty()) << c.label;
        EXPECT_TRUE(l2->bank_fits.isEmpty()) << c.label;
    }
    EXPECT_TRUE(l3->bank_fits.isEmpty()) << c.label;
}

INSTANTIATE_TEST_SUITE_P(Cases, BankFitsAfterRebuild,
                         ::testing::Values(BankFitCase{"same grid", "R4C2P0", true, true},
                                           BankFitCase{"first rebuild", "", true, true},
                                           BankFitCase{"adjustments reset", "R9C9P0", true, false}),
                         [](const auto& caseInfo) {
                             return std::string(caseInfo.param.fitsExpected ? "Kept" : "Dropped") +
                                    std::to_string(caseInfo.index);
                         });

// Land 200 × 100 with two streets across it (y 30 and 70) and one along it (x 100): six
// free pieces; merging the two middle ones cuts the middle of the long street.
class MergeBridges : public RoadPreparation
{
protected:
    MergeBridges()
    {
        LotizacionRoadAxis low = axisOf("h1", {{0, 30, 0}, {200, 30, 0}}, 10);
        LotizacionRoadAxis high = axisOf("h2", {{0, 70, 0}, {200, 70, 0}}, 10);
        LotizacionRoadAxis cross = axisOf("v", {{100, 0, 0}, {100, 100, 0}}, 10);
        cross.vertex_widths = {10, 10};
        session.road_axes = {low, high, cross};
    }

    int freePieces(const RegeneratePass& pass) const
    {
        return int(ringsFromPath(robustSubtracted(pass.landPath, pass.roadUnion),
                                 options.minBlockPieceArea)
                       .size());
    }

    void run(RegeneratePass& pass)
    {
        pass.landPath = pathFromRing(session.base_ring);
        rebuildRoadPolygons(session, options, pass.landPath, pass.roadUnion);
        ASSERT_EQ(freePieces(pass), 6);
        applyBlockMergeBridges(pass);
    }

    Vec3 at(double x, double y) const { return utm({{x, y, 0}}).front(); }
};

TEST_F(MergeBridges, AnAxisCrossingTheBridgeBecomesTwoPieces)
{
    session.block_merges = {{at(50, 50), at(150, 50)}};
    RegeneratePass pass(session, options);
    LocalPathFrame frame(session.base_ring);
    run(pass);

    EXPECT_EQ(idsOf(session), (QStringList{"h1", "h2", "v_u1", "v_u2"}));
    const LotizacionRoadAxis* first = axisById(session, "v_u1");
    const LotizacionRoadAxis* second = axisById(session, "v_u2");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(first->vertex_widths.isEmpty());
    EXPECT_TRUE(second->vertex_widths.isEmpty());
    EXPECT_NEAR(first->points.front().y, kN + 0.0, 1e-6);
    EXPECT_NEAR(first->points.back().y, kN + 35.0, 1e-6);
    EXPECT_NEAR(second->points.front().y, kN + 65.0, 1e-6);
    EXPECT_NEAR(second->points.back().y, kN + 100.0, 1e-6);
    // The two middle pieces are one now, and the road polygons were made again.
    EXPECT_EQ(freePieces(pass), 5);
    for (const LotizacionRoadPreview& road : session.road_polygons)
        EXPECT_FALSE(pointInRing(at(100, 50), road.polygon)) << road.id.toStdString();
}

TEST_F(MergeBridges, AutomaticPiecesTakeNumberedKeysAndDetachedPiecesStayAway)
{
    session.road_axes[2].id = "auto_T1";
    session.road_axes[2].auto_key = "T1";
    session.auto_layout.detached_keys = {"T1.u2"};
    session.block_merges = {{at(50, 50), at(150, 50)}};
    RegeneratePass pass(session, options);
    LocalPathFrame frame(session.base_ring);
    run(pass);

    EXPECT_EQ(idsOf(session), (QStringList{"h1", "h2", "auto_T1_u1"}));
    ASSERT_EQ(session.road_axes.size(), 3);
    EXPECT_EQ(session.road_axes[2].auto_key, QString("T1.u1"));
}

TEST_F(MergeBridges, AShortPieceIsDroppedButKeepsItsNumber)
{
    // The cross street starts 0.3 m below the bridge: that stub is no road.
    session.road_axes[2].points = utm({{100, 34.7, 0}, {100, 100, 0}});
    session.road_axes[2].vertex_widths.clear();
    session.block_merges = {{at(50, 50), at(150, 50)}};
    RegeneratePass pass(session, options);
    LocalPathFrame frame(session.base_ring);
    pass.landPath = pathFromRing(session.base_ring);
    rebuildRoadPolygons(session, options, pass.landPath, pass.roadUnion);
    applyBlockMergeBridges(pass);

    EXPECT_EQ(idsOf(session), (QStringList{"h1", "h2", "v_u2"}));
}

TEST_F(MergeBridges, AnAxisEndingInsideTheBridgeIsShortened)
{
    // A second stretch drawn over the cross street from the middle up: one piece is left,
    // with as many points as the axis, and it still has to leave the bridge.
    session.road_axes.append(axisOf("tramo", {{100, 50, 0}, {100, 100, 0}}, 10));
    session.block_merges = {{at(50, 50), at(150, 50)}};
    RegeneratePass pass(session, options);
    LocalPathFrame frame(session.base_ring);
    run(pass);

    EXPECT_EQ(idsOf(session), (QStringList{"h1", "h2", "v_u1", "v_u2", "tramo_u1"}));
    const LotizacionRoadAxis* piece = axisById(session, "tramo_u1");
    ASSERT_NE(piece, nullptr);
    EXPECT_NEAR(piece->points.front().y, kN + 65.0, 1e-6);
    EXPECT_NEAR(piece->points.back().y, kN + 100.0, 1e-6);
    EXPECT_EQ(freePieces(pass), 5);
    for (const LotizacionRoadPreview& road : session.road_polygons)
        EXPECT_FALSE(pointInRing(at(100, 55), road.polygon)) << road.id.toStdString();
}

TEST_F(MergeBridges, PairsInOneRingOrOutsideTheLandChangeNothing)
{
    const QList<QPair<Vec3, Vec3>> pairs[] = {
        {{at(50, 50), at(60, 50)}},   // both in the same piece
        {{at(50, 50), at(250, 50)}},  // one outside every piece
        {{at(100, 50), at(150, 50)}}, // one on the road
    };
    for (const auto& merges : pairs) {
        LotizacionSession copy = session;
        copy.block_merges = merges;
        RegeneratePass pass(copy, options);
        LocalPathFrame frame(copy.base_ring);
        pass.landPath = pathFromRing(copy.base_ring);
        rebuildRoadPolygons(copy, options, pass.landPath, pass.roadUnion);
        const QList<LotizacionRoadPreview> roadsBefore = copy.road_polygons;
        applyBlockMergeBridges(pass);
        EXPECT_EQ(copy.road_axes, session.road_axes);
        EXPECT_EQ(copy.road_polygons.size(), roadsBefore.size());
        EXPECT_EQ(freePieces(pass), 6);
    }
}

TEST_F(MergeBridges, TheBridgeReachesAcrossTheWidestVertexWidth)
{
    // One road of width 2 that is 30 m wide by its vertex widths, splitting the land in
    // two: merging both halves takes the whole road away.
    LotizacionRoadAxis wide = axisOf("wide", {{100, 0, 0}, {100, 100, 0}}, 2);
    wide.vertex_widths = {30, 30};
    session.road_axes = {wide};
    session.block_merges = {{at(50, 60), at(150, 60)}};
    RegeneratePass pass(session, options);
    LocalPathFrame frame(session.base_ring);
    pass.landPath = pathFromRing(session.base_ring);
    rebuildRoadPolygons(session, options, pass.landPath, pass.roadUnion);
    ASSERT_EQ(freePieces(pass), 2);
    applyBlockMergeBridges(pass);
    EXPECT_TRUE(session.road_axes.isEmpty());
    EXPECT_TRUE(session.road_polygons.isEmpty());
    EXPECT_EQ(freePieces(pass), 1);
}

} // namespace
