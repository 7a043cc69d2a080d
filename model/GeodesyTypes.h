#pragma once

#include "model/CoordSystemParams.h"
#include "model/Vec3.h"

#include <QChar>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// Geodetic value types that the project holds by value: the local site calibration
// (settings and homologous point pairs) and the manual datum pivot, with their JSON
// records and the datum token texts those records use. The algorithms that work on
// them (calibration fit, datum shift) live in the geodesy library (velmo_geodesy).

namespace Velmo
{

// ---------------------------------------------------------------------------
// Local site calibration
// ---------------------------------------------------------------------------

// Use of one homologous point in one component (horizontal or vertical).
enum class LocalCalibrationPointRole : int {
    Control = 0,  // "control": takes part in the fit
    Check = 1,    // "check": not fitted; its residual checks the fit
    Excluded = 2, // "excluded": ignored in that component
};

// Vertical model requested for a calibration.
enum class LocalCalibrationVerticalModel : int {
    None = 0,          // "none": heights are not transformed
    Automatic = 1,     // "automatic": offset with 1-2 vertical controls, plane with 3+
    Offset = 2,        // "offset": constant height difference
    InclinedPlane = 3, // "inclined_plane": difference linear in easting and northing
};

// "check", "excluded", else "control" (also for values out of the enumeration).
QString localCalibrationPointRoleId(LocalCalibrationPointRole role);
// "none", "automatic", "inclined_plane" for 0, 1, 3; "offset" for any other value.
QString localCalibrationVerticalModelId(LocalCalibrationVerticalModel model);
// The text trimmed and lower-cased, matched exactly against the ids and their Spanish
// and English aliases ("gcp", "ajuste", "checkpoint", "comprobación", "excluir",
// "omitido"...); no match gives `fallback`.
LocalCalibrationPointRole localCalibrationPointRoleFromId(const QString& text,
                                                          LocalCalibrationPointRole fallback);
// As above for the vertical model ("ninguno", "sin_ajuste", "auto", "automático",
// "desplazamiento", "plane", "plano_inclinado"...).
LocalCalibrationVerticalModel
localCalibrationVerticalModelFromId(const QString& text, LocalCalibrationVerticalModel fallback);

// One point known both in UTM (GNSS) and in the local grid (total station).
// Coordinates in metres; `utm` is easting, northing, ellipsoidal height; `local` is
// local X (east), Y (north), height.
struct LocalCalibrationPointPair {
    QString id;
    Vec3 utm;
    Vec3 local;
    bool hasHeight = false; // both heights are meaningful
    LocalCalibrationPointRole role = LocalCalibrationPointRole::Control; // horizontal use
    // Vertical use; unset means "same as `role`".
    std::optional<LocalCalibrationPointRole> verticalRole;

    // `verticalRole` when set, else `role`.
    LocalCalibrationPointRole effectiveVerticalRole() const { return verticalRole.value_or(role); }

    // Keys "id", "utm" [E, N, h], "local" [X, Y, h], "has_height", "role",
    // "vertical_role" (always written: the effective vertical use).
    QJsonObject toJson() const;
    // Never fails: missing or mistyped values take their defaults; an absent
    // "vertical_role" leaves the vertical use unset.
    static LocalCalibrationPointPair fromJson(const QJsonObject& object);

    friend bool operator==(const LocalCalibrationPointPair&,
                           const LocalCalibrationPointPair&) = default;
};

struct LocalSiteCalibrationResult; // the fit; see geodesy/LocalSiteCalibration.h
struct DatumDelta; // the project's alternative-datum shift; see geodesy/DatumConversionEngine.h

// The settings and point pairs of a local site calibration (document section
// "local_site_calibration"). The name, zone, hemisphere, datum label and
// project-height settings are for display and for the dialog; the fit does not
// read them.
struct LocalSiteCalibration {
    QString name = QStringLiteral("Calibración local");
    int utmZone = 18;                    // 1..60
    QChar hemisphere = QLatin1Char('S'); // 'S' or 'N'
    QString datumLabel = QStringLiteral("WGS 84");
    bool fixHorizontalScale = false;
    double fixedHorizontalScale = 1.0; // UTM -> local, when fixed
    bool fixHorizontalRotation = false;
    double fixedHorizontalRotationDegrees = 0.0; // counter-clockwise, UTM -> local, degrees
    LocalCalibrationVerticalModel verticalModel = LocalCalibrationVerticalModel::None;
    bool useProjectHeight = false;
    double projectHeightM = 0.0;               // ellipsoidal, m
    double horizontalResidualToleranceM = 0.1; // alarm, m; 0 = no alarm
    double verticalResidualToleranceM = 0.1;   // alarm, m; 0 = no alarm
    QList<LocalCalibrationPointPair> pairs;

