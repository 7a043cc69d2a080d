#include "ui/MenuStyle.h"

#include "testing/QtPrinters.h"
#include "testing/WidgetTestApplication.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>

using Velmo::MenuTheme;

namespace
{

// Restores the process-wide theme that a test changes.
class MenuStyleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VelmoTest::ensureWidgetApplication();
        m_saved = Velmo::currentMenuTheme();
    }
    void TearDown() override { Velmo::setCurrentMenuTheme(m_saved); }

private:
    MenuTheme m_saved = MenuTheme::White;
};

} // namespace

TEST_F(MenuStyleTest, EachThemeHasItsOwnColours)
{
    const struct {
        MenuTheme theme;
        const char* name;
        const char* background;
        const char* selected;
    } rows[] = {
        {MenuTheme::White, "blanco", "#FFFFFF", "#E8F5E8"},
        {MenuTheme::Dark, "oscuro", "#2B2F2C", "#43A047"},
        {MenuTheme::Green, "verde", "#E8F5E8", "#43A047"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Velmo::menuThemeName(row.theme), QString::fromLatin1(row.name));
        const QString qss = Velmo::menuStyleQss(row.theme);
        EXPECT_TRUE(qss.contains(
            QStringLiteral("QMenu { background-color: %1;").arg(QLatin1String(row.background))))
            << qss.toStdString();
        EXPECT_TRUE(qss.contains(QStringLiteral("QMenu::item:selected { background-color: %1;")
                                     .arg(QLatin1String(row.selected))))
            << qss.toStdString();
    }
    EXPECT_NE(Velmo::menuStyleQss(MenuTheme::White), Velmo::menuStyleQss(MenuTheme::Dark));
}

TEST_F(MenuStyleTest, ApplyRecordsTheThemeAndTheFrameChoice)
{
    Velmo::setCurrentMenuTheme(MenuTheme::Dark);
    QMenu framed;
    Velmo::applyMenuStyleC(&framed, false);
    EXPECT_EQ(framed.property(Velmo::kMenuThemeProperty).toString(), QStringLiteral("oscuro"));
    EXPECT_FALSE(framed.property(Velmo::kMenuSuppressNativeFrameProperty).toBool());
    EXPECT_FALSE(framed.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(framed.styleSheet(), Velmo::menuStyleQss(MenuTheme::Dark));

    QMenu frameless;
    Velmo::applyMenuStyleC(&frameless, true);
    EXPECT_TRUE(frameless.property(Velmo::kMenuSuppressNativeFrameProperty).toBool());
    EXPECT_TRUE(frameless.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(frameless.windowFlags().testFlag(Qt::Popup));
}

TEST_F(MenuStyleTest, ApplierStylesNewMenusOnceInstalled)
{
    Velmo::installMenuStyleC(qApp);
    Velmo::installMenuStyleC(qApp); // a second call installs nothing more
    const auto appliers = qApp->findChildren<Velmo::MenuStyleCApplier*>();
    EXPECT_EQ(appliers.size(), 1);

    Velmo::setCurrentMenuTheme(MenuTheme::Green);
    QMenu menu;
    menu.addAction(QStringLiteral("Abrir"));
    menu.ensurePolished();
    EXPECT_EQ(menu.property(Velmo::kMenuThemeProperty).toString(), QStringLiteral("verde"));
    EXPECT_EQ(menu.styleSheet(), Velmo::menuStyleQss(MenuTheme::Green));

    QMenu optedOut;
    optedOut.setProperty(Velmo::kMenuStyleOptOutProperty, true);
    optedOut.ensurePolished();
    EXPECT_FALSE(optedOut.property(Velmo::kMenuThemeProperty).isValid());
    EXPECT_TRUE(optedOut.styleSheet().isEmpty());
}
