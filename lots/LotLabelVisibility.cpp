#include "lots/LotLabelVisibility.h"

#include <QJsonArray>
#include <QJsonValue>

namespace Velmo
{

LotLabelVisibility::LotLabelVisibility(const QJsonObject& options)
{
    const QJsonObject byLayer =
        options.value(QLatin1String("hidden_lot_labels_by_layer")).toObject();
    for (auto it = byLayer.constBegin(); it != byLayer.constEnd(); ++it) {
        QSet<QString> kinds;
        const QJsonArray names = it.value().toArray();
        for (const QJsonValue& name : names)
            kinds.insert(name.toString());
        if (!kinds.isEmpty())
            hiddenKindsByLayer.insert(it.key().trimmed(), kinds);
    }

    const QJsonArray skipped = options.value(QLatin1String("labels_skipped_lot_uuids")).toArray();
    for (const QJsonValue& uuid : skipped) {
        const QString text = uuid.toString();
        if (!text.isEmpty())
            skippedLotUuids.insert(text);
    }
}

bool LotLabelVisibility::visible(const QString& layer, const char* kind) const
{
    const auto entry = hiddenKindsByLayer.constFind(layer.trimmed());
    if (entry == hiddenKindsByLayer.constEnd())
        return true;
    return !entry->contains(QString::fromLatin1(kind));
}

} // namespace Velmo
