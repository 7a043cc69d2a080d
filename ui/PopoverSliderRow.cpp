#include "ui/PopoverSliderRow.h"

#include "ui/StatusBarPopover.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace Velmo::Ui
{

namespace
{

constexpr double kTrackX = 68.0;

// Rounds half away from zero.
double roundAway(double v)
{
    return std::round(v);
}

double logScale(double upper)
{
    return std::max(upper / 100.0, 1e-9);
}

double quantise(double f)
{
    if (f <= 0)
        return 0;
    const double q = f >= 1000 ? 10 : f >= 100 ? 1 : f >= 10 ? 0.1 : 0.01;
    return std::round(f / q) * q;
}

} // namespace

PopoverSliderRow::PopoverSliderRow(const QString& labelText, double minimum, double maximum,
                                   double stepSize, QWidget* parent, const QString& unit,
                                   int readoutDecimals)
    : QWidget(parent), label(labelText), suffix(unit), shownRange(minimum, maximum),
      baseRange(minimum, maximum), clampRange(minimum, maximum), step(stepSize),
      decimals(readoutDecimals)
{
    setFixedHeight(24);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::ClickFocus);
    setAccessibleName(label);
}

PopoverSliderRow::Range PopoverSliderRow::widened(Range range, double v)
{
    if (!std::isfinite(v))
        return range;
    range.second = std::max(range.second, v);
    if (v < range.first) {
        if (v > 0)
            range.first = v;
        else if (range.first <= 0)
            range.first = 0;
    }
    return range;
}

void PopoverSliderRow::setValueQuietly(double v)
{
    if (!std::isfinite(v))
        return;
    value = v;
    shownRange = widened(gestureActive ? shownRange : baseRange, v);
    update();
}

void PopoverSliderRow::setSizeRange(double lower, double upper, double reference, double clampLower)
{
    logarithmic = true;
    referenceValue = reference;
    clampRange = Range(clampLower, 10000.0);
    const Range oldShown = shownRange;
    baseRange = Range(lower, upper);
    if (gestureActive)
        shownRange = widened(widened(baseRange, oldShown.first), oldShown.second);
    else
        shownRange = widened(baseRange, value);
    update();
}

double PopoverSliderRow::fraction(double v) const
{
    const double lo = shownRange.first;
    const double hi = shownRange.second;
    if (hi <= lo)
        return 0;
    if (!logarithmic)
        return std::clamp((v - lo) / (hi - lo), 0.0, 1.0);
    double f;
    if (lo > 0) {
        f = std::log(std::max(lo, v) / lo) / std::log(hi / lo);
    } else {
        const double m = logScale(hi);
        f = std::log1p(std::max(v, 0.0) / m) / std::log1p(hi / m);
    }
    return std::clamp(f, 0.0, 1.0);
}

double PopoverSliderRow::valueAtFraction(double t) const
{
    const double lo = shownRange.first;
    const double hi = shownRange.second;
    if (!logarithmic) {
        const double v = roundAway((t * (hi - lo)) / step) * step + lo;
        return clampLinear(v);
    }
    double f = lo;
    if (lo < hi) {
        if (lo > 0)
            f = lo * std::pow(hi / lo, t);
        else
            f = std::expm1(t * std::log1p(hi / logScale(hi))) * logScale(hi);
    }
    return quantise(f);
}

double PopoverSliderRow::clampLinear(double v) const
{
    const double lo = std::min(clampRange.first, shownRange.first);
    const double hi = std::max(clampRange.second, shownRange.second);
    return std::clamp(v, lo, hi);
}

double PopoverSliderRow::trackWidth() const
{
    return width() - 132.0;
}

double PopoverSliderRow::valueAtPosition(double x) const
{
    const double tw = trackWidth();
    const double t = tw > 0 ? std::clamp((x - kTrackX) / tw, 0.0, 1.0) : 0.0;
    return valueAtFraction(t);
}

