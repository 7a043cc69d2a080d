// Lot generation of whole blocks: the cut lots and the leftover pieces must cover the
// block without overlap or gap, keep its area, meet the rule's sizes and front a street.

#include "lots/lotizacion/engine/LotizacionBlockLots.h"
#include "lots/lotizacion/engine/LotizacionFrontCells.h"
#include "lots/lotizacion/engine/LotizacionPaths.h"

#include "cad/geometry/PolygonClipper.h"
#include "lots/lotizacion/LotizacionGeometry.h"
#include "testing/Rings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Velmo;
using namespace Velmo::lotengine;

namespace
{

QPolygonF polygon(const Ring& r)
{
    QPolygonF p;
    for (const Vec3& v : r)
        p.append(QPointF(v.x, v.y));
    return p;
}

double clippedArea(PolygonBooleanOp op, const QList<Ring>& a, const QList<Ring>& b)
{
    QList<QPolygonF> pa;
    QList<QPolygonF> pb;
    for (const Ring& r : a)
        pa.append(polygon(r));
    for (const Ring& r : b)
        pb.append(polygon(r));
    QList<QPolygonF> out;
    if (!PolygonClipper::boolean(op, pa, pb, PolygonFillRule::NonZero, out))
        return std::nan("");
    double sum = 0;
    for (const QPolygonF& p : out)
        sum += PolygonClipper::signedArea(p);
    return std::abs(sum);
}

double area(const Ring& r)
{
    return std::abs(lotizacionPolygonArea(r));
}

// Lots and remainders tile the block: no two pieces overlap by more than `tol` m², their
// union differs from the block by at most `tol` m², and their areas add up to its area.
::testing::AssertionResult tilesBlock(const Ring& block, const QList<Ring>& lots,
                                      const QList<Ring>& remainders, double tol)
{
    const QList<Ring> pieces = lots + remainders;
    double sum = 0;
    for (const Ring& p : pieces)
        sum += area(p);
    if (std::abs(sum - area(block)) > tol)
        return ::testing::AssertionFailure()
               << "pieces add up to " << sum << " m², the block has " << area(block) << " m²";
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        for (qsizetype j = i + 1; j < pieces.size(); ++j) {
            const double overlap =
                clippedArea(PolygonBooleanOp::Intersection, {pieces[i]}, {pieces[j]});
            if (!(overlap <= tol))
                return ::testing::AssertionFailure()
                       << "pieces " << i << " and " << j << " overlap by " << overlap << " m²";
        }
    }
    const double gap = clippedArea(PolygonBooleanOp::Xor, {block}, pieces);
    if (!(gap <= tol))
        return ::testing::AssertionFailure() << "union differs from the block by " << gap << " m²";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult areasWithin(const QList<Ring>& lots, double lo, double hi)
{
    for (qsizetype i = 0; i < lots.size(); ++i) {
        const double a = area(lots[i]);
        if (a < lo || a > hi)
            return ::testing::AssertionFailure()
                   << "lot " << i << " has " << a << " m², outside [" << lo << ", " << hi << "]";
    }
    return ::testing::AssertionSuccess();
}

// Length (m) of the lot's boundary lying on block edges whose outward unit normal n
// passes `faces(n)`.
template <typename Faces> double frontage(const Ring& lot, const Ring& block, Faces faces)
{
    const double orientation = lotizacionPolygonArea(block) >= 0 ? 1.0 : -1.0;
    double sum = 0;
    const qsizetype nb = block.size();
    for (qsizetype k = 0; k < nb; ++k) {
        const Vec3& a = block[k];
        const Vec3& b = block[(k + 1) % nb];
        const double len = std::hypot(b.x - a.x, b.y - a.y);
        if (len < 1e-9)
            continue;
        const double ux = (b.x - a.x) / len;
        const double uy = (b.y - a.y) / len;
        // Outward normal of a counter-clockwise ring: the edge direction turned clockwise.
        if (!faces(Vec3{orientation * uy, -orientation * ux, 0}))
            continue;
        for (qsizetype i = 0; i < lot.size(); ++i) {
            const Vec3& p = lot[i];
            const Vec3& q = lot[(i + 1) % lot.size()];
            const auto off = [&](const Vec3& v) {
                return std::abs((v.x - a.x) * uy - (v.y - a.y) * ux);
            };
            // Rings read back from clipping drop vertices within a few centimetres of a
            // straight run, so a lot's side along a sampled arc is a chord of it.
            if (off(p) > 0.05 || off(q) > 0.05)
                continue;
            const double s0 = (p.x - a.x) * ux + (p.y - a.y) * uy;
            const double s1 = (q.x - a.x) * ux + (q.y - a.y) * uy;
            sum += std::max(0.0, std::min(std::max(s0, s1), len) - std::max(std::min(s0, s1), 0.0));
        }
    }
    return sum;
}

// Lots of the front row (those reaching the front line d = depthMin) front the block's front
// over at least `minimum` m; every other lot fronts some street (any block edge) over at
// least `minimum` m, so that no lot is landlocked.
::testing::AssertionResult everyLotFrontsAStreet(const QList<Ring>& lots, const Ring& block,
                                                 const Basis& basis, double minimum)
{
    for (qsizetype i = 0; i < lots.size(); ++i) {
        double dLow = std::numeric_limits<double>::infinity();
        for (const Vec3& p : lots[i]) {
            double t = 0;
            double d = 0;
            obliqueCoordinates(basis, p, t, d);
            dLow = std::min(dLow, d);
        }
        const bool frontRow = dLow <= basis.depthMin + 1e-3;
        const double f =
            frontRow ? frontage(lots[i], block,
                                [&](const Vec3& n) {
                                    return n.x * basis.depthAxis.x + n.y * basis.depthAxis.y < -0.5;
                                })
                     : frontage(lots[i], block, [](const Vec3&) { return true; });
        if (f < minimum)
            return ::testing::AssertionFailure()
                   << (frontRow ? "front-row lot " : "lot ") << i << " fronts "
                   << (frontRow ? "the front" : "a street") << " over " << f << " m only";
    }
    return ::testing::AssertionSuccess();
}

LotizacionLotRule standardRule()
{
    LotizacionLotRule r;
    r.frente_ideal = 10;
    r.fondo_ideal = 20;
    r.area_ideal = 200;
    r.area_minima = 150;
    return r;
}

Ring turnedRectangle(double e, double n, double w, double h, double angle)
{
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    const auto at = [&](double x, double y) {
        return Vec3{e + x * c - y * s, n + x * s + y * c, 0};
    };
    return {at(0, 0), at(w, 0), at(w, h), at(0, h)};
}

// The generator's lots and remnants as rings (remnants only with `remainders`).
QList<Ring> cutLots(const LotizacionBlock& block, const LotizacionLotRule& rule,
                    QList<Ring>* remainders = nullptr)
{
    const LocalPathFrame frame(block.ring);
    QList<LotizacionLotPreview> remnants;
    const QList<LotizacionLotPreview> lots = generateLotsForBlockInternal(
        block, rule, LotizacionEngineOptions(), remainders ? &remnants : nullptr);
    QList<Ring> out;
    for (const LotizacionLotPreview& lot : lots)
        out.append(lot.ring);
    if (remainders)
        for (const LotizacionLotPreview& r : remnants)
            remainders->append(r.ring);
    return out;
}

} // namespace

