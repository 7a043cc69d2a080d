#pragma once

// One QGuiApplication for a whole test binary: glyph outlines and font metrics
// need the font database of a GUI application.

#include <QCoreApplication>
#include <QGuiApplication>

namespace VelmoTest
{

inline void ensureGuiApplication()
{
    if (QCoreApplication::instance() != nullptr)
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "velmo_tests";
    static char* argv[] = {name, nullptr};
    // Never destroyed: tearing the application down during static destruction, after
    // Qt's own globals, crashes at exit.
    new QGuiApplication(argc, argv);
}

} // namespace VelmoTest
