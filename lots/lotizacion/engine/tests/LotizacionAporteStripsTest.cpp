#include "lots/lotizacion/engine/LotizacionAporteStrips.h"

#include "LotizacionEngineFixtures.h"
#include "lots/lotizacion/LotizacionGeometry.h"
#include "lots/lotizacion/engine/LotizacionPaths.h"
#include "testing/QtPrinters.h"

#include <gtest/gtest.h>

using namespace Velmo;
using namespace Velmo::lotengine;
using namespace Velmo::lotfixtures;

namespace
{

AporteBlockState stateOf(const QList<Vec3>& ring)
{
    AporteBlockState s;
    s.availableRing = ring;
    s.availableArea = std::abs(lotizacionPolygonArea(ring));
    s.axis = Vec3{1, 0, 0};
    return s;
}

double minX(const QList<Vec3>& ring)
{
    double m = std::numeric_limits<double>::infinity();
    for (const Vec3& p : ring)
        m = std::min(m, p.x - kE);
    return m;
}

} // namespace

TEST(LotizacionAporteStrips, StripsEndOnWholeLotFronts)
{
    // 100 m along the axis, 40 m across; lot front 10, lot area 200.
    const QList<Vec3> block = utmRect(0, 0, 100, 40);
    const LocalPathFrame frame(block);
    struct Row {
        const char* name;
        double target, minDepth, anchorX;
        double pieceArea, restArea, pieceMinX;
    };
    for (const Row& r : {
             // D ≈ 25, rest 75: seven fronts, the strip 29.98 m deep.
             Row{"rounded_to_seven_fronts", 1000, 0, -10, 1199.2, 2800.8, 0},
             // D ≈ 72.5, rest 27.5: two fronts, the strip 79.98 m deep.
             Row{"rounded_to_two_fronts", 2900, 0, -10, 3199.2, 800.8, 0},
             // The minimum width wins over the 20 m the area asks for.
             Row{"minimum_width", 800, 30, -10, 1200, 2800, 0},
             // Half-way: the strip starts at the far (s_max) end.
             Row{"tie_starts_at_s_max", 1000, 0, 50, 1199.2, 2800.8, 70.02},
         }) {
        SCOPED_TRACE(r.name);
        AporteBlockState state = stateOf(block);
        const QList<Vec3> piece =
            carveStrip(state, r.target, r.minDepth, QPointF(kE + r.anchorX, kN + 20), 10, 200);
        EXPECT_NEAR(std::abs(lotizacionPolygonArea(piece)), r.pieceArea, 1e-3);
        EXPECT_NEAR(state.availableArea, r.restArea, 1e-3);
        EXPECT_NEAR(std::abs(lotizacionPolygonArea(state.availableRing)), r.restArea, 1e-3);
        EXPECT_NEAR(minX(piece), r.pieceMinX, 1e-6);
    }
}

TEST(LotizacionAporteStrips, WholeBlockWhenTooLittleRemains)
{
    const QList<Vec3> block = utmRect(0, 0, 100, 40);
    const LocalPathFrame frame(block);
    AporteBlockState state = stateOf(block);
    // Rest of 12.5 m: shorter than two fronts.
    EXPECT_EQ(carveStrip(state, 3500, 0, QPointF(kE, kN), 10, 200), block);
    EXPECT_TRUE(state.availableRing.isEmpty());
    EXPECT_DOUBLE_EQ(state.availableArea, 0.0);
    // Nothing left: nothing cut.
    EXPECT_TRUE(carveStrip(state, 100, 0, QPointF(kE, kN), 10, 200).isEmpty());
}

TEST(LotizacionAporteStrips, OnlyTheLargestPieceOfABandIsKept)
{
    // A C open towards the start end: prongs 15 m and 10 m wide, 60 m long.
    const QList<Vec3> c = utm({{0, 0, 0},
                               {100, 0, 0},
                               {100, 40, 0},
                               {0, 40, 0},
                               {0, 30, 0},
                               {60, 30, 0},
                               {60, 15, 0},
                               {0, 15, 0}});
    const LocalPathFrame frame(c);
    AporteBlockState state = stateOf(c);
    ASSERT_NEAR(state.availableArea, 3100, 1e-9);
    const QList<Vec3> piece = carveStrip(state, 600, 0, QPointF(kE - 5, kN + 20), 10, 200);
    EXPECT_NEAR(std::abs(lotizacionPolygonArea(piece)), 29.98 * 15, 1e-3);
    // The smaller prong is in neither the piece nor the rest.
    EXPECT_NEAR(state.availableArea, 3100 - 29.98 * 25, 1e-3);
}

TEST(LotizacionAporteStrips, BandRectangleCoversTheCrossRange)
{
    const QList<Vec3> band = bandRectangle({0, 1, 0}, 10, 4, -2, 3);
    // Axis north: the cross direction points west.
    EXPECT_EQ(band, (QList<Vec3>{{7, 4, 0}, {7, 10, 0}, {-8, 10, 0}, {-8, 4, 0}}));
}

TEST(LotizacionAporteStrips, PlacedPiecesAreRecordedInBlockAndAporte)
{
    const QList<Vec3> ring = utmRect(0, 0, 100, 40);
    const LocalPathFrame frame(ring);
    LotizacionBlock block = blockWith(QStringLiteral("b"), ring);
    AporteBlockState state = stateOf(ring);
    LotizacionAporte aporte;
    aporte.ancho_minimo = 30;
    aporte.piezas_ubicadas = 2;

    // The aporte's minimum width makes the strip 30 m deep instead of 20 m.
    const double area = placePiece(state, block, aporte, 3, 800, QPointF(kE - 10, kN), 10, 200);
    EXPECT_NEAR(area, 30 * 40, 1e-3);
    ASSERT_EQ(block.aporte_pieces.size(), 1);
    EXPECT_EQ(block.aporte_pieces[0].first, 3);
    EXPECT_NEAR(std::abs(lotizacionPolygonArea(block.aporte_pieces[0].second)), area, 1e-9);
    EXPECT_EQ(aporte.piezas_ubicadas, 3);
    ASSERT_EQ(aporte.anclas_resueltas.size(), 1);
    EXPECT_TRUE(pointInRing(aporte.anclas_resueltas[0], block.aporte_pieces[0].second));
    EXPECT_NEAR(state.availableArea, 4000 - area, 1e-3);

    // Nothing left to cut, and pieces of two points: nothing recorded.
    state.availableRing.clear();
    state.availableArea = 0;
    EXPECT_EQ(placePiece(state, block, aporte, 3, 800, QPointF(kE, kN), 10, 200), 0.0);
    EXPECT_EQ(recordAportePiece(block, aporte, 3, {ring[0], ring[1]}), 0.0);
    EXPECT_EQ(block.aporte_pieces.size(), 1);
    EXPECT_EQ(aporte.piezas_ubicadas, 3);
    EXPECT_EQ(aporte.anclas_resueltas.size(), 1);
}
