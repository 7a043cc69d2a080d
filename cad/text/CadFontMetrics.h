#pragma once

// Font faces of CAD text: one metric record over either a TrueType/OpenType font or an SHX
// stroke font (with its big font), one-line shaping into glyph ids, advances and ink boxes,
// and glyph outlines. Everything is measured in the face's own units: font design units for
// TrueType (the raw font is set to a pixel size of one em), shape units of the primary font
// for SHX. Ink boxes are y-up from the baseline; outline paths are y-down.

#include "cad/text/ShxFont.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QPainterPath>
#include <QRawFont>
#include <QRectF>
#include <QString>

#include <memory>
#include <utility>

namespace Velmo
{

class CadFontMetrics
{
public:
    // What a face has already read of its TrueType glyphs, by glyph id: outlines, design
    // advances and ink boxes. Reading a glyph runs the font's instructions, which is most of the
    // cost of laying out and drawing a text that is not cached; labels reuse few glyphs, so each
    // is read once per face. Belongs to the face it sits in: a copied face starts empty.
    // Bounded: each table is emptied when it would exceed kMaxGlyphs.
    class GlyphMemo
    {
    public:
        static constexpr qsizetype kMaxGlyphs = 4096;

        struct Metrics {
            double advance = 0.0; // design advance
            QRectF bounds;        // the raw font's bounding rectangle (y down)
        };

        GlyphMemo() = default;
        GlyphMemo(const GlyphMemo&) {}
        GlyphMemo& operator=(const GlyphMemo&) { return *this; }

        // The outline of `glyph`, read from `raw` on the first request.
        QPainterPath path(const QRawFont& raw, quint32 glyph) const;
        // The metrics of `glyph`, read from `raw` on the first request.
        Metrics metrics(const QRawFont& raw, quint32 glyph) const;
        // Outlines held now.
        qsizetype outlineCount() const;
        // Glyph metrics held now.
        qsizetype metricsCount() const;

    private:
        mutable QMutex mutex_;
        mutable QHash<quint32, QPainterPath> paths_;
        mutable QHash<quint32, Metrics> metrics_;
    };

    struct Face {
        QRawFont raw;                             // TrueType font; invalid for SHX
        std::shared_ptr<const Shx::Font> shx;     // primary SHX font; null for TrueType
        std::shared_ptr<const Shx::Font> bigFont; // SHX big font, or null
        double bigFontScale = 1.0;                // big-font units -> primary units
        double unitsPerEm = 1000.0;
        double capHeight = 0.0;
        double descent = 0.0; // positive downwards
        double ascent = 0.0;
        double lineHeight = 0.0; // ascent + descent + line gap
        GlyphMemo glyphs;        // of `raw`, filled by shape and glyphPath
    };

    struct Run {
        QList<quint32> glyphs;  // TrueType glyph index, or SHX code (big font: code | 0x80000000)
        QList<double> advances; // face units
        QList<QRectF> inkBoxes; // y-up, relative to the pen position; empty box without ink
        double width = 0.0;     // sum of the advances
        double trackingShift = 0.0;
        double tracking = 1.0;
    };

    // Bit that marks a glyph id as a code of the big font.
    static constexpr quint32 kBigFontGlyph = 0x80000000u;

    // A TrueType face of `font`; the defaults when the font is invalid.
    static Face makeFace(const QRawFont& font);
    // The whole string as one line: no breaking, tabs, bidi or kerning.
    static Run shape(const Face& face, const QString& text);
    // Horizontal ink extent (left, right) from the run's pen origin; (0, 0) without ink.
    static std::pair<double, double> inkSpan(const Run& run);
    // The left and right ink edges of glyphs `first`..`last` of `run` (both inked), whose
    // pens stand at `penFirst` and `penLast`, with the corrections a tracking below 1
    // needs. One rule for whole runs (inkSpan) and for line slices of a paragraph.
    static std::pair<double, double> inkEdges(const Run& run, qsizetype first, qsizetype last,
                                              double penFirst, double penLast);
    // Fillable outline of one glyph, y-down, face units, pen origin at (0, 0).
    static QPainterPath glyphPath(const Face& face, quint32 glyph);

    // A glyph box counts as ink when it has both width and height.
    static bool inked(const QRectF& box) { return box.width() > 0.0 && box.height() > 0.0; }
};

} // namespace Velmo
