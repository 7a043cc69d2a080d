#include "geodesy/CoordinateSystem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace Velmo
{
namespace
{

// The truncated USGS series stays within a millimetre of the exact projection inside a
// UTM zone; these tolerances say so, in metres and in degrees (1e-8° ≈ 1.1 mm).
constexpr double kGridTolM = 1e-3;
constexpr double kAngleTolDeg = 1e-8;

struct UtmRow {
    const char* name;
    double lat;
    double lon;
    int zone;
    double easting;  // expected, m
    double northing; // expected, m (southern values carry 10 000 000)
};

// Expected grid values from GeographicLib (exact Krüger TM), e.g. for Lima:
//   echo "-12.0464 -77.0428" | TransverseMercatorProj -l -75 -k 0.9996 -p 6
//   -> -222382.546826 -1332512.103047; easting = x + 500000, northing = y + 10000000.
const UtmRow kWgs84UtmRows[] = {
    {"lima_zone18S", -12.0464, -77.0428, 18, 277617.453174, 8667487.896953},
    {"piura_zone17S", -5.1945, -80.6328, 17, 540693.749919, 9425824.098638},
    {"cusco_zone19S", -13.5320, -71.9675, 19, 178770.713882, 8502083.436871},
    {"puno_zone19S", -15.8402, -70.0219, 19, 390573.867136, 8248474.298300},
    {"iquitos_zone18S", -3.7437, -73.2516, 18, 694170.842003, 9586009.274645},
    {"west_edge_of_zone18", -12.0, -78.0, 18, 173285.408648, 8671666.816545},
    {"east_edge_of_zone18", -12.0, -72.0, 18, 826714.591352, 8671666.816545},
    {"east_edge_of_zone17", -12.0, -78.0, 17, 826714.591352, 8671666.816545},
    {"bogota_zone18N", 4.7110, -74.0721, 18, 602910.006524, 520787.258769},
    {"madrid_zone30N", 40.4168, -3.7038, 30, 440290.458054, 4474257.382006},
    {"equator_is_northern", 0.0, -75.5, 18, 444361.807556, 0.0},
};

TEST(CoordinateSystemUtm, ForwardMatchesExactTransverseMercator)
{
    for (const UtmRow& row : kWgs84UtmRows) {
        SCOPED_TRACE(row.name);
        double e = -1.0;
        double n = -1.0;
        CoordinateSystem::latLonToUtm(row.lat, row.lon, row.zone,
                                      CoordinateSystem::wgs84Ellipsoid(), e, n);
        EXPECT_NEAR(e, row.easting, kGridTolM);
        EXPECT_NEAR(n, row.northing, kGridTolM);
    }
}

TEST(CoordinateSystemUtm, InverseMatchesExactTransverseMercator)
{
    for (const UtmRow& row : kWgs84UtmRows) {
        SCOPED_TRACE(row.name);
        double lat = 0.0;
        double lon = 0.0;
        CoordinateSystem::utmToLatLon(row.easting, row.northing, row.zone,
                                      row.lat < 0.0 ? 'S' : 'N', CoordinateSystem::wgs84Ellipsoid(),
                                      lat, lon);
        EXPECT_NEAR(lat, row.lat, kAngleTolDeg);
        EXPECT_NEAR(lon, row.lon, kAngleTolDeg);
    }
}

TEST(CoordinateSystemUtm, GeneralFormWithUtmParametersEqualsUtmForm)
{
    for (const UtmRow& row : kWgs84UtmRows) {
        SCOPED_TRACE(row.name);
        const TmParams grid = CoordinateSystem::utmTmParams(row.zone, row.lat < 0.0 ? 'S' : 'N');
        double e = 0.0;
        double n = 0.0;
        CoordinateSystem::latLonToTm(row.lat, row.lon, grid, CoordinateSystem::wgs84Ellipsoid(), e,
                                     n);
        EXPECT_NEAR(e, row.easting, kGridTolM);
        EXPECT_NEAR(n, row.northing, kGridTolM);
        double lat = 0.0;
        double lon = 0.0;
        CoordinateSystem::tmToLatLon(row.easting, row.northing, grid,
                                     CoordinateSystem::wgs84Ellipsoid(), lat, lon);
        EXPECT_NEAR(lat, row.lat, kAngleTolDeg);
        EXPECT_NEAR(lon, row.lon, kAngleTolDeg);
    }
}

TEST(CoordinateSystemUtm, SouthernNorthingMirrorsNorthernOne)
{
    // Lima's latitude mirrored: the series must be symmetric about the equator.
    double eS = 0.0, nS = 0.0, eN = 0.0, nN = 0.0;
    const Ellipsoid& wgs = CoordinateSystem::wgs84Ellipsoid();
    CoordinateSystem::latLonToUtm(-12.0, -77.0, 18, wgs, eS, nS);
    CoordinateSystem::latLonToUtm(12.0, -77.0, 18, wgs, eN, nN);
    EXPECT_LT(eS, 500000.0);
    EXPECT_DOUBLE_EQ(eS, eN);
    EXPECT_NEAR(nS, 10000000.0 - nN, 1e-6);
    double lat = 0.0, lon = 0.0;
    CoordinateSystem::utmToLatLon(eS, nS, 18, 'S', wgs, lat, lon);
    EXPECT_NEAR(lat, -12.0, kAngleTolDeg);
    EXPECT_NEAR(lon, -77.0, kAngleTolDeg);
}

TEST(CoordinateSystemUtm, Psad56OnInternational1924)
{
    // echo "-12.0464 -77.0428" | TransverseMercatorProj -l -75 -k 0.9996 -e 6378388 1/297
    //   -> -222391.436583 -1332527.438976
    // cs2cs +proj=longlat +ellps=intl +to +proj=utm +zone=18 +south +ellps=intl agrees:
    //   277608.563417 8667472.561024
    const struct {
        const char* name;
        double lat, lon;
        int zone;
        double easting, northing;
    } rows[] = {
        {"lima_zone18S", -12.0464, -77.0428, 18, 277608.563417, 8667472.561024},
        {"huaraz_zone18S", -9.5300, -77.5280, 18, 222456.959060, 8945525.562105},
        {"arequipa_zone19S", -16.3989, -71.5350, 19, 229235.286543, 8185226.054186},
    };
    const Ellipsoid& intl = CoordinateSystem::intl1924Ellipsoid();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        double e = 0.0, n = 0.0;
        CoordinateSystem::latLonToUtm(row.lat, row.lon, row.zone, intl, e, n);
        EXPECT_NEAR(e, row.easting, kGridTolM);
        EXPECT_NEAR(n, row.northing, kGridTolM);
        double lat = 0.0, lon = 0.0;
        CoordinateSystem::utmToLatLon(row.easting, row.northing, row.zone, 'S', intl, lat, lon);
        EXPECT_NEAR(lat, row.lat, kAngleTolDeg);
        EXPECT_NEAR(lon, row.lon, kAngleTolDeg);
    }
}

TEST(CoordinateSystemTm, OriginLatitudeOtherThanZero)
{
    // Colombia's CTM12 grid on GRS 80 (lat0 4, lon0 -73, k0 0.9992, FE 5e6, FN 2e6):
    //   echo "-75.5812 6.2442" | cs2cs +proj=longlat +ellps=GRS80 +to +proj=tmerc +lat_0=4
    //     +lon_0=-73 +k=0.9992 +x_0=5000000 +y_0=2000000 +ellps=GRS80 -> 4714489.067170
    //     2248672.284321 (TransverseMercatorProj gives the same from y(6.2442) - y(4)).
    const TmParams ctm12{4.0, -73.0, 0.9992, 5000000.0, 2000000.0};
    const Ellipsoid& grs80 = CoordinateSystem::grs80Ellipsoid();
    const struct {
        const char* name;
        double lat, lon, easting, northing;
    } rows[] = {
        {"medellin", 6.2442, -75.5812, 4714489.067170, 2248672.284321},
        {"cali", 3.4516, -76.5225, 4608650.313805, 1940131.965458},
        {"grid_origin", 4.0, -73.0, 5000000.0, 2000000.0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        double e = 0.0, n = 0.0;
        CoordinateSystem::latLonToTm(row.lat, row.lon, ctm12, grs80, e, n);
        EXPECT_NEAR(e, row.easting, kGridTolM);
        EXPECT_NEAR(n, row.northing, kGridTolM);
        double lat = 0.0, lon = 0.0;
        CoordinateSystem::tmToLatLon(row.easting, row.northing, ctm12, grs80, lat, lon);
        EXPECT_NEAR(lat, row.lat, kAngleTolDeg);
        EXPECT_NEAR(lon, row.lon, kAngleTolDeg);
    }
}

TEST(CoordinateSystemTm, CentralMeridianGivesFalseEastingExactly)
{
    double e = 0.0, n = 0.0;
    CoordinateSystem::latLonToUtm(-10.0, -75.0, 18, CoordinateSystem::wgs84Ellipsoid(), e, n);
    EXPECT_EQ(e, 500000.0);
    const TmParams grid{4.0, -73.0, 0.9992, 5000000.0, 2000000.0};
    CoordinateSystem::latLonToTm(7.0, -73.0, grid, CoordinateSystem::grs80Ellipsoid(), e, n);
    EXPECT_EQ(e, 5000000.0);
}

TEST(CoordinateSystemUtm, HemisphereLetterAndZoneParameters)
{
    const struct {
        const char* name;
        int zone;
        char hemisphere;
        double lon0, falseNorthing;
    } rows[] = {
        {"zone17_south", 17, 'S', -81.0, 10000000.0},
        {"zone18_south", 18, 'S', -75.0, 10000000.0},
        {"zone19_north", 19, 'N', -69.0, 0.0},
        {"lower_case_s_is_north", 18, 's', -75.0, 0.0},
        {"other_letter_is_north", 18, 'X', -75.0, 0.0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const TmParams p = CoordinateSystem::utmTmParams(row.zone, row.hemisphere);
        EXPECT_EQ(p.lat0, 0.0);
        EXPECT_EQ(p.lon0, row.lon0);
        EXPECT_EQ(p.k0, 0.9996);
        EXPECT_EQ(p.falseEasting, 500000.0);
        EXPECT_EQ(p.falseNorthing, row.falseNorthing);
    }

    // Lower-case 's' in the inverse: no 10 000 000 is subtracted, so a Lima northing
    // lands some 78° north instead of at -12°.
    double lat = 0.0, lon = 0.0;
    CoordinateSystem::utmToLatLon(277617.453174, 8667487.896953, 18, 's',
                                  CoordinateSystem::wgs84Ellipsoid(), lat, lon);
    EXPECT_GT(lat, 70.0);
}

TEST(CoordinateSystemUtm, FarOutsideZoneLongitudeIsNotWrapped)
{
    // Zone 1 (central meridian -177), easting 100 000, northing 0:
    //   echo "-400000 0" | TransverseMercatorProj -r -l -177 -k 0.9996
    //   -> 0 179.407672797433 (wrapped); unwrapped -180.592327202567.
    double lat = 1.0, lon = 0.0;
    CoordinateSystem::utmToLatLon(100000.0, 0.0, 1, 'N', CoordinateSystem::wgs84Ellipsoid(), lat,
                                  lon);
    EXPECT_NEAR(lat, 0.0, 1e-12);
    // 400 km from the central meridian the series is good to a few centimetres.
    EXPECT_NEAR(lon, -180.592327202567, 1e-6);
}

TEST(CoordinateSystemTm, InvalidInputGivesZeros)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Ellipsoid& wgs = CoordinateSystem::wgs84Ellipsoid();
    const Ellipsoid sphere{6371000.0, 0.0};
    const Ellipsoid noAxis{0.0, 1.0 / 298.0};
    const TmParams utm18 = CoordinateSystem::utmTmParams(18, 'S');

    struct Row {
        const char* name;
        double lat, lon;
        int zone;
        const Ellipsoid* ellipsoid;
    };
    const Row forwardRows[] = {
        {"zone_0", -12.0, -77.0, 0, &wgs},        {"zone_61", -12.0, -77.0, 61, &wgs},
        {"latitude_90_5", 90.5, -77.0, 18, &wgs}, {"longitude_180_5", -12.0, 180.5, 18, &wgs},
        {"latitude_nan", nan, -77.0, 18, &wgs},   {"sphere", -12.0, -77.0, 18, &sphere},
        {"zero_axis", -12.0, -77.0, 18, &noAxis},
    };
    for (const Row& row : forwardRows) {
        SCOPED_TRACE(row.name);
        double e = 1.0, n = 1.0;
        CoordinateSystem::latLonToUtm(row.lat, row.lon, row.zone, *row.ellipsoid, e, n);
        EXPECT_EQ(e, 0.0);
        EXPECT_EQ(n, 0.0);
        if (row.zone >= 1 && row.zone <= 60) {
            e = 1.0;
            n = 1.0;
            CoordinateSystem::latLonToTm(row.lat, row.lon, utm18, *row.ellipsoid, e, n);
            EXPECT_EQ(e, 0.0);
            EXPECT_EQ(n, 0.0);
        }
    }

    const Row inverseRows[] = {
        {"zone_0", 277617.0, 8667487.0, 0, &wgs},
        {"zone_61", 277617.0, 8667487.0, 61, &wgs},
        {"easting_nan", nan, 8667487.0, 18, &wgs},
        {"sphere", 277617.0, 8667487.0, 18, &sphere},
    };
    for (const Row& row : inverseRows) {
        SCOPED_TRACE(row.name);
        double lat = 1.0, lon = 1.0;
        // Here lat/lon of the row hold easting/northing.
        CoordinateSystem::utmToLatLon(row.lat, row.lon, row.zone, 'S', *row.ellipsoid, lat, lon);
        EXPECT_EQ(lat, 0.0);
        EXPECT_EQ(lon, 0.0);
        if (row.zone >= 1 && row.zone <= 60) {
            lat = 1.0;
            lon = 1.0;
            CoordinateSystem::tmToLatLon(row.lat, row.lon, utm18, *row.ellipsoid, lat, lon);
            EXPECT_EQ(lat, 0.0);
            EXPECT_EQ(lon, 0.0);
        }
    }
}

TEST(CoordinateSystemEllipsoids, DefiningConstants)
{
    const struct {
        const char* name;
        const Ellipsoid& ellipsoid;
        double a, inverseF;
    } rows[] = {
        {"wgs84", CoordinateSystem::wgs84Ellipsoid(), 6378137.0, 298.257223563},
        {"grs80", CoordinateSystem::grs80Ellipsoid(), 6378137.0, 298.257222101},
        {"grs67", CoordinateSystem::grs67Ellipsoid(), 6378160.0, 298.247167427},
        {"international_1924", CoordinateSystem::intl1924Ellipsoid(), 6378388.0, 297.0},
        {"clarke_1866", CoordinateSystem::clarke1866Ellipsoid(), 6378206.4, 294.9786982},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.ellipsoid.a, row.a);
        EXPECT_EQ(row.ellipsoid.f, 1.0 / row.inverseF);
    }
}

TEST(CoordinateSystemGeocentric, MatchesCartConvert)
{
    // echo "-12.0464 -77.0428 154.0" | CartConvert -p 6   (and -e 6378388 1/297;
    // cs2cs +proj=longlat +ellps=intl +to +proj=geocent +ellps=intl agrees)
    const struct {
        const char* name;
        double lat, lon, h;
        const Ellipsoid& ellipsoid;
        double x, y, z;
    } rows[] = {
        {"lima_wgs84", -12.0464, -77.0428, 154.0, CoordinateSystem::wgs84Ellipsoid(),
         1398870.673388, -6079891.732336, -1322454.955898},
        {"madrid_wgs84", 40.4168, -3.7038, 667.0, CoordinateSystem::wgs84Ellipsoid(),
         4853180.057032, -314164.298557, 4113762.729820},
        {"lima_international_1924", -12.0464, -77.0428, 154.0,
         CoordinateSystem::intl1924Ellipsoid(), 1398926.584209, -6080134.736744, -1322470.147462},
        {"north_pole", 90.0, 0.0, 1000.0, CoordinateSystem::wgs84Ellipsoid(), 0.0, 0.0,
         6357752.314245},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        double x = 0.0, y = 0.0, z = 0.0;
        CoordinateSystem::latLonToCartesian(row.lat, row.lon, row.h, row.ellipsoid.a,
                                            row.ellipsoid.f, x, y, z);
        EXPECT_NEAR(x, row.x, 1e-5);
        EXPECT_NEAR(y, row.y, 1e-5);
        EXPECT_NEAR(z, row.z, 1e-5);
        double lat = 0.0, lon = 0.0, h = 0.0;
        CoordinateSystem::cartesianToLatLon(row.x, row.y, row.z, row.ellipsoid.a, row.ellipsoid.f,
                                            lat, lon, h);
        EXPECT_NEAR(lat, row.lat, 1e-10);
        if (std::abs(row.lat) < 90.0) {
            EXPECT_NEAR(lon, row.lon, 1e-10);
        }
        EXPECT_NEAR(h, row.h, 1e-5);
    }
}

TEST(CoordinateSystemGeocentric, RoundTripOnAllEllipsoidsToMicrometres)
{
    const Ellipsoid* ellipsoids[] = {
        &CoordinateSystem::wgs84Ellipsoid(), &CoordinateSystem::grs80Ellipsoid(),
        &CoordinateSystem::grs67Ellipsoid(), &CoordinateSystem::intl1924Ellipsoid(),
        &CoordinateSystem::clarke1866Ellipsoid()};
    const double lats[] = {-89.9, -45.0, -12.5, 0.0, 33.3, 89.9};
    const double heights[] = {0.0, 3500.0, 100000.0};
    for (const Ellipsoid* ell : ellipsoids) {
        for (const double lat : lats) {
            for (const double h : heights) {
                SCOPED_TRACE(testing::Message() << "a=" << ell->a << " lat=" << lat << " h=" << h);
                double x = 0.0, y = 0.0, z = 0.0;
                CoordinateSystem::latLonToCartesian(lat, -71.25, h, ell->a, ell->f, x, y, z);
                double lat2 = 0.0, lon2 = 0.0, h2 = 0.0;
                CoordinateSystem::cartesianToLatLon(x, y, z, ell->a, ell->f, lat2, lon2, h2);
                // 1e-11° is about a micrometre on the ground.
                EXPECT_NEAR(lat2, lat, 1e-11);
                EXPECT_NEAR(lon2, -71.25, 1e-11);
                EXPECT_NEAR(h2, h, 1e-6);
            }
        }
    }
}

} // namespace
} // namespace Velmo
