#include "lots/DistanceDirectrices.h"

#include "lots/tests/LeaderTestSupport.h"

#include <gtest/gtest.h>

#include <QSet>

#include <cmath>

using namespace Velmo;
using LeaderTest::pointNear;
using LeaderTest::rectPath;

namespace
{

DirectrixSegmentInput side(int index, const QPointF& a, const QPointF& b,
                           const QString& text = QStringLiteral("1.00"))
{
    DirectrixSegmentInput s;
    s.segmentIndex = index;
    s.start = a;
    s.end = b;
    s.anchor = (a + b) / 2;
    s.length = std::hypot(b.x() - a.x(), b.y() - a.y());
    s.text = text;
    return s;
}

DirectrixEngineConfig config(const QPointF& interior, int lanes = 41)
{
    DirectrixEngineConfig c;
    c.textHeight = 1.0;
    c.leaderLength = 2.0;
    c.interiorPoint = interior;
    c.laneCount = lanes;
    return c;
}

QRectF textOf(const DirectrixPlan& plan, const DirectrixEngineConfig& c)
{
    return directrixRenderedTextRect(plan.leader, plan.elbowInside, plan.doglegDirection,
                                     c.textHeight, plan.leaderLength, plan.text);
}

QRectF pad(const QRectF& r, double h)
{
    return r.adjusted(-h / 4, -h / 4, h / 4, h / 4);
}

// A 10 × 10 lot whose right side is cut into short pieces (corners listed in ring order).
const QList<QPointF> kNotchedSquare{{0, 0},  {10, 0}, {10, 2}, {10, 3},  {10, 5},
                                    {10, 6}, {10, 8}, {10, 9}, {10, 10}, {0, 10}};

// Every plan's text (padded by a quarter text height) is clear of the other plans'
// texts and of the obstacles given on entry, and its reserved path covers it.
::testing::AssertionResult textsClear(const QList<DirectrixPlan>& plans,
                                      const QList<QPainterPath>& reservedAfter,
                                      const QList<QPainterPath>& obstaclesBefore,
                                      const DirectrixEngineConfig& c)
{
    QList<QRectF> texts;
    for (const DirectrixPlan& plan : plans)
        texts << pad(textOf(plan, c), c.textHeight);
    ::testing::AssertionResult apart = LeaderTest::rectanglesDisjoint(texts, 0);
    if (!apart)
        return apart;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        for (const QPainterPath& o : obstaclesBefore)
            if (o.intersects(texts[i]))
                return ::testing::AssertionFailure()
                       << "text of side " << plans[i].segmentIndex << " "
                       << LeaderTest::str(texts[i]) << " meets an obstacle "
                       << LeaderTest::str(o.boundingRect());
        const QPainterPath& reserved = reservedAfter[obstaclesBefore.size() + i];
        if (!reserved.boundingRect().adjusted(-1e-6, -1e-6, 1e-6, 1e-6).contains(texts[i]))
            return ::testing::AssertionFailure()
                   << "reserved path of side " << plans[i].segmentIndex << " "
                   << LeaderTest::str(reserved.boundingRect()) << " misses its text "
                   << LeaderTest::str(texts[i]);
    }
    return ::testing::AssertionSuccess();
}

class DistanceDirectrices : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { LeaderTest::ensureGuiApplication(); }
};

} // namespace

TEST_F(DistanceDirectrices, NothingToPlanLeavesReservedPathsAlone)
{
    const QPainterPath lot = LeaderTest::polygonPath(kNotchedSquare);
    const QList<DirectrixSegmentInput> one{side(2, {10, 2}, {10, 3})};
    DirectrixEngineConfig zeroHeight = config({5, 5});
    zeroHeight.textHeight = 0;
    DirectrixEngineConfig zeroLeader = config({5, 5});
    zeroLeader.leaderLength = 0;
    struct Case {
        const char* name;
        QList<DirectrixSegmentInput> segments;
        DirectrixEngineConfig cfg;
    };
    const Case cases[] = {
        {"no_segments", {}, config({5, 5})},
        {"zero_text_height", one, zeroHeight},
        {"zero_leader_length", one, zeroLeader},
        {"only_degenerate_segment", {side(1, {10, 2}, {10, 2 + 1e-10})}, config({5, 5})},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        QList<QPainterPath> reserved{rectPath({50, 50, 1, 1})};
        EXPECT_TRUE(planDistanceDirectrices(row.segments, row.cfg, lot, kNotchedSquare, &reserved)
                        .isEmpty());
        EXPECT_EQ(reserved.size(), 1);
    }
}

