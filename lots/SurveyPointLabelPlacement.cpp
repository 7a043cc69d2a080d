#include "lots/SurveyPointLabelPlacement.h"

#include <QJsonArray>
#include <QJsonValue>

#include <cmath>

namespace Velmo
{

SurveyPointLabelPlacement SurveyPointLabelPlacement::fromJson(const QJsonObject& object)
{
    SurveyPointLabelPlacement placement;
    const int slot = object.value(QLatin1String("label_slot")).toInt(-1);
    placement.label_slot = (slot >= 0 && slot <= 7) ? slot : -1;

    const QJsonValue offset = object.value(QLatin1String("label_offset"));
    if (offset.isArray()) {
        const QJsonArray a = offset.toArray();
        if (a.size() == 2 && a.at(0).isDouble() && a.at(1).isDouble()) {
            const double dx = a.at(0).toDouble();
            const double dy = a.at(1).toDouble();
            if (std::isfinite(dx) && std::isfinite(dy))
                placement.label_offset = QPointF(dx, dy);
        }
    }
    return placement;
}

} // namespace Velmo
