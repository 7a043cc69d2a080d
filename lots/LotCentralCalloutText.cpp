#include "lots/LotCentralCalloutText.h"

#include "cad/text/CadPaperText.h"
#include "cad/text/CadTextFonts.h"
#include "cad/text/FontManager.h"
#include "lots/LotLabelFontFamily.h"

#include <QFont>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QHash>

#include <algorithm>

namespace Velmo
{

namespace
{

// Texts are shaped once at this pixel size; every height is a scaling of it.
constexpr int kShapePixelSize = 1000;

qsizetype outlineCostKiB(const QString& key, const QPainterPath& path)
{
    const qint64 bytes = (qint64(key.size()) + 12 * qint64(path.elementCount()) + 64) * 4;
    return bytes <= 1024 ? 1 : qsizetype((bytes + 1023) / 1024);
}

// The key prefix of a font: the family and style name of the font actually matched,
// each followed by U+001F. Matching is costly and asked for every row, so each thread
// remembers it per requested family until the font manager's generation moves on.
QString matchedFontKey(const QFont& font, bool fontsChanged)
{
    thread_local QHash<QString, QString> matched;
    if (fontsChanged)
        matched.clear();
    const auto it = matched.constFind(font.family());
    if (it != matched.constEnd())
        return *it;
    const QFontInfo info(font);
    const QChar sep(0x1F);
    const QString prefix = info.family() + sep + info.styleName() + sep;
    matched.insert(font.family(), prefix);
    return prefix;
}

} // namespace

LotCentralCallout::TextOutlineCache& LotCentralCallout::textOutlineCache()
{
    thread_local TextOutlineCache cache;
    return cache;
}

LotCentralCallout::CenteredTextOutline LotCentralCallout::centeredTextOutline(const QString& text)
{
    TextOutlineCache& store = textOutlineCache();
    const quint64 generation = FontManager::instance().generation();
    const bool stale = generation != store.fontGeneration;

    const QString family = cadResolvedFontFamily(currentLotLabelFontFamily(), false);
    QFont font(family, -1, -1, false);
    font.setPixelSize(kShapePixelSize);
    const QString key = matchedFontKey(font, stale) + text;

    if (stale) {
        store.cache.clear();
        store.fontGeneration = generation;
    } else if (const CenteredTextOutline* hit = store.cache.object(key)) {
        return *hit;
    }

    CenteredTextOutline outline;
    outline.path = CadPaperText::lineGlyphs(font, text).path;
    outline.path.setFillRule(Qt::WindingFill);
    outline.center = outline.path.boundingRect().center();
    outline.capHeight = QFontMetricsF(font).capHeight();

    const qsizetype cost = outlineCostKiB(key, outline.path);
    if (cost <= TextOutlineCache::kCostLimitKiB)
        store.cache.insert(key, new CenteredTextOutline(outline), cost);
    return outline;
}

QPainterPath LotCentralCallout::centeredTextPath(const Row& row, double angleDeg)
{
    const QString family = row.fontFamily.isEmpty() ? currentLotLabelFontFamily() : row.fontFamily;
    const LotLabelFontScope scope(family);
    const CenteredTextOutline outline = centeredTextOutline(row.text);
    if (outline.path.isEmpty())
        return QPainterPath();

    const double s = row.height / std::max(outline.capHeight, 1.0);
    // Centre on the origin, scale with y flipped (font y down, drawing y up), turn
    // counter-clockwise and move to the row's position.
    QTransform t = QTransform::fromTranslate(-outline.center.x(), -outline.center.y());
    t *= QTransform::fromScale(s, -s);
    t *= QTransform().rotate(angleDeg);
    t *= QTransform::fromTranslate(row.position.x(), row.position.y());
    return t.map(outline.path);
}

} // namespace Velmo
