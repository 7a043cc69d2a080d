#include "model/JsonValues.h"

#include <QLocale>
#include <QMetaType>
#include <QVariant>

#include <cmath>
#include <limits>

namespace Velmo
{

namespace
{

template <typename T, typename Write> QJsonArray arrayOf(const QList<T>& values, Write write)
{
    QJsonArray array;
    for (const T& v : values)
        array.append(write(v));
    return array;
}

// The elements that `read` accepts, in order.
template <typename T>
QList<T> elementsFromArray(const QJsonValue& value, bool (*read)(const QJsonValue&, T&))
{
    const QJsonArray array = value.toArray();
    QList<T> out;
    out.reserve(array.size());
    for (const QJsonValue& element : array) {
        T item;
        if (read(element, item))
            out.append(item);
    }
    return out;
}

// One value per element; a value that is not an array gives an empty list.
template <typename T, typename Read> QList<T> mapArray(const QJsonValue& value, Read read)
{
    const QJsonArray array = value.toArray();
    QList<T> out;
    out.reserve(array.size());
    for (const QJsonValue& element : array)
        out.append(read(element));
    return out;
}

} // namespace

int wholeNumberOr(const QJsonValue& v, int fallback)
{
    if (!v.isDouble())
        return fallback;
    const double d = v.toDouble();
    if (!std::isfinite(d) || d != std::trunc(d) || d < std::numeric_limits<int>::min() ||
        d > std::numeric_limits<int>::max())
        return fallback;
    return static_cast<int>(d);
}

QString jsonValueToString(const QJsonValue& value)
{
    if (value.isString())
        return value.toString();
    if (!value.isDouble())
        return QString();
    const double d = value.toDouble();
    if (!std::isfinite(d) || d != std::trunc(d))
        return QString::number(d, 'g', 15);
    // A JSON integer keeps its own digits, also beyond 2^53 where the double would
    // round them. (Up to 2^53 a whole double reports itself as an integer too, with
    // the same value.)
    if (value.toVariant().metaType().id() == QMetaType::LongLong)
        return QString::number(value.toInteger());
    return QString::number(d, 'f', QLocale::FloatingPointShortest);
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

bool pointFromArray(const QJsonValue& value, QPointF& out)
{
    Vec3 v;
    if (!vec3FromArray(value, v))
        return false;
    out = QPointF(v.x, v.y);
    return true;
}

QPointF pointFromArray(const QJsonValue& value)
{
    QPointF point;
    pointFromArray(value, point);
    return point;
}

std::optional<QPointF> finitePointFromPair(const QJsonValue& value, PairElements elements)
{
    const QJsonArray a = value.toArray();
    if (!value.isArray() || a.size() != 2)
        return std::nullopt;
    if (elements == PairElements::NumbersOnly && !(a.at(0).isDouble() && a.at(1).isDouble()))
        return std::nullopt;
    const double x = a.at(0).toDouble(0.0);
    const double y = a.at(1).toDouble(0.0);
    if (!std::isfinite(x) || !std::isfinite(y))
        return std::nullopt;
    return QPointF(x, y);
}

QJsonArray pointListArray(const QList<QPointF>& points)
{
    return arrayOf(points, pointArray);
}

QList<QPointF> pointListFromArray(const QJsonValue& value)
{
    return elementsFromArray<QPointF>(value, pointFromArray);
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

QJsonArray vec3ListArray(const QList<Vec3>& points)
{
    return arrayOf(points, vec3Array);
}

QList<Vec3> vec3ListFromArray(const QJsonValue& value)
{
    return elementsFromArray<Vec3>(value, vec3FromArray);
}

QJsonArray intListArray(const QList<int>& values)
{
    return arrayOf(values, [](int v) { return QJsonValue(v); });
}

QList<int> intListFromArray(const QJsonValue& value, int fallback)
{
    return mapArray<int>(value,
                         [fallback](const QJsonValue& e) { return wholeNumberOr(e, fallback); });
}

QJsonArray numberListArray(const QList<double>& values)
{
    return arrayOf(values, [](double v) { return QJsonValue(v); });
}

QList<double> numberListFromArray(const QJsonValue& value)
{
    return mapArray<double>(value, [](const QJsonValue& e) { return numberOr(e, 0.0); });
}

QStringList stringListFromArray(const QJsonValue& value)
{
    return mapArray<QString>(value, [](const QJsonValue& e) { return e.toString(); });
}

} // namespace Velmo
