#include "model/Vertex.h"

#include "model/Uuid.h"

#include <cmath>

namespace Velmo
{

Vertex::Vertex() : qa_vertex_id(fastRandomUuid()) {}

double Vertex::segmentLengthTo(const Vertex& next) const
{
    const double chord = std::hypot(next.pos.x - pos.x, next.pos.y - pos.y);
    if (!std::isfinite(bulge) || std::abs(bulge) < kStraightBulge || chord < 1e-10)
        return chord;
    const double halfAngle = 2.0 * std::atan(bulge);
    const double s = std::sin(halfAngle);
    if (std::abs(s) < 1e-15)
        return chord;
    // radius = chord / (2 |sin(θ/2)|), arc length = radius · |θ| with θ = 4·atan(bulge)
    return std::abs(4.0 * std::atan(bulge)) * chord / (2.0 * std::abs(s));
}

} // namespace Velmo
