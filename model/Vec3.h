#pragma once

#include <cmath>

namespace Velmo
{

// A plain 3D point or vector. For grid points x is easting, y northing and z
// height (metres); local systems use the same slots for local X, Y and height.
struct Vec3 {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    // The vector scaled to unit 3D length; the zero vector when its length is 1e-12 or
    // less (or not finite).
    Vec3 normalize() const
    {
        const double length = std::sqrt(x * x + y * y + z * z);
        if (!(length > 1e-12) || !std::isfinite(length))
            return Vec3{};
        return Vec3{x / length, y / length, z / length};
    }

    friend bool operator==(const Vec3&, const Vec3&) = default;
};

} // namespace Velmo
