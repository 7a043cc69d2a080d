#include "lots/tools/SubdivisionUtils.h"

#include "testing/Rings.h"
#include "testing/model/Lots.h"

#include <QPainterPath>
#include <QTransform>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace Velmo;

namespace
{

// A corner of the test site in UTM zone 18S; the test geometry is given relative to it.
constexpr double kE = 280000.0;
constexpr double kN = 8660000.0;

Vec3 at(double x, double y)
{
    return Vec3{kE + x, kN + y, 0.0};
}

Lot lotOf(const std::vector<VelmoTest::RingPoint>& local)
{
    std::vector<VelmoTest::RingPoint> points = local;
    for (VelmoTest::RingPoint& p : points) {
        p.x += kE;
        p.y += kN;
    }
    return VelmoTest::lotWithRing(VelmoTest::ring(points));
}

// Independent geometry for the checks: shoelace in local coordinates and Qt's own
// path booleans (not the clipper the subdivision uses).
double shoelace(const QList<Vec3>& ring)
{
    double sum = 0.0;
    for (qsizetype i = 0; i < ring.size(); ++i) {
        const Vec3& p = ring[i];
        const Vec3& q = ring[(i + 1) % ring.size()];
        sum += (p.x - kE) * (q.y - kN) - (q.x - kE) * (p.y - kN);
    }
    return std::abs(sum) / 2.0;
}

QPainterPath localPath(const QList<Vec3>& ring)
{
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    path.moveTo(ring[0].x - kE, ring[0].y - kN);
    for (qsizetype i = 1; i < ring.size(); ++i)
        path.lineTo(ring[i].x - kE, ring[i].y - kN);
    path.closeSubpath();
    return path;
}

double pathArea(const QPainterPath& path)
{
    double total = 0.0;
    for (const QPolygonF& polygon : path.toFillPolygons(QTransform())) {
        double sum = 0.0;
        for (qsizetype i = 0; i + 1 < polygon.size(); ++i)
            sum += polygon[i].x() * polygon[i + 1].y() - polygon[i + 1].x() * polygon[i].y();
        total += sum / 2.0;
    }
    return std::abs(total);
}

double lotArea(const Lot& lot)
{
    QList<Vec3> ring;
    for (const Vertex& v : lot.vertices)
        ring.append(v.pos);
    return shoelace(ring);
}

// The parts are sanitized rings at z = 0, lie inside the lot, do not overlap, cover it
// and have the lot's area / parts each within `areaTolerance`.
void expectEqualPartition(const Lot& lot, const QList<QList<Vec3>>& rings, int parts,
                          double areaTolerance)
{
    ASSERT_EQ(rings.size(), parts);
    QList<Vec3> lotRing;
    for (const Vertex& v : lot.vertices)
        lotRing.append(v.pos);
    const QPainterPath lotPath = localPath(lotRing);
    const double area = shoelace(lotRing);
    QPainterPath united;
    double sum = 0.0;
    for (int k = 0; k < parts; ++k) {
        SCOPED_TRACE(k);
        ASSERT_GE(rings[k].size(), 3);
        for (qsizetype i = 0; i < rings[k].size(); ++i) {
            const Vec3& p = rings[k][i];
            const Vec3& q = rings[k][(i + 1) % rings[k].size()];
            EXPECT_EQ(p.z, 0.0);
            // No repeated point, the closing one included.
            EXPECT_GT(std::hypot(q.x - p.x, q.y - p.y), 1e-6) << "point " << i;
        }
        const double partArea = shoelace(rings[k]);
        sum += partArea;
        EXPECT_NEAR(partArea, area / parts, areaTolerance);
        const QPainterPath part = localPath(rings[k]);
        EXPECT_NEAR(pathArea(part.intersected(lotPath)), partArea, 1e-4);
        for (int j = k + 1; j < parts; ++j)
            EXPECT_NEAR(pathArea(part.intersected(localPath(rings[j]))), 0.0, 1e-4) << "with " << j;
        united = united.united(part);
    }
    EXPECT_NEAR(sum, area, 1e-4);
    EXPECT_NEAR(pathArea(united), area, 1e-3);
}

double minX(const QList<Vec3>& ring)
{
    double least = ring[0].x;
    for (const Vec3& p : ring)
        least = std::min(least, p.x);
    return least - kE;
}

double maxX(const QList<Vec3>& ring)
{
    double greatest = ring[0].x;
    for (const Vec3& p : ring)
        greatest = std::max(greatest, p.x);
    return greatest - kE;
}

double maxY(const QList<Vec3>& ring)
{
    double greatest = ring[0].y;
    for (const Vec3& p : ring)
        greatest = std::max(greatest, p.y);
    return greatest - kN;
}

const Lot kRectangle = lotOf({{0, 0}, {40, 0}, {40, 10}, {0, 10}});

} // namespace

