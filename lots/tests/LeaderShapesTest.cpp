#include "lots/LeaderShapes.h"

#include "lots/LeaderCollisions.h"
#include "lots/tests/LeaderTestSupport.h"

#include <gtest/gtest.h>

#include <QPainterPath>

#include <cmath>
#include <random>

using namespace Velmo;
using leadershapes::BandShape;
using leadershapes::Overlap;
using leadershapes::PathRegion;

namespace
{

const char* name(Overlap o)
{
    switch (o) {
    case Overlap::No:
        return "No";
    case Overlap::Yes:
        return "Yes";
    case Overlap::Unsure:
        return "Unsure";
    }
    return "?";
}

// Qt's answer, as the planner would ask it, must match a sure exact answer.
::testing::AssertionResult agrees(Overlap exact, bool qt)
{
    if (exact == Overlap::Unsure || (exact == Overlap::Yes) == qt)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "exact shapes say " << name(exact) << ", Qt says " << (qt ? "Yes" : "No");
}

QPainterPath squarePath(const QPointF& corner, double side, double angle)
{
    const QPointF u(std::cos(angle), std::sin(angle));
    const QPointF v(-u.y(), u.x());
    return LeaderTest::polygonPath(
        {corner, corner + u * side, corner + (u + v) * side, corner + v * side});
}

} // namespace

TEST(LeaderShapes, BandsAgainstBandsAndRectangles)
{
    // Stroke radius 1; boxes exact. Margins 1e-6.
    const double m = 1e-6;
    const auto capsule = [](QPointF a, QPointF b) {
        BandShape s;
        s.addStroke(a, b, 1.0);
        return s;
    };
    struct Case {
        const char* name;
        BandShape a;
        BandShape b;
        Overlap expected;
    };
    const Case cases[] = {
        {"boxes_overlapping", leadershapes::rectBand({0, 0, 2, 2}),
         leadershapes::rectBand({1, 1, 2, 2}), Overlap::Yes},
        {"boxes_sharing_an_edge_left_to_qt", leadershapes::rectBand({0, 0, 2, 2}),
         leadershapes::rectBand({2, 0, 2, 2}), Overlap::Unsure},
        {"boxes_apart", leadershapes::rectBand({0, 0, 2, 2}),
         leadershapes::rectBand({2.5, 0, 2, 2}), Overlap::No},
        // Parallel capsules 1.5 apart: inner radii 0.7 + 0.7 reach 1.4, outer 2.002.
        {"capsules_between_inner_and_outer", capsule({0, 0}, {5, 0}), capsule({0, 1.5}, {5, 1.5}),
         Overlap::Unsure},
        {"capsules_within_inner_reach", capsule({0, 0}, {5, 0}), capsule({0, 1.3}, {5, 1.3}),
         Overlap::Yes},
        {"capsules_beyond_outer_reach", capsule({0, 0}, {5, 0}), capsule({0, 2.1}, {5, 2.1}),
         Overlap::No},
        {"crossing_capsules", capsule({0, -3}, {0, 3}), capsule({-3, 0}, {3, 0}), Overlap::Yes},
        // A capsule ending 0.5 short of a box reaches into it; 1.5 short it does not.
        {"capsule_end_into_box", capsule({-4, 1}, {-0.5, 1}), leadershapes::rectBand({0, 0, 2, 2}),
         Overlap::Yes},
        {"capsule_end_short_of_box", capsule({-4, 1}, {-1.5, 1}),
         leadershapes::rectBand({0, 0, 2, 2}), Overlap::No},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_STREQ(name(leadershapes::overlap(row.a, row.b, m)), name(row.expected));
        EXPECT_STREQ(name(leadershapes::overlap(row.b, row.a, m)), name(row.expected));
    }
}

