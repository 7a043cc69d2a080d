#include "lots/lotizacion/engine/LotizacionCutFollowing.h"

#include "lots/lotizacion/LotizacionGeometry.h"
#include "lots/lotizacion/engine/LotizacionPaths.h"
#include "lots/lotizacion/engine/LotizacionRingCuts.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Velmo::lotengine
{

namespace
{

// How a previous block's box, measured along its own main direction, maps onto the box
// of the regenerated block that replaced it.
struct BlockMap {
    bool mapped = false;
    QList<Vec3> ring; // the previous ring, normalised
    Vec3 axisU{1.0, 0.0, 0.0};
    Vec3 axisV{0.0, 1.0, 0.0};
    // Projections are taken relative to `origin` (the previous ring's first point) so that
    // survey coordinates (millions of metres) lose no precision; the map is the same.
    Vec3 origin;
    double oldMinU = 0.0;
    double oldMinV = 0.0;
    double oldSizeU = 0.0;
    double oldSizeV = 0.0;
    double newMinU = 0.0;
    double newMinV = 0.0;
    double newSizeU = 0.0;
    double newSizeV = 0.0;

    Vec3 map(const Vec3& p) const
    {
        const double pu = (p.x - origin.x) * axisU.x + (p.y - origin.y) * axisU.y;
        const double pv = (p.x - origin.x) * axisV.x + (p.y - origin.y) * axisV.y;
        const double s = (pu - oldMinU) / oldSizeU * newSizeU + newMinU;
        const double t = (pv - oldMinV) / oldSizeV * newSizeV + newMinV;
        return {origin.x + s * axisU.x + t * axisV.x, origin.y + s * axisU.y + t * axisV.y, 0.0};
    }
};

// Unit direction of the longest edge (closing edge included, the first of equals); (1, 0)
// for a ring without edges.
Vec3 longestEdgeDirection(const QList<Vec3>& ring)
{
    const qsizetype n = ring.size();
    double best = 0.0;
    Vec3 dir{1.0, 0.0, 0.0};
    if (n < 2)
        return dir;
    for (qsizetype i = 0; i < n; ++i) {
        const Vec3& a = ring[i];
        const Vec3& b = ring[(i + 1) % n];
        const double len = std::hypot(b.x - a.x, b.y - a.y);
        if (len > best) {
            best = len;
            dir = Vec3{(b.x - a.x) / len, (b.y - a.y) / len, 0.0};
        }
    }
    return dir;
}

// Smallest projection and extent of the ring's points along `axis`, measured from `origin`.
void projectRing(const QList<Vec3>& ring, const Vec3& origin, const Vec3& axis, double* min,
                 double* size)
{
    double lo = std::numeric_limits<double>::infinity();
    double hi = -std::numeric_limits<double>::infinity();
    for (const Vec3& p : ring) {
        const double d = (p.x - origin.x) * axis.x + (p.y - origin.y) * axis.y;
        lo = std::min(lo, d);
        hi = std::max(hi, d);
    }
    *min = lo;
    *size = hi - lo;
}

BlockMap measureBlock(const LotizacionBlock& previous, const QList<QList<Vec3>>& currentRings)
{
    BlockMap m;
    m.ring = lotizacionNormalizeRing(previous.ring);
    if (m.ring.size() <= 2)
        return m;
    const QPointF c = lotizacionPolygonCentroid(m.ring);
    const QList<Vec3>* match = nullptr;
    for (const QList<Vec3>& current : currentRings) {
        if (current.size() <= 2 || !pointInRing(Vec3{c.x(), c.y(), 0.0}, current))
            continue;
        const QPointF cc = lotizacionPolygonCentroid(current);
        if (pointInRing(Vec3{cc.x(), cc.y(), 0.0}, m.ring)) {
            match = &current;
            break;
        }
    }
    if (!match)
        return m;
    m.axisU = longestEdgeDirection(m.ring);
    m.axisV = Vec3{-m.axisU.y, m.axisU.x, 0.0};
    const Vec3 w = longestEdgeDirection(*match);
    // The new block must run along or across the old axes within about 2°; a block turned
    // further cannot be followed by stretching its box.
    const double along = std::abs(w.x * m.axisU.x + w.y * m.axisU.y);
    const double across = std::abs(m.axisU.x * w.y - m.axisU.y * w.x);
    if (std::min(along, across) > 0.035)
        return m;
    m.origin = Vec3{m.ring.first().x, m.ring.first().y, 0.0};
    projectRing(m.ring, m.origin, m.axisU, &m.oldMinU, &m.oldSizeU);
    projectRing(m.ring, m.origin, m.axisV, &m.oldMinV, &m.oldSizeV);
    projectRing(*match, m.origin, m.axisU, &m.newMinU, &m.newSizeU);
    projectRing(*match, m.origin, m.axisV, &m.newMinV, &m.newSizeV);
    if (!(m.oldSizeU >= 1e-6 && m.oldSizeV >= 1e-6 && m.newSizeU >= 1e-6 && m.newSizeV >= 1e-6))
        return m;
    const double ratioU = m.newSizeU / m.oldSizeU;
    const double ratioV = m.newSizeV / m.oldSizeV;
    if (!(ratioU > 0.2 && ratioU < 5.0 && ratioV > 0.2 && ratioV < 5.0))
        return m;
    m.mapped = std::abs(m.newMinU - m.oldMinU) > 1e-4 || std::abs(m.newSizeU - m.oldSizeU) > 1e-4 ||
               std::abs(m.newMinV - m.oldMinV) > 1e-4 || std::abs(m.newSizeV - m.oldSizeV) > 1e-4;
    return m;
}

} // namespace

void followBlockCuts(LotizacionSession& session, const QList<LotizacionBlock>& previousBlocks)
{
    if ((session.block_cuts.isEmpty() && session.block_zones.isEmpty()) ||
        previousBlocks.isEmpty() || session.blocks.isEmpty())
        return;
    QList<QList<Vec3>> currentRings;
    currentRings.reserve(session.blocks.size());
    for (const LotizacionBlock& block : session.blocks)
        currentRings.append(lotizacionNormalizeRing(block.ring));
    QList<BlockMap> maps;
    maps.reserve(previousBlocks.size());
    bool anyMapped = false;
    for (const LotizacionBlock& previous : previousBlocks) {
        maps.append(measureBlock(previous, currentRings));
        anyMapped = anyMapped || maps.last().mapped;
    }
    if (!anyMapped)
        return;

    // A cut belongs to the previous block it runs furthest inside (more than 0.5 m).
    for (QList<Vec3>& cut : session.block_cuts) {
        int home = -1;
        double homeLength = 0.5;
        for (qsizetype b = 0; b < maps.size(); ++b) {
            const QList<Vec3>& ring = maps[b].ring;
            if (ring.size() < 3 || cutsNearRing(ring, {cut}).isEmpty())
                continue;
            const double inside = cutLengthInsideRing(cut, ring);
            if (inside > homeLength) {
                homeLength = inside;
                home = static_cast<int>(b);
            }
        }
        if (home < 0 || !maps[home].mapped)
            continue;
        for (Vec3& p : cut)
            p = maps[home].map(p);
    }

    for (LotizacionBlockZone& zone : session.block_zones) {
        for (const BlockMap& m : maps) {
            if (m.ring.size() < 3 || !pointInRing(zone.anchor, m.ring))
                continue;
            if (m.mapped) {
                zone.anchor = m.map(zone.anchor);
                if (zone.has_front_point)
                    zone.front_point = m.map(zone.front_point);
            }
            break;
        }
    }
}

} // namespace Velmo::lotengine
