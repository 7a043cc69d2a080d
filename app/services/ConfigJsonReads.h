#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <cmath>
#include <limits>

namespace Velmo::ConfigJson
{

// Typed reads of the configuration files: a missing key or a value of another JSON
// type yields the fallback. Strings are taken unchanged (the empty one included);
// integers only as whole numbers within the 32-bit range; bools only as true/false.

inline QString readString(const QJsonObject& o, const QString& key, const QString& fallback)
{
    const QJsonValue v = o.value(key);
    return v.isString() ? v.toString() : fallback;
}

inline int readInt(const QJsonObject& o, const QString& key, int fallback)
{
    const QJsonValue v = o.value(key);
    if (!v.isDouble())
        return fallback;
    const double d = v.toDouble();
    if (!std::isfinite(d) || d != std::floor(d) ||
        d < static_cast<double>(std::numeric_limits<int>::min()) ||
        d > static_cast<double>(std::numeric_limits<int>::max()))
        return fallback;
    return static_cast<int>(d);
}

inline double readDouble(const QJsonObject& o, const QString& key, double fallback)
{
    const QJsonValue v = o.value(key);
    if (!v.isDouble() || !std::isfinite(v.toDouble()))
        return fallback;
    return v.toDouble();
}

inline bool readBool(const QJsonObject& o, const QString& key, bool fallback)
{
    const QJsonValue v = o.value(key);
    return v.isBool() ? v.toBool() : fallback;
}

inline QJsonObject readObject(const QJsonObject& o, const QString& key)
{
    return o.value(key).toObject(); // another type gives an empty object
}

inline QJsonArray readArray(const QJsonObject& o, const QString& key)
{
    return o.value(key).toArray(); // another type gives an empty array
}

} // namespace Velmo::ConfigJson
