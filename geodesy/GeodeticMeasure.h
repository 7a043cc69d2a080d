#pragma once

#include "geodesy/CoordinateSystem.h"
#include "model/Vec3.h"
#include "model/Vertex.h"

#include <QList>

// Lengths, perimeters and areas of figures drawn in transverse Mercator grid
// coordinates (easting x, northing y, metres), measured on the ellipsoid.
//
// Grid points are taken to geographic coordinates by an exact-to-nanometres inverse
// transverse Mercator (sixth-order Krüger series); lengths are geodesic distances and
// areas geodesic polygon areas (GeographicLib's C routines). Heights are ignored.
//
// Rings are closed implicitly: the last vertex joins the first. The bulge of a vertex
// belongs to the segment that leaves it (tan of a quarter of the included angle,
// positive for a counter-clockwise arc); a segment is straight when |bulge| < 1e-10,
// its chord is shorter than 1e-10 or |sin(2·atan(bulge))| < 1e-15. Arcs are followed
// in pieces whose chords stay within 0.01 grid units of the arc.
//
// Every failure gives 0 (invalid projection, ring of fewer than 2 vertices, a point
// that cannot be converted in an area or a distance); no function keeps state, so all
// may run concurrently on any thread.
namespace Velmo::GeodeticMeasure
{

// Ellipsoid and grid of a transverse Mercator projection. Degrees and metres.
struct Projection {
    double a = 0.0;             // semi-major axis, m
    double f = 0.0;             // flattening
    double lat0 = 0.0;          // latitude of origin
    double lon0 = 0.0;          // central meridian
    double k0 = 1.0;            // scale factor on the central meridian
    double falseEasting = 0.0;  // m
    double falseNorthing = 0.0; // m

    // a finite > 0; f finite in [0, 1); k0 finite > 0; |lat0| ≤ 90; lon0 and the false
    // origin finite.
    bool isValid() const;

    friend bool operator==(const Projection&, const Projection&) = default;
};

// How a straight grid segment is measured. Arcs are followed in pieces under both.
enum class EdgeModel : int {
    GeodesicBetweenVertices = 0, // one geodesic from vertex to vertex
    ShapePreserving = 1,         // the grid line, in pieces of at most 50 grid units
};

// The projection of a UTM zone on `ellipsoid`: central meridian 6·zone − 183°, k0
// 0.9996, false easting 500000 m, false northing 10000000 m when `hemisphere` is 'S'
// or 's' (else 0). The zone is not validated.
Projection utmProjection(const Ellipsoid& ellipsoid, int zone, char hemisphere);

// Grid to latitude/longitude (degrees; the longitude is not wrapped). Writes the
// outputs and returns true on success; leaves them untouched on failure (invalid
// projection, non-finite input or result).
bool gridToGeographic(const Projection& projection, double easting, double northing, double& lat,
                      double& lon);

// Geodesic distance (m) between two grid points; 0 on failure.
double geodesicDistance(const Projection& projection, const Vec3& p0, const Vec3& p1);

// The points that follow `p0` along the segment to `p1`, ending with `p1`; every point
// has height 0. Arcs give their interior points; straight segments give interior
// points only under ShapePreserving when longer than 50 units (ceil(L/50) pieces).
// At most 200000 pieces.
QList<Vec3> densifiedSegment(const Vec3& p0, const Vec3& p1, double bulge, EdgeModel model);

// Length (m) on the ellipsoid of the segment from `p0` to `p1` with `bulge`.
double segmentLength(const Projection& projection, const Vec3& p0, const Vec3& p1, double bulge,
                     EdgeModel model);
double roundedSegmentLength(const Projection& projection, const Vec3& p0, const Vec3& p1,
                            double bulge, int decimals, EdgeModel model);

// Perimeter (m) of the ring, closing segment included; the rounded form adds the
// individually rounded segment lengths.
double ringPerimeter(const Projection& projection, const QList<Vertex>& ring, EdgeModel model);
double roundedRingPerimeter(const Projection& projection, const QList<Vertex>& ring, int decimals,
                            EdgeModel model);

// Enclosed area (m²) of the ring on the ellipsoid, never negative, whatever the ring's
// orientation.
double ringArea(const Projection& projection, const QList<Vertex>& ring, EdgeModel model);

// The rounding rule shared by every rounded measure: `value` rounded to `decimals`
// places (negative counts as 0) with ties to even (0.125 → 0.12, 0.375 → 0.38); a
// non-finite value, or a scale 10^decimals that overflows, is returned unchanged.
double roundMeasure(double value, int decimals);

} // namespace Velmo::GeodeticMeasure
