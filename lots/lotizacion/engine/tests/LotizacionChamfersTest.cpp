#include "lots/lotizacion/engine/LotizacionChamfers.h"

#include "lots/lotizacion/LotizacionGeometry.h"
#include "testing/QtPrinters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace Velmo;
using namespace Velmo::lotengine;

namespace
{

const QList<Vec3> kSquare{{0, 0, 0}, {30, 0, 0}, {30, 30, 0}, {0, 30, 0}};

void expectNear(const Vec3& got, const Vec3& expected)
{
    EXPECT_NEAR(got.x, expected.x, 1e-9);
    EXPECT_NEAR(got.y, expected.y, 1e-9);
}

} // namespace

TEST(LotizacionChamfers, StraightChamfersOnEveryRoadCorner)
{
    QList<QList<Vec3>> pieces;
    QList<LotizacionArc> arcs;
    const QList<Vec3> out = chamferedBlockRing(kSquare, {}, {}, 3.0, false, &pieces, &arcs);
    EXPECT_EQ(out, (QList<Vec3>{{0, 3, 0},
                                {3, 0, 0},
                                {27, 0, 0},
                                {30, 3, 0},
                                {30, 27, 0},
                                {27, 30, 0},
                                {3, 30, 0},
                                {0, 27, 0}}));
    ASSERT_EQ(pieces.size(), 4);
    EXPECT_EQ(pieces[0], (QList<Vec3>{{0, 3, 0}, {0, 0, 0}, {3, 0, 0}}));
    EXPECT_TRUE(arcs.isEmpty());
    EXPECT_NEAR(lotizacionPolygonArea(out), 900 - 4 * 4.5, 1e-9);
    // No size: the ring as it is, nothing reported.
    EXPECT_EQ(chamferedBlockRing(kSquare, {}, {}, 0.0, false, &pieces, &arcs), kSquare);
    EXPECT_EQ(pieces.size(), 4);
}

TEST(LotizacionChamfers, CurvedChamfersAreTangentArcs)
{
    for (bool clockwise : {false, true}) {
        SCOPED_TRACE(clockwise ? "clockwise" : "counter-clockwise");
        QList<Vec3> ring = kSquare;
        if (clockwise)
            std::reverse(ring.begin(), ring.end());
        QList<QList<Vec3>> pieces;
        QList<LotizacionArc> arcs;
        const QList<Vec3> out = chamferedBlockRing(ring, {}, {}, 3.0, true, &pieces, &arcs);
        ASSERT_EQ(arcs.size(), 4);
        ASSERT_EQ(pieces.size(), 4);
        // 90° in equal steps of at most 7.5° (12, or 13 where the division rounds up); the
        // count may differ between corners.
        const int inner = static_cast<int>(pieces[0].size()) - 3;
        EXPECT_GE(inner, 11);
        EXPECT_LE(inner, 12);
        qsizetype expectedSize = 0;
        for (const QList<Vec3>& piece : pieces)
            expectedSize += piece.size() - 1; // M, L and the inner points
        EXPECT_EQ(out.size(), expectedSize);
        for (const LotizacionArc& a : arcs) {
            EXPECT_NEAR(a.radius, 3.0, 1e-9);
            EXPECT_NEAR(a.sweep_angle, (clockwise ? -1 : 1) * std::numbers::pi / 2, 1e-9);
        }
        const Vec3 corner = ring[0];
        expectNear(arcs[0].center, {corner.x == 0 ? 3.0 : 27.0, corner.y == 0 ? 3.0 : 27.0, 0});
        const Vec3 c = arcs[0].center;
        for (int k = 1; k <= inner + 1; ++k) {
            const Vec3& p = out[k];
            const Vec3& q = out[k - 1];
            EXPECT_NEAR(std::hypot(p.x - c.x, p.y - c.y), 3.0, 1e-9);
            const double step =
                std::abs(std::atan2((q.x - c.x) * (p.y - c.y) - (q.y - c.y) * (p.x - c.x),
                                    (q.x - c.x) * (p.x - c.x) + (q.y - c.y) * (p.y - c.y)));
            EXPECT_NEAR(step, std::numbers::pi / 2 / (inner + 1), 1e-9);
        }
    }
}