    // Every key is always written, the pairs in list order.
    QJsonObject toJson() const;
    // Never fails: the zone is clamped to 1..60, the hemisphere read as 'N' or 'S',
    // a tolerance that is not greater than 0 reads 0, blank texts keep their defaults
    // and "pairs" elements that are not objects are skipped.
    static LocalSiteCalibration fromJson(const QJsonObject& object);

    // The similarity fit UTM -> local with its vertical model. Defined by the geodesy
    // library: code that calls it links velmo_geodesy and includes
    // "geodesy/LocalSiteCalibration.h".
    LocalSiteCalibrationResult solve() const;

    friend bool operator==(const LocalSiteCalibration&, const LocalSiteCalibration&) = default;
};

// ---------------------------------------------------------------------------
// Datum tokens and the manual datum pivot
// ---------------------------------------------------------------------------

// A datum token is an upper-case identifier without blanks ("WGS84", "PSAD56"); its
// display label is the human form ("WGS 84", "PSAD 56").

// "PSAD56" for Datum::PSAD56, otherwise "WGS84".
QString datumTokenFor(Datum datum);
// The system's canonical datum id (CoordSystemParams::normalizedDatumId).
QString datumTokenFor(const CoordSystemParams& system);
// The text trimmed, upper-cased and stripped of blanks, '-' and '_';
// "PROVISIONAL1956" becomes "PSAD56".
QString normalizedDatumToken(const QString& text);
// "WGS 84" / "PSAD 56" for texts that normalise to those tokens; any other text is
// returned trimmed (not normalised).
QString datumDisplayLabelForToken(const QString& text);
// "PSAD56" for WGS 84, "WGS84" for PSAD 56 (after normalisation), else empty.
QString alternativeDatumTokenFor(const QString& text);

// A vertex of the project whose coordinates in the alternative datum are known
// (from a certificate, for example). Eastings and northings in metres, UTM grid of
// `zone`/`hemisphere` in the datum `fromDatum` (ref) and `toDatum` (target).
struct DatumPivot {
    QString lotUuid;                     // "lot_uuid"
    QString vertexId;                    // "vertex_id"
    QString lotDisplayName;              // "lot_display_name"
    double refE = 0.0;                   // "ref_e", project datum
    double refN = 0.0;                   // "ref_n"
    double targetE = 0.0;                // "target_e", alternative datum
    double targetN = 0.0;                // "target_n"
    QString fromDatum;                   // "from_datum", token
    QString toDatum;                     // "to_datum", token
    int zone = 0;                        // "zone", 17..19 for a valid pivot
    QChar hemisphere = QLatin1Char('S'); // "hemisphere"; null when read empty
    QString note;                        // "note", free text

    // Lot and vertex ids set; the four coordinates finite with eastings in
    // [160000, 840000] and northings in [0, 10000000]; tokens WGS84 <-> PSAD56 (in
    // either direction); zone 17, 18 or 19; hemisphere 'N' or 'S' in any case.
    bool isValid() const;
    // Valid, the system is convertible (CoordSystemParams::canConvertDatum), and the
    // pivot's datum, zone and hemisphere are the system's.
    bool appliesTo(const CoordSystemParams& system) const;

    // Tokens written normalised, the hemisphere upper-cased, "note" trimmed and only
    // when not blank.
    QJsonObject toJson() const;
    // Never fails; a missing hemisphere reads as the null character, which makes the
    // pivot invalid; a zone that is not a whole number reads 0.
    static DatumPivot fromJson(const QJsonObject& object);

    friend bool operator==(const DatumPivot&, const DatumPivot&) = default;
};

} // namespace Velmo
