// JSON form and comparison of the name-callout settings of a base geometry
// (declared with the model type in model/BaseGeometryCallout.h).

#include "model/BaseGeometryCallout.h"

#include "model/JsonValues.h"

#include <QJsonValue>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Velmo::BaseGeometryCallout
{

namespace
{

// Exactly (0, 0); a NaN coordinate counts as non-zero.
bool isExactOrigin(const QPointF& p)
{
    return p.x() == 0.0 && p.y() == 0.0;
}

bool fuzzyCoordinateEqual(double a, double b)
{
    if (a == 0.0 || b == 0.0)
        return std::abs(a - b) <= 1e-12;
    return std::abs(a - b) * 1e12 <= std::min(std::abs(a), std::abs(b));
}

} // namespace

QJsonObject Settings::toJson() const
{
    QJsonObject o;
    o.insert(QLatin1String("show"), show);
    o.insert(QLatin1String("leader"), leader);
    o.insert(QLatin1String("frame"), frame);
    if (text == TextSource::Layer)
        o.insert(QLatin1String("text"), QStringLiteral("layer"));
    if (area)
        o.insert(QLatin1String("area"), true);
    if (perimeter)
        o.insert(QLatin1String("perimeter"), true);
    if (!isExactOrigin(offset))
        o.insert(QLatin1String("offset"), pointArray(offset));
    if (!isExactOrigin(labelOffset))
        o.insert(QLatin1String("label_offset"), pointArray(labelOffset));
    if (segment >= 0) {
        o.insert(QLatin1String("segment"), segment);
        if (segmentT)
            o.insert(QLatin1String("segment_t"), *segmentT);
    }
    if (elbow)
        o.insert(QLatin1String("elbow"), pointArray(*elbow));
    return o;
}

Settings Settings::fromJson(const QJsonObject& object)
{
    Settings s;
    // An empty object is "no callout": leader and frame stay off, unlike a record
    // that names only some of the keys.
    if (object.isEmpty())
        return s;
    s.show = boolOr(object, QLatin1String("show"), false);
    s.leader = boolOr(object, QLatin1String("leader"), true);
    s.frame = boolOr(object, QLatin1String("frame"), true);
    s.area = boolOr(object, QLatin1String("area"), false);
    s.perimeter = boolOr(object, QLatin1String("perimeter"), false);
    s.text =
        object.value(QLatin1String("text")).toString().trimmed().toLower() == QLatin1String("layer")
            ? TextSource::Layer
            : TextSource::Name;
    s.offset =
        finitePointFromPair(object.value(QLatin1String("offset")), PairElements::NonNumbersReadZero)
            .value_or(QPointF());
    s.labelOffset = finitePointFromPair(object.value(QLatin1String("label_offset")),
                                        PairElements::NonNumbersReadZero)
                        .value_or(QPointF());

    const QJsonValue segment = object.value(QLatin1String("segment"));
    if (segment.isDouble()) {
        const double d = segment.toDouble();
        if (std::isfinite(d) && d == std::trunc(d) && d >= 0.0 &&
            d <= std::numeric_limits<int>::max())
            s.segment = static_cast<int>(d);
    }
    if (s.segment >= 0) {
        const QJsonValue t = object.value(QLatin1String("segment_t"));
        if (t.isDouble() && std::isfinite(t.toDouble()))
            s.segmentT = std::clamp(t.toDouble(), 0.0, 1.0);
    }
    s.elbow =
        finitePointFromPair(object.value(QLatin1String("elbow")), PairElements::NonNumbersReadZero);
    return s;
}

bool Settings::operator==(const Settings& other) const
{
    if (show != other.show || leader != other.leader || frame != other.frame ||
        text != other.text || area != other.area || perimeter != other.perimeter ||
        segment != other.segment)
        return false;
    if (!(offset == other.offset) || !(labelOffset == other.labelOffset))
        return false;
    if (segmentT.has_value() != other.segmentT.has_value())
        return false;
    if (segmentT && !(*segmentT == *other.segmentT))
        return false;
    if (elbow.has_value() != other.elbow.has_value())
        return false;
    if (elbow && !(fuzzyCoordinateEqual(elbow->x(), other.elbow->x()) &&
                   fuzzyCoordinateEqual(elbow->y(), other.elbow->y())))
        return false;
    return true;
}

} // namespace Velmo::BaseGeometryCallout
