#pragma once

// What the leader choosers (the screen resolvers, the dogleg chooser and the directrix
// planner) ask about the areas around a lot, behind one interface with two answers:
// - on QPainterPaths (the candidates' `shape`s, QPainterPath::intersects), for the
//   public functions that receive shapes;
// - on exact shapes (LeaderShapes.h) for the planner, which builds no shape for a
//   candidate unless a test falls within the margin of touching, and then asks Qt on
//   the same paths, so both give the same answers.
//
// Frame as in OrthogonalLeader.h. Internal to the lot library; not thread-safe per
// object (each call makes its own).

#include "lots/LeaderShapes.h"
#include "lots/OrthogonalLeader.h"
#include "lots/ScreenLeaderResolver.h"

#include <QList>
#include <QPainterPath>
#include <QPolygonF>

#include <array>
#include <optional>
#include <vector>

namespace Velmo::leadershapes
{

// Stroke width of every leader and dogleg polyline: max(0.05, 0.18 × textHeight).
double leaderStrokeWidth(double textHeight);

// The polyline stroked with leaderStrokeWidth, round caps and round joins.
QPainterPath strokedLeaderPolyline(const QPolygonF& points, double textHeight);

// A candidate's hit shape: its stroked leader united with its text rectangle grown by
// half the rectangle's height on every side (what buildOrthogonalLeaderCandidate
// stores in `screen.shape`).
QPainterPath orthogonalLeaderShape(const ScreenLeaderCandidate& candidate, double textHeight);

// buildOrthogonalLeaderCandidate without the shape (`screen.shape` stays empty).
OrthogonalLeaderCandidate orthogonalLeaderGeometry(const QPointF& anchor, const QPointF& direction,
                                                   double textHeight, double leaderLength,
                                                   const QSizeF& textSize, double minTextWidth,
                                                   double lateralOffset);

// directrixRenderedTextRect with the text's length and measured size given.
QRectF directrixRenderedTextRect(const OrthogonalLeaderCandidate& candidate, bool elbowInside,
                                 const QPointF& doglegDirection, double textHeight,
                                 double leaderLength, qint64 textLength, const QSizeF& textSize);

// Questions of the resolvers.
class LeaderCollisions
{
public:
    virtual ~LeaderCollisions() = default;
    // The lot path intersects the candidate's shape.
    virtual bool meetsLot(const ScreenLeaderCandidate& candidate) = 0;
    // The lot path contains the point.
    virtual bool lotContains(const QPointF& point) = 0;
    // How many obstacles the candidate's shape meets; 0 or 1 when `firstOnly`.
    virtual int obstaclesMet(const ScreenLeaderCandidate& candidate, bool firstOnly) = 0;
    // The candidate's shape becomes an obstacle.
    virtual void reserve(const ScreenLeaderCandidate& candidate) = 0;
};

class PathLeaderCollisions final : public LeaderCollisions
{
public:
    PathLeaderCollisions(const QPainterPath& lotPath, QList<QPainterPath> obstacles)
        : m_lot(lotPath), m_working(std::move(obstacles))
    {
    }
    bool meetsLot(const ScreenLeaderCandidate& candidate) override;
    bool lotContains(const QPointF& point) override;
    int obstaclesMet(const ScreenLeaderCandidate& candidate, bool firstOnly) override;
    void reserve(const ScreenLeaderCandidate& candidate) override;

private:
    const QPainterPath& m_lot;
    QList<QPainterPath> m_working;
};

// The obstacles of one planner call: paths of an index, those stored before the call
// only where their bounding rectangle meets `region` (the reach of the lot's leaders),
// those stored during the call all, up to `end` (the whole index when negative).
// Queries near the previous one (the lanes of one side) are answered from the grid
// cells of a wider area kept until the index grows.
class ObstacleView
{
public:
    ObstacleView(const PathRegionIndex* index, qsizetype callStart, const QRectF& region,
                 qsizetype end)
        : index(index), m_callStart(callStart), m_region(region), m_end(end)
    {
    }

    // Indices (ascending) of the obstacles whose bounding rectangle meets `rect`.
    void query(const QRectF& rect, std::vector<qsizetype>* out) const;

