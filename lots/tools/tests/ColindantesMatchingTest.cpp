#include "lots/tools/ColindantesDetector.h"
#include "lots/tools/tests/ColindantesTestLots.h"
#include "testing/QtPrinters.h"

#include <gtest/gtest.h>

using namespace Velmo;
using ColindantesTest::lot;
using ColindantesTest::rect;
using CD = ColindantesDetector;

namespace
{
constexpr double E = 280000.0;
constexpr double N = 8660000.0;

QList<int> allIndices(const QList<Lot>& lots)
{
    QList<int> ids;
    for (int i = 0; i < int(lots.size()); ++i)
        ids.append(i);
    return ids;
}

QList<QString> exact(const QList<Lot>& lots, int lotIndex, int segment, double tolerance = 0.001)
{
    const CD::EdgeIndex index = CD::buildEdgeIndex(lots, tolerance);
    const Lot& l = lots.at(lotIndex);
    const Vertex& s = l.vertices.at(segment);
    const Vec3& e = l.vertices.at((segment + 1) % l.vertices.size()).pos;
    return CD::findExactMatch(CD::makeEdgeKey(s.pos.x, s.pos.y, e.x, e.y, tolerance), lotIndex,
                              index, s, e, tolerance);
}

QList<QString> collinear(const QList<Lot>& lots, int lotIndex, int segment,
                         const ColindantesDetectionParams& params = {})
{
    const Lot& l = lots.at(lotIndex);
    const Vec3& s = l.vertices.at(segment).pos;
    const Vec3& e = l.vertices.at((segment + 1) % l.vertices.size()).pos;
    return CD::findCollinearOverlap(s, e, lotIndex, lots, params, allIndices(lots));
}
} // namespace

TEST(ColindantesMatching, KeysQuantiseBothDirectionsAlike)
{
    EXPECT_EQ(CD::makeEdgeKey(0, 0, 1, 1, 0.5), CD::makeEdgeKey(1, 1, 0, 0, 0.5));
    EXPECT_EQ(CD::makeEdgeKey(0, 0, 1, 1, 0.5), CD::EdgeKey(CD::Cell(0, 0), CD::Cell(2, 2)));
    EXPECT_EQ(CD::quantize(-0.25, 0.25, 0.5), CD::Cell(-1, 1)); // halves away from zero
    // A step of zero or below counts as 1e-6 m.
    EXPECT_EQ(CD::makeEdgeKey(0, 0, 1, 1, 0), CD::makeEdgeKey(0, 0, 1, 1, 1e-6));
    EXPECT_EQ(CD::makeEdgeKey(0, 0, 1, 1, -3), CD::makeEdgeKey(0, 0, 1, 1, 1e-6));
    // Far coordinates over a tiny step do not fit a 64-bit cell.
    CD::Cell cell;
    EXPECT_FALSE(CD::quantizeChecked(1e10, 0, 1e-12, &cell));
    EXPECT_TRUE(CD::quantizeChecked(E, N, 1e-6, &cell));
    EXPECT_EQ(cell, CD::Cell(280000000000LL, 8660000000000LL));
}

TEST(ColindantesMatching, ExactMatchNamesOnlyTheSharedSide)
{
    const QList<Lot> lots = {rect(QStringLiteral("A"), E, N, 10, 20),
                             rect(QStringLiteral("B"), E + 10, N, 10, 20)};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(exact(lots, 0, k),
                  k == 1 ? QList<QString>{QStringLiteral("B")} : QList<QString>{});
        EXPECT_EQ(exact(lots, 1, k),
                  k == 3 ? QList<QString>{QStringLiteral("A")} : QList<QString>{});
    }
}

TEST(ColindantesMatching, CornerOffBySubMillimetreFallsBackToSharedEndpoints)
{
    // B's west side is 0.6 mm east of A's east side; 0.5 mm away from the cell
    // boundary at x = E + 10.0005, so the two fall into different cells.
    const QList<Lot> lots = {rect(QStringLiteral("A"), E, N, 10, 20),
                             rect(QStringLiteral("B"), E + 10.0006, N, 10, 20)};
    EXPECT_TRUE(exact(lots, 0, 1).isEmpty());
    const Vec3& a = lots[0].vertices[1].pos;
    const Vec3& b = lots[0].vertices[2].pos;
    EXPECT_EQ(CD::findSharedVertices(a, b, 0, lots, 0.001, 0.0, {0, 1}),
              QList<QString>{QStringLiteral("B")});
    EXPECT_TRUE(CD::findSharedVertices(a, b, 0, lots, 0.0005, 0.0, {0, 1}).isEmpty());
}

