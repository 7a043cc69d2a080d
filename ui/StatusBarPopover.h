#pragma once

// The dark balloons that status bar buttons open above themselves, and the small
// pieces the balloons are built from: titles and separators. The status bar fills
// the balloons; these widgets keep their placement in dynamic properties
// ("caretGlobalX", "anchorBottomY", "hiddenAtMs").

#include <QColor>
#include <QFont>
#include <QWidget>

class QAbstractButton;

namespace Velmo::Ui
{

inline const QColor kPopoverAccent{0x4C, 0xAF, 0x50};
inline const QColor kPopoverTrack{0x47, 0x49, 0x47};
inline const QColor kPopoverDim{0x9A, 0x9E, 0x9A};
inline const QColor kPopoverText{0xE6, 0xE8, 0xE6};
inline const QColor kSwitchOff{0x4F, 0x51, 0x4F};
inline const QColor kSwitchOn{0x43, 0xA0, 0x47};

// The application font at `px` pixels (as points from the primary screen's DPI; px
// points without a usable screen) and `weight`.
QFont popoverFont(double px, int weight);

class StatusBarPopover : public QWidget
{
    Q_OBJECT
public:
    explicit StatusBarPopover(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;
};

// A click on `button` shows `popover` centred above it (caret at the button's centre)
// or hides it when shown; a click within 200 ms of the popover's own hide (the press
// that closed it) does not reopen it.
void installPopoverToggle(QAbstractButton* button, QWidget* popover);

class PopoverTitle : public QWidget
{
    Q_OBJECT
public:
    PopoverTitle(const QString& text, QWidget* parent);

    QString text;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A new one-pixel divider line (child of `parent`).
QWidget* popoverSeparator(QWidget* parent);

} // namespace Velmo::Ui
