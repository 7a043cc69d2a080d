#pragma once

// One DXF group pair as the DXF reader cuts a file into them: the integer group code
// and the value line. It lives here, below the reader, because the entity decoders of
// this library (the hatch reading) walk lists of these pairs; the reader names it
// NativeDxfReader::GroupPair.

#include <QString>

namespace Velmo
{

struct DxfGroupPair {
    int code = 0;
    QString value;

    friend bool operator==(const DxfGroupPair&, const DxfGroupPair&) = default;
};

} // namespace Velmo
