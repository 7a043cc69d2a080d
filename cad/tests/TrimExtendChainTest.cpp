#include "cad/TrimExtendEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using Velmo::TrimExtendEngine;
using Velmo::Vec3;
using CutEdge = Velmo::TrimExtendEngine::CutEdge;
using Status = Velmo::TrimExtendEngine::Status;
using Chain = QList<Vec3>;

namespace
{

// A short vertical cutting edge through y = 0 at x.
CutEdge verticalAt(double x)
{
    return CutEdge{QPointF(x, -1), QPointF(x, 1)};
}

const Chain kLine{{0, 0, 0}, {10, 0, 10}};
const Chain kSquare{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
// Its last segment (5,5) -> (5,-5) crosses its first at (5,0): at 5 and at 25 along it.
const Chain kSelfCrossing{{0, 0, 0}, {10, 0, 0}, {10, 5, 0}, {5, 5, 0}, {5, -5, 0}};

} // namespace

TEST(TrimExtendChain, PickOnChain)
{
    const Chain corner{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}};
    struct Row {
        const char* name;
        Chain chain;
        bool closed;
        QPointF point;
        int segment;
        double t, distance;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Row rows[] = {
        {"first_segment", corner, false, QPointF(5, 1), 0, 0.5, 1.0},
        {"second_segment", corner, false, QPointF(11, 5), 1, 0.5, 1.0},
        // Equally near both segments at the corner: the lower index wins.
        {"corner_tie", corner, false, QPointF(11, -1), 0, 1.0, std::sqrt(2.0)},
        {"beyond_tolerance", corner, false, QPointF(5, 3), -1, 0.0, inf},
        {"closing_segment", kSquare, true, QPointF(-1, 4), 3, 0.6, 1.0},
        {"closing_segment_open", kSquare, false, QPointF(-1, 4), -1, 0.0, inf},
        {"degenerate_segment_skipped",
         {{0, 0, 0}, {0, 0, 0}, {0, 4, 0}},
         false,
         QPointF(0, 0),
         1,
         0.0,
         0.0},
        {"single_point", {{0, 0, 0}}, false, QPointF(0, 0), -1, 0.0, inf},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto pick = TrimExtendEngine::pickOnChain(row.point, row.chain, row.closed, 2.0);
        EXPECT_EQ(pick.segment, row.segment);
        EXPECT_NEAR(pick.t, row.t, 1e-12);
        if (std::isinf(row.distance))
            EXPECT_TRUE(std::isinf(pick.distance));
        else
            EXPECT_NEAR(pick.distance, row.distance, 1e-12);
    }
}

TEST(TrimExtendChain, TrimPieces)
{
    struct Row {
        const char* name;
        Chain chain;
        bool closed;
        int segment;
        double t;
        QList<CutEdge> edges;
        bool deleteIfUncut;
        Status status;
        QList<Chain> kept;
        QList<Chain> removed;
        bool deletedWhole;
    };
    const Row rows[] = {
        // z is interpolated at the cut: 4 along a line rising 10 over 10.
        {"one_edge",
         kLine,
         false,
         0,
         0.2,
         {verticalAt(4)},
         false,
         Status::Ok,
         {{{4, 0, 4}, {10, 0, 10}}},
         {{{0, 0, 0}, {4, 0, 4}}},
         false},
        {"two_edges_middle",
         kLine,
         false,
         0,
         0.5,
         {verticalAt(3), verticalAt(7)},
         false,
         Status::Ok,
         {{{0, 0, 0}, {3, 0, 3}}, {{7, 0, 7}, {10, 0, 10}}},
         {{{3, 0, 3}, {7, 0, 7}}},
         false},
        // A pick exactly on a cut ignores that cut.
        {"pick_on_cut",
         kLine,
         false,
         0,
         0.3,
         {verticalAt(3), verticalAt(7)},
         false,
         Status::Ok,
         {{{7, 0, 7}, {10, 0, 10}}},
         {{{0, 0, 0}, {7, 0, 7}}},
         false},
        {"no_cut", kLine, false, 0, 0.5, {verticalAt(20)}, false, Status::NoCut, {}, {}, false},
        {"no_cut_quick_mode", kLine, false, 0, 0.5, {}, true, Status::Ok, {}, {kLine}, true},
        // An edge ending 5e-10 short of the line still cuts (slack on the edge parameter).
        {"edge_slack",
         kLine,
         false,
         0,
         0.8,
         {CutEdge{QPointF(5, -1), QPointF(5, -5e-10)}},
         false,
         Status::Ok,
         {{{0, 0, 0}, {5, 0, 5}}},
         {{{5, 0, 5}, {10, 0, 10}}},
         false},
        // Cuts with the chain's own crossing, on both passes (5 and 25).
        {"self_crossing",
         kSelfCrossing,
         false,
         0,
         0.2,
         {},
         false,
         Status::Ok,
         {{{5, 0, 0}, {10, 0, 0}, {10, 5, 0}, {5, 5, 0}, {5, -5, 0}}},
         {{{0, 0, 0}, {5, 0, 0}}},
         false},
        // Two cuts on the bottom side of the square, the pick between them: the ring
        // opens, kept from the cut after the pick round to the cut before it.
        {"ring_two_cuts",
         kSquare,
         true,
         0,
         0.5,
         {verticalAt(3), verticalAt(7)},
         false,
         Status::Ok,
         {{{7, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}, {3, 0, 0}}},
         {{{3, 0, 0}, {7, 0, 0}}},
         false},
        // Picked on the top side: the removed piece runs through the ring's start.
        {"ring_wraps",
         kSquare,
         true,
         2,
         0.5,
         {verticalAt(3), verticalAt(7)},
         false,
         Status::Ok,
         {{{3, 0, 0}, {7, 0, 0}}},
         {{{7, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}, {3, 0, 0}}},
         false},
        // One edge that ends inside the square cuts it once.
        {"ring_one_cut",
         kSquare,
         true,
         2,
         0.5,
         {CutEdge{QPointF(5, -1), QPointF(5, 5)}},
         false,
         Status::RingNeedsTwoCuts,
         {},
         {},
         false},
        {"ring_one_cut_quick_mode",
         kSquare,
         true,
         2,
         0.5,
         {CutEdge{QPointF(5, -1), QPointF(5, 5)}},
         true,
         Status::Ok,
         {},
         {kSquare + Chain{kSquare.first()}},
         true},
        // Two cuts 5e-8 apart are one.
        {"ring_near_duplicate_cuts",
         kSquare,
         true,
         2,
         0.5,
         {verticalAt(3), verticalAt(3 + 5e-8)},
         false,
         Status::RingNeedsTwoCuts,
         {},
         {},
         false},
        {"ring_no_cut", kSquare, true, 2, 0.5, {}, false, Status::RingNeedsTwoCuts, {}, {}, false},
        // An edge through the ring's first point cuts the first side at 0 and the closing
        // side at its full length: one cut, not two.
        {"ring_cut_at_start_counts_once",
         kSquare,
         true,
         2,
         0.5,
         {CutEdge{QPointF(-1, 1), QPointF(1, -1)}},
         false,
         Status::RingNeedsTwoCuts,
         {},
         {},
         false},
        {"one_point", {{0, 0, 0}}, false, 0, 0.5, {}, false, Status::InvalidEntity, {}, {}, false},
        {"segment_negative",
         kLine,
         false,
         -1,
         0.5,
         {},
         false,
         Status::InvalidEntity,
         {},
         {},
         false},
        {"segment_past_end", kLine, false, 1, 0.5, {}, false, Status::InvalidEntity, {}, {}, false},
        {"too_short",
         {{0, 0, 0}, {1e-7, 0, 0}},
         false,
         0,
         0.5,
         {verticalAt(5e-8)},
         false,
         Status::TooShort,
         {},
         {},
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto result = TrimExtendEngine::trimChainAt(row.chain, row.closed, row.segment, row.t,
                                                          row.edges, row.deleteIfUncut);
        EXPECT_EQ(result.status, row.status);
        EXPECT_EQ(result.deletedWhole, row.deletedWhole);
        ASSERT_EQ(result.keptPieces.size(), row.kept.size());
        ASSERT_EQ(result.removedPieces.size(), row.removed.size());
        const auto near = [](const QList<Chain>& actual, const QList<Chain>& expected) {
            for (qsizetype i = 0; i < expected.size(); ++i) {
                ASSERT_EQ(actual.at(i).size(), expected.at(i).size()) << "piece " << i;
                for (qsizetype j = 0; j < expected.at(i).size(); ++j) {
                    EXPECT_NEAR(actual.at(i).at(j).x, expected.at(i).at(j).x, 1e-9);
                    EXPECT_NEAR(actual.at(i).at(j).y, expected.at(i).at(j).y, 1e-9);
                    EXPECT_NEAR(actual.at(i).at(j).z, expected.at(i).at(j).z, 1e-9);
                }
            }
        };
        near(result.keptPieces, row.kept);
        near(result.removedPieces, row.removed);
    }
}

TEST(TrimExtendChain, ExtendEnds)
{
    // The line rises 1 over 10 in plan.
    const Chain rising{{0, 0, 0}, {10, 0, 1}};
    // Its last segment (5,10) -> (5,5) points at its own first segment.
    const Chain spiral{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {5, 10, 0}, {5, 5, 0}};
    struct Row {
        const char* name;
        Chain chain;
        bool closed;
        int segment;
        double t;
        QList<CutEdge> edges;
        Status status;
        int endIndex;
        QPointF point;
        double z, distance;
    };
    const Row rows[] = {
        {"last_end_keeps_slope",
         rising,
         false,
         0,
         0.9,
         {verticalAt(15), verticalAt(-3)},
         Status::Ok,
         1,
         QPointF(15, 0),
         1.5,
         5.0},
        {"half_way_takes_last_end",
         rising,
         false,
         0,
         0.5,
         {verticalAt(15), verticalAt(-3)},
         Status::Ok,
         1,
         QPointF(15, 0),
         1.5,
         5.0},
        {"first_end",
         rising,
         false,
         0,
         0.2,
         {verticalAt(15), verticalAt(-3)},
         Status::Ok,
         0,
         QPointF(-3, 0),
         -0.3,
         3.0},
        // An edge through the end itself is no boundary (k <= 1e-6); the next one is.
        {"touching_edge_ignored",
         rising,
         false,
         0,
         0.9,
         {verticalAt(10), verticalAt(12)},
         Status::Ok,
         1,
         QPointF(12, 0),
         1.2,
         2.0},
        // Far away is fine: no upper limit.
        {"far_edge",
         rising,
         false,
         0,
         0.9,
         {verticalAt(1e6)},
         Status::Ok,
         1,
         QPointF(1e6, 0),
         1e5,
         1e6 - 10},
        {"only_touching_edge",
         rising,
         false,
         0,
         0.9,
         {verticalAt(10)},
         Status::NoBoundaryHit,
         -1,
         QPointF(),
         0,
         0},
        {"parallel_edge",
         rising,
         false,
         0,
         0.9,
         {CutEdge{QPointF(12, 0), QPointF(20, 0)}},
         Status::NoBoundaryHit,
         -1,
         QPointF(),
         0,
         0},
        {"own_segment_is_boundary",
         spiral,
         false,
         3,
         0.9,
         {},
         Status::Ok,
         4,
         QPointF(5, 0),
         0.0,
         5.0},
        {"closed",
         kSquare,
         true,
         1,
         0.5,
         {verticalAt(20)},
         Status::ClosedNoEnds,
         -1,
         QPointF(),
         0,
         0},
        {"closed_segment_out_of_range",
         kSquare,
         true,
         4,
         0.5,
         {},
         Status::InvalidEntity,
         -1,
         QPointF(),
         0,
         0},
        {"open_segment_out_of_range",
         rising,
         false,
         1,
         0.5,
         {},
         Status::InvalidEntity,
         -1,
         QPointF(),
         0,
         0},
        {"one_point", {{0, 0, 0}}, false, 0, 0.5, {}, Status::InvalidEntity, -1, QPointF(), 0, 0},
        {"no_direction",
         {{1, 1, 0}, {1, 1, 5}},
         false,
         0,
         0.5,
         {verticalAt(5)},
         Status::NoDirection,
         -1,
         QPointF(),
         0,
         0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto result =
            TrimExtendEngine::extendChainAt(row.chain, row.closed, row.segment, row.t, row.edges);
        EXPECT_EQ(result.status, row.status);
        EXPECT_EQ(result.endIndex, row.endIndex);
        if (row.status != Status::Ok)
            continue;
        EXPECT_NEAR(result.point.x(), row.point.x(), 1e-9);
        EXPECT_NEAR(result.point.y(), row.point.y(), 1e-9);
        EXPECT_NEAR(result.z, row.z, 1e-9);
        EXPECT_NEAR(result.distance, row.distance, 1e-9);
    }
}
