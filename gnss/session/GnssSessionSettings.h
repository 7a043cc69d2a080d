#pragma once

// How a GNSS processing session is set up: the workflow, the observation files, the
// RTKLIB options and the rules that take point coordinates from a solution. Plain
// copyable values with their defaults and their JSON form; they hold no behaviour and
// never talk to the processing bridge.
//
// JSON readers never fail: a missing key, or a value of another JSON type, keeps the
// field's default (enumerations: their fallback value), so a partial or older object
// always gives a complete record. Numbers written as JSON strings are not converted.

#include <QJsonObject>
#include <QList>
#include <QString>

namespace Velmo
{

// Each enumeration is stored in JSON as its text id. Reading trims and lower-cases the
// text and compares it exactly with the ids and aliases given beside each value; any
// other text (the empty text included) gives the value marked "fallback".
enum class GnssWorkflowMode : int {
    PpkStopGo = 0, // "ppk_stop_go" (fallback)
    PppPoint = 1,  // "ppp_point", also "ppp"
    PppRover = 2,  // "ppp_rover", also "ppp_kine", "ppp_kinematic"
};

enum class GnssObservationRole : int {
    Base = 0,     // "base"
    Rover = 1,    // "rover" (fallback)
    PppPoint = 2, // "ppp_point", also "ppp"
};

enum class GnssExtractionMode : int {
    NearestEpoch = 0,  // "nearest_epoch" (fallback)
    StaticAverage = 1, // "static_average", also "static"
};

enum class GnssRtklibProfile : int {
    VelmoPpkGeneral = 0, // "velmo_ppk_general" (fallback)
    VelmoPpkZarevudazaCinematic =
        1,                 // "velmo_ppk_zarevudaza_cinematic", also "zarevudaza_cinematic"
    RtklibPppStandard = 2, // "rtklib_ppp_standard", also "ppp_standard"
    Custom = 3,            // "custom"
};

// Text ids; a value outside the enumeration gives the fallback's id.
QString gnssWorkflowModeToString(GnssWorkflowMode mode);
QString gnssObservationRoleToString(GnssObservationRole role);
QString gnssExtractionModeToString(GnssExtractionMode mode);
QString gnssRtklibProfileToString(GnssRtklibProfile profile);

GnssWorkflowMode gnssWorkflowModeFromString(const QString& text);
GnssObservationRole gnssObservationRoleFromString(const QString& text);
GnssExtractionMode gnssExtractionModeFromString(const QString& text);
GnssRtklibProfile gnssRtklibProfileFromString(const QString& text);

// One observation file of a session, with its antenna and any known coordinates.
// Latitudes and longitudes in decimal degrees, heights and offsets in metres. The JSON
// keys are the field names.
struct GnssObservation {
    QString id;
    QString label;
    QString obs_path; // RINEX observations
    QString nav_path; // navigation file; may be empty
    GnssObservationRole role = GnssObservationRole::Rover;
    bool has_approx = false; // the approx_ fields hold a position
    double approx_lat = 0.0;
    double approx_lon = 0.0;
    double approx_h_ellip = 0.0;
    double approx_easting = 0.0;
    double approx_northing = 0.0;
    QString approx_marker_id;
    bool has_control = false; // the control_ fields hold known station coordinates
    double control_lat = 0.0;
    double control_lon = 0.0;
    double control_h_ellip = 0.0;
    QString antenna_type;
    double antenna_height = 0.0;
    double antenna_delta_e = 0.0;
    double antenna_delta_n = 0.0;
    double arp_offset = 0.0;

    // Every key, always.
    QJsonObject toJson() const;
    static GnssObservation fromJson(const QJsonObject& object);

    friend bool operator==(const GnssObservation&, const GnssObservation&) = default;
};

// The RTKLIB options of a session, in RTKLIB's own option words.
struct GnssRtklibSettings {
    GnssRtklibProfile profile = GnssRtklibProfile::VelmoPpkGeneral;
    QString position_mode = QStringLiteral("kinematic");
    QString solution_type = QStringLiteral("combined");
    QString frequency = QStringLiteral("l1+l2+l5+l6");
    double elevation_mask_deg = 15.0; // degrees
    // Satellite systems bit mask: 1 GPS, 2 SBAS, 4 GLONASS, 8 Galileo, 16 QZSS, 32 BeiDou.
    int navsys = 63;
    QString ionosphere = QStringLiteral("brdc");
    QString troposphere = QStringLiteral("saas");
    QString glo_ar_mode = QStringLiteral("fix-and-hold");
    bool use_defaults = true;
    QString atx_path;
    QString sp3_path;
    QString clk_path;
    QString erp_path;
    QString dcb_path;
    QJsonObject advanced; // further options by name, kept unchanged
    QString generated_conf_path;
    QString generated_conf_sha256;

    // Every key, always. Reading: the six option words keep their default unless the
    // key holds a JSON string (an empty string included).
    QJsonObject toJson() const;
    static GnssRtklibSettings fromJson(const QJsonObject& object);

    friend bool operator==(const GnssRtklibSettings&, const GnssRtklibSettings&) = default;
};

// How point coordinates are taken from a solution at the events.
struct GnssExtractionSettings {
    GnssExtractionMode mode = GnssExtractionMode::NearestEpoch;
    double tolerance_seconds = 1.0; // largest event-to-epoch gap accepted, s
    double leap_seconds = 18.0;     // added to a UTC event time to reach GPS time, s
    double window_seconds = 3.0;    // averaging window, s
    // RTKLIB quality codes, most wanted first: 1 fix, 2 float, 5 single, 4 DGPS.
    QList<int> quality_priority = {1, 2, 5, 4};
    QList<int> allowed_qualities; // empty allows every quality
    double max_sigma_3d = 0.1;    // m; lower bound of the averaging's rejection radius
    int robust_max_iterations = 3;
    double weight_floor = 1e-8; // lower bound of the variance weighting an epoch

    // Every key, always. Reading: a present quality list replaces the default with
    // one integer per element (0 for an element that is not a whole number); a value
    // that is not an array gives an empty list.
    QJsonObject toJson() const;
    static GnssExtractionSettings fromJson(const QJsonObject& object);

    friend bool operator==(const GnssExtractionSettings&, const GnssExtractionSettings&) = default;
};

} // namespace Velmo
