#pragma once

// Where a survey point's label sits: one of eight slots around the point, or placed
// automatically, with an optional manual offset (model units, m) added to it.

#include <QJsonObject>
#include <QPointF>

#include <optional>

namespace Velmo
{

struct SurveyPointLabelPlacement {
    int label_slot = -1;                 // 0..7, -1 = placed automatically
    std::optional<QPointF> label_offset; // manual offset (dx, dy) when set

    // Reads "label_slot" (an integer kept when 0..7, else -1) and "label_offset" (used
    // only when it is an array of exactly two finite JSON numbers). Never fails.
    static SurveyPointLabelPlacement fromJson(const QJsonObject& object);
};

} // namespace Velmo