int PopoverSliderRow::readoutDecimals() const
{
    if (!logarithmic)
        return decimals;
    return std::abs(value) >= 1000 ? 0 : 2;
}

QString PopoverSliderRow::readoutText() const
{
    if (!specialValueText.isEmpty() && value <= 0)
        return specialValueText;
    return QString::number(value, 'f', readoutDecimals()) + suffix;
}

void PopoverSliderRow::applyUserValue(double v)
{
    if (!isEnabled())
        return;
    if (v == value || (v != 0 && value != 0 && qFuzzyCompare(v, value)))
        return;
    value = v;
    shownRange = widened(gestureActive ? shownRange : baseRange, v);
    update();
    if (valueEdited)
        valueEdited(value);
}

void PopoverSliderRow::openGesture()
{
    if (gestureActive)
        return;
    gestureActive = true;
    if (editStarted)
        editStarted();
}

void PopoverSliderRow::closeGesture()
{
    if (!gestureActive)
        return;
    gestureActive = false;
    if (editFinished)
        editFinished();
}

void PopoverSliderRow::mousePressEvent(QMouseEvent* event)
{
    if (!isEnabled()) {
        event->ignore();
        return;
    }
    if (editor != nullptr && editor->isVisible())
        commitEditor();
    dragging = false;
    const double x = event->position().x();
    if (x > width() - 60) {
        beginManualEdit();
        return;
    }
    if (x < 64)
        return;
    openGesture();
    dragging = true;
    applyUserValue(valueAtPosition(x));
}

void PopoverSliderRow::mouseMoveEvent(QMouseEvent* event)
{
    if (dragging && (event->buttons() & Qt::LeftButton))
        applyUserValue(valueAtPosition(event->position().x()));
}

void PopoverSliderRow::mouseReleaseEvent(QMouseEvent* event)
{
    const bool wasDragging = dragging;
    dragging = false;
    if (wasDragging)
        closeGesture();
    QWidget::mouseReleaseEvent(event);
}

void PopoverSliderRow::beginManualEdit()
{
    openGesture();
    if (editor == nullptr) {
        editor = new QLineEdit(this);
        editor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        editor->setStyleSheet(QStringLiteral(
            "QLineEdit { background: #3A3B3A; color: #FFFFFF; border: 1px solid rgba(255, 255, "
            "255, 36); border-radius: 4px; font-size: 11px; padding: 0 3px; }"));
        editor->installEventFilter(this);
        connect(editor, &QLineEdit::editingFinished, this, [this]() { commitEditor(); });
    }
    editor->setGeometry(width() - 60, 2, 58, height() - 4);
    editor->setText(!specialValueText.isEmpty() && value <= 0
                        ? specialValueText
                        : QString::number(value, 'f', readoutDecimals()));
    editor->show();
    editor->setFocus(Qt::OtherFocusReason);
    editor->selectAll();
}

void PopoverSliderRow::commitEditor()
{
    if (editor == nullptr || !editor->isVisible())
        return;
    QString s = editor->text().trimmed();
    s.replace(QLatin1Char(','), QLatin1Char('.'));
    const QString unit = suffix.trimmed();
    if (!unit.isEmpty())
        s.remove(unit);
    editor->hide();
    bool ok = false;
    double v = s.trimmed().toDouble(&ok);
    if (!ok && !specialValueText.isEmpty() &&
        specialValueText.compare(s, Qt::CaseInsensitive) == 0) {
        v = 0;
        ok = true;
    }
    if (ok && std::isfinite(v)) {
        v = std::clamp(v, clampRange.first, std::max(clampRange.first, clampRange.second));
        if (logarithmic) {
            v = std::round(100 * v) / 100;
        } else {
            const double lo = shownRange.first;
            v = clampLinear(roundAway((v - lo) / step) * step + lo);
        }
        applyUserValue(v);
    }
    closeGesture();
    update();
}

