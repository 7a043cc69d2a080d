#include "lots/lotizacion/engine/LotizacionNumbering.h"

#include "lots/lotizacion/LotizacionGeometry.h"
#include "lots/lotizacion/engine/LotizacionFrontCells.h"
#include "lots/lotizacion/engine/LotizacionLotFrame.h"
#include "lots/lotizacion/engine/LotizacionPaths.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace Velmo::lotengine
{

namespace
{

Vec3 centroidOf(const QList<Vec3>& ring)
{
    const QPointF c = lotizacionPolygonCentroid(lotizacionNormalizeRing(ring));
    return Vec3{c.x(), c.y(), 0.0};
}

void nameInOrder(QList<LotizacionLotPreview>& lots, const QString& prefix, int startNumber)
{
    const int first = std::max(1, startNumber);
    for (qsizetype p = 0; p < lots.size(); ++p) {
        lots[p].id = QStringLiteral("%1_lot_%2").arg(prefix).arg(p + 1);
        lots[p].name = QString::number(first + p);
    }
}

QList<LotizacionLotPreview> reordered(const QList<LotizacionLotPreview>& lots,
                                      const QList<qsizetype>& order)
{
    QList<LotizacionLotPreview> out;
    out.reserve(order.size());
    for (qsizetype i : order)
        out.append(lots[i]);
    return out;
}

} // namespace

bool passesUpwardTest(double x, double y)
{
    const double dy = (y - x) / std::sqrt(2.0);
    const double dx = (x + y) / std::sqrt(2.0);
    return dy > 1e-9 || (std::abs(dy) <= 1e-9 && dx > 0.0);
}

void sortAndNumberLotsAroundBlock(QList<LotizacionLotPreview>& lots, const QList<Vec3>& blockRing,
                                  const QString& idPrefix, int startNumber)
{
    QList<Vec3> ring = lotizacionNormalizeRing(blockRing);
    if (lots.size() >= 2 && ring.size() >= 3) {
        if (lotizacionPolygonArea(ring) > 0.0)
            std::reverse(ring.begin(), ring.end());
        Vec3 a{1.0, 0.0, 0.0};
        double ratio = 1.0;
        ringMinimumRectangleAxis(ring, a, ratio);
        Vec3 d{a.x + a.y, a.y - a.x, 0.0};
        if (!passesUpwardTest(a.x, a.y))
            d = Vec3{-d.x, -d.y, 0.0};
        const Vec3 p0 = ring[0];
        qsizetype start = 0;
        double best = -std::numeric_limits<double>::infinity();
        for (qsizetype i = 0; i < ring.size(); ++i) {
            const double v = (ring[i].x - p0.x) * d.x + (ring[i].y - p0.y) * d.y;
            if (v > best) {
                best = v;
                start = i;
            }
        }
        std::rotate(ring.begin(), ring.begin() + start, ring.end());
        QList<QList<Vec3>> lotRings;
        for (const LotizacionLotPreview& lot : lots)
            lotRings.append(lotizacionNormalizeRing(lot.ring));
        // Owner of every sample along the walk.
        QList<int> owners;
        for (qsizetype i = 0; i < ring.size(); ++i) {
            const Vec3& p = ring[i];
            const Vec3& q = ring[(i + 1) % ring.size()];
            const double ex = q.x - p.x;
            const double ey = q.y - p.y;
            const double len = std::hypot(ex, ey);
            if (len < 1e-6)
                continue;
            const int n = std::clamp(static_cast<int>(std::ceil(4.0 * len)), 1, 4000);
            for (int j = 0; j < n; ++j) {
                const double f = (j + 0.5) / n;
                const Vec3 s{p.x + ex * f + 0.15 * ey / len, p.y + ey * f - 0.15 * ex / len, 0.0};
                int owner = -1;
                for (qsizetype l = 0; l < lotRings.size(); ++l) {
                    if (pointInRing(s, lotRings[l])) {
                        owner = static_cast<int>(l);
                        break;
                    }
                }
                owners.append(owner);
            }
        }
        QList<double> position(lots.size(), std::numeric_limits<double>::max());
        QList<bool> done(lots.size(), false);
        for (qsizetype k = 0; k < owners.size(); ++k) {
            const int o = owners[k];
            if (o < 0 || done[o])
                continue;
            // The end of the lot's first run of consecutive samples.
            qsizetype e = k;
            while (e + 1 < owners.size() && owners[e + 1] == o)
                ++e;
            position[o] = static_cast<double>(e);
            done[o] = true;
        }
        if (!owners.isEmpty() && owners.first() >= 0)
            position[owners.first()] = -1.0;
        QList<qsizetype> order(lots.size());
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(),
                         [&](qsizetype x, qsizetype y) { return position[x] < position[y]; });
        lots = reordered(lots, order);
    }
    int counter = std::max(1, startNumber);
    for (qsizetype p = 0; p < lots.size(); ++p) {
        LotizacionLotPreview& lot = lots[p];
        lot.id = QStringLiteral("%1_lot_%2").arg(idPrefix).arg(p + 1);
        bool numeric = false;
        lot.name.toInt(&numeric, 10);
        if (numeric || lot.name.trimmed().isEmpty())
            lot.name = QString::number(counter++);
    }
}

