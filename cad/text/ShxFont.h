#pragma once

// SHX stroke fonts: the compiled single-line vector fonts of AutoCAD (shapes, Unicode and big
// fonts). A font is read once, shared read-only, and turns a shape code into the centre lines of
// its strokes in shape units (y up, pen starting at the origin). SHX files come from anywhere, so
// every table, count and offset is checked against the file size and the work spent on one glyph
// is bounded; a damaged file yields an invalid font, never a crash.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <memory>
#include <unordered_map>
#include <utility>

namespace Velmo::Shx
{

struct Glyph {
    QPainterPath path;    // stroke centre lines, shape units, y up
    double advance = 0.0; // the pen's final x
    QRectF bounds;        // bounds of the collected points; (0, 0, 0, 0) when none
};

class Font
{
public:
    // Interpreter state of one top-level run; belongs to its caller.
    struct State {
        QPainterPath path;
        QPointF pos;
        bool penDown = true;
        double scale = 1.0;
        QList<QPointF> stack;
        bool subpathOpen = false;
        double minX = 0.0;
        double maxX = 0.0;
        double minY = 0.0;
        double maxY = 0.0;
        bool hasBounds = false;
        int depth = 0;
        // Work units spent so far on this run (command bytes, subshape calls, stroke points).
        // A hostile file can nest repeated subshape calls 16 deep and multiply the work level by
        // level; once the limit is reached the run draws nothing more.
        qint64 work = 0;
    };

    // Work units one top-level run may spend; far above any real glyph.
    static constexpr qint64 kWorkLimit = 200000;

    QString path;
    QString name;
    int kind = 0; // 0 shapes font, 1 Unicode font, 2 big font
    int above = 0;
    int below = 0;
    int modes = 0;
    bool valid = false;
    QHash<quint32, QByteArray> shapes;
    QList<std::pair<int, int>> escapeRanges;
    QString encoding;
    int extendedWidth = 0;
    int extendedHeight = 0;

    // The font of a file, shared through a process-wide cache keyed by path, size and
    // modification time. Null when the path is not a readable regular file; a file of
    // unrecognised or damaged content gives an invalid font.
    static std::shared_ptr<const Font> load(const QString& path);

    // Code of a character in a shapes or Unicode font; 0 when none.
    quint32 codeFor(char16_t c) const;
    // Code of a character in a big font; 0 when none.
    int bigCodeFor(char16_t c) const;
    // The cached glyph of a code; null when the font has no such shape. The pointer stays
    // valid while the font lives.
    const Glyph* glyph(quint32 code) const;
    // Fillable outline of a glyph, y down; empty when the glyph has no strokes.
    QPainterPath outline(quint32 code) const;

    void run(State& state, quint32 code) const;
    void runExtended(State& state, quint32 code, int x, int y, int width, int height) const;

private:
    void parseShapes(const QByteArray& data);
    void parseBigfont(const QByteArray& data);
    void parseUnifont(const QByteArray& data);
    static QString bigfontEncoding(const QString& path, const QList<std::pair<int, int>>& ranges);
    static void addBound(State& state, const QPointF& p);
    static bool spend(State& state, qint64 units);
    static void lineTo(State& state, const QPointF& target);
    static void arc(State& state, const QPointF& centre, double radius, double start, double sweep);
    static void octantArc(State& state, double radius, int spec, double startOffset,
                          double endOffset, bool fractional);
    static void bulgeTo(State& state, int dx, int dy, int bulge);

    mutable std::unordered_map<quint32, Glyph> glyphCache;
    mutable QHash<char16_t, int> bigCodes;
    mutable QMutex mutex;
};

} // namespace Velmo::Shx
