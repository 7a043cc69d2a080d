// The JSON records of the project data store and the geographic coordinate texts of
// its geodetic support points (types in model/ProjectData.h).

#include "model/ProjectData.h"

#include "geodesy/CoordinateSystem.h"
#include "model/JsonValues.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <optional>

namespace Velmo
{

namespace
{

enum class Axis { Latitude, Longitude };

double axisLimit(Axis axis)
{
    return axis == Axis::Latitude ? 90.0 : 180.0;
}

bool inAxisRange(double value, Axis axis)
{
    return std::isfinite(value) && std::fabs(value) <= axisLimit(axis);
}

// A coordinate text that parsed: its value in signed decimal degrees and its canonical
// text.
struct ParsedCoordinate {
    double value = 0.0;
    QString text;
};

QString withLineBreaksAsSpaces(const QString& text)
{
    QString out = text;
    for (QChar& c : out)
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar(0x2028) ||
            c == QChar(0x2029))
            c = QLatin1Char(' ');
    return out;
}

// Degrees (degree sign, or the ordinal sign often typed for it), minutes (apostrophe
// or a typographic prime or quote) and seconds (straight or typographic double quote),
// followed by the hemisphere letter of the axis; O (oeste) counts as W.
const QRegularExpression& dmsPattern(Axis axis)
{
    static const QRegularExpression latitude(
        QStringLiteral("(\\d{1,3})\\s*[\u00B0\u00BA]\\s*(\\d{1,2})\\s*['\u2032\u2019\u2018]\\s*"
                       "(\\d{1,2}(?:[.,]\\d+)?)\\s*[\"\u2033\u201D\u201C]\\s*([NS])"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression longitude(
        QStringLiteral("(\\d{1,3})\\s*[\u00B0\u00BA]\\s*(\\d{1,2})\\s*['\u2032\u2019\u2018]\\s*"
                       "(\\d{1,2}(?:[.,]\\d+)?)\\s*[\"\u2033\u201D\u201C]\\s*([EWO])"),
        QRegularExpression::CaseInsensitiveOption);
    return axis == Axis::Latitude ? latitude : longitude;
}

// The whole text: a signed decimal number of up to three integer digits, an optional
// degree sign and an optional hemisphere letter of the axis.
const QRegularExpression& decimalPattern(Axis axis)
{
    static const QRegularExpression latitude(
        QStringLiteral("^([+-]?)(\\d{1,3}(?:[.,]\\d+)?)\\s*[\u00B0\u00BA]?\\s*([NS])?$"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression longitude(
        QStringLiteral("^([+-]?)(\\d{1,3}(?:[.,]\\d+)?)\\s*[\u00B0\u00BA]?\\s*([EWO])?$"),
        QRegularExpression::CaseInsensitiveOption);
    return axis == Axis::Latitude ? latitude : longitude;
}

bool negativeHemisphere(const QString& letter)
{
    const QString l = letter.toUpper();
    return l == QLatin1String("S") || l == QLatin1String("W") || l == QLatin1String("O");
}

std::optional<ParsedCoordinate> parseDms(const QString& text, Axis axis)
{
    QRegularExpressionMatch last;
    QRegularExpressionMatchIterator it = dmsPattern(axis).globalMatch(text);
    while (it.hasNext())
        last = it.next();
    if (!last.hasMatch())
        return std::nullopt;
    const int degrees = last.captured(1).toInt();
    const int minutes = last.captured(2).toInt();
    QString secondsText = last.captured(3);
    secondsText.replace(QLatin1Char(','), QLatin1Char('.'));
    const double seconds = secondsText.toDouble();
    const double limit = axisLimit(axis);
    if (minutes >= 60 || seconds >= 60.0 || degrees > limit ||
        (degrees == limit && (minutes != 0 || seconds != 0.0)))
        return std::nullopt;
    QString hemisphere = last.captured(4).toUpper();
    if (hemisphere == QLatin1String("O"))
        hemisphere = QStringLiteral("W");
    const double magnitude = degrees + minutes / 60.0 + seconds / 3600.0;
    ParsedCoordinate out;
    out.value = negativeHemisphere(hemisphere) ? -magnitude : magnitude;
    out.text = QStringLiteral("%1\u00B0 %2' %3\" %4")
                   .arg(degrees)
                   .arg(minutes, 2, 10, QLatin1Char('0'))
                   .arg(secondsText, hemisphere);
    return out;
}

std::optional<ParsedCoordinate> parseDecimal(const QString& text, Axis axis)
{
    const QString trimmed = text.trimmed();
    const QRegularExpressionMatch m = decimalPattern(axis).match(trimmed);
    if (!m.hasMatch())
        return std::nullopt;
    QString digits = m.captured(2);
    digits.replace(QLatin1Char(','), QLatin1Char('.'));
    double value = digits.toDouble();
    if (m.captured(1) == QLatin1String("-"))
        value = -value;
    if (negativeHemisphere(m.captured(3)))
        value = -std::fabs(value);
    if (!inAxisRange(value, axis))
        return std::nullopt;
    return ParsedCoordinate{value, trimmed};
}

// Degrees, minutes and seconds are tried first: a text carrying both forms is read by
// its degrees, minutes and seconds.
std::optional<ParsedCoordinate> parseCoordinate(const QString& text, Axis axis)
{
    const QString spaced = withLineBreaksAsSpaces(text);
    if (auto dms = parseDms(spaced, axis))
        return dms;
    return parseDecimal(spaced, axis);
}

// Texts that carry a projected value (pasted from a report column) rather than a
// latitude or longitude.
bool looksLikeProjectedText(const QString& text)
{
    static const QRegularExpression words(
        QStringLiteral("northing|easting|altura|height|elevaci|wgs\\s*-?\\s*84|utm"),
        QRegularExpression::CaseInsensitiveOption);
    return words.match(text).hasMatch();
}

// Degrees, two-digit minutes and seconds with five decimals, rounded as a whole so that
// 59.999996" carries into the next minute.
QString dmsTextFromDegrees(double value, Axis axis)
{
    const QChar hemisphere = axis == Axis::Latitude
                                 ? (value < 0 ? QLatin1Char('S') : QLatin1Char('N'))
                                 : (value < 0 ? QLatin1Char('W') : QLatin1Char('E'));
    constexpr qint64 unitsPerSecond = 100000;
    constexpr qint64 unitsPerMinute = 60 * unitsPerSecond;
    constexpr qint64 unitsPerDegree = 60 * unitsPerMinute;
    const qint64 units = std::llround(std::fabs(value) * 3600.0 * unitsPerSecond);
    const qint64 degrees = units / unitsPerDegree;
    const qint64 minutes = (units % unitsPerDegree) / unitsPerMinute;
    const qint64 secondUnits = units % unitsPerMinute;
    const QString seconds = QStringLiteral("%1.%2")
                                .arg(secondUnits / unitsPerSecond)
                                .arg(secondUnits % unitsPerSecond, 5, 10, QLatin1Char('0'));
    return QStringLiteral("%1\u00B0 %2' %3\" %4")
        .arg(degrees)
        .arg(minutes, 2, 10, QLatin1Char('0'))
        .arg(seconds)
        .arg(hemisphere);
}

// The UTM zone and datum named by a coordinate system name such as "WGS 84 / UTM 18S",
// "WGS84 UTM zone 18S" or "PSAD56 / UTM Zona 17 Sur".
struct UtmName {
    bool psad56 = false;
    int zone = 0;
    char hemisphere = 'S';
};

std::optional<UtmName> recognisedUtmName(const QString& name)
{
    QString compact = name.toUpper();
    compact.remove(QRegularExpression(QStringLiteral("[\\s\\-_.]")));
    const bool wgs84 =
        compact.contains(QLatin1String("WGS84")) || compact.contains(QLatin1String("WGS1984"));
    const bool psad56 = compact.contains(QLatin1String("PSAD56")) ||
                        compact.contains(QLatin1String("PSAD1956")) ||
                        compact.contains(QLatin1String("PROVISIONAL1956"));
    if (wgs84 == psad56)
        return std::nullopt;
    static const QRegularExpression zonePattern(
        QStringLiteral("UTM(?:ZONA|ZONE)?(\\d{1,2})([NS])"));
    const QRegularExpressionMatch m = zonePattern.match(compact);
    if (!m.hasMatch())
        return std::nullopt;
    UtmName out;
    out.psad56 = psad56;
    out.zone = m.captured(1).toInt();
    out.hemisphere = m.captured(2) == QLatin1String("N") ? 'N' : 'S';
    if (out.zone < 1 || out.zone > 60)
        return std::nullopt;
    return out;
}

struct LatLon {
    double lat = 0.0;
    double lon = 0.0;
};

// Latitude and longitude of the projected coordinates, on the ellipsoid of the datum
// the coordinate system name gives; none when that name is not a recognised UTM zone
// or the coordinates are not a usable UTM position.
std::optional<LatLon> geographicFromProjected(const GeodeticSupportPointData& point)
{
    if (!point.has_projected)
        return std::nullopt;
    const double e = point.projected.x;
    const double n = point.projected.y;
    // UTM eastings stay inside (0, 1000000) m and northings inside [0, 10000000] m.
    if (!std::isfinite(e) || !std::isfinite(n) || e <= 0.0 || e >= 1000000.0 || n < 0.0 ||
        n > 10000000.0)
        return std::nullopt;
    const std::optional<UtmName> system = recognisedUtmName(point.coordinate_system_name);
    if (!system)
        return std::nullopt;
    LatLon out;
    if (system->psad56)
        CoordinateSystem::utmToLatLonPSAD56(e, n, system->zone, system->hemisphere, out.lat,
                                            out.lon);
    else
        CoordinateSystem::utmToLatLonWGS84(e, n, system->zone, system->hemisphere, out.lat,
                                           out.lon);
    if (!inAxisRange(out.lat, Axis::Latitude) || !inAxisRange(out.lon, Axis::Longitude) ||
        (out.lat == 0.0 && out.lon == 0.0))
        return std::nullopt;
    return out;
}

// A resolved axis takes the value its text stands for, so that text and number agree
// and a second normalisation changes nothing.
ParsedCoordinate canonicalFromText(const QString& text, Axis axis)
{
    const std::optional<ParsedCoordinate> parsed = parseCoordinate(text, axis);
    return parsed ? *parsed : ParsedCoordinate{0.0, QString()};
}

std::optional<ParsedCoordinate> resolveAxis(const QString& text, double number, bool flagWasSet,
                                            Axis axis, const std::optional<double>& fromProjected)
{
    if (auto parsed = parseCoordinate(text, axis))
        return parsed;
    const bool numberUsable = flagWasSet && inAxisRange(number, axis);
    if (fromProjected && (looksLikeProjectedText(text) || !numberUsable))
        return canonicalFromText(dmsTextFromDegrees(*fromProjected, axis), axis);
    if (numberUsable)
        return canonicalFromText(QString::number(number, 'f', 8), axis);
    return std::nullopt;
}

QString normalizedAxisText(const GeodeticSupportPointData& point, Axis axis, int decimals)
{
    if (!point.has_geographic)
        return QString();
    const QString& text = axis == Axis::Latitude ? point.latitude_text : point.longitude_text;
    const double number = axis == Axis::Latitude ? point.latitude : point.longitude;
    if (auto parsed = parseCoordinate(text, axis))
        return parsed->text;
    const bool numberInRange = inAxisRange(number, axis);
    if (looksLikeProjectedText(text) || !numberInRange) {
        if (const std::optional<LatLon> ll = geographicFromProjected(point))
            return dmsTextFromDegrees(axis == Axis::Latitude ? ll->lat : ll->lon, axis);
    }
    if (numberInRange)
        return QString::number(number, 'f', std::clamp(decimals, 0, 12));
    return QString();
}

QJsonArray attachmentArray(const QList<ProjectDataAttachment>& attachments)
{
    QJsonArray out;
    for (const ProjectDataAttachment& a : attachments)
        if (!a.isEmpty())
            out.append(a.toJson());
    return out;
}

QList<ProjectDataAttachment> attachmentsFromJson(const QJsonValue& value)
{
    QList<ProjectDataAttachment> out;
    const QJsonArray array = value.toArray();
    for (const QJsonValue& element : array) {
        if (!element.isObject())
            continue;
        ProjectDataAttachment a = ProjectDataAttachment::fromJson(element.toObject());
        if (!a.isEmpty())
            out.append(a);
    }
    return out;
}

} // namespace

// ---- ProjectDataAttachment

QJsonObject ProjectDataAttachment::toJson() const
{
    QJsonObject o;
    o.insert(QLatin1String("id"), id);
    o.insert(QLatin1String("title"), title);
    o.insert(QLatin1String("path"), path);
    o.insert(QLatin1String("media_type"), media_type);
    o.insert(QLatin1String("description"), description);
    o.insert(QLatin1String("source_type"), source_type);
    if (!metadata.isEmpty())
        o.insert(QLatin1String("metadata"), metadata);
    return o;
}

ProjectDataAttachment ProjectDataAttachment::fromJson(const QJsonObject& o)
{
    ProjectDataAttachment a;
    a.id = o.value(QLatin1String("id")).toString();
    a.title = o.value(QLatin1String("title")).toString();
    a.path = o.value(QLatin1String("path")).toString();
    a.media_type = o.value(QLatin1String("media_type")).toString();
    a.description = o.value(QLatin1String("description")).toString();
    a.source_type = o.value(QLatin1String("source_type")).toString(QStringLiteral("manual"));
    a.metadata = o.value(QLatin1String("metadata")).toObject();
    return a;
}

// ---- GeodeticSupportPointData

bool GeodeticSupportPointData::normalizeGeographicCoordinates()
{
    if (!has_geographic && latitude_text.trimmed().isEmpty() && longitude_text.trimmed().isEmpty())
        return false;
    const std::optional<LatLon> projectedLatLon = geographicFromProjected(*this);
    const std::optional<double> projectedLat =
        projectedLatLon ? std::optional<double>(projectedLatLon->lat) : std::nullopt;
    const std::optional<double> projectedLon =
        projectedLatLon ? std::optional<double>(projectedLatLon->lon) : std::nullopt;

    const std::optional<ParsedCoordinate> lat =
        resolveAxis(latitude_text, latitude, has_geographic, Axis::Latitude, projectedLat);
    const std::optional<ParsedCoordinate> lon =
        resolveAxis(longitude_text, longitude, has_geographic, Axis::Longitude, projectedLon);
    if (lat) {
        latitude = lat->value;
        latitude_text = lat->text;
    } else {
        latitude_text.clear();
    }
    if (lon) {
        longitude = lon->value;
        longitude_text = lon->text;
    } else {
        longitude_text.clear();
    }
    has_geographic = lat.has_value() && lon.has_value();
    return has_geographic;
}

QString GeodeticSupportPointData::displayCode() const
{
    const QString trimmedCode = code.trimmed();
    if (!trimmedCode.isEmpty())
        return trimmedCode;
    const QString trimmedName = name.trimmed();
    if (trimmedName.isEmpty())
        return QStringLiteral("Punto geodesico");
    const qsizetype underscore = trimmedName.indexOf(QLatin1Char('_'));
    return underscore > 0 ? trimmedName.left(underscore) : trimmedName;
}

bool GeodeticSupportPointData::isUsableForCanvasPoint() const
{
    return has_projected && std::isfinite(projected.x) && std::isfinite(projected.y);
}

QString GeodeticSupportPointData::normalizedLatitudeText(int decimals) const
{
    return normalizedAxisText(*this, Axis::Latitude, decimals);
}

QString GeodeticSupportPointData::normalizedLongitudeText(int decimals) const
{
    return normalizedAxisText(*this, Axis::Longitude, decimals);
}

QJsonObject GeodeticSupportPointData::toJson() const
{
    GeodeticSupportPointData p = *this;
    if (p.has_geographic) {
        p.normalizeGeographicCoordinates();
    } else {
        p.latitude_text.clear();
        p.longitude_text.clear();
    }
    QJsonObject o;
    o.insert(QLatin1String("id"), p.id);
    o.insert(QLatin1String("code"), p.code);
    o.insert(QLatin1String("name"), p.name);
    o.insert(QLatin1String("point_role"), p.point_role);
    o.insert(QLatin1String("solution_type"), p.solution_type);
    o.insert(QLatin1String("base_station"), p.base_station);
    o.insert(QLatin1String("coordinate_system_name"), p.coordinate_system_name);
    o.insert(QLatin1String("geoid_model"), p.geoid_model);
    o.insert(QLatin1String("has_projected"), p.has_projected);
    if (p.has_projected)
        o.insert(QLatin1String("projected"), vec3Array(p.projected));
    o.insert(QLatin1String("has_orthometric_height"), p.has_orthometric_height);
    if (p.has_orthometric_height)
        o.insert(QLatin1String("orthometric_height"), p.orthometric_height);
    o.insert(QLatin1String("has_ellipsoidal_height"), p.has_ellipsoidal_height);
    if (p.has_ellipsoidal_height)
        o.insert(QLatin1String("ellipsoidal_height"), p.ellipsoidal_height);
    o.insert(QLatin1String("has_geographic"), p.has_geographic);
    if (p.has_geographic) {
        o.insert(QLatin1String("latitude"), p.latitude);
        o.insert(QLatin1String("longitude"), p.longitude);
    }
    o.insert(QLatin1String("latitude_text"), p.latitude_text);
    o.insert(QLatin1String("longitude_text"), p.longitude_text);
    o.insert(QLatin1String("source_type"), p.source_type);
    o.insert(QLatin1String("source_path"), p.source_path);
    o.insert(QLatin1String("report_created_at"), p.report_created_at);
    o.insert(QLatin1String("notes"), p.notes);
    if (!p.attachments.isEmpty())
        o.insert(QLatin1String("attachments"), attachmentArray(p.attachments));
    if (!p.raw_fields.isEmpty())
        o.insert(QLatin1String("raw_fields"), p.raw_fields);
    return o;
}

GeodeticSupportPointData GeodeticSupportPointData::fromJson(const QJsonObject& o)
{
    GeodeticSupportPointData p;
    p.id = o.value(QLatin1String("id")).toString();
    p.code = o.value(QLatin1String("code")).toString();
    p.name = o.value(QLatin1String("name")).toString();
    p.point_role = o.value(QLatin1String("point_role")).toString();
    p.solution_type = o.value(QLatin1String("solution_type")).toString();
    p.base_station = o.value(QLatin1String("base_station")).toString();
    p.coordinate_system_name = o.value(QLatin1String("coordinate_system_name")).toString();
    p.geoid_model = o.value(QLatin1String("geoid_model")).toString();

    p.has_projected = o.value(QLatin1String("has_projected")).toBool(false);
    if (vec3FromArray(o.value(QLatin1String("projected")), p.projected))
        p.has_projected = true;

    p.has_orthometric_height = o.value(QLatin1String("has_orthometric_height"))
                                   .toBool(o.contains(QLatin1String("orthometric_height")));
    p.orthometric_height = o.value(QLatin1String("orthometric_height")).toDouble(0.0);
    p.has_ellipsoidal_height = o.value(QLatin1String("has_ellipsoidal_height"))
                                   .toBool(o.contains(QLatin1String("ellipsoidal_height")));
    p.ellipsoidal_height = o.value(QLatin1String("ellipsoidal_height")).toDouble(0.0);

    const QJsonValue latitudeValue = o.value(QLatin1String("latitude"));
    const QJsonValue longitudeValue = o.value(QLatin1String("longitude"));
    p.latitude = latitudeValue.toDouble(0.0);
    p.longitude = longitudeValue.toDouble(0.0);
    p.latitude_text = o.value(QLatin1String("latitude_text")).toString();
    p.longitude_text = o.value(QLatin1String("longitude_text")).toString();
    const bool evidence =
        (latitudeValue.isDouble() && longitudeValue.isDouble()) ||
        (!p.latitude_text.trimmed().isEmpty() && !p.longitude_text.trimmed().isEmpty());
    if (!o.contains(QLatin1String("has_geographic"))) {
        p.has_geographic = evidence;
    } else {
        const QJsonValue flag = o.value(QLatin1String("has_geographic"));
        const bool stated = flag.isBool() ? flag.toBool()
                                          : (o.contains(QLatin1String("latitude")) &&
                                             o.contains(QLatin1String("longitude")));
        p.has_geographic = stated && evidence;
    }

    p.source_type = o.value(QLatin1String("source_type")).toString(QStringLiteral("manual"));
    p.source_path = o.value(QLatin1String("source_path")).toString();
    p.report_created_at = o.value(QLatin1String("report_created_at")).toString();
    p.notes = o.value(QLatin1String("notes")).toString();
    p.attachments = attachmentsFromJson(o.value(QLatin1String("attachments")));
    p.raw_fields = o.value(QLatin1String("raw_fields")).toObject();

    if (p.has_geographic) {
        p.normalizeGeographicCoordinates();
    } else {
        p.latitude_text.clear();
        p.longitude_text.clear();
    }
    return p;
}

// ---- ProjectDataStore

QJsonObject ProjectDataStore::toJson() const
{
    QJsonObject o;
    if (!general_fields.isEmpty())
        o.insert(QLatin1String("general_fields"), general_fields);
    if (!expediente_template_path.trimmed().isEmpty())
        o.insert(QLatin1String("expediente_template_path"), expediente_template_path);
    if (!geodetic_support_points.isEmpty()) {
        QJsonArray points;
        for (const GeodeticSupportPointData& p : geodetic_support_points)
            points.append(p.toJson());
        o.insert(QLatin1String("geodetic_support_points"), points);
    }
    if (!attachments.isEmpty())
        o.insert(QLatin1String("attachments"), attachmentArray(attachments));
    return o;
}

ProjectDataStore ProjectDataStore::fromJson(const QJsonObject& o)
{
    ProjectDataStore s;
    s.general_fields = o.value(QLatin1String("general_fields")).toObject();
    s.expediente_template_path = o.value(QLatin1String("expediente_template_path")).toString();
    const QJsonArray points = o.value(QLatin1String("geodetic_support_points")).toArray();
    for (const QJsonValue& element : points)
        if (element.isObject())
            s.geodetic_support_points.append(
                GeodeticSupportPointData::fromJson(element.toObject()));
    s.attachments = attachmentsFromJson(o.value(QLatin1String("attachments")));
    return s;
}

} // namespace Velmo
