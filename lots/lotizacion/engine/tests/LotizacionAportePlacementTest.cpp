#include "lots/lotizacion/engine/LotizacionAportePlacement.h"

#include "LotizacionEngineFixtures.h"
#include "lots/lotizacion/LotizacionGeometry.h"
#include "lots/lotizacion/engine/LotizacionEngine.h"
#include "lots/lotizacion/engine/LotizacionPaths.h"
#include "testing/QtPrinters.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

using namespace Velmo;
using namespace Velmo::lotengine;
using namespace Velmo::lotfixtures;

namespace
{

const Vec3 kEast{1, 0, 0};

// A 400 × 150 m land holding 3 × 3 blocks of 120 × 35 m (4200 m²) with roads of 10 to
// 12 m between them; blocks b0 … b8 row by row from the south-west, b4 in the middle.
// Lots of 8 × 20 m (front 8, area 160).
LotizacionSession gridSession()
{
    LotizacionSession s;
    s.base_ring = utmRect(0, 0, 400, 150);
    const double xs[] = {10, 140, 270};
    const double ys[] = {10, 57, 104};
    int k = 0;
    for (double y : ys) {
        for (double x : xs) {
            LotizacionBlock b =
                blockWith(QStringLiteral("b%1").arg(k++), utmRect(x, y, x + 120, y + 35));
            b.area = 4200;
            s.blocks.append(b);
        }
    }
    s.auto_layout.lot_rule = rule8x20();
    s.auto_layout.aportes.activos = true;
    return s;
}

LotizacionAporte aporteOf(LotizacionAporteTipo tipo, double porcentaje, double areaFija = 0)
{
    LotizacionAporte a;
    a.id = QStringLiteral("ap%1").arg(int(tipo));
    a.tipo = tipo;
    a.porcentaje = porcentaje;
    a.area_fija = areaFija;
    return a;
}

double pieceArea(const QList<Vec3>& ring)
{
    return std::abs(lotizacionPolygonArea(ring));
}

// Blocks (in order) holding a piece of aporte `index`.
QList<int> blocksWithPiecesOf(const LotizacionSession& s, int index)
{
    QList<int> out;
    for (int b = 0; b < s.blocks.size(); ++b) {
        for (const auto& piece : s.blocks[b].aporte_pieces) {
            if (piece.first == index && !out.contains(b))
                out.append(b);
        }
    }
    return out;
}

double placedPiecesArea(const LotizacionSession& s, int index)
{
    double sum = 0.0;
    for (const LotizacionBlock& block : s.blocks) {
        for (const auto& piece : block.aporte_pieces) {
            if (piece.first == index)
                sum += pieceArea(piece.second);
        }
    }
    return sum;
}

// Every piece lies in its block, apart from the other pieces and from the ring left for
// lots; the aporte keeps one interior point per piece; blocks without pieces have no rest
// ring.
::testing::AssertionResult piecesHold(const LotizacionSession& s)
{
    QList<int> pieceCount(s.auto_layout.aportes.lista.size(), 0);
    QList<QList<QList<Vec3>>> piecesOf(s.auto_layout.aportes.lista.size());
    for (const LotizacionBlock& block : s.blocks) {
        if (block.aporte_pieces.isEmpty()) {
            if (!block.ring_after_aportes.isEmpty())
                return ::testing::AssertionFailure()
                       << block.id.toStdString() << " has a rest ring but no piece";
            continue;
        }
        QList<QList<Vec3>> rings;
        for (const auto& piece : block.aporte_pieces) {
            if (piece.first < 0 || piece.first >= pieceCount.size())
                return ::testing::AssertionFailure() << "piece of unknown aporte " << piece.first;
            ++pieceCount[piece.first];
            piecesOf[piece.first].append(piece.second);
            const double outside =
                clippedArea(PolygonBooleanOp::Difference, {piece.second}, {block.ring});
            if (!(outside <= 0.01))
                return ::testing::AssertionFailure()
                       << "a piece reaches " << outside << " m² outside " << block.id.toStdString();
            if (block.ring_after_aportes.size() >= 3) {
                const double o = clippedArea(PolygonBooleanOp::Intersection, {piece.second},
                                             {block.ring_after_aportes});
                if (!(o <= 0.01))
                    return ::testing::AssertionFailure() << "a piece overlaps the rest of "
                                                         << block.id.toStdString() << " by " << o;
            }
            for (const QList<Vec3>& other : rings) {
                const double o =
                    clippedArea(PolygonBooleanOp::Intersection, {piece.second}, {other});
                if (!(o <= 0.01))
                    return ::testing::AssertionFailure()
                           << "two pieces of " << block.id.toStdString() << " overlap by " << o;
            }
            rings.append(piece.second);
        }
        if (block.ring_after_aportes.size() >= 3 &&
            clippedArea(PolygonBooleanOp::Difference, {block.ring_after_aportes}, {block.ring}) >
                0.01)
            return ::testing::AssertionFailure()
                   << "the rest of " << block.id.toStdString() << " leaves the block";
    }
    for (int k = 0; k < pieceCount.size(); ++k) {
        const LotizacionAporte& a = s.auto_layout.aportes.lista[k];
        if (a.anclas_resueltas.size() != pieceCount[k])
            return ::testing::AssertionFailure()
                   << "aporte " << k << " keeps " << a.anclas_resueltas.size() << " points for "
                   << pieceCount[k] << " pieces";
        // The points follow the carving order, the pieces the block order: one point in
        // each piece.
        QList<bool> hit(pieceCount[k], false);
        for (int j = 0; j < pieceCount[k]; ++j) {
            int inside = -1;
            for (int q = 0; q < pieceCount[k] && inside < 0; ++q) {
                if (!hit[q] && pointInRing(a.anclas_resueltas[j], piecesOf[k][q]))
                    inside = q;
            }
            if (inside < 0)
                return ::testing::AssertionFailure()
                       << "point " << j << " of aporte " << k << " is in none of its pieces";
            hit[inside] = true;
        }
    }
    return ::testing::AssertionSuccess();
}

Vec3 at(double x, double y)
{
    return {kE + x, kN + y, 0};
}

} // namespace

