#include "lots/lotizacion/engine/LotizacionFinishing.h"

#include "LotizacionEngineFixtures.h"
#include "lots/lotizacion/LotizacionAportes.h"
#include "lots/lotizacion/engine/LotizacionPaths.h"
#include "testing/QtPrinters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

using namespace Velmo;
using namespace Velmo::lotengine;
using namespace Velmo::lotfixtures;

namespace
{

constexpr double kPi = std::numbers::pi;

Vec3 at(double x, double y)
{
    return Vec3{kE + x, kN + y, 0.0};
}

LotizacionLotPreview piece(const QString& id, const QString& blockId, const QList<Vec3>& ring,
                           double area)
{
    LotizacionLotPreview p;
    p.id = id;
    p.name = id;
    p.block_id = blockId;
    p.ring = ring;
    p.area = area;
    p.perimeter = lotizacionPolygonPerimeter(ring);
    return p;
}

// The square 0 … 20 whose north-east corner is cut by a quarter arc of radius 3 about
// (17, 17), sampled every 7.5° as a polygon operation leaves it; the arc it came from.
QList<Vec3> chamferedSquare(LotizacionArc* arc)
{
    QList<Vec3> ring{at(0, 0), at(20, 0)};
    for (int k = 0; k <= 12; ++k) {
        const double a = k * kPi / 24.0;
        ring.append(at(17 + 3 * std::cos(a), 17 + 3 * std::sin(a)));
    }
    ring.append(at(0, 20));
    arc->center = at(17, 17);
    arc->radius = 3.0;
    arc->start_angle = 0.0;
    arc->sweep_angle = kPi / 2.0;
    return ring;
}

// The corner 3 m × 3 m less the quarter disc of radius 3: 9 − 9π/4 m².
constexpr double kCornerLoss = 9.0 - 9.0 * kPi / 4.0;

QStringList idsOf(const QList<LotizacionLotPreview>& pieces)
{
    QStringList out;
    for (const LotizacionLotPreview& p : pieces)
        out.append(p.id);
    return out;
}

QStringList namesOf(const QList<LotizacionLotPreview>& pieces)
{
    QStringList out;
    for (const LotizacionLotPreview& p : pieces)
        out.append(p.name);
    return out;
}

// Block g (10 m × 10 m, 100 m², no lots: a park candidate with the default 8 m × 20 m
// rule, A0 = 160 m²) and block h with two useful lots and a small remnant.
LotizacionSession greenSession()
{
    LotizacionSession s;
    LotizacionBlock g = blockWith("g", utmRect(0, 0, 10, 10));
    g.area = 100;
    g.lot_cache_key = "key-g";
    g.servicio_equipamiento = "Recreación";
    LotizacionBlock h = blockWith("h", utmRect(100, 0, 116, 20));
    h.area = 320;
    s.blocks = {g, h};
    s.lots = {piece("h_lot_1", "h", utmRect(100, 0, 108, 20), 160),
              piece("h_lot_2", "h", utmRect(108, 0, 116, 20), 160)};
    s.remainders = {piece("h_rem_1", "h", utmRect(116, 0, 117, 20), 20)};
    return s;
}

} // namespace

