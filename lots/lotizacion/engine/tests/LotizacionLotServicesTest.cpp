// Lot previews, rejection and warnings, shared boundaries, street-front edges, the
// street frontages with the access marks, the numbering schemes, the remainder policy
// and the lot minimums.

#include "lots/lotizacion/engine/LotizacionLotServices.h"
#include "lots/lotizacion/engine/LotizacionBlockNaming.h"
#include "lots/lotizacion/engine/LotizacionEngine.h"
#include "lots/lotizacion/engine/LotizacionNumbering.h"
#include "lots/lotizacion/engine/LotizacionPaths.h"
#include "lots/lotizacion/engine/LotizacionRemainders.h"
#include "lots/lotizacion/engine/tests/LotizacionEngineFixtures.h"
#include "testing/QtPrinters.h"

#include <gtest/gtest.h>

using namespace Velmo;
using namespace Velmo::lotengine;
using namespace Velmo::lotfixtures;

namespace
{

QList<Vec3> rect(double x0, double y0, double x1, double y1)
{
    return {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
}

Basis axisBasis()
{
    Basis b;
    b.origin = Vec3{0, 0, 0};
    b.frontAxis = Vec3{1, 0, 0};
    b.depthAxis = Vec3{0, 1, 0};
    b.frontMax = 100;
    b.depthMax = 100;
    return b;
}

LotizacionLotPreview lotOf(const QString& id, const QList<Vec3>& ring, const QString& name = {})
{
    LotizacionBlock block;
    block.id = QStringLiteral("mz");
    return makeLotPreview(id, name, block, ring, QString(), QString());
}

QStringList namesOf(const QList<LotizacionLotPreview>& lots)
{
    QStringList out;
    for (const LotizacionLotPreview& l : lots)
        out.append(l.id + QLatin1Char('=') + l.name);
    return out;
}

} // namespace

TEST(LotServices, PreviewRejectionAndWarnings)
{
    LotizacionBlock block;
    block.id = QStringLiteral("mz");
    block.name = QStringLiteral("A");
    block.uso = QStringLiteral("Vivienda");
    block.servicio_equipamiento = QStringLiteral("RDM");
    LotizacionLotPreview p = makeLotPreview("x", "1", block, rect(0, 0, 8, 20), "  ", QString());
    EXPECT_EQ(p.uso, QStringLiteral("Vivienda"));
    EXPECT_EQ(p.servicio_equipamiento, QStringLiteral("RDM"));
    EXPECT_EQ(p.area, 160.0);
    EXPECT_EQ(p.perimeter, 56.0);
    EXPECT_EQ(p.merge_group, -1);
    EXPECT_TRUE(std::isnan(p.label_angle_deg));
    p = makeLotPreview("x", "1", block, rect(0, 0, 8, 20), " Comercio ", QStringLiteral(""));
    EXPECT_EQ(p.uso, QStringLiteral("Comercio"));
    EXPECT_EQ(p.servicio_equipamiento, QString());

    const Basis b = axisBasis();
    const LotizacionEngineOptions o;
    LotizacionLotRule rule = rule8x20();
    struct Row {
        QList<Vec3> ring;
        double depth;
        const char* reason;
    };
    const Row rows[] = {
        {rect(0, 0, 8, 20), 20, ""},
        {rect(0, 0, 2, 20), 20, "area util baja"}, // 40 < 0.3 · 160
        {{{0, 0, 0}, {60, 0, 0}, {0, 10, 0}}, 20, "angulo interior agudo"},
        {rect(0, 0, 4, 40), 20, "relacion largo/ancho alta"},
        {rect(0, 0, 30, 10), 100, "fondo util bajo"}, // 10 < 0.12 · 100
    };
    for (const Row& row : rows)
        EXPECT_EQ(generatedLotRejectionReason(row.ring, rule, b, 160, 8, row.depth, o),
                  QString::fromUtf8(row.reason));
    rule.sizing_priority = LotizacionLotSizingPriority::SoloFrente;
    EXPECT_EQ(generatedLotRejectionReason(rect(0, 0, 4, 40), rule, b, 160, 8, 20, o), QString());
    EXPECT_EQ(generatedLotRejectionReason(rect(0, 0, 1.9, 100), rule, b, 160, 8, 20, o),
              QStringLiteral("frente util bajo"));

    rule = rule8x20();
    rule.frente_minimo = 8;
    rule.area_minima = 160;
    LotizacionLotPreview small = lotOf("s", rect(0, 0, 5, 20));
    EXPECT_EQ(qualityWarningForLotPreview(small, b, rule, 160, 8, 20, o),
              QStringLiteral("area fuera de tolerancia; frente real bajo; frente menor al minimo "
                             "exigible; area menor a la minima exigible"));
    small.area_before_chamfer = 160;
    EXPECT_FALSE(qualityWarningForLotPreview(small, b, rule, 160, 8, 20, o)
                     .contains(QStringLiteral("area menor")));
    EXPECT_EQ(qualityWarningForLotPreview(lotOf("ok", rect(0, 0, 8, 20)), b, rule, 160, 8, 20, o),
              QString());
}

TEST(LotServices, SharedBoundariesAndStreetEdges)
{
    EXPECT_NEAR(sharedBoundaryLength2D(rect(0, 0, 10, 10), rect(10, 2, 20, 8)), 6.0, 1e-12);
    EXPECT_NEAR(sharedBoundaryLength2D(rect(0, 0, 10, 10), rect(10.04, 0, 20, 10)), 10.0, 1e-12);
    EXPECT_EQ(sharedBoundaryLength2D(rect(0, 0, 10, 10), rect(10, 10, 20, 20)), 0.0); // a corner
    EXPECT_EQ(sharedBoundaryLength2D(rect(0, 0, 10, 10), {{0, 0, 0}, {1, 1, 0}}), 0.0);

    // A road below the block: its bottom edge faces the street, fully.
    LotizacionRoadPreview road;
    road.polygon = rect(-10, -10, 60, 0);
    const QList<Vec3> block = rect(0, 0, 40, 20);
    EXPECT_EQ(edgeStreetFraction(block, 0, {road}, {}, {}), 1.0);
    EXPECT_EQ(edgeStreetFraction(block, 2, {road}, {}, {}), 0.0);
    QList<Vec3> clockwise = block;
    std::reverse(clockwise.begin(), clockwise.end());
    EXPECT_EQ(edgeStreetFraction(clockwise, 2, {road}, {}, {}), 1.0); // (40,0)→(0,0)
    // A listed land edge works without roads: land edge 0 is y = 0 from 0 to 100.
    const QList<Vec3> land = rect(0, 0, 100, 100);
    EXPECT_EQ(edgeStreetFraction(block, 0, {}, land, {0}), 1.0);
    EXPECT_EQ(edgeStreetFraction(block, 0, {}, land, {1}), 0.0);
    EXPECT_EQ(streetFrontEdgesForBlock(block, land, {0, 3}), (QList<int>{0, 3}));
    EXPECT_TRUE(streetFrontEdgesForBlock(block, land, {}).isEmpty());

    LotizacionBlock b;
    b.ring = block;
    b.street_front_edge_indices = {3, 7, 0, 3, -1};
    EXPECT_EQ(normalizedBlockStreetFrontEdges(b), (QList<int>{0, 3}));
    EXPECT_EQ(preferredStreetFrontEdgeIndex(b), 0);
    b.street_front_edge_indices.clear();
    EXPECT_EQ(preferredStreetFrontEdgeIndex(b), -1);
    EXPECT_EQ(edgeFacingRoadIndex(b, {road}), 0);
    road.polygon = rect(40, -10, 50, 30);
    EXPECT_EQ(edgeFacingRoadIndex(b, {road}), 1);
    EXPECT_EQ(edgeFacingRoadIndex(b, {}), -1);
}

TEST(LotServices, EdgeAlignedWithADirection)
{
    // A trapezoid: bottom 40 m, top 30 m (both along x), a slanted right side and a
    // vertical left side; a repeated closing point and a duplicate are normalised away.
    const QList<Vec3> trapezoid{{0, 0, 0},   {40, 0, 0}, {40, 0, 0},
                                {30, 20, 0}, {0, 20, 0}, {0, 0, 0}};
    const double s = std::sqrt(0.5);
    struct Row {
        const char* name;
        Vec3 direction;
        int edge;
    };
    for (const Row& r : {
             Row{"along_x_longest_wins", {1, 0, 0}, 0},
             Row{"either_sense", {-1, 0, 0}, 0},
             Row{"along_y_only_the_left_side", {0, 1, 0}, 3},
             // cos 25.8° ≈ 0.9003 still counts, cos 26.2° ≈ 0.8973 does not.
             Row{"just_inside_the_cone", {std::cos(0.45), std::sin(0.45), 0}, 0},
             Row{"just_outside_the_cone", {std::cos(0.4573), std::sin(0.4573), 0}, -1},
             Row{"diagonal_none", {s, s, 0}, -1},
             Row{"zero_direction_none", {0, 0, 0}, -1},
         }) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(blockEdgeAlignedWith(trapezoid, r.direction), r.edge);
    }
    // The slanted side (−10, 20) is the only one along its own direction.
    const double l = std::hypot(10.0, 20.0);
    EXPECT_EQ(blockEdgeAlignedWith(trapezoid, {-10 / l, 20 / l, 0}), 1);
    // Equal lengths: the first edge in ring order.
    EXPECT_EQ(blockEdgeAlignedWith(rect(0, 0, 40, 20), {1, 0, 0}), 0);
    EXPECT_EQ(blockEdgeAlignedWith(rect(0, 0, 40, 20), {0, 1, 0}), 1);
    EXPECT_EQ(blockEdgeAlignedWith({}, {1, 0, 0}), -1);
}

