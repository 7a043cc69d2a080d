#include "lots/tools/ColindantesDetector.h"
#include "testing/QtPrinters.h"

#include <gtest/gtest.h>

using namespace Velmo;
using CD = ColindantesDetector;

TEST(ColindantesNames, PlaceholderIsOnlyTheExactWord)
{
    const struct {
        const char* text;
        bool placeholder;
    } rows[] = {{"", true},
                {"   ", true},
                {"  Colindante  ", true},
                {"Colindante.", true},
                {"colindante", false},
                {"COLINDANTE", false},
                {"Colindantes", false},
                {"Colindante .", false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(CD::isPlaceholderColindante(QString::fromUtf8(row.text)), row.placeholder);
    }
}

TEST(ColindantesNames, DetectedNameGetsPrefixSuffixAndCaseOnce)
{
    const struct {
        const char* name;
        const char* prefix;
        const char* suffix;
        int mode;
        const char* expected;
    } rows[] = {
        {"5", "Lote", "Mz. A", 0, "Lote 5 Mz. A"},
        {"lote 5", "Lote", "Mz. A", 0, "lote 5 Mz. A"},
        {"Lote-5", "Lote", "", 0, "Lote-5"},
        {"Lotes 5", "Lote", "", 0, "Lote Lotes 5"},
        {"5", "Lote", "Mz. A", 1, "LOTE 5 MZ. A"},
        {"JUAN PEREZ DE LA CRUZ", "", "", 3, "Juan Perez de la Cruz"},
        {"   ", "Lote", "Mz. A", 0, ""},
        {"Mz", "Manzana", "", 0, "Manzana Mz"},
        {"LOTE", "Lote", "", 0, "LOTE"},
        {"5-Mz. A", "", "Mz. A", 0, "5-Mz. A"},
        {"5Mz. A", "", "Mz. A", 0, "5Mz. A Mz. A"},
        {" 5 ", "  Lote   ", " Mz.   A ", 0, "Lote 5 Mz. A"},
        {"lote 5", "", "", 7, "lote 5"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(formatDetectedColindanteName(
                      QString::fromUtf8(row.name), QString::fromUtf8(row.prefix),
                      QString::fromUtf8(row.suffix), ColindantesTextCaseMode(row.mode)),
                  QString::fromUtf8(row.expected));
    }
}

TEST(ColindantesSides, VisualAndCardinalMappingIsInvertible)
{
    EXPECT_EQ(CD::visualToCardinal(CD::DERECHA, CD::NORTE), CD::OESTE);
    EXPECT_EQ(CD::visualToCardinal(CD::IZQUIERDA, CD::OESTE), CD::NORTE);
    EXPECT_EQ(CD::cardinalToVisual(CD::NORTE, CD::ESTE), CD::DERECHA);
    for (int front = 0; front < 4; ++front) {
        for (int v = 0; v < 4; ++v) {
            const auto f = CD::CardinalDir(front);
            EXPECT_EQ(CD::cardinalToVisual(CD::visualToCardinal(CD::VisualDir(v), f), f),
                      CD::VisualDir(v));
        }
    }
    EXPECT_EQ(CD::cardinalToVisual(CD::CardinalDir(7), CD::NORTE), CD::FRENTE);
    EXPECT_EQ(CD::cardinalToString(CD::SUR), QStringLiteral("SUR"));
    EXPECT_EQ(CD::visualToString(CD::IZQUIERDA), QStringLiteral("IZQUIERDA"));
    EXPECT_TRUE(CD::cardinalToString(CD::CardinalDir(4)).isNull());
    EXPECT_TRUE(CD::visualToString(CD::VisualDir(-1)).isNull());
}

TEST(ColindantesSides, SegmentSectorBoundariesBelongToTheSectorThatStarts)
{
    const Vec3 o{0, 0, 0};
    EXPECT_EQ(CD::segmentCardinal(o, {1, 0, 0}), CD::SUR);
    EXPECT_EQ(CD::segmentCardinal(o, {1, 1, 0}), CD::OESTE);
    EXPECT_EQ(CD::segmentCardinal(o, {0, -1, 0}), CD::ESTE);
    EXPECT_EQ(CD::segmentCardinal(o, {-1, 0, 0}), CD::NORTE);
    EXPECT_EQ(CD::segmentCardinal(o, {std::nan(""), 0, 0}), CD::ESTE);
}

namespace
{
QList<Vertex> ring(std::initializer_list<std::pair<double, double>> points)
{
    QList<Vertex> r;
    for (const auto& [x, y] : points) {
        Vertex v;
        v.pos = {x, y, 0.0};
        r.append(v);
    }
    return r;
}
} // namespace

TEST(ColindantesSides, OutwardNormalFollowsTheWinding)
{
    const QList<Vertex> ccw = ring({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    EXPECT_EQ(segmentOutwardNormalByWinding(ccw, 0, {}), QPointF(0, -1));
    EXPECT_EQ(segmentOutwardNormalByWinding(ccw, 3, {}), QPointF(-1, 0));
    const QList<Vertex> cw = ring({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    EXPECT_EQ(segmentOutwardNormalByWinding(cw, 3, {}), QPointF(0, -1)); // (1,0)->(0,0)
    EXPECT_EQ(segmentOutwardNormalByWinding(cw, 0, {}), QPointF(-1, 0));

    const QList<Vertex> two = ring({{0, 0}, {2, 0}});
    EXPECT_EQ(segmentOutwardNormalByWinding(two, 0, {1, 1}), QPointF(0, -1));
    EXPECT_EQ(segmentOutwardNormalByWinding(two, 0, {1, -1}), QPointF(0, 1));

    EXPECT_EQ(segmentOutwardNormalByWinding(ccw, 4, {}), QPointF(0, 0));
    EXPECT_EQ(segmentOutwardNormalByWinding(ccw, -1, {}), QPointF(0, 0));
    EXPECT_EQ(segmentOutwardNormalByWinding(ring({{0, 0}}), 0, {}), QPointF(0, 0));
    EXPECT_EQ(segmentOutwardNormalByWinding(ring({{0, 0}, {0, 0}, {1, 1}}), 0, {}), QPointF(0, 0));

    // No polygon area, but the bulged segment encloses some: a positive bulge is ccw.
    QList<Vertex> lens = ring({{0, 0}, {2, 0}});
    lens[0].bulge = 0.5;
    EXPECT_EQ(segmentOutwardNormalByWinding(lens, 0, {1, -5}), QPointF(0, -1));
    lens[0].bulge = -0.5;
    EXPECT_EQ(segmentOutwardNormalByWinding(lens, 0, {1, 5}), QPointF(0, 1));
}
