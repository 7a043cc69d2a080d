#include "lots/lotizacion/LotizacionStreetNaming.h"

namespace Velmo
{

void lotizacionApplyStreetNames(LotizacionSession& session)
{
    Q_UNUSED(session);
}

QList<LotizacionStreetLabel> lotizacionStreetNameLabels(const LotizacionSession& session)
{
    Q_UNUSED(session);
    return {};
}

} // namespace Velmo
