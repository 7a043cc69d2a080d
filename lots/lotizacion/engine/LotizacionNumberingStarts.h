#pragma once

// Where a block's lot numbering starts. The user's choice is kept in the session as a
// point (numbering_starts), so it survives regenerations that rebuild every lot: the
// point lies inside whichever new lot covers that place.

#include "lots/lotizacion/LotizacionPreviews.h"
#include "model/Vec3.h"

#include <QList>
#include <QString>

namespace Velmo::lotengine
{

// With at least 2 lots and some start point: the lot holding the first start point (in
// list order) that lies in any of the lots comes first, the lots before it following the
// last one; then every lot j gets the id "<blockId>_lot_<j + 1>" and the name
// j + max(1, startNumber). Nothing changes when no lot holds a start or the start lot is
// first already.
void applyNumberingStart(QList<LotizacionLotPreview>& lots, const QList<Vec3>& starts,
                         const QString& blockId, int startNumber);

} // namespace Velmo::lotengine
