#include "cad/text/ShxFont.h"
#include "cad/text/tests/ShxTestFiles.h"

#include "testing/QtPrinters.h"

#include <QDateTime>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using Velmo::Shx::Font;

namespace
{

// The SHX files are built byte by byte (ShxTestFiles.h), so the tests do not depend on any
// font shipped with the system.
using namespace VelmoTest::ShxFiles;

class ShxFontTest : public ::testing::Test
{
protected:
    QString write(const QString& fileName, const QByteArray& data)
    {
        const QString path = dir.filePath(fileName);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(data);
        f.close();
        return path;
    }

    // A shapes font whose shape 65 holds `body` (shape bytes only).
    std::shared_ptr<const Font> shapesWith(const std::vector<int>& body,
                                           const QString& fileName = "s.shx")
    {
        return Font::load(
            write(fileName,
                  shapesFile({{0, QByteArray("info\0", 5) + bytes({8, 2, 0})}, shape(65, body)})));
    }

    QTemporaryDir dir;
};

// Points of a path, moves and lines alike, in order.
std::vector<QPointF> points(const QPainterPath& path)
{
    std::vector<QPointF> out;
    for (int i = 0; i < path.elementCount(); ++i)
        out.emplace_back(path.elementAt(i).x, path.elementAt(i).y);
    return out;
}

int moveCount(const QPainterPath& path)
{
    int n = 0;
    for (int i = 0; i < path.elementCount(); ++i)
        n += path.elementAt(i).isMoveTo() ? 1 : 0;
    return n;
}

void expectNear(const QPointF& actual, const QPointF& expected)
{
    EXPECT_NEAR(actual.x(), expected.x(), 1e-9) << "x";
    EXPECT_NEAR(actual.y(), expected.y(), 1e-9) << "y";
}

} // namespace

TEST_F(ShxFontTest, ShapesFontReadsInformationAndShapes)
{
    const auto font = shapesWith({0x14, 0});
    ASSERT_NE(font, nullptr);
    EXPECT_TRUE(font->valid);
    EXPECT_EQ(font->kind, 0);
    EXPECT_EQ(font->name, QString("info"));
    EXPECT_EQ(font->above, 8);
    EXPECT_EQ(font->below, 2);
    EXPECT_EQ(font->modes, 0);
    EXPECT_FALSE(font->shapes.contains(0));
    EXPECT_EQ(font->glyph(0), nullptr);
    EXPECT_EQ(font->glyph(66), nullptr);
    ASSERT_NE(font->glyph(65), nullptr);
    EXPECT_EQ(font->glyph(65), font->glyph(65)); // cached, same storage
}

TEST_F(ShxFontTest, VectorCodesMoveAlongTheSquareDirections)
{
    struct Case {
        int byte;
        QPointF end;
    };
    // High nibble is the length, low nibble the direction (22.5 degrees each, on a square).
    const Case cases[] = {
        {0x14, {0, 1}},    // 1 unit, direction 4 (up)
        {0x8C, {0, -8}},   // 8 units, direction 12 (down)
        {0x21, {2, 1}},    // 2 units, direction 1: (1, 0.5) x 2
        {0x37, {-3, 1.5}}, // 3 units, direction 7: (-1, 0.5) x 3
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.byte);
        const auto font = shapesWith({c.byte, 0}, QString("v%1.shx").arg(n++));
        const auto* g = font->glyph(65);
        ASSERT_NE(g, nullptr);
        const auto pts = points(g->path);
        ASSERT_EQ(pts.size(), 2u);
        expectNear(pts[0], {0, 0});
        expectNear(pts[1], c.end);
        EXPECT_DOUBLE_EQ(g->advance, c.end.x());
    }
}

