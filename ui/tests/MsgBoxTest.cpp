#include "ui/MsgBox.h"
#include "ui/InputDialog.h"
#include "ui/MenuStyle.h"
#include "ui/PropertyCardChrome.h"
#include "ui/ScopedMessageCapture.h"

#include "testing/QtPrinters.h"
#include "testing/WidgetTestApplication.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <thread>

namespace
{

using Velmo::MsgBox;
using Velmo::MsgCustomButton;
using Velmo::ScopedMessageCapture;

// Runs `action` on the first modal widget that appears, from a zero-delay timer, so the
// call under test can run its modal loop. A modal left open after 5 s is rejected so a
// broken case fails instead of hanging.
class ModalDriver
{
public:
    explicit ModalDriver(std::function<void(QWidget*)> action) : m_action(std::move(action))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal == nullptr)
                return;
            m_timer.stop();
            m_seen = true;
            m_action(modal);
        });
        m_timer.start(0);
        m_watchdog.setSingleShot(true);
        QObject::connect(&m_watchdog, &QTimer::timeout, [] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                dialog->reject();
        });
        m_watchdog.start(5000);
    }

    bool seen() const { return m_seen; }

private:
    std::function<void(QWidget*)> m_action;
    QTimer m_timer;
    QTimer m_watchdog;
    bool m_seen = false;
};

QList<QPushButton*> cardButtons(QWidget* card)
{
    QList<QPushButton*> buttons;
    for (QPushButton* button : card->findChildren<QPushButton*>()) {
        if (button->objectName() != QStringLiteral("vrMsgClose"))
            buttons.append(button);
    }
    std::sort(buttons.begin(), buttons.end(),
              [](QPushButton* a, QPushButton* b) { return a->geometry().x() < b->geometry().x(); });
    return buttons;
}

QStringList captions(const QList<QPushButton*>& buttons)
{
    QStringList texts;
    for (QPushButton* button : buttons)
        texts.append(button->text());
    return texts;
}

QPushButton* buttonWithText(QWidget* root, const QString& text)
{
    for (QPushButton* button : root->findChildren<QPushButton*>()) {
        if (button->text() == text && button->isVisible())
            return button;
    }
    return nullptr;
}

QImage badgeImage(QWidget* card)
{
    auto* badge = card->findChild<QLabel*>(QStringLiteral("vrMsgBadge"));
    return badge != nullptr ? badge->pixmap().toImage() : QImage();
}

class MessageCardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VelmoTest::ensureWidgetApplication();
        m_savedTheme = Velmo::currentMenuTheme();
        Velmo::setCurrentMenuTheme(Velmo::MenuTheme::White);
    }
    void TearDown() override { Velmo::setCurrentMenuTheme(m_savedTheme); }

private:
    Velmo::MenuTheme m_savedTheme = Velmo::MenuTheme::White;
};

TEST_F(MessageCardTest, CapturedMessagesAreRecordedAndNeverShown)
{
    using Call =
        QMessageBox::StandardButton (*)(QWidget*, const QString&, const QString&,
                                        QMessageBox::StandardButtons, QMessageBox::StandardButton);
    struct Row {
        const char* name;
        Call call;
        QString title;
        QString text;
        QMessageBox::StandardButton defaultButton;
        QString entry;
    };
    const Row rows[] = {
        {"warning", &MsgBox::warning, "Exportar", "Sin lotes", QMessageBox::Ok,
         "Exportar: Sin lotes"},
        {"blank title", &MsgBox::critical, "   ", "Error de lectura", QMessageBox::Ok,
         "Error de lectura"},
        {"leading blanks kept", &MsgBox::information, "  DXF", " listo ", QMessageBox::Cancel,
         "  DXF:  listo "},
    };
    ModalDriver watchdog([](QWidget* modal) { static_cast<QDialog*>(modal)->reject(); });
    ScopedMessageCapture capture;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.call(nullptr, row.title, row.text, QMessageBox::Ok | QMessageBox::Cancel,
                           row.defaultButton),
                  row.defaultButton);
        EXPECT_EQ(capture.messages.last(), row.entry);
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(capture.messages.size(), 3);
    EXPECT_FALSE(watchdog.seen());
}

