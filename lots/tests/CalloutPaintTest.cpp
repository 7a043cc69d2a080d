#include "lots/CalloutLeaderRecord.h"
#include "lots/PreparedCalloutPaint.h"
#include "lots/tests/CalloutTestSupport.h"

#include <QImage>
#include <QJsonArray>
#include <QPaintEngine>
#include <QPainter>

#include <cmath>

using Velmo::LotCentralCallout;
using Velmo::PreparedCalloutPaint;
using Plan = LotCentralCallout::Plan;
using Row = LotCentralCallout::Row;
using Style = LotCentralCallout::Style;
namespace Leader = Velmo::CalloutLeaderRecord;

namespace
{

class CalloutPaint : public CalloutTest::GuiFixture
{
};

Row row(const QString& text, const QColor& color)
{
    Row r;
    r.text = text;
    r.height = 1.0;
    r.color = color;
    r.fontFamily = CalloutTest::testFamily();
    return r;
}

// The square lot 0..10 × 0..10 with one red row "A": box (13, 13)-(16.4, 15.7), leader
// (10, 10) -> (11.2, 14.35) -> (13, 14.35), row centred at (14.7, 14.35).
Plan squarePlan(Style style = Style::Frame, QList<Row> rows = {row(QStringLiteral("A"), Qt::red)})
{
    const QList<QPointF> ring{QPointF(0, 0), QPointF(10, 0), QPointF(10, 10), QPointF(0, 10)};
    return LotCentralCallout::make(ring, rows, 0.0, QPointF(), 3.0, 0.7, {}, style, false);
}

// 10 px per drawing unit, y flipped: (x, y) -> (10 x + 10, 210 - 10 y).
const QTransform kToImage(10, 0, 0, -10, 10, 210);

QImage blank()
{
    QImage img(240, 240, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

enum class Painter { Plain, Prepared };

QImage render(const Plan& plan, Painter which, const QTransform& t = kToImage,
              const QList<QPainterPath>* rows = nullptr)
{
    QImage img = blank();
    QPainter p(&img);
    if (which == Painter::Plain) {
        LotCentralCallout::paint(&p, plan, t, rows);
    } else {
        qint64 bytes = 0;
        PreparedCalloutPaint::from(plan, bytes).paint(p, plan, t);
    }
    p.end();
    return img;
}

// Largest alpha within `radius` pixels of the image position of drawing point `at`.
int inkNear(const QImage& img, const QPointF& at, int radius = 1)
{
    const QPoint c = kToImage.map(at).toPoint();
    int best = 0;
    for (int y = c.y() - radius; y <= c.y() + radius; ++y)
        for (int x = c.x() - radius; x <= c.x() + radius; ++x)
            if (img.rect().contains(x, y))
                best = std::max(best, qAlpha(img.pixel(x, y)));
    return best;
}

// Pixels of colour `color` (opaque enough) inside the drawing rectangle.
int coloured(const QImage& img, const QRectF& drawingRect, const QColor& color)
{
    const QRect r = kToImage.mapRect(drawingRect).toAlignedRect() & img.rect();
    int count = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = QColor::fromRgba(img.pixel(x, y));
            if (c.alpha() > 128 && std::abs(c.red() - color.red()) < 60 &&
                std::abs(c.green() - color.green()) < 60 && std::abs(c.blue() - color.blue()) < 60)
                ++count;
        }
    return count;
}

int inkTotal(const QImage& img)
{
    int count = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            count += qAlpha(img.pixel(x, y)) > 0 ? 1 : 0;
    return count;
}

const QPointF kBoxTopMiddle(14.7, 15.7);
const QPointF kLeaderElbowToBox(12.1, 14.35);
const QPointF kLeaderSlant(10.6, 12.175);
const QRectF kRowArea(14.0, 13.7, 1.4, 1.3);

} // namespace

TEST_F(CalloutPaint, WhatEachStylePaints)
{
    Plan noLeader = squarePlan();
    noLeader.leader = QJsonObject();
    struct Case {
        const char* name;
        Plan plan;
        bool box;
        bool leader;
        QPointF leaderMiddle; // middle of the slanted leader leg
    };
    const Case cases[] = {
        {"frame", squarePlan(Style::Frame), true, true, kLeaderSlant},
        // Underline at y 13.4 from x 13.49 (elbow, nearer the lot) to 15.91.
        {"leader_style_has_no_box", squarePlan(Style::Leader), false, true, QPointF(11.745, 11.7)},
        {"frame_without_leader", noLeader, true, false, kLeaderSlant},
    };
    for (Painter which : {Painter::Plain, Painter::Prepared}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (which == Painter::Plain ? " plain" : " prepared"));
            const QImage img = render(c.plan, which);
            EXPECT_EQ(inkNear(img, kBoxTopMiddle) > 0, c.box);
            if (c.plan.style == Style::Frame) {
                EXPECT_EQ(inkNear(img, kLeaderElbowToBox) > 0, c.leader);
            }
            EXPECT_EQ(inkNear(img, c.leaderMiddle) > 0, c.leader);
            EXPECT_GT(coloured(img, kRowArea, Qt::red), 10);
        }
    }
}

