#include "geodesy/CoordinateSystem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace Velmo
{
namespace
{

// Our projection series and PROJ's exact transverse Mercator differ by up to about a
// millimetre in absolute coordinates, but the shift is a difference of two nearby
// projected points, so most of that cancels: the results agree to half a millimetre.
constexpr double kProjAgreementM = 5e-4;
// The two shift directions must be exact inverses of each other.
constexpr double kRoundTripM = 1e-6;

struct ShiftRow {
    const char* name;
    int zone;
    char hemisphere;     // of the input and of the output
    double wgsE, wgsN;   // input, WGS 84
    double psadE, psadN; // expected, PSAD 56, in the same hemisphere convention
};

// Expected values from PROJ 9.1.1, the same three-parameter geocentric translation at
// height 0, e.g.:
//   echo "500000 8600000" | cs2cs -f %.6f +proj=utm +zone=18 +south +datum=WGS84
//     +to +proj=utm +zone=18 +south +ellps=intl +towgs84=-279,175,-379
// (without +south on both sides for the northern rows).
const ShiftRow kShiftRows[] = {
    {"piura_zone17", 17, 'S', 540693.749919, 9425824.098638, 540942.282264, 9426198.271263},
    {"tumbes_zone17", 17, 'S', 560000.0, 9605000.0, 560248.639396, 9605375.979237},
    {"west_zone17", 17, 'S', 200000.0, 9300000.0, 200244.495973, 9300373.144746},
    {"talara_zone17", 17, 'S', 477804.330300, 9535762.628357, 478052.205533, 9536137.934469},
    {"central_meridian_zone18", 18, 'S', 500000.0, 8600000.0, 500224.113606, 8600367.374193},
    {"lima_zone18", 18, 'S', 277617.453174, 8667487.896953, 277838.421955, 8667856.488507},
    {"east_edge_zone18", 18, 'S', 826714.591352, 8671666.816545, 826943.315201, 8672035.739641},
    {"longitude_of_zone19_kept_in_zone18", 18, 'S', 878176.835165, 8449476.768224, 878407.083579,
     8449842.473146},
    {"northern_hemisphere_zone18", 18, 'N', 555629.774760, 110534.395119, 555853.912526,
     110913.370682},
    {"cusco_zone19", 19, 'S', 178770.713882, 8502083.436871, 178964.428179, 8502454.982407},
    {"puno_zone19", 19, 'S', 390573.867136, 8248474.298300, 390769.928195, 8248841.943961},
    {"south_zone19", 19, 'S', 450000.0, 8000000.0, 450196.820507, 8000363.606556},
    {"tacna_zone19", 19, 'S', 500000.0, 8065131.102050, 500197.678716, 8065495.801022},

    // Around the equator (Peru's northern border reaches 0.04° S). The shift moves
    // points some 379 m north, so a point up to that far south of the equator lands
    // north of it; its northing stays in the input's convention: above 10000000 with
    // 'S', small and positive with 'N' for a WGS point given with a negative northing.
    {"z17_south_crosses_north", 17, 'S', 560000.0, 9999900.0, 560248.415679, 10000278.866808},
    {"z17_south_on_equator", 17, 'S', 560000.0, 10000000.0, 560248.415623, 10000378.867353},
    {"z17_south_stays_south", 17, 'S', 560000.0, 9999500.0, 560248.415905, 9999878.864630},
    {"z17_north_on_equator", 17, 'N', 560000.0, 0.0, 560248.415623, 378.867353},
    {"z17_north_from_south", 17, 'N', 560000.0, -100.0, 560248.415679, 278.866808},
    {"z17_north_stays_north", 17, 'N', 560000.0, 200.0, 560248.415510, 578.868441},
    {"z18_south_crosses_north", 18, 'S', 500000.0, 9999900.0, 500224.110635, 10000278.848829},
    {"z18_south_on_equator", 18, 'S', 500000.0, 10000000.0, 500224.110635, 10000378.848983},
    {"z18_south_stays_south", 18, 'S', 500000.0, 9999500.0, 500224.110636, 9999878.848214},
    {"z18_north_on_equator", 18, 'N', 500000.0, 0.0, 500224.110635, 378.848983},
    {"z18_north_from_south", 18, 'N', 500000.0, -100.0, 500224.110635, 278.848829},
    {"z18_north_stays_north", 18, 'N', 500000.0, 200.0, 500224.110634, 578.849290},
    {"z19_south_crosses_north", 19, 'S', 440000.0, 9999900.0, 440197.791492, 10000278.864745},
    {"z19_south_on_equator", 19, 'S', 440000.0, 10000000.0, 440197.791548, 10000378.864550},
    {"z19_south_stays_south", 19, 'S', 440000.0, 9999500.0, 440197.791268, 9999878.865526},
    {"z19_north_on_equator", 19, 'N', 440000.0, 0.0, 440197.791548, 378.864550},
    {"z19_north_from_south", 19, 'N', 440000.0, -100.0, 440197.791492, 278.864745},
    {"z19_north_stays_north", 19, 'N', 440000.0, 200.0, 440197.791660, 578.864158},
};

TEST(DatumShift, WgsToPsadAgreesWithProj)
{
    for (const ShiftRow& row : kShiftRows) {
        SCOPED_TRACE(row.name);
        double e = 0.0;
        double n = 0.0;
        CoordinateSystem::transformWGS84toPSAD56(row.wgsE, row.wgsN, row.zone, row.hemisphere, e,
                                                 n);
        EXPECT_NEAR(e, row.psadE, kProjAgreementM);
        EXPECT_NEAR(n, row.psadN, kProjAgreementM);
    }
}

TEST(DatumShift, PsadToWgsInvertsTheReferenceDirection)
{
    // PROJ's forward values read backwards: the reverse shift must land on the WGS 84
    // point that PROJ started from, also when that point lies on the other side of
    // the equator.
    for (const ShiftRow& row : kShiftRows) {
        SCOPED_TRACE(row.name);
        double e = 0.0;
        double n = 0.0;
        CoordinateSystem::transformPSAD56toWGS84(row.psadE, row.psadN, row.zone, row.hemisphere, e,
                                                 n);
        EXPECT_NEAR(e, row.wgsE, kProjAgreementM);
        EXPECT_NEAR(n, row.wgsN, kProjAgreementM);
    }
}

TEST(DatumShift, RoundTripsWithinAMicrometre)
{
    for (const ShiftRow& row : kShiftRows) {
        SCOPED_TRACE(row.name);
        // PSAD -> WGS -> PSAD
        double wE = 0.0, wN = 0.0, pE = 0.0, pN = 0.0;
        CoordinateSystem::transformPSAD56toWGS84(row.psadE, row.psadN, row.zone, row.hemisphere, wE,
                                                 wN);
        CoordinateSystem::transformWGS84toPSAD56(wE, wN, row.zone, row.hemisphere, pE, pN);
        EXPECT_NEAR(pE, row.psadE, kRoundTripM);
        EXPECT_NEAR(pN, row.psadN, kRoundTripM);
        // WGS -> PSAD -> WGS
        double p2E = 0.0, p2N = 0.0, w2E = 0.0, w2N = 0.0;
        CoordinateSystem::transformWGS84toPSAD56(row.wgsE, row.wgsN, row.zone, row.hemisphere, p2E,
                                                 p2N);
        CoordinateSystem::transformPSAD56toWGS84(p2E, p2N, row.zone, row.hemisphere, w2E, w2N);
        EXPECT_NEAR(w2E, row.wgsE, kRoundTripM);
        EXPECT_NEAR(w2N, row.wgsN, kRoundTripM);
    }
}

TEST(DatumShift, BothConventionsDescribeTheSamePointAtTheEquator)
{
    // The same physical point given in either convention must shift to the same
    // physical point, the two northings 10000000 m apart, in both directions: a PSAD 56
    // point exactly on the equator lands some 367 m south of it in WGS 84, below
    // 10000000 with 'S' and negative with 'N'. Both directions and their round trips.
    struct Row {
        const char* name;
        int zone;
        double e;
        double northernN; // northern-convention northing; +10000000 for the southern one
    } rows[] = {
        {"z17_on_equator", 17, 560000.0, 0.0},   {"z18_on_equator", 18, 500224.0, 0.0},
        {"z19_on_equator", 19, 440000.0, 0.0},   {"z18_just_south", 18, 500224.0, -0.001},
        {"z18_just_north", 18, 500224.0, 0.001}, {"z17_400m_south", 17, 380000.0, -400.0},
        {"z19_400m_north", 19, 620000.0, 400.0},
    };
    using Shift = void (*)(double, double, int, char, double&, double&);
    const struct {
        const char* name;
        Shift shift;
        Shift inverse;
    } directions[] = {
        {"wgs_to_psad", &CoordinateSystem::transformWGS84toPSAD56,
         &CoordinateSystem::transformPSAD56toWGS84},
        {"psad_to_wgs", &CoordinateSystem::transformPSAD56toWGS84,
         &CoordinateSystem::transformWGS84toPSAD56},
    };
    for (const auto& direction : directions) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(direction.name) + " " + row.name);
            double northE = 0.0, northN = 0.0, southE = 0.0, southN = 0.0;
            direction.shift(row.e, row.northernN, row.zone, 'N', northE, northN);
            direction.shift(row.e, row.northernN + 10000000.0, row.zone, 'S', southE, southN);
            EXPECT_NEAR(southE, northE, kRoundTripM);
            EXPECT_NEAR(southN - 10000000.0, northN, kRoundTripM);
            // About 367..379 m north for WGS -> PSAD, as far south the other way.
            const double movedNorth = northN - row.northernN;
            EXPECT_GT(std::abs(movedNorth), 360.0);
            EXPECT_LT(std::abs(movedNorth), 385.0);
            EXPECT_EQ(movedNorth > 0.0,
                      direction.shift == &CoordinateSystem::transformWGS84toPSAD56);

            double backE = 0.0, backN = 0.0;
            direction.inverse(southE, southN, row.zone, 'S', backE, backN);
            EXPECT_NEAR(backE, row.e, kRoundTripM);
            EXPECT_NEAR(backN, row.northernN + 10000000.0, kRoundTripM);
            direction.inverse(northE, northN, row.zone, 'N', backE, backN);
            EXPECT_NEAR(backE, row.e, kRoundTripM);
            EXPECT_NEAR(backN, row.northernN, kRoundTripM);
        }
    }
}