TEST_F(ShxFontTest, PenUpScaleAndSkipCommands)
{
    struct Case {
        const char* what;
        std::vector<int> body;
        std::vector<QPointF> pts;
        int moves;
        double advance;
    };
    const Case cases[] = {
        // pen down, 1 right, pen up, 1 right (a move), pen down, 1 right: two strokes.
        {"pen_up_breaks_subpath",
         {1, 0x10, 2, 0x10, 1, 0x10, 0},
         {{0, 0}, {1, 0}, {2, 0}, {3, 0}},
         2,
         3},
        // divide by 2, then 4 units up: 2 units.
        {"divide", {3, 2, 0x44, 0}, {{0, 0}, {0, 2}}, 1, 0},
        // divide by 0 is ignored: 4 units.
        {"divide_by_zero", {3, 0, 0x40, 0}, {{0, 0}, {4, 0}}, 1, 4},
        // multiply by 3 then 1 right: 3 units.
        {"multiply", {4, 3, 0x10, 0}, {{0, 0}, {3, 0}}, 1, 3},
        // 14 skips the 4-unit vector; only the 1-unit vector runs.
        {"vertical_skip", {14, 0x40, 0x10, 0}, {{0, 0}, {1, 0}}, 1, 1},
        // 14, 14 cancels: the 4-unit vector runs.
        {"double_skip", {14, 14, 0x40, 0}, {{0, 0}, {4, 0}}, 1, 4},
        // 14 skips code 8 with its two operands, then 1 right.
        {"skip_consumes_operands", {14, 8, 5, 5, 0x10, 0}, {{0, 0}, {1, 0}}, 1, 1},
        // push at origin, 2 right, pop back (no stroke), 1 up: two subpaths.
        {"push_pop", {5, 0x20, 6, 0x14, 0}, {{0, 0}, {2, 0}, {0, 0}, {0, 1}}, 2, 0},
        // pop on an empty stack does nothing.
        {"pop_empty", {6, 0x10, 0}, {{0, 0}, {1, 0}}, 1, 1},
        // code 8 with (3, -2), then code 9 list (1, 1), (-1, 0), end pair, then 1 up.
        {"displacements",
         {8, 3, 0xFE, 9, 1, 1, 0xFF, 0, 0, 0, 0x14, 0},
         {{0, 0}, {3, -2}, {4, -1}, {3, -1}, {3, 0}},
         1,
         3},
        // code 8 cut off: dy reads as 0 and the walk ends after it.
        {"missing_operand", {8, 5}, {{0, 0}, {5, 0}}, 1, 5},
        // code 3 without operand ends the shape at once.
        {"divide_without_operand", {0x10, 3}, {{0, 0}, {1, 0}}, 1, 1},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto font = shapesWith(c.body, QString("p%1.shx").arg(n++));
        const auto* g = font->glyph(65);
        ASSERT_NE(g, nullptr);
        const auto pts = points(g->path);
        ASSERT_EQ(pts.size(), c.pts.size());
        for (size_t i = 0; i < pts.size(); ++i)
            expectNear(pts[i], c.pts[i]);
        EXPECT_EQ(moveCount(g->path), c.moves);
        EXPECT_DOUBLE_EQ(g->advance, c.advance);
    }
}

TEST_F(ShxFontTest, OctantArcIsFlattenedInFiveDegreeSteps)
{
    // 10, 2, 0x14: radius 2, start octant 1 (45 deg), 4 octants counter-clockwise: 180 deg.
    // Centre = (0,0) - 2 (cos 45, sin 45) = (-sqrt2, -sqrt2); end at 225 deg = (-2 sqrt2, -2
    // sqrt2).
    const auto font = shapesWith({10, 2, 0x14, 0});
    const auto* g = font->glyph(65);
    ASSERT_NE(g, nullptr);
    const auto pts = points(g->path);
    ASSERT_EQ(pts.size(), 37u); // a move and 36 segments of 5 deg
    const double r2 = std::sqrt(2.0);
    expectNear(pts.front(), {0, 0});
    expectNear(pts.back(), {-2 * r2, -2 * r2});
    // 90 deg is reached after 9 steps: centre + (0, 2).
    expectNear(pts[9], {-r2, 2 - r2});
    // Bounds take the 90 and 180 deg axis points: x from -sqrt2-2, y up to 2-sqrt2.
    EXPECT_NEAR(g->bounds.left(), -r2 - 2, 1e-9);
    EXPECT_NEAR(g->bounds.bottom(), 2 - r2, 1e-9);
}

