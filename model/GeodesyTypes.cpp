#include "model/GeodesyTypes.h"

#include "model/JsonValues.h"

#include <QJsonArray>
#include <QJsonValue>

#include <algorithm>
#include <cmath>

namespace Velmo
{

namespace
{

// A residual alarm: missing or mistyped keeps the default; a number that is not
// greater than 0 switches the alarm off.
double toleranceFrom(const QJsonObject& object, const QString& key, double fallback)
{
    const QJsonValue value = object.value(key);
    if (!value.isDouble())
        return fallback;
    const double v = value.toDouble();
    return v > 0.0 ? v : 0.0;
}

bool inClosedRange(double v, double lo, double hi)
{
    return std::isfinite(v) && v >= lo && v <= hi;
}

} // namespace

// ---------------------------------------------------------------------------
// Role and vertical model ids

QString localCalibrationPointRoleId(LocalCalibrationPointRole role)
{
    switch (role) {
    case LocalCalibrationPointRole::Check:
        return QStringLiteral("check");
    case LocalCalibrationPointRole::Excluded:
        return QStringLiteral("excluded");
    default:
        return QStringLiteral("control");
    }
}

QString localCalibrationVerticalModelId(LocalCalibrationVerticalModel model)
{
    switch (model) {
    case LocalCalibrationVerticalModel::None:
        return QStringLiteral("none");
    case LocalCalibrationVerticalModel::Automatic:
        return QStringLiteral("automatic");
    case LocalCalibrationVerticalModel::InclinedPlane:
        return QStringLiteral("inclined_plane");
    default:
        return QStringLiteral("offset");
    }
}

LocalCalibrationPointRole localCalibrationPointRoleFromId(const QString& text,
                                                          LocalCalibrationPointRole fallback)
{
    const QString t = text.trimmed().toLower();
    if (t == u"control" || t == u"gcp" || t == u"ajuste")
        return LocalCalibrationPointRole::Control;
    if (t == u"check" || t == u"checkpoint" || t == u"comprobacion" || t == u"comprobación")
        return LocalCalibrationPointRole::Check;
    if (t == u"excluded" || t == u"exclude" || t == u"excluir" || t == u"omitido")
        return LocalCalibrationPointRole::Excluded;
    return fallback;
}

LocalCalibrationVerticalModel
localCalibrationVerticalModelFromId(const QString& text, LocalCalibrationVerticalModel fallback)
{
    const QString t = text.trimmed().toLower();
    if (t == u"none" || t == u"ninguno" || t == u"sin_ajuste")
        return LocalCalibrationVerticalModel::None;
    if (t == u"auto" || t == u"automatic" || t == u"automatico" || t == u"automático")
        return LocalCalibrationVerticalModel::Automatic;
    if (t == u"offset" || t == u"desplazamiento")
        return LocalCalibrationVerticalModel::Offset;
    if (t == u"inclined_plane" || t == u"plane" || t == u"plano_inclinado")
        return LocalCalibrationVerticalModel::InclinedPlane;
    return fallback;
}

// ---------------------------------------------------------------------------
// Point pair

QJsonObject LocalCalibrationPointPair::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("id"), id);
    o.insert(QStringLiteral("utm"), vec3Array(utm));
    o.insert(QStringLiteral("local"), vec3Array(local));
    o.insert(QStringLiteral("has_height"), hasHeight);
    o.insert(QStringLiteral("role"), localCalibrationPointRoleId(role));
    o.insert(QStringLiteral("vertical_role"), localCalibrationPointRoleId(effectiveVerticalRole()));
    return o;
}

LocalCalibrationPointPair LocalCalibrationPointPair::fromJson(const QJsonObject& object)
{
    LocalCalibrationPointPair pair;
    pair.id = object.value(QStringLiteral("id")).toString();
    const QJsonValue utmValue = object.value(QStringLiteral("utm"));
    const QJsonValue localValue = object.value(QStringLiteral("local"));
    vec3FromArray(utmValue, pair.utm);
    vec3FromArray(localValue, pair.local);
    const QJsonValue heightFlag = object.value(QStringLiteral("has_height"));
    if (heightFlag.isBool())
        pair.hasHeight = heightFlag.toBool();
    else
        pair.hasHeight = utmValue.toArray().size() >= 3 && localValue.toArray().size() >= 3;
    pair.role = localCalibrationPointRoleFromId(object.value(QStringLiteral("role")).toString(),
                                                LocalCalibrationPointRole::Control);
    if (object.contains(QStringLiteral("vertical_role"))) {
        pair.verticalRole = localCalibrationPointRoleFromId(
            object.value(QStringLiteral("vertical_role")).toString(), pair.role);
    }
    return pair;
}

