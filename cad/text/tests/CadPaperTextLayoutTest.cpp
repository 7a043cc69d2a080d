#include "cad/text/CadFontFeatures.h"
#include "cad/text/CadPaperText.h"
#include "cad/text/FontManager.h"
#include "cad/text/ShxFontFiles.h"
#include "cad/text/tests/ShxTestFiles.h"
#include "testing/GuiTestApplication.h"
#include "testing/QtPrinters.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace Paper = Velmo::CadPaperText;
namespace Tags = Velmo::CadFontTags;
namespace Files = VelmoTest::ShxFiles;
using Velmo::setFontFeature;

namespace
{

const QString kDejaVu = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
constexpr double kUnits = 0.0625; // paper units per pixel at 16 pixels per unit

class CadPaperTextLayoutTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        VelmoTest::ensureGuiApplication();
        static QTemporaryDir dir;
        romanPath = dir.filePath("roman.shx");
        bigPath = dir.filePath("gbtest.shx");
        Files::writeFile(romanPath, Files::romanFile());
        Files::writeFile(bigPath, Files::gbBigFile());
        noQuestionPath = dir.filePath("noq.shx");
        Files::writeFile(noQuestionPath, Files::romanFile(false));
        if (QFileInfo::exists(kDejaVu))
            QFontDatabase::addApplicationFont(kDejaVu);
    }

    void SetUp() override
    {
        if (!QFileInfo::exists(kDejaVu))
            GTEST_SKIP() << "DejaVu Sans not installed";
    }

    static QFont trueType()
    {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(16);
        font.setHintingPreference(QFont::PreferNoHinting);
        return font;
    }

    // The roman test font drawn at the paper cap height of the TrueType font.
    static QFont shx(const QString& bigFont = QString())
    {
        QFont font = trueType();
        setFontFeature(font, Tags::ShxFont, Velmo::Shx::registerFontFile(romanPath));
        if (!bigFont.isEmpty())
            setFontFeature(font, Tags::ShxBigFont, Velmo::Shx::registerFontFile(bigFont));
        return font;
    }

    static Paper::LayoutMetrics lay(const QFont& font, const QString& text, double column = 0,
                                    const QString& alignment = QString(),
                                    Paper::Kind kind = Paper::Paragraph)
    {
        return Paper::layout(font, text, kUnits, column, 1.0, alignment, 1.0, kind);
    }

    static std::shared_ptr<const Paper::detail::PreparedLayout>
    prepared(const QFont& font, const QString& text, double column = 0,
             const QString& alignment = QString(), Paper::Kind kind = Paper::Paragraph,
             double unitsPerPixel = kUnits, double widthFactor = 1.0, double spacing = 1.0)
    {
        const QFontMetricsF m(font);
        return Paper::detail::prepare(
            {font, text, unitsPerPixel, column, widthFactor, alignment, spacing, m.fontDpi(), kind},
            m);
    }

    static inline QString romanPath;
    static inline QString bigPath;
    static inline QString noQuestionPath;
};

} // namespace

// --- faces and paragraph shaping ---

TEST_F(CadPaperTextLayoutTest, CadFaceFollowsTheShxMarks)
{
    const auto face = Paper::detail::cadFace(shx());
    ASSERT_TRUE(face->shx);
    EXPECT_EQ(face->capHeight, 8.0);
    EXPECT_EQ(face->descent, 2.0);
    EXPECT_EQ(face->lineHeight, 10.0);
    EXPECT_EQ(face->bigFont, nullptr);

    const auto withBig = Paper::detail::cadFace(shx(bigPath));
    ASSERT_TRUE(withBig->bigFont);
    EXPECT_EQ(withBig->bigFontScale, 0.5);
    // A "big font" that is a shapes font is dropped; the face keeps its primary.
    const auto notBig = Paper::detail::cadFace(shx(romanPath));
    EXPECT_TRUE(notBig->shx);
    EXPECT_EQ(notBig->bigFont, nullptr);

    struct Case {
        const char* name;
        quint32 index;
    };
    const Case fallbacks[] = {{"index 0", 0}, {"past the registry", 100000}};
    for (const Case& c : fallbacks) {
        SCOPED_TRACE(c.name);
        QFont font = trueType();
        setFontFeature(font, Tags::ShxFont, c.index);
        const auto tt = Paper::detail::cadFace(font);
        EXPECT_EQ(tt->shx, nullptr);
        EXPECT_TRUE(tt->raw.isValid());
        EXPECT_NEAR(tt->capHeight, 1493, 1);
    }
    // A registered big font used as primary is not usable: TrueType.
    QFont bigAsPrimary = trueType();
    setFontFeature(bigAsPrimary, Tags::ShxFont, Velmo::Shx::registerFontFile(bigPath));
    EXPECT_EQ(Paper::detail::cadFace(bigAsPrimary)->shx, nullptr);
}

