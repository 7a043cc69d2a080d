#pragma once

#include "model/CoordSystemParams.h"
#include "model/GeodesyTypes.h"
#include "model/Vec3.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace Velmo
{

// The project's single shift to the alternative datum: alternative easting =
// easting + deltaE, alternative northing = northing + deltaN (metres, UTM grid of the
// project's zone), the same for every point of the project.
//
// Invariant of every resolved or read delta: `available` only together with a source
// other than None, finite shifts, a non-empty `fromDatum` and `toDatum` equal to its
// alternative token ("WGS84" <-> "PSAD56").
struct DatumDelta {
    enum class Source : int {
        None = 0,    // "none": no shift
        Stored = 1,  // "stored": inverse of a conversion already applied to the project
        Manual = 2,  // "manual": from the datum pivot
        Helmert = 3, // "helmert": 3-parameter translation at the vertex centroid
    };

    bool available = false;       // "available"
    QString reason;               // "reason": why no shift, or a note on the choice (Spanish)
    double deltaE = 0.0;          // "delta_e", m
    double deltaN = 0.0;          // "delta_n", m
    QString fromDatum;            // "from_datum": the project's datum token
    QString toDatum;              // "to_datum": the alternative token
    QString fromLabel;            // "from_label": display label of fromDatum
    QString toLabel;              // "to_label": display label of toDatum
    Source source = Source::None; // "source"
    double pivotE = 0.0;          // "pivot_e": where the shift was evaluated (pivot or centroid)
    double pivotN = 0.0;          // "pivot_n"
    QString pivotLot;             // "pivot_lot": the pivot lot's display name (Manual)
    QString pivotVertex;          // "pivot_vertex": the pivot vertex id (Manual)

    // "none", "stored", "manual" or "helmert".
    QString sourceId() const;
    // A Spanish sentence for footnotes and dialogs: the source, or the reason (or
    // "Sin datum alterno") when no shift is available.
    QString sourceDescription() const;

    // The record carried as "datum_alt" in export and report payloads; "reason",
    // "pivot_lot" and "pivot_vertex" only when non-empty.
    QJsonObject toJson() const;
    // Never fails; a record claiming availability without finite numeric shifts,
    // consistent tokens and a source comes back unavailable with a reason.
    static DatumDelta fromJson(const QJsonObject& object);

    friend bool operator==(const DatumDelta&, const DatumDelta&) = default;
};

// The shift WGS 84 <-> PSAD 56 at one UTM point (easting, northing in metres) of a
// convertible system (CoordSystemParams::canConvertDatum), by the three-parameter
// geocentric translation, towards the alternative datum of the system's datum.
// Writes ΔE, ΔN and returns true when both are finite; false (and, for a null
// pointer, nothing written) when an out-pointer is null, the system is not
// convertible or the point is not finite.
bool helmertDeltaAtPoint(const CoordSystemParams& system, double easting, double northing,
                         double* deltaE, double* deltaN);

// The shift that applies to a project, in this order of preference: the exact
// inverse of a conversion already applied (a stored shift of more than 1e-9 m), the
// manual pivot when it applies to the system, else the translation evaluated at the
// centroid of `vertices` (x easting, y northing; (500000, 8500000) without vertices).
// Local, custom projected and non-convertible systems give an unavailable delta with
// a Spanish reason. Never fails.
DatumDelta resolveDatumDelta(const CoordSystemParams& system, const QList<Vec3>& vertices,
                             const std::optional<DatumPivot>& pivot, double storedDeltaE,
                             double storedDeltaN);

} // namespace Velmo
