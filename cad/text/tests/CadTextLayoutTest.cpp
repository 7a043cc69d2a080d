#include "cad/text/CadTextLayout.h"
#include "cad/text/tests/ShxTestFiles.h"
#include "testing/GuiTestApplication.h"
#include "testing/QtPrinters.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using Velmo::CadFontMetrics;
using Velmo::CadTextLayout;
namespace Files = VelmoTest::ShxFiles;

namespace
{

const QString kDejaVu = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");

// The roman test font: cap height 8, "A" is a box 4 wide with advance 6, " " advances 6,
// "I" is a hairline with advance 2. At height 8 one shape unit is one output unit.
class CadTextLayoutTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { VelmoTest::ensureGuiApplication(); }

    void SetUp() override
    {
        const QString path = dir.filePath("roman.shx");
        ASSERT_TRUE(Files::writeFile(path, Files::romanFile()));
        face.shx = Velmo::Shx::Font::load(path);
        ASSERT_TRUE(face.shx && face.shx->valid);
        face.unitsPerEm = face.capHeight = face.ascent = 8;
        face.descent = 2;
        face.lineHeight = 10;
    }

    static CadTextLayout::Params params(double width = 0, int attachment = 1)
    {
        CadTextLayout::Params p;
        p.height = 8;
        p.width = width;
        p.attachment = attachment;
        p.lineSpacingStyle = 0;
        return p;
    }

    CadTextLayout::Block lay(const QString& text, const CadTextLayout::Params& p)
    {
        return CadTextLayout::layout(face, CadTextLayout::shapeText(face, text, p.tracking), p);
    }

    static QStringList texts(const CadTextLayout::Block& block)
    {
        QStringList out;
        for (const auto& line : block.lines)
            out << line.text;
        return out;
    }

    QTemporaryDir dir;
    CadFontMetrics::Face face;
};

} // namespace