TEST_F(CadPaperTextLayoutTest, CadFaceIgnoresSizeAndDecorationInItsKey)
{
    QFont a = trueType();
    QFont b = trueType();
    b.setPointSizeF(31);
    b.setUnderline(true);
    b.setStrikeOut(true);
    setFontFeature(b, Tags::Tracking, 20000);
    setFontFeature(b, Tags::Oblique, 0x80000000u + 15000);
    EXPECT_EQ(Paper::detail::cadFace(a).get(), Paper::detail::cadFace(b).get());
    QFont bold = trueType();
    bold.setWeight(QFont::Bold);
    EXPECT_NE(Paper::detail::cadFace(a).get(), Paper::detail::cadFace(bold).get());
}

TEST_F(CadPaperTextLayoutTest, CadFaceCacheEmptiesPastItsLimit)
{
    const auto fontNumber = [](int i) {
        QFont f = trueType();
        f.setWordSpacing(i + 1); // part of the key, not of the face
        return f;
    };
    const auto first = Paper::detail::cadFace(fontNumber(0));
    // Other tests may have left faces on this thread; start from an empty cache.
    Velmo::FontManager::instance().databaseChanged();
    const auto kept = Paper::detail::cadFace(fontNumber(0));
    for (int i = 1; i <= 512; ++i)
        Paper::detail::cadFace(fontNumber(i));
    EXPECT_EQ(Paper::detail::cadFace(fontNumber(0)).get(), kept.get()); // 513 held
    Paper::detail::cadFace(fontNumber(513));                            // the 514th empties
    EXPECT_NE(Paper::detail::cadFace(fontNumber(0)).get(), kept.get());
    EXPECT_NE(first.get(), kept.get()); // the generation change emptied it too
}

TEST_F(CadPaperTextLayoutTest, FontChangesRebuildFacesWithoutTheirOutlines)
{
    const auto before = Paper::detail::cadFace(trueType());
    ASSERT_TRUE(before->raw.isValid());
    const quint32 glyph = before->raw.glyphIndexesForString(QStringLiteral("L")).value(0);
    ASSERT_NE(glyph, 0u);
    const QPainterPath outline = Velmo::CadFontMetrics::glyphPath(*before, glyph);
    EXPECT_FALSE(outline.isEmpty());
    EXPECT_GE(before->glyphs.outlineCount(), 1);
    Velmo::FontManager::instance().databaseChanged();
    const auto after = Paper::detail::cadFace(trueType());
    EXPECT_NE(after.get(), before.get());
    EXPECT_EQ(after->glyphs.outlineCount(), 0);
    EXPECT_EQ(after->glyphs.metricsCount(), 0);
    EXPECT_EQ(Velmo::CadFontMetrics::glyphPath(*after, glyph), outline);
    EXPECT_EQ(after->glyphs.outlineCount(), 1);
}