TEST(BlockCut, RectangleGivesTwoRowsOfExactLots)
{
    // 100 × 40 with lots of 10 × 20: two rows of ten lots of 200 m² (worked by hand).
    LotizacionBlock block;
    block.ring = {{0, 0, 0}, {100, 0, 0}, {100, 40, 0}, {0, 40, 0}};
    QList<Ring> remainders;
    const QList<Ring> lots = cutLots(block, standardRule(), &remainders);
    ASSERT_EQ(lots.size(), 20);
    EXPECT_TRUE(remainders.isEmpty());
    EXPECT_TRUE(areasWithin(lots, 200 - 1e-6, 200 + 1e-6));
    EXPECT_TRUE(tilesBlock(block.ring, lots, remainders, 1e-3));
    Basis basis;
    ASSERT_TRUE(buildBasis(block, standardRule(), basis));
    EXPECT_TRUE(everyLotFrontsAStreet(lots, block.ring, basis, 10 - 1e-3));
}

TEST(BlockCut, RealLookingBlocksAreTiled)
{
    struct Row {
        const char* name;
        Ring ring;
        int minimumLots;
    };
    const Ring arcBlock = LotizacionInputGeometry::sampledRing(
        VelmoTest::ring({{0, 0}, {100, 0}, {100, 40, 0.15}, {0, 40}}));
    const Row rows[] = {
        // Slanted ends: the end triangles join their neighbours.
        {"trapezoid", {{0, 0, 0}, {120, 0, 0}, {100, 40, 0}, {20, 40, 0}}, 16},
        // A 20 × 10 notch in the back: its cells are only 10 m deep and join neighbours.
        {"notched_back",
         {{0, 0, 0},
          {100, 0, 0},
          {100, 40, 0},
          {60, 40, 0},
          {60, 30, 0},
          {40, 30, 0},
          {40, 40, 0},
          {0, 40, 0}},
         16},
        // The back bows out by 7.5 m (bulge 0.15 over a 100 m chord).
        {"arc_back", arcBlock, 18},
        // The 100 × 40 rectangle turned by 30° far from the origin.
        {"turned_far", turnedRectangle(500000.37, 8600000.81, 100, 40, M_PI / 6), 20},
    };
    const LotizacionLotRule rule = standardRule();
    const LotizacionEngineOptions options;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LotizacionBlock block;
        block.ring = row.ring;
        QList<Ring> remainders;
        const QList<Ring> lots = cutLots(block, rule, &remainders);
        EXPECT_GE(lots.size(), row.minimumLots);
        // Pieces read back from clipping may lose slivers along sampled arcs: at most
        // 0.2 % of the block (or one smallest piece).
        EXPECT_TRUE(tilesBlock(row.ring, lots, remainders,
                               std::max(0.002 * area(row.ring), options.minPieceArea)));
        // At least the minimum area; a lot that took in an unusable neighbour holds at
        // most two cells' worth.
        EXPECT_TRUE(areasWithin(lots, rule.area_minima - 0.005, 2 * rule.area_ideal + 1e-6));
        Basis basis;
        ASSERT_TRUE(buildBasis(block, rule, basis));
        EXPECT_TRUE(everyLotFrontsAStreet(lots, row.ring, basis, 5.0));
    }
}

