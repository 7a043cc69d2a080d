#pragma once

// Canvas text painting: the pan-glyph service of the drawing canvas's text painters.
// It lives here, below the canvas, because the lot callout painter of the lot library
// and the layout viewports skip vanishing rows with the same test; every painter that
// fills small text outlines must use this one function so that they agree on which
// labels leave no ink.

#include <QRectF>

class QPainter;

namespace Velmo
{

// Whether filling `rect` (in the painter's logical coordinates) would leave no ink: true
// only when the painter paints on Qt's raster engine with antialiasing on, its device
// transform is not projective, and the rectangle mapped to device pixels is under one
// 1/64-pixel grid step wide (or high) with both of its edges, nudged outwards by 1e-7,
// rounding to the same step (round(64·v), halves away from zero) and lying within
// ±32768 pixels. False in every other case, so a caller that skips on true never loses
// a visible label. No state; any thread.
bool rasterInkCollapses(const QPainter& painter, const QRectF& rect);

} // namespace Velmo
