// Composing transforms onto hatches, mapping edges and drawing boundaries.

#include "dxf_export/entities/DxfHatch.h"
#include "testing/QtPrinters.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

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

double num(const QJsonObject& o, const char* key)
{
    return o.value(QLatin1String(key)).toDouble(std::nan(""));
}

void expectNear(QPointF a, QPointF b, double tol = 1e-9)
{
    EXPECT_NEAR(a.x(), b.x(), tol) << "x";
    EXPECT_NEAR(a.y(), b.y(), tol) << "y";
}

// Qt's pointAtPercent only approximates the length parameter, so the ends are read
// from the path's elements. Arc ends away from the quadrant points lie on Qt's Bezier
// approximation of the circle, a few parts in ten thousand of the radius off.
QPointF first(const QPainterPath& p)
{
    return p.elementCount() > 0 ? QPointF(p.elementAt(0)) : QPointF(std::nan(""), 0);
}

QPointF last(const QPainterPath& p)
{
    return p.currentPosition();
}

} // namespace

TEST(DxfHatchTransformed, ComposesAfterTheStoredTransform)
{
    QJsonObject hatch = json(R"({"paths": [{"flags": 2, "vertices": [[0,0],[1,0],[1,1]]}]})");
    const QJsonValue paths = hatch.value("paths");
    hatch = DxfHatch::transformed(hatch, QTransform::fromScale(2, 2));
    hatch = DxfHatch::transformed(hatch, QTransform::fromTranslate(5, 0));
    EXPECT_EQ(hatch.value("transform").toArray(), (QJsonArray{2, 0, 0, 2, 5, 0}));
    EXPECT_EQ(hatch.value("paths"), paths);

    const QJsonObject mirrored =
        DxfHatch::transformed(QJsonObject(), QTransform(-1, 0, 0, 1, 0, 0));
    EXPECT_EQ(mirrored.value("transform").toArray(), (QJsonArray{-1, 0, 0, 1, 0, 0}));
}

TEST(DxfHatchSimilarity, RotationsScalesAndMirrorsOnly)
{
    QTransform rotation;
    rotation.rotate(33);
    rotation.scale(3, 3);
    EXPECT_TRUE(DxfHatch::similarity(rotation));
    EXPECT_TRUE(DxfHatch::similarity(QTransform(-1, 0, 0, 1, 0, 0)));
    EXPECT_FALSE(DxfHatch::similarity(QTransform::fromScale(2, 1)));
    EXPECT_FALSE(DxfHatch::similarity(QTransform(1, 0, 0.5, 1, 0, 0)));
    EXPECT_FALSE(DxfHatch::similarity(QTransform(0, 0, 0, 0, 0, 0)));
}

TEST(DxfHatchBulgeEdge, HalfCirclesAndStraightSegments)
{
    const QJsonObject ccw = DxfHatch::bulgeEdge(QPointF(0, 0), QPointF(2, 0), 1.0);
    EXPECT_EQ(ccw.value("type").toInt(), 2);
    expectNear(DxfHatch::point(ccw.value("center")), QPointF(1, 0));
    EXPECT_NEAR(num(ccw, "radius"), 1.0, 1e-12);
    EXPECT_NEAR(num(ccw, "start_angle"), 180.0, 1e-12);
    EXPECT_NEAR(num(ccw, "end_angle"), 360.0, 1e-12);
    EXPECT_TRUE(ccw.value("ccw").toBool());

    const QJsonObject cw = DxfHatch::bulgeEdge(QPointF(0, 0), QPointF(2, 0), -1.0);
    expectNear(DxfHatch::point(cw.value("center")), QPointF(1, 0));
    EXPECT_NEAR(num(cw, "start_angle"), 180.0, 1e-12);
    EXPECT_NEAR(num(cw, "end_angle"), 0.0, 1e-12);
    EXPECT_FALSE(cw.value("ccw").toBool(true));

    for (const auto& [to, bulge] :
         {std::pair{QPointF(2, 0), 1e-13}, std::pair{QPointF(0, 0), 1.0}}) {
        const QJsonObject line = DxfHatch::bulgeEdge(QPointF(0, 0), to, bulge);
        EXPECT_EQ(line.value("type").toInt(), 1) << bulge;
        EXPECT_EQ(DxfHatch::point(line.value("end")), to);
    }
}

