#pragma once

// Choosing leaders for all labels of a lot together: labels are grouped by the side
// they prefer, each group is ordered top to bottom and its alternatives are chosen by
// dynamic programming over that order (keeping texts apart, in order and uncrossed),
// then remaining conflicts are repaired by local replacement.
//
// Frame and records as in ScreenLeaderResolver.h. Reentrant; problems by value.

#include "lots/ScreenLeaderResolver.h"

namespace Velmo
{

// One placement per problem in the input order (placement i belongs to problem i).
// When no problem has a valid alternative the greedy resolver's result is returned
// instead, in its sorted order; find placements by id. A problem without alternatives
// in a group with alternatives gets a primary candidate as the greedy resolver would
// choose it (outward unless only the inward one is clean).
QList<ScreenLeaderPlacement>
resolveScreenLeaderProblemsImproved(QList<ScreenLeaderProblem> problems,
                                    const QPainterPath& lotPath,
                                    const QList<QPainterPath>& obstacles);

} // namespace Velmo
