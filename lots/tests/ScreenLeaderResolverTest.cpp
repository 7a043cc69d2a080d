#include "lots/ScreenLeaderResolver.h"

#include "lots/tests/LeaderTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Velmo;
using LeaderTest::rectPath;

namespace
{

// A label problem for an anchor with given outward / inward directions; the text is a
// fixed 3h × 1.2h box so no font is involved. The anchor is held a little off the
// outline, as a label anchor is, so that clean candidates exist.
ScreenLeaderProblem problemAt(int id, double priority, const QPointF& anchor,
                              const QPointF& outward, const QPointF& inward, int lanes,
                              double h = 1.0, double ll = 2.0)
{
    const QSizeF text(3 * h, 1.2 * h);
    ScreenLeaderProblem p;
    p.id = id;
    p.priority = priority;
    p.outward = buildOrthogonalLeaderCandidate(anchor, outward, h, ll, text, 3 * h, 0).screen;
    p.inward = buildOrthogonalLeaderCandidate(anchor, inward, h, ll, text, 3 * h, 0).screen;
    for (const OrthogonalLeaderCandidate& c :
         buildOrthogonalLeaderCandidateLanes(anchor, outward, inward, h, ll, text, 3 * h, lanes))
        p.alternatives << c.screen;
    return p;
}

QList<int> ids(const QList<ScreenLeaderPlacement>& placements)
{
    QList<int> out;
    for (const ScreenLeaderPlacement& p : placements)
        out << p.id;
    return out;
}

QList<QPainterPath> shapes(const QList<ScreenLeaderPlacement>& placements)
{
    QList<QPainterPath> out;
    for (const ScreenLeaderPlacement& p : placements)
        out << p.candidate.shape;
    return out;
}

// Every placement carries the candidate its index names, and the side flag agrees.
::testing::AssertionResult placementsConsistent(const QList<ScreenLeaderProblem>& problems,
                                                const QList<ScreenLeaderPlacement>& placements)
{
    if (problems.size() != placements.size())
        return ::testing::AssertionFailure()
               << placements.size() << " placements for " << problems.size() << " problems";
    for (const ScreenLeaderPlacement& pl : placements) {
        const auto it = std::find_if(problems.begin(), problems.end(),
                                     [&](const auto& p) { return p.id == pl.id; });
        if (it == problems.end())
            return ::testing::AssertionFailure() << "placement with unknown id " << pl.id;
        const ScreenLeaderCandidate expected = pl.candidateIndex >= 0
                                                   ? it->alternatives.value(pl.candidateIndex)
                                                   : (pl.outward ? it->outward : it->inward);
        if (expected.textRect != pl.candidate.textRect || expected.elbow != pl.candidate.elbow)
            return ::testing::AssertionFailure()
                   << "placement " << pl.id << " candidate differs from index "
                   << pl.candidateIndex;
        if (pl.candidateIndex >= 0 && pl.outward != (pl.candidateIndex % 2 == 0))
            return ::testing::AssertionFailure()
                   << "placement " << pl.id << " outward flag disagrees with index "
                   << pl.candidateIndex;
    }
    return ::testing::AssertionSuccess();
}

// Replays the greedy order: a placement whose problem had a clean alternative against
// the lot, the obstacles and the earlier placements must itself be clean.
::testing::AssertionResult greedyCleanWhenPossible(const QList<ScreenLeaderProblem>& problems,
                                                   const QList<ScreenLeaderPlacement>& placements,
                                                   const QPainterPath& lot,
                                                   const QList<QPainterPath>& obstacles)
{
    QList<QPainterPath> working = obstacles;
    int clean = 0;
    for (const ScreenLeaderPlacement& pl : placements) {
        const auto it = std::find_if(problems.begin(), problems.end(),
                                     [&](const auto& p) { return p.id == pl.id; });
        const bool possible =
            std::any_of(it->alternatives.begin(), it->alternatives.end(), [&](const auto& c) {
                return c.valid && screenLeaderCandidateClean(c, lot, working);
            });
        const bool chosenClean = screenLeaderCandidateClean(pl.candidate, lot, working);
        if (possible && !chosenClean)
            return ::testing::AssertionFailure()
                   << "label " << pl.id << " took unclean alternative " << pl.candidateIndex
                   << " though a clean one existed";
        clean += chosenClean;
        working << pl.candidate.shape;
    }
    return ::testing::AssertionSuccess() << clean << " of " << placements.size() << " clean";
}

} // namespace

