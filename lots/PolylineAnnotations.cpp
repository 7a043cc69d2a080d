#include "lots/PolylineAnnotations.h"

#include <QJsonArray>
#include <QJsonValue>

#include <cmath>

namespace Velmo::PolylineAnnotations
{

QPointF manualOffset(const QJsonObject& offsets, const QString& key)
{
    const QJsonValue value = offsets.value(key);
    if (!value.isArray())
        return QPointF();
    const QJsonArray a = value.toArray();
    if (a.size() < 2)
        return QPointF();
    const double dx = a.at(0).toDouble(0.0);
    const double dy = a.at(1).toDouble(0.0);
    if (!std::isfinite(dx) || !std::isfinite(dy))
        return QPointF();
    return QPointF(dx, dy);
}

} // namespace Velmo::PolylineAnnotations