TEST(LotServices, FrontagesAccessAndMarks)
{
    // Three lots of one block along a road at y < 0; the third lies behind the first and
    // reaches no street: it is marked "sin acceso a vía".
    LotizacionSession s;
    s.base_ring = rect(-50, -50, 150, 150);
    LotizacionRoadPreview road;
    road.polygon = rect(-20, -12, 80, 0);
    s.road_polygons = {road};
    LotizacionBlock block;
    block.id = QStringLiteral("mz");
    block.ring = rect(0, 0, 16, 40);
    s.blocks = {block};
    s.auto_layout.lot_rule = rule8x20();
    s.lots = {lotOf("l1", rect(0, 0, 8, 20)), lotOf("l2", rect(8, 0, 16, 20)),
              lotOf("l3", rect(0, 20, 8, 40)), lotOf("l4", rect(8, 20, 16, 40))};
    for (LotizacionLotPreview& l : s.lots)
        l.block_id = QStringLiteral("mz");
    const QList<double> f = lotStreetFrontages(s);
    EXPECT_NEAR(f[0], 8.0, 1e-9);
    EXPECT_NEAR(f[2], 0.0, 1e-9);
    EXPECT_EQ(LotizacionEngine::lotsWithoutStreetAccess(s), (QList<int>{2, 3}));
    s.lots[3].aporte_id = QStringLiteral("ap1");
    EXPECT_EQ(LotizacionEngine::lotsWithoutStreetAccess(s), (QList<int>{2}));

    // A short front: 3 m of street with a minimum front of 8 (threshold 4) has no
    // access; 5 m has access but is short.
    LotizacionLotRule custom = rule8x20();
    custom.frente_minimo = 8;
    s.blocks[0].rule = custom;
    s.blocks[0].has_rule = true;
    s.blocks[0].custom_rule = true;
    s.lots[1].ring = rect(8, 0, 13, 20);
    EXPECT_EQ(LotizacionEngine::lotsWithShortFront(s), (QList<int>{1}));
    s.lots[1].uso = lotizacionGreenAreaUso();
    EXPECT_TRUE(LotizacionEngine::lotsWithShortFront(s).isEmpty());
    s.lots[1].uso.clear();

    s.lots[0].quality_warning = QStringLiteral("area fuera de tolerancia");
    s.lots[2].quality_warning = QStringLiteral("frente a vía bajo el mínimo");
    markLotsWithoutAccess(s);
    EXPECT_EQ(s.lots[0].quality_warning, QStringLiteral("area fuera de tolerancia"));
    EXPECT_EQ(s.lots[1].quality_warning, QStringLiteral("frente a vía bajo el mínimo"));
    EXPECT_EQ(s.lots[2].quality_warning, QStringLiteral("sin acceso a vía"));
    EXPECT_EQ(s.lots[3].quality_warning, QString());
    const QList<LotizacionLotPreview> once = s.lots;
    markLotsWithoutAccess(s);
    EXPECT_EQ(s.lots, once);

    // A mark that differs in case or spaces is another stage's text and stays.
    s.lots[2].quality_warning = QStringLiteral(" sin acceso a vía");
    markLotsWithoutAccess(s);
    EXPECT_EQ(s.lots[2].quality_warning, QStringLiteral(" sin acceso a vía"));

    // Without roads and street edges every access mark goes.
    s.road_polygons.clear();
    markLotsWithoutAccess(s);
    EXPECT_EQ(s.lots[1].quality_warning, QString());
    EXPECT_EQ(s.lots[0].quality_warning, QStringLiteral("area fuera de tolerancia"));
}

