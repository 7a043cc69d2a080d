#pragma once

#include "geodesy/CdtDatumEngine.h"
#include "model/Lot.h"

#include <QList>
#include <QString>
#include <QStringList>

// The column layout shared by every writer of a lot's technical data table (CDT):
// columns, relative widths, datum super-headers, borders for a table width, the text
// of each cell and the largest text height at which titles and values fit. Widths and
// heights are in the unit of the table width (paper mm or model metres).

namespace Velmo
{

// A super-header over `columnCount` columns starting at `firstColumn`.
struct CdtColumnGroup {
    int firstColumn = 0;
    int columnCount = 0;
    QString title;

    friend bool operator==(const CdtColumnGroup&, const CdtColumnGroup&) = default;
};

struct CdtColumnLayout {
    QStringList titles;           // left to right
    QList<double> widths;         // relative, one per title
    double totalWidth = 0.0;      // sum of widths
    QList<CdtColumnGroup> groups; // only when both datums are shown

    // Borders of the columns: widths.size() + 1 values from `left` to `left + tableWidth`
    // (a totalWidth not above 1e-9 is taken as 1).
    QList<double> columnPositions(double left, double tableWidth) const;
    // Index of the first group spanning `column`, −1 when none does.
    int groupIndexForColumn(int column) const;
};

// Columns "VÉRTICE", "LADO", "DIST.", "ÁNGULO", optionally "RUMBO", then "ESTE",
// "NORTE" (or "NORTE", "ESTE" when north first); Ambos repeats the coordinate pair for
// the alternative datum and adds the two group titles (trimmed) over the pairs.
CdtColumnLayout buildCdtColumnLayout(bool includeBearing, bool northFirst, CdtDatumMode mode,
                                     const QString& mainGroupTitle,
                                     const QString& alternativeGroupTitle);

// The row's texts in the column order of buildCdtColumnLayout with the same flags.
QStringList cdtRowValues(const Lot::CDTRow& row, bool includeBearing, bool northFirst,
                         CdtDatumMode mode);

// The largest text height, at most `maxHeight`, at which every title and group title
// (bold) and every value of `rows` (regular) fits its column of a table `tableWidth`
// wide, with the font `cadResolvedFontFamily(fontFamily)`. Never below 0.6 for Arial,
// 0.01 otherwise, even when that exceeds `maxHeight`. Returns `maxHeight` unchanged
// when it is not positive and finite, the layout has no titles or the table is not
// wider than 2. Needs a QGuiApplication (font metrics); call on the GUI thread.
double cdtColumnFitTextHeight(double maxHeight, const CdtColumnLayout& layout,
                              const QList<Lot::CDTRow>& rows, bool includeBearing, bool northFirst,
                              CdtDatumMode mode, double tableWidth, const QString& fontFamily);

} // namespace Velmo
