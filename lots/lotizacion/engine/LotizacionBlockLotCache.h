#pragma once

// The text that decides whether a block's lots of the previous pass can be kept: every
// input of the block's lot generation except its ring (compared on its own) and its id.
// Internal operation of the lot engine (namespace Velmo::lotengine).

#include "lots/lotizacion/LotizacionBlocks.h"

#include <QList>
#include <QString>

namespace Velmo::lotengine
{

// The block's name, use and service, lotizable flag, its rule's lot-shaping fields (the
// front edge only when the rule is not automatic or `edgeChosenInPass`), its street
// edges, proportions, guide axis, lot guide and lot-line angle, and the lot-merge and
// numbering-start points inside its ring; "|"-separated, numbers with 12 significant
// digits. Equal texts mean equal inputs.
QString blockLotCacheKey(const LotizacionBlock& block, bool edgeChosenInPass,
                         const QList<QList<Vec3>>& lotMerges, const QList<Vec3>& numberingStarts);

} // namespace Velmo::lotengine
