#include "lots/GroupedScreenLeaderResolver.h"

#include "lots/tests/LeaderTestSupport.h"

#include <gtest/gtest.h>

using namespace Velmo;
using LeaderTest::rectPath;

namespace
{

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

QRectF padded(const QRectF& r)
{
    const double pad = 0.15 * r.height();
    return r.adjusted(-pad, -pad, pad, pad);
}

double crossZ(const QPointF& a, const QPointF& b)
{
    return a.x() * b.y() - a.y() * b.x();
}

// Proper crossing of two segments, end points excluded (independent of the resolver).
bool properlyCross(const QPointF& p1, const QPointF& p2, const QPointF& q1, const QPointF& q2)
{
    const double d1 = crossZ(p2 - p1, q1 - p1);
    const double d2 = crossZ(p2 - p1, q2 - p1);
    const double d3 = crossZ(q2 - q1, p1 - q1);
    const double d4 = crossZ(q2 - q1, p2 - q1);
    return ((d1 > 1e-9 && d2 < -1e-9) || (d1 < -1e-9 && d2 > 1e-9)) &&
           ((d3 > 1e-9 && d4 < -1e-9) || (d3 < -1e-9 && d4 > 1e-9));
}

// The layout a reader sees: every label placed, texts apart (padded by 0.15 of their
// height), texts off the lot, leaders that do not cross each other.
::testing::AssertionResult readableLayout(const QList<ScreenLeaderProblem>& problems,
                                          const QList<ScreenLeaderPlacement>& placements,
                                          const QPainterPath& lot)
{
    if (placements.size() != problems.size())
        return ::testing::AssertionFailure()
               << placements.size() << " placements for " << problems.size() << " problems";
    QList<QRectF> texts;
    for (qsizetype i = 0; i < placements.size(); ++i) {
        const ScreenLeaderPlacement& p = placements[i];
        if (p.id != problems[i].id || !p.candidate.valid)
            return ::testing::AssertionFailure()
                   << "placement " << i << " has id " << p.id << " valid " << p.candidate.valid;
        texts << padded(p.candidate.textRect);
    }
    ::testing::AssertionResult apart = LeaderTest::rectanglesDisjoint(texts, 0);
    if (!apart)
        return apart;
    ::testing::AssertionResult off = LeaderTest::rectanglesOffLot(texts, lot);
    if (!off)
        return off;
    for (qsizetype a = 0; a < placements.size(); ++a) {
        for (qsizetype b = a + 1; b < placements.size(); ++b) {
            const ScreenLeaderCandidate& ca = placements[a].candidate;
            const ScreenLeaderCandidate& cb = placements[b].candidate;
            const QPointF la[2][2] = {{ca.anchor, ca.elbow}, {ca.elbow, ca.shelfEnd}};
            const QPointF lb[2][2] = {{cb.anchor, cb.elbow}, {cb.elbow, cb.shelfEnd}};
            for (const auto& sa : la)
                for (const auto& sb : lb)
                    if (properlyCross(sa[0], sa[1], sb[0], sb[1]))
                        return ::testing::AssertionFailure()
                               << "leaders of " << placements[a].id << " and " << placements[b].id
                               << " cross";
        }
    }
    return ::testing::AssertionSuccess();
}

} // namespace

TEST(GroupedScreenLeaderResolver, WithoutValidAlternativesIsTheGreedyResult)
{
    QList<ScreenLeaderProblem> problems;
    for (const auto& [id, priority] : {std::pair{1, 5.0}, {2, 1.0}, {3, 3.0}}) {
        ScreenLeaderProblem p = problemAt(id, priority, {10.5, 5.0 * id}, {1, 0}, {-1, 0}, 0);
        p.alternatives = {ScreenLeaderCandidate(), ScreenLeaderCandidate()};
        problems << p;
    }
    const QPainterPath lot = rectPath({0, 0, 10, 40});
    const QList<ScreenLeaderPlacement> improved =
        resolveScreenLeaderProblemsImproved(problems, lot, {});
    const QList<ScreenLeaderPlacement> greedy = resolveScreenLeaderProblems(problems, lot, {});
    ASSERT_EQ(improved.size(), 3);
    for (qsizetype i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(improved[i].id, greedy[i].id);
        EXPECT_EQ(improved[i].candidateIndex, greedy[i].candidateIndex);
    }
    EXPECT_EQ(improved[0].id, 2); // priority order, not the input order
}

