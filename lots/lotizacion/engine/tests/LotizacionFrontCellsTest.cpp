#include "lots/lotizacion/engine/LotizacionFrontCells.h"

#include "lots/lotizacion/LotizacionGeometry.h"
#include "lots/lotizacion/engine/LotizacionPaths.h"
#include "testing/Rings.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Velmo;
using namespace Velmo::lotengine;
using VelmoTest::rectangle;

namespace
{

// The frame of a block whose front runs east along y = 0 with depth north.
Basis eastFrame(double frontMax, double depthMax)
{
    Basis b;
    b.frontAxis = Vec3{1, 0, 0};
    b.depthAxis = Vec3{0, 1, 0};
    b.frontMax = frontMax;
    b.depthMax = depthMax;
    return b;
}

::testing::AssertionResult cellsAre(const QList<BandCell>& cells,
                                    const QList<std::pair<double, double>>& expected, double tol)
{
    if (cells.size() != expected.size())
        return ::testing::AssertionFailure()
               << cells.size() << " cells, expected " << expected.size();
    for (qsizetype i = 0; i < cells.size(); ++i) {
        if (std::abs(cells[i].tFrom - expected[i].first) > tol ||
            std::abs(cells[i].tTo - expected[i].second) > tol ||
            std::abs(cells[i].width - (cells[i].tTo - cells[i].tFrom)) > 1e-12)
            return ::testing::AssertionFailure()
                   << "cell " << i << " is [" << cells[i].tFrom << ", " << cells[i].tTo
                   << "], expected [" << expected[i].first << ", " << expected[i].second << "]";
    }
    return ::testing::AssertionSuccess();
}

double xMin(const Ring& r)
{
    double v = r.first().x;
    for (const Vec3& p : r)
        v = std::min(v, p.x);
    return v;
}

double xMax(const Ring& r)
{
    double v = r.first().x;
    for (const Vec3& p : r)
        v = std::max(v, p.x);
    return v;
}

} // namespace

TEST(FrontCells, WalkAtTheNominalWidth)
{
    const QList<Ring> band{rectangle(0, 0, 100, 20)};
    const Basis b = eastFrame(100, 20);
    const LotizacionLotRule rule;
    QList<std::pair<double, double>> up;
    for (int i = 0; i < 10; ++i)
        up.append({10.0 * i, 10.0 * i + 10});
    EXPECT_TRUE(cellsAre(walkCellsFrom(band, b, 10, rule, 100, 0, 0, +1), up, 1e-12));
    const QList<BandCell> upCells = walkCellsFrom(band, b, 10, rule, 100, 0, 0, +1);
    EXPECT_NEAR(upCells[3].area, 200.0, 1e-9);

    // Downwards from 95: [85, 95] … [5, 15] in increasing order; [−5, 5] would overshoot 0.
    QList<std::pair<double, double>> down;
    for (int i = 0; i < 9; ++i)
        down.append({5.0 + 10.0 * i, 15.0 + 10.0 * i});
    EXPECT_TRUE(cellsAre(walkCellsFrom(band, b, 10, rule, 100, 0, 95, -1), down, 1e-12));

    // A cell ending 0.0005 past the limit is trimmed to it; 0.002 past it, not made.
    EXPECT_TRUE(
        cellsAre(walkCellsFrom(band, b, 10, rule, 100, 0, 90.0005, +1), {{90.0005, 100}}, 1e-12));
    EXPECT_TRUE(walkCellsFrom(band, b, 10, rule, 100, 0, 90.002, +1).isEmpty());
    // A width that makes no progress stops at once instead of looping.
    EXPECT_TRUE(walkCellsFrom(band, b, 0.0, rule, 100, 0, 100, +1).isEmpty());
}