TEST(DatumShift, ReverseIsRefinedBeyondThePlainOppositeTranslation)
{
    // PROJ's plain opposite translation (inverse of the same cs2cs pipeline, -I) of
    // the PSAD 56 point of "central_meridian_zone18" gives 500000.003313, 8600000.005707:
    // 3 mm and 6 mm off the WGS 84 point the forward shift started from. The refined
    // reverse shift must not stop there.
    double e = 0.0;
    double n = 0.0;
    CoordinateSystem::transformPSAD56toWGS84(500224.113606, 8600367.374193, 18, 'S', e, n);
    EXPECT_NEAR(e, 500000.0, kProjAgreementM);
    EXPECT_NEAR(n, 8600000.0, kProjAgreementM);
    EXPECT_GT(std::abs(n - 8600000.005707), 4e-3);
}

TEST(DatumShift, InvalidInputGivesZeros)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Row {
        const char* name;
        double e, n;
        int zone;
    } rows[] = {
        {"zone_0", 500000.0, 8600000.0, 0},
        {"zone_61", 500000.0, 8600000.0, 61},
        {"nan_easting", nan, 8600000.0, 18},
        {"infinite_northing", 500000.0, inf, 18},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        double e = -1.0, n = -1.0;
        CoordinateSystem::transformWGS84toPSAD56(row.e, row.n, row.zone, 'S', e, n);
        EXPECT_EQ(e, 0.0);
        EXPECT_EQ(n, 0.0);
        e = -1.0;
        n = -1.0;
        CoordinateSystem::transformPSAD56toWGS84(row.e, row.n, row.zone, 'S', e, n);
        EXPECT_EQ(e, 0.0);
        EXPECT_EQ(n, 0.0);
    }
}