TEST(GroupedScreenLeaderResolver, SingleAndPairedProblems)
{
    const QPainterPath lot = rectPath({0, 0, 10, 40});
    // One clean problem on the right: the cheapest alternative is index 0.
    {
        const ScreenLeaderProblem p = problemAt(5, 1, {10.3, 10}, {1, 0}, {-1, 0}, 6);
        const QList<ScreenLeaderPlacement> out = resolveScreenLeaderProblemsImproved({p}, lot, {});
        ASSERT_EQ(out.size(), 1);
        EXPECT_EQ(out[0].id, 5);
        EXPECT_EQ(out[0].candidateIndex, 0);
        EXPECT_TRUE(out[0].outward);
    }
    // Two labels whose lane-0 texts overlap are pulled apart; placements come back in
    // input order (the lower one given first).
    {
        const ScreenLeaderProblem lower = problemAt(8, 1, {10.3, 10.5}, {1, 0}, {-1, 0}, 6);
        const ScreenLeaderProblem upper = problemAt(9, 1, {10.3, 10}, {1, 0}, {-1, 0}, 6);
        ASSERT_TRUE(padded(lower.alternatives[0].textRect)
                        .intersects(padded(upper.alternatives[0].textRect)));
        const QList<ScreenLeaderPlacement> out =
            resolveScreenLeaderProblemsImproved({lower, upper}, lot, {});
        EXPECT_TRUE(readableLayout({lower, upper}, out, lot));
    }
    // Every alternative over the lot: still placed, with an alternative of its own.
    {
        const ScreenLeaderProblem inside = problemAt(3, 1, {5, 20}, {1, 0}, {-1, 0}, 3);
        const QList<ScreenLeaderPlacement> out =
            resolveScreenLeaderProblemsImproved({inside}, lot, {});
        ASSERT_EQ(out.size(), 1);
        EXPECT_EQ(out[0].id, 3);
        EXPECT_GE(out[0].candidateIndex, 0);
        EXPECT_TRUE(out[0].candidate.valid);
    }
    // A conflict no replacement can solve (one lane each, same place) stays.
    {
        const ScreenLeaderProblem a = problemAt(1, 1, {10.3, 10}, {1, 0}, {1, 0}, 1);
        const ScreenLeaderProblem b = problemAt(2, 1, {10.3, 10.2}, {1, 0}, {1, 0}, 1);
        const QList<ScreenLeaderPlacement> out =
            resolveScreenLeaderProblemsImproved({a, b}, lot, {});
        ASSERT_EQ(out.size(), 2);
        EXPECT_TRUE(
            padded(out[0].candidate.textRect).intersects(padded(out[1].candidate.textRect)));
    }
}

TEST(GroupedScreenLeaderResolver, ObstaclesAlreadyDrawnAreAvoided)
{
    // The lane-0 text of a right-side label is taken by an earlier label's box.
    const QPainterPath lot = rectPath({0, 0, 10, 40});
    const ScreenLeaderProblem p = problemAt(1, 1, {10.3, 10}, {1, 0}, {-1, 0}, 11);
    const QPainterPath taken = rectPath(p.alternatives[0].textRect);
    const QList<ScreenLeaderPlacement> out = resolveScreenLeaderProblemsImproved({p}, lot, {taken});
    ASSERT_EQ(out.size(), 1);
    EXPECT_FALSE(taken.intersects(out[0].candidate.shape));
    EXPECT_TRUE(out[0].outward);
}

TEST(GroupedScreenLeaderResolver, CrowdedLotsGetReadableLayouts)
{
    // Regular polygons whose every short side wants a label (anchors 0.3 off the side,
    // 41 lanes, text height 0.5, leader 3 text heights), and a rectangular block side
    // cut into many short pieces.
    struct Case {
        const char* name;
        QList<QPointF> ring;
        QPointF inside;
    };
    QList<QPointF> comb;
    for (int i = 0; i <= 12; ++i)
        comb << QPointF(1.5 * i, 0); // top side in 12 pieces of 1.5
    comb << QPointF(18, 10) << QPointF(0, 10);
    const Case cases[] = {
        {"twelve_gon", LeaderTest::regularRing({0, 0}, 6, 12, 0.1), {0, 0}},
        {"sixteen_gon", LeaderTest::regularRing({0, 0}, 6, 16, 0.1), {0, 0}},
        {"twenty_four_gon", LeaderTest::regularRing({0, 0}, 8, 24, 0.05), {0, 0}},
        {"block_side_in_short_pieces", comb, {9, 5}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const QPainterPath lot = LeaderTest::polygonPath(row.ring);
        QList<ScreenLeaderProblem> problems;
        for (qsizetype i = 0; i < row.ring.size(); ++i) {
            const QPointF a = row.ring[i];
            const QPointF b = row.ring[(i + 1) % row.ring.size()];
            const auto [out, in] = LeaderTest::sideDirections(row.ring, i, row.inside);
            problems << problemAt(int(i), std::hypot(b.x() - a.x(), b.y() - a.y()),
                                  (a + b) / 2 + out * 0.3, out, in, 41, 0.5, 3);
        }
        const QList<ScreenLeaderPlacement> out =
            resolveScreenLeaderProblemsImproved(problems, lot, {});
        EXPECT_TRUE(readableLayout(problems, out, lot));
    }
}
