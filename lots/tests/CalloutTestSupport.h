#pragma once

// Shared pieces of the central callout tests: one offscreen GUI application for font
// shaping, and a fixture that makes it.

#include "testing/GuiTestApplication.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QString>

#include <memory>

namespace CalloutTest
{

using VelmoTest::ensureGuiApplication;

// The font the tests shape with: installed with the fonts-dejavu-core package.
inline QString testFamily()
{
    return QStringLiteral("DejaVu Sans");
}

class GuiFixture : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ensureGuiApplication(); }
};

} // namespace CalloutTest