TEST_F(CadPaperTextLayoutTest, TabsStopEveryFourCapHeights)
{
    const QFont font = shx();
    const auto face = Paper::detail::cadFace(font);
    struct Case {
        QString text;
        int tab;
        double advance;
    };
    const Case cases[] = {
        {QStringLiteral("\tA"), 0, 32},       // from the start: four cap heights
        {QStringLiteral("IIII\tA"), 4, 24},   // from one cap height: three
        {QStringLiteral("AAAAAI\tA"), 6, 32}, // on a stop: a whole stop
        {QStringLiteral("A\t\tA"), 2, 32},    // a second tab
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const auto p = Paper::detail::shapeParagraph(font, *face, c.text, 7);
        EXPECT_EQ(p.textOffset, 7);
        EXPECT_EQ(p.shaped.run.advances[c.tab], c.advance);
        EXPECT_EQ(p.shaped.run.inkBoxes[c.tab], QRectF());
        EXPECT_EQ(p.shaped.offsets.last(), p.shaped.run.width);
        EXPECT_EQ(p.shaped.offsets[c.tab + 1] - p.shaped.offsets[c.tab], c.advance);
    }
    // Controls and line separators take no room.
    const auto controls =
        Paper::detail::shapeParagraph(font, *face, QStringLiteral("A\u2028\u0001\rA"), 0);
    EXPECT_EQ(controls.shaped.offsets, (QList<double>{0, 6, 6, 6, 6, 12}));
    EXPECT_EQ(controls.shaped.run.inkBoxes[1], QRectF());
}

TEST_F(CadPaperTextLayoutTest, MissingCharactersBorrowFallbackGlyphs)
{
    const QString cjk = QStringLiteral("A\u554AA");
    // TrueType: the character keeps the face's advance and the borrowed glyph is centred in it.
    const QFont tt = trueType();
    const auto ttFace = Paper::detail::cadFace(tt);
    const auto plain = Velmo::CadFontMetrics::shape(*ttFace, cjk);
    ASSERT_EQ(plain.glyphs[1], 0u);
    const auto p = Paper::detail::shapeParagraph(tt, *ttFace, cjk, 0);
    if (!p.fallbacks.contains(1))
        GTEST_SKIP() << "no font with U+554A installed";
    const auto& fb = p.fallbacks[1];
    EXPECT_TRUE(fb.rawFont.isValid());
    EXPECT_EQ(fb.rawFont.pixelSize(), ttFace->unitsPerEm);
    const double a =
        fb.rawFont.advancesForGlyphIndexes({fb.glyph}, QRawFont::UseDesignMetrics).first().x();
    EXPECT_EQ(p.shaped.run.advances[1], plain.advances[1]);
    EXPECT_DOUBLE_EQ(fb.xOffset, (plain.advances[1] - a) / 2);

    // SHX (the primary lacks it and has no "?", no big font): the borrowed advance, tracked
    // like the rest.
    QFont s = trueType();
    setFontFeature(s, Tags::ShxFont, Velmo::Shx::registerFontFile(noQuestionPath));
    setFontFeature(s, Tags::Tracking, 20000);
    const auto shxFace = Paper::detail::cadFace(s);
    const auto q = Paper::detail::shapeParagraph(s, *shxFace, cjk, 0);
    ASSERT_TRUE(q.fallbacks.contains(1));
    const auto& sfb = q.fallbacks[1];
    EXPECT_EQ(sfb.rawFont.pixelSize(), 8.0);
    const double sa =
        sfb.rawFont.advancesForGlyphIndexes({sfb.glyph}, QRawFont::UseDesignMetrics).first().x();
    EXPECT_DOUBLE_EQ(q.shaped.run.advances[1], sa * 2);
    EXPECT_EQ(sfb.xOffset, 0.0);
    EXPECT_DOUBLE_EQ(q.shaped.offsets[2], 12 + sa * 2);
    EXPECT_TRUE(Velmo::CadFontMetrics::inked(q.shaped.run.inkBoxes[1]));
}

