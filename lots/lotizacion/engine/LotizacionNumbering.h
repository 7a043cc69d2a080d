#pragma once

// Lot numbering of one block: the lots are put in reading order (around the block,
// around its head lots, or in rows) and get their ids "<prefix>_lot_<position>" and
// their numbers. Internal operations of the lot engine (namespace Velmo::lotengine).

#include "lots/lotizacion/LotizacionPreviews.h"
#include "model/Vec3.h"

#include <QList>
#include <QString>

#include <functional>

namespace Velmo::lotengine
{

// Clockwise walk along the block outline from the corner fixed by its long axis. Lots
// named with a word keep their name and take no number.
void sortAndNumberLotsAroundBlock(QList<LotizacionLotPreview>& lots, const QList<Vec3>& blockRing,
                                  const QString& idPrefix, int startNumber);

// The two long sides and the two heads, one group after the other; `sideOf` maps a lot
// centroid to 0 or 2 (long sides) or 1 or 3 (heads).
void sortAndNumberLotsAroundHeads(QList<LotizacionLotPreview>& lots, const Vec3& origin,
                                  const Vec3& sideAxis, const Vec3& headAxis,
                                  const std::function<int(const Vec3&)>& sideOf,
                                  const QString& idPrefix, int startNumber);

// Row by row from the upper row, alternating direction.
void sortAndNumberLotsInU(QList<LotizacionLotPreview>& lots, const QList<Vec3>& referenceRing,
                          const QString& idPrefix, int startNumber);

// True when the direction, turned 45° clockwise, points up (or exactly right).
bool passesUpwardTest(double x, double y);

} // namespace Velmo::lotengine
