#include "lots/SurveyPointLabelPlacement.h"

#include "model/JsonValues.h"

#include <QJsonValue>

#include <optional>

namespace Velmo
{

SurveyPointLabelPlacement SurveyPointLabelPlacement::fromJson(const QJsonObject& object)
{
    SurveyPointLabelPlacement placement;
    const int slot = object.value(QLatin1String("label_slot")).toInt(-1);
    placement.label_slot = (slot >= 0 && slot <= 7) ? slot : -1;

    if (const std::optional<QPointF> offset = finitePointFromPair(
            object.value(QLatin1String("label_offset")), PairElements::NumbersOnly))
        placement.label_offset = *offset;
    return placement;
}

} // namespace Velmo
