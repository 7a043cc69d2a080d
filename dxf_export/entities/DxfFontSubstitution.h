#pragma once

// Replacement families for DXF text whose face cannot be written beside the DXF (a
// colour or bitmap font, PostScript outlines only, a family that is not installed):
// fixed replacements for old Windows family names, then installed look-alikes
// ranked by their face traits (dxfFaceTraits), then "Arial", "Helvetica", "Segoe UI"
// and, for Linux, "Liberation Sans" and "DejaVu Sans". The ranked pool holds 34
// Windows families followed by the Liberation and DejaVu families. Only installed families whose
// regular face Qt draws as that very family and that can be written as TrueType are offered.
//
// The exportable answer and the traits of each family are measured once per process
// and kept in two caches behind one mutex; faces are built and measured outside the
// lock. Any thread; needs a QGuiApplication.

#include <QRawFont>
#include <QString>
#include <QStringList>

namespace Velmo
{

// Fixed substitutes of an old Windows family (letter case ignored, not trimmed):
// e.g. "Fixedsys" -> "Lucida Console", "Consolas"; "Sitka ..." -> "Cambria", "Georgia".
// Empty when no entry matches.
QStringList dxfKnownSubstitutes(const QString& family);

// The raw font Qt draws for the single family at 100 px, weight 700 or 400, italic or
// normal, without hinting when `noHinting` (else as Qt chooses). May be invalid or a
// face of another family.
QRawFont dxfFamilyFace(const QString& family, bool bold, bool italic, bool noHinting);

// The raw font Qt draws for the single family at 100 px, weight 700 or 400, italic
// or normal, without hinting. May be invalid or a face of another family.
QRawFont dxfSubstitutionFace(const QString& family, bool bold, bool italic);

// At most `maxCount` writable families to use instead of `requested`, best first;
// never the requested family nor the source face's own family.
QStringList dxfSubstituteFamilies(const QRawFont& source, const QString& requested, int maxCount);

} // namespace Velmo
