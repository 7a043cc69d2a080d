// Cutting one block into 200 lots with the front-cell layout: a 1000 × 40 m block at
// UTM-like coordinates, lots of 10 × 20 m in two rows, and the same block with a curved
// back (sampled arc) and slanted ends, where cells are widened and end gaps refilled.
//
// Run: build/bench/velmo_lotizacion_bench --benchmark_min_time=1

#include "lots/lotizacion/LotizacionGeometry.h"
#include "lots/lotizacion/engine/LotizacionFrontCells.h"

#include <benchmark/benchmark.h>

namespace
{

Velmo::LotizacionLotRule rule()
{
    Velmo::LotizacionLotRule r;
    r.frente_ideal = 10;
    r.fondo_ideal = 20;
    r.area_ideal = 200;
    r.area_minima = 150;
    return r;
}

Velmo::Vertex corner(double x, double y, double bulge = 0)
{
    Velmo::Vertex v;
    v.pos = Velmo::Vec3{x, y, 0};
    v.bulge = bulge;
    return v;
}

void cutBlock(benchmark::State& state, const Velmo::LotizacionBlock& block)
{
    const Velmo::LotizacionLotRule r = rule();
    const Velmo::LotizacionEngineOptions options;
    qsizetype lots = 0;
    for (auto _ : state) {
        QList<Velmo::lotengine::Ring> remainders;
        const QList<Velmo::lotengine::Ring> cut =
            Velmo::lotengine::frontCellLots(block, r, options, &remainders);
        lots = cut.size();
        benchmark::DoNotOptimize(cut.data());
    }
    state.counters["lots"] = static_cast<double>(lots);
}

void BM_RectangularBlock200Lots(benchmark::State& state)
{
    const double e = 500000.0;
    const double n = 8600000.0;
    Velmo::LotizacionBlock block;
    block.ring = {{e, n, 0}, {e + 1000, n, 0}, {e + 1000, n + 40, 0}, {e, n + 40, 0}};
    cutBlock(state, block);
}
BENCHMARK(BM_RectangularBlock200Lots)->Unit(benchmark::kMillisecond);

void BM_CurvedTrapezoidBlock(benchmark::State& state)
{
    const double e = 500000.0;
    const double n = 8600000.0;
    Velmo::LotizacionBlock block;
    block.ring = Velmo::LotizacionInputGeometry::sampledRing({corner(e, n), corner(e + 1010, n),
                                                              corner(e + 1000, n + 40, 0.02),
                                                              corner(e + 10, n + 40)});
    cutBlock(state, block);
}
BENCHMARK(BM_CurvedTrapezoidBlock)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
