#include "cad/text/FontManager.h"
#include "lots/LotCentralCalloutText.h"
#include "lots/LotLabelFontFamily.h"
#include "lots/tests/CalloutTestSupport.h"

#include <QFont>
#include <QFontInfo>
#include <QRawFont>

#include <cmath>

using Velmo::LotCentralCallout;
using Velmo::LotLabelFontScope;

namespace
{

class CalloutTextOutline : public CalloutTest::GuiFixture
{
};

// Ink box and cap height of one glyph read straight from the font file, scaled so the
// cap height is `capHeight`: an oracle independent of font matching and caching.
struct GlyphInk {
    double width = 0.0;
    double height = 0.0;
};

GlyphInk glyphInk(const QString& file, QChar c, double capHeight)
{
    const QRawFont raw(file, 1000.0);
    const QList<quint32> glyphs = raw.glyphIndexesForString(QString(c));
    const QRectF r = raw.pathForGlyph(glyphs.first()).boundingRect();
    const double s = capHeight / raw.capHeight();
    return {r.width() * s, r.height() * s};
}

const QString kDejaVuFile = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");

LotCentralCallout::Row row(const QString& text, double height, const QPointF& at,
                           const QString& family = CalloutTest::testFamily())
{
    LotCentralCallout::Row r;
    r.text = text;
    r.height = height;
    r.position = at;
    r.fontFamily = family;
    return r;
}

} // namespace

TEST_F(CalloutTextOutline, EmptyTextGivesEmptyOutline)
{
    const LotLabelFontScope scope(CalloutTest::testFamily());
    const auto outline = LotCentralCallout::centeredTextOutline(QString());
    EXPECT_TRUE(outline.path.isEmpty());
    EXPECT_EQ(outline.center, QPointF(0.0, 0.0));
    EXPECT_TRUE(
        LotCentralCallout::centeredTextPath(row(QString(), 2.0, QPointF(5, 5)), 0.0).isEmpty());
}

TEST_F(CalloutTextOutline, PathIsCentredScaledToCapHeightAndRotated)
{
    // "H" is as tall as the cap height, so its outline is exactly `height` tall.
    const GlyphInk ink = glyphInk(kDejaVuFile, QLatin1Char('H'), 2.0);
    struct Case {
        const char* name;
        double angle;
        QPointF position;
        double width;  // expected bounding width, drawing units
        double height; // expected bounding height
    };
    const Case cases[] = {
        {"upright", 0.0, QPointF(10.0, 20.0), ink.width, ink.height},
        {"quarter_turn", 90.0, QPointF(-3.0, 4.0), ink.height, ink.width},
        {"half_turn", 180.0, QPointF(500000.0, 8600000.0), ink.width, ink.height},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QRectF r =
            LotCentralCallout::centeredTextPath(row(QStringLiteral("H"), 2.0, c.position), c.angle)
                .boundingRect();
        EXPECT_NEAR(r.height(), c.height, 1e-3);
        EXPECT_NEAR(r.width(), c.width, 1e-3);
        EXPECT_NEAR(r.center().x(), c.position.x(), 1e-6 * (1 + std::abs(c.position.x())));
        EXPECT_NEAR(r.center().y(), c.position.y(), 1e-6 * (1 + std::abs(c.position.y())));
    }
    EXPECT_NEAR(ink.height, 2.0, 1e-3);
}

TEST_F(CalloutTextOutline, RotatedRowRunsAlongY)
{
    const QRectF r = LotCentralCallout::centeredTextPath(
                         row(QStringLiteral("LOTE 12"), 1.0, QPointF(7.0, 8.0)), 90.0)
                         .boundingRect();
    EXPECT_GT(r.height(), 3.0 * r.width());
    EXPECT_NEAR(r.center().x(), 7.0, 1e-9);
    EXPECT_NEAR(r.center().y(), 8.0, 1e-9);
}

TEST_F(CalloutTextOutline, TextIsNotFlippedInDrawingCoordinates)
{
    // "T" has its bar at the top: in y-up drawing coordinates the ink above the centre
    // is wider than the ink below it.
    const QPainterPath p =
        LotCentralCallout::centeredTextPath(row(QStringLiteral("T"), 10.0, QPointF()), 0.0);
    const double upper = p.intersected(QPainterPath([] {
                              QPainterPath box;
                              box.addRect(QRectF(-20, 3, 40, 10));
                              return box;
                          }()))
                             .boundingRect()
                             .width();
    const double lower = p.intersected(QPainterPath([] {
                              QPainterPath box;
                              box.addRect(QRectF(-20, -13, 40, 10));
                              return box;
                          }()))
                             .boundingRect()
                             .width();
    EXPECT_GT(upper, 3.0 * lower);
}

