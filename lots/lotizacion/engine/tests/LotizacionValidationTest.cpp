// Input validation of a design: stage order, labels and the overlap sentence.

#include "lots/lotizacion/engine/LotizacionEngine.h"
#include "lots/lotizacion/engine/LotizacionPaths.h"
#include "lots/lotizacion/engine/tests/LotizacionEngineFixtures.h"

#include <gtest/gtest.h>

using namespace Velmo;
using namespace Velmo::lotfixtures;

namespace
{

LotizacionBlock seed(const QString& id, const QString& name, const QList<Vec3>& ring)
{
    LotizacionBlock b;
    b.id = id;
    b.name = name;
    b.ring = ring;
    return b;
}

} // namespace

TEST(InputValidation, StagesLabelsAndOverlaps)
{
    // Checked inside an active frame, which validation leaves as it was.
    const lotengine::LocalPathFrame outer(utmRect(0, 0, 1, 1));
    const QPointF origin = lotengine::LocalPathFrame::origin();

    LotizacionSession s;
    s.base_ring = utm({{0, 0, 0}, {10, 0, 0}, {10, 0, 0}});
    s.seed_blocks = {seed("mz1", "A", utm({{0, 0, 0}, {1, 0, 0}}))};
    EXPECT_EQ(LotizacionEngine::validateInputs(s),
              QStringList{QStringLiteral(
                  "Matriz: El contorno debe tener al menos tres vértices distintos.")});

    s.base_ring = utmRect(0, 0, 200, 200);
    s.seed_blocks = {seed("mz1", "A", utm({{0, 0, 0}, {1, 0, 0}})),
                     seed("mz2", "", utm({{0, 0, 0}, {5, 5, 0}, {5, 0, 0}, {0, 5, 0}}))};
    const QStringList invalid = LotizacionEngine::validateInputs(s);
    ASSERT_EQ(invalid.size(), 2);
    EXPECT_EQ(
        invalid[0],
        QStringLiteral("Manzana A: El contorno debe tener al menos tres vértices distintos."));
    EXPECT_TRUE(
        invalid[1].startsWith(QStringLiteral("Manzana mz2: El contorno se autointersecta")));

    // Shared edge: no overlap. 12.5 m² overlap: one sentence with six decimals.
    s.seed_blocks = {seed("mz1", "A", utmRect(0, 0, 50, 50)),
                     seed("mz2", "B", utmRect(50, 0, 100, 50))};
    EXPECT_TRUE(LotizacionEngine::validateInputs(s).isEmpty());
    s.seed_blocks[1].ring = utmRect(47.5, 0, 100, 5);
    EXPECT_EQ(LotizacionEngine::validateInputs(s),
              QStringList{QStringLiteral(
                  "Las manzanas A y B se superponen (12.500000 m²). Corrija sus linderos.")});

    // Three blocks overlapping each other: pairs (1,2), (1,3), (2,3).
    s.seed_blocks = {seed("mz1", "A", utmRect(0, 0, 10, 10)),
                     seed("mz2", "B", utmRect(5, 0, 15, 10)),
                     seed("mz3", "C", utmRect(8, 0, 20, 10))};
    const QStringList three = LotizacionEngine::validateInputs(s);
    ASSERT_EQ(three.size(), 3);
    EXPECT_TRUE(three[0].startsWith(QStringLiteral("Las manzanas A y B")));
    EXPECT_TRUE(three[1].startsWith(QStringLiteral("Las manzanas A y C")));
    EXPECT_TRUE(three[2].startsWith(QStringLiteral("Las manzanas B y C")));

    // Overlap outside the land does not count; no seed blocks: only the land.
    s.seed_blocks = {seed("mz1", "A", utmRect(300, 0, 310, 10)),
                     seed("mz2", "B", utmRect(305, 0, 320, 10))};
    EXPECT_TRUE(LotizacionEngine::validateInputs(s).isEmpty());
    s.seed_blocks.clear();
    EXPECT_TRUE(LotizacionEngine::validateInputs(s).isEmpty());
    EXPECT_EQ(lotengine::LocalPathFrame::origin(), origin);
}
