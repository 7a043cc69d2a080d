// Block names, uniform lot fronts, aporte placement and cut following: the step of a
// regeneration pass between the block outlines and the lots.

#include "lots/lotizacion/LotizacionGeometry.h"
#include "lots/lotizacion/engine/LotizacionAportePlacement.h"
#include "lots/lotizacion/engine/LotizacionBlockNaming.h"
#include "lots/lotizacion/engine/LotizacionCutFollowing.h"
#include "lots/lotizacion/engine/LotizacionEngine.h"
#include "lots/lotizacion/engine/LotizacionLotFrame.h"
#include "lots/lotizacion/engine/LotizacionLotServices.h"
#include "lots/lotizacion/engine/LotizacionPaths.h"
#include "lots/lotizacion/engine/LotizacionRegeneratePass.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace Velmo::lotengine
{

namespace
{

double planLength(const Vec3& a, const Vec3& b)
{
    return std::hypot(b.x - a.x, b.y - a.y);
}

// Unit plan direction a → b, with a segment shorter than 1e-9 m taken as 1e-9 m long.
Vec3 segmentDirection(const Vec3& a, const Vec3& b)
{
    const double len = std::max(planLength(a, b), 1e-9);
    return Vec3{(b.x - a.x) / len, (b.y - a.y) / len, 0.0};
}

// Unit plan direction of the polyline segment nearest to the point (the first of equal
// distances); the zero vector for fewer than 2 points.
Vec3 nearestSegmentDirection(const QList<Vec3>& polyline, const Vec3& point)
{
    Vec3 best{};
    double bestDistance = std::numeric_limits<double>::infinity();
    for (qsizetype i = 0; i + 1 < polyline.size(); ++i) {
        const double d = distancePointToSegmentLocal(point, polyline[i], polyline[i + 1]);
        if (d < bestDistance) {
            bestDistance = d;
            best = segmentDirection(polyline[i], polyline[i + 1]);
        }
    }
    return best;
}

// Unit direction of the ring's longest edge (the first of equal lengths); zero when that
// edge is 1e-12 m or shorter.
Vec3 longestEdgeDirection(const QList<Vec3>& ring)
{
    const qsizetype n = ring.size();
    double bestLength = -1.0;
    Vec3 best{};
    for (qsizetype k = 0; k < n; ++k) {
        const Vec3& a = ring[k];
        const Vec3& b = ring[(k + 1) % n];
        const double len = planLength(a, b);
        if (len > bestLength) {
            bestLength = len;
            best = len > 1e-12 ? Vec3{(b.x - a.x) / len, (b.y - a.y) / len, 0.0} : Vec3{};
        }
    }
    return best;
}

double planSpread(const QList<Vec3>& ring, const Vec3& d)
{
    double lo = std::numeric_limits<double>::infinity();
    double hi = -lo;
    for (const Vec3& p : ring) {
        const double v = d.x * p.x + d.y * p.y;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    return ring.isEmpty() ? 0.0 : hi - lo;
}

// |unit edge k · d| in plan; 0 for an edge of 1e-9 m or less.
double edgeAlignment(const QList<Vec3>& ring, qsizetype k, const Vec3& d)
{
    const Vec3& a = ring[k];
    const Vec3& b = ring[(k + 1) % ring.size()];
    const double len = planLength(a, b);
    if (!(len > 1e-9))
        return 0.0;
    return std::abs((b.x - a.x) * d.x + (b.y - a.y) * d.y) / len;
}

// The user's two-point lot guide. Returns true when it decided the rule; `front` tells
// whether a front edge was fixed.
bool applyLotGuide(const LotizacionBlock& block, const QList<Vec3>& ring, LotizacionLotRule& r,
                   bool& front)
{
    if (block.lot_guide.size() != 2 || ring.size() < 3)
        return false;
    const Vec3& a = block.lot_guide[0];
    const Vec3& b = block.lot_guide[1];
    const double len = planLength(a, b);
    if (len <= 1e-9)
        return false;
    const Vec3 u{(b.x - a.x) / len, (b.y - a.y) / len, 0.0};
    const Vec3 nu{-u.y, u.x, 0.0};
    double lo = std::numeric_limits<double>::infinity();
    double hi = -lo;
    for (const Vec3& p : ring) {
        const double v = (p.x - a.x) * nu.x + (p.y - a.y) * nu.y;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    // A guide running through the block with room for lots on both sides is their axis.
    if (hi - lo > 1.35 * std::max(r.fondo_ideal, 0.1) && lo < -1e-9 && hi > 1e-9) {
        r.mode = LotizacionLotMode::DesdeEje;
        r.axis_points = {a, b};
        r.both_sides = true;
        r.selected_edge_index = -1;
        front = false;
        return true;
    }
    const qsizetype n = ring.size();
    int best = -1;
    double bestValue = 0.0;
    for (qsizetype k = 0; k < n; ++k) {
        const Vec3& p = ring[k];
        const Vec3& q = ring[(k + 1) % n];
        const double value = std::abs((q.x - p.x) * u.x + (q.y - p.y) * u.y);
        if (value > bestValue) {
            bestValue = value;
            best = static_cast<int>(k);
        }
    }
    if (best < 0)
        return false;
    r.mode = LotizacionLotMode::Auto;
    r.axis_points.clear();
    r.selected_edge_index = best;
    front = true;
    return true;
}

// The user's lot-line angle: the front is the edge the lines cross most squarely, and
// the rule's angle is measured from it to the lines turned into the block.
bool applyLotLineAngle(const LotizacionBlock& block, const QList<Vec3>& ring, LotizacionLotRule& r)
{
    const double alpha = block.lot_line_angle_deg;
    if (!std::isfinite(alpha) || ring.size() < 3)
        return false;
    const double rad = alpha * std::numbers::pi / 180.0;
    Vec3 line{std::cos(rad), std::sin(rad), 0.0};
    const qsizetype n = ring.size();
    int e = -1;
    double bestCross = -1.0;
    for (qsizetype k = 0; k < n; ++k) {
        const Vec3& a = ring[k];
        const Vec3& b = ring[(k + 1) % n];
        if (!(planLength(a, b) > 1e-9))
            continue;
        const double cross = std::abs((b.x - a.x) * line.y - (b.y - a.y) * line.x);
        if (cross > bestCross) {
            bestCross = cross;
            e = static_cast<int>(k);
        }
    }
    if (e < 0)
        return false;
    const Vec3& a = ring[e];
    const Vec3& b = ring[(e + 1) % n];
    const double len = planLength(a, b);
    const Vec3 t = len > 1e-12 ? Vec3{(b.x - a.x) / len, (b.y - a.y) / len, 0.0} : Vec3{};
    const Vec3 left{-t.y, t.x, 0.0};
    const QPointF c = block.centroid();
    const double inward = (c.x() - (a.x + b.x) / 2) * left.x + (c.y() - (a.y + b.y) / 2) * left.y;
    if ((line.x * left.x + line.y * left.y) * inward < 0.0)
        line = Vec3{-line.x, -line.y, 0.0};
    const double angle =
        std::atan2(std::abs(t.x * line.y - t.y * line.x), t.x * line.x + t.y * line.y) * 180.0 /
        std::numbers::pi;
    r.angle_deg = std::clamp(angle, 15.0, 165.0);
    r.selected_edge_index = e;
    return true;
}

// The border strip's front: the edge along the strip axis that is longest, or, for a
// strip with its flag set, farthest from the axis. -1 when no edge runs along it.
int borderStripFront(const QList<Vec3>& ring, const QList<Vec3>& axis, bool flagged, Vec3 d,
                     const Vec3& centroid)
{
    if (axis.size() >= 2)
        d = nearestSegmentDirection(axis, centroid);
    const qsizetype n = ring.size();
    int best = -1;
    double bestScore = -1.0;
    for (qsizetype k = 0; k < n; ++k) {
        const Vec3& a = ring[k];
        const Vec3& b = ring[(k + 1) % n];
        const double len = planLength(a, b);
        if (!(len > 1e-9) || edgeAlignment(ring, k, d) < 0.85)
            continue;
        double score = len;
        if (flagged) {
            score = std::numeric_limits<double>::max();
            const Vec3 mid{(a.x + b.x) / 2, (a.y + b.y) / 2, 0.0};
            for (qsizetype i = 0; i + 1 < axis.size(); ++i)
                score = std::min(score, distancePointToSegmentLocal(mid, axis[i], axis[i + 1]));
        }
        if (score > bestScore) {
            bestScore = score;
            best = static_cast<int>(k);
        }
    }
    return best;
}

void settleUniformFronts(RegeneratePass& pass, const Vec3& d0)
{
    LotizacionSession& session = pass.session;
    const LotizacionAutoLayout& layout = session.auto_layout;
    const Vec3 n0{-d0.y, d0.x, 0.0};
    const QList<Vec3> base = lotizacionNormalizeRing(session.base_ring);
    const bool anyStreet =
        !pass.plainRoads.isEmpty() || !session.street_front_base_edge_indices.isEmpty();
    const auto streetFraction = [&](const QList<Vec3>& ring, int k) {
        return edgeStreetFraction(ring, k, pass.plainRoads, base,
                                  session.street_front_base_edge_indices);
    };

    for (int i = 0; i < session.blocks.size(); ++i) {
        LotizacionBlock& block = session.blocks[i];
        if (!block.lotizable || block.rigid_block_index >= 0)
            continue;
        // A rule the user chose is left alone unless a lot guide overrides it.
        if (block.has_rule && block.rule.mode != LotizacionLotMode::Auto &&
            block.lot_guide.size() != 2)
            continue;

        LotizacionLotRule r = block.has_rule && block.custom_rule ? block.rule : layout.lot_rule;
        if (block.cabeceras >= 0)
            r.cabeceras = block.cabeceras != 0;
        r.mode = LotizacionLotMode::Auto;
        r.start_number = block.has_rule ? std::max(block.rule.start_number, 1) : 1;
        r.uso = block.uso;
        r.servicio_equipamiento = block.servicio_equipamiento;
        r.selected_edge_index = -1;
        r.axis_points.clear();
        r.clockwise = true;

        int strip = -1;
        int cell = -1;
        if (layout.auto_streets) {
            strip = LotizacionEngine::borderStripOfBlock(session, block);
            cell = LotizacionEngine::rotatedCellOfBlock(session, block);
            // Only the plain grid blocks take the grid's stretch.
            if (!block.custom_rule && strip < 0 && cell < 0) {
                r.frente_ideal = std::max(std::max(r.frente_ideal * layout.lot_front_scale, 0.1),
                                          r.frente_minimo);
                r.fondo_ideal = std::max(r.fondo_ideal * layout.lot_depth_scale, 0.1);
            }
        }

        const QList<Vec3> ring = lotizacionNormalizeRing(block.ring);
        const QPointF centroidPoint = block.centroid();
        const Vec3 centroid{centroidPoint.x(), centroidPoint.y(), 0.0};

        Vec3 d = d0;
        if (!layout.grid_guide_line.isEmpty()) {
            const double w = std::max(layout.lot_rule.fondo_ideal, 3.0);
            const double o = guideSignedOffset(layout.grid_guide_line, centroid);
            if (layout.grid_guide_offset_min - 2 * w < o &&
                o < 2 * w + layout.grid_guide_offset_max && layout.grid_guide_line.size() >= 2)
                d = nearestSegmentDirection(layout.grid_guide_line, centroid);
        }
        if (!layout.auto_streets) {
            d = longestEdgeDirection(ring);
        } else if (strip < 0 && cell >= 0) {
            d = planSpread(ring, n0) > planSpread(ring, d0) ? n0 : d0;
        }
        if (block.lots_rotated != (strip >= 0 || cell >= 0))
            d = Vec3{-d.y, d.x, 0.0};

        bool front = false;
        bool decided = applyLotGuide(block, ring, r, front);
        if (!decided && applyLotLineAngle(block, ring, r)) {
            decided = true;
            front = true;
        }
        if (!decided && strip >= 0 && !block.lots_rotated) {
            decided = true;
            const QList<Vec3> axis = strip < layout.border_strip_axes.size()
                                         ? layout.border_strip_axes[strip]
                                         : QList<Vec3>{};
            const bool flagged =
                strip < layout.border_strip_flags.size() && layout.border_strip_flags[strip];
            const int e = borderStripFront(ring, axis, flagged, d, centroid);
            if (e >= 0) {
                r.selected_edge_index = e;
                front = true;
            }
        }
        if (!decided && (layout.auto_streets || block.lots_rotated)) {
            int e = blockEdgeAlignedWith(ring, d);
            if (e >= 0) {
                // An aligned edge that does not face a street gives way to the longest
                // aligned one that does.
                if (anyStreet && streetFraction(ring, e) < 0.5) {
                    double bestLength = 0.0;
                    int better = -1;
                    for (qsizetype k = 0; k < ring.size(); ++k) {
                        const double len = planLength(ring[k], ring[(k + 1) % ring.size()]);
                        if (len > 1e-9 && len > bestLength && edgeAlignment(ring, k, d) >= 0.9 &&
                            streetFraction(ring, static_cast<int>(k)) >= 0.5) {
                            bestLength = len;
                            better = static_cast<int>(k);
                        }
                    }
                    if (better >= 0)
                        e = better;
                }
                r.selected_edge_index = e;
                front = true;
            }
        }
        if (front)
            pass.uniformFrontBlocks.insert(i);
        block.rule = r;
        block.has_rule = true;
    }
}

} // namespace

void settleBlockNamesAndFronts(RegeneratePass& pass)
{
    LotizacionSession& session = pass.session;
    const LotizacionAutoLayout& layout = session.auto_layout;
    const double theta = layout.resolved_orientation_deg * std::numbers::pi / 180.0;
    const Vec3 d0{std::cos(theta), std::sin(theta), 0.0};

    if (layout.auto_streets || session.block_order_trace.size() >= 2)
        nameBlocksByPosition(session.blocks, d0, std::max(0.75 * layout.lot_rule.fondo_ideal, 1.0),
                             session.block_order_trace);

    if (layout.uniform_lots && !session.blocks.isEmpty())
        settleUniformFronts(pass, d0);

    placeAportes(session, d0);
    if (pass.options.followCuts)
        followBlockCuts(session, pass.previousBlocks);
}

} // namespace Velmo::lotengine
