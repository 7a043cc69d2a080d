#pragma once

#include "model/LotCentralCallout.h"

#include <QList>
#include <QPainterPath>
#include <QTransform>

class QPainter;

namespace Velmo
{

// The outlines and leader paths of one central callout plan, built once so that a
// repaint only maps and fills paths. Colours, box and style are read from the plan
// passed to paint(), which must be the plan this was prepared from; a row's changed
// colour is honoured, a changed text or position only after preparing again.
struct PreparedCalloutPaint {
    QList<QPainterPath> rowPaths; // one outline per plan row, drawing coordinates
    QPainterPath leaderPath;      // leader branches; empty without leader
    QPainterPath arrowPath;       // arrowheads; empty without leader

    // Prepares whatever plan it gets and writes the estimated size in bytes into
    // `bytes` (overwritten): 512, plus 48 per outline element and 256 per row, plus 48
    // per leader and arrow element and 512 when there is a leader.
    static PreparedCalloutPaint from(const LotCentralCallout::Plan& plan, qint64& bytes);

    // Paints box (Frame), leader, arrowheads and rows; rows that would leave less than
    // 1/64 device pixel of ink on an antialiased raster painter are skipped. Nothing
    // for a plan with nothing to draw.
    void paint(QPainter& painter, const LotCentralCallout::Plan& plan,
               const QTransform& toPainter) const;
};

} // namespace Velmo
