#include "testing/model/Lots.h"

namespace VelmoTest
{

Velmo::Lot lotWithRing(QList<Velmo::Vertex> ring, const QString& uuid)
{
    Velmo::Lot lot;
    if (!uuid.isEmpty())
        lot.uuid = uuid;
    lot.vertices = std::move(ring);
    return lot;
}

} // namespace VelmoTest
