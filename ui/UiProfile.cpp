#include "ui/UiProfile.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace Velmo::Ui
{

namespace
{

double validDpi(double dpi, double fallback)
{
    if (!std::isfinite(dpi) || dpi < 50.0 || dpi > 360.0)
        return fallback;
    return dpi;
}

} // namespace

UiProfile profileWithoutScreen()
{
    return UiProfile{};
}

UiProfile profileForScreenFacts(const UiScreenFacts& facts, UiSurface surface)
{
    UiProfile profile;
    UiScreenInfo& info = profile.screen;
    info.availableGeometry = facts.availableGeometry;
    const int w = facts.availableGeometry.width();
    const int h = facts.availableGeometry.height();
    const int dMax = std::max(w, h);
    const int dMin = std::min(w, h);

    info.logicalDpi = validDpi(facts.logicalDpi, 96.0);
    info.physicalDpi = validDpi(facts.physicalDpi, info.logicalDpi);
    info.devicePixelRatio =
        std::isfinite(facts.devicePixelRatio) ? std::clamp(facts.devicePixelRatio, 1.0, 4.0) : 1.0;
    const double mmW = facts.physicalWidthMm;
    const double mmH = facts.physicalHeightMm;
    info.physicalSizeKnown = mmW >= 180.0 && mmW <= 1800.0 && mmH >= 100.0 && mmH <= 1100.0;
    info.diagonalInches = info.physicalSizeKnown ? std::hypot(mmW, mmH) / 25.4 : 0.0;

    if (w <= 1366 || h <= 820) {
        info.compact = true;
        info.smallScreen = w <= 1280 || h <= 760;
        info.highDensityLaptop =
            info.physicalSizeKnown && info.diagonalInches <= 15.6 && dMax >= 1600;
    } else if (!info.physicalSizeKnown) {
        info.compact = false;
        info.highDensityLaptop = false;
    } else if (info.diagonalInches <= 14.5) {
        info.compact = dMin <= 900;
        info.highDensityLaptop = dMax >= 1600;
    } else {
        info.compact = false;
        info.highDensityLaptop = info.diagonalInches <= 15.6 && dMax >= 1600;
    }
    profile.startMaximized = info.compact;

    double percent = 100.0;
    int rowLevel = 0;
    if (w <= 1180 || h <= 700) {
        percent = 88.0;
        rowLevel = -3;
    } else if (info.smallScreen) {
        percent = 90.0;
        rowLevel = -2;
    } else if (info.compact) {
        percent = 95.0;
        rowLevel = -1;
    } else if (h >= 1400 || w >= 2200) {
        percent = 105.0;
        rowLevel = 1;
    }

    if (info.compact) {
        if (info.highDensityLaptop && dMin >= 900 && dMax >= 1600)
            percent += 8.0;
        if (surface == UiSurface::LayoutDesigner)
            percent -= 2.0;
    } else {
        const double s = std::clamp(info.logicalDpi / 96.0, 0.85, 1.75);
        if (s > 1.1)
            percent += std::min(10.0, (s - 1.0) * 20.0);
        if (info.highDensityLaptop && dMax >= 1600 && dMin >= 900)
            percent += 8.0;
        if (info.physicalDpi > 125.0 && dMax >= 1800)
            percent += std::min(12.0, (info.physicalDpi - 110.0) * 0.125);
    }

    const int rounded =
        static_cast<int>(std::round(static_cast<double>(std::lround(percent)) / 5.0)) * 5;
    profile.scalePercent = std::clamp(rounded, 85, 130);
    int rows = rowLevel;
    if (rounded >= 105)
        rows += 1;
    if (rounded >= 115)
        rows += 2;
    if (!info.compact && info.highDensityLaptop)
        rows += 1;
    profile.rowExtraPixels = rows;
    return profile;
}

UiProfile autoProfileForScreen(QScreen* screen, UiSurface surface)
{
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return profileWithoutScreen();
    UiScreenFacts facts;
    facts.availableGeometry = screen->availableGeometry();
    facts.logicalDpi = screen->logicalDotsPerInch();
    facts.physicalDpi = screen->physicalDotsPerInch();
    facts.devicePixelRatio = screen->devicePixelRatio();
    facts.physicalWidthMm = screen->physicalSize().width();
    facts.physicalHeightMm = screen->physicalSize().height();
    return profileForScreenFacts(facts, surface);
}

QScreen* screenForWidget(const QWidget* widget)
{
    if (widget != nullptr) {
        if (QScreen* own = widget->screen())
            return own;
        if (const QWidget* parent = widget->parentWidget()) {
            if (QScreen* parentScreen = parent->screen())
                return parentScreen;
        }
    }
    return QGuiApplication::primaryScreen();
}

} // namespace Velmo::Ui
