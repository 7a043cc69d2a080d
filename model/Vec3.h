#pragma once

namespace Velmo
{

// A plain 3D point or vector. For grid points x is easting, y northing and z
// height (metres); local systems use the same slots for local X, Y and height.
struct Vec3 {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    friend bool operator==(const Vec3&, const Vec3&) = default;
};

} // namespace Velmo
