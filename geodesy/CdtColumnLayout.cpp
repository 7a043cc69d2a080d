#include "geodesy/CdtColumnLayout.h"

#include "cad/text/CadTextFonts.h"

#include <QFont>
#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace Velmo
{

namespace
{

constexpr double kCoordinateWidth = 5.5;
// Measuring size of the fonts; only ratios to the cap height are used.
constexpr int kMeasurePixelSize = 200;
// A column keeps this margin (table units) free, and never less than kMinAvailable.
constexpr double kColumnMargin = 0.5;
constexpr double kMinAvailable = 0.1;
// Share of the available width that a title (bold) or a value may take.
constexpr double kTitleFill = 0.95;
constexpr double kValueFill = 0.84;
constexpr double kNegligibleWidth = 1e-6;

void appendCoordinatePair(CdtColumnLayout& layout, bool northFirst)
{
    const QString east = QStringLiteral("ESTE");
    const QString north = QStringLiteral("NORTE");
    layout.titles << (northFirst ? north : east) << (northFirst ? east : north);
    layout.widths << kCoordinateWidth << kCoordinateWidth;
}

// Horizontal advance of `text` in units of the font's cap height.
double relativeWidth(const QFontMetricsF& metrics, const QString& text)
{
    if (text.isEmpty())
        return 0.0;
    return metrics.horizontalAdvance(text) / std::max(metrics.capHeight(), 1.0);
}

} // namespace

QList<double> CdtColumnLayout::columnPositions(double left, double tableWidth) const
{
    const double total = totalWidth > 1e-9 ? totalWidth : 1.0;
    QList<double> positions;
    positions.reserve(widths.size() + 1);
    double x = left;
    positions.append(x);
    for (const double w : widths) {
        x += w * tableWidth / total;
        positions.append(x);
    }
    return positions;
}

int CdtColumnLayout::groupIndexForColumn(int column) const
{
    for (int i = 0; i < groups.size(); ++i) {
        const CdtColumnGroup& g = groups.at(i);
        if (g.firstColumn <= column && column < g.firstColumn + g.columnCount)
            return i;
    }
    return -1;
}

CdtColumnLayout buildCdtColumnLayout(bool includeBearing, bool northFirst, CdtDatumMode mode,
                                     const QString& mainGroupTitle,
                                     const QString& alternativeGroupTitle)
{
    CdtColumnLayout layout;
    layout.titles << QStringLiteral("VÉRTICE") << QStringLiteral("LADO") << QStringLiteral("DIST.")
                  << QStringLiteral("ÁNGULO");
    layout.widths << 4.0 << 5.0 << 4.5 << 5.5;
    if (includeBearing) {
        layout.titles << QStringLiteral("RUMBO");
        layout.widths << 6.5;
    }
    const int pairStart = static_cast<int>(layout.titles.size());
    appendCoordinatePair(layout, northFirst);
    if (mode == CdtDatumMode::Ambos) {
        appendCoordinatePair(layout, northFirst);
        layout.groups << CdtColumnGroup{pairStart, 2, mainGroupTitle.trimmed()}
                      << CdtColumnGroup{pairStart + 2, 2, alternativeGroupTitle.trimmed()};
    }
    layout.totalWidth = 0.0;
    for (const double w : layout.widths)
        layout.totalWidth += w;
    return layout;
}

QStringList cdtRowValues(const Lot::CDTRow& row, bool includeBearing, bool northFirst,
                         CdtDatumMode mode)
{
    QStringList values{row.vertexId, row.sideLabel, row.distancia, row.angulo};
    if (includeBearing)
        values << row.rumbo;
    values << (northFirst ? row.norte : row.este) << (northFirst ? row.este : row.norte);
    if (mode == CdtDatumMode::Ambos)
        values << (northFirst ? row.norte_alt : row.este_alt)
               << (northFirst ? row.este_alt : row.norte_alt);
    return values;
}

double cdtColumnFitTextHeight(double maxHeight, const CdtColumnLayout& layout,
                              const QList<Lot::CDTRow>& rows, bool includeBearing, bool northFirst,
                              CdtDatumMode mode, double tableWidth, const QString& fontFamily)
{
    if (!(maxHeight > 0.0) || !std::isfinite(maxHeight) || layout.titles.isEmpty() ||
        !(tableWidth > 2.0))
        return maxHeight;
    const QList<double> borders = layout.columnPositions(0.0, tableWidth);
    const qsizetype columns = layout.titles.size();
    if (borders.size() != columns + 1)
        return maxHeight;

    QFont regular(cadResolvedFontFamily(fontFamily, false));
    regular.setPixelSize(kMeasurePixelSize);
    QFont bold = regular;
    bold.setWeight(QFont::Bold);
    const QFontMetricsF regularMetrics(regular);
    const QFontMetricsF boldMetrics(bold);

    QList<double> widestValue(columns, 0.0);
    for (const Lot::CDTRow& row : rows) {
        const QStringList values = cdtRowValues(row, includeBearing, northFirst, mode);
        for (qsizetype j = 0; j < columns && j < values.size(); ++j)
            widestValue[j] = std::max(widestValue[j], relativeWidth(regularMetrics, values.at(j)));
    }

    double height = maxHeight;
    for (qsizetype j = 0; j < columns; ++j) {
        const double available =
            std::max(borders.at(j + 1) - borders.at(j) - kColumnMargin, kMinAvailable);
        const double titleWidth = relativeWidth(boldMetrics, layout.titles.at(j));
        if (titleWidth > kNegligibleWidth)
            height = std::min(height, available / (kTitleFill * titleWidth));
        if (widestValue.at(j) > kNegligibleWidth)
            height = std::min(height, available / (kValueFill * widestValue.at(j)));
    }

    for (const CdtColumnGroup& group : layout.groups) {
        const qsizetype start = std::clamp<qsizetype>(group.firstColumn, 0, columns);
        const qsizetype end = std::min<qsizetype>(
            std::max<qsizetype>(qsizetype(group.firstColumn) + group.columnCount, start), columns);
        const QString title = group.title.trimmed();
        if (end <= start || title.isEmpty())
            continue;
        const double available =
            std::max(borders.at(end) - borders.at(start) - kColumnMargin, kMinAvailable);
        const double titleWidth = relativeWidth(boldMetrics, title);
        if (titleWidth > kNegligibleWidth)
            height = std::min(height, available / (kTitleFill * titleWidth));
    }

    const double floor =
        fontFamily.compare(QLatin1String("Arial"), Qt::CaseInsensitive) == 0 ? 0.6 : 0.01;
    return std::max(height, floor);
}

} // namespace Velmo
