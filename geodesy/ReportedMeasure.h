#pragma once

#include "geodesy/InjectedMeasure.h"
#include "geodesy/MeasureContext.h"
#include "model/Vertex.h"

#include <QList>

// Measures with a context passed in: geodesic (on the ellipsoid, metres and square
// metres) when the context is geodesic and usable, planar on the grid in every other
// case. A segment uses the first vertex's bulge; rings are closed implicitly. Keeps no
// state; safe on any thread.
namespace Velmo::ReportedMeasure
{

double segmentLength(const MeasureContext& ctx, const Vertex& a, const Vertex& b);
double roundedSegmentLength(const MeasureContext& ctx, const Vertex& a, const Vertex& b,
                            int decimals);
// Planar: 0 for fewer than 3 vertices or a non-finite sum.
double perimeter(const MeasureContext& ctx, const QList<Vertex>& ring);
// Sum of the individually rounded segment lengths; 0 for fewer than 2 vertices.
double roundedPerimeter(const MeasureContext& ctx, const QList<Vertex>& ring, int decimals);
// Not negative. Planar: 0 for fewer than 3 vertices or a non-finite result.
double area(const MeasureContext& ctx, const QList<Vertex>& ring);

// Measuring functions that hold a copy of the context; empty unless it is geodesic and
// usable (they do not test the mode again when called).
InjectedMeasure::SegmentLengthFn segmentLengthFunction(const MeasureContext& ctx);
InjectedMeasure::RingAreaFn ringAreaFunction(const MeasureContext& ctx);

} // namespace Velmo::ReportedMeasure
