#pragma once

// Message cards: the program's replacement for the stock message boxes. A frameless
// rounded card in the colours of the current menu theme, with a severity icon, a bold
// title, the text, a close cross and Spanish buttons.

#include <QList>
#include <QMessageBox>
#include <QString>

class QDialog;
class QWidget;

namespace Velmo
{

struct MsgCustomButton {
    QString text;   // shown unchanged
    int result = 0; // what showCustomMessage returns for this button
    int role = 0;   // 1: primary style; anything else: secondary
    bool isDefault = false;
};

class MsgBox
{
public:
    // While a message capture is active on this thread these three record the message
    // and return `defaultButton` without showing anything.
    static QMessageBox::StandardButton
    critical(QWidget* parent, const QString& title, const QString& text,
             QMessageBox::StandardButtons buttons = QMessageBox::Ok,
             QMessageBox::StandardButton defaultButton = QMessageBox::Ok);
    static QMessageBox::StandardButton
    warning(QWidget* parent, const QString& title, const QString& text,
            QMessageBox::StandardButtons buttons = QMessageBox::Ok,
            QMessageBox::StandardButton defaultButton = QMessageBox::Ok);
    static QMessageBox::StandardButton
    information(QWidget* parent, const QString& title, const QString& text,
                QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                QMessageBox::StandardButton defaultButton = QMessageBox::Ok);
    // Always shown: a question needs an answer.
    static QMessageBox::StandardButton
    question(QWidget* parent, const QString& title, const QString& text,
             QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No,
             QMessageBox::StandardButton defaultButton = QMessageBox::No);
};

// A card with exactly `buttons`; returns the clicked button's result, -1 when closed
// without one. Severity names: "informacion", "advertencia", "peligro"; others ask.
int showCustomMessage(QWidget* parent, const QString& title, const QString& text,
                      const QString& severity, const QList<MsgCustomButton>& buttons,
                      Qt::TextFormat format = Qt::AutoText);

// Sample cards built but not shown; the caller owns them.
QDialog* buildMessageCardDialogForTest(QWidget* parent, const QString& title, const QString& text,
                                       const QString& severity);
QDialog* buildCustomMessageForTest(QWidget* parent, const QString& title, const QString& text,
                                   const QString& severity, const QList<MsgCustomButton>& buttons);

} // namespace Velmo
