#pragma once

// Stroke-drawn icons shared by menus, card headers and message cards. Only the names
// the cards need are drawn so far; any other name draws nothing.

#include <QColor>
#include <QPixmap>

class QPainter;

namespace Velmo::MenuIconDetail
{

// Draws the strokes of `name` with the painter's current pen and brush inside the
// square (0, 0, size, size); the caller prepares the painter.
void paintMenuIconStrokes(QPainter& painter, const char* name, int size);

// A transparent pixmap of `size` logical pixels with the icon drawn in `color`.
QPixmap menuIconPixmap(const char* name, const QColor& color, int size, double devicePixelRatio);

} // namespace Velmo::MenuIconDetail