TEST(ScreenLeaderResolver, CandidateSideAndPreferredSide)
{
    const QSizeF text(3, 1.2);
    const auto build = [&](QPointF dir) {
        return buildOrthogonalLeaderCandidate({0, 0}, dir, 1, 2, text, 3, 0).screen;
    };
    EXPECT_EQ(screenLeaderCandidateSide(build({1, 0})), 1);
    EXPECT_EQ(screenLeaderCandidateSide(build({-1, 1})), -1);
    EXPECT_EQ(screenLeaderCandidateSide(ScreenLeaderCandidate()), 0);
    ScreenLeaderCandidate vertical = build({1, 0});
    vertical.shelfEnd = vertical.elbow;
    vertical.anchor = vertical.textRect.center() + QPointF(1, 0);
    EXPECT_EQ(screenLeaderCandidateSide(vertical), -1);
    vertical.anchor = vertical.textRect.center() - QPointF(1, 0);
    EXPECT_EQ(screenLeaderCandidateSide(vertical), 1);
    vertical.anchor = vertical.textRect.center() + QPointF(0, 5);
    EXPECT_EQ(screenLeaderCandidateSide(vertical), 0);

    // A lot to the right of the anchor: the rightward alternative runs over it, so the
    // first clean (leftward) one decides; without a clean one the first defined side.
    const QPainterPath lot = rectPath({1, -10, 20, 20});
    ScreenLeaderProblem p;
    p.alternatives = {ScreenLeaderCandidate(), build({1, 0}), build({-1, 0})};
    EXPECT_EQ(preferredScreenLeaderSide(p, lot), -1);
    p.alternatives = {ScreenLeaderCandidate(), build({1, 0})};
    EXPECT_EQ(preferredScreenLeaderSide(p, lot), 1);
    p.alternatives = {ScreenLeaderCandidate()};
    EXPECT_EQ(preferredScreenLeaderSide(p, lot), 0);
}

TEST(ScreenLeaderResolver, GreedyOrderAndPrimaryChoices)
{
    const QPainterPath lot = rectPath({0, 0, 10, 40});
    EXPECT_TRUE(resolveScreenLeaderProblems({}, lot, {}).isEmpty());

    // Invalid alternatives only: by priority alone; the first clean alternative.
    {
        QList<ScreenLeaderProblem> problems;
        for (const auto& [id, priority] : {std::pair{7, 3.0}, {8, 1.0}, {9, 2.0}}) {
            ScreenLeaderProblem p;
            p.id = id;
            p.priority = priority;
            p.alternatives = {ScreenLeaderCandidate(), ScreenLeaderCandidate()};
            problems << p;
        }
        const QList<ScreenLeaderPlacement> out =
            resolveScreenLeaderProblems(problems, rectPath({5, 5, 1, 1}), {});
        EXPECT_EQ(ids(out), (QList<int>{8, 9, 7}));
        for (const ScreenLeaderPlacement& pl : out) {
            EXPECT_EQ(pl.candidateIndex, 0);
            EXPECT_TRUE(pl.outward);
        }
    }

    // No alternatives: outward unless only the inward primary is clean.
    struct Case {
        const char* name;
        QPointF outwardDir, inwardDir;
        bool expectOutward;
    };
    const Case cases[] = {
        {"both_clean_takes_outward", {1, 0}, {0, -1}, true},
        {"outward_over_lot_takes_inward", {-1, 0}, {1, 0}, false},
        {"neither_clean_takes_outward", {-1, 0}, {-1, 1}, true},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const ScreenLeaderProblem p = problemAt(4, 1, {10.5, 20}, row.outwardDir, row.inwardDir, 0);
        const QList<ScreenLeaderPlacement> out = resolveScreenLeaderProblems({p}, lot, {});
        ASSERT_EQ(out.size(), 1);
        EXPECT_EQ(out[0].id, 4);
        EXPECT_EQ(out[0].candidateIndex, -1);
        EXPECT_EQ(out[0].outward, row.expectOutward);
        EXPECT_TRUE(placementsConsistent({p}, out));
    }
}

TEST(ScreenLeaderResolver, GreedyKeepsOneColumnPerSide)
{
    // Screen plane, y down. Two labels on the right side of a tall lot, anchors 1 apart:
    // the second one must start below the first one's bottom + max(2, 0.65 × 1.2).
    const QPainterPath lot = rectPath({0, 0, 10, 40});
    const ScreenLeaderProblem upper = problemAt(1, 5, {10.3, 10}, {1, 0}, {-1, 0}, 11);
    const ScreenLeaderProblem lower = problemAt(2, 5, {10.3, 11}, {1, 0}, {-1, 0}, 11);
    // Given lower first: the sort by anchor y puts the upper one first.
    const QList<ScreenLeaderPlacement> out = resolveScreenLeaderProblems({lower, upper}, lot, {});
    ASSERT_EQ(out.size(), 2);
    EXPECT_EQ(ids(out), (QList<int>{1, 2}));
    EXPECT_EQ(out[0].candidateIndex, 0);
    EXPECT_GE(out[1].candidate.textRect.top(), out[0].candidate.textRect.bottom() + 2.0 - 1e-9);
    EXPECT_TRUE(placementsConsistent({upper, lower}, out));
    EXPECT_TRUE(LeaderTest::shapesDisjoint(shapes(out)));
    EXPECT_TRUE(LeaderTest::shapesOffLot(shapes(out), lot));

    // A left label given after a right one comes out first; the column restarts on the
    // right, so the right label keeps its own level (lane 0) although it is higher up.
    const ScreenLeaderProblem left = problemAt(3, 5, {-0.3, 30}, {-1, 0}, {1, 0}, 11);
    const ScreenLeaderProblem right = problemAt(4, 5, {10.3, 5}, {1, 0}, {-1, 0}, 11);
    const QList<ScreenLeaderPlacement> sides = resolveScreenLeaderProblems({right, left}, lot, {});
    EXPECT_EQ(ids(sides), (QList<int>{3, 4}));
    EXPECT_EQ(sides[0].candidateIndex, 0);
    EXPECT_EQ(sides[1].candidateIndex, 0);
}

