// The hatch object's point helpers, stored transform, arc sweeps and path selection.

#include "dxf_export/entities/DxfHatch.h"
#include "testing/QtPrinters.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <limits>

using namespace Velmo;

namespace
{

QJsonObject json(const char* text)
{
    QJsonParseError error;
    const QJsonObject o = QJsonDocument::fromJson(QByteArray(text), &error).object();
    EXPECT_EQ(error.error, QJsonParseError::NoError) << text;
    return o;
}

} // namespace

TEST(DxfHatchPoint, ReadsTwoElementsAndFallsBackToOriginOnGarbage)
{
    EXPECT_EQ(DxfHatch::point(QJsonArray{1.0, 2.0, 0.5}), QPointF(1, 2));
    EXPECT_EQ(DxfHatch::point(QJsonArray{-3.5, 4.25}), QPointF(-3.5, 4.25));
    EXPECT_EQ(DxfHatch::point(QJsonArray{3.0}), QPointF(0, 0));
    EXPECT_EQ(DxfHatch::point(QJsonArray{}), QPointF(0, 0));
    EXPECT_EQ(DxfHatch::point(QJsonValue(QStringLiteral("1,2"))), QPointF(0, 0));
    EXPECT_EQ(DxfHatch::point(QJsonValue()), QPointF(0, 0));
    EXPECT_EQ(DxfHatch::point(QJsonArray{QStringLiteral("a"), 7.0}), QPointF(0, 7));
}

TEST(DxfHatchPoint, XyRoundTripsThroughJsonText)
{
    const QPointF p(123456.789, -0.001);
    const QJsonArray a = DxfHatch::xy(p);
    ASSERT_EQ(a.size(), 2);
    const QJsonArray back =
        QJsonDocument::fromJson(QJsonDocument(a).toJson(QJsonDocument::Compact)).array();
    EXPECT_EQ(DxfHatch::point(back), p);
}

TEST(DxfHatchUnit, GivesCosineAndSineOfDegrees)
{
    const QPointF u = DxfHatch::unit(90.0);
    EXPECT_NEAR(u.x(), 0.0, 1e-15);
    EXPECT_DOUBLE_EQ(u.y(), 1.0);
    const QPointF w = DxfHatch::unit(225.0);
    EXPECT_DOUBLE_EQ(w.x(), -std::sqrt(0.5));
    EXPECT_DOUBLE_EQ(w.y(), -std::sqrt(0.5));
}

TEST(DxfHatchMatrix, OnlySixNumbersMakeATransform)
{
    const QTransform stored = DxfHatch::matrix(json(R"({"transform": [2, 0.5, -1, 3, 10, 20]})"));
    // (m11 x + m21 y + dx, m12 x + m22 y + dy) for (1, 1).
    EXPECT_EQ(stored.map(QPointF(1, 1)), QPointF(2 - 1 + 10, 0.5 + 3 + 20));
    EXPECT_TRUE(stored.isAffine());

    const char* identities[] = {
        R"({})",
        R"({"transform": [1, 0, 0, 1, 0, 0]})",
        R"({"transform": [2, 0, 0, 2, 5]})",
        R"({"transform": [2, 0, 0, 2, 5, 6, 7]})",
        R"({"transform": "2,0,0,2,5,6"})",
        R"({"transform": {"m11": 2}})",
    };
    for (const char* text : identities)
        EXPECT_EQ(DxfHatch::matrix(json(text)).map(QPointF(3, -4)), QPointF(3, -4)) << text;
}

TEST(DxfHatchMatrix, MirrorNegatesX)
{
    const QTransform m = DxfHatch::matrix(json(R"({"transform": [-1, 0, 0, 1, 0, 0]})"));
    EXPECT_EQ(m.map(QPointF(2, 5)), QPointF(-2, 5));
}

