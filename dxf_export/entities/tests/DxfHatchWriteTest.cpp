// Writing hatch objects as DXF HATCH group pairs with the stored transform baked in,
// and reading them back: the read hatch draws the boundary and the pattern that the
// written one draws under its transform.

#include "HatchPairs.h"

#include "dxf_export/entities/DxfHatch.h"
#include "dxf_export/entities/DxfHatchRender.h"
#include "testing/QtPrinters.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QPolygonF>

#include <cmath>

using namespace Velmo;
using namespace HatchPairs;
using Render = DxfHatch::renderDetail;

namespace
{

const char* const kPolylineHatch = R"({
    "pattern": "CUSTOM", "solid": false, "style": 0, "pattern_type": 2, "angle": 30, "scale": 1.5,
    "double": 0,
    "paths": [{"flags": 3, "closed": true,
               "vertices": [[0,0,0],[6,0,0.5],[6,4,0],[0,4,-0.3]]}],
    "lines": [
      {"angle": 45, "base": [0.1,0.2], "offset": [-0.5,0.5], "dashes": [0.8,-0.3,0,-0.3]},
      {"angle": 0, "base": [0.3,0.1], "offset": [0.2,0.7], "dashes": []}]})";

const char* const kArcHatch = R"({
    "pattern": "ANSI31", "solid": false, "style": 0, "pattern_type": 1,
    "paths": [
      {"flags": 1, "edges": [
        {"type": 1, "start": [0,0], "end": [6,0]},
        {"type": 2, "center": [6,2], "radius": 2, "start_angle": -90, "end_angle": 90, "ccw": true},
        {"type": 1, "start": [6,4], "end": [0,4]},
        {"type": 2, "center": [0,2], "radius": 2, "start_angle": -270, "end_angle": -90, "ccw": false}]},
      {"flags": 16, "edges": [
        {"type": 2, "center": [3,2], "radius": 1, "start_angle": 10, "end_angle": 10, "ccw": false}]}],
    "lines": [{"angle": 45, "base": [0,0], "offset": [-0.4,0.4], "dashes": [0.5,-0.25]}]})";

const char* const kEllipseHatch = R"({
    "pattern": "ANSI37", "solid": false, "style": 0, "pattern_type": 1,
    "paths": [
      {"flags": 1, "edges": [
        {"type": 3, "center": [3,2], "major": [3,1], "ratio": 0.5, "start_angle": 0, "end_angle": 360, "ccw": true}]},
      {"flags": 0, "edges": [
        {"type": 3, "center": [3,2], "major": [1,0.5], "ratio": 0.6, "start_angle": 20, "end_angle": 200, "ccw": true},
        {"type": 1, "start": [2.39,1.39], "end": [3.94,2.47]}]},
      {"flags": 0, "edges": [
        {"type": 3, "center": [3,3.2], "major": [0,0.4], "ratio": 0.5, "start_angle": 170, "end_angle": -100, "ccw": false}]}],
    "lines": [
      {"angle": 45, "base": [0,0], "offset": [-0.3,0.3], "dashes": []},
      {"angle": 135, "base": [0,0], "offset": [-0.3,-0.3], "dashes": [0.2,-0.1]}]})";

// The largest distance from a point of one outline to the other outline, over the
// flattened subpaths (matched in order), in the units the outlines are given in.
double outlineGap(const QList<QPolygonF>& a, const QList<QPolygonF>& b)
{
    const auto toSegments = [](QPointF p, const QPolygonF& poly) {
        double best = 1e300;
        for (qsizetype i = 0; i + 1 < poly.size(); ++i) {
            const QPointF s = poly.at(i);
            const QPointF d = poly.at(i + 1) - s;
            const double len2 = QPointF::dotProduct(d, d);
            const double t =
                len2 > 0 ? std::clamp(QPointF::dotProduct(p - s, d) / len2, 0.0, 1.0) : 0.0;
            const QPointF q = s + t * d;
            best = std::min(best, std::hypot(p.x() - q.x(), p.y() - q.y()));
        }
        return best;
    };
    if (a.size() != b.size())
        return 1e300;
    double worst = 0.0;
    for (qsizetype k = 0; k < a.size(); ++k) {
        for (const QPointF& p : a.at(k))
            worst = std::max(worst, toSegments(p, b.at(k)));
        for (const QPointF& p : b.at(k))
            worst = std::max(worst, toSegments(p, a.at(k)));
    }
    return worst;
}