TEST_F(CadTextLayoutTest, ShapeTextSplitsParagraphsAtLineFeeds)
{
    const auto crlf = CadTextLayout::shapeText(face, QStringLiteral("AA\r\nA"), 1.0);
    const auto lf = CadTextLayout::shapeText(face, QStringLiteral("AA\nA"), 1.0);
    ASSERT_EQ(crlf.size(), 2);
    ASSERT_EQ(lf.size(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(crlf[i].text, lf[i].text);
        EXPECT_EQ(crlf[i].offsets, lf[i].offsets);
    }
    EXPECT_EQ(lf[0].offsets, (QList<double>{0, 6, 12}));
    EXPECT_TRUE(lf[0].oneToOne);
    EXPECT_EQ(CadTextLayout::shapeText(face, QStringLiteral("A\n"), 1.0).size(), 2);
    EXPECT_EQ(CadTextLayout::shapeText(face, QString(), 1.0).size(), 1);
    // A lone carriage return stays a character.
    EXPECT_EQ(CadTextLayout::shapeText(face, QStringLiteral("A\rA"), 1.0).size(), 1);
    // A trailing line feed adds an empty last line.
    EXPECT_EQ(lay(QStringLiteral("A\n"), params()).lines.size(), 2);
}

TEST_F(CadTextLayoutTest, WordsAreSeparatedOnlyBySpaces)
{
    const auto words = CadTextLayout::detail::words(QStringLiteral("  ab\tc  d\u00A0e "));
    ASSERT_EQ(words.size(), 2);
    EXPECT_EQ(words[0].start, 2);
    EXPECT_EQ(words[0].end, 6);
    EXPECT_EQ(words[1].start, 8);
    EXPECT_EQ(words[1].end, 11);
    EXPECT_TRUE(CadTextLayout::detail::words(QStringLiteral("   ")).isEmpty());
}

TEST_F(CadTextLayoutTest, GreedyWrappingBreaksStrictly)
{
    // "A A": the candidate spans ink 0..16.
    struct Case {
        const char* name;
        QString text;
        double width;
        QStringList lines;
    };
    const Case cases[] = {
        {"no width", QStringLiteral("A A A A"), 0, {QStringLiteral("A A A A")}},
        {"exact fit breaks", QStringLiteral("A A"), 16, {QStringLiteral("A"), QStringLiteral("A")}},
        {"just over fits", QStringLiteral("A A"), 16.001, {QStringLiteral("A A")}},
        {"long word alone",
         QStringLiteral("A AAAAAA A"),
         10,
         {QStringLiteral("A"), QStringLiteral("AAAAAA"), QStringLiteral("A")}},
        {"inner spaces stay, spaces at a break vanish",
         QStringLiteral("A  A   A"),
         30,
         {QStringLiteral("A  A"), QStringLiteral("A")}},
        {"leading spaces stay on the first line",
         QStringLiteral("  A A"),
         12,
         {QStringLiteral("  A"), QStringLiteral("A")}},
        {"only spaces", QStringLiteral("   "), 10, {QString()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(texts(lay(c.text, params(c.width))), c.lines);
        // The re-shaping wrapper agrees with the range wrapper.
        EXPECT_EQ(CadTextLayout::detail::wrapParagraph(face, c.text, c.width, 1.0, 1.0), c.lines);
    }
}

TEST_F(CadTextLayoutTest, SliceSpanMeasuresFromTheSliceStart)
{
    const auto p = CadTextLayout::shapeParagraph(face, QStringLiteral("A A"), 1.0);
    EXPECT_EQ(CadTextLayout::detail::sliceSpan(p, 0, 3), std::make_pair(0.0, 16.0));
    EXPECT_EQ(CadTextLayout::detail::sliceSpan(p, 1, 3), std::make_pair(6.0, 10.0));
    EXPECT_EQ(CadTextLayout::detail::sliceSpan(p, 1, 2), std::make_pair(0.0, 0.0));
    EXPECT_EQ(CadTextLayout::detail::sliceSpan(p, 2, 1), std::make_pair(0.0, 0.0));
    // Out-of-range indexes are clipped, never read.
    EXPECT_EQ(CadTextLayout::detail::sliceSpan(p, -5, 99), std::make_pair(0.0, 16.0));
}

TEST_F(CadTextLayoutTest, ObliqueTextWrapsEarlierWhenSlantedForward)
{
    const auto p = CadTextLayout::shapeParagraph(face, QStringLiteral("A A"), 1.0);
    const double slant = std::tan(15.0 * M_PI / 180.0);
    // Upright the pair measures 16; slanted forward 16 + 2 × slant × 8.
    EXPECT_EQ(CadTextLayout::detail::wrapRanges(p, 17, 1, 1, 0).size(), 1);
    EXPECT_EQ(CadTextLayout::detail::wrapRanges(p, 17, 1, 1, slant).size(), 2);
    EXPECT_EQ(CadTextLayout::detail::wrapRanges(p, 16 + 16 * slant + 0.01, 1, 1, slant).size(), 1);
    // Backward slant shifts the measured edges: bottom 0 keeps the right, top 8 moves the left.
    EXPECT_EQ(CadTextLayout::detail::wrapRanges(p, 16.01, 1, 1, -slant).size(), 1);
}

TEST_F(CadTextLayoutTest, LineSpacingStylesPlaceBaselines)
{
    const QString text = QStringLiteral("A\nA\nA");
    auto p = params();
    p.lineSpacing = 1.0;
    const auto fixed = lay(text, p);
    ASSERT_EQ(fixed.lines.size(), 3);
    EXPECT_DOUBLE_EQ(fixed.linePitch, 8 * 5.0 / 3.0);
    EXPECT_DOUBLE_EQ(fixed.lines[0].baseline, -8);
    EXPECT_DOUBLE_EQ(fixed.lines[1].baseline, -8 * 8.0 / 3.0);
    EXPECT_DOUBLE_EQ(fixed.lines[2].baseline, -8 * 13.0 / 3.0);
    EXPECT_DOUBLE_EQ(fixed.height, 8 * 13.0 / 3.0);

    p.lineSpacingStyle = 2;
    const auto exactly = lay(text, p);
    EXPECT_DOUBLE_EQ(exactly.lines[2].baseline, fixed.lines[2].baseline);
    EXPECT_DOUBLE_EQ(exactly.height, fixed.height + 8.0 / 3.0);

    // At least: the same pitch for capital-high lines; an overline needs 1.2 heights of rise.
    p.lineSpacingStyle = 1;
    const auto atLeast = lay(text, p);
    EXPECT_DOUBLE_EQ(atLeast.lines[1].baseline, fixed.lines[1].baseline);
    p.overline = true;
    EXPECT_DOUBLE_EQ(lay(text, p).lines[0].baseline, -1.2 * 8);
    p.overline = false;
    p.underline = true;
    EXPECT_DOUBLE_EQ(lay(text, p).height, atLeast.height + 0.2 * 8);

    // Negative spacing counts as 0: every line on the first baseline's pitch of 0.
    p = params();
    p.lineSpacing = -2;
    const auto flat = lay(text, p);
    EXPECT_EQ(flat.linePitch, 0.0);
    EXPECT_DOUBLE_EQ(flat.lines[2].baseline, -8);
}

TEST_F(CadTextLayoutTest, AttachmentPointPlacesTheBlock)
{
    // One line "AA": ink 0..10, block 10 wide and 8 high.
    struct Case {
        int attachment;
        double x;
        double baseline;
    };
    const Case cases[] = {
        {1, 0, -8}, {5, -5, -4}, {9, -10, 0}, {0, 0, -8}, {12, -10, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attachment);
        const auto block = lay(QStringLiteral("AA"), params(0, c.attachment));
        ASSERT_EQ(block.lines.size(), 1);
        EXPECT_EQ(block.width, 10.0);
        EXPECT_EQ(block.height, 8.0);
        EXPECT_DOUBLE_EQ(block.lines[0].x, c.x);
        EXPECT_DOUBLE_EQ(block.lines[0].baseline, c.baseline);
        EXPECT_DOUBLE_EQ(block.lines[0].inkLeft, c.x);
        EXPECT_DOUBLE_EQ(block.lines[0].inkRight, c.x + 10);
    }
}

TEST_F(CadTextLayoutTest, JustifyAndDistributeSpreadLines)
{
    // Width 40 holds "A A" (16) but not "A A A" (28 + ...).
    auto p = params(30);
    p.paragraphAlignments = {4};
    const auto justified = lay(QStringLiteral("A A A A A"), p);
    ASSERT_EQ(texts(justified), (QStringList{"A A A", "A A"}));
    // First line: ink 28 wide, one stop per inner space: (30 - 28) / 2.
    EXPECT_DOUBLE_EQ(justified.lines[0].wordSpacing, 1.0);
    EXPECT_DOUBLE_EQ(justified.lines[0].inkRight, 30.0);
    // The paragraph's last line follows the attachment column instead.
    EXPECT_EQ(justified.lines[1].wordSpacing, 0.0);
    EXPECT_DOUBLE_EQ(justified.lines[1].inkRight, 16.0);

    p.paragraphAlignments = {5};
    const auto distributed = lay(QStringLiteral("AAA"), p);
    // Ink 16 wide; 14 spread over two gaps, also on the paragraph's last line.
    EXPECT_DOUBLE_EQ(distributed.lines[0].letterSpacing, 7.0);
    EXPECT_DOUBLE_EQ(distributed.lines[0].inkRight, 30.0);

    // The glyph path follows the spacing: the third "A" starts at 2 × 6 + 2 × 7.
    const QRectF r = CadTextLayout::glyphPath(face, distributed, 8, 1, 1).boundingRect();
    const double halfPen = 8 * 16.0 / 753.0 / 2;
    EXPECT_NEAR(r.right(), 26 + 4 + halfPen, 1e-6);
}

TEST_F(CadTextLayoutTest, ParagraphAlignmentsUseTheirLastEntryAndColumns)
{
    auto p = params(20);
    p.paragraphAlignments = {1, 3};
    const auto block = lay(QStringLiteral("A\nA\nA"), p);
    ASSERT_EQ(block.lines.size(), 3);
    EXPECT_DOUBLE_EQ(block.lines[0].x, 0);
    EXPECT_DOUBLE_EQ(block.lines[1].x, 16); // right: 20 − 4
    EXPECT_DOUBLE_EQ(block.lines[2].x, 16);
    p.paragraphAlignments = {2};
    EXPECT_DOUBLE_EQ(lay(QStringLiteral("A"), p).lines[0].x, 8);
    // Out of range: follow the attachment column (top right here).
    p.paragraphAlignments = {9};
    p.attachment = 3;
    EXPECT_DOUBLE_EQ(lay(QStringLiteral("A"), p).lines[0].x, -4);
}

TEST_F(CadTextLayoutTest, AdvanceModeMeasuresByAdvance)
{
    auto p = params();
    p.measureMode = 1;
    p.attachment = 3;
    const auto block = lay(QStringLiteral("AA"), p);
    EXPECT_EQ(block.width, 12.0);
    EXPECT_DOUBLE_EQ(block.lines[0].x, -12);
    EXPECT_DOUBLE_EQ(block.lines[0].advance, 12);
}

TEST_F(CadTextLayoutTest, TrackingClampsAndScalesShxAdvances)
{
    struct Case {
        double tracking;
        double applied;
    };
    const Case cases[] = {{0.5, 0.75}, {10, 4}, {2, 2}, {1, 1}, {std::nan(""), 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tracking);
        const auto para = CadTextLayout::shapeParagraph(face, QStringLiteral("AA"), c.tracking);
        EXPECT_EQ(para.run.tracking, c.applied);
        EXPECT_DOUBLE_EQ(para.run.width, 12 * c.applied);
        EXPECT_DOUBLE_EQ(para.offsets.last(), 12 * c.applied);
        EXPECT_EQ(para.run.trackingShift, 0.0);
    }
}

TEST_F(CadTextLayoutTest, TrueTypeTrackingKernsAndShifts)
{
    if (!QFileInfo::exists(kDejaVu))
        GTEST_SKIP() << "font not installed";
    const auto tt = CadFontMetrics::makeFace(QRawFont(kDejaVu, 12));
    const QString text = QStringLiteral("AVA");
    const auto plain = CadFontMetrics::shape(tt, text);
    // Factor 1 leaves the unkerned advances.
    EXPECT_EQ(CadTextLayout::shapeParagraph(tt, text, 1.0).run.advances, plain.advances);
    const auto tracked = CadTextLayout::shapeParagraph(tt, text, 1.5).run;
    const QList<QPointF> kerned = tt.raw.advancesForGlyphIndexes(
        plain.glyphs, QRawFont::KernedAdvances | QRawFont::UseDesignMetrics);
    const double shift = 2048 * 0.5 * 0.5;
    EXPECT_EQ(tracked.trackingShift, shift);
    for (int i = 0; i < 3; ++i)
        EXPECT_DOUBLE_EQ(tracked.advances[i], kerned[i].x() + shift);
}

TEST_F(CadTextLayoutTest, UnusableInputGivesEmptyResults)
{
    const CadFontMetrics::Face none;
    const auto paragraphs = CadTextLayout::shapeText(none, QStringLiteral("A"), 1.0);
    EXPECT_TRUE(CadTextLayout::layout(none, paragraphs, params()).lines.isEmpty());
    auto zeroHeight = params();
    zeroHeight.height = 0;
    EXPECT_TRUE(lay(QStringLiteral("A"), zeroHeight).lines.isEmpty());
    zeroHeight.height = std::nan("");
    EXPECT_TRUE(lay(QStringLiteral("A"), zeroHeight).lines.isEmpty());
    EXPECT_TRUE(
        CadTextLayout::glyphPath(none, lay(QStringLiteral("A"), params()), 8, 1, 1).isEmpty());
    // No paragraphs: no lines, and the block is one text height high (style 2: plus a third).
    auto p = params();
    p.lineSpacingStyle = 2;
    const auto empty = CadTextLayout::layout(face, {}, p);
    EXPECT_TRUE(empty.lines.isEmpty());
    EXPECT_DOUBLE_EQ(empty.height, 8 + 8.0 / 3.0);
    EXPECT_EQ(empty.width, 0.0);
}

TEST_F(CadTextLayoutTest, GlyphPathPlacesScaledOutlinesYDown)
{
    auto p = params();
    p.height = 16; // twice the cap height
    p.widthFactor = 0.5;
    const auto block = lay(QStringLiteral("A A"), p);
    const QPainterPath path = CadTextLayout::glyphPath(face, block, 16, 0.5, 1);
    EXPECT_EQ(path.fillRule(), Qt::WindingFill);
    // sx = 1, sy = 2: the second "A" starts at pen 12, the capitals reach 16 above the baseline.
    EXPECT_TRUE(path.contains(QPointF(12, 16 - 8)));
    EXPECT_FALSE(path.contains(QPointF(6, 16 - 8)));
    const QRectF r = path.boundingRect();
    EXPECT_NEAR(r.top(), 0, 0.2);
    EXPECT_NEAR(r.right(), 16, 0.2);
}
