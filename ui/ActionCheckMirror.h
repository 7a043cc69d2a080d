#pragma once

// Keeps buttons checked like the actions they stand for. The watched widget gets each
// bound action with QWidget::addAction, so it receives QEvent::ActionChanged for every
// change of the action, even one made with the action's signals blocked.

#include <QAbstractButton>
#include <QHash>
#include <QObject>
#include <QPointer>

class QAction;
class QWidget;

namespace Velmo::Ui
{

class ActionCheckMirror : public QObject
{
    Q_OBJECT
public:
    // Parented to and installed on `watched`.
    explicit ActionCheckMirror(QWidget* watched);

    void bind(QAction* action, QAbstractButton* button);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_watched = nullptr;
    QHash<QAction*, QPointer<QAbstractButton>> m_buttons;
};

} // namespace Velmo::Ui
