#pragma once

// Small readers and writers of JSON values shared by the project document records.

#include "model/JsonReaders.h"
#include "model/Vec3.h"

#include <QColor>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QPointF>
#include <QString>

namespace Velmo
{

// A JSON string unchanged; a number as decimal text (a whole value without fraction
// or exponent, any other value with up to 15 significant digits); anything else "".
QString jsonValueToString(const QJsonValue& value);

// The key's text parsed as a colour; the fallback when absent or not a colour.
QColor colorFromJson(const QJsonObject& object, const QString& key, const QColor& fallback);

QJsonArray pointArray(const QPointF& point);
QJsonArray vec3Array(const Vec3& v);
// [x, y] or [x, y, z]: fewer than two elements gives false and leaves `out` alone;
// non-numeric elements read as 0.
bool vec3FromArray(const QJsonValue& value, Vec3& out);

} // namespace Velmo
