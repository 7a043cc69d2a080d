#pragma once

// Carrying the user's block cuts and zone anchors over to regenerated blocks. Internal to
// the lot engine.

#include "lots/lotizacion/LotizacionSession.h"

namespace Velmo::lotengine
{

// Moves the cuts and zone anchors of blocks that changed shape onto the regenerated
// blocks; `previousBlocks` are the blocks before the regeneration, the session holds the
// new ones.
void followBlockCuts(LotizacionSession& session, const QList<LotizacionBlock>& previousBlocks);

} // namespace Velmo::lotengine
