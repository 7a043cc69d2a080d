// The shared JSON readers and writers of the model core, and the vertex record that
// the lot ring and the CAD entity share.

#include "model/JsonValues.h"
#include "model/Project.h"
#include "model/Vertex.h"
#include "model/document/CadRecords.h"

#include "testing/QtPrinters.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

#include <cmath>
#include <limits>
#include <optional>

using namespace Velmo;

namespace
{

QJsonArray parseArray(const char* json)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(json), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << json;
    return doc.array();
}

QJsonObject parseObject(const char* json)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(json), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << json;
    return doc.object();
}

// The value as a project document carries it: written to JSON text and read back.
QJsonValue throughText(const QJsonValue& value)
{
    const QByteArray text = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return QJsonDocument::fromJson(text).array().at(0);
}

QString digitsWithZeros(const char* lead, int zeros)
{
    return QString::fromLatin1(lead) + QString(zeros, QLatin1Char('0'));
}

} // namespace

TEST(JsonValues, TextOfAValue)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Row {
        const char* name;
        QJsonValue value;
        QString text;
    };
    const Row rows[] = {
        {"string_unchanged", QJsonValue(QStringLiteral(" P1 ")), QStringLiteral(" P1 ")},
        {"small_whole", QJsonValue(7.0), QStringLiteral("7")},
        {"fraction", QJsonValue(7.25), QStringLiteral("7.25")},
        {"half", QJsonValue(0.5), QStringLiteral("0.5")},
        {"fifteen_significant_digits", QJsonValue(1.0 / 3.0), QStringLiteral("0.333333333333333")},
        {"negative_zero", QJsonValue(-0.0), QStringLiteral("0")},
        // Whole values never take an exponent, however large.
        {"ten_to_the_15", QJsonValue(1e15), QStringLiteral("1000000000000000")},
        {"minus_ten_to_the_15", QJsonValue(-1e15), QStringLiteral("-1000000000000000")},
        {"two_to_the_53", QJsonValue(9007199254740992.0), QStringLiteral("9007199254740992")},
        {"beyond_two_to_the_53", QJsonValue(9007199254740994.0),
         QStringLiteral("9007199254740994")},
        // The double nearest to 123456789012345678.
        {"rounded_by_the_double", QJsonValue(123456789012345678.0),
         QStringLiteral("123456789012345680")},
        {"integer_keeps_every_digit", QJsonValue(qint64(123456789012345678)),
         QStringLiteral("123456789012345678")},
        {"ten_to_the_300", QJsonValue(1e300), digitsWithZeros("1", 300)},
        {"minus_ten_to_the_300", QJsonValue(-1e300), digitsWithZeros("-1", 300)},
        // Only an in-memory value can hold these; they are no whole values.
        {"nan", QJsonValue(nan), QStringLiteral("nan")},
        {"infinity", QJsonValue(inf), QStringLiteral("inf")},
        {"minus_infinity", QJsonValue(-inf), QStringLiteral("-inf")},
        {"bool", QJsonValue(true), QString()},
        {"null", QJsonValue(), QString()},
        {"array", QJsonValue(QJsonArray{1}), QString()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(jsonValueToString(row.value), row.text);
    }
}

TEST(JsonValues, TextOfANumberReadFromADocument)
{
    struct Row {
        const char* json;
        QString text;
    };
    const Row rows[] = {
        {"[1000000000000000]", QStringLiteral("1000000000000000")},
        {"[1e15]", QStringLiteral("1000000000000000")},
        {"[1e+16]", QStringLiteral("10000000000000000")},
        {"[-1000000000000000]", QStringLiteral("-1000000000000000")},
        {"[123456789012345678]", QStringLiteral("123456789012345678")},
        {"[9223372036854775807]", QStringLiteral("9223372036854775807")},
        {"[1e300]", digitsWithZeros("1", 300)},
        {"[7.0]", QStringLiteral("7")},
        {"[7.25]", QStringLiteral("7.25")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.json);
        EXPECT_EQ(jsonValueToString(parseArray(row.json).at(0)), row.text);
    }
    // A document cannot carry NaN or infinity: the writer turns them into null.
    const double inf = std::numeric_limits<double>::infinity();
    for (const double d : {std::numeric_limits<double>::quiet_NaN(), inf, -inf}) {
        SCOPED_TRACE(d);
        EXPECT_EQ(jsonValueToString(throughText(QJsonValue(d))), QString());
    }
    // What a whole double becomes on the way through a file reads as before.
    for (const double d : {1e15, 123456789012345678.0, 1152921504606846976.0, 1e300}) {
        SCOPED_TRACE(d);
        EXPECT_EQ(jsonValueToString(throughText(QJsonValue(d))), jsonValueToString(QJsonValue(d)));
    }
}

