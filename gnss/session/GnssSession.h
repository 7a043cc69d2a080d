#pragma once

// One GNSS processing session: what was processed and how (observations and settings),
// the files of its last run, the events the points were taken at, the corrected points,
// the trajectory, and the ids of the project entities made from it. The project keeps
// its sessions by value and stores them under "gnss_sessions" of the project document.
//
// Date-times may be invalid (not set). In JSON a valid one is written in UTC in ISO
// 8601 form with milliseconds and the designator Z ("2024-03-05T14:07:09.250Z"), an
// invalid one as the empty string. Reading accepts an ISO 8601 date with an optional
// time (fraction of seconds and zone designator optional; no designator means local
// time; a date alone means local midnight) and converts it to UTC; blank text, text
// with surrounding white space or text that does not parse reads as invalid.
//
// Every toJson writes every key. Every fromJson starts from the defaults, keeps them
// for missing or mistyped keys and never fails, so an older or partial object always
// gives a complete record. Lengths in metres, angles in decimal degrees, times in s.

#include "gnss/session/GnssSessionSettings.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

namespace Velmo
{

// A moment at which a point is wanted, for example a rover stop of an events CSV.
struct GnssEvent {
    QString name; // becomes the point's name
    QString description;
    QDateTime utc;
    QJsonObject source_fields; // the source row's fields, kept unchanged

    QJsonObject toJson() const;
    static GnssEvent fromJson(const QJsonObject& object);

    friend bool operator==(const GnssEvent&, const GnssEvent&) = default;
};

// One corrected point, as the extraction reported it.
struct GnssCorrectedPoint {
    QString id;
    QString name;
    QString description;
    QString solution_type;
    QDateTime utc;  // event time
    QDateTime gpst; // time of the solution epoch, GPS time scale
    double lat = 0.0;
    double lon = 0.0;
    double h_ellip = 0.0;
    double easting = 0.0; // in the output coordinate system
    double northing = 0.0;
    double z = 0.0;        // height used with easting and northing
    int quality = 0;       // RTKLIB Q
    QString quality_label; // FIX, FLOAT...
    int ns = 0;            // satellites
    int n_avg = 1;         // epochs averaged into the point; 1, not 0, by default
    double ratio = 0.0;
    double age = 0.0;
    double sdn = 0.0;
    double sde = 0.0;
    double sdu = 0.0;
    double std_error_3d = 0.0;
    double delta_seconds = 0.0; // event to epoch used
    QJsonObject raw;            // the bridge's point record as received

    QJsonObject toJson() const;
    static GnssCorrectedPoint fromJson(const QJsonObject& object);

    friend bool operator==(const GnssCorrectedPoint&, const GnssCorrectedPoint&) = default;
};

// One trajectory vertex.
struct GnssTrajectoryPoint {
    // x easting, y northing, z height (m); JSON "point" = [x, y, z].
    struct Point {
        double x = 0.0;
        double y = 0.0;
        double z = 0.0;
        friend bool operator==(const Point&, const Point&) = default;
    };
    Point point;
    int quality = 0; // RTKLIB Q of the epoch
    QDateTime gpst;

    QJsonObject toJson() const;
    static GnssTrajectoryPoint fromJson(const QJsonObject& object);

    friend bool operator==(const GnssTrajectoryPoint&, const GnssTrajectoryPoint&) = default;
};

struct GnssSession {
    QString id; // id within the project
    QString name;
    GnssWorkflowMode mode = GnssWorkflowMode::PpkStopGo;
    GnssRtklibSettings rtklib;
    QList<GnssObservation> observations;
    QString work_dir;
    QString pos_file_path;
    QString stat_file_path;
    QString log_file_path;
    QString events_csv_path;
    QString events_csv_sha256;
    QString corrected_csv_path;
    QList<GnssEvent> events;
    GnssExtractionSettings extraction;
    QList<GnssCorrectedPoint> results;
    QList<GnssTrajectoryPoint> trajectory; // time order as received
    // Ids of the project entities made from the session; only stored here.
    QStringList corrected_support_point_ids;
    QStringList corrected_callout_ids;
    QString base_support_point_id;
    QString base_callout_id;
    QString trajectory_polyline_id;

    QJsonObject toJson() const;
    // Record lists take their object elements only; the two id lists take every
    // element (a non-string gives an empty entry).
    static GnssSession fromJson(const QJsonObject& object);

    friend bool operator==(const GnssSession&, const GnssSession&) = default;
};

} // namespace Velmo
