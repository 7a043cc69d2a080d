#include "model/VertexCircleFill.h"

#include <QJsonValue>

namespace Velmo
{

QJsonObject VertexCircleFill::toJson() const
{
    return QJsonObject{
        {QStringLiteral("solid"), solid},
        {QStringLiteral("color"), color.isValid() ? color.name(QColor::HexRgb) : QString()},
    };
}

VertexCircleFill VertexCircleFill::fromJson(const QJsonObject& object)
{
    VertexCircleFill fill;
    const QJsonValue solid = object.value(QLatin1String("solid"));
    fill.solid = solid.isBool() && solid.toBool();
    const QJsonValue color = object.value(QLatin1String("color"));
    if (color.isString()) {
        // The fill is always opaque: an alpha part in the text is ignored.
        QColor parsed = QColor::fromString(color.toString());
        if (parsed.isValid()) {
            parsed.setAlpha(255);
            fill.color = parsed;
        }
    }
    return fill;
}

} // namespace Velmo