TEST(LeaderShapes, BandsAgainstPaths)
{
    const double m = 1e-6;
    QPainterPath unclosed; // a subpath left open: its closing edge is Qt's to judge
    unclosed.moveTo(0, 0);
    unclosed.lineTo(4, 0);
    unclosed.lineTo(4, 4);
    QPainterPath withHole = LeaderTest::rectPath({0, 0, 10, 10});
    withHole.addRect(QRectF(3, 3, 4, 4)); // odd-even: a hole
    struct Case {
        const char* name;
        QPainterPath path;
        BandShape shape;
        Overlap expected;
    };
    const Case cases[] = {
        {"box_inside_square", LeaderTest::rectPath({0, 0, 10, 10}),
         leadershapes::rectBand({4, 4, 1, 1}), Overlap::Yes},
        {"square_inside_box", LeaderTest::rectPath({4, 4, 1, 1}),
         leadershapes::rectBand({0, 0, 10, 10}), Overlap::Yes},
        {"box_touching_square", LeaderTest::rectPath({0, 0, 10, 10}),
         leadershapes::rectBand({10, 2, 1, 1}), Overlap::Unsure},
        {"box_apart", LeaderTest::rectPath({0, 0, 10, 10}), leadershapes::rectBand({10.5, 2, 1, 1}),
         Overlap::No},
        {"box_in_the_hole", withHole, leadershapes::rectBand({4, 4, 2, 2}), Overlap::No},
        {"box_over_the_hole_rim", withHole, leadershapes::rectBand({2, 4, 2, 2}), Overlap::Yes},
        {"near_an_ellipse",
         [] {
             QPainterPath p;
             p.addEllipse(QPointF(0, 0), 3, 3);
             return p;
         }(),
         leadershapes::rectBand({2.5, -0.5, 1, 1}), Overlap::Unsure},
        {"far_from_an_ellipse",
         [] {
             QPainterPath p;
             p.addEllipse(QPointF(0, 0), 3, 3);
             return p;
         }(),
         leadershapes::rectBand({9, 9, 1, 1}), Overlap::No},
        {"near_an_open_closing_edge", unclosed, leadershapes::rectBand({1, 1.5, 0.5, 0.5}),
         Overlap::Unsure},
        {"empty_path", QPainterPath(), leadershapes::rectBand({-1, -1, 2, 2}), Overlap::No},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_STREQ(name(PathRegion(row.path).overlap(row.shape, m)), name(row.expected));
    }

    // Containment of points, with the edges left to Qt.
    const PathRegion square(LeaderTest::rectPath({0, 0, 10, 10}));
    EXPECT_STREQ(name(square.contains({5, 5}, m)), "Yes");
    EXPECT_STREQ(name(square.contains({15, 5}, m)), "No");
    EXPECT_STREQ(name(square.contains({10, 5}, m)), "Unsure");
    EXPECT_STREQ(name(PathRegion(withHole).contains({5, 5}, m)), "No");
}