// Outlines flattened at a scale where Qt's flattening tolerance is small against the
// hatch, then compared in hatch units.
double boundaryGap(const QPainterPath& a, const QPainterPath& b)
{
    const double k = 1000.0;
    const QTransform up = QTransform::fromScale(k, k);
    return outlineGap(up.map(a).toSubpathPolygons(), up.map(b).toSubpathPolygons()) / k;
}

} // namespace

TEST(DxfHatchWrite, SolidHatchWritesNoPatternPairs)
{
    const QJsonObject hatch = json(R"({"pattern": "SOLID", "solid": true, "style": 0,
        "paths": [{"flags": 2, "vertices": [[0,0],[1,0],[1,1]]}],
        "lines": [{"angle": 0, "base": [0,0], "offset": [0,1], "dashes": []}]})");
    const QList<Written> w = record(hatch);
    EXPECT_EQ(codes(w), (QList<int>{100, 10, 20, 30, 210, 220, 230, 2,  70, 71, 91, 92, 72, 73,
                                    93,  10, 20, 42, 10,  20,  42,  10, 20, 42, 97, 75, 76, 98}));
    EXPECT_EQ(w.at(0).value, QVariant(QStringLiteral("AcDbHatch")));
    EXPECT_EQ(w.at(6).value, QVariant(1.0));
    EXPECT_EQ(w.at(7).value, QVariant(QStringLiteral("SOLID")));
    EXPECT_EQ(w.at(8).value, QVariant(1));
    EXPECT_EQ(w.at(11).value, QVariant(2));
    EXPECT_EQ(w.at(w.size() - 2).value, QVariant(1)); // 76 falls back to predefined
    EXPECT_EQ(w.last().value, QVariant(0));
    EXPECT_EQ(numbers(w, 42), (QList<double>{0, 0, 0}));
}

TEST(DxfHatchWrite, UniformScaleKeepsPolylinesAndScalesThePattern)
{
    QJsonObject hatch = json(kPolylineHatch);
    const QList<Written> plain = record(hatch);
    hatch.insert("transform", QJsonArray{2, 0, 0, 2, 10, 0});
    const QList<Written> w = record(hatch);
    EXPECT_EQ(codes(w), codes(plain));
    EXPECT_EQ(numbers(w, 92), (QList<double>{3}));
    EXPECT_EQ(numbers(w, 10), (QList<double>{0, 10, 22, 22, 10}));
    EXPECT_EQ(numbers(w, 20), (QList<double>{0, 0, 0, 8, 8}));
    EXPECT_EQ(numbers(w, 42), (QList<double>{0, 0.5, 0, -0.3}));
    EXPECT_EQ(numbers(w, 41), (QList<double>{3.0}));
    EXPECT_EQ(numbers(w, 52), numbers(plain, 52));
    EXPECT_EQ(numbers(w, 53), numbers(plain, 53));
    EXPECT_EQ(numbers(w, 43), (QList<double>{10.2, 10.6}));
    EXPECT_EQ(numbers(w, 44), (QList<double>{0.4, 0.2}));
    EXPECT_EQ(numbers(w, 45), (QList<double>{-1.0, 0.4}));
    EXPECT_EQ(numbers(w, 46), (QList<double>{1.0, 1.4}));
    EXPECT_EQ(numbers(w, 49), (QList<double>{1.6, -0.6, 0, -0.6}));
    EXPECT_EQ(numbers(plain, 41), (QList<double>{1.5}));
    EXPECT_EQ(numbers(plain, 10), (QList<double>{0, 0, 6, 6, 0}));
}

TEST(DxfHatchWrite, MirrorNegatesBulgesAndFlipsArcs)
{
    QJsonObject polyline = json(kPolylineHatch);
    polyline.insert("transform", QJsonArray{-1, 0, 0, 1, 0, 0});
    const QList<Written> w = record(polyline);
    EXPECT_EQ(numbers(w, 42), (QList<double>{0, -0.5, 0, 0.3}));
    EXPECT_EQ(numbers(w, 10), (QList<double>{0, 0, -6, -6, 0}));

    QJsonObject arcs = json(kArcHatch);
    const QList<double> before = numbers(record(arcs), 73);
    arcs.insert("transform", QJsonArray{-1, 0, 0, 1, 0, 0});
    const QList<double> after = numbers(record(arcs), 73);
    ASSERT_EQ(before.size(), 3);
    ASSERT_EQ(after.size(), 3);
    for (qsizetype i = 0; i < before.size(); ++i)
        EXPECT_NE(before.at(i), after.at(i)) << i;
}

