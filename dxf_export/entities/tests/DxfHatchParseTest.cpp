// Reading DXF HATCH group pairs into hatch objects: what is kept, what refuses the
// entity, and hostile input that must give an empty hatch rather than a crash.

#include "HatchPairs.h"

#include "dxf_export/entities/DxfHatch.h"
#include "testing/QtPrinters.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

#include <cmath>
#include <random>

using namespace Velmo;
using namespace HatchPairs;

namespace
{

// A closed unit square as a polyline path, with its source-object pair count.
Pairs squarePath(const char* count97 = "0")
{
    return pairs({{92, "3"},
                  {72, "0"},
                  {73, "1"},
                  {93, "4"},
                  {10, "0"},
                  {20, "0"},
                  {10, "1"},
                  {20, "0"},
                  {42, "0.5"},
                  {10, "1"},
                  {20, "1"},
                  {10, "0"},
                  {20, "1"},
                  {97, count97}});
}

Pairs solidHatch(const Pairs& path = squarePath())
{
    return pairs({{5, "2F"},
                  {8, "LOTES"},
                  {100, "AcDbHatch"},
                  {2, "SOLID"},
                  {70, "1"},
                  {71, "0"},
                  {91, "1"}}) +
           path + pairs({{75, "0"}, {76, "1"}, {98, "1"}, {10, "0.5"}, {20, "0.5"}});
}

Pairs patternLine()
{
    return pairs({{53, "45"},
                  {43, "0"},
                  {44, "0"},
                  {45, "-0.5"},
                  {46, "0.5"},
                  {79, "2"},
                  {49, "0.25"},
                  {49, "-0.125"}});
}

Pairs patternHatch()
{
    return pairs({{2, " ANSI31 "}, {70, "0"}, {91, "1"}}) + squarePath() +
           pairs({{75, "1"}, {76, "1"}, {52, "0"}, {41, "2"}, {77, "0"}, {78, "1"}}) +
           patternLine();
}

// A line and an arc edge: a circular one (type "2") or an elliptic one with major axis
// (2, 0) (type "3"), from 30 to 90 degrees as the file states them.
Pairs arcPath(const char* type, const char* ccw, const char* ratioOrRadius = "2")
{
    Pairs p = pairs({{92, "1"},
                     {93, "2"},
                     {72, "1"},
                     {10, "0"},
                     {20, "0"},
                     {11, "4"},
                     {21, "0"},
                     {72, type},
                     {10, "2"},
                     {20, "0"}});
    if (QByteArray(type) == "3")
        p = p + pairs({{11, "2"}, {21, "0"}});
    return p + pairs({{40, ratioOrRadius}, {50, "30"}, {51, "90"}, {73, ccw}});
}

void setValues(Pairs& p, int code, const char* value)
{
    for (Velmo::DxfGroupPair& pair : p) {
        if (pair.code == code)
            pair.value = QString::fromLatin1(value);
    }
}

QJsonObject secondEdge(const Pairs& path)
{
    return parse(solidHatch(path)).value("paths")[0].toObject().value("edges")[1].toObject();
}

} // namespace

TEST(DxfHatchParse, SolidPolylineHatchWithDefaults)
{
    const QJsonObject h = parse(solidHatch());
    EXPECT_EQ(h.value("pattern"), QJsonValue("SOLID"));
    EXPECT_EQ(h.value("solid"), QJsonValue(true));
    EXPECT_EQ(h.value("style"), QJsonValue(0));
    EXPECT_EQ(h.value("pattern_type"), QJsonValue(1));
    EXPECT_EQ(h.value("angle"), QJsonValue(0.0));
    EXPECT_EQ(h.value("scale"), QJsonValue(1.0));
    EXPECT_EQ(h.value("double"), QJsonValue(0));
    EXPECT_FALSE(h.contains("transform"));
    EXPECT_FALSE(h.contains("pixel_size"));
    // The seed point after 98 leaves no trace; neither do handle and layer.
    const QJsonArray paths = h.value("paths").toArray();
    ASSERT_EQ(paths.size(), 1);
    const QJsonObject path = paths.at(0).toObject();
    EXPECT_EQ(path.value("flags"), QJsonValue(3));
    EXPECT_EQ(path.value("closed"), QJsonValue(true));
    EXPECT_EQ(path.value("vertices").toArray(),
              (QJsonArray{QJsonArray{0, 0, 0}, QJsonArray{1, 0, 0.5}, QJsonArray{1, 1, 0},
                          QJsonArray{0, 1, 0}}));
    EXPECT_EQ(h.value("lines").toArray(), QJsonArray());
}