TEST(LotNumbering, Schemes)
{
    QList<LotizacionLotPreview> none;
    sortAndNumberLotsInU(none, rect(0, 0, 1, 1), "mz", 1);
    EXPECT_TRUE(none.isEmpty());

    // Rows of a 40 × 40 block: northern row west to east, then east to west.
    QList<LotizacionLotPreview> lots;
    for (int row = 0; row < 2; ++row)
        for (int c = 0; c < 4; ++c)
            lots.append(lotOf(QStringLiteral("t%1%2").arg(row).arg(c),
                              rect(c * 10, row * 20, c * 10 + 10, row * 20 + 20)));
    sortAndNumberLotsInU(lots, rect(0, 0, 40, 40), "mz", 0);
    EXPECT_EQ(namesOf(lots), (QStringList{"mz_lot_1=1", "mz_lot_2=2", "mz_lot_3=3", "mz_lot_4=4",
                                          "mz_lot_5=5", "mz_lot_6=6", "mz_lot_7=7", "mz_lot_8=8"}));
    EXPECT_EQ(lots[0].centroid(), QPointF(5, 30));
    EXPECT_EQ(lots[3].centroid(), QPointF(35, 30));
    EXPECT_EQ(lots[4].centroid(), QPointF(35, 10));

    // Around the block: east–west long side starts at the north-west corner; a word name
    // stays and takes no number.
    QList<LotizacionLotPreview> around = {
        lotOf("a", rect(0, 0, 20, 10), "7"), lotOf("b", rect(20, 0, 40, 10)),
        lotOf("c", rect(20, 10, 40, 20), "Parque"), lotOf("d", rect(0, 10, 20, 20))};
    sortAndNumberLotsAroundBlock(around, rect(0, 0, 40, 20), "mz", 3);
    EXPECT_EQ(namesOf(around),
              (QStringList{"mz_lot_1=3", "mz_lot_2=Parque", "mz_lot_3=4", "mz_lot_4=5"}));
    EXPECT_EQ(around[0].centroid(), QPointF(10, 15));

    // Around the heads: groups in walk order, every name overwritten.
    QList<LotizacionLotPreview> heads = {
        lotOf("s0", rect(10, 0, 20, 10)), lotOf("h1", rect(30, 0, 40, 20)),
        lotOf("s2", rect(10, 10, 20, 20)), lotOf("h3", rect(0, 0, 10, 20))};
    const auto sideOf = [](const Vec3& c) {
        if (c.x > 30)
            return 1;
        if (c.x < 10)
            return 3;
        return c.y < 10 ? 0 : 2;
    };
    sortAndNumberLotsAroundHeads(heads, Vec3{0, 0, 0}, Vec3{1, 0, 0}, Vec3{0, 1, 0}, sideOf, "mz",
                                 1);
    // The axes turn counter-clockwise, so the group order is [3, 2, 1, 0]; sideAxis
    // (1, 0) fails the upward test, so the start head is 3 and the walk visits 2, 1, 0, 3.
    ASSERT_EQ(heads.size(), 4);
    EXPECT_EQ(heads[0].centroid(), QPointF(15, 15));
    EXPECT_EQ(heads[1].centroid(), QPointF(35, 10));
    EXPECT_EQ(heads[2].centroid(), QPointF(15, 5));
    EXPECT_EQ(heads[3].centroid(), QPointF(5, 10));
    EXPECT_EQ(namesOf(heads),
              (QStringList{"mz_lot_1=1", "mz_lot_2=2", "mz_lot_3=3", "mz_lot_4=4"}));
}

