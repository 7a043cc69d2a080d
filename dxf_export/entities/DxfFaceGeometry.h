#pragma once

// Glyph geometry measured against the physical design face: the face rebuilt from
// the TrueType bytes that are written beside a DXF (dxfFontFaceData), at pixel size
// = units per em and without hinting, so that its outlines are in font units. A CAD
// program draws DXF text with that file, not with the face Qt painted, which may be
// synthetically slanted or emboldened, a variable instance, or scaled.
//
// Results are in the pixel units of the raw font passed in; outlines use Qt's frame
// (y grows downward). Each thread keeps its own cache of up to 64 physical faces,
// keyed by the digest of the face's head, name and OS/2 tables, so paint workers
// and export threads share nothing and need no lock.

#include <QByteArray>
#include <QList>
#include <QPointF>
#include <QRawFont>

namespace Velmo
{

// How the physical outlines map to the rendered ones: (x, y) -> (scale x - shear y, y),
// in the rendered face's pixels; `shear` is the horizontal offset per unit of height
// above the baseline.
struct DxfGlyphShapeTransform {
    double scale = 1.0;
    double shear = 0.0;
    bool valid = false;

    friend bool operator==(const DxfGlyphShapeTransform&, const DxfGlyphShapeTransform&) = default;
};

// The physical design face of `font`, or an invalid raw font when the face cannot be
// exported (dxfFontFaceData fails) or its bytes do not load.
QRawFont dxfGlyphPhysicalDesignFace(const QRawFont& font);

// One (advance, 0) per glyph from the face's hmtx, scaled to the raw font's pixel
// size; glyphs past numberOfHMetrics take the last advance. Empty when the metric
// tables are too short or inconsistent, or when any glyph index is numGlyphs or
// more (all or nothing).
QList<QPointF> dxfGlyphPhysicalAdvances(const QRawFont& font, const QList<quint32>& glyphs);

// The height of the capital "A" for a CAD text entity: the top of the simple "A"
// glyph in glyf, else the physical outline's top, else the raw font's own outline
// height, else the typographic ascender (when the physical outline of "A" is empty),
// else QRawFont::capHeight.
double dxfGlyphCadHeight(const QRawFont& font);

// The top (largest y, font units, y up, never below 0) of the points of a simple
// TrueType glyph, single-point contours (anchors) left out. False for a composite
// glyph, a null `top`, or data that is cut short or inconsistent; a glyph without
// contours has top 0.
bool dxfSimpleGlyphReferenceTop(const QByteArray& glyph, double* top);

// The scale and shear that turn the physical face's outlines of `glyphs` (plus
// "AH0x") into the outlines of `font`, fitted by least squares and checked point by
// point within 1/16 pixel; not valid when the outlines differ in structure or height.
DxfGlyphShapeTransform dxfGlyphShapeTransform(const QRawFont& font, const QList<quint32>& glyphs);

} // namespace Velmo
