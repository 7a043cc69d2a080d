// Lots of blocks with the per-block generator, cold (no cache): one 100 × 45 m block of
// 26 lots, the 40 blocks of a 20 ha grid, and the rule suggestion with the full search
// and the angle trials on that block (a rule dialog command). Then the regeneration of a
// whole 20 ha design of about 40 blocks and 800 lots: cold (no previous result), and
// after one road end moved with the stored layout search reused (a grip drag); the
// counter "relaid" is the number of blocks whose lots were generated again. Last, the same
// land under the automatic street grid in the adaptive style: the layout search (36
// passes) and, once stored, its reuse while the user drags a road end. UTM zone 18 S
// coordinates, lots of 8 × 20 m.
//
// Run: build/bench/velmo_lotizacion_bench --benchmark_min_time=1

#include "lots/lotizacion/engine/LotizacionBlockLots.h"
#include "lots/lotizacion/engine/LotizacionEngine.h"
#include "lots/lotizacion/engine/LotizacionPaths.h"

#include <benchmark/benchmark.h>

#include <QSet>

namespace
{

constexpr double kE = 280000.0;
constexpr double kN = 8660000.0;

Velmo::LotizacionLotRule rule()
{
    Velmo::LotizacionLotRule r;
    r.frente_ideal = 8;
    r.fondo_ideal = 20;
    r.area_ideal = 160;
    return r;
}

Velmo::LotizacionBlock rectangle(const QString& id, double x, double y, double w, double h)
{
    Velmo::LotizacionBlock block;
    block.id = id;
    block.name = id;
    block.ring = {{kE + x, kN + y, 0},
                  {kE + x + w, kN + y, 0},
                  {kE + x + w, kN + y + h, 0},
                  {kE + x, kN + y + h, 0}};
    return block;
}

void BM_OneBlock26Lots(benchmark::State& state)
{
    const Velmo::LotizacionBlock block = rectangle("mz_a", 0, 0, 100, 45);
    const Velmo::LotizacionLotRule r = rule();
    const Velmo::LotizacionEngineOptions options;
    qsizetype lots = 0;
    for (auto _ : state) {
        const Velmo::lotengine::LocalPathFrame frame(block.ring);
        QList<Velmo::LotizacionLotPreview> remnants;
        const QList<Velmo::LotizacionLotPreview> cut =
            Velmo::lotengine::generateLotsForBlockInternal(block, r, options, &remnants);
        lots = cut.size();
        benchmark::DoNotOptimize(cut.data());
    }
    state.counters["lots"] = static_cast<double>(lots);
}
BENCHMARK(BM_OneBlock26Lots)->Unit(benchmark::kMillisecond);

void BM_Grid20ha40Blocks(benchmark::State& state)
{
    // 8 columns × 5 rows of 90 × 40 m blocks (22 lots each) between 11.4 m streets:
    // about 20.8 ha and 880 lots.
    QList<Velmo::LotizacionBlock> blocks;
    for (int c = 0; c < 8; ++c)
        for (int r = 0; r < 5; ++r)
            blocks.append(
                rectangle(QStringLiteral("mz_%1_%2").arg(c).arg(r), c * 101.4, r * 51.4, 90, 40));
    const Velmo::LotizacionLotRule lotRule = rule();
    const Velmo::LotizacionEngineOptions options;
    qsizetype lots = 0;
    for (auto _ : state) {
        const Velmo::lotengine::LocalPathFrame frame(blocks.first().ring);
        QList<Velmo::LotizacionLotPreview> remnants;
        lots = 0;
        for (const Velmo::LotizacionBlock& block : blocks)
            lots +=
                Velmo::lotengine::generateLotsForBlockInternal(block, lotRule, options, &remnants)
                    .size();
        benchmark::DoNotOptimize(remnants.data());
    }
    state.counters["lots"] = static_cast<double>(lots);
}
BENCHMARK(BM_Grid20ha40Blocks)->Unit(benchmark::kMillisecond);

void BM_SuggestRuleFullSearchAngles(benchmark::State& state)
{
    const Velmo::LotizacionBlock block = rectangle("mz_a", 0, 0, 100, 45);
    Velmo::LotizacionRuleSuggestionOptions switches;
    switches.fullSearch = true;
    switches.tryAngles = true;
    const Velmo::LotizacionEngineOptions options;
    for (auto _ : state) {
        const Velmo::LotizacionRuleSuggestion s =
            Velmo::LotizacionEngine::suggestLotRule(block, rule(), {}, options, switches);
        benchmark::DoNotOptimize(s.score);
    }
}
BENCHMARK(BM_SuggestRuleFullSearchAngles)->Unit(benchmark::kMillisecond);

// A 460 × 420 m land (19.3 ha) crossed by four north-south and seven east-west 11.4 m
// axes: 40 blocks of about 80 × 40 m, two rows of 8 × 20 m lots each, under one seed
// block that gives them their rule.
Velmo::LotizacionSession design20ha()
{
    Velmo::LotizacionSession session;
    session.base_ring = {
        {kE, kN, 0}, {kE + 460, kN, 0}, {kE + 460, kN + 420, 0}, {kE, kN + 420, 0}};
    session.street_front_base_edge_indices = {0};
    const auto axis = [](const QString& id, double x0, double y0, double x1, double y1) {
        Velmo::LotizacionRoadAxis a;
        a.id = id;
        a.points = {{kE + x0, kN + y0, 0}, {kE + x1, kN + y1, 0}};
        a.width = 11.4;
        return a;
    };
    for (int k = 0; k < 4; ++k) {
        const double x = 85.7 + k * 91.4;
        session.road_axes.append(axis(QStringLiteral("ns%1").arg(k + 1), x, -5, x, 425));
    }
    for (int k = 0; k < 7; ++k) {
        const double y = 45.7 + k * 51.4;
        session.road_axes.append(axis(QStringLiteral("ew%1").arg(k + 1), -5, y, 465, y));
    }
    session.auto_layout.lot_rule = rule();
    // The user's outline of the whole land carries the lot rule every block takes.
    Velmo::LotizacionBlock seed;
    seed.id = QStringLiteral("semilla");
    seed.ring = session.base_ring;
    seed.area = 460.0 * 420.0;
    seed.has_rule = true;
    seed.custom_rule = true;
    seed.rule = rule();
    session.seed_blocks.append(seed);
    return session;
}

// Times regenerations of the design from scratch (no previous result, no stored search).
void timeColdRegeneration(benchmark::State& state, const Velmo::LotizacionSession& design)
{
    Velmo::LotizacionSession session;
    for (auto _ : state) {
        session = design;
        Velmo::LotizacionEngine::regenerate(session, {});
        benchmark::DoNotOptimize(session.lots.size());
    }
    state.counters["blocks"] = double(session.blocks.size());
    state.counters["lots"] = double(session.lots.size());
}

void BM_Regenerate20haCold(benchmark::State& state)
{
    timeColdRegeneration(state, design20ha());
}
BENCHMARK(BM_Regenerate20haCold)->Unit(benchmark::kMillisecond);

// Regenerates the design and marks its lots, then times regenerations after the north
// end of axis `axisId` moved 3 m east, with the stored layout search reused as during a
// grip drag. "relaid" counts the blocks whose lots lost the mark (were generated again).
void timeRoadEndMove(benchmark::State& state, Velmo::LotizacionSession settled,
                     const QString& axisId)
{
    Velmo::LotizacionEngine::regenerate(settled, {});
    for (Velmo::LotizacionLotPreview& lot : settled.lots)
        lot.quality_warning = QStringLiteral("previo");
    Velmo::LotizacionEngineOptions drag;
    drag.reuseAdaptiveSearch = true;
    Velmo::LotizacionSession session;
    for (auto _ : state) {
        state.PauseTiming();
        session = settled;
        for (Velmo::LotizacionRoadAxis& axis : session.road_axes)
            if (axis.id == axisId)
                axis.points.last().x += 3.0;
        state.ResumeTiming();
        Velmo::LotizacionEngine::regenerate(session, drag);
        benchmark::DoNotOptimize(session.lots.size());
    }
    QSet<QString> relaid;
    for (const Velmo::LotizacionLotPreview& lot : session.lots)
        if (lot.quality_warning != QStringLiteral("previo"))
            relaid.insert(lot.block_id);
    state.counters["blocks"] = double(session.blocks.size());
    state.counters["relaid"] = double(relaid.size());
}

void BM_Regenerate20haAfterRoadEndMove(benchmark::State& state)
{
    timeRoadEndMove(state, design20ha(), QStringLiteral("ns2"));
}
BENCHMARK(BM_Regenerate20haAfterRoadEndMove)->Unit(benchmark::kMillisecond);

// The same land laid out by the automatic street grid in the adaptive style (the search
// over 3 × 3 grid shifts and the four head-strip choices: 36 passes), with one road the
// user drew across it.
Velmo::LotizacionSession adaptiveDesign20ha()
{
    Velmo::LotizacionSession session = design20ha();
    session.road_axes.clear();
    Velmo::LotizacionRoadAxis own;
    own.id = QStringLiteral("propia");
    own.points = {{kE + 230, kN - 5, 0}, {kE + 230, kN + 425, 0}};
    own.width = 11.4;
    session.road_axes.append(own);
    Velmo::LotizacionAutoLayout& layout = session.auto_layout;
    layout.auto_streets = true;
    layout.auto_orientation = false;
    layout.block_style = 1; // "adaptado"
    layout.end_style = 0;   // "automatico"
    layout.lots_per_row = 10;
    return session;
}

void BM_Adaptive20haSearch(benchmark::State& state)
{
    timeColdRegeneration(state, adaptiveDesign20ha());
}
BENCHMARK(BM_Adaptive20haSearch)->Unit(benchmark::kMillisecond);

void BM_Adaptive20haReuseAfterRoadEndMove(benchmark::State& state)
{
    // The user's road moves: the search key changes, the stored search is reused.
    timeRoadEndMove(state, adaptiveDesign20ha(), QStringLiteral("propia"));
}
BENCHMARK(BM_Adaptive20haReuseAfterRoadEndMove)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
