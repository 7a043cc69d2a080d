#pragma once

// Distance directrices: lot sides too short to carry their distance label along the
// side get a leader ("directriz") to a text placed beside the lot. One call plans all
// such sides of one lot together, keeping texts off each other and off everything
// already drawn (the reserved paths carried from lot to lot).
//
// Frame: the caller's plane coordinates (canvas pixels with y down, or drawing units
// for the DXF writers); lengths in those units. Reentrant: nothing is kept between
// calls except the shared probe font of the text measure (needs a QGuiApplication).
//
// Cost: the candidates are judged as exact shapes (LeaderShapes.h); a path is built
// for the leaders kept and for the few tests that fall within rounding of touching.
// With a QList of reserved paths every call scans the list's bounding rectangles once;
// DirectrixReservedAreas keeps an index instead, for a cost per lot that does not grow
// with the number of lots planned before.

#include "lots/LeaderShapes.h"
#include "lots/OrthogonalLeader.h"

#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QString>

namespace Velmo
{

struct DirectrixSegmentInput {
    int segmentIndex = 0; // caller's key of the side; unique within a call
    QPointF start;        // side's end points
    QPointF end;
    QPointF anchor;      // where the leader starts (the label anchor on the side)
    double length = 0.0; // side length (>= 0); last sort key of the resolvers
    QString text;        // label text
};

struct DirectrixEngineConfig {
    double textHeight = 0.0;   // label text height, plane units (> 1e-9 to plan anything)
    double leaderLength = 0.0; // first leg in text heights (> 1e-9 to plan anything)
    QPointF interiorPoint;     // a point inside the lot: tells inward from outward
    int laneCount = 41;        // lane offsets per direction; < 1 gives no alternatives
};

struct DirectrixPlan {
    int segmentIndex = -1;
    QString text;
    OrthogonalLeaderCandidate leader; // the chosen leader
    bool elbowInside = false;         // the elbow lies inside the lot path
    QPointF doglegDirection;          // unit landing direction when elbowInside, else (0, 0)
    double leaderLength = 0.0;        // leader length factor the leader was built with
};

// Areas already taken, carried from lot to lot by a caller that plans many lots in a
// row (a whole subdivision): the reserved paths in order, with a grid index over them,
// so that each lot's planning costs the same however many lots came before. Holds what
// the QList of reserved paths holds, and gives the same plans. It prepares its paths
// for the overlap tests on first use: one object belongs to one thread at a time.
class DirectrixReservedAreas
{
public:
    DirectrixReservedAreas() = default;
    explicit DirectrixReservedAreas(const QList<QPainterPath>& paths);

    qsizetype size() const { return m_index.size(); }
    const QPainterPath& at(qsizetype i) const { return m_index.path(i); }
    void append(const QPainterPath& path) { m_index.append(path); }
    QList<QPainterPath> paths() const;

private:
    friend QList<DirectrixPlan> planDistanceDirectrices(const QList<DirectrixSegmentInput>&,
                                                        const DirectrixEngineConfig&,
                                                        const QPainterPath&, const QList<QPointF>&,
                                                        DirectrixReservedAreas&);
    leadershapes::PathRegionIndex m_index;
};

// Plans one lot's directrices. `lotPath` is the lot outline, `lotPoints` the same ring
// as points. `reservedPaths` may be null; when given, its paths are obstacles on
// entry and exactly one path (padded text rectangle united with the leader's shape)
// is appended per returned plan, in plan order. Plans are sorted by segmentIndex.
// Empty input, a non-positive text height or leader length, or only degenerate
// sides (end points 1e-9 apart or closer) give no plans and leave `reservedPaths`
// untouched.
QList<DirectrixPlan> planDistanceDirectrices(const QList<DirectrixSegmentInput>& segments,
                                             const DirectrixEngineConfig& config,
                                             const QPainterPath& lotPath,
                                             const QList<QPointF>& lotPoints,
                                             QList<QPainterPath>* reservedPaths);

// The same plans, with the reserved paths kept in `reserved` (one path appended per plan).
QList<DirectrixPlan> planDistanceDirectrices(const QList<DirectrixSegmentInput>& segments,
                                             const DirectrixEngineConfig& config,
                                             const QPainterPath& lotPath,
                                             const QList<QPointF>& lotPoints,
                                             DirectrixReservedAreas& reserved);

} // namespace Velmo
