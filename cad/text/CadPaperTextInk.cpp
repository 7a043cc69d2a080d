#include "cad/text/CadPaperText.h"
#include "cad/text/FontCacheRefresh.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QThread>
#include <QTransform>

#include <algorithm>

namespace Velmo::CadPaperText::detail
{

namespace
{

// Places a y-down glyph path of face units on a line: scaled, slanted and moved to its pen.
QTransform placement(const PreparedLayout& p, double dx, double baseline)
{
    return QTransform(p.xScale, 0.0, -p.yScale * p.obliqueTan, p.yScale, dx, baseline);
}

// Justification offset of character i of a line, paragraphs shaped one to one only.
struct Spread {
    const PreparedLine& line;
    const QString& text;
    int spaces = 0;
    int counted;

    Spread(const PreparedLine& l, const QString& t) : line(l), text(t), counted(l.start) {}

    double at(int i)
    {
        while (counted < i) {
            if (counted < text.size() && text.at(counted) == QLatin1Char(' '))
                ++spaces;
            ++counted;
        }
        return line.letterSpacing * (i - line.start) + line.wordSpacing * spaces;
    }
};

bool drawable(const PreparedLayout& p)
{
    return usableFace(p.face.get()) && p.face->capHeight > 0.0 && p.xScale > 0.0 && p.yScale > 0.0;
}

// The line's characters shaped afresh and tracked, for paragraphs not shaped one to one.
CadFontMetrics::Run lineRun(const PreparedLayout& p, const PreparedLine& line)
{
    const QString& text = p.paragraphs.at(line.paragraph).shaped.text;
    CadFontMetrics::Run run =
        CadFontMetrics::shape(*p.face, text.mid(line.start, std::max(line.end - line.start, 0)));
    CadTextLayout::applyTracking(*p.face, run, p.tracking);
    return run;
}

QPainterPath strokeOf(const CadFontMetrics::Face& face, quint32 id)
{
    const bool big = (id & CadFontMetrics::kBigFontGlyph) != 0 && face.bigFont;
    const Shx::Font* font = big ? face.bigFont.get() : face.shx.get();
    const Shx::Glyph* g = font->glyph(big ? id & ~CadFontMetrics::kBigFontGlyph : id);
    if (g == nullptr || g->path.isEmpty())
        return {};
    QTransform t = QTransform::fromScale(1.0, -1.0);
    if (big)
        t *= QTransform::fromScale(face.bigFontScale, face.bigFontScale);
    return t.map(g->path);
}

} // namespace

const QPainterPath& inkPath(const PreparedLayout& p)
{
    if (p.inkPathReady)
        return p.inkPath;
    p.inkPath = QPainterPath();
    p.inkPath.setFillRule(Qt::WindingFill);
    if (drawable(p)) {
        const CadFontMetrics::Face& face = *p.face;
        for (const PreparedLine& line : p.lines) {
            const PreparedParagraph& para = p.paragraphs.at(line.paragraph);
            const CadTextLayout::ShapedParagraph& shaped = para.shaped;
            if (shaped.oneToOne) {
                const int end = std::min(line.end, static_cast<int>(shaped.run.glyphs.size()));
                const double origin = shaped.offsets.value(line.start);
                Spread spread(line, shaped.text);
                for (int i = std::max(line.start, 0); i < end; ++i) {
                    const double w = spread.at(i);
                    if (!CadFontMetrics::inked(shaped.run.inkBoxes.at(i)))
                        continue;
                    const double pen = shaped.offsets.at(i) - origin;
                    if (const auto it = para.fallbacks.constFind(i);
                        it != para.fallbacks.constEnd()) {
                        const double dx = line.x + (pen + it->xOffset) * p.xScale + w;
                        p.inkPath.addPath(placement(p, dx, line.baseline)
                                              .map(it->rawFont.pathForGlyph(it->glyph)));
                    } else {
                        const double dx = line.x + pen * p.xScale + w;
                        p.inkPath.addPath(
                            placement(p, dx, line.baseline)
                                .map(CadFontMetrics::glyphPath(face, shaped.run.glyphs.at(i))));
                    }
                }
            } else {
                const CadFontMetrics::Run run = lineRun(p, line);
                double pen = 0.0;
                for (qsizetype i = 0; i < run.glyphs.size(); ++i) {
                    if (CadFontMetrics::inked(run.inkBoxes.at(i)))
                        p.inkPath.addPath(
                            placement(p, line.x + p.xScale * pen, line.baseline)
                                .map(CadFontMetrics::glyphPath(face, run.glyphs.at(i))));
                    pen += run.advances.at(i);
                }
            }
        }
    }
    p.inkPathReady = true;
    return p.inkPath;
}

const QPainterPath& shxStrokePath(const PreparedLayout& p)
{
    if (p.strokePathReady)
        return p.strokePath;
    p.strokePath = QPainterPath();
    if (drawable(p) && p.face->shx) {
        const CadFontMetrics::Face& face = *p.face;
        for (const PreparedLine& line : p.lines) {
            const CadTextLayout::ShapedParagraph& shaped = p.paragraphs.at(line.paragraph).shaped;
            if (shaped.oneToOne) {
                const int end = std::min(line.end, static_cast<int>(shaped.run.glyphs.size()));
                const double origin = shaped.offsets.value(line.start);
                Spread spread(line, shaped.text);
                for (int i = std::max(line.start, 0); i < end; ++i) {
                    const double w = spread.at(i);
                    if (!CadFontMetrics::inked(shaped.run.inkBoxes.at(i)))
                        continue;
                    const double dx = (shaped.offsets.at(i) - origin) * p.xScale + line.x + w;
                    p.strokePath.addPath(placement(p, dx, line.baseline)
                                             .map(strokeOf(face, shaped.run.glyphs.at(i))));
                }
            } else {
                const CadFontMetrics::Run run = lineRun(p, line);
                double pen = 0.0;
                for (qsizetype i = 0; i < run.glyphs.size(); ++i) {
                    if (CadFontMetrics::inked(run.inkBoxes.at(i)))
                        p.strokePath.addPath(placement(p, pen * p.xScale + line.x, line.baseline)
                                                 .map(strokeOf(face, run.glyphs.at(i))));
                    pen += run.advances.at(i);
                }
            }
        }
    }
    p.strokePathReady = true;
    return p.strokePath;
}

OutlinedBlock outlineBlock(const std::shared_ptr<const QTextLayout>& layout)
{
    OutlinedBlock block;
    block.layout = layout;
    block.outline.setFillRule(Qt::WindingFill);
    if (!layout)
        return block;
    for (const QGlyphRun& run : layout->glyphRuns(-1, -1)) {
        const QRawFont raw = run.rawFont();
        if (!raw.fontTable("sbix").isEmpty() || !raw.fontTable("CBDT").isEmpty() ||
            !raw.fontTable("COLR").isEmpty()) {
            block.colourRuns.append(run);
            continue;
        }
        const QList<quint32> ids = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (qsizetype k = 0; k < ids.size() && k < positions.size(); ++k)
            block.outline.addPath(raw.pathForGlyph(ids.at(k)).translated(positions.at(k)));
    }
    const QFont f = layout->font();
    if (f.underline() || f.overline() || f.strikeOut()) {
        const QFontMetricsF m(f);
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine l = layout->lineAt(i);
            const double b = l.y() + l.ascent();
            const double x = l.naturalTextRect().left();
            const double w = l.horizontalAdvance();
            const double h = m.lineWidth();
            if (f.underline())
                block.outline.addRect(QRectF(x, b + m.underlinePos(), w, h));
            if (f.overline())
                block.outline.addRect(QRectF(x, b - m.overlinePos(), w, h));
            if (f.strikeOut())
                block.outline.addRect(QRectF(x, b - m.strikeOutPos(), w, h));
        }
    }
    return block;
}

