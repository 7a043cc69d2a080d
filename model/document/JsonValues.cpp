#include "model/document/JsonValues.h"

#include <cmath>
#include <limits>

namespace Velmo
{

QString jsonValueToString(const QJsonValue& value)
{
    if (value.isString())
        return value.toString();
    if (!value.isDouble())
        return QString();
    const double d = value.toDouble();
    if (std::isfinite(d) && d == std::trunc(d) && std::abs(d) < 1e15)
        return QString::number(static_cast<qint64>(d));
    return QString::number(d, 'g', 15);
}

QColor colorFromJson(const QJsonObject& object, const QString& key, const QColor& fallback)
{
    const QString text = object.value(key).toString(fallback.name(QColor::HexRgb));
    const QColor color = QColor::fromString(text);
    return color.isValid() ? color : fallback;
}

QJsonArray pointArray(const QPointF& point)
{
    return QJsonArray{point.x(), point.y()};
}

QJsonArray vec3Array(const Vec3& v)
{
    return QJsonArray{v.x, v.y, v.z};
}

bool vec3FromArray(const QJsonValue& value, Vec3& out)
{
    if (!value.isArray())
        return false;
    const QJsonArray a = value.toArray();
    if (a.size() < 2)
        return false;
    out.x = a.at(0).toDouble(0.0);
    out.y = a.at(1).toDouble(0.0);
    out.z = a.size() > 2 ? a.at(2).toDouble(0.0) : 0.0;
    return true;
}

} // namespace Velmo
