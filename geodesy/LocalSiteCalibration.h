#pragma once

#include "model/GeodesyTypes.h"
#include "model/Vec3.h"

#include <QList>
#include <QString>

// The fit of a local site calibration (LocalSiteCalibration::solve, declared with the
// settings in model/GeodesyTypes.h and defined in this library): a four-parameter
// similarity UTM -> local by unweighted least squares, optionally with the scale
// and/or rotation fixed, plus a vertical model (offset or inclined plane).
//
// Frames: UTM easting, northing, ellipsoidal height (m) of the calibration's zone;
// local X (east), Y (north), height (m). Rotations are mathematical (counter-
// clockwise) from UTM to local, in degrees.

namespace Velmo
{

// One row of the adjustment report.
struct LocalCalibrationResidual {
    QString id;
    LocalCalibrationPointRole role = LocalCalibrationPointRole::Control;
    LocalCalibrationPointRole verticalRole = LocalCalibrationPointRole::Control; // effective
    Vec3 utm;
    Vec3 localObserved;
    Vec3 localComputed;           // toLocal(utm, hasHeight)
    bool horizontalUsed = false;  // role is not Excluded
    double dx = 0.0;              // observed − computed local X, m (0 when not used)
    double dy = 0.0;              // observed − computed local Y, m
    double horizontalError = 0.0; // √(dx² + dy²), m
    bool verticalUsed = false;    // vertical use active, heights present, model applied
    double dz = 0.0;              // observed − computed local height, m (0 when not used)
};

// The outcome of LocalSiteCalibration::solve. On failure `valid` is false, `error`
// holds a Spanish sentence and there are no warnings or residuals; the conversions of
// an invalid result return (0, 0, 0). A failure after the pairs were classified keeps
// the four control and check counts; a pair with non-finite coordinates stops the
// classification itself and leaves them at 0.
//
// The transformation, with dE = E − utmOriginE and dN = N − utmOriginN:
//   X = localOriginX + a·dE − b·dN,   Y = localOriginY + b·dE + a·dN
//   height_local = height_utm + verticalOffset + verticalSlopeE·(E − verticalOriginE)
//                  + verticalSlopeN·(N − verticalOriginN)   (when verticalApplied)
struct LocalSiteCalibrationResult {
    bool valid = false;
    QString error;
    QString warnings; // joined with '\n', in the order produced; residual alarms last

    int horizontalControlCount = 0;
    int horizontalCheckCount = 0;
    int verticalControlCount = 0;
    int verticalCheckCount = 0;

    double utmOriginE = 0.0;
    double utmOriginN = 0.0;
    double localOriginX = 0.0;
    double localOriginY = 0.0;
    double a = 1.0;                        // scale·cos(rotation)
    double b = 0.0;                        // scale·sin(rotation)
    double scale = 1.0;                    // UTM -> local
    double inverseScale = 1.0;             // local -> UTM, the empirical factor
    double rotationDegrees = 0.0;          // counter-clockwise UTM -> local
    double azimuthDifferenceDegrees = 0.0; // local minus UTM azimuth, in (−180, 180]
    bool scaleFixed = false;               // not estimated (fixed by the user or a single control)
    bool rotationFixed = false;
    bool parametersAssumed = false; // a single control forced unit scale / zero rotation

    LocalCalibrationVerticalModel requestedVerticalModel = LocalCalibrationVerticalModel::None;
    LocalCalibrationVerticalModel appliedVerticalModel = LocalCalibrationVerticalModel::None;
    bool verticalApplied = false;
    double verticalOriginE = 0.0;
    double verticalOriginN = 0.0;
    double verticalOffset = 0.0; // local minus UTM height at the vertical origin, m
    double verticalSlopeE = 0.0; // m per m of easting
    double verticalSlopeN = 0.0; // m per m of northing

    double rmsHorizontalControl = 0.0;
    double maxHorizontalControl = 0.0;
    double rmsHorizontalCheck = 0.0;
    double maxHorizontalCheck = 0.0;
    double rmsVerticalControl = 0.0;
    double maxVerticalControl = 0.0;
    double rmsVerticalCheck = 0.0;
    double maxVerticalCheck = 0.0;

    QList<LocalCalibrationResidual> residuals; // pairs used in either component, in order

    // UTM -> local; the height gets the vertical model only when `applyVertical` and
    // a model was fitted, otherwise it passes unchanged.
    Vec3 toLocal(const Vec3& utm, bool applyVertical) const;
    // The exact inverse of toLocal.
    Vec3 toUtm(const Vec3& local, bool applyVertical) const;
};

} // namespace Velmo
