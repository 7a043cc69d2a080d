#include "cad/geometry/OrderedBoundsIndex.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Velmo
{

namespace
{

bool usableCoordinate(double value)
{
    return std::isfinite(value) && std::fabs(value) < 1e100;
}

// The normalised rectangle grown outward by one unit in the last place on each side,
// so that an item whose edge coincides with a query edge after the rounding of
// left + width and top + height still meets it.
void widenedBox(const QRectF& rect, double min[2], double max[2])
{
    const QRectF r = rect.normalized();
    const double inf = std::numeric_limits<double>::infinity();
    min[0] = std::nextafter(r.left(), -inf);
    min[1] = std::nextafter(r.top(), -inf);
    max[0] = std::nextafter(r.left() + r.width(), inf);
    max[1] = std::nextafter(r.top() + r.height(), inf);
}

} // namespace

bool OrderedBoundsIndex::usable(const QRectF& rect)
{
    return usableCoordinate(rect.left()) && usableCoordinate(rect.left() + rect.width()) &&
           usableCoordinate(rect.top()) && usableCoordinate(rect.top() + rect.height());
}

void OrderedBoundsIndex::insert(int id, const QRectF& bounds)
{
    if (!usable(bounds)) {
        unboundedIds.append(id);
        return;
    }
    double min[2];
    double max[2];
    widenedBox(bounds, min, max);
    tree.Insert(min, max, id);
}

QList<int> OrderedBoundsIndex::query(const QRectF& rect) const
{
    if (!usable(rect))
        return all(idCount);
    QList<int> result = unboundedIds;
    double min[2];
    double max[2];
    widenedBox(rect, min, max);
    tree.Search(min, max, [&result](const int& id) {
        result.append(id);
        return true;
    });
    std::sort(result.begin(), result.end());
    result.erase(std::unique(result.begin(), result.end()), result.end());
    return result;
}

QList<int> OrderedBoundsIndex::all(int n)
{
    QList<int> ids;
    ids.reserve(std::max(n, 0));
    for (int i = 0; i < n; ++i)
        ids.append(i);
    return ids;
}

} // namespace Velmo
