#include "lots/lotizacion/engine/LotizacionRoadBuffers.h"

#include "cad/geometry/PolygonClipper.h"
#include "lots/lotizacion/LotizacionGeometry.h"
#include "lots/lotizacion/engine/LotizacionEngine.h"
#include "lots/lotizacion/engine/LotizacionPaths.h"
#include "lots/lotizacion/engine/LotizacionRoadNetwork.h"

#include <QLineF>
#include <QPainterPathStroker>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Velmo::lotengine
{

namespace
{

double widestOf(const LotizacionRoadAxis& axis)
{
    double w = std::max(0.5, axis.width);
    for (double v : axis.vertex_widths)
        w = std::max(w, v);
    return w;
}

QPointF rel(const Vec3& p)
{
    const QPointF o = LocalPathFrame::origin();
    return {p.x - o.x(), p.y - o.y()};
}

bool nearLand(const Vec3& e, const QList<Vec3>& land, double tolerance)
{
    const int n = land.size();
    for (int j = 0; j < n; ++j) {
        if (pointToSegmentDistanceForExtension({e.x, e.y}, land[j], land[(j + 1) % n]) <= tolerance)
            return true;
    }
    return false;
}

// Smallest plan distance from e to a vertex or segment of the axis.
double distanceToAxis(const Vec3& e, const LotizacionRoadAxis& axis)
{
    double best = std::numeric_limits<double>::infinity();
    for (const Vec3& v : axis.points)
        best = std::min(best, std::hypot(v.x - e.x, v.y - e.y));
    for (int k = 0; k + 1 < axis.points.size(); ++k)
        best = std::min(best, pointToSegmentDistanceForExtension({e.x, e.y}, axis.points[k],
                                                                 axis.points[k + 1]));
    return best;
}

} // namespace

QPainterPath roadBufferPath(const LotizacionRoadAxis& axis, const QList<LotizacionRoadAxis>& axes,
                            int axisIndex, const QList<Vec3>& landRing,
                            const LotizacionEngineOptions& options, bool joinToNetwork)
{
    QList<Vec3> pts = axis.points;
    const int n = pts.size();
    if (n < 2)
        return QPainterPath();
    const double tolerance = roadNetworkSnapTolerance(axes, options);
    const double own = widestOf(axis);
    const double reach = options.roadEndExtension > 0
                             ? options.roadEndExtension
                             : std::clamp(1.5 * own + options.minBlockWidth, 1.0, 30.0);
    const QList<Vec3> land = lotizacionNormalizeRing(landRing);
    const auto isOther = [&](int j) { return j != axisIndex && axes[j].active; };

    if (land.size() > 2) {
        for (int end = 0; end < 2; ++end) {
            if ((end == 0 && axis.fixed_start) || (end == 1 && axis.fixed_end))
                continue;
            const int idx = end == 0 ? 0 : n - 1;
            Vec3& e = pts[idx];
            const Vec3& nb = pts[end == 0 ? 1 : n - 2];
            const double dx = e.x - nb.x, dy = e.y - nb.y;
            const double len = std::hypot(dx, dy);
            bool exits = false;
            if (nearLand(e, land, tolerance)) {
                exits = len <= 1e-9 || !pointInRing({e.x + dx / len * (tolerance + 0.5),
                                                     e.y + dy / len * (tolerance + 0.5), 0},
                                                    land);
            }
            double amount = 0.0;
            if (!joinToNetwork) {
                bool nearOther = false;
                for (int j = 0; j < axes.size() && !nearOther; ++j)
                    nearOther = isOther(j) && distanceToAxis(e, axes[j]) <= 0.5 * tolerance;
                if (!nearOther && exits)
                    amount = reach;
            } else if (exits) {
                amount = reach;
            } else {
                double widestNear = 0.0;
                for (int j = 0; j < axes.size(); ++j) {
                    if (isOther(j) && distanceToAxis(e, axes[j]) <= tolerance)
                        widestNear = std::max(widestNear, widestOf(axes[j]));
                }
                if (widestNear > 1e-9)
                    amount = std::min(reach, std::max(0.5, 0.5 * std::max(widestNear, own) +
                                                               std::max(0.05, 0.15 * tolerance)));
            }
            if (amount > 1e-9 && len > 1e-9) {
                const double dz = e.z - nb.z;
                e.x += amount * dx / len;
                e.y += amount * dy / len;
                e.z += amount * dz / len;
            }
        }
    }
    if (axis.width <= 0.0)
        return QPainterPath();

    if (axis.vertex_widths.size() == n) {
        bool varies = false;
        for (double w : axis.vertex_widths)
            varies = varies || std::abs(std::max(w, 0.1) - axis.width) > 1e-6;
        if (varies) {
            const auto half = [&](int i) {
                const double w = axis.vertex_widths[i];
                return w > 0.1 ? w / 2.0 : 0.05;
            };
            QPainterPath area;
            bool first = true;
            const auto add = [&](const QPainterPath& piece) {
                area = first ? piece : area.united(piece);
                first = false;
            };
            for (int i = 0; i + 1 < n; ++i) {
                const double dx = pts[i + 1].x - pts[i].x, dy = pts[i + 1].y - pts[i].y;
                const double len = std::hypot(dx, dy);
                if (len <= 1e-9)
                    continue;
                const double mx = -dy / len, my = dx / len;
                const double h0 = half(i), h1 = half(i + 1);
                QPainterPath quad;
                quad.moveTo(rel({pts[i].x + mx * h0, pts[i].y + my * h0, 0}));
                quad.lineTo(rel({pts[i + 1].x + mx * h1, pts[i + 1].y + my * h1, 0}));
                quad.lineTo(rel({pts[i + 1].x - mx * h1, pts[i + 1].y - my * h1, 0}));
                quad.lineTo(rel({pts[i].x - mx * h0, pts[i].y - my * h0, 0}));
                quad.closeSubpath();
                add(quad);
            }
            for (int i = 1; n > 2 && i + 1 < n; ++i) {
                QPainterPath circle;
                circle.addEllipse(rel(pts[i]), half(i), half(i));
                add(circle);
            }
            area.setFillRule(Qt::WindingFill);
            return area;
        }
    }

    if (joinToNetwork) {
        for (int end = 0; end < 2; ++end) {
            if ((end == 0 && axis.fixed_start) || (end == 1 && axis.fixed_end))
                continue;
            Vec3& e = pts[end == 0 ? 0 : n - 1];
            const Vec3& nb = pts[end == 0 ? 1 : n - 2];
            const double len = std::hypot(e.x - nb.x, e.y - nb.y);
            if (len <= 1e-9)
                continue;
            const double ux = (e.x - nb.x) / len, uy = (e.y - nb.y) / len;
            const double slope = (e.z - nb.z) / len;
            if (land.size() >= 3 && nearLand(e, land, tolerance) &&
                !pointInRing({e.x + ux * (tolerance + 0.5), e.y + uy * (tolerance + 0.5), 0}, land))
                continue;
            const Vec3* s0 = nullptr;
            const Vec3* s1 = nullptr;
            double best = std::numeric_limits<double>::infinity();
            for (int j = 0; j < axes.size(); ++j) {
                if (!isOther(j) || axes[j].points.size() < 2)
                    continue;
                const QList<Vec3>& q = axes[j].points;
                for (int k = 0; k + 1 < q.size(); ++k) {
                    const double d = pointToSegmentDistanceForExtension({e.x, e.y}, q[k], q[k + 1]);
                    if (d <= tolerance && d <= best) {
                        best = d;
                        s0 = &q[k];
                        s1 = &q[k + 1];
                    }
                }
            }
            if (!s0)
                continue;
            const double tx = s1->x - s0->x, ty = s1->y - s0->y;
            const double tl = std::hypot(tx, ty);
            if (tl <= 1e-9)
                continue;
            double nx = -ty / tl, ny = tx / tl;
            if ((e.x - s0->x) * nx + (e.y - s0->y) * ny < 0) {
                nx = -nx;
                ny = -ny;
            }
            const double un = ux * nx + uy * ny;
            if (un <= -0.15) {
                const double lambda = -((e.x - s0->x) * nx + (e.y - s0->y) * ny) / un;
                e.x += lambda * ux;
                e.y += lambda * uy;
                e.z += lambda * slope;
            }
        }
    }

    const bool closed =
        n > 3 && std::hypot(pts.first().x - pts.last().x, pts.first().y - pts.last().y) <= 1e-9;
    QList<Vec3> r{pts.first()};
    for (int i = 1; i + 1 < n; ++i) {
        const Vec3& p = pts[i];
        const Vec3& last = r.last();
        const double ax = p.x - last.x, ay = p.y - last.y;
        const double la = std::hypot(ax, ay);
        if (closed) {
            if (la > 1e-6)
                r.append(p);
            continue;
        }
        if (la <= 1e-6)
            continue;
        const double bx = pts[i + 1].x - p.x, by = pts[i + 1].y - p.y;
        const double lb = std::hypot(bx, by);
        const bool straight = lb > 1e-6 && std::abs(ax * by - ay * bx) / (la * lb) <= 0.0087 &&
                              ax * bx + ay * by + (p.z - last.z) * (pts[i + 1].z - p.z) >= 0;
        if (!straight)
            r.append(p);
    }
    r.append(pts.last());

    QPainterPath centre;
    centre.moveTo(rel(r.first()));
    for (int i = 1; i < r.size(); ++i)
        centre.lineTo(rel(r[i]));
    if (r.size() >= 4 && std::hypot(r.first().x - r.last().x, r.first().y - r.last().y) <= 1e-9)
        centre.lineTo(rel(r[1]));
    QPainterPathStroker stroker;
    stroker.setWidth(axis.width);
    stroker.setCapStyle(Qt::FlatCap);
    stroker.setJoinStyle(Qt::MiterJoin);
    stroker.setMiterLimit(4.0);
    QPainterPath stroke = stroker.createStroke(centre);
    stroke.setFillRule(Qt::WindingFill);
    return stroke;
}

QPainterPath fittedRoadBuffer(const QPainterPath& buffer, const QPainterPath& land,
                              const LotizacionRoadAxis& axis)
{
    if (axis.bank_fits.isEmpty())
        return buffer;
    QList<QList<Vec3>> rings = ringsFromPath(robustIntersectedPieces(buffer, land), 1e-7);
    for (const LotizacionRoadBankFit& stored : axis.bank_fits) {
        const QLineF bank = axis.bankLine(stored.blockEdge, true);
        const QLineF target = axis.bankLine(stored.fittedEdge, true);
        const double bl = bank.length();
        if (bl < 1e-6)
            continue;
        const double ux = bank.dx() / bl, uy = bank.dy() / bl;
        const auto across = [&](const Vec3& v) {
            return std::abs((v.x - bank.x1()) * uy - (v.y - bank.y1()) * ux);
        };
        const auto along = [&](const Vec3& v) {
            return (v.x - bank.x1()) * ux + (v.y - bank.y1()) * uy;
        };
        for (QList<Vec3>& ring : rings) {
            const int m = ring.size();
            for (int i = 0; i < m; ++i) {
                const Vec3& a = ring[i];
                const Vec3& b = ring[(i + 1) % m];
                if (across(a) > 0.005 || across(b) > 0.005)
                    continue;
                const double pa = along(a), pb = along(b);
                if (std::min(std::max(pa, pb), bl) - std::max(std::min(pa, pb), 0.0) < 0.001)
                    continue;
                LotizacionRoadBankFit fit;
                if (!LotizacionEngine::fitRoadBank(axis, ring, i, target, &fit))
                    continue;
                const QLineF b1 = axis.bankLine(fit.blockEdge, true);
                const QLineF b2 = axis.bankLine(fit.fittedEdge, true);
                const double l2 = b1.dx() * b1.dx() + b1.dy() * b1.dy();
                if (l2 > 0) {
                    for (Vec3& v : ring) {
                        const double k =
                            ((v.x - b1.x1()) * b1.dx() + (v.y - b1.y1()) * b1.dy()) / l2;
                        if (k < -1e-6 || k > 1.000001)
                            continue;
                        if (std::hypot(v.x - (b1.x1() + k * b1.dx()),
                                       v.y - (b1.y1() + k * b1.dy())) > 0.001)
                            continue;
                        v = Vec3{b2.x1() + k * b2.dx(), b2.y1() + k * b2.dy(), 0.0};
                    }
                }
                break;
            }
        }
    }
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    for (const QList<Vec3>& ring : rings)
        path.addPath(pathFromRing(ring));
    return robustIntersected(path, land);
}

void rebuildRoadPolygons(LotizacionSession& session, const LotizacionEngineOptions& options,
                         const QPainterPath& landPath, QPainterPath& roadUnion)
{
    session.road_polygons.clear();
    roadUnion = QPainterPath();
    roadUnion.setFillRule(Qt::WindingFill);
    QList<QPolygonF> areas;
    const QList<LotizacionRoadAxis>& axes = session.road_axes;
    for (int i = 0; i < axes.size(); ++i) {
        const LotizacionRoadAxis& axis = axes[i];
        if (!axis.active)
            continue;
        const QPainterPath shown = fittedRoadBuffer(
            roadBufferPath(axis, axes, i, session.base_ring, options, false), landPath, axis);
        const QList<QList<Vec3>> rings =
            ringsFromPath(robustIntersectedPieces(shown, landPath), options.minPieceArea);
        for (const QList<Vec3>& ring : rings) {
            LotizacionRoadPreview road;
            road.id = axis.id;
            road.name = axis.name;
            road.polygon = ring;
            road.width = axis.width;
            road.owner_index = -1;
            session.road_polygons.append(road);
        }
        const QPainterPath joined = fittedRoadBuffer(
            roadBufferPath(axis, axes, i, session.base_ring, options, true), landPath, axis);
        areas += PolygonClipper::ringsOfPath(joined);
    }
    QList<QPolygonF> solution;
    if (!PolygonClipper::boolean(PolygonBooleanOp::Union, areas, {}, PolygonFillRule::NonZero,
                                 solution, nullptr, kPathClipScale))
        solution.clear();
    roadUnion = PolygonClipper::pathOfRings(solution);
    roadUnion.setFillRule(Qt::WindingFill);
}

QList<Vec3> bridgeBetweenBlocks(const QList<Vec3>& ringA, const QList<Vec3>& ringB, double maxGap)
{
    const QList<Vec3> a = lotizacionNormalizeRing(ringA);
    const QList<Vec3> b = lotizacionNormalizeRing(ringB);
    double best = 2.0;
    QList<Vec3> bridge;
    for (int i = 0; i < a.size(); ++i) {
        const Vec3& P = a[i];
        const Vec3& Q = a[(i + 1) % a.size()];
        const double L = std::hypot(Q.x - P.x, Q.y - P.y);
        if (L <= 1.0)
            continue;
        const Vec3 d{(Q.x - P.x) / L, (Q.y - P.y) / L, (Q.z - P.z) / L};
        const Vec3 nrm{-d.y, d.x, 0};
        for (int j = 0; j < b.size(); ++j) {
            const Vec3& R = b[j];
            const Vec3& S = b[(j + 1) % b.size()];
            const double M = std::hypot(S.x - R.x, S.y - R.y);
            if (M <= 1.0)
                continue;
            const Vec3 f{(S.x - R.x) / M, (S.y - R.y) / M, (S.z - R.z) / M};
            if (std::abs(d.x * f.x + d.y * f.y + d.z * f.z) < 0.995)
                continue;
            const double off = nrm.x * (R.x - P.x) + nrm.y * (R.y - P.y);
            if (std::abs(off) < 0.3 || std::abs(off) > maxGap)
                continue;
            if (std::abs(nrm.x * (S.x - P.x) + nrm.y * (S.y - P.y) - off) > 0.5)
                continue;
            const auto dot = [&](const Vec3& v) {
                return d.x * (v.x - P.x) + d.y * (v.y - P.y) + d.z * (v.z - P.z);
            };
            const double lo = std::max(std::min(dot(R), dot(S)), 0.0);
            const double hi = std::min(std::max(dot(R), dot(S)), L);
            if (hi - lo > best) {
                best = hi - lo;
                const auto at = [&](double t, double o) {
                    return Vec3{P.x + t * d.x + o * nrm.x, P.y + t * d.y + o * nrm.y,
                                P.z + t * d.z};
                };
                bridge = {at(lo, 0), at(hi, 0), at(hi, off), at(lo, off)};
            }
        }
    }
    return bridge;
}

} // namespace Velmo::lotengine