TEST(DatumShift, UtmWrappersUseTheirEllipsoids)
{
    // Lima in WGS 84 (GeographicLib, see the projection tests) and the same geographic
    // position projected on the International 1924 ellipsoid:
    //   echo "-77.0428 -12.0464" | cs2cs -f %.6f +proj=longlat +ellps=intl
    //     +to +proj=utm +zone=18 +south +ellps=intl   -> 277608.563417 8667472.561024
    double e = 0.0, n = 0.0;
    CoordinateSystem::latLonToUtmWGS84(-12.0464, -77.0428, 18, e, n);
    EXPECT_NEAR(e, 277617.453174, 1e-3);
    EXPECT_NEAR(n, 8667487.896953, 1e-3);
    CoordinateSystem::latLonToUtmPSAD56(-12.0464, -77.0428, 18, e, n);
    EXPECT_NEAR(e, 277608.563417, 1e-3);
    EXPECT_NEAR(n, 8667472.561024, 1e-3);

    double lat = 0.0, lon = 0.0;
    CoordinateSystem::utmToLatLonPSAD56(277608.563417, 8667472.561024, 18, 'S', lat, lon);
    EXPECT_NEAR(lat, -12.0464, 1e-8);
    EXPECT_NEAR(lon, -77.0428, 1e-8);
    CoordinateSystem::utmToLatLonWGS84(277617.453174, 8667487.896953, 18, 'S', lat, lon);
    EXPECT_NEAR(lat, -12.0464, 1e-8);
    EXPECT_NEAR(lon, -77.0428, 1e-8);

    CoordinateSystem::latLonToUtmPSAD56(-12.0, -77.0, 0, e, n);
    EXPECT_EQ(e, 0.0);
    EXPECT_EQ(n, 0.0);
}

} // namespace
} // namespace Velmo
