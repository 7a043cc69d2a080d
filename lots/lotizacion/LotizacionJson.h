#pragma once

// JSON encodings of the lotizacion records that the shared JSON helpers
// (model/JsonValues.h) do not cover. Internal to the lotizacion model (namespace
// Velmo::lotizacion); callers outside it use the records' own toJson / fromJson.
//
// Points are written as [x, y, z] (metres) by vec3ListArray, number lists by
// numberListArray, index lists by intListArray. Readers never fail: they fall back as
// each function says.

#include "model/JsonValues.h"
#include "model/Vec3.h"

#include <QJsonValue>
#include <QList>

namespace Velmo::lotizacion
{

// Entries that are arrays of at least two numbers give (x, y, z = third entry or 0;
// a non-number entry reads 0); others, and points with a non-finite coordinate, are
// dropped. Points beyond what a survey can hold (a coordinate beyond ±1e9 m, see
// withinSurveyExtent) are dropped too, with a logged warning. A value that is not an
// array gives an empty list.
QList<Vec3> vec3ArrayFromJson(const QJsonValue& value);

// The indices within [0, n), each once, ascending; empty for n ≤ 0.
QList<int> normalizedEdgeIndices(const QList<int>& indices, int n);

// Drops points with a non-finite coordinate and points within 1e-7 m (plan) of the
// last kept point; the sequence is open (the last point is not compared with the
// first).
QList<Vec3> cleanPointSequence(const QList<Vec3>& points);

} // namespace Velmo::lotizacion
