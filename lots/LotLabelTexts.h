#pragma once

#include "lots/NumberFormatting.h"
#include "model/Lot.h"
#include "model/Project.h"

#include <QPointF>
#include <QString>
#include <QStringList>

namespace Velmo
{

// The words shown for a lot, its owners, its vertices and its centroid, shared by the
// canvas, docks, layout sheets, DXF writers and reports so that the same data reads the
// same everywhere. Pure functions; any thread.

// Owner names of a free-text owner field: names separated by ",", ";" or line breaks
// (CR, LF, CRLF), each trimmed; empty names dropped; order, duplicates and letter case
// kept. A text of only separators and blanks gives an empty list.
QStringList ownerNameParts(const QString& owners);

// The owner names one per line ("\n"), or `fallback` exactly as passed when there are
// none.
QString formatOwnerNamesMultiline(const QString& owners, const QString& fallback);

// `term` trimmed, or `fallback` unchanged when the trimmed term is empty.
QString normalizedOwnerLabelTerm(const QString& term, const QString& fallback);

// The owner block of the central lot label: "<term>:\n<name 1>\n<name 2>…", the term
// being `pluralTerm` for two or more names ("Propietarios" when blank) and
// `singularTerm` otherwise ("Propietario" when blank); "N/A" stands for no name.
QString formatCentralOwnerLabel(const QString& owners, const QString& singularTerm,
                                const QString& pluralTerm);

// The lot's display name trimmed, or when blank "Lote <index + 1>" ("Lote" for a
// negative index), translated in the "QObject" context. `index` is the zero-based
// position of the lot in the project.
QString fallbackLotDisplayName(const Lot& lot, int index);

// A lot's entry in lists, menus and combo boxes. The block is the report data's
// "manzana" trimmed and in capitals ("S/M" when blank). Lotizacion mode:
// "<block> - <name>". Other modes: the name alone when there is no block or the name
// already starts with the block (after an optional "Manzana", "Mz." or "Mz" word,
// the block followed by nothing, white space or one of "-–—,:/_"), else
// "Mz. <block> - <name>".
QString formatLotUiLabel(const Lot& lot, Project::OperationMode mode, int index);

// The label of a vertex. The number is `index + 1` for a blank id, the digits of an id
// made of an optional ASCII letter and decimal digits ("P12" → 12; 0 beyond the int
// range), or a whole id that reads as a signed decimal int ("-4"); any other id is
// returned trimmed and unchanged. Numeric form: `prefix` trimmed followed by the
// number. Alphabetic form (prefix unused): "A".."Z" for 1..26, then "A1".."Z1" for
// 27..52 and so on; 0 or less gives "A".
QString formatProjectVertexLabel(const QString& vertexId, int index, const QString& prefix,
                                 bool alphabetic);

// The centroid text of a lot.
struct LotCentroidLabel {
    // "Centroide:", then "E: <x>" and "N: <y>" with `decimales_coordenada` decimals
    // (printed as they are, without the rounding step), northing first when the
    // configured coordinate order normalises to "NE". `centroid` is (easting, northing)
    // in the project's coordinates (m).
    static QStringList lines(const QPointF& centroid, const FormatConfig& config);
};

} // namespace Velmo
