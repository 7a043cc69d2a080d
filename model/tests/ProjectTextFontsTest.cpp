#include "model/ProjectTextFonts.h"

#include "testing/GuiTestApplication.h"
#include "testing/QtPrinters.h"

#include <gtest/gtest.h>

namespace Velmo
{
namespace
{

TEST(ProjectText, DefaultsOfANewText)
{
    const TextData t;
    EXPECT_EQ(t.id, QString());
    EXPECT_EQ(t.content, QString());
    EXPECT_EQ(t.pos.x, 0.0);
    EXPECT_EQ(t.pos.y, 0.0);
    EXPECT_EQ(t.pos.z, 0.0);
    EXPECT_EQ(t.height, 2.5);
    EXPECT_EQ(t.width, 0.0);
    EXPECT_EQ(t.line_spacing_factor, 1.0);
    EXPECT_EQ(t.rotation, 0.0);
    EXPECT_EQ(t.width_factor, 1.0);
    EXPECT_EQ(t.font_family, QStringLiteral("Arial"));
    EXPECT_EQ(t.alignment, QStringLiteral("left"));
    EXPECT_FALSE(t.bold);
    EXPECT_FALSE(t.italic);
    EXPECT_EQ(t.color_hex, QString());
    EXPECT_EQ(t.source_type, QStringLiteral("manual"));
    EXPECT_EQ(t.layer, QStringLiteral("Textos"));
    EXPECT_TRUE(t.is_visible);
    EXPECT_EQ(t.attachment_point, 7);
    EXPECT_EQ(t.cad_text_data, QJsonObject());
}

TEST(ProjectText, SingleLineAndAnchorReadTheText)
{
    TextData t;
    EXPECT_TRUE(projectTextSingleLine(t));
    EXPECT_EQ(projectTextVerticalAnchor(t), 1.0); // attachment point 7: bottom
    t.attachment_point = 0;
    EXPECT_EQ(projectTextVerticalAnchor(t), 0.0);
    t.attachment_point = 14;
    EXPECT_EQ(projectTextVerticalAnchor(t), 1.0);
    t.cad_text_data = newCadTextData(5);
    EXPECT_EQ(projectTextVerticalAnchor(t), 0.5);

    t.width = 50.0;
    EXPECT_FALSE(projectTextSingleLine(t));
    t.width = 0.0;
    t.content = QStringLiteral("Lote\t3");
    EXPECT_FALSE(projectTextSingleLine(t));
    t.content = QStringLiteral("Lote 3");
    t.cad_text_data.insert(QLatin1String("cad_mtext"), true);
    EXPECT_FALSE(projectTextSingleLine(t));
}

TEST(ProjectText, CadFontIsTheFontOfItsFields)
{
    VelmoTest::ensureGuiApplication();
    TextData t;
    t.font_family = QStringLiteral("Liberation Serif");
    t.bold = true;
    t.cad_text_data.insert(QLatin1String("cad_underline"), true);
    t.cad_text_data.insert(QLatin1String("cad_tracking"), 2.0);
    const QFont font = projectTextCadFont(t);
    EXPECT_EQ(font.key(), projectTextCadFont(t.font_family, true, false, t.cad_text_data).key());
    EXPECT_TRUE(font.underline());
    EXPECT_EQ(font.weight(), QFont::Bold);
    EXPECT_NE(font.key(), projectTextCadFont(t.font_family, true, false, {}).key());
}

} // namespace
} // namespace Velmo
