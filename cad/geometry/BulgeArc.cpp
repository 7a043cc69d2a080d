#include "cad/geometry/BulgeArc.h"

#include <cmath>

namespace Velmo
{

ArcParams bulgeToArcParams(const Vec3& start, const Vec3& end, double bulge)
{
    ArcParams arc;
    const double dx = end.x - start.x;
    const double dy = end.y - start.y;
    const double chord = std::hypot(dx, dy);
    // A non-finite bulge (damaged input) is no arc: callers then take the side as straight.
    if (!std::isfinite(bulge) || !std::isfinite(chord) || std::abs(bulge) < 1e-10 || chord < 1e-10)
        return arc;
    const double halfSweep = 2.0 * std::atan(bulge);
    const double s = std::sin(halfSweep);
    if (std::abs(s) < 1e-15)
        return arc;

    const double radius = chord / (2.0 * std::abs(s));
    const double h = std::sqrt(std::abs(radius * radius - 0.25 * chord * chord));
    // The centre lies to the left of the chord for 0 < bulge <= 1 and bulge < -1,
    // to the right otherwise (minor arcs bend away from the centre).
    double side = 1.0;
    if (bulge > 1.0 || (bulge >= -1.0 && bulge < 0.0))
        side = -1.0;
    const double mx = 0.5 * (start.x + end.x);
    const double my = 0.5 * (start.y + end.y);

    arc.center.x = mx + h * side * (-dy) / chord;
    arc.center.y = my + h * side * dx / chord;
    arc.center.z = 0.5 * (start.z + end.z);
    arc.radius = radius;
    arc.startAngle = std::atan2(start.y - arc.center.y, start.x - arc.center.x);
    arc.endAngle = std::atan2(end.y - arc.center.y, end.x - arc.center.x);
    arc.sweep = 4.0 * std::atan(bulge);
    arc.ccw = bulge > 0.0;
    arc.length = radius * std::abs(arc.sweep);
    arc.valid = true;
    return arc;
}

} // namespace Velmo