TEST(LotizacionGreenAreas, BlockEligibility)
{
    struct Row {
        const char* name;
        std::function<void(LotizacionSession&)> change;
        bool green;
    };
    const auto lotInG = [](double area) {
        return [area](LotizacionSession& s) {
            s.lots.append(piece("g_lot_1", "g", utmRect(0, 0, 10, 10), area));
        };
    };
    const Row rows[] = {
        {"eligible", [](LotizacionSession&) {}, true},
        {"area_at_half_a0", [](LotizacionSession& s) { s.blocks[0].area = 80; }, true},
        {"area_below_half_a0", [](LotizacionSession& s) { s.blocks[0].area = 79; }, false},
        {"lot_of_0_9_a0", lotInG(144), false},
        {"lot_below_0_9_a0", lotInG(143.9), true},
        {"lot_of_2_2_a0", lotInG(352), false},
        {"lot_above_2_2_a0", lotInG(352.1), true},
        {"aporte_piece",
         [](LotizacionSession& s) {
             s.blocks[0].aporte_pieces = {{0, utmRect(0, 0, 2, 2)}};
         },
         false},
        {"not_lotizable", [](LotizacionSession& s) { s.blocks[0].lotizable = false; }, false},
        {"custom_rule", [](LotizacionSession& s) { s.blocks[0].custom_rule = true; }, false},
        {"rigid_block", [](LotizacionSession& s) { s.blocks[0].rigid_block_index = 0; }, false},
        {"claimed_by_a_use", [](LotizacionSession& s) { s.blocks[0].uso_entry_index = 1; }, false},
        {"single_lot_rule",
         [](LotizacionSession& s) {
             s.blocks[0].has_rule = true;
             s.blocks[0].rule.mode = LotizacionLotMode::LoteUnico;
         },
         false},
        {"single_lot_mode_without_own_rule",
         [](LotizacionSession& s) { s.blocks[0].rule.mode = LotizacionLotMode::LoteUnico; }, true},
        {"has_a_use", [](LotizacionSession& s) { s.blocks[0].uso = "COMERCIO"; }, false},
        {"blank_use", [](LotizacionSession& s) { s.blocks[0].uso = "  "; }, true},
        // A rule below 1 m² counts as 1 m²: 0.4 m² is then under half of it.
        {"tiny_rule_counts_one_square_metre",
         [](LotizacionSession& s) {
             s.auto_layout.lot_rule.frente_ideal = 0.5;
             s.auto_layout.lot_rule.fondo_ideal = 0.5;
             s.blocks[0].area = 0.4;
             s.blocks[1].lotizable = false;
             s.remainders.clear();
         },
         false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        LotizacionSession s = greenSession();
        r.change(s);
        const LotizacionSession before = s;
        const int made = applyGreenAreas(s);
        if (!r.green) {
            EXPECT_EQ(made, 0);
            EXPECT_EQ(s, before);
            continue;
        }
        EXPECT_EQ(made, 1);
        EXPECT_EQ(idsOf(s.lots), (QStringList{"h_lot_1", "h_lot_2", "g_verde"}));
        EXPECT_TRUE(s.blocks[0].lot_cache_key.isEmpty());
        EXPECT_EQ(s.blocks[1], before.blocks[1]);
        EXPECT_EQ(s.remainders, before.remainders); // h's small remnant stays
    }
}

TEST(LotizacionGreenAreas, GreenBlockBecomesOneLot)
{
    struct Row {
        const char* name;
        bool aportesActive;
        QString uso;
    };
    for (const Row& r : {Row{"aportes_active", true, QStringLiteral("Área verde")},
                         Row{"aportes_inactive", false, lotizacionGreenAreaUso()}}) {
        SCOPED_TRACE(r.name);
        LotizacionSession s = greenSession();
        s.auto_layout.aportes.activos = r.aportesActive;
        // A spike and a repeated closing point on the block's outline.
        s.blocks[0].ring = {at(0, 0),  at(10, 0),  at(10, 5), at(14, 5),
                            at(10, 5), at(10, 10), at(0, 10), at(0, 0)};
        s.lots.append(piece("g_lot_1", "g", utmRect(0, 0, 5, 5), 25));
        s.remainders.append(piece("g_rem_1", "g", utmRect(5, 0, 10, 10), 90)); // removed
        ASSERT_EQ(applyGreenAreas(s), 1);
        EXPECT_EQ(idsOf(s.remainders), QStringList{"h_rem_1"});
        ASSERT_EQ(s.lots.size(), 3);
        const LotizacionLotPreview& green = s.lots.last();
        EXPECT_EQ(green.id, QString("g_verde"));
        EXPECT_EQ(green.name, QString("AV-1"));
        EXPECT_EQ(green.block_id, QString("g"));
        EXPECT_EQ(green.block_name, QString("G"));
        EXPECT_EQ(green.uso, r.uso);
        EXPECT_EQ(green.servicio_equipamiento, QString("Recreación")); // the block's
        EXPECT_DOUBLE_EQ(green.area, 100);
        EXPECT_NEAR(green.perimeter, 40, 1e-9); // measured without the spike
        EXPECT_EQ(green.ring.size(), 5);
        for (const Vec3& p : green.ring)
            EXPECT_LE(p.x - kE, 10.0 + 1e-9);
        EXPECT_TRUE(green.bulges.isEmpty());
    }
}

TEST(LotizacionGreenAreas, GreenBlockTakesTheChamferArcs)
{
    LotizacionSession s = greenSession();
    LotizacionArc arc;
    s.blocks[0].ring = chamferedSquare(&arc);
    s.blocks[0].area = 400;
    s.ochavo_arcs = {arc};
    ASSERT_EQ(applyGreenAreas(s), 1);
    const LotizacionLotPreview& green = s.lots.last();
    EXPECT_EQ(green.bulges.size(), green.ring.size());
    EXPECT_NEAR(green.area, 400 - kCornerLoss, 1e-4); // the sampled polygon lacks 0.02 m²
    EXPECT_NEAR(green.perimeter, 74 + 1.5 * kPi, 1e-4);
}

TEST(LotizacionGreenAreas, LargeRemnantsArePromotedLastFirst)
{
    LotizacionSession s = greenSession();
    s.blocks[0].uso = "COMERCIO"; // no green block
    s.remainders = {piece("r1", "h", utmRect(120, 0, 124, 12), 48),
                    piece("r2", "h", utmRect(125, 0, 126, 20), 47.9),
                    piece("r3", "h", utmRect(130, 0, 133, 20), 60)};
    s.remainders[2].quality_warning = "forma irregular";
    const LotizacionSession before = s;
    ASSERT_EQ(applyGreenAreas(s), 2);
    EXPECT_EQ(idsOf(s.remainders), QStringList{"r2"});
    EXPECT_EQ(idsOf(s.lots), (QStringList{"h_lot_1", "h_lot_2", "r3_verde", "r1_verde"}));
    EXPECT_EQ(namesOf(s.lots).mid(2), (QStringList{"AV-1", "AV-2"}));
    // Only id, name and use change.
    LotizacionLotPreview expected = before.remainders[2];
    expected.id = "r3_verde";
    expected.name = "AV-1";
    expected.uso = lotizacionGreenAreaUso();
    EXPECT_EQ(s.lots[2], expected);
}

TEST(LotizacionGreenAreas, CounterRunsOverBlocksThenRemnants)
{
    LotizacionSession s = greenSession();
    LotizacionBlock k = blockWith("k", utmRect(200, 0, 210, 10));
    k.area = 100;
    s.blocks.append(k);
    s.remainders = {piece("r1", "h", utmRect(120, 0, 124, 12), 50),
                    piece("r2", "h", utmRect(125, 0, 128, 20), 55),
                    piece("r3", "h", utmRect(130, 0, 133, 20), 60)};
    ASSERT_EQ(applyGreenAreas(s), 5);
    EXPECT_EQ(idsOf(s.lots).mid(2),
              (QStringList{"g_verde", "k_verde", "r3_verde", "r2_verde", "r1_verde"}));
    EXPECT_EQ(namesOf(s.lots).mid(2), (QStringList{"AV-1", "AV-2", "AV-3", "AV-4", "AV-5"}));
}

TEST(LotizacionGreenAreas, DividedBlocksMakeNoGreenAreas)
{
    LotizacionSession s = greenSession();
    s.remainders.append(piece("big", "h", utmRect(120, 0, 130, 20), 200));
    s.auto_layout.dividir_manzana = true;
    const LotizacionSession before = s;
    EXPECT_EQ(applyGreenAreas(s), 0);
    EXPECT_EQ(s, before);
}

TEST(LotizacionPieceClipping, PiecesAreTrimmedToTheirBlock)
{
    LotizacionSession s;
    s.blocks = {blockWith("b", utmRect(0, 0, 20, 20)),
                // Block u: a U open to the north, arms x 0 … 10 and 20 … 30 above y 5.
                blockWith("u", utm({{0, 40, 0},
                                    {30, 40, 0},
                                    {30, 60, 0},
                                    {20, 60, 0},
                                    {20, 45, 0},
                                    {10, 45, 0},
                                    {10, 60, 0},
                                    {0, 60, 0}})),
                blockWith("d", utmRect(100, 0, 110, 10)), blockWith("d", utmRect(100, 0, 105, 10)),
                blockWith("flat", {at(200, 0), at(210, 0)})};
    LotizacionLotPreview inside = piece("inside", "b", utmRect(0, 0, 10, 10), 123.4);
    LotizacionLotPreview nearEdge =
        piece("near_edge", "b", {at(10, 0), at(20.008, 0), at(20.008, 10), at(10, 10)}, 77.7);
    LotizacionLotPreview overRoad = piece("over_road", "b", utmRect(10, 10, 20, 25), 150);
    overRoad.bulges = {0, 0, 0.1, 0};
    LotizacionLotPreview twoParts = piece("two_parts", "u", utmRect(5, 50, 28, 55), 115);
    LotizacionLotPreview laterBlock = piece("later_block", "d", utmRect(100, 0, 110, 10), 100);
    LotizacionLotPreview noBlock = piece("no_block", "zz", utmRect(10, 10, 30, 30), 400);
    LotizacionLotPreview flatBlock = piece("flat_block", "flat", utmRect(200, 0, 220, 10), 200);
    LotizacionLotPreview twoPoints = piece("two_points", "b", {at(0, 0), at(30, 30)}, 0);
    s.lots = {inside, nearEdge, overRoad, twoParts, laterBlock, noBlock, flatBlock, twoPoints};
    s.remainders = {piece("rem", "b", utmRect(-5, 0, 5, 10), 100)};
    const LotizacionSession before = s;

    clipPiecesToBlocks(s);
    ASSERT_EQ(idsOf(s.lots), idsOf(before.lots));
    for (int i : {0, 1, 5, 6, 7}) // inside, within 1 cm, or nothing to clip against
        EXPECT_EQ(s.lots[i], before.lots[i]) << before.lots[i].id.toStdString();

    struct Expected {
        const LotizacionLotPreview* got;
        double area;
        double perimeter;
        QRectF box; // local bounds
    };
    const auto localBox = [](const QList<Vec3>& ring) {
        double x0 = 1e18, y0 = 1e18, x1 = -1e18, y1 = -1e18;
        for (const Vec3& p : ring) {
            x0 = std::min(x0, p.x - kE);
            y0 = std::min(y0, p.y - kN);
            x1 = std::max(x1, p.x - kE);
            y1 = std::max(y1, p.y - kN);
        }
        return QRectF(QPointF(x0, y0), QPointF(x1, y1));
    };
    const Expected rows[] = {
        {&s.lots[2], 100, 40, QRectF(QPointF(10, 10), QPointF(20, 20))},
        // Every vertex lies in the block, but the lot crosses its notch: the larger arm.
        {&s.lots[3], 40, 26, QRectF(QPointF(20, 50), QPointF(28, 55))},
        {&s.lots[4], 50, 30, QRectF(QPointF(100, 0), QPointF(105, 10))}, // the later "d"
        {&s.remainders[0], 50, 30, QRectF(QPointF(0, 0), QPointF(5, 10))},
    };
    for (const Expected& e : rows) {
        SCOPED_TRACE(e.got->id.toStdString());
        EXPECT_NEAR(e.got->area, e.area, 1e-6);
        EXPECT_NEAR(e.got->perimeter, e.perimeter, 1e-6);
        const QRectF box = localBox(e.got->ring);
        EXPECT_NEAR(box.left(), e.box.left(), 1e-6);
        EXPECT_NEAR(box.top(), e.box.top(), 1e-6);
        EXPECT_NEAR(box.right(), e.box.right(), 1e-6);
        EXPECT_NEAR(box.bottom(), e.box.bottom(), 1e-6);
        EXPECT_TRUE(e.got->bulges.isEmpty());
    }
}

TEST(LotizacionPieceClipping, ClippedPieceTakesTheChamferArcs)
{
    LotizacionSession s;
    LotizacionArc arc;
    s.blocks = {blockWith("b", chamferedSquare(&arc))};
    s.ochavo_arcs = {arc};
    s.lots = {piece("corner", "b", utmRect(10, 10, 25, 25), 225)};
    clipPiecesToBlocks(s);
    const LotizacionLotPreview& lot = s.lots[0];
    EXPECT_EQ(lot.bulges.size(), lot.ring.size());
    EXPECT_NEAR(lot.area, 100 - kCornerLoss, 1e-4);
    EXPECT_NEAR(lot.perimeter, 34 + 1.5 * kPi, 1e-4);
}

TEST(LotizacionPieceClipping, AporteLotsAreNumberedPerAporte)
{
    const auto aporteLot = [](const QString& name, const QString& aporte) {
        LotizacionLotPreview lot;
        lot.name = name;
        lot.aporte_id = aporte;
        return lot;
    };
    LotizacionSession s; // no blocks: only the numbering runs
    s.lots = {aporteLot("P-1", "ap1"), aporteLot("P-1", "ap1"), aporteLot("7", ""),
              aporteLot("P", "ap1"),   aporteLot("Q-9", "ap2"), aporteLot("EDU-1-b", "ap3")};
    s.remainders = {aporteLot("P-5", "ap1")};
    clipPiecesToBlocks(s);
    EXPECT_EQ(namesOf(s.lots), (QStringList{"P-1", "P-2", "7", "P-3", "Q-1", "EDU-1"}));
    EXPECT_EQ(namesOf(s.remainders), QStringList{"P-5"});
}

TEST(LotizacionRoadRefit, EmptyInputsChangeNothing)
{
    QList<LotizacionRoadPreview> roads(1);
    roads[0].polygon = utmRect(0, -6, 20, 0);
    const QList<LotizacionRoadPreview> before = roads;
    fitRoadsToEditedBlocks(roads, {});
    EXPECT_EQ(roads, before);
    QList<LotizacionRoadPreview> none;
    fitRoadsToEditedBlocks(none, {{utmRect(0, 0, 20, 20), utmRect(0, 2, 20, 20)}});
    EXPECT_TRUE(none.isEmpty());
}

namespace
{

LotizacionRoadPreview road(const QString& id, const QList<Vec3>& polygon)
{
    LotizacionRoadPreview r;
    r.id = id;
    r.name = "Calle " + id;
    r.polygon = polygon;
    r.bulges = QList<double>(polygon.size(), 0.0);
    r.bulges[0] = 0.05; // shows whether a road was rebuilt
    r.width = 6.0;
    r.owner_index = 4;
    return r;
}

double roadArea(const QList<LotizacionRoadPreview>& roads, const QString& id)
{
    double sum = 0.0;
    for (const LotizacionRoadPreview& r : roads) {
        if (r.id == id)
            sum += std::abs(lotizacionPolygonArea(r.polygon));
    }
    return sum;
}

bool roadCovers(const QList<LotizacionRoadPreview>& roads, const QString& id, const Vec3& point)
{
    for (const LotizacionRoadPreview& r : roads) {
        if (r.id == id && pointInRing(point, r.polygon))
            return true;
    }
    return false;
}

} // namespace

TEST(LotizacionRoadRefit, EnlargedBlockCutsTheRoadsItOverlaps)
{
    // The edited block reaches 8 m east across road T (x 20 … 26) with a tongue y 8 … 12.
    const QList<Vec3> generated = utmRect(0, 0, 20, 20);
    const QList<Vec3> edited = utm({{0, 0, 0},
                                    {20, 0, 0},
                                    {20, 8, 0},
                                    {28, 8, 0},
                                    {28, 12, 0},
                                    {20, 12, 0},
                                    {20, 20, 0},
                                    {0, 20, 0}});
    QList<LotizacionRoadPreview> roads{road("W", utmRect(-6, 0, 0, 20)),
                                       road("T", utmRect(20, -10, 26, 30))};
    const LotizacionRoadPreview west = roads[0];
    fitRoadsToEditedBlocks(roads, {{generated, edited}});
    ASSERT_EQ(roads.size(), 3);
    EXPECT_EQ(roads[0], west); // untouched, bulges kept
    for (int i : {1, 2}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(roads[i].id, QString("T"));
        EXPECT_EQ(roads[i].name, QString("Calle T"));
        EXPECT_DOUBLE_EQ(roads[i].width, 6.0);
        EXPECT_EQ(roads[i].owner_index, 4);
        EXPECT_TRUE(roads[i].bulges.isEmpty());
        EXPECT_NEAR(std::abs(lotizacionPolygonArea(roads[i].polygon)), 6 * 18, 1e-6);
    }
    EXPECT_FALSE(roadCovers(roads, "T", at(23, 10)));
}

TEST(LotizacionRoadRefit, ReleasedStripGoesToTheRoadAlongIt)
{
    // The edited block gave up 2 m along road S; road F lies far away.
    QList<LotizacionRoadPreview> roads{road("S", utmRect(0, -6, 20, 0)),
                                       road("F", utmRect(40, 0, 46, 20))};
    const LotizacionRoadPreview far = roads[1];
    fitRoadsToEditedBlocks(roads, {{utmRect(0, 0, 20, 20), utmRect(0, 2, 20, 20)}});
    ASSERT_EQ(roads.size(), 2);
    EXPECT_EQ(roads[0].id, QString("S"));
    EXPECT_NEAR(std::abs(lotizacionPolygonArea(roads[0].polygon)), 160, 1e-6);
    EXPECT_EQ(roads[0].polygon.size(), 4); // one rectangle y −6 … 2
    EXPECT_TRUE(roads[0].bulges.isEmpty());
    EXPECT_EQ(roads[1], far);
}

TEST(LotizacionRoadRefit, ReleasedCornerIsSharedAtEqualDepth)
{
    // The block shrank 2 m from road E (east) and road N (north): each road takes its
    // strip, and the 2 m × 2 m corner is split along its diagonal.
    QList<LotizacionRoadPreview> roads{road("E", utmRect(20, 0, 26, 20)),
                                       road("N", utmRect(0, 20, 20, 26))};
    fitRoadsToEditedBlocks(roads, {{utmRect(0, 0, 20, 20), utmRect(0, 0, 18, 18)}});
    EXPECT_NEAR(roadArea(roads, "E"), 120 + 36 + 2, 1e-6);
    EXPECT_NEAR(roadArea(roads, "N"), 120 + 36 + 2, 1e-6);
    EXPECT_TRUE(roadCovers(roads, "E", at(19.5, 19.0))); // nearer the east edge
    EXPECT_FALSE(roadCovers(roads, "N", at(19.5, 19.0)));
    EXPECT_TRUE(roadCovers(roads, "N", at(19.0, 19.5)));
    EXPECT_FALSE(roadCovers(roads, "E", at(10, 10))); // the block's own land
}

TEST(LotizacionRoadRefit, ReleasedLandNeedsARoadOnItsEdge)
{
    // Road S's edge lies a gap below the released strip's edge: within 1 mm it still
    // fronts the strip, 2 mm away it does not and the strip goes to nobody.
    struct Row {
        const char* name;
        double gap;
        double area; // of road S afterwards
    };
    for (const Row& r : {Row{"edge_half_a_millimetre_away", 0.0005, 120 - 20 * 0.0005 + 40},
                         Row{"edge_two_millimetres_away", 0.002, 120 - 20 * 0.002}}) {
        SCOPED_TRACE(r.name);
        QList<LotizacionRoadPreview> roads{road("S", utmRect(0, -6, 20, -r.gap))};
        fitRoadsToEditedBlocks(roads, {{utmRect(0, 0, 20, 20), utmRect(0, 2, 20, 20)}});
        EXPECT_NEAR(roadArea(roads, "S"), r.area, 1e-6);
    }
}

TEST(LotizacionRoadRefit, EditsAddUp)
{
    // Two edited blocks on either side of road V (x 20 … 26): the west one reaches 1 m into
    // it, the east one gives up 2 m along it.
    QList<LotizacionRoadPreview> roads{road("V", utmRect(20, 0, 26, 20))};
    fitRoadsToEditedBlocks(roads, {{utmRect(0, 0, 20, 20), utmRect(0, 0, 21, 20)},
                                   {utmRect(26, 0, 46, 20), utmRect(28, 0, 46, 20)}});
    EXPECT_NEAR(roadArea(roads, "V"), 120 - 20 + 40, 1e-6);
    EXPECT_FALSE(roadCovers(roads, "V", at(20.5, 10)));
    EXPECT_TRUE(roadCovers(roads, "V", at(27.5, 10)));
}
