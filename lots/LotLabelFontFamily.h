#pragma once

#include "lots/LotLabelFontScope.h"

#include <QString>

namespace Velmo
{

// The lot-label font family published on the calling thread by the innermost open
// LotLabelFontScope; "Arial" when none is open (or it was opened with a blank
// family). Text code deep inside label drawing reads it instead of receiving the
// LotLabelFonts record.
QString currentLotLabelFontFamily();

} // namespace Velmo
