#pragma once

// The planar helpers of the lot subdivision tools: rings, polygons and painter-path
// regions, cuts by large half-plane rectangles and area bisection. They belong to the
// subdivision code alone (other engines have helpers of the same names with other
// rules), hence their own namespace. Everything works in the x-y plane in metres;
// whatever comes out of a region has z = 0.

#include "model/Lot.h"
#include "model/Vec3.h"

#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>

#include <optional>
#include <utility>

namespace Velmo::SubdivisionGeometry
{

using Ring = QList<Vec3>;

// Absolute shoelace area (m²) of the implicitly closed ring; 0 below 3 vertices.
double polygonAreaAbs(const Ring& ring);

// Area-weighted centroid; the mean of the points for 1 or 2 points or for a polygon
// without area (|A| < 1e-12); (0, 0) for an empty polygon.
QPointF polygonCentroid2D(const QPolygonF& polygon);

// The point at arc length `distance` along the open polyline (x, y and z linear along
// each segment). Segments of 1e-9 m or less are skipped; (0, 0, 0) for an empty
// polyline, the first point for distance <= 0, the last one beyond the end.
Vec3 interpolateAlongPolyline(const Ring& polyline, double distance);

// Least / greatest dot(p - origin, axis) over the ring's vertices (x, y only);
// +infinity / -infinity for an empty ring. The axis is used as given.
double axisSpanMin(const Ring& ring, const Vec3& origin, const Vec3& axis);
double axisSpanMax(const Ring& ring, const Vec3& origin, const Vec3& axis);

// The lot's vertex positions in ring order; arc sides become their chords.
Ring straightLotRing(const Lot& lot);

// Drops every point within 1e-6 m (2D) of the last kept one, then a last point within
// 1e-6 m of the first. May leave fewer than 3 points.
Ring sanitizePolygonRing(const Ring& ring);
QPolygonF sanitizePolygonF(const QPolygonF& polygon);

// The sanitized polygons of a region (subpath polygons, else fill polygons) with more
// than 2 points and an absolute area above minArea, in read-back order.
QList<QPolygonF> extractPolygonsFromPath(const QPainterPath& path, double minArea);
// The same as rings with z = 0.
QList<Ring> ringsFromPath(const QPainterPath& path, double minArea);
// Summed absolute area of those polygons (every polygon counts positively).
double pathAreaAbs(const QPainterPath& path, double minArea);

// A closed winding-fill region of the sanitized polygon (ring); empty below 3 points.
QPainterPath polygonPathFromPolygon(const QPolygonF& polygon);
QPainterPath polygonPathFromRing(const Ring& ring);

// The polygon of the region that holds the point: the first one containing it or
// within 1e-4 m of its edges, else the one whose centroid is nearest (earlier on a
// tie); none for a region without polygons.
std::optional<QPolygonF> choosePolygonFromPath(const QPainterPath& path, const QPointF& point,
                                               double minArea);

// A rectangle standing for the half-plane on the side of the unit normal N of the line
// through P with unit direction D; its size is max(1, 20 × the diagonal of rect).
QPolygonF buildHalfPlanePolygonWithNormal(const QPointF& point, const QPointF& direction,
                                          const QPointF& normal, const QRectF& rect);
// A rectangle standing for the half-plane of the points whose coordinate along N,
// measured from P, is <= 0 (keepNegativeSide) or >= 0; size max(1, 10 × diagonal).
// Empty when |N| < 1e-12.
QPolygonF buildHalfPlanePolygonFromNormal(const QPointF& point, const QPointF& normal,
                                          const QRectF& rect, bool keepNegativeSide);

// The intersection of two winding-fill regions, through the polygon clipper on a fine
// grid around a local origin, so that project (UTM) coordinates keep sub-micrometre
// resolution. An empty region when either operand is empty or the clipper refuses.
QPainterPath intersectRegions(const QPainterPath& a, const QPainterPath& b);

// The region cut by the line through P with the given direction: first the side of the
// reference point R (the left side of the direction when R lies on the line), second
// the other side. Both empty for an empty region or a direction under 1e-12.
std::pair<QPainterPath, QPainterPath> splitPathByReferenceHalfPlane(const QPainterPath& path,
                                                                    const QPointF& point,
                                                                    const QPointF& direction,
                                                                    const QPointF& reference);

// The region cut at axis coordinate t1 (line perpendicular to the axis); first is the
// side towards t0.
std::pair<QPainterPath, QPainterPath> slicePathAlongAxis(const QPainterPath& path,
                                                         const QPointF& origin, const QPointF& axis,
                                                         double t0, double t1);

// The axis coordinate in [lo, hi] where the part of the region before it reaches the
// target area, by bisection (at most 48 steps, down to 1e-7 m). It assumes that area
// grows with the coordinate.
double bisectCutForArea(const QPainterPath& path, const QPointF& origin, const QPointF& axis,
                        double lo, double hi, double targetArea, double minArea);

} // namespace Velmo::SubdivisionGeometry