TEST(DxfHatchWrite, NonUniformScaleTurnsPolylinesIntoEdges)
{
    QJsonObject hatch = json(R"({"solid": true, "paths": [{"flags": 7,
        "vertices": [[0,0,0],[2,0,1],[2,2,0]]}]})");
    hatch.insert("transform", QJsonArray{2, 0, 0, 1, 0, 0});
    const QList<Written> w = record(hatch);
    EXPECT_EQ(numbers(w, 92), (QList<double>{5}));
    EXPECT_EQ(numbers(w, 93), (QList<double>{3}));
    EXPECT_EQ(numbers(w, 72), (QList<double>{1, 3, 1}));
    EXPECT_EQ(numbers(w, 11).size(), 3); // two line ends and one major axis
    const QList<double> ratio = numbers(w, 40);
    ASSERT_EQ(ratio.size(), 1);
    EXPECT_LT(ratio.first(), 1.0);
    // Flag bit 4 asks for the pixel size, scaled by the square root of the area scale.
    EXPECT_EQ(numbers(w, 47), (QList<double>{std::sqrt(2.0) * 0.01}));

    hatch.insert("paths", QJsonArray{json(R"({"flags": 2, "closed": false,
        "vertices": [[0,0],[2,0],[2,2]]})")});
    EXPECT_EQ(numbers(record(hatch), 72), (QList<double>{1, 1}));
    EXPECT_TRUE(numbers(record(hatch), 47).isEmpty());
}

TEST(DxfHatchWrite, ArcAnglesAndFullTurns)
{
    const auto arcPairs = [](const char* edge) {
        QJsonObject hatch{{"solid", true}};
        hatch.insert("paths",
                     QJsonArray{QJsonObject{{"flags", 0}, {"edges", QJsonArray{json(edge)}}}});
        return record(hatch);
    };
    for (const char* ccw : {"true", "false"}) {
        const QByteArray edge = QByteArray(R"({"type": 2, "center": [0,0], "radius": 1,
            "start_angle": 0, "end_angle": 360, "ccw": )") +
                                ccw + "}";
        const QList<Written> w = arcPairs(edge.constData());
        ASSERT_EQ(numbers(w, 50).size(), 1);
        EXPECT_EQ(numbers(w, 50).first(), 0.0) << ccw;
        // The clockwise full turn starts at a negative zero.
        EXPECT_EQ(std::signbit(numbers(w, 50).first()), QByteArray(ccw) == "false") << ccw;
        EXPECT_EQ(numbers(w, 51), (QList<double>{360.0})) << ccw;
    }
    const QList<Written> w = arcPairs(R"({"type": 2, "center": [0,0], "radius": 1,
        "start_angle": 200, "end_angle": 300, "ccw": true})");
    EXPECT_NEAR(numbers(w, 50).value(0), -160.0, 1e-12);
    EXPECT_NEAR(numbers(w, 51).value(0), -60.0, 1e-12);

    // A clockwise arc read as 30 to 90 is written back as 30 to 90.
    const QJsonObject read = parse(pairs({{70, "1"},
                                          {91, "1"},
                                          {92, "0"},
                                          {93, "1"},
                                          {72, "2"},
                                          {10, "0"},
                                          {20, "0"},
                                          {40, "1"},
                                          {50, "30"},
                                          {51, "90"},
                                          {73, "0"}}));
    const QList<Written> back = record(read);
    EXPECT_NEAR(numbers(back, 50).value(0), 30.0, 1e-12);
    EXPECT_NEAR(numbers(back, 51).value(0), 90.0, 1e-12);
    EXPECT_EQ(numbers(back, 73), (QList<double>{0}));
}

TEST(DxfHatchWrite, PixelSizeRule)
{
    QJsonObject hatch = json(R"({"solid": true, "paths": [{"flags": 4, "edges": []}]})");
    EXPECT_EQ(numbers(record(hatch), 47), (QList<double>{0.01}));
    hatch.insert("pixel_size", 0.5);
    hatch.insert("transform", QJsonArray{3, 0, 0, 3, 0, 0});
    EXPECT_EQ(numbers(record(hatch), 47), (QList<double>{1.5}));
    hatch.insert("pixel_size", -2);
    EXPECT_EQ(numbers(record(hatch), 47), (QList<double>{0.03}));
    hatch.insert("pixel_size", 1e-12);
    EXPECT_DOUBLE_EQ(numbers(record(hatch), 47).value(0), 3e-9);
    hatch.insert("transform", QJsonArray{0, 0, 0, 0, 0, 0});
    EXPECT_EQ(numbers(record(hatch), 47), (QList<double>{1e-18}));
}