TEST_F(CalloutPaint, PlanWithNothingToDrawPaintsNothing)
{
    Plan noCorners = squarePlan();
    noCorners.box.clear();
    Plan fiveCorners = squarePlan();
    fiveCorners.box.append(QPointF(20, 20));
    Plan noRows = squarePlan();
    noRows.rows.clear();
    const Plan cases[] = {noCorners, fiveCorners, noRows};
    for (const Plan& plan : cases)
        for (Painter which : {Painter::Plain, Painter::Prepared})
            EXPECT_EQ(inkTotal(render(plan, which)), 0);
}

TEST_F(CalloutPaint, PreparedRowsAreUsedOnlyWhenTheyMatchTheRows)
{
    const Plan plan = squarePlan(Style::Leader, {row(QStringLiteral("A"), Qt::red),
                                                 row(QStringLiteral("B"), Qt::red),
                                                 row(QStringLiteral("C"), Qt::red)});
    ASSERT_EQ(plan.rows.size(), 3);
    auto rowInk = [&](const QImage& img, int i) {
        const QPointF c = plan.rows[i].position;
        return coloured(img, QRectF(c.x() - 0.7, c.y() - 0.6, 1.4, 1.2), Qt::red);
    };
    // Two (empty) paths for three rows: ignored, all three rows are shaped and filled.
    const QList<QPainterPath> two(2);
    const QImage built = render(plan, Painter::Plain, kToImage, &two);
    for (int i = 0; i < 3; ++i)
        EXPECT_GT(rowInk(built, i), 10) << i;
    // Three empty paths: used, so no row ink at all.
    const QList<QPainterPath> three(3);
    const QImage used = render(plan, Painter::Plain, kToImage, &three);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(rowInk(used, i), 0) << i;
}

TEST_F(CalloutPaint, PreparedSizeEstimate)
{
    const Plan plan = squarePlan(Style::Frame, {row(QStringLiteral("LOTE 7"), Qt::red),
                                                row(QStringLiteral("A = 120.5 m²"), Qt::red)});
    qint64 bytes = -1;
    const PreparedCalloutPaint prepared = PreparedCalloutPaint::from(plan, bytes);
    ASSERT_EQ(prepared.rowPaths.size(), 2);
    // The leader has one branch of 3 points (3 elements) and one triangular arrowhead
    // (moveTo, 2 lineTo and the closing lineTo: 4 elements).
    EXPECT_EQ(prepared.leaderPath.elementCount(), 3);
    EXPECT_EQ(prepared.arrowPath.elementCount(), 4);
    qint64 expected = 512 + 48 * (3 + 4) + 512;
    for (const QPainterPath& p : prepared.rowPaths)
        expected += 48 * p.elementCount() + 256;
    EXPECT_EQ(bytes, expected);

    Plan noLeader = plan;
    noLeader.leader = QJsonObject();
    bytes = 99;
    const PreparedCalloutPaint bare = PreparedCalloutPaint::from(noLeader, bytes);
    EXPECT_TRUE(bare.leaderPath.isEmpty());
    EXPECT_TRUE(bare.arrowPath.isEmpty());
    EXPECT_EQ(bytes, expected - (48 * 7 + 512));
}

TEST_F(CalloutPaint, PreparedPaintReadsColoursFromThePlanButNotGeometry)
{
    Plan plan = squarePlan();
    qint64 bytes = 0;
    const PreparedCalloutPaint prepared = PreparedCalloutPaint::from(plan, bytes);
    plan.rows[0].color = Qt::blue;
    plan.rows[0].position += QPointF(0, -30); // not honoured until prepared again
    QImage img = blank();
    {
        QPainter p(&img);
        prepared.paint(p, plan, kToImage);
    }
    EXPECT_GT(coloured(img, kRowArea, Qt::blue), 10);
    EXPECT_EQ(coloured(img, kRowArea, Qt::red), 0);
}

// A paint device whose engine presents itself as the raster engine and counts the
// fills made with a given colour, so that a fill that leaves no visible ink is still
// seen.
class FillCounter : public QPaintEngine
{
public:
    explicit FillCounter(const QColor& color)
        : QPaintEngine(QPaintEngine::AllFeatures), m_color(color)
    {
    }
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawPath(const QPainterPath&) override
    {
        const QBrush b = painter()->brush();
        if (b.style() != Qt::NoBrush && b.color() == m_color)
            ++fills;
    }
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    Type type() const override { return QPaintEngine::Raster; }

