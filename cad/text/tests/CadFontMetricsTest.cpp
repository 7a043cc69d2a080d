#include "cad/text/CadFontMetrics.h"
#include "cad/text/tests/ShxTestFiles.h"
#include "testing/GuiTestApplication.h"
#include "testing/QtPrinters.h"

#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using Velmo::CadFontMetrics;
namespace Files = VelmoTest::ShxFiles;

namespace
{

const QString kDejaVu = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
const QString kLiberation =
    QStringLiteral("/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf");

// The SHX face as the paper text face cache builds it.
CadFontMetrics::Face shxFace(const std::shared_ptr<const Velmo::Shx::Font>& primary,
                             const std::shared_ptr<const Velmo::Shx::Font>& big = nullptr)
{
    CadFontMetrics::Face face;
    face.shx = primary;
    face.bigFont = big;
    if (big)
        face.bigFontScale = double(primary->above) / (big->above < 1 ? 8.0 : big->above);
    face.unitsPerEm = face.capHeight = face.ascent = primary->above;
    face.descent = primary->below;
    face.lineHeight = primary->above + primary->below;
    return face;
}

class CadFontMetricsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { VelmoTest::ensureGuiApplication(); }

    std::shared_ptr<const Velmo::Shx::Font> load(const QString& name, const QByteArray& data)
    {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(Files::writeFile(path, data));
        return Velmo::Shx::Font::load(path);
    }

    static QRawFont rawFont(const QString& path)
    {
        if (!QFileInfo::exists(path))
            return {};
        return QRawFont(path, 12.0);
    }

    QTemporaryDir dir;
};

} // namespace

TEST_F(CadFontMetricsTest, TrueTypeFaceTakesDesignUnitsAndHheaMetrics)
{
    struct Case {
        QString path;
        double capHeight;
        double ascent;
        double descent;
        double lineHeight;
    };
    // Values read from the fonts' own tables: DejaVu Sans has no line gap, Liberation Sans 67.
    const Case cases[] = {
        {kDejaVu, 1493, 1901, 483, 2384},
        {kLiberation, 1409, 1854, 434, 2355},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const QRawFont raw = rawFont(c.path);
        if (!raw.isValid())
            GTEST_SKIP() << "font not installed";
        const auto face = CadFontMetrics::makeFace(raw);
        EXPECT_EQ(face.unitsPerEm, 2048.0);
        EXPECT_EQ(face.raw.pixelSize(), 2048.0);
        EXPECT_NEAR(face.capHeight, c.capHeight, 1.0);
        EXPECT_EQ(face.ascent, c.ascent);
        EXPECT_EQ(face.descent, c.descent);
        EXPECT_EQ(face.lineHeight, c.lineHeight);
        EXPECT_EQ(face.shx, nullptr);
        EXPECT_EQ(face.bigFontScale, 1.0);
    }
}

TEST_F(CadFontMetricsTest, InvalidRawFontGivesDefaultFaceAndEmptyRuns)
{
    const auto face = CadFontMetrics::makeFace(QRawFont());
    EXPECT_FALSE(face.raw.isValid());
    EXPECT_EQ(face.unitsPerEm, 1000.0);
    EXPECT_EQ(face.bigFontScale, 1.0);
    EXPECT_EQ(face.capHeight, 0.0);
    EXPECT_EQ(face.ascent, 0.0);
    EXPECT_EQ(face.descent, 0.0);
    EXPECT_EQ(face.lineHeight, 0.0);
    const auto run = CadFontMetrics::shape(face, QStringLiteral("Hola"));
    EXPECT_TRUE(run.glyphs.isEmpty());
    EXPECT_EQ(run.width, 0.0);
    EXPECT_TRUE(CadFontMetrics::glyphPath(face, 5).isEmpty());
}

