#include "geodesy/DatumConversionEngine.h"
#include "model/Project.h"

#include <gtest/gtest.h>

namespace Velmo
{
namespace
{

Lot lotWithRing(std::initializer_list<Vec3> ring)
{
    Lot lot;
    for (const Vec3& p : ring) {
        Vertex v;
        v.pos = p;
        lot.vertices.append(v);
    }
    return lot;
}

TEST(ProjectResolveDatumDelta, UsesTheProjectsSystemLotsPivotAndStoredShift)
{
    Project project;
    // Two lots whose eight vertices average to (520000, 9400000) in zone 17; PROJ gives
    // 520248.313551 9400373.882547 for that point in PSAD 56 (see DatumShiftTest).
    project.coordSystem.zone = 17;
    project.lots = {lotWithRing({{519900, 9399950, 0},
                                 {520000, 9399950, 0},
                                 {520000, 9400050, 0},
                                 {519900, 9400050, 0}}),
                    lotWithRing({{520000, 9399950, 0},
                                 {520100, 9399950, 0},
                                 {520100, 9400050, 0},
                                 {520000, 9400050, 0}})};
    DatumDelta d = project.resolveDatumDelta();
    EXPECT_EQ(d.source, DatumDelta::Source::Helmert);
    EXPECT_NEAR(d.pivotE, 520000.0, 1e-9);
    EXPECT_NEAR(d.pivotN, 9400000.0, 1e-9);
    EXPECT_NEAR(d.deltaE, 248.313551, 5e-4);
    EXPECT_NEAR(d.deltaN, 373.882547, 5e-4);

    DatumPivot pivot;
    pivot.lotUuid = project.lots.first().uuid;
    pivot.vertexId = QStringLiteral("V1");
    pivot.lotDisplayName = QStringLiteral("Lote A");
    pivot.refE = 519900.0;
    pivot.refN = 9399950.0;
    pivot.targetE = 520148.0;
    pivot.targetN = 9400324.0;
    pivot.fromDatum = QStringLiteral("WGS84");
    pivot.toDatum = QStringLiteral("PSAD56");
    pivot.zone = 17;
    project.datum_pivot = pivot;
    d = project.resolveDatumDelta();
    EXPECT_EQ(d.source, DatumDelta::Source::Manual);
    EXPECT_EQ(d.deltaE, 248.0);
    EXPECT_EQ(d.deltaN, 374.0);

    project.datum_delta_e = -224.0;
    project.datum_delta_n = -366.5;
    d = project.resolveDatumDelta();
    EXPECT_EQ(d.source, DatumDelta::Source::Stored);
    EXPECT_EQ(d.deltaE, 224.0);
    EXPECT_EQ(d.deltaN, 366.5);
}

} // namespace
} // namespace Velmo
