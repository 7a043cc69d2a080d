#pragma once

#include "lots/tools/ColindantesDetector.h"

// Helpers shared by the detector's source files.
namespace Velmo
{

// The detection tolerance in use: a value that is not a positive finite number counts
// as 1e-6 m.
double effectiveTolerance(double tolerance);
// The lot's bounds: the two points' rectangle for a two-vertex lot, else its metrics box.
QRectF lotBounds(const Lot& lot);
// Number of side segments: n for n >= 3, 1 for two vertices, else 0.
int lotSegmentCount(const Lot& lot);
// The edge key of a segment; false when a cell does not fit in 64 bits.
bool makeEdgeKeyChecked(double x1, double y1, double x2, double y2, double step,
                        ColindantesDetector::EdgeKey* key);

} // namespace Velmo
