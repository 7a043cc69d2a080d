#pragma once

// Window chrome: the automatic UI density profile of a screen. The profile is a
// recommendation computed from what the screen reports; it never reads the
// configuration (callers replace its values by the configured ones in manual mode).

#include <QRect>

class QScreen;
class QWidget;

namespace Velmo::Ui
{

// The window that asks for a profile.
enum class UiSurface {
    Main = 0,
    LayoutDesigner = 1,
};

// What was measured from the screen.
struct UiScreenInfo {
    QRect availableGeometry;        // desktop minus task bar, device-independent pixels
    double logicalDpi = 96.0;       // within 50..360, else 96
    double physicalDpi = 96.0;      // within 50..360, else the logical DPI
    double devicePixelRatio = 1.0;  // clamped to 1..4
    double diagonalInches = 0.0;    // 0 when the physical size is implausible
    bool physicalSizeKnown = false; // 180..1800 mm wide and 100..1100 mm high
    bool compact = false;           // a laptop or a small usable area
    bool smallScreen = false;       // usable width <= 1280 or height <= 760
    bool highDensityLaptop = false; // a small physical screen with many pixels

    bool operator==(const UiScreenInfo&) const = default;
};

struct UiProfile {
    int scalePercent = 90;       // multiple of 5 within 85..130
    int sidebarWidth = 448;      // px
    int rowExtraPixels = -3;     // -3..+5 px added to list rows
    int sidebarMinWidth = 300;   // px
    int sidebarMaxWidth = 680;   // px
    bool startMaximized = false; // equals screen.compact
    UiScreenInfo screen;

    bool operator==(const UiProfile&) const = default;
};

// The raw facts a screen reports; the profile is a pure function of them.
struct UiScreenFacts {
    QRect availableGeometry;
    double logicalDpi = 96.0;
    double physicalDpi = 96.0;
    double devicePixelRatio = 1.0;
    double physicalWidthMm = 0.0;
    double physicalHeightMm = 0.0;
};

// The profile of a screen with these facts.
UiProfile profileForScreenFacts(const UiScreenFacts& facts, UiSurface surface);
// The profile made when there is no screen at all: 90 %, rows -3, not maximised.
UiProfile profileWithoutScreen();
// The profile of `screen`, the primary screen when null; profileWithoutScreen() when
// the application has no screen.
UiProfile autoProfileForScreen(QScreen* screen, UiSurface surface);
// The widget's screen, else its parent's, else the primary screen (null only when the
// application has no screen).
QScreen* screenForWidget(const QWidget* widget);

} // namespace Velmo::Ui
