#pragma once

// A labelled on/off switch row of the status balloons, with an animated knob.

#include <QAbstractButton>
#include <QPointer>
#include <QVariantAnimation>

namespace Velmo::Ui
{

class CenterLabelSwitchRow : public QAbstractButton
{
    Q_OBJECT
public:
    CenterLabelSwitchRow(const QString& text, QWidget* parent);

    QSize sizeHint() const override;

    double progress = 0.0;
    QVariantAnimation* animation = nullptr;
    QPointer<QWidget> companion;

    // Places the companion just left of the switch.
    void layoutCompanion();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};

} // namespace Velmo::Ui
