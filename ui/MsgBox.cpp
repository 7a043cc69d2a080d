#include "ui/MsgBox.h"

#include "ui/MenuIconDetail.h"
#include "ui/MenuStyle.h"
#include "ui/ScopedMessageCapture.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWindow>

#include <cmath>

namespace Velmo
{

namespace
{

enum class MsgSeverity { Question = 0, Information = 1, Warning = 2, Critical = 3 };
enum class MsgButtonRole { Secondary = 0, Primary = 1 };

// Any theme but Dark and Green paints as the white one.
MenuTheme normalTheme(MenuTheme theme)
{
    return (theme == MenuTheme::Dark || theme == MenuTheme::Green) ? theme : MenuTheme::White;
}

class MessageCardDialog : public QDialog
{
public:
    MessageCardDialog(QWidget* parent, MenuTheme cardTheme)
        : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), theme(cardTheme)
    {
        setAttribute(Qt::WA_TranslucentBackground);
    }
    ~MessageCardDialog() override = default;

    MenuTheme theme;

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        QWindow* window = windowHandle();
        if (event->button() == Qt::LeftButton && window != nullptr) {
            window->startSystemMove();
            event->accept();
            return;
        }
        QDialog::mousePressEvent(event);
    }

    void paintEvent(QPaintEvent* /*event*/) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(0.5, 0.5, width() - 1, height() - 1), 14, 14);
        QColor border;
        switch (theme) {
        case MenuTheme::Dark:
            painter.fillPath(path, QColor(36, 49, 42));
            border = QColor(255, 255, 255, 26);
            break;
        case MenuTheme::Green: {
            QLinearGradient gradient(0, 0, 0, height());
            gradient.setColorAt(0, QColor(76, 175, 80));
            gradient.setColorAt(0.08, QColor(67, 160, 71));
            gradient.setColorAt(0.92, QColor(56, 142, 60));
            gradient.setColorAt(1, QColor(46, 125, 50));
            painter.fillPath(path, gradient);
            border = QColor(255, 255, 255, 56);
            break;
        }
        default:
            painter.fillPath(path, Qt::white);
            border = QColor(27, 84, 32, 36);
            break;
        }
        painter.setPen(QPen(QBrush(border), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter.drawPath(path);
    }
};

struct SeverityLook {
    QString badge;
    QColor stroke;
};

const char* iconName(MsgSeverity severity)
{
    switch (severity) {
    case MsgSeverity::Information:
        return "informacion";
    case MsgSeverity::Warning:
        return "advertencia";
    case MsgSeverity::Critical:
        return "peligro";
    case MsgSeverity::Question:
        break;
    }
    return "pregunta";
}

SeverityLook severityLook(MenuTheme theme, MsgSeverity severity)
{
    const int s = static_cast<int>(severity);
    if (theme == MenuTheme::Dark) {
        static const SeverityLook dark[] = {
            {QStringLiteral("rgba(31, 138, 67, 0.30)"), QColor(143, 217, 168)},
            {QStringLiteral("rgba(255, 255, 255, 0.10)"), QColor(255, 255, 255, 217)},
            {QStringLiteral("rgba(199, 119, 0, 0.26)"), QColor(255, 196, 107)},
            {QStringLiteral("rgba(214, 69, 56, 0.26)"), QColor(255, 155, 144)},
        };
        return dark[s];
    }
    if (theme == MenuTheme::Green) {
        static const SeverityLook green[] = {
            {QStringLiteral("rgba(255, 255, 255, 0.18)"), QColor(255, 255, 255)},
            {QStringLiteral("rgba(255, 255, 255, 0.18)"), QColor(255, 255, 255)},
            {QStringLiteral("rgba(255, 255, 255, 0.18)"), QColor(255, 217, 160)},
            {QStringLiteral("rgba(255, 255, 255, 0.18)"), QColor(255, 180, 172)},
        };
        return green[s];
    }
    static const SeverityLook light[] = {
        {QStringLiteral("#E8F5E8"), QColor(31, 138, 67)},
        {QStringLiteral("#EBF1EC"), QColor(74, 106, 86)},
        {QStringLiteral("#FFF3E0"), QColor(199, 119, 0)},
        {QStringLiteral("#FBEAE9"), QColor(179, 38, 30)},
    };
    return light[s];
}