TEST(DxfHatchEdgePath, ArcsStartAtTheirStartPointAndFollowTheDirection)
{
    const QPainterPath ccw = DxfHatch::edgePath(json(
        R"({"type": 2, "center": [10, 0], "radius": 2, "start_angle": 0, "end_angle": 90, "ccw": true})"));
    expectNear(first(ccw), QPointF(12, 0), 1e-6);
    expectNear(last(ccw), QPointF(10, 2), 1e-6);
    expectNear(ccw.pointAtPercent(0.5), QPointF(10 + std::sqrt(2.0), std::sqrt(2.0)), 1e-3);

    // The clockwise arc between the same angles goes the long way round, under y = 0.
    const QPainterPath cw = DxfHatch::edgePath(
        json(R"({"type": 2, "center": [10, 0], "radius": 2, "start_angle": 0, "end_angle": 90})"));
    expectNear(last(cw), QPointF(10, 2), 1e-6);
    EXPECT_LT(cw.pointAtPercent(0.5).y(), -1.0);

    const QPainterPath ellipse = DxfHatch::edgePath(json(
        R"({"type": 3, "center": [0, 0], "major": [0, 4], "ratio": 0.5, "start_angle": 0, "end_angle": 90, "ccw": true})"));
    expectNear(first(ellipse), QPointF(0, 4), 1e-6);
    expectNear(last(ellipse), QPointF(-2, 0), 1e-6);

    const QPainterPath line =
        DxfHatch::edgePath(json(R"({"type": 1, "start": [1, 2], "end": [3, 4]})"));
    expectNear(first(line), QPointF(1, 2));
    expectNear(last(line), QPointF(3, 4));
}

TEST(DxfHatchAffineEdge, CircularArcsUnderSimilarities)
{
    const QJsonObject arc = json(
        R"({"type": 2, "center": [1, 0], "radius": 1, "start_angle": 30, "end_angle": 120, "ccw": true})");
    QTransform turn;
    turn.rotate(90);
    turn.scale(2, 2);
    const QJsonObject turned = DxfHatch::affineEdge(arc, turn);
    EXPECT_EQ(turned.value("type").toInt(), 2);
    EXPECT_NEAR(num(turned, "radius"), 2.0, 1e-12);
    EXPECT_NEAR(num(turned, "start_angle"), 120.0, 1e-9);
    EXPECT_NEAR(num(turned, "end_angle"), -150.0, 1e-9);
    EXPECT_TRUE(turned.value("ccw").toBool());
    expectNear(DxfHatch::point(turned.value("center")), QPointF(0, 2));

    const QJsonObject mirrored = DxfHatch::affineEdge(arc, QTransform(-1, 0, 0, 1, 0, 0));
    EXPECT_EQ(mirrored.value("type").toInt(), 2);
    EXPECT_NEAR(num(mirrored, "radius"), 1.0, 1e-12);
    EXPECT_NEAR(num(mirrored, "start_angle"), 150.0, 1e-9);
    EXPECT_FALSE(mirrored.value("ccw").toBool(true));
    // The mapped arc draws the mapped points of the original.
    const QPainterPath before = QTransform(-1, 0, 0, 1, 0, 0).map(DxfHatch::edgePath(arc));
    const QPainterPath after = DxfHatch::edgePath(mirrored);
    expectNear(first(after), first(before), 2e-3);
    expectNear(after.pointAtPercent(0.5), before.pointAtPercent(0.5), 1e-3);
    expectNear(last(after), last(before), 2e-3);
}

TEST(DxfHatchAffineEdge, FullCircleUnderUnevenScaleBecomesFullEllipse)
{
    const QJsonObject circle = json(
        R"({"type": 2, "center": [0, 0], "radius": 3, "start_angle": 40, "end_angle": 40, "ccw": true})");
    const QJsonObject e = DxfHatch::affineEdge(circle, QTransform::fromScale(2, 1));
    EXPECT_EQ(e.value("type").toInt(), 3);
    expectNear(DxfHatch::point(e.value("major")), QPointF(6, 0));
    EXPECT_NEAR(num(e, "ratio"), 0.5, 1e-12);
    EXPECT_EQ(DxfHatch::sweep(e), 360.0);

    // A partial arc keeps its end points under the map.
    const QJsonObject arc = json(
        R"({"type": 2, "center": [1, 1], "radius": 3, "start_angle": 10, "end_angle": 100, "ccw": true})");
    const QTransform shear(1, 0, 0.5, 2, 4, 0);
    const QPainterPath before = shear.map(DxfHatch::edgePath(arc));
    const QPainterPath after = DxfHatch::edgePath(DxfHatch::affineEdge(arc, shear));
    expectNear(first(after), first(before), 2e-3);
    expectNear(last(after), last(before), 2e-3);
}

