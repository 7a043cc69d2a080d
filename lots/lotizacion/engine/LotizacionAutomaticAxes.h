#pragma once

// The automatic road layout of a lotizacion: the grid of road axes laid over the land
// from the session's auto_layout (perimeter road, streets between strips of lots,
// passages between blocks, mid passages in long blocks, border passages behind the head
// strips), and the planning of the strips and axis positions it rests on.
//
// Lengths in metres, angles in degrees, plan coordinates x east, y north (z = 0 for made
// points). Internal operations of the lot engine (namespace Velmo::lotengine).

#include "lots/lotizacion/LotizacionSession.h"

#include <QList>
#include <QString>

#include <functional>

namespace Velmo::lotengine
{

// Depth (m) of strip k of `count` strips.
using StripDepthRule = std::function<double(int k, int count)>;

// The strip depths (in cross order) that best fill `available` metres with roads of
// `roadWidth` between them: with `fitToMatrix` the count whose total is closest to the
// span on a logarithmic scale (the smaller count on a tie), otherwise the largest count
// that fits (one strip always). Searches at most 400 counts.
QList<double> bestStripCount(const StripDepthRule& stripDepthAt, double available, double roadWidth,
                             bool fitToMatrix);

// Where the axes between strips fall.
struct StripSpacing {
    int addedAtStart = 0;        // strips split off the start end strip
    int addedAtEnd = 0;          // strips split off the far end strip
    QList<double> axisPositions; // centre lines of the axes between strips, ascending
    double depthScale = 1.0;     // factor on every depth when they had to be scaled
};

// The axis centre positions for the strip depths between `start` and `end`, `gaps[i]`
// being the road width between strip i and i + 1: centred, or (with `fit`) stretched to
// the span by the end strips (split when they grow too deep) or by one common factor;
// `shift` moves the interior axes.
StripSpacing spacingForStrips(const QList<double>& depths, const QList<double>& gaps, double start,
                              double end, bool fit, double shift);

// Replaces the automatic axes (non-empty auto_key) of the session's road_axes by a new
// grid built from auto_layout, after the user's own axes, and writes the grid's transient
// results into auto_layout (head strips, stretch factors, border strips, rotated cell
// marks, rebuild flags).
void rebuildAutomaticRoadAxes(LotizacionSession& session);

// The grid of the automatic layout along the guide axis `guide` inside `land`: streets
// parallel to the guide ("C%1", "Cm%1", named "Calle %1" with the signed number) one block
// depth plus a road apart, cut where they would pass the centre of a bend, and cross
// streets ("R%1", "Pasaje %1") at one block length plus a road. Appends them to road_axes,
// stores the extended guide and the band of offsets the full-length parallels cover
// (grid_guide_line, grid_guide_offset_min/max; ±1e9 when the grid covers all the land) and
// sets *outsideCurve when land lies beyond that band. Returns false, with the session
// untouched and *outsideCurve false, for a guide below 2 points, a ring below 3 or a land
// spanning less than 10 m along the guide. The fourth argument is not read.
bool buildCurvilinearGrid(LotizacionSession& session, const LotizacionRoadAxis& guide,
                          const QList<Vec3>& land, bool reserved, bool* outsideCurve);

} // namespace Velmo::lotengine