TEST(LotizacionAportePlacement, CarvesTheRequiredAreaFromTheCentralBlocks)
{
    struct Row {
        const char* name;
        double porcentaje, areaFija;
        bool autoStreets;
        double required, placed;
        QList<int> blocks;
    };
    for (const Row& r : {
             // 8 % of 60000 m²: the whole middle block (4200) and a 23.98 m strip of its
             // southern neighbour (rounded to twelve 8 m fronts left).
             Row{"eight_percent", 8, 0, false, 4800, 4200 + 23.98 * 35, {1, 4}},
             // A fixed area wins over the percentage: one 31.98 m strip of the middle block.
             Row{"fixed_area", 8, 1000, false, 1000, 31.98 * 35, {4}},
             // With automatic streets the fronts are scaled (10 m): a 29.98 m strip.
             Row{"scaled_fronts", 8, 1000, true, 1000, 29.98 * 35, {4}},
         }) {
        SCOPED_TRACE(r.name);
        LotizacionSession s = gridSession();
        s.auto_layout.auto_streets = r.autoStreets;
        s.auto_layout.lot_front_scale = 1.25; // read only with automatic streets
        LotizacionAporte edu = aporteOf(LotizacionAporteTipo::Educacion, r.porcentaje);
        edu.area_fija = r.areaFija;
        s.auto_layout.aportes.lista = {edu};
        const LocalPathFrame frame(s.base_ring);
        placeAportes(s, kEast);

        EXPECT_NEAR(s.auto_layout.area_computable, 60000, 1e-6);
        const LotizacionAporte& a = s.auto_layout.aportes.lista[0];
        EXPECT_NEAR(a.area_requerida, r.required, 1e-6);
        EXPECT_NEAR(a.area_ubicada, r.placed, 1e-3);
        EXPECT_NEAR(placedPiecesArea(s, 0), a.area_ubicada, 1e-6);
        EXPECT_EQ(a.piezas_ubicadas, r.blocks.size());
        EXPECT_EQ(a.aviso, QString());
        EXPECT_EQ(blocksWithPiecesOf(s, 0), r.blocks);
        EXPECT_TRUE(piecesHold(s));
        for (int b : r.blocks) {
            const LotizacionBlock& block = s.blocks[b];
            // Piece and rest make up the block.
            const double rest =
                block.ring_after_aportes.size() >= 3 ? pieceArea(block.ring_after_aportes) : 0.0;
            EXPECT_NEAR(pieceArea(block.aporte_pieces[0].second) + rest, 4200, 1e-3) << b;
        }
    }
}

