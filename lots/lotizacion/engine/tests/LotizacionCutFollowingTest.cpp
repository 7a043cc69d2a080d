#include "lots/lotizacion/engine/LotizacionCutFollowing.h"

#include "LotizacionEngineFixtures.h"
#include "lots/lotizacion/engine/LotizacionEngine.h"
#include "testing/QtPrinters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace Velmo;
using namespace Velmo::lotengine;
using namespace Velmo::lotfixtures;

namespace
{

Vec3 at(double x, double y, double z = 0.0)
{
    return Vec3{kE + x, kN + y, z};
}

QList<Vec3> turnedAbout(const QList<Vec3>& ring, const Vec3& centre, double degrees)
{
    const double a = degrees * std::numbers::pi / 180.0;
    QList<Vec3> out;
    for (const Vec3& p : ring) {
        const double dx = p.x - centre.x;
        const double dy = p.y - centre.y;
        out.append(Vec3{centre.x + dx * std::cos(a) - dy * std::sin(a),
                        centre.y + dx * std::sin(a) + dy * std::cos(a), 0.0});
    }
    return out;
}

::testing::AssertionResult near(const Vec3& got, const Vec3& want)
{
    if (std::hypot(got.x - want.x, got.y - want.y) <= 1e-6 && got.z == want.z)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << got.x - kE << ", " << got.y - kN << ", " << got.z << ") instead of ("
           << want.x - kE << ", " << want.y - kN << ", " << want.z << ") (local)";
}

LotizacionBlockZone zoneAt(const Vec3& anchor)
{
    LotizacionBlockZone z;
    z.anchor = anchor;
    return z;
}

// One block 40 m × 20 m with a cross cut at 10 m from its west end and a zone anchored
// at its centre (front point in the west piece).
LotizacionSession cutBlock()
{
    LotizacionSession s;
    s.blocks = {blockWith("b", utmRect(0, 0, 40, 20))};
    s.block_cuts = {{at(10, -2, 3.0), at(10, 22, 3.0)}};
    LotizacionBlockZone zone = zoneAt(at(20, 10));
    zone.has_front_point = true;
    zone.front_point = at(10, 5);
    s.block_zones = {zone};
    return s;
}

} // namespace

TEST(LotizacionCutFollowing, StretchedBlockCarriesCutAndAnchorAlong)
{
    LotizacionSession s = cutBlock();
    const QList<LotizacionBlock> previous = s.blocks;
    s.blocks[0].ring = utmRect(0, 0, 50, 20); // the east end moved 10 m
    followBlockCuts(s, previous);
    ASSERT_EQ(s.block_cuts.size(), 1);
    ASSERT_EQ(s.block_cuts[0].size(), 2);
    // 10 m of 40 becomes 12.5 m of 50; the cut's heights are dropped.
    EXPECT_TRUE(near(s.block_cuts[0][0], at(12.5, -2)));
    EXPECT_TRUE(near(s.block_cuts[0][1], at(12.5, 22)));
    EXPECT_TRUE(near(s.block_zones[0].anchor, at(25, 10)));
    EXPECT_TRUE(near(s.block_zones[0].front_point, at(12.5, 5)));
}

TEST(LotizacionCutFollowing, ShrunkAndShiftedAcrossBlockFollowsBothAxes)
{
    LotizacionSession s = cutBlock();
    const QList<LotizacionBlock> previous = s.blocks;
    // West end moved 8 m east (u: 8 … 40) and the block made 4 m shallower from the south
    // (v: 4 … 20): u' = 8 + u·32/40, v' = 4 + v·16/20.
    s.blocks[0].ring = utmRect(8, 4, 40, 20);
    followBlockCuts(s, previous);
    EXPECT_TRUE(near(s.block_cuts[0][0], at(16, 4 - 1.6)));
    EXPECT_TRUE(near(s.block_cuts[0][1], at(16, 4 + 17.6)));
    EXPECT_TRUE(near(s.block_zones[0].anchor, at(24, 12)));
}

