#include "lots/lotizacion/engine/LotizacionManualRings.h"

#include "cad/geometry/PolygonClipper.h"
#include "lots/lotizacion/LotizacionGeometry.h"
#include "lots/lotizacion/engine/LotizacionPaths.h"

#include <cmath>

namespace Velmo::lotengine
{

namespace
{

double cross(const QPointF& a, const QPointF& b)
{
    return a.x() * b.y() - a.y() * b.x();
}

bool segmentsCross(const QPointF& a, const QPointF& b, const QPointF& c, const QPointF& d)
{
    const QPointF r = b - a;
    const QPointF s = d - c;
    const double den = cross(r, s);
    if (std::abs(den) <= 1e-18)
        return false;
    const double t = cross(c - a, s) / den;
    const double u = cross(c - a, r) / den;
    return t > 0 && t < 1 && u > 0 && u < 1;
}

// Whether some active axis runs through the area (the polygons of the path, non-zero
// fill): a vertex inside it or a segment crossing its outline. Frame-relative.
bool axisRunsThrough(const QList<LotizacionRoadAxis>& axes, const QPainterPath& area)
{
    const QList<QPolygonF> polygons = PolygonClipper::ringsOfPath(area);
    QPainterPath filled = PolygonClipper::pathOfRings(polygons);
    filled.setFillRule(Qt::WindingFill);
    const QPointF origin = LocalPathFrame::origin();
    for (const LotizacionRoadAxis& axis : axes) {
        if (!axis.active || axis.points.size() < 2)
            continue;
        QList<QPointF> pts;
        for (const Vec3& p : axis.points)
            pts.append(QPointF(p.x - origin.x(), p.y - origin.y()));
        for (int k = 0; k < pts.size(); ++k) {
            if (filled.contains(pts[k]))
                return true;
            if (k + 1 == pts.size())
                break;
            if (filled.contains((pts[k] + pts[k + 1]) / 2.0))
                return true;
            for (const QPolygonF& poly : polygons) {
                for (int e = 0; e < poly.size(); ++e) {
                    if (segmentsCross(pts[k], pts[k + 1], poly[e], poly[(e + 1) % poly.size()]))
                        return true;
                }
            }
        }
    }
    return false;
}

} // namespace

bool clippedManualRingForGeneratedBlock(const QList<Vec3>& manualRing,
                                        const QList<Vec3>& referenceRing,
                                        const QList<Vec3>& generatedRing,
                                        const QPainterPath& landPath, const QPainterPath& roadUnion,
                                        const QList<LotizacionRoadAxis>& roadAxes,
                                        const LotizacionEngineOptions& options, QList<Vec3>* result)
{
    const QList<Vec3> m = lotizacionNormalizeRing(manualRing);
    if (m.size() <= 2 || std::abs(lotizacionPolygonArea(m)) < options.minBlockPieceArea)
        return false;
    const QPainterPath kept = robustIntersected(pathFromRing(m), landPath);
    const QPainterPath gen = pathFromRing(generatedRing);
    const QPainterPath ref = referenceRing.isEmpty() ? gen : pathFromRing(referenceRing);
    if (robustIntersected(ref, gen).isEmpty())
        return false;
    QPainterPath outline = robustSubtracted(gen, robustSubtracted(ref, kept));
    const QPainterPath added = robustSubtracted(kept, ref);
    if (!added.isEmpty() && !roadUnion.isEmpty() &&
        robustSubtracted(added, robustUnited(gen, roadUnion)).isEmpty() &&
        !axisRunsThrough(roadAxes, added))
        outline = robustUnited(outline, added);

    const QList<QList<Vec3>> rings = ringsFromPath(outline, options.minBlockPieceArea);
    if (rings.isEmpty())
        return false;
    if (rings.size() == 1) {
        *result = rings.first();
        return true;
    }
    const QPointF c = lotizacionPolygonCentroid(generatedRing);
    for (const QList<Vec3>& ring : rings) {
        if (pointInRing(Vec3{c.x(), c.y(), 0}, ring)) {
            *result = ring;
            return true;
        }
    }
    const double floor = 0.01 * options.minBlockPieceArea;
    int best = -1;
    double bestOverlap = 0.0;
    for (int k = 0; k < rings.size(); ++k) {
        const double overlap = pathArea(robustIntersected(pathFromRing(rings[k]), gen), floor);
        if (best < 0 || overlap > bestOverlap) {
            best = k;
            bestOverlap = overlap;
        }
    }
    if (best < 0 || bestOverlap <= floor)
        return false;
    *result = rings[best];
    return true;
}

} // namespace Velmo::lotengine