TEST(FrontCells, WalkWidensToTheMinimumArea)
{
    // A 20 m deep band: a 10 m cell holds 200 m² < 250, so every cell is widened to 12.5 m.
    const Basis b = eastFrame(105, 20);
    LotizacionLotRule rule;
    rule.area_minima = 250;
    QList<std::pair<double, double>> expected;
    for (int i = 0; i < 8; ++i)
        expected.append({12.5 * i, 12.5 * i + 12.5});
    EXPECT_TRUE(cellsAre(walkCellsFrom({rectangle(0, 0, 105, 20)}, b, 10, rule, 105, 0, 0, +1),
                         expected, 1e-6));
    // The last 5 m (100 m²) cannot hold 250 m² and stay uncut.
    EXPECT_TRUE(walkCellsFrom({}, b, 10, rule, 105, 0, 0, +1).isEmpty());
}

TEST(FrontCells, EqualCellsBetween)
{
    // A 25 m gap of a 10 m deep band: 250 m².
    const QList<Ring> band{rectangle(0, 0, 40, 10)};
    const Basis b = eastFrame(40, 10);
    LotizacionLotRule rule;
    // floor(250.01/100 + 0.35) = 2 cells of 125 m² (12.5 m each).
    const QList<BandCell> two = equalCellsBetween(band, b, 100, rule, 10, 35);
    EXPECT_TRUE(cellsAre(two, {{10, 22.5}, {22.5, 35}}, 1e-6));
    EXPECT_DOUBLE_EQ(two[0].area, 125.0);
    // frente_minimo 13 limits the count to floor(25.001/13) = 1.
    rule.frente_minimo = 13;
    const QList<BandCell> one = equalCellsBetween(band, b, 100, rule, 10, 35);
    EXPECT_TRUE(cellsAre(one, {{10, 35}}, 0));
    EXPECT_DOUBLE_EQ(one[0].area, 250.0);
    // area_minima 130 allows floor(250.01/130) = 1 cell.
    rule.frente_minimo = 0;
    rule.area_minima = 130;
    EXPECT_EQ(equalCellsBetween(band, b, 100, rule, 10, 35).size(), 1);
    // No gap, no area, no band: no cells.
    EXPECT_TRUE(equalCellsBetween(band, b, 100, rule, 10, 10 + 1e-7).isEmpty());
    EXPECT_TRUE(equalCellsBetween(band, b, 100, rule, 45, 60).isEmpty());
    EXPECT_TRUE(equalCellsBetween({}, b, 100, rule, 10, 35).isEmpty());

    // A trapezoidal band whose left side runs x = y/2: over [0, 30] the area below x is
    // 10x − 25 (x ≥ 5), 275 m² in all. A target of 90 asks for floor(275.01/90 + 0.35) = 3
    // cells, but the second would be 9.17 m wide, under the front minimum of 9.5 m; two
    // cells of 137.5 m² split at x = 16.25 fit.
    const QList<Ring> trap{{{0, 0, 0}, {40, 0, 0}, {40, 10, 0}, {5, 10, 0}}};
    LotizacionLotRule wide;
    wide.frente_minimo = 9.5;
    const QList<BandCell> widths = equalCellsBetween(trap, b, 90, wide, 0, 30);
    ASSERT_EQ(widths.size(), 2);
    EXPECT_NEAR(widths[0].tTo, (137.5 + 25.0) / 10.0, 1e-6);
}

