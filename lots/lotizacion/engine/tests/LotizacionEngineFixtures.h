#pragma once

// Blocks and checks shared by the lot generation tests: blocks placed in UTM zone 18 S
// (E ≈ 280 000, N ≈ 8 660 000) and the invariants every generated block must hold.

#include "cad/geometry/PolygonClipper.h"
#include "lots/lotizacion/LotizacionBlocks.h"
#include "lots/lotizacion/LotizacionGeometry.h"
#include "lots/lotizacion/LotizacionPreviews.h"
#include "lots/lotizacion/LotizacionRoadAxis.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Velmo::lotfixtures
{

inline constexpr double kE = 280000.0;
inline constexpr double kN = 8660000.0;

inline QList<Vec3> utmRect(double x0, double y0, double x1, double y1)
{
    return {
        {kE + x0, kN + y0, 0}, {kE + x1, kN + y0, 0}, {kE + x1, kN + y1, 0}, {kE + x0, kN + y1, 0}};
}

inline QList<Vec3> utm(const QList<Vec3>& local)
{
    QList<Vec3> out;
    for (const Vec3& p : local)
        out.append(Vec3{kE + p.x, kN + p.y, p.z});
    return out;
}

// A road axis through local points (metres from the fixtures' origin), named "Calle <id>".
inline LotizacionRoadAxis axisOf(const QString& id, const QList<Vec3>& local, double width)
{
    LotizacionRoadAxis a;
    a.id = id;
    a.name = "Calle " + id;
    a.points = utm(local);
    a.width = width;
    return a;
}

inline LotizacionBlock blockWith(const QString& id, const QList<Vec3>& ring)
{
    LotizacionBlock b;
    b.id = id;
    b.name = id.toUpper();
    b.ring = ring;
    return b;
}

inline LotizacionLotRule rule8x20()
{
    LotizacionLotRule r;
    r.frente_ideal = 8.0;
    r.fondo_ideal = 20.0;
    r.area_ideal = 160.0;
    return r;
}

// Relative polygon for the clipping checks (keeps the integers small).
inline QPolygonF localPolygon(const QList<Vec3>& ring)
{
    QPolygonF p;
    for (const Vec3& v : ring)
        p.append(QPointF(v.x - kE, v.y - kN));
    return p;
}

inline double clippedArea(PolygonBooleanOp op, const QList<QList<Vec3>>& a,
                          const QList<QList<Vec3>>& b)
{
    QList<QPolygonF> pa;
    QList<QPolygonF> pb;
    for (const QList<Vec3>& r : a)
        pa.append(localPolygon(r));
    for (const QList<Vec3>& r : b)
        pb.append(localPolygon(r));
    QList<QPolygonF> out;
    if (!PolygonClipper::boolean(op, pa, pb, PolygonFillRule::NonZero, out))
        return std::nan("");
    double sum = 0.0;
    for (const QPolygonF& p : out)
        sum += PolygonClipper::signedArea(p);
    return std::abs(sum);
}

// Lots disjoint and inside the block; with remnants, lots and remnants cover the block
// but for at most `coverage` m²; no NaN anywhere.
inline ::testing::AssertionResult holdsBlockInvariants(const QList<Vec3>& block,
                                                       const QList<LotizacionLotPreview>& lots,
                                                       const QList<LotizacionLotPreview>* remnants,
                                                       double coverage)
{
    QList<QList<Vec3>> lotRings;
    for (const LotizacionLotPreview& lot : lots) {
        for (const Vec3& p : lot.ring)
            if (!std::isfinite(p.x) || !std::isfinite(p.y))
                return ::testing::AssertionFailure()
                       << "lot " << lot.id.toStdString() << " has a NaN";
        if (!std::isfinite(lot.area) || !std::isfinite(lot.perimeter))
            return ::testing::AssertionFailure()
                   << "lot " << lot.id.toStdString() << " measures NaN";
        lotRings.append(lot.ring);
    }
    for (qsizetype i = 0; i < lotRings.size(); ++i) {
        for (qsizetype j = i + 1; j < lotRings.size(); ++j) {
            const double o =
                clippedArea(PolygonBooleanOp::Intersection, {lotRings[i]}, {lotRings[j]});
            if (!(o <= 0.01))
                return ::testing::AssertionFailure()
                       << "lots " << i << " and " << j << " overlap by " << o;
        }
    }
    const double outside = clippedArea(PolygonBooleanOp::Difference, lotRings, {block});
    if (!(outside <= 0.01))
        return ::testing::AssertionFailure() << "lots reach " << outside << " m² outside the block";
    if (remnants) {
        QList<QList<Vec3>> all = lotRings;
        for (const LotizacionLotPreview& r : *remnants)
            all.append(r.ring);
        const double missing = clippedArea(PolygonBooleanOp::Difference, {block}, all);
        if (!(missing <= coverage))
            return ::testing::AssertionFailure()
                   << missing << " m² of the block is neither lot nor remnant (allowed " << coverage
                   << ")";
    }
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult numberedFrom(const QList<LotizacionLotPreview>& lots,
                                               const QString& blockId, int start)
{
    for (qsizetype i = 0; i < lots.size(); ++i) {
        const QString id = QStringLiteral("%1_lot_%2").arg(blockId).arg(i + 1);
        const QString name = QString::number(std::max(start, 1) + i);
        if (lots[i].id != id || lots[i].name != name)
            return ::testing::AssertionFailure()
                   << "lot " << i << " is " << lots[i].id.toStdString() << " / "
                   << lots[i].name.toStdString() << ", expected " << id.toStdString() << " / "
                   << name.toStdString();
    }
    return ::testing::AssertionSuccess();
}

} // namespace Velmo::lotfixtures
