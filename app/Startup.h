#pragma once

// The program's start-up, split where the application object is created so that tests
// can run the part after it on their own application object:
//   prepareProcess(argc, argv)                 before any Qt object exists
//   VelmaroscanApplication app(argc, argv)
//   startApplication(app, app.arguments())     services, configuration, theme, window
//   app.exec()
// runProgram() does all of it and is what main() calls.

#include "mainwindow/MainWindow.h"

#include <QString>
#include <QStringList>
#include <QTranslator>

#include <memory>

class VelmaroscanApplication;

namespace Velmo
{

inline constexpr char kApplicationName[] = "Velmaroscan Pro";
inline constexpr char kApplicationVersion[] = "1.4.4";
inline constexpr char kOrganizationName[] = "Velmaroscan";

// What the start-up owns for as long as the event loop runs. The window goes before
// the translator, both before the application object.
struct StartupSession {
    std::unique_ptr<QTranslator> translator;
    std::unique_ptr<MainWindow> window;
};

// Before the application object: the high-DPI rounding policy, the program's folder in
// front of PATH, the canvas render backend (environment, else the local configuration
// file, "auto" turned into desktop OpenGL on NVIDIA or CUDA machines) reported to
// RuntimeCapabilities with its application attributes, and the default OpenGL surface
// format.
void prepareProcess(int argc, char** argv);

// After the application object: identity, thread pool, logging and crash reports, the
// process-wait hook, the global then local configuration, the UI language, the font
// manager, the translation, the theme, the menu style applier, the default font, and
// the main window titled, placed and handed to the application. An existing file named
// by arguments[1] opens 300 ms after the window exists. Nothing is shown here: the
// window reveals itself from the event loop.
StartupSession startApplication(VelmaroscanApplication& app, const QStringList& arguments);

// The whole program: returns what the event loop returns.
int runProgram(int argc, char** argv);

} // namespace Velmo
