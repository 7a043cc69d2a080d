#pragma once

#include "model/Lot.h"

#include <QStringList>

// Boundary sides ("linderos") of a lot: the Lot members buildLinderoInfo,
// computePathIds, computePathIdsFollowingRing, computeLinderoPathIds and
// assignWholeLinderoColindante are declared in model/Lot.h and defined with the lot
// engines (lots/LotLinderos.cpp). This header adds the length of a vertex-id path that
// the main window's boundary commands and the lindero path choice share.

namespace Velmo
{

// Length (m) along the lot's ring following a vertex-id path (ids trimmed; ids compared
// exactly, the last vertex with an id wins). Each consecutive pair of ids adds the side
// between their vertices, measured in the ring's own direction: when the ring has at
// least three vertices and the pair's first vertex follows its second in the ring, the
// side is measured from the second to the first. A pair with an id missing from the
// ring is skipped. Sides are measured by `lengthFn` when set, else in the plane (arc
// length of a valid arc, else the chord); with `decimals` >= 0 each side is rounded by
// report rounding to that many places before it is added. 0 for a lot without
// vertices or a path of fewer than two ids.
double linderoPathLength(const Lot& lot, const QStringList& pathIds, int decimals,
                         const Lot::SegmentLengthFn& lengthFn);

// The vertex-id path of a lindero from its start to its end: the forward walk, or the
// backward one when only that way has `tramos` sides; when both have, the one whose
// unrounded length (injected measure) is closer to `distancia` (forward when
// `distancia` <= 0 or on a tie). Equal ids, `tramos` <= 0 or a forward path of fewer
// than two ids give the forward path.
QStringList linderoPathIds(const Lot& lot, const LinderoInfo& lindero);

} // namespace Velmo
