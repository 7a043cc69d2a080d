#include "cad/BaseGeometryIds.h"

#include "cad/EntityIds.h"

namespace Velmo::BaseGeometryIds
{
namespace
{

template <typename List>
QString uniqueId(const List& entities, const QList<Lot>* lots, const QString& prefix,
                 const QString& defaultPrefix)
{
    QSet<QString> keys;
    keys.reserve(entities.size() + (lots ? lots->size() : 0));
    for (const auto& entity : entities) {
        const QString key = EntityIds::idKey(entity.id);
        if (!key.isEmpty())
            keys.insert(key);
    }
    occupyLotHandles(&keys, lots);
    return firstFree(keys, prefix, defaultPrefix, int(entities.size()) + 1);
}

} // namespace

void occupyLotHandles(QSet<QString>* keys, const QList<Lot>* lots)
{
    if (lots == nullptr)
        return;
    for (const Lot& lot : *lots) {
        const QString key = EntityIds::idKey(lot.handle);
        if (!key.isEmpty())
            keys->insert(key);
    }
}

QString firstFree(const QSet<QString>& keys, const QString& prefix, const QString& fallbackPrefix,
                  int start)
{
    QString stem = prefix.trimmed();
    if (stem.isEmpty())
        stem = fallbackPrefix;
    // Every step changes the number, so the walk ends after at most keys.size() steps.
    for (qint64 n = start;; ++n) {
        const QString id = QStringLiteral("%1_%2").arg(stem, QString::number(n));
        if (!keys.contains(EntityIds::idKey(id)))
            return id;
    }
}

QString uniqueLineId(const QList<Project::LineData>& lines, const QList<Lot>* lots,
                     const QString& prefix)
{
    return uniqueId(lines, lots, prefix, QStringLiteral("BG_MANUAL"));
}

QString uniquePolylineId(const QList<PolylineData>& polylines, const QList<Lot>* lots,
                         const QString& prefix)
{
    return uniqueId(polylines, lots, prefix, QStringLiteral("PL_MANUAL"));
}

} // namespace Velmo::BaseGeometryIds
