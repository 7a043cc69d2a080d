#pragma once

// The identity of every face inside a font file (a single face or a "ttcf"
// collection), read from raw bytes without a font engine, and the test whether a
// font file found beside an exported DXF holds a face that claims the identity of
// the face about to be written while its tables differ (a CAD program loading that
// folder would mix the two up). Every offset, count and length of the file is
// checked against its size; bytes that are not a font have no faces. No state; any
// thread.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

namespace Velmo
{

// One face of a font file. Names are folded: U+0000 removed, NFC, white space
// simplified, case-folded; empty names are dropped.
struct DxfFontResourceFace {
    QSet<QString> families;        // nameID 1, 16, 21
    QSet<QString> subfamilies;     // nameID 2, 17, 22; "normal", "roman", "plain" -> "regular"
    QSet<QString> fullNames;       // nameID 4
    QSet<QString> postScriptNames; // nameID 6
    int weight = 400;              // OS/2 usWeightClass, else 700/400 from head macStyle
    int width = 5;                 // OS/2 usWidthClass
    int style = 0;                 // 0 normal, 1 italic, 2 oblique
    quint32 offset = 0;            // offset of the face's table directory in the file

    friend bool operator==(const DxfFontResourceFace&, const DxfFontResourceFace&) = default;
};

namespace DxfFontResourceDetail
{

// The first table tagged `tag` (4 characters) of the directory at `directoryOffset`,
// or empty when the directory or the table does not lie inside `file`.
QByteArray table(const QByteArray& file, quint32 directoryOffset, const char* tag);

// The face whose directory starts at `directoryOffset` (defaults when it is not a
// TrueType/OpenType directory: version 0x00010000, "OTTO" or "true").
DxfFontResourceFace face(const QByteArray& file, quint32 directoryOffset);

// The face's tables as two faces are compared: without "DSIG", head's
// checkSumAdjustment zeroed. Empty when a record lies outside the file, a tag
// repeats, or head is shorter than 12 bytes.
QMap<QByteArray, QByteArray> programTables(const QByteArray& file, quint32 directoryOffset);

// True when some element of `a` is in `b`.
bool overlap(const QSet<QString>& a, const QSet<QString>& b);

// A name record's string: UTF-16BE for platform 0 and for platform 3 with encoding
// 0, 1 or 10 (empty for an odd byte count), Mac OS Roman for platform 1 encoding 0,
// empty otherwise.
QString nameString(const QByteArray& bytes, quint16 platformID, quint16 encodingID);

} // namespace DxfFontResourceDetail

// The faces of `file` that have at least one family name, in file order.
QList<DxfFontResourceFace> dxfFontResourceFaces(const QByteArray& file);

// True when a face of `otherFile` claims the identity of a face of `faceData` (same
// PostScript name, same full name, or same family, subfamily, weight, width and
// style) while its program tables differ or cannot be read.
bool dxfFontResourceHasConflictingFace(const QByteArray& faceData, const QByteArray& otherFile);

} // namespace Velmo
