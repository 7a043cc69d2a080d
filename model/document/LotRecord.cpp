// The lot record: one Velmo::Lot as a JSON object. The project document, the lot
// clipboard and the annotation-profile snapshots all carry this same record.

#include "model/Project.h"
#include "model/document/JsonValues.h"

#include <QJsonArray>
#include <QUuid>

#include <cmath>

namespace Velmo {

namespace {

QJsonObject vertexToJson(const Vertex& v, bool withQaId)
{
    QJsonObject o;
    o.insert(QLatin1String("pos"), vec3Array(v.pos));
    o.insert(QLatin1String("id"), v.id);
    if (withQaId)
        o.insert(QLatin1String("qa_vertex_id"), v.qa_vertex_id.toString(QUuid::WithoutBraces));
    if (std::abs(v.bulge) > 1e-10)
        o.insert(QLatin1String("bulge"), v.bulge);
    if (v.has_pos_pre_conversion)
        o.insert(QLatin1String("pos_pre_conversion"), vec3Array(v.pos_pre_conversion));
    return o;
}

Vertex vertexFromJson(const QJsonValue& value)
{
    Vertex v;
    if (!value.isObject())
        return v;
    const QJsonObject o = value.toObject();
    vec3FromArray(o.value(QLatin1String("pos")), v.pos);
    v.id = jsonValueToString(o.value(QLatin1String("id")));
    if (o.contains(QLatin1String("qa_vertex_id")))
        v.qa_vertex_id = QUuid::fromString(o.value(QLatin1String("qa_vertex_id")).toString());
    v.bulge = numberOr(o, QLatin1String("bulge"), 0.0);
    if (o.contains(QLatin1String("pos_pre_conversion")))
        v.has_pos_pre_conversion =
            vec3FromArray(o.value(QLatin1String("pos_pre_conversion")), v.pos_pre_conversion);
    return v;
}

} // namespace

QJsonObject Project::lotToJson(const Lot& lot) const
{
    QJsonObject o;
    o.insert(QLatin1String("uuid"), lot.uuid);

    o.insert(QLatin1String("display_name"), lot.display_name);
    o.insert(QLatin1String("nombre_capa"), lot.layer);
    o.insert(QLatin1String("id_lote"), lot.id_lote);
    o.insert(QLatin1String("handle"), lot.handle);
    o.insert(QLatin1String("source_type"), lot.source_type);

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

    if (lot.sent_to_background)
        o.insert(QLatin1String("_sent_to_background"), true);
    if (!lot.fill_hatch_pattern.isEmpty())
        o.insert(QLatin1String("fill_hatch_pattern"), lot.fill_hatch_pattern);
    if (lot.solid_fill)
        o.insert(QLatin1String("solid_fill"),
                 QJsonObject{{QLatin1String("r"), lot.fill_r},
                             {QLatin1String("g"), lot.fill_g},
                             {QLatin1String("b"), lot.fill_b},
                             {QLatin1String("a"), lot.fill_a}});

    // Vertex QA identities only matter to manual annotation edits, which refer to
    // vertices by them; without edits they are not worth keeping stable.
    const bool withQaIds = lot.annotationDocument != nullptr;
    QJsonArray vertices;
    for (const Vertex& v : lot.vertices)
        vertices.append(vertexToJson(v, withQaIds));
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
    QString layer = stringOr(record, QLatin1String("nombre_capa"),
                             stringOr(record, QLatin1String("layer")));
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
        lot.linetype_override =
            (std::isfinite(d) && d >= 0 && d == std::trunc(d) && d <= 1e9) ? static_cast<int>(d) : -1;
    } else if (const QJsonValue legacy = record.value(QLatin1String("linetype")); legacy.isString()) {
        lot.linetype_override = static_cast<int>(cadLinetypeFromString(legacy.toString()));
    }
    auto positiveScale = [](double d) { return (std::isfinite(d) && d > 0.0) ? d : 0.0; };
    if (const QJsonValue s = record.value(QLatin1String("linetype_scale_override")); s.isDouble())
        lot.linetype_scale_override = positiveScale(s.toDouble());
    else if (const QJsonValue legacy = record.value(QLatin1String("linetype_scale")); legacy.isDouble())
        lot.linetype_scale_override = positiveScale(legacy.toDouble());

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

    if (const QJsonValue vs = record.value(QLatin1String("vertices")); vs.isArray()) {
        const QJsonArray array = vs.toArray();
        lot.vertices.reserve(array.size());
        for (const QJsonValue& v : array)
            lot.vertices.append(vertexFromJson(v));
    }
    lot.metricsDirty = true;
    lot.datum_pre_conversion = stringOr(record, QLatin1String("datum_pre_conversion")).trimmed();
    return lot;
}

} // namespace Velmo