QString msgButtonQss(MenuTheme theme, MsgButtonRole role)
{
    const bool primary = role == MsgButtonRole::Primary;
    QStringList v;
    switch (theme) {
    case MenuTheme::Dark:
        v = primary ? QStringList{"#1F8A43", "#FFFFFF", "transparent",
                                  "#25A350", "#FFFFFF", "transparent"}
                    : QStringList{"transparent",
                                  "rgba(255, 255, 255, 0.92)",
                                  "rgba(255, 255, 255, 0.22)",
                                  "rgba(255, 255, 255, 0.08)",
                                  "rgba(255, 255, 255, 0.92)",
                                  "rgba(255, 255, 255, 0.22)"};
        break;
    case MenuTheme::Green:
        v = primary ? QStringList{"#FFFFFF", "#1B5420", "transparent",
                                  "#F2FBF4", "#1B5420", "transparent"}
                    : QStringList{"transparent",
                                  "#FFFFFF",
                                  "rgba(255, 255, 255, 0.45)",
                                  "rgba(255, 255, 255, 0.14)",
                                  "#FFFFFF",
                                  "rgba(255, 255, 255, 0.45)"};
        break;
    default:
        v = primary ? QStringList{"#1F8A43", "#FFFFFF", "transparent",
                                  "#25A350", "#FFFFFF", "transparent"}
                    : QStringList{"#FFFFFF", "#1D2B23", "#D5DED7", "#F2F6F3", "#1D2B23", "#D5DED7"};
        break;
    }
    return QStringLiteral(
               "QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 8px; "
               "padding: 8px 18px; font-size: 13px; font-weight: 600; }"
               "QPushButton:hover { background: %4; color: %5; border-color: %6; }")
        .arg(v[0], v[1], v[2], v[3], v[4], v[5]);
}

struct ThemeLook {
    QString title;
    QString body;
    QString closeQss;
};

ThemeLook themeLook(MenuTheme theme)
{
    switch (theme) {
    case MenuTheme::Dark:
        return {QStringLiteral("#FFFFFF"), QStringLiteral("rgba(255, 255, 255, 0.78)"),
                QStringLiteral(
                    "QPushButton { background: transparent; color: rgba(255,255,255,0.55); border: "
                    "none; "
                    "font-size: 12px; font-weight: bold; border-radius: 6px; padding: 0; }"
                    "QPushButton:hover { background: rgba(255,255,255,0.10); color: #FFFFFF; }")};
    case MenuTheme::Green:
        return {QStringLiteral("#FFFFFF"), QStringLiteral("rgba(255, 255, 255, 0.92)"),
                QStringLiteral(
                    "QPushButton { background: transparent; color: rgba(255,255,255,0.70); border: "
                    "none; "
                    "font-size: 12px; font-weight: bold; border-radius: 6px; padding: 0; }"
                    "QPushButton:hover { background: rgba(255,255,255,0.16); color: #FFFFFF; }")};
    default:
        return {
            QStringLiteral("#14281C"), QStringLiteral("#4A5A51"),
            QStringLiteral("QPushButton { background: transparent; color: #7D8D83; border: none; "
                           "font-size: 12px; font-weight: bold; border-radius: 6px; padding: 0; }"
                           "QPushButton:hover { background: #EEF4EF; color: #1D2B23; }")};
    }
}

struct StandardEntry {
    QMessageBox::StandardButton button;
    const char* caption;
    MsgButtonRole role;
};

