#include "ui/UiProfile.h"

#include "testing/QtPrinters.h"
#include "testing/WidgetTestApplication.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

using Velmo::Ui::UiProfile;
using Velmo::Ui::UiScreenFacts;
using Velmo::Ui::UiSurface;

namespace
{

struct ProfileRow {
    const char* name;
    UiScreenFacts facts;
    UiSurface surface;
    int scalePercent;
    int rowExtraPixels;
    bool compact;
    bool smallScreen;
    bool highDensityLaptop;
};

UiScreenFacts facts(int w, int h, double logicalDpi, double physicalDpi, double mmW, double mmH)
{
    UiScreenFacts f;
    f.availableGeometry = QRect(0, 0, w, h);
    f.logicalDpi = logicalDpi;
    f.physicalDpi = physicalDpi;
    f.physicalWidthMm = mmW;
    f.physicalHeightMm = mmH;
    return f;
}

} // namespace

// Screens of common laptops and desktops, worked by hand from the classification and
// scale rules.
TEST(UiProfile, ScreensGiveTheirScaleRowsAndCompactFlag)
{
    const ProfileRow rows[] = {
        // 1366 <= 1366: compact; 728 <= 760: small; P 90.
        {"laptop_1366x728", facts(1366, 728, 96, 100, 344, 194), UiSurface::Main, 90, -2, true,
         true, false},
        // 680 <= 700: P 88 (rounds to 90), rows -3; the designer takes 2 off: 86 -> 85.
        {"small_1280x680", facts(1280, 680, 96, 157, 310, 174), UiSurface::Main, 90, -3, true, true,
         false},
        {"small_1280x680_designer", facts(1280, 680, 96, 157, 310, 174), UiSurface::LayoutDesigner,
         85, -3, true, true, false},
        // 816 <= 820: compact, not small; P 95.
        {"laptop_1536x816", facts(1536, 816, 96, 141, 344, 194), UiSurface::Main, 95, -1, true,
         false, false},
        {"desktop_1920x1040", facts(1920, 1040, 96, 92, 527, 296), UiSurface::Main, 100, 0, false,
         false, false},
        // H >= 1400: P 105, rows +1 and +1 for R >= 105.
        {"desktop_2560x1400", facts(2560, 1400, 96, 109, 597, 336), UiSurface::Main, 105, 2, false,
         false, false},
        // physical DPI 163: + (163 - 110) / 8 = 6.625 -> 111.6 -> 112 -> 110.
        {"desktop_3840x2100", facts(3840, 2100, 96, 163, 597, 336), UiSurface::Main, 110, 2, false,
         false, false},
        // diagonal 14.03 in, Dmin 1160 > 900: not compact, high density: 100 + 8 + 16.5.
        {"dense_laptop_1920x1160", facts(1920, 1160, 96, 242, 302, 189), UiSurface::Main, 120, 4,
         false, false, true},
        {"no_physical_size", facts(1920, 1040, 96, 92, 0, 0), UiSurface::Main, 100, 0, false, false,
         false},
        // logical 1.5: +10; physical 144: +4.25 -> 119.25 -> 119 -> 120.
        {"hidpi_no_size", facts(2560, 1400, 144, 144, 0, 0), UiSurface::Main, 120, 4, false, false,
         false},
        // 13.7 in (300 x 175 mm) with a smaller side of 900: compact by the diagonal, and a
        // dense laptop: 95 + 8 = 103 -> 105, rows -1 + 1.
        {"small_diagonal_1600x900", facts(1600, 900, 96, 136, 300, 175), UiSurface::Main, 105, 0,
         true, false, true},
    };
    for (const ProfileRow& row : rows) {
        SCOPED_TRACE(row.name);
        const UiProfile p = Velmo::Ui::profileForScreenFacts(row.facts, row.surface);
        EXPECT_EQ(p.scalePercent, row.scalePercent);
        EXPECT_EQ(p.rowExtraPixels, row.rowExtraPixels);
        EXPECT_EQ(p.screen.compact, row.compact);
        EXPECT_EQ(p.startMaximized, row.compact);
        EXPECT_EQ(p.screen.smallScreen, row.smallScreen);
        EXPECT_EQ(p.screen.highDensityLaptop, row.highDensityLaptop);
        EXPECT_EQ(p.screen.availableGeometry, row.facts.availableGeometry);
        EXPECT_EQ(p.sidebarWidth, 448);
        EXPECT_EQ(p.sidebarMinWidth, 300);
        EXPECT_EQ(p.sidebarMaxWidth, 680);
    }
}

TEST(UiProfile, ImplausibleDpiAndSizesAreReplaced)
{
    const struct {
        const char* name;
        UiScreenFacts facts;
        double logicalDpi;
        double physicalDpi;
        bool sizeKnown;
    } rows[] = {
        {"logical_400", facts(1920, 1040, 400, 100, 527, 296), 96, 100, true},
        {"logical_30", facts(1920, 1040, 30, 100, 527, 296), 96, 100, true},
        {"physical_40_takes_logical", facts(1920, 1040, 120, 40, 527, 296), 120, 120, true},
        {"too_narrow_170mm", facts(1920, 1040, 96, 96, 170, 100), 96, 96, false},
        {"too_high_1200mm", facts(1920, 1040, 96, 96, 600, 1200), 96, 96, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const UiProfile p = Velmo::Ui::profileForScreenFacts(row.facts, UiSurface::Main);
        EXPECT_EQ(p.screen.logicalDpi, row.logicalDpi);
        EXPECT_EQ(p.screen.physicalDpi, row.physicalDpi);
        EXPECT_EQ(p.screen.physicalSizeKnown, row.sizeKnown);
        if (!row.sizeKnown) {
            EXPECT_EQ(p.screen.diagonalInches, 0.0);
        }
    }
}

TEST(UiProfile, NoScreenGivesTheFallbackProfile)
{
    const UiProfile p = Velmo::Ui::profileWithoutScreen();
    EXPECT_EQ(p.scalePercent, 90);
    EXPECT_EQ(p.rowExtraPixels, -3);
    EXPECT_FALSE(p.startMaximized);
    EXPECT_FALSE(p.screen.compact);
    EXPECT_TRUE(p.screen.availableGeometry.isEmpty());
}

TEST(UiProfile, LiveScreenMatchesItsFacts)
{
    VelmoTest::ensureWidgetApplication();
    QWidget widget;
    QScreen* screen = Velmo::Ui::screenForWidget(&widget);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(Velmo::Ui::screenForWidget(nullptr), QGuiApplication::primaryScreen());
    const UiProfile p = Velmo::Ui::autoProfileForScreen(nullptr, UiSurface::Main);
    EXPECT_EQ(p.screen.availableGeometry, screen->availableGeometry());
}
