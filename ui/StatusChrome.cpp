#include "ui/StatusChrome.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionToolButton>
#include <QToolButton>
#include <QVariant>

#include <algorithm>
#include <cmath>

namespace Velmo::Ui::StatusChrome
{

namespace
{

constexpr int kArrowWidth = 17;

const QColor kIdle(0x9E, 0xA2, 0x9E);
const QColor kHot(0xF1, 0xF3, 0xF1);
const QColor kTabIdle(0xA6, 0xAA, 0xA6);
const QColor kNorthIdle(0xC9, 0xCC, 0xC9);

QColor whiteAlpha(int alpha)
{
    return QColor(255, 255, 255, alpha);
}

double screenDpiY()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return 0.0;
    return screen->logicalDotsPerInchY();
}

QPen strokePen(const QColor& colour, double width, double alphaFactor = 1.0)
{
    QColor c = colour;
    c.setAlphaF(std::clamp(c.alphaF() * alphaFactor, 0.0, 1.0));
    return QPen(c, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

int roleOf(const QAbstractButton* button)
{
    const QVariant v = button->property("sbRole");
    return v.isValid() ? v.toInt() : -1;
}

int glyphOf(const QAbstractButton* button)
{
    return button->property("sbGlyph").toInt();
}

QFont roleFont(const QAbstractButton* button, int role)
{
    switch (role) {
    case Toggle:
    case SplitMain:
    case MenuButton:
    case ViewSwitch:
        return uiFont(11, 650);
    case Tab:
        return uiFont(11, button->property("sbActive").toBool() ? 600 : 400);
    case NorthReadout:
        return monoFont(10.5);
    default:
        return uiFont(11, 400);
    }
}

QString sizeStyleSheet(int role, QSize size)
{
    QString sheet = QStringLiteral("QAbstractButton { border: none; background: transparent; "
                                   "padding: 0; margin: 0; min-width: %1px; max-width: %1px; "
                                   "min-height: %2px; max-height: %2px; }")
                        .arg(size.width())
                        .arg(size.height());
    if (role == MenuButton)
        sheet += QStringLiteral("QToolButton::menu-button { width: %1px; border: none; }"
                                "QToolButton::menu-arrow { image: none; width: 0; height: 0; }"
                                "QToolButton::menu-indicator { image: none; width: 0; }")
                     .arg(kArrowWidth);
    return sheet;
}

void applySize(QAbstractButton* button)
{
    const QSize size = preferredSize(button);
    const QString sheet = sizeStyleSheet(roleOf(button), size);
    if (button->styleSheet() != sheet)
        button->setStyleSheet(sheet);
    button->setFixedSize(size);
}

void drawCentredText(QPainter& p, const QRectF& rect, const QString& text, const QColor& colour)
{
    p.setPen(colour);
    p.drawText(rect, Qt::AlignCenter, text);
}

void paintChevronIn(QPainter& p, const QRectF& rect, const QColor& colour)
{
    const QPointF origin(rect.left() + 4 + (rect.width() - kArrowWidth) / 2,
                         rect.top() + (rect.height() - 6) / 2);
    paintGlyph(p, Chevron, origin, colour, false);
}

void paintDivider(QPainter& p, double x, double height, int alpha)
{
    p.setPen(QPen(whiteAlpha(alpha), 1));
    p.drawLine(QPointF(x, 5), QPointF(x, height - 5));
}

void washSegment(QPainter& p, const QRectF& rect, bool extendLeft, bool extendRight, bool pressed)
{
    p.setPen(Qt::NoPen);
    p.setBrush(whiteAlpha(pressed ? 31 : 26));
    p.drawPath(segmentShape(rect, extendLeft, extendRight, 5));
}

} // namespace

// ---- Fonts ----------------------------------------------------------------------

QFont uiFont(double px, int weight)
{
    QFont font = QApplication::font();
    font.setWeight(static_cast<QFont::Weight>(weight));
    if (std::abs(px - std::round(px)) < 1e-9 && px >= 1.0) {
        font.setPixelSize(static_cast<int>(std::lround(px)));
    } else {
        const double dpi = screenDpiY();
        font.setPointSizeF(dpi > 0.0 ? px * 72.0 / dpi : px);
    }
    return font;
}

QFont monoFont(double px)
{
    QFont font = QApplication::font();
    font.setFamilies(
        {QStringLiteral("Menlo"), QStringLiteral("Consolas"), QStringLiteral("Courier New")});
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    const double whole = std::round(px);
    if (std::abs(px - whole) <= 0.01 && whole >= 1.0) {
        font.setPixelSize(static_cast<int>(whole));
    } else {
        double dpi = screenDpiY();
        if (dpi <= 0.0)
            dpi = 72.0;
        font.setPointSizeF(px * 72.0 / dpi);
    }
    return font;
}

int textWidth(const QFont& font, const QString& text)
{
    if (text.isEmpty())
        return 0;
    return static_cast<int>(std::ceil(QFontMetricsF(font).horizontalAdvance(text) - 1e-9));
}

// ---- Glyphs ---------------------------------------------------------------------

QSize glyphBox(int glyph)
{
    static const QSize boxes[] = {
        QSize(-1, -1), QSize(18, 13), QSize(16, 16), QSize(16, 15), QSize(14, 14),
        QSize(14, 14), QSize(14, 14), QSize(13, 13), QSize(13, 13), QSize(17, 13),
        QSize(8, 6),   QSize(10, 10), QSize(9, 11),  QSize(14, 10), QSize(12, 12),
        QSize(12, 12), QSize(11, 12), QSize(14, 14), QSize(15, 12),
    };
    if (glyph < 0 || glyph > Angle)
        return QSize(-1, -1);
    return boxes[glyph];
}

void paintGlyph(QPainter& p, int glyph, QPointF origin, const QColor& colour, bool checked)
{
    if (glyph == None)
        return;
    p.save();
    if (glyph < 0 || glyph > Angle) {
        p.restore();
        return;
    }
    p.setRenderHint(QPainter::Antialiasing, true);
    p.translate(origin);
    p.setBrush(Qt::NoBrush);
    auto line = [&](double x1, double y1, double x2, double y2) {
        p.drawLine(QPointF(x1, y1), QPointF(x2, y2));
    };
    auto fill = [&]() {
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
    };
    switch (glyph) {
    case LineWeight: {
        const double ys[] = {1.6, 4.7, 8.0, 11.3};
        const double xs[] = {8.5, 11.5, 14.0, 16.5};
        const double ws[] = {1.0, 1.5, 2.0, 2.4};
        for (int i = 0; i < 4; ++i) {
            p.setPen(strokePen(colour, ws[i]));
            line(1.5, ys[i], xs[i], ys[i]);
        }
        break;
    }
    case Focus:
        p.setPen(strokePen(colour, 1.5));
        p.drawEllipse(QRectF(4.1, 4.1, 7.8, 7.8));
        p.setPen(strokePen(colour, 1.3, 0.75));
        line(8, 1, 8, 3.2);
        line(8, 12.8, 8, 15);
        line(1, 8, 3.2, 8);
        line(12.8, 8, 15, 8);
        fill();
        p.drawEllipse(QRectF(6.6, 6.6, 2.8, 2.8));
        break;
    case Cycle:
        p.setPen(strokePen(colour, 1.3, 0.7));
        p.drawRoundedRect(QRectF(1.2, 5.6, 9, 7), 1.5, 1.5);
        p.setPen(strokePen(colour, 1.5));
        p.drawRoundedRect(QRectF(5.6, 1.6, 9, 7), 1.5, 1.5);
        break;
    case Grid:
        p.scale(0.875, 0.875);
        p.setPen(strokePen(colour, 1.4));
        p.drawRoundedRect(QRectF(2.3, 2.3, 11.4, 11.4), 1.8, 1.8);
        line(6.1, 2.6, 6.1, 13.4);
        line(9.9, 2.6, 9.9, 13.4);
        line(2.6, 6.1, 13.4, 6.1);
        line(2.6, 9.9, 13.4, 9.9);
        break;
    case Ortho:
        p.scale(7.0 / 12.0, 7.0 / 12.0);
        p.setPen(strokePen(colour, 1.9));
        line(4, 20, 20, 20);
        line(4, 20, 4, 4);
        fill();
        p.drawRect(QRectF(4, 15, 5, 5));
        break;
    case RelativeOrtho:
        p.scale(7.0 / 12.0, 7.0 / 12.0);
        p.translate(8, 17);
        p.rotate(-24);
        p.translate(-8, -17);
        p.setPen(strokePen(colour, 1.9));
        line(8, 17, 21, 17);
        line(8, 17, 8, 4);
        fill();
        p.drawRect(QRectF(8, 12.5, 4.5, 4.5));
        break;
    case Locked:
    case Unlocked: {
        p.scale(13.0 / 24.0, 13.0 / 24.0);
        p.setPen(strokePen(colour, 2.1));
        p.drawRoundedRect(QRectF(5, 10, 14, 10), 2, 2);
        QPainterPath shackle;
        shackle.moveTo(8, 10);
        shackle.lineTo(8, 7);
        if (glyph == Locked) {
            shackle.arcTo(QRectF(8, 3, 8, 8), 180, -180);
            shackle.lineTo(16, 10);
        } else {
            shackle.arcTo(QRectF(8, 3, 8, 8), 180, -150.3);
        }
        p.drawPath(shackle);
        line(12, 14, 12, 16);
        break;
    }
    case TextScale: {
        const double dpi = screenDpiY();
        QFont small = QApplication::font();
        small.setWeight(QFont::Bold);
        small.setPointSizeF(dpi > 0.0 ? 612.0 / dpi : 8.5);
        QFont large = small;
        large.setPointSizeF(dpi > 0.0 ? 972.0 / dpi : 13.5);
        p.setPen(colour);
        p.setFont(small);
        p.drawText(QPointF(0.3, 12.2), QStringLiteral("A"));
        p.setFont(large);
        p.drawText(QPointF(6.4, 12.2), QStringLiteral("A"));
        break;
    }
    case Chevron: {
        p.setPen(strokePen(colour, 1.45));
        const QPointF pts[] = {QPointF(1.2, 4.6), QPointF(4, 1.6), QPointF(6.8, 4.6)};
        p.drawPolyline(pts, 3);
        break;
    }
    case Plus:
        p.setPen(strokePen(colour, 1.5));
        line(5, 1.2, 5, 8.8);
        line(1.2, 5, 8.8, 5);
        break;
    case North: {
        fill();
        const QPointF pts[] = {QPointF(4.5, 0.6), QPointF(8, 10.2), QPointF(4.5, 8),
                               QPointF(1, 10.2)};
        p.drawPolygon(pts, 4);
        break;
    }
    case Background:
        p.setPen(Qt::NoPen);
        p.setBrush(checked ? QColor(Qt::white) : QColor(0x11, 0x11, 0x11));
        p.drawRoundedRect(QRectF(0, 0, 14, 10), 3, 3);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(checked ? QColor(0, 0, 0, 64) : whiteAlpha(115), 1, Qt::SolidLine,
                      Qt::SquareCap, Qt::BevelJoin));
        p.drawRoundedRect(QRectF(0.5, 0.5, 13, 9), 2.5, 2.5);
        break;
    case SurveyPoint:
        p.setPen(strokePen(colour, 1.2));
        p.drawEllipse(QRectF(3.5, 3.5, 5, 5));
        line(6, 0.7, 6, 2.8);
        line(6, 9.2, 6, 11.3);
        line(0.7, 6, 2.8, 6);
        line(9.2, 6, 11.3, 6);
        break;
    case Search:
        p.setPen(strokePen(colour, 1.3));
        p.drawEllipse(QRectF(1.4, 1.4, 7.2, 7.2));
        line(7.7, 7.7, 11, 11);
        break;
    case Page: {
        p.setPen(strokePen(colour, 1.2));
        const QPointF outline[] = {QPointF(1.6, 1.1), QPointF(6.6, 1.1), QPointF(9.4, 3.9),
                                   QPointF(9.4, 10.9), QPointF(1.6, 10.9)};
        p.drawPolygon(outline, 5);
        const QPointF fold[] = {QPointF(6.6, 1.1), QPointF(6.6, 3.9), QPointF(9.4, 3.9)};
        p.drawPolyline(fold, 3);
        break;
    }
    case Snap: {
        QPainterPath clip;
        clip.addRect(QRectF(-1, -1, 16, 16));
        QPainterPath corner;
        corner.addRect(QRectF(0, 0, 8, 8));
        p.save();
        p.setClipPath(clip.subtracted(corner), Qt::IntersectClip);
        p.setPen(QPen(colour, 1.4, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        p.drawRect(QRectF(4, 4, 9, 9));
        p.restore();
        fill();
        p.drawRect(QRectF(1, 1, 6, 6));
        break;
    }
    case Angle: {
        p.setPen(strokePen(colour, 1.5));
        line(1.6, 10.6, 13.6, 10.6);
        line(1.6, 10.6, 8.799, 2.020);
        p.setPen(strokePen(colour, 1.25));
        p.drawArc(QRectF(1.6 - 6, 10.6 - 6, 12, 12), 0, 50 * 16);
        break;
    }
    default:
        break;
    }
    p.restore();
}

void paintGlyphCentered(QPainter& p, int glyph, const QRectF& rect, const QColor& colour,
                        bool checked)
{
    const QSize box = glyphBox(glyph);
    const QPointF origin(rect.left() + (rect.width() - box.width()) / 2.0,
                         rect.top() + (rect.height() - box.height()) / 2.0);
    paintGlyph(p, glyph, origin, colour, checked);
}

// ---- Buttons --------------------------------------------------------------------

QSize preferredSize(const QAbstractButton* button)
{
    if (button == nullptr)
        return QSize(24, 20);
    const int role = roleOf(button);
    const int glyph = glyphOf(button);
    const QFont font = roleFont(button, role);
    const QSize box = glyphBox(glyph);
    switch (role) {
    case Toggle:
        if (glyph != None && box.width() > 0)
            return QSize(std::max(24, box.width() + 12), 20);
        return QSize(std::max(24, textWidth(font, button->text()) + 12), 20);
    case Tab:
        return QSize(textWidth(font, button->text()) + 24, 20);
    case SplitMain:
        if (glyph != None && box.width() > 0)
            return QSize(box.width() + 11, 20);
        return QSize(textWidth(font, button->text()) + 11, 20);
    case SplitArrow:
        return QSize(kArrowWidth, 20);
    case MenuButton:
        return QSize(textWidth(font, button->text()) + 28, 20);
    case AddButton:
        return QSize(24, 24);
    case NorthReadout:
        return QSize(textWidth(font, QStringLiteral("N -180.0") + QChar(0x00B0)) + 30, 20);
    case ViewSwitch:
        return QSize(
            textWidth(font, QStringLiteral("2D")) + textWidth(font, QStringLiteral("3D")) + 24, 20);
    default:
        return QSize(24, 20);
    }
}

void install(QAbstractButton* button, int role, int glyph)
{
    if (button == nullptr)
        return;
    button->setProperty("sbRole", role);
    button->setProperty("sbGlyph", glyph);
    button->setAttribute(Qt::WA_Hover, true);
    button->setCursor(Qt::PointingHandCursor);
    button->removeEventFilter(ButtonPainter::instance());
    button->installEventFilter(ButtonPainter::instance());
    applySize(button);
    button->update();
}

void refreshSize(QAbstractButton* button)
{
    if (button == nullptr)
        return;
    applySize(button);
    button->update();
}

void linkSplit(QAbstractButton* main, QAbstractButton* arrow, int glyph)
{
    if (main == nullptr || arrow == nullptr)
        return;
    install(main, SplitMain, glyph);
    install(arrow, SplitArrow, None);
    arrow->setProperty("sbPartner", QVariant::fromValue(static_cast<QObject*>(main)));
    QPointer<QAbstractButton> guard(arrow);
    QObject::connect(main, &QAbstractButton::toggled, arrow, [guard](bool) {
        if (guard)
            guard->update();
    });
}

QRect popupMenuRect(const QToolButton* button)
{
    if (button == nullptr)
        return QRect();
    QStyleOptionToolButton option;
    option.initFrom(button);
    option.features = QStyleOptionToolButton::MenuButtonPopup | QStyleOptionToolButton::HasMenu;
    option.subControls = QStyle::SC_ToolButton | QStyle::SC_ToolButtonMenu;
    const QRect r = button->style()->subControlRect(QStyle::CC_ToolButton, &option,
                                                    QStyle::SC_ToolButtonMenu, button);
    if (r.width() > 0 && r.width() < button->width())
        return r;
    return QRect(button->width() - kArrowWidth, 0, kArrowWidth, button->height());
}

QPainterPath segmentShape(const QRectF& rect, bool extendLeft, bool extendRight, double radius)
{
    QRectF r = rect;
    if (extendLeft)
        r.setLeft(r.left() - 2 * radius);
    if (extendRight)
        r.setRight(r.right() + 2 * radius);
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    return path;
}

void fillOn(QPainter& p, const QRectF& rect, bool extendLeft, bool extendRight, bool hovered)
{
    p.save();
    p.setClipRect(rect, Qt::IntersectClip);
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    gradient.setColorAt(0, hovered ? QColor(0x66, 0xC4, 0x6B) : QColor(0x5C, 0xBA, 0x61));
    gradient.setColorAt(1, hovered ? QColor(0x4C, 0xAF, 0x50) : QColor(0x43, 0xA0, 0x47));
    p.setPen(Qt::NoPen);
    p.setBrush(gradient);
    p.drawPath(segmentShape(rect, extendLeft, extendRight, 5));
    QRectF inner = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    if (extendLeft)
        inner.setLeft(inner.left() - 9);
    if (extendRight)
        inner.setRight(inner.right() + 9);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(whiteAlpha(51), 1));
    p.drawRoundedRect(inner, 4.5, 4.5);
    p.restore();
}

void fillState(QPainter& p, const QRectF& rect, bool extendLeft, bool extendRight, bool hovered,
               bool pressed)
{
    if (!hovered && !pressed)
        return;
    p.save();
    p.setClipRect(rect, Qt::IntersectClip);
    p.setPen(Qt::NoPen);
    p.setBrush(whiteAlpha(pressed ? 31 : 19));
    p.drawPath(segmentShape(rect, extendLeft, extendRight, 5));
    p.restore();
}

void paintButton(QAbstractButton* button)
{
    if (button == nullptr)
        return;
    QPainter p(button);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    const bool enabled = button->isEnabled();
    if (!enabled)
        p.setOpacity(0.35);
    const bool hovered = enabled && button->underMouse();
    const bool pressed = button->isDown();
    const bool checked = button->isChecked();
    const QRectF rect(0, 0, button->width(), button->height());
    const int role = roleOf(button);
    int glyph = glyphOf(button);
    if (checked && button->property("sbGlyphChecked").isValid())
        glyph = button->property("sbGlyphChecked").toInt();
    p.setFont(roleFont(button, role));

    switch (role) {
    case Toggle: {
        QColor colour;
        if (checked && !button->property("sbNeutral").toBool()) {
            fillOn(p, rect, false, false, hovered);
            colour = Qt::white;
        } else {
            fillState(p, rect, false, false, hovered, pressed);
            colour = (hovered || pressed) ? kHot : kIdle;
        }
        if (glyph != None)
            paintGlyphCentered(p, glyph, rect, colour, checked);
        else
            drawCentredText(p, rect, button->text(), colour);
        break;
    }
    case Tab: {
        if (button->property("sbActive").toBool()) {
            QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
            gradient.setColorAt(0, QColor(0x4B, 0x4D, 0x4B));
            gradient.setColorAt(1, QColor(0x3E, 0x40, 0x3E));
            QPainterPath shape;
            shape.addRoundedRect(rect, 5, 5);
            p.setPen(Qt::NoPen);
            p.setBrush(gradient);
            p.drawPath(shape);
            p.save();
            p.setClipPath(shape);
            p.setPen(QPen(whiteAlpha(23), 1));
            p.drawLine(QPointF(0, 0.5), QPointF(rect.width(), 0.5));
            p.restore();
            drawCentredText(p, rect, button->text(), Qt::white);
        } else {
            fillState(p, rect, false, false, hovered, pressed);
            drawCentredText(p, rect, button->text(), (hovered || pressed) ? kHot : kTabIdle);
        }
        break;
    }
    case SplitMain: {
        QColor colour;
        if (checked) {
            fillOn(p, rect, false, true, false);
            if (hovered || pressed)
                washSegment(p, rect, false, true, pressed);
            colour = Qt::white;
        } else {
            fillState(p, rect, false, true, hovered, pressed);
            colour = (hovered || pressed) ? kHot : kIdle;
        }
        const QRectF inner = rect.adjusted(7, 0, -4, 0);
        if (glyph != None)
            paintGlyphCentered(p, glyph, inner, colour, checked);
        else
            drawCentredText(p, inner, button->text(), colour);
        break;
    }
    case SplitArrow: {
        const auto* partner =
            qobject_cast<const QAbstractButton*>(button->property("sbPartner").value<QObject*>());
        const bool on = partner != nullptr && partner->isChecked();
        QColor colour;
        if (on) {
            fillOn(p, rect, true, false, false);
            if (hovered || pressed)
                washSegment(p, rect, true, false, pressed);
            paintDivider(p, 0.5, rect.height(), 82);
            colour = Qt::white;
        } else {
            fillState(p, rect, true, false, hovered, pressed);
            paintDivider(p, 0.5, rect.height(), 23);
            colour = (hovered || pressed) ? kHot : kIdle;
        }
        paintChevronIn(p, rect, colour);
        break;
    }
    case MenuButton: {
        const auto* tool = qobject_cast<const QToolButton*>(button);
        const QRect menuPart = tool != nullptr ? popupMenuRect(tool)
                                               : QRect(button->width() - kArrowWidth, 0,
                                                       kArrowWidth, button->height());
        const QRectF menuRect(menuPart);
        const QRectF mainRect(0, 0, menuRect.left(), rect.height());
        const QPoint cursor = button->mapFromGlobal(QCursor::pos());
        const bool menuHot = hovered && menuPart.contains(cursor);
        const bool mainHot = hovered && !menuHot;
        if (checked)
            fillOn(p, rect, false, false, false);
        if (pressed || mainHot) {
            p.save();
            p.setClipRect(mainRect);
            p.setPen(Qt::NoPen);
            p.setBrush(whiteAlpha(checked ? 26 : 19));
            p.drawPath(segmentShape(mainRect, false, true, 5));
            p.restore();
        }
        if (pressed || menuHot) {
            p.save();
            p.setClipRect(menuRect);
            p.setPen(Qt::NoPen);
            p.setBrush(whiteAlpha(checked ? 26 : 19));
            p.drawPath(segmentShape(menuRect, true, false, 5));
            p.restore();
        }
        paintDivider(p, menuRect.left() + 0.5, rect.height(), checked ? 82 : 23);
        drawCentredText(p, mainRect.adjusted(7, 0, -4, 0), button->text(),
                        checked ? QColor(Qt::white) : (mainHot ? kHot : kIdle));
        paintChevronIn(p, menuRect, checked ? QColor(Qt::white) : (menuHot ? kHot : kIdle));
        break;
    }
    case AddButton:
        if (hovered || pressed) {
            p.setPen(Qt::NoPen);
            p.setBrush(whiteAlpha(pressed ? 31 : 19));
            p.drawRoundedRect(rect, 7, 7);
        }
        paintGlyphCentered(p, Plus, rect, (hovered || pressed) ? kHot : kIdle, false);
        break;
    case NorthReadout: {
        fillState(p, rect, false, false, hovered, pressed);
        const QFont font = monoFont(10.5);
        const int tw = textWidth(font, button->text());
        const QColor colour = (hovered || pressed) ? kHot : kNorthIdle;
        const double gx = (rect.width() - (tw + 14)) / 2.0;
        paintGlyph(p, North, QPointF(gx, (rect.height() - 11) / 2.0), colour, false);
        p.setFont(font);
        p.setPen(colour);
        p.drawText(QRectF(gx + 14, 0, tw + 2, rect.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   button->text());
        break;
    }
    case ViewSwitch: {
        const QFont font = p.font();
        const QRectF left(0, 0, textWidth(font, QStringLiteral("2D")) + 12, rect.height());
        const QRectF right(left.right(), 0, rect.width() - left.width(), rect.height());
        const QPoint cursor = button->mapFromGlobal(QCursor::pos());
        const bool leftHot = hovered && left.contains(cursor);
        const bool rightHot = hovered && right.contains(cursor);
        auto segment = [&](const QRectF& r, const QString& text, bool selected, bool hot) {
            if (selected) {
                fillOn(p, r, false, false, hot);
                drawCentredText(p, r, text, Qt::white);
            } else {
                fillState(p, r, false, false, hot, false);
                drawCentredText(p, r, text, hot ? kHot : kIdle);
            }
        };
        segment(left, QStringLiteral("2D"), !checked, leftHot);
        segment(right, QStringLiteral("3D"), checked, rightHot);
        break;
    }
    default:
        break;
    }
}

ButtonPainter* ButtonPainter::instance()
{
    // Lives until exit; buttons of any window share it.
    static ButtonPainter* painter = new ButtonPainter();
    return painter;
}

bool ButtonPainter::eventFilter(QObject* watched, QEvent* event)
{
    auto* button = qobject_cast<QAbstractButton*>(watched);
    if (button == nullptr)
        return false;
    switch (event->type()) {
    case QEvent::Paint:
        paintButton(button);
        return true;
    case QEvent::Enter:
    case QEvent::Leave:
    case QEvent::EnabledChange:
    case QEvent::HoverEnter:
    case QEvent::HoverLeave:
    case QEvent::HoverMove:
        button->update();
        return false;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        auto* tool = qobject_cast<QToolButton*>(button);
        if (mouse->button() != Qt::LeftButton || tool == nullptr || tool->menu() == nullptr ||
            roleOf(button) != MenuButton)
            return false;
        QRect part = popupMenuRect(tool);
        if (!part.contains(mouse->position().toPoint()))
            return false;
        if (part.isNull())
            part = tool->rect();
        QMenu* menu = tool->menu();
        const QPoint g = tool->mapToGlobal(QPoint(part.center().x(), part.top()));
        menu->ensurePolished();
        const QSize size = menu->sizeHint();
        menu->setProperty("caretGlobalX", g.x());
        menu->popup(QPoint(g.x() - size.width() / 2, g.y() - size.height() - 2));
        return true;
    }
    default:
        return false;
    }
}

// ---- Balloon --------------------------------------------------------------------

void paintBalloon(QPainter& p, const QRect& rect, double anchorX, bool caretOnTop)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    const QRectF body(rect.left() + 0.5, caretOnTop ? rect.top() + 7.5 : rect.top() + 0.5,
                      rect.width() - 1, rect.height() - 8);
    const double lo = body.left() + 17;
    const double hi = body.right() - 17;
    const double cx = lo <= hi ? std::clamp(anchorX, lo, hi) : (lo + hi) / 2;

    auto caret = [&](const QRectF& r, double tipOutside) {
        QPainterPath tri;
        if (caretOnTop) {
            tri.moveTo(cx - 7, r.top() + 1);
            tri.lineTo(cx, r.top() - tipOutside);
            tri.lineTo(cx + 7, r.top() + 1);
        } else {
            tri.moveTo(cx - 7, r.bottom() - 1);
            tri.lineTo(cx, r.bottom() + tipOutside);
            tri.lineTo(cx + 7, r.bottom() - 1);
        }
        tri.closeSubpath();
        return tri;
    };

    QPainterPath outer;
    outer.addRoundedRect(body, 10, 10);
    outer = outer.united(caret(body, 6.5));
    p.setPen(QPen(QColor(0, 0, 0, 153), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    p.setBrush(QColor(0x2A, 0x2B, 0x2A));
    p.drawPath(outer);

    const QRectF innerBody = body.adjusted(1, 1, -1, -1);
    QPainterPath inner;
    inner.addRoundedRect(innerBody, 9, 9);
    inner = inner.united(caret(innerBody, 5));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(whiteAlpha(26), 1));
    p.drawPath(inner);
    p.restore();
}

// ---- Bar ------------------------------------------------------------------------

BarPainter* BarPainter::instance()
{
    static BarPainter* painter = new BarPainter();
    return painter;
}

bool BarPainter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Paint)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr)
        return false;
    QPainter p(widget);
    const QRectF r = widget->rect();
    QLinearGradient gradient(r.topLeft(), r.bottomLeft());
    gradient.setColorAt(0, QColor(0x2B, 0x2C, 0x2B));
    gradient.setColorAt(1, QColor(0x23, 0x24, 0x23));
    p.fillRect(r, gradient);
    p.fillRect(QRectF(0, 0, r.width(), 1), QColor(0x0D, 0x0E, 0x0D));
    p.fillRect(QRectF(0, 1, r.width(), 1), whiteAlpha(14));
    return false;
}

