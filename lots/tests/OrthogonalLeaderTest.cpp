#include "lots/OrthogonalLeader.h"

#include "lots/tests/LeaderTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Velmo;
using LeaderTest::pointNear;
using LeaderTest::rectNear;

TEST(OrthogonalLeader, CandidateGeometryFollowsDirectionAndOffset)
{
    // Hand-computed: leg L = leaderLength × h, shelf 1.25 L signed by the direction's x,
    // lateral vector (-u.y, u.x) × offset moves the shelf end only.
    struct Case {
        const char* name;
        QPointF anchor;
        QPointF direction;
        double h, ll;
        QSizeF textSize;
        double minWidth, offset;
        QPointF elbow, shelfEnd;
        QRectF textRect;
        int alignment;
    };
    const Case cases[] = {
        {"rightward_unnormalised_direction",
         {0, 0},
         {2, 0},
         1,
         2,
         {3, 1.2},
         3,
         0,
         {2, 0},
         {4.5, 0},
         {4.5, -0.6, 3, 1.2},
         0x81},
        {"leftward_shelf_ends_at_text_right",
         {0, 0},
         {-1, 0},
         1,
         2,
         {3, 1.2},
         3,
         0,
         {-2, 0},
         {-4.5, 0},
         {-7.5, -0.6, 3, 1.2},
         0x82},
        {"vertical_keeps_shelf_right",
         {1, 1},
         {0, -1},
         1,
         2,
         {3, 1.2},
         3,
         0,
         {1, -1},
         {3.5, -1},
         {3.5, -1.6, 3, 1.2},
         0x81},
        {"zero_direction_goes_to_smaller_y",
         {0, 0},
         {0, 0},
         1,
         2,
         {3, 1.2},
         3,
         0.5,
         {0, -2},
         {3.0, -2},
         {3.0, -2.6, 3, 1.2},
         0x81},
        {"lateral_offset_slants_shelf",
         {0, 0},
         {1, 0},
         1,
         2,
         {3, 1.2},
         3,
         2,
         {2, 0},
         {4.5, 2},
         {4.5, 1.4, 3, 1.2},
         0x81},
        {"diagonal_three_four_five",
         {0, 0},
         {3, 4},
         2,
         1,
         {5, 2.4},
         6,
         0,
         {1.2, 1.6},
         {3.7, 1.6},
         {3.7, 0.4, 6, 2.4},
         0x81},
        {"small_text_reserves_minimum",
         {0, 0},
         {1, 0},
         1,
         2,
         {0.5, 0.3},
         3,
         0,
         {2, 0},
         {4.5, 0},
         {4.5, -0.5, 3, 1},
         0x81},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const OrthogonalLeaderCandidate c = buildOrthogonalLeaderCandidate(
            row.anchor, row.direction, row.h, row.ll, row.textSize, row.minWidth, row.offset);
        EXPECT_TRUE(c.screen.valid);
        EXPECT_TRUE(pointNear(c.anchor, row.anchor, 1e-12));
        EXPECT_TRUE(pointNear(c.elbow, row.elbow, 1e-12));
        EXPECT_TRUE(pointNear(c.shelfEnd, row.shelfEnd, 1e-12));
        EXPECT_TRUE(rectNear(c.textRect, row.textRect, 1e-12));
        EXPECT_EQ(c.alignment, row.alignment);
        EXPECT_TRUE(pointNear(c.screen.elbow, row.elbow, 1e-12));
        EXPECT_TRUE(pointNear(c.screen.shelfEnd, row.shelfEnd, 1e-12));
        EXPECT_TRUE(rectNear(c.screen.textRect, row.textRect, 1e-12));
        // The shape covers the leader and the text grown by half its height.
        const double hh = row.textRect.height();
        EXPECT_TRUE(c.screen.shape.contains(
            row.textRect.adjusted(-hh / 2 + 1e-6, -hh / 2 + 1e-6, hh / 2 - 1e-6, hh / 2 - 1e-6)));
        EXPECT_TRUE(c.screen.shape.contains(row.anchor));
        EXPECT_TRUE(c.screen.shape.contains((row.anchor + row.elbow) / 2));
        EXPECT_FALSE(c.screen.shape.contains(row.textRect.topLeft() - QPointF(hh, hh)));
    }
}

