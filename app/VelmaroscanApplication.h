#pragma once

// The program's application object. Besides QApplication it keeps a weak pointer to the
// main window and one file path that the desktop asked to open (a file-open event)
// before the window existed.

#include "mainwindow/MainWindow.h"

#include <QApplication>
#include <QPointer>
#include <QString>

class VelmaroscanApplication : public QApplication
{
    Q_OBJECT
public:
    // The delay between the window's existence and the opening of a file handed to the
    // program before it (ms).
    static constexpr int kDeferredOpenDelayMs = 300;

    VelmaroscanApplication(int& argc, char** argv);

    // Records the window; a pending path is taken out of its slot and opened 300 ms
    // later through the window, unless the window is gone by then.
    void setMainWindow(MainWindow* window);
    MainWindow* mainWindow() const { return m_mainWindow.data(); }

    // The path a file-open event left while no window was known; empty when none.
    QString pendingPath() const { return m_pendingPath; }

protected:
    // A file-open event naming an existing file is opened through the main window on the
    // next pass of the event loop, or kept as the pending path (replacing an earlier one)
    // while there is no window. File-open events count as handled either way.
    bool event(QEvent* event) override;

private:
    QPointer<MainWindow> m_mainWindow;
    QString m_pendingPath;
};
