#pragma once

#include "model/Vertex.h"

#include <QColor>
#include <QJsonObject>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QString>
#include <QTransform>

#include <optional>

class QPainter;

namespace Velmo
{

// The central callout of a lot: the stack of label lines (owner, name, area, perimeter)
// drawn beside the lot and joined to its boundary by a leader. The model holds only the
// choice of look and the plain values of a plan; planning, text outlines and painting
// belong to the callout engine (lots/LotCentralCallout*.cpp, library velmo_lots): only
// code linking that library may call the static functions below.
//
// All coordinates are drawing (model) coordinates, y up; angles are degrees,
// counter-clockwise; heights are drawing units.
class LotCentralCallout
{
public:
    // How the callout looks. Stored as the ids "frame" and "leader".
    enum class Style : int {
        Frame = 0,  // box around the lines, leader with an arrow to the lot
        Leader = 1, // no box: the leader ends in an underline beneath the lines
    };

    // One line of text of a callout.
    struct Row {
        QString text;        // input rows may hold several lines split at '\n'; plans hold one
        double height = 0.0; // cap height; rows with a height not finite or <= 0 are dropped
        QColor color;        // invalid: DXF writers use `aci`
        QString layer;
        int aci = 256;                  // AutoCAD colour index, 256 = by layer
        QPointF position;               // centre of the line's outline
        int editKind = -1;              // annotation edit kind of the label, -1 none
        std::optional<double> rotation; // text angle; absent: the plan's angle
        QString fontFamily;             // empty: the thread's current lot-label family
    };

    // The boundary segment the arrow must land on.
    struct SegmentAnchor {
        const QList<Vertex>* vertices = nullptr; // the lot's ring; null: no anchor segment
        int segment = -1;        // side from vertex i to vertex (i + 1) mod n; -1 none
        double clearance = 0.0;  // distance along the side from its midpoint kept clear, m
        std::optional<double> t; // explicit parameter 0 (start) .. 1 (end); wins when finite
    };

    // A planned callout. Nothing to draw unless `rows` is not empty and `box` holds
    // exactly 4 points.
    struct Plan {
        QList<Row> rows;    // one line each, top first, positions set
        QList<QPointF> box; // lower-left, lower-right, upper-right, upper-left (own frame)
        QJsonObject leader; // multileader record, first point on the lot (arrow); {} none
        double angle = 0.0; // callout rotation, degrees
        Style style = Style::Frame;
    };

    // The glyph outline of one text in one font, shaped at a pixel size of 1000.
    struct CenteredTextOutline {
        QPainterPath path; // font coordinates (y down), winding fill
        QPointF center;    // centre of the path's bounding rectangle
        double capHeight = 0.0;
    };

    // The per-thread outline cache (defined in lots/LotCentralCalloutText.h).
    struct TextOutlineCache;

    // --- Plan -----------------------------------------------------------------------

    // Plans the callout of a closed ring (the boundary densified by sampleBoundary).
    // `offset` moves the box by a drawing vector; `gapFactor` (lot to box) and
    // `arrowFactor` (arrow size) are multiples of the tallest text height; invalid
    // values take 3 and 0.7. `nearestSide` (Frame only) lets the leader leave the box
    // side nearest to the boundary. A ring of 2 points or fewer, a non-finite angle or
    // no usable row give a plan with only `angle` and `style` set.
    static Plan make(const QList<QPointF>& ring, const QList<Row>& rows, double angle,
                     const QPointF& offset, double gapFactor, double arrowFactor,
                     const SegmentAnchor& anchor, Style style, bool nearestSide);
    // The box centred on `center`, rows stacked as in make(), no leader.
    static Plan makeInline(const QPointF& center, const QList<Row>& rows, double angle,
                           Style style);
    // Rebuilds the leader from `anchor` (on the boundary) to the box, through `elbow`
    // when given; box and rows stay. Returns the new leader vertices; a plan with
    // nothing to draw is left unchanged and its current leader vertices are returned.
    static QList<QPointF> rerouteLeader(Plan& plan, const QPointF& anchor,
                                        const std::optional<QPointF>& elbow);
    // The closed ring of vertex positions, bulged sides replaced by chords (at least 8
    // per arc, 32 per quarter turn); the first point is not repeated at the end.
    static QList<QPointF> sampleBoundary(const QList<Vertex>& vertices);
    // The point at parameter `t` (clamped to 0..1) of side `segment`, along the arc for
    // a bulged side; none for a bad index or fewer than 2 vertices.
    static std::optional<QPointF> segmentPointAt(const QList<Vertex>& vertices, int segment,
                                                 double t);
    // The nearest point of the closed polyline; the point itself for an empty one.
    static QPointF nearestBoundaryPoint(const QList<QPointF>& ring, const QPointF& point);

    // --- Text outlines ---------------------------------------------------------------

    // The outline of `text` in the thread's current lot-label family at 1000 px, from
    // the thread's cache when possible.
    static CenteredTextOutline centeredTextOutline(const QString& text);
    // The row's outline in drawing coordinates: centred on `position`, cap height
    // scaled to `height`, rotated by `angleDeg`. Shaped in the row's `fontFamily`, or
    // the thread's current family when that is empty.
    static QPainterPath centeredTextPath(const Row& row, double angleDeg);
    // The calling thread's outline cache.
    static TextOutlineCache& textOutlineCache();

    // --- Painting ---------------------------------------------------------------------

    // Paints box (Frame), leader and rows; `toPainter` maps drawing coordinates to the
    // painter's. `preparedRows` is used only when it holds one path per row.
    static void paint(QPainter* painter, const Plan& plan, const QTransform& toPainter,
                      const QList<QPainterPath>* preparedRows = nullptr);
};

} // namespace Velmo
