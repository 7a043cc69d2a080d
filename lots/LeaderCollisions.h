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
struct ObstacleView {
    const PathRegionIndex* index = nullptr;
    qsizetype callStart = 0;
    QRectF region;
    qsizetype end = -1;

    // Indices (ascending) of the obstacles whose bounding rectangle meets `rect`.
    void query(const QRectF& rect, std::vector<qsizetype>* out) const;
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
    BandShape bandOf(const ScreenLeaderCandidate& candidate) const;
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
};

// Questions of the dogleg chooser: how many obstacles meet the stroked dogleg polyline
// (anchor, bend, landing end, dogleg end) and the text box.
class DoglegObstacles
{
public:
    virtual ~DoglegObstacles() = default;
    virtual int strokeHits(const std::array<QPointF, 4>& polyline, double textHeight) = 0;
    virtual int boxHits(const QRectF& box) = 0;
};

class PathDoglegObstacles final : public DoglegObstacles
{
public:
    explicit PathDoglegObstacles(const QList<QPainterPath>& obstacles) : m_obstacles(obstacles) {}
    int strokeHits(const std::array<QPointF, 4>& polyline, double textHeight) override;
    int boxHits(const QRectF& box) override;

private:
    const QList<QPainterPath>& m_obstacles;
};

class ShapeDoglegObstacles final : public DoglegObstacles
{
public:
    ShapeDoglegObstacles(ObstacleView obstacles, double margin)
        : m_obstacles(obstacles), m_margin(margin)
    {
    }
    int strokeHits(const std::array<QPointF, 4>& polyline, double textHeight) override;
    int boxHits(const QRectF& box) override;

private:
    ObstacleView m_obstacles;
    double m_margin;
    std::vector<qsizetype> m_hits;
};

// chooseBestDoglegDirectionForInward over any obstacles.
QPointF chooseBestDoglegDirection(const QPointF& anchor, const QPointF& direction,
                                  double textHeight, double leaderLength, qint64 textLength,
                                  const QPainterPath& lotPath, const QList<QPointF>& lotPoints,
                                  DoglegObstacles& obstacles);

// The resolvers over any collision answers (ScreenLeaderResolver.h and
// GroupedScreenLeaderResolver.h describe them). The lot path is asked through
// `collisions`.
int preferredScreenLeaderSide(const ScreenLeaderProblem& problem, LeaderCollisions& collisions);
QList<ScreenLeaderPlacement> resolveScreenLeaderProblems(QList<ScreenLeaderProblem> problems,
                                                         LeaderCollisions& collisions);
QList<ScreenLeaderPlacement>
resolveScreenLeaderProblemsImproved(QList<ScreenLeaderProblem> problems,
                                    LeaderCollisions& collisions);

} // namespace Velmo::leadershapes
