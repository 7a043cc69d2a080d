#include "cad/text/CadTextLayout.h"

#include <QTransform>

#include <algorithm>
#include <cmath>

namespace Velmo
{

namespace
{

using Face = CadFontMetrics::Face;
using Run = CadFontMetrics::Run;

constexpr double kPitch = 5.0 / 3.0;

// One laid-out line before it is placed; face units relative to its pen origin.
struct Piece {
    QString text;
    double inkLeft = 0.0;
    double inkRight = 0.0;
    double advance = 0.0;
    double inkBottom = 0.0;
    double inkTop = 0.0;
    int paragraph = 0;
    bool endsParagraph = false;
    bool sliced = false;
};

// Lowest ink bottom and highest ink top of the inked glyphs [start, end); (0, 0) when none.
std::pair<double, double> inkHeights(const Run& run, int start, int end)
{
    bool any = false;
    double bottom = 0.0;
    double top = 0.0;
    const int n = static_cast<int>(run.inkBoxes.size());
    for (int i = std::max(start, 0); i < std::min(end, n); ++i) {
        const QRectF& b = run.inkBoxes.at(i);
        if (!CadFontMetrics::inked(b))
            continue;
        if (!any) {
            bottom = b.y();
            top = b.y() + b.height();
            any = true;
        } else {
            bottom = std::min(bottom, b.y());
            top = std::max(top, b.y() + b.height());
        }
    }
    return {bottom, top};
}

Run shapeTracked(const Face& face, const QString& text, double tracking)
{
    Run run = CadFontMetrics::shape(face, text);
    CadTextLayout::applyTracking(face, run, tracking);
    return run;
}

} // namespace

void CadTextLayout::applyTracking(const Face& face, Run& run, double tracking)
{
    if (!std::isfinite(tracking) || std::abs(tracking - 1.0) < 1e-9 || run.glyphs.isEmpty())
        return;
    const double t = std::clamp(tracking, 0.75, 4.0);
    if (face.shx) {
        for (double& a : run.advances)
            a *= t;
    } else {
        if (face.raw.isValid()) {
            const QList<QPointF> kerned = face.raw.advancesForGlyphIndexes(
                run.glyphs, QRawFont::KernedAdvances | QRawFont::UseDesignMetrics);
            const qsizetype n = std::min({kerned.size(), run.glyphs.size(), run.advances.size()});
            for (qsizetype i = 0; i < n; ++i) {
                if (run.glyphs.at(i) != 0)
                    run.advances[i] = kerned.at(i).x();
            }
        }
        const double shift = face.unitsPerEm * (t - 1.0) * 0.5;
        for (double& a : run.advances)
            a += shift;
        run.trackingShift = shift;
    }
    run.width = 0.0;
    for (const double a : run.advances)
        run.width += a;
    run.tracking = t;
}

bool CadTextLayout::usableFace(const Face& face)
{
    if (face.shx)
        return face.shx->valid && (face.shx->above > 0 || face.shx->kind == 2);
    return face.raw.isValid();
}

bool CadTextLayout::startsWithWhitespace(const QString& text)
{
    if (text.isEmpty())
        return false;
    const char16_t c = text.at(0).unicode();
    if ((c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0)
        return true;
    return c >= 0x80 && text.at(0).isSpace();
}

CadTextLayout::ShapedParagraph CadTextLayout::shapeParagraph(const Face& face, const QString& text,
                                                             double tracking)
{
    ShapedParagraph p;
    p.text = text;
    p.run = shapeTracked(face, text, tracking);
    p.oneToOne = p.run.glyphs.size() == text.size();
    p.offsets.reserve(p.run.advances.size() + 1);
    double pen = 0.0;
    p.offsets.append(pen);
    for (const double a : p.run.advances) {
        pen += a;
        p.offsets.append(pen);
    }
    return p;
}

QList<CadTextLayout::ShapedParagraph> CadTextLayout::shapeText(const Face& face,
                                                               const QString& text, double tracking)
{
    QString normalized = text;
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QStringList parts = normalized.split(QLatin1Char('\n'), Qt::KeepEmptyParts);
    QList<ShapedParagraph> out;
    out.reserve(parts.size());
    for (const QString& part : parts)
        out.append(shapeParagraph(face, part, tracking));
    return out;
}

QList<CadTextLayout::detail::Word> CadTextLayout::detail::words(const QString& text)
{
    QList<Word> out;
    const int n = static_cast<int>(text.size());
    int i = 0;
    while (i < n) {
        while (i < n && text.at(i) == QLatin1Char(' '))
            ++i;
        if (i >= n)
            break;
        const int start = i;
        while (i < n && text.at(i) != QLatin1Char(' '))
            ++i;
        out.append({start, i});
    }
    return out;
}

std::pair<double, double> CadTextLayout::detail::sliceSpan(const ShapedParagraph& p, int start,
                                                           int end)
{
    const Run& run = p.run;
    const int n = static_cast<int>(
        std::min({run.inkBoxes.size(), run.advances.size(), p.offsets.size() - 1}));
    start = std::max(start, 0);
    end = std::min(end, n);
    if (start >= end)
        return {0.0, 0.0};
    int first = -1;
    int last = -1;
    for (int i = start; i < end; ++i) {
        if (CadFontMetrics::inked(run.inkBoxes.at(i))) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    if (first < 0)
        return {0.0, 0.0};
    const double origin = p.offsets.at(start);
    const double penFirst = p.offsets.at(first) - origin;
    const double penLast = p.offsets.at(last) - origin;
    return CadFontMetrics::inkEdges(run, first, last, penFirst, penLast);
}

QList<CadTextLayout::detail::Range> CadTextLayout::detail::wrapRanges(const ShapedParagraph& p,
                                                                      double maxWidth, double sx,
                                                                      double sy, double slant)
{
    const int length = static_cast<int>(p.text.size());
    if (!(maxWidth > 0.0))
        return {{0, length}};
    const QList<Word> ws = words(p.text);
    if (ws.isEmpty())
        return {{0, 0}};
    QList<Range> out;
    Range line{0, -1};
    for (const Word& w : ws) {
        if (line.end < 0) {
            line.end = w.end;
            continue;
        }
        const auto [left, right] = sliceSpan(p, line.start, w.end);
        const bool white = startsWithWhitespace(p.text.mid(line.start, 1));
        double measure = 0.0;
        if (slant == 0.0 || sy <= 0.0) {
            measure = (right - (white ? 0.0 : std::max(left, 0.0))) * sx;
        } else {
            const auto [bottom, top] = inkHeights(p.run, line.start, w.end);
            const double l = left * sx;
            const double r = right * sx;
            if (slant > 0.0)
                measure = r - (white ? 0.0 : std::max(l, 0.0)) + 2.0 * slant * sy * (top - bottom);
            else
                measure =
                    (r + bottom * sy * slant) - (white ? 0.0 : std::max(l + top * sy * slant, 0.0));
        }
        if (maxWidth > measure) {
            line.end = w.end;
        } else {
            out.append(line);
            line = {w.start, w.end};
        }
    }
    out.append(line);
    return out;
}

QStringList CadTextLayout::detail::wrapParagraph(const Face& face, const QString& text,
                                                 double maxWidth, double sx, double tracking)
{
    if (!(maxWidth > 0.0))
        return {text};
    const QList<Word> ws = words(text);
    if (ws.isEmpty())
        return {QString()};
    QStringList out;
    int lineStart = 0;
    int lineEnd = -1;
    for (const Word& w : ws) {
        if (lineEnd < 0) {
            lineEnd = w.end;
            continue;
        }
        const QString candidate = text.mid(lineStart, w.end - lineStart);
        const Run run = shapeTracked(face, candidate, tracking);
        const auto [left, right] = CadFontMetrics::inkSpan(run);
        const double measure =
            right - (startsWithWhitespace(candidate) ? 0.0 : std::max(left, 0.0));
        if (maxWidth > measure * sx) {
            lineEnd = w.end;
        } else {
            out.append(text.mid(lineStart, lineEnd - lineStart));
            lineStart = w.start;
            lineEnd = w.end;
        }
    }
    out.append(text.mid(lineStart, lineEnd - lineStart));
    return out;
}

CadTextLayout::Block CadTextLayout::layout(const Face& face,
                                           const QList<ShapedParagraph>& paragraphs,
                                           const Params& params)
{
    Block block;
    const double height = params.height;
    if (!usableFace(face) || !(face.capHeight > 0.0) || !(height > 0.0))
        return block;
    const double sy = height / face.capHeight;
    const double sx = std::clamp(params.widthFactor, 0.01, 100.0) * sy;
    const double slant = std::tan(params.oblique * M_PI / 180.0);

    QList<Piece> pieces;
    for (int k = 0; k < paragraphs.size(); ++k) {
        const ShapedParagraph& p = paragraphs.at(k);
        const qsizetype before = pieces.size();
        if (p.oneToOne) {
            const QList<detail::Range> ranges = detail::wrapRanges(p, params.width, sx, sy, slant);
            for (const detail::Range& r : ranges) {
                Piece piece;
                piece.text = p.text.mid(r.start, r.end - r.start);
                std::tie(piece.inkLeft, piece.inkRight) = detail::sliceSpan(p, r.start, r.end);
                const int s = std::clamp(r.start, 0, static_cast<int>(p.offsets.size()) - 1);
                const int e = std::clamp(r.end, 0, static_cast<int>(p.offsets.size()) - 1);
                piece.advance = p.offsets.at(e) - p.offsets.at(s);
                std::tie(piece.inkBottom, piece.inkTop) = inkHeights(p.run, r.start, r.end);
                piece.sliced = true;
                piece.paragraph = k;
                pieces.append(piece);
            }
        } else {
            const QStringList lines =
                detail::wrapParagraph(face, p.text, params.width, sx, params.tracking);
            for (const QString& text : lines) {
                const Run run = shapeTracked(face, text, params.tracking);
                Piece piece;
                piece.text = text;
                std::tie(piece.inkLeft, piece.inkRight) = CadFontMetrics::inkSpan(run);
                piece.advance = run.width;
                std::tie(piece.inkBottom, piece.inkTop) =
                    inkHeights(run, 0, static_cast<int>(run.glyphs.size()));
                piece.paragraph = k;
                pieces.append(piece);
            }
        }
        if (pieces.size() > before)
            pieces.last().endsParagraph = true;
    }

    // Baselines measured downwards from the top of the block.
    const double f = std::max(params.lineSpacing, 0.0);
    block.linePitch = f * height * kPitch;
    QList<double> baselines;
    baselines.reserve(pieces.size());
    double bottomMargin = 0.0;
    if (params.lineSpacingStyle == 1) {
        const auto rise = [&](const Piece& p) {
            if (p.inkRight - p.inkLeft <= 0.0)
                return height;
            return std::max(params.overline ? 1.2 * height : 0.0, std::max(sy * p.inkTop, height));
        };
        for (int i = 0; i < pieces.size(); ++i) {
            if (i == 0)
                baselines.append(rise(pieces.at(0)));
            else
                baselines.append(baselines.at(i - 1) + rise(pieces.at(i - 1)) * (f - 1.0) +
                                 rise(pieces.at(i)) + f * 2.0 / 3.0 * height);
        }
        if (!pieces.isEmpty() && pieces.last().inkRight - pieces.last().inkLeft > 0.0)
            bottomMargin = std::max(-pieces.last().inkBottom * sy, 0.0);
        if (params.underline)
            bottomMargin = std::max(bottomMargin, 0.2 * height);
    } else {
        for (int i = 0; i < pieces.size(); ++i)
            baselines.append(height + i * block.linePitch);
        bottomMargin = params.lineSpacingStyle == 2 ? height / 3.0 : 0.0;
    }
    block.height = (baselines.isEmpty() ? height : baselines.last()) + bottomMargin;

    const int attachment = std::clamp(params.attachment, 1, 9);
    const int row = (attachment - 1) / 3;
    const int column = (attachment - 1) % 3;
    const double vOffset = row == 0 ? 0.0 : row == 1 ? block.height / 2.0 : block.height;

    const bool inkMode = params.measureMode == 0;
    QList<double> leftTrims;
    leftTrims.reserve(pieces.size());
    block.lines.reserve(pieces.size());
    double widest = 0.0;
    for (int i = 0; i < pieces.size(); ++i) {
        const Piece& p = pieces.at(i);
        Line line;
        line.text = p.text;
        line.inkLeft = p.inkLeft * sx;
        line.inkRight = p.inkRight * sx;
        line.advance = p.advance * sx;
        line.hasInk = p.inkRight - p.inkLeft > 0.0;
        line.baseline = vOffset - baselines.at(i);
        const double trim = startsWithWhitespace(p.text) ? 0.0 : std::max(p.inkLeft, 0.0) * sx;
        leftTrims.append(trim);
        const double measure = inkMode ? line.inkRight - trim : line.advance;
        widest = i == 0 ? measure : std::max(widest, measure);
        block.lines.append(line);
    }
    block.width = params.width > 0.0 ? params.width : (block.lines.isEmpty() ? 0.0 : widest);

    const double w = block.width;
    const double base = -column * w / 2.0;
    for (int i = 0; i < block.lines.size(); ++i) {
        Line& line = block.lines[i];
        const Piece& p = pieces.at(i);
        const double trim = leftTrims.at(i);
        int a = 0;
        if (!params.paragraphAlignments.isEmpty())
            a = params.paragraphAlignments.at(std::clamp(
                p.paragraph, 0, static_cast<int>(params.paragraphAlignments.size()) - 1));
        const int col = a >= 1 && a <= 3 ? a - 1 : column;
        const bool withInk = inkMode && line.hasInk;
        const double free = withInk ? w - (line.inkRight - trim) : w - line.advance;
        bool spread = false;
        if ((a == 4 || a == 5) && w > 0.0 && free > 1e-12 && line.hasInk) {
            if (a == 4 && !p.endsParagraph) {
                int firstSolid = -1;
                int lastSolid = -1;
                for (int c = 0; c < line.text.size(); ++c) {
                    if (line.text.at(c) != QLatin1Char(' ')) {
                        if (firstSolid < 0)
                            firstSolid = c;
                        lastSolid = c;
                    }
                }
                int spaces = 0;
                for (int c = firstSolid + 1; firstSolid >= 0 && c < lastSolid; ++c)
                    spaces += line.text.at(c) == QLatin1Char(' ') ? 1 : 0;
                if (spaces > 0) {
                    line.wordSpacing = free / spaces;
                    spread = true;
                }
            } else if (a == 5 && p.sliced && line.text.size() > 1) {
                line.letterSpacing = free / static_cast<double>(line.text.size() - 1);
                spread = true;
            }
        }
        double x = 0.0;
        if (spread) {
            x = inkMode ? base - trim : base;
        } else if (withInk) {
            x = col == 0   ? base - trim
                : col == 1 ? base + w / 2.0 - (trim + line.inkRight) / 2.0
                           : base + w - line.inkRight;
        } else {
            x = col == 0   ? base
                : col == 1 ? base + (w - line.advance) / 2.0
                           : base + w - line.advance;
        }
        line.x = x;
        line.inkLeft += x;
        line.inkRight = x + line.inkRight + (spread ? free : 0.0);
    }
    return block;
}

QPainterPath CadTextLayout::glyphPath(const Face& face, const Block& block, double height,
                                      double widthFactor, double tracking)
{
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    if (!usableFace(face) || !(face.capHeight > 0.0) || !(height > 0.0))
        return path;
    const double sy = height / face.capHeight;
    const double sx = std::clamp(widthFactor, 0.01, 100.0) * sy;
    for (const Line& line : block.lines) {
        const Run run = shapeTracked(face, line.text, tracking);
        if (run.glyphs.isEmpty())
            continue;
        double pen = 0.0;
        int spaces = 0;
        const qsizetype n = std::min(run.glyphs.size(), run.advances.size());
        for (qsizetype i = 0; i < n; ++i) {
            if (i > 0 && i - 1 < line.text.size() && line.text.at(i - 1) == QLatin1Char(' '))
                ++spaces;
            if (CadFontMetrics::inked(run.inkBoxes.value(i))) {
                const double dx = i * line.letterSpacing + line.wordSpacing * spaces;
                QTransform t;
                t.translate(line.x + sx * pen + dx, -line.baseline);
                t.scale(sx, sy);
                path.addPath(t.map(CadFontMetrics::glyphPath(face, run.glyphs.at(i))));
            }
            pen += run.advances.at(i);
        }
    }
    return path;
}

} // namespace Velmo