TEST(DxfHatchSweep, FollowsDirectionAndTreatsEqualAnglesAsFullTurn)
{
    struct Case {
        const char* edge;
        double sweep;
    };
    const Case cases[] = {
        {R"({"type": 2, "start_angle": 350, "end_angle": 10, "ccw": true})", 20.0},
        {R"({"type": 2, "start_angle": 350, "end_angle": 10, "ccw": false})", -340.0},
        {R"({"type": 2, "start_angle": 30, "end_angle": 30, "ccw": true})", 360.0},
        {R"({"type": 2, "start_angle": 30, "end_angle": 30, "ccw": false})", -360.0},
        {R"({"type": 2, "start_angle": 30, "end_angle": 30})", -360.0},
        {R"({"type": 2, "start_angle": -30, "end_angle": -90, "ccw": false})", -60.0},
        {R"({"type": 3, "start_angle": 0, "end_angle": 720, "ccw": true})", 360.0},
        {R"({"type": 2, "start_angle": 0, "end_angle": 90, "ccw": true})", 90.0},
        {R"({"type": 2, "start_angle": 0, "end_angle": 90, "ccw": false})", -270.0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(DxfHatch::sweep(json(c.edge)), c.sweep, 1e-9) << c.edge;
}

TEST(DxfHatchSweep, NonFiniteAnglesGiveNoSweep)
{
    QJsonObject edge;
    edge.insert(QLatin1String("start_angle"), 0.0);
    edge.insert(QLatin1String("end_angle"), std::numeric_limits<double>::infinity());
    edge.insert(QLatin1String("ccw"), true);
    EXPECT_EQ(DxfHatch::sweep(edge), 0.0);
}

TEST(DxfHatchPaths, PolylineWithoutClosedKeyIsClosed)
{
    const QJsonObject open = json(R"({"flags": 2, "vertices": [[0,0,0],[1,0]], "closed": false})");
    const QJsonObject implicit = json(R"({"flags": 2, "vertices": [[0,0,0],[1,0]]})");
    const QJsonObject edges = json(R"({"flags": 1, "edges": []})");
    EXPECT_FALSE(DxfHatch::closed(open));
    EXPECT_TRUE(DxfHatch::closed(implicit));
    EXPECT_TRUE(DxfHatch::isPolyline(implicit));
    EXPECT_FALSE(DxfHatch::isPolyline(edges));
}

TEST(DxfHatchPaths, StyleSelectsFilledPaths)
{
    const QJsonObject external = json(R"({"flags": 1})");
    const QJsonObject outermost = json(R"({"flags": 18})");
    const QJsonObject inner = json(R"({"flags": 2})");
    struct Case {
        int style;
        bool external, outermost, inner;
    };
    const Case cases[] = {
        {0, true, true, true},
        {1, true, true, false},
        {2, true, false, false},
        {7, true, true, true},
    };
    for (const Case& c : cases) {
        QJsonObject hatch;
        hatch.insert(QLatin1String("style"), c.style);
        EXPECT_EQ(DxfHatch::fills(hatch, external), c.external) << c.style;
        EXPECT_EQ(DxfHatch::fills(hatch, outermost), c.outermost) << c.style;
        EXPECT_EQ(DxfHatch::fills(hatch, inner), c.inner) << c.style;
    }
    EXPECT_TRUE(DxfHatch::fills(QJsonObject(), inner));
}

TEST(DxfHatchIsValid, PathsLinesRatiosAndFiniteNumbers)
{
    const QJsonObject square = json(R"({"solid": true,
        "paths": [{"flags": 2, "vertices": [[0,0,0],[1,0,0],[1,1,0]]}]})");
    EXPECT_TRUE(DxfHatch::isValid(square));

    QJsonObject pattern = square;
    pattern.insert("solid", false);
    EXPECT_FALSE(DxfHatch::isValid(pattern));
    pattern.insert("lines", QJsonArray{json(R"({"angle": 0, "base": [0,0], "offset": [0,1],
        "dashes": [0.5, -0.5]})")});
    EXPECT_TRUE(DxfHatch::isValid(pattern));

    const auto withPath = [&square](const char* path) {
        QJsonObject h = square;
        h.insert("paths", QJsonArray{json(path)});
        return h;
    };
    const double inf = std::numeric_limits<double>::infinity();
    QJsonObject infinite = square;
    infinite.insert("paths", QJsonArray{QJsonObject{
                                 {"flags", 2}, {"vertices", QJsonArray{QJsonArray{inf, 0, 0}}}}});
    QJsonObject infiniteDash = pattern;
    infiniteDash.insert("lines",
                        QJsonArray{QJsonObject{{"angle", 0}, {"dashes", QJsonArray{1.0, inf}}}});
    const struct {
        const char* name;
        QJsonObject hatch;
    } invalid[] = {
        {"no paths", json(R"({"solid": true, "paths": []})")},
        {"no paths key", json(R"({"solid": true})")},
        {"ellipse of ratio 0", withPath(R"({"flags": 0, "edges": [{"type": 3, "center": [0,0],
            "major": [1,0], "ratio": 0, "start_angle": 0, "end_angle": 360, "ccw": true}]})")},
        {"ellipse without ratio", withPath(R"({"flags": 0, "edges": [{"type": 3,
            "center": [0,0], "major": [1,0]}]})")},
        {"infinite vertex", infinite},
        {"infinite dash", infiniteDash},
    };
    for (const auto& c : invalid)
        EXPECT_FALSE(DxfHatch::isValid(c.hatch)) << c.name;
    EXPECT_TRUE(DxfHatch::isValid(withPath(R"({"flags": 0, "edges": [{"type": 3,
        "center": [0,0], "major": [1,0], "ratio": 0.25, "start_angle": 0, "end_angle": 90}]})")));
}