// Left to right, whatever order the flags were given in.
const StandardEntry kStandardButtons[] = {
    {QMessageBox::Cancel, QT_TRANSLATE_NOOP("QObject", "Cancelar"), MsgButtonRole::Secondary},
    {QMessageBox::Close, QT_TRANSLATE_NOOP("QObject", "Cerrar"), MsgButtonRole::Secondary},
    {QMessageBox::No, QT_TRANSLATE_NOOP("QObject", "No"), MsgButtonRole::Secondary},
    {QMessageBox::NoToAll, QT_TRANSLATE_NOOP("QObject", "No a todo"), MsgButtonRole::Secondary},
    {QMessageBox::Reset, QT_TRANSLATE_NOOP("QObject", "Restablecer"), MsgButtonRole::Secondary},
    {QMessageBox::RestoreDefaults, QT_TRANSLATE_NOOP("QObject", "Restaurar valores"),
     MsgButtonRole::Secondary},
    {QMessageBox::Help, QT_TRANSLATE_NOOP("QObject", "Ayuda"), MsgButtonRole::Secondary},
    {QMessageBox::Discard, QT_TRANSLATE_NOOP("QObject", "Descartar"), MsgButtonRole::Secondary},
    {QMessageBox::Abort, QT_TRANSLATE_NOOP("QObject", "Abortar"), MsgButtonRole::Secondary},
    {QMessageBox::Ok, QT_TRANSLATE_NOOP("QObject", "Aceptar"), MsgButtonRole::Primary},
    {QMessageBox::Open, QT_TRANSLATE_NOOP("QObject", "Abrir"), MsgButtonRole::Primary},
    {QMessageBox::Yes, QT_TRANSLATE_NOOP("QObject", "Sí"), MsgButtonRole::Primary},
    {QMessageBox::YesToAll, QT_TRANSLATE_NOOP("QObject", "Sí a todo"), MsgButtonRole::Primary},
    {QMessageBox::Save, QT_TRANSLATE_NOOP("QObject", "Guardar"), MsgButtonRole::Primary},
    {QMessageBox::SaveAll, QT_TRANSLATE_NOOP("QObject", "Guardar Todo"), MsgButtonRole::Primary},
    {QMessageBox::Retry, QT_TRANSLATE_NOOP("QObject", "Reintentar"), MsgButtonRole::Primary},
    {QMessageBox::Ignore, QT_TRANSLATE_NOOP("QObject", "Ignorar"), MsgButtonRole::Primary},
    {QMessageBox::Apply, QT_TRANSLATE_NOOP("QObject", "Aplicar"), MsgButtonRole::Primary},
};

MsgSeverity parseSeverity(const QString& name)
{
    const QString key = name.trimmed().toLower();
    if (key == QLatin1String("informacion"))
        return MsgSeverity::Information;
    if (key == QLatin1String("advertencia"))
        return MsgSeverity::Warning;
    if (key == QLatin1String("peligro"))
        return MsgSeverity::Critical;
    return MsgSeverity::Question;
}

QPushButton* addCardButton(QDialog* card, QHBoxLayout* row, const QString& caption,
                           const QString& qss, bool isDefault)
{
    auto* button = new QPushButton(caption, card);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumWidth(92);
    button->setStyleSheet(qss);
    if (isDefault)
        button->setDefault(true);
    row->addWidget(button);
    return button;
}

