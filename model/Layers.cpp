#include "model/Layers.h"

#include <QCoreApplication>

namespace Velmo
{

QString cadLinetypeToString(int code)
{
    switch (code) {
    case 1:
        return QStringLiteral("ACAD_ISO02W100");
    case 2:
        return QStringLiteral("ACAD_ISO04W100");
    case 3:
        return QStringLiteral("CENTER");
    case 4:
        return QStringLiteral("HIDDEN");
    case 5:
        return QStringLiteral("ACAD_ISO03W100");
    case 6:
        return QStringLiteral("ACAD_ISO07W100");
    case 7:
        return QStringLiteral("DASHED");
    default:
        return QStringLiteral("Continuous");
    }
}

QString cadLinetypeToString(CadLinetype type)
{
    return cadLinetypeToString(static_cast<int>(type));
}

CadLinetype cadLinetypeFromString(const QString& name)
{
    const QString t = name.trimmed();
    const QString l = t.toLower();
    auto is = [&l](std::initializer_list<const char*> names) {
        for (const char* n : names)
            if (l == QLatin1String(n))
                return true;
        return false;
    };
    if (is({"", "bylayer", "byblock", "continuous", "continua"}))
        return CadLinetype::Continuous;
    if (is({"acad_iso02w100", "acadiso02w100"}))
        return CadLinetype::Iso02W100;
    if (is({"acad_iso03w100", "acadiso03w100"}))
        return CadLinetype::Iso03W100;
    if (is({"acad_iso04w100", "acadiso04w100"}))
        return CadLinetype::Iso04W100;
    if (is({"acad_iso07w100", "acadiso07w100"}))
        return CadLinetype::Iso07W100;
    if (t == QLatin1String("DASHED"))
        return CadLinetype::Dashed;
    if (t == QLatin1String("CENTER"))
        return CadLinetype::Center;
    if (is({"hidden", "oculta"}))
        return CadLinetype::Hidden;
    if (t == QLatin1String("Dashed"))
        return CadLinetype::Iso02W100;
    if (t == QLatin1String("DashDot"))
        return CadLinetype::Iso04W100;
    if (t == QLatin1String("Phantom"))
        return CadLinetype::Iso03W100;
    if (t == QLatin1String("Dot"))
        return CadLinetype::Iso07W100;
    if (is({"center", "centro"}))
        return CadLinetype::Center;
    if (is({"dashed", "discontinua"}))
        return CadLinetype::Dashed;
    if (is({"dashdot", "raya-punto"}))
        return CadLinetype::Iso04W100;
    if (is({"phantom", "fantasma", "raya espacio"}))
        return CadLinetype::Iso03W100;
    if (is({"dot", "punto"}))
        return CadLinetype::Iso07W100;
    return CadLinetype::Hidden;
}

namespace
{
QString sinCapaText()
{
    return QCoreApplication::translate("Velmo::Project", "Sin capa");
}
} // namespace

QString canonicalPhysicalLayerName(const QString& name)
{
    const QString t = name.trimmed();
    if (t.isEmpty() || t == QLatin1String("0") ||
        t.compare(sinCapaText(), Qt::CaseInsensitive) == 0 ||
        t.compare(QLatin1String("Sin capa"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("0");
    return t;
}

QString normalizedSemanticHostLayerName(const QString& name)
{
    const QString canonical = canonicalPhysicalLayerName(name);
    return canonical == QLatin1String("0") ? sinCapaText() : canonical;
}

const QStringList& semanticLayerKeys()
{
    static const QStringList keys = {
        QStringLiteral("vertex_markers"),   QStringLiteral("vertex_labels"),
        QStringLiteral("distance_labels"),  QStringLiteral("bearing_labels"),
        QStringLiteral("angle_labels"),     QStringLiteral("lot_name_labels"),
        QStringLiteral("owner_labels"),     QStringLiteral("area_labels"),
        QStringLiteral("perimeter_labels"), QStringLiteral("centroid_marker"),
        QStringLiteral("centroid_text"),
    };
    return keys;
}

QString normalizedSemanticLayerKey(const QString& key)
{
    const QString k = key.trimmed().toLower();
    return semanticLayerKeys().contains(k) ? k : QString();
}

bool isMajorTerrainContourLayerName(const QString& name)
{
    return name.trimmed().compare(QLatin1String("CURVAS_INDICE"), Qt::CaseInsensitive) == 0;
}

bool isMinorTerrainContourLayerName(const QString& name)
{
    return name.trimmed().compare(QLatin1String("CURVAS_NORMALES"), Qt::CaseInsensitive) == 0;
}

QString terrainContourLayerName(bool major)
{
    return major ? QStringLiteral("CURVAS_INDICE") : QStringLiteral("CURVAS_NORMALES");
}

} // namespace Velmo