TEST_F(CadPaperTextLayoutTest, ParagraphsNotShapedOneToOneGetNoTabStops)
{
    const QFont tt = trueType();
    const auto face = Paper::detail::cadFace(tt);
    const QString text = QStringLiteral("\U0001D400\tA"); // a surrogate pair: one glyph
    const auto p = Paper::detail::shapeParagraph(tt, *face, text, 0);
    ASSERT_FALSE(p.shaped.oneToOne);
    const auto plain = Velmo::CadTextLayout::shapeParagraph(*face, text, 1.0);
    EXPECT_EQ(p.shaped.run.advances, plain.run.advances);
    EXPECT_TRUE(p.fallbacks.isEmpty());
}

// --- layout ---

TEST_F(CadPaperTextLayoutTest, KindForChoosesSingleLineOnlyForPlainTexts)
{
    struct Case {
        bool mtext;
        double column;
        QString text;
        Paper::Kind kind;
    };
    const Case cases[] = {
        {false, 0, QString(), Paper::SingleLine},
        {false, 0, QStringLiteral("Lote 1"), Paper::SingleLine},
        {false, 0, QStringLiteral("a\tb"), Paper::Paragraph},
        {false, 0, QStringLiteral("a\nb"), Paper::Paragraph},
        {true, 0, QStringLiteral("a"), Paper::Paragraph},
        {false, 5, QStringLiteral("a"), Paper::Paragraph},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Paper::kindFor(c.mtext, c.column, c.text), c.kind) << c.text.toStdString();
}

TEST_F(CadPaperTextLayoutTest, SingleLineBoxes)
{
    const QFont font = shx();
    const double cap = QFontMetricsF(font).capHeight() * kUnits;
    const auto empty = lay(font, QString(), 0, QString(), Paper::SingleLine);
    EXPECT_EQ(empty.lineCount, 1);
    EXPECT_EQ(empty.width, 0.01);
    EXPECT_DOUBLE_EQ(empty.height, cap);
    EXPECT_EQ(empty.inkWidth, 0.0);

    // SHX " A": ink 6..10 shape units; centred, the box is the ink and starts at its left.
    const double scale = cap / 8;
    const auto centred =
        lay(font, QStringLiteral(" A"), 0, QStringLiteral("center"), Paper::SingleLine);
    EXPECT_DOUBLE_EQ(centred.firstLineX, -6 * scale);
    EXPECT_DOUBLE_EQ(centred.width, 4 * scale);
    const auto left = lay(font, QStringLiteral(" A"), 0, QStringLiteral("left"), Paper::SingleLine);
    EXPECT_EQ(left.firstLineX, 0.0);
    EXPECT_DOUBLE_EQ(left.width, 10 * scale);
    // Alignment words are exact: capitalised or British spellings are left.
    for (const char* word : {"Center", "centre", "RIGHT"})
        EXPECT_EQ(
            lay(font, QStringLiteral(" A"), 0, QLatin1String(word), Paper::SingleLine).firstLineX,
            0.0);

    // TrueType "A ": the box spans from the pen origin to the advance.
    const QFont tt = trueType();
    const auto p =
        prepared(tt, QStringLiteral("A "), 0, QStringLiteral("right"), Paper::SingleLine);
    EXPECT_TRUE(p->singleLine);
    EXPECT_DOUBLE_EQ(p->metrics.width, p->paragraphs[0].shaped.run.width * p->xScale);

    // A column width or two paragraphs make it a paragraph text.
    EXPECT_FALSE(prepared(font, QStringLiteral("A"), 5, QString(), Paper::SingleLine)->singleLine);
    EXPECT_FALSE(
        prepared(font, QStringLiteral("A\nA"), 0, QString(), Paper::SingleLine)->singleLine);
}

