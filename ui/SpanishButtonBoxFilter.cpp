#include "ui/SpanishButtonBoxFilter.h"

#include "ui/PropertyCardChrome.h"
#include "ui/SettingsEmbedRequest.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QPushButton>
#include <QStyle>

#include <utility>

namespace Velmo
{

namespace
{

struct StandardCaption {
    QDialogButtonBox::StandardButton button;
    const char* caption;
};

// SaveAll, YesToAll and NoToAll keep the captions Qt gives them.
constexpr StandardCaption kCaptions[] = {
    {QDialogButtonBox::Ok, QT_TRANSLATE_NOOP("QObject", "Aceptar")},
    {QDialogButtonBox::Cancel, QT_TRANSLATE_NOOP("QObject", "Cancelar")},
    {QDialogButtonBox::Close, QT_TRANSLATE_NOOP("QObject", "Cerrar")},
    {QDialogButtonBox::Apply, QT_TRANSLATE_NOOP("QObject", "Aplicar")},
    {QDialogButtonBox::Save, QT_TRANSLATE_NOOP("QObject", "Guardar")},
    {QDialogButtonBox::Open, QT_TRANSLATE_NOOP("QObject", "Abrir")},
    {QDialogButtonBox::Yes, QT_TRANSLATE_NOOP("QObject", "Sí")},
    {QDialogButtonBox::No, QT_TRANSLATE_NOOP("QObject", "No")},
    {QDialogButtonBox::Reset, QT_TRANSLATE_NOOP("QObject", "Restablecer")},
    {QDialogButtonBox::RestoreDefaults, QT_TRANSLATE_NOOP("QObject", "Restaurar valores")},
    {QDialogButtonBox::Help, QT_TRANSLATE_NOOP("QObject", "Ayuda")},
    {QDialogButtonBox::Discard, QT_TRANSLATE_NOOP("QObject", "Descartar")},
    {QDialogButtonBox::Retry, QT_TRANSLATE_NOOP("QObject", "Reintentar")},
    {QDialogButtonBox::Ignore, QT_TRANSLATE_NOOP("QObject", "Ignorar")},
    {QDialogButtonBox::Abort, QT_TRANSLATE_NOOP("QObject", "Abortar")},
};

QPushButton* choosePrimary(QDialogButtonBox* box)
{
    const QList<QAbstractButton*> buttons = box->buttons();
    for (QAbstractButton* button : buttons) {
        auto* push = qobject_cast<QPushButton*>(button);
        if (push != nullptr && push->isDefault())
            return push;
    }
    for (QAbstractButton* button : buttons) {
        auto* push = qobject_cast<QPushButton*>(button);
        if (push == nullptr)
            continue;
        const QDialogButtonBox::ButtonRole role = box->buttonRole(push);
        if (role == QDialogButtonBox::AcceptRole || role == QDialogButtonBox::YesRole) {
            push->setDefault(true);
            return push;
        }
    }
    return nullptr;
}

void spanishButtons(QDialogButtonBox* box)
{
    for (const StandardCaption& entry : kCaptions) {
        if (QPushButton* button = box->button(entry.button))
            button->setText(QObject::tr(entry.caption));
    }
    QPushButton* primary = choosePrimary(box);
    if (primary == nullptr || primary->property(kPrimaryButtonProperty).toBool())
        return;
    primary->setProperty(kPrimaryButtonProperty, true);
    primary->style()->unpolish(primary);
    primary->style()->polish(primary);
}

} // namespace

QString dialogCardStyleSheet()
{
    return QStringLiteral(
        "QComboBox, QLineEdit, QSpinBox, QDoubleSpinBox { padding: 3px 9px; min-height: 17px; }"
        "QGroupBox { border: none; border-top: 1px solid rgba(27,84,32,12%); "
        "border-radius: 0px; margin-top: 10px; padding-top: 4px; "
        "background: transparent; "
        "color: #1F8A43; font-size: 10px; font-weight: 700; }"
        "QGroupBox::title { subcontrol-origin: margin; left: 0px; top: 3px; "
        "padding: 0px 8px 0px 0px; background: #FFFFFF; "
        "color: #1F8A43; font-size: 10px; font-weight: 700; }"
        "QTabWidget::pane { border: 1px solid rgba(27,84,32,16%); border-radius: 10px; "
        "background: #FFFFFF; top: -1px; }"
        "QTabBar::tab { background: transparent; border: 1px solid transparent; "
        "border-radius: 8px; padding: 5px 14px; margin: 0px 3px 6px 0px; "
        "color: #4A5A51; font-size: 12px; font-weight: 600; }"
        "QTabBar::tab:selected { background: #E8F5E8; color: #1B5420; border-color: #A9C4B0; }"
        "QTabBar::tab:hover:!selected { background: #F2F6F3; }"
        "QDialogButtonBox QPushButton[vrPrimario=\"true\"] { background: #1F8A43; color: #FFFFFF; "
        "border: 1px solid transparent; }"
        "QDialogButtonBox QPushButton[vrPrimario=\"true\"]:hover { background: #25A350; }"
        "QDialogButtonBox QPushButton[vrPrimario=\"true\"]:pressed { background: #187435; }");
}

SpanishButtonBoxFilter::SpanishButtonBoxFilter(QObject* parent) : QObject(parent) {}

SpanishButtonBoxFilter::~SpanishButtonBoxFilter() = default;

bool SpanishButtonBoxFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show) {
        const QList<QDialogButtonBox*> boxes = watched->findChildren<QDialogButtonBox*>();
        for (QDialogButtonBox* box : boxes)
            spanishButtons(box);
    }
    return false;
}

QWidget* applyVelmaroscanTitleBar(QDialog* dialog, const QString& title, QWidget* headerWidget,
                                  bool closable)
{
    if (dialog == nullptr)
        return nullptr;
    // Read before the chrome builder lowers it.
    const bool embedded = settingsEmbedRequestFlag();
    QWidget* content = applyPropertyCardTitleBar(dialog, title, headerWidget, "props");
    if (embedded) {
        dialog->setStyleSheet(dialog->styleSheet() + dialogCardStyleSheet());
        return content;
    }
    if (!closable) {
        if (auto* close = dialog->findChild<QPushButton*>(kCardCloseButtonName))
            close->hide();
    }
    dialog->setSizeGripEnabled(true);
    dialog->setStyleSheet(dialog->styleSheet() + dialogCardStyleSheet());
    auto* filter = new SpanishButtonBoxFilter(dialog);
    dialog->installEventFilter(filter);
    return content;
}

} // namespace Velmo
