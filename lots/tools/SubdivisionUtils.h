#pragma once

// Subdivision of one lot into parts. The functions only compute rings (planar, x-y, arc
// sides taken as chords); the caller turns them into sublots.

#include "model/Lot.h"
#include "model/Vec3.h"

#include <QList>
#include <QString>

#include <optional>

namespace Velmo
{

// How the parallel cuts of an equal-area subdivision stand to the guide.
enum class EqualAreaCutMode {
    Perpendicular = 0, // cuts across the guide; parts follow one another along it
    Parallel = 1,      // cuts along the guide; parts follow one another across it
};

// Divides the lot into `parts` (>= 2) parts of equal planar area with parallel straight
// cuts whose direction comes from the guide's first and last points and the mode. The
// rings (sanitized, >= 3 points, z = 0) come ordered from the low end of the cut axis:
// along the guide for Perpendicular, from its right to its left for Parallel. A cut
// through a neck of the lot may yield more pieces than parts: then only the `parts`
// largest are returned; fewer pieces than parts is returned as it is. On failure: no
// value and the Spanish message in `error` (when given); `error` is untouched otherwise.
std::optional<QList<QList<Vec3>>> splitLotByEqualAreas(const Lot& lot, int parts,
                                                       const QList<Vec3>& guide,
                                                       EqualAreaCutMode mode,
                                                       QString* error = nullptr);

} // namespace Velmo
