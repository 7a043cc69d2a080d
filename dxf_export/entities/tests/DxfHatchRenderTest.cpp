// Render preparation: per-thread sharing of parsed hatches, stroke generation with its
// dashes and dots, and the limits that refuse hatches too dense or not representable.

#include "HatchPairs.h"

#include "dxf_export/entities/DxfHatchPatterns.h"
#include "dxf_export/entities/DxfHatchRender.h"
#include "testing/QtPrinters.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

#include <thread>

using namespace Velmo;
using HatchPairs::json;
using Render = DxfHatch::renderDetail;

namespace
{

QJsonObject square(double size, const QJsonArray& lines, bool solid = false)
{
    QJsonObject h = json(R"({"pattern": "P", "paths": [{"flags": 2, "vertices": []}]})");
    const QJsonArray vertices{QJsonArray{0, 0}, QJsonArray{size, 0}, QJsonArray{size, size},
                              QJsonArray{0, size}};
    h.insert("paths", QJsonArray{QJsonObject{{"flags", 2}, {"vertices", vertices}}});
    h.insert("lines", lines);
    h.insert("solid", solid);
    return h;
}

QJsonArray horizontal(const QJsonArray& dashes)
{
    return QJsonArray{QJsonObject{{"angle", 0.0},
                                  {"base", QJsonArray{0, 0}},
                                  {"offset", QJsonArray{0, 1}},
                                  {"dashes", dashes}}};
}

Render::PatternPtr prepare(const QJsonObject& hatch, const QTransform& t = QTransform())
{
    return Render::preparePattern(Render::prepareSource(hatch), t, QRectF(), false);
}

} // namespace

TEST(DxfHatchRender, HatchesDifferingInTransformShareOneSourcePerThread)
{
    const QJsonObject a = square(4, horizontal({}));
    const QJsonObject b = DxfHatch::transformed(a, QTransform::fromScale(3, 3));
    const Render::SourcePtr sa = Render::prepareSource(a);
    EXPECT_EQ(sa, Render::prepareSource(b));
    EXPECT_EQ(sa->hash, qHash(a, 0));
    EXPECT_EQ(sa->pattern, QStringLiteral("P"));
    EXPECT_EQ(sa->path, DxfHatch::boundaryUncached(a, false));

    Render::SourcePtr other;
    std::thread([&] { other = Render::prepareSource(b); }).join();
    ASSERT_TRUE(other);
    EXPECT_NE(other, sa);
    EXPECT_EQ(other->path, sa->path);
}

TEST(DxfHatchRender, BoundaryComesFromTheSourceAndFollowsTheTransform)
{
    const QJsonObject h =
        DxfHatch::transformed(square(2, horizontal({})), QTransform(2, 0, 0, 1, 5, 0));
    EXPECT_EQ(DxfHatch::boundary(h, false), DxfHatch::boundaryUncached(h, false));
    EXPECT_EQ(DxfHatch::boundary(h, true), DxfHatch::boundaryUncached(h, true));
    EXPECT_EQ(DxfHatch::boundary(h, true).boundingRect(), QRectF(5, 0, 4, 2));
    EXPECT_EQ(DxfHatch::boundary(h, false).elementCount(),
              Render::prepareSource(h)->path.elementCount());
}

TEST(DxfHatchRender, SolidAndLinelessHatchesHaveNoStrokes)
{
    const QTransform t = QTransform::fromTranslate(10, 20);
    const Render::PatternPtr solid = prepare(square(4, horizontal({}), true), t);
    EXPECT_EQ(solid->status, Render::Status::Ok);
    EXPECT_TRUE(solid->strokes.isEmpty());
    EXPECT_EQ(solid->path.boundingRect(), QRectF(10, 20, 4, 4));

    const Render::PatternPtr empty = prepare(square(4, QJsonArray()));
    EXPECT_EQ(empty->status, Render::Status::Ok);
    EXPECT_TRUE(empty->strokes.isEmpty());
}

// One family of horizontal lines a unit apart over the square (0, 0, 4, 4): lines run
// from one line below to one line above the bounds, each across the bounds' width.
TEST(DxfHatchRender, DashesDotsAndContinuousLines)
{
    const auto lines = [](const Render::PatternPtr& p) {
        QList<QLineF> out;
        for (const Render::Stroke& s : p->strokes)
            out.append(s.line);
        return out;
    };
    QList<QLineF> continuous;
    QList<QLineF> dashed;
    QList<QLineF> dotted;
    for (int j = -1; j <= 5; ++j) {
        continuous.append(QLineF(0, j, 4, j));
        dashed << QLineF(0, j, 1, j) << QLineF(2, j, 3, j);
        for (int x = 0; x < 4; ++x)
            dotted.append(QLineF(x, j, x, j));
    }
    const Render::PatternPtr solidLines = prepare(square(4, horizontal({})));
    EXPECT_EQ(solidLines->status, Render::Status::Ok);
    EXPECT_EQ(lines(solidLines), continuous);

    // Zero-length dashes alone draw continuous lines, not dots.
    const Render::PatternPtr zeros = prepare(square(4, horizontal({0.0, 0.0})));
    EXPECT_EQ(lines(zeros), continuous);
    for (const Render::Stroke& s : zeros->strokes)
        EXPECT_FALSE(s.dot);

    EXPECT_EQ(lines(prepare(square(4, horizontal({1.0, -1.0})))), dashed);

    const Render::PatternPtr dots = prepare(square(4, horizontal({0.0, -1.0})));
    EXPECT_EQ(lines(dots), dotted);
    for (const Render::Stroke& s : dots->strokes)
        EXPECT_TRUE(s.dot);

    // Under a scale by 2 the dash lengths and spacings double with the geometry.
    const Render::PatternPtr scaled =
        prepare(square(4, horizontal({1.0, -1.0})), QTransform::fromScale(2, 2));
    ASSERT_FALSE(scaled->strokes.isEmpty());
    EXPECT_EQ(scaled->strokes.first().line, QLineF(0, -2, 2, -2));
}

