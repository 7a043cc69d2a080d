#include "ui/SpanishButtonBoxFilter.h"
#include "ui/PropertyCardChrome.h"
#include "ui/SettingsEmbedRequest.h"

#include "testing/QtPrinters.h"
#include "testing/WidgetTestApplication.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{

using Velmo::applyVelmaroscanTitleBar;

class DialogTitleBarTest : public ::testing::Test
{
protected:
    void SetUp() override { VelmoTest::ensureWidgetApplication(); }

    // A card dialog with one button box of `buttons` inside its content widget.
    QDialogButtonBox* addBox(QDialog& dialog, QDialogButtonBox::StandardButtons buttons)
    {
        QWidget* content = applyVelmaroscanTitleBar(&dialog, QStringLiteral("Prueba"));
        auto* layout = new QVBoxLayout(content);
        auto* box = new QDialogButtonBox(buttons, content);
        layout->addWidget(box);
        return box;
    }

    static int primaryCount(QDialogButtonBox* box)
    {
        int count = 0;
        for (QAbstractButton* button : box->buttons())
            count += button->property(Velmo::kPrimaryButtonProperty).toBool() ? 1 : 0;
        return count;
    }
};

TEST_F(DialogTitleBarTest, OkCancelGetSpanishCaptionsAndOkBecomesPrimaryDefault)
{
    QDialog dialog;
    QDialogButtonBox* box = addBox(dialog, QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    dialog.show();
    QPushButton* ok = box->button(QDialogButtonBox::Ok);
    QPushButton* cancel = box->button(QDialogButtonBox::Cancel);
    EXPECT_EQ(ok->text(), QStringLiteral("Aceptar"));
    EXPECT_EQ(cancel->text(), QStringLiteral("Cancelar"));
    EXPECT_TRUE(ok->isDefault());
    EXPECT_TRUE(ok->property(Velmo::kPrimaryButtonProperty).toBool());
    EXPECT_EQ(primaryCount(box), 1);
    // The primary rule of the sheet paints the button filled green with white text.
    const QImage image = ok->grab().toImage();
    EXPECT_EQ(image.pixelColor(image.width() / 2, 2), QColor(0x1F, 0x8A, 0x43));
    const QString sheet = dialog.styleSheet();
    EXPECT_TRUE(
        sheet.contains(QStringLiteral("[vrPrimario=\"true\"]:hover { background: #25A350; }")));
    EXPECT_TRUE(
        sheet.contains(QStringLiteral("[vrPrimario=\"true\"]:pressed { background: #187435; }")));
}

struct CaptionRow {
    const char* name;
    QDialogButtonBox::StandardButtons buttons;
    QDialogButtonBox::StandardButton presetDefault;   // NoButton: none preset
    QDialogButtonBox::StandardButton expectedPrimary; // NoButton: none expected
    std::vector<std::pair<QDialogButtonBox::StandardButton, QString>> captions;
};

TEST_F(DialogTitleBarTest, CaptionsAndPrimaryChoicePerBox)
{
    using B = QDialogButtonBox;
    const QString qtSaveAll = B(B::SaveAll).button(B::SaveAll)->text();
    const std::vector<CaptionRow> rows = {
        {"preset cancel stays default", B::Ok | B::Cancel, B::Cancel, B::Cancel, {}},
        {"reject roles only",
         B::Cancel | B::Close,
         B::NoButton,
         B::NoButton,
         {{B::Cancel, QStringLiteral("Cancelar")}, {B::Close, QStringLiteral("Cerrar")}}},
        {"yes no",
         B::Yes | B::No,
         B::NoButton,
         B::Yes,
         {{B::Yes, QStringLiteral("Sí")}, {B::No, QStringLiteral("No")}}},
        {"save all keeps Qt caption",
         B::SaveAll | B::Discard,
         B::NoButton,
         B::SaveAll,
         {{B::SaveAll, qtSaveAll}, {B::Discard, QStringLiteral("Descartar")}}},
        {"remaining captions",
         B::Apply | B::Save | B::Open | B::Reset | B::RestoreDefaults | B::Help,
         B::NoButton,
         B::Save,
         {{B::Apply, QStringLiteral("Aplicar")},
          {B::Save, QStringLiteral("Guardar")},
          {B::Open, QStringLiteral("Abrir")},
          {B::Reset, QStringLiteral("Restablecer")},
          {B::RestoreDefaults, QStringLiteral("Restaurar valores")},
          {B::Help, QStringLiteral("Ayuda")}}},
        {"retry ignore abort",
         B::Retry | B::Ignore | B::Abort,
         B::NoButton,
         B::Retry, // Qt gives Retry the accept role
         {{B::Retry, QStringLiteral("Reintentar")},
          {B::Ignore, QStringLiteral("Ignorar")},
          {B::Abort, QStringLiteral("Abortar")}}},
    };
    for (const CaptionRow& row : rows) {
        SCOPED_TRACE(row.name);
        QDialog dialog;
        QDialogButtonBox* box = addBox(dialog, row.buttons);
        if (row.presetDefault != B::NoButton)
            box->button(row.presetDefault)->setDefault(true);
        dialog.show();
        for (const auto& [button, caption] : row.captions)
            EXPECT_EQ(box->button(button)->text(), caption);
        if (row.expectedPrimary == B::NoButton) {
            EXPECT_EQ(primaryCount(box), 0);
        } else {
            QPushButton* primary = box->button(row.expectedPrimary);
            EXPECT_TRUE(primary->isDefault());
            EXPECT_TRUE(primary->property(Velmo::kPrimaryButtonProperty).toBool());
            EXPECT_EQ(primaryCount(box), 1);
        }
    }
}

TEST_F(DialogTitleBarTest, OwnButtonsKeepTheirTextAndReshowKeepsOnePrimary)
{
    QDialog dialog;
    QDialogButtonBox* box = addBox(dialog, QDialogButtonBox::Ok);
    QPushButton* own = box->addButton(QStringLiteral("Exportar"), QDialogButtonBox::ActionRole);
    dialog.show();
    dialog.hide();
    box->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    dialog.show();
    EXPECT_EQ(box->button(QDialogButtonBox::Ok)->text(), QStringLiteral("Aceptar"));
    EXPECT_EQ(own->text(), QStringLiteral("Exportar"));
    EXPECT_EQ(primaryCount(box), 1);
}

TEST_F(DialogTitleBarTest, NotClosableHidesCrossButKeepsHeaderWidget)
{
    for (bool closable : {true, false}) {
        SCOPED_TRACE(closable);
        QDialog dialog;
        auto* extra = new QLabel(QStringLiteral("extra"));
        QWidget* content = applyVelmaroscanTitleBar(&dialog, QStringLiteral("T"), extra, closable);
        ASSERT_NE(content, nullptr);
        EXPECT_EQ(content->objectName(), QStringLiteral("vrContent"));
        dialog.show();
        auto* cross = dialog.findChild<QPushButton*>(Velmo::kCardCloseButtonName);
        ASSERT_NE(cross, nullptr);
        EXPECT_EQ(cross->isVisible(), closable);
        EXPECT_TRUE(extra->isVisible());
        EXPECT_TRUE(dialog.isSizeGripEnabled());
        EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::FramelessWindowHint));
    }
}

