#include "model/VertexCircleFill.h"
#include "testing/model/RecordPrinters.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

using Velmo::VertexCircleFill;

namespace
{

QJsonObject parse(const char* json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

TEST(VertexCircleFill, FromJsonTable)
{
    struct Row {
        const char* name;
        const char* json;
        bool solid;
        QColor color; // invalid: the outline colour
    };
    const Row rows[] = {
        {"solid_with_colour", R"({"solid": true, "color": "#123456"})", true,
         QColor(0x12, 0x34, 0x56)},
        {"upper_case_hex", R"({"solid": true, "color": "#ABCDEF"})", true,
         QColor(0xab, 0xcd, 0xef)},
        {"svg_colour_name", R"({"solid": false, "color": "red"})", false, QColor(255, 0, 0)},
        // "#aarrggbb": the alpha part is dropped, the fill is opaque.
        {"alpha_part_made_opaque", R"({"solid": true, "color": "#80ff0000"})", true,
         QColor(255, 0, 0, 255)},
        {"solid_as_text_is_false", R"({"solid": "true", "color": "#000000"})", false,
         QColor(0, 0, 0)},
        {"solid_as_number_is_false", R"({"solid": 1})", false, QColor()},
        {"missing_colour_is_outline", R"({"solid": true})", true, QColor()},
        {"empty_colour_is_outline", R"({"solid": true, "color": ""})", true, QColor()},
        {"unreadable_colour_is_outline", R"({"color": "#12345"})", false, QColor()},
        {"colour_as_number_is_outline", R"({"color": 255})", false, QColor()},
        {"empty_object", R"({})", false, QColor()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const VertexCircleFill fill = VertexCircleFill::fromJson(parse(row.json));
        EXPECT_EQ(fill.solid, row.solid);
        EXPECT_EQ(fill.color.isValid(), row.color.isValid());
        if (row.color.isValid()) {
            EXPECT_EQ(fill.color.rgba(), row.color.rgba());
        }
    }
}

TEST(VertexCircleFill, ToJsonWritesTwoKeys)
{
    EXPECT_EQ(VertexCircleFill().toJson(), parse(R"({"solid": false, "color": ""})"));

    VertexCircleFill fill;
    fill.solid = true;
    fill.color = QColor(0xAB, 0x0C, 0xEF, 0x40); // alpha is not written
    EXPECT_EQ(fill.toJson(), parse(R"({"solid": true, "color": "#ab0cef"})"));
}

TEST(VertexCircleFill, JsonRoundTripAndEquality)
{
    VertexCircleFill fill;
    fill.solid = true;
    fill.color = QColor(10, 200, 30);
    EXPECT_EQ(VertexCircleFill::fromJson(fill.toJson()), fill);

    const VertexCircleFill outline = VertexCircleFill::fromJson(VertexCircleFill().toJson());
    EXPECT_EQ(outline, VertexCircleFill());
    VertexCircleFill other = fill;
    other.solid = false;
    EXPECT_NE(other, fill);
}

} // namespace