TEST_F(CadFontMetricsTest, TrueTypeShapingGivesDesignAdvancesAndYUpBoxes)
{
    const QRawFont raw = rawFont(kDejaVu);
    if (!raw.isValid())
        GTEST_SKIP() << "font not installed";
    const auto face = CadFontMetrics::makeFace(raw);
    // Oracle: the font read at its em size, without kerning.
    QRawFont oracle(kDejaVu, 2048.0);
    const QString text = QStringLiteral("AV g");
    const QList<quint32> ids = oracle.glyphIndexesForString(text);
    const QList<QPointF> advances = oracle.advancesForGlyphIndexes(ids, QRawFont::UseDesignMetrics);

    const auto run = CadFontMetrics::shape(face, text);
    ASSERT_EQ(run.glyphs, ids);
    ASSERT_EQ(run.advances.size(), 4);
    ASSERT_EQ(run.inkBoxes.size(), 4);
    double sum = 0;
    for (int i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(run.advances[i], advances[i].x());
        sum += advances[i].x();
    }
    EXPECT_DOUBLE_EQ(run.width, sum);
    EXPECT_EQ(run.tracking, 1.0);
    EXPECT_EQ(run.trackingShift, 0.0);
    // The space has no ink; "A" sits on the baseline; "g" descends below it (y up).
    EXPECT_EQ(run.inkBoxes[2], QRectF());
    EXPECT_NEAR(run.inkBoxes[0].y(), 0.0, 1.0);
    EXPECT_NEAR(run.inkBoxes[0].bottom(), face.capHeight, 1.0);
    EXPECT_LT(run.inkBoxes[3].y(), -100.0);
    const QRectF g = oracle.boundingRect(ids[3]);
    EXPECT_EQ(run.inkBoxes[3], QRectF(g.x(), -(g.y() + g.height()), g.width(), g.height()));

    EXPECT_EQ(CadFontMetrics::shape(face, QString()).glyphs.size(), 0);
    EXPECT_EQ(CadFontMetrics::glyphPath(face, ids[0]), oracle.pathForGlyph(ids[0]));
}

TEST_F(CadFontMetricsTest, ShxCharactersMapToFontCodes)
{
    const auto font = load("roman.shx", Files::romanFile());
    ASSERT_TRUE(font && font->valid);
    const auto face = shxFace(font);
    struct Case {
        char16_t c;
        quint32 glyph;
        double advance;
    };
    const Case cases[] = {
        {u'A', 65, 6},
        {u'\u00B0', 127, 3},
        {u'\u00B1', 128, 4},
        {u'\u2300', 129, 5},
        {u'\u2205', 129, 5},
        {u'\u20AC', 128, 4},
        {u'\u00E9', 233, 7},
        {u' ', 32, 6},
        // Missing, tab and line feed all fall back to "?".
        {u'Z', 63, 4},
        {u'\t', 63, 4},
        {u'\n', 63, 4},
        {u'\u554A', 63, 4},
        {u'\0', 63, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.c));
        const auto run = CadFontMetrics::shape(face, QString(QChar(c.c)));
        ASSERT_EQ(run.glyphs.size(), 1);
        EXPECT_EQ(run.glyphs[0], c.glyph);
        EXPECT_EQ(run.advances[0], c.advance);
        EXPECT_EQ(run.width, c.advance);
    }
    const auto empty = CadFontMetrics::shape(face, QString());
    EXPECT_TRUE(empty.glyphs.isEmpty());
    EXPECT_EQ(empty.width, 0.0);
    EXPECT_EQ(empty.tracking, 1.0);

    // A surrogate pair is two characters.
    EXPECT_EQ(CadFontMetrics::shape(face, QStringLiteral("\U0001F600")).glyphs.size(), 2);
}

TEST_F(CadFontMetricsTest, ShxCharacterMissingEverywhereWithoutQuestionMarkTakesNoRoom)
{
    const auto font = load("noq.shx", Files::romanFile(false));
    ASSERT_TRUE(font && font->valid);
    const auto run = CadFontMetrics::shape(shxFace(font), QStringLiteral("AZA"));
    EXPECT_EQ(run.glyphs, (QList<quint32>{65, 0, 65}));
    EXPECT_EQ(run.advances, (QList<double>{6, 0, 6}));
    EXPECT_EQ(run.inkBoxes[1], QRectF());
    EXPECT_EQ(run.width, 12.0);
}

TEST_F(CadFontMetricsTest, BigFontSuppliesWhatThePrimaryLacksScaled)
{
    const auto primary = load("roman.shx", Files::romanFile());
    const auto big = load("gbtest.shx", Files::gbBigFile());
    ASSERT_TRUE(primary && primary->valid);
    ASSERT_TRUE(big && big->valid);
    ASSERT_EQ(big->kind, 2);
    const auto face = shxFace(primary, big);
    EXPECT_EQ(face.bigFontScale, 0.5);

    const auto run = CadFontMetrics::shape(face, QStringLiteral("A\u554AA"));
    ASSERT_EQ(run.glyphs.size(), 3);
    EXPECT_EQ(run.glyphs[1], 0xB0A1u | 0x80000000u);
    EXPECT_EQ(run.advances[1], 6.0); // 12 big-font units at half scale
    EXPECT_EQ(run.inkBoxes[1], QRectF(0, 0, 4, 8));
    EXPECT_EQ(run.width, 18.0);

    // The big glyph's outline is scaled like its advance; without a big font the id draws nothing.
    const QRectF outline = CadFontMetrics::glyphPath(face, run.glyphs[1]).boundingRect();
    const double halfPen = 8 * 16.0 / 753.0 / 2; // the primary's stroke, after scaling
    EXPECT_NEAR(outline.left(), -halfPen, 1e-6);
    EXPECT_NEAR(outline.right(), 4 + halfPen, 1e-6);
    EXPECT_NEAR(outline.top(), -8 - halfPen, 1e-6);
    EXPECT_TRUE(CadFontMetrics::glyphPath(shxFace(primary), run.glyphs[1]).isEmpty());
}

