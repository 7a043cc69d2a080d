#include "lots/lotizacion/engine/LotizacionPassClosures.h"

#include "lots/lotizacion/LotizacionGeometry.h"
#include "lots/lotizacion/engine/LotizacionFrontCells.h"
#include "lots/lotizacion/engine/LotizacionLotServices.h"
#include "lots/lotizacion/engine/LotizacionPaths.h"

#include <algorithm>
#include <cmath>

namespace Velmo::lotengine
{

namespace
{

double planLength(const Vec3& a, const Vec3& b)
{
    return std::hypot(b.x - a.x, b.y - a.y);
}

double absoluteArea(const QList<Vec3>& ring)
{
    return std::abs(lotizacionPolygonArea(ring));
}

} // namespace

double streetFrontLength(const QList<Vec3>& ring, const QList<LotizacionRoadPreview>& streetRoads,
                         const QList<Vec3>& baseRing, const QList<int>& baseFrontEdges)
{
    const QList<Vec3> r = lotizacionNormalizeRing(ring);
    const qsizetype n = r.size();
    if (n < 3)
        return 0.0;
    double sum = 0.0;
    for (qsizetype k = 0; k < n; ++k) {
        const double length = planLength(r[k], r[(k + 1) % n]);
        if (length <= 1e-9)
            continue;
        sum += length *
               edgeStreetFraction(r, static_cast<int>(k), streetRoads, baseRing, baseFrontEdges);
    }
    return std::isfinite(sum) ? sum : 0.0;
}

bool pointOnStreet(const Vec3& point, const QList<LotizacionRoadPreview>& streetRoads)
{
    for (const LotizacionRoadPreview& road : streetRoads) {
        const QList<Vec3> outline = lotizacionNormalizeRing(road.polygon);
        const qsizetype n = outline.size();
        for (qsizetype k = 0; k < n && n >= 2; ++k)
            if (distancePointToSegmentLocal(point, outline[k], outline[(k + 1) % n]) <= 1.0)
                return true;
    }
    return false;
}

QList<QList<Vec3>> splitLotByArea(const AreaSplitTargets& t, const QList<Vec3>& ring, int depth,
                                  QList<QList<Vec3>>* extras)
{
    const auto handBack = [extras](const QList<Vec3>& piece) {
        if (extras)
            extras->append(piece);
        return QList<QList<Vec3>>{};
    };
    const QList<Vec3> piece = lotizacionNormalizeRing(ring);
    const double area = absoluteArea(piece);
    const double front = streetFrontLength(piece, *t.streetRoads, *t.baseRing, *t.baseFrontEdges);
    if (area < 1.8 * t.targetArea) {
        if (front >= t.minFront - 0.05 && area >= t.minArea - 0.01)
            return {piece};
        return handBack(piece);
    }
    if (depth > 3 || piece.size() < 3)
        return handBack(piece);

    // Street edges long enough for a lot, longest first (lower index first on ties).
    struct Candidate {
        int edge;
        double length;
    };
    QList<Candidate> candidates;
    const qsizetype n = piece.size();
    for (qsizetype k = 0; k < n; ++k) {
        const double length = planLength(piece[k], piece[(k + 1) % n]);
        if (length >= t.minFront && edgeStreetFraction(piece, static_cast<int>(k), *t.streetRoads,
                                                       *t.baseRing, *t.baseFrontEdges) >= 0.8)
            candidates.append({static_cast<int>(k), length});
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.length > b.length; });

    bool found = false;
    QList<QList<Vec3>> bestLots;
    QList<QList<Vec3>> bestRest;
    double bestRestArea = 0.0;
    for (const Candidate& candidate : candidates) {
        QList<QList<Vec3>> rest;
        QList<QList<Vec3>> lots = wedgeLotsAlongFront(piece, candidate.edge, *t.rule, &rest);
        if (lots.isEmpty())
            continue;
        QList<QList<Vec3>> leftovers;
        for (const QList<Vec3>& part : rest)
            if (absoluteArea(part) >= 1.0)
                lots.append(splitLotByArea(t, part, depth + 1, &leftovers));
        double leftoverArea = 0.0;
        for (const QList<Vec3>& l : leftovers)
            leftoverArea += absoluteArea(l);
        if (!found || leftoverArea < bestRestArea - 1e-6) {
            found = true;
            bestLots = lots;
            bestRest = leftovers;
            bestRestArea = leftoverArea;
        }
        if (leftoverArea < 1.0)
            break;
    }
    if (!found)
        return handBack(piece);
    if (extras)
        extras->append(bestRest);
    return bestLots;
}

} // namespace Velmo::lotengine
