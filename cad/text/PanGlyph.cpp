#include "cad/text/PanGlyph.h"

#include <QPaintEngine>
#include <QPainter>
#include <QTransform>

#include <cmath>

namespace Velmo
{

namespace
{

constexpr double kGridSteps = 64.0; // the raster engine's sub-pixel grid, per pixel
constexpr double kNudge = 1e-7;     // edges pushed outwards before rounding
constexpr double kCoordinateLimit = 32768.0;

// One axis of a device rectangle collapses when it is thinner than one grid step and its
// two edges round to the same step, as the raster engine's fixed-point conversion does.
bool axisCollapses(double lo, double hi)
{
    if (!(hi - lo < 1.0 / kGridSteps) || !(std::abs(lo) < kCoordinateLimit) ||
        !(std::abs(hi) < kCoordinateLimit))
        return false;
    return std::round(kGridSteps * (lo - kNudge)) == std::round(kGridSteps * (hi + kNudge));
}

} // namespace

bool rasterInkCollapses(const QPainter& painter, const QRectF& rect)
{
    const QPaintEngine* engine = painter.paintEngine();
    if (engine == nullptr || engine->type() != QPaintEngine::Raster ||
        !painter.testRenderHint(QPainter::Antialiasing))
        return false;
    const QTransform device = painter.deviceTransform();
    if (device.type() == QTransform::TxProject)
        return false;
    const QRectF d = device.mapRect(rect);
    return axisCollapses(d.x(), d.x() + d.width()) || axisCollapses(d.y(), d.y() + d.height());
}

} // namespace Velmo
