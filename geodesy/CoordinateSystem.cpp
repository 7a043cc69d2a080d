#include "geodesy/CoordinateSystem.h"

#include <cmath>

namespace Velmo
{

namespace
{

constexpr double kDegToRad = 0.017453292519943295;
constexpr double kRadToDeg = 57.29577951308232;
constexpr double kUtmK0 = 0.9996;
constexpr double kUtmFalseEasting = 500000.0;
constexpr double kUtmSouthFalseNorthing = 10000000.0;

bool ellipsoidUsable(const Ellipsoid& ellipsoid)
{
    // A NaN axis or flattening fails these comparisons and is refused as well.
    return ellipsoid.a > 0.0 && ellipsoid.f > 0.0;
}

double utmCentralMeridian(int zone)
{
    return (zone - 1) * 6.0 - 180.0 + 3.0;
}

// Eccentricities of one ellipsoid, computed once per call.
struct Shape {
    double a;
    double e2;  // first eccentricity squared
    double ep2; // second eccentricity squared
};

Shape shapeOf(const Ellipsoid& ellipsoid)
{
    const double e2 = 2.0 * ellipsoid.f - ellipsoid.f * ellipsoid.f;
    return {ellipsoid.a, e2, e2 / (1.0 - e2)};
}

// Meridian arc length from the equator to latitude `phi` (radians), series truncated
// after the e⁶ terms.
double meridianArc(const Shape& s, double phi)
{
    const double e2 = s.e2;
    const double e4 = e2 * e2;
    const double e6 = e4 * e2;
    return s.a * ((1.0 - e2 / 4.0 - 3.0 * e4 / 64.0 - 5.0 * e6 / 256.0) * phi -
                  (3.0 * e2 / 8.0 + 3.0 * e4 / 32.0 + 45.0 * e6 / 1024.0) * std::sin(2.0 * phi) +
                  (15.0 * e4 / 256.0 + 45.0 * e6 / 1024.0) * std::sin(4.0 * phi) -
                  (35.0 * e6 / 3072.0) * std::sin(6.0 * phi));
}

// Forward series without any validation.
void forwardTm(double lat, double lon, const TmParams& grid, const Shape& s, double& easting,
               double& northing)
{
    const double phi = lat * kDegToRad;
    const double phi0 = grid.lat0 * kDegToRad;
    const double sinPhi = std::sin(phi);
    const double cosPhi = std::cos(phi);
    const double tanPhi = std::tan(phi);
    const double n = s.a / std::sqrt(1.0 - s.e2 * sinPhi * sinPhi);
    const double t = tanPhi * tanPhi;
    const double c = s.ep2 * cosPhi * cosPhi;
    const double aa = (lon - grid.lon0) * kDegToRad * cosPhi;
    const double a2 = aa * aa;
    const double a3 = a2 * aa;
    const double a4 = a2 * a2;
    const double a5 = a4 * aa;
    const double a6 = a3 * a3;

    easting = grid.k0 * n *
                  (aa + (1.0 - t + c) * a3 / 6.0 +
                   (5.0 - 18.0 * t + t * t + 72.0 * c - 58.0 * s.ep2) * a5 / 120.0) +
              grid.falseEasting;
    northing =
        grid.k0 * (meridianArc(s, phi) - meridianArc(s, phi0) +
                   n * tanPhi *
                       (a2 / 2.0 + (5.0 - t + 9.0 * c + 4.0 * c * c) * a4 / 24.0 +
                        (61.0 - 58.0 * t + t * t + 600.0 * c - 330.0 * s.ep2) * a6 / 720.0)) +
        grid.falseNorthing;
}

// Inverse series through the footpoint latitude, without any validation.
void inverseTm(double easting, double northing, const TmParams& grid, const Shape& s, double& lat,
               double& lon)
{
    const double e2 = s.e2;
    const double e4 = e2 * e2;
    const double e6 = e4 * e2;
    const double m1 = 1.0 - e2 / 4.0 - 3.0 * e4 / 64.0 - 5.0 * e6 / 256.0;
    const double mu =
        (meridianArc(s, grid.lat0 * kDegToRad) + (northing - grid.falseNorthing) / grid.k0) /
        (s.a * m1);
    const double root = std::sqrt(1.0 - e2);
    const double e1 = (1.0 - root) / (1.0 + root);
    const double e1p2 = e1 * e1;
    const double e1p3 = e1p2 * e1;
    const double e1p4 = e1p2 * e1p2;
    const double phi1 = mu + (3.0 * e1 / 2.0 - 27.0 * e1p3 / 32.0) * std::sin(2.0 * mu) +
                        (21.0 * e1p2 / 16.0 - 55.0 * e1p4 / 32.0) * std::sin(4.0 * mu) +
                        (151.0 * e1p3 / 96.0) * std::sin(6.0 * mu);

    const double sin1 = std::sin(phi1);
    const double cos1 = std::cos(phi1);
    const double tan1 = std::tan(phi1);
    const double w2 = 1.0 - e2 * sin1 * sin1;
    const double c1 = s.ep2 * cos1 * cos1;
    const double t1 = tan1 * tan1;
    const double n1 = s.a / std::sqrt(w2);
    const double r1 = s.a * (1.0 - e2) / std::pow(w2, 1.5);
    const double d = (easting - grid.falseEasting) / (n1 * grid.k0);
    const double d2 = d * d;
    const double d3 = d2 * d;
    const double d4 = d2 * d2;
    const double d5 = d4 * d;
    const double d6 = d3 * d3;

    const double phi =
        phi1 -
        (n1 * tan1 / r1) *
            (d2 / 2.0 - (5.0 + 3.0 * t1 + 10.0 * c1 - 4.0 * c1 * c1 - 9.0 * s.ep2) * d4 / 24.0 +
             (61.0 + 90.0 * t1 + 298.0 * c1 + 45.0 * t1 * t1 - 252.0 * s.ep2 - 3.0 * c1 * c1) * d6 /
                 720.0);
    const double dLon =
        (d - (1.0 + 2.0 * t1 + c1) * d3 / 6.0 +
         (5.0 - 2.0 * c1 + 28.0 * t1 - 3.0 * c1 * c1 + 8.0 * s.ep2 + 24.0 * t1 * t1) * d5 / 120.0) /
        cos1;
    lat = phi * kRadToDeg;
    lon = grid.lon0 + dLon * kRadToDeg;
}

// The translation WGS 84 -> PSAD 56 in geocentric coordinates, metres.
constexpr double kWgsToPsadDx = 279.0;
constexpr double kWgsToPsadDy = -175.0;
constexpr double kWgsToPsadDz = 379.0;

// Refinements of the reverse shift against the forward one; the first estimate is
// off by a few millimetres, each iteration shrinks the gap by some three orders.
constexpr int kReverseShiftIterations = 3;

bool shiftInputUsable(double easting, double northing, int zone)
{
    return std::isfinite(easting) && std::isfinite(northing) && zone >= 1 && zone <= 60;
}

// One geocentric translation of a UTM position from ellipsoid `from` to `to`, with
// the ellipsoidal height taken as 0 and the resulting height discarded.
void shiftUtm(double easting, double northing, int zone, char hemisphere, const Ellipsoid& from,
              const Ellipsoid& to, double dx, double dy, double dz, double& outE, double& outN)
{
    double lat = 0.0;
    double lon = 0.0;
    CoordinateSystem::utmToLatLon(easting, northing, zone, hemisphere, from, lat, lon);
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    CoordinateSystem::latLonToCartesian(lat, lon, 0.0, from.a, from.f, x, y, z);
    double lat2 = 0.0;
    double lon2 = 0.0;
    double height = 0.0;
    CoordinateSystem::cartesianToLatLon(x + dx, y + dy, z + dz, to.a, to.f, lat2, lon2, height);
    CoordinateSystem::latLonToUtm(lat2, lon2, zone, to, outE, outN);

    // The output stays on the caller's grid: same zone and same hemisphere convention.
    // Near the equator the shift (some 370 m north-south) can carry a point across it;
    // re-expressing the northing in the other convention there would move it by
    // 10000 km in the caller's project and break the round trip. So a southern point
    // that lands just north of the equator keeps a northing slightly above 10000000,
    // and a northern one that lands just south of it gets a small negative northing,
    // the continuous extension of each grid.
    if (!(std::abs(lat2) <= 90.0 && std::abs(lon2) <= 180.0))
        return; // latLonToUtm refused the position and wrote zeros; keep them
    const bool landedSouth = lat2 < 0.0; // latLonToUtm's own choice
    const bool callerSouth = hemisphere == 'S';
    if (landedSouth && !callerSouth)
        outN -= kUtmSouthFalseNorthing;
    else if (!landedSouth && callerSouth)
        outN += kUtmSouthFalseNorthing;
}

} // namespace

const Ellipsoid& CoordinateSystem::wgs84Ellipsoid()
{
    static const Ellipsoid e{6378137.0, 1.0 / 298.257223563};
    return e;
}

const Ellipsoid& CoordinateSystem::grs80Ellipsoid()
{
    static const Ellipsoid e{6378137.0, 1.0 / 298.257222101};
    return e;
}

const Ellipsoid& CoordinateSystem::grs67Ellipsoid()
{
    static const Ellipsoid e{6378160.0, 1.0 / 298.247167427};
    return e;
}

const Ellipsoid& CoordinateSystem::intl1924Ellipsoid()
{
    static const Ellipsoid e{6378388.0, 1.0 / 297.0};
    return e;
}

const Ellipsoid& CoordinateSystem::clarke1866Ellipsoid()
{
    static const Ellipsoid e{6378206.4, 1.0 / 294.9786982};
    return e;
}

void CoordinateSystem::latLonToCartesian(double lat, double lon, double height, double a, double f,
                                         double& x, double& y, double& z)
{
    const double e2 = 2.0 * f - f * f;
    const double phi = lat * kDegToRad;
    const double lambda = lon * kDegToRad;
    const double s = std::sin(phi);
    const double c = std::cos(phi);
    const double n = a / std::sqrt(1.0 - e2 * s * s);
    x = (n + height) * c * std::cos(lambda);
    y = (n + height) * c * std::sin(lambda);
    z = (n * (1.0 - e2) + height) * s;
}

void CoordinateSystem::cartesianToLatLon(double x, double y, double z, double a, double f,
                                         double& lat, double& lon, double& height)
{
    const double e2 = 2.0 * f - f * f;
    lon = std::atan2(y, x) * kRadToDeg;
    const double p = std::sqrt(x * x + y * y);
    double phi = std::atan2(z, (1.0 - e2) * p);
    double n = a;
    for (int i = 0; i < 10; ++i) {
        const double s = std::sin(phi);
        n = a / std::sqrt(1.0 - e2 * s * s);
        phi = std::atan2(z + e2 * n * s, p);
    }
    const double s = std::sin(phi);
    const double c = std::cos(phi);
    n = a / std::sqrt(1.0 - e2 * s * s);
    if (std::abs(c) > 1e-10) {
        height = p / c - n;
    } else {
        // On (or within a micrometre of) the polar axis p/cos φ is 0/0; this form is
        // exact there: h = p·cos φ + Z·sin φ − a·√(1 − e²·sin²φ).
        height = p * c + z * s - a * std::sqrt(1.0 - e2 * s * s);
    }
    lat = phi * kRadToDeg;
}

TmParams CoordinateSystem::utmTmParams(int zone, char hemisphere)
{
    TmParams grid;
    grid.lat0 = 0.0;
    grid.lon0 = utmCentralMeridian(zone);
    grid.k0 = kUtmK0;
    grid.falseEasting = kUtmFalseEasting;
    grid.falseNorthing = hemisphere == 'S' ? kUtmSouthFalseNorthing : 0.0;
    return grid;
}

void CoordinateSystem::latLonToTm(double lat, double lon, const TmParams& grid,
                                  const Ellipsoid& ellipsoid, double& easting, double& northing)
{
    if (std::isnan(lat) || std::isnan(lon) || lat < -90.0 || lat > 90.0 || lon < -180.0 ||
        lon > 180.0 || !ellipsoidUsable(ellipsoid)) {
        easting = 0.0;
        northing = 0.0;
        return;
    }
    forwardTm(lat, lon, grid, shapeOf(ellipsoid), easting, northing);
}

void CoordinateSystem::tmToLatLon(double easting, double northing, const TmParams& grid,
                                  const Ellipsoid& ellipsoid, double& lat, double& lon)
{
    if (std::isnan(easting) || std::isnan(northing) || !ellipsoidUsable(ellipsoid)) {
        lat = 0.0;
        lon = 0.0;
        return;
    }
    inverseTm(easting, northing, grid, shapeOf(ellipsoid), lat, lon);
}

void CoordinateSystem::latLonToUtm(double lat, double lon, int zone, const Ellipsoid& ellipsoid,
                                   double& easting, double& northing)
{
    if (std::isnan(lat) || std::isnan(lon) || zone < 1 || zone > 60 || lat < -90.0 || lat > 90.0 ||
        lon < -180.0 || lon > 180.0 || !ellipsoidUsable(ellipsoid)) {
        easting = 0.0;
        northing = 0.0;
        return;
    }
    // Evaluated on |lat| so that both hemispheres share one series; the southern
    // northing is then reflected about the false northing.
    TmParams grid = utmTmParams(zone, 'N');
    grid.lon0 = 6.0 * zone - 183.0;
    double e = 0.0;
    double n = 0.0;
    forwardTm(std::abs(lat), lon, grid, shapeOf(ellipsoid), e, n);
    easting = e;
    northing = lat < 0.0 ? kUtmSouthFalseNorthing - n : n;
}

void CoordinateSystem::utmToLatLon(double easting, double northing, int zone, char hemisphere,
                                   const Ellipsoid& ellipsoid, double& lat, double& lon)
{
    if (std::isnan(easting) || std::isnan(northing) || zone < 1 || zone > 60 ||
        !ellipsoidUsable(ellipsoid)) {
        lat = 0.0;
        lon = 0.0;
        return;
    }
    TmParams grid = utmTmParams(zone, 'N');
    grid.lon0 = 6.0 * zone - 183.0;
    const double n = hemisphere == 'S' ? northing - kUtmSouthFalseNorthing : northing;
    inverseTm(easting, n, grid, shapeOf(ellipsoid), lat, lon);
}

void CoordinateSystem::utmToLatLonWGS84(double easting, double northing, int zone, char hemisphere,
                                        double& lat, double& lon)
{
    utmToLatLon(easting, northing, zone, hemisphere, wgs84Ellipsoid(), lat, lon);
}

void CoordinateSystem::latLonToUtmWGS84(double lat, double lon, int zone, double& easting,
                                        double& northing)
{
    latLonToUtm(lat, lon, zone, wgs84Ellipsoid(), easting, northing);
}

void CoordinateSystem::utmToLatLonPSAD56(double easting, double northing, int zone, char hemisphere,
                                         double& lat, double& lon)
{
    utmToLatLon(easting, northing, zone, hemisphere, intl1924Ellipsoid(), lat, lon);
}

void CoordinateSystem::latLonToUtmPSAD56(double lat, double lon, int zone, double& easting,
                                         double& northing)
{
    latLonToUtm(lat, lon, zone, intl1924Ellipsoid(), easting, northing);
}

void CoordinateSystem::transformWGS84toPSAD56(double easting, double northing, int zone,
                                              char hemisphere, double& psadEasting,
                                              double& psadNorthing)
{
    if (!shiftInputUsable(easting, northing, zone)) {
        psadEasting = 0.0;
        psadNorthing = 0.0;
        return;
    }
    double e = 0.0;
    double n = 0.0;
    shiftUtm(easting, northing, zone, hemisphere, wgs84Ellipsoid(), intl1924Ellipsoid(),
             kWgsToPsadDx, kWgsToPsadDy, kWgsToPsadDz, e, n);
    psadEasting = e;
    psadNorthing = n;
}

void CoordinateSystem::transformPSAD56toWGS84(double easting, double northing, int zone,
                                              char hemisphere, double& wgsEasting,
                                              double& wgsNorthing)
{
    if (!shiftInputUsable(easting, northing, zone)) {
        wgsEasting = 0.0;
        wgsNorthing = 0.0;
        return;
    }
    // The opposite translation is only a first estimate: both directions drop the
    // height the translation produces, so they are not exact inverses. Refine until
    // the forward shift (the reference) lands on the input.
    double e = 0.0;
    double n = 0.0;
    shiftUtm(easting, northing, zone, hemisphere, intl1924Ellipsoid(), wgs84Ellipsoid(),
             -kWgsToPsadDx, -kWgsToPsadDy, -kWgsToPsadDz, e, n);
    for (int i = 0; i < kReverseShiftIterations; ++i) {
        double backE = 0.0;
        double backN = 0.0;
        transformWGS84toPSAD56(e, n, zone, hemisphere, backE, backN);
        e += easting - backE;
        n += northing - backN;
    }
    wgsEasting = e;
    wgsNorthing = n;
}

} // namespace Velmo