TEST(FrontCells, WedgeLotsAlongALeg)
{
    // Right triangle with legs 60 (the front, along x) and 30: the strip [x, z] holds
    // 30(z − x) − (z² − x²)/4. Target 150, minimum 90 (0.6·target), front minimum 6
    // (0.75·8), mean depth at least 8. Worked by hand: the first two lots are widened to
    // 6 m (171 and 153 m²), then lots of 150 m² end at 18.7205, 26.7735 and 37.5501; the
    // next strip, the whole rest (126 m² over 22.45 m), is only 5.6 m deep on average.
    LotizacionLotRule rule;
    rule.area_ideal = 150;
    rule.frente_ideal = 8;
    rule.fondo_ideal = 20;
    const Ring triangle{{0, 0, 0}, {60, 0, 0}, {0, 30, 0}};
    QList<Ring> remainder{rectangle(0, 0, 1, 1)};
    const QList<Ring> lots = wedgeLotsAlongFront(triangle, 0, rule, &remainder);
    const double ends[] = {6, 12, 18.720465, 26.773505, 37.550056};
    const double areas[] = {171, 153, 150, 150, 150};
    ASSERT_EQ(lots.size(), 5);
    double previous = 0;
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(xMin(lots[i]), previous, 2e-4);
        EXPECT_NEAR(xMax(lots[i]), ends[i], 2e-4);
        EXPECT_NEAR(std::abs(lotizacionPolygonArea(lots[i])), areas[i], 0.01);
        previous = ends[i];
    }
    ASSERT_EQ(remainder.size(), 1);
    EXPECT_NEAR(std::abs(lotizacionPolygonArea(remainder.first())), 126.0, 0.01);

    // The same triangle entered from its narrow end still starts at the wide end.
    const QList<Ring> mirrored = wedgeLotsAlongFront({{60, 0, 0}, {0, 0, 0}, {0, 30, 0}}, 0, rule);
    ASSERT_EQ(mirrored.size(), 5);
    EXPECT_NEAR(xMin(mirrored.first()), 0.0, 2e-4);

    LotizacionLotRule none = rule;
    none.area_ideal = 0;
    none.frente_ideal = 0;
    EXPECT_TRUE(wedgeLotsAlongFront(triangle, 0, none).isEmpty());
    EXPECT_TRUE(wedgeLotsAlongFront(triangle, -1, rule).isEmpty());
    EXPECT_TRUE(wedgeLotsAlongFront(triangle, 3, rule).isEmpty());

    // A strip of more than 2.2 targets stops the cutting: a rectangle 6 m wide (the front
    // minimum) and 60 m deep holds 360 m² per front minimum against a target of 150.
    QList<Ring> untouched{rectangle(0, 0, 1, 1)};
    EXPECT_TRUE(wedgeLotsAlongFront(rectangle(0, 0, 30, 60), 0, rule, &untouched).isEmpty());
    EXPECT_EQ(untouched.size(), 1);
}

