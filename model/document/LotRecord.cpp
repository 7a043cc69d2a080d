// The lot record: one Velmo::Lot as a JSON object. The project document, the lot
// clipboard and the annotation-profile snapshots all carry this same record.

#include "lots/LotAnnotationEditing.h"
#include "model/JsonValues.h"
#include "model/Project.h"
#include "model/SurveyExtent.h"

#include <QJsonArray>
#include <QUuid>
#include <QtDebug>

#include <algorithm>
#include <cmath>
#include <optional>

namespace Velmo
{

namespace
{

// The vertex of one element of "vertices"; absent when its position lies beyond what a
// survey can hold (see withinSurveyExtent), which the caller skips with a warning.
std::optional<Vertex> lotVertexFromJson(const QJsonValue& value)
{
    Vertex v = vertexFromJson(value, {.qaVertexId = true});
    if (!withinSurveyExtent(v.pos))
        return std::nullopt;
    if (!std::isfinite(v.bulge))
        v.bulge = 0.0;
    if (v.has_pos_pre_conversion && !withinSurveyExtent(v.pos_pre_conversion))
        v.has_pos_pre_conversion = false;
    if (!v.has_pos_pre_conversion)
        v.pos_pre_conversion = Vec3{};
    return v;
}

// ---- registry data, boundaries and roles

struct ReportField {
    const char* key;
    QString ReportData::*member;
};

// The report strings in the order the record lists them.
constexpr ReportField kReportFields[] = {
    {"codigo_plano", &ReportData::codigo_plano},
    {"propietario", &ReportData::propietario},
    {"uso", &ReportData::uso},
    {"servicio_equipamiento", &ReportData::servicio_equipamiento},
    {"manzana", &ReportData::manzana},
    {"calle", &ReportData::calle},
    {"nombre", &ReportData::nombre},
    {"tipo_predio", &ReportData::tipo_predio},
    {"departamento", &ReportData::departamento},
    {"provincia", &ReportData::provincia},
    {"distrito", &ReportData::distrito},
    {"sector", &ReportData::sector},
    {"ubicacion", &ReportData::ubicacion},
    {"lote", &ReportData::lote},
    {"sublote", &ReportData::sublote},
    {"lote_matriz", &ReportData::lote_matriz},
    {"lote_matriz_ref", &ReportData::lote_matriz_ref},
    {"uc", &ReportData::uc},
    {"uc_ref", &ReportData::uc_ref},
};

QJsonObject reportToJson(const ReportData& report)
{
    // Every field is always written; starting from a shared object that already holds
    // all keys turns the common case (most fields empty) into a few value replacements
    // instead of a run of key insertions, which dominate the cost of a large save.
    static const QJsonObject allEmpty = [] {
        QJsonObject empty;
        for (const ReportField& field : kReportFields)
            empty.insert(QLatin1String(field.key), QString());
        return empty;
    }();
    QJsonObject o = allEmpty;
    for (const ReportField& field : kReportFields)
        if (!(report.*field.member).isEmpty())
            o.insert(QLatin1String(field.key), report.*field.member);
    if (report.estado_comercial != 0)
        o.insert(QLatin1String("estado_comercial"), report.estado_comercial);
    return o;
}

// Older records keep the report fields directly in the lot object: a field missing from
// "report_data" is taken from the top level of the record.
ReportData reportFromJson(const QJsonObject& record)
{
    const QJsonObject report = record.value(QLatin1String("report_data")).toObject();
    ReportData data;
    for (const ReportField& field : kReportFields) {
        const QLatin1String key(field.key);
        const QJsonValue value = report.contains(key) ? report.value(key) : record.value(key);
        if (value.isString())
            data.*field.member = value.toString();
        else if (key == QLatin1String("manzana"))
            data.*field.member = QStringLiteral("S/M"); // sin manzana
    }
    data.codigo_plano = data.codigo_plano.trimmed();
    const QJsonValue status = report.value(QLatin1String("estado_comercial"));
    if (status.isDouble()) {
        const double d = status.toDouble();
        if (std::isfinite(d) && d == std::trunc(d))
            data.estado_comercial = static_cast<int>(std::clamp(d, 0.0, 3.0));
    }
    return data;
}

// A lock time in ms since 1970: a number truncated toward zero, 0 when it does not fit.
qint64 timestampFromJson(const QJsonValue& value)
{
    if (!value.isDouble())
        return 0;
    const double t = std::trunc(value.toDouble());
    if (!std::isfinite(t) || std::abs(t) >= 9.2e18)
        return 0;
    return static_cast<qint64>(t);
}

QJsonObject subtramoToJson(const SubtramoInfo& s)
{
    QJsonObject o;
    o.insert(QLatin1String("start_id"), s.start_id);
    o.insert(QLatin1String("end_id"), s.end_id);
    o.insert(QLatin1String("colindante"), s.colindante);
    if (s.distancia > 0.0)
        o.insert(QLatin1String("distancia"), s.distancia);
    return o;
}

QJsonObject linderoToJson(const LinderoInfo& l)
{
    QJsonObject o;
    o.insert(QLatin1String("colindante"), l.colindante);
    o.insert(QLatin1String("tipo_colindante"), l.tipo_colindante);
    o.insert(QLatin1String("start_id"), l.start_id);
    o.insert(QLatin1String("end_id"), l.end_id);
    if (l.distancia > 0.0)
        o.insert(QLatin1String("distancia"), l.distancia);
    if (l.tramos > 0)
        o.insert(QLatin1String("tramos"), l.tramos);
    o.insert(QLatin1String("colindante_locked"), l.colindante_locked);
    if (!l.colindante_locked_reason.isEmpty())
        o.insert(QLatin1String("colindante_locked_reason"), l.colindante_locked_reason);
    if (l.colindante_locked_ts > 0)
        o.insert(QLatin1String("colindante_locked_ts"), l.colindante_locked_ts);
    QJsonArray subtramos;
    for (const SubtramoInfo& s : l.subtramos)
        subtramos.append(subtramoToJson(s));
    o.insert(QLatin1String("subtramos"), subtramos);
    return o;
}

LinderoInfo linderoFromJson(const QJsonObject& o)
{
    LinderoInfo l;
    l.colindante = stringOr(o, QLatin1String("colindante"));
    l.tipo_colindante = stringOr(o, QLatin1String("tipo_colindante"));
    l.start_id = jsonValueToString(o.value(QLatin1String("start_id")));
    l.end_id = jsonValueToString(o.value(QLatin1String("end_id")));
    l.distancia = numberOr(o, QLatin1String("distancia"), 0.0);
    l.tramos = intOr(o, QLatin1String("tramos"), 0);
    l.colindante_locked = boolOr(o, QLatin1String("colindante_locked"), false);
    l.colindante_locked_reason = stringOr(o, QLatin1String("colindante_locked_reason"));
    l.colindante_locked_ts = timestampFromJson(o.value(QLatin1String("colindante_locked_ts")));
    for (const QJsonValue& element : o.value(QLatin1String("subtramos")).toArray()) {
        if (!element.isObject())
            continue;
        const QJsonObject so = element.toObject();
        SubtramoInfo s;
        s.start_id = jsonValueToString(so.value(QLatin1String("start_id")));
        s.end_id = jsonValueToString(so.value(QLatin1String("end_id")));
        if (s.start_id.isEmpty() || s.end_id.isEmpty())
            continue; // a sub-segment needs both ends
        s.colindante = stringOr(so, QLatin1String("colindante"));
        s.distancia = numberOr(so, QLatin1String("distancia"), 0.0);
        l.subtramos.append(s);
    }
    return l;
}

QString affectationRoleName(int role)
{
    switch (role) {
    case 1:
        return QStringLiteral("matriz_afectada");
    case 2:
        return QStringLiteral("area_afectada");
    case 3:
        return QStringLiteral("area_remanente");
    default:
        return QString();
    }
}

// The role names come first: older documents kept the number and the names out of step,
// and the name is what the user chose.
int affectationRoleFromRecord(const QJsonObject& record)
{
    const auto named = [&record](const char* key) {
        const QJsonValue v = record.value(QLatin1String(key));
        return v.isString() ? affectationRoleFromString(v.toString()) : 0;
    };
    const auto numbered = [&record](const char* key) {
        const int n = intOr(record, QLatin1String(key), 0);
        return (n >= 1 && n <= 3) ? n : 0;
    };
    if (const int role = named("rol_afectacion"))
        return role;
    if (const int role = named("affectation_role_name"))
        return role;
    if (const int role = numbered("affectation_role"))
        return role;
    if (const int role = named("affectation_role"))
        return role;
    return numbered("rol_afectacion");
}

void writeMatrixLayerTracking(QJsonObject& o, const Lot& lot)
{
    if (!lot.hasMatrixLayerTracking())
        return;
    o.insert(QLatin1String("matrix_original_layer"), lot.matrix_original_layer);
    o.insert(QLatin1String("matrix_managed_layer"), lot.matrix_managed_layer);
    o.insert(QLatin1String("matrix_layer_auto_created"), lot.matrix_layer_auto_created);
    QJsonObject visibility;
    for (auto it = lot.matrix_semantic_visibility_before.cbegin();
         it != lot.matrix_semantic_visibility_before.cend(); ++it)
        visibility.insert(it.key(), it.value());
    o.insert(QLatin1String("matrix_semantic_visibility_before"), visibility);
}

// Needs the lot's layer already read: a tracked lot without a stored layer name falls
// back to its own layer.
void readMatrixLayerTracking(Lot& lot, const QJsonObject& record)
{
    const QLatin1String original("matrix_original_layer");
    const QLatin1String managed("matrix_managed_layer");
    const QLatin1String visibility("matrix_semantic_visibility_before");
    if (!record.contains(original) && !record.contains(managed) && !record.contains(visibility))
        return;
    const auto layerOr = [&](QLatin1String key) {
        const QJsonValue v = record.value(key);
        return canonicalPhysicalLayerName(v.isString() ? v.toString() : lot.layer);
    };
    lot.matrix_original_layer = layerOr(original);
    lot.matrix_managed_layer = layerOr(managed);
    lot.matrix_layer_auto_created =
        boolOr(record, QLatin1String("matrix_layer_auto_created"), false);
    const QJsonValue states = record.value(visibility);
    if (states.isObject()) {
        const QJsonObject object = states.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            const QString key = normalizedSemanticLayerKey(it.key());
            if (!key.isEmpty())
                lot.matrix_semantic_visibility_before.insert(key, !it.value().isBool() ||
                                                                      it.value().toBool());
        }
    }
}

// ---- label and annotation overrides

struct OverrideDouble {
    const char* key;
    bool (Lot::*has)() const;
    double (Lot::*get)() const;
    void (Lot::*set)(double);
};

constexpr OverrideDouble kOverrideDoubles[] = {
    {"central_label_owner_text_height", &Lot::hasCentralLabelOwnerTextHeightOverride,
     &Lot::centralLabelOwnerTextHeightOverride, &Lot::setCentralLabelOwnerTextHeightOverride},
    {"central_label_name_text_height", &Lot::hasCentralLabelNameTextHeightOverride,
     &Lot::centralLabelNameTextHeightOverride, &Lot::setCentralLabelNameTextHeightOverride},
    {"central_label_area_perimeter_text_height",
     &Lot::hasCentralLabelAreaPerimeterTextHeightOverride,
     &Lot::centralLabelAreaPerimeterTextHeightOverride,
     &Lot::setCentralLabelAreaPerimeterTextHeightOverride},
    {"centroid_text_height", &Lot::hasCentroidTextHeightOverride, &Lot::centroidTextHeightOverride,
     &Lot::setCentroidTextHeightOverride},
    {"vertex_label_text_height", &Lot::hasVertexLabelTextHeightOverride,
     &Lot::vertexLabelTextHeightOverride, &Lot::setVertexLabelTextHeightOverride},
    {"segment_distance_text_height", &Lot::hasSegmentDistanceTextHeightOverride,
     &Lot::segmentDistanceTextHeightOverride, &Lot::setSegmentDistanceTextHeightOverride},
    {"vertex_label_distance", &Lot::hasVertexLabelDistanceOverride,
     &Lot::vertexLabelDistanceOverride, &Lot::setVertexLabelDistanceOverride},
    {"vertex_circle_radius", &Lot::hasVertexCircleRadiusOverride, &Lot::vertexCircleRadiusOverride,
     &Lot::setVertexCircleRadiusOverride},
    {"segment_distance_label_distance", &Lot::hasSegmentDistanceLabelDistanceOverride,
     &Lot::segmentDistanceLabelDistanceOverride, &Lot::setSegmentDistanceLabelDistanceOverride},
    {"bearing_text_height", &Lot::hasBearingTextHeightOverride, &Lot::bearingTextHeightOverride,
     &Lot::setBearingTextHeightOverride},
    {"bearing_label_distance", &Lot::hasBearingLabelDistanceOverride,
     &Lot::bearingLabelDistanceOverride, &Lot::setBearingLabelDistanceOverride},
    {"angle_text_height", &Lot::hasAngleTextHeightOverride, &Lot::angleTextHeightOverride,
     &Lot::setAngleTextHeightOverride},
    {"angle_arc_radius", &Lot::hasAngleArcRadiusOverride, &Lot::angleArcRadiusOverride,
     &Lot::setAngleArcRadiusOverride},
    {"angle_arrow_size", &Lot::hasAngleArrowSizeOverride, &Lot::angleArrowSizeOverride,
     &Lot::setAngleArrowSizeOverride},
    {"angle_leader_length", &Lot::hasAngleLeaderLengthOverride, &Lot::angleLeaderLengthOverride,
     &Lot::setAngleLeaderLengthOverride},
    {"directrices_threshold", &Lot::hasDirectricesThresholdOverride,
     &Lot::directricesThresholdOverride, &Lot::setDirectricesThresholdOverride},
    {"directrix_length", &Lot::hasDirectrixLengthOverride, &Lot::directrixLengthOverride,
     &Lot::setDirectrixLengthOverride},
};

struct OverrideBool {
    const char* key;
    std::optional<bool> Lot::*member;
};

constexpr OverrideBool kOverrideBools[] = {
    {"central_label_outside", &Lot::central_label_outside},
    {"central_label_show_owner", &Lot::central_label_show_owner},
    {"central_label_show_name", &Lot::central_label_show_name},
    {"central_label_show_area", &Lot::central_label_show_area},
    {"central_label_show_perimeter", &Lot::central_label_show_perimeter},
    {"show_vertices", &Lot::show_vertices},
    {"show_angles", &Lot::show_angles},
    {"angle_leader", &Lot::angle_leader},
    {"use_directrices", &Lot::use_directrices},
};

std::optional<double> positiveFinite(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double d = value.toDouble();
    return (std::isfinite(d) && d > 0.0) ? std::optional<double>(d) : std::nullopt;
}

// Degrees within 0..360 (360 kept); other angles reduced into [0, 360).
double normalizedRotationDegrees(double degrees)
{
    if (degrees >= 0.0 && degrees <= 360.0)
        return degrees;
    double r = std::fmod(degrees, 360.0);
    if (r < 0.0)
        r += 360.0;
    return r + 0.0; // no negative zero
}

void writeLabelOverrides(QJsonObject& o, const Lot& lot)
{
    for (const OverrideBool& b : kOverrideBools) {
        if (const std::optional<bool>& value = lot.*b.member)
            o.insert(QLatin1String(b.key), *value);
    }
    if (lot.central_label_offset.x() != 0.0 || lot.central_label_offset.y() != 0.0)
        o.insert(QLatin1String("central_label_offset"), pointArray(lot.central_label_offset));
    if (lot.central_callout_style)
        o.insert(QLatin1String("central_callout_style"),
                 *lot.central_callout_style == LotCentralCallout::Style::Leader
                     ? QStringLiteral("leader")
                     : QStringLiteral("frame"));
    if (lot.central_callout_gap_factor)
        o.insert(QLatin1String("central_callout_gap_factor"), *lot.central_callout_gap_factor);
    if (lot.central_callout_arrow_factor)
        o.insert(QLatin1String("central_callout_arrow_factor"), *lot.central_callout_arrow_factor);
    if (lot.central_callout_segment)
        o.insert(QLatin1String("central_callout_segment"), *lot.central_callout_segment);
    if (lot.central_label_rotation_deg)
        o.insert(QLatin1String("central_label_rotation_deg"), *lot.central_label_rotation_deg);
    for (const OverrideDouble& d : kOverrideDoubles) {
        if ((lot.*d.has)())
            o.insert(QLatin1String(d.key), (lot.*d.get)());
    }
    if (lot.vertex_circle_fill)
        o.insert(QLatin1String("vertex_circle_fill"), lot.vertex_circle_fill->toJson());
}

void readLabelOverrides(Lot& lot, const QJsonObject& record)
{
    for (const OverrideBool& b : kOverrideBools) {
        const QJsonValue v = record.value(QLatin1String(b.key));
        if (v.isBool())
            lot.*b.member = v.toBool();
    }
    if (const std::optional<QPointF> offset = finitePointFromPair(
            record.value(QLatin1String("central_label_offset")), PairElements::NonNumbersReadZero))
        lot.central_label_offset = *offset;
    if (const QJsonValue v = record.value(QLatin1String("central_callout_style")); v.isString()) {
        const QString style = v.toString().trimmed().toLower();
        static const QStringList leaderWords = {QStringLiteral("leader"),
                                                QStringLiteral("directriz"),
                                                QStringLiteral("mleader"), QStringLiteral("linea")};
        if (!style.isEmpty())
            lot.central_callout_style = leaderWords.contains(style)
                                            ? LotCentralCallout::Style::Leader
                                            : LotCentralCallout::Style::Frame;
    }
    lot.central_callout_gap_factor =
        positiveFinite(record.value(QLatin1String("central_callout_gap_factor")));
    lot.central_callout_arrow_factor =
        positiveFinite(record.value(QLatin1String("central_callout_arrow_factor")));
    if (const int segment = intOr(record, QLatin1String("central_callout_segment"), -1);
        segment >= 0)
        lot.central_callout_segment = segment;
    if (const QJsonValue v = record.value(QLatin1String("central_label_rotation_deg"));
        v.isDouble() && std::isfinite(v.toDouble()))
        lot.central_label_rotation_deg = normalizedRotationDegrees(v.toDouble());
    for (const OverrideDouble& d : kOverrideDoubles) {
        const QJsonValue v = record.value(QLatin1String(d.key));
        if (v.isDouble())
            (lot.*d.set)(v.toDouble()); // the setter drops non-finite values and clamps
    }
    if (const QJsonValue v = record.value(QLatin1String("vertex_circle_fill")); v.isObject()) {
        // Read through the JSON form once more so that the stored fill is exactly what
        // the next save writes.
        const VertexCircleFill read = VertexCircleFill::fromJson(v.toObject());
        lot.vertex_circle_fill = VertexCircleFill::fromJson(read.toJson());
    }
}

} // namespace