TEST(JsonValues, TypedReaders)
{
    const QJsonObject o{{"n", 5}, {"s", "texto"}, {"b", true}, {"f", 2.5}};
    EXPECT_EQ(stringOr(o, QStringLiteral("n"), QStringLiteral("fallback")),
              QStringLiteral("fallback"));
    EXPECT_EQ(stringOr(o, QLatin1String("missing"), QStringLiteral("fallback")),
              QStringLiteral("fallback"));
    EXPECT_EQ(stringOr(o, QStringLiteral("s"), QStringLiteral("fallback")),
              QStringLiteral("texto"));
    EXPECT_EQ(stringOr(o.value("b")), QString());
    EXPECT_EQ(wholeNumberOr(o.value("n"), -1), 5);
    EXPECT_EQ(wholeNumberOr(o.value("f"), -1), -1);
    EXPECT_EQ(wholeNumberOr(QJsonValue(3e9), -1), -1);
    EXPECT_EQ(intOr(o, QLatin1String("s"), 4), 4);
    EXPECT_EQ(intOr(o, QStringLiteral("n"), 4), 5);
    EXPECT_EQ(boolOr(o.value("n"), false), false);
    EXPECT_EQ(boolOr(o.value("b"), false), true);
    EXPECT_EQ(boolOr(o, QStringLiteral("b"), false), true);
    EXPECT_EQ(numberOr(o.value("s"), 7.0), 7.0);
    EXPECT_EQ(numberOr(o, QLatin1String("f"), 7.0), 2.5);
    EXPECT_EQ(numberOr(o, QStringLiteral("n"), 7.0), 5.0);
    EXPECT_EQ(objectOr(o, QLatin1String("s")), QJsonObject());
}