bool PopoverSliderRow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == editor && editor != nullptr) {
        if (event->type() == QEvent::ShortcutOverride &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            event->accept();
            return true;
        }
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            // Hidden first, so the focus loss that follows commits nothing.
            editor->hide();
            closeGesture();
            update();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PopoverSliderRow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange && !isEnabled()) {
        dragging = false;
        if (editor != nullptr)
            editor->hide();
        closeGesture();
    }
    QWidget::changeEvent(event);
}

void PopoverSliderRow::wheelEvent(QWheelEvent* event)
{
    if (!isEnabled()) {
        event->ignore();
        return;
    }
    int delta = event->angleDelta().y();
    if (delta == 0)
        delta = event->angleDelta().x();
    if (delta == 0) {
        event->accept();
        return;
    }
    openGesture();
    const double lo = shownRange.first;
    const double hi = shownRange.second;
    double v;
    if (!logarithmic) {
        v = clampLinear(roundAway(((delta > 0 ? step : -step) + value - lo) / step) * step + lo);
    } else {
        const double s = (event->modifiers() & Qt::AltModifier) ? 0.0025 : 0.01;
        const double f = std::clamp(fraction(value) + (delta > 0 ? s : -s), 0.0, 1.0);
        double u = lo;
        if (lo < hi) {
            if (lo > 0)
                u = lo * std::pow(hi / lo, f);
            else
                u = std::expm1(f * std::log1p(hi / logScale(hi))) * logScale(hi);
        }
        const double down = std::max(std::round((value - 0.01) * 100) / 100, lo);
        if (u > 0 || lo >= hi) {
            v = quantise(u);
            if (delta > 0 && v <= value)
                v = std::round((value + 0.01) * 100) / 100;
            else if (delta < 0 && v >= value)
                v = down;
        } else {
            v = delta > 0 ? std::round((value + 0.01) * 100) / 100 : (value <= 0 ? down : 0.0);
        }
        v = std::min(hi, std::max(v, lo));
    }
    applyUserValue(v);
    closeGesture();
    event->accept();
}

void PopoverSliderRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    if (!isEnabled())
        p.setOpacity(0.35);
    const int w = width();
    const int h = height();
    p.setFont(popoverFont(11.5, 400));
    p.setPen(kPopoverDim);
    p.drawText(QRect(4, 0, 56, h), Qt::AlignLeft | Qt::AlignVCenter, label);

    const double tw = trackWidth();
    const double ty = h / 2 - 2;
    p.setPen(Qt::NoPen);
    p.setBrush(kPopoverTrack);
    p.drawRoundedRect(QRectF(kTrackX, ty, tw, 4), 2, 2);
    const double fill = tw * fraction(value);
    if (fill > 0) {
        p.setBrush(kPopoverAccent);
        p.drawRoundedRect(QRectF(kTrackX, ty, fill, 4), 2, 2);
    }
    const double cy = ty + 2;
    if (logarithmic && referenceValue > 0) {
        const double rx = kTrackX + tw * fraction(referenceValue);
        p.setBrush(QColor(255, 255, 255, 150));
        p.drawRoundedRect(QRectF(rx - 0.75, cy - 5, 1.5, 10), 0.75, 0.75);
    }
    const double kx = kTrackX + fill;
    p.setBrush(QColor(0, 0, 0, 90));
    p.drawEllipse(QRectF(kx - 6, cy - 6 + 1, 12, 12));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(kx - 6, cy - 6, 12, 12));

    QFont mono = popoverFont(10.5, 400);
    mono.setFamilies(
        {QStringLiteral("Menlo"), QStringLiteral("Consolas"), QStringLiteral("Courier New")});
    mono.setStyleHint(QFont::Monospace, QFont::PreferDevice);
    mono.setFixedPitch(true);
    p.setFont(mono);
    p.setPen(kPopoverText);
    p.drawText(QRect(w - 56, 0, 52, h), Qt::AlignRight | Qt::AlignVCenter, readoutText());
}

} // namespace Velmo::Ui
