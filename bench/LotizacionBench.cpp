// Lots of blocks with the per-block generator, cold (no cache): one 100 × 45 m block of
// 26 lots, the 40 blocks of a 20 ha grid, and the rule suggestion with the full search
// and the angle trials on that block (a rule dialog command). UTM zone 18 S coordinates,
// lots of 8 × 20 m.
//
// Run: build/bench/velmo_lotizacion_bench --benchmark_min_time=1

#include "lots/lotizacion/engine/LotizacionBlockLots.h"
#include "lots/lotizacion/engine/LotizacionEngine.h"
#include "lots/lotizacion/engine/LotizacionPaths.h"

#include <benchmark/benchmark.h>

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

} // namespace

BENCHMARK_MAIN();