TEST_F(CadPaperTextLayoutTest, ParagraphLayoutWrapsAndPlacesLines)
{
    const QFont font = shx();
    const double cap = QFontMetricsF(font).capHeight() * kUnits;
    const double scale = cap / 8;
    // "A A A": pairs measure 16 shape units; a column of 20 holds one pair.
    const auto p = prepared(font, QStringLiteral("A A A\nA"), 20 * scale);
    ASSERT_EQ(p->lines.size(), 3u);
    EXPECT_EQ(p->metrics.lineCount, 3);
    EXPECT_EQ(p->lines[0].start, 0);
    EXPECT_EQ(p->lines[0].end, 3);
    EXPECT_EQ(p->lines[0].textEnd, 4); // the swallowed space belongs to the first line
    EXPECT_EQ(p->lines[1].textStart, 4);
    EXPECT_EQ(p->lines[1].textEnd, 5);
    EXPECT_EQ(p->lines[2].textStart, 6);
    EXPECT_EQ(p->lines[2].paragraph, 1);
    EXPECT_DOUBLE_EQ(p->lines[0].baseline, cap);
    EXPECT_DOUBLE_EQ(p->lines[1].baseline, cap + p->metrics.linePitch);
    EXPECT_DOUBLE_EQ(p->metrics.width, 20 * scale);
    EXPECT_DOUBLE_EQ(p->metrics.inkWidth, 16 * scale);

    // Right alignment puts the ink against the column's right edge.
    const auto right = prepared(font, QStringLiteral("A"), 20 * scale, QStringLiteral("right"));
    EXPECT_DOUBLE_EQ(right->lines[0].x, 16 * scale);
    // No column: the box is as wide as the widest line.
    EXPECT_DOUBLE_EQ(prepared(font, QStringLiteral("A A A\nA"))->metrics.width, 28 * scale);
}

TEST_F(CadPaperTextLayoutTest, FactorsAreClamped)
{
    const QFont font = shx();
    struct Case {
        double widthFactor;
        double spacing;
        double effectiveWidth;
        double effectiveSpacing;
    };
    const Case cases[] = {{0.05, 0.2, 0.1, 0.5}, {8, 9, 5, 4}, {2, 1.5, 2, 1.5}};
    for (const Case& c : cases) {
        const auto got = prepared(font, QStringLiteral("A\nA"), 0, QString(), Paper::Paragraph,
                                  kUnits, c.widthFactor, c.spacing);
        const auto ref = prepared(font, QStringLiteral("A\nA"), 0, QString(), Paper::Paragraph,
                                  kUnits, c.effectiveWidth, c.effectiveSpacing);
        EXPECT_DOUBLE_EQ(got->xScale, ref->xScale);
        EXPECT_DOUBLE_EQ(got->metrics.linePitch, ref->metrics.linePitch);
        EXPECT_DOUBLE_EQ(got->metrics.height, ref->metrics.height);
    }
}

TEST_F(CadPaperTextLayoutTest, UnusableInputsGiveFallbackMetrics)
{
    const QFont font = shx();
    const auto zero = prepared(font, QStringLiteral("A\nB"), 3, QString(), Paper::Paragraph, 0);
    EXPECT_EQ(zero->metrics.height, 0.0);
    EXPECT_EQ(zero->metrics.width, 3.0);
    EXPECT_EQ(zero->metrics.lineCount, 2);
    EXPECT_TRUE(zero->lines.empty());
    EXPECT_NE(zero.get(),
              prepared(font, QStringLiteral("A\nB"), 3, QString(), Paper::Paragraph, 0).get());
    const auto nan = lay(font, QStringLiteral("A"), std::nan(""));
    EXPECT_EQ(nan.lineCount, 1);
    const auto negative = prepared(font, QStringLiteral("A"), -1, QString(), Paper::Paragraph, -1);
    EXPECT_EQ(negative->metrics.width, 0.01);
    EXPECT_TRUE(Paper::detail::inkPath(*negative).isEmpty());
    // Garbage text never crashes.
    QString garbage;
    for (int c = 0; c < 0x3000; c += 7)
        garbage.append(QChar(static_cast<char16_t>(c)));
    EXPECT_GT(lay(trueType(), garbage, 5).lineCount, 0);
    EXPECT_GT(lay(font, garbage, 5).lineCount, 0);
}

