#pragma once

// A one-line labelled slider of the status balloons with a numeric readout: dragged,
// turned with the wheel or typed into, on a linear or a logarithmic scale. It reports
// to its owner through three callbacks and emits no signals of its own.

#include <QString>
#include <QWidget>

#include <functional>
#include <utility>

class QLineEdit;

namespace Velmo::Ui
{

class PopoverSliderRow : public QWidget
{
    Q_OBJECT
public:
    using Range = std::pair<double, double>;

    PopoverSliderRow(const QString& label, double minimum, double maximum, double step,
                     QWidget* parent, const QString& suffix = QString(), int decimals = 1);

    QString label;
    QString suffix;
    QString specialValueText;
    Range shownRange;
    Range baseRange;
    Range clampRange;
    double referenceValue = 0.0;
    bool logarithmic = false;
    double step = 1.0;
    double value = 0.0;
    int decimals = 1;
    bool dragging = false;
    bool gestureActive = false;
    QLineEdit* editor = nullptr;
    std::function<void(double)> valueEdited;
    std::function<void()> editStarted;
    std::function<void()> editFinished;

    void setValueQuietly(double v);
    void setSizeRange(double lower, double upper, double reference, double clampLower);

    // Mapping between values and the track, in the shown range.
    double fraction(double v) const;
    double valueAtFraction(double t) const;
    QString readoutText() const;
    // Widens `range` so it holds `v`.
    static Range widened(Range range, double v);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    double trackWidth() const;
    double valueAtPosition(double x) const;
    double clampLinear(double v) const;
    void applyUserValue(double v);
    void openGesture();
    void closeGesture();
    void beginManualEdit();
    void commitEditor();
    int readoutDecimals() const;
};

} // namespace Velmo::Ui