TEST_F(ShxFontTest, BulgeArcsBendToTheSideOfTheirSign)
{
    // 12, 10, 0, 127: chord (0,0)-(10,0), bulge 127 = half circle, counter-clockwise about
    // (5, 0) starting at 180 deg: passes (5, -5) at 270 deg. Bulge -127 (0x81) passes (5, 5).
    struct Case {
        int bulge;
        QPointF middle;
    };
    const Case cases[] = {{127, {5, -5}}, {0x81, {5, 5}}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bulge);
        const auto font = shapesWith({12, 10, 0, c.bulge, 0}, QString("b%1.shx").arg(n++));
        const auto* g = font->glyph(65);
        ASSERT_NE(g, nullptr);
        const auto pts = points(g->path);
        ASSERT_EQ(pts.size(), 37u);
        expectNear(pts[18], c.middle);
        expectNear(pts.back(), {10, 0});
        EXPECT_NEAR(g->bounds.top(), std::min(0.0, c.middle.y()), 1e-9);
        EXPECT_NEAR(g->bounds.bottom(), std::max(0.0, c.middle.y()), 1e-9);
    }
}

TEST_F(ShxFontTest, SubshapesNestAtMostSixteenLevels)
{
    // Shape 65: 1 right, then call itself. Each level draws one unit: 16 levels -> x = 16.
    {
        const auto font = shapesWith({0x10, 7, 65, 0}, "self.shx");
        const auto* g = font->glyph(65);
        ASSERT_NE(g, nullptr);
        EXPECT_DOUBLE_EQ(g->advance, 16.0);
    }
    // Calling a missing shape 99 first draws nothing, then the self call: still 16 levels.
    {
        const auto font = shapesWith({0x10, 7, 99, 7, 65, 0}, "missing.shx");
        const auto* g = font->glyph(65);
        ASSERT_NE(g, nullptr);
        EXPECT_DOUBLE_EQ(g->advance, 16.0);
    }
}

TEST_F(ShxFontTest, HostileRepeatedNestedCallsAreBounded)
{
    // Shape k (1..16) calls shape k+1 two hundred times, then moves 1 right; shape 17 moves
    // 1 right. Unbounded this is 200^16 runs; the per-glyph work limit must stop it.
    std::vector<Def> defs;
    for (int k = 1; k <= 16; ++k) {
        QByteArray body(1, '\0');
        for (int i = 0; i < 200; ++i)
            body += bytes({7, k + 1});
        body += bytes({0x10, 0});
        defs.push_back({k, body});
    }
    defs.push_back(shape(17, {0x10, 0}));
    const auto font = Font::load(write("hostile.shx", shapesFile(defs)));
    ASSERT_NE(font, nullptr);
    ASSERT_TRUE(font->valid);
    const auto* g = font->glyph(1);
    ASSERT_NE(g, nullptr);
    EXPECT_GT(g->path.elementCount(), 0);
    EXPECT_LE(g->path.elementCount(), 2 * Font::kWorkLimit);
    // An ordinary shape of the same font still draws in full.
    const auto* leaf = font->glyph(17);
    ASSERT_NE(leaf, nullptr);
    EXPECT_DOUBLE_EQ(leaf->advance, 1.0);
}

