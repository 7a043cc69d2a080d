// The rows of a lot's technical data table (CDT): Lot::generateCDTData, declared in
// model/Lot.h. Every plan, table, export and report prints these texts unchanged.

#include "model/Lot.h"

#include "cad/geometry/BulgeArc.h"
#include "geodesy/InjectedMeasure.h"
#include "lots/LotBearings.h"
#include "lots/LotGeometry.h"
#include "lots/NumberFormatting.h"

#include <algorithm>
#include <cmath>

namespace Velmo
{
namespace
{

// The reports' own degrees-per-radian factor, kept literally for digit-for-digit texts.
constexpr double kDegreesPerRadian = 57.29577951308232;

// A length the table can print: a measuring function that fails (NaN or infinity) on
// a degenerate side reads 0 like every other degenerate side, never "nan".
double printableLength(double length)
{
    return std::isfinite(length) ? length : 0.0;
}

} // namespace

QList<Lot::CDTRow> Lot::generateCDTData(int coordinateDecimals, int distanceDecimals,
                                        int angleDecimals, bool withBearing,
                                        const QString& bearingLanguage, bool plainCurveText,
                                        const SegmentLengthFn& lengthFn) const
{
    const SegmentLengthFn measure = lengthFn ? lengthFn : InjectedMeasure::segmentLengthFn();
    const qsizetype n = vertices.size();
    if (n <= 2)
        return {};
    ensureMetrics();

    const int coordinatePlaces = std::max(coordinateDecimals, 0);
    const int distancePlaces = std::max(distanceDecimals, 0);

    QList<CDTRow> rows;
    rows.reserve(n);
    for (qsizetype i = 0; i < n; ++i) {
        const Vertex& here = vertices.at(i);
        const Vertex& next = vertices.at((i + 1) % n);
        CDTRow row;
        row.vertexId = here.id;
        row.sideLabel = here.id + QLatin1String(" - ") + next.id;
        row.este = fixedTextLikePython(here.pos.x, coordinatePlaces);
        row.norte = fixedTextLikePython(here.pos.y, coordinatePlaces);

        const ArcParams arc = std::abs(here.bulge) >= kStraightBulge
                                  ? bulgeToArcParams(here.pos, next.pos, here.bulge)
                                  : ArcParams{};
        if (!arc.valid) {
            const double length =
                measure ? measure(here, next)
                        : std::hypot(next.pos.x - here.pos.x, next.pos.y - here.pos.y);
            row.distancia = fixedTextLikePython(printableLength(length), distancePlaces);
            row.angulo = formatAngleLikePython(internalAngleAtVertex(vertices, int(i), is_ccw),
                                               angleDecimals);
        } else {
            const double length = measure ? measure(here, next) : arc.length;
            row.distancia = QStringLiteral("⌒%1").arg(
                fixedTextLikePython(printableLength(length), distancePlaces));
            const QString sweep = fixedTextLikePython(std::abs(arc.sweep * kDegreesPerRadian), 2);
            const QString radius = fixedTextLikePython(arc.radius, distancePlaces);
            row.angulo = plainCurveText ? QStringLiteral("%1° R%2").arg(sweep, radius)
                                        : QStringLiteral("∠%1° R%2").arg(sweep, radius);
        }

        if (withBearing)
            row.rumbo = formatBearingLikePython(here.pos, next.pos, bearingLanguage);
        rows.append(row);
    }
    return rows;
}

} // namespace Velmo