TEST_F(CadFontMetricsTest, ShxGlyphPathIsAFilledOutlineAboveTheBaseline)
{
    const auto font = load("roman.shx", Files::romanFile());
    ASSERT_TRUE(font && font->valid);
    const auto face = shxFace(font);
    const QPainterPath path = CadFontMetrics::glyphPath(face, 65);
    ASSERT_FALSE(path.isEmpty());
    EXPECT_EQ(path.fillRule(), Qt::WindingFill);
    const double halfPen = 8 * 16.0 / 753.0 / 2;
    const QRectF r = path.boundingRect();
    EXPECT_NEAR(r.top(), -8 - halfPen, 1e-6);
    EXPECT_NEAR(r.bottom(), halfPen, 1e-6);
    // A filled outline of the strokes: points on a stroke are inside, the box's middle is not.
    EXPECT_TRUE(path.contains(QPointF(0, -4)));
    EXPECT_TRUE(path.contains(QPointF(2, -8)));
    EXPECT_FALSE(path.contains(QPointF(2, -4)));
    EXPECT_TRUE(CadFontMetrics::glyphPath(face, 200).isEmpty());
    EXPECT_TRUE(CadFontMetrics::glyphPath(face, 32).isEmpty());
}

TEST_F(CadFontMetricsTest, InkSpanSkipsGlyphsWithoutInk)
{
    const auto font = load("roman.shx", Files::romanFile());
    ASSERT_TRUE(font && font->valid);
    const auto face = shxFace(font);
    // The span of a capital followed by a space ends at the capital's right.
    EXPECT_EQ(CadFontMetrics::inkSpan(CadFontMetrics::shape(face, QStringLiteral("A "))),
              std::make_pair(0.0, 4.0));
    EXPECT_EQ(CadFontMetrics::inkSpan(CadFontMetrics::shape(face, QStringLiteral(" A"))),
              std::make_pair(6.0, 10.0));
    const auto spaces = CadFontMetrics::shape(face, QStringLiteral("     "));
    EXPECT_EQ(spaces.width, 30.0);
    EXPECT_EQ(CadFontMetrics::inkSpan(spaces), std::make_pair(0.0, 0.0));
    EXPECT_EQ(CadFontMetrics::inkSpan(CadFontMetrics::Run()), std::make_pair(0.0, 0.0));
}

TEST_F(CadFontMetricsTest, InkSpanWidensForTightTracking)
{
    // Hand-built runs: the extra rules apply only for a tracking factor below 1.
    CadFontMetrics::Run run;
    run.glyphs = {1, 2};
    run.advances = {10, 10};
    run.inkBoxes = {QRectF(1, 0, 8, 5), QRectF(0, 0, 1e-6, 5)};
    run.width = 20;
    EXPECT_EQ(CadFontMetrics::inkSpan(run).second, 10 + 1e-6);
    // Hairline last glyph with a non-negative shift: its position is pushed out by the
    // advance that tracking took away from the glyph before it.
    run.tracking = 0.8;
    EXPECT_DOUBLE_EQ(CadFontMetrics::inkSpan(run).second, 10 + 0.25 * 10 + 1e-6);
    // Negative shift: the first glyph's right edge less the shift may lie further left.
    run.trackingShift = -12;
    run.inkBoxes = {QRectF(1, 0, 8, 5), QRectF(1, 0, 8, 5)};
    const auto [left, right] = CadFontMetrics::inkSpan(run);
    EXPECT_DOUBLE_EQ(left, -3.0);
    EXPECT_DOUBLE_EQ(right, 1.0 + 8.0 - 12.0 + 10.0);
}

