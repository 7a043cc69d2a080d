#include "ui/TooltipSpec.h"

#include <QAction>
#include <QTextDocument>
#include <QVariant>
#include <QWidget>

namespace Velmo::Ui
{

namespace
{

QString section(const QString& heading, const QString& body)
{
    if (body.trimmed().isEmpty())
        return QString();
    return QStringLiteral("<div style=\"margin-top:6px;\"><span style=\"font-weight:600;\">%1"
                          "</span><br/>%2</div>")
        .arg(heading.toHtmlEscaped(), body.toHtmlEscaped());
}

} // namespace

QString richToolTip(const TooltipSpec& spec)
{
    const QString title = spec.title.trimmed();
    QString sections;
    sections += section(QStringLiteral("Qué hace"), spec.whatItDoes);
    sections += section(QStringLiteral("Cómo aplicarlo"), spec.howToApply);
    sections += section(QStringLiteral("Condición"), spec.condition);
    sections += section(QStringLiteral("Resultado"), spec.result);
    sections += section(QStringLiteral("Nota"), spec.note);
    if (title.isEmpty() && sections.isEmpty())
        return QString();
    QString html = QStringLiteral("<div>");
    if (!title.isEmpty()) {
        html += QStringLiteral("<span style=\"font-size:12px; font-weight:700;\">%1</span>")
                    .arg(title.toHtmlEscaped());
        if (!spec.shortcut.trimmed().isEmpty())
            html += QStringLiteral("&nbsp;<span style=\"font-family:monospace; "
                                   "font-size:10px;\">[%1]</span>")
                        .arg(spec.shortcut.trimmed().toHtmlEscaped());
    }
    html += sections + QStringLiteral("</div>");
    return html;
}

void setRichToolTip(QWidget* widget, const TooltipSpec& spec)
{
    if (widget == nullptr)
        return;
    const QString html = richToolTip(spec);
    widget->setToolTip(html);
    widget->setWhatsThis(html);
    if (widget->accessibleName().trimmed().isEmpty() && !spec.title.trimmed().isEmpty())
        widget->setAccessibleName(spec.title.trimmed());
    QTextDocument doc;
    doc.setHtml(html);
    widget->setAccessibleDescription(doc.toPlainText());
    widget->setProperty("_vrTipSpec", QVariant::fromValue(spec));
}

void setRichToolTip(QAction* action, const TooltipSpec& spec)
{
    if (action == nullptr)
        return;
    const QString html = richToolTip(spec);
    action->setToolTip(html);
    action->setWhatsThis(html);
    const QString title = spec.title.trimmed();
    const QString what = spec.whatItDoes.trimmed();
    QString tip;
    if (!title.isEmpty() && !what.isEmpty()) {
        tip = QStringLiteral("%1 - %2").arg(title, what);
    } else {
        for (const QString& candidate :
             {spec.whatItDoes, spec.howToApply, spec.result, spec.title}) {
            if (!candidate.isEmpty()) {
                tip = candidate;
                break;
            }
        }
    }
    action->setStatusTip(tip);
    action->setProperty("_vrTipSpec", QVariant::fromValue(spec));
}

} // namespace Velmo::Ui
