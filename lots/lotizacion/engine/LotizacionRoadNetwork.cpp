#include "lots/lotizacion/engine/LotizacionRoadNetwork.h"

#include "lots/lotizacion/LotizacionGeometry.h"
#include "lots/lotizacion/engine/LotizacionPaths.h"

#include <algorithm>
#include <cmath>

namespace Velmo::lotengine
{

namespace
{

bool hasVertexWidths(const LotizacionRoadAxis& axis)
{
    return axis.vertex_widths.size() == axis.points.size();
}

QPointF planOf(const Vec3& p)
{
    return {p.x, p.y};
}

// Moves end `index` of axis `i` onto the land outline or another axis when one lies
// within `tolerance`; the later steps see the moved end.
void snapEnd(QList<LotizacionRoadAxis>& axes, int i, int index, const QList<Vec3>& land,
             double tolerance)
{
    Vec3 end = axes[i].points[index];
    const int n = land.size();
    if (n > 0) {
        bool found = false;
        SegmentProjection best;
        for (int j = 1; j <= n; ++j) {
            const Vec3& a = land[j - 1];
            const Vec3& b = land[j % n];
            const SegmentProjection pr = projectPointToSegment(planOf(end), planOf(a), planOf(b));
            if (!found || pr.distance < best.distance) {
                best = pr;
                found = true;
            }
        }
        if (found && best.distance <= tolerance) {
            end = Vec3{best.point.x(), best.point.y(), 0.0};
            axes[i].points[index] = end;
        }
    }

    bool found = false;
    double bestDistance = 0.0;
    QPointF bestPoint;
    int bestAxis = -1;
    bool bestOnSegment = false;
    for (int j = 0; j < axes.size(); ++j) {
        if (j == i || !axes[j].active || axes[j].points.isEmpty())
            continue;
        const QList<Vec3>& pts = axes[j].points;
        for (const Vec3& v : pts) {
            const double d = std::hypot(v.x - end.x, v.y - end.y);
            if (!found || d < bestDistance) {
                found = true;
                bestDistance = d;
                bestPoint = planOf(v);
                bestAxis = j;
                bestOnSegment = false;
            }
        }
        for (int k = 0; k + 1 < pts.size(); ++k) {
            const SegmentProjection pr =
                projectPointToSegment(planOf(end), planOf(pts[k]), planOf(pts[k + 1]));
            if (!found || pr.distance < bestDistance) {
                found = true;
                bestDistance = pr.distance;
                bestPoint = pr.point;
                bestAxis = j;
                bestOnSegment = true;
            }
        }
    }
    if (!found || bestDistance > tolerance)
        return;
    axes[i].points[index] = Vec3{bestPoint.x(), bestPoint.y(), 0.0};
    if (bestOnSegment)
        insertPointOnAxis(axes[bestAxis], bestPoint, tolerance);
}

struct InsertCandidate {
    int axis = -1;
    QPointF point;
};

} // namespace

double roadNetworkSnapTolerance(const QList<LotizacionRoadAxis>& axes,
                                const LotizacionEngineOptions& options)
{
    const double base = options.minBlockWidth;
    double widest = 0.0;
    for (const LotizacionRoadAxis& axis : axes) {
        if (!axis.active)
            continue;
        widest = std::max(widest, axis.width);
        for (double w : axis.vertex_widths)
            widest = std::max(widest, w);
    }
    if (widest <= 1e-9)
        widest = base;
    return std::clamp(std::max(0.35 * widest, 0.75 * base), 0.25, 5.0);
}

void removeConsecutiveDuplicatePoints(LotizacionRoadAxis& axis, double tolerance)
{
    if (axis.points.size() < 2)
        return;
    const bool perVertex = hasVertexWidths(axis);
    QList<Vec3> points{axis.points.first()};
    QList<double> widths;
    if (perVertex)
        widths.append(axis.vertex_widths.first());
    for (int k = 1; k < axis.points.size(); ++k) {
        const Vec3& p = axis.points[k];
        const Vec3& last = points.last();
        if (std::hypot(p.x - last.x, p.y - last.y) > tolerance) {
            points.append(p);
            if (perVertex)
                widths.append(axis.vertex_widths[k]);
        } else if (perVertex) {
            widths.last() = axis.vertex_widths[k];
        }
    }
    axis.points = points;
    if (perVertex)
        axis.vertex_widths = widths;
}

void insertPointOnAxis(LotizacionRoadAxis& axis, const QPointF& point, double tolerance)
{
    const QList<Vec3>& pts = axis.points;
    if (pts.size() < 2)
        return;
    const double near = std::max(0.001 * tolerance, 1e-6);
    for (const Vec3& v : pts) {
        if (std::hypot(v.x - point.x(), v.y - point.y()) <= near)
            return;
    }
    int bestSegment = -1;
    double bestDistance = 0.0;
    double bestT = 0.0;
    for (int k = 0; k + 1 < pts.size(); ++k) {
        const SegmentProjection pr =
            projectPointToSegment(point, planOf(pts[k]), planOf(pts[k + 1]));
        if (bestSegment < 0 || pr.distance < bestDistance) {
            bestSegment = k;
            bestDistance = pr.distance;
            bestT = pr.t;
        }
    }
    if (bestDistance > std::max(1e-5, tolerance))
        return;
    const bool perVertex = hasVertexWidths(axis);
    axis.points.insert(bestSegment + 1, Vec3{point.x(), point.y(), 0.0});
    if (perVertex) {
        const double w0 = axis.vertex_widths[bestSegment];
        const double w1 = axis.vertex_widths[bestSegment + 1];
        axis.vertex_widths.insert(bestSegment + 1, w0 + (w1 - w0) * bestT);
    }
}

QList<LotizacionRoadAxis> normalizedRoadNetwork(const QList<LotizacionRoadAxis>& axes,
                                                const QList<Vec3>& baseRing,
                                                const LotizacionEngineOptions& options)
{
    QList<LotizacionRoadAxis> out = axes;
    const double tolerance = roadNetworkSnapTolerance(out, options);
    const double duplicate = std::max(0.001 * tolerance, 1e-6);
    for (LotizacionRoadAxis& axis : out)
        removeConsecutiveDuplicatePoints(axis, duplicate);

    const QList<Vec3> land = lotizacionNormalizeRing(baseRing);
    for (int i = 0; i < out.size(); ++i) {
        if (!out[i].active || out[i].points.size() <= 1 || !out[i].auto_key.isEmpty())
            continue;
        if (!out[i].fixed_start)
            snapEnd(out, i, 0, land, tolerance);
        if (!out[i].fixed_end)
            snapEnd(out, i, static_cast<int>(out[i].points.size()) - 1, land, tolerance);
    }

    // Every crossing is found before any is inserted, so the insertions cannot shift the
    // segments the later pairs are tested on.
    QList<InsertCandidate> candidates;
    for (int f = 0; f < out.size(); ++f) {
        if (!out[f].active || out[f].points.size() < 2)
            continue;
        for (int m = f + 1; m < out.size(); ++m) {
            if (!out[m].active || out[m].points.size() < 2)
                continue;
            const QList<Vec3>& pf = out[f].points;
            const QList<Vec3>& pm = out[m].points;
            for (int a = 0; a + 1 < pf.size(); ++a) {
                const Vec3& A = pf[a];
                const double nx = pf[a + 1].x - A.x;
                const double ny = pf[a + 1].y - A.y;
                for (int c = 0; c + 1 < pm.size(); ++c) {
                    const Vec3& C = pm[c];
                    const double mx = pm[c + 1].x - C.x;
                    const double my = pm[c + 1].y - C.y;
                    const double den = my * nx - mx * ny;
                    if (std::abs(den) <= 1e-9)
                        continue;
                    const double t = (my * (C.x - A.x) - mx * (C.y - A.y)) / den;
                    const double s = ((C.x - A.x) * ny - (C.y - A.y) * nx) / den;
                    if (t < -1e-8 || t > 1.00000001 || s < -1e-8 || s > 1.00000001)
                        continue;
                    const QPointF x{A.x + t * nx, A.y + t * ny};
                    candidates.append({f, x});
                    candidates.append({m, x});
                }
            }
        }
    }
    for (const InsertCandidate& c : candidates) {
        if (c.axis >= 0 && c.axis < out.size())
            insertPointOnAxis(out[c.axis], c.point, tolerance);
    }
    for (LotizacionRoadAxis& axis : out)
        removeConsecutiveDuplicatePoints(axis, duplicate);
    return out;
}

LotizacionRoadAxis makeAutoAxis(const QString& key, const QString& name, const Vec3& a,
                                const Vec3& b, double width)
{
    LotizacionRoadAxis axis;
    axis.id = QStringLiteral("auto_%1").arg(key);
    axis.name = name;
    axis.auto_key = key;
    axis.active = true;
    axis.width = width > 0.5 ? width : 0.5;
    axis.points = {a, b};
    return axis;
}

} // namespace Velmo::lotengine