TEST(JsonValues, PointsAndLists)
{
    // Points: two elements or more; non-numbers read as 0; anything else is refused.
    struct Row {
        const char* name;
        QJsonValue value;
        bool accepted;
        QPointF point;
        Vec3 vec;
    };
    const Row rows[] = {
        {"two", parseArray("[1.5, -2]"), true, {1.5, -2}, {1.5, -2, 0}},
        {"three", parseArray("[1, 2, 3]"), true, {1, 2}, {1, 2, 3}},
        {"four", parseArray("[1, 2, 3, 4]"), true, {1, 2}, {1, 2, 3}},
        {"non_numbers", parseArray("[\"x\", 2, null]"), true, {0, 2}, {0, 2, 0}},
        {"one", parseArray("[1]"), false, {}, {}},
        {"number", QJsonValue(3), false, {}, {}},
        {"object", QJsonValue(QJsonObject{{"x", 1}, {"y", 2}}), false, {}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QPointF p(-9, -9);
        EXPECT_EQ(pointFromArray(row.value, p), row.accepted);
        EXPECT_EQ(p, row.accepted ? row.point : QPointF(-9, -9));
        EXPECT_EQ(pointFromArray(row.value), row.point);
        Vec3 v{-9, -9, -9};
        EXPECT_EQ(vec3FromArray(row.value, v), row.accepted);
        EXPECT_EQ(v, row.accepted ? row.vec : Vec3({-9, -9, -9}));
    }

    EXPECT_EQ(pointArray(QPointF(1.5, -2)), parseArray("[1.5, -2]"));
    EXPECT_EQ(vec3Array(Vec3{1, 2.25, -3}), parseArray("[1, 2.25, -3]"));
    const QJsonArray mixed = parseArray("[[1, 2], [3], 4, [5, 6, 7]]");
    EXPECT_EQ(pointListFromArray(mixed), (QList<QPointF>{{1, 2}, {5, 6}}));
    EXPECT_EQ(vec3ListFromArray(mixed), (QList<Vec3>{{1, 2, 0}, {5, 6, 7}}));
    EXPECT_EQ(pointListArray({{1, 2}, {5, 6}}), parseArray("[[1, 2], [5, 6]]"));
    EXPECT_EQ(vec3ListArray({{1, 2, 0}, {5, 6, 7}}), parseArray("[[1, 2, 0], [5, 6, 7]]"));

    const QJsonArray ints = parseArray("[5, -2, 2.5, \"3\", 3e10, null]");
    EXPECT_EQ(intListFromArray(ints), (QList<int>{5, -2, 0, 0, 0, 0}));
    EXPECT_EQ(intListFromArray(ints, -1), (QList<int>{5, -2, -1, -1, -1, -1}));
    EXPECT_EQ(intListArray({5, -2}), parseArray("[5, -2]"));
    EXPECT_EQ(numberListFromArray(parseArray("[0.5, true, -1]")), (QList<double>{0.5, 0, -1}));
    EXPECT_EQ(stringListFromArray(parseArray("[\"a\", 1, null, \"b\"]")),
              (QStringList{"a", "", "", "b"}));
    // A value that is not an array gives empty lists.
    for (const QJsonValue& notAList :
         {QJsonValue(), QJsonValue(4), QJsonValue(QStringLiteral("[1]"))}) {
        EXPECT_TRUE(pointListFromArray(notAList).isEmpty());
        EXPECT_TRUE(vec3ListFromArray(notAList).isEmpty());
        EXPECT_TRUE(intListFromArray(notAList).isEmpty());
        EXPECT_TRUE(numberListFromArray(notAList).isEmpty());
        EXPECT_TRUE(stringListFromArray(notAList).isEmpty());
    }
}

// Offsets and label positions take only an exact pair of finite values.
TEST(JsonValues, FinitePairs)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Row {
        const char* name;
        QJsonValue value;
        std::optional<QPointF> lenient; // PairElements::NonNumbersReadZero
        std::optional<QPointF> numbers; // PairElements::NumbersOnly
    };
    const Row rows[] = {
        {"pair", parseArray("[1.5, -2]"), QPointF(1.5, -2), QPointF(1.5, -2)},
        {"non_number", parseArray("[\"1\", 2]"), QPointF(0, 2), std::nullopt},
        {"null", parseArray("[null, 2]"), QPointF(0, 2), std::nullopt},
        {"three", parseArray("[1, 2, 3]"), std::nullopt, std::nullopt},
        {"one", parseArray("[1]"), std::nullopt, std::nullopt},
        {"infinite", QJsonValue(QJsonArray{1.0, inf}), std::nullopt, std::nullopt},
        {"not_an_array", QJsonValue(QStringLiteral("1,2")), std::nullopt, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(finitePointFromPair(row.value, PairElements::NonNumbersReadZero), row.lenient);
        EXPECT_EQ(finitePointFromPair(row.value, PairElements::NumbersOnly), row.numbers);
    }
}

// The lot ring and the CAD entity write the bulge under the same rule: only when
// |bulge| is above the straight-side threshold; a bulge of exactly the threshold has
// always been left out.
TEST(VertexRecord, BulgeIsStoredOnlyAboveTheThreshold)
{
    const double above = std::nextafter(kStraightBulge, 1.0);
    struct Row {
        const char* name;
        double bulge;
        bool stored;
    };
    const Row rows[] = {
        {"zero", 0.0, false},
        {"below", 1e-12, false},
        {"at_threshold", 1e-10, false},
        {"minus_threshold", -1e-10, false},
        {"just_above", above, true},
        {"minus_just_above", -above, true},
        {"arc", 0.5, true},
        {"nan", std::numeric_limits<double>::quiet_NaN(), false},
    };
    const Project project;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(isStoredBulge(row.bulge), row.stored);
        Vertex v;
        v.pos = {1, 2, 3};
        v.bulge = row.bulge;

        Lot lot;
        lot.vertices = {v, Vertex(), Vertex()};
        Project::LineData line;
        line.vertices = {v, Vertex()};
        const QJsonObject fromLot = project.lotToJson(lot).value("vertices")[0].toObject();
        const QJsonObject fromLine = cadLineToJson(line).value("vertices")[0].toObject();
        for (const QJsonObject& record : {fromLot, fromLine}) {
            EXPECT_EQ(record.contains("bulge"), row.stored);
            if (row.stored) {
                EXPECT_EQ(record.value("bulge").toDouble(), row.bulge);
            }
        }
    }
}