TEST(ScreenLeaderResolver, GreedyCrowdedLotKeepsLabelsApartAndOffTheLot)
{
    // Many short sides: regular polygons of 12 to 24 sides, radius 6, text height 0.5,
    // every side asking for a label; an obstacle already drawn on the right. Each label
    // is clean (off the lot, the obstacle and every earlier label) whenever one of its
    // alternatives was; on the 12-gon there is room for all of them.
    const QList<QPainterPath> obstacles{rectPath({14, -2, 3, 4})};
    struct Case {
        const char* name;
        int sides;
        bool roomForAll;
    };
    const Case cases[] = {
        {"twelve_sides", 12, true}, {"sixteen_sides", 16, false}, {"twenty_four_sides", 24, false}};
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const QPointF centre(0, 0);
        const QList<QPointF> ring = LeaderTest::regularRing(centre, 6, row.sides, 0.1);
        const QPainterPath lot = LeaderTest::polygonPath(ring);
        QList<ScreenLeaderProblem> problems;
        for (int i = 0; i < row.sides; ++i) {
            const auto [out, in] = LeaderTest::sideDirections(ring, i, centre);
            const QPointF anchor = (ring[i] + ring[(i + 1) % row.sides]) / 2 + out * 0.3;
            problems << problemAt(i, 1.0 + i, anchor, out, in, 41, 0.5, 3);
        }
        const QList<ScreenLeaderPlacement> out =
            resolveScreenLeaderProblems(problems, lot, obstacles);
        EXPECT_TRUE(placementsConsistent(problems, out));
        EXPECT_TRUE(greedyCleanWhenPossible(problems, out, lot, obstacles));
        if (row.roomForAll) {
            EXPECT_TRUE(LeaderTest::shapesOffLot(shapes(out), lot));
            EXPECT_TRUE(LeaderTest::shapesDisjoint(shapes(out) + obstacles));
        }
    }
}

TEST(ScreenLeaderResolver, PolygonAreaInsideRect)
{
    const QList<QPointF> square{{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    const QList<QPointF> triangle{{0, 0}, {4, 0}, {0, 4}};
    struct Case {
        const char* name;
        QList<QPointF> polygon;
        QRectF rect;
        double area;
    };
    const Case cases[] = {
        {"rectangle_with_itself", square, {0, 0, 4, 4}, 16},
        {"entirely_outside", square, {10, 10, 2, 2}, 0},
        {"negative_width_normalised", square, {4, 0, -2, 2}, 4},
        {"clockwise_ring", {{0, 0}, {0, 4}, {4, 4}, {4, 0}}, {2, 2, 5, 5}, 4},
        {"triangle_corner_fully_inside", triangle, {0, 0, 2, 2}, 4},
        // Square [1,3]² minus the corner beyond x + y = 4 (a right triangle of area 2).
        {"triangle_cut_by_hypotenuse", triangle, {1, 1, 2, 2}, 2},
        {"two_points", {{0, 0}, {4, 4}}, {0, 0, 4, 4}, 0},
        {"touching_edge_only", square, {4, 0, 2, 4}, 0},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_NEAR(screenPolygonAreaInsideRect(row.polygon, row.rect), row.area, 1e-12);
    }
}

TEST(ScreenLeaderResolver, RectOutsideSampleCount)
{
    const QList<QPointF> square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    // L shape: the square without its upper-right quarter (y down: x > 5, y < 5).
    const QList<QPointF> ell{{0, 0}, {5, 0}, {5, 5}, {10, 5}, {10, 10}, {0, 10}};
    struct Case {
        const char* name;
        QRectF rect;
        QList<QPointF> polygon;
        int outside;
    };
    const Case cases[] = {
        {"fully_inside", {2, 2, 4, 4}, square, 0},
        {"shares_an_edge", {10, 2, 4, 4}, square, 6},
        {"straddles_an_edge", {8, 2, 4, 4}, square, 3},
        {"far_away", {20, 20, 1, 1}, square, 9},
        {"two_point_polygon", {2, 2, 4, 4}, {{0, 0}, {10, 10}}, 9},
        // Corners (4,1),(8,1),(8,9),(4,9), mids (6,1),(8,5),(6,9),(4,5), centre (6,5):
        // outside the L are (8,1) and (6,1); (8,5), (6,5) lie on its inner edge.
        {"notch_of_concave_polygon", {4, 1, 4, 8}, ell, 2},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(screenRectOutsideCornerCount(row.rect, row.polygon), row.outside);
    }
}