TEST(EqualAreaSubdivisionTest, RectangleAcrossTheGuide)
{
    QString error = "sin tocar";
    const auto rings = splitLotByEqualAreas(kRectangle, 4, {at(0, 0), at(40, 0)},
                                            EqualAreaCutMode::Perpendicular, &error);
    ASSERT_TRUE(rings.has_value());
    EXPECT_EQ(error, "sin tocar");
    expectEqualPartition(kRectangle, *rings, 4, 1e-4);
    // Cuts at x = 10, 20 and 30, parts from the guide's first point onwards.
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_NEAR(minX((*rings)[k]), 10.0 * k, 1e-5);
        EXPECT_NEAR(maxX((*rings)[k]), 10.0 * (k + 1), 1e-5);
    }

    // The guide reversed: the parts come from x = 40 back to x = 0.
    const auto reversed = splitLotByEqualAreas(kRectangle, 4, {at(40, 0), at(0, 0)},
                                               EqualAreaCutMode::Perpendicular, nullptr);
    ASSERT_TRUE(reversed.has_value());
    ASSERT_EQ(reversed->size(), 4);
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(maxX((*reversed)[k]), 40.0 - 10.0 * k, 1e-5) << k;
}

TEST(EqualAreaSubdivisionTest, RectangleAlongTheGuide)
{
    // Only the guide's end points count: the middle point would turn it.
    const auto rings = splitLotByEqualAreas(kRectangle, 2, {at(0, 0), at(20, 30), at(40, 0)},
                                            EqualAreaCutMode::Parallel, nullptr);
    ASSERT_TRUE(rings.has_value());
    expectEqualPartition(kRectangle, *rings, 2, 1e-4);
    // The strip on the guide's right (south, y from 0 to 5) comes first.
    EXPECT_NEAR(maxY((*rings)[0]), 5.0, 1e-5);
    EXPECT_NEAR(maxY((*rings)[1]), 10.0, 1e-5);
    EXPECT_NEAR(minX((*rings)[0]), 0.0, 1e-5);
    EXPECT_NEAR(maxX((*rings)[0]), 40.0, 1e-5);
}