QJsonObject Project::lotToJson(const Lot& lot) const
{
    QJsonObject o;
    o.insert(QLatin1String("uuid"), lot.uuid);
    LotAnnotationEditing::writeLotJson(o, lot);

    o.insert(QLatin1String("display_name"), lot.display_name);
    o.insert(QLatin1String("nombre_capa"), lot.layer);
    o.insert(QLatin1String("id_lote"), lot.id_lote);
    o.insert(QLatin1String("handle"), lot.handle);
    o.insert(QLatin1String("source_type"), lot.source_type);
    o.insert(QLatin1String("servicio_equipamiento"), lot.report_data.servicio_equipamiento);

    o.insert(QLatin1String("is_visible"), lot.is_visible);
    o.insert(QLatin1String("archived"), lot.archived);
    o.insert(QLatin1String("es_servidumbre"), lot.es_servidumbre);
    o.insert(QLatin1String("es_calle"), lot.es_calle);
    if (lot.labels_hidden)
        o.insert(QLatin1String("labels_hidden"), true);
    if (lot.color_r >= 0 && lot.color_g >= 0 && lot.color_b >= 0)
        o.insert(QLatin1String("color_rgb"), QJsonArray{lot.color_r, lot.color_g, lot.color_b});
    if (lot.stroke_width > 0.01)
        o.insert(QLatin1String("stroke_width"), lot.stroke_width);
    if (lot.linetype_override >= 0)
        o.insert(QLatin1String("linetype_override"), lot.linetype_override);
    if (lot.linetype_scale_override > 0.0)
        o.insert(QLatin1String("linetype_scale_override"), lot.linetype_scale_override);

    writeMatrixLayerTracking(o, lot);
    writeLabelOverrides(o, lot);

    if (lot.sent_to_background)
        o.insert(QLatin1String("_sent_to_background"), true);
    if (!lot.fill_hatch_pattern.isEmpty())
        o.insert(QLatin1String("fill_hatch_pattern"), lot.fill_hatch_pattern);
    if (lot.solid_fill)
        o.insert(QLatin1String("solid_fill"), QJsonObject{{QLatin1String("r"), lot.fill_r},
                                                          {QLatin1String("g"), lot.fill_g},
                                                          {QLatin1String("b"), lot.fill_b},
                                                          {QLatin1String("a"), lot.fill_a}});
    o.insert(QLatin1String("frente_hacia"), lot.frente_hacia);

    // Vertex QA identities only matter to manual annotation edits, which refer to
    // vertices by them; without edits in the record (none, or none that could be
    // written) they are not worth keeping stable, and a record read back without them
    // writes the same again.
    const bool withQaIds = o.contains(QLatin1String("qa_annotations_v1"));
    QJsonArray vertices;
    for (const Vertex& v : lot.vertices)
        vertices.append(vertexToJson(v, {.blankId = true, .qaVertexId = withQaIds}));
    o.insert(QLatin1String("vertices"), vertices);

    lot.ensureMetrics();
    o.insert(QLatin1String("metricas"),
             QJsonObject{{QLatin1String("area"), lot.area},
                         {QLatin1String("perimetro"), lot.perimetro},
                         {QLatin1String("centro"), vec3Array(lot.centro)}});
    lot.ensureMetrics();
    o.insert(QLatin1String("is_ccw"), lot.is_ccw);
    if (const QString datum = lot.datum_pre_conversion.trimmed(); !datum.isEmpty())
        o.insert(QLatin1String("datum_pre_conversion"), datum);

    o.insert(QLatin1String("report_data"), reportToJson(lot.report_data));
    QJsonObject linderos;
    for (auto it = lot.linderos.cbegin(); it != lot.linderos.cend(); ++it)
        linderos.insert(it.key(), linderoToJson(it.value()));
    o.insert(QLatin1String("linderos"), linderos);
    if (!lot.gis_attr_names.isEmpty() && lot.gis_attr_names.size() == lot.gis_attr_values.size()) {
        o.insert(QLatin1String("gis_attr_names"), QJsonArray::fromStringList(lot.gis_attr_names));
        o.insert(QLatin1String("gis_attr_values"), QJsonArray::fromStringList(lot.gis_attr_values));
    }
    QJsonObject neighbours;
    for (auto it = lot.colindantes_por_tramo.cbegin(); it != lot.colindantes_por_tramo.cend(); ++it)
        neighbours.insert(it.key(), QJsonArray::fromStringList(it.value()));
    o.insert(QLatin1String("colindantes_por_tramo"), neighbours);
    o.insert(QLatin1String("subdivision_role"), lot.subdivision_role);
    o.insert(QLatin1String("affectation_role"), lot.affectation_role);
    const QString roleName = affectationRoleName(lot.affectation_role);
    o.insert(QLatin1String("affectation_role_name"), roleName);
    o.insert(QLatin1String("rol_afectacion"), roleName);

    if (!lot.directrix_overrides.isEmpty())
        o.insert(QLatin1String("directrix_overrides"),
                 directrixOverridesToJson(lot.directrix_overrides));
    return o;
}

