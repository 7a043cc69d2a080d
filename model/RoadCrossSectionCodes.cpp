#include "model/RoadCrossSectionCodes.h"

namespace Velmo
{

QString normalizedRoadCrossSectionProfileType(const QString& type)
{
    const QString t = type.trimmed().toLower();
    if (t == QLatin1String("advanced") || t == QLatin1String("avanzada") ||
        t == QLatin1String("avanzado"))
        return QStringLiteral("advanced");
    return roadCrossSectionProfileSimpleBasic();
}

QString roadCrossSectionProfileSimpleBasic()
{
    return QStringLiteral("simple_basic");
}

QString roadCrossSectionLetterForIndex(int index)
{
    const int i = index < 0 ? 0 : index;
    QString letter(QChar(char16_t(u'A' + i % 26)));
    if (const int round = i / 26; round != 0)
        letter += QString::number(round);
    return letter;
}

QString roadCrossSectionCodeForIndex(int index)
{
    const QString letter = roadCrossSectionLetterForIndex(index);
    return letter + QLatin1Char('-') + letter;
}

} // namespace Velmo
