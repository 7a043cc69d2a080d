#include "ui/MenuStyle.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMenu>

namespace Velmo
{

namespace
{

MenuTheme g_currentTheme = MenuTheme::White;

struct MenuColours {
    const char* background;
    const char* text;
    const char* border;
    const char* selectedBackground;
    const char* selectedText;
    const char* disabledText;
    const char* separator;
};

MenuColours coloursFor(MenuTheme theme)
{
    switch (theme) {
    case MenuTheme::Dark:
        return {"#2B2F2C", "#F2F5F2", "#3A403B", "#43A047", "#FFFFFF", "#7D857E", "#3A403B"};
    case MenuTheme::Green:
        return {"#E8F5E8", "#1B5E20", "#A5D6A7", "#43A047", "#FFFFFF", "#8FA88F", "#A5D6A7"};
    case MenuTheme::White:
        break;
    }
    return {"#FFFFFF", "#1D1D1F", "#D2D2D7", "#E8F5E8", "#1B5E20", "#A1A1A6", "#E5E5EA"};
}

} // namespace

QString menuThemeName(MenuTheme theme)
{
    switch (theme) {
    case MenuTheme::Dark:
        return QStringLiteral("oscuro");
    case MenuTheme::Green:
        return QStringLiteral("verde");
    case MenuTheme::White:
        break;
    }
    return QStringLiteral("blanco");
}

MenuTheme currentMenuTheme()
{
    return g_currentTheme;
}

void setCurrentMenuTheme(MenuTheme theme)
{
    g_currentTheme = theme;
}

QString menuStyleQss(MenuTheme theme)
{
    const MenuColours c = coloursFor(theme);
    return QStringLiteral(
               "QMenu { background-color: %1; color: %2; border: 1px solid %3; "
               "border-radius: 6px; padding: 4px; }\n"
               "QMenu::item { background: transparent; color: %2; padding: 5px 22px 5px 12px; "
               "border-radius: 4px; }\n"
               "QMenu::item:selected { background-color: %4; color: %5; }\n"
               "QMenu::item:disabled { color: %6; }\n"
               "QMenu::separator { height: 1px; background: %7; margin: 4px 8px; }\n"
               "QMenu::icon { padding-left: 4px; }\n")
        .arg(QLatin1String(c.background), QLatin1String(c.text), QLatin1String(c.border),
             QLatin1String(c.selectedBackground), QLatin1String(c.selectedText),
             QLatin1String(c.disabledText), QLatin1String(c.separator));
}

void applyMenuStyleC(QMenu* menu, bool suppress)
{
    if (menu == nullptr)
        return;
    const MenuTheme theme = currentMenuTheme();
    // Recorded first: setting the style sheet polishes the menu again, and the applier
    // must see it as styled by then.
    menu->setProperty(kMenuThemeProperty, menuThemeName(theme));
    menu->setProperty(kMenuSuppressNativeFrameProperty, suppress);
    if (!menu->isVisible()) {
        menu->setWindowFlag(Qt::FramelessWindowHint, suppress);
        menu->setWindowFlag(Qt::NoDropShadowWindowHint, suppress);
        menu->setAttribute(Qt::WA_TranslucentBackground, suppress);
    }
    menu->setStyleSheet(menuStyleQss(theme));
}

MenuStyleCApplier::MenuStyleCApplier(QObject* parent) : QObject(parent) {}

bool MenuStyleCApplier::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Polish) {
        if (auto* menu = qobject_cast<QMenu*>(watched)) {
            if (!menu->property(kMenuThemeProperty).isValid() &&
                !menu->property(kMenuStyleOptOutProperty).toBool())
                applyMenuStyleC(menu, true);
        }
    }
    return QObject::eventFilter(watched, event);
}

void installMenuStyleC(QCoreApplication* app)
{
    static bool installed = false;
    if (app == nullptr || installed)
        return;
    installed = true;
    app->installEventFilter(new MenuStyleCApplier(app));
}

} // namespace Velmo
