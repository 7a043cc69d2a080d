// Refitting multileader objects to new vertices.

#include "dxf_export/entities/DxfLeader.h"
#include "dxf_export/entities/ModelLeader.h"
#include "model/JsonValues.h"
#include "testing/QtPrinters.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <functional>

using namespace Velmo;

namespace
{

QJsonObject parse(const char* json)
{
    QJsonParseError error;
    const QJsonObject o = QJsonDocument::fromJson(QByteArray(json), &error).object();
    EXPECT_EQ(error.error, QJsonParseError::NoError) << json;
    return o;
}

} // namespace

TEST(DxfLeader, PointAndMatrix)
{
    EXPECT_EQ(pointFromArray(QJsonArray{7}), QPointF(0, 0));
    EXPECT_EQ(pointFromArray(QJsonArray{7, 8, 9}), QPointF(7, 8));
    EXPECT_EQ(pointFromArray(QJsonValue(3)), QPointF(0, 0));
    // Five or seven numbers mean identity.
    EXPECT_TRUE(DxfLeader::matrix(parse(R"({"transform": [2, 0, 0, 2, 1]})")).isIdentity());
    EXPECT_TRUE(DxfLeader::matrix(parse(R"({"transform": [2, 0, 0, 2, 1, 1, 1]})")).isIdentity());
    // [m11, m12, m21, m22, dx, dy]: (x, y) -> (m11 x + m21 y + dx, m12 x + m22 y + dy).
    const QTransform t = DxfLeader::matrix(parse(R"({"transform": [0, 2, -2, 0, 10, 20]})"));
    EXPECT_EQ(t.map(QPointF(1, 3)), QPointF(4, 22));
}

TEST(DxfLeader, WithVertices)
{
    const char* twoBranches =
        R"({"branches": [{"points": [[0, 0], [1, 0], [2, 0]], "dogleg": true, "index": 0},
                                               {"points": [[0, 5], [1, 5]]}],
                                  "text_pos": [3, 0], "text": "A"})";
    struct Row {
        const char* name;
        const char* leader;
        QList<QPointF> points; // space coordinates
        const char* expected;  // nullptr: unchanged
    };
    const Row rows[] = {
        {"two_branches_count_mismatch_unchanged",
         twoBranches,
         {{0, 0}, {1, 1}, {2, 2}, {3, 3}},
         nullptr},
        {"two_branches_split_three_and_two",
         twoBranches,
         {{0, 1}, {1, 1}, {2, 1}, {0, 6}, {2, 6}},
         R"({"branches": [{"points": [[0, 1], [1, 1], [2, 1]], "dogleg": true, "index": 0},
                          {"points": [[0, 6], [2, 6]], "dogleg": false}],
             "text_pos": [3, 1], "text": "A"})"},
        {"one_branch_takes_all_points",
         R"({"branches": [{"points": [[0, 0], [1, 1]]}], "text_pos": [1, 1]})",
         {{0, 0}, {1, 1}, {2, 1}, {5, 1}},
         R"({"branches": [{"points": [[0, 0], [1, 1], [2, 1], [5, 1]]}], "text_pos": [5, 1]})"},
        {"two_points_drop_dogleg",
         R"({"branches": [{"points": [[0, 0], [4, 4], [6, 4]], "dogleg": true}], "text_pos": [6, 4]})",
         {{0, 0}, {4, 4}},
         R"({"branches": [{"points": [[0, 0], [4, 4]], "dogleg": false}], "text_pos": [4, 4]})"},
        {"text_follows_last_point",
         R"({"branches": [{"points": [[0, 0], [10, 10]]}], "text_pos": [11, 12]})",
         {{0, 0}, {13, 14}},
         R"({"branches": [{"points": [[0, 0], [13, 14]], "dogleg": false}], "text_pos": [14, 16]})"},
        // Space points go back through the inverse of scale 2 then shift (10, 0).
        {"points_stored_in_local_coordinates",
         R"({"branches": [{"points": [[0, 0], [1, 0]]}], "text_pos": [1, 0], "transform": [2, 0, 0, 2, 10, 0]})",
         {{10, 0}, {14, 6}},
         R"({"branches": [{"points": [[0, 0], [2, 3]], "dogleg": false}], "text_pos": [2, 3],
             "transform": [2, 0, 0, 2, 10, 0]})"},
        {"singular_transform_unchanged",
         R"({"branches": [{"points": [[0, 0], [1, 0]]}], "transform": [1, 2, 2, 4, 0, 0]})",
         {{5, 5}, {6, 6}},
         nullptr},
        {"empty_object_unchanged", "{}", {{5, 5}, {6, 6}}, nullptr},
        // A leader line needs two points; the stored one is kept.
        {"single_branch_one_point_unchanged",
         R"({"branches": [{"points": [[0, 0], [1, 0]]}], "text_pos": [1, 0]})",
         {{5, 5}},
         nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QJsonObject leader = parse(row.leader);
        const QJsonObject expected = row.expected ? parse(row.expected) : leader;
        EXPECT_EQ(DxfLeader::withVertices(leader, row.points), expected);
    }
}

TEST(ModelLeader, DataRefitsTheStoredLeaderToTheEntityVertices)
{
    CadLineData line;
    EXPECT_TRUE(ModelLeader::data(line).isEmpty());

    line.leader = parse(R"({"branches": [{"points": [[0, 0], [1, 1]]}], "text_pos": [1, 1]})");
    Vertex a;
    a.pos = {100, 200, 5};
    Vertex b;
    b.pos = {103, 204, 5};
    line.vertices = {a, b};
    EXPECT_EQ(ModelLeader::data(line),
              parse(R"({"branches": [{"points": [[100, 200], [103, 204]], "dogleg": false}],
                        "text_pos": [103, 204]})"));
}
