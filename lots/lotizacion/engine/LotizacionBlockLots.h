#pragma once

// Lots of one block: the block is cut by its lot rule into rows and lots, checked,
// merged or kept as remnants, and numbered. Internal operations of the lot engine
// (namespace Velmo::lotengine); the caller holds the thread's path frame.

#include "lots/lotizacion/LotizacionBlocks.h"
#include "lots/lotizacion/LotizacionPreviews.h"
#include "lots/lotizacion/engine/LotizacionEngineOptions.h"

#include <QList>

namespace Velmo::lotengine
{

// The block's numbered lots for the rule. With `remnants`, the parts of the block that
// became no lot are appended to it and the rule's remainder policy applies; without,
// no remnant is made.
QList<LotizacionLotPreview> generateLotsForBlockInternal(const LotizacionBlock& block,
                                                         const LotizacionLotRule& rule,
                                                         const LotizacionEngineOptions& options,
                                                         QList<LotizacionLotPreview>* remnants);

} // namespace Velmo::lotengine