TEST(DxfHatchParse, PatternHatchKeepsItsLinesAndTopLevelValues)
{
    const QJsonObject h = parse(patternHatch() + pairs({{47, "0.02"}}));
    EXPECT_EQ(h.value("pattern"), QJsonValue("ANSI31"));
    EXPECT_EQ(h.value("solid"), QJsonValue(false));
    EXPECT_EQ(h.value("style"), QJsonValue(1));
    EXPECT_EQ(h.value("scale"), QJsonValue(2.0));
    EXPECT_EQ(h.value("pixel_size"), QJsonValue(0.02));
    EXPECT_EQ(h.value("lines").toArray(),
              (QJsonArray{QJsonObject{{"angle", 45.0},
                                      {"base", QJsonArray{0, 0}},
                                      {"offset", QJsonArray{-0.5, 0.5}},
                                      {"dashes", QJsonArray{0.25, -0.125}}}}));
}

TEST(DxfHatchParse, ArcEdgesStoreTrueAnglesAndEllipsesParametricOnes)
{
    const QJsonObject cw = secondEdge(arcPath("2", "0"));
    EXPECT_EQ(cw.value("type"), QJsonValue(2));
    EXPECT_EQ(cw.value("start_angle"), QJsonValue(-30.0));
    EXPECT_EQ(cw.value("end_angle"), QJsonValue(-90.0));
    EXPECT_EQ(cw.value("ccw"), QJsonValue(false));
    EXPECT_EQ(cw.value("radius"), QJsonValue(2.0));

    const QJsonObject ellipse = secondEdge(arcPath("3", "1", "0.5"));
    EXPECT_EQ(ellipse.value("type"), QJsonValue(3));
    EXPECT_EQ(ellipse.value("major").toArray(), (QJsonArray{2, 0}));
    EXPECT_EQ(ellipse.value("ratio"), QJsonValue(0.5));
    // The point at true angle 30 lies at parametric atan2(sin 30 / 0.5, cos 30).
    EXPECT_NEAR(ellipse.value("start_angle").toDouble(),
                std::atan2(1.0, std::sqrt(0.75)) * 180 / M_PI, 1e-12);
    EXPECT_NEAR(ellipse.value("end_angle").toDouble(), 90.0, 1e-12);

    // Clockwise: negated to -30 and -90 first, the parametric angles stay in that turn.
    const QJsonObject cwEllipse = secondEdge(arcPath("3", "0", "0.5"));
    EXPECT_NEAR(cwEllipse.value("start_angle").toDouble(),
                -std::atan2(1.0, std::sqrt(0.75)) * 180 / M_PI, 1e-12);
    EXPECT_NEAR(cwEllipse.value("end_angle").toDouble(), -90.0, 1e-12);
}

TEST(DxfHatchParse, ParametricAnglesKeepTheTurnOfTheTrueAngle)
{
    Pairs p = arcPath("3", "1", "0.5");
    setValues(p, 50, "390");
    setValues(p, 51, "-200");
    const QJsonObject e = secondEdge(p);
    EXPECT_NEAR(e.value("start_angle").toDouble(),
                360.0 + std::atan2(1.0, std::sqrt(0.75)) * 180 / M_PI, 1e-9);
    const double a = -200.0 * M_PI / 180;
    EXPECT_NEAR(e.value("end_angle").toDouble(),
                -360.0 + std::atan2(std::sin(a) / 0.5, std::cos(a)) * 180 / M_PI, 1e-9);
}

TEST(DxfHatchParse, TopLevelValuesAreLenient)
{
    const QJsonObject h = parse(patternHatch() + pairs({{76, "x"}, {41, "abc"}, {52, "inf"}}));
    EXPECT_EQ(h.value("pattern_type"), QJsonValue(0));
    EXPECT_EQ(h.value("scale"), QJsonValue(0.0));
    EXPECT_EQ(h.value("angle"), QJsonValue(0.0));
    EXPECT_EQ(parse(patternHatch() + pairs({{70, "2"}})).value("solid"), QJsonValue(false));
    EXPECT_EQ(parse(solidHatch() + pairs({{450, "0"}})).value("solid"), QJsonValue(true));
}

TEST(DxfHatchParse, OpenPolylineAndMissingBulges)
{
    Pairs p = squarePath();
    p[2].value = QStringLiteral("0");
    p.removeAt(8); // the 42 pair
    const QJsonObject path = parse(solidHatch(p)).value("paths")[0].toObject();
    EXPECT_EQ(path.value("closed"), QJsonValue(false));
    for (const QJsonValue& v : path.value("vertices").toArray())
        EXPECT_EQ(v.toArray().at(2), QJsonValue(0.0));
}