TEST_F(CadPaperTextLayoutTest, CacheAdmitsByCost)
{
    const QFont font = trueType();
    struct Case {
        int length;
        bool cached;
    };
    const Case cases[] = {{2673, true}, {2674, false}, {16385, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        const QString text(c.length, QLatin1Char('x'));
        const auto a = prepared(font, text);
        const auto b = prepared(font, text);
        EXPECT_EQ(a.get() == b.get(), c.cached);
        EXPECT_EQ(a->metrics.width, b->metrics.width);
    }
}

TEST_F(CadPaperTextLayoutTest, FontChangesEmptyTheLayoutCache)
{
    const QFont font = trueType();
    const auto a = prepared(font, QStringLiteral("Lote 12"));
    EXPECT_EQ(a.get(), prepared(font, QStringLiteral("Lote 12")).get());
    Velmo::FontManager::instance().databaseChanged();
    EXPECT_NE(a.get(), prepared(font, QStringLiteral("Lote 12")).get());
}

TEST_F(CadPaperTextLayoutTest, CursorLinesAppendAndFollowSpacing)
{
    const QFont font = shx();
    const double cap = QFontMetricsF(font).capHeight() * kUnits;
    const double scale = cap / 8;
    QList<Paper::CursorLine> lines;
    Paper::layout(font, QStringLiteral("A A A"), kUnits, 20 * scale, 1, QString(), 1,
                  Paper::Paragraph, nullptr, QPointF(100, 50), &lines);
    ASSERT_EQ(lines.size(), 2);
    // First line "A A" plus the swallowed space: positions 0..4, the last repeating the end.
    ASSERT_EQ(lines[0].xs.size(), 5);
    EXPECT_DOUBLE_EQ(lines[0].xs[0], 100);
    EXPECT_DOUBLE_EQ(lines[0].xs[1], 100 + 6 * scale);
    EXPECT_DOUBLE_EQ(lines[0].xs[3], 100 + 18 * scale);
    EXPECT_DOUBLE_EQ(lines[0].xs[4], lines[0].xs[3]);
    EXPECT_DOUBLE_EQ(lines[0].top, 50);
    EXPECT_DOUBLE_EQ(lines[0].height, cap);
    EXPECT_EQ(lines[1].textStart, 4);
    Paper::layout(font, QStringLiteral("A"), kUnits, 0, 1, QString(), 1, Paper::Paragraph, nullptr,
                  QPointF(), &lines);
    EXPECT_EQ(lines.size(), 3);

    // Justified: every caret after the n-th space moves by n word spacings.
    QFont justified = font;
    setFontFeature(justified, Tags::ParagraphAlignments, 5); // justify
    const auto p = prepared(justified, QStringLiteral("A A A A"), 25 * scale);
    ASSERT_EQ(p->lines.size(), 2u);
    const double ws = p->lines[0].wordSpacing;
    EXPECT_DOUBLE_EQ(ws, 9 * scale);
    const auto& offsets = Paper::detail::cursorOffsets(*p, 0);
    EXPECT_EQ(&offsets, &Paper::detail::cursorOffsets(*p, 1));
    EXPECT_DOUBLE_EQ(offsets[0].xs[2], 12 * scale + ws);
    EXPECT_DOUBLE_EQ(offsets[0].xs[3], 18 * scale + ws);
    // The glyph after the space moves the same way: its outline (half a stroke wider than the
    // ink box) ends at the column's edge.
    const double halfPen = 8 * 16.0 / 753.0 / 2;
    const QRectF ink = Paper::detail::inkPath(*p).boundingRect();
    EXPECT_NEAR(ink.right(), (25 + halfPen) * scale, 1e-9);

    const auto none = prepared(font, QStringLiteral("A"), 0, QString(), Paper::Paragraph, 0);
    EXPECT_TRUE(Paper::detail::cursorOffsets(*none, 0).isEmpty());
}

// --- outlines and painting ---

TEST_F(CadPaperTextLayoutTest, ShxTextHasFilledOutlinesAndCentreLines)
{
    const auto s = prepared(shx(), QStringLiteral("AI"));
    EXPECT_FALSE(Paper::detail::inkPath(*s).isEmpty());
    EXPECT_FALSE(Paper::detail::shxStrokePath(*s).isEmpty());
    EXPECT_EQ(Paper::detail::inkPath(*s).fillRule(), Qt::WindingFill);
    const auto t = prepared(trueType(), QStringLiteral("AI"));
    EXPECT_FALSE(Paper::detail::inkPath(*t).isEmpty());
    EXPECT_TRUE(Paper::detail::shxStrokePath(*t).isEmpty());

    // Big-font glyphs stroke at their scale: the box 8 × 16 big units is 4 × 8 primary units.
    const auto b = prepared(shx(bigPath), QStringLiteral("\u554A"));
    const QRectF r = Paper::detail::shxStrokePath(*b).boundingRect();
    EXPECT_NEAR(r.width() / r.height(), 0.5, 1e-9);
    EXPECT_NEAR(r.height(), b->metrics.capHeight, 1e-9);
}

TEST_F(CadPaperTextLayoutTest, ObliqueSlantsGlyphTops)
{
    for (const double degrees : {15.0, -15.0}) {
        SCOPED_TRACE(degrees);
        QFont font = shx();
        setFontFeature(font, Tags::Oblique,
                       static_cast<quint32>(2147483648.0 + std::lround(degrees * 1000)));
        const auto p = prepared(font, QStringLiteral("I"));
        const auto upright = prepared(shx(), QStringLiteral("I"));
        // The hairline's centre line: bottom point stays, top point moves by cap × tan.
        const QRectF slanted = Paper::detail::shxStrokePath(*p).boundingRect();
        const QRectF straight = Paper::detail::shxStrokePath(*upright).boundingRect();
        const double shift = p->metrics.capHeight * std::tan(degrees * M_PI / 180);
        EXPECT_NEAR(slanted.width(), std::abs(shift), 1e-9);
        if (degrees > 0)
            EXPECT_NEAR(slanted.right(), straight.right() + shift, 1e-9);
        else
            EXPECT_NEAR(slanted.left(), straight.left() + shift, 1e-9);
    }
}

namespace
{

// Bounding box of the pixels of one colour.
QRect colourBox(const QImage& image, QRgb colour)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == colour)
                box |= QRect(x, y, 1, 1);
    return box;
}

} // namespace

