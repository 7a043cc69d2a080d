#pragma once

#include <QList>
#include <QSet>
#include <QString>

// Numbered entity ids from a caller's pattern ("PL_%1", "COTA_%1", "CAD_TEXT_%1").
// Ids compare trimmed and case-folded; an id that is blank after trimming occupies
// nothing. Ids are unique only against the list passed in: a caller adding several
// entities appends each before asking for the next id.
namespace Velmo::EntityIds
{

// The comparison key of an id: trimmed, then case-folded.
QString idKey(const QString& id);

// True while the environment variable VELMAROSCAN_DISABLE_UNIQUE_ENTITY_IDS is set
// (to any value); looked up at every call.
bool uniqueIdsDisabled();

// The pattern with `preferred` put in for "%1" when no element but the one at
// `skipIndex` (-1: none) holds that id, even if lower numbers are free; otherwise the
// first of preferred + 1, + 2, ... that no such element holds. With unique ids
// disabled, or an empty list, the preferred id unchecked. `pattern` must hold "%1".
// Creating callers pass preferred = list size + 1 and skipIndex -1.
template <typename List>
QString uniqueNumberedId(const List& entities, const QString& pattern, int preferred, int skipIndex)
{
    const QString candidate = pattern.arg(preferred);
    if (uniqueIdsDisabled() || entities.isEmpty())
        return candidate;
    bool taken = false;
    for (qsizetype i = 0; i < entities.size() && !taken; ++i) {
        if (i != skipIndex &&
            entities.at(i).id.trimmed().compare(candidate, Qt::CaseInsensitive) == 0)
            taken = true;
    }
    if (!taken)
        return candidate;
    QSet<QString> keys;
    keys.reserve(entities.size());
    for (qsizetype i = 0; i < entities.size(); ++i) {
        if (i == skipIndex)
            continue;
        const QString key = idKey(entities.at(i).id);
        if (!key.isEmpty())
            keys.insert(key);
    }
    for (qint64 n = qint64(preferred) + 1;; ++n) {
        const QString id = pattern.arg(n);
        if (!keys.contains(idKey(id)))
            return id;
    }
}

} // namespace Velmo::EntityIds