TEST(BlockCut, NotchedBackAreasByHand)
{
    // 100 × 40 with a 20 × 10 notch at the back (x 40..60, y 30..40): two rows of ten
    // 10 m cells split at y = 20. The two back cells over the notch are 10 m deep
    // (100 m², below the 150 m² minimum); each shares 10 m with three neighbours, and the
    // front-row lot in front of it comes first in the list, so it takes the cell. (The
    // first merge is read back through a 2 mm grow and shrink, so the joined lot shares a
    // hair less than 10 m with the second cell, which goes to its own front lot.)
    // 16 lots of 200 m² and two of 300 m².
    LotizacionBlock block;
    block.ring = {{0, 0, 0},   {100, 0, 0}, {100, 40, 0}, {60, 40, 0},
                  {60, 30, 0}, {40, 30, 0}, {40, 40, 0},  {0, 40, 0}};
    QList<Ring> remainders;
    const QList<Ring> lots = cutLots(block, standardRule(), &remainders);
    ASSERT_EQ(lots.size(), 18);
    int joined = 0;
    for (qsizetype i = 0; i < lots.size(); ++i) {
        SCOPED_TRACE(i);
        const double a = area(lots[i]);
        if (a > 250) {
            ++joined;
            EXPECT_NEAR(a, 300.0, 0.01);
            // The joined lots front the street (y = 0) and reach the notch (y = 30).
            double yMin = 1e9;
            double yMax = -1e9;
            for (const Vec3& p : lots[i]) {
                yMin = std::min(yMin, p.y);
                yMax = std::max(yMax, p.y);
            }
            EXPECT_NEAR(yMin, 0.0, 1e-6);
            EXPECT_NEAR(yMax, 30.0, 1e-3);
        } else {
            EXPECT_NEAR(a, 200.0, 0.01);
        }
    }
    EXPECT_EQ(joined, 2);
    EXPECT_TRUE(remainders.isEmpty());
}

TEST(BlockCut, BlockWithoutFrameIsOneRemainder)
{
    LotizacionBlock flat;
    flat.ring = {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}};
    QList<Ring> remainders;
    EXPECT_TRUE(cutLots(flat, standardRule(), &remainders).isEmpty());
    ASSERT_EQ(remainders.size(), 1);
    EXPECT_EQ(remainders.first(), flat.ring);
}
