#include "lots/PreparedCalloutPaint.h"

#include "cad/text/PanGlyph.h"
#include "lots/CalloutLeaderRecord.h"

#include <QPainter>
#include <QPen>

#include <cmath>

namespace Velmo
{

namespace
{

using Plan = LotCentralCallout::Plan;

bool drawable(const Plan& plan)
{
    return !plan.rows.isEmpty() && plan.box.size() == 4;
}

// Saves the painter and sets up what both painters share: antialiasing, a cosmetic
// solid pen in the first row's colour, no brush, and the box of a Frame callout.
QPen beginCallout(QPainter& painter, const Plan& plan, const QTransform& toPainter)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPen pen(plan.rows.first().color, 0.0, Qt::SolidLine);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    if (plan.style == LotCentralCallout::Style::Frame)
        painter.drawPolygon(toPainter.map(QPolygonF(plan.box)));
    return pen;
}

} // namespace

void LotCentralCallout::paint(QPainter* painter, const Plan& plan, const QTransform& toPainter,
                              const QList<QPainterPath>* preparedRows)
{
    if (painter == nullptr || !drawable(plan))
        return;
    const QPen pen = beginCallout(*painter, plan, toPainter);
    if (!plan.leader.isEmpty())
        CalloutLeaderRecord::paint(
            painter, CalloutLeaderRecord::transformed(plan.leader, toPainter), pen, 0.0);
    painter->setPen(Qt::NoPen);
    const bool usePrepared = preparedRows != nullptr && preparedRows->size() == plan.rows.size();
    for (qsizetype i = 0; i < plan.rows.size(); ++i) {
        const Row& row = plan.rows.at(i);
        const QPainterPath outline =
            usePrepared ? preparedRows->at(i)
                        : centeredTextPath(row, row.rotation ? *row.rotation : plan.angle);
        painter->fillPath(toPainter.map(outline), row.color);
    }
    painter->restore();
}

PreparedCalloutPaint PreparedCalloutPaint::from(const Plan& plan, qint64& bytes)
{
    PreparedCalloutPaint prepared;
    qint64 estimate = 512;
    for (const LotCentralCallout::Row& row : plan.rows) {
        QPainterPath outline =
            LotCentralCallout::centeredTextPath(row, row.rotation ? *row.rotation : plan.angle);
        estimate += 48 * qint64(outline.elementCount()) + 256;
        prepared.rowPaths.append(std::move(outline));
    }
    if (!plan.leader.isEmpty()) {
        prepared.leaderPath = CalloutLeaderRecord::path(plan.leader);
        prepared.arrowPath = CalloutLeaderRecord::arrows(plan.leader);
        estimate +=
            48 * qint64(prepared.leaderPath.elementCount() + prepared.arrowPath.elementCount()) +
            512;
    }
    bytes = estimate;
    return prepared;
}

void PreparedCalloutPaint::paint(QPainter& painter, const Plan& plan,
                                 const QTransform& toPainter) const
{
    if (!drawable(plan))
        return;
    const QPen pen = beginCallout(painter, plan, toPainter);
    if (!leaderPath.isEmpty())
        painter.drawPath(toPainter.map(leaderPath));
    painter.setPen(Qt::NoPen);
    if (!arrowPath.isEmpty())
        painter.fillPath(toPainter.map(arrowPath), pen.color());

    const double linear = std::abs(toPainter.m11()) + std::abs(toPainter.m12()) +
                          std::abs(toPainter.m21()) + std::abs(toPainter.m22());
    const double shift = std::abs(toPainter.dx()) + std::abs(toPainter.dy());
    for (qsizetype i = 0; i < rowPaths.size() && i < plan.rows.size(); ++i) {
        const QPainterPath& outline = rowPaths.at(i);
        const QRectF r = outline.controlPointRect();
        // Widened by a few ulps of the mapped size so rounding cannot make a row vanish.
        const double eps = std::ldexp(
            linear * (std::abs(r.x()) + std::abs(r.y()) + r.width() + r.height()) + shift + 1.0,
            -48);
        const QRectF mapped = toPainter.mapRect(r).adjusted(-eps, -eps, eps, eps);
        if (rasterInkCollapses(painter, mapped))
            continue;
        painter.fillPath(toPainter.map(outline), plan.rows.at(i).color);
    }
    painter.restore();
}

} // namespace Velmo
