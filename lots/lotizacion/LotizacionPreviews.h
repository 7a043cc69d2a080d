#pragma once

// Results of the lot engine that the user sees and edits: generated lots (and leftover
// pieces), road area polygons, and rigid blocks (a block frozen with its lots and
// turned as a whole about a pivot); and the class of a lot by its aporte link, use and
// name.
//
// Units: metres, square metres, degrees; angles counter-clockwise in the drawing plane
// (x east, y north). Points carry z unchanged.

#include "model/Vec3.h"

#include <QJsonObject>
#include <QList>
#include <QPointF>
#include <QString>

#include <limits>

namespace Velmo
{

struct LotizacionLotPreview {
    QString id;
    QString name; // lot name or number as shown
    QString block_id;
    QString block_name;
    QString uso;
    QString servicio_equipamiento;
    QList<Vec3> ring;        // outline, normalised on reading
    QList<double> bulges;    // empty (all sides straight) or one per ring point
    double area = 0.0;       // m²
    double perimeter = 0.0;  // m
    QString quality_warning; // trimmed
    int merge_group = -1;    // −1 none
    QString aporte_id;       // the aporte the lot belongs to, or empty
    double label_angle_deg = std::numeric_limits<double>::quiet_NaN(); // NaN = none
    // Working value of the engines, never written to JSON: a corner lot's area (m²)
    // measured against its block's outline before chamfers; 0 otherwise.
    double area_before_chamfer = 0.0;

    QJsonObject toJson() const;
    // Never fails. A bulge list that does not match the ring is dropped; a missing,
    // non-finite or non-positive area / perimeter is taken from the straight ring.
    static LotizacionLotPreview fromJson(const QJsonObject& object);

    // Plan centroid of `ring`.
    QPointF centroid() const;

    // Member-wise; NaN label angles compare equal to each other.
    friend bool operator==(const LotizacionLotPreview& a, const LotizacionLotPreview& b);
};

struct LotizacionRoadPreview {
    QString id; // for instance "ochavo" for a corner chamfer
    QString name;
    QList<Vec3> polygon;  // road area outline, normalised on reading
    QList<double> bulges; // empty or one per polygon point
    double width = 6.0;   // m, read within [0.1, 500]
    int owner_index = -1; // element the piece belongs to; −1 none

    QJsonObject toJson() const;
    static LotizacionRoadPreview fromJson(const QJsonObject& object);

    friend bool operator==(const LotizacionRoadPreview&, const LotizacionRoadPreview&) = default;
};

struct LotizacionRigidBlock {
    QString name;                          // name of the block it stands for
    QList<Vec3> base_ring;                 // outline when frozen, not turned
    QList<LotizacionLotPreview> base_lots; // lots when frozen, not turned
    Vec3 pivot;                            // centre of the turn (x, y; z = 0)
    double angle_deg = 0.0;                // turn, degrees counter-clockwise

    QJsonObject toJson() const;
    static LotizacionRigidBlock fromJson(const QJsonObject& object);

    // `base_ring` turned by angle_deg about the pivot (z kept, not normalised again).
    QList<Vec3> rotatedRing() const;
    // `base_lots` with their rings turned and finite label angles turned and folded
    // into (−90, 90]; everything else (bulges, area, perimeter) unchanged.
    QList<LotizacionLotPreview> rotatedLots() const;

    friend bool operator==(const LotizacionRigidBlock&, const LotizacionRigidBlock&) = default;
};

enum class LotizacionClaseDeLote : int {
    Vivienda = 0,  // housing lots (no use, or "residencial…")
    UsoLote = 1,   // lots with a use of their own ("vivienda…", "comerci…", "industri…")
    Aporte = 2,    // linked to an aporte or with an aporte use
    AreaVerde = 3, // green areas
    Remanente = 4, // remnants
    OtroUso = 5,   // any other use
};

LotizacionClaseDeLote lotizacionClaseDeLote(const LotizacionLotPreview& lot);

} // namespace Velmo
