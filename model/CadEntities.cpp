#include "model/CadEntities.h"

namespace Velmo
{

QList<Vertex> PolylineData::vertexChain() const
{
    QList<Vertex> chain;
    const qsizetype n = points.size();
    chain.reserve(n);
    const bool withBulges = bulges.size() == n;
    for (qsizetype i = 0; i < n; ++i) {
        Vertex v;
        v.pos = points.at(i);
        if (withBulges && i + 1 < n)
            v.bulge = bulges.at(i);
        chain.append(v);
    }
    return chain;
}

} // namespace Velmo
