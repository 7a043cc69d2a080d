#include "lots/lotizacion/engine/LotizacionBlockRings.h"

#include "lots/lotizacion/LotizacionGeometry.h"
#include "lots/lotizacion/engine/LotizacionPaths.h"
#include "lots/lotizacion/engine/LotizacionRegeneratePass.h"

#include <QPainterPathStroker>

#include <algorithm>
#include <cmath>

namespace Velmo::lotengine
{

namespace
{

constexpr double kPi = 3.141592653589793;
// Corners and turn-backs sharper than this are trimmed.
constexpr double kSharpAngleDeg = 20.0;
constexpr int kTrimPasses = 4;

double planLength(double x, double y)
{
    return std::hypot(x, y);
}

// Angle (degrees, 0 to 180) between the plan vectors; NaN when one is 1e-9 m or shorter.
double angleBetweenDeg(double ax, double ay, double bx, double by)
{
    const double la = planLength(ax, ay);
    const double lb = planLength(bx, by);
    if (la <= 1e-9 || lb <= 1e-9)
        return std::nan("");
    const double c = std::clamp((ax * bx + ay * by) / (la * lb), -1.0, 1.0);
    return std::acos(c) * 180.0 / kPi;
}

// One sliver straightened: the first short edge between two edges that turn back on each
// other becomes the point where the lines of those two edges meet. True when it changed.
bool straightenOneSliver(QList<Vec3>& ring, double width)
{
    const int n = static_cast<int>(ring.size());
    if (n <= 3)
        return false;
    for (int i = 1; i <= n; ++i) {
        const int a = i - 1;
        const int c = i % n;
        const int p = (i - 2 + n) % n;
        const int q = (i + 1) % n;
        const Vec3& A = ring[a];
        const Vec3& C = ring[c];
        if (!(planLength(C.x - A.x, C.y - A.y) < width))
            continue;
        const double bx = A.x - ring[p].x;
        const double by = A.y - ring[p].y;
        const double fx = ring[q].x - C.x;
        const double fy = ring[q].y - C.y;
        const double turn = angleBetweenDeg(-bx, -by, fx, fy);
        if (!(turn < kSharpAngleDeg))
            continue;
        // A + s·before = C + t·after
        const double den = bx * fy - by * fx;
        if (std::abs(den) <= 1e-12)
            continue;
        const double rx = C.x - A.x;
        const double ry = C.y - A.y;
        const double s = (rx * fy - ry * fx) / den;
        const double t = (rx * by - ry * bx) / den;
        if (!(s > 0.0) || !(t < 0.0))
            continue;
        const double mx = A.x + s * bx;
        const double my = A.y + s * by;
        if (!(planLength(mx - A.x, my - A.y) <= 20.0 * width) || !std::isfinite(mx) ||
            !std::isfinite(my))
            continue;
        ring[a] = Vec3{mx, my, A.z};
        ring.removeAt(c);
        return true;
    }
    return false;
}

// The vertex whose two edges make the smallest angle below the sharp limit (the first of
// equals); −1 when none.
int sharpestCorner(const QList<Vec3>& ring, double* angleDeg)
{
    const int n = static_cast<int>(ring.size());
    int best = -1;
    double bestAngle = kSharpAngleDeg;
    for (int k = 0; k < n; ++k) {
        const Vec3& C = ring[k];
        const Vec3& P = ring[(k - 1 + n) % n];
        const Vec3& N = ring[(k + 1) % n];
        const double a = angleBetweenDeg(P.x - C.x, P.y - C.y, N.x - C.x, N.y - C.y);
        if (std::isnan(a))
            continue;
        if (a < bestAngle) {
            best = k;
            bestAngle = a;
        }
    }
    *angleDeg = bestAngle;
    return best;
}

// The part of the ring where (p − K)·dir ≥ 0, in one pass over its edges.
QList<Vec3> clipToHalfPlane(const QList<Vec3>& ring, const Vec3& K, const Vec3& dir)
{
    QList<Vec3> out;
    const int n = static_cast<int>(ring.size());
    out.reserve(n + 2);
    const auto side = [&](const Vec3& p) { return (p.x - K.x) * dir.x + (p.y - K.y) * dir.y; };
    for (int i = 0; i < n; ++i) {
        const Vec3& Q = ring[i];
        const Vec3& P = ring[(i + 1) % n];
        const double sq = side(Q);
        const double sp = side(P);
        if (sq >= 0.0)
            out.append(Q);
        if ((sq >= 0.0) != (sp >= 0.0)) {
            const double f = sq / (sq - sp);
            out.append(Vec3{Q.x + (P.x - Q.x) * f, Q.y + (P.y - Q.y) * f, Q.z + (P.z - Q.z) * f});
        }
    }
    return out;
}

int crossingsOfLine(const QList<Vec3>& ring, const Vec3& K, const Vec3& dir)
{
    const int n = static_cast<int>(ring.size());
    const auto inside = [&](const Vec3& p) {
        return (p.x - K.x) * dir.x + (p.y - K.y) * dir.y >= 0.0;
    };
    int count = 0;
    for (int i = 0; i < n; ++i) {
        if (inside(ring[i]) != inside(ring[(i + 1) % n]))
            ++count;
    }
    return count;
}

// The rings of `path` (which lies within `within`), a ring with holes split open through
// its holes: a block or road outline is one simple ring, and a hole read back as a ring
// of its own would stand for ground that the outer ring already covers.
QList<QList<Vec3>> solidRings(const QPainterPath& path, const QPainterPath& within,
                              double minimumArea)
{
    return ringsFromPath(robustIntersectedPieces(path, within), minimumArea);
}

// Trims one ring; appends the result (and any piece split off) to `out`.
void trimRing(QList<Vec3> ring, double width, double minArea, QList<QList<Vec3>>& out)
{
    for (int pass = 0; pass < kTrimPasses; ++pass) {
        ring = lotizacionNormalizeRing(ring);
        if (ring.size() > 3)
            straightenOneSliver(ring, width);
        if (ring.size() <= 2)
            break;
        double angleDeg = 0.0;
        const int k = sharpestCorner(ring, &angleDeg);
        if (k < 0)
            break;
        const int n = static_cast<int>(ring.size());
        const Vec3 C = ring[k];
        const Vec3& P = ring[(k - 1 + n) % n];
        const Vec3& N = ring[(k + 1) % n];
        const double lp = planLength(P.x - C.x, P.y - C.y);
        const double ln = planLength(N.x - C.x, N.y - C.y);
        const double sx = (P.x - C.x) / lp + (N.x - C.x) / ln;
        const double sy = (P.y - C.y) / lp + (N.y - C.y) / ln;
        const double sl = planLength(sx, sy);
        if (sl <= 1e-9)
            break;
        const Vec3 bisector{sx / sl, sy / sl, 0.0};
        const double half = angleDeg * kPi / 360.0;
        double reach = std::min(lp, ln) * std::cos(half);
        if (angleDeg * kPi / 180.0 > 1e-6)
            reach = std::min(reach, width / (2.0 * std::tan(half)));
        const Vec3 K{C.x + reach * bisector.x, C.y + reach * bisector.y, 0.0};
        if (crossingsOfLine(ring, K, bisector) == 2) {
            const QList<Vec3> kept = lotizacionNormalizeRing(clipToHalfPlane(ring, K, bisector));
            if (kept.size() < 3 || std::abs(lotizacionPolygonArea(kept)) < minArea)
                return;
            ring = kept;
            continue;
        }
        const Vec3 across{-bisector.y, bisector.x, 0.0};
        const QList<Vec3> tip{{C.x - bisector.x, C.y - bisector.y, 0.0},
                              {K.x + 2.0 * width * across.x, K.y + 2.0 * width * across.y, 0.0},
                              {K.x - 2.0 * width * across.x, K.y - 2.0 * width * across.y, 0.0}};
        const QPainterPath ringPath = pathFromRing(ring);
        const QList<QList<Vec3>> pieces =
            solidRings(robustSubtracted(ringPath, pathFromRing(tip)), ringPath, minArea);
        if (pieces.isEmpty())
            return;
        ring = pieces.first();
        for (int i = 1; i < pieces.size(); ++i)
            out.append(pieces[i]);
    }
    ring = lotizacionNormalizeRing(ring);
    if (ring.size() > 2)
        out.append(ring);
}

QRectF boundsOf(const QPainterPath& path)
{
    return path.boundingRect();
}

bool pathsOverlap(const QPainterPath& a, const QPainterPath& b)
{
    return boundsOf(a).intersects(boundsOf(b)) && !robustIntersected(a, b).isEmpty();
}

QList<GeneratedBlockRing> ringsOfPiece(const QPainterPath& piece, const RegeneratePass& pass,
                                       const std::optional<LotizacionBlock>& seed)
{
    QList<GeneratedBlockRing> out;
    const QList<QList<Vec3>> rings =
        cleanBlockRings(solidRings(piece, pass.landPath, pass.options.minBlockPieceArea),
                        pass.roadUnion, pass.options);
    for (const QList<Vec3>& ring : rings)
        out.append(GeneratedBlockRing{ring, seed, -1});
    return out;
}

} // namespace

QList<QList<Vec3>> cleanBlockRings(const QList<QList<Vec3>>& rings, const QPainterPath& cutAway,
                                   const LotizacionEngineOptions& options)
{
    if (cutAway.isEmpty())
        return rings;
    const double width = std::max(options.minBlockWidth, 3.0);
    QList<QList<Vec3>> out;
    for (const QList<Vec3>& ring : rings)
        trimRing(ring, width, options.minPieceArea, out);
    return out;
}

void cutBlockRings(RegeneratePass& pass)
{
    const LotizacionSession& session = pass.session;
    QList<GeneratedBlockRing> generated;
    if (session.seed_blocks.isEmpty()) {
        QPainterPath free = pass.landPath;
        if (!pass.roadUnion.isEmpty())
            free = robustSubtracted(free, pass.roadUnion);
        generated = ringsOfPiece(free, pass, std::nullopt);
    } else {
        for (const LotizacionBlock& seed : session.seed_blocks) {
            QPainterPath piece = robustIntersected(pathFromRing(seed.ring), pass.landPath);
            if (!pass.roadUnion.isEmpty())
                piece = robustSubtracted(piece, pass.roadUnion);
            generated += ringsOfPiece(piece, pass, seed);
        }
        std::stable_sort(generated.begin(), generated.end(),
                         [](const GeneratedBlockRing& a, const GeneratedBlockRing& b) {
                             return std::abs(lotizacionPolygonArea(a.ring)) >
                                    std::abs(lotizacionPolygonArea(b.ring));
                         });
    }
    pass.generatedRings = generated;
}

void placeRigidBlocks(RegeneratePass& pass)
{
    LotizacionSession& session = pass.session;
    const LotizacionEngineOptions& options = pass.options;
    const double roadWidth = std::max(session.auto_layout.road_width, 0.5);
    for (int i = 0; i < session.rigid_blocks.size(); ++i) {
        const LotizacionRigidBlock& rigid = session.rigid_blocks[i];
        QList<Vec3> outline = lotizacionNormalizeRing(rigid.rotatedRing());
        if (outline.size() < 3)
            continue;
        QPainterPath outlinePath = pathFromRing(outline);
        // A rigid block sticking out of the land keeps its largest piece inside; the
        // nanometre grid of the booleans leaves a rounding sliver on shared edges.
        if (pathArea(robustSubtracted(outlinePath, pass.landPath), 0.0) > 1e-6) {
            const QList<QList<Vec3>> inside = ringsFromPath(
                robustIntersected(outlinePath, pass.landPath), options.minBlockPieceArea);
            if (inside.isEmpty())
                continue;
            outline = inside.first();
            outlinePath = pathFromRing(outline);
        }
        const QRectF outlineBounds = boundsOf(outlinePath);

        // The zone the rigid block claims: its outline grown by one road width.
        QPainterPathStroker stroker;
        stroker.setWidth(2.0 * roadWidth);
        stroker.setJoinStyle(Qt::MiterJoin);
        stroker.setMiterLimit(2.0);
        QPainterPath stroke = stroker.createStroke(outlinePath);
        stroke.setFillRule(Qt::WindingFill);
        QPainterPath zone = robustUnited(stroke, outlinePath);
        if (zone.isEmpty() || !boundsOf(zone).contains(outlineBounds))
            zone = outlinePath;
        const QRectF zoneBounds = boundsOf(zone);

        QPainterPath replaced;
        const Vec3 pivot{rigid.pivot.x, rigid.pivot.y, 0.0};
        for (int k = 0; k < pass.generatedRings.size(); ++k) {
            const GeneratedBlockRing& g = pass.generatedRings[k];
            if (g.rigidIndex < 0 && pointInRing(pivot, g.ring)) {
                replaced = pathFromRing(g.ring);
                pass.generatedRings.removeAt(k);
                break;
            }
        }

        QList<GeneratedBlockRing> kept;
        for (const GeneratedBlockRing& g : pass.generatedRings) {
            const QPainterPath ringPath = pathFromRing(g.ring);
            if (g.rigidIndex >= 0 || !boundsOf(ringPath).intersects(zoneBounds) ||
                robustIntersected(ringPath, zone).isEmpty()) {
                kept.append(g);
                continue;
            }
            for (const QList<Vec3>& piece :
                 solidRings(robustSubtracted(ringPath, zone), ringPath, options.minBlockPieceArea))
                kept.append(GeneratedBlockRing{piece, g.seed, -1});
        }
        pass.generatedRings = kept;

        QPainterPath band = robustIntersected(robustSubtracted(zone, outlinePath), pass.landPath);
        if (!replaced.isEmpty())
            band = robustUnited(band, robustSubtracted(replaced, outlinePath));
        // The ground of rigid blocks placed before stays block: no ring road over it.
        for (const GeneratedBlockRing& g : pass.generatedRings) {
            if (g.rigidIndex >= 0)
                band = robustSubtracted(band, pathFromRing(g.ring));
        }
        // The band surrounds the rigid block: read back in pieces without the hole.
        for (const QList<Vec3>& ring : solidRings(band, pass.landPath, options.minPieceArea)) {
            LotizacionRoadPreview road;
            road.id = QStringLiteral("giro_%1").arg(i + 1);
            road.name = QStringLiteral("Vía alrededor de manzana girada");
            road.polygon = ring;
            road.width = roadWidth;
            road.owner_index = -1;
            session.road_polygons.append(road);
        }

        for (int r = static_cast<int>(session.road_polygons.size()) - 1; r >= 0; --r) {
            const QPainterPath roadPath = pathFromRing(session.road_polygons[r].polygon);
            if (!pathsOverlap(roadPath, outlinePath))
                continue;
            const QList<QList<Vec3>> pieces =
                solidRings(robustSubtracted(roadPath, outlinePath), roadPath, options.minPieceArea);
            if (pieces.isEmpty()) {
                session.road_polygons.removeAt(r);
                continue;
            }
            LotizacionRoadPreview& road = session.road_polygons[r];
            road.polygon = pieces.first();
            road.bulges.clear();
            const LotizacionRoadPreview copy = road;
            for (int k = 1; k < pieces.size(); ++k) {
                LotizacionRoadPreview extra = copy;
                extra.polygon = pieces[k];
                session.road_polygons.append(extra);
            }
        }

        pass.generatedRings.append(GeneratedBlockRing{outline, std::nullopt, i});
    }
}

} // namespace Velmo::lotengine
