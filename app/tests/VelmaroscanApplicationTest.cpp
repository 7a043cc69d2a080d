#include "app/VelmaroscanApplication.h"

#include "app/tests/ProgramTestApplication.h"
#include "mainwindow/MainWindow.h"
#include "testing/QtPrinters.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileOpenEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace
{

class VelmaroscanApplicationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_app = &VelmoTest::programApplication();
        ASSERT_TRUE(m_dir.isValid());
        m_app->setMainWindow(nullptr);
    }
    void TearDown() override { m_app->setMainWindow(nullptr); }

    QString touch(const QString& name)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
        return path;
    }

    bool sendFileOpen(const QString& path)
    {
        QFileOpenEvent event(path);
        return QCoreApplication::sendEvent(m_app, &event);
    }

    VelmaroscanApplication* m_app = nullptr;
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(VelmaroscanApplicationTest, FileOpenEventWithoutWindowKeepsTheLastExistingPath)
{
    const QString first = touch(QStringLiteral("primero.xyz"));
    const QString second = touch(QStringLiteral("segundo.xyz"));
    EXPECT_TRUE(sendFileOpen(first));
    EXPECT_EQ(m_app->pendingPath(), first);
    EXPECT_TRUE(sendFileOpen(second)); // replaces the earlier one
    EXPECT_EQ(m_app->pendingPath(), second);
    // Missing files and empty paths are handled and ignored.
    EXPECT_TRUE(sendFileOpen(m_dir.filePath(QStringLiteral("no_existe.xyz"))));
    EXPECT_TRUE(sendFileOpen(QString()));
    EXPECT_TRUE(sendFileOpen(m_dir.path())); // a folder is not a file
    EXPECT_EQ(m_app->pendingPath(), second);
}

TEST_F(VelmaroscanApplicationTest, PendingPathOpensThroughTheWindowLater)
{
    const QString path = touch(QStringLiteral("pendiente.xyz"));
    ASSERT_TRUE(sendFileOpen(path));
    MainWindow window;
    QSignalSpy shown(&window, &MainWindow::messageShown);
    m_app->setMainWindow(&window);
    EXPECT_TRUE(m_app->pendingPath().isEmpty());
    EXPECT_EQ(m_app->mainWindow(), &window);
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !shown.isEmpty(); }, 3000));
    EXPECT_EQ(window.lastMessage(), QStringLiteral("Formato no soportado: xyz"));
}

TEST_F(VelmaroscanApplicationTest, FileOpenEventWithWindowOpensOnTheNextPass)
{
    MainWindow window;
    m_app->setMainWindow(&window);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.revealPending(); }, 2000));
    QSignalSpy shown(&window, &MainWindow::messageShown);
    ASSERT_TRUE(sendFileOpen(touch(QStringLiteral("directo.abc"))));
    EXPECT_TRUE(m_app->pendingPath().isEmpty());
    EXPECT_TRUE(shown.isEmpty()); // not from inside the event
    EXPECT_TRUE(QTest::qWaitFor([&] { return !shown.isEmpty(); }, 2000));
    EXPECT_EQ(window.lastMessage(), QStringLiteral("Formato no soportado: abc"));
}
