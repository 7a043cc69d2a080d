#pragma once

// Shared set-up of the font manager tests: a GUI application, Qt's test locations, a
// settings file in a temporary folder named by VELMAROSCAN_FONT_CONFIG, and waiting
// for a scan to end.

#include "cad/text/FontManager.h"
#include "testing/GuiTestApplication.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>

namespace FontManagerTesting
{

// Runs the event loop until the manager's scan and its registration batches are done
// and the zero-delay timers after them have fired.
inline ::testing::AssertionResult waitUntilIdle(Velmo::FontManager& manager)
{
    QElapsedTimer clock;
    clock.start();
    while (manager.isScanning() && clock.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QCoreApplication::processEvents();
    if (manager.isScanning())
        return ::testing::AssertionFailure() << "the scan did not end within 60 s";
    return ::testing::AssertionSuccess();
}

// Runs the event loop until `done` holds (at most `ms`).
template <typename Predicate> bool waitFor(Predicate done, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

class FontManagerFixture : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        VelmoTest::ensureGuiApplication();
        QStandardPaths::setTestModeEnabled(true);
    }

    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_root = QDir(m_dir.path()).canonicalPath();
        m_settings = m_root + QStringLiteral("/config/font-manager.json");
        m_hadVariable = qEnvironmentVariableIsSet("VELMAROSCAN_FONT_CONFIG");
        m_oldVariable = qgetenv("VELMAROSCAN_FONT_CONFIG");
        qputenv("VELMAROSCAN_FONT_CONFIG", m_settings.toUtf8());
    }

    void TearDown() override
    {
        if (m_hadVariable)
            qputenv("VELMAROSCAN_FONT_CONFIG", m_oldVariable);
        else
            qunsetenv("VELMAROSCAN_FONT_CONFIG");
    }

    // A manager of the test's settings file, as the program makes it.
    std::unique_ptr<Velmo::FontManager> makeManager() const
    {
        return std::make_unique<Velmo::FontManager>(Velmo::FontManager::defaultSettingsPath());
    }

    QString path(const QString& relative) const { return m_root + QLatin1Char('/') + relative; }

    QTemporaryDir m_dir;
    QString m_root;
    QString m_settings;

private:
    bool m_hadVariable = false;
    QByteArray m_oldVariable;
};

} // namespace FontManagerTesting
