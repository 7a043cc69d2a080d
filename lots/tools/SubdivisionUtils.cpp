#include "lots/tools/SubdivisionUtils.h"

#include "lots/tools/SubdivisionGeometry.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Velmo
{

namespace
{

using namespace SubdivisionGeometry;

QString tr(const char* text)
{
    return QCoreApplication::translate("QObject", text);
}

struct Piece {
    Ring ring;
    double area = 0.0;
    double sortKey = 0.0;
};

// The pieces of a region that are worth a sublot, keyed by their centroid on the axis.
void collectPieces(const QPainterPath& region, double minArea, const QPointF& origin,
                   const QPointF& axis, QList<Piece>& pieces)
{
    for (const QPolygonF& polygon : extractPolygonsFromPath(region, minArea)) {
        Ring ring;
        ring.reserve(polygon.size());
        for (const QPointF& p : polygon)
            ring.append(Vec3{p.x(), p.y(), 0.0});
        ring = sanitizePolygonRing(ring);
        const double area = polygonAreaAbs(ring);
        if (ring.size() < 3 || !(area > minArea))
            continue;
        pieces.append(Piece{std::move(ring), area,
                            QPointF::dotProduct(polygonCentroid2D(polygon) - origin, axis)});
    }
}

bool fail(QString* error, const QString& message)
{
    if (error)
        *error = message;
    return false;
}

// The cuts across the guide (axis u): each cut line runs along the normal and both
// sides are built, the far one becoming the rest to divide.
bool cutPerpendicular(QPainterPath rest, const Ring& ring, int parts, double target, double minArea,
                      const QPointF& origin, const QPointF& u, const QPointF& n,
                      QList<Piece>& pieces, QString* error)
{
    const Vec3 o{origin.x(), origin.y(), 0.0};
    const Vec3 axis{u.x(), u.y(), 0.0};
    const double lo = axisSpanMin(ring, o, axis);
    const double hi = axisSpanMax(ring, o, axis);
    if (!std::isfinite(lo) || !std::isfinite(hi) || std::abs(hi - lo) < 1e-9)
        return fail(error, tr("No se pudo determinar un largo útil para subdividir."));
    double start = lo;
    for (int i = 0; i < parts; ++i) {
        if (rest.isEmpty())
            break;
        if (i == parts - 1) {
            collectPieces(rest, minArea, origin, u, pieces);
            break;
        }
        double low = start;
        double high = hi;
        QPainterPath bestBefore;
        QPainterPath bestAfter;
        double bestError = std::numeric_limits<double>::infinity();
        double bestT = hi;
        for (int step = 0; step < 30 && !(high - low < 1e-5); ++step) {
            const double mid = (low + high) / 2.0;
            auto [before, after] = splitPathByReferenceHalfPlane(
                rest, origin + mid * u, n, origin + ((start + mid) / 2.0) * u);
            const double area = pathAreaAbs(before, minArea);
            if (std::abs(area - target) < bestError) {
                bestError = std::abs(area - target);
                bestBefore = std::move(before);
                bestAfter = std::move(after);
                bestT = mid;
            }
            if (area >= target)
                high = mid;
            else
                low = mid;
        }
        if (bestBefore.isEmpty())
            return fail(error,
                        tr("No se pudo determinar un corte válido para el sublote %1.").arg(i + 1));
        collectPieces(bestBefore, minArea, origin, u, pieces);
        rest = bestAfter;
        start = bestT;
    }
    return true;
}

// The cuts along the guide (axis n): the part below each cut is the half-plane on the
// negative side of the normal, the rest the one on its positive side.
bool cutParallel(QPainterPath rest, const Ring& ring, int parts, double target, double minArea,
                 const QPointF& origin, const QPointF& n, QList<Piece>& pieces, QString* error)
{
    const Vec3 o{origin.x(), origin.y(), 0.0};
    const Vec3 axis{n.x(), n.y(), 0.0};
    const double lo = axisSpanMin(ring, o, axis);
    const double hi = axisSpanMax(ring, o, axis);
    if (!std::isfinite(lo) || !std::isfinite(hi) || std::abs(hi - lo) < 1e-9)
        return fail(error, tr("No se pudo determinar un ancho transversal para subdividir."));
    double start = lo;
    for (int i = 0; i < parts; ++i) {
        if (rest.isEmpty())
            break;
        if (i == parts - 1) {
            collectPieces(rest, minArea, origin, n, pieces);
            break;
        }
        double low = start;
        double high = hi;
        QPainterPath best;
        double bestError = std::numeric_limits<double>::infinity();
        double bestT = hi;
        for (int step = 0; step < 40 && !(high - low < 1e-5); ++step) {
            const double mid = (low + high) / 2.0;
            QPainterPath part =
                intersectRegions(rest, polygonPathFromPolygon(buildHalfPlanePolygonFromNormal(
                                           origin + mid * n, n, rest.boundingRect(), true)));
            const double area = pathAreaAbs(part, minArea);
            if (std::abs(area - target) < bestError) {
                bestError = std::abs(area - target);
                best = std::move(part);
                bestT = mid;
            }
            if (area >= target)
                high = mid;
            else
                low = mid;
        }
        if (best.isEmpty())
            return fail(error,
                        tr("No se pudo determinar un corte válido para el sublote %1.").arg(i + 1));
        collectPieces(best, minArea, origin, n, pieces);
        rest = intersectRegions(rest, polygonPathFromPolygon(buildHalfPlanePolygonFromNormal(
                                          origin + bestT * n, n, rest.boundingRect(), false)));
        start = bestT;
    }
    return true;
}

} // namespace

std::optional<QList<QList<Vec3>>> splitLotByEqualAreas(const Lot& lot, int parts,
                                                       const QList<Vec3>& guide,
                                                       EqualAreaCutMode mode, QString* error)
{
    if (lot.vertices.size() < 3) {
        fail(error, tr("El lote activo no tiene vértices suficientes para subdividir."));
        return std::nullopt;
    }
    if (parts < 2) {
        fail(error, tr("La subdivisión por áreas requiere al menos dos partes."));
        return std::nullopt;
    }
    if (guide.size() < 2) {
        fail(error, tr("Debe definir una guía válida para subdividir por áreas."));
        return std::nullopt;
    }
    const QPointF origin(guide.first().x, guide.first().y);
    const QPointF d(guide.last().x - guide.first().x, guide.last().y - guide.first().y);
    const double length = std::hypot(d.x(), d.y());
    // The negated test also turns away a guide with a coordinate that is not finite.
    if (!(length >= 1e-9)) {
        fail(error, tr("La guía seleccionada no tiene longitud válida."));
        return std::nullopt;
    }
    const QPointF u = d / length;
    const QPointF n(-u.y(), u.x());

    const Ring ring = sanitizePolygonRing(straightLotRing(lot));
    const double area = polygonAreaAbs(ring);
    const QPainterPath region = polygonPathFromRing(ring);
    if (ring.size() < 3 || !(area > 1e-9) || region.isEmpty()) {
        fail(error, tr("No se pudo construir la geometría base del lote activo."));
        return std::nullopt;
    }
    const double target = area / parts;
    const double minArea = std::max(1e-4, 1e-8 * area);

    QList<Piece> pieces;
    const bool cut =
        mode == EqualAreaCutMode::Parallel
            ? cutParallel(region, ring, parts, target, minArea, origin, n, pieces, error)
            : cutPerpendicular(region, ring, parts, target, minArea, origin, u, n, pieces, error);
    if (!cut)
        return std::nullopt;

    if (pieces.isEmpty()) {
        fail(error, tr("La subdivisión por áreas no produjo sublotes válidos."));
        return std::nullopt;
    }
    if (pieces.size() > parts) {
        std::sort(pieces.begin(), pieces.end(),
                  [](const Piece& a, const Piece& b) { return a.area > b.area; });
        pieces.resize(parts);
    }
    std::sort(pieces.begin(), pieces.end(),
              [](const Piece& a, const Piece& b) { return a.sortKey < b.sortKey; });
    QList<QList<Vec3>> rings;
    rings.reserve(pieces.size());
    for (Piece& piece : pieces)
        rings.append(std::move(piece.ring));
    return rings;
}

} // namespace Velmo