TEST_F(MessageCardTest, NestedCapturesReceiveExactlyTheirOwnMessages)
{
    EXPECT_EQ(ScopedMessageCapture::active(), nullptr);
    ScopedMessageCapture outer;
    MsgBox::warning(nullptr, "A", "antes");
    {
        ScopedMessageCapture inner;
        EXPECT_EQ(ScopedMessageCapture::active(), &inner);
        EXPECT_EQ(inner.previous, &outer);
        MsgBox::warning(nullptr, "B", "dentro");
        EXPECT_EQ(inner.messages, QStringList{"B: dentro"});
    }
    EXPECT_EQ(ScopedMessageCapture::active(), &outer);
    MsgBox::critical(nullptr, "C", "después");
    EXPECT_EQ(outer.messages, (QStringList{"A: antes", "C: después"}));

    // Another thread's messages never reach this thread's capture.
    bool otherSawCapture = true;
    std::thread other(
        [&otherSawCapture] { otherSawCapture = ScopedMessageCapture::active() != nullptr; });
    other.join();
    EXPECT_FALSE(otherSawCapture);
}

TEST_F(MessageCardTest, QuestionIsShownEvenWhileCapturing)
{
    ScopedMessageCapture capture;
    ModalDriver driver(
        [](QWidget* modal) { buttonWithText(modal, QStringLiteral("Sí"))->click(); });
    EXPECT_EQ(MsgBox::question(nullptr, "Guardar", "¿Guardar cambios?"), QMessageBox::Yes);
    EXPECT_TRUE(driver.seen());
    EXPECT_TRUE(capture.messages.isEmpty());
}

TEST_F(MessageCardTest, ClosingWithoutAButtonResolvesTheResult)
{
    struct Row {
        const char* name;
        bool escape; // else the close cross
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton defaultButton;
        QMessageBox::StandardButton expected;
    };
    const Row rows[] = {
        {"yes no by escape", true, QMessageBox::Yes | QMessageBox::No, QMessageBox::No,
         QMessageBox::No},
        {"yes no by cross", false, QMessageBox::Yes | QMessageBox::No, QMessageBox::No,
         QMessageBox::No},
        {"ok cancel", true, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok,
         QMessageBox::Cancel},
        {"ok close", false, QMessageBox::Ok | QMessageBox::Close, QMessageBox::Ok,
         QMessageBox::Close},
        {"ok only", true, QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok},
        {"no buttons at all", false, QMessageBox::NoButton, QMessageBox::Retry, QMessageBox::Retry},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ModalDriver driver([&row](QWidget* modal) {
            if (row.escape)
                QTest::keyClick(modal, Qt::Key_Escape);
            else
                modal->findChild<QPushButton*>(QStringLiteral("vrMsgClose"))->click();
        });
        EXPECT_EQ(MsgBox::question(nullptr, "T", "texto", row.buttons, row.defaultButton),
                  row.expected);
        EXPECT_TRUE(driver.seen());
    }
}

TEST_F(MessageCardTest, StandardButtonsKeepTheirOrderAtTheRightEdge)
{
    QStringList seen;
    ModalDriver driver([&seen](QWidget* modal) {
        const QList<QPushButton*> buttons = cardButtons(modal);
        seen = captions(buttons);
        // All at the right edge: the last button ends at the right margin.
        EXPECT_EQ(buttons.last()->geometry().right(), modal->width() - 20 - 1);
        buttonWithText(modal, QStringLiteral("Guardar"))->click();
    });
    EXPECT_EQ(MsgBox::warning(nullptr, "T", "x",
                              QMessageBox::Yes | QMessageBox::Cancel | QMessageBox::Save,
                              QMessageBox::Cancel),
              QMessageBox::Save);
    EXPECT_EQ(seen, (QStringList{"Cancelar", "Sí", "Guardar"}));
}

TEST_F(MessageCardTest, PrimaryStyleAndDefaultButtonAreIndependent)
{
    ModalDriver driver([](QWidget* modal) {
        QPushButton* yes = buttonWithText(modal, QStringLiteral("Sí"));
        QPushButton* no = buttonWithText(modal, QStringLiteral("No"));
        EXPECT_TRUE(
            yes->styleSheet().startsWith(QStringLiteral("QPushButton { background: #1F8A43;")));
        EXPECT_TRUE(
            no->styleSheet().startsWith(QStringLiteral("QPushButton { background: #FFFFFF;")));
        EXPECT_TRUE(no->isDefault());
        EXPECT_FALSE(yes->isDefault());
        QTest::keyClick(modal, Qt::Key_Return);
    });
    EXPECT_EQ(MsgBox::question(nullptr, "T", "x"), QMessageBox::No);
}

