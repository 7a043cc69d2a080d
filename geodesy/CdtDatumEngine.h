#pragma once

#include "geodesy/DatumConversionEngine.h"
#include "model/Lot.h"
#include "model/Vertex.h"

#include <QJsonObject>
#include <QList>
#include <QPointF>
#include <QString>

// Which datum the coordinate columns of a lot's technical data table (CDT) show, how
// that choice is stored, the texts naming the system and datum above the table, the
// footnote on the alternative coordinates, and the filling of the alternative
// columns from the project's single datum shift. Coordinates are UTM easting (x) and
// northing (y) in metres.

namespace Velmo
{

enum class CdtDatumMode : int {
    Principal = 0,   // "principal": project datum only
    Alternativo = 1, // "alternativo": alternative datum in place of the project datum
    Ambos = 2,       // "ambos": project datum, then a second pair in the alternative datum
};

// "alternativo", "ambos", else "principal".
QString cdtDatumModeId(CdtDatumMode mode);
// Trimmed and lower-cased, whole words: "principal"/"main"/"primary",
// "alternativo"/"alternative"/"alt", "ambos"/"both"/"dual"; anything else `fallback`.
CdtDatumMode cdtDatumModeFromId(const QString& text, CdtDatumMode fallback);
// From a CDT element's properties or export options: a non-blank text
// "cdt_datum_mode" wins (unknown ids give Principal); otherwise the older bool
// "use_alternative_system" (true: Alternativo).
CdtDatumMode cdtDatumModeFromProps(const QJsonObject& props);
// Writes both keys: "cdt_datum_mode" = the id, "use_alternative_system" = the mode
// is Alternativo.
void writeCdtDatumProps(QJsonObject& props, CdtDatumMode mode);

// The datum text above the table: main (blank gives "WGS 84"), the alternative, or
// "main / alternative"; a blank alternative falls back to main.
QString cdtSystemDatumText(const QString& mainDatum, const QString& alternativeDatum,
                           CdtDatumMode mode);
// "UTM ZONA <zone> - DATUM <datum>", or "SISTEMA LOCAL - REF. UTM <zone> - DATUM
// <datum>" for a local system; blank zone and datum give "18 S" and "WGS 84".
QString cdtSystemHeaderLine(bool isLocal, const QString& zoneText, const QString& datumText);
// The sentence that explains the alternative coordinates and the shift (written with
// `decimals` decimals, negative taken as 0); empty for an unavailable delta.
QString cdtDualFootnoteText(const DatumDelta& delta, int decimals);

// Fills the alternative east/north texts of row i with vertex i shifted by the delta
// (and, in Alternativo mode, the east/north texts too), with `decimals` decimals.
// Returns false and leaves the rows untouched unless: the mode is not Principal, the
// delta is available with finite shifts, the rows are not empty, there are exactly as
// many rows as vertices and every vertex has finite x and y.
bool fillCdtAlternativeColumns(QList<Lot::CDTRow>& rows, const QList<Vertex>& vertices,
                               const DatumDelta& delta, CdtDatumMode mode, int decimals);
// The same from ready alternative points (x easting, y northing): false and rows
// untouched unless the mode is not Principal, the rows are not empty, the counts match
// and every point is finite.
bool fillCdtAlternativeColumnsFromPoints(QList<Lot::CDTRow>& rows,
                                         const QList<QPointF>& alternativePoints, CdtDatumMode mode,
                                         int decimals);

} // namespace Velmo
