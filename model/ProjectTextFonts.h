#pragma once

// The CAD text engine's readings of a whole project text; the field-wise functions they
// forward to live with the engine (cad/text/ProjectTextFonts.h).

#include "cad/text/ProjectTextFonts.h"
#include "model/CadEntities.h"

#include <QFont>

namespace Velmo
{

// The font the CAD text engine lays the text out with (pixel size 100).
QFont projectTextCadFont(const TextData& text);
// Not a paragraph text, no wrapping width, and no line feed or tab in the content.
bool projectTextSingleLine(const TextData& text);
// Where the insertion point lies on the text block, as a fraction of its height from the top.
double projectTextVerticalAnchor(const TextData& text);

} // namespace Velmo
