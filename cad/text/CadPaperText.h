#pragma once

// CAD text on paper: the one entry point through which styled texts are measured, painted and
// edited. A QFont carries the text's CAD styling (its own underline, overline and strike-out
// flags, and private marks for the rest); the text is shaped with the CAD faces, wrapped and
// placed by the CAD text layout, and painted as filled outlines. Paper units, y downwards,
// origin at the top-left corner of the text box.
//
// Work is split in two: a prepared layout holds everything that depends only on the inputs
// and is cached per thread on the GUI thread; painting and caret geometry are derived from it
// on every call.

#include "cad/text/CadFontMetrics.h"
#include "cad/text/CadTextLayout.h"

#include <QCache>
#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QRawFont>
#include <QString>
#include <QTextLayout>

#include <memory>
#include <vector>

class QPainter;

namespace Velmo::CadPaperText
{

// How a text is laid out; only SingleLine changes behaviour.
enum Kind {
    Paragraph = 0,  // MText-like: paragraphs, wrapping, spacing, paragraph alignments
    SingleLine = 1, // TEXT-like: one unwrapped line measured by its ink
};

struct LayoutMetrics {
    double width = 0.0;    // box width, never below 0.01
    double height = 0.0;   // box height
    double inkWidth = 0.0; // widest ink extent of a line
    double capHeight = 0.0;
    double linePitch = 0.0;
    int lineCount = 0;
    double firstLineX = 0.0;
};

struct CursorLine {
    int textStart = 0;
    QList<double> xs; // caret x positions, caller's coordinates
    double top = 0.0;
    double height = 0.0;
};

// Measures a text and, with a painter, paints it with its box's top-left corner at `origin`;
// with `cursorLines`, appends the caret geometry of every line. Selection indexes are
// positions in `text`, -1 for none. Any thread.
LayoutMetrics layout(const QFont& font, const QString& text, double unitsPerPixel,
                     double columnWidth, double widthFactor, const QString& alignment,
                     double lineSpacing, Kind kind, QPainter* painter = nullptr,
                     const QPointF& origin = QPointF(), QList<CursorLine>* cursorLines = nullptr,
                     int selectionStart = -1, int selectionEnd = -1);

// The kind a stored text is laid out as.
Kind kindFor(bool mtext, double columnWidth, const QString& text);

struct LineGlyphs {
    QPainterPath path;    // outline set at the origin on its baseline; font pixel units, y down
    double advance = 0.0; // horizontal advance width of the line, same units
};

// The outline of one line of text in `font` (no line breaking); an empty text gives
// an empty path and advance 0. Thread-safe.
LineGlyphs lineGlyphs(const QFont& font, const QString& line);

namespace detail
{

// A glyph borrowed from Qt's font fallback for a character the face lacks.
struct FallbackGlyph {
    QRawFont rawFont; // pixel size = the face's units per em
    quint32 glyph = 0;
    double xOffset = 0.0; // face units, added to the character's pen position
};

struct PreparedParagraph {
    CadTextLayout::ShapedParagraph shaped;
    QHash<int, FallbackGlyph> fallbacks; // by character index in the paragraph
    int textOffset = 0;                  // index of the first character in the whole text
};

struct LayoutKey {
    QFont font;
    QString text;
    double unitsPerPixel = 0.0;
    double columnWidth = 0.0;
    double widthFactor = 1.0;
    QString alignment;
    double lineSpacing = 1.0;
    double dpi = 0.0;
    Kind kind = Paragraph;

