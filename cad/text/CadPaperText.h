#pragma once

#include <QFont>
#include <QPainterPath>
#include <QString>

namespace Velmo
{

// Text of the CAD engine drawn as glyph outlines.
class CadPaperText
{
public:
    struct LineGlyphs {
        QPainterPath path;    // outline set at the origin on its baseline; font pixel units, y down
        double advance = 0.0; // horizontal advance width of the line, same units
    };

    // The outline of one line of text in `font` (no line breaking); an empty text gives
    // an empty path and advance 0. Thread-safe.
    static LineGlyphs lineGlyphs(const QFont& font, const QString& line);
};

} // namespace Velmo