TEST(DxfHatchParse, SourceObjectHandlesMustMatchTheirCount)
{
    EXPECT_TRUE(
        isValidHatch(parse(solidHatch(squarePath("2") + pairs({{330, "A1"}, {330, "A2"}})))));
    EXPECT_EQ(parse(solidHatch(squarePath("2") + pairs({{330, "A1"}}))), QJsonObject());
    EXPECT_TRUE(isValidHatch(parse(solidHatch(squarePath("0")))));
}

TEST(DxfHatchParse, DownwardExtrusionMirrorsThroughTheTransform)
{
    const QJsonObject plain = parse(solidHatch());
    const QJsonObject down = parse(solidHatch() + pairs({{210, "0"}, {220, "0"}, {230, "-1"}}));
    EXPECT_EQ(down.value("transform").toArray(), (QJsonArray{-1, 0, 0, 1, 0, 0}));
    EXPECT_EQ(down.value("paths"), plain.value("paths"));
    EXPECT_EQ(parse(solidHatch() + pairs({{210, "0"}, {220, "0.6"}, {230, "0.8"}})), QJsonObject());
}

// Inputs the reader must refuse whole, each a small change to a valid entity.
TEST(DxfHatchParse, RefusesMalformedAndUnsupportedEntities)
{
    Pairs splineEdge = arcPath("4", "1");
    Pairs hugeType = arcPath("1e20", "1");
    Pairs zeroRatio = arcPath("3", "1", "0");
    Pairs negativeRatio = arcPath("3", "1", "-0.5");
    Pairs nanRadius = arcPath("2", "1", "nan");
    Pairs missingCcw = arcPath("2", "1");
    missingCcw.removeLast();
    Pairs fractionalCount = squarePath();
    fractionalCount[3].value = QStringLiteral("2.5");
    Pairs negativeCount = squarePath();
    negativeCount[3].value = QStringLiteral("-1");
    Pairs hugeCount = squarePath();
    hugeCount[3].value = QStringLiteral("1000000000");
    Pairs infiniteX = squarePath();
    infiniteX[4].value = QStringLiteral("1e400");
    Pairs textY = squarePath();
    textY[5].value = QStringLiteral("y");
    Pairs missingFlags = squarePath();
    missingFlags.removeFirst();
    Pairs missingBulgeFlag = squarePath();
    missingBulgeFlag.removeAt(1);
    Pairs swappedXY = squarePath();
    std::swap(swappedXY[4], swappedXY[5]);
    Pairs hugeFlags = squarePath();
    hugeFlags[0].value = QStringLiteral("3e12");
    Pairs badDashCount = patternHatch();
    badDashCount[badDashCount.size() - 3].value = QStringLiteral("5");
    Pairs lineMissingBase = patternHatch();
    lineMissingBase.removeAt(lineMissingBase.size() - 7);

    const struct {
        const char* name;
        Pairs input;
    } cases[] = {
        {"no pairs", Pairs()},
        {"a spline edge", solidHatch(splineEdge)},
        {"an edge type beyond int", solidHatch(hugeType)},
        {"an ellipse of ratio 0", solidHatch(zeroRatio)},
        {"an ellipse of negative ratio", solidHatch(negativeRatio)},
        {"a radius that is not a number", solidHatch(nanRadius)},
        {"an arc without its direction", solidHatch(missingCcw)},
        {"a fractional count", solidHatch(fractionalCount)},
        {"a negative count", solidHatch(negativeCount)},
        {"a count beyond the entity", solidHatch(hugeCount)},
        {"an infinite coordinate", solidHatch(infiniteX)},
        {"a coordinate in words", solidHatch(textY)},
        {"a path without flags", solidHatch(missingFlags)},
        {"a polyline without its bulge flag", solidHatch(missingBulgeFlag)},
        {"y before x", solidHatch(swappedXY)},
        {"flags beyond int", solidHatch(hugeFlags)},
        {"a gradient", solidHatch() + pairs({{450, "1"}})},
        {"no boundary", pairs({{2, "SOLID"}, {70, "1"}, {91, "0"}})},
        {"a pattern without lines", pairs({{70, "0"}, {91, "1"}}) + squarePath()},
        {"pattern lines counted 0",
         pairs({{70, "0"}, {91, "1"}}) + squarePath() + pairs({{78, "0"}})},
        {"more dashes counted than given", badDashCount},
        {"a pattern line without base", lineMissingBase},
        {"a tilted extrusion", solidHatch() + pairs({{230, "0.5"}})},
        {"boundary count only", pairs({{91, "3"}})},
        {"a path count in words", pairs({{91, "two"}}) + squarePath()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parse(c.input), QJsonObject()) << c.name;
}

// Only pairs inside [first, end) are read; a range beyond the list is cut to it.
TEST(DxfHatchParse, ReadsOnlyItsRange)
{
    const Pairs entity = solidHatch();
    const Pairs file = pairs({{0, "HATCH"}}) + entity + pairs({{0, "LINE"}, {91, "x"}});
    const int first = 1;
    const int end = first + int(entity.size());
    EXPECT_EQ(DxfHatch::parse(file, first, end), parse(entity));
    EXPECT_EQ(DxfHatch::parse(entity, 0, int(entity.size()) + 50), parse(entity));
    EXPECT_EQ(DxfHatch::parse(entity, 5, 2), QJsonObject());
    EXPECT_EQ(DxfHatch::parse(entity, -3, int(entity.size())), parse(entity));
}

// Every prefix of a written pattern hatch is refused until its last dash value is
// read, and from then on reads as the whole entity.
TEST(DxfHatchParse, TruncatedEntitiesAreEmptyUntilComplete)
{
    const QJsonObject hatch = json(R"({
        "pattern": "ANSI33", "solid": false, "style": 0, "pattern_type": 1,
        "paths": [
          {"flags": 3, "closed": true, "vertices": [[0,0,0],[4,0,0.4],[4,3,0],[0,3,0]]},
          {"flags": 0, "edges": [
            {"type": 2, "center": [2,1.5], "radius": 0.5, "start_angle": 0, "end_angle": 360, "ccw": true}]}],
        "lines": [
          {"angle": 45, "base": [0,0], "offset": [-0.3,0.3], "dashes": []},
          {"angle": 45, "base": [0.2,0], "offset": [-0.3,0.3], "dashes": [0.5,-0.2,0,-0.2]}]})");
    const Pairs full = asText(record(hatch));
    const QJsonObject whole = parse(full);
    ASSERT_TRUE(isValidHatch(whole));
    qsizetype lastDashIndex = -1;
    for (qsizetype i = 0; i < full.size(); ++i) {
        if (full.at(i).code == 49)
            lastDashIndex = i;
    }
    ASSERT_GT(lastDashIndex, 0);
    for (int n = 0; n <= int(full.size()); ++n) {
        const QJsonObject h = DxfHatch::parse(full, 0, n);
        if (n <= lastDashIndex)
            EXPECT_EQ(h, QJsonObject()) << n;
        else
            EXPECT_EQ(h, whole) << n;
    }
}

