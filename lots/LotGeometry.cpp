#include "lots/LotGeometry.h"

#include "cad/geometry/BulgeArc.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace Velmo
{
namespace
{

constexpr double kMinDirectionLength = 1e-12;
constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr double kTwoPi = 6.283185307179586;

struct Direction {
    double x = 0.0;
    double y = 0.0;
};

// Unit tangent of a curved side at `point` (one of its ends), in the direction of
// travel; zero when the side is straight, its arc degenerate, or the point sits on the
// arc's centre.
std::optional<Direction> arcTangentAt(const Vec3& start, const Vec3& end, double bulge,
                                      const Vec3& point)
{
    if (!(std::abs(bulge) >= kStraightBulge))
        return std::nullopt;
    const ArcParams arc = bulgeToArcParams(start, end, bulge);
    if (!arc.valid || !std::isfinite(arc.center.x) || !std::isfinite(arc.center.y))
        return std::nullopt;
    const double rx = point.x - arc.center.x;
    const double ry = point.y - arc.center.y;
    const double length = std::hypot(rx, ry);
    if (length <= kMinDirectionLength)
        return Direction{};
    // Counter-clockwise travel turns the radius vector by +90 degrees, clockwise by -90.
    if (bulge > 0.0)
        return Direction{-ry / length, rx / length};
    return Direction{ry / length, -rx / length};
}

} // namespace

double internalAngleLikePython(const Vec3& previous, const Vec3& vertex, const Vec3& next, bool ccw)
{
    double ux = previous.x - vertex.x;
    double uy = previous.y - vertex.y;
    double wx = next.x - vertex.x;
    double wy = next.y - vertex.y;
    const double lengthU = std::hypot(ux, uy);
    const double lengthW = std::hypot(wx, wy);
    if (!std::isfinite(lengthU) || !std::isfinite(lengthW))
        return 0.0;
    if (lengthU < kMinDirectionLength || lengthW < kMinDirectionLength)
        return 0.0;
    ux /= lengthU;
    uy /= lengthU;
    wx /= lengthW;
    wy /= lengthW;

    const double cosine = std::clamp(wx * ux + wy * uy, -1.0, 1.0);
    double angle = std::acos(cosine);
    // The turn from the incoming to the outgoing direction: on a counter-clockwise ring a
    // positive cross product means the interior is the larger angle.
    const double cross = ux * wy - uy * wx;
    if ((!ccw && cross < 0.0) || (ccw && cross > 0.0))
        angle = kTwoPi - angle;
    return angle * kDegreesPerRadian;
}

double internalAngleAtVertex(const QList<Vertex>& ring, int index, bool ccw)
{
    const qsizetype n = ring.size();
    if (n < 3 || index < 0 || index >= n)
        return 0.0;
    const Vertex& here = ring[index];
    const Vertex& after = ring[(index + 1) % n];
    const Vertex& before = ring[(index + n - 1) % n];
    const Vec3& v = here.pos;

    Vec3 next = after.pos;
    if (const auto t = arcTangentAt(v, after.pos, here.bulge, v)) {
        const double chord = std::hypot(after.pos.x - v.x, after.pos.y - v.y);
        next = Vec3{v.x + chord * t->x, v.y + chord * t->y, v.z};
    }

    Vec3 previous = before.pos;
    if (const auto t = arcTangentAt(before.pos, v, before.bulge, v)) {
        const double chord = std::hypot(v.x - before.pos.x, v.y - before.pos.y);
        previous = Vec3{v.x - chord * t->x, v.y - chord * t->y, v.z};
    }

    return internalAngleLikePython(previous, v, next, ccw);
}

} // namespace Velmo
