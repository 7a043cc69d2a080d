#include "app/VelmaroscanApplication.h"

#include "mainwindow/MainWindow.h"

#include <QFileInfo>
#include <QFileOpenEvent>
#include <QTimer>

#include <utility>

VelmaroscanApplication::VelmaroscanApplication(int& argc, char** argv) : QApplication(argc, argv) {}

void VelmaroscanApplication::setMainWindow(MainWindow* window)
{
    m_mainWindow = window;
    if (m_pendingPath.isEmpty() || m_mainWindow.isNull())
        return;
    const QString path = std::exchange(m_pendingPath, QString());
    // The window is the timer's context: the call is dropped if the window goes first.
    QTimer::singleShot(kDeferredOpenDelayMs, window, [window, path] { window->openFile(path); });
}

bool VelmaroscanApplication::event(QEvent* event)
{
    if (event->type() != QEvent::FileOpen)
        return QApplication::event(event);
    const QString path = static_cast<QFileOpenEvent*>(event)->file();
    if (!path.isEmpty() && QFileInfo(path).isFile()) {
        if (MainWindow* window = m_mainWindow.data())
            QTimer::singleShot(0, window, [window, path] { window->openFile(path); });
        else
            m_pendingPath = path;
    }
    return true;
}
