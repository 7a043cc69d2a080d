#pragma once

// The program's card look for dialogs: a frameless white rounded card with a header
// (icon badge, title, optional extra control, close cross) above a content widget.

#include <QObject>

class QDialog;
class QString;
class QWidget;

namespace Velmo
{

inline constexpr char kCardCloseButtonName[] = "vrCardCloseButton";
inline constexpr char kCardContentName[] = "vrContent";
inline constexpr char kSettingsEmbeddedProperty[] = "vkSettingsEmbedded";

// Paints the card and lets a left press on the dialog itself move the window.
class PropertyCardChrome : public QObject
{
    Q_OBJECT
public:
    explicit PropertyCardChrome(QDialog* dialog);
    ~PropertyCardChrome() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QDialog* m_dialog;
};

// Turns `dialog` into a card and returns its content widget (null for a null dialog).
// While the thread's settings embed request is raised it builds the embedded variant
// (no header, no frame changes) and lowers the request.
QWidget* applyPropertyCardTitleBar(QDialog* dialog, const QString& title, QWidget* headerWidget,
                                   const char* iconName);

} // namespace Velmo
