#include "cad/text/FontManager.h"

#include "testing/GuiTestApplication.h"

#include <gtest/gtest.h>

#include <QFontDatabase>

using Velmo::FontManager;

namespace
{

class FontResolve : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { VelmoTest::ensureGuiApplication(); }
};

} // namespace

TEST_F(FontResolve, InstalledFamilyKeepsItsSpelling)
{
    // The test machine has the Liberation fonts (fonts-liberation).
    ASSERT_TRUE(QFontDatabase::families().contains(QStringLiteral("Liberation Sans")));
    const FontManager::Resolution r =
        FontManager::instance().resolve(QStringLiteral("  liberation SANS "));
    EXPECT_EQ(r.requested, QStringLiteral("liberation SANS"));
    EXPECT_EQ(r.family, QStringLiteral("Liberation Sans"));
    EXPECT_EQ(r.status, FontManager::Available);
}

TEST_F(FontResolve, MissingFamilyTakesTheFirstInstalledCandidate)
{
    // Arial and Helvetica are not installed here: Liberation Sans is the first installed
    // of the built-in candidates.
    ASSERT_FALSE(QFontDatabase::families().contains(QStringLiteral("Arial")));
    const FontManager::Resolution arial = FontManager::instance().resolve(QStringLiteral("Arial"));
    EXPECT_EQ(arial.family, QStringLiteral("Liberation Sans"));
    EXPECT_EQ(arial.status, FontManager::AutomaticSubstitution);

    // A blank name stands for Arial, with an empty request.
    const FontManager::Resolution blank = FontManager::instance().resolve(QStringLiteral("  "));
    EXPECT_TRUE(blank.requested.isEmpty());
    EXPECT_EQ(blank.family, arial.family);

    // A name nothing knows takes the same candidate, not what fontconfig would match
    // (DejaVu Sans here), so that screen and DXF agree on one family.
    const QString unknown = QStringLiteral("No Such Family 42");
    const FontManager::Resolution r = FontManager::instance().resolve(unknown);
    EXPECT_EQ(r.family, QStringLiteral("Liberation Sans"));
    EXPECT_EQ(r.status, FontManager::AutomaticSubstitution);
}