TEST_F(CadFontMetricsTest, GlyphsAreReadOnceAndMatchTheFont)
{
    struct Case {
        QString file;
        double pixelSize; // of the raw font the face is made from
        QString text;
    };
    const Case cases[] = {
        {kDejaVu, 12.0, QStringLiteral("Mz. A - Lote 17")},
        {kDejaVu, 2048.0, QStringLiteral("Área: 120,50 m²")},
        {kLiberation, 16.0, QStringLiteral("AVgÁ²&@")},
        {kLiberation, 1.0, QStringLiteral("lote 0123456789")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.file + QStringLiteral(" ") + c.text).toStdString());
        if (!QFileInfo::exists(c.file))
            continue;
        const auto face = CadFontMetrics::makeFace(QRawFont(c.file, c.pixelSize));
        ASSERT_TRUE(face.raw.isValid());
        // Uncached: a fresh raw font of the file at its em size.
        const QRawFont fresh(c.file, face.unitsPerEm);
        const QList<quint32> ids = fresh.glyphIndexesForString(c.text);
        QSet<quint32> distinct;
        for (const quint32 id : ids) {
            distinct.insert(id);
            const QPainterPath expected = fresh.pathForGlyph(id);
            EXPECT_EQ(CadFontMetrics::glyphPath(face, id), expected) << id;
            EXPECT_EQ(CadFontMetrics::glyphPath(face, id), expected) << id; // from the memo
        }
        EXPECT_EQ(face.glyphs.outlineCount(), distinct.size());
        // Shaping reads advances and ink boxes through the same memo, twice the same.
        const QList<QPointF> advances =
            fresh.advancesForGlyphIndexes(ids, QRawFont::UseDesignMetrics);
        for (int pass = 0; pass < 2; ++pass) {
            const auto run = CadFontMetrics::shape(face, c.text);
            ASSERT_EQ(run.glyphs, ids);
            for (qsizetype i = 0; i < ids.size(); ++i) {
                EXPECT_EQ(run.advances.at(i), advances.at(i).x()) << ids.at(i);
                const QRectF b = fresh.boundingRect(ids.at(i));
                const QRectF box = b.width() > 0 && b.height() > 0
                                       ? QRectF(b.x(), -(b.y() + b.height()), b.width(), b.height())
                                       : QRectF();
                EXPECT_EQ(run.inkBoxes.at(i), box) << ids.at(i);
            }
        }
        EXPECT_EQ(face.glyphs.metricsCount(), distinct.size());
        // A copied face does not share, nor start with, the outlines of its original.
        const CadFontMetrics::Face copy = face;
        EXPECT_EQ(copy.glyphs.outlineCount(), 0);
        EXPECT_EQ(CadFontMetrics::glyphPath(copy, ids.first()), fresh.pathForGlyph(ids.first()));
        EXPECT_EQ(copy.glyphs.outlineCount(), 1);
        EXPECT_EQ(face.glyphs.outlineCount(), distinct.size());
    }
}

TEST_F(CadFontMetricsTest, GlyphMemoEmptiesPastItsBound)
{
    const QRawFont raw = rawFont(kDejaVu);
    if (!raw.isValid())
        GTEST_SKIP() << "font not installed";
    constexpr auto kMax = CadFontMetrics::GlyphMemo::kMaxGlyphs;
    const auto face = CadFontMetrics::makeFace(raw);
    const QRawFont fresh(kDejaVu, face.unitsPerEm);
    const QByteArray maxp = fresh.fontTable("maxp");
    ASSERT_GE(maxp.size(), 6);
    const int glyphCount = (quint8(maxp.at(4)) << 8) | quint8(maxp.at(5));
    ASSERT_GT(glyphCount, kMax + 2); // every id below is a real glyph
    for (quint32 g = 1; g <= quint32(kMax); ++g)
        CadFontMetrics::glyphPath(face, g);
    EXPECT_EQ(face.glyphs.outlineCount(), kMax);
    const quint32 next = quint32(kMax) + 1;
    EXPECT_EQ(CadFontMetrics::glyphPath(face, next), fresh.pathForGlyph(next));
    EXPECT_EQ(face.glyphs.outlineCount(), 1);
    EXPECT_EQ(CadFontMetrics::glyphPath(face, 36), fresh.pathForGlyph(36));
    EXPECT_EQ(face.glyphs.outlineCount(), 2);

    for (quint32 g = 1; g <= quint32(kMax); ++g)
        face.glyphs.metrics(face.raw, g);
    EXPECT_EQ(face.glyphs.metricsCount(), kMax);
    const auto metrics = face.glyphs.metrics(face.raw, next);
    EXPECT_EQ(face.glyphs.metricsCount(), 1);
    EXPECT_EQ(metrics.advance,
              fresh.advancesForGlyphIndexes({next}, QRawFont::UseDesignMetrics).value(0).x());
    EXPECT_EQ(metrics.bounds, fresh.boundingRect(next));
}

TEST_F(CadFontMetricsTest, ShxGlyphsAreNotHeldInTheMemo)
{
    const auto font = load("roman.shx", Files::romanFile());
    ASSERT_TRUE(font && font->valid);
    const auto face = shxFace(font);
    EXPECT_EQ(CadFontMetrics::glyphPath(face, 65), font->outline(65));
    EXPECT_EQ(face.glyphs.outlineCount(), 0);
    CadFontMetrics::shape(face, QStringLiteral("AB"));
    EXPECT_EQ(face.glyphs.metricsCount(), 0);
}