TEST(LeaderShapes, SureAnswersAreQtsAnswersNearRoundCapsAndJoins)
{
    // Leaders at a text height of 0.5 (stroke radius 0.045) and 12 (radius 1.08) with
    // small squares placed all around the caps and joins, at 0.6 to 1.3 stroke radii:
    // where the exact shapes are sure, Qt's path booleans on the real shapes agree.
    LeaderTest::ensureGuiApplication();
    std::mt19937 rng(1234);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    int sure = 0;
    for (const double h : {0.5, 12.0}) {
        const double r = leadershapes::leaderStrokeWidth(h) / 2;
        const double margin = 1e-6 * h;
        for (int trial = 0; trial < 1500; ++trial) {
            SCOPED_TRACE(trial);
            const double a = 2 * M_PI * unit(rng);
            const OrthogonalLeaderCandidate c = leadershapes::orthogonalLeaderGeometry(
                {100 * unit(rng), 100 * unit(rng)}, {std::cos(a), std::sin(a)}, h, 2.0,
                {3 * h, 1.2 * h}, 3 * h, (unit(rng) - 0.5) * 4 * h);
            const QPainterPath shape = leadershapes::orthogonalLeaderShape(c.screen, h);
            const double hh = c.textRect.height();
            const BandShape band =
                leadershapes::leaderBand(c.anchor, c.elbow, c.shelfEnd,
                                         c.textRect.adjusted(-hh / 2, -hh / 2, hh / 2, hh / 2), r);
            // Around the anchor's cap or the elbow's join.
            const QPointF centre = trial % 2 == 0 ? c.anchor : c.elbow;
            const double around = 2 * M_PI * unit(rng);
            const double distance = r * (0.6 + 0.7 * unit(rng));
            const QPointF corner = centre + QPointF(std::cos(around), std::sin(around)) * distance;
            const QPainterPath obstacle = squarePath(corner, 0.05 * r, around - M_PI / 4);
            const Overlap exact = PathRegion(obstacle).overlap(band, margin);
            EXPECT_TRUE(agrees(exact, obstacle.intersects(shape)));
            sure += exact != Overlap::Unsure;

            // The same leader against another leader's shape ending near that point.
            const OrthogonalLeaderCandidate other = leadershapes::orthogonalLeaderGeometry(
                corner + QPointF(std::cos(around), std::sin(around)) * r,
                {std::cos(around), std::sin(around)}, h, 2.0, {3 * h, 1.2 * h}, 3 * h, 0.0);
            const double ohh = other.textRect.height();
            const BandShape otherBand = leadershapes::leaderBand(
                other.anchor, other.elbow, other.shelfEnd,
                other.textRect.adjusted(-ohh / 2, -ohh / 2, ohh / 2, ohh / 2), r);
            EXPECT_TRUE(
                agrees(leadershapes::overlap(band, otherBand, margin),
                       leadershapes::orthogonalLeaderShape(other.screen, h).intersects(shape)));
        }
    }
    // The sweep is not all left to Qt.
    EXPECT_GT(sure, 0);
}

TEST(LeaderShapes, IndexFindsWhatAScanFinds)
{
    // Paths of every size, a few of them huge, over a wide area; queries anywhere.
    std::mt19937 rng(99);
    std::uniform_real_distribution<double> coord(-500.0, 500.0);
    std::uniform_real_distribution<double> size(0.1, 12.0);
    leadershapes::PathRegionIndex index;
    QList<QRectF> rects;
    for (int i = 0; i < 600; ++i) {
        const double s = i % 97 == 0 ? 900.0 : size(rng);
        const QRectF r(coord(rng), coord(rng), s, size(rng));
        rects << r;
        index.append(LeaderTest::rectPath(r));
        if (i == 300)
            index.suggestCellSize(50.0); // binned again, with a new cell size
    }
    // The same paths loaded at once (those meeting a window), then a few appended.
    const QRectF window(-300, -300, 600, 600);
    QList<QPainterPath> paths;
    for (const QRectF& r : rects)
        paths << LeaderTest::rectPath(r);
    leadershapes::PathRegionIndex loaded;
    loaded.suggestCellSize(20.0);
    loaded.load(paths, window);
    QList<QRectF> loadedRects;
    for (const QRectF& r : rects)
        if (leadershapes::boundsMeet(r, window))
            loadedRects << r;
    for (int i = 0; i < 20; ++i) {
        const QRectF r(coord(rng), coord(rng), size(rng), size(rng));
        loaded.append(LeaderTest::rectPath(r));
        loadedRects << r;
    }
    ASSERT_EQ(loaded.size(), loadedRects.size());

    std::vector<qsizetype> found;
    for (int q = 0; q < 200; ++q) {
        SCOPED_TRACE(q);
        const QRectF query(coord(rng), coord(rng), 4 * size(rng), 4 * size(rng));
        for (const auto& [idx, all] : {std::pair{&index, &rects}, {&loaded, &loadedRects}}) {
            idx->query(query, &found);
            std::vector<qsizetype> expected;
            for (qsizetype i = 0; i < all->size(); ++i)
                if (leadershapes::boundsMeet((*all)[i], query))
                    expected.push_back(i);
            EXPECT_EQ(found, expected);
        }
    }
}
