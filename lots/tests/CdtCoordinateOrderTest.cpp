#include "lots/CdtCoordinateOrder.h"
#include "testing/QtPrinters.h"

#include <gtest/gtest.h>

#include <QString>

TEST(CdtCoordinateOrder, NormalisesToNorthEastOrEastNorth)
{
    struct Row {
        const char* name;
        const char* value;
        const char* fallback;
        const char* expected;
    } const rows[] = {
        {"short_ne", "NE", "EN", "NE"},
        {"long_slash_form_any_case_blanks", " norte/este ", "EN", "NE"},
        {"long_underscore_form", "Norte_Este", "", "NE"},
        {"short_en", "EN", "NE", "EN"},
        {"long_east_first_forms", "este_norte", "NE", "EN"},
        {"long_east_first_slash", "ESTE/NORTE ", "NE", "EN"},
        {"unknown_with_ne_fallback", "XY", "ne", "NE"},
        {"unknown_with_blank_padded_fallback", "XY", "  Ne ", "NE"},
        {"long_fallback_is_not_ne", "XY", "NORTE_ESTE", "EN"},
        {"empty_value_and_fallback", "", "", "EN"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Velmo::normalizedCdtCoordinateOrder(QString::fromUtf8(row.value),
                                                      QString::fromUtf8(row.fallback)),
                  QString::fromUtf8(row.expected));
    }
}
