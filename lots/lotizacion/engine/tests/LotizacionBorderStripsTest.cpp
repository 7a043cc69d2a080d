#include "lots/lotizacion/engine/LotizacionBorderStrips.h"

#include "testing/QtPrinters.h"

#include <gtest/gtest.h>

using namespace Velmo;
using namespace Velmo::lotengine;

namespace
{

using Intervals = QList<QPair<double, double>>;

QList<Vec3> rect(double x0, double y0, double x1, double y1)
{
    return {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
}

void expectIntervals(const Intervals& got, const Intervals& expected)
{
    ASSERT_EQ(got.size(), expected.size());
    for (int k = 0; k < got.size(); ++k) {
        EXPECT_NEAR(got[k].first, expected[k].first, 1e-9) << k;
        EXPECT_NEAR(got[k].second, expected[k].second, 1e-9) << k;
    }
}

void expectPoints(const QList<Vec3>& got, const QList<Vec3>& expected)
{
    ASSERT_EQ(got.size(), expected.size());
    for (int k = 0; k < got.size(); ++k) {
        EXPECT_NEAR(got[k].x, expected[k].x, 1e-9) << k;
        EXPECT_NEAR(got[k].y, expected[k].y, 1e-9) << k;
    }
}

// A U open to the north: 30 × 30 with a 10 × 20 notch from the top between x = 10 and 20.
const QList<Vec3> kU{{0, 0, 0},   {30, 0, 0},  {30, 30, 0}, {20, 30, 0},
                     {20, 10, 0}, {10, 10, 0}, {10, 30, 0}, {0, 30, 0}};

// A 30 × 10 bar with a 10 × 4 bump on top between x = 10 and 20.
const QList<Vec3> kBump{{0, 0, 0},   {30, 0, 0},  {30, 10, 0}, {20, 10, 0},
                        {20, 14, 0}, {10, 14, 0}, {10, 10, 0}, {0, 10, 0}};

} // namespace

TEST(LotizacionBandIntervals, LineStretchesInsideARing)
{
    struct Row {
        const char* name;
        QList<Vec3> ring;
        Vec3 origin;
        Vec3 direction;
        Intervals expected;
    };
    for (const Row& r : {
             Row{"through_u_two_stretches", kU, {-5, 20, 0}, {1, 0, 0}, {{5, 15}, {25, 35}}},
             Row{"below_the_notch_one", kU, {-5, 5, 0}, {1, 0, 0}, {{5, 35}}},
             Row{"backwards_negative_t", kU, {40, 5, 0}, {-1, 0, 0}, {{10, 40}}},
             Row{"touching_a_vertex_none",
                 {{0, 0, 0}, {10, 0, 0}, {5, 10, 0}},
                 {-5, 10, 0},
                 {1, 0, 0},
                 {}},
             Row{"missing_the_ring", kU, {-5, 40, 0}, {1, 0, 0}, {}},
         }) {
        SCOPED_TRACE(r.name);
        expectIntervals(lineIntervalsInsideRing(r.ring, r.origin, r.direction), r.expected);
    }
}

TEST(LotizacionBandIntervals, BandCountsSideStretchesJoinedToTheCentre)
{
    struct Row {
        const char* name;
        Vec3 origin;
        double halfWidth;
        Intervals expected;
    };
    for (const Row& r : {
             Row{"no_half_width_is_the_centre", {-5, 11, 0}, 0.0, {{15, 25}}},
             Row{"side_line_widens_the_stretch", {-5, 11, 0}, 2.0, {{5, 35}}},
             Row{"centre_outside_gives_nothing", {-5, -1, 0}, 2.0, {}},
         }) {
        SCOPED_TRACE(r.name);
        expectIntervals(
            roadBandIntervalsInsideRing(kBump, r.origin, {1, 0, 0}, {0, 1, 0}, r.halfWidth),
            r.expected);
    }
}

TEST(LotizacionBorderStrips, OneStripAlongTheFacingSide)
{
    // Inset 0 and band 10: the centre line runs 5 m inside; reach 4 × 5 + 10 = 30.
    const QList<Vec3> outline = rect(0, 0, 100, 60);
    const QList<BorderStrip> strips =
        borderStripsForEnd(outline, rect(-50, -50, 150, 110), {1, 0, 0}, 0.0, 10.0, 20.0);
    ASSERT_EQ(strips.size(), 1);
    const BorderStrip& s = strips[0];
    expectPoints(s.edgeChain, {{100, 0, 0}, {100, 60, 0}});
    expectPoints(s.innerLine, {{95, -30, 0}, {95, 90, 0}}); // lengthened by the reach
    expectPoints(
        s.stripRing,
        {{100, -30, 0}, {100, 0, 0}, {100, 60, 0}, {100, 90, 0}, {95, 90, 0}, {95, -30, 0}});
    EXPECT_DOUBLE_EQ(s.inset, 0.0);
    EXPECT_FALSE(s.callerFlagA || s.callerFlagB);

    // A containment ring 10 m beyond the land lets the centre line go only that far; the
    // orientation of the outline does not change the result.
    QList<Vec3> clockwise = outline;
    std::reverse(clockwise.begin(), clockwise.end());
    const QList<BorderStrip> tight =
        borderStripsForEnd(clockwise, rect(-10, -10, 110, 70), {1, 0, 0}, 1.0, 10.0, 20.0);
    ASSERT_EQ(tight.size(), 1);
    expectPoints(tight[0].innerLine, {{94, 70, 0}, {94, -10, 0}});
}

TEST(LotizacionBorderStrips, RunsShortOrMissingGiveNoStrip)
{
    const QList<Vec3> outline = rect(0, 0, 100, 60);
    const QList<Vec3> contain = rect(-50, -50, 150, 110);
    EXPECT_TRUE(borderStripsForEnd(outline, contain, {1, 0, 0}, 0, 10, 70).isEmpty());
    EXPECT_TRUE(borderStripsForEnd(outline, contain, {0, 0, 1}, 0, 10, 20).isEmpty());
    EXPECT_TRUE(
        borderStripsForEnd({{0, 0, 0}, {10, 0, 0}, {10, 0, 0}}, contain, {1, 0, 0}, 0, 10, 1)
            .isEmpty());
}

TEST(LotizacionBorderStrips, ShortNotchIsBridgedIntoOneRun)
{
    // The east side has a 3 m deep, 10 m wide notch; its two side edges do not face east.
    const QList<Vec3> notched{{0, 0, 0},   {100, 0, 0},  {100, 25, 0}, {97, 25, 0},
                              {97, 35, 0}, {100, 35, 0}, {100, 60, 0}, {0, 60, 0}};
    const QList<Vec3> contain = rect(-50, -50, 150, 110);
    const QList<BorderStrip> bridged =
        borderStripsForEnd(notched, contain, {1, 0, 0}, 0.0, 10.0, 20.0);
    ASSERT_EQ(bridged.size(), 1);
    EXPECT_EQ(bridged[0].edgeChain.size(), 6);
    EXPECT_EQ(bridged[0].innerLine.size(), 6);
    // A notch longer than 1.5 × minRunLength stays open: the two outer runs (25 m) are
    // strips, the 10 m bottom of the notch is too short.
    const QList<BorderStrip> split =
        borderStripsForEnd(notched, contain, {1, 0, 0}, 0.0, 10.0, 1.9);
    ASSERT_EQ(split.size(), 3);
    EXPECT_EQ(split[0].edgeChain.first(), (Vec3{100, 0, 0}));
}
