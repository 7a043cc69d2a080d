#pragma once

// The native reader of ASCII DXF files, as far as it exists: cutting a file's text
// into group pairs, and reading HATCH entities into the read result. Everything comes
// from outside, so every stage is bounded by the pair list it walks.

#include "dxf_export/entities/DxfGroupPair.h"
#include "io/DxfBridge.h"

#include <QList>
#include <QString>

namespace Velmo
{

struct NativeDxfReader {
    // One group code with its value line. The type lives with the hatch reading below
    // this library, which walks lists of it.
    using GroupPair = DxfGroupPair;

    // The pairs of a DXF file's text, in file order. Line ends may be LF, CR or CRLF,
    // mixed; blank lines between pairs vanish. Values of codes 1 and 3 keep their
    // spaces, all others are trimmed. A code line that is not a 32-bit integer is
    // dropped and the next line is tried as a code; a final code without a value is
    // dropped.
    static QList<GroupPair> tokenize(const QString& text);

    // The HATCH entity whose pairs start at index (just after its code-0 pair): index
    // moves to the next code-0 pair (or the list's end). A hatch the hatch reading
    // refuses is dropped silently; otherwise its outline (the first boundary loop) is
    // stored with layer, handle, colours and the hatch object under its layer when it
    // has more than two points.
    static void parseHatch(const QList<GroupPair>& pairs, int& index,
                           DxfBridge::ReadResult& result);
};

} // namespace Velmo
