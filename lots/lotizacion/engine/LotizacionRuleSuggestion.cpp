// Lot rule suggestion: other front edges (and lot-line angles) of a block are tried with
// the ordinary lot generator, scored, and the best proposed when it is clearly better.

#include "lots/lotizacion/LotizacionGeometry.h"
#include "lots/lotizacion/engine/LotizacionBlockLots.h"
#include "lots/lotizacion/engine/LotizacionEngine.h"
#include "lots/lotizacion/engine/LotizacionLotServices.h"
#include "lots/lotizacion/engine/LotizacionPaths.h"
#include "lots/lotizacion/engine/LotizacionRegenerateSupport.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Velmo
{

using namespace lotengine;

namespace
{

struct Evaluation {
    LotizacionLotRule rule;
    bool hasLots = false;
    double score = -std::numeric_limits<double>::infinity();
    int lots = 0;
    int remnants = 0;
};

bool sameRule(const LotizacionLotRule& a, const LotizacionLotRule& b)
{
    const auto near = [](double x, double y) { return std::abs(x - y) <= 1e-6; };
    if (a.proportions.size() != b.proportions.size())
        return false;
    for (qsizetype i = 0; i < a.proportions.size(); ++i)
        if (!near(a.proportions[i], b.proportions[i]))
            return false;
    return a.mode == b.mode && near(a.frente_ideal, b.frente_ideal) &&
           near(a.fondo_ideal, b.fondo_ideal) && near(a.area_ideal, b.area_ideal) &&
           a.sizing_priority == b.sizing_priority && near(a.angle_deg, b.angle_deg) &&
           near(a.frente_minimo, b.frente_minimo) && near(a.area_minima, b.area_minima) &&
           a.selected_edge_index == b.selected_edge_index && a.both_sides == b.both_sides &&
           a.remainder_policy == b.remainder_policy && a.cabeceras == b.cabeceras &&
           a.igualar_filas == b.igualar_filas && a.area_exacta == b.area_exacta &&
           a.cantidad_exacta == b.cantidad_exacta && a.repartir_sobrante == b.repartir_sobrante &&
           a.sobrante_al_inicio == b.sobrante_al_inicio && a.filas == b.filas &&
           a.lot_count == b.lot_count && a.uso.trimmed() == b.uso.trimmed() &&
           a.servicio_equipamiento.trimmed() == b.servicio_equipamiento.trimmed();
}

} // namespace

LotizacionRuleSuggestion
LotizacionEngine::suggestLotRule(const LotizacionBlock& block, const LotizacionLotRule& rule,
                                 const QList<LotizacionRoadPreview>& roads,
                                 const LotizacionEngineOptions& options,
                                 const LotizacionRuleSuggestionOptions& switches)
{
    LotizacionRuleSuggestion result;
    result.rule = rule;
    const QList<Vec3> ring = lotizacionNormalizeRing(block.ring);
    if (!block.lotizable || rule.mode == LotizacionLotMode::DesdeEje ||
        rule.mode == LotizacionLotMode::LoteUnico || ring.size() < 3)
        return result;
    const LocalPathFrame frame(block.ring);

    LotizacionLotRule base = rule;
    if (base.mode != LotizacionLotMode::Auto && base.mode != LotizacionLotMode::DesdeBorde)
        base.mode = LotizacionLotMode::Auto;
    base.frente_ideal = std::max(base.frente_ideal, 0.1);
    base.fondo_ideal = std::max(base.fondo_ideal, 0.1);
    if (base.area_ideal <= 0.0)
        base.area_ideal = std::max(base.frente_ideal * base.fondo_ideal, 0.1);
    base.clockwise = true;
    base.angle_deg = std::clamp(base.angle_deg, 15.0, 165.0);

    QList<int> fronts;
    int preferred = -1;
    int facing = -1;
    if (switches.useStreetFronts) {
        fronts = normalizedBlockStreetFrontEdges(block);
        preferred = fronts.isEmpty() ? -1 : preferredStreetFrontEdgeIndex(block);
        facing = edgeFacingRoadIndex(block, roads);
    }
    const int n = static_cast<int>(ring.size());
    QList<int> edges;
    const auto addEdge = [&edges](int e) { lotengine::addCandidateOnce(edges, e); };
    if (base.mode == LotizacionLotMode::DesdeBorde) {
        addEdge(base.selected_edge_index);
    } else {
        addEdge(base.selected_edge_index);
        for (int e : fronts)
            addEdge(e);
        addEdge(facing);
        const bool skipAll = base.sizing_priority == LotizacionLotSizingPriority::SoloFrente &&
                             base.selected_edge_index < 0 && preferred < 0 && facing < 0;
        if (switches.fullSearch && !skipAll) {
            int longest = -1;
            double longestLength = -1.0;
            for (int i = 0; i < n; ++i) {
                const double len =
                    std::hypot(ring[(i + 1) % n].x - ring[i].x, ring[(i + 1) % n].y - ring[i].y);
                if (len > longestLength) {
                    longestLength = len;
                    longest = i;
                }
            }
            addEdge(longest);
            for (int i = 0; i < n; ++i)
                addEdge(i);
        }
    }
    if (edges.isEmpty())
        return result;

    QList<double> angles{base.angle_deg};
    if (switches.tryAngles) {
        for (double a : {90.0, 75.0, 105.0, 60.0, 120.0, 45.0, 135.0}) {
            const double c = std::clamp(a, 15.0, 165.0);
            if (std::none_of(angles.cbegin(), angles.cend(),
                             [c](double x) { return std::abs(x - c) <= 0.05; }))
                angles.append(c);
        }
    }

    const double blockArea = std::max(std::abs(lotizacionPolygonArea(ring)), 1.0);
    const auto evaluate = [&](const LotizacionLotRule& trial) {
        Evaluation ev;
        ev.rule = trial;
        QList<LotizacionLotPreview> remnants;
        const QList<LotizacionLotPreview> lots =
            generateLotsForBlockInternal(block, trial, options, &remnants);
        if (lots.isEmpty())
            return ev;
        ev.hasLots = true;
        ev.lots = static_cast<int>(lots.size());
        ev.remnants = static_cast<int>(remnants.size());
        double lotArea = 0.0;
        int warnings = 0;
        for (const LotizacionLotPreview& lot : lots) {
            lotArea += lot.area;
            if (!lot.quality_warning.trimmed().isEmpty())
                ++warnings;
        }
        double remnantArea = 0.0;
        for (const LotizacionLotPreview& r : remnants)
            remnantArea += r.area;
        const double lotFraction = std::clamp(lotArea / blockArea, 0.0, 1.5);
        const double remnantFraction = std::clamp(remnantArea / blockArea, 0.0, 1.5);
        double deviation = 0.0;
        if (trial.sizing_priority != LotizacionLotSizingPriority::SoloFrente) {
            double target = std::max(options.minPieceArea, 0.1);
            const double byFront = std::max(
                std::max(trial.frente_ideal, 0.1) * std::max(trial.fondo_ideal, 0.1), target);
            if (trial.sizing_priority == LotizacionLotSizingPriority::FrenteFondo)
                target = byFront;
            else
                target = trial.area_ideal > 0.0 ? std::max(trial.area_ideal, target) : byFront;
            for (const LotizacionLotPreview& lot : lots)
                deviation += std::abs(lot.area - target) / target;
            deviation /= static_cast<double>(lots.size());
        }
        double score = 5.0 * ev.lots + 1000.0 * lotFraction - 450.0 * remnantFraction -
                       70.0 * ev.remnants - 80.0 * warnings - 180.0 * deviation;
        if (!fronts.isEmpty())
            score += fronts.contains(trial.selected_edge_index) ? 650.0 : -340.0;
        else if (facing >= 0)
            score += trial.selected_edge_index == facing ? 520.0 : -260.0;
        const double delta = std::abs(trial.angle_deg - base.angle_deg);
        if (!switches.tryAngles && delta > 0.05)
            score -= 1000.0;
        else
            score -= 6.0 * delta;
        ev.score = score;
        return ev;
    };

    LotizacionLotRule current = base;
    if (current.selected_edge_index < 0 && current.mode == LotizacionLotMode::Auto)
        current.selected_edge_index = edges.first();
    const Evaluation currentEval = evaluate(current);
    Evaluation best = currentEval;
    for (int e : edges) {
        if (e < 0 || e >= n)
            continue;
        for (double a : angles) {
            LotizacionLotRule trial = base;
            trial.selected_edge_index = e;
            trial.angle_deg = a;
            trial.axis_points.clear();
            const Evaluation ev = evaluate(trial);
            if (ev.hasLots && (!best.hasLots || ev.score > best.score + 1e-6))
                best = ev;
        }
    }
    if (!best.hasLots)
        return result;
    result.rule = best.rule;
    result.score = best.score;
    result.lotCount = best.lots;
    result.remnantCount = best.remnants;
    if (best.score > currentEval.score + 10.0 && !sameRule(best.rule, current)) {
        result.changed = true;
        QStringList parts;
        if (best.rule.selected_edge_index != current.selected_edge_index)
            parts.append(QStringLiteral("frente lado %1").arg(best.rule.selected_edge_index + 1));
        if (std::abs(best.rule.angle_deg - current.angle_deg) > 0.05)
            parts.append(QStringLiteral("angulo %1°").arg(best.rule.angle_deg, 0, 'f', 1));
        if (parts.isEmpty())
            parts.append(QStringLiteral("mejor reticula"));
        result.reason = parts.join(QStringLiteral(", "));
    }
    return result;
}

} // namespace Velmo
