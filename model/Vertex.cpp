#include "model/Vertex.h"

#include "model/JsonValues.h"
#include "model/Uuid.h"

#include <cmath>

namespace Velmo
{

Vertex::Vertex() : qa_vertex_id(fastRandomUuid()) {}

double Vertex::segmentLengthTo(const Vertex& next) const
{
    const double chord = std::hypot(next.pos.x - pos.x, next.pos.y - pos.y);
    if (!std::isfinite(bulge) || std::abs(bulge) < kStraightBulge || chord < 1e-10)
        return chord;
    const double halfAngle = 2.0 * std::atan(bulge);
    const double s = std::sin(halfAngle);
    if (std::abs(s) < 1e-15)
        return chord;
    // radius = chord / (2 |sin(θ/2)|), arc length = radius · |θ| with θ = 4·atan(bulge)
    return std::abs(4.0 * std::atan(bulge)) * chord / (2.0 * std::abs(s));
}

bool isStoredBulge(double bulge)
{
    return std::abs(bulge) > kStraightBulge;
}

QJsonObject vertexToJson(const Vertex& v, VertexRecordOptions options)
{
    QJsonObject o;
    o.insert(QLatin1String("pos"), vec3Array(v.pos));
    if (options.blankId || !v.id.trimmed().isEmpty())
        o.insert(QLatin1String("id"), v.id);
    if (options.qaVertexId)
        o.insert(QLatin1String("qa_vertex_id"), v.qa_vertex_id.toString(QUuid::WithoutBraces));
    if (isStoredBulge(v.bulge))
        o.insert(QLatin1String("bulge"), v.bulge);
    if (v.has_pos_pre_conversion)
        o.insert(QLatin1String("pos_pre_conversion"), vec3Array(v.pos_pre_conversion));
    return o;
}

Vertex vertexFromJson(const QJsonValue& value, VertexRecordOptions options)
{
    Vertex v;
    if (!value.isObject())
        return v;
    const QJsonObject o = value.toObject();
    vec3FromArray(o.value(QLatin1String("pos")), v.pos);
    v.id = jsonValueToString(o.value(QLatin1String("id")));
    if (options.qaVertexId && o.contains(QLatin1String("qa_vertex_id")))
        v.qa_vertex_id = QUuid::fromString(o.value(QLatin1String("qa_vertex_id")).toString());
    v.bulge = numberOr(o, QLatin1String("bulge"), 0.0);
    if (o.contains(QLatin1String("pos_pre_conversion")))
        v.has_pos_pre_conversion =
            vec3FromArray(o.value(QLatin1String("pos_pre_conversion")), v.pos_pre_conversion);
    return v;
}

} // namespace Velmo
