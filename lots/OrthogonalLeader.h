#pragma once

// Directrix leaders: a straight first leg from a label anchor to an elbow, a
// horizontal shelf, and the text beside the shelf's end.
//
// Frame: whatever plane the caller works in (screen pixels with y down, or drawing
// units with y up); every length is in that plane's units. `textHeight` is the label
// text height and `leaderLength` is a factor of it (first leg = leaderLength ×
// textHeight). Nothing here keeps state except a shared probe font used to measure
// texts; all functions are reentrant. The text measure needs a QGuiApplication.

#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QtGlobal>

namespace Velmo
{

// The part of a leader candidate that the screen conflict resolvers work on. A
// default candidate is all zero, with an empty shape, and not valid.
struct ScreenLeaderCandidate {
    QPointF anchor;     // where the leader starts (label anchor on the segment)
    QPointF elbow;      // end of the first leg
    QPointF shelfEnd;   // end of the shelf; the text stands beside it
    QRectF textRect;    // rectangle reserved for the text
    QPainterPath shape; // stroked leader united with the padded text rectangle
    bool valid = false; // built with positive sizes
};

struct OrthogonalLeaderCandidate {
    QPointF anchor;
    QPointF elbow;
    QPointF shelfEnd;
    QRectF textRect;
    // Qt alignment of the text at the shelf end: AlignLeft|AlignVCenter (0x81) for a
    // shelf running to +x, AlignRight|AlignVCenter (0x82) for one running to -x.
    int alignment = 0x81;
    ScreenLeaderCandidate screen; // copies of the geometry plus shape and validity
};

// One candidate from `anchor` along `direction` (any non-zero length; a zero direction
// puts the elbow towards smaller y). The shelf is 1.25 × the first leg long and runs
// to the side of direction.x (to +x for a vertical leader). `lateralOffset` moves the
// shelf end sideways (to the left of the direction), slanting the shelf. The text
// rectangle is at least `minTextWidth` × `textHeight`, vertically centred on the shelf
// end. With textHeight or leaderLength <= 1e-9 only `anchor` is set (not valid).
OrthogonalLeaderCandidate buildOrthogonalLeaderCandidate(const QPointF& anchor,
                                                         const QPointF& direction,
                                                         double textHeight, double leaderLength,
                                                         const QSizeF& textSize,
                                                         double minTextWidth, double lateralOffset);

// Candidates on `laneCount` lanes: lateral offsets 0, -s, +s, -2s, +2s, ... with
// s = max(1e-6, max(1.45, 0.45 × leaderLength) × textHeight); per lane the candidate
// along `directionA` then the one along `directionB` (even indices A, odd B). Empty
// when textHeight <= 1e-9 or laneCount < 1.
QList<OrthogonalLeaderCandidate> buildOrthogonalLeaderCandidateLanes(
    const QPointF& anchor, const QPointF& directionA, const QPointF& directionB, double textHeight,
    double leaderLength, const QSizeF& textSize, double minTextWidth, int laneCount);

// Estimated size of a directrix text at `textHeight`: width = (advance of the text in
// the CAD "Arial" face / its cap height + 0.32) × textHeight (the text "M" when empty),
// height = 1.2 × textHeight.
QSizeF directrixTextSize(double textHeight, const QString& text);

// Rectangle the text covers when the leader is written as a multileader. For a
// landing to -x the rectangle spans a full text width on both sides of the text
// point. Falls back to candidate.textRect for a degenerate first leg or text height.
QRectF directrixRenderedTextRect(const OrthogonalLeaderCandidate& candidate, bool elbowInside,
                                 const QPointF& doglegDirection, double textHeight,
                                 double leaderLength, const QString& text);

// Unit landing direction for a leader whose elbow falls inside the lot: the one of 24
// directions (15° steps from +x, skipping those within acos(0.92) of the leader) whose
// landing, dogleg and text stay closest to the lot outline `lotPoints` (a closed ring)
// and clear of `obstacles`, preferring a text deep inside the lot. (1, 0) for
// degenerate input, an empty `lotPath`, or when no direction gives a leader.
QPointF chooseBestDoglegDirectionForInward(const QPointF& anchor, const QPointF& direction,
                                           double textHeight, double leaderLength,
                                           qint64 textLength, const QPainterPath& lotPath,
                                           const QList<QPointF>& lotPoints,
                                           const QList<QPainterPath>& obstacles);

} // namespace Velmo