QDialog* buildMessageCardDialog(QWidget* parent, const QString& title, const QString& text,
                                MsgSeverity severity, QMessageBox::StandardButtons buttons,
                                QMessageBox::StandardButton defaultButton,
                                QMessageBox::StandardButton* clicked,
                                const QList<MsgCustomButton>* custom, int* customResult,
                                Qt::TextFormat format)
{
    const MenuTheme theme = normalTheme(currentMenuTheme());
    const ThemeLook look = themeLook(theme);
    const SeverityLook severityColours = severityLook(theme, severity);

    auto* card = new MessageCardDialog(parent, theme);
    card->setMinimumWidth(430);
    card->setMaximumWidth(640);

    auto* main = new QVBoxLayout(card);
    main->setContentsMargins(20, 18, 20, 16);
    main->setSpacing(18);

    auto* header = new QHBoxLayout;
    header->setSpacing(14);
    auto* badge = new QLabel(card);
    badge->setObjectName(QStringLiteral("vrMsgBadge"));
    badge->setFixedSize(42, 42);
    badge->setAlignment(Qt::AlignCenter);
    badge->setStyleSheet(
        QStringLiteral("background: %1; border-radius: 12px;").arg(severityColours.badge));
    const double ratio = card->devicePixelRatioF();
    const int side = static_cast<int>(std::lround(22 * ratio));
    QPixmap icon(side, side);
    icon.setDevicePixelRatio(ratio);
    icon.fill(Qt::transparent);
    {
        QPainter painter(&icon);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(
            QPen(QBrush(severityColours.stroke), 1.65, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        MenuIconDetail::paintMenuIconStrokes(painter, iconName(severity), 22);
    }
    badge->setPixmap(icon);
    header->addWidget(badge, 0, Qt::AlignTop);

    auto* column = new QVBoxLayout;
    column->setSpacing(3);
    auto* titleLabel = new QLabel(title, card);
    titleLabel->setObjectName(QStringLiteral("vrMsgTitle"));
    titleLabel->setWordWrap(true);
    titleLabel->setStyleSheet(
        QStringLiteral("color: %1; font-size: 14px; font-weight: 700; background: transparent;")
            .arg(look.title));
    auto* body = new QLabel(card);
    body->setObjectName(QStringLiteral("vrMsgBody"));
    body->setWordWrap(true);
    body->setTextFormat(format);
    body->setText(text);
    body->setOpenExternalLinks(true);
    body->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse);
    body->setStyleSheet(
        QStringLiteral("color: %1; font-size: 13px; background: transparent;").arg(look.body));
    column->addWidget(titleLabel);
    column->addWidget(body);
    column->addStretch();
    header->addLayout(column, 1);

    auto* close = new QPushButton(QStringLiteral("✕"), card);
    close->setObjectName(QStringLiteral("vrMsgClose"));
    close->setFixedSize(26, 26);
    close->setCursor(Qt::PointingHandCursor);
    close->setStyleSheet(look.closeQss);
    // A focused cross must not take over Enter from the default button.
    close->setAutoDefault(false);
    QObject::connect(close, &QPushButton::clicked, card, &QDialog::reject);
    header->addWidget(close, 0, Qt::AlignTop);

    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addStretch();
    if (custom != nullptr) {
        for (const MsgCustomButton& entry : *custom) {
            const MsgButtonRole role =
                entry.role == 1 ? MsgButtonRole::Primary : MsgButtonRole::Secondary;
            QPushButton* button =
                addCardButton(card, row, entry.text, msgButtonQss(theme, role), entry.isDefault);
            const int result = entry.result;
            QObject::connect(button, &QPushButton::clicked, card, [card, customResult, result] {
                if (customResult != nullptr)
                    *customResult = result;
                card->accept();
            });
        }
    } else {
        for (const StandardEntry& entry : kStandardButtons) {
            if (!buttons.testFlag(entry.button))
                continue;
            QPushButton* button =
                addCardButton(card, row, QObject::tr(entry.caption),
                              msgButtonQss(theme, entry.role), entry.button == defaultButton);
            const QMessageBox::StandardButton which = entry.button;
            QObject::connect(button, &QPushButton::clicked, card, [card, clicked, which] {
                if (clicked != nullptr)
                    *clicked = which;
                card->accept();
            });
        }
    }

    main->addLayout(header);
    main->addLayout(row);
    // Enter goes to the default button even when the first focusable control is another.
    for (QPushButton* button : card->findChildren<QPushButton*>()) {
        if (button->isDefault())
            button->setFocus();
    }
    return card;
}

QMessageBox::StandardButton runStandardCard(QWidget* parent, const QString& title,
                                            const QString& text, MsgSeverity severity,
                                            QMessageBox::StandardButtons buttons,
                                            QMessageBox::StandardButton defaultButton)
{
    QMessageBox::StandardButton clicked = QMessageBox::NoButton;
    QDialog* card = buildMessageCardDialog(parent, title, text, severity, buttons, defaultButton,
                                           &clicked, nullptr, nullptr, Qt::PlainText);
    card->exec();
    delete card;
    if (clicked != QMessageBox::NoButton)
        return clicked;
    if (buttons.testFlag(QMessageBox::Cancel))
        return QMessageBox::Cancel;
    if (buttons.testFlag(QMessageBox::Close))
        return QMessageBox::Close;
    return defaultButton;
}

QMessageBox::StandardButton capturedOrShown(QWidget* parent, const QString& title,
                                            const QString& text, MsgSeverity severity,
                                            QMessageBox::StandardButtons buttons,
                                            QMessageBox::StandardButton defaultButton)
{
    if (ScopedMessageCapture* capture = ScopedMessageCapture::active()) {
        capture->record(title, text);
        return defaultButton;
    }
    return runStandardCard(parent, title, text, severity, buttons, defaultButton);
}

} // namespace