TEST(LotRemainders, PolicyAndMinimums)
{
    const LocalPathFrame frame(rect(0, 0, 1, 1));
    LotizacionBlock block;
    block.id = QStringLiteral("mz");
    const Basis b = axisBasis();
    const LotizacionEngineOptions o;
    LotizacionLotRule rule = rule8x20();
    const QList<QList<Vec3>> piece{rect(16, 0, 18, 20)};

    // merge_to_nearest: the 2 m strip joins the lot it touches.
    QList<LotizacionLotPreview> lots{lotOf("l1", rect(0, 0, 8, 20)),
                                     lotOf("l2", rect(8, 0, 16, 20))};
    QList<LotizacionLotPreview> rem{lotOf("r1", rect(50, 50, 51, 51)),
                                    lotOf("r2", rect(60, 60, 61, 61))};
    applyRemainderPolicy(&lots, piece, block, rule, b, 160, 8, 20, o, &rem);
    EXPECT_NEAR(lots[1].area, 200.0, 1e-6);
    EXPECT_EQ(rem.size(), 2);
    // keep: a remnant numbered after the two present.
    rule.remainder_policy = LotizacionRemainderPolicy::Keep;
    applyRemainderPolicy(&lots, piece, block, rule, b, 160, 8, 20, o, &rem);
    ASSERT_EQ(rem.size(), 3);
    EXPECT_EQ(rem[2].id, QStringLiteral("mz_rem_3"));
    EXPECT_EQ(rem[2].name, QStringLiteral("Remanente"));
    // as_lot: a temporary lot; with no lots, a remnant instead.
    rule.remainder_policy = LotizacionRemainderPolicy::AsLot;
    applyRemainderPolicy(&lots, piece, block, rule, b, 160, 8, 20, o, &rem);
    EXPECT_EQ(lots.last().id, QStringLiteral("mz_lot_tmp_3"));
    QList<LotizacionLotPreview> empty;
    applyRemainderPolicy(&empty, piece, block, rule, b, 160, 8, 20, o, &rem);
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_EQ(rem.size(), 4);
    // merge_to_nearest with a piece touching no lot: "remanente no absorbible".
    rule.remainder_policy = LotizacionRemainderPolicy::MergeToNearest;
    applyRemainderPolicy(&lots, {rect(40, 0, 42, 20)}, block, rule, b, 160, 8, 20, o, &rem);
    EXPECT_EQ(rem.last().quality_warning, QStringLiteral("remanente no absorbible"));

    // Minimums: 119.996 m² passes 120, 119.99 fails; the failing lot joins its neighbour.
    rule = rule8x20();
    rule.area_minima = 120;
    QList<LotizacionLotPreview> m{lotOf("a", rect(0, 0, 8, 20)),
                                  lotOf("b", rect(8, 0, 8 + 119.996 / 20, 20))};
    QList<double> areas{160, 160};
    QList<double> fronts{8, 8};
    enforceLotMinimums(&m, &areas, &fronts, b, rule, block, nullptr);
    EXPECT_EQ(m.size(), 2);
    m[1] = lotOf("b", rect(8, 0, 8 + 119.99 / 20, 20));
    enforceLotMinimums(&m, &areas, &fronts, b, rule, block, nullptr);
    ASSERT_EQ(m.size(), 1);
    EXPECT_NEAR(m[0].area, 279.99, 1e-3);
    EXPECT_EQ(areas, (QList<double>{320}));
    EXPECT_EQ(m[0].id, QStringLiteral("a"));

    // Front minimum 6: 5.99995 passes, 5.9998 fails; a lot touching only at a corner
    // becomes a remnant "no cumple el minimo exigible" or, without a list, stays.
    rule = rule8x20();
    rule.frente_minimo = 6;
    QList<LotizacionLotPreview> f{lotOf("a", rect(0, 0, 5.99995, 20))};
    enforceLotMinimums(&f, nullptr, nullptr, b, rule, block, nullptr);
    EXPECT_EQ(f.size(), 1);
    f = {lotOf("a", rect(0, 0, 8, 20)), lotOf("c", rect(8, 20, 8 + 5.9998, 40))};
    enforceLotMinimums(&f, nullptr, nullptr, b, rule, block, nullptr);
    EXPECT_EQ(f.size(), 2);
    QList<LotizacionLotPreview> r2;
    enforceLotMinimums(&f, nullptr, nullptr, b, rule, block, &r2);
    ASSERT_EQ(f.size(), 1);
    ASSERT_EQ(r2.size(), 1);
    EXPECT_EQ(r2[0].quality_warning, QStringLiteral("no cumple el minimo exigible"));
    EXPECT_EQ(r2[0].id, QStringLiteral("mz_rem_1"));

    // No minimums: nothing changes.
    QList<LotizacionLotPreview> same{lotOf("a", rect(0, 0, 1, 1))};
    enforceLotMinimums(&same, nullptr, nullptr, b, rule8x20(), block, &r2);
    EXPECT_EQ(same.size(), 1);
}
