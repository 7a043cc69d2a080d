#pragma once

// The multileader object: one leader with text kept as JSON close to a DXF
// MULTILEADER. "branches" holds the leader lines (each {"points": [[x, y], ...],
// "dogleg": bool}, the first point being the arrow tip), "text_pos" the text's
// attachment point; all coordinates are local, and the optional six-number
// "transform" [m11, m12, m21, m22, dx, dy] maps a local (x, y) to the coordinates of
// the space that holds the object: (m11·x + m21·y + dx, m12·x + m22·y + dy). The
// empty object stands for "no leader". Points go through pointArray and
// pointFromArray (model/JsonValues.h).

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPointF>
#include <QTransform>

namespace Velmo
{

struct DxfLeader {
    // The local-to-space transform: "transform" when it has exactly 6 elements,
    // identity otherwise.
    static QTransform matrix(const QJsonObject& leader);

    // The leader with its branch points replaced by `points`, given in space
    // coordinates (after the transform). A single branch takes all of them; several
    // branches take them in order, each its own count, and only when the counts add up
    // to points.size(). The text follows the last point of the first branch, and a
    // branch left with 2 points or fewer loses its dogleg. Returned unchanged: the
    // empty object, a transform that cannot be inverted, a count that does not add up,
    // and a single branch offered fewer than 2 points (a leader line needs two).
    static QJsonObject withVertices(QJsonObject leader, const QList<QPointF>& points);
};

} // namespace Velmo
