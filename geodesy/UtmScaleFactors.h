#pragma once

#include "geodesy/CoordinateSystem.h"
#include "model/CoordSystemParams.h"

#include <QString>

namespace Velmo
{

// The factors that relate ground, ellipsoid and UTM grid distances at one point.
// Lengths in metres, angles in degrees. Values not (yet) computed keep the defaults
// below; `datumId`, `easting`, `northing` and `height` are always filled.
struct UtmGeodeticFactors {
    bool valid = false;
    QString error;         // Spanish sentence, empty when valid
    QString datumId;       // the system's normalised datum id
    QString ellipsoidName; // "WGS 84", "GRS 1980", "International 1924", ...
    Ellipsoid ellipsoid;   // zeros until resolved
    double easting = 0.0;
    double northing = 0.0;
    double latitude = 0.0;
    double longitude = 0.0;
    double height = 0.0;              // ellipsoidal height
    double meridianRadius = 0.0;      // M
    double primeVerticalRadius = 0.0; // N
    double meanRadius = 0.0;          // R = √(M·N)
    double pointScaleFactor = 1.0;    // k of the UTM projection
    double elevationFactor = 1.0;     // R/(R + h)
    double combinedFactor = 1.0;      // k·R/(R + h): ground to grid
    double gridToGroundFactor = 1.0;  // 1/combinedFactor
};

class UtmScaleFactorCalculator
{
public:
    // The ellipsoid on which the system's datum (`normalizedDatumId`) is defined, and its
    // display name. On success writes both and clears a non-empty `error`; without a
    // mapping leaves them untouched, sets `error` (when given) to "No hay un elipsoide
    // configurado para el datum <datum label>." and returns false.
    static bool ellipsoidForDatum(const CoordSystemParams& params, Ellipsoid& ellipsoid,
                                  QString& name, QString* error = nullptr);

    // Factors at the UTM point (easting, northing in the system's zone and hemisphere)
    // with ellipsoidal height `height`. The point scale factor uses the UTM scale 0.9996
    // and the USGS series (about 1e-9 within a zone). Local systems, custom transverse
    // Mercator systems, zones outside 1..60, hemispheres other than N/S (either case),
    // non-finite input and R + h ≤ 0 are refused with a Spanish sentence in `error`.
    static UtmGeodeticFactors calculate(double easting, double northing, double height,
                                        const CoordSystemParams& params);
};

} // namespace Velmo
