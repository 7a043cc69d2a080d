#pragma once

// Settings a regenerated block takes over from its previous block, and the block found
// at a point. Internal operations of the lot engine (namespace Velmo::lotengine).

#include "lots/lotizacion/LotizacionBlocks.h"

#include <QList>
#include <QPointF>
#include <QSet>
#include <QString>

namespace Velmo::lotengine
{

// Copies the user's settings of `source` into `target` (use, service, source, rule and
// its flags, rotation, heads, lot-line angle, lot guide, manual outline, lotizable and
// remnant class), empty values included; the name only when the source's is not blank
// and not in `usedNames`. The id, ring and working values stay the target's.
void applyBlockTemplate(LotizacionBlock& target, const LotizacionBlock& source,
                        const QSet<QString>& usedNames);

// The block a new block without a rule takes its rule from: among the blocks with a rule
// in mode "auto", "desde_borde" or "lote_unico" (a guide-bound "desde_eje" rule does not
// carry over) that no usos_manzana entry claimed, the first whose ring contains the point,
// else the one with the nearest centroid (the first of equals); null when none qualifies.
const LotizacionBlock* bestRuleSourceBlock(const QList<LotizacionBlock>& blocks,
                                           const QPointF& point);

// The first block whose ring contains the point, else the one with the nearest centroid
// (the first of equals); null for no blocks.
const LotizacionBlock* bestMatchingBlock(const QList<LotizacionBlock>& blocks,
                                         const QPointF& point);

} // namespace Velmo::lotengine
