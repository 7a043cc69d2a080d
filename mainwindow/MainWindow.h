#pragma once

// The main window at its least: it is built hidden, reveals itself once from the event
// loop, and opens project documents (.vrk) by their suffix, showing the project's name
// and its lots. Other suffixes are refused with "Formato no soportado: %1".

#include "model/Project.h"

#include <QMainWindow>
#include <QString>

class QLabel;
class QListWidget;

class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    // Builds the window without showing it and queues revealAfterStartup().
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // Whether the reveal shows the window maximised (set by the start-up placement).
    void setStartMaximized(bool maximized) { m_startMaximized = maximized; }
    bool startMaximized() const { return m_startMaximized; }
    bool revealPending() const { return m_revealPending; }

    // The open project and the file it came from (empty when none).
    const Velmo::Project& project() const { return m_project; }
    QString projectPath() const { return m_projectPath; }
    // The name shown for the open project: the file's base name.
    QString projectName() const;

    // The last message shown to the user (title and text), kept so that callers and
    // tests can read it without waiting on the box.
    QString lastMessageTitle() const { return m_lastMessageTitle; }
    QString lastMessage() const { return m_lastMessage; }

public slots:
    // Shows the window once (maximised when flagged), raises and activates it; a file
    // asked for before the reveal opens 250 ms later.
    void revealAfterStartup();
    // Opens `path` by its suffix. While the reveal is pending the path is kept for it.
    void openFile(const QString& path);

signals:
    // Emitted with every message box the window shows (the box does not block).
    void messageShown(const QString& title, const QString& text);
    // A project document was opened.
    void projectOpened(const QString& path);

private:
    void openProject(const QString& path);
    void showProjectSummary();
    void showMessage(const QString& title, const QString& text);

    Velmo::Project m_project;
    QString m_projectPath;
    bool m_startMaximized = false;
    bool m_revealPending = true;
    QString m_fileRequestedBeforeReveal;
    QString m_lastMessageTitle;
    QString m_lastMessage;
    QLabel* m_projectLabel = nullptr;
    QLabel* m_summaryLabel = nullptr;
    QListWidget* m_lotList = nullptr;
};
