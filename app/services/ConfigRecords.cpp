#include "app/services/ConfigRecords.h"

namespace Velmo
{

ExportNamePattern exportPatternFromKey(const QString& key)
{
    if (key == QLatin1String("code_lot"))
        return ExportNamePattern::CodeLot;
    if (key == QLatin1String("type_lot"))
        return ExportNamePattern::TypeLot;
    if (key == QLatin1String("lot_only"))
        return ExportNamePattern::LotOnly;
    return ExportNamePattern::CodeTypeLot;
}

QString exportPatternKey(ExportNamePattern pattern)
{
    switch (pattern) {
    case ExportNamePattern::CodeLot:
        return QStringLiteral("code_lot");
    case ExportNamePattern::TypeLot:
        return QStringLiteral("type_lot");
    case ExportNamePattern::LotOnly:
        return QStringLiteral("lot_only");
    case ExportNamePattern::CodeTypeLot:
        break;
    }
    return QStringLiteral("code_type_lot");
}

QJsonObject ExportNamingConfig::toJson() const
{
    QJsonObject object;
    object.insert(QStringLiteral("plans"), exportPatternKey(plans));
    object.insert(QStringLiteral("memories"), exportPatternKey(memories));
    return object;
}

ExportNamingConfig ExportNamingConfig::fromJson(const QJsonObject& object)
{
    ExportNamingConfig config;
    config.plans = exportPatternFromKey(object.value(QStringLiteral("plans")).toString());
    config.memories = exportPatternFromKey(object.value(QStringLiteral("memories")).toString());
    return config;
}

} // namespace Velmo
