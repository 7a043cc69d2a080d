#pragma once

// A rounded dark capsule holding a row of status buttons; with autoHide it is shown
// exactly while one of its widgets is visible.

#include <QWidget>

class QHBoxLayout;

namespace Velmo::Ui::StatusChrome
{

class StatusGroup : public QWidget
{
    Q_OBJECT
public:
    explicit StatusGroup(QWidget* parent = nullptr);

    bool autoHide = false;

    QHBoxLayout* boxLayout() const { return m_layout; }
    void addWidget(QWidget* widget);
    void syncVisibility();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QHBoxLayout* m_layout = nullptr;
};

// A thin divider painted with one faint light colour; the creator fixes its size.
class StatusSeparator : public QWidget
{
    Q_OBJECT
public:
    explicit StatusSeparator(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace Velmo::Ui::StatusChrome