TEST(LotizacionAportePlacement, TheMiddleBlockBecomesWholeWhenLittleRemains)
{
    LotizacionSession s = gridSession();
    s.auto_layout.aportes.lista = {aporteOf(LotizacionAporteTipo::Educacion, 8)};
    const LocalPathFrame frame(s.base_ring);
    placeAportes(s, kEast);
    const LotizacionBlock& middle = s.blocks[4];
    ASSERT_EQ(middle.aporte_pieces.size(), 1);
    EXPECT_EQ(middle.aporte_pieces[0].second, middle.ring);
    EXPECT_TRUE(middle.ring_after_aportes.isEmpty());
    // The strip of the neighbour starts at its end nearer the middle of the land, which
    // lies half-way: the eastern end.
    const QList<Vec3>& strip = s.blocks[1].aporte_pieces[0].second;
    double minX = std::numeric_limits<double>::infinity();
    for (const Vec3& p : strip)
        minX = std::min(minX, p.x - kE);
    EXPECT_NEAR(minX, 260 - 23.98, 1e-6);
}

TEST(LotizacionAportePlacement, NothingIsPlacedWithoutActiveAportes)
{
    struct Row {
        const char* name;
        std::function<void(LotizacionSession&)> change;
        double computable, required;
    };
    const std::vector<Row> rows = {
        {"divide_mode", [](LotizacionSession& s) { s.auto_layout.dividir_manzana = true; }, 60000,
         0},
        {"aportes_off", [](LotizacionSession& s) { s.auto_layout.aportes.activos = false; }, 60000,
         0},
        // An inactive aporte still gets its required area.
        {"inactive_aporte",
         [](LotizacionSession& s) { s.auto_layout.aportes.lista[0].activo = false; }, 60000, 4800},
        // A discount larger than the land: nothing computable, nothing required.
        {"discount_over_land",
         [](LotizacionSession& s) { s.auto_layout.aportes.descuento = 70000; }, 0, 0},
        {"discount", [](LotizacionSession& s) { s.auto_layout.aportes.descuento = 10000; }, 50000,
         -1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        LotizacionSession s = gridSession();
        LotizacionAporte edu = aporteOf(LotizacionAporteTipo::Educacion, 8);
        // Results of an earlier placement that must not survive.
        edu.area_ubicada = 99;
        edu.piezas_ubicadas = 3;
        edu.aviso = QStringLiteral("viejo");
        s.auto_layout.aportes.lista = {edu};
        s.blocks[0].aporte_pieces = {qMakePair(0, s.blocks[0].ring)};
        s.blocks[0].ring_after_aportes = s.blocks[0].ring;
        r.change(s);
        const LocalPathFrame frame(s.base_ring);
        placeAportes(s, kEast);

        EXPECT_NEAR(s.auto_layout.area_computable, r.computable, 1e-6);
        const LotizacionAporte& a = s.auto_layout.aportes.lista[0];
        if (r.required < 0) {
            // Still placed, from the discounted area: 8 % of 50000.
            EXPECT_NEAR(a.area_requerida, 4000, 1e-6);
            EXPECT_GT(a.area_ubicada, 4000 - 8);
            EXPECT_TRUE(piecesHold(s));
            continue;
        }
        EXPECT_NEAR(a.area_requerida, r.required, 1e-6);
        EXPECT_EQ(a.area_ubicada, 0.0);
        EXPECT_EQ(a.piezas_ubicadas, 0);
        EXPECT_EQ(a.aviso, QString());
        for (const LotizacionBlock& block : s.blocks) {
            EXPECT_TRUE(block.aporte_pieces.isEmpty()) << block.id.toStdString();
            EXPECT_TRUE(block.ring_after_aportes.isEmpty()) << block.id.toStdString();
        }
    }
}

TEST(LotizacionAportePlacement, MessagesOfAportesNotPlacedInFull)
{
    struct Row {
        const char* name;
        std::function<void(LotizacionSession&, LotizacionAporte&)> change;
        QString message;
        double placed;
        int pieces;
    };
    const std::vector<Row> rows = {
        {"redeemed", [](LotizacionSession&, LotizacionAporte& a) { a.redimir = true; },
         QStringLiteral("Se redime en dinero (no se ubica en el terreno)."), 0, 0},
        {"below_minimum",
         [](LotizacionSession&, LotizacionAporte& a) {
             a.area_fija = 600;
             a.area_minima = 900;
         },
         QStringLiteral("Menor que el mínimo de 900 m²: puede redimirse en dinero."), 0, 0},
        // Only two blocks may take it: both whole, 8400 of 9999.6 m².
        {"short_of_blocks",
         [](LotizacionSession& s, LotizacionAporte& a) {
             a.area_fija = 9999.6;
             for (int b = 0; b < s.blocks.size(); ++b)
                 s.blocks[b].lotizable = b == 4 || b == 5;
         },
         QStringLiteral("Se ubicaron 8400 de 10000 m²: faltan manzanas disponibles."), 8400, 2},
        {"no_block_can_take_it",
         [](LotizacionSession& s, LotizacionAporte& a) {
             a.area_fija = 1000;
             for (LotizacionBlock& b : s.blocks)
                 b.lotizable = false;
         },
         QStringLiteral("Se ubicaron 0 de 1000 m²: faltan manzanas disponibles."), 0, 0},
        // Pieces narrower than every block cannot be cut.
        {"wider_than_every_block",
         [](LotizacionSession&, LotizacionAporte& a) {
             a.area_fija = 1000;
             a.ancho_minimo = 36;
         },
         QStringLiteral("Se ubicaron 0 de 1000 m²: faltan manzanas disponibles."), 0, 0},
        {"anchors_outside_every_block",
         [](LotizacionSession&, LotizacionAporte& a) {
             a.area_fija = 1000;
             a.anclas = {at(135, 20), at(500, 500)};
         },
         QStringLiteral("Las manzanas elegidas ya no existen: vuelve a ubicarlo."), 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        LotizacionSession s = gridSession();
        LotizacionAporte a = aporteOf(LotizacionAporteTipo::OtrosFines, 8);
        r.change(s, a);
        s.auto_layout.aportes.lista = {a};
        const LocalPathFrame frame(s.base_ring);
        placeAportes(s, kEast);
        const LotizacionAporte& out = s.auto_layout.aportes.lista[0];
        EXPECT_EQ(out.aviso, r.message);
        EXPECT_NEAR(out.area_ubicada, r.placed, 1e-6);
        EXPECT_EQ(out.piezas_ubicadas, r.pieces);
        EXPECT_NEAR(placedPiecesArea(s, 0), r.placed, 1e-6);
        EXPECT_TRUE(piecesHold(s));
    }
}

TEST(LotizacionAportePlacement, AnchorsChooseTheBlocksByHand)
{
    LotizacionSession s = gridSession();
    // b8 never takes an automatic piece (it has a lot guide), but may be chosen by hand.
    s.blocks[8].lot_guide = {at(270, 110), at(390, 110)};
    LotizacionAporte of = aporteOf(LotizacionAporteTipo::OtrosFines, 0, 2000);
    // Twice in b8, once outside the land, then in b5: b8 and b5, each once.
    of.anclas = {at(300, 120), at(350, 130), at(600, 20), at(300, 70)};
    // Recreation in b0, processed first though listed last.
    LotizacionAporte rec = aporteOf(LotizacionAporteTipo::Recreacion, 0, 2000);
    rec.anclas = {at(20, 20)};
    LotizacionAporte edu = aporteOf(LotizacionAporteTipo::Educacion, 8);
    s.auto_layout.aportes.lista = {edu, of, rec};
    const LocalPathFrame frame(s.base_ring);
    placeAportes(s, kEast);
    ASSERT_TRUE(piecesHold(s));

    const QList<LotizacionAporte>& out = s.auto_layout.aportes.lista;
    // A 63.98 m strip from the end of b0 nearer the middle of the land.
    EXPECT_EQ(blocksWithPiecesOf(s, 2), QList<int>{0});
    EXPECT_NEAR(out[2].area_ubicada, 63.98 * 35, 1e-3);
    EXPECT_EQ(out[2].piezas_ubicadas, 1);
    EXPECT_EQ(out[2].aviso, QString());

    // The area is shared: 1000 asked of b8 gives a 31.98 m strip, the 880.7 m² still
    // missing another 31.98 m strip of b5.
    EXPECT_EQ(blocksWithPiecesOf(s, 1), (QList<int>{5, 8}));
    EXPECT_EQ(out[1].piezas_ubicadas, 2);
    EXPECT_NEAR(out[1].area_ubicada, 2 * 31.98 * 35, 1e-3);
    EXPECT_EQ(out[1].aviso, QString());

    // Education goes next to the recreation (the rest of b0, then the nearest block b3),
    // not to the middle block it would take alone.
    EXPECT_EQ(blocksWithPiecesOf(s, 0), (QList<int>{0, 3}));
    EXPECT_TRUE(s.blocks[4].aporte_pieces.isEmpty());
    EXPECT_NEAR(out[0].area_ubicada, placedPiecesArea(s, 0), 1e-6);
    EXPECT_GE(out[0].area_ubicada, 4800 - 8);
    EXPECT_EQ(out[0].aviso, QString());
    // b0 is used up; b3 keeps 32.02 m (four fronts) for lots.
    EXPECT_TRUE(s.blocks[0].ring_after_aportes.isEmpty());
    EXPECT_NEAR(pieceArea(s.blocks[3].ring_after_aportes), 32.02 * 35, 1e-3);
}

TEST(LotizacionAportePlacement, BlocksOfAnAporteUseCountTowardsIt)
{
    LotizacionSession s = gridSession();
    LotizacionBlock& school = s.blocks[0];
    school.uso = QStringLiteral(" aporte: colegio ");
    school.uso_entry_index = 0;
    school.has_rule = true;
    school.rule.mode = LotizacionLotMode::LoteUnico;
    // An active aporte of the text's type (otro) listed first, an inactive one of the same
    // name: the active aporte of the same use takes the block.
    LotizacionAporte otro = aporteOf(LotizacionAporteTipo::Otro, 0, 500);
    LotizacionAporte inactive = aporteOf(LotizacionAporteTipo::Educacion, 0, 4000);
    inactive.nombre = QStringLiteral("Colegio");
    inactive.activo = false;
    LotizacionAporte edu = inactive;
    edu.activo = true;
    LotizacionAporte of = aporteOf(LotizacionAporteTipo::OtrosFines, 0, 1000);
    s.auto_layout.aportes.lista = {otro, inactive, edu, of};
    const LocalPathFrame frame(s.base_ring);
    placeAportes(s, kEast);
    ASSERT_TRUE(piecesHold(s));

    const QList<LotizacionAporte>& out = s.auto_layout.aportes.lista;
    // Complete without carving.
    EXPECT_NEAR(out[2].area_ubicada, 4200, 1e-9);
    EXPECT_EQ(out[2].piezas_ubicadas, 1);
    EXPECT_TRUE(out[2].anclas_resueltas.isEmpty());
    EXPECT_EQ(out[2].aviso, QString());
    EXPECT_TRUE(blocksWithPiecesOf(s, 2).isEmpty());
    EXPECT_EQ(out[1].area_ubicada, 0.0);
    // The otro aporte got nothing from the block: what it has, it carved.
    EXPECT_NEAR(out[0].area_ubicada, placedPiecesArea(s, 0), 1e-9);
    EXPECT_GT(out[0].area_ubicada, 0.0);
    // Other purposes go next to the school (b0 is claimed; b3 is nearest), not to the
    // middle of the land.
    EXPECT_EQ(blocksWithPiecesOf(s, 3), QList<int>{3});
}

TEST(LotizacionAportePlacement, OnlyPlainLotBlocksTakeAutomaticPieces)
{
    // One block in a 200 × 100 m land; an aporte of 1000 m².
    const QList<Vec3> rect = utmRect(50, 30, 150, 70);
    // An L: 100 × 40 box, 2360 m² (fill 0.59), and one of 2400 m² (fill 0.60).
    const QList<Vec3> l59 =
        utm({{50, 30, 0}, {150, 30, 0}, {150, 50, 0}, {68, 50, 0}, {68, 70, 0}, {50, 70, 0}});
    const QList<Vec3> l60 =
        utm({{50, 30, 0}, {150, 30, 0}, {150, 50, 0}, {70, 50, 0}, {70, 70, 0}, {50, 70, 0}});
    struct Row {
        const char* name;
        QList<Vec3> ring;
        double area;
        std::function<void(LotizacionSession&)> change;
        bool placed;
    };
    const auto none = [](LotizacionSession&) {};
    const std::vector<Row> rows = {
        {"plain", rect, 4000, none, true},
        {"not_for_lots", rect, 4000, [](LotizacionSession& s) { s.blocks[0].lotizable = false; },
         false},
        {"rigid", rect, 4000, [](LotizacionSession& s) { s.blocks[0].rigid_block_index = 0; },
         false},
        {"lot_guide", rect, 4000,
         [](LotizacionSession& s) {
             s.blocks[0].lot_guide = {at(50, 40), at(150, 40)};
         },
         false},
        // A guide needs exactly two points.
        {"three_point_guide", rect, 4000,
         [](LotizacionSession& s) {
             s.blocks[0].lot_guide = {at(50, 40), at(100, 40), at(150, 40)};
         },
         true},
        {"lot_line_angle", rect, 4000,
         [](LotizacionSession& s) { s.blocks[0].lot_line_angle_deg = 80; }, false},
        {"claimed_by_a_use", rect, 4000,
         [](LotizacionSession& s) { s.blocks[0].uso_entry_index = 0; }, false},
        {"border_strip", rect, 4000,
         [](LotizacionSession& s) {
             s.auto_layout.border_strip_rings = {utmRect(40, 20, 160, 80)};
         },
         false},
        {"fill_0_59", l59, 2360, none, false},
        {"fill_0_60", l60, 2400, none, true},
        // Twice the lot area is the least; 20 × 16 m holds exactly 320 m².
        {"twice_a_lot", utmRect(50, 30, 70, 46), 320, none, true},
        {"below_twice_a_lot", utmRect(50, 30, 70, 46), 319.9, none, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        LotizacionSession s;
        s.base_ring = utmRect(0, 0, 200, 100);
        LotizacionBlock b = blockWith(QStringLiteral("b0"), r.ring);
        b.area = r.area;
        s.blocks = {b};
        s.auto_layout.lot_rule = rule8x20();
        s.auto_layout.aportes.activos = true;
        s.auto_layout.aportes.lista = {
            aporteOf(LotizacionAporteTipo::Educacion, 0, std::min(1000.0, r.area / 2))};
        r.change(s);
        const LocalPathFrame frame(s.base_ring);
        placeAportes(s, kEast);
        const LotizacionAporte& a = s.auto_layout.aportes.lista[0];
        EXPECT_EQ(s.blocks[0].aporte_pieces.size(), r.placed ? 1 : 0);
        EXPECT_EQ(a.area_ubicada > 0, r.placed);
        EXPECT_EQ(a.aviso.isEmpty(), r.placed) << a.aviso.toStdString();
        EXPECT_TRUE(piecesHold(s));
        if (!r.placed) {
            // By hand it still can.
            s.auto_layout.aportes.lista[0].anclas = {interiorPointOfRing(r.ring)};
            placeAportes(s, kEast);
            EXPECT_EQ(s.blocks[0].aporte_pieces.size(), 1);
            EXPECT_EQ(s.auto_layout.aportes.lista[0].aviso, QString());
        }
    }
}

TEST(LotizacionAportePlacement, ASinglePreviousPieceKeepsItsBlock)
{
    struct Row {
        const char* name;
        QList<Vec3> oldAnchors;
        double area;
        double minimumWidth;
        QList<int> blocks;
    };
    for (const Row& r : {
             Row{"kept", {at(300, 120)}, 1000, 0, {8}},
             // b8 cannot hold it all: the best block again.
             Row{"too_small", {at(300, 120)}, 4300, 0, {1, 4}},
             Row{"two_pieces_before", {at(300, 120), at(20, 20)}, 1000, 0, {4}},
             Row{"outside_every_block", {at(135, 20)}, 1000, 0, {4}},
             // b8 (35 m wide) is now too narrow; so is every block: nothing is placed.
             Row{"narrower_than_required", {at(300, 120)}, 1000, 36, {}},
         }) {
        SCOPED_TRACE(r.name);
        LotizacionSession s = gridSession();
        LotizacionAporte edu = aporteOf(LotizacionAporteTipo::Educacion, 0, r.area);
        edu.anclas_resueltas = r.oldAnchors;
        edu.ancho_minimo = r.minimumWidth;
        s.auto_layout.aportes.lista = {edu};
        const LocalPathFrame frame(s.base_ring);
        placeAportes(s, kEast);
        EXPECT_EQ(blocksWithPiecesOf(s, 0), r.blocks);
        EXPECT_TRUE(piecesHold(s));
        // Placing again from its own result changes nothing.
        const LotizacionSession first = s;
        placeAportes(s, kEast);
        EXPECT_EQ(s.auto_layout.aportes.lista[0].anclas_resueltas,
                  first.auto_layout.aportes.lista[0].anclas_resueltas);
    }
}

TEST(LotizacionAportePlacement, VariantsTakeNearBestBlocks)
{
    // With the access in the middle of the southern edge the scores are b4 24.7, b1 43.5,
    // b7 99.9 and about 198 or more for the others: three within 160 of the best.
    struct Row {
        int variante;
        QList<int> first, second;
    };
    for (const Row& r : {
             Row{0, {4}, {4}},
             // k = 1: position 1 + (1 mod 2) = 2; k = 2: position 1.
             Row{1, {7}, {1}},
             Row{2, {1}, {7}},
         }) {
        SCOPED_TRACE(r.variante);
        LotizacionSession s = gridSession();
        s.street_front_base_edge_indices = {0};
        s.auto_layout.aportes.variante = r.variante;
        s.auto_layout.aportes.lista = {aporteOf(LotizacionAporteTipo::Educacion, 0, 1000),
                                       aporteOf(LotizacionAporteTipo::Educacion, 0, 1000)};
        const LocalPathFrame frame(s.base_ring);
        placeAportes(s, kEast);
        EXPECT_EQ(blocksWithPiecesOf(s, 0), r.first);
        EXPECT_EQ(blocksWithPiecesOf(s, 1), r.second);
        EXPECT_TRUE(piecesHold(s));
    }
}

TEST(LotizacionAportePlacement, ZonalParksGoTowardsTheAccessAwayFromRecreation)
{
    for (const bool withRecreation : {false, true}) {
        SCOPED_TRACE(withRecreation);
        LotizacionSession s = gridSession();
        // The southern land edge faces a street: the access is its middle (200, 0).
        s.street_front_base_edge_indices = {0, 7, -1};
        // A 12 m road, so that blocks 12 m apart face each other across it.
        LotizacionRoadAxis road;
        road.id = QStringLiteral("r1");
        road.points = {at(0, 51), at(400, 51)};
        road.width = 12;
        road.active = true;
        s.road_axes = {road};
        LotizacionAporte pz = aporteOf(LotizacionAporteTipo::ParquesZonales, 0, 1000);
        LotizacionAporte rec = aporteOf(LotizacionAporteTipo::Recreacion, 0, 1000);
        rec.anclas = {at(200, 20)};
        s.auto_layout.aportes.lista = {pz};
        if (withRecreation)
            s.auto_layout.aportes.lista.append(rec);
        ASSERT_TRUE(LotizacionEngine::neighborBlocksAcrossRoad(s, 1).contains(4));
        const LocalPathFrame frame(s.base_ring);
        placeAportes(s, kEast);
        // Alone it takes b1 by the access; beside recreation in b1, b1 and the blocks
        // across the road from it are avoided and b7 is the best left.
        EXPECT_EQ(blocksWithPiecesOf(s, 0), QList<int>{withRecreation ? 7 : 1});
        EXPECT_TRUE(piecesHold(s));
    }
}

TEST(LotizacionAportePlacement, PickCandidateAmongNearBestScores)
{
    const QList<QPair<double, int>> four = {{300, 0}, {50, 1}, {100, 2}, {10, 3}};
    QList<QPair<double, int>> eight;
    for (int i = 0; i < 8; ++i)
        eight.append({double(i), 10 + i});
    struct Row {
        const char* name;
        QList<QPair<double, int>> candidates;
        double tolerance;
        int k, variante, expected;
    };
    for (const Row& r : {
             Row{"none", {}, 160, 1, 1, -1},
             Row{"best_without_variant", four, 160, 5, 0, 3},
             // Within 160 of the best: 3, 1, 2; the best is never picked by the turn.
             Row{"k1", four, 160, 1, 1, 2},
             Row{"k2", four, 160, 2, 1, 1},
             Row{"k0_variant2", four, 160, 0, 2, 2},
             Row{"best_alone", four, 20, 4, 3, 3},
             // Equal scores: the lower block first.
             Row{"ties_by_block", {{5, 9}, {5, 4}, {5, 6}}, 0, 1, 1, 9},
             // At most six are collected: k + variante − 1 = 6 turns to the third.
             Row{"six_at_most", eight, 100, 6, 1, 12},
         }) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(pickCandidate(r.candidates, r.tolerance, r.k, r.variante), r.expected);
    }
}

TEST(LotizacionAportePlacement, CoverageRadiusIsTheFarthestBlockFromTheSet)
{
    LotizacionSession s = gridSession();
    AportePlacementContext context(s);
    EXPECT_EQ(coverageRadius(context, {4}), 0.0);
    for (const LotizacionBlock& b : s.blocks) {
        AporteBlockInfo info;
        info.centroid = b.centroid();
        context.blocks.append(info);
    }
    EXPECT_EQ(coverageRadius(context, {}), std::numeric_limits<double>::max());
    // From the middle the corners are 130 × 47 m away.
    EXPECT_NEAR(coverageRadius(context, {4}), std::hypot(130, 47), 1e-6);
    // The two western corners: the middle of the eastern column is farthest.
    EXPECT_NEAR(coverageRadius(context, {0, 6}), std::hypot(260, 47), 1e-6);
    EXPECT_NEAR(coverageRadius(context, {0, 1, 2, 3, 4, 5, 6, 7, 8}), 0.0, 1e-9);
}
