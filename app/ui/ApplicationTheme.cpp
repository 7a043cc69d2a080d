#include "app/ui/ApplicationTheme.h"

#include <QApplication>
#include <QColor>
#include <QFontDatabase>
#include <QMenu>
#include <QStyleFactory>
#include <QToolTip>
#include <QWidget>

namespace Velmo
{

namespace
{

const QColor kTooltipBase(0x1F, 0x24, 0x20);
const QColor kTooltipText(0xF7, 0xFF, 0xF7);

// Menus get no rules here: only the appended menu sheet and the menu style code
// style them, so that a theme change restyles them all alike.
const char kFixedSheet[] = R"QSS(
QMenuBar { background-color: #43A047; color: white; padding: 2px; font-size: 10px; }
QMenuBar::item { background: transparent; padding: 3px 8px; border-radius: 3px; }
QMenuBar::item:selected { background-color: #388E3C; }
QToolBar { background-color: #66BB6A; border: 1px solid #43A047; spacing: 3px; padding: 2px; }
QToolBar QToolButton { background: transparent; color: white; border: 1px solid transparent; border-radius: 3px; padding: 2px 6px; font-size: 10px; font-weight: bold; }
QToolBar QToolButton:hover { background-color: rgba(255, 255, 255, 0.25); border: 1px solid rgba(255, 255, 255, 0.4); }
QToolBar QToolButton:checked { background-color: #1B5E20; color: white; }
QToolBar QToolButton:pressed { background-color: #388E3C; }
QDockWidget { titlebar-close-icon: none; font-weight: bold; }
QDockWidget::title { background-color: #43A047; color: white; padding: 6px; text-align: center; }
QTabWidget::pane { border: 1px solid #A5D6A7; background-color: #FAFAFA; }
QTabBar::tab { background-color: #A5D6A7; color: #1B5E20; border: 1px solid #B7CBB7; border-bottom: none; padding: 3px 8px; border-top-left-radius: 3px; border-top-right-radius: 3px; margin-right: 2px; }
QTabBar::tab:selected { background-color: #FAFAFA; font-weight: bold; }
QTabBar::tab:hover:!selected { background-color: #81C784; }
QGroupBox { border: 1px solid #B7CBB7; border-radius: 4px; margin-top: 5px; padding: 1px; background-color: #FAFAFA; }
QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left; padding: 0 4px; font-weight: bold; font-size: 8pt; color: #1B5E20; }
QPushButton { background-color: #f0f0f5; color: #1d1d1f; border: 1px solid #d2d2d7; border-radius: 6px; padding: 5px 14px; min-height: 16px; font-weight: 600; font-size: 9pt; }
QPushButton:hover { background-color: #e4e4e9; border-color: #c0c0c5; }
QPushButton:pressed { background-color: #d1d1d6; }
QPushButton:default { background-color: #1F8A43; color: white; border: 1px solid #1F8A43; }
QPushButton:default:hover { background-color: #25A350; border-color: #25A350; }
QPushButton:default:pressed { background-color: #176632; }
QPushButton:disabled { background-color: #f7f7f9; color: #a1a1a6; border-color: #e1e1e6; }
QPushButton:flat { background: transparent; border: none; color: #1F8A43; }
QLineEdit, QTextEdit, QPlainTextEdit { border: 1px solid #A5D6A7; border-radius: 3px; padding: 1px 4px; background-color: white; color: #1B5E20; selection-background-color: #81C784; }
QLineEdit:focus, QTextEdit:focus, QPlainTextEdit:focus { border: 2px solid #43A047; }
QSpinBox, QDoubleSpinBox { border: 1px solid #A5D6A7; border-radius: 4px; padding: 2px 4px; padding-right: 18px; background-color: white; color: #1B5E20; min-height: 18px; }
QSpinBox:focus, QDoubleSpinBox:focus { border: 2px solid #43A047; }
QSpinBox::up-button, QDoubleSpinBox::up-button { subcontrol-origin: border; subcontrol-position: top right; width: 16px; border: none; border-top-right-radius: 4px; background-color: #2E7D32; }
QSpinBox::up-button:hover, QDoubleSpinBox::up-button:hover { background-color: #388E3C; }
QSpinBox::down-button, QDoubleSpinBox::down-button { subcontrol-origin: border; subcontrol-position: bottom right; width: 16px; border: none; border-bottom-right-radius: 4px; background-color: #2E7D32; }
QSpinBox::down-button:hover, QDoubleSpinBox::down-button:hover { background-color: #388E3C; }
QSpinBox::up-arrow, QDoubleSpinBox::up-arrow { image: url(:/icons/arrow_up.svg); width: 10px; height: 6px; }
QSpinBox::down-arrow, QDoubleSpinBox::down-arrow { image: url(:/icons/arrow_down.svg); width: 10px; height: 6px; }
QComboBox { border: 1px solid #A5D6A7; border-radius: 4px; padding: 2px 4px; padding-right: 16px; background-color: white; color: #1B5E20; min-height: 18px; }
QComboBox:focus { border: 2px solid #43A047; }
QComboBox::drop-down { subcontrol-origin: padding; subcontrol-position: center right; width: 16px; border: none; border-top-right-radius: 4px; border-bottom-right-radius: 4px; background-color: #2E7D32; }
QComboBox::drop-down:hover { background-color: #388E3C; }
QComboBox::down-arrow { image: url(:/icons/arrow_down.svg); width: 10px; height: 6px; }
QComboBox QAbstractItemView { border: 1px solid #A5D6A7; border-radius: 4px; background-color: #FFFFFF; color: #1B5E20; selection-background-color: #43A047; selection-color: #FFFFFF; padding: 4px; outline: none; }
QComboBox QAbstractItemView::item { padding: 4px 8px; border-radius: 3px; min-height: 20px; }
QComboBox QAbstractItemView::item:hover, QComboBox QAbstractItemView::item:selected { background-color: #E8F5E8; color: #1B5E20; }
QMessageBox { background-color: #ffffff; }
QMessageBox QLabel { color: #1d1d1f; font-size: 10pt; }
QDialog { background-color: #ffffff; color: #1d1d1f; }
QWidget, QLabel, QRadioButton { color: #1B5E20; }
QCheckBox { color: #1B5E20; spacing: 6px; }
QCheckBox::indicator { width: 18px; height: 18px; border: none; }
QCheckBox::indicator:unchecked { image: url(:/icons/check_unchecked.svg); }
QCheckBox::indicator:unchecked:hover { image: url(:/icons/check_hover.svg); }
QCheckBox::indicator:checked { image: url(:/icons/check_checked.svg); }
QCheckBox::indicator:checked:hover { image: url(:/icons/check_checked_hover.svg); }
QCheckBox::indicator:indeterminate, QCheckBox::indicator:indeterminate:hover { image: url(:/icons/check_indeterminate.svg); }
QRadioButton::indicator { width: 16px; height: 16px; border: 2px solid #A5D6A7; border-radius: 8px; background-color: white; }
QRadioButton::indicator:checked { background-color: #2E7D32; border-color: #2E7D32; }
QTableWidget, QTableView, QTreeWidget, QTreeView, QListWidget { border: 1px solid #A5D6A7; background-color: white; color: #1B5E20; alternate-background-color: #F1F8E9; gridline-color: #A5D6A7; selection-background-color: #81C784; selection-color: white; }
QTableWidget::item, QTableView::item, QTreeWidget::item, QTreeView::item, QListWidget::item { color: #1B5E20; }
QTableWidget::item:selected, QTableView::item:selected, QTreeWidget::item:selected, QTreeView::item:selected, QListWidget::item:selected { color: white; background-color: #43A047; }
QHeaderView::section { background-color: #66BB6A; color: white; padding: 2px; border: 1px solid #43A047; font-weight: bold; }
QScrollBar:vertical { width: 6px; background: transparent; }
QScrollBar:horizontal { height: 6px; background: transparent; }
QScrollBar::handle { background-color: #81C784; border-radius: 3px; }
QScrollBar::handle:vertical { min-height: 20px; }
QScrollBar::handle:horizontal { min-width: 20px; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0px; height: 0px; }
QStatusBar { background-color: #2F4F2F; color: #90EE90; border-top: 1px solid #1B5E20; }
QStatusBar QLabel { color: #90EE90; }
QSlider::groove:horizontal { border: 1px solid #A5D6A7; height: 4px; background-color: #E8F5E8; border-radius: 2px; }
QSlider::handle:horizontal { background-color: #43A047; border: 1px solid #388E3C; width: 14px; margin: -5px 0; border-radius: 7px; }
QSlider::handle:horizontal:hover { background-color: #66BB6A; }
QProgressBar { border: 1px solid #A5D6A7; border-radius: 4px; text-align: center; background-color: #E8F5E8; }
QProgressBar::chunk { background-color: #43A047; border-radius: 3px; }
QToolTip { background-color: #1F2420; color: #F7FFF7; border: 1px solid #3A5540; padding: 8px 11px; border-radius: 5px; font-size: 11px; font-weight: 600; margin: 0px; }
QSplitter::handle { background-color: #A5D6A7; }
QSplitter::handle:hover { background-color: #81C784; }
)QSS";

} // namespace

MenuTheme menuThemeFromSetting(const QString& contextMenuTheme)
{
    const QString key = contextMenuTheme.trimmed().toLower();
    if (key == QLatin1String("oscuro"))
        return MenuTheme::Dark;
    if (key == QLatin1String("verde"))
        return MenuTheme::Green;
    return MenuTheme::White;
}

QPalette applicationPalette()
{
    QPalette palette;
    const QColor darkGreen(0x1B, 0x5E, 0x20);
    palette.setColor(QPalette::Window, QColor(0xE8, 0xF5, 0xE8));
    palette.setColor(QPalette::WindowText, darkGreen);
    palette.setColor(QPalette::Text, darkGreen);
    palette.setColor(QPalette::BrightText, Qt::white);
    palette.setColor(QPalette::Base, QColor(0xFF, 0xFF, 0xFF));
    palette.setColor(QPalette::AlternateBase, QColor(0xF1, 0xF8, 0xE9));
    palette.setColor(QPalette::Highlight, QColor(0x43, 0xA0, 0x47));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Button, QColor(0xA5, 0xD6, 0xA7));
    palette.setColor(QPalette::ButtonText, darkGreen);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::ToolTipBase, kTooltipBase);
        palette.setColor(group, QPalette::ToolTipText, kTooltipText);
    }
    palette.setColor(QPalette::Link, darkGreen);
    palette.setColor(QPalette::PlaceholderText, QColor(0xBD, 0xBD, 0xBD));
    return palette;
}

void applyTooltipPalette()
{
    QPalette palette = QToolTip::palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::ToolTipBase, kTooltipBase);
        palette.setColor(group, QPalette::ToolTipText, kTooltipText);
        palette.setColor(group, QPalette::Window, kTooltipBase);
        palette.setColor(group, QPalette::WindowText, kTooltipText);
        palette.setColor(group, QPalette::Base, kTooltipBase);
        palette.setColor(group, QPalette::Text, kTooltipText);
    }
    QToolTip::setPalette(palette);
}

QString applicationStyleSheet(MenuTheme theme)
{
    return QString::fromLatin1(kFixedSheet) + menuStyleQss(theme);
}

void applyApplicationTheme(QApplication& app, const QString& contextMenuTheme)
{
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        app.setStyle(fusion);
    app.setPalette(applicationPalette());
    applyTooltipPalette();

    const MenuTheme theme = menuThemeFromSetting(contextMenuTheme);
    if (theme != currentMenuTheme()) {
        setCurrentMenuTheme(theme);
        const QWidgetList widgets = QApplication::allWidgets();
        for (QWidget* widget : widgets) {
            auto* menu = qobject_cast<QMenu*>(widget);
            if (menu == nullptr || !menu->property(kMenuThemeProperty).isValid())
                continue;
            const QVariant suppress = menu->property(kMenuSuppressNativeFrameProperty);
            applyMenuStyleC(menu, suppress.isValid() ? suppress.toBool() : true);
        }
    }

    app.setStyleSheet(applicationStyleSheet(currentMenuTheme()));
    applyTooltipPalette();
}

QString defaultFontFamily(const QStringList& installed, const QString& currentFamily)
{
    for (const char* wanted : {"Segoe UI", "Arial"}) {
        for (const QString& family : installed) {
            if (family.compare(QLatin1String(wanted), Qt::CaseInsensitive) == 0)
                return family;
        }
    }
    const QString current = currentFamily.trimmed();
    return current.isEmpty() ? QStringLiteral("Arial") : current;
}

void applyDefaultFont()
{
    const QString family =
        defaultFontFamily(QFontDatabase::families(), QApplication::font().family());
    QApplication::setFont(QFont(family, 9));
}

} // namespace Velmo