    bool operator==(const LayoutKey& other) const;
};
size_t qHash(const LayoutKey& key, size_t seed = 0);

struct PaperDecoration {
    bool underline = false;
    bool overline = false;
    bool strikeOut = false;
    double tracking = 1.0;
    bool mask = false;
    bool maskUsesBackground = false;
    QColor maskColor = QColor::fromRgb(0xFFFFFFFF);
    double maskScale = 1.5;
    bool frame = false;
};

struct PreparedLine {
    int paragraph = 0;
    int textStart = 0;
    int start = 0;
    int end = 0;
    int textEnd = 0;
    double x = 0.0;
    double baseline = 0.0;
    double wordSpacing = 0.0;
    double letterSpacing = 0.0;
};

struct PreparedLayout {
    struct CursorOffsets {
        int textStart = 0;
        QList<double> xs; // from the box's left edge
        double baseline = 0.0;
    };

    LayoutMetrics metrics{-1.0, -1.0, 0.0, 0.0, 0.0, 0, 0.0};
    std::shared_ptr<const CadFontMetrics::Face> face;
    std::vector<PreparedParagraph> paragraphs;
    std::vector<PreparedLine> lines;
    double xScale = 0.0;
    double yScale = 0.0;
    double obliqueTan = 0.0;
    double tracking = 1.0;
    PaperDecoration decoration;
    bool singleLine = false;
    int lineSpacingStyle = 0;
    // Filled on first use; a prepared layout is used by one thread only.
    mutable QList<CursorOffsets> cursorOffsets;
    mutable bool cursorOffsetsReady = false;
    mutable QPainterPath inkPath;
    mutable bool inkPathReady = false;
    mutable QPainterPath strokePath;
    mutable bool strokePathReady = false;
};

struct LayoutCache {
    QCache<LayoutKey, std::shared_ptr<const PreparedLayout>> layouts{16384};
    quint64 fontGeneration = 0;
};

// The calling thread's layout cache (only the GUI thread uses it).
inline LayoutCache& layoutCache()
{
    thread_local LayoutCache cache;
    return cache;
}

// The CAD face a styled font is drawn with: its SHX files when it carries usable ones, else
// the TrueType face of its family and style. Cached per thread.
std::shared_ptr<const CadFontMetrics::Face> cadFace(const QFont& font);

// One paragraph shaped with `face`, completed with tab stops, zero-width controls and glyphs
// borrowed from Qt's font fallback.
PreparedParagraph shapeParagraph(const QFont& font, const CadFontMetrics::Face& face,
                                 const QString& paragraph, int textOffset);

// Whether a face can be drawn: a valid raw font, or a usable SHX font.
bool usableFace(const CadFontMetrics::Face* face);

// The prepared layout of a key, from the GUI thread's cache when it may be cached.
std::shared_ptr<const PreparedLayout> prepare(const LayoutKey& key, const QFontMetricsF& metrics);
// The prepared layout of a key, always built afresh.
std::shared_ptr<const PreparedLayout> prepareUncached(const LayoutKey& key,
                                                      const QFontMetricsF& metrics);

// Caret positions of every line, filled on the first call. The double is not used.
const QList<PreparedLayout::CursorOffsets>& cursorOffsets(const PreparedLayout& layout, double);

// Filled outlines of every glyph of the layout, paper units, relative to its box.
const QPainterPath& inkPath(const PreparedLayout& layout);
// Centre lines of the SHX glyphs of the layout; empty for a TrueType face.
const QPainterPath& shxStrokePath(const PreparedLayout& layout);

// A natively laid out text turned into one filled outline plus the runs of colour fonts.
struct OutlinedBlock {
    std::shared_ptr<const QTextLayout> layout;
    QPainterPath outline;
    QList<QGlyphRun> colourRuns;
};

struct OutlineCache {
    QCache<quint64, OutlinedBlock> blocks{16384};
    quint64 fontGeneration = 0;
};

inline OutlineCache& outlineCache()
{
    thread_local OutlineCache cache;
    return cache;
}

OutlinedBlock outlineBlock(const std::shared_ptr<const QTextLayout>& layout);
void drawOutlinedBlock(QPainter* painter, const std::shared_ptr<const QTextLayout>& layout,
                       const QPointF& origin, const QList<QTextLayout::FormatRange>& selections);

} // namespace detail

} // namespace Velmo::CadPaperText
