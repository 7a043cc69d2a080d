#include "cad/text/ProjectTextFonts.h"

#include "cad/text/CadFontFeatures.h"
#include "cad/text/CadTextStyle.h"
#include "cad/text/FontManager.h"
#include "cad/text/ShxFontFiles.h"

#include <QFontDatabase>
#include <QPainterPath>
#include <QRawFont>

#include <algorithm>
#include <cmath>

namespace Velmo
{

namespace
{

bool isShxFileName(const QString& name)
{
    return name.endsWith(QLatin1String(".shx"), Qt::CaseInsensitive);
}

// 0 top (1..3), 0.5 middle (4..6), 1 bottom (7..9).
double anchorOfAttachmentPoint(int attachmentPoint)
{
    return ((std::clamp(attachmentPoint, 1, 9) - 1) / 3) * 0.5;
}

bool finitePositive(double value)
{
    return std::isfinite(value) && value > 0.0;
}

} // namespace

QString cadTextDisplayFontName(const QJsonObject& attributes, const QString& fontFamily, bool bold,
                               bool italic)
{
    const QString fontFile = cadTextStyleFiles(attributes, fontFamily, bold, italic).first;
    if (isShxFileName(fontFile))
        return fontFile;
    const QString family = fontFamily.trimmed();
    return family.isEmpty() ? QStringLiteral("Arial") : family;
}

bool cadTextApplyChosenFont(QJsonObject& attributes, QString& fontFamily, bool bold, bool italic,
                            const QString& chosen)
{
    const QString choice = chosen.trimmed();
    if (choice.isEmpty())
        return false;
    if (choice.compare(cadTextDisplayFontName(attributes, fontFamily, bold, italic),
                       Qt::CaseInsensitive) == 0)
        return false;
    if (isShxFileName(cadTextStyleFiles(attributes, fontFamily, bold, italic).first)) {
        attributes.remove(CadTextDataKeys::FontFile);
        attributes.remove(CadTextDataKeys::BigFontFile);
        attributes.remove(CadTextDataKeys::OriginalFontName);
        attributes.remove(CadTextDataKeys::OriginalBold);
        attributes.remove(CadTextDataKeys::OriginalItalic);
    }
    fontFamily = choice;
    return true;
}

QFont projectTextCadFont(const QString& fontFamily, bool bold, bool italic,
                         const QJsonObject& attributes)
{
    const QString family = fontFamily.trimmed().isEmpty() ? QStringLiteral("Arial") : fontFamily;
    QFont font;
    font.setFamilies({FontManager::instance().renderFamily(family)});
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    font.setStyle(italic ? QFont::StyleItalic : QFont::StyleNormal);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setPixelSize(100);
    if (cadTextKeepsSourceFont(attributes, fontFamily, bold, italic))
        Shx::applyStyleFontFile(font, attributes.value(CadTextDataKeys::FontFile).toString(),
                                attributes.value(CadTextDataKeys::BigFontFile).toString());
    applyCadTextDecorationMarks(font, cadTextDecoration(attributes));
    return font;
}

double paperFontCapHeight(const QFont& font, const QFontMetricsF& metrics)
{
    using namespace CadFontTags;
    if (hasFontFeature(font, CapHeight) && hasFontFeature(font, CapHeightPixelSize) &&
        font.pixelSize() > 0 &&
        fontFeature(font, CapHeightPixelSize) == quint32(font.pixelSize())) {
        const double marked = fontFeature(font, CapHeight) / 10000.0;
        if (finitePositive(marked))
            return marked;
    }
    const double capHeight = metrics.capHeight();
    if (finitePositive(capHeight))
        return capHeight;

    const QRawFont raw = QRawFont::fromFont(font, QFontDatabase::Any);
    if (raw.isValid()) {
        const QList<quint32> glyphs = raw.glyphIndexesForString(QStringLiteral("A"));
        if (!glyphs.isEmpty()) {
            const double top = raw.pathForGlyph(glyphs.first()).simplified().boundingRect().top();
            if (std::isfinite(top) && top < 0.0)
                return -top;
        }
    }
    const double ascent = metrics.ascent();
    if (finitePositive(ascent))
        return ascent;
    return font.pixelSize() > 0 ? double(font.pixelSize()) : 1.0;
}

QJsonObject newCadTextData(int attachmentPoint)
{
    QJsonObject attributes;
    attributes.insert(CadTextDataKeys::TextMetrics, true);
    attributes.insert(CadTextDataKeys::MText, false);
    attributes.insert(CadTextDataKeys::VerticalAnchor,
                      attachmentPoint >= 1 && attachmentPoint <= 9
                          ? anchorOfAttachmentPoint(attachmentPoint)
                          : 1.0);
    return attributes;
}

bool projectTextSingleLine(const QJsonObject& attributes, double width, const QString& content)
{
    if (attributes.value(CadTextDataKeys::MText).toBool(false))
        return false;
    if (width > 0.0)
        return false;
    return !content.contains(QLatin1Char('\n')) && !content.contains(QLatin1Char('\t'));
}

double projectTextVerticalAnchor(const QJsonObject& attributes, int attachmentPoint)
{
    const QJsonValue anchor = attributes.value(CadTextDataKeys::VerticalAnchor);
    if (anchor.isDouble())
        return anchor.toDouble();
    return anchorOfAttachmentPoint(attachmentPoint);
}

QFont ContourLabelText::referenceFont()
{
    QFont font;
    font.setFamilies({FontManager::instance().renderFamily(QStringLiteral("Arial"))});
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setPixelSize(100);
    setFontFeature(font, CadFontTags::LineSpacingStyle, 1);
    return font;
}

} // namespace Velmo