TEST(LotizacionCutFollowing, BlocksThatCannotBeFollowedKeepCutsAndZones)
{
    const QList<Vec3> base = utmRect(0, 0, 40, 20);
    struct Row {
        const char* name;
        QList<Vec3> newRing;
    };
    const Row rows[] = {
        {"unchanged_outline", base},
        {"changed_within_a_tenth_of_a_millimetre", utmRect(0, 0, 40.00005, 20)},
        {"turned_ten_degrees", turnedAbout(base, at(20, 10), 10.0)},
        // Grown at both ends so that the centroids still match: 200 m is five times 40.
        {"five_times_longer", utmRect(-80, 0, 120, 20)},
        {"no_block_at_the_old_place", utmRect(200, 0, 240, 20)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        LotizacionSession s = cutBlock();
        const LotizacionSession before = s;
        const QList<LotizacionBlock> previous = s.blocks;
        s.blocks[0].ring = r.newRing;
        followBlockCuts(s, previous);
        EXPECT_EQ(s.block_cuts, before.block_cuts); // bit for bit
        EXPECT_EQ(s.block_zones, before.block_zones);
    }
}

TEST(LotizacionCutFollowing, NothingToDoReturnsAtOnce)
{
    LotizacionSession s = cutBlock();
    const QList<LotizacionBlock> previous = s.blocks;
    s.blocks[0].ring = utmRect(0, 0, 50, 20);
    LotizacionSession noPrevious = s;
    followBlockCuts(noPrevious, {});
    EXPECT_EQ(noPrevious, s);
    LotizacionSession noBlocks = s;
    noBlocks.blocks.clear();
    const LotizacionSession noBlocksBefore = noBlocks;
    followBlockCuts(noBlocks, previous);
    EXPECT_EQ(noBlocks, noBlocksBefore);
}

TEST(LotizacionCutFollowing, CutFollowsTheBlockItRunsFurthestInside)
{
    // Block a (y 0 … 20) and block b (y 30 … 50) across a road; the cut runs 20 m inside
    // a and 5 m inside b, so it belongs to a.
    LotizacionSession s;
    s.blocks = {blockWith("a", utmRect(0, 0, 40, 20)), blockWith("b", utmRect(0, 30, 40, 50))};
    s.block_cuts = {{at(10, -1), at(10, 35)}};
    const QList<LotizacionBlock> previous = s.blocks;

    LotizacionSession onlyB = s;
    onlyB.blocks[1].ring = utmRect(0, 30, 50, 50);
    followBlockCuts(onlyB, previous);
    EXPECT_EQ(onlyB.block_cuts, s.block_cuts);

    LotizacionSession onlyA = s;
    onlyA.blocks[0].ring = utmRect(0, 0, 50, 20);
    followBlockCuts(onlyA, previous);
    EXPECT_TRUE(near(onlyA.block_cuts[0][0], at(12.5, -1)));
    EXPECT_TRUE(near(onlyA.block_cuts[0][1], at(12.5, 35))); // its part in b moves with a
}

TEST(LotizacionCutFollowing, ShortStubsStayWhereTheyAre)
{
    // A cut from the south road into the block: 0.4 m inside it belongs to no block.
    struct Row {
        const char* name;
        double reach; // m inside the block
        double expectedX;
    };
    for (const Row& r : {Row{"stub_of_0_4_m", 0.4, 10.0}, Row{"stub_of_1_5_m", 1.5, 12.5}}) {
        SCOPED_TRACE(r.name);
        LotizacionSession s;
        s.blocks = {blockWith("b", utmRect(0, 0, 40, 20))};
        s.block_cuts = {{at(10, -2), at(10, r.reach)}};
        const QList<LotizacionBlock> previous = s.blocks;
        s.blocks[0].ring = utmRect(0, 0, 50, 20);
        followBlockCuts(s, previous);
        EXPECT_NEAR(s.block_cuts[0][0].x - kE, r.expectedX, 1e-6);
        EXPECT_NEAR(s.block_cuts[0][1].x - kE, r.expectedX, 1e-6);
    }
}

TEST(LotizacionCutFollowing, ZonesFollowTheBlockHoldingTheirAnchor)
{
    LotizacionSession s;
    s.blocks = {blockWith("a", utmRect(0, 0, 40, 20)), blockWith("b", utmRect(0, 30, 40, 50))};
    s.block_zones = {zoneAt(at(30, 40)), zoneAt(at(30, 10)), zoneAt(at(30, 25)),
                     zoneAt(Vec3{std::nan(""), std::nan(""), 0})};
    const QList<LotizacionBlock> previous = s.blocks;
    LotizacionSession moved = s;
    moved.blocks[1].ring = utmRect(0, 30, 50, 50); // only b changes
    followBlockCuts(moved, previous);
    EXPECT_TRUE(near(moved.block_zones[0].anchor, at(37.5, 40)));
    EXPECT_FALSE(moved.block_zones[0].has_front_point);
    EXPECT_EQ(moved.block_zones[1], s.block_zones[1]); // in a, which kept its outline
    EXPECT_EQ(moved.block_zones[2], s.block_zones[2]); // on the road between them
    EXPECT_EQ(moved.block_zones[3], s.block_zones[3]); // an anchor that was never set
}

TEST(LotizacionCutFollowing, ZoneStillOwnsItsPieceAfterTheBlockGrew)
{
    // The zone of the west piece (x 0 … 10) keeps that piece, now x 0 … 12.5, and the east
    // piece stays without a zone.
    LotizacionSession s = cutBlock();
    s.block_zones[0].anchor = at(5, 10);
    const QList<LotizacionBlock> previous = s.blocks;
    s.blocks[0].ring = utmRect(0, 0, 50, 20);
    ASSERT_EQ(LotizacionEngine::blockZoneAt(s, 0, at(11.5, 10)), -1); // before: east piece
    followBlockCuts(s, previous);
    QList<Vec3> piece;
    EXPECT_EQ(LotizacionEngine::blockZoneAt(s, 0, at(11.5, 10), &piece), 0);
    EXPECT_NEAR(std::abs(lotizacionPolygonArea(piece)), 12.5 * 20, 1e-6);
    EXPECT_EQ(LotizacionEngine::blockZoneAt(s, 0, at(13.5, 10)), -1);
}
