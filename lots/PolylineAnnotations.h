#pragma once

// Annotations of project polylines: vertex labels "v%1" (vertex index) and distance
// labels "d%1" (segment index). A polyline's label offsets object maps such a key to
// the manual displacement [dx, dy] of that label, in model units, which is added to
// the label's planned position.

#include <QJsonObject>
#include <QPointF>
#include <QString>

namespace Velmo::PolylineAnnotations
{

// The manual offset stored under `key` (model units): the first two elements of an
// array of at least two, a non-number counting as 0; (0, 0) when the key holds
// anything else or either component is not finite. Never fails.
QPointF manualOffset(const QJsonObject& offsets, const QString& key);

} // namespace Velmo::PolylineAnnotations
