// Fan-shaped lots along a curved street through the per-ring rule application, the rule
// suggestion and the naming of blocks by position.

#include "lots/lotizacion/engine/LotizacionCurvedFront.h"
#include "lots/lotizacion/engine/LotizacionBlockNaming.h"
#include "lots/lotizacion/engine/LotizacionEngine.h"
#include "lots/lotizacion/engine/LotizacionPaths.h"
#include "lots/lotizacion/engine/tests/LotizacionEngineFixtures.h"
#include "testing/QtPrinters.h"

#include <gtest/gtest.h>

using namespace Velmo;
using namespace Velmo::lotengine;
using namespace Velmo::lotfixtures;

namespace
{

QList<Vec3> arcPoints(double radius, double from, double to, int chords)
{
    QList<Vec3> out;
    for (int i = 0; i <= chords; ++i) {
        const double a = (from + (to - from) * i / chords) * M_PI / 180.0;
        out.append(Vec3{kE + radius * std::cos(a), kN + radius * std::sin(a), 0});
    }
    return out;
}

// A circular segment of radius 60 m (centre at the fixture origin) whose arc from 20° to
// 160° faces a 12 m wide curved road; 30 chords of about 4.9 m.
struct CurvedStreet {
    LotizacionBlock block;
    LotizacionRoadPreview road;
};

CurvedStreet curvedStreet()
{
    CurvedStreet c;
    c.block = blockWith("mz_cv", arcPoints(60, 20, 160, 30));
    QList<Vec3> outer = arcPoints(72, 20, 160, 30);
    std::reverse(outer.begin(), outer.end());
    c.road.polygon = arcPoints(60, 20, 160, 30) + outer;
    return c;
}

} // namespace

TEST(CurvedFront, FanLotsThroughThePerRingApplication)
{
    const LocalPathFrame frame(utmRect(0, 0, 1, 1));
    const CurvedStreet c = curvedStreet();
    LotizacionSession session;
    session.base_ring = utmRect(-200, -200, 200, 200);
    session.remainders.append(LotizacionLotPreview()); // remnant numbering continues
    const LotizacionLotRule rule = rule8x20();
    const QList<LotizacionRoadPreview> roads{c.road};
    const LotizacionEngineOptions options;
    QList<LotizacionLotPreview> output;
    std::function<void(const QList<Vec3>&, int)> self;
    RingRuleContext context;
    context.minimumArea = std::max(rule.frente_ideal * rule.fondo_ideal, 1.0);
    context.block = &c.block;
    context.session = &session;
    context.rule = &rule;
    context.curvedRoads = &roads;
    context.output = &output;
    context.self = &self;
    context.frontRoads = &roads;
    context.options = &options;
    self = [&context](const QList<Vec3>& ring, int depth) {
        applyRuleToRing(context, ring, depth);
    };
    self(c.block.ring, 0);

    // 146.6 m of front would hold ⌊146.6 / 8 + 0.25⌋ = 18 lots, but near the ends of
    // the arc the lots are cut short by the block's straight back and fall below the
    // minimum of 0.6 · 20 · 8 = 96 m², so fewer, wider lots are laid; none is smaller.
    int fan = 0;
    for (const LotizacionLotPreview& lot : output) {
        if (lot.id.startsWith(QStringLiteral("mz_cv_lot_b0_"))) {
            ++fan;
            EXPECT_EQ(lot.id, QStringLiteral("mz_cv_lot_b0_%1").arg(fan));
            EXPECT_GE(lot.area, 96.0 - 0.01);
        }
    }
    EXPECT_GE(fan, 8);
    EXPECT_LE(fan, 18);
    const QList<LotizacionLotPreview> remnants = session.remainders.mid(1);
    EXPECT_TRUE(
        holdsBlockInvariants(c.block.ring, output, &remnants,
                             std::max(0.002 * std::abs(lotizacionPolygonArea(c.block.ring)), 1.0)));
    for (qsizetype r = 0; r < remnants.size(); ++r)
        EXPECT_TRUE(remnants[r].id.startsWith(QStringLiteral("mz_cv_rem_")));

    // The first fan lot's front lies on the arc, its back towards the centre.
    const LotizacionLotPreview& first = output.first();
    double outerMost = 0.0;
    for (const Vec3& p : first.ring)
        outerMost = std::max(outerMost, std::hypot(p.x - kE, p.y - kN));
    EXPECT_NEAR(outerMost, 60.0, 1e-6);
}

