#include "cad/text/PanGlyph.h"

#include "testing/GuiTestApplication.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPicture>
#include <QTransform>

namespace Velmo
{
namespace
{

class RasterInk : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { VelmoTest::ensureGuiApplication(); }
};

// Edges in device pixels, given in 1/64-pixel steps so that the rounding boundaries
// (halves of a step) are easy to read.
struct EdgeCase {
    const char* name;
    double lo; // 1/64 px
    double hi; // 1/64 px
    bool collapses;
};

// Where rounding to the nearest step and rounding down disagree, rounding decides:
// both edges must round to the same step, as the raster engine converts them.
const EdgeCase kEdgeCases[] = {
    {"inside_one_step_below_half", 0.1, 0.3, true},
    {"straddles_half_step", 0.4, 0.6, false}, // floor: same step
    {"straddles_whole_step", 0.9, 1.1, true}, // floor: two steps
    {"inside_one_step_above_half", 0.6, 0.9, true},
    {"negative_straddles_half_step", -0.6, -0.4, false}, // floor: same step
    {"negative_straddles_whole_step", -1.1, -0.9, true}, // floor: two steps
    {"edge_nudged_over_half_step", 0.5, 0.7, false},     // 0.5 - 64e-7 rounds to 0
    {"edge_just_below_half_step", 0.2, 0.4999, true},
    {"one_step_wide", 0.1, 1.1, false},
    {"zero_width_on_half_step", 0.5, 0.5, false}, // the nudge splits it
    {"zero_width_inside_step", 0.25, 0.25, true},
};

bool collapsesAcross(double lo, double hi, bool alongX)
{
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const double a = lo / 64.0;
    const double b = hi / 64.0;
    // The other axis is 10 px long: only the tested axis can collapse.
    const QRectF rect =
        alongX ? QRectF(a + 20.0, 5.0, b - a, 10.0) : QRectF(5.0, a + 20.0, 10.0, b - a);
    return rasterInkCollapses(painter, rect);
}

TEST_F(RasterInk, EdgesRoundToTheNearestGridStep)
{
    for (const EdgeCase& c : kEdgeCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(collapsesAcross(c.lo, c.hi, true), c.collapses) << "x";
        EXPECT_EQ(collapsesAcross(c.lo, c.hi, false), c.collapses) << "y";
    }
}

TEST_F(RasterInk, TheDeviceTransformApplies)
{
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // 0.2 logical units wide: 0.2 px at scale 1, visible.
    const QRectF low(20.1, 5.0, 0.2, 10.0);
    const QRectF across(20.4, 5.0, 0.2, 10.0);
    EXPECT_FALSE(rasterInkCollapses(painter, low));
    // Squeezed 64 times in x: steps 20.1 .. 20.3 (one step) and 20.4 .. 20.6 (across the
    // half step between steps 20 and 21).
    painter.scale(1.0 / 64.0, 1.0);
    EXPECT_TRUE(rasterInkCollapses(painter, low));
    EXPECT_FALSE(rasterInkCollapses(painter, across));
    // Moved by half a step: steps 20.9 .. 21.1, both rounding to step 21.
    painter.translate(0.5, 0.0);
    EXPECT_TRUE(rasterInkCollapses(painter, across));
}

TEST_F(RasterInk, OnlyAntialiasedAffineRasterPaintingCollapses)
{
    const QRectF thin(20.0 + 0.1 / 64.0, 5.0, 0.2 / 64.0, 10.0);
    {
        QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, true);
        EXPECT_TRUE(rasterInkCollapses(painter, thin));
        painter.setRenderHint(QPainter::Antialiasing, false);
        EXPECT_FALSE(rasterInkCollapses(painter, thin)) << "aliased";
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setTransform(QTransform(1, 0, 1e-6, 0, 1, 0, 0, 0, 1));
        ASSERT_EQ(painter.deviceTransform().type(), QTransform::TxProject);
        EXPECT_FALSE(rasterInkCollapses(painter, thin)) << "projective";
    }
    {
        QPicture picture;
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing, true);
        EXPECT_FALSE(rasterInkCollapses(painter, thin)) << "picture engine";
    }
    {
        QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, true);
        // Beyond ±32768 px the engine's fixed-point range ends: never skipped.
        const QRectF far(40000.0 + 0.1 / 64.0, 5.0, 0.2 / 64.0, 10.0);
        EXPECT_FALSE(rasterInkCollapses(painter, far));
        const QRectF farBelow(-40000.0 + 0.1 / 64.0, 5.0, 0.2 / 64.0, 10.0);
        EXPECT_FALSE(rasterInkCollapses(painter, farBelow));
        // A rectangle thin in y only collapses through its height.
        EXPECT_TRUE(rasterInkCollapses(painter, QRectF(5.0, 20.0 + 0.1 / 64.0, 10.0, 0.2 / 64.0)));
        EXPECT_FALSE(rasterInkCollapses(painter, QRectF(5.0, 20.0, 10.0, 1.0 / 64.0)));
    }
}

} // namespace
} // namespace Velmo