TEST_F(MessageCardTest, CustomMessageSeverityButtonsAndResult)
{
    std::unique_ptr<QDialog> warningCard(
        Velmo::buildCustomMessageForTest(nullptr, "", "", "advertencia", {}));
    std::unique_ptr<QDialog> questionCard(
        Velmo::buildCustomMessageForTest(nullptr, "", "", "pregunta", {}));
    const QImage warningIcon = badgeImage(warningCard.get());
    const QImage questionIcon = badgeImage(questionCard.get());
    ASSERT_FALSE(warningIcon.isNull());
    ASSERT_FALSE(warningIcon == questionIcon); // images have no printer

    struct Row {
        const char* name;
        QString severity;
        QList<MsgCustomButton> buttons;
        QString click; // empty: the close cross
        QImage icon;
        int expected;
    };
    const QList<MsgCustomButton> two = {{"Reemplazar", 7, 1, false}, {"Conservar", 3, 0, true}};
    const Row rows[] = {
        {"capital warning, cross", "  ADVERTENCIA ", two, QString(), warningIcon, -1},
        {"accented name asks", "información", two, "Reemplazar", questionIcon, 7},
        {"default button by enter", "", two, "\n", questionIcon, 3},
        {"no buttons", "peligro", {}, QString(), QImage(), -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        int buttonCount = -1;
        QImage icon;
        ModalDriver driver([&](QWidget* modal) {
            buttonCount = static_cast<int>(cardButtons(modal).size());
            icon = badgeImage(modal);
            if (row.click.isEmpty())
                modal->findChild<QPushButton*>(QStringLiteral("vrMsgClose"))->click();
            else if (row.click == QStringLiteral("\n"))
                QTest::keyClick(modal, Qt::Key_Return);
            else
                buttonWithText(modal, row.click)->click();
        });
        EXPECT_EQ(
            Velmo::showCustomMessage(nullptr, "T", "x", row.severity, row.buttons, Qt::PlainText),
            row.expected);
        EXPECT_EQ(buttonCount, row.buttons.size());
        if (!row.icon.isNull()) {
            EXPECT_TRUE(icon == row.icon);
        }
    }
}

TEST_F(MessageCardTest, SampleCardHasSaveDiscardCancelWithSaveDefault)
{
    std::unique_ptr<QDialog> card(
        Velmo::buildMessageCardDialogForTest(nullptr, "T", "x", "peligro"));
    card->show();
    EXPECT_EQ(captions(cardButtons(card.get())), (QStringList{"Cancelar", "Descartar", "Guardar"}));
    EXPECT_TRUE(buttonWithText(card.get(), "Guardar")->isDefault());
    EXPECT_TRUE(
        card->findChild<QLabel*>(QStringLiteral("vrMsgBadge"))->styleSheet().contains("#FBEAE9"));
    EXPECT_TRUE(card->windowFlags().testFlag(Qt::FramelessWindowHint));
}

TEST_F(MessageCardTest, CardKeepsTheThemeItWasBuiltWith)
{
    Velmo::setCurrentMenuTheme(Velmo::MenuTheme::Dark);
    std::unique_ptr<QDialog> dark(
        Velmo::buildMessageCardDialogForTest(nullptr, "T", "x", "informacion"));
    Velmo::setCurrentMenuTheme(Velmo::MenuTheme::White);
    std::unique_ptr<QDialog> light(
        Velmo::buildMessageCardDialogForTest(nullptr, "T", "x", "informacion"));
    for (QDialog* card : {dark.get(), light.get()})
        card->resize(480, 160);
    const QImage darkImage = dark->grab().toImage();
    const QImage lightImage = light->grab().toImage();
    const int y = darkImage.height() / 2;
    EXPECT_EQ(darkImage.pixelColor(4, y), QColor(36, 49, 42));
    EXPECT_EQ(lightImage.pixelColor(4, y), QColor(Qt::white));
    // Outside the rounded corner the window stays transparent.
    EXPECT_EQ(darkImage.pixelColor(0, 0).alpha(), 0);
    EXPECT_TRUE(
        dark->findChild<QLabel*>(QStringLiteral("vrMsgTitle"))->styleSheet().contains("#FFFFFF"));
    EXPECT_TRUE(
        light->findChild<QLabel*>(QStringLiteral("vrMsgTitle"))->styleSheet().contains("#14281C"));
}

class InputDialogTest : public ::testing::Test
{
protected:
    void SetUp() override { VelmoTest::ensureWidgetApplication(); }
};

TEST_F(InputDialogTest, GetTextAcceptsTypedTextAndCancelKeepsTheInitialOne)
{
    bool ok = true;
    ModalDriver cancel([](QWidget* modal) {
        auto* box = modal->findChild<QDialogButtonBox*>();
        EXPECT_EQ(box->button(QDialogButtonBox::Ok)->text(), QStringLiteral("Aceptar"));
        EXPECT_TRUE(box->button(QDialogButtonBox::Ok)->isDefault());
        box->button(QDialogButtonBox::Cancel)->click();
    });
    EXPECT_EQ(Velmo::getText(nullptr, "Nombre", "Lote:", QLineEdit::Normal, "L-1", &ok),
              QStringLiteral("L-1"));
    EXPECT_FALSE(ok);

    ModalDriver type([](QWidget* modal) {
        auto* edit = modal->findChild<QLineEdit*>();
        EXPECT_EQ(edit->selectedText(), QStringLiteral("L-1"));
        QTest::keyClicks(edit, "L-2");
        QTest::keyClick(edit, Qt::Key_Return);
    });
    EXPECT_EQ(Velmo::getText(nullptr, "Nombre", "Lote:", QLineEdit::Normal, "L-1", &ok),
              QStringLiteral("L-2"));
    EXPECT_TRUE(ok);
}

TEST_F(InputDialogTest, GetItemClampsTheCurrentIndex)
{
    const QStringList items = {"A", "B", "C"};
    bool ok = false;
    ModalDriver accept([](QWidget* modal) {
        EXPECT_EQ(modal->findChild<QComboBox*>()->currentIndex(), 2);
        modal->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    EXPECT_EQ(Velmo::getItem(nullptr, "T", "Elija", items, 7, false, &ok), QStringLiteral("C"));
    EXPECT_TRUE(ok);

    ModalDriver cross([](QWidget* modal) {
        modal->findChild<QPushButton*>(Velmo::kCardCloseButtonName)->click();
    });
    EXPECT_EQ(Velmo::getItem(nullptr, "T", "Elija", items, -4, false, &ok), QStringLiteral("A"));
    EXPECT_FALSE(ok);

    ModalDriver empty([](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); });
    EXPECT_EQ(Velmo::getItem(nullptr, "T", "Elija", {}, 0, true, &ok), QString());
}

TEST_F(InputDialogTest, NumberDialogsClampIntoTheirRange)
{
    bool ok = false;
    ModalDriver acceptDouble([](QWidget* modal) {
        modal->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    EXPECT_EQ(Velmo::getDouble(nullptr, "T", "Escala", 250.0, 0.0, 100.0, 2, &ok), 100.0);
    EXPECT_TRUE(ok);

    ModalDriver typeInt([](QWidget* modal) {
        auto* spin = modal->findChild<QSpinBox*>();
        spin->setValue(spin->value() + spin->singleStep());
        modal->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    EXPECT_EQ(Velmo::getInt(nullptr, "T", "Copias", 4, 1, 10, 3, &ok), 7);

    ModalDriver cancelInt([](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); });
    EXPECT_EQ(Velmo::getInt(nullptr, "T", "Copias", 40, 1, 10, 1, &ok), 40);
    EXPECT_FALSE(ok);
}

TEST_F(InputDialogTest, GetColorTitleAndResult)
{
    QString title;
    ModalDriver cancel([&title](QWidget* modal) {
        for (QLabel* label : modal->findChildren<QLabel*>()) {
            if (label->text() == QStringLiteral("Color del texto"))
                title = label->text();
        }
        buttonWithText(modal, QStringLiteral("Cancelar"))->click();
    });
    EXPECT_FALSE(Velmo::getColor(Qt::red, nullptr, QString()).isValid());
    EXPECT_EQ(title, QStringLiteral("Color del texto"));

    ModalDriver accept(
        [](QWidget* modal) { buttonWithText(modal, QStringLiteral("Aceptar"))->click(); });
    EXPECT_EQ(Velmo::getColor(QColor(10, 20, 30), nullptr, QStringLiteral("Relleno")),
              QColor(10, 20, 30));
}

} // namespace