TEST(CurvedFront, DeclinesWithoutACurvedStreet)
{
    const LocalPathFrame frame(utmRect(0, 0, 1, 1));
    const CurvedStreet c = curvedStreet();
    QList<QList<Vec3>> lots{{Vec3{1, 2, 3}}};
    // A plain rectangle is never cut.
    LotizacionRoadPreview below;
    below.polygon = utmRect(-10, -12, 60, 0);
    EXPECT_FALSE(curvedFrontLots(blockWith("r", utmRect(0, 0, 40, 20)), rule8x20(), {below}, {}, {},
                                 &lots, nullptr));
    EXPECT_EQ(lots.size(), 1); // untouched
    // The arc without its road has no street front.
    EXPECT_FALSE(curvedFrontLots(c.block, rule8x20(), {}, {}, {}, &lots, nullptr));
    // Three chords of the arc only: too few edges.
    const LotizacionBlock three = blockWith("t", arcPoints(60, 80, 100, 3) + utm({{0, 40, 0}}));
    EXPECT_FALSE(curvedFrontLots(three, rule8x20(), {c.road}, {}, {}, &lots, nullptr));
    // With the road it is cut, and lots and leftovers are written.
    QList<QList<Vec3>> leftovers;
    EXPECT_TRUE(curvedFrontLots(c.block, rule8x20(), {c.road}, {}, {}, &lots, &leftovers));
    EXPECT_GE(lots.size(), 8);
    // Lots and leftovers together are the block.
    double sum = 0.0;
    for (const QList<Vec3>& r : lots + leftovers)
        sum += std::abs(lotizacionPolygonArea(r));
    EXPECT_NEAR(sum, std::abs(lotizacionPolygonArea(c.block.ring)), 1.0);
}

TEST(CurvedFront, SmallRingsBecomeRemnants)
{
    const LocalPathFrame frame(utmRect(0, 0, 1, 1));
    LotizacionSession session;
    session.base_ring = utmRect(-200, -200, 200, 200);
    session.remainders = {LotizacionLotPreview(), LotizacionLotPreview()};
    const LotizacionBlock block = blockWith("mz_s", utmRect(0, 0, 100, 100));
    const LotizacionLotRule rule = rule8x20();
    const QList<LotizacionRoadPreview> roads;
    const LotizacionEngineOptions options;
    QList<LotizacionLotPreview> output;
    std::function<void(const QList<Vec3>&, int)> self;
    RingRuleContext context{160.0,   &block, &session, &rule,   &roads,
                            &output, &self,  &roads,   &options};
    self = [&context](const QList<Vec3>& ring, int depth) {
        applyRuleToRing(context, ring, depth);
    };
    self(utmRect(0, 0, 12, 10), 0); // 120 m² < 0.9 · 160
    ASSERT_EQ(session.remainders.size(), 3);
    EXPECT_EQ(session.remainders[2].id, QStringLiteral("mz_s_rem_3"));
    EXPECT_EQ(session.remainders[2].name, QStringLiteral("Remanente"));
    EXPECT_TRUE(output.isEmpty());
    // 40 × 20: the generator takes it, with the longest edge as front.
    self(utmRect(0, 0, 40, 20), 0);
    EXPECT_EQ(output.size(), 5);
    EXPECT_EQ(output.first().id, QStringLiteral("mz_s_lot_1"));
}

