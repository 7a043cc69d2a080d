#pragma once

#include <QChar>
#include <QString>

namespace Velmo
{

enum class Datum : int { WGS84 = 0, PSAD56 = 1 };

enum class MeasureMode : int { Planar = 0, Geodesic = 1 };

// The project's coordinate system. A plain UTM system by default (zone 18 south,
// WGS 84); "local" in `coordinate_mode` marks a local (non-georeferenced) system; a
// non-empty `projected_system_id` names a registered transverse Mercator system other
// than UTM.
struct CoordSystemParams {
    int zone = 18;                       // UTM zone, usable 1..60
    QChar hemisphere = QLatin1Char('S'); // stored as given; only upper-case 'S' means south
    Datum datum = Datum::WGS84;          // consulted only when `datum_label` is blank
    QString coordinate_mode = QStringLiteral("utm");
    QString datum_label; // for example "WGS 84"
    QString projected_system_id;
    MeasureMode measure_mode = MeasureMode::Planar;

    // True when `coordinate_mode`, trimmed, equals "local" ignoring case.
    bool isLocal() const;
    // true: mode "local" and no projected system; false: mode "utm".
    void setLocal(bool local);
    // "LOCAL", "TM" (a projected system id is set) or "UTM".
    QString projectionFamily() const;
    // The display label of the datum: "WGS 84", "PSAD 56" or the trimmed label.
    QString resolvedDatumLabel() const;
    // The canonical datum id ("WGS84", "PSAD56", "SIRGAS2000"...); an unknown name
    // comes back compacted (upper-case, without blanks and punctuation).
    QString normalizedDatumId() const;
    // Conversion between WGS 84 and PSAD 56 exists only for UTM zones 17 to 19 of a
    // plain (neither local nor custom projected) system.
    bool canConvertDatum() const;
    bool isGeodesicMeasure() const { return measure_mode == MeasureMode::Geodesic; }
    // EPSG code of a plain UTM system on WGS 84 or PSAD 56, else 0.
    int epsgCode() const;
    QString epsgLabel() const;
    static bool configureFromEpsg(int epsg, CoordSystemParams& params);

    friend bool operator==(const CoordSystemParams&, const CoordSystemParams&) = default;
};

// Compacts a datum name (upper-case, without blanks and "-_.()/") and maps known
// aliases to their canonical id; an empty name gives "WGS84".
QString normalizedDatumIdFromLabel(const QString& label);

} // namespace Velmo
