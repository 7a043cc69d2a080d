#include "lots/lotizacion/engine/LotizacionBlockLots.h"

#include "lots/lotizacion/LotizacionAportes.h"
#include "lots/lotizacion/LotizacionGeometry.h"
#include "lots/lotizacion/engine/LotizacionEngine.h"
#include "lots/lotizacion/engine/LotizacionFrontCells.h"
#include "lots/lotizacion/engine/LotizacionLotFrame.h"
#include "lots/lotizacion/engine/LotizacionLotServices.h"
#include "lots/lotizacion/engine/LotizacionNumbering.h"
#include "lots/lotizacion/engine/LotizacionPaths.h"
#include "lots/lotizacion/engine/LotizacionRemainders.h"

#include <algorithm>
#include <cmath>

namespace Velmo::lotengine
{

namespace
{

using Priority = LotizacionLotSizingPriority;

// The working values and lists of one generation.
struct Generation {
    Generation(const LotizacionBlock& b, const LotizacionLotRule& r,
               const LotizacionEngineOptions& o, QList<LotizacionLotPreview>* rem,
               QList<Vec3> blockRing)
        : block(b), rule(r), options(o), remnants(rem), ring(std::move(blockRing))
    {
    }

    const LotizacionBlock& block;
    const LotizacionLotRule& rule;
    const LotizacionEngineOptions& options;
    QList<LotizacionLotPreview>* remnants;
    Basis frame;
    QList<Vec3> ring;
    QList<Vec3> areaRing;
    QPainterPath blockPath;
    QPainterPath areaPath;
    bool hasUnchamfered = false;
    double W = 0.0;
    double D = 0.0;
    double A = 0.0;
    double Fl = 0.0;
    double T = 0.0;
    int N = 1;
    int R = 0;
    double tau = 0.0;
    QList<LotizacionLotPreview> lots;
    QList<double> targetAreas;
    QList<double> targetFronts;
    QList<QList<Vec3>> placedPieces;
    double placedArea = 0.0;
    QList<QList<Vec3>> unplacedPieces;
    QList<DepthInterval> rows;

    double depthLow(double a) const
    {
        return std::abs(a - frame.depthMin) <= tau + 1e-7 ? a - tau : a;
    }
    double depthHigh(double b) const
    {
        return std::abs(b - frame.depthMax) <= tau + 1e-7 ? b + tau : b;
    }

    void addRow(double a, double b)
    {
        double lo = std::clamp(std::min(a, b), frame.depthMin, frame.depthMax);
        double hi = std::clamp(std::max(a, b), frame.depthMin, frame.depthMax);
        if (hi - lo > 1e-9)
            rows.append(DepthInterval{lo, hi});
    }

    // The frame layout of one row: breaks every Fl from frontMin, the last at frontMax,
    // each cell cut out of the block and filed as a lot, a remnant or a candidate.
    void cutRow(const DepthInterval& row)
    {
        QList<double> breaks;
        for (int j = 0; j < N; ++j)
            breaks.append(frame.frontMin + j * Fl);
        breaks.append(frame.frontMax);
        const double d0 = depthLow(row.depthFrom);
        const double d1 = depthHigh(row.depthTo);
        for (qsizetype i = 0; i + 1 < breaks.size(); ++i) {
            const bool firstCell = i == 0;
            const bool lastCell = i + 2 == breaks.size();
            const double s0 = firstCell ? breaks[i] - tau : breaks[i];
            const double s1 = lastCell ? breaks[i + 1] + tau : breaks[i + 1];
            const QPainterPath cell = cellPath(frame, s0, s1, d0, d1);
            const QList<QList<Vec3>> pieces =
                ringsFromPath(robustIntersected(blockPath, cell), options.minPieceArea);
            if (pieces.isEmpty())
                continue;
            const double ai = A;
            const double fi = Fl;
            double cornerArea = 0.0;
            if (hasUnchamfered && pieces.size() == 1 && (firstCell || lastCell))
                cornerArea = pathArea(robustIntersected(areaPath, cell), 0.0);
            for (const QList<Vec3>& piece : pieces) {
                LotizacionLotPreview lot = makeLotPreview(
                    QStringLiteral("%1_lot_tmp_%2").arg(block.id).arg(lots.size() + 1), QString(),
                    block, piece, rule.uso, rule.servicio_equipamiento);
                if (cornerArea > lot.area + 1e-6)
                    lot.area_before_chamfer = cornerArea;
                placedPieces.append(piece);
                placedArea += lot.area;
                if (R == 0) {
                    const QString reason =
                        generatedLotRejectionReason(piece, rule, frame, ai, fi, T, options);
                    if (!reason.isEmpty()) {
                        if (remnants && rule.remainder_policy == LotizacionRemainderPolicy::Keep)
                            appendRemnant(*remnants, block, piece,
                                          QStringLiteral("lote descartado: %1").arg(reason));
                        else
                            unplacedPieces.append(piece);
                        continue;
                    }
                }
                lots.append(std::move(lot));
                targetAreas.append(ai);
                targetFronts.append(fi);
            }
        }
    }

