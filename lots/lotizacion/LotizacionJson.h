#pragma once

// JSON encodings shared by every lotizacion record's writer and reader. Internal to the
// lotizacion model (namespace Velmo::lotizacion); callers outside it use the records'
// own toJson / fromJson.
//
// Points are written as [x, y, z] (metres), number lists as arrays of numbers, index
// lists as arrays of integers. Readers never fail: they fall back as each function
// says.

#include "model/Vec3.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

namespace Velmo::lotizacion
{

QJsonArray doubleArrayToJson(const QList<double>& values);
QJsonArray vec3ArrayToJson(const QList<Vec3>& points);
QJsonArray intArrayToJson(const QList<int>& values);

// The key's value when it is a string, else `fallback` (also for a missing key).
QString jsonString(const QJsonObject& object, const QString& key,
                   const QString& fallback = QString());

// One value per entry; an entry that is not a number gives 0.
QList<double> doubleArrayFromJson(const QJsonArray& array);

// One value per entry; an entry that is not a whole number within the 32-bit signed
// range gives −1.
QList<int> intArrayFromJson(const QJsonArray& array);

// Entries that are arrays of at least two numbers give (x, y, z = third entry or 0;
// a non-number entry reads 0); others, and points with a non-finite coordinate, are
// dropped. Points beyond what a survey can hold (a coordinate beyond ±1e9 m, see
// withinSurveyExtent) are dropped too, with a logged warning.
QList<Vec3> vec3ArrayFromJson(const QJsonArray& array);

// The indices within [0, n), each once, ascending; empty for n ≤ 0.
QList<int> normalizedEdgeIndices(const QList<int>& indices, int n);

// Drops points with a non-finite coordinate and points within 1e-7 m (plan) of the
// last kept point; the sequence is open (the last point is not compared with the
// first).
QList<Vec3> cleanPointSequence(const QList<Vec3>& points);

// Small value readers used by the record readers.
// A JSON number as a double, else `fallback` (no finiteness test).
double jsonNumber(const QJsonValue& value, double fallback);
// A whole JSON number within the 32-bit range, else `fallback`.
int jsonInt(const QJsonValue& value, int fallback);
// A JSON boolean, else `fallback`.
bool jsonBool(const QJsonValue& value, bool fallback);
// The value as an array (a non-array counts as empty).
QJsonArray jsonArray(const QJsonValue& value);

} // namespace Velmo::lotizacion