Lot Project::lotFromJson(const QJsonObject& record) const
{
    Lot lot;
    if (const QString uuid = stringOr(record, QLatin1String("uuid")); !uuid.isEmpty())
        lot.uuid = uuid;

    if (record.value(QLatin1String("display_name")).isString())
        lot.display_name = record.value(QLatin1String("display_name")).toString();
    else
        lot.display_name = stringOr(record, QLatin1String("nombre"));
    QString layer =
        stringOr(record, QLatin1String("nombre_capa"), stringOr(record, QLatin1String("layer")));
    lot.layer = canonicalPhysicalLayerName(layer);
    lot.id_lote = stringOr(record, QLatin1String("id_lote"));
    lot.handle = stringOr(record, QLatin1String("handle"));
    lot.source_type = stringOr(record, QLatin1String("source_type"), QStringLiteral("dxf"));

    lot.is_visible = boolOr(record, QLatin1String("is_visible"), true);
    lot.archived = boolOr(record, QLatin1String("archived"), false);
    lot.es_servidumbre = boolOr(record, QLatin1String("es_servidumbre"), false);
    lot.es_calle = boolOr(record, QLatin1String("es_calle"), false);
    lot.labels_hidden = boolOr(record, QLatin1String("labels_hidden"), false);

    if (const QJsonValue rgb = record.value(QLatin1String("color_rgb")); rgb.isArray()) {
        const QJsonArray a = rgb.toArray();
        if (a.size() >= 3) {
            const int r = intElement(a.at(0)), g = intElement(a.at(1)), b = intElement(a.at(2));
            const bool inRange = r >= 0 && r <= 255 && g >= 0 && g <= 255 && b >= 0 && b <= 255;
            lot.color_r = inRange ? r : -1;
            lot.color_g = inRange ? g : -1;
            lot.color_b = inRange ? b : -1;
        }
    }
    if (const QJsonValue w = record.value(QLatin1String("stroke_width")); w.isDouble()) {
        const double d = w.toDouble();
        lot.stroke_width = (std::isfinite(d) && d > 0.01) ? d : 0.0;
    }
    if (const QJsonValue lt = record.value(QLatin1String("linetype_override")); lt.isDouble()) {
        const double d = lt.toDouble();
        lot.linetype_override = (std::isfinite(d) && d >= 0 && d == std::trunc(d) && d <= 1e9)
                                    ? static_cast<int>(d)
                                    : -1;
    } else if (const QJsonValue legacy = record.value(QLatin1String("linetype"));
               legacy.isString()) {
        lot.linetype_override = static_cast<int>(cadLinetypeFromString(legacy.toString()));
    }
    auto positiveScale = [](double d) { return (std::isfinite(d) && d > 0.0) ? d : 0.0; };
    if (const QJsonValue s = record.value(QLatin1String("linetype_scale_override")); s.isDouble())
        lot.linetype_scale_override = positiveScale(s.toDouble());
    else if (const QJsonValue legacy = record.value(QLatin1String("linetype_scale"));
             legacy.isDouble())
        lot.linetype_scale_override = positiveScale(legacy.toDouble());

    readMatrixLayerTracking(lot, record);
    readLabelOverrides(lot, record);

    lot.sent_to_background = boolOr(record, QLatin1String("_sent_to_background"), false);
    lot.fill_hatch_pattern = record.value(QLatin1String("fill_hatch_pattern")).toObject();
    lot.fill_hatch_pattern.remove(QLatin1String("paths"));
    if (record.contains(QLatin1String("solid_fill"))) {
        const QJsonObject fill = record.value(QLatin1String("solid_fill")).toObject();
        lot.solid_fill = true;
        const int r = intOr(fill, QLatin1String("r"), 200);
        const int g = intOr(fill, QLatin1String("g"), 200);
        const int b = intOr(fill, QLatin1String("b"), 200);
        const int a = intOr(fill, QLatin1String("a"), 255);
        auto ok = [](int c) { return c >= 0 && c <= 255; };
        if (ok(r) && ok(g) && ok(b) && ok(a)) {
            lot.fill_r = r;
            lot.fill_g = g;
            lot.fill_b = b;
            lot.fill_a = a;
        } else {
            lot.fill_r = lot.fill_g = lot.fill_b = lot.fill_a = 0;
        }
    }
    lot.frente_hacia = stringOr(record, QLatin1String("frente_hacia"), QStringLiteral("Norte"));

    if (const QJsonValue vs = record.value(QLatin1String("vertices")); vs.isArray()) {
        const QJsonArray array = vs.toArray();
        lot.vertices.reserve(array.size());
        qsizetype skipped = 0;
        for (const QJsonValue& v : array) {
            if (std::optional<Vertex> vertex = lotVertexFromJson(v))
                lot.vertices.append(std::move(*vertex));
            else
                ++skipped;
        }
        if (skipped > 0)
            qWarning().noquote() << QStringLiteral("[Lotes] Lote %1: se omitieron %2 vértices con "
                                                   "coordenadas no válidas o fuera de ±1e9 m")
                                        .arg(lot.uuid)
                                        .arg(skipped);
    }
    lot.metricsDirty = true;
    lot.datum_pre_conversion = stringOr(record, QLatin1String("datum_pre_conversion")).trimmed();

    lot.report_data = reportFromJson(record);
    if (const QJsonValue v = record.value(QLatin1String("linderos")); !v.isUndefined()) {
        const QJsonObject sides = v.toObject();
        for (auto it = sides.begin(); it != sides.end(); ++it)
            lot.linderos.insert(it.key(), linderoFromJson(it.value().toObject()));
    }
    if (record.contains(QLatin1String("gis_attr_names"))) {
        QStringList names = stringListFromArray(record.value(QLatin1String("gis_attr_names")));
        QStringList values = stringListFromArray(record.value(QLatin1String("gis_attr_values")));
        // The two lists are parallel: a pair of unequal length cannot be matched up.
        if (names.size() == values.size()) {
            lot.gis_attr_names = names;
            lot.gis_attr_values = values;
        }
    }
    if (const QJsonValue v = record.value(QLatin1String("colindantes_por_tramo")); v.isObject()) {
        const QJsonObject segments = v.toObject();
        for (auto it = segments.begin(); it != segments.end(); ++it)
            lot.colindantes_por_tramo.insert(it.key(), stringListFromArray(it.value()));
    }
    lot.subdivision_role = intOr(record, QLatin1String("subdivision_role"), 0);
    lot.affectation_role = affectationRoleFromRecord(record);

    if (record.contains(QLatin1String("directrix_overrides")))
        lot.directrix_overrides =
            directrixOverridesFromJson(record.value(QLatin1String("directrix_overrides")));

    // Last: the edits refer to the lot's uuid and to its vertices by their QA ids.
    if (!LotAnnotationEditing::decodeLotJson(lot, record))
        qWarning().noquote()
            << "[Anotaciones] Ajustes de anotación inválidos; se conserva el cálculo automático";
    return lot;
}

} // namespace Velmo
