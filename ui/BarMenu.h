#pragma once

// The dark popup menu of the status bars, painted as a balloon whose caret points at
// the global x in its "caretGlobalX" property (below the body unless "caretOnTop").

#include <QMenu>

namespace Velmo::Ui::StatusChrome
{

class BarMenu : public QMenu
{
    Q_OBJECT
public:
    explicit BarMenu(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace Velmo::Ui::StatusChrome
