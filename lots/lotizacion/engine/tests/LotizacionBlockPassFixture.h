#pragma once

// A regeneration pass over a land in UTM zone 18 S (E ≈ 280 000, N ≈ 8 660 000) for the
// block stage tests: the path frame over the land, the land path, and the road polygons
// and road union rebuilt from the session's axes on demand.

#include "LotizacionEngineFixtures.h"
#include "lots/lotizacion/LotizacionGeometry.h"
#include "lots/lotizacion/engine/LotizacionPaths.h"
#include "lots/lotizacion/engine/LotizacionRegeneratePass.h"
#include "lots/lotizacion/engine/LotizacionRoadBuffers.h"

#include <algorithm>
#include <cmath>

namespace Velmo::lotfixtures
{

class BlockPass
{
public:
    explicit BlockPass(const QList<Vec3>& land) : m_frame(land)
    {
        session.base_ring = land;
        pass.landPath = lotengine::pathFromRing(land);
    }

    // A straight road axis given in land-local metres.
    void addRoad(const QString& id, const QList<Vec3>& local, double width)
    {
        LotizacionRoadAxis axis;
        axis.id = id;
        axis.name = "Calle " + id;
        axis.points = utm(local);
        axis.width = width;
        axis.fixed_start = axis.fixed_end = true;
        session.road_axes.append(axis);
    }

    void rebuildRoads()
    {
        lotengine::rebuildRoadPolygons(session, options, pass.landPath, pass.roadUnion);
    }

    LotizacionSession session;
    LotizacionEngineOptions options;

private:
    lotengine::LocalPathFrame m_frame; // before `pass`: every path of the test is in it

public:
    lotengine::RegeneratePass pass{session, options};
};

// Smallest angle (degrees) between the two edges at any vertex of the ring.
inline double sharpestCornerDeg(const QList<Vec3>& ring)
{
    const QList<Vec3> r = lotizacionNormalizeRing(ring);
    double best = 180.0;
    for (qsizetype k = 0; k < r.size(); ++k) {
        const Vec3& c = r[k];
        const Vec3& p = r[(k + r.size() - 1) % r.size()];
        const Vec3& n = r[(k + 1) % r.size()];
        const double ax = p.x - c.x, ay = p.y - c.y, bx = n.x - c.x, by = n.y - c.y;
        const double cosine = (ax * bx + ay * by) / (std::hypot(ax, ay) * std::hypot(bx, by));
        best = std::min(best, std::acos(std::clamp(cosine, -1.0, 1.0)) * 180.0 / M_PI);
    }
    return best;
}

// Area (m²) shared by two rings.
inline double overlapArea(const QList<Vec3>& a, const QList<Vec3>& b)
{
    return clippedArea(PolygonBooleanOp::Intersection, {a}, {b});
}

inline double absArea(const QList<Vec3>& ring)
{
    return std::abs(lotizacionPolygonArea(ring));
}

} // namespace Velmo::lotfixtures
