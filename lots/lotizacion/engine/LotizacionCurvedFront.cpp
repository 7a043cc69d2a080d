#include "lots/lotizacion/engine/LotizacionCurvedFront.h"

#include "lots/lotizacion/LotizacionGeometry.h"
#include "lots/lotizacion/engine/LotizacionBlockLots.h"
#include "lots/lotizacion/engine/LotizacionLotServices.h"
#include "lots/lotizacion/engine/LotizacionPaths.h"
#include "lots/lotizacion/engine/LotizacionRemainders.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Velmo::lotengine
{

namespace
{

double planLength(const Vec3& a, const Vec3& b)
{
    return std::hypot(b.x - a.x, b.y - a.y);
}

// The street front polyline with its cumulative lengths.
struct Front {
    QList<Vec3> points;
    QList<double> lengths; // cumulative, 0 at the first point
    double total = 0.0;
    double sigma = 1.0; // +1 for a counter-clockwise block

    // Point at arc length s and the inward unit normal there.
    Vec3 at(double s, Vec3& normal) const
    {
        const qsizetype segments = points.size() - 1;
        qsizetype i = segments;
        for (qsizetype k = 1; k <= segments; ++k) {
            if (lengths[k] >= s) {
                i = k;
                break;
            }
        }
        const Vec3& a = points[i - 1];
        const Vec3& b = points[i];
        const double len = lengths[i] - lengths[i - 1];
        const double g = std::clamp((s - lengths[i - 1]) / std::max(len, 1e-9), 0.0, 1.0);
        const auto leftNormal = [this](const Vec3& p, const Vec3& q) {
            const double l = std::max(planLength(p, q), 1e-9);
            return Vec3{-(q.y - p.y) / l * sigma, (q.x - p.x) / l * sigma, 0.0};
        };
        normal = leftNormal(a, b);
        if (g < 1e-6 && i > 1) {
            const Vec3 prev = leftNormal(points[i - 2], a);
            const Vec3 sum{normal.x + prev.x, normal.y + prev.y, 0.0};
            const double l = std::hypot(sum.x, sum.y);
            if (l >= 1e-9)
                normal = Vec3{sum.x / l, sum.y / l, 0.0};
        }
        return Vec3{a.x + g * (b.x - a.x), a.y + g * (b.y - a.y), a.z + g * (b.z - a.z)};
    }
};

QList<Vec3> largestRing(const QList<QList<Vec3>>& rings)
{
    // ringsFromPath sorts largest first, stably.
    return rings.isEmpty() ? QList<Vec3>() : rings.first();
}

} // namespace

bool curvedFrontLots(const LotizacionBlock& block, const LotizacionLotRule& rule,
                     const QList<LotizacionRoadPreview>& roads, const QList<Vec3>& baseRing,
                     const QList<int>& baseFrontEdges, QList<QList<Vec3>>* outLots,
                     QList<QList<Vec3>>* outLeftovers)
{
    const QList<Vec3> ring = lotizacionNormalizeRing(block.ring);
    const qsizetype n = ring.size();
    if (n < 5)
        return false;
    const double t = std::max(rule.frente_ideal, 1.0);
    const double o = std::max(rule.fondo_ideal, 3.0);
    const double fMin = rule.frente_minimo > 1e-9 ? rule.frente_minimo : 0.75 * t;
    const double aMin = rule.area_minima > 1e-9 ? rule.area_minima : 0.6 * o * t;

    QList<double> lengths(n);
    QList<Vec3> directions(n);
    QList<bool> street(n);
    for (qsizetype i = 0; i < n; ++i) {
        const Vec3& a = ring[i];
        const Vec3& b = ring[(i + 1) % n];
        const double dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
        const double len3 = std::sqrt(dx * dx + dy * dy + dz * dz);
        lengths[i] = planLength(a, b);
        directions[i] = lengths[i] <= 1e-9 ? Vec3{0, 0, 0} : Vec3{dx / len3, dy / len3, dz / len3};
        street[i] =
            edgeStreetFraction(ring, static_cast<int>(i), roads, baseRing, baseFrontEdges) >= 0.8;
    }
    const auto turn = [&](qsizetype from, qsizetype to) {
        const Vec3& u = directions[from];
        const Vec3& v = directions[to];
        const double cz = u.x * v.y - u.y * v.x;
        const double dot = u.x * v.x + u.y * v.y + u.z * v.z;
        return std::atan2(cz, dot) * 180.0 / M_PI;
    };
    qsizetype bestStart = -1;
    qsizetype bestCount = 0;
    double bestLength = -1.0;
    for (qsizetype s = 0; s < n; ++s) {
        if (!street[s])
            continue;
        const qsizetype prev = (s + n - 1) % n;
        if (street[prev] && std::abs(turn(prev, s)) <= 12.0)
            continue;
        qsizetype count = 1;
        double total = lengths[s];
        double turns = 0.0;
        int shortEdges = lengths[s] <= 6.0 ? 1 : 0;
        while (count < n) {
            const qsizetype cur = (s + count - 1) % n;
            const qsizetype next = (s + count) % n;
            if (!street[next])
                break;
            const double tt = turn(cur, next);
            if (std::abs(tt) > 12.0)
                break;
            turns += tt;
            total += lengths[next];
            if (lengths[next] <= 6.0)
                ++shortEdges;
            ++count;
        }
        if (count > 3 && shortEdges > 2 && std::abs(turns) >= 8.0 && total >= 2.0 * fMin &&
            total > bestLength) {
            bestStart = s;
            bestCount = count;
            bestLength = total;
        }
    }
    if (bestStart < 0)
        return false;

    Front front;
    front.sigma = lotizacionPolygonArea(ring) >= 0.0 ? 1.0 : -1.0;
    front.points.append(ring[bestStart]);
    front.lengths.append(0.0);
    for (qsizetype k = 0; k < bestCount; ++k) {
        const qsizetype e = (bestStart + k) % n;
        front.points.append(ring[(e + 1) % n]);
        front.lengths.append(front.lengths.last() + lengths[e]);
    }
    const double L = front.lengths.last();
    front.total = L;

    int k = static_cast<int>(std::floor(L / t + 0.25));
    if (k < 2) {
        k = 1;
    } else {
        while (k > 1 && L / k < fMin - 1e-6)
            --k;
    }

    Vec3 midNormal;
    const Vec3 mid = front.at(L / 2.0, midNormal);
    double available = 0.0;
    for (int step = 1; step <= 799; ++step) {
        const double d = 0.5 * step;
        const Vec3 p{mid.x + d * midNormal.x, mid.y + d * midNormal.y, 0.0};
        if (!pointInRing(p, ring))
            break;
        available = d;
    }
    double D = o;
    bool hasRear = false;
    Vec3 rearPoint;
    Vec3 rearDirection;
    if (available < 1.6 * o) {
        D = available + 2.0;
    } else if (available < 3.0 * o) {
        D = std::max(available - o, 0.75 * o);
        const Vec3 probe{mid.x + (available + 0.5) * midNormal.x,
                         mid.y + (available + 0.5) * midNormal.y, 0.0};
        qsizetype rear = -1;
        double rearDistance = std::numeric_limits<double>::infinity();
        for (qsizetype i = 0; i < n; ++i) {
            if (!(lengths[i] > 2.0 * fMin))
                continue;
            const double d = distancePointToSegmentLocal(probe, ring[i], ring[(i + 1) % n]);
            if (d < rearDistance) {
                rearDistance = d;
                rear = i;
            }
        }
        if (rear >= 0 && rearDistance < 1.5) {
            const Vec3& a = ring[rear];
            const Vec3& b = ring[(rear + 1) % n];
            rearDirection = Vec3{(b.x - a.x) / lengths[rear], (b.y - a.y) / lengths[rear], 0.0};
            Vec3 normal{-rearDirection.y, rearDirection.x, 0.0};
            if ((mid.x - a.x) * normal.x + (mid.y - a.y) * normal.y < 0.0)
                normal = Vec3{-normal.x, -normal.y, 0.0};
            rearPoint = Vec3{a.x + o * normal.x, a.y + o * normal.y, 0.0};
            hasRear = true;
        }
    }

    const QPainterPath blockPath = pathFromRing(ring);
    const auto cut = [&](int count, QList<QList<Vec3>>& lots) {
        lots.clear();
        for (int q = 1; q <= count; ++q) {
            const double s0 = (q - 1) * L / count;
            const double s1 = q * L / count;
            Vec3 u0;
            Vec3 u1;
            const Vec3 a0 = front.at(s0, u0);
            const Vec3 a1 = front.at(s1, u1);
            const auto depthAt = [&](const Vec3& a, const Vec3& u) {
                if (!hasRear)
                    return D;
                const double den = u.x * rearDirection.y - u.y * rearDirection.x;
                if (std::abs(den) <= 1e-6)
                    return D;
                const double dist = ((rearPoint.x - a.x) * rearDirection.y -
                                     (rearPoint.y - a.y) * rearDirection.x) /
                                    den;
                return std::clamp(dist, 0.5 * o, 3.0 * o);
            };
            const double d0 = depthAt(a0, u0);
            const double d1 = depthAt(a1, u1);
            Vec3 b0{a0.x + d0 * u0.x, a0.y + d0 * u0.y, 0.0};
            Vec3 b1{a1.x + d1 * u1.x, a1.y + d1 * u1.y, 0.0};
            const double cross = u0.x * u1.y - u0.y * u1.x;
            if ((b1.x - b0.x) * (a1.x - a0.x) + (b1.y - b0.y) * (a1.y - a0.y) < 0.0 &&
                std::abs(cross) > 1e-9) {
                const double tMeet =
                    std::max(((a1.x - a0.x) * u1.y - (a1.y - a0.y) * u1.x) / cross, 0.0);
                const double r = std::min(D, tMeet);
                b0 = b1 = Vec3{a0.x + r * u0.x, a0.y + r * u0.y, 0.0};
            }
            QList<Vec3> polygon{a0};
            for (qsizetype v = 1; v + 1 < front.points.size(); ++v)
                if (front.lengths[v] > s0 + 1e-6 && front.lengths[v] < s1 - 1e-6)
                    polygon.append(front.points[v]);
            polygon.append(a1);
            polygon.append(b1);
            if (planLength(b0, b1) > 1e-6)
                polygon.append(b0);
            const QList<Vec3> piece =
                largestRing(ringsFromPath(robustIntersected(pathFromRing(polygon), blockPath)));
            if (piece.size() < 3)
                return false;
            lots.append(piece);
        }
        return true;
    };
    QList<QList<Vec3>> lots;
    for (int attempt = 0; attempt < 40; ++attempt) {
        if (!cut(k, lots))
            return false;
        bool smallInside = false;
        for (qsizetype i = 1; i + 1 < lots.size(); ++i)
            if (std::abs(lotizacionPolygonArea(lots[i])) < aMin - 0.01)
                smallInside = true;
        if (lots.size() < 3 || !smallInside || k <= 1)
            break;
        --k;
    }
    for (qsizetype i = lots.size() - 1; i >= 0 && lots.size() > 1; --i) {
        if (i >= lots.size() || !(std::abs(lotizacionPolygonArea(lots[i])) < aMin - 0.01))
            continue;
        const qsizetype into = i == 0 ? 1 : i - 1;
        const QList<QList<Vec3>> united =
            ringsFromPath(robustUnited(pathFromRing(lots[into]), pathFromRing(lots[i])));
        if (united.size() != 1)
            return false;
        lots[into] = lotizacionNormalizeRing(united.first());
        lots.removeAt(i);
    }
    for (const QList<Vec3>& lot : lots)
        if (std::abs(lotizacionPolygonArea(lot)) < aMin - 0.01)
            return false;

    QPainterPath taken;
    taken.setFillRule(Qt::WindingFill);
    for (const QList<Vec3>& lot : lots)
        taken.addPath(pathFromRing(lot));
    QList<QList<Vec3>> leftovers = ringsFromPath(robustSubtracted(blockPath, taken), 0.5);
    for (qsizetype i = leftovers.size() - 1; i >= 0; --i) {
        if (!(std::abs(lotizacionPolygonArea(leftovers[i])) < 0.9 * o * t))
            continue;
        qsizetype chosen = -1;
        double chosenArea = std::numeric_limits<double>::infinity();
        QList<Vec3> chosenRing;
        for (qsizetype j = 0; j < lots.size(); ++j) {
            const QList<QList<Vec3>> united =
                ringsFromPath(robustUnited(pathFromRing(lots[j]), pathFromRing(leftovers[i])));
            if (united.size() != 1)
                continue;
            const double a = std::abs(lotizacionPolygonArea(united.first()));
            if (a < 2.0 * o * t + 1e-6 && a < chosenArea) {
                chosenArea = a;
                chosen = j;
                chosenRing = united.first();
            }
        }
        if (chosen >= 0) {
            lots[chosen] = lotizacionNormalizeRing(chosenRing);
            leftovers.removeAt(i);
        }
    }
    if (outLots)
        *outLots = lots;
    if (outLeftovers)
        *outLeftovers = leftovers;
    return true;
}

void applyRuleToRing(const RingRuleContext& c, const QList<Vec3>& ring, int depth)
{
    const LotizacionBlock& block = *c.block;
    const LotizacionLotRule& rule = *c.rule;
    const QList<Vec3> normalized = lotizacionNormalizeRing(ring);
    if (std::any_of(normalized.cbegin(), normalized.cend(),
                    [](const Vec3& p) { return !std::isfinite(p.x) || !std::isfinite(p.y); }))
        return; // nothing sound can be recorded for it
    const double a = std::abs(lotizacionPolygonArea(ring));
    if (a >= 0.9 * c.minimumArea) {
        LotizacionBlock temporary = block;
        temporary.ring = normalized;
        temporary.unchamfered_ring.clear();
        temporary.area = a;
        temporary.street_front_edge_indices = streetFrontEdgesForBlock(
            normalized, c.session->base_ring, c.session->street_front_base_edge_indices);
        if (depth < 2) {
            QList<QList<Vec3>> lots;
            QList<QList<Vec3>> leftovers;
            if (curvedFrontLots(temporary, rule, *c.curvedRoads,
                                lotizacionNormalizeRing(c.session->base_ring), {}, &lots,
                                &leftovers)) {
                for (qsizetype k = 0; k < lots.size(); ++k)
                    c.output->append(makeLotPreview(
                        QStringLiteral("%1_lot_b%2_%3").arg(block.id).arg(depth).arg(k + 1),
                        QString(), block, lots[k], rule.uso, rule.servicio_equipamiento));
                for (const QList<Vec3>& leftover : leftovers)
                    (*c.self)(leftover, depth + 1);
                return;
            }
        }
        LotizacionLotRule copy = rule;
        copy.selected_edge_index = preferredStreetFrontEdgeIndex(temporary);
        if (copy.selected_edge_index < 0)
            copy.selected_edge_index = edgeFacingRoadIndex(temporary, *c.frontRoads);
        copy.axis_points.clear();
        const QList<LotizacionLotPreview> lots =
            generateLotsForBlockInternal(temporary, copy, *c.options, &c.session->remainders);
        if (!lots.isEmpty()) {
            c.output->append(lots);
            return;
        }
    }
    appendRemnant(c.session->remainders, block, normalized);
}

} // namespace Velmo::lotengine