TEST(VertexRecord, WhatEachRecordCarries)
{
    Vertex v;
    v.pos = {10, 20, 30};
    v.bulge = 0.25;
    v.has_pos_pre_conversion = true;
    v.pos_pre_conversion = {1, 2, 3};
    const QUuid qa = v.qa_vertex_id;

    // The lot record names every vertex, blank or not, and carries the QA id on request.
    EXPECT_EQ(vertexToJson(v, {.blankId = true, .qaVertexId = true}),
              QJsonObject({{"pos", QJsonArray{10, 20, 30}},
                           {"id", ""},
                           {"qa_vertex_id", qa.toString(QUuid::WithoutBraces)},
                           {"bulge", 0.25},
                           {"pos_pre_conversion", QJsonArray{1, 2, 3}}}));
    // The CAD record leaves a blank name out and has no QA id.
    v.id = QStringLiteral("  ");
    EXPECT_EQ(vertexToJson(v, {.blankId = false, .qaVertexId = false}).keys(),
              (QStringList{"bulge", "pos", "pos_pre_conversion"}));
    v.id = QStringLiteral("V1");
    EXPECT_EQ(vertexToJson(v, {.blankId = false}).value("id"), QJsonValue("V1"));

    const QJsonObject record = parseObject(R"({"pos": [5, 6], "id": 7, "bulge": "0.5",
        "qa_vertex_id": "{6f9619ff-8b86-d011-b42d-00c04fc964ff}", "pos_pre_conversion": [1]})");
    const Vertex lotVertex = vertexFromJson(record, {.qaVertexId = true});
    EXPECT_EQ(lotVertex.pos, (Vec3{5, 6, 0}));
    EXPECT_EQ(lotVertex.id, QStringLiteral("7"));
    EXPECT_EQ(lotVertex.bulge, 0.0);
    EXPECT_EQ(lotVertex.qa_vertex_id, QUuid("{6f9619ff-8b86-d011-b42d-00c04fc964ff}"));
    EXPECT_FALSE(lotVertex.has_pos_pre_conversion);
    // Without the option the record's QA id is ignored: the vertex keeps a fresh one.
    const Vertex cadVertex = vertexFromJson(record, {.qaVertexId = false});
    EXPECT_FALSE(cadVertex.qa_vertex_id.isNull());
    EXPECT_NE(cadVertex.qa_vertex_id, lotVertex.qa_vertex_id);
    // Not an object: a default vertex.
    const Vertex fromNumber = vertexFromJson(QJsonValue(3), {.qaVertexId = true});
    EXPECT_EQ(fromNumber.pos, Vec3{});
    EXPECT_TRUE(fromNumber.id.isEmpty());
    EXPECT_FALSE(fromNumber.qa_vertex_id.isNull());
}

// A numeric vertex name of 10^15 or more reads as plain digits in both records.
TEST(VertexRecord, LargeNumericNamesReadAsPlainDigits)
{
    const Project project;
    const Lot lot = project.lotFromJson(parseObject(
        R"({"vertices": [{"pos": [0, 0], "id": 1000000000000000},
                         {"pos": [1, 0], "id": -2e16}, {"pos": [1, 1], "id": 7.25}]})"));
    ASSERT_EQ(lot.vertices.size(), 3);
    EXPECT_EQ(lot.vertices[0].id, QStringLiteral("1000000000000000"));
    EXPECT_EQ(lot.vertices[1].id, QStringLiteral("-20000000000000000"));
    EXPECT_EQ(lot.vertices[2].id, QStringLiteral("7.25"));

    SectionIdRepair ids(QStringLiteral("CAD_BASE"));
    const Project::LineData line = cadLineFromJson(
        parseObject(R"({"vertices": [{"pos": [0, 0], "id": 123456789012345678}]})"), 0, ids);
    ASSERT_EQ(line.vertices.size(), 1);
    EXPECT_EQ(line.vertices[0].id, QStringLiteral("123456789012345678"));
}
