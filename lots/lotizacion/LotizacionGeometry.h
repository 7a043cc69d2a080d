#pragma once

// Ring and arc geometry of the lotizacion model.
//
// Frame: the project's drawing plane, x east and y north in metres; only x and y enter
// distances, angles, areas and tests, z is carried along where points are copied.
// A ring is a list of points implicitly closed (the last point joins the first), stored
// without repeating its first point; orientation is free and the signed area tells it,
// positive counter-clockwise. Two consecutive points whose plan distance is at most 1e-9
// are one point.
// Bulge: tan(θ/4) of the signed central angle θ of the arc that replaces a straight
// segment; positive runs counter-clockwise from the segment's start to its end (bowing
// to the right of the chord), 0 is straight, |bulge| > 1 is longer than a half circle.
//
// All functions are pure: no state, callable from any thread. Measures do not test
// finiteness (a non-finite coordinate propagates); `ringError` is the guard.

#include "model/Vec3.h"
#include "model/Vertex.h"

#include <QList>
#include <QPointF>
#include <QString>

namespace Velmo
{

// Drops every point within 1e-9 (plan) of the last kept point (the dropped point's z is
// lost), then a last point within 1e-9 of the first when more than one point remains.
// Nothing else changes: no finiteness test, no reordering.
QList<Vec3> lotizacionNormalizeRing(const QList<Vec3>& ring);

// Signed plan area (m²) of the normalised ring, positive counter-clockwise; 0 with
// fewer than 3 points.
double lotizacionPolygonArea(const QList<Vec3>& ring);

// Plan perimeter (m) of the normalised ring, closing side included; 0 with fewer than 2
// points (two points measure twice their distance).
double lotizacionPolygonPerimeter(const QList<Vec3>& ring);

// Plan centroid of the normalised ring, the same for either orientation; (0, 0) for an
// empty ring, the mean of the points when they enclose no area (|2·area| < 1e-12).
QPointF lotizacionPolygonCentroid(const QList<Vec3>& ring);

// True when the ring (as passed, not normalised) has more than 3 points and its last
// point lies within `tolerance` (m, plan) of its first.
bool lotizacionRingIsClosed(const QList<Vec3>& ring, double tolerance);

// Bulge of the arc from `start` through `middle` to `end`; 0 when the chord is shorter
// than 1e-9 m or the three points are collinear.
double lotizacionBulgeThrough(const Vec3& start, const Vec3& middle, const Vec3& end);

// Radius (m) of the arc with the given bulge over the chord; 0 for |bulge| < 1e-9.
double lotizacionArcRadius(const Vec3& chordStart, const Vec3& chordEnd, double bulge);

// Bulge of the arc of `radius` (m) over the chord, always the arc shorter than a half
// circle: positive (counter-clockwise) for side ≤ 0, negative for side > 0. 0 when the
// radius is not positive, the chord is shorter than 1e-9 m or the radius is below half
// the chord (by more than 1e-9 m).
double lotizacionBulgeForRadius(const Vec3& chordStart, const Vec3& chordEnd, double radius,
                                int side);

// Points of the arc from `chordStart` to `chordEnd` (both exactly, z interpolated along
// the arc): N + 1 points, N the larger of the angle count (|θ| in degrees over
// max(maxAngleStepDeg, 0.5)) and the length count (arc length over max(maxArcLength,
// 0.1) m), at least 2 and at most 360. A straight segment (|bulge| < 1e-9) or a chord
// shorter than 1e-9 m gives the two end points. Callers pass 4° and 4 m.
QList<Vec3> lotizacionArcPoints(const Vec3& chordStart, const Vec3& chordEnd, double bulge,
                                double maxAngleStepDeg, double maxArcLength);

// Drawn outlines turned into rings, and rings checked before the lot engine uses them.
class LotizacionInputGeometry
{
public:
    // The ring of a closed drawn outline (a last vertex within 1e-9 m of the first is
    // ignored), every bulged side sampled so that no chord lies farther than 1e-4 m
    // from its arc (and no piece spans more than 0.1 rad). All points have z = 0.
    // Empty when a vertex has a non-finite x, y or bulge, or when an arc would need a
    // non-finite step or more than 100000 pieces.
    static QList<Vec3> sampledRing(const QList<Vertex>& vertices);

    // Empty when the ring is usable; otherwise the first failing check's Spanish
    // message: non-finite coordinates, fewer than three distinct vertices, a zero-length
    // side, sides that run back or overlap, a self-intersection between sides %1 and %2
    // (1-based), or no useful area (|area| ≤ 1e-8 m²).
    static QString ringError(const QList<Vec3>& ring);
};

} // namespace Velmo