TEST(FrontCells, RowsOfLots)
{
    QList<Ring> lots;
    QList<Vec3> refs;
    for (int row = 0; row < 2; ++row) {
        for (int i = 0; i < 5; ++i) {
            lots.append(rectangle(10 * i, 20 * row, 10 * i + 10, 20 * row + 20));
            refs.append(Vec3{10.0 * i + 5, 20.0 * row + 10, 0});
        }
    }
    // A head lot spanning the whole depth.
    lots.append(rectangle(50, 0, 60, 40));
    refs.append(Vec3{55, 20, 0});
    const LotRowSplit split = splitLotsIntoRows(lots, refs, Vec3{0, 1, 0}, Vec3{0, 0, 0});
    EXPECT_EQ(split.throughLots, (QList<int>{10}));
    ASSERT_EQ(split.rows.size(), 2);
    EXPECT_EQ(split.rows[0], (QList<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(split.rows[1], (QList<int>{5, 6, 7, 8, 9}));

    // Keys 0.03 apart stay in one row even when every lot is only 0.01 deep.
    const QList<Ring> thin{rectangle(0, 0, 1, 0.01), rectangle(1, 0.03, 2, 0.04),
                           rectangle(2, 0.06, 3, 0.07)};
    const LotRowSplit one = splitLotsIntoRows(thin, {{0.5, 0.0, 0}, {1.5, 0.03, 0}, {2.5, 0.06, 0}},
                                              Vec3{0, 1, 0}, Vec3{0, 0, 0});
    EXPECT_TRUE(one.throughLots.isEmpty());
    ASSERT_EQ(one.rows.size(), 1);
    EXPECT_EQ(one.rows[0].size(), 3);
    EXPECT_TRUE(splitLotsIntoRows({}, {}, Vec3{0, 1, 0}, Vec3{}).rows.isEmpty());
}

TEST(FrontCells, BlockLayoutSteps)
{
    LotizacionBlock block;
    block.ring = rectangle(0, 0, 40, 30);
    const Basis b = eastFrame(40, 30);
    // The west end (t = 0) is the edge (0,30) → (0,0), 30 m of depth.
    EXPECT_TRUE(endFacesStreet(block.ring, b, block, 30, 0));
    EXPECT_FALSE(endFacesStreet(block.ring, b, block, 30, 20));
    // Listed street edges restrict the count: only the front edge lies on a street.
    block.street_edge_segments = {{Vec3{0, 0, 0}, Vec3{40, 0, 0}}};
    EXPECT_FALSE(endFacesStreet(block.ring, b, block, 30, 0));
    block.street_edge_segments.append({Vec3{0, 0, 0}, Vec3{0, 30, 0}}); // either direction
    EXPECT_TRUE(endFacesStreet(block.ring, b, block, 30, 0));

    EXPECT_EQ(lotZoneOf(b, true, 35, true, 5, Vec3{39, 5, 0}), 1);
    EXPECT_EQ(lotZoneOf(b, true, 35, true, 5, Vec3{2, 5, 0}), 3);
    EXPECT_EQ(lotZoneOf(b, false, 35, true, 5, Vec3{39, 20, 0}), 2);
    EXPECT_EQ(lotZoneOf(b, true, 35, false, 5, Vec3{2, 5, 0}), 0);

    QList<DepthInterval> intervals;
    addDepthInterval(b, intervals, 12, 12);
    addDepthInterval(b, intervals, 31, 45);
    EXPECT_TRUE(intervals.isEmpty());
    addDepthInterval(b, intervals, 40, 25);
    ASSERT_EQ(intervals.size(), 1);
    EXPECT_EQ(intervals[0].depthFrom, 25.0);
    EXPECT_EQ(intervals[0].depthTo, 30.0);

    // A band cut out of a U falls apart into its two legs.
    const Ring u{{0, 0, 0},   {30, 0, 0},  {30, 30, 0}, {20, 30, 0},
                 {20, 10, 0}, {10, 10, 0}, {10, 30, 0}, {0, 30, 0}};
    const LocalPathFrame frame(u);
    const Basis ub = eastFrame(30, 30);
    QList<Ring> pieces;
    double sum = 0;
    appendBandPieces(ub, 1.0, pathFromRing(u), 1.0, sum, pieces, 15, 25);
    EXPECT_EQ(pieces.size(), 2);
    EXPECT_NEAR(sum, 200.0, 1e-6);
    // A band reaching the depth extreme is extended past it: [20, 30] takes the whole top.
    pieces.clear();
    sum = 0;
    appendBandPieces(ub, 1.0, pathFromRing(u), 1.0, sum, pieces, 20, 30);
    EXPECT_NEAR(sum, 200.0, 1e-6);
    appendBandPieces(ub, 1.0, pathFromRing(u), 1.0, sum, pieces, 5, 5 + 1e-7);
    EXPECT_NEAR(sum, 200.0, 1e-6);
}

TEST(FrontCells, FrontPointAlongACurvedFront)
{
    const QList<Vec3> front{{0, 0, 0}, {10, 0, 2}, {10, 10, 4}};
    const QList<double> lengths{0, 10, 20};
    Vec3 n;
    EXPECT_EQ(frontPointAt(front, lengths, 1, 0, n), (Vec3{0, 0, 0}));
    EXPECT_EQ(n, (Vec3{0, 1, 0}));
    EXPECT_EQ(frontPointAt(front, lengths, 1, 5, n), (Vec3{5, 0, 1}));
    EXPECT_EQ(frontPointAt(front, lengths, 1, 25, n), (Vec3{10, 10, 4}));
    EXPECT_EQ(n, (Vec3{-1, 0, 0}));
    // On the interior vertex the normal bisects (0, 1) and (−1, 0).
    EXPECT_EQ(frontPointAt(front, lengths, 1, 10, n), (Vec3{10, 0, 2}));
    EXPECT_NEAR(n.x, -std::sqrt(0.5), 1e-12);
    EXPECT_NEAR(n.y, std::sqrt(0.5), 1e-12);
    // A clockwise block flips the normal.
    frontPointAt(front, lengths, -1, 5, n);
    EXPECT_EQ(n, (Vec3{0, -1, 0}));
}
