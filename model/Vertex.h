#pragma once

#include "model/Vec3.h"

#include <QJsonObject>
#include <QJsonValue>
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

// True when a vertex record stores the bulge: |bulge| > kStraightBulge. A bulge of
// exactly the threshold (or NaN) is left out, as every record written so far has it.
bool isStoredBulge(double bulge);

// What a vertex record carries besides "pos", "bulge" and "pos_pre_conversion".
struct VertexRecordOptions {
    // "id" even when blank (the lot record); the CAD entity record leaves a blank
    // name out.
    bool blankId = true;
    // "qa_vertex_id": written only when set; read when present.
    bool qaVertexId = false;
};

// The vertex record of lot rings and CAD entities: "pos" [x, y, z], "id", the
// optional "qa_vertex_id", "bulge" (only when isStoredBulge) and "pos_pre_conversion"
// [x, y, z] (only when set).
QJsonObject vertexToJson(const Vertex& v, VertexRecordOptions options);
// A value that is not an object gives a default vertex. "pos" and
// "pos_pre_conversion" as vec3FromArray reads them, "id" as jsonValueToString gives
// it, "bulge" when a number else 0; without options.qaVertexId (or without the key)
// the vertex keeps the fresh QA UUID of its construction, else the text parsed as a
// UUID (the null UUID when it is none).
Vertex vertexFromJson(const QJsonValue& value, VertexRecordOptions options);

} // namespace Velmo