// ---------------------------------------------------------------------------
// Calibration settings

QJsonObject LocalSiteCalibration::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("name"), name);
    o.insert(QStringLiteral("utm_zone"), utmZone);
    o.insert(QStringLiteral("hemisphere"), QString(hemisphere));
    o.insert(QStringLiteral("datum_label"), datumLabel);
    o.insert(QStringLiteral("fix_horizontal_scale"), fixHorizontalScale);
    o.insert(QStringLiteral("fixed_horizontal_scale"), fixedHorizontalScale);
    o.insert(QStringLiteral("fix_horizontal_rotation"), fixHorizontalRotation);
    o.insert(QStringLiteral("fixed_horizontal_rotation_degrees"), fixedHorizontalRotationDegrees);
    o.insert(QStringLiteral("vertical_model"), localCalibrationVerticalModelId(verticalModel));
    o.insert(QStringLiteral("use_project_height"), useProjectHeight);
    o.insert(QStringLiteral("project_height_m"), projectHeightM);
    o.insert(QStringLiteral("horizontal_residual_tolerance_m"), horizontalResidualToleranceM);
    o.insert(QStringLiteral("vertical_residual_tolerance_m"), verticalResidualToleranceM);
    QJsonArray pairArray;
    for (const LocalCalibrationPointPair& pair : pairs)
        pairArray.append(pair.toJson());
    o.insert(QStringLiteral("pairs"), pairArray);
    return o;
}

LocalSiteCalibration LocalSiteCalibration::fromJson(const QJsonObject& object)
{
    LocalSiteCalibration c;

    const QString readName = object.value(QStringLiteral("name")).toString().trimmed();
    if (!readName.isEmpty())
        c.name = readName;

    const QJsonValue zoneValue = object.value(QStringLiteral("utm_zone"));
    if (zoneValue.isDouble()) {
        // Clamp before converting so that a huge number cannot overflow the int.
        c.utmZone = static_cast<int>(std::clamp(zoneValue.toDouble(), 1.0, 60.0));
    }

    const QString hemi = object.value(QStringLiteral("hemisphere"))
                             .toString(QStringLiteral("S"))
                             .trimmed()
                             .toUpper();
    c.hemisphere = hemi.startsWith(QLatin1Char('N')) ? QLatin1Char('N') : QLatin1Char('S');

    const QString readDatum = object.value(QStringLiteral("datum_label")).toString().trimmed();
    if (!readDatum.isEmpty())
        c.datumLabel = readDatum;

    c.fixHorizontalScale = boolOr(object, QStringLiteral("fix_horizontal_scale"), false);
    c.fixedHorizontalScale = numberOr(object, QStringLiteral("fixed_horizontal_scale"), 1.0);
    c.fixHorizontalRotation = boolOr(object, QStringLiteral("fix_horizontal_rotation"), false);
    c.fixedHorizontalRotationDegrees =
        numberOr(object, QStringLiteral("fixed_horizontal_rotation_degrees"), 0.0);
    c.verticalModel = localCalibrationVerticalModelFromId(
        object.value(QStringLiteral("vertical_model")).toString(),
        LocalCalibrationVerticalModel::None);
    c.useProjectHeight = boolOr(object, QStringLiteral("use_project_height"), false);
    c.projectHeightM = numberOr(object, QStringLiteral("project_height_m"), 0.0);
    c.horizontalResidualToleranceM =
        toleranceFrom(object, QStringLiteral("horizontal_residual_tolerance_m"), 0.1);
    c.verticalResidualToleranceM =
        toleranceFrom(object, QStringLiteral("vertical_residual_tolerance_m"), 0.1);

    const QJsonArray pairArray = object.value(QStringLiteral("pairs")).toArray();
    for (const QJsonValue& element : pairArray) {
        if (element.isObject())
            c.pairs.append(LocalCalibrationPointPair::fromJson(element.toObject()));
    }
    return c;
}

// ---------------------------------------------------------------------------
// Datum tokens

QString datumTokenFor(Datum datum)
{
    return datum == Datum::PSAD56 ? QStringLiteral("PSAD56") : QStringLiteral("WGS84");
}

QString datumTokenFor(const CoordSystemParams& system)
{
    return system.normalizedDatumId();
}