TEST(LotizacionChamfers, CornersLeftSharp)
{
    struct Row {
        const char* name;
        QList<Vec3> ring;
        QList<Vec3> base;
        QList<int> fronts;
        int expectedPoints;
        Vec3 sharp; // a vertex that must survive
    };
    const double c15 = 40 * std::cos(15 * std::numbers::pi / 180);
    const double s15 = 40 * std::sin(15 * std::numbers::pi / 180);
    for (const Row& r : {
             // Sides of 4 m: leg 1.6 ≥ 1, every corner cut; sides of 2 m: 0.8 < 1, none.
             Row{"short_sides_leg_0_8",
                 {{0, 0, 0}, {30, 0, 0}, {30, 2, 0}, {0, 2, 0}},
                 {},
                 {},
                 4,
                 {30, 2, 0}},
             Row{"sharp_15_degrees", {{0, 0, 0}, {40, 0, 0}, {c15, s15, 0}}, {}, {}, 5, {0, 0, 0}},
             Row{"flat_170_degrees",
                 {{0, 0, 0}, {20, -1.7497732705184801, 0}, {40, 0, 0}, {40, 30, 0}, {0, 30, 0}},
                 {},
                 {},
                 9,
                 {20, -1.7497732705184801, 0}},
             Row{"reflex_corner",
                 {{0, 0, 0}, {30, 0, 0}, {30, 10, 0}, {10, 10, 0}, {10, 30, 0}, {0, 30, 0}},
                 {},
                 {},
                 11,
                 {10, 10, 0}},
             Row{"one_street_edge_no_corner", kSquare, kSquare, {0}, 4, {30, 0, 0}},
             Row{"two_street_edges_one_corner", kSquare, kSquare, {0, 1}, 5, {0, 0, 0}},
         }) {
        SCOPED_TRACE(r.name);
        QList<QList<Vec3>> pieces;
        const QList<Vec3> out =
            chamferedBlockRing(r.ring, r.base, r.fronts, 3.0, false, &pieces, nullptr);
        EXPECT_EQ(out.size(), r.expectedPoints);
        EXPECT_TRUE(out.contains(r.sharp));
    }
    // Sides of 4 m: cut with a leg of 1.6 m.
    const QList<Vec3> narrow = chamferedBlockRing({{0, 0, 0}, {30, 0, 0}, {30, 4, 0}, {0, 4, 0}},
                                                  {}, {}, 3.0, false, nullptr, nullptr);
    ASSERT_EQ(narrow.size(), 8);
    expectNear(narrow[0], {0, 1.6, 0});
    expectNear(narrow[1], {1.6, 0, 0});
}

TEST(LotizacionChamfers, RoadFacingEdgesAndCornerPush)
{
    EXPECT_TRUE(blockEdgeFacesRoad({0, 0, 0}, {10, 0, 0}, {}, {}));
    EXPECT_TRUE(blockEdgeFacesRoad({5, 0.04, 0}, {10, 0, 0}, kSquare, {0}));
    EXPECT_FALSE(blockEdgeFacesRoad({30, 5, 0}, {30, 10, 0}, kSquare, {0}));
    EXPECT_TRUE(blockEdgeFacesRoad({10, 10, 0}, {20, 10, 0}, kSquare, {0})); // inside the land

    const QList<Vec3> pushed = overlappingChamferCut({{0, 3, 0}, {0, 0, 0}, {3, 0, 0}}, 0.01);
    expectNear(pushed[1], {-0.01 / std::sqrt(2.0), -0.01 / std::sqrt(2.0), 0});
    expectNear(pushed[0], {0, 3, 0});
    EXPECT_EQ(overlappingChamferCut({{0, 3, 0}, {0, 0, 0}}, 0.01),
              (QList<Vec3>{{0, 3, 0}, {0, 0, 0}}));
}

TEST(LotizacionChamfers, SampledArcsBecomeBulgedSides)
{
    QList<LotizacionArc> arcs;
    QList<Vec3> ring = chamferedBlockRing(kSquare, {}, {}, 3.0, true, nullptr, &arcs);
    const QList<Vec3> sampled = ring;
    QList<double> bulges{1.0};
    fitOchavoArcs(ring, bulges, {}, true, 0.0);
    EXPECT_EQ(ring, sampled);
    EXPECT_TRUE(bulges.isEmpty());

    fitOchavoArcs(ring, bulges, arcs, true, 0.0);
    ASSERT_EQ(ring.size(), 8);
    ASSERT_EQ(bulges.size(), 8);
    const double quarter = std::tan(std::numbers::pi / 8);
    for (int k = 0; k < 8; ++k)
        EXPECT_NEAR(bulges[k], k % 2 == 0 ? quarter : 0.0, 1e-9) << k;
    expectNear(ring[0], {0, 3, 0});
    expectNear(ring[1], {3, 0, 0});

    // An open lot side along one arc: its end points kept, one bulged side between them.
    QList<Vec3> side{{0, 10, 0}, {0, 3, 0}};
    const double step = std::numbers::pi / 2 / 12;
    for (int i = 1; i < 12; ++i)
        side.append(Vec3{3 + 3 * std::cos(std::numbers::pi + i * step),
                         3 + 3 * std::sin(std::numbers::pi + i * step), 0});
    side.append(Vec3{3, 0, 0});
    side.append(Vec3{10, 0, 0});
    fitOchavoArcs(side, bulges, arcs, false, 0.0);
    ASSERT_EQ(side.size(), 4);
    ASSERT_EQ(bulges.size(), 4);
    const QList<double> expected{0.0, std::tan(std::numbers::pi / 8), 0.0, 0.0};
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(bulges[k], expected[k], 1e-12) << k;
}