TEST(DxfHatchRender, VanishingScaleSkipsEveryFamily)
{
    const Render::PatternPtr p =
        prepare(square(4, DxfHatchPatterns::lines("ANSI37")), QTransform::fromScale(1e-14, 1e-14));
    EXPECT_EQ(p->status, Render::Status::Ok);
    EXPECT_TRUE(p->strokes.isEmpty());
}

TEST(DxfHatchRender, DenseOverTheWholeBoundaryButDrawnInASmallView)
{
    const Render::SourcePtr source =
        Render::prepareSource(square(1e6, DxfHatchPatterns::lines("ANSI31")));
    const Render::PatternPtr full =
        Render::preparePattern(source, QTransform(), QRectF(0, 0, 10, 10), false);
    EXPECT_EQ(full->status, Render::Status::Dense);
    EXPECT_TRUE(full->strokes.isEmpty());
    const Render::PatternPtr view =
        Render::preparePattern(source, QTransform(), QRectF(100, 100, 50, 50), true);
    EXPECT_EQ(view->status, Render::Status::Ok);
    EXPECT_FALSE(view->strokes.isEmpty());

    // Few lines but too many dashes along them also count as dense.
    const Render::PatternPtr dashes = prepare(square(1000, horizontal({1e-3, -1e-3})));
    EXPECT_EQ(dashes->status, Render::Status::Dense);
    EXPECT_TRUE(dashes->strokes.isEmpty());
}

// Qt's painter paths drop points beyond 1e128, so coordinates near the double range
// arrive through the transform: the mapped bounds reach from -1e308 to 1e308, and
// their width (x + width) overflows.
TEST(DxfHatchRender, UnrepresentableCoordinatesAreInvalid)
{
    QJsonObject h = square(4, horizontal({}));
    h.insert("paths", QJsonArray{QJsonObject{
                          {"flags", 2},
                          {"vertices", QJsonArray{QJsonArray{-1e127, 0}, QJsonArray{1e127, 0},
                                                  QJsonArray{1e127, 1}}}}});
    EXPECT_EQ(prepare(h)->status, Render::Status::Ok);
    const Render::PatternPtr wide = prepare(h, QTransform::fromScale(1e181, 1));
    EXPECT_EQ(wide->status, Render::Status::Invalid);
    EXPECT_TRUE(wide->strokes.isEmpty());
    EXPECT_EQ(prepare(square(4, horizontal({})), QTransform::fromScale(1e308, 1e308))->status,
              Render::Status::Invalid);
}

TEST(DxfHatchRender, PatternKeysTellRectanglesAndTheLimitApart)
{
    const Render::SourcePtr source = Render::prepareSource(square(8, horizontal({})));
    const QRectF r1(1, 1, 2, 2);
    const QRectF r2(3, 3, 2, 2);
    const int before = int(Render::patternCache().size());
    const Render::PatternPtr limited = Render::preparePattern(source, QTransform(), r1, true);
    const Render::PatternPtr unlimited = Render::preparePattern(source, QTransform(), r1, false);
    const Render::PatternPtr unlimited2 = Render::preparePattern(source, QTransform(), r2, false);
    EXPECT_NE(limited, unlimited);
    EXPECT_NE(unlimited, unlimited2);
    EXPECT_EQ(int(Render::patternCache().size()), before + 3);
    EXPECT_EQ(Render::preparePattern(source, QTransform(), r1, true), limited);
    EXPECT_LT(limited->strokes.size(), unlimited->strokes.size());
    EXPECT_EQ(unlimited->strokes.size(), unlimited2->strokes.size());

    const Render::PatternKey a{source.get(), QTransform(), r1, true};
    const Render::PatternKey b{source.get(), QTransform(), r1, false};
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(a == (Render::PatternKey{source.get(), QTransform(), r1, true}));
    EXPECT_NE(qHash(a, 0), qHash(b, 0));
}

// A hatch whose estimate passes the per-entry limit is handed out but never cached.
TEST(DxfHatchRender, HugeSourcesAreNotCached)
{
    QJsonArray vertices;
    for (int i = 0; i < 100000; ++i)
        vertices.append(QJsonArray{i % 977, i / 977});
    QJsonObject h = square(1, QJsonArray(), true);
    h.insert("paths", QJsonArray{QJsonObject{{"flags", 2}, {"vertices", vertices}}});
    const Render::SourcePtr first = Render::prepareSource(h);
    EXPECT_GT(first->cost, Render::kMaxEntryCost);
    EXPECT_NE(Render::prepareSource(h), first);

    const Render::SourcePtr small = Render::prepareSource(square(2, horizontal({})));
    EXPECT_LE(small->cost, Render::kMaxEntryCost);
    EXPECT_EQ(Render::prepareSource(square(2, horizontal({}))), small);
}
