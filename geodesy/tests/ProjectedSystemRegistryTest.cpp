#include "geodesy/ProjectedCrsTransformService.h"

#include <gtest/gtest.h>

namespace Velmo
{
namespace
{

TEST(ProjectedSystemRegistry, SixteenEntriesInOrder)
{
    const QList<ProjectedSystemDef>& all = ProjectedCrsTransformService::projectedSystemRegistry();
    ASSERT_EQ(all.size(), 16);
    EXPECT_EQ(all.first().id, QStringLiteral("CO-CTM12"));
    EXPECT_EQ(all.at(1).id, QStringLiteral("AR-POSGAR07-1"));
    EXPECT_EQ(all.at(8).id, QStringLiteral("AR-POSGAR94-1"));
    EXPECT_EQ(all.last().id, QStringLiteral("CR-CRTM05"));
    for (qsizetype i = 0; i < all.size(); ++i) {
        for (qsizetype j = i + 1; j < all.size(); ++j)
            EXPECT_NE(all.at(i).id, all.at(j).id);
    }
}

TEST(ProjectedSystemRegistry, EntryFields)
{
    // Grid parameters agree with `projinfo EPSG:9377` (and 5345, 22187, 8908). EPSG puts
    // POSGAR 2007 on WGS 84 and CR-SIRGAS on GRS 80, the reverse of the ellipsoids kept
    // here; the two differ by 0.1 mm in the semi-minor axis, which no grid shows.
    const double grs80F = 1.0 / 298.257222101;
    const double wgs84F = 1.0 / 298.257223563;
    const struct {
        const char* id;
        const char* shortName;
        const char* epsg;
        const char* datumLabel;
        const char* datumId;
        double a, f, lat0, lon0, k0, fe, fn;
    } rows[] = {
        {"CO-CTM12", "CTM12", "9377", "MAGNA-SIRGAS 2018", "MAGNASIRGAS2018", 6378137.0, grs80F,
         4.0, -73.0, 0.9992, 5000000.0, 2000000.0},
        {"AR-POSGAR07-3", "POSGAR07 GK Faja 3", "5345", "POSGAR 2007", "POSGAR2007", 6378137.0,
         grs80F, -90.0, -66.0, 1.0, 3500000.0, 0.0},
        {"AR-POSGAR94-7", "POSGAR94 GK Faja 7", "22187", "POSGAR 94", "POSGAR94", 6378137.0, wgs84F,
         -90.0, -54.0, 1.0, 7500000.0, 0.0},
        {"CR-CRTM05", "CRTM05", "8908", "CR-SIRGAS", "CR05", 6378137.0, wgs84F, 0.0, -84.0, 0.9999,
         500000.0, 0.0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        const ProjectedSystemDef* def =
            ProjectedCrsTransformService::findProjectedSystem(QString::fromUtf8(row.id));
        ASSERT_NE(def, nullptr);
        EXPECT_EQ(def->shortName, QString::fromUtf8(row.shortName));
        EXPECT_EQ(def->epsg, QString::fromUtf8(row.epsg));
        EXPECT_EQ(def->datumLabel, QString::fromUtf8(row.datumLabel));
        EXPECT_EQ(def->datumId, QString::fromUtf8(row.datumId));
        EXPECT_EQ(def->ellipsoid.a, row.a);
        EXPECT_EQ(def->ellipsoid.f, row.f);
        EXPECT_EQ(def->tm.lat0, row.lat0);
        EXPECT_EQ(def->tm.lon0, row.lon0);
        EXPECT_EQ(def->tm.k0, row.k0);
        EXPECT_EQ(def->tm.falseEasting, row.fe);
        EXPECT_EQ(def->tm.falseNorthing, row.fn);
    }
    const ProjectedSystemDef* faja2 =
        ProjectedCrsTransformService::findProjectedSystem(QStringLiteral("AR-POSGAR07-2"));
    ASSERT_NE(faja2, nullptr);
    EXPECT_EQ(faja2->displayName,
              QString::fromUtf8("POSGAR 2007 / Argentina Faja 2 (Gauss-Krüger)"));
    EXPECT_EQ(faja2->countryCode, QStringLiteral("AR"));
    EXPECT_EQ(faja2->countryName, QStringLiteral("Argentina"));
}

TEST(ProjectedSystemRegistry, LookupIsExact)
{
    const char* const missing[] = {"",          "co-ctm12",      " CO-CTM12",
                                   "CO-CTM12 ", "AR-POSGAR94-8", "AR-POSGAR07-0"};
    for (const char* id : missing) {
        SCOPED_TRACE(id);
        EXPECT_EQ(ProjectedCrsTransformService::findProjectedSystem(QString::fromUtf8(id)),
                  nullptr);
    }
    // The pointer is into the registry itself, stable across calls.
    EXPECT_EQ(ProjectedCrsTransformService::findProjectedSystem(QStringLiteral("CR-CRTM05")),
              &ProjectedCrsTransformService::projectedSystemRegistry().last());
}

} // namespace
} // namespace Velmo
