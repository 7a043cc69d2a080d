#pragma once

// Choosing one leader per label among competing candidates around a lot outline, and
// two small screen-geometry tests of a label rectangle against a polygon.
//
// Frame: the caller's plane coordinates (screen pixels with y down for the canvas,
// drawing units for the writers); "top" is the smaller y of a rectangle. Problems are
// taken by value; nothing is kept between calls; all functions are reentrant.

#include "lots/OrthogonalLeader.h"

#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>

namespace Velmo
{

// One label competing for room: two primary candidates and lane alternatives (even
// indices on the outward side, odd ones on the inward side).
struct ScreenLeaderProblem {
    int id = 0;            // caller's key (the directrix planner passes the segment index)
    double priority = 0.0; // last sort key, smaller first (the planner passes the length)
    ScreenLeaderCandidate outward;
    ScreenLeaderCandidate inward;
    QList<ScreenLeaderCandidate> alternatives;
};

struct ScreenLeaderPlacement {
    int id = -1;                     // the problem's id; -1 in a placement never filled
    bool outward = true;             // false only when an inward candidate was chosen
    int candidateIndex = -1;         // chosen alternative, -1 for a primary candidate
    ScreenLeaderCandidate candidate; // copy of the chosen candidate
};

// Side of a valid candidate: -1 when its shelf runs to smaller x, +1 to larger x; for a
// vertical shelf -1 when the anchor lies at larger x than the text centre, +1 at
// smaller x. 0 when undefined (invalid candidate, or anchor above the text centre).
int screenLeaderCandidateSide(const ScreenLeaderCandidate& candidate);

// A candidate is clean when its shape meets neither the lot nor any obstacle and the
// lot does not contain its text centre.
bool screenLeaderCandidateClean(const ScreenLeaderCandidate& candidate, const QPainterPath& lotPath,
                                const QList<QPainterPath>& obstacles);

// The side (-1 or +1) that a problem's first clean alternative takes, else that of its
// first alternative with a defined side, else 0.
int preferredScreenLeaderSide(const ScreenLeaderProblem& problem, const QPainterPath& lotPath);

// Greedy resolution: problems sorted by preferred side, then by the y of their first
// alternative's anchor, then by priority (by priority alone when no alternative is
// valid); one placement per problem in that sorted order. Labels of one side are kept
// in a top-to-bottom column; each chosen shape becomes an obstacle for later ones.
QList<ScreenLeaderPlacement> resolveScreenLeaderProblems(QList<ScreenLeaderProblem> problems,
                                                         const QPainterPath& lotPath,
                                                         const QList<QPainterPath>& obstacles);

// Area (square plane units) of the part of `polygon` inside `rect` (normalised first).
// Fewer than 3 points give 0.
double screenPolygonAreaInsideRect(const QList<QPointF>& polygon, const QRectF& rect);

// How many of nine sample points of `rect` (corners, edge midpoints, centre) lie
// outside `polygon` (0 to 9); points on the boundary (within 1e-7) count as inside.
// A polygon of fewer than 3 points gives 9.
int screenRectOutsideCornerCount(const QRectF& rect, const QList<QPointF>& polygon);

} // namespace Velmo
