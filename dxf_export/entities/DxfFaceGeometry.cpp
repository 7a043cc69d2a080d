#include "dxf_export/entities/DxfFaceGeometry.h"

#include "cad/text/DxfVariableFontInstance.h"
#include "cad/text/SfntBytes.h"
#include "dxf_export/entities/DxfFaceData.h"

#include <QCache>
#include <QCryptographicHash>
#include <QPainterPath>
#include <QSet>

#include <cmath>

namespace Velmo
{

namespace
{

// Points of a fitted outline may miss the rendered ones by this much (pixels).
constexpr double kOutlineTolerance = 0.0625;

QByteArray physicalKey(const QRawFont& font)
{
    return QCryptographicHash::hash(dxfFaceTable(font, "head") + dxfFaceTable(font, "name") +
                                        dxfFaceTable(font, "OS/2"),
                                    QCryptographicHash::Sha256);
}

QCache<QByteArray, QRawFont>& physicalFaces()
{
    thread_local QCache<QByteArray, QRawFont> faces(64);
    return faces;
}

// The top of glyph `g` from glyf through loca, in font units; no value when the
// tables do not allow it.
std::optional<double> glyfTop(const QRawFont& font, quint32 g)
{
    const QByteArray head = dxfFaceTable(font, "head");
    const QByteArray maxp = dxfFaceTable(font, "maxp");
    const QByteArray loca = dxfFaceTable(font, "loca");
    const QByteArray glyf = dxfFaceTable(font, "glyf");
    if (head.size() < 54 || maxp.size() < 6 || loca.isEmpty() || glyf.isEmpty())
        return std::nullopt;
    const qint16 format = Sfnt::s16(head, 50);
    if (g >= Sfnt::u16(maxp, 4) || (format != 0 && format != 1))
        return std::nullopt;
    const qint64 entry = format == 0 ? 2 : 4;
    if (loca.size() / entry < qint64(g) + 2)
        return std::nullopt;
    const auto at = [&](qint64 i) -> qint64 {
        return format == 0 ? qint64(Sfnt::u16(loca, 2 * i)) * 2 : qint64(Sfnt::u32(loca, 4 * i));
    };
    const qint64 start = at(g);
    const qint64 end = at(qint64(g) + 1);
    if (end < start || end > glyf.size() || end == start)
        return std::nullopt;
    double top = 0.0;
    if (!dxfSimpleGlyphReferenceTop(glyf.mid(start, end - start), &top) || top <= 0.0)
        return std::nullopt;
    return top;
}

struct PointPair {
    double xP, yP, xF;
};

bool fits(const QList<PointPair>& pairs, double a, double b)
{
    for (const PointPair& p : pairs) {
        if (std::abs(p.xP * a - p.yP * b - p.xF) > kOutlineTolerance)
            return false;
    }
    return true;
}

} // namespace

QRawFont dxfGlyphPhysicalDesignFace(const QRawFont& font)
{
    const QByteArray key = physicalKey(font);
    QCache<QByteArray, QRawFont>& cache = physicalFaces();
    if (const QRawFont* cached = cache.object(key))
        return *cached;
    if (font.unitsPerEm() <= 0)
        return {};
    const QByteArray data = dxfFontFaceData(font, nullptr);
    if (data.isEmpty())
        return {};
    QRawFont physical(data, font.unitsPerEm(), QFont::PreferNoHinting);
    if (!physical.isValid())
        return {};
    cache.insert(key, new QRawFont(physical), 1);
    return physical;
}

QList<QPointF> dxfGlyphPhysicalAdvances(const QRawFont& font, const QList<quint32>& glyphs)
{
    const QByteArray hhea = dxfFaceTable(font, "hhea");
    const QByteArray hmtx = dxfFaceTable(font, "hmtx");
    const QByteArray maxp = dxfFaceTable(font, "maxp");
    const double unitsPerEm = font.unitsPerEm();
    if (hhea.size() < 36 || maxp.size() < 6 || unitsPerEm <= 0)
        return {};
    const qint64 metrics = Sfnt::u16(hhea, 34);
    const qint64 numGlyphs = Sfnt::u16(maxp, 4);
    if (metrics == 0 || numGlyphs < metrics || hmtx.size() < 2 * (numGlyphs + metrics))
        return {};
    QList<QPointF> advances;
    advances.reserve(glyphs.size());
    for (const quint32 g : glyphs) {
        if (g >= numGlyphs)
            return {};
        const quint16 advance = Sfnt::u16(hmtx, 4 * std::min<qint64>(g, metrics - 1));
        advances.append(QPointF(advance * font.pixelSize() / unitsPerEm, 0.0));
    }
    return advances;
}

double dxfGlyphCadHeight(const QRawFont& font)
{
    const QList<quint32> glyphs = font.glyphIndexesForString(QStringLiteral("A"));
    if (glyphs.isEmpty())
        return font.capHeight();
    const quint32 g = glyphs.first();
    const double unitsPerEm = font.unitsPerEm();
    const double pixelSize = font.pixelSize();

    if (unitsPerEm > 0 && pixelSize > 0) {
        if (const auto top = glyfTop(font, g))
            return *top * pixelSize / unitsPerEm;
    }

    const QRawFont physical = dxfGlyphPhysicalDesignFace(font);
    bool physicalEmpty = false;
    if (physical.isValid()) {
        const QPainterPath outline = physical.pathForGlyph(g).simplified();
        physicalEmpty = outline.isEmpty();
        const double h = -outline.boundingRect().top() * pixelSize / unitsPerEm;
        if (h > 0.000001)
            return h;
    }

    if (unitsPerEm <= 0)
        return font.capHeight();
    QRawFont units = font;
    units.setPixelSize(unitsPerEm);
    const double own = units.pathForGlyph(g).boundingRect().height() * pixelSize / unitsPerEm;
    if (own > 0.000001)
        return own;

    if (physical.isValid() && physicalEmpty) {
        const QByteArray os2 = dxfFaceTable(font, "OS/2");
        if (os2.size() >= 70 && pixelSize > 0) {
            const qint16 ascender = Sfnt::s16(os2, 68);
            if (ascender > 0)
                return ascender * pixelSize / unitsPerEm;
        }
    }
    return font.capHeight();
}

bool dxfSimpleGlyphReferenceTop(const QByteArray& glyph, double* top)
{
    if (top == nullptr || glyph.size() < 10)
        return false;
    const qint16 contours = Sfnt::s16(glyph, 0);
    if (contours < 0)
        return false;
    if (contours == 0) {
        *top = 0.0;
        return true;
    }
    qint64 at = 10;
    if (!Sfnt::fits(glyph, at, 2 * qint64(contours) + 2))
        return false;
    QList<qint64> ends;
    ends.reserve(contours);
    for (int i = 0; i < contours; ++i) {
        const qint64 end = Sfnt::u16(glyph, at + 2 * i);
        if (!ends.isEmpty() && end <= ends.last())
            return false;
        ends.append(end);
    }
    at += 2 * qint64(contours);
    const qint64 instructions = Sfnt::u16(glyph, at);
    at += 2;
    if (!Sfnt::fits(glyph, at, instructions))
        return false;
    at += instructions;
    const qint64 numPoints = ends.last() + 1;

    QList<quint8> flags;
    flags.reserve(numPoints);
    while (flags.size() < numPoints) {
        if (!Sfnt::fits(glyph, at, 1))
            return false;
        const quint8 flag = Sfnt::u8(glyph, at++);
        qint64 repeat = 1;
        if (flag & 0x08) {
            if (!Sfnt::fits(glyph, at, 1))
                return false;
            repeat += Sfnt::u8(glyph, at++);
        }
        if (flags.size() + repeat > numPoints)
            return false;
        for (qint64 k = 0; k < repeat; ++k)
            flags.append(flag);
    }

    for (const quint8 flag : flags) {
        const qint64 size = (flag & 0x02) ? 1 : ((flag & 0x10) ? 0 : 2);
        if (!Sfnt::fits(glyph, at, size))
            return false;
        at += size;
    }

    double y = 0.0;
    double highest = 0.0;
    int contour = 0;
    for (qint64 point = 0; point < numPoints; ++point) {
        const quint8 flag = flags.at(point);
        if (flag & 0x04) {
            if (!Sfnt::fits(glyph, at, 1))
                return false;
            const int delta = Sfnt::u8(glyph, at++);
            y += (flag & 0x20) ? delta : -delta;
        } else if (!(flag & 0x20)) {
            if (!Sfnt::fits(glyph, at, 2))
                return false;
            y += Sfnt::s16(glyph, at);
            at += 2;
        }
        while (point > ends.at(contour))
            ++contour;
        const qint64 first = contour == 0 ? 0 : ends.at(contour - 1) + 1;
        if (ends.at(contour) - first + 1 > 1)
            highest = std::max(highest, y);
    }
    *top = highest;
    return true;
}

DxfGlyphShapeTransform dxfGlyphShapeTransform(const QRawFont& font, const QList<quint32>& glyphs)
{
    const DxfGlyphShapeTransform none;
    QRawFont physical = dxfGlyphPhysicalDesignFace(font);
    if (!physical.isValid() || font.unitsPerEm() <= 0 || font.pixelSize() <= 0)
        return none;
    physical.setPixelSize(font.pixelSize());

    QList<quint32> all;
    QSet<quint32> seen;
    for (const quint32 g : glyphs + font.glyphIndexesForString(QStringLiteral("AH0x"))) {
        if (!seen.contains(g)) {
            seen.insert(g);
            all.append(g);
        }
    }

    QList<PointPair> pairs;
    double sxx = 0, syy = 0, sxy = 0, sxf = 0, syf = 0;
    for (const quint32 g : all) {
        const QPainterPath p = physical.pathForGlyph(g);
        const QPainterPath f = font.pathForGlyph(g);
        if (p.elementCount() != f.elementCount())
            return none;
        for (int i = 0; i < p.elementCount(); ++i) {
            const QPainterPath::Element ep = p.elementAt(i);
            const QPainterPath::Element ef = f.elementAt(i);
            if (ep.type != ef.type || std::abs(ep.y - ef.y) > kOutlineTolerance)
                return none;
            pairs.append({ep.x, ep.y, ef.x});
            sxx += ep.x * ep.x;
            syy += ep.y * ep.y;
            sxy += ep.x * ep.y;
            sxf += ep.x * ef.x;
            syf += ep.y * ef.x;
        }
    }

    const double det = sxx * syy - sxy * sxy;
    if (det <= 0.00000001)
        return none;
    const double a = (syy * sxf - sxy * syf) / det;
    const double b = -(sxx * syf - sxy * sxf) / det;
    if (!std::isfinite(a) || !std::isfinite(b) || a <= 0 || !fits(pairs, a, b))
        return none;
    const double a2 = std::round(a * 100.0) / 100.0;
    DxfGlyphShapeTransform result;
    result.scale = (a2 > 0 && fits(pairs, a2, b)) ? a2 : a;
    result.shear = fits(pairs, result.scale, 0.0) ? 0.0 : b;
    result.valid = true;
    return result;
}

} // namespace Velmo
