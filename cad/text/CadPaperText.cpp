#include "cad/text/CadPaperText.h"

#include "cad/text/CadFontFeatures.h"
#include "cad/text/FontCacheRefresh.h"
#include "cad/text/ProjectTextFonts.h"

#include <QCoreApplication>
#include <QPainter>
#include <QThread>

#include <algorithm>
#include <cmath>

namespace Velmo::CadPaperText
{

namespace
{

using detail::PreparedLayout;
using detail::PreparedLine;
using detail::PreparedParagraph;

constexpr double kPitch = 1.6666666666666667;
constexpr qsizetype kMaxCachedText = 16384;
constexpr qint64 kMaxEntryCost = 2048;

double obliqueDegrees(const QFont& font)
{
    if (!hasFontFeature(font, CadFontTags::Oblique))
        return 0.0;
    const double v = fontFeature(font, CadFontTags::Oblique);
    return (v - 2147483648.0) / 1000.0;
}

// Line ranges of the paragraphs, in order.
struct Range {
    int paragraph = 0;
    int start = 0;
    int end = 0;
};

void fallbackMetrics(PreparedLayout& p, double columnWidth, double capHeight)
{
    p.metrics.lineCount = static_cast<int>(p.paragraphs.size());
    p.metrics.width = std::max(columnWidth, 0.01);
    p.metrics.height = capHeight + std::max(p.metrics.lineCount - 1, 0) * p.metrics.linePitch;
    p.metrics.inkWidth = 0.0;
    p.metrics.firstLineX = 0.0;
}

} // namespace

Kind kindFor(bool mtext, double columnWidth, const QString& text)
{
    if (mtext || columnWidth > 0.0)
        return Paragraph;
    if (text.isEmpty())
        return SingleLine;
    if (text.contains(QChar(0x0A)) || text.contains(QChar(0x09)))
        return Paragraph;
    return SingleLine;
}

namespace detail
{

bool LayoutKey::operator==(const LayoutKey& o) const
{
    return font == o.font && text == o.text && unitsPerPixel == o.unitsPerPixel &&
           columnWidth == o.columnWidth && widthFactor == o.widthFactor &&
           alignment == o.alignment && lineSpacing == o.lineSpacing && dpi == o.dpi &&
           kind == o.kind;
}

size_t qHash(const LayoutKey& key, size_t seed)
{
    return qHashMulti(seed, key.font, key.text, key.unitsPerPixel, key.columnWidth, key.widthFactor,
                      key.alignment, key.lineSpacing, key.dpi, static_cast<int>(key.kind));
}

std::shared_ptr<const PreparedLayout> prepare(const LayoutKey& key, const QFontMetricsF& metrics)
{
    const QCoreApplication* app = QCoreApplication::instance();
    const bool cacheable = app != nullptr && QThread::currentThread() == app->thread() &&
                           key.text.size() <= kMaxCachedText && std::isfinite(key.unitsPerPixel) &&
                           key.unitsPerPixel > 0.0 && std::isfinite(key.columnWidth) &&
                           std::isfinite(key.widthFactor) && std::isfinite(key.lineSpacing);
    if (!cacheable)
        return prepareUncached(key, metrics);
    LayoutCache& cache = layoutCache();
    refreshFontCache(cache.layouts, cache.fontGeneration);
    if (const auto* hit = cache.layouts.object(key))
        return *hit;
    auto prepared = prepareUncached(key, metrics);
    const qint64 cost =
        (512 + 784 * qint64(key.text.size()) + 320 * qint64(prepared->metrics.lineCount) +
         384 * qint64(prepared->paragraphs.size()) + 1023) /
        1024;
    if (cost <= kMaxEntryCost)
        cache.layouts.insert(key, new std::shared_ptr<const PreparedLayout>(prepared), cost);
    return prepared;
}

std::shared_ptr<const PreparedLayout> prepareUncached(const LayoutKey& key,
                                                      const QFontMetricsF& metrics)
{
    auto prepared = std::make_shared<PreparedLayout>();
    PreparedLayout& p = *prepared;
    const QFont& font = key.font;

    const double capHeight = key.unitsPerPixel * paperFontCapHeight(font, metrics);
    const double s = std::clamp(key.lineSpacing, 0.5, 4.0);
    p.metrics.capHeight = capHeight;
    p.metrics.linePitch = capHeight * kPitch * s;

    p.face = cadFace(font);

    const double oblique = obliqueDegrees(font);
    p.obliqueTan =
        hasFontFeature(font, CadFontTags::Oblique) ? std::tan(oblique * M_PI / 180.0) : 0.0;
    p.tracking = hasFontFeature(font, CadFontTags::Tracking)
                     ? std::clamp(fontFeature(font, CadFontTags::Tracking) / 10000.0, 0.75, 4.0)
                     : 1.0;
    PaperDecoration& d = p.decoration;
    d.tracking = p.tracking;
    d.underline = font.underline();
    d.overline = font.overline();
    d.strikeOut = font.strikeOut();
    if (hasFontFeature(font, CadFontTags::BackgroundFlags)) {
        const quint32 flags = fontFeature(font, CadFontTags::BackgroundFlags);
        d.mask = (flags & 1u) != 0;
        d.maskUsesBackground = (flags & 2u) != 0;
        d.frame = (flags & 4u) != 0;
        if (hasFontFeature(font, CadFontTags::MaskColor))
            d.maskColor = QColor::fromRgb(fontFeature(font, CadFontTags::MaskColor));
        if (hasFontFeature(font, CadFontTags::MaskScale))
            d.maskScale = std::clamp(fontFeature(font, CadFontTags::MaskScale) / 10000.0, 1.0, 5.0);
    }
    const quint32 style = fontFeature(font, CadFontTags::LineSpacingStyle);
    p.lineSpacingStyle = style == 1 || style == 2 ? static_cast<int>(style) : 0;

    const int column = key.alignment == QLatin1String("right")    ? 2
                       : key.alignment == QLatin1String("center") ? 1
                                                                  : 0;

    const QStringList parts = key.text.split(QChar(0x0A), Qt::KeepEmptyParts);
    p.paragraphs.reserve(parts.size());
    int offset = 0;
    for (const QString& part : parts) {
        p.paragraphs.push_back(shapeParagraph(font, *p.face, part, offset));
        offset += static_cast<int>(part.size()) + 1;
    }

    if (!usableFace(p.face.get()) || !(p.face->capHeight > 0.0) || !(capHeight > 0.0)) {
        fallbackMetrics(p, key.columnWidth, capHeight);
        return prepared;
    }
    const CadFontMetrics::Face& face = *p.face;
    const double widthFactor = std::clamp(key.widthFactor, 0.1, 5.0);
    p.yScale = capHeight / face.capHeight;
    p.xScale = p.yScale * widthFactor;

    QList<Range> ranges;
    for (int k = 0; k < static_cast<int>(p.paragraphs.size()); ++k) {
        const CadTextLayout::ShapedParagraph& shaped = p.paragraphs.at(k).shaped;
        if (shaped.oneToOne) {
            for (const auto& r : CadTextLayout::detail::wrapRanges(
                     shaped, key.columnWidth, p.xScale, p.yScale, p.obliqueTan))
                ranges.append({k, r.start, r.end});
        } else {
            const QStringList lines = CadTextLayout::detail::wrapParagraph(
                face, shaped.text, key.columnWidth, p.xScale, p.tracking);
            int pos = 0;
            for (const QString& line : lines) {
                if (!line.isEmpty())
                    pos = std::max(pos, static_cast<int>(shaped.text.indexOf(line, pos)));
                ranges.append({k, pos, pos + static_cast<int>(line.size())});
                pos += static_cast<int>(line.size());
            }
        }
    }

    if (key.kind == SingleLine && ranges.size() == 1 && key.columnWidth <= 0.0) {
        const CadTextLayout::ShapedParagraph& shaped = p.paragraphs.front().shaped;
        const auto [l, r] = shaped.oneToOne
                                ? CadTextLayout::detail::sliceSpan(
                                      shaped, 0, static_cast<int>(shaped.run.glyphs.size()))
                                : CadFontMetrics::inkSpan(shaped.run);
        double left = 0.0;
        double right = shaped.run.width;
        if (r - l > 0.0) {
            left = face.shx ? l : std::min(l, 0.0);
            right = face.shx ? r : std::max(r, shaped.run.width);
        }
        const double x = column == 0 ? 0.0 : -left * p.xScale;
        const double w = column == 0 ? right * p.xScale : (right - left) * p.xScale;
        const int length = static_cast<int>(shaped.text.size());
        p.lines.push_back({0, 0, 0, length, length, x, capHeight, 0.0, 0.0});
        p.metrics.width = std::max(w, 0.01);
        p.metrics.height = capHeight;
        p.metrics.inkWidth = w;
        p.metrics.lineCount = 1;
        p.metrics.firstLineX = x;
        p.singleLine = true;
        return prepared;
    }

    CadTextLayout::Params params;
    params.height = capHeight;
    params.width = key.columnWidth > 0.0 ? key.columnWidth : 0.0;
    params.lineSpacing = s;
    params.attachment = column + 1;
    params.widthFactor = widthFactor;
    params.measureMode = 0;
    params.oblique = oblique;
    params.lineSpacingStyle = p.lineSpacingStyle;
    if (hasFontFeature(font, CadFontTags::ParagraphAlignments)) {
        const quint32 packed = fontFeature(font, CadFontTags::ParagraphAlignments);
        for (int shift = 0; shift <= 27; shift += 3) {
            const int g = static_cast<int>((packed >> shift) & 7u);
            if (g == 0)
                break;
            params.paragraphAlignments.append(std::min(g - 1, 5));
        }
    }
    params.tracking = p.tracking;
    params.underline = d.underline;
    params.overline = d.overline;

    QList<CadTextLayout::ShapedParagraph> shapedParagraphs;
    shapedParagraphs.reserve(static_cast<qsizetype>(p.paragraphs.size()));
    for (const PreparedParagraph& para : p.paragraphs)
        shapedParagraphs.append(para.shaped);
    const CadTextLayout::Block block = CadTextLayout::layout(face, shapedParagraphs, params);

    const int n = static_cast<int>(std::min(block.lines.size(), ranges.size()));
    p.lines.reserve(n);
    double inkWidth = 0.0;
    for (int i = 0; i < n; ++i) {
        const CadTextLayout::Line& line = block.lines.at(i);
        const Range& r = ranges.at(i);
        const PreparedParagraph& para = p.paragraphs.at(r.paragraph);
        const bool nextSame = i + 1 < ranges.size() && ranges.at(i + 1).paragraph == r.paragraph;
        const int end =
            nextSame ? ranges.at(i + 1).start : static_cast<int>(para.shaped.text.size());
        p.lines.push_back({r.paragraph, r.start + para.textOffset, r.start, r.end,
                           end + para.textOffset, line.x + column * block.width / 2.0,
                           -line.baseline, line.wordSpacing, line.letterSpacing});
        if (line.hasInk)
            inkWidth = std::max(inkWidth, line.inkRight - std::max(line.x, line.inkLeft));
    }
    p.metrics.inkWidth = inkWidth;
    p.metrics.width = std::max(key.columnWidth > 0.0 ? key.columnWidth : block.width, 0.01);
    p.metrics.height = block.height;
    p.metrics.lineCount = n;
    p.metrics.firstLineX = p.lines.empty() ? 0.0 : p.lines.front().x;
    return prepared;
}

const QList<PreparedLayout::CursorOffsets>& cursorOffsets(const PreparedLayout& layout, double)
{
    if (layout.cursorOffsetsReady)
        return layout.cursorOffsets;
    QList<PreparedLayout::CursorOffsets> out;
    out.reserve(static_cast<qsizetype>(layout.lines.size()));
    for (const PreparedLine& line : layout.lines) {
        PreparedLayout::CursorOffsets o;
        o.textStart = line.textStart;
        o.baseline = line.baseline;
        const int count = std::max(line.textEnd - line.textStart + 1, 0);
        o.xs.reserve(count);
        const CadTextLayout::ShapedParagraph& shaped = layout.paragraphs.at(line.paragraph).shaped;
        const int span = std::max(line.end - line.start, 0);
        if (shaped.oneToOne) {
            const int last = static_cast<int>(shaped.offsets.size()) - 1;
            const double origin = shaped.offsets.at(std::clamp(line.start, 0, last));
            int spaces = 0;
            int counted = 0; // characters start .. start + counted - 1 have been counted
            for (int k = 0; k < count; ++k) {
                const int j = std::min(k, span);
                while (counted < j) {
                    const int c = line.start + counted;
                    if (c < shaped.text.size() && shaped.text.at(c) == QLatin1Char(' '))
                        ++spaces;
                    ++counted;
                }
                const int at = std::clamp(std::min(line.start + k, line.end), 0, last);
                o.xs.append((shaped.offsets.at(at) - origin) * layout.xScale +
                            line.letterSpacing * j + line.wordSpacing * spaces + line.x);
            }
        } else {
            const QString text = shaped.text.mid(line.start, span);
            for (int k = 0; k < count; ++k) {
                const int j = std::min(k, span);
                double advance = 0.0;
                if (layout.face && j > 0) {
                    CadFontMetrics::Run run = CadFontMetrics::shape(*layout.face, text.left(j));
                    CadTextLayout::applyTracking(*layout.face, run, layout.tracking);
                    advance = run.width * layout.xScale;
                }
                o.xs.append(advance + line.x);
            }
        }
        out.append(o);
    }
    layout.cursorOffsets = out;
    layout.cursorOffsetsReady = true;
    return layout.cursorOffsets;
}

} // namespace detail

namespace
{

void paint(QPainter* painter, const PreparedLayout& p, const QPointF& origin, int selectionStart,
           int selectionEnd)
{
    const detail::PaperDecoration& d = p.decoration;
    const double capHeight = p.metrics.capHeight;
    painter->save();
    painter->translate(origin);

    double x0 = 0.0;
    double w = p.metrics.width;
    double h = p.metrics.height;
    if ((d.mask || d.frame) && capHeight > 0.0) {
        if (p.singleLine) {
            const QRectF ink = detail::inkPath(p).boundingRect();
            if (ink.width() > 0.0) {
                x0 = ink.left();
                w = ink.width();
            }
        }
        if (p.lineSpacingStyle == 0)
            h += capHeight / 3.0;
    }
    const double f = !std::isfinite(d.maskScale) ? 0.5
                     : d.maskScale < 1.0         ? 0.0
                                                 : std::min(d.maskScale, 5.0) - 1.0;
    const double m = std::max(capHeight, 0.0) * f;
    const QRectF box(x0 - m, -m, w + 2 * m, h + 2 * m);

    if (d.mask && capHeight > 0.0) {
        QColor colour = d.maskColor;
        if (d.maskUsesBackground) {
            const QBrush background = painter->background();
            colour = background.style() == Qt::NoBrush ? QColor(Qt::white) : background.color();
        }
        colour.setAlpha(255);
        painter->fillRect(box, colour);
    }

    const bool selection = selectionStart >= 0 && selectionStart < selectionEnd;
    const bool decorated = d.underline || d.overline || d.strikeOut;
    const QList<detail::PreparedLayout::CursorOffsets> empty;
    const auto& offsets = selection || decorated ? detail::cursorOffsets(p, 0.0) : empty;
    if (selection) {
        for (const auto& o : offsets) {
            const qsizetype k = o.xs.size();
            if (k == 0)
                continue;
            const qsizetype top = std::max<qsizetype>(k - 1, 0);
            const qsizetype a = std::clamp<qsizetype>(selectionStart - o.textStart, 0, top);
            const qsizetype b = std::clamp<qsizetype>(selectionEnd - o.textStart, 0, top);
            if (a < b)
                painter->fillRect(QRectF(std::min(o.xs[a], o.xs[b]), o.baseline - capHeight,
                                         std::abs(o.xs[b] - o.xs[a]), capHeight),
                                  QColor(46, 125, 50, 72));
        }
    }

    const QBrush ink = painter->pen().brush();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->fillPath(detail::inkPath(p), ink);
    if (p.face && p.face->shx) {
        QPen pen(ink, 0.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter->strokePath(detail::shxStrokePath(p), pen);
    }

    if (capHeight > 0.0 && (decorated || d.frame)) {
        painter->setPen(QPen(ink, 0.0, Qt::SolidLine, Qt::FlatCap, Qt::BevelJoin));
        painter->setBrush(Qt::NoBrush);
        double under = 0.0;
        double over = -1.008 * capHeight;
        double strike = -0.494 * capHeight;
        if (p.face && p.face->shx) {
            under = 0.2 * capHeight;
            over = -1.2 * capHeight;
            strike = -0.5 * capHeight;
        } else if (p.face) {
            under = 1.067 * std::max(0.0, p.face->descent * p.yScale);
            over = -1.008 * std::max(capHeight, p.face->ascent * p.yScale);
        }
        const qsizetype count = std::min<qsizetype>(p.metrics.lineCount, offsets.size());
        for (qsizetype i = 0; i < count && i < qsizetype(p.lines.size()); ++i) {
            const auto& o = offsets.at(i);
            const PreparedLine& line = p.lines.at(i);
            const qsizetype n =
                std::min<qsizetype>(std::max(line.end - line.start, 0), o.xs.size() - 1);
            if (n <= 0)
                continue;
            const auto rule = [&](double offset) {
                painter->drawLine(QPointF(o.xs[0], o.baseline + offset),
                                  QPointF(o.xs[n], o.baseline + offset));
            };
            if (d.underline)
                rule(under);
            if (d.overline)
                rule(over);
            if (d.strikeOut)
                rule(strike);
        }
        if (d.frame)
            painter->drawRect(box);
    }
    painter->restore();
}

} // namespace

LayoutMetrics layout(const QFont& font, const QString& text, double unitsPerPixel,
                     double columnWidth, double widthFactor, const QString& alignment,
                     double lineSpacing, Kind kind, QPainter* painter, const QPointF& origin,
                     QList<CursorLine>* cursorLines, int selectionStart, int selectionEnd)
{
    const QFontMetricsF metrics(font);
    const detail::LayoutKey key{font,      text,        unitsPerPixel,     columnWidth, widthFactor,
                                alignment, lineSpacing, metrics.fontDpi(), kind};
    const auto prepared = detail::prepare(key, metrics);
    if (painter == nullptr && cursorLines == nullptr)
        return prepared->metrics;
    const double capHeight = prepared->metrics.capHeight;
    if (cursorLines != nullptr) {
        const auto& offsets = detail::cursorOffsets(*prepared, 0.0);
        cursorLines->reserve(cursorLines->size() + offsets.size());
        for (const auto& o : offsets) {
            CursorLine line;
            line.textStart = o.textStart;
            line.xs.reserve(o.xs.size());
            for (const double x : o.xs)
                line.xs.append(x + origin.x());
            line.top = origin.y() + o.baseline - capHeight;
            line.height = capHeight;
            cursorLines->append(line);
        }
    }
    if (painter != nullptr)
        paint(painter, *prepared, origin, selectionStart, selectionEnd);
    return prepared->metrics;
}

LineGlyphs lineGlyphs(const QFont& font, const QString& line)
{
    LineGlyphs glyphs;
    if (line.isEmpty())
        return glyphs;
    glyphs.path.addText(QPointF(0.0, 0.0), font, line);
    glyphs.advance = QFontMetricsF(font).horizontalAdvance(line);
    return glyphs;
}

} // namespace Velmo::CadPaperText
