#include "ui/ActionCheckMirror.h"

#include <QAction>
#include <QActionEvent>
#include <QWidget>

namespace Velmo::Ui
{

ActionCheckMirror::ActionCheckMirror(QWidget* watched) : QObject(watched), m_watched(watched)
{
    if (watched != nullptr)
        watched->installEventFilter(this);
}

void ActionCheckMirror::bind(QAction* action, QAbstractButton* button)
{
    if (action != nullptr)
        m_buttons.insert(action, button);
}

bool ActionCheckMirror::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_watched && event->type() == QEvent::ActionChanged) {
        QAction* action = static_cast<QActionEvent*>(event)->action();
        const auto it = m_buttons.constFind(action);
        if (it != m_buttons.constEnd() && it.value() && action != nullptr &&
            it.value()->isChecked() != action->isChecked())
            it.value()->setChecked(action->isChecked());
    }
    return QObject::eventFilter(watched, event);
}

} // namespace Velmo::Ui
