#pragma once

// Window chrome: the look of menus. One process-wide menu theme (white at start),
// the style sheet of each theme, and the applier that styles every menu the
// application creates. A styled menu carries the dynamic property
// kMenuThemeProperty (the theme's name) so that a later theme change can restyle it.

#include <QObject>
#include <QString>

class QCoreApplication;
class QMenu;

namespace Velmo
{

enum class MenuTheme {
    White,
    Dark,
    Green,
};

inline constexpr char kMenuThemeProperty[] = "vkMenuStyleTheme";
inline constexpr char kMenuSuppressNativeFrameProperty[] = "vkMenuSuppressNativeFrame";
// Set to true on a menu that must keep the look it was given.
inline constexpr char kMenuStyleOptOutProperty[] = "vkMenuStyleOptOut";

// "blanco", "oscuro" or "verde": the names the configuration and kMenuThemeProperty use.
QString menuThemeName(MenuTheme theme);

// The current menu theme of the process (GUI thread only).
MenuTheme currentMenuTheme();
void setCurrentMenuTheme(MenuTheme theme);

// The style sheet for menus in `theme`.
QString menuStyleQss(MenuTheme theme);

// Styles `menu` in the current theme and records the theme on it. With `suppress` the
// menu draws its own frame (frameless, no system shadow, translucent corners); the
// window flags only change while the menu is hidden.
void applyMenuStyleC(QMenu* menu, bool suppress);

// Styles each menu when it is first polished, unless it opted out or was styled.
class MenuStyleCApplier : public QObject
{
    Q_OBJECT
public:
    explicit MenuStyleCApplier(QObject* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Creates the applier once per process as a child of `app` and installs it as an event
// filter on `app`; later calls do nothing.
void installMenuStyleC(QCoreApplication* app);

} // namespace Velmo