TEST_F(DistanceDirectrices, OnePlanAndOnePathPerSideInIndexOrder)
{
    const QPainterPath lot = LeaderTest::polygonPath(kNotchedSquare);
    const DirectrixEngineConfig c = config({5, 5});
    const QList<DirectrixSegmentInput> segments{
        side(7, {10, 8}, {10, 9}), side(3, {10, 2}, {10, 3}),
        side(9, {10, 5}, {10, 5}), // degenerate: no plan, no path
        side(5, {10, 5}, {10, 6})};
    const QList<QPainterPath> before{rectPath({60, 0, 2, 2}), rectPath({-40, 0, 2, 2})};
    QList<QPainterPath> reserved = before;
    const QList<DirectrixPlan> plans =
        planDistanceDirectrices(segments, c, lot, kNotchedSquare, &reserved);
    ASSERT_EQ(plans.size(), 3);
    EXPECT_EQ(plans[0].segmentIndex, 3);
    EXPECT_EQ(plans[1].segmentIndex, 5);
    EXPECT_EQ(plans[2].segmentIndex, 7);
    ASSERT_EQ(reserved.size(), 5);
    EXPECT_EQ(reserved[0], before[0]);
    EXPECT_EQ(reserved[1], before[1]);
    EXPECT_TRUE(textsClear(plans, reserved, before, c));
    for (const DirectrixPlan& plan : plans) {
        SCOPED_TRACE(plan.segmentIndex);
        EXPECT_EQ(plan.text, QStringLiteral("1.00"));
        EXPECT_TRUE(plan.leader.screen.valid);
        // Anchors sit on the side x = 10, half way along it.
        EXPECT_DOUBLE_EQ(plan.leader.anchor.x(), 10.0);
    }

    // Without a path list the same plans come back.
    const QList<DirectrixPlan> unreserved =
        planDistanceDirectrices(segments, c, lot, kNotchedSquare, nullptr);
    ASSERT_EQ(unreserved.size(), 3);
    const QList<QPainterPath> none;
    QList<QPainterPath> fresh;
    const QList<DirectrixPlan> withEmpty =
        planDistanceDirectrices(segments, c, lot, kNotchedSquare, &fresh);
    for (qsizetype i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(unreserved[i].segmentIndex, withEmpty[i].segmentIndex);
        EXPECT_EQ(unreserved[i].leader.elbow, withEmpty[i].leader.elbow);
        EXPECT_EQ(unreserved[i].leader.shelfEnd, withEmpty[i].leader.shelfEnd);
    }
}

TEST_F(DistanceDirectrices, InteriorPointOnTheSideLineMakesMinusNormalOutward)
{
    // Side (0,0)-(2,0): n = (0, 1); the interior point on the line counts as inward
    // along n, so the leader leaves along (0, -1): elbow 2 below the anchor.
    const QList<DirectrixPlan> plans = planDistanceDirectrices(
        {side(0, {0, 0}, {2, 0})}, config({5, 0}, 0), QPainterPath(), {}, nullptr);
    ASSERT_EQ(plans.size(), 1);
    EXPECT_TRUE(pointNear(plans[0].leader.elbow, {1, -2}, 1e-12));
    EXPECT_FALSE(plans[0].elbowInside);
    EXPECT_TRUE(pointNear(plans[0].doglegDirection, {0, 0}, 0));
    EXPECT_DOUBLE_EQ(plans[0].leaderLength, 2.0);
}

