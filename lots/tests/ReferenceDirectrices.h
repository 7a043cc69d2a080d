#pragma once

// Test-only reference: the directrix planner and its resolvers as they were when every
// overlap test was a QPainterPath boolean (candidate shapes built with united()). The
// production planner decides the same way with exact shapes; the differential test
// plans the same lots with both and requires the same plans and reserved paths.

#include "lots/DistanceDirectrices.h"
#include "lots/GroupedScreenLeaderResolver.h"
#include "lots/ScreenLeaderResolver.h"

#include <QList>
#include <QPainterPath>
#include <QRectF>

namespace Velmo::reference
{

inline bool boundsMeet(const QRectF& a, const QRectF& b)
{
    return a.left() <= b.right() && b.left() <= a.right() && a.top() <= b.bottom() &&
           b.top() <= a.bottom();
}

inline bool anyMeets(const QList<QPainterPath>& paths, const QPainterPath& shape,
                     const QRectF& shapeBounds)
{
    for (const QPainterPath& path : paths)
        if (boundsMeet(path.boundingRect(), shapeBounds) && path.intersects(shape))
            return true;
    return false;
}

inline int countMeeting(const QList<QPainterPath>& paths, const QPainterPath& shape,
                        const QRectF& shapeBounds)
{
    int count = 0;
    for (const QPainterPath& path : paths)
        if (boundsMeet(path.boundingRect(), shapeBounds) && path.intersects(shape))
            ++count;
    return count;
}

OrthogonalLeaderCandidate buildOrthogonalLeaderCandidate(const QPointF& anchor,
                                                         const QPointF& direction,
                                                         double textHeight, double leaderLength,
                                                         const QSizeF& textSize,
                                                         double minTextWidth, double lateralOffset);
QList<OrthogonalLeaderCandidate> buildOrthogonalLeaderCandidateLanes(
    const QPointF& anchor, const QPointF& directionA, const QPointF& directionB, double textHeight,
    double leaderLength, const QSizeF& textSize, double minTextWidth, int laneCount);
QSizeF directrixTextSize(double textHeight, const QString& text);
QRectF directrixRenderedTextRect(const OrthogonalLeaderCandidate& candidate, bool elbowInside,
                                 const QPointF& doglegDirection, double textHeight,
                                 double leaderLength, const QString& text);
QPointF chooseBestDoglegDirectionForInward(const QPointF& anchor, const QPointF& direction,
                                           double textHeight, double leaderLength,
                                           qint64 textLength, const QPainterPath& lotPath,
                                           const QList<QPointF>& lotPoints,
                                           const QList<QPainterPath>& obstacles);

int screenLeaderCandidateSide(const ScreenLeaderCandidate& candidate);
bool screenLeaderCandidateClean(const ScreenLeaderCandidate& candidate, const QPainterPath& lotPath,
                                const QList<QPainterPath>& obstacles);
int preferredScreenLeaderSide(const ScreenLeaderProblem& problem, const QPainterPath& lotPath);
QList<ScreenLeaderPlacement> resolveScreenLeaderProblems(QList<ScreenLeaderProblem> problems,
                                                         const QPainterPath& lotPath,
                                                         const QList<QPainterPath>& obstacles);
double screenPolygonAreaInsideRect(const QList<QPointF>& polygon, const QRectF& rect);
int screenRectOutsideCornerCount(const QRectF& rect, const QList<QPointF>& polygon);
QList<ScreenLeaderPlacement>
resolveScreenLeaderProblemsImproved(QList<ScreenLeaderProblem> problems,
                                    const QPainterPath& lotPath,
                                    const QList<QPainterPath>& obstacles);

QList<DirectrixPlan> planDistanceDirectrices(const QList<DirectrixSegmentInput>& segments,
                                             const DirectrixEngineConfig& config,
                                             const QPainterPath& lotPath,
                                             const QList<QPointF>& lotPoints,
                                             QList<QPainterPath>* reservedPaths);

} // namespace Velmo::reference
