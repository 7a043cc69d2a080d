#include "app/ui/ApplicationTheme.h"

#include "testing/QtPrinters.h"
#include "testing/WidgetTestApplication.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleFactory>
#include <QToolTip>

using Velmo::MenuTheme;

namespace
{

class ApplicationThemeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VelmoTest::ensureWidgetApplication();
        Velmo::setCurrentMenuTheme(MenuTheme::White);
    }
    void TearDown() override
    {
        qApp->setStyleSheet(QString());
        Velmo::setCurrentMenuTheme(MenuTheme::White);
    }
};

} // namespace

TEST(ApplicationThemeSetting, ContextMenuThemeWords)
{
    const struct {
        const char* setting;
        MenuTheme theme;
    } rows[] = {
        {" Oscuro ", MenuTheme::Dark}, {"oscuro", MenuTheme::Dark}, {"VERDE", MenuTheme::Green},
        {"blanco", MenuTheme::White},  {"", MenuTheme::White},      {"azul", MenuTheme::White},
        {"dark", MenuTheme::White},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.setting);
        EXPECT_EQ(Velmo::menuThemeFromSetting(QString::fromUtf8(row.setting)), row.theme);
    }
}

TEST(ApplicationThemeSetting, DefaultFontFamilyChoice)
{
    const struct {
        const char* name;
        QStringList installed;
        QString current;
        QString expected;
    } rows[] = {
        {"segoe_first", {"Arial", "Segoe UI"}, "DejaVu Sans", "Segoe UI"},
        {"arial_any_case", {"DejaVu Sans", "arial"}, "DejaVu Sans", "arial"},
        {"neither_keeps_current", {"DejaVu Sans"}, " Cantarell ", "Cantarell"},
        {"nothing_at_all", {}, "  ", "Arial"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Velmo::defaultFontFamily(row.installed, row.current), row.expected);
    }
}

TEST(ApplicationThemeSetting, FixedSheetLeavesMenusToTheMenuSheet)
{
    const QString sheet = Velmo::applicationStyleSheet(MenuTheme::Green);
    const QString menuSheet = Velmo::menuStyleQss(MenuTheme::Green);
    ASSERT_TRUE(sheet.endsWith(menuSheet));
    const QString fixed = sheet.left(sheet.size() - menuSheet.size());
    EXPECT_FALSE(fixed.contains(QRegularExpression(QStringLiteral("\\bQMenu\\b"))));
    EXPECT_TRUE(fixed.contains(QStringLiteral("QMenuBar { background-color: #43A047;")));
    EXPECT_TRUE(fixed.contains(QStringLiteral("QToolTip { background-color: #1F2420;")));
}

TEST_F(ApplicationThemeTest, PaletteStyleAndSheetAreApplied)
{
    // Another style first, so that the theme is seen choosing Fusion.
    qApp->setStyle(QStyleFactory::create(QStringLiteral("Windows")));
    ASSERT_EQ(qApp->style()->name().toLower(), QStringLiteral("windows"));
    Velmo::applyApplicationTheme(*qApp, QStringLiteral(" Oscuro "));

    const QPalette palette = QApplication::palette();
    EXPECT_EQ(palette.color(QPalette::Active, QPalette::Window), QColor(0xE8, 0xF5, 0xE8));
    EXPECT_EQ(palette.color(QPalette::Disabled, QPalette::Button), QColor(0xA5, 0xD6, 0xA7));
    EXPECT_EQ(palette.color(QPalette::Active, QPalette::Highlight), QColor(0x43, 0xA0, 0x47));
    EXPECT_EQ(palette.color(QPalette::Inactive, QPalette::PlaceholderText),
              QColor(0xBD, 0xBD, 0xBD));

    // Tooltips stay dark in every group, disabled widgets included.
    const QPalette tips = QToolTip::palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        SCOPED_TRACE(int(group));
        EXPECT_EQ(tips.color(group, QPalette::ToolTipBase), QColor(0x1F, 0x24, 0x20));
        EXPECT_EQ(tips.color(group, QPalette::ToolTipText), QColor(0xF7, 0xFF, 0xF7));
        EXPECT_EQ(tips.color(group, QPalette::Window), QColor(0x1F, 0x24, 0x20));
        EXPECT_EQ(tips.color(group, QPalette::Text), QColor(0xF7, 0xFF, 0xF7));
    }

    EXPECT_EQ(Velmo::currentMenuTheme(), MenuTheme::Dark);
    EXPECT_EQ(qApp->styleSheet(), Velmo::applicationStyleSheet(MenuTheme::Dark));
    EXPECT_TRUE(qApp->styleSheet().contains(QStringLiteral("QMenu { background-color: #2B2F2C;")));

    // Under a style sheet the application style is a wrapper; without it the base shows.
    qApp->setStyleSheet(QString());
    EXPECT_EQ(qApp->style()->name().toLower(), QStringLiteral("fusion"));
}

TEST_F(ApplicationThemeTest, ThemeChangeRestylesStyledMenusOnly)
{
    QMenu styled;
    Velmo::applyMenuStyleC(&styled, false); // white, native frame kept
    QMenu styledDefault;
    Velmo::applyMenuStyleC(&styledDefault, true);
    styledDefault.setProperty(Velmo::kMenuSuppressNativeFrameProperty, QVariant());
    QMenu plain;
    plain.setProperty(Velmo::kMenuStyleOptOutProperty, true);

    Velmo::applyApplicationTheme(*qApp, QStringLiteral("verde"));
    EXPECT_EQ(styled.property(Velmo::kMenuThemeProperty).toString(), QStringLiteral("verde"));
    EXPECT_EQ(styled.styleSheet(), Velmo::menuStyleQss(MenuTheme::Green));
    EXPECT_FALSE(styled.property(Velmo::kMenuSuppressNativeFrameProperty).toBool());
    // Without the frame property the frame is suppressed.
    EXPECT_TRUE(styledDefault.property(Velmo::kMenuSuppressNativeFrameProperty).toBool());
    EXPECT_FALSE(plain.property(Velmo::kMenuThemeProperty).isValid());
    EXPECT_TRUE(plain.styleSheet().isEmpty());

    // The same theme again restyles nothing.
    styled.setStyleSheet(QStringLiteral("QMenu { color: red; }"));
    Velmo::applyApplicationTheme(*qApp, QStringLiteral(" VERDE"));
    EXPECT_EQ(styled.styleSheet(), QStringLiteral("QMenu { color: red; }"));
}

TEST_F(ApplicationThemeTest, DefaultFontIsNinePoints)
{
    Velmo::applyDefaultFont();
    const QFont font = QApplication::font();
    EXPECT_EQ(font.pointSize(), 9);
    EXPECT_FALSE(font.italic());
    EXPECT_EQ(font.weight(), QFont::Normal);
    EXPECT_FALSE(font.family().trimmed().isEmpty());
}
