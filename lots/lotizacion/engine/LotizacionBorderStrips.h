#pragma once

// Border roads at the two ends of an automatic road grid, following the land outline,
// and the stretches of a line, or of a road band around a line, that lie inside a ring.
//
// Plan coordinates in metres; z is carried along (interpolated or sloped as stated).
// Internal operations of the lot engine (namespace Velmo::lotengine).

#include "model/Vec3.h"

#include <QList>
#include <QPair>

namespace Velmo::lotengine
{

// A border road along a run of outline edges that face one end of the grid.
struct BorderStrip {
    QList<Vec3> edgeChain; // the run's outline vertices (edge starts, then the last end)
    QList<Vec3> innerLine; // road centre line at inset + bandWidth/2 inside, ends lengthened
    QList<Vec3> stripRing; // the band between the chain and the inner line (open ring)
    double inset = 0.0;
    bool callerFlagA = false; // set by the automatic road layout, false here
    bool callerFlagB = false; // set by the automatic road layout, false here
};

// Parameters t (ascending pairs, each longer than 1e-9) where origin + t·direction is
// inside the ring (used as given). A lone last crossing is dropped.
QList<QPair<double, double>> lineIntervalsInsideRing(const QList<Vec3>& ring, const Vec3& origin,
                                                     const Vec3& direction);

// Stretches of the centre line where the band of half width `halfWidth` counts as inside:
// the merged inside stretches of the centre and both side lines that overlap a stretch
// where the centre line is inside. The centre's stretches for halfWidth ≤ 1e-9.
QList<QPair<double, double>> roadBandIntervalsInsideRing(const QList<Vec3>& ring,
                                                         const Vec3& origin, const Vec3& direction,
                                                         const Vec3& normal, double halfWidth);

// The border strips of one grid end: every run of outline edges facing `endDirection`
// (outward normal · endDirection > 0.57, short notches bridged) of at least
// `minRunLength`, in the order found; centre lines lengthened up to `containRing`.
QList<BorderStrip> borderStripsForEnd(const QList<Vec3>& outline, const QList<Vec3>& containRing,
                                      const Vec3& endDirection, double inset, double bandWidth,
                                      double minRunLength);

} // namespace Velmo::lotengine
