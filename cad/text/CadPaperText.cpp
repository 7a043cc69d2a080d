#include "cad/text/CadPaperText.h"

#include <QFontMetricsF>

namespace Velmo
{

CadPaperText::LineGlyphs CadPaperText::lineGlyphs(const QFont& font, const QString& line)
{
    LineGlyphs glyphs;
    if (line.isEmpty())
        return glyphs;
    glyphs.path.addText(QPointF(0.0, 0.0), font, line);
    glyphs.advance = QFontMetricsF(font).horizontalAdvance(line);
    return glyphs;
}

} // namespace Velmo