    int fills = 0;

private:
    QColor m_color;
};

class CountingDevice : public QPaintDevice
{
public:
    explicit CountingDevice(const QColor& color) : engine(color) {}
    QPaintEngine* paintEngine() const override { return &engine; }
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth:
        case PdmHeight:
            return 240;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        default:
            return 0;
        }
    }
    mutable FillCounter engine;
};

TEST_F(CalloutPaint, RowsThatLeaveNoInkAreSkippedOnlyByThePreparedPainter)
{
    // First row red (the pen colour), second blue: only the second row's fill is blue.
    const Plan plan = squarePlan(
        Style::Leader, {row(QStringLiteral("A"), Qt::red), row(QStringLiteral("B"), Qt::blue)});
    // Squashed: the rows map to stripes 200 px wide and 1/1000 px high, each inside one
    // 1/64 px step. Normal: the image transform of the other tests.
    const QTransform squash(200, 0, 0, -0.001, -2800, 100.5);
    struct Case {
        const char* name;
        QTransform transform;
        int plainFills;
        int preparedFills;
    };
    const Case cases[] = {
        {"collapsed_row_skipped", squash, 1, 0},
        {"visible_row_filled", kToImage, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (Painter which : {Painter::Plain, Painter::Prepared}) {
            CountingDevice device(Qt::blue);
            QPainter p(&device);
            if (which == Painter::Plain) {
                LotCentralCallout::paint(&p, plan, c.transform);
            } else {
                qint64 bytes = 0;
                const PreparedCalloutPaint prepared = PreparedCalloutPaint::from(plan, bytes);
                prepared.paint(p, plan, c.transform);
            }
            p.end();
            EXPECT_EQ(device.engine.fills, which == Painter::Plain ? c.plainFills : c.preparedFills)
                << (which == Painter::Plain ? "plain" : "prepared");
        }
    }
}

TEST(CalloutLeaderRecord, RecordAndArrowheads)
{
    const QJsonObject leader =
        Leader::fromPoints({QPointF(0, 0), QPointF(10, 0), QPointF(10, 5)}, 3.0);
    EXPECT_EQ(leader.value(QLatin1String("source_type")).toString(), QStringLiteral("MULTILEADER"));
    EXPECT_EQ(leader.value(QLatin1String("text_height")).toDouble(), 7.5);
    EXPECT_EQ(leader.value(QLatin1String("text_pos")).toArray(), (QJsonArray{10.0, 5.0}));
    EXPECT_TRUE(Leader::fromPoints({QPointF(1, 1)}, 3.0).isEmpty());

    struct Case {
        const char* name;
        QJsonObject leader;
        QRectF arrowBounds; // empty: no arrowhead
    };
    QJsonObject noArrow = leader;
    noArrow.insert(QLatin1String("arrow"), false);
    QJsonObject badSize = leader;
    badSize.insert(QLatin1String("arrow_size"), -1.0);
    const Case cases[] = {
        // Tip at (0, 0), base 3 along +x, a third of the length wide.
        {"along_x", leader, QRectF(0, -0.5, 3, 1)},
        // A repeated first point: the direction comes from the next distinct point.
        {"repeated_tip", Leader::fromPoints({QPointF(0, 0), QPointF(0, 0), QPointF(0, 8)}, 3.0),
         QRectF(-0.5, 0, 1, 3)},
        // The record's transform (scale 2, shift (1, 1)) applies to the arrowhead too.
        {"transformed", Leader::transformed(leader, QTransform(2, 0, 0, 2, 1, 1)),
         QRectF(1, 0, 6, 2)},
        {"arrow_off", noArrow, QRectF()},
        {"size_not_positive", badSize, QRectF()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QPainterPath heads = Leader::arrows(c.leader);
        if (c.arrowBounds.isNull()) {
            EXPECT_TRUE(heads.isEmpty());
            continue;
        }
        const QRectF r = heads.boundingRect();
        EXPECT_NEAR(r.x(), c.arrowBounds.x(), 1e-12);
        EXPECT_NEAR(r.y(), c.arrowBounds.y(), 1e-12);
        EXPECT_NEAR(r.width(), c.arrowBounds.width(), 1e-12);
        EXPECT_NEAR(r.height(), c.arrowBounds.height(), 1e-12);
    }
    const QList<QPointF> moved =
        Leader::vertices(Leader::transformed(leader, QTransform(2, 0, 0, 2, 1, 1)));
    EXPECT_EQ(moved, (QList<QPointF>{QPointF(1, 1), QPointF(21, 1), QPointF(21, 11)}));
    EXPECT_TRUE(Leader::transformed(QJsonObject(), QTransform(2, 0, 0, 2, 0, 0)).isEmpty());
}
