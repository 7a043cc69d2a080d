#include "gnss/session/GnssSessionSettings.h"

#include "model/JsonValues.h"

#include <QJsonArray>

namespace Velmo
{

namespace
{

QString normalizedId(const QString& text)
{
    return text.trimmed().toLower();
}

} // namespace

QString gnssWorkflowModeToString(GnssWorkflowMode mode)
{
    switch (mode) {
    case GnssWorkflowMode::PppPoint:
        return QStringLiteral("ppp_point");
    case GnssWorkflowMode::PppRover:
        return QStringLiteral("ppp_rover");
    default:
        return QStringLiteral("ppk_stop_go");
    }
}

QString gnssObservationRoleToString(GnssObservationRole role)
{
    switch (role) {
    case GnssObservationRole::Base:
        return QStringLiteral("base");
    case GnssObservationRole::PppPoint:
        return QStringLiteral("ppp_point");
    default:
        return QStringLiteral("rover");
    }
}

QString gnssExtractionModeToString(GnssExtractionMode mode)
{
    return mode == GnssExtractionMode::StaticAverage ? QStringLiteral("static_average")
                                                     : QStringLiteral("nearest_epoch");
}

QString gnssRtklibProfileToString(GnssRtklibProfile profile)
{
    switch (profile) {
    case GnssRtklibProfile::VelmoPpkZarevudazaCinematic:
        return QStringLiteral("velmo_ppk_zarevudaza_cinematic");
    case GnssRtklibProfile::RtklibPppStandard:
        return QStringLiteral("rtklib_ppp_standard");
    case GnssRtklibProfile::Custom:
        return QStringLiteral("custom");
    default:
        return QStringLiteral("velmo_ppk_general");
    }
}

GnssWorkflowMode gnssWorkflowModeFromString(const QString& text)
{
    const QString id = normalizedId(text);
    if (id == QLatin1String("ppp_point") || id == QLatin1String("ppp"))
        return GnssWorkflowMode::PppPoint;
    if (id == QLatin1String("ppp_rover") || id == QLatin1String("ppp_kine") ||
        id == QLatin1String("ppp_kinematic"))
        return GnssWorkflowMode::PppRover;
    return GnssWorkflowMode::PpkStopGo;
}

GnssObservationRole gnssObservationRoleFromString(const QString& text)
{
    const QString id = normalizedId(text);
    if (id == QLatin1String("base"))
        return GnssObservationRole::Base;
    if (id == QLatin1String("ppp_point") || id == QLatin1String("ppp"))
        return GnssObservationRole::PppPoint;
    return GnssObservationRole::Rover;
}

GnssExtractionMode gnssExtractionModeFromString(const QString& text)
{
    const QString id = normalizedId(text);
    if (id == QLatin1String("static_average") || id == QLatin1String("static"))
        return GnssExtractionMode::StaticAverage;
    return GnssExtractionMode::NearestEpoch;
}

GnssRtklibProfile gnssRtklibProfileFromString(const QString& text)
{
    const QString id = normalizedId(text);
    if (id == QLatin1String("velmo_ppk_zarevudaza_cinematic") ||
        id == QLatin1String("zarevudaza_cinematic"))
        return GnssRtklibProfile::VelmoPpkZarevudazaCinematic;
    if (id == QLatin1String("rtklib_ppp_standard") || id == QLatin1String("ppp_standard"))
        return GnssRtklibProfile::RtklibPppStandard;
    if (id == QLatin1String("custom"))
        return GnssRtklibProfile::Custom;
    return GnssRtklibProfile::VelmoPpkGeneral;
}

// ---- GnssObservation

QJsonObject GnssObservation::toJson() const
{
    QJsonObject o;
    o.insert(QLatin1String("id"), id);
    o.insert(QLatin1String("label"), label);
    o.insert(QLatin1String("obs_path"), obs_path);
    o.insert(QLatin1String("nav_path"), nav_path);
    o.insert(QLatin1String("role"), gnssObservationRoleToString(role));
    o.insert(QLatin1String("has_approx"), has_approx);
    o.insert(QLatin1String("approx_lat"), approx_lat);
    o.insert(QLatin1String("approx_lon"), approx_lon);
    o.insert(QLatin1String("approx_h_ellip"), approx_h_ellip);
    o.insert(QLatin1String("approx_easting"), approx_easting);
    o.insert(QLatin1String("approx_northing"), approx_northing);
    o.insert(QLatin1String("approx_marker_id"), approx_marker_id);
    o.insert(QLatin1String("has_control"), has_control);
    o.insert(QLatin1String("control_lat"), control_lat);
    o.insert(QLatin1String("control_lon"), control_lon);
    o.insert(QLatin1String("control_h_ellip"), control_h_ellip);
    o.insert(QLatin1String("antenna_type"), antenna_type);
    o.insert(QLatin1String("antenna_height"), antenna_height);
    o.insert(QLatin1String("antenna_delta_e"), antenna_delta_e);
    o.insert(QLatin1String("antenna_delta_n"), antenna_delta_n);
    o.insert(QLatin1String("arp_offset"), arp_offset);
    return o;
}

GnssObservation GnssObservation::fromJson(const QJsonObject& o)
{
    GnssObservation r;
    r.id = stringOr(o, QLatin1String("id"));
    r.label = stringOr(o, QLatin1String("label"));
    r.obs_path = stringOr(o, QLatin1String("obs_path"));
    r.nav_path = stringOr(o, QLatin1String("nav_path"));
    r.role = gnssObservationRoleFromString(stringOr(o, QLatin1String("role")));
    r.has_approx = boolOr(o, QLatin1String("has_approx"), r.has_approx);
    r.approx_lat = numberOr(o, QLatin1String("approx_lat"), r.approx_lat);
    r.approx_lon = numberOr(o, QLatin1String("approx_lon"), r.approx_lon);
    r.approx_h_ellip = numberOr(o, QLatin1String("approx_h_ellip"), r.approx_h_ellip);
    r.approx_easting = numberOr(o, QLatin1String("approx_easting"), r.approx_easting);
    r.approx_northing = numberOr(o, QLatin1String("approx_northing"), r.approx_northing);
    r.approx_marker_id = stringOr(o, QLatin1String("approx_marker_id"));
    r.has_control = boolOr(o, QLatin1String("has_control"), r.has_control);
    r.control_lat = numberOr(o, QLatin1String("control_lat"), r.control_lat);
    r.control_lon = numberOr(o, QLatin1String("control_lon"), r.control_lon);
    r.control_h_ellip = numberOr(o, QLatin1String("control_h_ellip"), r.control_h_ellip);
    r.antenna_type = stringOr(o, QLatin1String("antenna_type"));
    r.antenna_height = numberOr(o, QLatin1String("antenna_height"), r.antenna_height);
    r.antenna_delta_e = numberOr(o, QLatin1String("antenna_delta_e"), r.antenna_delta_e);
    r.antenna_delta_n = numberOr(o, QLatin1String("antenna_delta_n"), r.antenna_delta_n);
    r.arp_offset = numberOr(o, QLatin1String("arp_offset"), r.arp_offset);
    return r;
}

// ---- GnssRtklibSettings

QJsonObject GnssRtklibSettings::toJson() const
{
    QJsonObject o;
    o.insert(QLatin1String("profile"), gnssRtklibProfileToString(profile));
    o.insert(QLatin1String("position_mode"), position_mode);
    o.insert(QLatin1String("solution_type"), solution_type);
    o.insert(QLatin1String("frequency"), frequency);
    o.insert(QLatin1String("elevation_mask_deg"), elevation_mask_deg);
    o.insert(QLatin1String("navsys"), navsys);
    o.insert(QLatin1String("ionosphere"), ionosphere);
    o.insert(QLatin1String("troposphere"), troposphere);
    o.insert(QLatin1String("glo_ar_mode"), glo_ar_mode);
    o.insert(QLatin1String("use_defaults"), use_defaults);
    o.insert(QLatin1String("atx_path"), atx_path);
    o.insert(QLatin1String("sp3_path"), sp3_path);
    o.insert(QLatin1String("clk_path"), clk_path);
    o.insert(QLatin1String("erp_path"), erp_path);
    o.insert(QLatin1String("dcb_path"), dcb_path);
    o.insert(QLatin1String("advanced"), advanced);
    o.insert(QLatin1String("generated_conf_path"), generated_conf_path);
    o.insert(QLatin1String("generated_conf_sha256"), generated_conf_sha256);
    return o;
}

GnssRtklibSettings GnssRtklibSettings::fromJson(const QJsonObject& o)
{
    GnssRtklibSettings r;
    r.profile = gnssRtklibProfileFromString(stringOr(o, QLatin1String("profile")));
    r.position_mode = stringOr(o, QLatin1String("position_mode"), r.position_mode);
    r.solution_type = stringOr(o, QLatin1String("solution_type"), r.solution_type);
    r.frequency = stringOr(o, QLatin1String("frequency"), r.frequency);
    r.elevation_mask_deg = numberOr(o, QLatin1String("elevation_mask_deg"), r.elevation_mask_deg);
    r.navsys = intOr(o, QLatin1String("navsys"), r.navsys);
    r.ionosphere = stringOr(o, QLatin1String("ionosphere"), r.ionosphere);
    r.troposphere = stringOr(o, QLatin1String("troposphere"), r.troposphere);
    r.glo_ar_mode = stringOr(o, QLatin1String("glo_ar_mode"), r.glo_ar_mode);
    r.use_defaults = boolOr(o, QLatin1String("use_defaults"), r.use_defaults);
    r.atx_path = stringOr(o, QLatin1String("atx_path"));
    r.sp3_path = stringOr(o, QLatin1String("sp3_path"));
    r.clk_path = stringOr(o, QLatin1String("clk_path"));
    r.erp_path = stringOr(o, QLatin1String("erp_path"));
    r.dcb_path = stringOr(o, QLatin1String("dcb_path"));
    r.advanced = objectOr(o, QLatin1String("advanced"));
    r.generated_conf_path = stringOr(o, QLatin1String("generated_conf_path"));
    r.generated_conf_sha256 = stringOr(o, QLatin1String("generated_conf_sha256"));
    return r;
}

// ---- GnssExtractionSettings

QJsonObject GnssExtractionSettings::toJson() const
{
    QJsonObject o;
    o.insert(QLatin1String("mode"), gnssExtractionModeToString(mode));
    o.insert(QLatin1String("tolerance_seconds"), tolerance_seconds);
    o.insert(QLatin1String("leap_seconds"), leap_seconds);
    o.insert(QLatin1String("window_seconds"), window_seconds);
    o.insert(QLatin1String("quality_priority"), intListArray(quality_priority));
    o.insert(QLatin1String("allowed_qualities"), intListArray(allowed_qualities));
    o.insert(QLatin1String("max_sigma_3d"), max_sigma_3d);
    o.insert(QLatin1String("robust_max_iterations"), robust_max_iterations);
    o.insert(QLatin1String("weight_floor"), weight_floor);
    return o;
}

GnssExtractionSettings GnssExtractionSettings::fromJson(const QJsonObject& o)
{
    GnssExtractionSettings r;
    r.mode = gnssExtractionModeFromString(stringOr(o, QLatin1String("mode")));
    r.tolerance_seconds = numberOr(o, QLatin1String("tolerance_seconds"), r.tolerance_seconds);
    r.leap_seconds = numberOr(o, QLatin1String("leap_seconds"), r.leap_seconds);
    r.window_seconds = numberOr(o, QLatin1String("window_seconds"), r.window_seconds);
    if (o.contains(QLatin1String("quality_priority")))
        r.quality_priority = intListFromArray(o.value(QLatin1String("quality_priority")));
    if (o.contains(QLatin1String("allowed_qualities")))
        r.allowed_qualities = intListFromArray(o.value(QLatin1String("allowed_qualities")));
    r.max_sigma_3d = numberOr(o, QLatin1String("max_sigma_3d"), r.max_sigma_3d);
    r.robust_max_iterations =
        intOr(o, QLatin1String("robust_max_iterations"), r.robust_max_iterations);
    r.weight_floor = numberOr(o, QLatin1String("weight_floor"), r.weight_floor);
    return r;
}

} // namespace Velmo
