#pragma once

// A block ring divided by the block cuts, and the tools around it: which cuts come near a
// ring, how much of a cut lies inside a ring, cleaning a drawn trace, prolonging a cut's
// ends to the piece they stop in and removing spikes from a ring.
//
// Rings are open (closing edge implied), cuts open polylines, metres; only x and y take
// part unless stated. Internal operations of the lot engine (namespace Velmo::lotengine);
// the booleans run in the thread's path frame.

#include "model/Vec3.h"

#include <QList>

namespace Velmo::lotengine
{

// The pieces of the normalised ring divided by each cut in turn (left of the cut first,
// larger first within a side); a division keeping fewer than two pieces of at least
// `minArea` m², or a cut that starts or ends more than 0.25 m inside the piece, or runs
// less than 0.5 m inside it, leaves the piece whole. A ring of two points or fewer comes
// back as the only piece.
QList<QList<Vec3>> splitRingByCuts(const QList<Vec3>& ring, const QList<QList<Vec3>>& cuts,
                                   double minArea);

// The non-empty cuts whose bounding box comes within 1 m of the ring's, in order.
QList<QList<Vec3>> cutsNearRing(const QList<Vec3>& ring, const QList<QList<Vec3>>& cuts);

// Length of the cut inside the ring, sampled 4 times per metre (1 to 4000 per segment).
double cutLengthInsideRing(const QList<Vec3>& cut, const QList<Vec3>& ring);

// The trace with z = 0 and without points within 1e-6 m of the last kept one; with
// `endTolerance` > 0 and more than two points, a last point within it of the one before
// is dropped (the double click that ends a drawn trace).
QList<Vec3> cleanCutTrace(const QList<Vec3>& trace, double endTolerance);

// Prolongs the chosen ends of the cut straight along their last segment to the outline of
// the first piece that contains them; an end outside every piece stays.
void extendCutEndsToPieces(QList<Vec3>& cut, const QList<QList<Vec3>>& pieces, bool extendStart,
                           bool extendEnd);

// Removes vertices within 1e-6 m of a neighbour and tips where the outline turns back
// within 2°, rescanning from the first vertex after each removal; never below 3 points.
void removeDegenerateSpikes(QList<Vec3>& ring);

} // namespace Velmo::lotengine
