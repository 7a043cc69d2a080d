#include "lots/lotizacion/engine/LotizacionSidewalks.h"

namespace Velmo::lotengine
{

void buildSidewalks(LotizacionSession& session, const QPainterPath& landPath, double width)
{
    Q_UNUSED(session);
    Q_UNUSED(landPath);
    Q_UNUSED(width);
}

void buildCrosswalks(LotizacionSession& session, double chamferSize, double sidewalkWidth)
{
    Q_UNUSED(session);
    Q_UNUSED(chamferSize);
    Q_UNUSED(sidewalkWidth);
}

} // namespace Velmo::lotengine
