// The lookup of a lot's current label-edit document (LotAnnotationEditing::current), as
// the canvas makes it for every lot on every frame: 300 lots (a sheet) and 10,000 lots
// (a large subdivision), each a 6-vertex ring, without edits or with committed edits.
// Every lot is looked up once before timing, as the canvas does before it paints, so
// the figures are the steady state of repeated painting.
//
// Run: build/bench/velmo_annotation_bench --benchmark_min_time=1

#include "lots/LotAnnotationDocument.h"
#include "lots/LotAnnotationEditing.h"
#include "model/Lot.h"

#include <benchmark/benchmark.h>

#include <QList>
#include <QString>

#include <cmath>
#include <numbers>

namespace
{

namespace Editing = Velmo::LotAnnotationEditing;

QList<Velmo::Lot> makeLots(int count, bool committed)
{
    QList<Velmo::Lot> lots;
    lots.reserve(count);
    for (int l = 0; l < count; ++l) {
        Velmo::Lot lot;
        const double cx = 500000.0 + 30.0 * (l % 100);
        const double cy = 8500000.0 + 30.0 * (l / 100);
        for (int i = 0; i < 6; ++i) {
            const double angle = 2.0 * std::numbers::pi * i / 6.0;
            Velmo::Vertex v;
            v.id = QStringLiteral("P%1").arg(i + 1);
            v.pos = Velmo::Vec3{cx + 12.0 * std::cos(angle), cy + 12.0 * std::sin(angle), 0.0};
            lot.vertices.append(v);
        }
        if (committed)
            Editing::apply(lot, Editing::current(lot)->state);
        lots.append(lot);
    }
    for (const Velmo::Lot& lot : lots)
        Editing::current(lot);
    return lots;
}

void lookUpAll(benchmark::State& state, bool committed)
{
    const QList<Velmo::Lot> lots = makeLots(int(state.range(0)), committed);
    for (auto _ : state) {
        for (const Velmo::Lot& lot : lots)
            benchmark::DoNotOptimize(Editing::current(lot));
    }
    state.SetItemsProcessed(state.iterations() * lots.size());
}

void BM_CurrentWithoutEdits(benchmark::State& state)
{
    lookUpAll(state, false);
}
BENCHMARK(BM_CurrentWithoutEdits)->Arg(300)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_CurrentCommitted(benchmark::State& state)
{
    lookUpAll(state, true);
}
BENCHMARK(BM_CurrentCommitted)->Arg(300)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Paint workers reading the same 300 lots at once (each thread walks all of them).
const QList<Velmo::Lot>& sharedLots(bool committed)
{
    static const QList<Velmo::Lot> plain = makeLots(300, false);
    static const QList<Velmo::Lot> edited = makeLots(300, true);
    return committed ? edited : plain;
}

void lookUpShared(benchmark::State& state, bool committed)
{
    const QList<Velmo::Lot>& lots = sharedLots(committed);
    for (auto _ : state) {
        for (const Velmo::Lot& lot : lots)
            benchmark::DoNotOptimize(Editing::current(lot));
    }
    state.SetItemsProcessed(state.iterations() * lots.size());
}

void BM_CurrentWithoutEditsShared(benchmark::State& state)
{
    lookUpShared(state, false);
}
BENCHMARK(BM_CurrentWithoutEditsShared)->Threads(1)->Threads(4)->Unit(benchmark::kMicrosecond);

void BM_CurrentCommittedShared(benchmark::State& state)
{
    lookUpShared(state, true);
}
BENCHMARK(BM_CurrentCommittedShared)->Threads(1)->Threads(4)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
