#pragma once

#include "model/Vec3.h"

#include <QString>
#include <QUuid>

namespace Velmo
{

// A named vertex of a lot ring or a CAD entity.
//
// `bulge` belongs to the side that starts at this vertex and ends at the next one
// (for the last vertex of a closed ring: at the first). It is the DXF bulge,
// tan(included angle / 4), positive for a counter-clockwise arc; a side is straight
// when |bulge| < kStraightBulge.
struct Vertex {
    Vertex();

    Vec3 pos;   // x = easting, y = northing, z = height (metres)
    QString id; // the vertex name ("P1", "C" for the centre of a circle...)
    double bulge = 0.0;
    Vec3 pos_pre_conversion; // position before the last datum conversion
    bool has_pos_pre_conversion = false;
    QUuid qa_vertex_id; // stable identity for annotation edits

    friend bool operator==(const Vertex&, const Vertex&) = default;

    // Planar (x, y) length of the side from this vertex to `next`: the arc length for
    // a bulged side, the chord otherwise.
    double segmentLengthTo(const Vertex& next) const;
};

inline constexpr double kStraightBulge = 1e-10;

} // namespace Velmo