QMessageBox::StandardButton MsgBox::critical(QWidget* parent, const QString& title,
                                             const QString& text,
                                             QMessageBox::StandardButtons buttons,
                                             QMessageBox::StandardButton defaultButton)
{
    return capturedOrShown(parent, title, text, MsgSeverity::Critical, buttons, defaultButton);
}

QMessageBox::StandardButton MsgBox::warning(QWidget* parent, const QString& title,
                                            const QString& text,
                                            QMessageBox::StandardButtons buttons,
                                            QMessageBox::StandardButton defaultButton)
{
    return capturedOrShown(parent, title, text, MsgSeverity::Warning, buttons, defaultButton);
}

QMessageBox::StandardButton MsgBox::information(QWidget* parent, const QString& title,
                                                const QString& text,
                                                QMessageBox::StandardButtons buttons,
                                                QMessageBox::StandardButton defaultButton)
{
    return capturedOrShown(parent, title, text, MsgSeverity::Information, buttons, defaultButton);
}

QMessageBox::StandardButton MsgBox::question(QWidget* parent, const QString& title,
                                             const QString& text,
                                             QMessageBox::StandardButtons buttons,
                                             QMessageBox::StandardButton defaultButton)
{
    return runStandardCard(parent, title, text, MsgSeverity::Question, buttons, defaultButton);
}

int showCustomMessage(QWidget* parent, const QString& title, const QString& text,
                      const QString& severity, const QList<MsgCustomButton>& buttons,
                      Qt::TextFormat format)
{
    int result = -1;
    QDialog* card =
        buildMessageCardDialog(parent, title, text, parseSeverity(severity), QMessageBox::NoButton,
                               QMessageBox::NoButton, nullptr, &buttons, &result, format);
    card->exec();
    delete card;
    return result;
}

QDialog* buildMessageCardDialogForTest(QWidget* parent, const QString& title, const QString& text,
                                       const QString& severity)
{
    return buildMessageCardDialog(parent, title, text, parseSeverity(severity),
                                  QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
                                  QMessageBox::Save, nullptr, nullptr, nullptr, Qt::PlainText);
}

QDialog* buildCustomMessageForTest(QWidget* parent, const QString& title, const QString& text,
                                   const QString& severity, const QList<MsgCustomButton>& buttons)
{
    return buildMessageCardDialog(parent, title, text, parseSeverity(severity),
                                  QMessageBox::NoButton, QMessageBox::NoButton, nullptr, &buttons,
                                  nullptr, Qt::PlainText);
}

} // namespace Velmo
