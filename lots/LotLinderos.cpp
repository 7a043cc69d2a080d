#include "lots/LotLinderos.h"

#include "geodesy/GeodeticMeasure.h"
#include "geodesy/InjectedMeasure.h"
#include "lots/LotBearings.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace Velmo
{
namespace
{

// Index of the last vertex whose id equals `id` exactly; -1 when none does.
int lastIndexOfId(const QList<Vertex>& ring, const QString& id)
{
    for (int i = int(ring.size()) - 1; i >= 0; --i) {
        if (ring.at(i).id == id)
            return i;
    }
    return -1;
}

// Index of every id, the last vertex winning for repeated ids.
QHash<QString, int> indexById(const QList<Vertex>& ring)
{
    QHash<QString, int> index;
    index.reserve(ring.size());
    for (int i = 0; i < int(ring.size()); ++i)
        index.insert(ring.at(i).id, i);
    return index;
}

// Ids from `start` to `end` inclusive, stepping `direction` (+1 or -1) round the ring;
// once round the whole ring when start == end.
QStringList walkIds(const QList<Vertex>& ring, int start, int end, int direction)
{
    const int n = int(ring.size());
    QStringList path;
    path.append(ring.at(start).id);
    int k = start;
    do {
        k = (k + direction + n) % n;
        path.append(ring.at(k).id);
    } while (k != end);
    return path;
}

} // namespace

double linderoPathLength(const Lot& lot, const QStringList& pathIds, int decimals,
                         const Lot::SegmentLengthFn& lengthFn)
{
    const QList<Vertex>& ring = lot.vertices;
    const int n = int(ring.size());
    if (n == 0 || pathIds.size() < 2)
        return 0.0;
    const QHash<QString, int> index = indexById(ring);
    double total = 0.0;
    for (qsizetype k = 0; k + 1 < pathIds.size(); ++k) {
        const int a = index.value(pathIds.at(k).trimmed(), -1);
        const int b = index.value(pathIds.at(k + 1).trimmed(), -1);
        if (a < 0 || b < 0)
            continue;
        const bool against = n >= 3 && a == (b + 1) % n;
        const Vertex& from = ring.at(against ? b : a);
        const Vertex& to = ring.at(against ? a : b);
        double length =
            lengthFn ? lengthFn(from, to) : InjectedMeasure::planarSegmentLength(from, to);
        if (decimals >= 0)
            length = GeodeticMeasure::roundMeasure(length, decimals);
        total += length;
    }
    return total;
}

std::optional<LinderoInfo> Lot::buildLinderoInfo(const QString& startId, const QString& endId,
                                                 const QString& colindante, int decimals,
                                                 const SegmentLengthFn& lengthFn) const
{
    SegmentLengthFn measure = lengthFn ? lengthFn : InjectedMeasure::segmentLengthFn();
    if (!measure)
        measure = [](const Vertex& a, const Vertex& b) { return a.segmentLengthTo(b); };

    const QString start = startId.trimmed();
    const QString end = endId.trimmed();
    if (start.isEmpty() || end.isEmpty() || start == end)
        return std::nullopt;
    const int n = int(vertices.size());
    if (n < 2)
        return std::nullopt;
    const int s = lastIndexOfId(vertices, start);
    const int e = lastIndexOfId(vertices, end);
    if (s < 0 || e < 0)
        return std::nullopt;

    // The way round is chosen on planar lengths even when the summed lengths are
    // geodesic, so that the choice does not depend on the measuring mode.
    const double forward = planarRingPathLength(vertices, s, e, 1);
    const double backward = planarRingPathLength(vertices, s, e, -1);
    const int direction = forward <= backward ? 1 : -1;

    double sum = 0.0;
    int sides = 0;
    int k = s;
    while (k != e) {
        const int j = (k + direction + n) % n;
        // Sides are measured from their own first vertex to their second.
        double length = direction == 1 ? measure(vertices.at(k), vertices.at(j))
                                       : measure(vertices.at(j), vertices.at(k));
        if (decimals >= 0)
            length = GeodeticMeasure::roundMeasure(length, decimals);
        sum += length;
        ++sides;
        k = j;
    }

    LinderoInfo info;
    info.colindante = colindante.trimmed();
    info.start_id = start;
    info.end_id = end;
    info.distancia = sum;
    info.tramos = sides;
    return info;
}

QStringList Lot::computePathIdsFollowingRing(const QString& startId, const QString& endId) const
{
    const QString start = startId.trimmed();
    const QString end = endId.trimmed();
    if (start.isEmpty() || end.isEmpty() || vertices.size() < 2)
        return {};
    const int s = lastIndexOfId(vertices, start);
    const int e = lastIndexOfId(vertices, end);
    if (s < 0 || e < 0)
        return {};
    return walkIds(vertices, s, e, 1);
}

QStringList Lot::computePathIds(const QString& startId, const QString& endId) const
{
    const QString start = startId.trimmed();
    const QString end = endId.trimmed();
    if (start.isEmpty() || end.isEmpty() || vertices.size() < 2)
        return {};
    const int s = lastIndexOfId(vertices, start);
    const int e = lastIndexOfId(vertices, end);
    if (s < 0 || e < 0)
        return {};
    if (s == e)
        return walkIds(vertices, s, e, 1);
    const double forward = planarRingPathLength(vertices, s, e, 1);
    const double backward = planarRingPathLength(vertices, s, e, -1);
    return walkIds(vertices, s, e, forward <= backward ? 1 : -1);
}

QStringList linderoPathIds(const Lot& lot, const LinderoInfo& lindero)
{
    const QStringList forward = lot.computePathIdsFollowingRing(lindero.start_id, lindero.end_id);
    if (forward.size() < 2)
        return forward;
    const qsizetype n = lot.vertices.size();
    if (lindero.tramos < 1 || lindero.start_id == lindero.end_id ||
        n - (forward.size() - 1) != lindero.tramos)
        return forward;

    QStringList backward = lot.computePathIdsFollowingRing(lindero.end_id, lindero.start_id);
    std::reverse(backward.begin(), backward.end());
    if (forward.size() != lindero.tramos + 1)
        return backward;

    // Both ways round have `tramos` sides: the stored length decides.
    if (lindero.distancia <= 0.0)
        return forward;
    const Lot::SegmentLengthFn measure = InjectedMeasure::segmentLengthFn();
    const double forwardLength = linderoPathLength(lot, forward, -1, measure);
    const double backwardLength = linderoPathLength(lot, backward, -1, measure);
    if (std::abs(backwardLength - lindero.distancia) < std::abs(forwardLength - lindero.distancia))
        return backward;
    return forward;
}

QStringList Lot::computeLinderoPathIds(const QString& name) const
{
    const auto it = linderos.constFind(name);
    if (it == linderos.cend())
        return {};
    return linderoPathIds(*this, it.value());
}

QList<SubtramoInfo> Lot::normalizeSubtramosList(const QStringList& pathIds,
                                                const QList<SubtramoInfo>& subtramos,
                                                const QString& defaultColindante) const
{
    if (pathIds.size() < 2)
        return {};
    QHash<QString, int> position;
    for (int i = 0; i < int(pathIds.size()); ++i)
        position.insert(pathIds.at(i), i);

    QList<SubtramoInfo> kept;
    for (const SubtramoInfo& proposed : subtramos) {
        const int s = position.value(proposed.start_id, -1);
        const int e = position.value(proposed.end_id, -1);
        if (s < 0 || e < 0 || s >= e)
            continue;
        SubtramoInfo copy;
        copy.start_id = proposed.start_id;
        copy.end_id = proposed.end_id;
        copy.colindante = proposed.colindante.trimmed();
        if (copy.colindante.isEmpty())
            copy.colindante = defaultColindante;
        kept.append(copy);
    }
    std::sort(kept.begin(), kept.end(), [&position](const SubtramoInfo& a, const SubtramoInfo& b) {
        return position.value(a.start_id, 1000000) < position.value(b.start_id, 1000000);
    });

    bool chained = !kept.isEmpty() && kept.first().start_id == pathIds.first() &&
                   kept.last().end_id == pathIds.last();
    for (qsizetype i = 0; chained && i + 1 < kept.size(); ++i)
        chained = kept.at(i).end_id == kept.at(i + 1).start_id;
    if (chained)
        return kept;
    SubtramoInfo whole;
    whole.start_id = pathIds.first();
    whole.end_id = pathIds.last();
    whole.colindante = defaultColindante;
    return {whole};
}

bool Lot::assignWholeLinderoColindante(const QString& name, const QString& colindante,
                                       long long timestampMs, bool* severalSubtramos)
{
    if (severalSubtramos)
        *severalSubtramos = false;
    const QString text = colindante.trimmed();
    if (text.isEmpty())
        return false;

    // Checked on the constant map first, so that a refusal leaves the lot untouched
    // (not even detached).
    const auto found = linderos.constFind(name);
    if (found == linderos.cend() || found->start_id.isEmpty() || found->end_id.isEmpty())
        return false;
    const QStringList path = computeLinderoPathIds(name);
    if (path.size() < 2)
        return false;

    LinderoInfo& lindero = linderos[name];
    lindero.colindante = text;
    lindero.tipo_colindante = QStringLiteral("manual");
    lindero.colindante_locked = true;
    lindero.colindante_locked_reason = QStringLiteral("manual");
    lindero.colindante_locked_ts = timestampMs;
    if (severalSubtramos && lindero.subtramos.size() > 1)
        *severalSubtramos = true;
    lindero.subtramos.clear();

    for (qsizetype k = 0; k + 1 < path.size(); ++k) {
        colindantes_por_tramo.insert(QStringLiteral("%1-%2").arg(path.at(k), path.at(k + 1)),
                                     QStringList{text});
    }
    return true;
}

} // namespace Velmo
