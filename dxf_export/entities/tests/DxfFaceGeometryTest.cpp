// Glyph geometry against the physical design face.

#include "dxf_export/entities/DxfFaceGeometry.h"
#include "dxf_export/entities/tests/FontTestFiles.h"
#include "testing/QtPrinters.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QPainterPath>

#include <thread>
#include <vector>

using namespace Velmo;
using namespace VelmoTest;

namespace Velmo
{
void PrintTo(const DxfGlyphShapeTransform& t, std::ostream* os)
{
    *os << "{scale " << t.scale << ", shear " << t.shear << ", valid " << t.valid << "}";
}
} // namespace Velmo

namespace
{

// A simple glyph: header, end points, instructions, then raw flag, x and y bytes.
QByteArray simpleGlyph(std::initializer_list<quint16> ends, const QByteArray& flags,
                       const QByteArray& xs, const QByteArray& ys, quint16 instructions = 0)
{
    QByteArray g = be16Bytes({static_cast<quint16>(ends.size()), 0, 0, 0, 0});
    g += be16Bytes(ends);
    g += be16Bytes({instructions});
    g += QByteArray(instructions, '\xB0');
    return g + flags + xs + ys;
}

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray b;
    for (const int v : values)
        b.append(char(v));
    return b;
}

// Flag bits: 0x01 on curve, 0x02 x short, 0x04 y short, 0x08 repeat, 0x10 x same or
// positive, 0x20 y same or positive.
constexpr int On = 0x01, XShort = 0x02, YShort = 0x04, Repeat = 0x08, XSame = 0x10, YPos = 0x20;

QRawFont dejaVu(qreal pixelSize)
{
    return rawFontFrom(fontFileBytes(kDejaVuSans), pixelSize);
}

} // namespace

