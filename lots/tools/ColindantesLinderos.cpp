#include "geodesy/InjectedMeasure.h"
#include "lots/LotLinderos.h"
#include "lots/tools/ColindantesDetector.h"

#include <cmath>
#include <limits>

namespace Velmo
{
namespace
{

const QStringList& cardinalNames()
{
    static const QStringList names = {QStringLiteral("NORTE"), QStringLiteral("ESTE"),
                                      QStringLiteral("SUR"), QStringLiteral("OESTE")};
    return names;
}

bool isProtected(const LinderoInfo& lindero)
{
    return lindero.colindante_locked ||
           lindero.tipo_colindante.compare(QStringLiteral("manual"), Qt::CaseInsensitive) == 0;
}

// The four cardinal segments from the ring's extreme vertices; false when a corner
// cannot be found (coordinates that are not numbers).
bool cardinalSegments(const Lot& lot, QList<ColindantesDetector::CardinalSegment>* segments)
{
    const QList<Vertex>& ring = lot.vertices;
    const int n = int(ring.size());
    int ne = -1, sw = -1, nw = -1, se = -1;
    double neValue = -std::numeric_limits<double>::infinity();
    double swValue = std::numeric_limits<double>::infinity();
    double nwValue = -std::numeric_limits<double>::infinity();
    double seValue = -std::numeric_limits<double>::infinity();
    for (int i = 0; i < n; ++i) {
        const double x = ring.at(i).pos.x;
        const double y = ring.at(i).pos.y;
        if (x + y > neValue) {
            neValue = x + y;
            ne = i;
        }
        if (x + y < swValue) {
            swValue = x + y;
            sw = i;
        }
        if (y - x > nwValue) {
            nwValue = y - x;
            nw = i;
        }
        if (x - y > seValue) {
            seValue = x - y;
            se = i;
        }
    }
    if (ne < 0 || sw < 0 || nw < 0 || se < 0)
        return false;
    lot.ensureMetrics();
    const bool ccw = lot.is_ccw;
    const auto segment = [](const char* name, int s, int e) {
        return ColindantesDetector::CardinalSegment(QString::fromLatin1(name), {s, e});
    };
    QList<ColindantesDetector::CardinalSegment> list = {
        ccw ? segment("NORTE", ne, nw) : segment("NORTE", nw, ne),
        ccw ? segment("SUR", sw, se) : segment("SUR", se, sw),
        ccw ? segment("ESTE", se, ne) : segment("ESTE", ne, se),
        ccw ? segment("OESTE", nw, sw) : segment("OESTE", sw, nw),
    };
    *segments = ColindantesDetector::normalizeDegenerateCardinalSegments(list, n);
    return true;
}

void measure(const Lot& lot, const QStringList& path, int decimals, LinderoInfo& record)
{
    record.distancia = linderoPathLength(lot, path, decimals, InjectedMeasure::segmentLengthFn());
    record.tramos = int(path.size()) - 1;
}

std::optional<LinderoInfo> freshLindero(const Lot& lot, int s, int e, int decimals,
                                        ColindantesTextCaseMode caseMode)
{
    const int n = int(lot.vertices.size());
    if (s < 0 || e < 0 || std::max(s, e) >= n)
        return std::nullopt;
    std::optional<LinderoInfo> record = lot.buildLinderoInfo(
        lot.vertices.at(s).id, lot.vertices.at(e).id, QString(), decimals, Lot::SegmentLengthFn());
    if (!record)
        return std::nullopt;
    const QStringList path = lot.computePathIdsFollowingRing(record->start_id, record->end_id);
    measure(lot, path, decimals, *record);
    record->colindante =
        formatColindanteList(collectColindantesForPath(lot.colindantes_por_tramo, path), caseMode);
    record->tipo_colindante = record->colindante.isEmpty() ? QString() : QStringLiteral("ai");
    return record;
}

} // namespace

QList<int> ColindantesDetector::ringEdgeIndices(int start, int end, int n)
{
    if (start < 0 || start >= n || end < 0 || end >= n)
        return {};
    if (start == end)
        return {(start + n - 1) % n};
    QList<int> edges;
    int k = start;
    for (int steps = 0; steps < n; ++steps) {
        edges.append(k);
        k = (k + 1) % n;
        if (k == end)
            return edges;
    }
    return {};
}

QList<ColindantesDetector::CardinalSegment>
ColindantesDetector::normalizeDegenerateCardinalSegments(const QList<CardinalSegment>& segments,
                                                         int n)
{
    if (n == 3)
        return segments;
    QSet<int> claimed;
    for (const CardinalSegment& segment : segments) {
        if (segment.second.first == segment.second.second) {
            for (const int edge : ringEdgeIndices(segment.second.first, segment.second.first, n))
                claimed.insert(edge);
        }
    }
    if (claimed.isEmpty())
        return segments;
    QList<CardinalSegment> result;
    for (const CardinalSegment& segment : segments) {
        const int s = segment.second.first;
        const int e = segment.second.second;
        QList<int> edges;
        if (s == e) {
            edges = ringEdgeIndices(s, s, n);
        } else {
            for (const int edge : ringEdgeIndices(s, e, n)) {
                if (!claimed.contains(edge))
                    edges.append(edge);
            }
        }
        if (edges.isEmpty()) {
            result.append(segment);
            continue;
        }
        const int newStart = edges.first();
        const int newEnd = (edges.last() + 1) % n;
        if (newStart < 0 || newEnd < 0)
            result.append(segment);
        else
            result.append({segment.first, {newStart, newEnd}});
    }
    return result;
}

// The lindero measured again on the lot's current ring between its stored end points,
// keeping its neighbour type, lock and sub-stretches; none when the ends are gone.
static std::optional<LinderoInfo> remeasured(const Lot& lot, const LinderoInfo& previous,
                                             int decimals)
{
    std::optional<LinderoInfo> record = lot.buildLinderoInfo(
        previous.start_id, previous.end_id, previous.colindante, decimals, Lot::SegmentLengthFn());
    if (!record)
        return std::nullopt;
    record->tipo_colindante = previous.tipo_colindante;
    record->colindante_locked = previous.colindante_locked;
    record->colindante_locked_reason = previous.colindante_locked_reason;
    record->colindante_locked_ts = previous.colindante_locked_ts;
    const QStringList path = linderoPathIds(lot, previous);
    measure(lot, path, decimals, *record);
    if (!previous.subtramos.isEmpty())
        record->subtramos =
            lot.normalizeSubtramosList(path, previous.subtramos, previous.colindante);
    return record;
}

void ColindantesDetector::assignLinderos(Lot& lot, CardinalDir /*front*/, int decimals,
                                         ColindantesTextCaseMode caseMode)
{
    const int n = int(lot.vertices.size());
    lot.metricsDirty = true;
    if (n < 3)
        return;
    const QMap<QString, LinderoInfo> old = lot.linderos;
    QMap<QString, LinderoInfo> fresh;

    bool update = false;
    for (const QString& name : cardinalNames()) {
        const auto it = old.constFind(name);
        if (it != old.cend() && !it->start_id.isEmpty() && !it->end_id.isEmpty())
            update = true;
    }

    QList<CardinalSegment> segments;
    const bool haveCorners = cardinalSegments(lot, &segments);

    if (!update) {
        if (!haveCorners)
            return;
        for (const CardinalSegment& segment : segments) {
            if (auto record = freshLindero(lot, segment.second.first, segment.second.second,
                                           decimals, caseMode))
                fresh.insert(segment.first, *record);
        }
        lot.linderos = fresh;
        return;
    }

    for (const QString& name : cardinalNames()) {
        const auto it = old.constFind(name);
        if (it == old.cend() || it->start_id.isEmpty() || it->end_id.isEmpty())
            continue;
        const LinderoInfo& previous = it.value();
        std::optional<LinderoInfo> record = lot.buildLinderoInfo(
            previous.start_id, previous.end_id, QString(), decimals, Lot::SegmentLengthFn());
        if (!record)
            continue;
        const QStringList path = linderoPathIds(lot, previous);
        measure(lot, path, decimals, *record);
        record->colindante = formatColindanteList(
            collectColindantesForPath(lot.colindantes_por_tramo, path), caseMode);
        record->tipo_colindante = record->colindante.isEmpty() ? QString() : QStringLiteral("ai");
        if (isProtected(previous)) {
            record->colindante = previous.colindante;
            record->tipo_colindante = previous.tipo_colindante.isEmpty() ? QStringLiteral("manual")
                                                                         : previous.tipo_colindante;
            record->colindante_locked = true;
            record->colindante_locked_reason = previous.colindante_locked_reason;
            record->colindante_locked_ts = previous.colindante_locked_ts;
        } else if (record->colindante.trimmed().isEmpty() && !previous.colindante.isEmpty()) {
            record->colindante = previous.colindante;
            record->tipo_colindante = previous.tipo_colindante;
            record->colindante_locked = previous.colindante_locked;
            record->colindante_locked_reason = previous.colindante_locked_reason;
            record->colindante_locked_ts = previous.colindante_locked_ts;
        }
        if (!previous.subtramos.isEmpty() && record->start_id == previous.start_id &&
            record->end_id == previous.end_id)
            record->subtramos =
                lot.normalizeSubtramosList(path, previous.subtramos, previous.colindante);
        fresh.insert(name, *record);
    }

    for (auto it = old.cbegin(); it != old.cend(); ++it) {
        if (fresh.contains(it.key()))
            continue;
        const LinderoInfo& previous = it.value();
        if (!isProtected(previous) && previous.subtramos.isEmpty())
            continue;
        if (std::optional<LinderoInfo> record = remeasured(lot, previous, decimals))
            fresh.insert(it.key(), *record);
    }

    if (haveCorners) {
        for (const CardinalSegment& segment : segments) {
            if (fresh.contains(segment.first))
                continue;
            if (auto record = freshLindero(lot, segment.second.first, segment.second.second,
                                           decimals, caseMode))
                fresh.insert(segment.first, *record);
        }
    }
    lot.linderos = fresh;
}

void ColindantesDetector::refreshExistingLinderos(Lot& lot, int decimals)
{
    if (lot.linderos.isEmpty())
        return;
    QMap<QString, LinderoInfo> fresh;
    for (auto it = lot.linderos.cbegin(); it != lot.linderos.cend(); ++it) {
        const LinderoInfo& previous = it.value();
        if (previous.start_id.trimmed().isEmpty() || previous.end_id.trimmed().isEmpty())
            continue;
        if (std::optional<LinderoInfo> record = remeasured(lot, previous, decimals))
            fresh.insert(it.key(), *record);
    }
    lot.linderos = fresh;
}

} // namespace Velmo
