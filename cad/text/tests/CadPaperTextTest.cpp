#include "cad/text/CadPaperText.h"
#include "cad/text/FontManager.h"
#include "testing/GuiTestApplication.h"

#include <gtest/gtest.h>

#include <QRawFont>

namespace
{

class CadPaperTextTest : public ::testing::Test
{
protected:
    // Glyph outlines need the font database of a QGuiApplication.
    static void SetUpTestSuite() { VelmoTest::ensureGuiApplication(); }
};

} // namespace

TEST_F(CadPaperTextTest, LineGlyphsSitOnTheBaselineInPixelUnits)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(1000);
    // Oracle: the glyph read straight from the font file at the same pixel size.
    const QRawFont raw(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"), 1000.0);
    const QList<quint32> ids = raw.glyphIndexesForString(QStringLiteral("H"));
    const QRectF expected = raw.pathForGlyph(ids.first()).boundingRect();
    const QPointF advance = raw.advancesForGlyphIndexes(ids).first();

    const auto glyphs = Velmo::CadPaperText::lineGlyphs(font, QStringLiteral("H"));
    const QRectF r = glyphs.path.boundingRect();
    // y down: the letter stands above the baseline, at negative y.
    EXPECT_NEAR(r.bottom(), 0.0, 0.5);
    EXPECT_NEAR(r.top(), expected.top(), 0.5);
    EXPECT_NEAR(r.left(), expected.left(), 0.5);
    EXPECT_NEAR(r.width(), expected.width(), 0.5);
    EXPECT_NEAR(glyphs.advance, advance.x(), 0.5);

    const auto empty = Velmo::CadPaperText::lineGlyphs(font, QString());
    EXPECT_TRUE(empty.path.isEmpty());
    EXPECT_EQ(empty.advance, 0.0);
}

TEST(FontManager, GenerationRisesWithEveryDatabaseChange)
{
    auto& manager = Velmo::FontManager::instance();
    EXPECT_EQ(&manager, &Velmo::FontManager::instance());
    const quint64 start = manager.generation();
    EXPECT_GE(start, 1u);
    manager.databaseChanged();
    manager.databaseChanged();
    EXPECT_EQ(manager.generation(), start + 2);
}
