#pragma once

// Facts about a face read straight from its SFNT tables, for the DXF writers: bold
// and italic by the face's own flags, the family name the DXF records, the shape
// traits that rank substitute families, and conflicting Unicode character maps.
//
// Tables come through dxfFaceTable (the static instance of a variable face). Every
// field is read big-endian and only after the table's length was checked; a table
// too short for a field counts as absent and the documented fallback applies. No
// state; any thread. Outlines use Qt's frame: y grows downward, so a point above
// the baseline has a negative y.

#include <QByteArray>
#include <QRawFont>
#include <QString>

#include <functional>
#include <optional>

namespace Velmo
{

// Shape traits of a face for ranking look-alike families. All zero or false by
// default; a record with `valid` false must not be ranked.
struct DxfFaceTraits {
    bool valid = false;        // the measurements below were taken
    bool fixedPitch = false;   // post isFixedPitch, or PANOSE family 2 with proportion 9
    int panoseFamily = 0;      // PANOSE bFamilyType (0 when OS/2 is shorter than 42 bytes)
    int panoseSerif = 0;       // PANOSE bSerifStyle
    int panoseWeight = 0;      // PANOSE bWeight
    int panoseProportion = 0;  // PANOSE bProportion
    double xHeightRatio = 0.0; // outline height of "x" / that of "H"; 0 without "x"
    double widthRatio = 0.0;   // OS/2 xAvgCharWidth / height of "H"; 0 without a width

    friend bool operator==(const DxfFaceTraits&, const DxfFaceTraits&) = default;
};

// Bold by OS/2 fsSelection bit 5 (OS/2 of 64 bytes or more), else head macStyle bit 0
// (head of 46 bytes or more), else a weight of 700 or more from the font database
// for the face's family and style, or from the raw font when the database has none.
bool dxfGlyphBold(const QRawFont& font);

// Italic by OS/2 fsSelection bit 0 (the OBLIQUE bit is not consulted), else head
// macStyle bit 1, else the raw font's style is not normal.
bool dxfGlyphPhysicalItalic(const QRawFont& font);

// The family name from the name table: records with nameID 1 or 16 on platform 0 or
// 3, scored 4 for nameID 1, +2 for US English (0x0409), +1 for platform 3; the first
// best non-blank string wins. Without one, QRawFont::familyName.
QString dxfGlyphFamily(const QRawFont& font);

// The traits of the face; `valid` only when an "H" above the baseline was measured.
DxfFaceTraits dxfFaceTraits(const QRawFont& font);

// The glyph that the Unicode subtable (format 4 or 12) at `subtableOffset` of `cmap`
// gives `codePoint`: no value when the subtable cannot answer (unknown format, data
// outside the subtable), 0 when the character is not mapped.
std::optional<quint32> dxfUnicodeCmapGlyph(const QByteArray& cmap, quint32 subtableOffset,
                                           char32_t codePoint);

// Decides whether two different glyph indexes may stand for the same character.
using DxfSameGlyph = std::function<bool(quint32 previous, quint32 other)>;

// The first character of `text` that two distinct Unicode subtables of `cmap`
// (platform 0, or platform 3 with encoding 1 or 10) map to different, non-zero
// glyphs that `sameGlyph` (may be empty) does not accept as equivalent.
std::optional<char32_t> dxfUnicodeCmapConflict(const QByteArray& cmap, const QString& text,
                                               const DxfSameGlyph& sameGlyph);

} // namespace Velmo