TEST(DxfHatchBoundary, OpenPolylineAndStyleAndTransform)
{
    const QJsonObject hatch = json(R"({
        "style": 2,
        "transform": [1, 0, 0, 1, 100, 0],
        "paths": [
            {"flags": 3, "closed": false, "vertices": [[0,0,0],[4,0,0],[4,4,0]]},
            {"flags": 2, "vertices": [[1,1],[2,1],[2,2]]},
            {"flags": 1, "vertices": [[9,9]]},
            {"flags": 1, "edges": [{"type": 2, "center": [20, 0], "radius": 1, "start_angle": 0, "end_angle": 0, "ccw": true}]}
        ]})");
    const QPainterPath local = DxfHatch::boundaryUncached(hatch, false);
    EXPECT_EQ(local.fillRule(), Qt::OddEvenFill);
    // The open polyline closes with a straight side, so (3, 1) is inside; the
    // inner path is not filled with style 2.
    EXPECT_TRUE(local.contains(QPointF(3, 1)));
    EXPECT_TRUE(local.contains(QPointF(1.8, 1.5)));
    EXPECT_FALSE(local.contains(QPointF(1, 3)));
    EXPECT_TRUE(local.contains(QPointF(20, 0.5)));
    EXPECT_NEAR(local.boundingRect().right(), 21.0, 1e-6);

    const QPainterPath placed = DxfHatch::boundaryUncached(hatch, true);
    EXPECT_TRUE(placed.contains(QPointF(103, 1)));
    EXPECT_FALSE(placed.contains(QPointF(3, 1)));

    QJsonObject normal = hatch;
    normal.insert("style", 0);
    EXPECT_FALSE(DxfHatch::boundaryUncached(normal, false).contains(QPointF(1.8, 1.5)));
}

TEST(DxfHatchBoundary, GarbageGivesAnEmptyPath)
{
    for (const char* text : {R"({})", R"({"paths": 3})", R"({"paths": [1, "x", {"flags": 2}]})",
                             R"({"paths": [{"vertices": "abc"}, {"edges": [7]}]})"}) {
        const QPainterPath p = DxfHatch::boundaryUncached(json(text), true);
        EXPECT_TRUE(p.boundingRect().isEmpty()) << text;
    }
}

TEST(DxfHatchClipped, InsideOutsideAndAcross)
{
    const QJsonObject hatch = json(R"({
        "pattern": "ANSI31", "style": 1, "lines": [{"angle": 45, "base": [0, 0], "offset": [-1, 1], "dashes": []}],
        "transform": [1, 0, 0, 1, 10, 0],
        "paths": [{"flags": 1, "vertices": [[0,0,0],[4,0,1],[4,4,0],[0,4,0]]}]})");

    EXPECT_EQ(DxfHatch::clipped(hatch, QRectF(0, -10, 30, 30), 0.001), hatch);
    EXPECT_TRUE(DxfHatch::clipped(hatch, QRectF(100, 100, 5, 5), 0.001).isEmpty());

    // The right half in space is x >= 12, local x >= 2; the bulged side is cut away
    // into straight segments.
    const QJsonObject cut = DxfHatch::clipped(hatch, QRectF(12, -10, 30, 30), 0.001);
    ASSERT_FALSE(cut.isEmpty());
    EXPECT_EQ(cut.value("style").toInt(), 0);
    EXPECT_EQ(cut.value("transform"), hatch.value("transform"));
    EXPECT_EQ(cut.value("lines"), hatch.value("lines"));
    const QJsonArray paths = cut.value("paths").toArray();
    ASSERT_EQ(paths.size(), 1);
    const QJsonObject path = paths.at(0).toObject();
    EXPECT_EQ(path.value("flags").toInt(), 2);
    EXPECT_TRUE(path.value("closed").toBool(false));
    const QJsonArray vertices = path.value("vertices").toArray();
    ASSERT_GT(vertices.size(), 4);
    for (const QJsonValue& v : vertices) {
        EXPECT_EQ(v.toArray().size(), 2);
        EXPECT_GE(DxfHatch::point(v).x(), 2.0 - 1e-6);
    }
    const QRectF local = DxfHatch::boundaryUncached(cut, false).boundingRect();
    EXPECT_NEAR(local.left(), 2.0, 1e-6);
    EXPECT_NEAR(local.right(), 6.0, 1e-2);

    QJsonObject flat = hatch;
    flat.insert("transform", QJsonArray{0, 0, 0, 0, 10, 0});
    EXPECT_TRUE(DxfHatch::clipped(flat, QRectF(12, -10, 30, 30), 0.001).isEmpty());
}
