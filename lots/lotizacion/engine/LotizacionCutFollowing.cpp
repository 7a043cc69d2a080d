#include "lots/lotizacion/engine/LotizacionCutFollowing.h"

namespace Velmo::lotengine
{

void followBlockCuts(LotizacionSession& session, const QList<LotizacionBlock>& previousBlocks)
{
    Q_UNUSED(session);
    Q_UNUSED(previousBlocks);
}

} // namespace Velmo::lotengine
