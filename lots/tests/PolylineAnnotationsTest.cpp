#include "lots/PolylineAnnotations.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <limits>

using namespace Velmo;

TEST(PolylineAnnotations, ManualOffset)
{
    const QJsonObject offsets = QJsonDocument::fromJson(R"({
        "v0": [1.5, -2],
        "d2": [3, 4, 5],
        "v1": [7],
        "d0": ["a", 2],
        "v3": {"x": 1}
    })")
                                    .object();
    struct Row {
        const char* key;
        QPointF expected; // model units
    };
    const Row rows[] = {
        {"v0", {1.5, -2}}, // a plain pair
        {"d2", {3, 4}},    // extra elements ignored
        {"v1", {0, 0}},    // too short
        {"d0", {0, 2}},    // a non-number counts as 0
        {"v3", {0, 0}},    // not an array
        {"v9", {0, 0}},    // no such label
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        EXPECT_EQ(PolylineAnnotations::manualOffset(offsets, QString::fromLatin1(row.key)),
                  row.expected);
    }
}

TEST(PolylineAnnotations, NonFiniteComponentGivesNoOffset)
{
    QJsonObject offsets;
    offsets.insert(QStringLiteral("v0"), QJsonArray{std::numeric_limits<double>::infinity(), 1.0});
    offsets.insert(QStringLiteral("v1"), QJsonArray{2.0, std::numeric_limits<double>::quiet_NaN()});
    EXPECT_EQ(PolylineAnnotations::manualOffset(offsets, QStringLiteral("v0")), QPointF(0, 0));
    EXPECT_EQ(PolylineAnnotations::manualOffset(offsets, QStringLiteral("v1")), QPointF(0, 0));
}
