#pragma once

// Assembly of SFNT font files for DXF export (owned by the DXF entity support). It
// lives with the CAD text because the static instances of variable fonts, made
// here, are assembled the same way before HarfBuzz reads them.

#include <QByteArray>
#include <QList>
#include <QMap>

namespace Velmo
{

// The 66 table tags that a face exported for CAD may carry, as one string of
// four-character tags separated by single blanks ("SVG " and "cvt " keep their
// blank, so tag k starts at 5k). "CFF " and "DSIG" are not in it. Built once,
// thread-safe.
const QByteArray& dxfSfntTableTags();

// The tags of dxfSfntTableTags() one by one, in list order.
QList<QByteArray> dxfSfntTableTagList();

// One TrueType font file from a map of 4-byte table tag to table bytes: the
// offset table (version 0x00010000, numTables, searchRange = 16 x the largest power
// of two not above numTables, at least 16; entrySelector its base-2 logarithm;
// rangeShift = 16 x numTables - searchRange), one 16-byte record per table in the
// map's key order (tag, checksum of the zero-padded table, offset, unpadded length),
// then the tables in the same order, each padded to a multiple of 4. A "head"
// table of at least 12 bytes gets its checkSumAdjustment zeroed before the checksums
// and then set so that the whole file sums to 0xB1B0AFBA. A key that is not 4 bytes
// long is cut or padded with blanks. Never fails.
QByteArray dxfAssembleSfnt(QMap<QByteArray, QByteArray> tables);

} // namespace Velmo