void sortAndNumberLotsAroundHeads(QList<LotizacionLotPreview>& lots, const Vec3& origin,
                                  const Vec3& sideAxis, const Vec3& headAxis,
                                  const std::function<int(const Vec3&)>& sideOf,
                                  const QString& idPrefix, int startNumber)
{
    QList<int> groups;
    QList<double> keys;
    for (const LotizacionLotPreview& lot : lots) {
        const Vec3 c = centroidOf(lot.ring);
        const int g = sideOf ? sideOf(c) : 0;
        const double rx = c.x - origin.x;
        const double ry = c.y - origin.y;
        const double side = rx * sideAxis.x + ry * sideAxis.y;
        const double head = rx * headAxis.x + ry * headAxis.y;
        groups.append(g);
        keys.append(g == 0 ? side : g == 1 ? head : g == 2 ? -side : -head);
    }
    const bool flag = sideAxis.x * headAxis.y - sideAxis.y * headAxis.x > 0.0;
    QList<int> groupOrder = {0, 1, 2, 3};
    if (flag)
        groupOrder = {3, 2, 1, 0};
    const int startGroup = passesUpwardTest(sideAxis.x, sideAxis.y) ? 1 : 3;
    const int k = static_cast<int>(groupOrder.indexOf(startGroup));
    QList<qsizetype> order;
    for (int step = 1; step <= 4; ++step) {
        const int g = groupOrder[(k + step) % 4];
        QList<qsizetype> members;
        for (qsizetype i = 0; i < lots.size(); ++i) {
            // Any value outside 0..3 is read as the last group of the walk.
            const int gi = (groups[i] >= 0 && groups[i] <= 3) ? groups[i] : 3;
            if (gi == g)
                members.append(i);
        }
        std::stable_sort(members.begin(), members.end(), [&](qsizetype x, qsizetype y) {
            return flag ? keys[x] > keys[y] : keys[x] < keys[y];
        });
        order += members;
    }
    lots = reordered(lots, order);
    nameInOrder(lots, idPrefix, startNumber);
}

void sortAndNumberLotsInU(QList<LotizacionLotPreview>& lots, const QList<Vec3>& referenceRing,
                          const QString& idPrefix, int startNumber)
{
    if (lots.size() < 2) {
        nameInOrder(lots, idPrefix, startNumber);
        return;
    }
    Vec3 origin{0.0, 0.0, 0.0};
    if (!referenceRing.isEmpty())
        origin = Vec3{referenceRing[0].x, referenceRing[0].y, 0.0};
    else if (!lots[0].ring.isEmpty())
        origin = Vec3{lots[0].ring[0].x, lots[0].ring[0].y, 0.0};

    double sx = 0.0;
    double sy = 0.0;
    QList<QList<Vec3>> rings;
    QList<Vec3> centroids;
    for (const LotizacionLotPreview& lot : lots) {
        rings.append(lotizacionNormalizeRing(lot.ring));
        centroids.append(centroidOf(lot.ring));
        Vec3 axis;
        double q = 1.0;
        if (ringMinimumRectangleAxis(lot.ring, axis, q)) {
            const double w = std::max(q - 1.0, 0.05) * std::abs(lotizacionPolygonArea(lot.ring));
            sx += (axis.x * axis.x - axis.y * axis.y) * w;
            sy += 2.0 * axis.x * axis.y * w;
        }
    }
    Vec3 d1;
    Vec3 d2;
    if (std::hypot(sx, sy) > 1e-9) {
        const double theta = std::atan2(sy, sx) / 2.0;
        d1 = Vec3{-std::cos(theta), -std::sin(theta), 0.0};
        d2 = Vec3{-std::sin(theta), std::cos(theta), 0.0};
    } else {
        Vec3 a{1.0, 0.0, 0.0};
        double q = 1.0;
        ringMinimumRectangleAxis(lotizacionNormalizeRing(referenceRing), a, q);
        d1 = Vec3{-a.y, a.x, 0.0};
        d2 = a;
    }
    const auto score = [&](const Vec3& dir) {
        const LotRowSplit split = splitLotsIntoRows(rings, centroids, dir, origin);
        return static_cast<double>(split.rows.size()) +
               (split.rows.isEmpty() && !split.throughLots.isEmpty() ? 1.0 : 0.0);
    };
    const Vec3 a = score(d1) > score(d2) ? d1 : d2;
    const Vec3 v = passesUpwardTest(a.x, a.y) ? Vec3{-a.x, -a.y, 0.0} : a;
    const Vec3 s{-v.y, v.x, 0.0};
    const LotRowSplit split = splitLotsIntoRows(rings, centroids, s, origin);
    QList<QList<int>> rows = split.rows;
    std::reverse(rows.begin(), rows.end());
    if (rows.isEmpty())
        rows.append(QList<int>());
    rows.first() += split.throughLots;
    QList<qsizetype> order;
    for (qsizetype k = 0; k < rows.size(); ++k) {
        QList<int> row = rows[k];
        const bool ascending = (k % 2) == 0; // rows 1, 3, … run along V
        std::stable_sort(row.begin(), row.end(), [&](int x, int y) {
            const double kx = (centroids[x].x - origin.x) * v.x + (centroids[x].y - origin.y) * v.y;
            const double ky = (centroids[y].x - origin.x) * v.x + (centroids[y].y - origin.y) * v.y;
            if (kx != ky)
                return ascending ? kx < ky : kx > ky;
            const double tx = (centroids[x].x - origin.x) * s.x + (centroids[x].y - origin.y) * s.y;
            const double ty = (centroids[y].x - origin.x) * s.x + (centroids[y].y - origin.y) * s.y;
            return tx > ty;
        });
        for (int i : row)
            order.append(i);
    }
    lots = reordered(lots, order);
    nameInOrder(lots, idPrefix, startNumber);
}

} // namespace Velmo::lotengine
