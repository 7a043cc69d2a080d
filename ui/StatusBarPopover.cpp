#include "ui/StatusBarPopover.h"

#include "ui/StatusChrome.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>
#include <QFrame>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>
#include <QVariant>

namespace Velmo::Ui
{

QFont popoverFont(double px, int weight)
{
    QFont font = QApplication::font();
    font.setWeight(static_cast<QFont::Weight>(weight));
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen != nullptr ? screen->logicalDotsPerInchY() : 0.0;
    font.setPointSizeF(dpi > 0.0 ? px * 72.0 / dpi : px);
    return font;
}

StatusBarPopover::StatusBarPopover(QWidget* parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint)
{
    setAttribute(Qt::WA_TranslucentBackground, true);
    setContentsMargins(0, 0, 0, 7);
}

void StatusBarPopover::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QVariant caret = property("caretGlobalX");
    const double caretX = caret.isValid() ? caret.toDouble() - x() : width() * 0.5;
    StatusChrome::paintBalloon(p, rect(), caretX, false);
}

void StatusBarPopover::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const QVariant anchor = property("anchorBottomY");
    if (anchor.isValid() && isVisible())
        move(x(), anchor.toInt() - height());
}

void StatusBarPopover::hideEvent(QHideEvent* event)
{
    setProperty("hiddenAtMs", QDateTime::currentMSecsSinceEpoch());
    QWidget::hideEvent(event);
}

void installPopoverToggle(QAbstractButton* button, QWidget* popover)
{
    if (button == nullptr || popover == nullptr)
        return;
    QPointer<QWidget> guard(popover);
    QObject::connect(button, &QAbstractButton::clicked, button, [button, guard]() {
        if (!guard)
            return;
        QWidget* balloon = guard;
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        if (balloon->isVisible()) {
            balloon->hide();
            return;
        }
        const qint64 hiddenAt = balloon->property("hiddenAtMs").toLongLong();
        if (now - hiddenAt < 200) {
            balloon->hide();
            return;
        }
        balloon->adjustSize();
        const QPoint g = button->mapToGlobal(QPoint(button->width() / 2, 0));
        balloon->setProperty("caretGlobalX", g.x());
        balloon->setProperty("anchorBottomY", g.y() - 2);
        int x = g.x() - balloon->width() / 2;
        if (const QScreen* screen = button->screen()) {
            const QRect area = screen->availableGeometry();
            const int right = area.right() - balloon->width() + 1;
            x = area.left() < right ? std::clamp(x, area.left(), right) : area.left();
        }
        const int y = g.y() - balloon->height() - 2;
        balloon->move(x, y);
        balloon->show();
    });
}

PopoverTitle::PopoverTitle(const QString& title, QWidget* parent)
    : QWidget(parent), text(title.toUpper())
{
    setFixedHeight(18);
}

void PopoverTitle::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    QFont font = popoverFont(9.5, 700);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    p.setFont(font);
    p.setPen(kPopoverDim);
    p.drawText(QRect(4, 1, width() - 8, height() - 7), Qt::AlignLeft | Qt::AlignVCenter, text);
}

QWidget* popoverSeparator(QWidget* parent)
{
    auto* holder = new QWidget(parent);
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(4, 5, 4, 6);
    auto* line = new QFrame(holder);
    line->setFixedHeight(1);
    line->setStyleSheet(
        QStringLiteral("background: rgba(255, 255, 255, 20); border: none; border-radius: 0;"));
    layout->addWidget(line);
    return holder;
}

} // namespace Velmo::Ui