TEST_F(CadPaperTextLayoutTest, MaskMarginFollowsTheMaskScale)
{
    // Paint at one pixel per paper unit with a large cap height, so margins are whole pixels.
    struct Case {
        const char* name;
        std::optional<quint32> scale;
        double margin; // in cap heights
    };
    const Case cases[] = {
        {"unset", std::nullopt, 0.5}, {"2.0", 20000, 1.0}, {"0.5", 5000, 0.0}, {"9.0", 90000, 4.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFont font = shx();
        setFontFeature(font, Tags::BackgroundFlags, 1);
        setFontFeature(font, Tags::MaskColor, 0xFFFF0000);
        setFontFeature(font, Tags::LineSpacingStyle, 1);
        if (c.scale)
            setFontFeature(font, Tags::MaskScale, *c.scale);
        QImage image(400, 400, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setPen(Qt::black);
        const auto m = Paper::layout(font, QStringLiteral("AAAAAAAAAA"), 1.0, 0, 1, QString(), 1,
                                     Paper::Paragraph, &painter, QPointF(200, 200));
        painter.end();
        const double margin = c.margin * m.capHeight;
        const QRect red = colourBox(image, qRgb(255, 0, 0));
        ASSERT_FALSE(red.isEmpty());
        EXPECT_NEAR(red.top(), 200 - margin, 1.0);
        EXPECT_NEAR(red.bottom() + 1, 200 + m.height + margin, 1.0);
    }
}

TEST_F(CadPaperTextLayoutTest, MaskOnBackgroundWithoutStyleIsWhite)
{
    QFont font = shx();
    setFontFeature(font, Tags::BackgroundFlags, 3);
    setFontFeature(font, Tags::MaskColor, 0xFFFF0000);
    QImage image(200, 100, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setBackground(Qt::NoBrush);
    painter.setPen(Qt::black);
    Paper::layout(font, QStringLiteral("A"), 1.0, 0, 1, QString(), 1, Paper::Paragraph, &painter,
                  QPointF(50, 30));
    painter.end();
    EXPECT_EQ(image.pixel(52, 32), qRgb(255, 255, 255));
    EXPECT_TRUE(colourBox(image, qRgb(255, 0, 0)).isEmpty());
}

TEST_F(CadPaperTextLayoutTest, SelectionHighlightsOnlyRealRanges)
{
    const QFont font = shx();
    const QRgb white = qRgb(255, 255, 255);
    const auto paintSelection = [&](int start, int end) {
        // Glyphs in a transparent pen: only the highlight changes the white image.
        QImage image(600, 300, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setPen(Qt::transparent);
        Paper::layout(font, QStringLiteral("AAAA\nAAAA"), 1.0, 0, 1, QString(), 1, Paper::Paragraph,
                      &painter, QPointF(10, 10), nullptr, start, end);
        painter.end();
        QList<int> rows;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != white) {
                    if (rows.isEmpty() || rows.last() != y)
                        rows.append(y);
                }
        return rows;
    };
    EXPECT_TRUE(paintSelection(3, 3).isEmpty());
    EXPECT_TRUE(paintSelection(5, 2).isEmpty());
    const QList<int> across = paintSelection(2, 7);
    ASSERT_FALSE(across.isEmpty());
    // Both lines are highlighted: the highlighted rows fall into two separate bands.
    int bands = 1;
    for (int i = 1; i < across.size(); ++i)
        bands += across[i] != across[i - 1] + 1 ? 1 : 0;
    EXPECT_EQ(bands, 2);
}

TEST_F(CadPaperTextLayoutTest, OutlinedBlocksAreCachedAndHoldDecorations)
{
    QFont font = trueType();
    font.setUnderline(true);
    auto layout = std::make_shared<QTextLayout>(QStringLiteral("Lote 7"), font);
    layout->beginLayout();
    layout->createLine().setLineWidth(1000);
    layout->endLayout();
    const std::shared_ptr<const QTextLayout> shared = layout;

    const auto block = Paper::detail::outlineBlock(shared);
    EXPECT_TRUE(block.colourRuns.isEmpty());
    const QTextLine line = shared->lineAt(0);
    const QFontMetricsF m(font);
    const QRectF underline(line.naturalTextRect().left(),
                           line.y() + line.ascent() + m.underlinePos(), line.horizontalAdvance(),
                           m.lineWidth());
    EXPECT_TRUE(block.outline.contains(underline.center()));
    EXPECT_NEAR(block.outline.boundingRect().width(), line.horizontalAdvance(), 1.0);

    QImage image(200, 60, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(Qt::black);
    auto& cache = Paper::detail::outlineCache();
    const auto key = static_cast<quint64>(reinterpret_cast<quintptr>(shared.get()));
    Paper::detail::drawOutlinedBlock(&painter, shared, QPointF(5, 5), {});
    ASSERT_TRUE(cache.blocks.contains(key));
    // A marker in the cached outline shows whether a later paint reuses the entry.
    const QRectF marker(150, 40, 10, 10);
    cache.blocks.object(key)->outline.addRect(marker);
    Paper::detail::drawOutlinedBlock(&painter, shared, QPointF(5, 5), {});
    painter.end();
    EXPECT_EQ(image.pixel(160, 50), qRgb(0, 0, 0));
    // After a font change the block is built afresh.
    Velmo::FontManager::instance().databaseChanged();
    QPainter again(&image);
    Paper::detail::drawOutlinedBlock(&again, shared, QPointF(5, 5), {});
    again.end();
    ASSERT_TRUE(cache.blocks.contains(key));
    EXPECT_FALSE(cache.blocks.object(key)->outline.intersects(marker));
}
