#include "lots/lotizacion/engine/LotizacionBlockNaming.h"

#include "lots/lotizacion/LotizacionGeometry.h"
#include "lots/lotizacion/engine/LotizacionEngine.h"
#include "lots/lotizacion/engine/LotizacionPaths.h"

#include <QSet>

#include <algorithm>
#include <cmath>
#include <optional>

namespace Velmo::lotengine
{

namespace
{

struct Item {
    qsizetype block = 0;
    double along = 0.0;
    double across = 0.0;
};

// The travelled length along the trace at which it first reaches the ring.
std::optional<double> tracePosition(const QList<Vec3>& ring, const QList<Vec3>& trace)
{
    double s = 0.0;
    const qsizetype n = ring.size();
    for (qsizetype k = 0; k < trace.size(); ++k) {
        const Vec3& q = trace[k];
        if (pointInRing(q, ring))
            return s;
        if (k + 1 >= trace.size())
            break;
        const Vec3& next = trace[k + 1];
        const double dx = next.x - q.x;
        const double dy = next.y - q.y;
        const double len = std::hypot(dx, dy);
        if (len <= 1e-9)
            continue;
        double tMin = 2.0;
        for (qsizetype i = 0; i < n; ++i) {
            const Vec3& a = ring[i];
            const Vec3& b = ring[(i + 1) % n];
            const double ex = b.x - a.x;
            const double ey = b.y - a.y;
            const double den = dx * ey - dy * ex;
            if (std::abs(den) <= 1e-12)
                continue;
            const double wx = a.x - q.x;
            const double wy = a.y - q.y;
            const double tau = (wx * ey - wy * ex) / den;
            const double sigma = (wx * dy - wy * dx) / den;
            if (tau >= 0.0 && tau <= 1.0 && sigma >= 0.0 && sigma <= 1.0)
                tMin = std::min(tMin, tau);
        }
        if (tMin <= 1.0)
            return s + tMin * len;
        s += len;
    }
    return std::nullopt;
}

} // namespace

void nameBlocksByPosition(QList<LotizacionBlock>& blocks, const Vec3& direction,
                          double rowTolerance, const QList<Vec3>& trace)
{
    QSet<QString> reserved;
    QList<Item> items;
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        if (blocks[i].custom_name) {
            reserved.insert(blocks[i].name);
            continue;
        }
        const QPointF c = blocks[i].centroid();
        items.append(Item{i, c.x() * direction.x + c.y() * direction.y,
                          direction.x * c.y() - direction.y * c.x()});
    }
    int k = 0;
    const auto nextName = [&]() {
        QString name;
        do {
            name = lotizacionBlockSeriesName(k++);
        } while (reserved.contains(name));
        return name;
    };

    QList<Item> rest;
    if (trace.size() >= 2 && !items.isEmpty()) {
        QList<std::pair<double, qsizetype>> reached;
        for (qsizetype i = 0; i < items.size(); ++i) {
            const QList<Vec3> ring = lotizacionNormalizeRing(blocks[items[i].block].ring);
            std::optional<double> position;
            if (ring.size() >= 3)
                position = tracePosition(ring, trace);
            if (position)
                reached.append({*position, i});
            else
                rest.append(items[i]);
        }
        std::stable_sort(reached.begin(), reached.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& r : reached)
            blocks[items[r.second].block].name = nextName();
    } else {
        rest = items;
    }

    std::stable_sort(rest.begin(), rest.end(),
                     [](const Item& a, const Item& b) { return a.across > b.across; });
    qsizetype start = 0;
    while (start < rest.size()) {
        qsizetype end = start + 1;
        while (end < rest.size() && !(rest[start].across - rest[end].across > rowTolerance))
            ++end;
        QList<Item> row = rest.mid(start, end - start);
        std::stable_sort(row.begin(), row.end(),
                         [](const Item& a, const Item& b) { return a.along < b.along; });
        for (const Item& item : row)
            blocks[item.block].name = nextName();
        start = end;
    }
}

void markLotsWithoutAccess(LotizacionSession& session)
{
    const QString noAccess = QStringLiteral("sin acceso a vía");
    const QString shortFront = QStringLiteral("frente a vía bajo el mínimo");
    for (LotizacionLotPreview& lot : session.lots) {
        if (lot.quality_warning == noAccess || lot.quality_warning == shortFront)
            lot.quality_warning.clear();
    }
    if (session.road_polygons.isEmpty() && session.street_front_base_edge_indices.isEmpty())
        return;
    for (int i : LotizacionEngine::lotsWithoutStreetAccess(session))
        if (session.lots[i].quality_warning.isEmpty())
            session.lots[i].quality_warning = noAccess;
    for (int i : LotizacionEngine::lotsWithShortFront(session))
        if (session.lots[i].quality_warning.isEmpty())
            session.lots[i].quality_warning = shortFront;
}

} // namespace Velmo::lotengine
