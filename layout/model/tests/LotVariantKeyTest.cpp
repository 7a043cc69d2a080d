#include "layout/model/LotVariantKey.h"

#include <gtest/gtest.h>

using namespace Velmo;

TEST(LotVariantKey, PrefersUuidThenHandleThenPosition)
{
    struct Row {
        const char* name;
        const char* handle;
        const char* uuid;
        int index;
        const char* expected;
    };
    const Row rows[] = {
        {"uuid_wins_over_handle", "7F", "  abc  ", 2, "UUID:abc"},
        {"handle_when_uuid_empty", "7F", "", 2, "H:7F"},
        {"handle_trimmed_when_uuid_blank", " 7F\t", "   ", 2, "H:7F"},
        {"position_when_both_empty", "", "", 4, "OBJ:4"},
        {"position_when_both_blank", "  ", " ", 0, "OBJ:0"},
        {"uuid_case_kept", "", "ABC-def", 1, "UUID:ABC-def"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(
            lotVariantKey(QString::fromUtf8(row.handle), QString::fromUtf8(row.uuid), row.index)
                .toStdString(),
            std::string(row.expected));
    }
}
