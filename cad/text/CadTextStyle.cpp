#include "cad/text/CadTextStyle.h"

#include "cad/text/CadFontFeatures.h"

#include <QtMath>

#include <algorithm>
#include <cmath>

namespace Velmo
{

namespace
{

constexpr double kTrackingMin = 0.75;
constexpr double kTrackingMax = 4.0;
constexpr double kObliqueMax = 85.0;
constexpr double kMaskScaleDefault = 1.5;
constexpr double kMaskScaleMin = 1.0;
constexpr double kMaskScaleMax = 5.0;

const QString& backgroundWord()
{
    static const QString word = QStringLiteral("background");
    return word;
}

// A finite tracking above 0, clamped; 1 for anything else.
double clampedTracking(double value)
{
    if (!std::isfinite(value) || value <= 0.0)
        return 1.0;
    return std::clamp(value, kTrackingMin, kTrackingMax);
}

double clampedMaskScale(double value)
{
    if (!std::isfinite(value))
        return kMaskScaleDefault;
    return std::clamp(value, kMaskScaleMin, kMaskScaleMax);
}

bool isUnitTracking(double value)
{
    return std::abs(value - 1.0) <= 1e-6;
}

// A recorded file name: folder dropped, ".shx" added when it has no extension.
QString styleFileName(const QJsonValue& value)
{
    QString name = value.toString().trimmed();
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    name = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
    if (!name.isEmpty() && !name.contains(QLatin1Char('.')))
        name += QLatin1String(".shx");
    return name;
}

quint32 roundedTimes10000(double value)
{
    return static_cast<quint32>(std::llround(value * 10000.0));
}

} // namespace

const QStringList& cadTextStyleKeys()
{
    static const QStringList keys = {
        CadTextKeys::Underline, CadTextKeys::Overline,  CadTextKeys::Strikeout,
        CadTextKeys::Tracking,  CadTextKeys::Oblique,   CadTextKeys::LineSpacingStyle,
        CadTextKeys::Mask,      CadTextKeys::MaskColor, CadTextKeys::MaskScale,
        CadTextKeys::Frame,
    };
    return keys;
}

void setCadTextStyleValue(QJsonObject& attributes, const QString& key, const QJsonValue& value,
                          bool normalizeMask)
{
    if (key == CadTextKeys::Tracking) {
        const double tracking = value.toDouble(1.0);
        if (!std::isfinite(tracking) || tracking <= 0.0)
            attributes.remove(key);
        else if (tracking < kTrackingMin)
            attributes.insert(key, kTrackingMin);
        else if (tracking > kTrackingMax)
            attributes.insert(key, kTrackingMax);
        else if (!isUnitTracking(tracking))
            attributes.insert(key, tracking);
        else
            attributes.remove(key);
    } else if (key == CadTextKeys::Oblique) {
        const double degrees = value.toDouble(0.0);
        if (!std::isfinite(degrees) || std::abs(degrees) <= 1e-9)
            attributes.remove(key);
        else
            attributes.insert(key, std::clamp(degrees, -kObliqueMax, kObliqueMax));
    } else if (key == CadTextKeys::LineSpacingStyle) {
        const int style = value.toInt(0);
        if (style == 1 || style == 2)
            attributes.insert(key, style);
        else
            attributes.remove(key);
    } else if (key == CadTextKeys::MaskScale) {
        attributes.insert(key, clampedMaskScale(value.toDouble(kMaskScaleDefault)));
    } else if (key == CadTextKeys::MaskColor) {
        const QString colour = value.toString().trimmed();
        if (colour.isEmpty())
            attributes.remove(key);
        else
            attributes.insert(key, colour);
    } else if (value.isBool()) {
        if (value.toBool())
            attributes.insert(key, true);
        else
            attributes.remove(key);
    } else if (value.isNull() || value.isUndefined()) {
        attributes.remove(key);
    } else {
        attributes.insert(key, value);
    }

    if (normalizeMask)
        normalizeCadTextMask(attributes);
}

void normalizeCadTextMask(QJsonObject& attributes)
{
    const bool mask = attributes.value(CadTextKeys::Mask).toBool(false);
    const bool frame = attributes.value(CadTextKeys::Frame).toBool(false);
    if (mask || frame) {
        if (!attributes.contains(CadTextKeys::MaskScale))
            attributes.insert(CadTextKeys::MaskScale, kMaskScaleDefault);
        if (mask) {
            if (!attributes.contains(CadTextKeys::MaskColor))
                attributes.insert(CadTextKeys::MaskColor, backgroundWord());
            return;
        }
        attributes.remove(CadTextKeys::MaskColor);
        return;
    }
    attributes.remove(CadTextKeys::MaskScale);
    attributes.remove(CadTextKeys::MaskColor);
}

bool applyCadTextStyleChange(QJsonObject& attributes, const QString& key, const QJsonValue& value)
{
    const QJsonObject before = attributes;
    if (value.isObject()) {
        const QJsonObject members = value.toObject();
        for (auto it = members.begin(); it != members.end(); ++it)
            setCadTextStyleValue(attributes, it.key(), it.value(), false);
        normalizeCadTextMask(attributes);
    } else {
        setCadTextStyleValue(attributes, key, value, true);
    }
    return attributes != before;
}

double cadTextObliqueDegrees(const QJsonObject& attributes)
{
    const double degrees = attributes.value(CadTextKeys::Oblique).toDouble(0.0);
    if (!std::isfinite(degrees) || std::abs(degrees) <= 1e-9)
        return 0.0;
    return std::clamp(degrees, -kObliqueMax, kObliqueMax);
}

int cadTextLineSpacingStyle(const QJsonObject& attributes)
{
    const int style = attributes.value(CadTextKeys::LineSpacingStyle).toInt(0);
    return style == 1 || style == 2 ? style : 0;
}

CadTextDecoration cadTextDecoration(const QJsonObject& attributes)
{
    CadTextDecoration d;
    d.underline = attributes.value(CadTextKeys::Underline).toBool(false);
    d.overline = attributes.value(CadTextKeys::Overline).toBool(false);
    d.strikeout = attributes.value(CadTextKeys::Strikeout).toBool(false);
    d.mask = attributes.value(CadTextKeys::Mask).toBool(false);
    d.frame = attributes.value(CadTextKeys::Frame).toBool(false);
    d.tracking = clampedTracking(attributes.value(CadTextKeys::Tracking).toDouble(1.0));

    const QString colour = attributes.value(CadTextKeys::MaskColor).toString().trimmed();
    if (colour.compare(backgroundWord(), Qt::CaseInsensitive) == 0) {
        d.maskUsesBackground = true;
    } else {
        const QColor parsed = QColor::fromString(colour);
        if (parsed.isValid())
            d.maskColor = parsed;
    }
    d.maskScale =
        clampedMaskScale(attributes.value(CadTextKeys::MaskScale).toDouble(kMaskScaleDefault));
    return d;
}

void writeCadTextDecoration(QJsonObject& attributes, const CadTextDecoration& decoration)
{
    const auto flag = [&attributes](QLatin1StringView key, bool on) {
        if (on)
            attributes.insert(key, true);
        else
            attributes.remove(key);
    };
    flag(CadTextKeys::Underline, decoration.underline);
    flag(CadTextKeys::Overline, decoration.overline);
    flag(CadTextKeys::Strikeout, decoration.strikeout);
    flag(CadTextKeys::Mask, decoration.mask);
    flag(CadTextKeys::Frame, decoration.frame);

    if (isUnitTracking(decoration.tracking))
        attributes.remove(CadTextKeys::Tracking);
    else
        attributes.insert(CadTextKeys::Tracking, clampedTracking(decoration.tracking));

    if (decoration.mask || decoration.frame) {
        attributes.insert(CadTextKeys::MaskScale, clampedMaskScale(decoration.maskScale));
        if (decoration.mask) {
            attributes.insert(CadTextKeys::MaskColor, decoration.maskUsesBackground
                                                          ? backgroundWord()
                                                          : decoration.maskColor.name());
            return;
        }
        attributes.remove(CadTextKeys::MaskColor);
        return;
    }
    attributes.remove(CadTextKeys::MaskScale);
    attributes.remove(CadTextKeys::MaskColor);
}

QString cadTextDecorationKey(const CadTextDecoration& d)
{
    if (!d.underline && !d.overline && !d.strikeout && !d.mask && !d.frame &&
        isUnitTracking(d.tracking))
        return {};
    const auto bit = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
    return QStringLiteral("d%1%2%3t%4m%5%6s%7f%8")
        .arg(bit(d.underline), bit(d.overline), bit(d.strikeout),
             QString::number(d.tracking, 'g', 10), bit(d.mask),
             d.maskUsesBackground ? QStringLiteral("bg") : d.maskColor.name(),
             QString::number(d.maskScale, 'g', 10), bit(d.frame));
}

void applyCadTextDecorationMarks(QFont& font, const CadTextDecoration& d)
{
    font.setUnderline(d.underline);
    font.setOverline(d.overline);
    font.setStrikeOut(d.strikeout);

    if (!std::isfinite(d.tracking) || isUnitTracking(d.tracking))
        unsetFontFeature(font, CadFontTags::Tracking);
    else
        setFontFeature(font, CadFontTags::Tracking,
                       roundedTimes10000(std::clamp(d.tracking, kTrackingMin, kTrackingMax)));

    quint32 flags = 0;
    if (d.mask)
        flags = (d.maskUsesBackground ? 3u : 1u) | (d.frame ? 4u : 0u);
    else if (d.frame)
        flags = 4;
    if (flags == 0) {
        unsetFontFeature(font, CadFontTags::BackgroundFlags);
        unsetFontFeature(font, CadFontTags::MaskColor);
        unsetFontFeature(font, CadFontTags::MaskScale);
        return;
    }
    setFontFeature(font, CadFontTags::BackgroundFlags, flags);
    setFontFeature(font, CadFontTags::MaskColor, (d.maskColor.rgb() & 0x00FFFFFFu) | 0xFF000000u);
    setFontFeature(font, CadFontTags::MaskScale, roundedTimes10000(clampedMaskScale(d.maskScale)));
}

CadTextDecoration cadTextDecorationFromFont(const QFont& font)
{
    CadTextDecoration d;
    d.underline = font.underline();
    d.overline = font.overline();
    d.strikeout = font.strikeOut();
    if (hasFontFeature(font, CadFontTags::Tracking))
        d.tracking = clampedTracking(fontFeature(font, CadFontTags::Tracking) / 10000.0);
    const quint32 flags = fontFeature(font, CadFontTags::BackgroundFlags);
    d.mask = (flags & 1u) != 0;
    d.maskUsesBackground = d.mask && (flags & 2u) != 0;
    d.frame = (flags & 4u) != 0;
    if (hasFontFeature(font, CadFontTags::MaskColor))
        d.maskColor = QColor::fromRgb(fontFeature(font, CadFontTags::MaskColor) | 0xFF000000u);
    if (hasFontFeature(font, CadFontTags::MaskScale))
        d.maskScale = clampedMaskScale(fontFeature(font, CadFontTags::MaskScale) / 10000.0);
    return d;
}

std::pair<QString, QString> cadTextStyleFiles(const QJsonObject& attributes,
                                              const QString& fontFamily, bool bold, bool italic)
{
    if (!cadTextKeepsSourceFont(attributes, fontFamily, bold, italic))
        return {};
    const QString fontFile = styleFileName(attributes.value(CadTextDataKeys::FontFile));
    if (fontFile.isEmpty())
        return {};
    return {fontFile, styleFileName(attributes.value(CadTextDataKeys::BigFontFile))};
}

bool cadTextKeepsSourceFont(const QJsonObject& attributes, const QString& fontFamily, bool bold,
                            bool italic)
{
    if (!attributes.contains(CadTextDataKeys::OriginalFontName))
        return true;
    const QString recorded = attributes.value(CadTextDataKeys::OriginalFontName).toString();
    if (recorded.trimmed().compare(fontFamily.trimmed(), Qt::CaseInsensitive) != 0)
        return false;
    return attributes.value(CadTextDataKeys::OriginalBold).toBool(false) == bold &&
           attributes.value(CadTextDataKeys::OriginalItalic).toBool(false) == italic;
}

} // namespace Velmo
