#include "ui/CenterLabelSwitchRow.h"

#include "ui/StatusBarPopover.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace Velmo::Ui
{

namespace
{

QColor mix(const QColor& a, const QColor& b, double t)
{
    auto channel = [t](int x, int y) { return static_cast<int>(std::lround(x + (y - x) * t)); };
    return QColor(channel(a.red(), b.red()), channel(a.green(), b.green()),
                  channel(a.blue(), b.blue()));
}

} // namespace

CenterLabelSwitchRow::CenterLabelSwitchRow(const QString& text, QWidget* parent)
    : QAbstractButton(parent)
{
    setCheckable(true);
    setText(text);
    setFixedHeight(24);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_Hover, true);
    animation = new QVariantAnimation(this);
    animation->setDuration(130);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        progress = value.toDouble();
        update();
    });
    connect(this, &QAbstractButton::toggled, this, [this](bool checked) {
        animation->stop();
        animation->setStartValue(progress);
        animation->setEndValue(checked ? 1.0 : 0.0);
        animation->start();
    });
}

QSize CenterLabelSwitchRow::sizeHint() const
{
    return QSize(160, 24);
}

void CenterLabelSwitchRow::layoutCompanion()
{
    if (!companion)
        return;
    companion->move(static_cast<int>(std::lround(width() - 36.0)) - companion->width(),
                    (height() - companion->height()) / 2);
}

void CenterLabelSwitchRow::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    update();
}

void CenterLabelSwitchRow::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    update();
}

void CenterLabelSwitchRow::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    layoutCompanion();
}

void CenterLabelSwitchRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    const int w = width();
    const int h = height();
    if (testAttribute(Qt::WA_UnderMouse)) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 15));
        p.drawRoundedRect(rect(), 5, 5);
    }
    int textX = 4;
    if (!icon().isNull()) {
        icon().paint(&p, QRect(6, (h - 16) / 2, 16, 16), Qt::AlignCenter, QIcon::Normal,
                     QIcon::Off);
        textX = 29;
    }
    const QFont font = popoverFont(11.5, 400);
    const int c = companion ? companion->width() + 6 : 0;
    const QString shown =
        QFontMetricsF(font).elidedText(text(), Qt::ElideRight, std::max(0, w - 38 - c - textX));
    p.setFont(font);
    p.setPen(mix(kPopoverDim, kPopoverText, progress));
    p.drawText(QRect(textX, 0, std::max(0, w - textX), h), Qt::AlignLeft | Qt::AlignVCenter, shown);
    const QRectF track(w - 30, (h - 15) / 2.0, 26, 15);
    p.setPen(Qt::NoPen);
    p.setBrush(mix(kSwitchOff, kSwitchOn, progress));
    p.drawRoundedRect(track, 7.5, 7.5);
    const QRectF knob(track.x() + 2 + 11 * progress, track.y() + 2, 11, 11);
    p.setBrush(QColor(0, 0, 0, 70));
    p.drawEllipse(knob.translated(0, 1));
    p.setBrush(Qt::white);
    p.drawEllipse(knob);
}

} // namespace Velmo::Ui
