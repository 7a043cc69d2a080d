#pragma once

#include "geodesy/InjectedMeasure.h"
#include "geodesy/MeasureContext.h"
#include "model/Lot.h"
#include "model/Vertex.h"

#include <QList>

// The process-wide measuring context. The main window publishes a context after every
// change of the active project's coordinate system or measuring mode; everyone else
// reads it. Publishing also injects the context's measuring functions into
// InjectedMeasure (empty functions, that is planar measuring, unless the context is
// geodesic and usable).
//
// Threads: publish on the GUI thread; read and measure on any thread. The context is
// stored first and the injected state second, so a reader may briefly see the new
// context with the previous injected state.
namespace Velmo::ActiveMeasure
{

void publish(const MeasureContext& ctx);
// A copy of the published context; a default (planar, unusable) one before any publish.
MeasureContext context();

// The injected measures of InjectedMeasure (the calling thread's pin, else the slot).
double lotArea(const Lot& lot);
double segmentLength(const Vertex& a, const Vertex& b);
double ringArea(const QList<Vertex>& ring);
double roundedPerimeter(const QList<Vertex>& ring, int decimals);
InjectedMeasure::SegmentLengthFn segmentLengthFn();
InjectedMeasure::RingAreaFn ringAreaFn();

} // namespace Velmo::ActiveMeasure
