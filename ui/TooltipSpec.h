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

// The tooltip HTML; empty when the spec has neither a title nor any section.
QString richToolTip(const TooltipSpec& spec);
// Sets tooltip, what's-this and accessible texts and keeps the spec ("_vrTipSpec").
void setRichToolTip(QWidget* widget, const TooltipSpec& spec);
// Sets tooltip, what's-this and status tip and keeps the spec ("_vrTipSpec").
void setRichToolTip(QAction* action, const TooltipSpec& spec);

} // namespace Velmo::Ui

Q_DECLARE_METATYPE(Velmo::Ui::TooltipSpec)
