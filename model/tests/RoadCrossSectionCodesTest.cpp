#include "model/RoadCrossSectionCodes.h"

#include <gtest/gtest.h>

using namespace Velmo;

TEST(RoadCrossSectionCodes, LettersRunAToZThenRepeatWithARoundNumber)
{
    struct Case {
        const char* name;
        int index;
        const char* letter;
        const char* code;
    };
    const Case cases[] = {
        {"first", 0, "A", "A-A"},
        {"second", 1, "B", "B-B"},
        {"last_plain_letter", 25, "Z", "Z-Z"},
        {"first_of_second_round", 26, "A1", "A1-A1"},
        {"second_of_second_round", 27, "B1", "B1-B1"},
        {"last_of_second_round", 51, "Z1", "Z1-Z1"},
        {"first_of_third_round", 52, "A2", "A2-A2"},
        {"eleventh_round", 26 * 10 + 3, "D10", "D10-D10"},
        {"negative_counts_as_zero", -3, "A", "A-A"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(roadCrossSectionLetterForIndex(row.index).toStdString(), row.letter);
        EXPECT_EQ(roadCrossSectionCodeForIndex(row.index).toStdString(), row.code);
    }
}

TEST(RoadCrossSectionCodes, ProfileTypeIsAdvancedOnlyForItsThreeWords)
{
    struct Case {
        const char* name;
        QString input;
        const char* expected;
    };
    const Case cases[] = {
        {"english", QStringLiteral("advanced"), "advanced"},
        {"spanish_feminine_capitalised", QStringLiteral("Avanzada"), "advanced"},
        {"spanish_masculine_upper_padded", QStringLiteral("  AVANZADO "), "advanced"},
        {"simple_basic", QStringLiteral("simple_basic"), "simple_basic"},
        {"misspelt", QStringLiteral("advance"), "simple_basic"},
        {"other_word", QStringLiteral("simple"), "simple_basic"},
        {"empty", QString(), "simple_basic"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(normalizedRoadCrossSectionProfileType(row.input).toStdString(), row.expected);
    }
    EXPECT_EQ(roadCrossSectionProfileSimpleBasic().toStdString(), "simple_basic");
}
