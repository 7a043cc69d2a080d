#include "lots/lotizacion/LotizacionJson.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

#include <cmath>
#include <limits>

using namespace Velmo;
using namespace Velmo::lotizacion;

namespace
{

QJsonArray parseArray(const char* text)
{
    return QJsonDocument::fromJson(QByteArray(text)).array();
}

} // namespace

TEST(LotizacionJsonEncodings, PointArrays)
{
    struct Row {
        const char* name;
        const char* json;
        QList<Vec3> points;
    };
    const Row rows[] = {
        {"two_coordinates", "[[1, 2]]", {{1, 2, 0}}},
        {"three_coordinates", "[[1, 2, 3]]", {{1, 2, 3}}},
        {"extra_coordinates_ignored", "[[1, 2, 3, 4]]", {{1, 2, 3}}},
        {"one_coordinate_dropped", "[[1], [5, 6]]", {{5, 6, 0}}},
        {"not_an_array_dropped", "[\"a\", 7, [8, 9]]", {{8, 9, 0}}},
        {"non_number_reads_zero", "[[\"x\", 2, null]]", {{0, 2, 0}}},
        // Geometry beyond what a survey can hold is dropped; the limit itself is kept.
        {"beyond_survey_extent_dropped",
         "[[1e9, -1e9, 1e9], [1.0000001e9, 0], [0, -3e80], [0, 0, 2e9], [4, 5]]",
         {{1e9, -1e9, 1e9}, {4, 5, 0}}},
        {"empty", "[]", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(vec3ArrayFromJson(parseArray(row.json)), row.points);
    }
    // Non-finite coordinates (possible in an in-memory document) drop the point.
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_TRUE(vec3ArrayFromJson(QJsonArray{QJsonArray{1.0, inf}}).isEmpty());

    const QList<Vec3> pts{{1.5, -2, 0}, {3, 4, 5.25}};
    EXPECT_EQ(vec3ListArray(pts), parseArray("[[1.5, -2, 0], [3, 4, 5.25]]"));
    EXPECT_EQ(vec3ArrayFromJson(vec3ListArray(pts)), pts);
}

TEST(LotizacionJsonEncodings, NumberAndIndexLists)
{
    EXPECT_EQ(numberListFromArray(parseArray("[\"x\", 2]")), (QList<double>{0, 2}));
    EXPECT_EQ(numberListArray({0.5, -1}), parseArray("[0.5, -1]"));
    // The lotizacion index lists read a bad entry as -1.
    EXPECT_EQ(intListFromArray(parseArray("[5, 1, 1, -2, 2.5, \"3\", 3e10]"), -1),
              (QList<int>{5, 1, 1, -2, -1, -1, -1}));
}

TEST(LotizacionJsonEncodings, NormalizedEdgeIndices)
{
    struct Row {
        const char* name;
        QList<int> indices;
        int n;
        QList<int> expected;
    };
    const Row rows[] = {
        {"sorted_unique_in_range", {3, -1, 1, 3, 9, 0}, 5, {0, 1, 3}},
        // 2.5 was read as −1 by the index reader.
        {"read_from_mixed_list", {5, 1, 1, -2, -1}, 4, {1}},
        {"no_edges", {0, 1}, 0, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(normalizedEdgeIndices(row.indices, row.n), row.expected);
    }
}

TEST(LotizacionJsonEncodings, CleanPointSequence)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(cleanPointSequence({{0, 0, 0}, {0, 5e-8, 0}, {1, 0, 0}, {nan, 1, 0}, {1, 0, 0}}),
              (QList<Vec3>{{0, 0, 0}, {1, 0, 0}}));
    // Open sequence: a last point equal to the first stays.
    EXPECT_EQ(cleanPointSequence({{0, 0, 0}, {1, 0, 0}, {0, 0, 0}}).size(), 3);
}
