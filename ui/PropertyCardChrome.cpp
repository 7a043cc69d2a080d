#include "ui/PropertyCardChrome.h"

#include "ui/MenuIconDetail.h"
#include "ui/SettingsEmbedRequest.h"

#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWindow>

namespace Velmo
{

namespace
{

const char* const kPropertyCardQss = "#vrContent { background: transparent; }";

void appendStyleSheet(QWidget* widget, const QString& sheet)
{
    widget->setStyleSheet(widget->styleSheet() + sheet);
}

} // namespace

PropertyCardChrome::PropertyCardChrome(QDialog* dialog) : QObject(dialog), m_dialog(dialog) {}

PropertyCardChrome::~PropertyCardChrome() = default;

bool PropertyCardChrome::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_dialog)
        return false;
    if (event->type() == QEvent::Paint) {
        QPainter painter(m_dialog);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(0.5, 0.5, m_dialog->width() - 1, m_dialog->height() - 1), 14,
                            14);
        painter.fillPath(path, Qt::white);
        painter.setPen(QPen(QColor(27, 84, 32, 36), 1));
        painter.drawPath(path);
        return false;
    }
    if (event->type() == QEvent::MouseButtonPress) {
        auto* press = static_cast<QMouseEvent*>(event);
        QWindow* window = m_dialog->windowHandle();
        if (press->button() == Qt::LeftButton && window != nullptr) {
            window->startSystemMove();
            return true;
        }
    }
    return false;
}

QWidget* applyPropertyCardTitleBar(QDialog* dialog, const QString& title, QWidget* headerWidget,
                                   const char* iconName)
{
    if (dialog == nullptr)
        return nullptr;
    auto* content = new QWidget(dialog);
    content->setObjectName(kCardContentName);

    bool& embed = settingsEmbedRequestFlag();
    if (embed) {
        embed = false;
        dialog->setWindowFlags(Qt::WindowFlags());
        dialog->setProperty(kSettingsEmbeddedProperty, true);
        appendStyleSheet(dialog, kPropertyCardQss);
        auto* layout = new QVBoxLayout(dialog);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(10);
        if (headerWidget != nullptr) {
            auto* row = new QHBoxLayout;
            row->addStretch(1);
            row->addWidget(headerWidget, 0, Qt::AlignVCenter);
            layout->addLayout(row);
        }
        layout->addWidget(content, 1);
        return content;
    }

    dialog->setWindowFlags(dialog->windowFlags() | Qt::FramelessWindowHint);
    dialog->setAttribute(Qt::WA_TranslucentBackground);
    dialog->installEventFilter(new PropertyCardChrome(dialog));
    appendStyleSheet(dialog, kPropertyCardQss);

    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(20, 14, 20, 14);
    layout->setSpacing(10);
    auto* header = new QHBoxLayout;
    header->setSpacing(10);

    auto* badge = new QLabel(dialog);
    badge->setFixedSize(34, 34);
    badge->setAlignment(Qt::AlignCenter);
    badge->setStyleSheet(QStringLiteral("background: #E8F5E8; border-radius: 10px;"));
    badge->setPixmap(MenuIconDetail::menuIconPixmap(iconName, QColor(31, 138, 67), 17,
                                                    dialog->devicePixelRatioF()));
    header->addWidget(badge);

    auto* titleLabel = new QLabel(title, dialog);
    titleLabel->setStyleSheet(QStringLiteral(
        "color: #14281C; font-size: 14px; font-weight: 700; background: transparent;"));
    header->addWidget(titleLabel, 1);
    if (headerWidget != nullptr)
        header->addWidget(headerWidget, 0, Qt::AlignVCenter);

    auto* close = new QPushButton(QStringLiteral("✕"), dialog);
    close->setObjectName(kCardCloseButtonName);
    close->setFixedSize(26, 26);
    close->setCursor(Qt::PointingHandCursor);
    // A focused cross must not take over Enter from the dialog's default button.
    close->setAutoDefault(false);
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::reject);
    header->addWidget(close, 0, Qt::AlignTop);

    layout->addLayout(header);
    layout->addWidget(content, 1);
    return content;
}

} // namespace Velmo
