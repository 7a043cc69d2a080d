#include "geodesy/UtmScaleFactors.h"

#include <gtest/gtest.h>

#include <limits>

namespace Velmo
{
namespace
{

CoordSystemParams utmSystem(int zone, char hemisphere, const QString& datumLabel)
{
    CoordSystemParams p;
    p.zone = zone;
    p.hemisphere = QLatin1Char(hemisphere);
    p.datum_label = datumLabel;
    return p;
}

TEST(UtmScaleFactorsDatum, EllipsoidForDatum)
{
    const struct {
        const char* name;
        const char* label;
        const Ellipsoid& ellipsoid;
        const char* ellipsoidName;
    } rows[] = {
        {"wgs84_default", "", CoordinateSystem::wgs84Ellipsoid(), "WGS 84"},
        {"psad56", "PSAD 56", CoordinateSystem::intl1924Ellipsoid(), "International 1924"},
        {"psad56_alias_provisional", "Provisional 1956", CoordinateSystem::intl1924Ellipsoid(),
         "International 1924"},
        {"sad69", "SAD69", CoordinateSystem::grs67Ellipsoid(), "GRS 1967"},
        {"nad27", "NAD27", CoordinateSystem::clarke1866Ellipsoid(), "Clarke 1866"},
        {"posgar94", "POSGAR 94", CoordinateSystem::wgs84Ellipsoid(), "WGS 84"},
        {"sirgas_chile_2016", "SIRGAS-Chile 2016", CoordinateSystem::grs80Ellipsoid(), "GRS 1980"},
        {"any_sirgas_chile_prefix", "SIRGAS-Chile 2002", CoordinateSystem::grs80Ellipsoid(),
         "GRS 1980"},
        {"magna_sirgas_2018", "MAGNA-SIRGAS 2018", CoordinateSystem::grs80Ellipsoid(), "GRS 1980"},
        {"itrf2014", "ITRF2014", CoordinateSystem::grs80Ellipsoid(), "GRS 1980"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Ellipsoid e;
        QString name;
        QString error = QStringLiteral("previous");
        ASSERT_TRUE(UtmScaleFactorCalculator::ellipsoidForDatum(
            utmSystem(18, 'S', QString::fromUtf8(row.label)), e, name, &error));
        EXPECT_EQ(e.a, row.ellipsoid.a);
        EXPECT_EQ(e.f, row.ellipsoid.f);
        EXPECT_EQ(name, QString::fromUtf8(row.ellipsoidName));
        EXPECT_TRUE(error.isEmpty());
    }
}

TEST(UtmScaleFactorsDatum, UnknownDatumLeavesOutputsAndNamesTheLabel)
{
    Ellipsoid e{1.0, 2.0};
    QString name = QStringLiteral("sin cambio");
    QString error;
    EXPECT_FALSE(UtmScaleFactorCalculator::ellipsoidForDatum(
        utmSystem(18, 'S', QStringLiteral(" ED50 ")), e, name, &error));
    EXPECT_EQ(e.a, 1.0);
    EXPECT_EQ(e.f, 2.0);
    EXPECT_EQ(name, QStringLiteral("sin cambio"));
    EXPECT_EQ(error, QStringLiteral("No hay un elipsoide configurado para el datum ED50."));
    // Without an error text it fails quietly.
    EXPECT_FALSE(UtmScaleFactorCalculator::ellipsoidForDatum(
        utmSystem(18, 'S', QStringLiteral("ED50")), e, name, nullptr));
}

struct FactorRow {
    const char* name;
    int zone;
    char hemisphere;
    const char* datum;
    double e, n, h;
    double lat, lon, m, nRadius, r, k, elevation, combined;
};

// Reference: latitude, longitude and k from GeographicLib, e.g.
//   echo "-221000 -1335000" | TransverseMercatorProj -r -l -75 -k 0.9996 -p 12
// (with -e 6378388 1/297 for PSAD 56); M = a(1-e²)/W³, N = a/W, R = √(MN) by hand at
// that latitude; elevation factor R/(R+h), combined k·R/(R+h).
const FactorRow kFactorRows[] = {
    {"lima_18S", 18, 'S', "WGS 84", 279000.0, 8665000.0, 150.0, -12.068977438400, -77.030274726948,
     6338221.602663, 6379070.538857, 6358613.268182, 1.000204293679527, 0.999976410507252,
     1.000180699367595},
    {"west_edge_18S_at_3400m", 18, 'S', "WGS 84", 173285.408648, 8671666.816545, 3400.0,
     -12.000000000001, -78.000000000001, 6338190.344430, 6379060.052278, 6358592.362299,
     1.000920858424766, 0.999465576221036, 1.000385942517163},
    {"central_meridian_18S", 18, 'S', "WGS 84", 500000.0, 8700000.0, 0.0, -11.759863157064, -75.0,
     6338082.840784, 6379023.986458, 6358520.462303, 0.9996, 1.0, 0.9996},
    {"cusco_psad56_19S", 19, 'S', "PSAD 56", 178000.0, 8503000.0, 3399.0, -13.523482252583,
     -71.974388983272, 6339003.354229, 6379560.720309, 6359249.704529, 1.000882738583368,
     0.999465788517040, 1.000348055531320},
    {"piura_17S_lower_case_s", 17, 's', "WGS 84", 542000.0, 9425000.0, 30.0, -5.201948133445,
     -80.621008769284, 6335962.326912, 6378312.503295, 6357102.148790, 0.999621833611532,
     0.999995280890927, 0.999617116287068},
    {"bogota_18N", 18, 'N', "WGS 84", 602910.007, 520787.259, 2640.0, 4.711000002087,
     -74.072099995706, 6335868.473132, 6378281.009437, 6357039.370687, 0.999731086783087,
     0.999584884733000, 0.999316083146069},
};

TEST(UtmScaleFactorsCalculate, MatchesGeographicLib)
{
    for (const FactorRow& row : kFactorRows) {
        SCOPED_TRACE(row.name);
        const UtmGeodeticFactors f = UtmScaleFactorCalculator::calculate(
            row.e, row.n, row.h, utmSystem(row.zone, row.hemisphere, QString::fromUtf8(row.datum)));
        ASSERT_TRUE(f.valid) << f.error.toStdString();
        EXPECT_TRUE(f.error.isEmpty());
        EXPECT_EQ(f.easting, row.e);
        EXPECT_EQ(f.northing, row.n);
        EXPECT_EQ(f.height, row.h);
        EXPECT_NEAR(f.latitude, row.lat, 1e-8);
        EXPECT_NEAR(f.longitude, row.lon, 1e-8);
        EXPECT_NEAR(f.meridianRadius, row.m, 1e-3);
        EXPECT_NEAR(f.primeVerticalRadius, row.nRadius, 1e-3);
        EXPECT_NEAR(f.meanRadius, row.r, 1e-3);
        // The truncated series for k is good to about 1e-10 inside a zone.
        EXPECT_NEAR(f.pointScaleFactor, row.k, 1e-9);
        EXPECT_NEAR(f.elevationFactor, row.elevation, 1e-12);
        EXPECT_NEAR(f.combinedFactor, row.combined, 1e-9);
        EXPECT_NEAR(f.gridToGroundFactor, 1.0 / row.combined, 1e-9);
    }
}

TEST(UtmScaleFactorsCalculate, CentralMeridianAndZeroHeightAreExact)
{
    const UtmGeodeticFactors f = UtmScaleFactorCalculator::calculate(
        500000.0, 8700000.0, 0.0, utmSystem(18, 'S', QStringLiteral("WGS 84")));
    ASSERT_TRUE(f.valid);
    EXPECT_EQ(f.pointScaleFactor, 0.9996);
    EXPECT_EQ(f.elevationFactor, 1.0);
    EXPECT_EQ(f.combinedFactor, f.pointScaleFactor);
    EXPECT_EQ(f.datumId, QStringLiteral("WGS84"));
    EXPECT_EQ(f.ellipsoidName, QStringLiteral("WGS 84"));
}

TEST(UtmScaleFactorsCalculate, RefusalsInOrder)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    CoordSystemParams local = utmSystem(18, 'S', QStringLiteral("WGS 84"));
    local.coordinate_mode = QStringLiteral("local");
    CoordSystemParams custom = utmSystem(18, 'S', QStringLiteral("MAGNA-SIRGAS 2018"));
    custom.projected_system_id = QStringLiteral("CO-CTM12");

    const struct {
        const char* name;
        CoordSystemParams params;
        double e, n, h;
        const char* error;
    } rows[] = {
        {"local_system", local, 279000.0, 8665000.0, 0.0,
         "El cálculo de factores requiere un sistema UTM, no un sistema local."},
        {"custom_tm_even_with_valid_zone", custom, 279000.0, 8665000.0, 0.0,
         "El cálculo implementado corresponde a UTM clásica y no a una proyección TM "
         "personalizada."},
        {"zone_0", utmSystem(0, 'S', QStringLiteral("WGS 84")), 279000.0, 8665000.0, 0.0,
         "La zona UTM debe estar entre 1 y 60."},
        {"zone_before_hemisphere", utmSystem(61, 'X', QStringLiteral("WGS 84")), 279000.0,
         8665000.0, 0.0, "La zona UTM debe estar entre 1 y 60."},
        {"hemisphere_X", utmSystem(18, 'X', QStringLiteral("WGS 84")), 279000.0, 8665000.0, 0.0,
         "El hemisferio UTM debe ser N o S."},
        {"nan_height", utmSystem(18, 'S', QStringLiteral("WGS 84")), 279000.0, 8665000.0, nan,
         "Las coordenadas y la altura deben ser valores finitos."},
        {"unknown_datum", utmSystem(18, 'S', QStringLiteral("ED50")), 279000.0, 8665000.0, 0.0,
         "No hay un elipsoide configurado para el datum ED50."},
        {"height_minus_R", utmSystem(18, 'S', QStringLiteral("WGS 84")), 279000.0, 8665000.0,
         -6358614.0, "La altura produce un denominador R+h no positivo."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const UtmGeodeticFactors f =
            UtmScaleFactorCalculator::calculate(row.e, row.n, row.h, row.params);
        EXPECT_FALSE(f.valid);
        EXPECT_EQ(f.error, QString::fromUtf8(row.error));
        EXPECT_EQ(f.easting, row.e);
        EXPECT_EQ(f.datumId, row.params.normalizedDatumId());
        EXPECT_EQ(f.gridToGroundFactor, 1.0);
    }
}

TEST(UtmScaleFactorsCalculate, FailureAfterRadiiKeepsComputedValues)
{
    // Lima at h = -R: radii and k are kept, the factors after the failing step stay 1.
    const UtmGeodeticFactors f = UtmScaleFactorCalculator::calculate(
        279000.0, 8665000.0, -7000000.0, utmSystem(18, 'S', QStringLiteral("WGS 84")));
    EXPECT_FALSE(f.valid);
    EXPECT_NEAR(f.meanRadius, 6358613.268182, 1e-3);
    EXPECT_NEAR(f.pointScaleFactor, 1.000204293679527, 1e-9);
    EXPECT_EQ(f.elevationFactor, 1.0);
    EXPECT_EQ(f.combinedFactor, 1.0);
    EXPECT_EQ(f.ellipsoidName, QStringLiteral("WGS 84"));
}

} // namespace
} // namespace Velmo