TEST_F(ShxFontTest, DamagedShapesFiles)
{
    const QByteArray good = shapesFile({shape(65, {0x10, 0}), shape(66, {0x14, 0})});
    // Last definition runs past the end: the first one is stored, the font is invalid.
    const auto cut = Font::load(write("cut.shx", good.left(good.size() - 1)));
    ASSERT_NE(cut, nullptr);
    EXPECT_FALSE(cut->valid);
    EXPECT_TRUE(cut->shapes.contains(65));
    EXPECT_FALSE(cut->shapes.contains(66));
    // Index cut off: nothing stored.
    const auto index = Font::load(write("index.shx", good.left(33)));
    ASSERT_NE(index, nullptr);
    EXPECT_FALSE(index->valid);
    EXPECT_TRUE(index->shapes.isEmpty());
    // Wrong Ctrl-Z byte.
    QByteArray noCtrlZ = good;
    noCtrlZ[23] = 'x';
    EXPECT_FALSE(Font::load(write("ctrlz.shx", noCtrlZ))->valid);
    // Unknown signature: invalid, not null. Missing file: null.
    EXPECT_FALSE(Font::load(write("junk.shx", "hello world, not a font at all"))->valid);
    EXPECT_EQ(Font::load(dir.filePath("absent.shx")), nullptr);
    EXPECT_EQ(Font::load(dir.path()), nullptr);
    // The last definition of a repeated number wins.
    const auto dup =
        Font::load(write("dup.shx", shapesFile({shape(65, {0x10, 0}), shape(65, {0x14, 0})})));
    EXPECT_EQ(dup->shapes.value(65), bytes({0x14, 0}));
}

TEST_F(ShxFontTest, EveryPrefixAndCorruptionOfEachKindLoadsWithoutCrashing)
{
    const QByteArray files[] = {
        shapesFile({{0, QByteArray("n\0", 2) + bytes({8, 2, 0})},
                    shape(65, {10, 2, 0x14, 7, 65, 9, 1, 1, 0}),
                    shape(66, {13, 5, 5, 40, 0})}),
        bigFile({{0x81, 0x9F}}, {{0, QByteArray("\0", 1) + bytes({8, 0, 0, 16, 0})},
                                 shape(0x8140, {7, 0, 0x81, 0x41, 0, 0, 8, 8, 0x10, 0}),
                                 shape(0x8141, {11, 10, 20, 0, 3, 0x12, 0})}),
        uniFile("u", {8, 2, 0}, {shape(65, {7, 0, 65, 12, 3, 4, 60, 0}), shape(66, {0x10, 0})}),
    };
    int n = 0;
    for (const QByteArray& file : files) {
        for (qsizetype len = 0; len <= file.size(); ++len) {
            std::vector<QByteArray> variants{file.left(len)};
            if (len < file.size()) {
                QByteArray flipped = file;
                flipped[len] = static_cast<char>(~flipped[len]);
                variants.push_back(flipped);
            }
            for (const QByteArray& v : variants) {
                const auto font = Font::load(write(QString("f%1.shx").arg(n++), v));
                ASSERT_NE(font, nullptr);
                for (const quint32 code : font->shapes.keys()) {
                    font->glyph(code);
                    font->outline(code);
                }
                font->bigCodeFor(u'\u3000');
            }
        }
    }
    SUCCEED();
}