QString normalizedDatumToken(const QString& text)
{
    QString out;
    const QString upper = text.trimmed().toUpper();
    out.reserve(upper.size());
    for (const QChar c : upper) {
        if (c.isSpace() || c == QLatin1Char('-') || c == QLatin1Char('_'))
            continue;
        out.append(c);
    }
    if (out == u"PROVISIONAL1956")
        return QStringLiteral("PSAD56");
    return out;
}

QString datumDisplayLabelForToken(const QString& text)
{
    const QString token = normalizedDatumToken(text);
    if (token == u"PSAD56")
        return QStringLiteral("PSAD 56");
    if (token == u"WGS84")
        return QStringLiteral("WGS 84");
    return text.trimmed();
}

QString alternativeDatumTokenFor(const QString& text)
{
    const QString token = normalizedDatumToken(text);
    if (token == u"WGS84")
        return QStringLiteral("PSAD56");
    if (token == u"PSAD56")
        return QStringLiteral("WGS84");
    return QString();
}

// ---------------------------------------------------------------------------
// Datum pivot

bool DatumPivot::isValid() const
{
    if (lotUuid.trimmed().isEmpty() || vertexId.trimmed().isEmpty())
        return false;
    if (!inClosedRange(refE, 160000.0, 840000.0) || !inClosedRange(targetE, 160000.0, 840000.0))
        return false;
    if (!inClosedRange(refN, 0.0, 10000000.0) || !inClosedRange(targetN, 0.0, 10000000.0))
        return false;
    const QString from = normalizedDatumToken(fromDatum);
    const QString to = normalizedDatumToken(toDatum);
    if (from.isEmpty() || to.isEmpty() || from == to || alternativeDatumTokenFor(from) != to)
        return false;
    if (zone < 17 || zone > 19)
        return false;
    const QChar h = hemisphere.toUpper();
    return h == QLatin1Char('N') || h == QLatin1Char('S');
}

bool DatumPivot::appliesTo(const CoordSystemParams& system) const
{
    return isValid() && system.canConvertDatum() &&
           normalizedDatumToken(fromDatum) == system.normalizedDatumId() && zone == system.zone &&
           hemisphere.toUpper() == system.hemisphere.toUpper();
}

QJsonObject DatumPivot::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("lot_uuid"), lotUuid);
    o.insert(QStringLiteral("vertex_id"), vertexId);
    o.insert(QStringLiteral("lot_display_name"), lotDisplayName);
    o.insert(QStringLiteral("ref_e"), refE);
    o.insert(QStringLiteral("ref_n"), refN);
    o.insert(QStringLiteral("target_e"), targetE);
    o.insert(QStringLiteral("target_n"), targetN);
    o.insert(QStringLiteral("from_datum"), normalizedDatumToken(fromDatum));
    o.insert(QStringLiteral("to_datum"), normalizedDatumToken(toDatum));
    o.insert(QStringLiteral("zone"), zone);
    // A null hemisphere (an invalid pivot) is written as an empty text, which reads
    // back as null.
    o.insert(QStringLiteral("hemisphere"),
             hemisphere.isNull() ? QString() : QString(hemisphere.toUpper()));
    const QString trimmedNote = note.trimmed();
    if (!trimmedNote.isEmpty())
        o.insert(QStringLiteral("note"), trimmedNote);
    return o;
}

DatumPivot DatumPivot::fromJson(const QJsonObject& object)
{
    DatumPivot p;
    p.lotUuid = object.value(QStringLiteral("lot_uuid")).toString();
    p.vertexId = object.value(QStringLiteral("vertex_id")).toString();
    p.lotDisplayName = object.value(QStringLiteral("lot_display_name")).toString();
    p.refE = numberOr(object, QStringLiteral("ref_e"), 0.0);
    p.refN = numberOr(object, QStringLiteral("ref_n"), 0.0);
    p.targetE = numberOr(object, QStringLiteral("target_e"), 0.0);
    p.targetN = numberOr(object, QStringLiteral("target_n"), 0.0);
    p.fromDatum = normalizedDatumToken(object.value(QStringLiteral("from_datum")).toString());
    p.toDatum = normalizedDatumToken(object.value(QStringLiteral("to_datum")).toString());
    // toInt gives the default for anything but a whole number within int range.
    p.zone = object.value(QStringLiteral("zone")).toInt(0);
    const QString hemi = object.value(QStringLiteral("hemisphere")).toString().trimmed().toUpper();
    p.hemisphere = hemi.isEmpty() ? QChar() : hemi.at(0);
    p.note = object.value(QStringLiteral("note")).toString();
    return p;
}

} // namespace Velmo
