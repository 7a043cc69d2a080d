#pragma once

// The program's one light-green look: the Fusion style, the application palette, a
// dark tooltip palette in every colour group, the context-menu theme chosen in the
// configuration, one application-wide style sheet and the default font. The start-up
// applies it once before the main window exists; later widgets refine it with their
// own style sheets.

#include "ui/MenuStyle.h"

#include <QFont>
#include <QPalette>
#include <QString>
#include <QStringList>

class QApplication;

namespace Velmo
{

// The configuration's `context_menu_theme` as a menu theme: trimmed and lower-cased,
// "oscuro" is dark, "verde" is green, anything else (empty included) is white.
MenuTheme menuThemeFromSetting(const QString& contextMenuTheme);

// The application palette (all colour groups; the tooltip roles in Active, Inactive
// and Disabled).
QPalette applicationPalette();

// Sets the dark tooltip palette (#1F2420 with text #F7FFF7) in the Active, Inactive
// and Disabled groups, starting from the current tooltip palette.
void applyTooltipPalette();

// The fixed application sheet (no QMenu rules) followed by menuStyleQss(theme).
QString applicationStyleSheet(MenuTheme theme);

// The theme steps in order: Fusion, the palette, the tooltip palette, the menu theme
// (menus already styled are restyled only when the theme changes), the style sheet
// and the tooltip palette again.
void applyApplicationTheme(QApplication& app, const QString& contextMenuTheme);

// The default font family: the first of "Segoe UI" and "Arial" among `installed`
// (ignoring letter case, returned as installed), else `currentFamily` trimmed, else
// "Arial".
QString defaultFontFamily(const QStringList& installed, const QString& currentFamily);

// Sets the application font to defaultFontFamily(installed families, current) at 9 pt.
void applyDefaultFont();

} // namespace Velmo
