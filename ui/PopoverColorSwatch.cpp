#include "ui/PopoverColorSwatch.h"

#include <QPainter>
#include <QPainterPath>

namespace Velmo::Ui
{

PopoverColorSwatch::PopoverColorSwatch(QWidget* parent) : QAbstractButton(parent)
{
    setAttribute(Qt::WA_Hover, true);
}

void PopoverColorSwatch::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    update();
}

void PopoverColorSwatch::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    update();
}

void PopoverColorSwatch::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    const double w = width();
    const double h = height();
    const QColor c0 = colors.isEmpty() ? QColor(0x11, 0x11, 0x11) : colors.first();
    const bool hover = testAttribute(Qt::WA_UnderMouse);
    const double y0 = h > 18 ? (h - 10) / 2 : 1.5;
    const QPen outline(QColor(255, 255, 255, hover ? 170 : 115), 1, Qt::SolidLine, Qt::SquareCap,
                       Qt::BevelJoin);
    if (shape == 1) {
        const QPointF centre(w / 2, y0 + 5);
        if (hover) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(255, 255, 255, 18));
            p.drawEllipse(QRectF(centre.x() - 8.5, centre.y() - 8, 17, 16));
        }
        p.setPen(Qt::NoPen);
        if (hasFill) {
            p.setBrush(fillColor.isValid() ? fillColor : c0);
            p.drawEllipse(centre, 3.4, 3.4);
        }
        QPainterPath ring;
        ring.setFillRule(Qt::OddEvenFill);
        ring.addEllipse(centre, 5.5, 5.5);
        ring.addEllipse(centre, 3.3, 3.3);
        p.fillPath(ring, c0);
        p.setBrush(Qt::NoBrush);
        p.setPen(outline);
        p.drawEllipse(centre, 5.5, 5.5);
        return;
    }
    const QRectF chip(w - 18, y0, 14, 10);
    if (hover) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 18));
        p.drawRoundedRect(QRectF(chip.x() - 4, chip.y() - 3, 22, 16), 4, 4);
    }
    p.save();
    QPainterPath clip;
    clip.addRoundedRect(chip, 3, 3);
    p.setClipPath(clip);
    p.setPen(Qt::NoPen);
    if (colors.size() >= 2) {
        QPainterPath first;
        first.moveTo(chip.topLeft());
        first.lineTo(chip.topRight());
        first.lineTo(chip.bottomLeft());
        first.closeSubpath();
        QPainterPath second;
        second.moveTo(chip.topRight());
        second.lineTo(chip.bottomRight());
        second.lineTo(chip.bottomLeft());
        second.closeSubpath();
        p.fillPath(first, colors.at(0));
        p.fillPath(second, colors.at(1));
    } else {
        p.fillRect(chip, c0);
    }
    p.restore();
    p.setBrush(Qt::NoBrush);
    p.setPen(outline);
    p.drawRoundedRect(QRectF(chip.x() + 0.5, chip.y() + 0.5, 13, 9), 2.5, 2.5);
}

} // namespace Velmo::Ui
