#include "ui/InputDialog.h"

#include "ui/SpanishButtonBoxFilter.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace Velmo
{

namespace
{

// Every input dialog: default flags, the card chrome, and a padded content layout.
QVBoxLayout* prepareCard(QDialog& dialog, const QString& title, int minimumWidth)
{
    dialog.setWindowTitle(title);
    dialog.setMinimumWidth(minimumWidth);
    QWidget* content = applyVelmaroscanTitleBar(&dialog, title, nullptr, true);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(16, 14, 16, 12);
    layout->setSpacing(10);
    return layout;
}

void addOkCancel(QDialog& dialog, QVBoxLayout* layout)
{
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(box, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(box);
}

void setOk(bool* ok, bool value)
{
    if (ok != nullptr)
        *ok = value;
}

QLabel* wrappedLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

} // namespace

QString getText(QWidget* parent, const QString& title, const QString& label,
                QLineEdit::EchoMode mode, const QString& text, bool* ok, Qt::WindowFlags /*flags*/,
                Qt::InputMethodHints hints)
{
    setOk(ok, false);
    QDialog dialog(parent);
    QVBoxLayout* layout = prepareCard(dialog, title, 360);
    layout->addWidget(wrappedLabel(label, &dialog));
    auto* edit = new QLineEdit(text, &dialog);
    edit->setEchoMode(mode);
    edit->setInputMethodHints(hints);
    edit->selectAll();
    layout->addWidget(edit);
    addOkCancel(dialog, layout);
    if (dialog.exec() != QDialog::Accepted)
        return text;
    setOk(ok, true);
    return edit->text();
}

QString getItem(QWidget* parent, const QString& title, const QString& label,
                const QStringList& items, int current, bool editable, bool* ok,
                Qt::WindowFlags /*flags*/, Qt::InputMethodHints hints)
{
    setOk(ok, false);
    const int clamped =
        items.isEmpty() ? 0 : std::clamp(current, 0, static_cast<int>(items.size()) - 1);
    QDialog dialog(parent);
    QVBoxLayout* layout = prepareCard(dialog, title, 380);
    layout->addWidget(wrappedLabel(label, &dialog));
    auto* combo = new QComboBox(&dialog);
    combo->addItems(items);
    combo->setEditable(editable);
    combo->setInputMethodHints(hints);
    if (!items.isEmpty())
        combo->setCurrentIndex(clamped);
    layout->addWidget(combo);
    addOkCancel(dialog, layout);
    if (dialog.exec() != QDialog::Accepted)
        return items.isEmpty() ? QString() : items.at(clamped);
    setOk(ok, true);
    return combo->currentText();
}

namespace
{

// The number card of getDouble and getInt: one labelled spin box of type Spin, which
// `setUp` gives its range and steps; `value` comes back when the card is cancelled.
template <typename Spin, typename T, typename SetUp>
T askNumber(QWidget* parent, const QString& title, const QString& label, T value, bool* ok,
            SetUp setUp)
{
    setOk(ok, false);
    QDialog dialog(parent);
    QVBoxLayout* layout = prepareCard(dialog, title, 340);
    auto* form = new QFormLayout;
    auto* spin = new Spin(&dialog);
    setUp(*spin);
    spin->setValue(value);
    form->addRow(label, spin);
    layout->addLayout(form);
    addOkCancel(dialog, layout);
    if (dialog.exec() != QDialog::Accepted)
        return value;
    setOk(ok, true);
    return spin->value();
}

} // namespace

double getDouble(QWidget* parent, const QString& title, const QString& label, double value,
                 double minValue, double maxValue, int decimals, bool* ok,
                 Qt::WindowFlags /*flags*/, double step)
{
    return askNumber<QDoubleSpinBox>(parent, title, label, value, ok, [&](QDoubleSpinBox& spin) {
        spin.setRange(minValue, maxValue);
        spin.setDecimals(decimals);
        spin.setSingleStep(step);
    });
}

int getInt(QWidget* parent, const QString& title, const QString& label, int value, int minValue,
           int maxValue, int step, bool* ok, Qt::WindowFlags /*flags*/)
{
    return askNumber<QSpinBox>(parent, title, label, value, ok, [&](QSpinBox& spin) {
        spin.setRange(minValue, maxValue);
        spin.setSingleStep(step);
    });
}

QColor getColor(const QColor& initial, QWidget* parent, const QString& title,
                QColorDialog::ColorDialogOptions options)
{
    QDialog dialog(parent);
    dialog.setMinimumSize(490, 520);
    const QString cardTitle = title.isEmpty() ? QObject::tr("Color del texto") : title;
    QWidget* content = applyVelmaroscanTitleBar(&dialog, cardTitle, nullptr, true);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* chooser = new QColorDialog(content);
    chooser->setWindowFlags(Qt::Widget);
    chooser->setOptions(options | QColorDialog::NoButtons | QColorDialog::DontUseNativeDialog);
    if (initial.isValid())
        chooser->setCurrentColor(initial);
    layout->addWidget(chooser, 1);

    auto* footer = new QWidget(content);
    footer->setStyleSheet(QStringLiteral("background: #f0f1f2; border-top: 1px solid #e1e3e5;"));
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(8);
    row->addStretch();
    auto* cancel = new QPushButton(QObject::tr("Cancelar"), footer);
    cancel->setStyleSheet(QStringLiteral("QPushButton { background: #ffffff; color: #1d1d1f; "
                                         "border: 1px solid #d2d2d7;border-radius: 6px; "
                                         "padding: 7px 18px; font-weight: 600; font-size: 9pt; "
                                         "}QPushButton:hover { background: #f0f0f5; }"));
    auto* accept = new QPushButton(QObject::tr("Aceptar"), footer);
    accept->setDefault(true);
    accept->setStyleSheet(QStringLiteral(
        "QPushButton { background: #1F8A43; color: white; border: none;border-radius: 6px; "
        "padding: 7px 18px; "
        "font-weight: 600; font-size: 9pt; }QPushButton:hover { background: #25A350; }"));
    for (QPushButton* button : {cancel, accept}) {
        button->setCursor(Qt::PointingHandCursor);
        button->setMinimumWidth(80);
        row->addWidget(button);
    }
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    QObject::connect(accept, &QPushButton::clicked, &dialog, &QDialog::accept);
    layout->addWidget(footer);

    if (dialog.exec() != QDialog::Accepted)
        return QColor();
    return chooser->currentColor();
}

} // namespace Velmo
