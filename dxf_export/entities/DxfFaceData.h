#pragma once

// One face of a Qt raw font as the bytes of a self-contained TrueType font file for
// CAD: TrueType outlines ("glyf" and "loca"), a horizontal metric per glyph, the
// known tables of dxfSfntTableTags copied as they are ("CFF " and "DSIG" never are)
// and a directory with checksums (dxfAssembleSfnt). A variable face uses the tables
// of its static instance. No state; any thread.

#include "cad/text/DxfSfnt.h"

#include <QByteArray>
#include <QRawFont>
#include <QString>

namespace Velmo
{

// Whether the face can be written as a TrueType file for CAD: valid, no colour or
// bitmap glyphs ("sbix", "CBDT", "COLR"), and TrueType outlines ("glyf" and "loca"),
// or, for a variable face, an available static instance.
bool dxfFaceExportable(const QRawFont& font);

// The font file bytes of the face, or empty on failure with a Spanish message in
// `*error` (when given): "La fuente %1 no tiene una cara TrueType exportable a
// AutoCAD." (no glyf, loca, head of 54 bytes or maxp), "La fuente %1 tiene métricas
// horizontales TrueType incompletas." (hhea, maxp or hmtx too short or inconsistent),
// or the variable-instance record's own message. When hhea lists fewer metrics than
// glyphs, hmtx is widened to one 4-byte metric per glyph.
QByteArray dxfFontFaceData(const QRawFont& font, QString* error);

} // namespace Velmo
