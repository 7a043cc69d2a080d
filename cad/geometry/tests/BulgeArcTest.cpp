#include "cad/geometry/BulgeArc.h"

#include <gtest/gtest.h>

#include <cmath>

using Velmo::bulgeToArcParams;
using Velmo::Vec3;

namespace
{

struct ArcCase {
    const char* name;
    Vec3 start;
    Vec3 end;
    double bulge;
    bool valid;
    double cx, cy, radius, sweep, length;
};

// Expected values worked out by hand from the chord, the sagitta and tan(θ/4).
const ArcCase kCases[] = {
    // Half circle over the chord (0,0)-(2,0), counter-clockwise: centre at the midpoint.
    {"half_circle_ccw", {0, 0, 0}, {2, 0, 0}, 1.0, true, 1.0, 0.0, 1.0, M_PI, M_PI},
    {"half_circle_cw", {0, 0, 0}, {2, 0, 0}, -1.0, true, 1.0, 0.0, 1.0, -M_PI, M_PI},
    // Quarter circle: bulge tan(π/8); chord √2 of a unit circle centred at (0,0).
    {"quarter_ccw",
     {1, 0, 0},
     {0, 1, 0},
     std::tan(M_PI / 8),
     true,
     0.0,
     0.0,
     1.0,
     M_PI / 2,
     M_PI / 2},
    // Three-quarter arc ccw from (1,0) to (0,-1) around the origin: bulge tan(3π/8) > 1.
    {"major_ccw",
     {1, 0, 0},
     {0, -1, 0},
     std::tan(3 * M_PI / 8),
     true,
     0.0,
     0.0,
     1.0,
     3 * M_PI / 2,
     3 * M_PI / 2},
    // Three-quarter arc clockwise from (1,0) to (0,1): bulge -tan(3π/8) < -1.
    {"major_cw",
     {1, 0, 0},
     {0, 1, 0},
     -std::tan(3 * M_PI / 8),
     true,
     0.0,
     0.0,
     1.0,
     -3 * M_PI / 2,
     3 * M_PI / 2},
    // Chord 10, bulge 0.5: sin(sweep/2) = 2·0.5/(1 + 0.25) = 0.8, r = 10/1.6 = 6.25,
    // h = √(6.25² − 5²) = 3.75; a minor counter-clockwise arc has its centre on the left.
    {"minor_ccw_chord10",
     {0, 0, 0},
     {10, 0, 0},
     0.5,
     true,
     5.0,
     3.75,
     6.25,
     4 * std::atan(0.5),
     6.25 * 4 * std::atan(0.5)},
    // Bulge 2: sin(sweep/2) = 4/5 again, same radius, centre on the right (major arc).
    {"major_ccw_chord10",
     {0, 0, 0},
     {10, 0, 0},
     2.0,
     true,
     5.0,
     -3.75,
     6.25,
     4 * std::atan(2.0),
     6.25 * 4 * std::atan(2.0)},
    {"straight", {0, 0, 0}, {2, 0, 0}, 5e-11, false, 0, 0, 0, 0, 0},
    {"short_chord", {0, 0, 0}, {5e-11, 0, 0}, 1.0, false, 0, 0, 0, 0, 0},
    {"zero_chord", {3, 3, 0}, {3, 3, 0}, 1.0, false, 0, 0, 0, 0, 0},
    // Regression: a NaN bulge used to come back as a "valid" arc of NaN radius.
    {"nan_bulge", {0, 0, 0}, {2, 0, 0}, std::nan(""), false, 0, 0, 0, 0, 0},
    {"infinite_bulge", {0, 0, 0}, {2, 0, 0}, HUGE_VAL, false, 0, 0, 0, 0, 0},
};

} // namespace

TEST(BulgeArc, TableOfArcs)
{
    for (const ArcCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const auto arc = bulgeToArcParams(c.start, c.end, c.bulge);
        ASSERT_EQ(arc.valid, c.valid);
        if (!c.valid) {
            EXPECT_EQ(arc.radius, 0.0);
            EXPECT_EQ(arc.length, 0.0);
            continue;
        }
        EXPECT_NEAR(arc.center.x, c.cx, 1e-12);
        EXPECT_NEAR(arc.center.y, c.cy, 1e-12);
        EXPECT_NEAR(arc.radius, c.radius, 1e-12);
        EXPECT_NEAR(arc.sweep, c.sweep, 1e-12);
        EXPECT_NEAR(arc.length, c.length, 1e-12);
        EXPECT_EQ(arc.ccw, c.bulge > 0);
        // Both ends lie on the circle.
        EXPECT_NEAR(std::hypot(c.start.x - arc.center.x, c.start.y - arc.center.y), arc.radius,
                    1e-12);
        EXPECT_NEAR(std::hypot(c.end.x - arc.center.x, c.end.y - arc.center.y), arc.radius, 1e-12);
    }
}

TEST(BulgeArc, CentreHeightIsMeanOfEnds)
{
    const auto arc = bulgeToArcParams({0, 0, 10}, {2, 0, 20}, 1.0);
    EXPECT_DOUBLE_EQ(arc.center.z, 15.0);
}
