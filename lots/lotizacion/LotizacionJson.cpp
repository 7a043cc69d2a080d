#include "lots/lotizacion/LotizacionJson.h"

#include "model/SurveyExtent.h"

#include <QtDebug>

#include <cmath>
#include <set>

namespace Velmo::lotizacion
{

QList<Vec3> vec3ArrayFromJson(const QJsonValue& value)
{
    QList<Vec3> out;
    qsizetype beyond = 0;
    for (const Vec3& p : vec3ListFromArray(value)) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            continue;
        if (withinSurveyExtent(p))
            out.append(p);
        else
            ++beyond;
    }
    if (beyond > 0)
        qWarning().noquote()
            << QStringLiteral("[Lotización] Se omitieron %1 puntos con coordenadas fuera de ±1e9 m")
                   .arg(beyond);
    return out;
}

QList<int> normalizedEdgeIndices(const QList<int>& indices, int n)
{
    if (n <= 0)
        return {};
    std::set<int> kept;
    for (int i : indices) {
        if (i >= 0 && i < n)
            kept.insert(i);
    }
    return QList<int>(kept.begin(), kept.end());
}

QList<Vec3> cleanPointSequence(const QList<Vec3>& points)
{
    QList<Vec3> out;
    out.reserve(points.size());
    for (const Vec3& p : points) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            continue;
        if (!out.isEmpty() && std::hypot(p.x - out.last().x, p.y - out.last().y) <= 1e-7)
            continue;
        out.append(p);
    }
    return out;
}

} // namespace Velmo::lotizacion
