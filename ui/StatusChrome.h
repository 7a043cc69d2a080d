#pragma once

// The painted look of the dark status bars: fonts, line glyphs drawn in code, the
// button painter that draws every status button by its role, the bar background and
// the speech balloon of the status popovers and menus. A button's state lives in
// dynamic properties on the button ("sbRole", "sbGlyph", "sbActive", "sbNeutral",
// "sbGlyphChecked", "sbPartner"), so the chrome keeps no per-button objects.
// GUI thread only.

#include <QColor>
#include <QFont>
#include <QObject>
#include <QPainterPath>
#include <QPointF>
#include <QRect>
#include <QSize>

class QAbstractButton;
class QHBoxLayout;
class QLabel;
class QPainter;
class QStatusBar;
class QToolButton;
class QWidget;

namespace Velmo::Ui::StatusChrome
{

enum Role : int {
    Toggle = 0,
    Tab = 1,
    SplitMain = 2,
    SplitArrow = 3,
    MenuButton = 4,
    AddButton = 5,
    NorthReadout = 6,
    ViewSwitch = 7,
};

enum Glyph : int {
    None = 0,
    LineWeight = 1,
    Focus = 2,
    Cycle = 3,
    Grid = 4,
    Ortho = 5,
    RelativeOrtho = 6,
    Locked = 7,
    Unlocked = 8,
    TextScale = 9,
    Chevron = 10,
    Plus = 11,
    North = 12,
    Background = 13,
    SurveyPoint = 14,
    Search = 15,
    Page = 16,
    Snap = 17,
    Angle = 18,
};

// ---- Fonts ----------------------------------------------------------------------
// The application font at `weight` and `px` pixels; a fractional size goes through a
// point size from the primary screen's logical DPI (px points without a screen).
QFont uiFont(double px, int weight);
// The application font with a monospace family list, fixed pitch; a size within 0.01
// of a whole number is a pixel size, else a point size (72 DPI without a screen).
QFont monoFont(double px);
// Horizontal advance with floating-point metrics, rounded up.
int textWidth(const QFont& font, const QString& text);

// ---- Glyphs ---------------------------------------------------------------------
// Box of a glyph in pixels; (-1, -1) for None and unknown values.
QSize glyphBox(int glyph);
// Draws `glyph` with its local origin at `origin`. `checked` only matters for
// Background, which ignores `colour`.
void paintGlyph(QPainter& painter, int glyph, QPointF origin, const QColor& colour, bool checked);
void paintGlyphCentered(QPainter& painter, int glyph, const QRectF& rect, const QColor& colour,
                        bool checked);

// ---- Buttons --------------------------------------------------------------------
void install(QAbstractButton* button, int role, int glyph);
void refreshSize(QAbstractButton* button);
void linkSplit(QAbstractButton* main, QAbstractButton* arrow, int glyph);
QSize preferredSize(const QAbstractButton* button);
QRect popupMenuRect(const QToolButton* button);
QPainterPath segmentShape(const QRectF& rect, bool extendLeft, bool extendRight, double radius);
void fillOn(QPainter& painter, const QRectF& rect, bool extendLeft, bool extendRight, bool hovered);
void fillState(QPainter& painter, const QRectF& rect, bool extendLeft, bool extendRight,
               bool hovered, bool pressed);
void paintButton(QAbstractButton* button);

// The one event filter that paints every installed button instead of its style.
class ButtonPainter : public QObject
{
public:
    static ButtonPainter* instance();
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ButtonPainter() = default;
};

// ---- Balloon --------------------------------------------------------------------
// A dark speech balloon over `rect` whose caret points at x = anchorX (clamped 17 px
// inside the body), below the body or, with caretOnTop, above it.
void paintBalloon(QPainter& painter, const QRect& rect, double anchorX, bool caretOnTop);

// ---- Bar ------------------------------------------------------------------------
// Paints the bar's dark gradient under its children.
class BarPainter : public QObject
{
public:
    static BarPainter* instance();
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    BarPainter() = default;
};

// Styles the bar (28 px high, dark, no size grip) and returns the layout of its single
// row widget "statusChromeRow"; the row widget goes to outRow when given.
QHBoxLayout* styleStatusBar(QStatusBar* statusBar, QWidget** outRow = nullptr);
// A zone widget with a horizontal layout of the given spacing, added to `rowLayout`.
QHBoxLayout* makeZone(QHBoxLayout* rowLayout, int spacing, int stretch);

} // namespace Velmo::Ui::StatusChrome