void drawOutlinedBlock(QPainter* painter, const std::shared_ptr<const QTextLayout>& layout,
                       const QPointF& origin, const QList<QTextLayout::FormatRange>& selections)
{
    if (painter == nullptr || !layout)
        return;
    const QCoreApplication* app = QCoreApplication::instance();
    const bool gui = app != nullptr && QThread::currentThread() == app->thread();
    const auto key = static_cast<quint64>(reinterpret_cast<quintptr>(layout.get()));
    OutlinedBlock block;
    bool hit = false;
    if (gui) {
        OutlineCache& cache = outlineCache();
        const quint64 before = cache.fontGeneration;
        refreshFontCache(cache.blocks, cache.fontGeneration);
        if (before == cache.fontGeneration) {
            if (const OutlinedBlock* cached = cache.blocks.object(key)) {
                block = *cached;
                hit = true;
            }
        }
    }
    if (!hit) {
        block = outlineBlock(layout);
        if (gui) {
            const qint64 bytes = 512 * qint64(layout->lineCount()) +
                                 160 * qint64(layout->text().size()) +
                                 48 * qint64(block.outline.elementCount()) + 1024;
            if (bytes <= 2097152)
                outlineCache().blocks.insert(key, new OutlinedBlock(block), (bytes + 1023) / 1024);
        }
    }

    painter->save();
    if (!selections.isEmpty()) {
        const QPen pen = painter->pen();
        painter->setPen(Qt::transparent);
        layout->draw(painter, origin, selections);
        painter->setPen(pen);
    }
    painter->translate(origin);
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->fillPath(block.outline, painter->pen().brush());
    for (const QGlyphRun& run : block.colourRuns) {
        const QRect r = run.boundingRect().adjusted(-2, -2, 2, 2).toAlignedRect();
        if (r.isEmpty())
            continue;
        QImage image(qRound(4.0 * r.width()), qRound(4.0 * r.height()),
                     QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing, true);
            p.setRenderHint(QPainter::TextAntialiasing, true);
            p.setPen(painter->pen());
            p.scale(4.0, 4.0);
            p.translate(-r.left(), -r.top());
            p.drawGlyphRun(QPointF(0, 0), run);
        }
        painter->drawImage(QRectF(r), image, QRectF(image.rect()));
    }
    painter->restore();
}

} // namespace Velmo::CadPaperText::detail
