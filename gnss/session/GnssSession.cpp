#include "gnss/session/GnssSession.h"

#include "model/JsonValues.h"

#include <QJsonArray>

namespace Velmo
{

namespace
{

// The text as stored, not trimmed: white space around it makes it unreadable.
QDateTime dateFromIso(const QString& value)
{
    if (value.trimmed().isEmpty())
        return {};
    QDateTime parsed = QDateTime::fromString(value, Qt::ISODateWithMs);
    if (!parsed.isValid())
        parsed = QDateTime::fromString(value, Qt::ISODate);
    return parsed.isValid() ? parsed.toUTC() : QDateTime();
}

QString isoText(const QDateTime& value)
{
    return value.isValid() ? value.toUTC().toString(Qt::ISODateWithMs) : QString();
}

QDateTime dateTime(const QJsonObject& o, QLatin1String key)
{
    return dateFromIso(stringOr(o, key));
}

template <typename Record> QJsonArray recordArray(const QList<Record>& records)
{
    QJsonArray out;
    for (const Record& r : records)
        out.append(r.toJson());
    return out;
}

template <typename Record> QList<Record> recordsFromJson(const QJsonObject& o, QLatin1String key)
{
    QList<Record> out;
    const QJsonArray array = o.value(key).toArray();
    for (const QJsonValue& v : array)
        if (v.isObject())
            out.append(Record::fromJson(v.toObject()));
    return out;
}

} // namespace

// ---- GnssEvent

QJsonObject GnssEvent::toJson() const
{
    QJsonObject o;
    o.insert(QLatin1String("name"), name);
    o.insert(QLatin1String("description"), description);
    o.insert(QLatin1String("utc"), isoText(utc));
    o.insert(QLatin1String("source_fields"), source_fields);
    return o;
}

GnssEvent GnssEvent::fromJson(const QJsonObject& o)
{
    GnssEvent r;
    r.name = stringOr(o, QLatin1String("name"));
    r.description = stringOr(o, QLatin1String("description"));
    r.utc = dateTime(o, QLatin1String("utc"));
    r.source_fields = objectOr(o, QLatin1String("source_fields"));
    return r;
}

// ---- GnssCorrectedPoint

QJsonObject GnssCorrectedPoint::toJson() const
{
    QJsonObject o;
    o.insert(QLatin1String("id"), id);
    o.insert(QLatin1String("name"), name);
    o.insert(QLatin1String("description"), description);
    o.insert(QLatin1String("solution_type"), solution_type);
    o.insert(QLatin1String("utc"), isoText(utc));
    o.insert(QLatin1String("gpst"), isoText(gpst));
    o.insert(QLatin1String("lat"), lat);
    o.insert(QLatin1String("lon"), lon);
    o.insert(QLatin1String("h_ellip"), h_ellip);
    o.insert(QLatin1String("easting"), easting);
    o.insert(QLatin1String("northing"), northing);
    o.insert(QLatin1String("z"), z);
    o.insert(QLatin1String("quality"), quality);
    o.insert(QLatin1String("quality_label"), quality_label);
    o.insert(QLatin1String("ns"), ns);
    o.insert(QLatin1String("n_avg"), n_avg);
    o.insert(QLatin1String("ratio"), ratio);
    o.insert(QLatin1String("age"), age);
    o.insert(QLatin1String("sdn"), sdn);
    o.insert(QLatin1String("sde"), sde);
    o.insert(QLatin1String("sdu"), sdu);
    o.insert(QLatin1String("std_error_3d"), std_error_3d);
    o.insert(QLatin1String("delta_seconds"), delta_seconds);
    o.insert(QLatin1String("raw"), raw);
    return o;
}

GnssCorrectedPoint GnssCorrectedPoint::fromJson(const QJsonObject& o)
{
    GnssCorrectedPoint r;
    r.id = stringOr(o, QLatin1String("id"));
    r.name = stringOr(o, QLatin1String("name"));
    r.description = stringOr(o, QLatin1String("description"));
    r.solution_type = stringOr(o, QLatin1String("solution_type"));
    r.utc = dateTime(o, QLatin1String("utc"));
    r.gpst = dateTime(o, QLatin1String("gpst"));
    r.lat = numberOr(o, QLatin1String("lat"), 0.0);
    r.lon = numberOr(o, QLatin1String("lon"), 0.0);
    r.h_ellip = numberOr(o, QLatin1String("h_ellip"), 0.0);
    r.easting = numberOr(o, QLatin1String("easting"), 0.0);
    r.northing = numberOr(o, QLatin1String("northing"), 0.0);
    r.z = numberOr(o, QLatin1String("z"), 0.0);
    r.quality = intOr(o, QLatin1String("quality"), 0);
    r.quality_label = stringOr(o, QLatin1String("quality_label"));
    r.ns = intOr(o, QLatin1String("ns"), 0);
    r.n_avg = intOr(o, QLatin1String("n_avg"), 1);
    r.ratio = numberOr(o, QLatin1String("ratio"), 0.0);
    r.age = numberOr(o, QLatin1String("age"), 0.0);
    r.sdn = numberOr(o, QLatin1String("sdn"), 0.0);
    r.sde = numberOr(o, QLatin1String("sde"), 0.0);
    r.sdu = numberOr(o, QLatin1String("sdu"), 0.0);
    r.std_error_3d = numberOr(o, QLatin1String("std_error_3d"), 0.0);
    r.delta_seconds = numberOr(o, QLatin1String("delta_seconds"), 0.0);
    r.raw = objectOr(o, QLatin1String("raw"));
    return r;
}

// ---- GnssTrajectoryPoint

QJsonObject GnssTrajectoryPoint::toJson() const
{
    QJsonObject o;
    o.insert(QLatin1String("point"), vec3Array(Vec3{point.x, point.y, point.z}));
    o.insert(QLatin1String("quality"), quality);
    o.insert(QLatin1String("gpst"), isoText(gpst));
    return o;
}

GnssTrajectoryPoint GnssTrajectoryPoint::fromJson(const QJsonObject& o)
{
    GnssTrajectoryPoint r;
    if (Vec3 p; vec3FromArray(o.value(QLatin1String("point")), p))
        r.point = {p.x, p.y, p.z};
    r.quality = intOr(o, QLatin1String("quality"), 0);
    r.gpst = dateTime(o, QLatin1String("gpst"));
    return r;
}

// ---- GnssSession

QJsonObject GnssSession::toJson() const
{
    QJsonObject o;
    o.insert(QLatin1String("id"), id);
    o.insert(QLatin1String("name"), name);
    o.insert(QLatin1String("mode"), gnssWorkflowModeToString(mode));
    o.insert(QLatin1String("rtklib"), rtklib.toJson());
    o.insert(QLatin1String("observations"), recordArray(observations));
    o.insert(QLatin1String("work_dir"), work_dir);
    o.insert(QLatin1String("pos_file_path"), pos_file_path);
    o.insert(QLatin1String("stat_file_path"), stat_file_path);
    o.insert(QLatin1String("log_file_path"), log_file_path);
    o.insert(QLatin1String("events_csv_path"), events_csv_path);
    o.insert(QLatin1String("events_csv_sha256"), events_csv_sha256);
    o.insert(QLatin1String("corrected_csv_path"), corrected_csv_path);
    o.insert(QLatin1String("events"), recordArray(events));
    o.insert(QLatin1String("extraction"), extraction.toJson());
    o.insert(QLatin1String("results"), recordArray(results));
    o.insert(QLatin1String("trajectory"), recordArray(trajectory));
    o.insert(QLatin1String("corrected_support_point_ids"),
             QJsonArray::fromStringList(corrected_support_point_ids));
    o.insert(QLatin1String("corrected_callout_ids"),
             QJsonArray::fromStringList(corrected_callout_ids));
    o.insert(QLatin1String("base_support_point_id"), base_support_point_id);
    o.insert(QLatin1String("base_callout_id"), base_callout_id);
    o.insert(QLatin1String("trajectory_polyline_id"), trajectory_polyline_id);
    return o;
}

GnssSession GnssSession::fromJson(const QJsonObject& o)
{
    GnssSession r;
    r.id = stringOr(o, QLatin1String("id"));
    r.name = stringOr(o, QLatin1String("name"));
    r.mode = gnssWorkflowModeFromString(stringOr(o, QLatin1String("mode")));
    r.rtklib = GnssRtklibSettings::fromJson(objectOr(o, QLatin1String("rtklib")));
    r.observations = recordsFromJson<GnssObservation>(o, QLatin1String("observations"));
    r.work_dir = stringOr(o, QLatin1String("work_dir"));
    r.pos_file_path = stringOr(o, QLatin1String("pos_file_path"));
    r.stat_file_path = stringOr(o, QLatin1String("stat_file_path"));
    r.log_file_path = stringOr(o, QLatin1String("log_file_path"));
    r.events_csv_path = stringOr(o, QLatin1String("events_csv_path"));
    r.events_csv_sha256 = stringOr(o, QLatin1String("events_csv_sha256"));
    r.corrected_csv_path = stringOr(o, QLatin1String("corrected_csv_path"));
    r.events = recordsFromJson<GnssEvent>(o, QLatin1String("events"));
    r.extraction = GnssExtractionSettings::fromJson(objectOr(o, QLatin1String("extraction")));
    r.results = recordsFromJson<GnssCorrectedPoint>(o, QLatin1String("results"));
    r.trajectory = recordsFromJson<GnssTrajectoryPoint>(o, QLatin1String("trajectory"));
    r.corrected_support_point_ids =
        stringListFromArray(o.value(QLatin1String("corrected_support_point_ids")));
    r.corrected_callout_ids = stringListFromArray(o.value(QLatin1String("corrected_callout_ids")));
    r.base_support_point_id = stringOr(o, QLatin1String("base_support_point_id"));
    r.base_callout_id = stringOr(o, QLatin1String("base_callout_id"));
    r.trajectory_polyline_id = stringOr(o, QLatin1String("trajectory_polyline_id"));
    return r;
}

} // namespace Velmo
