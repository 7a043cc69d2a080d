#pragma once

#include "geodesy/GeodeticMeasure.h"
#include "model/CoordSystemParams.h"

#include <QJsonObject>
#include <QString>

namespace Velmo
{

// How the project measures lengths and areas: planar (on the grid as drawn) or
// geodesic (on the ellipsoid of the grid's projection). A value type, copied freely.
//
// `usable` tells whether geodesic measuring is possible with `projection`; when it is
// not, `unusableReason` says why in a Spanish sentence and every measure made with the
// context is planar. A planar context carries the same verdict, so that the user can
// be told before switching modes. Invariant: usable implies projection.isValid().
//
// A default context is planar, not usable, with the default projection (all zero but
// k0 = 1) and the ShapePreserving edge model.
struct MeasureContext {
    MeasureMode mode = MeasureMode::Planar;
    GeodeticMeasure::Projection projection;
    QString ellipsoidName; // "WGS 84", "International 1924", ...
    bool usable = false;
    QString unusableReason;
    GeodeticMeasure::EdgeModel edgeModel = GeodeticMeasure::EdgeModel::ShapePreserving;

    // True when measures made with this context go to the ellipsoid.
    bool isGeodesic() const { return mode == MeasureMode::Geodesic && usable; }

    // The context of a project's coordinate system: a local system has no projection;
    // a projected-system id must be in the catalogue of national systems; a UTM system
    // needs a zone in 1..60 and a datum with a known ellipsoid (hemisphere N when the
    // letter, upper-cased, is N; south otherwise). The edge model stays ShapePreserving.
    static MeasureContext forCoordSystem(const CoordSystemParams& params, MeasureMode mode);

    // {"mode", "usable", "ellipsoid_name", "edge_model"} always; "ellipsoid" {a, f} and
    // "tm" {lat0, lon0, k0, false_e, false_n} only when usable; "unusable_reason" only
    // when not usable and not empty. Two contexts are the same when these are equal.
    QJsonObject toJson() const;
    // Never fails; a usable context needs "usable": true, non-empty "ellipsoid" and "tm"
    // objects and a valid projection in them.
    static MeasureContext fromJson(const QJsonObject& json);
};

} // namespace Velmo
