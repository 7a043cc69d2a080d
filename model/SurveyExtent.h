#pragma once

// What a survey can hold: the bound within which readers take stored coordinates.

#include "model/Vec3.h"

#include <cmath>

namespace Velmo
{

// The largest coordinate magnitude a survey can hold, in metres: far beyond any
// projected or local grid on Earth, yet small enough that squares, sums and products of
// coordinates stay finite. Readers skip stored geometry beyond it instead of carrying
// values that would overflow the metrics into infinities and NaN.
inline constexpr double kMaxSurveyCoordinate = 1e9;

// Whether every coordinate is finite and within ±kMaxSurveyCoordinate.
inline bool withinSurveyExtent(const Vec3& p)
{
    return std::abs(p.x) <= kMaxSurveyCoordinate && std::abs(p.y) <= kMaxSurveyCoordinate &&
           std::abs(p.z) <= kMaxSurveyCoordinate;
}

} // namespace Velmo