QHBoxLayout* styleStatusBar(QStatusBar* statusBar, QWidget** outRow)
{
    if (statusBar == nullptr)
        return nullptr;
    statusBar->setFixedHeight(28);
    statusBar->setSizeGripEnabled(false);
    statusBar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    statusBar->setStyleSheet(QStringLiteral("QStatusBar { background: transparent; border: none; }"
                                            "QStatusBar::item { border: none; }"
                                            "QLabel { color: #d4d4d4; }"));
    statusBar->setContentsMargins(0, -2, 0, -1);
    statusBar->removeEventFilter(BarPainter::instance());
    statusBar->installEventFilter(BarPainter::instance());
    auto* row = new QWidget(statusBar);
    row->setObjectName(QStringLiteral("statusChromeRow"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(6, 0, 8, 0);
    layout->setSpacing(0);
    statusBar->addPermanentWidget(row, 1);
    if (outRow != nullptr)
        *outRow = row;
    return layout;
}

QHBoxLayout* makeZone(QHBoxLayout* rowLayout, int spacing, int stretch)
{
    if (rowLayout == nullptr)
        return nullptr;
    auto* zone = new QWidget(rowLayout->parentWidget());
    if (stretch == 0)
        zone->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    auto* layout = new QHBoxLayout(zone);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    rowLayout->addWidget(zone, stretch);
    return layout;
}

} // namespace Velmo::Ui::StatusChrome
