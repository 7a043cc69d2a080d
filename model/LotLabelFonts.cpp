#include "model/LotLabelFonts.h"

#include "model/JsonValues.h"

namespace Velmo
{

namespace
{

const QString& arialFamily()
{
    static const QString arial = QStringLiteral("Arial");
    return arial;
}

QLatin1String kindKey(int kind)
{
    static const char* const keys[kLotLabelFontKindCount] = {
        "vertex", "distance", "central", "centroid", "angle", "bearing", "manzana"};
    return QLatin1String(keys[kind]);
}

bool isArial(const QString& family)
{
    return family.compare(arialFamily(), Qt::CaseInsensitive) == 0;
}

QString effectiveGlobal(const LotLabelFonts& fonts)
{
    const QString g = fonts.global.trimmed();
    return g.isEmpty() ? arialFamily() : g;
}

} // namespace

QString LotLabelFonts::family(LotLabelFontKind kind) const
{
    const auto k = static_cast<unsigned>(kind);
    if (k < static_cast<unsigned>(kLotLabelFontKindCount)) {
        if (const QString own = byKind[k].trimmed(); !own.isEmpty())
            return own;
    }
    return effectiveGlobal(*this);
}

bool LotLabelFonts::isDefault() const
{
    if (!isArial(effectiveGlobal(*this)))
        return false;
    for (const QString& own : byKind) {
        const QString t = own.trimmed();
        if (!t.isEmpty() && !isArial(t))
            return false;
    }
    return true;
}

QJsonObject LotLabelFonts::toJson() const
{
    QJsonObject o;
    if (const QString g = effectiveGlobal(*this); !isArial(g))
        o.insert(QLatin1String("global"), g);
    for (int k = 0; k < kLotLabelFontKindCount; ++k)
        if (const QString own = byKind[k].trimmed(); !own.isEmpty())
            o.insert(kindKey(k), own);
    return o;
}

LotLabelFonts LotLabelFonts::fromJson(const QJsonObject& object)
{
    LotLabelFonts fonts;
    fonts.global = stringOr(object, QLatin1String("global")).trimmed();
    for (int k = 0; k < kLotLabelFontKindCount; ++k)
        fonts.byKind[k] = stringOr(object, kindKey(k)).trimmed();
    return fonts;
}

bool LotLabelFonts::operator==(const LotLabelFonts& other) const
{
    if (effectiveGlobal(*this) != effectiveGlobal(other))
        return false;
    for (int k = 0; k < kLotLabelFontKindCount; ++k)
        if (byKind[k].trimmed() != other.byKind[k].trimmed())
            return false;
    return true;
}

} // namespace Velmo