TEST(RuleSuggestion, MovesTheRuleToTheStreetFront)
{
    const LocalPathFrame frame(utmRect(0, 0, 1, 1));
    LotizacionBlock block = blockWith("mz_a", utmRect(0, 0, 40, 20));
    block.street_front_edge_indices = {2};
    LotizacionLotRule rule = rule8x20();
    rule.selected_edge_index = 0;
    LotizacionRuleSuggestionOptions switches;
    switches.useStreetFronts = true;
    const QPointF origin = LocalPathFrame::origin();
    const LotizacionRuleSuggestion s =
        LotizacionEngine::suggestLotRule(block, rule, {}, LotizacionEngineOptions(), switches);
    EXPECT_EQ(LocalPathFrame::origin(), origin);
    EXPECT_TRUE(s.changed);
    EXPECT_EQ(s.rule.selected_edge_index, 2);
    EXPECT_EQ(s.reason, QStringLiteral("frente lado 3"));
    EXPECT_EQ(s.lotCount, 5);
    EXPECT_EQ(s.remnantCount, 0);

    // Already on the street front: nothing better.
    rule.selected_edge_index = 2;
    const LotizacionRuleSuggestion same =
        LotizacionEngine::suggestLotRule(block, rule, {}, LotizacionEngineOptions(), switches);
    EXPECT_FALSE(same.changed);
    EXPECT_EQ(same.reason, QString());

    // No search for a block that is not lotizable, nor for "desde_eje" and "lote_unico".
    LotizacionBlock fixed = block;
    fixed.lotizable = false;
    rule.selected_edge_index = 0;
    EXPECT_EQ(LotizacionEngine::suggestLotRule(fixed, rule, {}, {}, switches).rule, rule);
    for (LotizacionLotMode mode : {LotizacionLotMode::DesdeEje, LotizacionLotMode::LoteUnico}) {
        LotizacionLotRule r = rule;
        r.mode = mode;
        const LotizacionRuleSuggestion none =
            LotizacionEngine::suggestLotRule(block, r, {}, {}, switches);
        EXPECT_EQ(none.rule, r);
        EXPECT_FALSE(none.changed);
    }

    // A block too small for any lot: the input rule comes back unchanged.
    const LotizacionBlock tiny = blockWith("mz_t", utmRect(0, 0, 2, 2));
    const LotizacionRuleSuggestion noLots =
        LotizacionEngine::suggestLotRule(tiny, rule, {}, LotizacionEngineOptions(), switches);
    EXPECT_EQ(noLots.rule, rule);
    EXPECT_FALSE(noLots.changed);
    EXPECT_EQ(noLots.lotCount, 0);

    // Without angle trials every trial keeps the base angle.
    switches.fullSearch = true;
    const LotizacionRuleSuggestion noAngles =
        LotizacionEngine::suggestLotRule(block, rule, {}, LotizacionEngineOptions(), switches);
    EXPECT_FALSE(noAngles.reason.contains(QStringLiteral("angulo")));
    EXPECT_EQ(noAngles.rule.angle_deg, 90.0);
}

TEST(BlockNaming, RowsTraceAndFixedNames)
{
    QList<LotizacionBlock> grid;
    for (int row = 0; row < 2; ++row)
        for (int c = 0; c < 3; ++c)
            grid.append(blockWith(QStringLiteral("b%1%2").arg(row).arg(c),
                                  utmRect(c * 50, -row * 50, c * 50 + 40, -row * 50 + 40)));
    QList<LotizacionBlock> named = grid;
    nameBlocksByPosition(named, Vec3{1, 0, 0}, 15.0, {});
    QStringList names;
    for (const LotizacionBlock& b : named)
        names.append(b.name);
    EXPECT_EQ(names, (QStringList{"A", "B", "C", "D", "E", "F"}));

    named = grid;
    named[4].custom_name = true;
    named[4].name = QStringLiteral("B");
    nameBlocksByPosition(named, Vec3{1, 0, 0}, 15.0, {});
    names.clear();
    for (const LotizacionBlock& b : named)
        names.append(b.name);
    EXPECT_EQ(names, (QStringList{"A", "C", "D", "E", "B", "F"}));

    // A trace from the south-east to the north-west names the blocks it reaches first;
    // a trace starting inside a block names it first.
    named = grid;
    nameBlocksByPosition(named, Vec3{1, 0, 0}, 15.0, utm({{145, -30, 0}, {5, 35, 0}}));
    EXPECT_EQ(named[5].name, QStringLiteral("A"));
    named = grid;
    nameBlocksByPosition(named, Vec3{1, 0, 0}, 15.0, utm({{70, 20, 0}, {200, 300, 0}}));
    EXPECT_EQ(named[1].name, QStringLiteral("A"));

    // Row tolerance 15: 10 m lower stays in the row, 20 m lower starts the next one.
    QList<LotizacionBlock> steps{
        blockWith("s0", utmRect(0, 0, 10, 10)), blockWith("s1", utmRect(20, -10, 30, 0)),
        blockWith("s2", utmRect(40, -20, 50, -10)), blockWith("s3", utmRect(60, 0, 70, 10))};
    nameBlocksByPosition(steps, Vec3{1, 0, 0}, 15.0, {});
    EXPECT_EQ(steps[0].name, QStringLiteral("A"));
    EXPECT_EQ(steps[1].name, QStringLiteral("B"));
    EXPECT_EQ(steps[3].name, QStringLiteral("C"));
    EXPECT_EQ(steps[2].name, QStringLiteral("D"));

    // The 27th name is "A1"; identical designs get identical names.
    QList<LotizacionBlock> many;
    for (int i = 0; i < 27; ++i)
        many.append(blockWith(QStringLiteral("m%1").arg(i), utmRect(i * 20, 0, i * 20 + 10, 10)));
    QList<LotizacionBlock> again = many;
    nameBlocksByPosition(many, Vec3{1, 0, 0}, 15.0, {});
    nameBlocksByPosition(again, Vec3{1, 0, 0}, 15.0, {});
    EXPECT_EQ(many[26].name, QStringLiteral("A1"));
    EXPECT_EQ(many, again);
}
