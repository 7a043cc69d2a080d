#pragma once

// Typed readers of JSON members, shared by every record that the project stores.
// Each returns the member when it has the JSON type asked for, else the fallback, so
// that a missing key, null or a value of the wrong type never fails a reader.

#include <QJsonObject>
#include <QJsonValue>
#include <QLatin1String>
#include <QString>

#include <cmath>
#include <limits>

namespace Velmo
{

inline QString stringOr(const QJsonObject& o, QLatin1String key, const QString& fallback = {})
{
    const QJsonValue v = o.value(key);
    return v.isString() ? v.toString() : fallback;
}

inline bool boolOr(const QJsonObject& o, QLatin1String key, bool fallback)
{
    const QJsonValue v = o.value(key);
    return v.isBool() ? v.toBool() : fallback;
}

inline double numberOr(const QJsonObject& o, QLatin1String key, double fallback)
{
    const QJsonValue v = o.value(key);
    return v.isDouble() ? v.toDouble() : fallback;
}

// A JSON number with a whole value inside the int range, else the fallback.
inline int wholeNumberOr(const QJsonValue& v, int fallback)
{
    if (!v.isDouble())
        return fallback;
    const double d = v.toDouble();
    if (!std::isfinite(d) || d != std::trunc(d) || d < std::numeric_limits<int>::min() ||
        d > std::numeric_limits<int>::max())
        return fallback;
    return static_cast<int>(d);
}

inline int intOr(const QJsonObject& o, QLatin1String key, int fallback)
{
    return wholeNumberOr(o.value(key), fallback);
}

// An integer element of an array: a whole number that fits an int, else 0.
inline int intElement(const QJsonValue& value)
{
    return wholeNumberOr(value, 0);
}

inline QJsonObject objectOr(const QJsonObject& o, QLatin1String key)
{
    const QJsonValue v = o.value(key);
    return v.isObject() ? v.toObject() : QJsonObject();
}

} // namespace Velmo
