#include "lots/lotizacion/engine/LotizacionAporteStrips.h"

#include "lots/lotizacion/LotizacionGeometry.h"
#include "lots/lotizacion/engine/LotizacionPaths.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Velmo::lotengine
{

ProjectedExtent projectedExtent(const QList<Vec3>& ring, const Vec3& axis)
{
    ProjectedExtent e{std::numeric_limits<double>::infinity(),
                      -std::numeric_limits<double>::infinity()};
    for (const Vec3& p : ring) {
        const double s = p.x * axis.x + p.y * axis.y;
        e.min = std::min(e.min, s);
        e.max = std::max(e.max, s);
    }
    return e;
}

QList<Vec3> bandRectangle(const Vec3& axis, double s0, double s1, double tMin, double tMax)
{
    const double lo = std::min(s0, s1);
    const double hi = std::max(s0, s1);
    const Vec3 n{-axis.y, axis.x, 0};
    const auto at = [&](double s, double t) {
        return Vec3{s * axis.x + t * n.x, s * axis.y + t * n.y, 0};
    };
    return {at(lo, tMin - 5), at(hi, tMin - 5), at(hi, tMax + 5), at(lo, tMax + 5)};
}

QList<Vec3> carveStrip(AporteBlockState& block, double target, double minDepth,
                       const QPointF& anchor, double lotFront, double lotArea)
{
    const QList<Vec3> ring = block.availableRing;
    if (ring.size() < 3 || block.availableArea <= 1e-9)
        return {};
    const Vec3& u = block.axis;
    const Vec3 n{-u.y, u.x, 0};
    const ProjectedExtent along = projectedExtent(ring, u);
    const ProjectedExtent across = projectedExtent(ring, n);
    const double sMin = along.min, sMax = along.max, tMin = across.min, tMax = across.max;
    const double length = sMax - sMin;
    const double sa = u.x * anchor.x() + u.y * anchor.y();
    const bool fromMax = std::abs(sa - sMin) >= std::abs(sa - sMax);
    const double start = fromMax ? sMax : sMin;
    const double farEnd = fromMax ? sMin : sMax;
    const auto position = [&](double depth) { return fromMax ? start - depth : start + depth; };

    const QPainterPath ringPath = pathFromRing(ring);
    const auto bandRings = [&](double s0, double s1) {
        return ringsFromPath(
            robustIntersected(ringPath, pathFromRing(bandRectangle(u, s0, s1, tMin, tMax))));
    };
    const auto bandArea = [&](double s0, double s1) {
        double sum = 0.0;
        for (const QList<Vec3>& r : bandRings(s0, s1))
            sum += std::abs(lotizacionPolygonArea(r));
        return sum;
    };

    double lo = 0.0, hi = length;
    for (int step = 0; step < 40; ++step) {
        const double mid = (lo + hi) / 2;
        if (target > bandArea(start, position(mid)))
            lo = mid;
        else
            hi = mid;
    }
    const double depth = std::max(minDepth, hi);
    const double pieceArea = bandArea(start, position(depth));
    const double rest = length - depth;
    if (2 * lotFront - 0.01 > rest || 4 * lotArea - 0.5 > block.availableArea - pieceArea) {
        block.availableRing.clear();
        block.availableArea = 0.0;
        return ring;
    }
    const double k = std::floor((rest + 0.01) / lotFront);
    const double extra = std::max(0.0, rest - k * lotFront);
    const double cut = position(length - k * lotFront - std::min(0.02, extra));
    const QList<QList<Vec3>> pieces = bandRings(start, cut);
    if (pieces.isEmpty())
        return {};
    const QList<QList<Vec3>> rests = bandRings(cut, farEnd);
    if (rests.isEmpty()) {
        block.availableRing.clear();
        block.availableArea = 0.0;
    } else {
        block.availableRing = rests.first();
        block.availableArea = std::abs(lotizacionPolygonArea(rests.first()));
    }
    return pieces.first();
}

double recordAportePiece(LotizacionBlock& block, LotizacionAporte& aporte, int aporteIndex,
                         const QList<Vec3>& piece)
{
    if (piece.size() <= 2)
        return 0.0;
    block.aporte_pieces.append(qMakePair(aporteIndex, piece));
    ++aporte.piezas_ubicadas;
    aporte.anclas_resueltas.append(interiorPointOfRing(piece));
    return std::abs(lotizacionPolygonArea(piece));
}

double placePiece(AporteBlockState& state, LotizacionBlock& block, LotizacionAporte& aporte,
                  int aporteIndex, double target, const QPointF& siteCentre, double lotFront,
                  double lotArea)
{
    const QList<Vec3> piece =
        carveStrip(state, target, aporte.ancho_minimo, siteCentre, lotFront, lotArea);
    return recordAportePiece(block, aporte, aporteIndex, piece);
}

} // namespace Velmo::lotengine