    const PathRegionIndex* index;

private:
    qsizetype m_callStart;
    QRectF m_region;
    qsizetype m_end;
    mutable QRectF m_area;
    mutable qsizetype m_areaIndexSize = -1;
    mutable std::vector<qsizetype> m_inArea;
    mutable std::vector<QRectF> m_inAreaBounds;
};

// The planner's lot, leaders and obstacles as exact shapes.
class ShapeLeaderCollisions final : public LeaderCollisions
{
public:
    // `lot` is the prepared lot path; `textHeight` sets the stroke width; `margin` is the
    // band around touching left to Qt.
    ShapeLeaderCollisions(const PathRegion& lot, ObstacleView obstacles, double textHeight,
                          double margin);
    bool meetsLot(const ScreenLeaderCandidate& candidate) override;
    bool lotContains(const QPointF& point) override;
    int obstaclesMet(const ScreenLeaderCandidate& candidate, bool firstOnly) override;
    void reserve(const ScreenLeaderCandidate& candidate) override;

private:
    struct Reserved {
        ScreenLeaderCandidate candidate;
        BandShape band;
        std::optional<QPainterPath> shape;
    };
    const BandShape& bandOf(const ScreenLeaderCandidate& candidate);
    const QPainterPath& shapeOf(const ScreenLeaderCandidate& candidate);

    const PathRegion& m_lot;
    ObstacleView m_obstacles;
    double m_textHeight;
    double m_radius;
    double m_margin;
    std::vector<Reserved> m_reserved;
    std::vector<qsizetype> m_hits;
    // The last shape built, for the candidate with this geometry.
    std::optional<ScreenLeaderCandidate> m_shapeOwner;
    QPainterPath m_shape;
    // The last band built, likewise (the resolvers ask several questions in a row).
    std::optional<ScreenLeaderCandidate> m_bandOwner;
    BandShape m_band;
    // Whether the stroke around an anchor alone meets the lot (every candidate of a
    // side shares its anchor, which lies on the lot's outline).
    std::optional<QPointF> m_anchor;
    Overlap m_anchorMeetsLot = Overlap::Unsure;
};

// Questions of the dogleg chooser: whether the lot path contains a point, how many
// obstacles meet the stroked dogleg polyline (anchor, bend, landing end, dogleg end)
// and the text box.
class DoglegQuestions
{
public:
    virtual ~DoglegQuestions() = default;
    virtual bool lotContains(const QPointF& point) = 0;
    virtual int strokeHits(const std::array<QPointF, 4>& polyline, double textHeight) = 0;
    virtual int boxHits(const QRectF& box) = 0;
};

class PathDoglegQuestions final : public DoglegQuestions
{
public:
    PathDoglegQuestions(const QPainterPath& lotPath, const QList<QPainterPath>& obstacles)
        : m_lot(lotPath), m_obstacles(obstacles)
    {
    }
    bool lotContains(const QPointF& point) override { return m_lot.contains(point); }
    int strokeHits(const std::array<QPointF, 4>& polyline, double textHeight) override;
    int boxHits(const QRectF& box) override;

private:
    const QPainterPath& m_lot;
    const QList<QPainterPath>& m_obstacles;
};

class ShapeDoglegQuestions final : public DoglegQuestions
{
public:
    ShapeDoglegQuestions(const PathRegion& lot, ObstacleView obstacles, double margin)
        : m_lot(lot), m_obstacles(obstacles), m_margin(margin)
    {
    }
    bool lotContains(const QPointF& point) override;
    int strokeHits(const std::array<QPointF, 4>& polyline, double textHeight) override;
    int boxHits(const QRectF& box) override;

private:
    const PathRegion& m_lot;
    ObstacleView m_obstacles;
    double m_margin;
    std::vector<qsizetype> m_hits;
};

// QPainterPath::contains of the region's path, answered from its edges away from them.
bool regionContains(const PathRegion& region, const QPointF& point, double margin);

// chooseBestDoglegDirectionForInward over any lot and obstacles; `lotPath` only tells
// whether there is a lot at all.
QPointF chooseBestDoglegDirection(const QPointF& anchor, const QPointF& direction,
                                  double textHeight, double leaderLength, qint64 textLength,
                                  const QPainterPath& lotPath, const QList<QPointF>& lotPoints,
                                  DoglegQuestions& questions);

// The resolvers over any collision answers (ScreenLeaderResolver.h and
// GroupedScreenLeaderResolver.h describe them). The lot path is asked through
// `collisions`.
int preferredScreenLeaderSide(const ScreenLeaderProblem& problem, LeaderCollisions& collisions);
QList<ScreenLeaderPlacement> resolveScreenLeaderProblems(const QList<ScreenLeaderProblem>& problems,
                                                         LeaderCollisions& collisions);
QList<ScreenLeaderPlacement>
resolveScreenLeaderProblemsImproved(const QList<ScreenLeaderProblem>& problems,
                                    LeaderCollisions& collisions);

} // namespace Velmo::leadershapes
