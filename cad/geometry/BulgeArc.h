#pragma once

#include "model/Vec3.h"
#include "model/Vertex.h"

#include <QList>
#include <QPointF>

// Bulged segments: a straight segment between two vertices plus a DXF bulge,
// bulge = tan(sweep / 4), sweep the signed included angle in radians (positive
// counter-clockwise, |sweep| < 2π). The bulge is stored on the segment's start vertex;
// |bulge| < 1e-10 is a straight segment. Arcs are circles in plan: z plays no part in
// them. Every function here is pure and reentrant.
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

// A bulged segment split in two at a point of its arc.
struct BulgeSegmentSplit {
    Vec3 point;               // on the arc; z linear between the ends by t
    double bulgeBefore = 0.0; // start .. point
    double bulgeAfter = 0.0;  // point .. end
    double t = 0.0;           // fraction of the sweep, 0..1
    bool valid = false;       // false (all zero) when the segment is no arc
};

// Splits the arc from a to b at the arc point nearest to p by angle. A point at the
// centre or outside the arc's angular span splits at the nearer end (the start on a
// tie): t 0 or 1 with one partial bulge 0.
BulgeSegmentSplit splitBulgeSegmentAtClosestPoint(const Vec3& a, const Vec3& b, double bulge,
                                                  const Vec3& p);

// Signed plan area (model units²) of the ring, closed implicitly, arcs included:
// positive for a counter-clockwise ring, where a positive bulge adds its circular
// segment. 0 for fewer than two vertices.
double polygonSignedAreaWithArcs2D(const QList<Vertex>& ring);

// Arc sampling: chords that stay within 0.01 model units of the arc, at least 8 and at
// most 1024 of them per arc (8 for a radius of 0.01 or less).
int bulgeArcSampleSteps(double radius, double sweep);

// Appends the plan points that follow `a` on the segment a -> b: the arc's samples
// (the last one standing for b, not b itself) when the segment is an arc, else b.
// Returns whether the segment was sampled as an arc.
bool appendBulgeSegmentSamples(QList<QPointF>& out, const Vec3& a, const Vec3& b, double bulge);

// The chain in plan with its arcs sampled by the rule above, starting at the first
// vertex; each segment's arc comes from its start vertex's bulge. A closed chain also
// samples the closing segment and drops a final point within 1e-9 of the first. An
// empty chain gives an empty list, an open chain of one vertex that one point.
QList<QPointF> sampledBulgeChainPoints(const QList<Vertex>& chain, bool closed);

} // namespace Velmo