// The binding invariant: a hatch written under its transform and read again draws the
// same boundary and the same pattern strokes, for polyline, arc and ellipse paths,
// under mirrors, non-uniform scales and general affine maps.
TEST(DxfHatchWrite, ReadingWhatWasWrittenDrawsTheSameHatch)
{
    QTransform rotated;
    rotated.translate(-2, 7);
    rotated.rotate(30);
    rotated.scale(1.5, 1.5);
    const struct {
        const char* name;
        QTransform transform;
    } transforms[] = {
        {"identity", QTransform()},
        {"mirror", QTransform(-1, 0, 0, 1, 5, 0)},
        {"non-uniform scale", QTransform(2, 0, 0, 0.5, 1, -3)},
        {"rotation and uniform scale", rotated},
        {"mirror with non-uniform scale and shear", QTransform(1.2, 0.4, -0.3, -0.9, 2, 1)},
    };
    for (const char* text : {kPolylineHatch, kArcHatch, kEllipseHatch}) {
        const QJsonObject local = json(text);
        for (const auto& t : transforms) {
            const QJsonObject hatch = DxfHatch::transformed(local, t.transform);
            SCOPED_TRACE(std::string(t.name) + " " +
                         local.value("pattern").toString().toStdString());
            const QJsonObject read = parse(asText(record(hatch)));
            ASSERT_TRUE(isValidHatch(read));
            EXPECT_FALSE(read.contains("transform"));
            EXPECT_EQ(read.value("paths").toArray().size(), local.value("paths").toArray().size());

            const QPainterPath expected = DxfHatch::boundary(hatch, true);
            const QPainterPath actual = DxfHatch::boundary(read, true);
            EXPECT_LT(boundaryGap(expected, actual), 2e-3);
            EXPECT_NEAR(actual.boundingRect().width(), expected.boundingRect().width(), 2e-3);

            // Strokes over one rectangle inside the bounds, so both generations work on
            // the same bounds.
            const QRectF b = expected.boundingRect();
            const QRectF view(b.x() + 0.1237 * b.width(), b.y() + 0.2113 * b.height(),
                              0.6 * b.width(), 0.55 * b.height());
            const Render::PatternPtr want = Render::preparePattern(
                Render::prepareSource(hatch), DxfHatch::matrix(hatch), view, true);
            const Render::PatternPtr got = Render::preparePattern(
                Render::prepareSource(read), DxfHatch::matrix(read), view, true);
            ASSERT_EQ(want->status, Render::Status::Ok);
            ASSERT_EQ(got->status, Render::Status::Ok);
            ASSERT_GT(want->strokes.size(), 10);
            ASSERT_EQ(got->strokes.size(), want->strokes.size());
            double worst = 0.0;
            for (qsizetype i = 0; i < want->strokes.size(); ++i) {
                const QLineF a = want->strokes.at(i).line;
                const QLineF c = got->strokes.at(i).line;
                worst = std::max(
                    {worst, QLineF(a.p1(), c.p1()).length(), QLineF(a.p2(), c.p2()).length()});
                EXPECT_EQ(got->strokes.at(i).dot, want->strokes.at(i).dot);
            }
            EXPECT_LT(worst, 1e-9);
        }
    }
}

// A boundary written wrongly is caught: the same check with one arc turned the other
// way finds a gap of the arc's size.
TEST(DxfHatchWrite, TheBoundaryComparisonSeesAFlippedArc)
{
    const QJsonObject hatch = json(kArcHatch);
    QJsonObject flipped = hatch;
    QJsonArray paths = flipped.value("paths").toArray();
    QJsonObject outer = paths.at(0).toObject();
    QJsonArray edges = outer.value("edges").toArray();
    QJsonObject arc = edges.at(1).toObject();
    arc.insert("ccw", false);
    edges[1] = arc;
    outer.insert("edges", edges);
    paths[0] = outer;
    flipped.insert("paths", paths);
    EXPECT_GT(boundaryGap(DxfHatch::boundary(hatch, true), DxfHatch::boundary(flipped, true)), 1.0);
}
