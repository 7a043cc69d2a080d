#pragma once

#include "cad/geometry/RTree.h"

#include <QList>
#include <QRectF>

namespace Velmo
{

// Which of the items 0..n-1 may touch a rectangle, always in ascending item order so
// that the caller's painting, hit testing or first-match picking never depends on the
// shape of the tree. Items whose bounds are unusable (not finite, or absurdly large)
// are kept aside and returned by every query rather than lost.
struct OrderedBoundsIndex {
    SpatialTree tree;
    QList<int> unboundedIds;
    int idCount = 0; // set by the owner after filling; answers unusable queries

    void insert(int id, const QRectF& bounds);
    QList<int> query(const QRectF& rect) const;
    static QList<int> all(int n);

    // True when the rectangle's edges are finite and below 1e100 in magnitude.
    static bool usable(const QRectF& rect);
};

} // namespace Velmo
