#pragma once

// Rich tooltips: a title with an optional shortcut badge and short sections.

#include <QMetaType>
#include <QString>

class QAction;
class QWidget;

namespace Velmo::Ui
{

struct TooltipSpec {
    QString title;
    QString whatItDoes;
    QString howToApply;
    QString shortcut;
    QString condition;
    QString note;
    QString result;
};

// The tooltip HTML; empty when the tip has neither a title nor any section.
QString richToolTip(const TooltipSpec& tip);
// Sets tooltip, what's-this and accessible texts, and keeps the tip itself on the widget
// (property "_vrTipSpec") so later code can rebuild or extend it.
void setRichToolTip(QWidget* widget, const TooltipSpec& tip);
// Sets tooltip, what's-this and status tip, and keeps the tip itself on the action
// (property "_vrTipSpec").
void setRichToolTip(QAction* action, const TooltipSpec& tip);

} // namespace Velmo::Ui

Q_DECLARE_METATYPE(Velmo::Ui::TooltipSpec)