TEST(OrthogonalLeader, NonPositiveSizesGiveOnlyTheAnchor)
{
    struct Case {
        const char* name;
        double h, ll;
    };
    const Case cases[] = {
        {"zero_text_height", 0, 2}, {"zero_leader_length", 1, 0}, {"negative_text_height", -1, 2}};
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const OrthogonalLeaderCandidate c =
            buildOrthogonalLeaderCandidate({3, 4}, {1, 0}, row.h, row.ll, {3, 1}, 3, 0);
        EXPECT_TRUE(pointNear(c.anchor, {3, 4}, 0));
        EXPECT_TRUE(pointNear(c.elbow, {0, 0}, 0));
        EXPECT_EQ(c.alignment, 0x81);
        EXPECT_FALSE(c.screen.valid);
        EXPECT_TRUE(c.screen.shape.isEmpty());
        EXPECT_TRUE(pointNear(c.screen.anchor, {0, 0}, 0));
    }
}

TEST(OrthogonalLeader, LanesAlternateDirectionsOverGrowingOffsets)
{
    // Offsets 0, -s, +s, -2s, ...; s = max(1.45, 0.45 × LL) × h. Direction A = (1, 0)
    // puts the lateral offset on the shelf end's y, direction B = (-1, 0) on minus y.
    struct Case {
        const char* name;
        double h, ll;
        int lanes;
        QList<double> offsets;
    };
    const Case cases[] = {
        {"one_lane", 1, 2, 1, {0}},
        {"three_lanes_short_leader", 1, 2, 3, {0, -1.45, 1.45}},
        {"four_lanes_long_leader", 2, 4, 4, {0, -3.6, 3.6, -7.2}},
        {"no_lanes", 1, 2, 0, {}},
        {"negative_lanes", 1, 2, -2, {}},
        {"zero_text_height", 0, 2, 3, {}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const QList<OrthogonalLeaderCandidate> lanes = buildOrthogonalLeaderCandidateLanes(
            {0, 0}, {1, 0}, {-1, 0}, row.h, row.ll, {3, 1}, 3, row.lanes);
        ASSERT_EQ(lanes.size(), 2 * row.offsets.size());
        for (qsizetype i = 0; i < row.offsets.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_NEAR(lanes[2 * i].shelfEnd.y(), row.offsets[i], 1e-12);
            EXPECT_GT(lanes[2 * i].shelfEnd.x(), 0);
            EXPECT_NEAR(lanes[2 * i + 1].shelfEnd.y(), -row.offsets[i], 1e-12);
            EXPECT_LT(lanes[2 * i + 1].shelfEnd.x(), 0);
        }
    }
}

TEST(OrthogonalLeader, TextSizeScalesWithHeight)
{
    LeaderTest::ensureGuiApplication();
    const QSizeF m = directrixTextSize(1.0, QStringLiteral("M"));
    EXPECT_EQ(directrixTextSize(1.0, QString()), m);
    EXPECT_DOUBLE_EQ(m.height(), 1.2);
    EXPECT_GT(m.width(), 0.32);
    const QSizeF twice = directrixTextSize(2.5, QStringLiteral("12.34"));
    const QSizeF once = directrixTextSize(1.0, QStringLiteral("12.34"));
    EXPECT_NEAR(twice.width(), 2.5 * once.width(), 1e-9);
    EXPECT_DOUBLE_EQ(twice.height(), 3.0);
    // Arial (and its metric twin) has tabular figures: digits of equal count measure
    // the same, and each further digit adds the same width.
    EXPECT_NEAR(directrixTextSize(1, QStringLiteral("8888")).width(),
                directrixTextSize(1, QStringLiteral("1111")).width(), 1e-9);
    const double two = directrixTextSize(1, QStringLiteral("11")).width();
    const double three = directrixTextSize(1, QStringLiteral("111")).width();
    const double four = directrixTextSize(1, QStringLiteral("1111")).width();
    EXPECT_NEAR(four - three, three - two, 1e-9);
    EXPECT_GT(three, two);
}

TEST(OrthogonalLeader, RenderedTextRectFollowsMultileaderLanding)
{
    LeaderTest::ensureGuiApplication();
    // h = 1, LL = 2: bend 2 along the leg, landing 2.75 and dogleg 0.9 further, so the
    // dogleg ends 5.65 from the anchor; the rectangle is 1.4 high with its bottom 0.2
    // below the dogleg end.
    const QString text = QStringLiteral("12.34");
    const double w = std::max(5 * 0.6, directrixTextSize(1, text).width());
    struct Case {
        const char* name;
        QPointF direction;
        bool inside;
        QPointF dogleg;
        QRectF expected;
    };
    const Case cases[] = {
        {"rightward_shelf", {1, 0}, false, {0, 0}, {5.65, -1.2, w, 1.4}},
        // Text point 0.25 + 0.6 × 5 left of the dogleg end; a full width each side.
        {"leftward_shelf_doubles_width",
         {-1, 0},
         false,
         {0, 0},
         {-5.65 - 3.25 - w, -1.2, 2 * w, 1.4}},
        {"inside_elbow_lands_upward", {1, 0}, true, {0, 1}, {2, 3.65 - 1.2, w, 1.4}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const OrthogonalLeaderCandidate c =
            buildOrthogonalLeaderCandidate({0, 0}, row.direction, 1, 2, {w, 1.2}, 3, 0);
        EXPECT_TRUE(rectNear(directrixRenderedTextRect(c, row.inside, row.dogleg, 1, 2, text),
                             row.expected, 1e-9));
    }
    const OrthogonalLeaderCandidate degenerate =
        buildOrthogonalLeaderCandidate({0, 0}, {1, 0}, 0, 2, {3, 1}, 3, 0);
    EXPECT_EQ(directrixRenderedTextRect(degenerate, false, {}, 1, 2, text), degenerate.textRect);
}

TEST(OrthogonalLeader, InwardDoglegAvoidsObstaclesAndPrefersDepth)
{
    // A 20 × 20 lot, leader from the bottom side straight up (y up here). The deepest
    // text is at 60° or 120° (steeper ones are too close to the leader); an obstacle on
    // one side sends the landing to the other.
    const QList<QPointF> ring{{0, 0}, {20, 0}, {20, 20}, {0, 20}};
    const QPainterPath lot = LeaderTest::polygonPath(ring);
    const QPointF at60(std::cos(M_PI / 3), std::sin(M_PI / 3));
    const QPointF at120(std::cos(2 * M_PI / 3), std::sin(2 * M_PI / 3));
    struct Case {
        const char* name;
        QRectF obstacle;
        QPointF expected;
    };
    const Case cases[] = {
        {"obstacle_right", {12.5, 1, 7, 18}, at120},
        {"obstacle_left", {0.5, 1, 7, 18}, at60},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const QPointF d = chooseBestDoglegDirectionForInward({10, 0}, {0, 3}, 1, 2, 4, lot, ring,
                                                             {LeaderTest::rectPath(row.obstacle)});
        EXPECT_TRUE(pointNear(d, row.expected, 1e-9));
    }

    struct Degenerate {
        const char* name;
        QPointF direction;
        double h, ll;
        QPainterPath lot;
    };
    const Degenerate degenerate[] = {
        {"empty_lot_path", {0, 1}, 1, 2, QPainterPath()},
        {"zero_direction", {0, 0}, 1, 2, lot},
        {"zero_text_height", {0, 1}, 0, 2, lot},
        {"zero_leader_length", {0, 1}, 1, 0, lot},
    };
    for (const Degenerate& row : degenerate) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(pointNear(chooseBestDoglegDirectionForInward({10, 0}, row.direction, row.h,
                                                                 row.ll, 4, row.lot, ring, {}),
                              {1, 0}, 0));
    }
}