    void collectGapStrip(double a, double b, QList<QList<Vec3>>& gaps, double& gapArea) const
    {
        if (b - a <= 1e-6)
            return;
        const double a1 = std::abs(a - frame.depthMin) <= 1e-7 ? a - tau : a;
        const double b1 = std::abs(b - frame.depthMax) <= 1e-7 ? b + tau : b;
        const QPainterPath cell =
            cellPath(frame, frame.frontMin - tau, frame.frontMax + tau, a1, b1);
        for (const QList<Vec3>& piece :
             ringsFromPath(robustIntersected(blockPath, cell), options.minPieceArea)) {
            gapArea += std::abs(lotizacionPolygonArea(piece));
            gaps.append(piece);
        }
    }
};

bool exactMode(const LotizacionLotRule& rule)
{
    return rule.sizing_priority == Priority::AreaIgual && rule.area_exacta && rule.lot_count < 1 &&
           rule.proportions.isEmpty();
}

} // namespace

QList<LotizacionLotPreview> generateLotsForBlockInternal(const LotizacionBlock& block,
                                                         const LotizacionLotRule& rule,
                                                         const LotizacionEngineOptions& options,
                                                         QList<LotizacionLotPreview>* remnants)
{
    const QList<Vec3> ring = lotizacionNormalizeRing(block.ring);
    if (ring.size() < 3)
        return {};
    // A non-finite coordinate would spread into every lot and remnant: such a ring gives
    // nothing (the public entry and input validation report it).
    if (std::any_of(ring.cbegin(), ring.cend(),
                    [](const Vec3& p) { return !std::isfinite(p.x) || !std::isfinite(p.y); }))
        return {};

    if (rule.mode == LotizacionLotMode::LoteUnico) {
        QString name = QString::number(std::max(rule.start_number, 1));
        LotizacionAporteTipo tipo = LotizacionAporteTipo::Otro;
        if (lotizacionAporteTipoDeUso(rule.uso, &tipo)) {
            LotizacionAporte aporte;
            aporte.tipo = tipo;
            name = QStringLiteral("%1-%2").arg(aporte.prefijo(),
                                               lotizacionBlockIdentifier(block.name));
        }
        return {makeLotPreview(QStringLiteral("%1_lot_1").arg(block.id), name, block, ring,
                               rule.uso, rule.servicio_equipamiento)};
    }
    if (!block.lotizable)
        return {};

    Generation g(block, rule, options, remnants, ring);
    const bool built = rule.mode == LotizacionLotMode::DesdeEje
                           ? buildAxisBasis(block, rule, g.frame)
                           : buildBasis(block, rule, g.frame);
    if (!built) {
        if (remnants)
            appendRemnant(*remnants, block, ring);
        return {};
    }
    const Basis& f = g.frame;
    g.W = std::max(f.frontMax - f.frontMin, 0.0);
    g.D = std::max(f.depthMax - f.depthMin, 0.0);
    if (g.W <= 1e-9 || g.D <= 1e-9)
        return {};

    const double F = std::max(rule.frente_ideal, 0.1);
    g.A = effectiveTargetArea(rule, F, std::max(rule.fondo_ideal, 0.1), options.minPieceArea);
    const QList<Vec3> unchamfered = lotizacionNormalizeRing(block.unchamfered_ring);
    g.hasUnchamfered = unchamfered.size() >= 3;
    g.areaRing = g.hasUnchamfered ? unchamfered : ring;
    const double U = ringAreaBelowObliqueD(g.areaRing, f, f.depthMax + 1.0);

    const bool exact = exactMode(rule);
    if (exact && U > 1e-9) {
        int n = rule.cantidad_exacta;
        if (n < 1 && rule.repartir_sobrante)
            n = exactLotCountForArea(U, g.A);
        if (n >= 1)
            g.A = U / n;
    }

    // Row count.
    g.R = rule.filas;
    if (g.R < 0) {
        const double m = exact ? exactLotCountForArea(U, g.A) : std::round(U / std::max(g.A, 0.1));
        if (m < 2) {
            g.R = 1;
        } else {
            const double P =
                g.D * std::abs(f.frontAxis.x * f.depthAxis.y - f.frontAxis.y * f.depthAxis.x);
            const double h = std::ceil(m / 2.0);
            const double r1 = std::max(P / std::max(g.W / m, 1e-6), 1e-6) / 2.5;
            const double r2 = std::max(0.5 * P / std::max(g.W / h, 1e-6), 1e-6) / 2.5;
            g.R = std::abs(std::log(r1)) > std::abs(std::log(r2)) ? 2 : 1;
        }
    }

    // Lots per row and lot depth.
    const double n0 = rule.sizing_priority == Priority::SoloArea
                          ? std::round(g.W / std::max(std::sqrt(g.A), 0.1))
                          : std::round(g.W / F);
    g.N = static_cast<int>(std::clamp(n0, 1.0, 1e6));
    if (rule.frente_minimo > 0.0)
        g.N = std::min(g.N, static_cast<int>(
                                std::clamp(std::floor(g.W / rule.frente_minimo + 1e-9), 0.0, 1e6)));
    if (g.N <= 1) {
        g.N = 1;
        g.Fl = g.W;
    } else {
        g.Fl = g.W / g.N;
    }
    switch (rule.sizing_priority) {
    case Priority::SoloFrente:
        g.T = g.D;
        break;
    case Priority::FrenteArea:
    case Priority::SoloArea:
        g.T = std::max(g.A / g.Fl, 0.1);
        break;
    case Priority::FrenteFondo:
    case Priority::AreaIgual:
        g.T = std::max(rule.fondo_ideal, 0.1);
        break;
    }
    if (g.R != 0)
        g.T = g.D / g.R;

    // Rows.
    const double k1 = options.rowDepthAbsorbFactor;
    const double k2 = options.twoRowDepthFactor;
    const double T = g.T;
    const auto splitPoint = [&]() {
        double S = (f.depthMin + f.depthMax) / 2.0;
        if (rule.sizing_priority == Priority::FrenteFondo) {
            if (g.D > 1.5 * T && g.D - T <= 1.75 * T)
                S = f.depthMin + T;
        } else if (rule.sizing_priority == Priority::AreaIgual && !rule.cabeceras) {
            double H = -1.0;
            if (rule.area_exacta && rule.lot_count <= 0 && rule.proportions.isEmpty()) {
                const int n = exactLotCountForArea(U, g.A);
                if (n <= 1)
                    return std::nan("");
                H = std::ceil(n / 2.0) * std::min(U / n, g.A);
            } else if (rule.igualar_filas) {
                H = U / 2.0;
            }
            if (H >= 0.0 && U > 1e-9) {
                const double c = depthCutForArea(g.areaRing, f, H);
                if (f.depthMin + 0.15 * g.D < c && c < f.depthMax - 0.15 * g.D)
                    S = c;
            }
        }
        return S;
    };
    const auto twoRows = [&]() {
        const double S = splitPoint();
        if (std::isnan(S)) {
            g.addRow(f.depthMin, f.depthMax);
            return;
        }
        g.addRow(f.depthMin, S);
        g.addRow(S, f.depthMax);
    };
    if (rule.mode == LotizacionLotMode::DesdeEje) {
        if (f.depthMin < -1e-9)
            g.addRow(-f.depthMin <= k1 * T ? f.depthMin : -T, 0.0);
        if (f.depthMax > 1e-9)
            g.addRow(0.0, f.depthMax <= k1 * T ? f.depthMax : T);
    } else if (rule.mode == LotizacionLotMode::DesdeBorde) {
        const double d = rule.remainder_policy == LotizacionRemainderPolicy::MergeToNearest
                             ? g.D
                             : (g.D <= k1 * T ? g.D : T);
        if (std::abs(f.depthMax) >= std::abs(f.depthMin))
            g.addRow(f.depthMin, f.depthMin + d);
        else
            g.addRow(f.depthMax - d, f.depthMax);
    } else if (g.R == 1) {
        g.addRow(f.depthMin, f.depthMax);
    } else if (g.R == 2) {
        twoRows();
    } else {
        const double k = rule.sizing_priority == Priority::FrenteFondo &&
                                 rule.remainder_policy == LotizacionRemainderPolicy::MergeToNearest
                             ? std::max(4.0, k2)
                             : k2;
        if (k1 * T >= g.D) {
            g.addRow(f.depthMin, f.depthMax);
        } else if (k * T >= g.D) {
            twoRows();
        } else {
            double firstEnd = f.depthMin + T;
            double secondStart = f.depthMax - T;
            if (rule.sizing_priority == Priority::AreaIgual && !rule.cabeceras &&
                rule.igualar_filas &&
                !(rule.area_exacta && rule.lot_count <= 0 && rule.proportions.isEmpty())) {
                const double A1 = ringAreaBelowObliqueD(g.areaRing, f, f.depthMin + T);
                const double A2 = U - ringAreaBelowObliqueD(g.areaRing, f, f.depthMax - T);
                const double m = 0.15 * T;
                if (A1 > A2 + 1e-9 && A2 > 1e-9) {
                    const double c = depthCutForArea(g.areaRing, f, A2);
                    if (c > f.depthMin + T - m)
                        firstEnd = std::min(c, f.depthMin + T);
                } else if (A2 > A1 + 1e-9 && A1 > 1e-9) {
                    const double c = depthCutForArea(g.areaRing, f, U - A1);
                    if (c < f.depthMax - T + m)
                        secondStart = std::max(c, f.depthMax - T);
                }
            }
            g.addRow(f.depthMin, firstEnd);
            g.addRow(secondStart, f.depthMax);
        }
    }
    if (g.rows.isEmpty())
        g.addRow(f.depthMin, f.depthMax);
    double covered = 1e-6;
    for (const DepthInterval& row : g.rows)
        covered += std::max(row.depthTo - row.depthFrom, 0.0);

    // Cut tolerance.
    if (options.lotCutTolerance > 0.0) {
        g.tau = options.lotCutTolerance;
    } else {
        const double s = rule.area_ideal > 0.0 ? std::sqrt(rule.area_ideal) : 0.0;
        g.tau = std::clamp(0.01 * std::max({s, rule.fondo_ideal, rule.frente_ideal}), 0.02, 0.5);
    }

    g.blockPath = pathFromRing(ring);
    g.areaPath = g.hasUnchamfered ? pathFromRing(unchamfered) : g.blockPath;

    for (const DepthInterval& row : g.rows)
        g.cutRow(row);

    if (remnants) {
        QList<DepthInterval> rows = g.rows;
        std::stable_sort(rows.begin(), rows.end(),
                         [](const DepthInterval& a, const DepthInterval& b) {
                             return a.depthFrom < b.depthFrom;
                         });
        QList<QList<Vec3>> gaps;
        double gapArea = 0.0;
        double d = f.depthMin;
        for (const DepthInterval& row : rows) {
            g.collectGapStrip(d, row.depthFrom, gaps, gapArea);
            d = std::max(d, row.depthTo);
        }
        g.collectGapStrip(d, f.depthMax, gaps, gapArea);

        QList<QList<Vec3>> candidates = gaps;
        const double B = std::abs(lotizacionPolygonArea(ring));
        const double L = B - g.placedArea - gapArea;
        if (L > std::max(0.002 * B, options.minPieceArea)) {
            QPainterPath taken;
            taken.setFillRule(Qt::WindingFill);
            for (const QList<Vec3>& piece : g.placedPieces + gaps)
                taken = taken.isEmpty() ? pathFromRing(piece)
                                        : robustUnited(taken, pathFromRing(piece));
            const QPainterPath rest =
                taken.isEmpty() ? g.blockPath : robustSubtracted(g.blockPath, taken);
            for (const QList<Vec3>& piece : ringsFromPath(rest, options.minPieceArea)) {
                const double a = std::abs(lotizacionPolygonArea(piece));
                if (a <= 1e-9)
                    continue;
                if (!taken.isEmpty() &&
                    pathArea(robustIntersected(pathFromRing(piece), taken), 0.0) >= 0.5 * a)
                    continue;
                if (a <= L + std::max(0.02 * L, options.minPieceArea))
                    candidates.append(piece);
            }
        }
        candidates += g.unplacedPieces;
        LotizacionLotRule policyRule = rule;
        if (g.D > covered &&
            policyRule.remainder_policy == LotizacionRemainderPolicy::MergeToNearest)
            policyRule.remainder_policy = LotizacionRemainderPolicy::Keep;
        applyRemainderPolicy(&g.lots, candidates, block, policyRule, f, g.A, g.Fl, g.T, options,
                             remnants);
    }

    enforceLotMinimums(&g.lots, &g.targetAreas, &g.targetFronts, f, rule, block, remnants);

    for (qsizetype i = 0; i < g.lots.size(); ++i) {
        LotizacionLotPreview& lot = g.lots[i];
        double area = g.A;
        double front = g.Fl;
        if (i < g.targetAreas.size() && i < g.targetFronts.size() && !(g.targetAreas[i] == g.A)) {
            area = g.targetAreas[i];
            front = g.targetFronts[i];
        }
        lot.quality_warning = qualityWarningForLotPreview(lot, f, rule, area, front, g.T, options);
        lot.label_angle_deg = lotLongAxisAngleDeg(lot.ring, f);
    }
    sortAndNumberLotsInU(g.lots, ring, block.id, rule.start_number);
    return g.lots;
}

} // namespace Velmo::lotengine

namespace Velmo
{

QList<LotizacionLotPreview>
LotizacionEngine::generateLotsForBlock(const LotizacionBlock& block, const LotizacionLotRule& rule,
                                       const LotizacionEngineOptions& options)
{
    if (!LotizacionInputGeometry::ringError(block.ring).isEmpty())
        return {};
    const lotengine::LocalPathFrame frame(block.ring);
    return lotengine::generateLotsForBlockInternal(block, rule, options, nullptr);
}

} // namespace Velmo