TEST_F(DialogTitleBarTest, CrossRejects)
{
    QDialog dialog;
    applyVelmaroscanTitleBar(&dialog, QStringLiteral("T"));
    dialog.show();
    dialog.findChild<QPushButton*>(Velmo::kCardCloseButtonName)->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(DialogTitleBarTest, EmbeddedPageGetsSheetOnlyAndLowersTheRequest)
{
    QDialog dialog;
    dialog.setStyleSheet(QStringLiteral("QLabel { color: red; }"));
    Velmo::settingsEmbedRequestFlag() = true;
    QDialogButtonBox* box = addBox(dialog, QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    EXPECT_FALSE(Velmo::settingsEmbedRequestFlag());
    dialog.show();
    EXPECT_FALSE(dialog.isSizeGripEnabled());
    EXPECT_TRUE(dialog.property(Velmo::kSettingsEmbeddedProperty).toBool());
    EXPECT_EQ(dialog.findChild<QPushButton*>(Velmo::kCardCloseButtonName), nullptr);
    EXPECT_NE(box->button(QDialogButtonBox::Ok)->text(), QStringLiteral("Aceptar"));
    EXPECT_EQ(primaryCount(box), 0);
    EXPECT_TRUE(dialog.styleSheet().startsWith(QStringLiteral("QLabel { color: red; }")));
    EXPECT_TRUE(dialog.styleSheet().endsWith(Velmo::dialogCardStyleSheet()));

    // The next dialog built on this thread is a window again.
    QDialog next;
    addBox(next, QDialogButtonBox::Ok);
    EXPECT_TRUE(next.isSizeGripEnabled());
}

TEST_F(DialogTitleBarTest, OwnStyleSheetStaysBeforeTheCardSheets)
{
    QDialog dialog;
    const QString own = QStringLiteral("QLineEdit { color: #123456; }");
    dialog.setStyleSheet(own);
    applyVelmaroscanTitleBar(&dialog, QStringLiteral("T"));
    EXPECT_TRUE(dialog.styleSheet().startsWith(own));
    EXPECT_TRUE(dialog.styleSheet().endsWith(Velmo::dialogCardStyleSheet()));
}

} // namespace
