#pragma once

// Exact shapes for the overlap tests of directrix leaders, so that hundreds of
// candidates can be judged without building a QPainterPath for each.
//
// A leader's hit shape is its polyline stroked with round caps and joins, united with a
// padded text box. Qt answers QPainterPath::intersects and united() on a flattened
// copy, with the round parts replaced by chords, so the area it works with lies between
// two exact shapes: capsules of 0.7 × the stroke radius (a chord of an arc of at most
// 90°, which is all Qt's stroker emits, stays cos 45° of the radius from the centre)
// and capsules of 1.001 × the radius (a cubic quarter circle bulges out by 0.03 %).
// The rectangles are exact. A test that is clear of both by a margin has Qt's answer;
// a test that falls in between is `Unsure`, and the caller asks Qt on the real paths.
// Paths (obstacles, the lot) are taken as their edges, with each curve replaced by its
// chord and the box around its control points marked unsure (Qt's flattening of a
// curve stays inside that box).
//
// Frame: the caller's plane coordinates; every length in its units. The margin is a
// length too: the width of the band around touching where Qt's own rounding decides.
// Overlap means closed areas meeting: touching counts, as in QPainterPath::intersects.

#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace Velmo::leadershapes
{

enum class Overlap { No, Yes, Unsure };

// Inner and outer radius factors of a stroked capsule (see the header comment).
inline constexpr double kInnerStrokeFactor = 0.7;
inline constexpr double kOuterStrokeFactor = 1.001;

inline bool boundsMeet(const QRectF& a, const QRectF& b)
{
    return a.left() <= b.right() && b.left() <= a.right() && a.top() <= b.bottom() &&
           b.top() <= a.bottom();
}

// True when `shape` (with bounding rectangle `shapeBounds`) shares area with any path.
// The bounding-rectangle rejection first gives QPainterPath::intersects's answer,
// only cheaper when the lists are long.
bool anyPathMeets(const QList<QPainterPath>& paths, const QPainterPath& shape,
                  const QRectF& shapeBounds);

// How many of the paths share area with `shape`.
int countPathsMeeting(const QList<QPainterPath>& paths, const QPainterPath& shape,
                      const QRectF& shapeBounds);

// A segment swept by a disc: Qt's flattened version covers at least the `inner` radius
// and at most the `outer` one.
struct Capsule {
    QPointF a;
    QPointF b;
    double inner = 0.0;
    double outer = 0.0;
};

// Union of up to three capsules and two exact rectangles.
struct BandShape {
    std::array<Capsule, 3> capsules;
    int capsuleCount = 0;
    std::array<QRectF, 2> boxes;
    int boxCount = 0;

    // Adds the capsule of a segment stroked with radius `strokeRadius`.
    void addStroke(const QPointF& a, const QPointF& b, double strokeRadius);
    void addBox(const QRectF& rect);
    // Bounding rectangle of the outer shape.
    QRectF outerBounds() const { return QRectF(QPointF(minX, minY), QPointF(maxX, maxY)); }

    double minX = std::numeric_limits<double>::infinity();
    double minY = std::numeric_limits<double>::infinity();
    double maxX = -std::numeric_limits<double>::infinity();
    double maxY = -std::numeric_limits<double>::infinity();
};

// Hit shape of a leader anchor-elbow-shelf end with a stroke of half-width
// `strokeRadius` and the text box already grown by its padding.
BandShape leaderBand(const QPointF& anchor, const QPointF& elbow, const QPointF& shelfEnd,
                     const QRectF& grownTextBox, double strokeRadius);

// A rectangle alone.
BandShape rectBand(const QRectF& rect);

// What the directrix planner reserves for a kept leader: its hit shape united with its
// padded text rectangle.
BandShape reservedBand(const QPointF& anchor, const QPointF& elbow, const QPointF& shelfEnd,
                       const QRectF& grownTextBox, const QRectF& paddedText, double strokeRadius);

Overlap overlap(const BandShape& a, const BandShape& b, double margin);

// A path prepared for overlap tests: its edges (curves as chords, every subpath closed),
// the unsure boxes around its curves, its fill rule and Qt's bounding rectangle.
class PathRegion
{
public:
    PathRegion() = default;
    explicit PathRegion(const QPainterPath& path);

    const QPainterPath& path() const { return m_path; }
    const QRectF& bounds() const { return m_bounds; }

    // Area overlap with `shape`; `Unsure` within `margin` of touching, or near a curve.
    Overlap overlap(const BandShape& shape, double margin) const;

    // Whether the path (by its fill rule) contains the point: `Unsure` within `margin`
    // of an edge or near a curve, where QPainterPath::contains decides.
    Overlap contains(const QPointF& point, double margin) const;

private:
    struct Edge {
        QPointF a;
        QPointF b;
        double minX, minY, maxX, maxY;
    };
    bool windingContains(const QPointF& p) const;
    void addEdge(const QPointF& a, const QPointF& b);

    QPainterPath m_path;
    QRectF m_bounds;
    bool m_empty = true;
    bool m_oddEven = false;
    std::vector<Edge> m_edges;
    std::vector<QRectF> m_unsure;
};

// Paths kept for overlap tests, with a uniform grid over their bounding rectangles so
// that a query costs the same however many paths are stored. Regions are prepared on
// first use, so one index must not be read from two threads at once. The cell size
// follows the first path stored; paths spanning too many cells are kept aside and
// checked on every query.
class PathRegionIndex
{
public:
    // `band`, when given, is the path's exact shape (the planner's reserved paths),
    // tested instead of its edges.
    void append(const QPainterPath& path, const BandShape* band = nullptr);
    // Into an empty index: the paths whose bounding rectangle meets `within`, in order,
    // binned at once into a packed grid (cheaper than one by one when an index lives
    // for one call only).
    void load(const QList<QPainterPath>& paths, const QRectF& within);
    // Cell size of the grid; stored paths are binned again when it changes by more than
    // a factor 4 (a cost linear in the paths stored, paid once per change).
    void suggestCellSize(double size);
    double cellSize() const { return m_cell; }
    qsizetype size() const { return qsizetype(m_entries.size()); }
    const QPainterPath& path(qsizetype i) const { return m_entries[size_t(i)].path; }
    const QRectF& bounds(qsizetype i) const { return m_bounds[size_t(i)]; }
    const PathRegion& region(qsizetype i) const;

    // Overlap of path i with `shape` (as PathRegion::overlap).
    Overlap overlap(qsizetype i, const BandShape& shape, double margin) const;

    // Indices (ascending) of the paths whose bounding rectangle meets `rect` (closed).
    void query(const QRectF& rect, std::vector<qsizetype>* out) const;

private:
    struct Entry {
        QPainterPath path;
        mutable std::shared_ptr<const PathRegion> region; // prepared on first use
        qsizetype band = -1;                              // in m_bands, -1 for none
    };
    bool cellRange(const QRectF& rect, std::int64_t* x0, std::int64_t* y0, std::int64_t* x1,
                   std::int64_t* y1) const;
    static std::uint64_t key(std::int64_t x, std::int64_t y);
    void bin(qsizetype index);
    void pack();

    std::vector<Entry> m_entries;
    std::vector<QRectF> m_bounds; // Qt's bounding rectangles, apart for quick scans
    std::vector<BandShape> m_bands;
    double m_cell = 0.0;
    std::unordered_map<std::uint64_t, std::vector<qsizetype>> m_cells;
    std::vector<qsizetype> m_unbinned; // too large (or not finite) for the grid
    // Paths 0 to m_packedCount - 1 loaded at once: cells of the packed grid (columns of
    // m_packedRows cells from m_packedX0, m_packedY0) list them in m_packedItems from
    // m_packedStart[cell] to m_packedStart[cell + 1].
    qsizetype m_packedCount = 0;
    std::int64_t m_packedX0 = 0, m_packedY0 = 0, m_packedColumns = 0, m_packedRows = 0;
    std::vector<qsizetype> m_packedStart;
    std::vector<qsizetype> m_packedItems;
};

} // namespace Velmo::leadershapes
