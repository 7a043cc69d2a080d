#include "model/SurveyPointIds.h"

#include <QUuid>

#include <array>

namespace Velmo
{

namespace
{

constexpr std::array<QLatin1String, 20> kShapeIds = {
    QLatin1String("punto"),
    QLatin1String("cruz"),
    QLatin1String("x"),
    QLatin1String("tic"),
    QLatin1String("asterisco"),
    QLatin1String("circulo"),
    QLatin1String("circulo_punto"),
    QLatin1String("circulo_cruz"),
    QLatin1String("circulo_x"),
    QLatin1String("circulo_tic"),
    QLatin1String("circulo_relleno"),
    QLatin1String("cuadrado"),
    QLatin1String("cuadrado_punto"),
    QLatin1String("cuadrado_cruz"),
    QLatin1String("cuadrado_x"),
    QLatin1String("cuadrado_relleno"),
    QLatin1String("mira"),
    QLatin1String("triangulo"),
    QLatin1String("diamante"),
    QLatin1String("estrella"),
};

} // namespace

QString canonicalSurveyPointUuid(const QString& text)
{
    QString rest = text.trimmed();
    const QLatin1String prefix("UUID:");
    if (rest.startsWith(prefix, Qt::CaseInsensitive))
        rest = rest.mid(prefix.size()).trimmed();
    const QUuid uuid = QUuid::fromString(rest);
    if (uuid.isNull())
        return QString();
    return uuid.toString(QUuid::WithoutBraces).toLower();
}

QString normalizeSurveyPointShapeId(const QString& shapeId)
{
    const QString id = shapeId.trimmed().toLower();
    for (QLatin1String known : kShapeIds)
        if (id == known)
            return id;
    return QStringLiteral("x");
}

} // namespace Velmo
