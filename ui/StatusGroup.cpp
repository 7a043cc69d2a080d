#include "ui/StatusGroup.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace Velmo::Ui::StatusChrome
{

StatusGroup::StatusGroup(QWidget* parent) : QWidget(parent)
{
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(2, 2, 2, 2);
    m_layout->setSpacing(1);
    setFixedHeight(24);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void StatusGroup::addWidget(QWidget* widget)
{
    if (widget == nullptr)
        return;
    m_layout->addWidget(widget, 0, Qt::AlignVCenter);
    widget->installEventFilter(this);
    if (autoHide)
        syncVisibility();
}

void StatusGroup::syncVisibility()
{
    if (!autoHide)
        return;
    bool any = false;
    for (int i = 0; i < m_layout->count(); ++i) {
        QWidget* w = m_layout->itemAt(i)->widget();
        if (w != nullptr && w->isVisibleTo(this)) {
            any = true;
            break;
        }
    }
    // A widget that was never shown is not hidden explicitly; compare with what the
    // group itself asked for.
    if (any != !isHidden())
        setVisible(any);
}

bool StatusGroup::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent)
        syncVisibility();
    return QWidget::eventFilter(watched, event);
}

void StatusGroup::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    const QRectF r = rect();
    QPainterPath shape;
    shape.addRoundedRect(r, 7, 7);
    p.setPen(Qt::NoPen);
    p.fillPath(shape, QColor(0x17, 0x18, 0x17));
    p.save();
    p.setClipPath(shape);
    QLinearGradient shadow(QPointF(0, 0), QPointF(0, 3));
    shadow.setColorAt(0, QColor(0, 0, 0, 92));
    shadow.setColorAt(1, QColor(0, 0, 0, 0));
    p.fillRect(QRectF(0, 0, r.width(), 3), shadow);
    p.restore();
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 255, 255, 14), 1));
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 6.5, 6.5);
}

StatusSeparator::StatusSeparator(QWidget* parent) : QWidget(parent) {}

void StatusSeparator::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(255, 255, 255, 28));
}

} // namespace Velmo::Ui::StatusChrome