TEST_F(CalloutTextOutline, EmptyRowFamilyUsesTheCurrentFamilyAndLeavesIt)
{
    const LotLabelFontScope scope(QStringLiteral("Liberation Sans"));
    const QRectF own = LotCentralCallout::centeredTextPath(
                           row(QStringLiteral("Área 120.50"), 1.0, QPointF(), QString()), 0.0)
                           .boundingRect();
    EXPECT_EQ(Velmo::currentLotLabelFontFamily(), QStringLiteral("Liberation Sans"));
    const QRectF liberation =
        LotCentralCallout::centeredTextPath(
            row(QStringLiteral("Área 120.50"), 1.0, QPointF(), QStringLiteral("Liberation Sans")),
            0.0)
            .boundingRect();
    const QRectF dejavu =
        LotCentralCallout::centeredTextPath(row(QStringLiteral("Área 120.50"), 1.0, QPointF()), 0.0)
            .boundingRect();
    EXPECT_DOUBLE_EQ(own.width(), liberation.width());
    // DejaVu Sans is wider than Liberation Sans, so the family really changed.
    EXPECT_GT(dejavu.width(), own.width() * 1.05);
    EXPECT_EQ(Velmo::currentLotLabelFontFamily(), QStringLiteral("Liberation Sans"));
}

TEST_F(CalloutTextOutline, CacheKeysFollowTheMatchedFont)
{
    auto& store = LotCentralCallout::textOutlineCache();
    store.cache.clear();
    const QString text = QStringLiteral("Perímetro 44.20 m");
    auto entriesAfter = [&](const QStringList& families) {
        store.cache.clear();
        for (const QString& family : families)
            LotCentralCallout::centeredTextPath(row(text, 1.0, QPointF(), family), 0.0);
        return store.cache.count();
    };
    // Two installed families: one entry each.
    EXPECT_EQ(entriesAfter({QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")}), 2);
    // The same text in the same font twice: one entry.
    EXPECT_EQ(entriesAfter({QStringLiteral("DejaVu Sans"), QStringLiteral(" DejaVu Sans ")}), 1);
    // A file name that the CAD font table maps to Arial, and Arial itself, match the same
    // installed font (Arial or its substitute here) and share an entry.
    EXPECT_EQ(entriesAfter({QStringLiteral("Arial"), QStringLiteral("arialbd.ttf")}), 1);
}

TEST_F(CalloutTextOutline, FontGenerationChangeDropsTheCache)
{
    auto& store = LotCentralCallout::textOutlineCache();
    const LotLabelFontScope scope(CalloutTest::testFamily());
    LotCentralCallout::centeredTextOutline(QStringLiteral("uno"));
    LotCentralCallout::centeredTextOutline(QStringLiteral("dos"));
    ASSERT_GE(store.cache.count(), 2);
    const quint64 before = Velmo::FontManager::instance().generation();
    Velmo::FontManager::instance().databaseChanged();
    EXPECT_EQ(Velmo::FontManager::instance().generation(), before + 1);
    const auto again = LotCentralCallout::centeredTextOutline(QStringLiteral("uno"));
    EXPECT_EQ(store.cache.count(), 1);
    EXPECT_EQ(store.fontGeneration, before + 1);
    EXPECT_FALSE(again.path.isEmpty());
}

TEST_F(CalloutTextOutline, OutlineCostIsCountedInKiB)
{
    auto& store = LotCentralCallout::textOutlineCache();
    store.cache.clear();
    const LotLabelFontScope scope(CalloutTest::testFamily());
    const QString text = QStringLiteral("Propietario: Juan Pérez");
    const auto outline = LotCentralCallout::centeredTextOutline(text);
    const QFontInfo info([] {
        QFont f(CalloutTest::testFamily(), -1, -1, false);
        f.setPixelSize(1000);
        return f;
    }());
    const qint64 keyLength = info.family().size() + info.styleName().size() + 2 + text.size();
    const qint64 bytes = (keyLength + 12 * qint64(outline.path.elementCount()) + 64) * 4;
    EXPECT_EQ(store.cache.totalCost(), (bytes + 1023) / 1024);
    EXPECT_EQ(store.cache.maxCost(), 131072);
}
