#pragma once

#include <QString>

namespace Velmo
{

// The font family that a CAD font name stands for: a TrueType family name passes
// through, a font file name (with or without folder and extension, "\\" or "/" as
// separator) is reduced to its stem and mapped to the family it belongs to ("arialbd"
// -> "Arial", "timesbi" -> "Times New Roman"); SHX fonts, which Qt cannot draw, are
// mapped to a TrueType substitute ("romans" -> "Arial", "romanc" -> "Times New
// Roman", "monotxt" -> "Courier New"), and an SHX font outside the table to "Arial".
//
// `isShxFont` says that the name denotes an SHX font even without the ".shx" suffix.
// Bold and italic file variants give the plain family; no style is derived. The
// result is a name for QFont, never empty; whether it is installed is not checked.
// Pure and reentrant.
QString cadResolvedFontFamily(const QString& name, bool isShxFont);

} // namespace Velmo
