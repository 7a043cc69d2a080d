#pragma once

// A small colour chip (shape 0) or colour circle with an optional fill dot (shape 1).

#include <QAbstractButton>
#include <QColor>
#include <QList>

namespace Velmo::Ui
{

class PopoverColorSwatch : public QAbstractButton
{
    Q_OBJECT
public:
    explicit PopoverColorSwatch(QWidget* parent);

    QList<QColor> colors;
    int shape = 0;
    bool hasFill = false;
    QColor fillColor;

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

} // namespace Velmo::Ui
