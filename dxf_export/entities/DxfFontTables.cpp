#include "dxf_export/entities/DxfFontTables.h"

#include "cad/text/DxfVariableFontInstance.h"
#include "cad/text/SfntBytes.h"

#include <QFontDatabase>
#include <QList>
#include <QPainterPath>
#include <QSet>

namespace Velmo
{

namespace
{

// fsSelection of OS/2, or no value when the table is too short for it.
std::optional<quint16> fsSelection(const QRawFont& font)
{
    const QByteArray os2 = dxfFaceTable(font, "OS/2");
    if (os2.size() < 64)
        return std::nullopt;
    return Sfnt::u16(os2, 62);
}

std::optional<quint16> macStyle(const QRawFont& font)
{
    const QByteArray head = dxfFaceTable(font, "head");
    if (head.size() < 46)
        return std::nullopt;
    return Sfnt::u16(head, 44);
}

quint32 firstGlyph(const QRawFont& font, const QString& text)
{
    const QList<quint32> glyphs = font.glyphIndexesForString(text);
    return glyphs.isEmpty() ? 0u : glyphs.first();
}

} // namespace

bool dxfGlyphBold(const QRawFont& font)
{
    if (const auto selection = fsSelection(font))
        return (*selection & 0x0020) != 0;
    if (const auto style = macStyle(font))
        return (*style & 0x0001) != 0;
    int weight = QFontDatabase::weight(font.familyName(), font.styleName());
    if (weight < 0)
        weight = font.weight();
    return weight >= 700;
}

bool dxfGlyphPhysicalItalic(const QRawFont& font)
{
    if (const auto selection = fsSelection(font))
        return (*selection & 0x0001) != 0;
    if (const auto style = macStyle(font))
        return (*style & 0x0002) != 0;
    return font.style() != QFont::StyleNormal;
}

QString dxfGlyphFamily(const QRawFont& font)
{
    const QByteArray name = dxfFaceTable(font, "name");
    if (name.size() < 6 || Sfnt::u16(name, 2) == 0)
        return font.familyName();
    const qint64 count = Sfnt::u16(name, 2);
    const qint64 stringOffset = Sfnt::u16(name, 4);
    QString best;
    int bestScore = -1;
    for (qint64 i = 0; i < count; ++i) {
        const qint64 record = 6 + 12 * i;
        if (!Sfnt::fits(name, record, 12))
            break;
        const quint16 platform = Sfnt::u16(name, record);
        const quint16 language = Sfnt::u16(name, record + 4);
        const quint16 nameId = Sfnt::u16(name, record + 6);
        const qint64 length = Sfnt::u16(name, record + 8);
        const qint64 offset = stringOffset + Sfnt::u16(name, record + 10);
        if (nameId != 1 && nameId != 16)
            continue;
        if (platform != 0 && platform != 3)
            continue;
        if (length % 2 != 0 || !Sfnt::fits(name, offset, length))
            continue;
        QString text;
        text.reserve(length / 2);
        for (qint64 k = 0; k < length; k += 2)
            text.append(QChar(Sfnt::u16(name, offset + k)));
        const int score =
            (nameId == 1 ? 4 : 0) + (language == 0x0409 ? 2 : 0) + (platform == 3 ? 1 : 0);
        if (score > bestScore && !text.trimmed().isEmpty()) {
            bestScore = score;
            best = text;
        }
    }
    return bestScore >= 0 ? best : font.familyName();
}

DxfFaceTraits dxfFaceTraits(const QRawFont& font)
{
    DxfFaceTraits traits;
    if (!font.isValid() || font.unitsPerEm() <= 0)
        return traits;

    const QByteArray post = dxfFaceTable(font, "post");
    traits.fixedPitch = post.size() >= 16 && Sfnt::u32(post, 12) != 0;

    const QByteArray os2 = dxfFaceTable(font, "OS/2");
    if (os2.size() >= 42) {
        traits.panoseFamily = Sfnt::u8(os2, 32);
        traits.panoseSerif = Sfnt::u8(os2, 33);
        traits.panoseWeight = Sfnt::u8(os2, 34);
        traits.panoseProportion = Sfnt::u8(os2, 35);
        if (traits.panoseProportion == 9 && traits.panoseFamily == 2)
            traits.fixedPitch = true;
    }

    QRawFont units = font;
    units.setPixelSize(font.unitsPerEm());
    const quint32 h = firstGlyph(units, QStringLiteral("H"));
    if (h == 0)
        return traits;
    const double hTop = units.pathForGlyph(h).boundingRect().top();
    if (hTop >= 0.0)
        return traits;

    const quint32 x = firstGlyph(units, QStringLiteral("x"));
    if (x != 0)
        traits.xHeightRatio = units.pathForGlyph(x).boundingRect().top() / hTop;

    if (os2.size() >= 4) {
        const qint16 average = Sfnt::s16(os2, 2);
        if (average > 0)
            traits.widthRatio = average / -hTop;
    }
    traits.valid = true;
    return traits;
}

std::optional<quint32> dxfUnicodeCmapGlyph(const QByteArray& cmap, quint32 subtableOffset,
                                           char32_t codePoint)
{
    const qint64 base = subtableOffset;
    if (base > cmap.size() || cmap.size() - base < 4)
        return std::nullopt;
    const qint64 remaining = cmap.size() - base;
    const quint16 format = Sfnt::u16(cmap, base);

    if (format == 4) {
        const qint64 length = Sfnt::u16(cmap, base + 2);
        if (length < 16 || length > remaining)
            return std::nullopt;
        const qint64 segCountX2 = Sfnt::u16(cmap, base + 6);
        const qint64 segCount = segCountX2 / 2;
        if (segCount == 0 || length < 16 + 8 * segCount || segCountX2 % 2 != 0)
            return std::nullopt;
        if (codePoint > 0xFFFF)
            return 0u;
        qint64 segment = -1;
        for (qint64 i = 0; i < segCount; ++i) {
            if (Sfnt::u16(cmap, base + 14 + 2 * i) >= codePoint) {
                segment = i;
                break;
            }
        }
        if (segment < 0)
            return 0u;
        const quint16 start = Sfnt::u16(cmap, base + 16 + 2 * segCount + 2 * segment);
        if (codePoint < start)
            return 0u;
        const quint16 delta = Sfnt::u16(cmap, base + 16 + 4 * segCount + 2 * segment);
        const qint64 p = 16 + 6 * segCount + 2 * segment;
        const quint16 rangeOffset = Sfnt::u16(cmap, base + p);
        if (rangeOffset == 0)
            return quint32((codePoint + delta) % 65536u);
        const qint64 q = p + rangeOffset + 2 * (qint64(codePoint) - start);
        if (q < 16 + 8 * segCount || q + 2 > length)
            return std::nullopt;
        const quint16 entry = Sfnt::u16(cmap, base + q);
        if (entry == 0)
            return 0u;
        return quint32((entry + delta) % 65536u);
    }

    if (format == 12) {
        if (remaining <= 15)
            return std::nullopt;
        const qint64 length = Sfnt::u32(cmap, base + 4);
        if (length < 16 || length > remaining)
            return std::nullopt;
        const qint64 numGroups = Sfnt::u32(cmap, base + 12);
        if ((length - 16) / 12 < numGroups)
            return std::nullopt;
        qint64 lo = 0;
        qint64 hi = numGroups;
        while (lo < hi) {
            const qint64 mid = lo + (hi - lo) / 2;
            const qint64 group = base + 16 + 12 * mid;
            const quint32 start = Sfnt::u32(cmap, group);
            const quint32 end = Sfnt::u32(cmap, group + 4);
            if (end < start)
                return std::nullopt;
            if (codePoint < start) {
                hi = mid;
            } else if (codePoint <= end) {
                const quint64 glyph = quint64(codePoint - start) + Sfnt::u32(cmap, group + 8);
                if (glyph > 65535)
                    return std::nullopt;
                return quint32(glyph);
            } else {
                lo = mid + 1;
            }
        }
        return 0u;
    }
    return std::nullopt;
}

std::optional<char32_t> dxfUnicodeCmapConflict(const QByteArray& cmap, const QString& text,
                                               const DxfSameGlyph& sameGlyph)
{
    if (cmap.size() < 4)
        return std::nullopt;
    const qint64 numTables = Sfnt::u16(cmap, 2);
    if (4 + 8 * numTables > cmap.size())
        return std::nullopt;
    QList<quint32> offsets;
    for (qint64 i = 0; i < numTables; ++i) {
        const qint64 record = 4 + 8 * i;
        const quint16 platform = Sfnt::u16(cmap, record);
        const quint16 encoding = Sfnt::u16(cmap, record + 2);
        const bool unicode = platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10));
        const quint32 offset = Sfnt::u32(cmap, record + 4);
        if (unicode && !offsets.contains(offset))
            offsets.append(offset);
    }
    if (offsets.size() < 2)
        return std::nullopt;

    QSet<char32_t> seen;
    for (const char32_t codePoint : text.toUcs4()) {
        if (seen.contains(codePoint))
            continue;
        seen.insert(codePoint);
        quint32 previous = 0;
        for (const quint32 offset : offsets) {
            const std::optional<quint32> glyph = dxfUnicodeCmapGlyph(cmap, offset, codePoint);
            if (!glyph || *glyph == 0)
                continue;
            if (previous != 0 && *glyph != previous && (!sameGlyph || !sameGlyph(previous, *glyph)))
                return codePoint;
            previous = *glyph;
        }
    }
    return std::nullopt;
}

} // namespace Velmo
