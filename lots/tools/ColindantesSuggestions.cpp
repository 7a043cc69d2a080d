#include "lots/tools/ColindantesDetector.h"
#include "lots/tools/ColindantesSupport.h"

#include <cmath>

namespace Velmo
{
namespace
{

QString tramoKey(const QString& start, const QString& end)
{
    return QStringLiteral("%1-%2").arg(start, end);
}

QList<QString> withoutRepeats(const QList<QString>& names)
{
    QList<QString> unique;
    for (const QString& name : names) {
        if (!unique.contains(name))
            unique.append(name);
    }
    return unique;
}

QString actionFor(const QString& key, const QList<QString>& suggested,
                  const QList<QString>& current, const QSet<QString>& selected, bool overwrite)
{
    if (!selected.isEmpty() && !selected.contains(key))
        return QStringLiteral("omitir");
    if (current == suggested)
        return QStringLiteral("sin_cambio");
    if (overwrite)
        return current.isEmpty() ? QStringLiteral("nuevo") : QStringLiteral("reemplazo");
    return current.isEmpty() ? QStringLiteral("nuevo") : QStringLiteral("omitir");
}

void clearNeighbour(LinderoInfo& lindero)
{
    lindero.colindante = QString();
    lindero.tipo_colindante = QString();
    lindero.colindante_locked = false;
    lindero.colindante_locked_reason = QString();
    lindero.colindante_locked_ts = 0;
}

} // namespace

QList<QString> collectColindantesForPath(const QMap<QString, QList<QString>>& colindantesPorTramo,
                                         const QList<QString>& pathIds)
{
    QList<QString> result;
    if (pathIds.size() < 2)
        return result;
    for (qsizetype i = 0; i + 1 < pathIds.size(); ++i) {
        const QString forward = tramoKey(pathIds.at(i), pathIds.at(i + 1));
        const QString backward = tramoKey(pathIds.at(i + 1), pathIds.at(i));
        auto it = colindantesPorTramo.constFind(forward);
        if (it == colindantesPorTramo.cend())
            it = colindantesPorTramo.constFind(backward);
        if (it == colindantesPorTramo.cend())
            continue;
        for (const QString& name : it.value()) {
            const QString trimmed = name.trimmed();
            if (!trimmed.isEmpty() && !result.contains(trimmed))
                result.append(trimmed);
        }
    }
    return result;
}

ColindantesDetector::Suggestions
ColindantesDetector::suggestForLotWithIndex(int lotIndex, const QList<Lot>& lots,
                                            const ColindantesDetectionParams& params,
                                            bool overwrite, const EdgeIndex& index)
{
    Suggestions map;
    if (lotIndex < 0 || lotIndex >= int(lots.size()))
        return map;
    const Lot& lot = lots.at(lotIndex);
    const int n = int(lot.vertices.size());
    if (n < 2)
        return map;
    const double t = effectiveTolerance(params.tolerance);
    const double te = std::min(0.001, t);
    const double margin = std::max({std::max(15.0 * t, 0.05), std::max(5.0 * t, 0.02), te});
    const QList<int> candidates =
        index.bounds.query(lotBounds(lot).adjusted(-margin, -margin, margin, margin));
    const bool formatting = !params.lotPrefix.simplified().isEmpty() ||
                            !params.lotSuffix.simplified().isEmpty() ||
                            params.caseMode != ColindantesCaseAsIs;

    bool easementsDone = false;
    QList<QString> easements;
    for (int k = 0; k < lotSegmentCount(lot); ++k) {
        const Vertex& start = lot.vertices.at(k);
        const Vertex& endVertex = lot.vertices.at((k + 1) % n);
        const Vec3& s = start.pos;
        const Vec3& e = endVertex.pos;
        const double beta = start.bulge;

        QList<QString> names;
        EdgeKey key;
        if (makeEdgeKeyChecked(s.x, s.y, e.x, e.y, t, &key))
            names = findExactMatch(key, lotIndex, index, start, e, t);
        if (names.isEmpty() && params.advancedMatching)
            names = findSharedVertices(s, e, lotIndex, lots, te, beta, candidates);
        if (names.isEmpty() && params.advancedMatching && std::abs(beta) < 1e-10)
            names = findCollinearOverlap(s, e, lotIndex, lots, params, candidates);
        if (names.isEmpty() && params.includeServidumbres && !lot.es_servidumbre) {
            if (!easementsDone) {
                easements = findContainingServidumbres(lotIndex, lots, t, index.servidumbres);
                easementsDone = true;
            }
            names = easements;
        }
        if (formatting) {
            QList<QString> formatted;
            for (const QString& name : names) {
                const QString f = formatDetectedColindanteName(name, params.lotPrefix,
                                                               params.lotSuffix, params.caseMode);
                if (!f.isEmpty() && !formatted.contains(f))
                    formatted.append(f);
            }
            names = formatted;
        }
        if (params.includeTexts && names.isEmpty())
            names.append(findTextColindantes(s, e, lotIndex, lots, params, k));
        names = withoutRepeats(names);

        const QString tramo = tramoKey(start.id, endVertex.id);
        const QList<QString> existing = lot.colindantes_por_tramo.value(tramo);
        if (!overwrite && !existing.isEmpty() && !names.isEmpty())
            map.insert(tramo, existing);
        else
            map.insert(tramo, names);
    }
    return map;
}

ColindantesDetector::Suggestions
ColindantesDetector::suggestForLot(int lotIndex, const QList<Lot>& lots,
                                   const ColindantesDetectionParams& params, bool overwrite)
{
    if (lotIndex < 0 || lotIndex >= int(lots.size()) || !isEligible(lots.at(lotIndex)))
        return {};
    const EdgeIndex index = buildEdgeIndex(lots, params.tolerance);
    return suggestForLotWithIndex(lotIndex, lots, params, overwrite, index);
}

QList<ColindantesDetector::Suggestions>
ColindantesDetector::suggestForLots(const QList<int>& lotIndices, const QList<Lot>& lots,
                                    const ColindantesDetectionParams& params, bool overwrite)
{
    QList<Suggestions> result(lotIndices.size());
    if (lotIndices.isEmpty())
        return result;
    const EdgeIndex index = buildEdgeIndex(lots, params.tolerance);
    for (qsizetype i = 0; i < lotIndices.size(); ++i) {
        const int lotIndex = lotIndices.at(i);
        if (lotIndex < 0 || lotIndex >= int(lots.size()) || !isEligible(lots.at(lotIndex)))
            continue;
        result[i] = suggestForLotWithIndex(lotIndex, lots, params, overwrite, index);
    }
    return result;
}

void ColindantesDetector::detectAll(QList<Lot>& lots, const ColindantesDetectionParams& params)
{
    QList<int> all;
    for (int i = 0; i < int(lots.size()); ++i)
        all.append(i);
    const QList<Suggestions> maps = suggestForLots(all, lots, params, true);
    for (int i = 0; i < int(lots.size()); ++i)
        lots[i].colindantes_por_tramo = maps.at(i);
}

void ColindantesDetector::detectForLot(int lotIndex, QList<Lot>& lots,
                                       const ColindantesDetectionParams& params)
{
    if (lotIndex < 0 || lotIndex >= int(lots.size()))
        return;
    if (!isEligible(lots.at(lotIndex))) {
        lots[lotIndex].colindantes_por_tramo.clear();
        return;
    }
    const EdgeIndex index = buildEdgeIndex(lots, params.tolerance);
    const Suggestions map = suggestForLotWithIndex(lotIndex, lots, params, true, index);
    lots[lotIndex].colindantes_por_tramo = map;
}

ColindantesDetector::PreviewResult
ColindantesDetector::previewChanges(const Lot& lot, const Suggestions& suggestions,
                                    const QSet<QString>& selected, bool overwrite)
{
    PreviewResult result;
    for (auto it = suggestions.cbegin(); it != suggestions.cend(); ++it) {
        PreviewChange change;
        change.tramo = it.key();
        change.before = lot.colindantes_por_tramo.value(it.key());
        change.after = it.value();
        change.action = actionFor(it.key(), change.after, change.before, selected, overwrite);
        if (change.action == QStringLiteral("nuevo") ||
            change.action == QStringLiteral("reemplazo"))
            ++result.applicableCount;
        result.changes.append(change);
    }
    result.summary =
        overwrite ? QStringLiteral("Se reemplazarán valores existentes en algunos tramos.")
                  : QStringLiteral("Se aplicarán sugerencias en tramos vacíos o seleccionados "
                                   "sin valor manual.");
    return result;
}

void ColindantesDetector::applySuggestions(Lot& lot, const Suggestions& suggestions,
                                           const QSet<QString>& selected, bool overwrite)
{
    for (auto it = suggestions.cbegin(); it != suggestions.cend(); ++it) {
        if (!selected.isEmpty() && !selected.contains(it.key()))
            continue;
        if (!overwrite && !lot.colindantes_por_tramo.value(it.key()).isEmpty())
            continue;
        lot.colindantes_por_tramo.insert(it.key(), it.value());
    }
}

void ColindantesDetector::prepareLinderosForAiOverwrite(Lot& lot)
{
    for (auto it = lot.linderos.begin(); it != lot.linderos.end(); ++it)
        clearNeighbour(it.value());
}

void ColindantesDetector::prepareLinderoForAiOverwrite(Lot& lot, const QString& linderoName)
{
    if (!lot.linderos.contains(linderoName))
        return;
    clearNeighbour(lot.linderos[linderoName]);
}

} // namespace Velmo
