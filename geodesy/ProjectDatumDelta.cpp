#include "geodesy/DatumConversionEngine.h"
#include "model/Project.h"

namespace Velmo
{

DatumDelta Project::resolveDatumDelta() const
{
    return Velmo::resolveDatumDelta(coordSystem, collectAllLotVertices(lots), datum_pivot,
                                    datum_delta_e, datum_delta_n);
}

} // namespace Velmo
