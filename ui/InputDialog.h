#pragma once

// Small questions for a value or a choice, with the same arguments as the stock input
// functions but wearing the program's card chrome. `ok` may be null; when given it is
// false unless the user accepted. `flags` is accepted for compatibility and not applied.

#include <QColor>
#include <QColorDialog>
#include <QLineEdit>
#include <QString>
#include <QStringList>

class QWidget;

namespace Velmo
{

QString getText(QWidget* parent, const QString& title, const QString& label,
                QLineEdit::EchoMode mode = QLineEdit::Normal, const QString& text = QString(),
                bool* ok = nullptr, Qt::WindowFlags flags = Qt::WindowFlags(),
                Qt::InputMethodHints hints = Qt::ImhNone);

QString getItem(QWidget* parent, const QString& title, const QString& label,
                const QStringList& items, int current = 0, bool editable = true, bool* ok = nullptr,
                Qt::WindowFlags flags = Qt::WindowFlags(),
                Qt::InputMethodHints hints = Qt::ImhNone);

double getDouble(QWidget* parent, const QString& title, const QString& label, double value = 0,
                 double minValue = -2147483647, double maxValue = 2147483647, int decimals = 1,
                 bool* ok = nullptr, Qt::WindowFlags flags = Qt::WindowFlags(), double step = 1);

int getInt(QWidget* parent, const QString& title, const QString& label, int value = 0,
           int minValue = -2147483647, int maxValue = 2147483647, int step = 1, bool* ok = nullptr,
           Qt::WindowFlags flags = Qt::WindowFlags());

// An invalid colour means cancelled. An empty title gives "Color del texto".
QColor getColor(const QColor& initial = Qt::white, QWidget* parent = nullptr,
                const QString& title = QString(),
                QColorDialog::ColorDialogOptions options = QColorDialog::ColorDialogOptions());

} // namespace Velmo
