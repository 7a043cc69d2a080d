#include "geodesy/ProjectedCrsTransformService.h"

namespace Velmo
{

namespace
{

// Kept here rather than taken from the geodesy library so that this registry links
// nothing but the model; the numbers are the defining constants of the ellipsoids.
constexpr Ellipsoid kGrs80{6378137.0, 1.0 / 298.257222101};
constexpr Ellipsoid kWgs84{6378137.0, 1.0 / 298.257223563};

QList<ProjectedSystemDef> buildRegistry()
{
    QList<ProjectedSystemDef> list;
    list.reserve(16);

    list.append({QStringLiteral("CO-CTM12"), QStringLiteral("CO"), QStringLiteral("Colombia"),
                 QStringLiteral("MAGNA-SIRGAS 2018 / Origen-Nacional (CTM12)"),
                 QStringLiteral("CTM12"), QStringLiteral("9377"),
                 QStringLiteral("MAGNA-SIRGAS 2018"), QStringLiteral("MAGNASIRGAS2018"), kGrs80,
                 TmParams{4.0, -73.0, 0.9992, 5000000.0, 2000000.0}});

    // Argentine Gauss-Krüger belts: zone n has central meridian −72 + 3(n − 1) and
    // false easting n·1 000 000 + 500 000, origin at the south pole.
    for (int n = 1; n <= 7; ++n) {
        list.append({QStringLiteral("AR-POSGAR07-%1").arg(n), QStringLiteral("AR"),
                     QStringLiteral("Argentina"),
                     QStringLiteral("POSGAR 2007 / Argentina Faja %1 (Gauss-Krüger)").arg(n),
                     QStringLiteral("POSGAR07 GK Faja %1").arg(n), QString::number(5342 + n),
                     QStringLiteral("POSGAR 2007"), QStringLiteral("POSGAR2007"), kGrs80,
                     TmParams{-90.0, -72.0 + 3.0 * (n - 1), 1.0, n * 1000000.0 + 500000.0, 0.0}});
    }
    for (int n = 1; n <= 7; ++n) {
        list.append({QStringLiteral("AR-POSGAR94-%1").arg(n), QStringLiteral("AR"),
                     QStringLiteral("Argentina"),
                     QStringLiteral("POSGAR 94 / Argentina Faja %1 (Gauss-Krüger, legado)").arg(n),
                     QStringLiteral("POSGAR94 GK Faja %1").arg(n), QString::number(22180 + n),
                     QStringLiteral("POSGAR 94"), QStringLiteral("POSGAR94"), kWgs84,
                     TmParams{-90.0, -72.0 + 3.0 * (n - 1), 1.0, n * 1000000.0 + 500000.0, 0.0}});
    }

    list.append({QStringLiteral("CR-CRTM05"), QStringLiteral("CR"), QStringLiteral("Costa Rica"),
                 QStringLiteral("CR-SIRGAS / CRTM05"), QStringLiteral("CRTM05"),
                 QStringLiteral("8908"), QStringLiteral("CR-SIRGAS"), QStringLiteral("CR05"),
                 kWgs84, TmParams{0.0, -84.0, 0.9999, 500000.0, 0.0}});
    return list;
}

} // namespace

const QList<ProjectedSystemDef>& ProjectedCrsTransformService::projectedSystemRegistry()
{
    static const QList<ProjectedSystemDef> registry = buildRegistry();
    return registry;
}

const ProjectedSystemDef* ProjectedCrsTransformService::findProjectedSystem(const QString& id)
{
    if (id.isEmpty())
        return nullptr;
    for (const ProjectedSystemDef& def : projectedSystemRegistry()) {
        if (def.id == id)
            return &def;
    }
    return nullptr;
}

} // namespace Velmo
