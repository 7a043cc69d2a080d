#include "lots/lotizacion/LotizacionJson.h"

#include "model/JsonReaders.h"
#include "model/SurveyExtent.h"

#include <QtDebug>

#include <cmath>
#include <limits>
#include <set>

namespace Velmo::lotizacion
{

QJsonArray doubleArrayToJson(const QList<double>& values)
{
    QJsonArray out;
    for (double v : values)
        out.append(v);
    return out;
}

QJsonArray vec3ArrayToJson(const QList<Vec3>& points)
{
    QJsonArray out;
    for (const Vec3& p : points)
        out.append(QJsonArray{p.x, p.y, p.z});
    return out;
}

QJsonArray intArrayToJson(const QList<int>& values)
{
    QJsonArray out;
    for (int v : values)
        out.append(v);
    return out;
}

QString jsonString(const QJsonObject& object, const QString& key, const QString& fallback)
{
    const QJsonValue v = object.value(key);
    return v.isString() ? v.toString() : fallback;
}

QList<double> doubleArrayFromJson(const QJsonArray& array)
{
    QList<double> out;
    out.reserve(array.size());
    for (const QJsonValue& v : array)
        out.append(v.isDouble() ? v.toDouble() : 0.0);
    return out;
}

QList<int> intArrayFromJson(const QJsonArray& array)
{
    QList<int> out;
    out.reserve(array.size());
    for (const QJsonValue& v : array)
        out.append(jsonInt(v, -1));
    return out;
}

QList<Vec3> vec3ArrayFromJson(const QJsonArray& array)
{
    QList<Vec3> out;
    out.reserve(array.size());
    qsizetype beyond = 0;
    for (const QJsonValue& entry : array) {
        const QJsonArray a = entry.toArray();
        if (a.size() < 2)
            continue;
        const Vec3 p{jsonNumber(a.at(0), 0.0), jsonNumber(a.at(1), 0.0),
                     a.size() > 2 ? jsonNumber(a.at(2), 0.0) : 0.0};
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

double jsonNumber(const QJsonValue& value, double fallback)
{
    return value.isDouble() ? value.toDouble() : fallback;
}

int jsonInt(const QJsonValue& value, int fallback)
{
    return wholeNumberOr(value, fallback);
}

bool jsonBool(const QJsonValue& value, bool fallback)
{
    return value.isBool() ? value.toBool() : fallback;
}

QJsonArray jsonArray(const QJsonValue& value)
{
    return value.isArray() ? value.toArray() : QJsonArray();
}

} // namespace Velmo::lotizacion
