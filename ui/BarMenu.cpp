#include "ui/BarMenu.h"

#include "ui/StatusChrome.h"

#include <QPainter>

namespace Velmo::Ui::StatusChrome
{

BarMenu::BarMenu(QWidget* parent) : QMenu(parent)
{
    setStyleSheet(QStringLiteral(
        "QMenu { background: transparent; border: none; padding: 5px; font-size: 12px; color: "
        "#E6E8E6; }QMenu::item { padding: 5px 18px 5px 10px; border-radius: 6px; background: "
        "transparent; color: #E6E8E6; }QMenu::item:selected { background-color: #43A047; "
        "color: #FFFFFF; }QMenu::item:disabled { color: rgba(255, 255, 255, 0.35); "
        "}QMenu::separator { height: 1px; background: rgba(255, 255, 255, 0.08); margin: 4px "
        "8px; }"));
    setContentsMargins(0, 0, 0, 7);
    setMinimumWidth(150);
    setProperty("vkMenuSuppressNativeFrame", true);
    setAttribute(Qt::WA_TranslucentBackground, true);
    setProperty("vkPopupSuppressNativeFrame", true);
    // The native-frame filter only acts on Windows popups; on this platform the frameless
    // flags below are the whole of it, and the property records that it is settled.
    setProperty("vkPopupWindowsNativeChromeFilter", true);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    setProperty("vkMenuWindowsNativeChromeFilter", true);
}

void BarMenu::paintEvent(QPaintEvent* event)
{
    {
        QPainter p(this);
        const QVariant caret = property("caretGlobalX");
        const double anchor =
            caret.isValid() ? caret.toInt() - mapToGlobal(QPoint(0, 0)).x() : width() / 2.0;
        paintBalloon(p, rect(), anchor, property("caretOnTop").toBool());
    }
    QMenu::paintEvent(event);
}

} // namespace Velmo::Ui::StatusChrome
