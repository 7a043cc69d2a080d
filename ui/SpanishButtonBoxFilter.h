#pragma once

// Dialog title bars: the card chrome every dialog of the program wears, and the filter
// that gives button boxes Spanish captions and marks their primary button.

#include <QObject>

class QDialog;
class QString;
class QWidget;

namespace Velmo
{

// Set to true on the push button of a button box that the dialog sheet paints filled.
inline constexpr char kPrimaryButtonProperty[] = "vrPrimario";

// The style sheet appended to every card dialog.
QString dialogCardStyleSheet();

// On every show of the dialog it is installed on: Spanish captions for the standard
// buttons of each button box below it, and one primary (default) button per box.
class SpanishButtonBoxFilter : public QObject
{
    Q_OBJECT
public:
    explicit SpanishButtonBoxFilter(QObject* parent = nullptr);
    ~SpanishButtonBoxFilter() override;

    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Call right after creating `dialog`, before building its controls; lay the dialog's
// controls out in the returned content widget. `headerWidget` (may be null) sits left
// of the close cross; `closable` false hides the cross.
QWidget* applyVelmaroscanTitleBar(QDialog* dialog, const QString& title,
                                  QWidget* headerWidget = nullptr, bool closable = true);

} // namespace Velmo
