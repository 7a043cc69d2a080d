// Pixels of CadPaperText painting compared with the same text drawn independently: an SHX
// glyph from the strokes the test font was built with, and a TrueType line from the glyph
// outlines QRawFont gives at the matching size. Both must agree within one pixel.

#include "cad/text/CadFontFeatures.h"
#include "cad/text/CadPaperText.h"
#include "cad/text/ShxFontFiles.h"
#include "cad/text/tests/ShxTestFiles.h"
#include "testing/GuiTestApplication.h"

#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace Paper = Velmo::CadPaperText;
namespace Files = VelmoTest::ShxFiles;

namespace
{

const QString kDejaVu = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");

QImage blank()
{
    QImage image(400, 160, QImage::Format_ARGB32);
    image.fill(Qt::white);
    return image;
}

bool inked(const QImage& image, int x, int y)
{
    return qGray(image.pixel(x, y)) < 128;
}

// Ink pixels of `a` with no ink pixel of `b` within one pixel (either way counts).
int strayPixels(const QImage& a, const QImage& b)
{
    int stray = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (!inked(a, x, y))
                continue;
            bool near = false;
            for (int dy = -1; dy <= 1 && !near; ++dy)
                for (int dx = -1; dx <= 1 && !near; ++dx) {
                    const int u = x + dx;
                    const int v = y + dy;
                    near = u >= 0 && v >= 0 && u < b.width() && v < b.height() && inked(b, u, v);
                }
            stray += near ? 0 : 1;
        }
    }
    return stray;
}

int inkCount(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += inked(image, x, y) ? 1 : 0;
    return n;
}

class CadPaperTextScreenshotTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { VelmoTest::ensureGuiApplication(); }

    void SetUp() override
    {
        if (!QFileInfo::exists(kDejaVu))
            GTEST_SKIP() << "DejaVu Sans not installed";
    }

    static QFont font()
    {
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPixelSize(16);
        f.setHintingPreference(QFont::PreferNoHinting);
        return f;
    }

    QTemporaryDir dir;
};

} // namespace

TEST_F(CadPaperTextScreenshotTest, ShxGlyphMatchesTheFixtureStrokes)
{
    const QString path = dir.filePath("roman.shx");
    ASSERT_TRUE(Files::writeFile(path, Files::romanFile()));
    QFont f = font();
    Velmo::setFontFeature(f, Velmo::CadFontTags::ShxFont, Velmo::Shx::registerFontFile(path));

    const QPointF origin(40, 30);
    QImage painted = blank();
    QPainter p(&painted);
    p.setPen(Qt::black);
    const auto m = Paper::layout(f, QStringLiteral("AI"), 6.0, 0, 1, QStringLiteral("left"), 1,
                                 Paper::SingleLine, &p, origin);
    p.end();

    // The fixture's strokes in shape units (y up): "A" a 4 × 8 box, "I" a stroke 8 high at 6.
    const double s = m.capHeight / 8;
    const auto at = [&](double x, double y) {
        return QPointF(origin.x() + x * s, origin.y() + m.capHeight - y * s);
    };
    QPainterPath strokes;
    strokes.moveTo(at(0, 0));
    strokes.lineTo(at(0, 8));
    strokes.lineTo(at(4, 8));
    strokes.lineTo(at(4, 0));
    strokes.lineTo(at(0, 0));
    strokes.moveTo(at(6, 0));
    strokes.lineTo(at(6, 8));
    QImage expected = blank();
    QPainter e(&expected);
    e.setRenderHint(QPainter::Antialiasing);
    e.setPen(QPen(Qt::black, std::max(1.0, 8 * 16.0 / 753.0 * s), Qt::SolidLine, Qt::RoundCap,
                  Qt::RoundJoin));
    e.drawPath(strokes);
    e.end();

    ASSERT_GT(inkCount(expected), 100);
    EXPECT_EQ(strayPixels(painted, expected), 0);
    EXPECT_EQ(strayPixels(expected, painted), 0);
}

TEST_F(CadPaperTextScreenshotTest, TrueTypeLineMatchesRawFontOutlines)
{
    const QString text = QStringLiteral("Lote 12 Área");
    const QPointF origin(10, 20);
    QImage painted = blank();
    QPainter p(&painted);
    p.setPen(Qt::black);
    const auto m = Paper::layout(font(), text, 2.0, 0, 1, QStringLiteral("left"), 1,
                                 Paper::SingleLine, &p, origin);
    p.end();

    // Independently: the font file at the pixel size whose capital "A" is the painted cap height,
    // glyphs advanced by their design advances, pen starting at the box's left edge.
    const QRawFont design(kDejaVu, 2048);
    const double cap =
        -design.boundingRect(design.glyphIndexesForString(QStringLiteral("A"))[0]).top();
    const QRawFont raw(kDejaVu, 2048 * m.capHeight / cap, QFont::PreferNoHinting);
    const QList<quint32> ids = raw.glyphIndexesForString(text);
    const QList<QPointF> advances = raw.advancesForGlyphIndexes(ids, QRawFont::UseDesignMetrics);
    QPainterPath outlines;
    double pen = 0;
    for (int i = 0; i < ids.size(); ++i) {
        outlines.addPath(
            raw.pathForGlyph(ids[i]).translated(origin.x() + pen, origin.y() + m.capHeight));
        pen += advances[i].x();
    }
    QImage expected = blank();
    QPainter e(&expected);
    e.setRenderHint(QPainter::Antialiasing);
    e.fillPath(outlines, Qt::black);
    e.end();

    ASSERT_GT(inkCount(expected), 200);
    EXPECT_EQ(strayPixels(painted, expected), 0);
    EXPECT_EQ(strayPixels(expected, painted), 0);
}
