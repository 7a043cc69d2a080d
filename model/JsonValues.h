#pragma once

// The JSON readers and writers shared by every record that the project stores.
//
// Readers never fail: each returns the value when it has the JSON type asked for,
// else the fallback, so that a missing key, null or a value of the wrong type reads
// as the default. Points travel as [x, y], 3D points as [x, y, z].

#include "model/Vec3.h"

#include <QColor>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QLatin1String>
#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <optional>

namespace Velmo
{

// ---- one value

inline QString stringOr(const QJsonValue& v, const QString& fallback = {})
{
    return v.isString() ? v.toString() : fallback;
}

inline bool boolOr(const QJsonValue& v, bool fallback)
{
    return v.isBool() ? v.toBool() : fallback;
}

// No finiteness test: an in-memory value may hold NaN or infinity.
inline double numberOr(const QJsonValue& v, double fallback)
{
    return v.isDouble() ? v.toDouble() : fallback;
}

// A JSON number with a whole value inside the int range, else the fallback.
int wholeNumberOr(const QJsonValue& v, int fallback);

// An integer element of an array: a whole number that fits an int, else 0.
inline int intElement(const QJsonValue& value)
{
    return wholeNumberOr(value, 0);
}

// A JSON string unchanged; a number as decimal text: a whole value as plain digits,
// without fraction or exponent, however large (an integer that the JSON text spelled
// out keeps every digit; a double gives the shortest digits that read back to it,
// padded with zeros); any other value with up to 15 significant digits. Anything
// else gives "".
QString jsonValueToString(const QJsonValue& value);

// ---- a member of an object (the key as Latin-1 literal or as QString)

inline QString stringOr(const QJsonObject& o, QLatin1String key, const QString& fallback = {})
{
    return stringOr(o.value(key), fallback);
}

inline QString stringOr(const QJsonObject& o, const QString& key, const QString& fallback = {})
{
    return stringOr(o.value(key), fallback);
}

inline bool boolOr(const QJsonObject& o, QLatin1String key, bool fallback)
{
    return boolOr(o.value(key), fallback);
}

inline bool boolOr(const QJsonObject& o, const QString& key, bool fallback)
{
    return boolOr(o.value(key), fallback);
}

inline double numberOr(const QJsonObject& o, QLatin1String key, double fallback)
{
    return numberOr(o.value(key), fallback);
}

inline double numberOr(const QJsonObject& o, const QString& key, double fallback)
{
    return numberOr(o.value(key), fallback);
}

inline int intOr(const QJsonObject& o, QLatin1String key, int fallback)
{
    return wholeNumberOr(o.value(key), fallback);
}

inline int intOr(const QJsonObject& o, const QString& key, int fallback)
{
    return wholeNumberOr(o.value(key), fallback);
}

inline QJsonObject objectOr(const QJsonObject& o, QLatin1String key)
{
    return o.value(key).toObject();
}

// The key's text parsed as a colour; the fallback when absent or not a colour.
QColor colorFromJson(const QJsonObject& object, const QString& key, const QColor& fallback);

// ---- points, 3D points and lists

QJsonArray pointArray(const QPointF& point);
// [x, y, ...]: at least two elements give the point (non-numeric elements read as 0)
// and true; anything else gives false and leaves `out` alone.
bool pointFromArray(const QJsonValue& value, QPointF& out);
// The same, (0, 0) when the value is not such an array.
QPointF pointFromArray(const QJsonValue& value);
// How finitePointFromPair takes elements that are not numbers.
enum class PairElements { NonNumbersReadZero, NumbersOnly };
// An array of exactly two elements whose values are finite gives the point; anything
// else (also a number element left out by PairElements::NumbersOnly) gives nullopt.
std::optional<QPointF> finitePointFromPair(const QJsonValue& value, PairElements elements);
QJsonArray pointListArray(const QList<QPointF>& points);
// One point per element that pointFromArray accepts; other elements are skipped.
QList<QPointF> pointListFromArray(const QJsonValue& value);

QJsonArray vec3Array(const Vec3& v);
// [x, y] or [x, y, z]: fewer than two elements gives false and leaves `out` alone;
// non-numeric elements read as 0.
bool vec3FromArray(const QJsonValue& value, Vec3& out);
QJsonArray vec3ListArray(const QList<Vec3>& points);
// One point per element that vec3FromArray accepts; other elements are skipped.
QList<Vec3> vec3ListFromArray(const QJsonValue& value);

QJsonArray intListArray(const QList<int>& values);
// One value per element: a whole number within the int range, else `fallback`. A
// value that is not an array gives an empty list.
QList<int> intListFromArray(const QJsonValue& value, int fallback = 0);

QJsonArray numberListArray(const QList<double>& values);
// One value per element, 0 for an element that is not a number. A value that is not
// an array gives an empty list.
QList<double> numberListFromArray(const QJsonValue& value);

// One text per element, "" for an element that is not a string.
QStringList stringListFromArray(const QJsonValue& value);

} // namespace Velmo
