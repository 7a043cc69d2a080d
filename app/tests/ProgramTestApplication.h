#pragma once

// The one application object of this test binary: the program's own, created as the
// start-up creates it, with the configuration, the font settings and the standard
// locations pointed at a temporary folder first.

#include "app/VelmaroscanApplication.h"

#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

namespace VelmoTest
{

// The folder that VELMAROSCAN_CONFIG_DIR names for the whole binary.
inline QString programConfigDir()
{
    static QTemporaryDir dir;
    return dir.path() + QStringLiteral("/config");
}

inline VelmaroscanApplication& programApplication()
{
    static VelmaroscanApplication* app = [] {
        QStandardPaths::setTestModeEnabled(true);
        const QString config = programConfigDir();
        qputenv("VELMAROSCAN_CONFIG_DIR", config.toLocal8Bit());
        qputenv("VELMAROSCAN_FONT_CONFIG",
                (config + QStringLiteral("/font-manager.json")).toLocal8Bit());
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "velmo_app_tests";
        static char* argv[] = {name, nullptr};
        // Never destroyed, as in testing/GuiTestApplication.h.
        return new VelmaroscanApplication(argc, argv);
    }();
    return *app;
}

} // namespace VelmoTest
