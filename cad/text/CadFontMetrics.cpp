#include "cad/text/CadFontMetrics.h"

#include <QMutexLocker>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace Velmo
{

namespace
{

qint16 be16(const QByteArray& table, int offset)
{
    const auto hi = static_cast<quint8>(table.at(offset));
    const auto lo = static_cast<quint8>(table.at(offset + 1));
    return static_cast<qint16>(static_cast<quint16>((hi << 8) | lo));
}

} // namespace

CadFontMetrics::Face CadFontMetrics::makeFace(const QRawFont& font)
{
    Face face;
    face.raw = font;
    if (!face.raw.isValid())
        return face;
    face.unitsPerEm = face.raw.unitsPerEm();
    face.raw.setPixelSize(face.unitsPerEm);

    for (const QString& probe : {QStringLiteral("A"), QStringLiteral("H")}) {
        const QList<quint32> ids = face.raw.glyphIndexesForString(probe);
        if (ids.isEmpty() || ids.first() == 0)
            continue;
        const QRectF r = face.raw.boundingRect(ids.first());
        face.capHeight = -r.top();
        if (r.top() < 0.0)
            break;
    }
    if (!(face.capHeight > 0.0))
        face.capHeight = face.raw.capHeight();

    const QByteArray hhea = face.raw.fontTable("hhea");
    if (hhea.size() >= 10) {
        const double ascender = be16(hhea, 4);
        const double descender = be16(hhea, 6);
        const double lineGap = be16(hhea, 8);
        face.ascent = ascender;
        face.descent = -descender;
        face.lineHeight = ascender - descender + std::max(lineGap, 0.0);
    } else {
        face.descent = face.raw.descent();
        face.ascent = face.raw.ascent();
        face.lineHeight = face.ascent + face.descent + face.raw.leading();
    }
    return face;
}

CadFontMetrics::Run CadFontMetrics::shape(const Face& face, const QString& text)
{
    Run run;
    if (face.shx) {
        const Shx::Font& primary = *face.shx;
        run.glyphs.reserve(text.size());
        run.advances.reserve(text.size());
        run.inkBoxes.reserve(text.size());
        const auto append = [&run](quint32 id, double advance, const QRectF& box) {
            run.glyphs.append(id);
            run.advances.append(advance);
            run.inkBoxes.append(box);
            run.width += advance;
        };
        for (const QChar ch : text) {
            const char16_t c = ch.unicode();
            const quint32 code = c == 0 ? 0 : primary.codeFor(c);
            const bool primaryHas = code != 0 && primary.shapes.contains(code);
            if (face.bigFont && !primaryHas) {
                const int big = face.bigFont->bigCodeFor(c);
                const Shx::Glyph* g =
                    big > 0 ? face.bigFont->glyph(static_cast<quint32>(big)) : nullptr;
                if (g != nullptr) {
                    const double s = face.bigFontScale;
                    const QRectF& b = g->bounds;
                    const QRectF box =
                        b.width() > 0.0 && b.height() > 0.0
                            ? QRectF(b.x() * s, b.y() * s, b.width() * s, b.height() * s)
                            : QRectF();
                    append(static_cast<quint32>(big) | kBigFontGlyph, g->advance * s, box);
                    continue;
                }
            }
            quint32 use = code;
            if (!primaryHas) {
                if (!primary.shapes.contains(63u)) {
                    append(0, 0.0, QRectF());
                    continue;
                }
                use = 63;
            }
            const Shx::Glyph* g = primary.glyph(use);
            if (g == nullptr) {
                append(0, 0.0, QRectF());
                continue;
            }
            append(use, g->advance, g->bounds);
        }
        return run;
    }

    if (!face.raw.isValid() || text.isEmpty())
        return run;
    run.glyphs = face.raw.glyphIndexesForString(text);
    run.advances.reserve(run.glyphs.size());
    run.inkBoxes.reserve(run.glyphs.size());
    for (qsizetype i = 0; i < run.glyphs.size(); ++i) {
        const GlyphMemo::Metrics m = face.glyphs.metrics(face.raw, run.glyphs.at(i));
        const double advance = m.advance;
        run.advances.append(advance);
        run.width += advance;
        const QRectF& r = m.bounds;
        if (r.width() > 0.0 && r.height() > 0.0)
            run.inkBoxes.append(QRectF(r.x(), -(r.y() + r.height()), r.width(), r.height()));
        else
            run.inkBoxes.append(QRectF());
    }
    return run;
}

std::pair<double, double> CadFontMetrics::inkSpan(const Run& run)
{
    const qsizetype n = std::min({run.glyphs.size(), run.advances.size(), run.inkBoxes.size()});
    qsizetype first = -1;
    qsizetype last = -1;
    double pen = 0.0;
    double penFirst = 0.0;
    double penLast = 0.0;
    for (qsizetype i = 0; i < n; ++i) {
        if (inked(run.inkBoxes.at(i))) {
            if (first < 0) {
                first = i;
                penFirst = pen;
            }
            last = i;
            penLast = pen;
        }
        pen += run.advances.at(i);
    }
    if (first < 0)
        return {0.0, 0.0};
    return inkEdges(run, first, last, penFirst, penLast);
}

std::pair<double, double> CadFontMetrics::inkEdges(const Run& run, qsizetype first, qsizetype last,
                                                   double penFirst, double penLast)
{
    const QRectF& bf = run.inkBoxes.at(first);
    const QRectF& bl = run.inkBoxes.at(last);
    double left = penFirst + bf.x();
    double right = penLast + bl.x() + bl.width() + run.trackingShift;
    if (run.tracking < 1.0) {
        if (run.trackingShift < 0.0) {
            left = std::min(left, penFirst + bf.x() + bf.width() + run.trackingShift);
            right = std::max(right, penFirst + bf.x());
        } else if (first < last && bl.width() <= 1e-5 && std::abs(bl.x()) <= 1e-9) {
            right =
                std::max(right, penLast + (1.0 / run.tracking - 1.0) * run.advances.at(last - 1) +
                                    bl.x() + bl.width());
        }
    }
    return {left, right};
}

QPainterPath CadFontMetrics::glyphPath(const Face& face, quint32 glyph)
{
    if ((glyph & kBigFontGlyph) != 0 && face.bigFont) {
        QPainterPath outline = face.bigFont->outline(glyph & ~kBigFontGlyph);
        if (outline.isEmpty())
            return {};
        outline = QTransform::fromScale(face.bigFontScale, face.bigFontScale).map(outline);
        outline.setFillRule(Qt::WindingFill);
        return outline;
    }
    if (face.shx) {
        if ((glyph & kBigFontGlyph) != 0)
            return {};
        return face.shx->outline(glyph);
    }
    if (!face.raw.isValid())
        return {};
    return face.glyphs.path(face.raw, glyph);
}

QPainterPath CadFontMetrics::GlyphMemo::path(const QRawFont& raw, quint32 glyph) const
{
    const QMutexLocker locker(&mutex_);
    if (const auto it = paths_.constFind(glyph); it != paths_.constEnd())
        return it.value();
    QPainterPath outline = raw.pathForGlyph(glyph);
    if (paths_.size() >= kMaxGlyphs)
        paths_.clear();
    paths_.insert(glyph, outline);
    return outline;
}

CadFontMetrics::GlyphMemo::Metrics CadFontMetrics::GlyphMemo::metrics(const QRawFont& raw,
                                                                      quint32 glyph) const
{
    const QMutexLocker locker(&mutex_);
    if (const auto it = metrics_.constFind(glyph); it != metrics_.constEnd())
        return it.value();
    Metrics m;
    const QList<QPointF> advances =
        raw.advancesForGlyphIndexes(QList<quint32>{glyph}, QRawFont::UseDesignMetrics);
    m.advance = advances.isEmpty() ? 0.0 : advances.first().x();
    m.bounds = raw.boundingRect(glyph);
    if (metrics_.size() >= kMaxGlyphs)
        metrics_.clear();
    metrics_.insert(glyph, m);
    return m;
}

qsizetype CadFontMetrics::GlyphMemo::outlineCount() const
{
    const QMutexLocker locker(&mutex_);
    return paths_.size();
}

qsizetype CadFontMetrics::GlyphMemo::metricsCount() const
{
    const QMutexLocker locker(&mutex_);
    return metrics_.size();
}

} // namespace Velmo
