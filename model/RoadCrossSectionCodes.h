#pragma once

// Codes and profile kinds of road cross sections, shared by the project document and
// the cross-section designer.

#include <QString>

namespace Velmo
{

// "advanced" when the trimmed, lower-cased text is "advanced", "avanzada" or
// "avanzado"; "simple_basic" for anything else, the empty text included.
QString normalizedRoadCrossSectionProfileType(const QString& type);

// The profile kind of a new section: "simple_basic".
QString roadCrossSectionProfileSimpleBasic();

// The section letter of a zero-based index: A, B, ..., Z, then A1, B1, ..., Z1, A2 ...
// (the letter A + i mod 26, followed by i / 26 when that is not 0). Negative
// indices count as 0.
QString roadCrossSectionLetterForIndex(int index);

// The section code of a zero-based index: its letter twice, joined by "-" (A-A,
// B-B, ..., A1-A1).
QString roadCrossSectionCodeForIndex(int index);

} // namespace Velmo
