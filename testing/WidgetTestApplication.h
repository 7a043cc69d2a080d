#pragma once

// One QApplication for a whole test binary whose tests build widgets. A binary uses
// either this or GuiTestApplication.h, never both: the first application created is
// the only one.

#include <QApplication>
#include <QCoreApplication>

namespace VelmoTest
{

inline void ensureWidgetApplication()
{
    if (QCoreApplication::instance() != nullptr)
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "velmo_widget_tests";
    static char* argv[] = {name, nullptr};
    // Never destroyed, as in GuiTestApplication.h.
    new QApplication(argc, argv);
}

} // namespace VelmoTest