TEST(DxfFaceGeometry, SimpleGlyphTop)
{
    struct Row {
        const char* name;
        QByteArray glyph;
        std::optional<double> top;
    };
    const int upShort = On | XSame | YShort | YPos;
    const int downShort = On | XSame | YShort;
    const Row rows[] = {
        // y: +100, +50, -150 -> 100, 150, 0.
        {"short_deltas",
         simpleGlyph({2}, bytes({upShort, upShort, downShort}), {}, bytes({100, 50, 150})), 150.0},
        {"repeated_flag",
         simpleGlyph({2}, bytes({upShort | Repeat, 1, downShort}), {}, bytes({100, 50, 150})),
         150.0},
        // x bytes (one short, one long) are skipped before the y data.
        {"x_data_skipped",
         simpleGlyph({1}, bytes({On | XShort | XSame | YShort | YPos, On}), bytes({5, 0, 9}),
                     bytes({30}) + be16Bytes({quint16(700)})),
         730.0},
        // A single-point contour above the outline is an anchor and does not count.
        {"anchor_ignored",
         simpleGlyph({2, 3}, bytes({upShort, upShort, downShort, On | XSame}), {},
                     bytes({100, 50, 150}) + be16Bytes({1000})),
         150.0},
        {"below_baseline", simpleGlyph({1}, bytes({downShort, downShort}), {}, bytes({10, 20})),
         0.0},
        {"instructions_skipped",
         simpleGlyph({1}, bytes({upShort, On | XSame | YPos}), {}, bytes({40}), 3), 40.0},
        {"no_contours", be16Bytes({0, 0, 0, 0, 0}), 0.0},
        {"composite", be16Bytes({0xFFFF, 0, 0, 0, 0, 0, 0}), std::nullopt},
        {"shorter_than_header", QByteArray(9, '\0'), std::nullopt},
        {"decreasing_ends",
         simpleGlyph({3, 2}, bytes({upShort, upShort, upShort, upShort}), {}, bytes({1, 1, 1, 1})),
         std::nullopt},
        {"repeat_past_points", simpleGlyph({1}, bytes({upShort | Repeat, 5}), {}, bytes({1, 1})),
         std::nullopt},
        {"flags_cut", simpleGlyph({2}, bytes({upShort}), {}, {}), std::nullopt},
        {"y_cut", simpleGlyph({1}, bytes({upShort, On | XSame}), {}, bytes({1, 0})), std::nullopt},
        {"instructions_past_end", simpleGlyph({0}, {}, {}, {}, 0).left(12) + be16Bytes({500}),
         std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        double top = -1.0;
        const bool ok = dxfSimpleGlyphReferenceTop(row.glyph, &top);
        EXPECT_EQ(ok, row.top.has_value());
        if (ok && row.top) {
            EXPECT_EQ(top, *row.top);
        }
    }
    EXPECT_FALSE(dxfSimpleGlyphReferenceTop(be16Bytes({0, 0, 0, 0, 0}), nullptr));
}

TEST(DxfFaceGeometry, PhysicalFaceAndAdvances)
{
    const QByteArray file = fontFileBytes(kDejaVuSans);
    VELMO_REQUIRE_FONT(file, kDejaVuSans);
    const QRawFont font = dejaVu(50);
    const QRawFont physical = dxfGlyphPhysicalDesignFace(font);
    ASSERT_TRUE(physical.isValid());
    EXPECT_EQ(physical.pixelSize(), font.unitsPerEm());
    EXPECT_EQ(physical.familyName(), font.familyName());
    EXPECT_EQ(dxfGlyphPhysicalDesignFace(font).familyName(), physical.familyName()); // cached

    const QMap<QByteArray, QByteArray> tables = splitTables(file);
    const QByteArray hmtx = tables.value("hmtx");
    const QList<quint32> glyphs = font.glyphIndexesForString(QStringLiteral("Hi"));
    const QList<QPointF> advances = dxfGlyphPhysicalAdvances(font, glyphs);
    ASSERT_EQ(advances.size(), 2);
    for (int i = 0; i < 2; ++i) {
        // hmtx advance in font units, times 50 px / 2048 units per em.
        EXPECT_DOUBLE_EQ(advances[i].x(), be16(hmtx, 4 * glyphs[i]) * 50.0 / 2048.0);
        EXPECT_EQ(advances[i].y(), 0.0);
    }
    const quint32 numGlyphs = be16(tables.value("maxp"), 4);
    EXPECT_EQ(dxfGlyphPhysicalAdvances(font, {glyphs[0], numGlyphs}), QList<QPointF>());
    EXPECT_EQ(dxfGlyphPhysicalAdvances(font, {}), QList<QPointF>());

    // With two long metrics, every later glyph takes the advance of glyph 1.
    const QRawFont shortMetrics = rawFontFrom(
        editedFont(kDejaVuSans, [](QMap<QByteArray, QByteArray>& t) { putBe16(t["hhea"], 34, 2); }),
        2048);
    const QList<QPointF> repeated =
        dxfGlyphPhysicalAdvances(shortMetrics, {0, 1, 5, numGlyphs - 1});
    ASSERT_EQ(repeated.size(), 4);
    EXPECT_EQ(repeated[0].x(), be16(hmtx, 0));
    EXPECT_EQ(repeated[2].x(), be16(hmtx, 4));
    EXPECT_EQ(repeated[3].x(), be16(hmtx, 4));

    EXPECT_FALSE(dxfGlyphPhysicalDesignFace(QRawFont()).isValid());
    const QByteArray cantarell = fontFileBytes(kCantarell);
    if (!cantarell.isEmpty()) {
        EXPECT_FALSE(dxfGlyphPhysicalDesignFace(rawFontFrom(cantarell)).isValid());
    }
}

TEST(DxfFaceGeometry, CadHeightOfCapitalA)
{
    const QByteArray file = fontFileBytes(kDejaVuSans);
    VELMO_REQUIRE_FONT(file, kDejaVuSans);
    const QMap<QByteArray, QByteArray> tables = splitTables(file);
    const QRawFont font = dejaVu(100);
    // yMax of the glyf header of "A", found through the long loca offsets of DejaVu.
    const quint32 a = font.glyphIndexesForString(QStringLiteral("A")).value(0);
    ASSERT_EQ(be16(tables.value("head"), 50), 1);
    const quint32 at = be32(tables.value("loca"), 4 * a);
    const double yMax = qint16(be16(tables.value("glyf"), at + 8));
    EXPECT_NEAR(dxfGlyphCadHeight(font), yMax * 100.0 / 2048.0, 1e-9);

    // PostScript outlines: no glyf and no physical face; the own outline gives the height.
    const QByteArray cantarell = fontFileBytes(kCantarell);
    if (!cantarell.isEmpty()) {
        const QRawFont cff = rawFontFrom(cantarell, 100);
        QRawFont units = cff;
        units.setPixelSize(cff.unitsPerEm());
        const QRectF box =
            units.pathForGlyph(cff.glyphIndexesForString(QStringLiteral("A")).value(0))
                .boundingRect();
        EXPECT_NEAR(dxfGlyphCadHeight(cff), box.height() * 100.0 / cff.unitsPerEm(), 1e-9);
    }
}

TEST(DxfFaceGeometry, ShapeTransform)
{
    const QByteArray file = fontFileBytes(kDejaVuSans);
    VELMO_REQUIRE_FONT(file, kDejaVuSans);
    const QRawFont font = dejaVu(37);
    const QList<quint32> glyphs = font.glyphIndexesForString(QStringLiteral("Prueba"));
    DxfGlyphShapeTransform identity;
    identity.valid = true;
    EXPECT_EQ(dxfGlyphShapeTransform(font, glyphs), identity);
    EXPECT_EQ(dxfGlyphShapeTransform(QRawFont(), glyphs), DxfGlyphShapeTransform());

    // A face with no italic of its own is slanted by the font engine: the outlines
    // keep their heights and move by a fixed shear.
    const QByteArray wqy = fontFileBytes(kWenQuanYi);
    VELMO_REQUIRE_FONT(wqy, kWenQuanYi);
    QFont request(QStringLiteral("WenQuanYi Micro Hei"));
    request.setPixelSize(100);
    request.setItalic(true);
    request.setHintingPreference(QFont::PreferNoHinting);
    const QRawFont slanted = QRawFont::fromFont(request);
    if (slanted.familyName() != QStringLiteral("WenQuanYi Micro Hei"))
        GTEST_SKIP() << "WenQuanYi Micro Hei is not what Qt draws";
    const DxfGlyphShapeTransform slant = dxfGlyphShapeTransform(slanted, {});
    EXPECT_TRUE(slant.valid);
    EXPECT_EQ(slant.scale, 1.0);
    EXPECT_GT(slant.shear, 0.1);
    // The fitted shear reproduces every rendered point of a sample glyph.
    const quint32 h = slanted.glyphIndexesForString(QStringLiteral("H")).value(0);
    QRawFont physical = dxfGlyphPhysicalDesignFace(slanted);
    physical.setPixelSize(slanted.pixelSize());
    const QPainterPath p = physical.pathForGlyph(h);
    const QPainterPath f = slanted.pathForGlyph(h);
    ASSERT_EQ(p.elementCount(), f.elementCount());
    for (int i = 0; i < p.elementCount(); ++i)
        EXPECT_NEAR(slant.scale * p.elementAt(i).x - slant.shear * p.elementAt(i).y,
                    f.elementAt(i).x, 0.0625);
}

TEST(DxfFaceGeometry, EachThreadBuildsItsOwnPhysicalFaces)
{
    const QByteArray file = fontFileBytes(kDejaVuSans);
    VELMO_REQUIRE_FONT(file, kDejaVuSans);
    const double expected = dxfGlyphCadHeight(rawFontFrom(file, 40));
    std::vector<double> heights(4, 0.0);
    bool physical[4] = {false, false, false, false}; // not vector<bool>: threads write apart
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) {
        threads.emplace_back([&, i] {
            const QRawFont font(file, 40, QFont::PreferNoHinting);
            physical[i] = dxfGlyphPhysicalDesignFace(font).isValid();
            heights[i] = dxfGlyphCadHeight(font);
        });
    }
    for (std::thread& t : threads)
        t.join();
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(physical[i]);
        EXPECT_DOUBLE_EQ(heights[i], expected);
    }
}
