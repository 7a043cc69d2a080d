#pragma once

#include "model/Vec3.h"

namespace Velmo
{

// The circular arc of a bulged segment. Angles in radians, counter-clockwise from +x.
struct ArcParams {
    Vec3 center; // z = mean of the two end heights
    double radius = 0.0;
    double startAngle = 0.0; // angle of the segment's start point seen from the centre
    double endAngle = 0.0;   // angle of the segment's end point
    double sweep = 0.0;      // signed included angle, 4·atan(bulge)
    bool ccw = false;        // bulge > 0
    double length = 0.0;     // radius · |sweep|
    bool valid = false;
};

// Arc of the segment from `start` to `end` with DXF bulge `bulge` (tan(sweep/4)).
// Invalid (all zero) when the bulge is not finite, |bulge| < 1e-10, the chord is shorter than 1e-10
// or |sin(2·atan(bulge))| < 1e-15.
ArcParams bulgeToArcParams(const Vec3& start, const Vec3& end, double bulge);

} // namespace Velmo