TEST(EqualAreaSubdivisionTest, IrregularLotsArePartitionedEqually)
{
    // A convex pentagon given clockwise with a repeated closing vertex, and a concave
    // lot whose cuts stay in one piece, with oblique guides.
    const Lot pentagon = lotOf({{0, 0}, {-3, 35}, {28, 47}, {55, 22}, {41, -6}, {0, 0}});
    const Lot notch = lotOf({{0, 0}, {60, 0}, {60, 30}, {35, 30}, {30, 12}, {25, 30}, {0, 30}});
    struct Case {
        const char* name;
        const Lot* lot;
        int parts;
        QList<Vec3> guide;
        EqualAreaCutMode mode;
    };
    const Case cases[] = {
        {"pentagon across", &pentagon, 5, {at(0, 0), at(41, -6)}, EqualAreaCutMode::Perpendicular},
        {"pentagon along", &pentagon, 3, {at(0, 0), at(-3, 35)}, EqualAreaCutMode::Parallel},
        {"notch across", &notch, 6, {at(0, 0), at(60, 4)}, EqualAreaCutMode::Perpendicular},
        {"notch along", &notch, 2, {at(0, 0), at(0, 30)}, EqualAreaCutMode::Parallel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        const auto rings = splitLotByEqualAreas(*c.lot, c.parts, c.guide, c.mode, &error);
        ASSERT_TRUE(rings.has_value()) << error.toStdString();
        // Cuts found to 1e-5 m over lines of at most ~60 m.
        expectEqualPartition(*c.lot, *rings, c.parts, 1e-3);
    }
}

TEST(EqualAreaSubdivisionTest, PartsFollowTheCutAxis)
{
    const Lot pentagon = lotOf({{0, 0}, {-3, 35}, {28, 47}, {55, 22}, {41, -6}});
    const QList<Vec3> guide{at(0, 0), at(41, -6)};
    const auto rings =
        splitLotByEqualAreas(pentagon, 4, guide, EqualAreaCutMode::Perpendicular, nullptr);
    ASSERT_TRUE(rings.has_value());
    ASSERT_EQ(rings->size(), 4);
    const double ux = 41.0 / std::hypot(41.0, 6.0);
    const double uy = -6.0 / std::hypot(41.0, 6.0);
    double previous = -1e9;
    for (const QList<Vec3>& ring : *rings) {
        double cx = 0.0;
        double cy = 0.0;
        for (const Vec3& p : ring) {
            cx += p.x - kE;
            cy += p.y - kN;
        }
        const double key = (cx * ux + cy * uy) / ring.size();
        EXPECT_GT(key, previous);
        previous = key;
    }
}

TEST(EqualAreaSubdivisionTest, NeckCutsKeepTheLargestPieces)
{
    // A U: a 30 × 10 base and two 10 × 30 arms. Cutting along y at 10 and 25 m leaves
    // the base, then two arm pieces of 150 m² on each side of the second cut.
    const Lot u =
        lotOf({{0, 0}, {30, 0}, {30, 40}, {20, 40}, {20, 10}, {10, 10}, {10, 40}, {0, 40}});
    const auto rings =
        splitLotByEqualAreas(u, 3, {at(0, 0), at(30, 0)}, EqualAreaCutMode::Parallel, nullptr);
    ASSERT_TRUE(rings.has_value());
    ASSERT_EQ(rings->size(), 3);
    EXPECT_NEAR(shoelace((*rings)[0]), 300.0, 1e-3);
    EXPECT_NEAR(maxY((*rings)[0]), 10.0, 1e-5);
    double total = 0.0;
    for (const QList<Vec3>& ring : *rings)
        total += shoelace(ring);
    EXPECT_NEAR(total, 600.0, 1e-3);
    EXPECT_LT(total, lotArea(u));
    for (int k = 1; k < 3; ++k)
        EXPECT_NEAR(shoelace((*rings)[k]), 150.0, 1e-3) << k;
}

TEST(EqualAreaSubdivisionTest, ArcSidesAreTakenAsChords)
{
    // The top side bulges outwards (a half circle would be bulge 1); the parts share
    // the chord polygon's 400 m², not the area with the arc.
    const Lot arched = lotOf({{0, 0}, {40, 0}, {40, 10, 0.5}, {0, 10}});
    const auto rings = splitLotByEqualAreas(arched, 2, {at(0, 0), at(40, 0)},
                                            EqualAreaCutMode::Perpendicular, nullptr);
    ASSERT_TRUE(rings.has_value());
    ASSERT_EQ(rings->size(), 2);
    EXPECT_NEAR(shoelace((*rings)[0]) + shoelace((*rings)[1]), 400.0, 1e-4);
    EXPECT_NEAR(shoelace((*rings)[0]), 200.0, 1e-4);
    EXPECT_NEAR(maxY((*rings)[0]), 10.0, 1e-6);
}

TEST(EqualAreaSubdivisionTest, FailuresGiveTheirMessageAndNoRings)
{
    const Lot twoVertices = lotOf({{0, 0}, {10, 0}});
    const Lot flat = lotOf({{0, 0}, {10, 0}, {20, 0}});
    const Lot collapsed = lotOf({{0, 0}, {5e-7, 0}, {0, 5e-7}, {10, 10}});
    struct Case {
        const Lot* lot;
        int parts;
        QList<Vec3> guide;
        const char* message;
    };
    const Case cases[] = {
        {&twoVertices,
         2,
         {at(0, 0), at(1, 0)},
         "El lote activo no tiene vértices suficientes para subdividir."},
        {&kRectangle,
         1,
         {at(0, 0), at(1, 0)},
         "La subdivisión por áreas requiere al menos dos partes."},
        {&kRectangle, 2, {at(0, 0)}, "Debe definir una guía válida para subdividir por áreas."},
        {&kRectangle, 2, {}, "Debe definir una guía válida para subdividir por áreas."},
        // Intermediate points do not give a closed guide a length.
        {&kRectangle,
         2,
         {at(0, 0), at(10, 10), at(0, 0)},
         "La guía seleccionada no tiene longitud válida."},
        {&kRectangle,
         2,
         {at(0, 0), Vec3{kE + std::nan(""), kN, 0.0}},
         "La guía seleccionada no tiene longitud válida."},
        {&flat, 2, {at(0, 0), at(1, 0)}, "No se pudo construir la geometría base del lote activo."},
        {&collapsed,
         2,
         {at(0, 0), at(1, 0)},
         "No se pudo construir la geometría base del lote activo."},
    };
    for (const EqualAreaCutMode mode :
         {EqualAreaCutMode::Perpendicular, EqualAreaCutMode::Parallel}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.message);
            QString error;
            EXPECT_FALSE(splitLotByEqualAreas(*c.lot, c.parts, c.guide, mode, &error).has_value());
            EXPECT_EQ(error, QString::fromUtf8(c.message));
            // Without an error argument the call fails alike.
            EXPECT_FALSE(splitLotByEqualAreas(*c.lot, c.parts, c.guide, mode, nullptr).has_value());
        }
    }
}
