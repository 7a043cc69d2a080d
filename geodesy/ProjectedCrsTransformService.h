#pragma once

// Only the plain value types Ellipsoid and TmParams are used from here; nothing of
// the geodesy library is linked.
#include "geodesy/CoordinateSystem.h"

#include <QList>
#include <QString>

namespace Velmo
{

// One national transverse Mercator system that a project can use instead of UTM.
struct ProjectedSystemDef {
    QString id;          // key stored as the project's projected-system id, e.g. "CO-CTM12"
    QString countryCode; // two letters
    QString countryName;
    QString displayName; // long name shown in lists
    QString shortName;
    QString epsg;       // EPSG code as decimal text
    QString datumLabel; // the datum as shown to the user, e.g. "MAGNA-SIRGAS 2018"
    QString datumId;    // canonical datum id, e.g. "MAGNASIRGAS2018"
    Ellipsoid ellipsoid;
    TmParams tm; // degrees and metres
};

// The built-in registry of national projected systems (16 entries: CTM12 of Colombia,
// the seven POSGAR 2007 and seven POSGAR 94 Gauss-Krüger zones of Argentina, CRTM05 of
// Costa Rica). Built once on first use, never changed; safe from any thread.
class ProjectedCrsTransformService
{
public:
    static const QList<ProjectedSystemDef>& projectedSystemRegistry();
    // The entry whose id equals `id` exactly (case-sensitive, not trimmed); null for an
    // empty or unknown id. The pointer stays valid for the life of the process.
    static const ProjectedSystemDef* findProjectedSystem(const QString& id);
};

} // namespace Velmo
