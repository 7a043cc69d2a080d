#include "lots/SurveyPointLabelPlacement.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

using namespace Velmo;

namespace
{

QJsonObject parse(const char* json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

} // namespace

TEST(SurveyPointLabelPlacement, SlotIsKeptOnlyWithinZeroToSeven)
{
    struct Case {
        const char* name;
        const char* json;
        int slot;
    };
    const Case cases[] = {
        {"lowest_slot", R"({"label_slot": 0})", 0},
        {"middle_slot", R"({"label_slot": 3})", 3},
        {"highest_slot", R"({"label_slot": 7})", 7},
        {"one_past_the_last", R"({"label_slot": 8})", -1},
        {"negative", R"({"label_slot": -3})", -1},
        {"fractional", R"({"label_slot": 2.5})", -1},
        {"text", R"({"label_slot": "2"})", -1},
        {"missing", R"({})", -1},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(SurveyPointLabelPlacement::fromJson(parse(row.json)).label_slot, row.slot);
    }
}

TEST(SurveyPointLabelPlacement, OffsetNeedsExactlyTwoNumbers)
{
    const SurveyPointLabelPlacement set =
        SurveyPointLabelPlacement::fromJson(parse(R"({"label_offset": [1.5, -2]})"));
    ASSERT_TRUE(set.label_offset.has_value());
    EXPECT_DOUBLE_EQ(set.label_offset->x(), 1.5);
    EXPECT_DOUBLE_EQ(set.label_offset->y(), -2.0);

    struct Case {
        const char* name;
        const char* json;
    };
    const Case unusable[] = {
        {"three_numbers", R"({"label_offset": [1, 2, 3]})"},
        {"one_number", R"({"label_offset": [1]})"},
        {"number_and_text", R"({"label_offset": [1, "a"]})"},
        {"null_element", R"({"label_offset": [1, null]})"},
        {"object_instead_of_array", R"({"label_offset": {"x": 1, "y": 2}})"},
        {"missing", R"({})"},
    };
    for (const Case& row : unusable) {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(SurveyPointLabelPlacement::fromJson(parse(row.json)).label_offset.has_value());
    }

    // A value built in memory can carry a non-finite number, which JSON text cannot.
    QJsonObject infinite;
    infinite.insert(QLatin1String("label_offset"),
                    QJsonArray{1.0, std::numeric_limits<double>::infinity()});
    EXPECT_FALSE(SurveyPointLabelPlacement::fromJson(infinite).label_offset.has_value());
}