TEST(ColindantesMatching, SharedArcsNeedOppositeBulgesAndNeverMatchStraightSides)
{
    const struct {
        const char* name;
        double bulgeA;
        double bulgeB;
        bool match;
    } rows[] = {
        {"opposite_bulges", 0.2, -0.2, true},      {"same_bulge_reversed", 0.2, 0.2, false},
        {"arc_against_straight", 0.2, 0.0, false}, {"straight_against_arc", 0.0, -0.2, false},
        {"straight_both", 0.0, 0.0, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QList<Lot> lots = {rect(QStringLiteral("A"), E, N, 10, 20),
                           rect(QStringLiteral("B"), E + 10, N, 10, 20)};
        lots[0].vertices[1].bulge = row.bulgeA; // A: (10,0) -> (10,20)
        lots[1].vertices[3].bulge = row.bulgeB; // B: (10,20) -> (10,0)
        EXPECT_EQ(!exact(lots, 0, 1).isEmpty(), row.match);
        const Vec3& a = lots[0].vertices[1].pos;
        const Vec3& b = lots[0].vertices[2].pos;
        EXPECT_EQ(!CD::findSharedVertices(a, b, 0, lots, 0.001, row.bulgeA, {1}).isEmpty(),
                  row.match);
    }
}

TEST(ColindantesMatching, CollinearOverlapRules)
{
    const struct {
        const char* name;
        Lot neighbour;
        bool match;
    } rows[] = {
        // A's east side runs 10 m along B's 20 m west side.
        {"half_of_longer_side", rect(QStringLiteral("B"), E + 10, N - 5, 10, 20), true},
        {"parallel_3cm", rect(QStringLiteral("B"), E + 10.03, N, 10, 10), true},
        {"parallel_6cm", rect(QStringLiteral("B"), E + 10.06, N, 10, 10), false},
        // 5 degrees off, both ends within 2 cm: rule 1 checks no angle.
        {"five_degrees_close",
         lot(QStringLiteral("B"),
             {{E + 9.9825, N + 4.8}, {E + 20, N}, {E + 20, N + 10}, {E + 10.0175, N + 5.2}}),
         true},
        {"overlap_below_minimum", rect(QStringLiteral("B"), E + 10, N + 9.95, 10, 10), false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QList<Lot> lots = {rect(QStringLiteral("A"), E, N, 10, 10), row.neighbour};
        EXPECT_EQ(collinear(lots, 0, 1),
                  row.match ? QList<QString>{QStringLiteral("B")} : QList<QString>{});
    }
}

TEST(ColindantesMatching, IneligibleLotsSelfAndRepeatedCandidates)
{
    QList<Lot> lots = {rect(QStringLiteral("A"), E, N, 10, 20),
                       rect(QStringLiteral("B"), E + 10, N, 10, 20)};
    const Vec3& a = lots[0].vertices[1].pos;
    const Vec3& b = lots[0].vertices[2].pos;
    EXPECT_EQ(CD::findSharedVertices(a, b, 0, lots, 0.001, 0.0, {1, 1, 0}),
              (QList<QString>{QStringLiteral("B"), QStringLiteral("B")}));
    const struct {
        const char* name;
        void (*hide)(Lot&);
    } rows[] = {
        {"hidden", [](Lot& l) { l.is_visible = false; }},
        {"archived", [](Lot& l) { l.archived = true; }},
        {"street", [](Lot& l) { l.es_calle = true; }},
        {"background", [](Lot& l) { l.sent_to_background = true; }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QList<Lot> copy = lots;
        row.hide(copy[1]);
        EXPECT_TRUE(exact(copy, 0, 1).isEmpty());
        EXPECT_TRUE(CD::findSharedVertices(a, b, 0, copy, 0.001, 0.0, {1}).isEmpty());
        EXPECT_TRUE(collinear(copy, 0, 1).isEmpty());
    }
}

TEST(ColindantesMatching, GeometricHelpersOnDegenerateInput)
{
    const Vec3 o{0, 0, 0};
    EXPECT_EQ(CD::angleBetweenSegments(o, o, o, {1, 0, 0}), 90.0);
    EXPECT_EQ(CD::segmentOverlap(o, o, o, {1, 0, 0}), 0.0);
    EXPECT_DOUBLE_EQ(CD::perpDistance({3, 4, 0}, o, o), 5.0);
    EXPECT_DOUBLE_EQ(CD::perpDistance({3, 4, 0}, o, {10, 0, 0}), 4.0);
    EXPECT_DOUBLE_EQ(CD::segmentOverlap(o, {10, 0, 0}, {12, 1, 0}, {5, 1, 0}), 5.0);
    EXPECT_NEAR(CD::angleBetweenSegments(o, {1, 0, 0}, o, {-1, 1, 0}), 45.0, 1e-12);
}

TEST(ColindantesMatching, TinyToleranceWithFarCoordinatesGetsNoKeyButStillMatches)
{
    // Cells of 1e-12 m at 1e10 m do not fit in 64 bits: no exact keys, no overflow.
    const QList<Lot> lots = {rect(QStringLiteral("A"), 1e10, 1e10, 10, 20),
                             rect(QStringLiteral("B"), 1e10 + 10, 1e10, 10, 20)};
    const CD::EdgeIndex index = CD::buildEdgeIndex(lots, 1e-12);
    EXPECT_TRUE(index.edges.isEmpty());
    ColindantesDetectionParams params;
    params.tolerance = 1e-12;
    const CD::Suggestions map = CD::suggestForLot(0, lots, params, true);
    EXPECT_EQ(map.value(QStringLiteral("V2-V3")), QList<QString>{QStringLiteral("B")});
    EXPECT_EQ(map.size(), 4);
}
