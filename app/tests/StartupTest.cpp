#include "app/Startup.h"

#include "app/StartupSteps.h"

#include "app/VelmaroscanApplication.h"
#include "app/services/AppConfig.h"
#include "app/tests/ProgramTestApplication.h"
#include "testing/QtPrinters.h"
#include "testing/Rings.h"
#include "testing/model/Lots.h"
#include "ui/MenuStyle.h"
#include "ui/UiProfile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFileOpenEvent>
#include <QFont>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace
{

class StartupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_app = &VelmoTest::programApplication();
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(QDir().mkpath(VelmoTest::programConfigDir()));
        writeLocalConfig(QByteArray(R"({"context_menu_theme": " Oscuro "})"));
    }
    void TearDown() override
    {
        m_app->setMainWindow(nullptr);
        QFile::remove(localConfigPath());
    }

    static QString localConfigPath()
    {
        return VelmoTest::programConfigDir() + QStringLiteral("/velmaroscan_config.json");
    }
    static void writeLocalConfig(const QByteArray& bytes)
    {
        QFile file(localConfigPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    QString writeProject(const QString& name)
    {
        Velmo::Project project;
        Velmo::Lot lot =
            VelmoTest::lotWithRing(VelmoTest::ring({{0, 0}, {12, 0}, {12, 25}, {0, 25}}));
        lot.display_name = QStringLiteral("Lote 7");
        project.lots = {lot};
        const QString path = m_dir.filePath(name);
        EXPECT_TRUE(project.saveToJson(path));
        return path;
    }

    QString writeBytes(const QString& name)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("contenido");
        return path;
    }

    VelmaroscanApplication* m_app = nullptr;
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(StartupTest, ProjectGivenAsArgumentOpensAfterTheWindowExists)
{
    const QString path = writeProject(QStringLiteral("Los Olivos.vrk"));
    QElapsedTimer sinceStart;
    sinceStart.start();
    Velmo::StartupSession session =
        Velmo::startApplication(*m_app, {QStringLiteral("VelmaroscanPro"), path});
    MainWindow* window = session.window.get();
    ASSERT_NE(window, nullptr);
    const qint64 windowReadyMs = sinceStart.elapsed();
    QSignalSpy opened(window, &MainWindow::projectOpened);

    EXPECT_EQ(window->windowTitle(), QStringLiteral("Velmaroscan Pro 1.4.4"));
    EXPECT_FALSE(window->isVisible()); // the window reveals itself from the event loop
    EXPECT_TRUE(window->projectPath().isEmpty());
    EXPECT_EQ(m_app->mainWindow(), window);

    ASSERT_TRUE(QTest::qWaitFor([&] { return !opened.isEmpty(); }, 5000));
    // Deferred by 300 ms from the window's creation (precise timer; 10 ms of slack).
    EXPECT_GE(sinceStart.elapsed(), windowReadyMs + 290);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->projectName(), QStringLiteral("Los Olivos"));
    EXPECT_EQ(window->project().lots.size(), 1);
    const auto* label = window->findChild<QLabel*>(QStringLiteral("projectName"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("Proyecto: Los Olivos"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Velmaroscan Pro 1.4.4"));
}

TEST_F(StartupTest, IdentityLanguageThemeAndFontAreSet)
{
    Velmo::StartupSession session = Velmo::startApplication(*m_app, {QStringLiteral("prog")});
    EXPECT_EQ(QCoreApplication::applicationName(), QStringLiteral("Velmaroscan Pro"));
    EXPECT_EQ(QCoreApplication::applicationVersion(), QStringLiteral("1.4.4"));
    EXPECT_EQ(QCoreApplication::organizationName(), QStringLiteral("Velmaroscan"));
    EXPECT_EQ(m_app->property("vkrUiLanguage").toString(),
              Velmo::AppConfig::instance().ui_language);
    EXPECT_EQ(m_app->property("vkrUiLanguage").toString(), QStringLiteral("es"));

    // The local file's " Oscuro " chose the dark menus, appended to the sheet.
    EXPECT_EQ(Velmo::currentMenuTheme(), Velmo::MenuTheme::Dark);
    EXPECT_TRUE(m_app->styleSheet().endsWith(Velmo::menuStyleQss(Velmo::MenuTheme::Dark)));
    EXPECT_TRUE(m_app->styleSheet().contains(QStringLiteral("QMenu { background-color: #2B2F2C;")));
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor(0xE8, 0xF5, 0xE8));
    EXPECT_EQ(QApplication::font().pointSize(), 9);

    // Placed on the offscreen screen by the placement rule, not shown yet.
    const QRect available = session.window->screen()->availableGeometry();
    const Velmo::MainWindowPlacement expected = Velmo::mainWindowPlacement(
        available,
        Velmo::Ui::autoProfileForScreen(session.window->screen(), Velmo::Ui::UiSurface::Main)
            .screen.compact);
    EXPECT_EQ(session.window->geometry(), expected.geometry);
    EXPECT_EQ(session.window->startMaximized(), expected.startMaximized);
}

TEST_F(StartupTest, ArgumentsThatOpenNothingOrAreRefused)
{
    const QString unsupported = writeBytes(QStringLiteral("plano.xyz"));
    {
        Velmo::StartupSession session =
            Velmo::startApplication(*m_app, {QStringLiteral("prog"), unsupported});
        QSignalSpy shown(session.window.get(), &MainWindow::messageShown);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !shown.isEmpty(); }, 5000));
        EXPECT_EQ(session.window->lastMessage(), QStringLiteral("Formato no soportado: xyz"));
    }
    {
        // A missing file, and arguments after the first, are ignored without a message.
        Velmo::StartupSession session = Velmo::startApplication(
            *m_app, {QStringLiteral("prog"), m_dir.filePath(QStringLiteral("no_existe.vrk")),
                     writeProject(QStringLiteral("segundo.vrk"))});
        MainWindow* window = session.window.get();
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->isVisible(); }, 2000));
        QSignalSpy shown(window, &MainWindow::messageShown);
        QSignalSpy opened(window, &MainWindow::projectOpened);
        // Past the deferred opening's delay: nothing arrives.
        EXPECT_FALSE(QTest::qWaitFor([&] { return !shown.isEmpty() || !opened.isEmpty(); }, 600));
        EXPECT_TRUE(window->projectPath().isEmpty());
        EXPECT_TRUE(window->lastMessage().isEmpty());
    }
}

TEST_F(StartupTest, PendingFileOpenIsScheduledBeforeTheArgument)
{
    const QString pending = writeProject(QStringLiteral("pendiente.vrk"));
    const QString argument = writeProject(QStringLiteral("argumento.vrk"));
    QFileOpenEvent event(pending);
    ASSERT_TRUE(QCoreApplication::sendEvent(m_app, &event));
    Velmo::StartupSession session =
        Velmo::startApplication(*m_app, {QStringLiteral("prog"), argument});
    QSignalSpy opened(session.window.get(), &MainWindow::projectOpened);
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened.size() == 2; }, 5000));
    EXPECT_EQ(opened.at(0).at(0).toString(), QFileInfo(pending).absoluteFilePath());
    EXPECT_EQ(opened.at(1).at(0).toString(), QFileInfo(argument).absoluteFilePath());
    // The last one opened stays open.
    EXPECT_EQ(session.window->projectName(), QStringLiteral("argumento"));
}
