#include "ui/MenuIconDetail.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <cmath>
#include <cstring>

namespace Velmo::MenuIconDetail
{

namespace
{

// The icons are drawn on a 24-unit grid scaled to the requested size.
void circle(QPainter& p, double x1, double y1, double x2, double y2)
{
    p.drawEllipse(QRectF(QPointF(x1, y1), QPointF(x2, y2)));
}

void line(QPainter& p, double x1, double y1, double x2, double y2)
{
    p.drawLine(QPointF(x1, y1), QPointF(x2, y2));
}

void dot(QPainter& p, double x, double y)
{
    p.drawPoint(QPointF(x, y));
}

} // namespace

void paintMenuIconStrokes(QPainter& painter, const char* name, int size)
{
    if (name == nullptr || size <= 0)
        return;
    painter.save();
    const double scale = size / 24.0;
    painter.scale(scale, scale);
    // The pen width is given in pixels: undo the grid scale so strokes keep it.
    QPen pen = painter.pen();
    pen.setWidthF(pen.widthF() / scale);
    painter.setPen(pen);

    auto is = [name](const char* candidate) { return std::strcmp(name, candidate) == 0; };
    if (is("props")) {
        line(painter, 4, 21, 4, 14);
        line(painter, 4, 10, 4, 3);
        line(painter, 2, 14, 6, 14);
        line(painter, 12, 21, 12, 12);
        line(painter, 12, 8, 12, 3);
        line(painter, 10, 8, 14, 8);
        line(painter, 20, 21, 20, 16);
        line(painter, 20, 12, 20, 3);
        line(painter, 18, 16, 22, 16);
    } else if (is("advertencia")) {
        QPainterPath triangle;
        triangle.moveTo(12, 3);
        triangle.lineTo(22, 20);
        triangle.lineTo(2, 20);
        triangle.closeSubpath();
        painter.drawPath(triangle);
        line(painter, 12, 9.5, 12, 14);
        dot(painter, 12, 17);
    } else if (is("pregunta")) {
        circle(painter, 2, 2, 22, 22);
        QPainterPath hook;
        hook.moveTo(9.1, 9);
        hook.quadTo(9.4, 6.5, 12, 6.5);
        hook.quadTo(14.9, 6.5, 14.9, 9);
        hook.quadTo(14.9, 10.9, 12.9, 11.6);
        hook.quadTo(12, 12.1, 12, 13.5);
        painter.drawPath(hook);
        dot(painter, 12, 17.2);
    } else if (is("informacion")) {
        circle(painter, 2, 2, 22, 22);
        line(painter, 12, 16, 12, 11.5);
        dot(painter, 12, 7.8);
    } else if (is("peligro")) {
        circle(painter, 2, 2, 22, 22);
        line(painter, 15, 9, 9, 15);
        line(painter, 9, 9, 15, 15);
    }
    painter.restore();
}

QPixmap menuIconPixmap(const char* name, const QColor& color, int size, double devicePixelRatio)
{
    const int side = static_cast<int>(std::lround(size * devicePixelRatio));
    QPixmap pixmap(side, side);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(
        QPen(QBrush(color), size * 1.8 / 24.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    paintMenuIconStrokes(painter, name, size);
    return pixmap;
}

} // namespace Velmo::MenuIconDetail