TEST_F(DistanceDirectrices, CollidingTextLooksForAFreeLeader)
{
    // Side (10,4)-(10,6) of a 10 × 10 lot, h = 1, LL = 2. The outward leader's shape
    // ends at y = 3.8 above, but its written text (dogleg end 5.65 right of the anchor,
    // 1.4 high, bottom 0.2 below the shelf) padded by h/4 reaches y = 3.55: a thin
    // obstacle at y 3.6..3.7 hits only the written text.
    const QList<QPointF> ring{{0, 0}, {10, 0}, {10, 4}, {10, 6}, {10, 10}, {0, 10}};
    const QPainterPath lot = LeaderTest::polygonPath(ring);
    const QPainterPath strip = rectPath({16, 3.6, 1, 0.1});
    const DirectrixSegmentInput s = side(4, {10, 4}, {10, 6});

    // No lanes: the primary stays although its text collides.
    {
        const DirectrixEngineConfig c = config({5, 5}, 0);
        QList<QPainterPath> reserved{strip};
        const QList<DirectrixPlan> plans = planDistanceDirectrices({s}, c, lot, ring, &reserved);
        ASSERT_EQ(plans.size(), 1);
        EXPECT_TRUE(pointNear(plans[0].leader.elbow, {12, 5}, 1e-12));
        EXPECT_TRUE(strip.intersects(pad(textOf(plans[0], c), 1.0)));
        EXPECT_EQ(reserved.size(), 2);
    }
    // With lanes: every outward lane writes the same text, so the inward leader is
    // taken; its elbow (8, 5) lies inside the lot and its text lands along a unit
    // dogleg direction.
    {
        const DirectrixEngineConfig c = config({5, 5});
        QList<QPainterPath> reserved{strip};
        const QList<DirectrixPlan> plans = planDistanceDirectrices({s}, c, lot, ring, &reserved);
        ASSERT_EQ(plans.size(), 1);
        const DirectrixPlan& plan = plans[0];
        EXPECT_TRUE(pointNear(plan.leader.elbow, {8, 5}, 1e-12));
        EXPECT_TRUE(plan.elbowInside);
        EXPECT_NEAR(std::hypot(plan.doglegDirection.x(), plan.doglegDirection.y()), 1.0, 1e-12);
        EXPECT_DOUBLE_EQ(plan.leaderLength, 2.0);
        EXPECT_TRUE(textsClear(plans, reserved, {strip}, c));
    }
    // Everything around is taken: no trial is free. Every text lies wholly inside the
    // obstacle's bounds, so a fallback could only be a text no larger than the first
    // choice's; a leftward text (twice as wide) never replaces it.
    {
        const DirectrixEngineConfig c = config({5, 5});
        QList<QPainterPath> reserved{rectPath({-100, -100, 200, 200})};
        const QList<DirectrixPlan> plans = planDistanceDirectrices({s}, c, lot, ring, &reserved);
        ASSERT_EQ(plans.size(), 1);
        const QRectF first = directrixRenderedTextRect(
            buildOrthogonalLeaderCandidate({10, 5}, {1, 0}, 1, 2, directrixTextSize(1, s.text), 3,
                                           0),
            false, {}, 1, 2, s.text);
        const QRectF chosen = textOf(plans[0], c);
        EXPECT_LE(chosen.width() * chosen.height(), first.width() * first.height() + 1e-9);
        EXPECT_TRUE(reserved[0].intersects(pad(chosen, 1.0)));
        EXPECT_EQ(reserved.size(), 2);
    }
}

TEST_F(DistanceDirectrices, DenseSubdivisionKeepsAllTextsApart)
{
    // A row of lots, each a 16-sided ring of short sides (about 1.2 long), planned one
    // after the other with one shared list of reserved paths; a street name already
    // drawn above the row. Every side gets a label; no text may meet another one or
    // the street name.
    const DirectrixEngineConfig base = config({0, 0});
    const QList<QPainterPath> before{rectPath({-5, -12, 60, 2})};
    QList<QPainterPath> reserved = before;
    QList<DirectrixPlan> all;
    for (int lot = 0; lot < 4; ++lot) {
        SCOPED_TRACE(lot);
        const QPointF centre(lot * 14.0, 0);
        const QList<QPointF> ring = LeaderTest::regularRing(centre, 3.0, 16, 0.2);
        DirectrixEngineConfig c = base;
        c.textHeight = 0.5;
        c.interiorPoint = centre;
        QList<DirectrixSegmentInput> segments;
        for (int i = 0; i < ring.size(); ++i)
            segments << side(100 * lot + i, ring[i], ring[(i + 1) % ring.size()],
                             QStringLiteral("1.17"));
        const QList<DirectrixPlan> plans =
            planDistanceDirectrices(segments, c, LeaderTest::polygonPath(ring), ring, &reserved);
        ASSERT_EQ(plans.size(), 16);
        all << plans;
    }
    DirectrixEngineConfig c = base;
    c.textHeight = 0.5;
    EXPECT_TRUE(textsClear(all, reserved, before, c));
}
