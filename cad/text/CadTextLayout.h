#pragma once

// Multi-line CAD text (MTEXT-like) laid out over the faces and runs of CadFontMetrics:
// paragraphs shaped once, greedy word wrapping against a reference width, line spacing
// styles, the attachment point and per-paragraph alignment with justification. Block and
// line coordinates are y-up in output units with the attachment point at the origin; the
// block's path is y-down.

#include "cad/text/CadFontMetrics.h"

#include <QList>
#include <QPainterPath>
#include <QString>
#include <QStringList>

#include <utility>

namespace Velmo
{

class CadTextLayout
{
public:
    struct ShapedParagraph {
        QString text;
        CadFontMetrics::Run run; // shaped as one line, tracking applied
        QList<double> offsets;   // pen before each glyph; glyph count + 1 entries
        bool oneToOne = false;   // one glyph per UTF-16 unit
    };

    struct Params {
        double height = 0.0;      // output units; the face's cap height scales to it
        double width = 0.0;       // wrapping width; <= 0: no wrapping
        double lineSpacing = 1.0; // negative counts as 0
        int attachment = 1;       // 1..9 in reading order
        double widthFactor = 1.0;
        int measureMode = 0; // 0: by ink, else by advance
        double oblique = 0.0;
        int lineSpacingStyle = 1;       // 1 at least, 2 exactly, else fixed without margin
        QList<int> paragraphAlignments; // 1 left .. 5 distribute, per paragraph
        double tracking = 1.0;
        bool underline = false;
        bool overline = false;
    };

    struct Line {
        QString text;
        double x = 0.0;
        double baseline = 0.0;
        double inkLeft = 0.0;
        double inkRight = 0.0;
        double advance = 0.0;
        bool hasInk = false;
        double wordSpacing = 0.0;
        double letterSpacing = 0.0;
    };

    struct Block {
        QList<Line> lines;
        double linePitch = 0.0;
        double width = 0.0;
        double height = 0.0;
    };

    struct detail {
        struct Word {
            int start = 0;
            int end = 0;
        };
        struct Range {
            int start = 0;
            int end = 0;
        };
        static QList<Word> words(const QString& text);
        static std::pair<double, double> sliceSpan(const ShapedParagraph& p, int start, int end);
        static QList<Range> wrapRanges(const ShapedParagraph& p, double maxWidth, double sx,
                                       double sy, double slant);
        static QStringList wrapParagraph(const CadFontMetrics::Face& face, const QString& text,
                                         double maxWidth, double sx, double tracking);
    };

    static ShapedParagraph shapeParagraph(const CadFontMetrics::Face& face, const QString& text,
                                          double tracking);
    static QList<ShapedParagraph> shapeText(const CadFontMetrics::Face& face, const QString& text,
                                            double tracking);
    static Block layout(const CadFontMetrics::Face& face, const QList<ShapedParagraph>& paragraphs,
                        const Params& params);
    static QPainterPath glyphPath(const CadFontMetrics::Face& face, const Block& block,
                                  double height, double widthFactor, double tracking);

    // The one tracking rule: kerned advances plus a shift per TrueType glyph, a plain factor
    // for SHX; factors clamp to 0.75..4 and a factor of 1 leaves the run unkerned.
    static void applyTracking(const CadFontMetrics::Face& face, CadFontMetrics::Run& run,
                              double tracking);
    // Whether a face can be laid out: a valid raw font, or a usable SHX font.
    static bool usableFace(const CadFontMetrics::Face& face);
    // Whether a line candidate starts with whitespace (it is then measured from its pen).
    static bool startsWithWhitespace(const QString& text);
};

} // namespace Velmo
