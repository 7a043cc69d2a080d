#pragma once

namespace Velmo
{

// A reference ellipsoid: semi-major axis `a` in metres and the flattening `f` itself
// (not its inverse). Derived quantities: e² = 2f − f², e′² = e²/(1 − e²).
struct Ellipsoid {
    double a = 0.0; // m
    double f = 0.0; // flattening, 0 = sphere
};

// One transverse Mercator grid. Angles in degrees, lengths in metres.
struct TmParams {
    double lat0 = 0.0;          // latitude of origin
    double lon0 = 0.0;          // longitude of the central meridian
    double k0 = 1.0;            // scale factor on the central meridian
    double falseEasting = 0.0;  // m
    double falseNorthing = 0.0; // m
};

// The basic coordinate conversions: geodetic <-> geocentric and the transverse
// Mercator projection (general grid or UTM zone) on five fixed ellipsoids.
//
// Interfaces take and return degrees and metres; outputs are written through the
// reference arguments. The projection uses the USGS power series in the longitude
// difference (meridian arc truncated after the e⁶ terms): within a UTM zone it agrees
// with the exact projection to about a millimetre, and it degrades quickly beyond
// some 5° from the central meridian. Longitudes are never wrapped into ±180°.
//
// No function reports an error. The four projection functions write 0, 0 when their
// input is invalid (a coordinate not a number, latitude outside −90..90 or longitude
// outside −180..180 for the forward directions, zone outside 1..60 for UTM, `a` or `f`
// not positive: a sphere is refused), so callers that must tell a true (0, 0) from a
// failure validate first. The geocentric functions check nothing.
//
// All functions are pure and reentrant.
class CoordinateSystem
{
public:
    static const Ellipsoid& wgs84Ellipsoid();      // a 6378137.0, 1/f 298.257223563
    static const Ellipsoid& grs80Ellipsoid();      // a 6378137.0, 1/f 298.257222101
    static const Ellipsoid& grs67Ellipsoid();      // a 6378160.0, 1/f 298.247167427
    static const Ellipsoid& intl1924Ellipsoid();   // a 6378388.0, 1/f 297.0 (Hayford)
    static const Ellipsoid& clarke1866Ellipsoid(); // a 6378206.4, 1/f 294.9786982

    // Geodetic (degrees, ellipsoidal height in m) to geocentric X, Y, Z (m).
    static void latLonToCartesian(double lat, double lon, double height, double a, double f,
                                  double& x, double& y, double& z);
    // Geocentric to geodetic by a fixed ten-step iteration (micrometre-exact for heights
    // up to 100 km). Points on the polar axis get latitude ±90 and height |Z| − b.
    static void cartesianToLatLon(double x, double y, double z, double a, double f, double& lat,
                                  double& lon, double& height);

    // The grid of a UTM zone: central meridian 6·zone − 183°, k0 0.9996, false easting
    // 500000 m, false northing 10000000 m only when `hemisphere` is exactly 'S'
    // ('s', 'N' and anything else mean north). The zone is not validated.
    static TmParams utmTmParams(int zone, char hemisphere);

    static void latLonToTm(double lat, double lon, const TmParams& grid, const Ellipsoid& ellipsoid,
                           double& easting, double& northing);
    // The grid parameters are not validated.
    static void tmToLatLon(double easting, double northing, const TmParams& grid,
                           const Ellipsoid& ellipsoid, double& lat, double& lon);

    // UTM forward in the caller's zone; the sign of the latitude picks the hemisphere
    // (a latitude of exactly 0 is northern; southern northings carry 10000000 m).
    static void latLonToUtm(double lat, double lon, int zone, const Ellipsoid& ellipsoid,
                            double& easting, double& northing);
    // UTM inverse; only the upper-case letter 'S' means south.
    static void utmToLatLon(double easting, double northing, int zone, char hemisphere,
                            const Ellipsoid& ellipsoid, double& lat, double& lon);

    // ---- WGS 84 and PSAD 56 (Provisional South American Datum 1956)
    //
    // The UTM wrappers behave exactly as utmToLatLon / latLonToUtm on the WGS 84 or
    // the International 1924 ellipsoid (PSAD 56), zero outputs on invalid input included.
    static void utmToLatLonWGS84(double easting, double northing, int zone, char hemisphere,
                                 double& lat, double& lon);
    static void latLonToUtmWGS84(double lat, double lon, int zone, double& easting,
                                 double& northing);
    static void utmToLatLonPSAD56(double easting, double northing, int zone, char hemisphere,
                                  double& lat, double& lon);
    static void latLonToUtmPSAD56(double lat, double lon, int zone, double& easting,
                                  double& northing);

    // Datum shift of UTM coordinates by the three-parameter geocentric translation
    // WGS 84 -> PSAD 56 of (+279, −175, +379) m, applied at ellipsoidal height 0 (the
    // height is neither taken nor returned). Input and output are in the caller's
    // zone, whatever the longitude of the point, and in the same hemisphere
    // convention: `hemisphere` ('S' = south, anything else north) qualifies both the
    // input and the output northing. A point the shift carries across the equator is
    // therefore not re-expressed in the other convention: with 'S' it may come out
    // slightly above 10000000 m, with any other letter slightly below 0. Projects and
    // files keep one hemisphere for all their points, so this keeps every shifted point
    // on the caller's grid and makes the round trip exact on both sides of the equator.
    //
    // transformPSAD56toWGS84 is refined until transformWGS84toPSAD56 maps its result
    // back onto its input (to well below a micrometre), so the two are exact inverses.
    // In Peru's zones 17 to 19 PSAD 56 coordinates lie about 196..251 m east and
    // 364..369 m north of their WGS 84 values.
    //
    // A zone outside 1..60 or a non-finite coordinate writes 0, 0.
    static void transformWGS84toPSAD56(double easting, double northing, int zone, char hemisphere,
                                       double& psadEasting, double& psadNorthing);
    static void transformPSAD56toWGS84(double easting, double northing, int zone, char hemisphere,
                                       double& wgsEasting, double& wgsNorthing);
};

} // namespace Velmo