TEST_F(ShxFontTest, BigFontInformationAndDuplicates)
{
    struct Case {
        const char* what;
        std::vector<int> info;
        int above;
        int extendedHeight;
        int extendedWidth;
    };
    const Case cases[] = {
        {"extended", {8, 0, 0, 16, 0}, 8, 8, 16},
        {"second_byte_set", {8, 2, 0, 16, 0}, 8, 0, 0},
        {"fourth_byte_zero", {8, 0, 0, 0, 0}, 8, 0, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto font =
            Font::load(write(QString("gbx%1.shx").arg(n++),
                             bigFile({{0xA1, 0xFE}}, {{0, QByteArray(1, '\0') + bytes(c.info)},
                                                      shape(0xB0A1, {0x10, 0}),
                                                      shape(0xB0A1, {0x14, 0})})));
        ASSERT_NE(font, nullptr);
        EXPECT_TRUE(font->valid);
        EXPECT_EQ(font->kind, 2);
        EXPECT_EQ(font->above, 8);
        EXPECT_EQ(font->extendedHeight, c.extendedHeight);
        EXPECT_EQ(font->extendedWidth, c.extendedWidth);
        EXPECT_EQ(font->shapes.value(0xB0A1), bytes({0x10, 0})); // first definition wins
        EXPECT_EQ(font->encoding, QString("GBK"));
    }
}

TEST_F(ShxFontTest, BigFontEncodingFromNameAndRanges)
{
    struct Case {
        const char* file;
        std::vector<std::pair<int, int>> ranges;
        const char* encoding;
    };
    const std::vector<Case> cases = {
        {"gbcbig.shx", {{0xA1, 0xFE}}, "GBK"},        {"mychs.shx", {{0x81, 0x9F}}, "GBK"},
        {"chineset.shx", {{0xA1, 0xFE}}, "Big5"},     {"extfont.shx", {{0xA1, 0xFE}}, "Shift_JIS"},
        {"BIGFONT.SHX", {{0xA1, 0xFE}}, "Shift_JIS"}, {"whgtxt.shx", {{0xA1, 0xFE}}, "EUC-KR"},
        {"plain.shx", {{0x81, 0x9F}}, "Shift_JIS"},   {"plain2.shx", {{0xA1, 0xFE}}, "GBK"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const auto font = Font::load(write(c.file, bigFile(c.ranges, {shape(0xB0A1, {0x10, 0})})));
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(font->encoding, QString(c.encoding));
    }
}

TEST_F(ShxFontTest, BigCodeForUsesEncodingAndEscapeRanges)
{
    if (!QStringEncoder("GBK").isValid())
        GTEST_SKIP() << "this Qt build has no GBK converter";
    // U+554A is GBK B0 A1.
    const auto font =
        Font::load(write("gbtest.shx", bigFile({{0xA1, 0xFE}}, {shape(0xB0A1, {0x10, 0})})));
    EXPECT_EQ(font->bigCodeFor(u'\u554A'), 0xB0A1);
    EXPECT_EQ(font->bigCodeFor(u'\u554A'), 0xB0A1); // cached
    EXPECT_EQ(font->bigCodeFor(u'\u963F'), 0);      // B0 A2: encodable, no shape
    EXPECT_EQ(font->bigCodeFor(u'A'), 0);
    // Lead byte outside every escape range.
    const auto narrow =
        Font::load(write("gbnarrow.shx", bigFile({{0xA1, 0xAF}}, {shape(0xB0A1, {0x10, 0})})));
    EXPECT_EQ(narrow->bigCodeFor(u'\u554A'), 0);
    // A shapes font never maps big codes.
    EXPECT_EQ(shapesWith({0x10, 0})->bigCodeFor(u'\u554A'), 0);
}

TEST_F(ShxFontTest, ExtendedBigFontSubshapeIsPlaced)
{
    // Information 8, 0, 0, 16, 0: extended, height unit 8, width unit 16.
    // Shape 0x8141: 2 up. Shape 0x8140: extended call of 0x8141 at (4, 2) with width 16 and
    // height 8 (scale x 16/16 = 1, y 8/8 = 1), then 1 right from the unchanged pen.
    // Mapped stroke: (4, 2) -> (4, 4); then (0, 0) -> (1, 0).
    const auto font = Font::load(
        write("bigext.shx",
              bigFile({{0x81, 0x9F}}, {{0, QByteArray(1, '\0') + bytes({8, 0, 0, 16, 0})},
                                       shape(0x8140, {7, 0, 0x81, 0x41, 4, 2, 16, 8, 0x10, 0}),
                                       shape(0x8141, {0x24, 0})})));
    const auto* g = font->glyph(0x8140);
    ASSERT_NE(g, nullptr);
    const auto pts = points(g->path);
    ASSERT_EQ(pts.size(), 4u);
    expectNear(pts[0], {4, 2});
    expectNear(pts[1], {4, 4});
    expectNear(pts[2], {0, 0});
    expectNear(pts[3], {1, 0});
    EXPECT_EQ(moveCount(g->path), 2);
    EXPECT_DOUBLE_EQ(g->advance, 1.0);
}

TEST_F(ShxFontTest, UnicodeFontRecordsAndWideSubshapes)
{
    // Shape 0x0141 moves 1 right; shape 0x00C1 calls it by a two-byte code, high byte first,
    // then moves 1 up: (0,0)-(1,0) then a new subpath (1,0)-(1,1).
    const auto font = Font::load(
        write("uni.shx", uniFile("Uni", {10, 3, 0},
                                 {shape(0x0141, {0x10, 0}), shape(0x00C1, {7, 0x01, 0x41, 0x14, 0}),
                                  shape(0x0042, {0x10, 0}), shape(0x0042, {0x20, 0})})));
    ASSERT_NE(font, nullptr);
    EXPECT_TRUE(font->valid);
    EXPECT_EQ(font->kind, 1);
    EXPECT_EQ(font->name, QString("Uni"));
    EXPECT_EQ(font->above, 10);
    EXPECT_EQ(font->below, 3);
    EXPECT_EQ(font->codeFor(u'\u0141'), 0x0141u);
    EXPECT_EQ(font->shapes.value(0x42), bytes({0x20, 0})); // last record wins
    const auto* g = font->glyph(0x00C1);
    ASSERT_NE(g, nullptr);
    const auto pts = points(g->path);
    ASSERT_EQ(pts.size(), 4u);
    expectNear(pts[1], {1, 0});
    expectNear(pts[3], {1, 1});
    EXPECT_EQ(moveCount(g->path), 2);
}

TEST_F(ShxFontTest, CodeForShapesFont)
{
    const auto font = shapesWith({0x10, 0});
    struct Case {
        char16_t c;
        quint32 code;
    };
    const Case cases[] = {{u'A', 65},       {u'\u00B0', 127},  {u'\u00B1', 128}, {u'\u2205', 129},
                          {u'\u2300', 129}, {u'\u00E9', 0xE9}, {u'\u20AC', 128}, {u'\u0178', 159},
                          {u'\u2122', 153}, {u'\u0141', 0}};
    for (const Case& c : cases)
        EXPECT_EQ(font->codeFor(c.c), c.code) << static_cast<int>(c.c);
}

TEST_F(ShxFontTest, OutlineAndReloadOnChange)
{
    const QString path = write("o.shx", shapesFile({{0, QByteArray("\0", 1) + bytes({8, 2, 0})},
                                                    shape(65, {0x10, 0}),
                                                    shape(66, {2, 0x10, 0})}));
    const auto font = Font::load(path);
    EXPECT_EQ(Font::load(path), font); // cached
    const QPainterPath outline = font->outline(65);
    EXPECT_FALSE(outline.isEmpty());
    EXPECT_EQ(outline.fillRule(), Qt::WindingFill);
    // Stroke width 8 x 16/753 around the segment (0,0)-(1,0), mirrored to y down.
    EXPECT_NEAR(outline.boundingRect().height(), 8 * 16.0 / 753.0, 1e-6);
    EXPECT_TRUE(font->outline(66).isEmpty()); // pen up: no strokes
    EXPECT_TRUE(font->outline(67).isEmpty()); // no shape

    // A changed file (size and time) is read anew; the old font stays usable.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(shapesFile({shape(65, {0x20, 0}), shape(67, {0x10, 0})}));
    f.flush();
    f.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime);
    f.close();
    const auto again = Font::load(path);
    ASSERT_NE(again, font);
    EXPECT_TRUE(again->shapes.contains(67));
    EXPECT_DOUBLE_EQ(font->glyph(65)->advance, 1.0);
    EXPECT_DOUBLE_EQ(again->glyph(65)->advance, 2.0);
}