// Random pair lists over the codes the reader knows, and random damage to a valid
// entity: the reader either refuses or returns a valid hatch, and never runs away.
TEST(DxfHatchParse, HostilePairListsGiveEmptyOrValidHatches)
{
    const int codeSet[] = {91, 92, 72, 73, 93, 10, 20, 11, 21, 40,  50,  51,  42,  97, 330, 78,
                           53, 43, 44, 45, 46, 79, 49, 70, 2,  450, 210, 220, 230, 75, 47,  0};
    const char* valueSet[] = {"0",   "1",      "2",          "3",  "-1",  "2.5", "1e308",
                              "nan", "-inf",   "abc",        "",   "1e9", "0.5", " 4 ",
                              "7",   "1e-320", "2147483648", "99", "-0",  "0x10"};
    std::mt19937 random(20261218);
    for (int round = 0; round < 4000; ++round) {
        Pairs p;
        const int length = int(random() % 60);
        for (int i = 0; i < length; ++i) {
            p.append({codeSet[random() % std::size(codeSet)],
                      QString::fromLatin1(valueSet[random() % std::size(valueSet)])});
        }
        const QJsonObject h = parse(p);
        if (!h.isEmpty()) {
            EXPECT_TRUE(isValidHatch(h)) << round;
        }
    }

    const Pairs valid = patternHatch();
    int survivors = 0;
    for (qsizetype i = 0; i < valid.size(); ++i) {
        for (const char* garbage : {"", "nan", "1e400", "-5", "0.25", "x"}) {
            Pairs damaged = valid;
            damaged[i].value = QString::fromLatin1(garbage);
            const QJsonObject h = parse(damaged);
            if (!h.isEmpty()) {
                ++survivors;
                EXPECT_TRUE(isValidHatch(h)) << i << " " << garbage;
            }
        }
        Pairs shortened = valid;
        shortened.removeAt(i);
        const QJsonObject h = parse(shortened);
        if (!h.isEmpty()) {
            EXPECT_TRUE(isValidHatch(h)) << "without pair " << i;
        }
    }
    // Damage to lenient top-level values (the pattern name, the style) leaves a hatch,
    // so the validity check above has had accepted objects to look at.
    EXPECT_GT(survivors, 0);
}
