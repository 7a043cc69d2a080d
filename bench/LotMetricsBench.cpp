// Metrics cache and technical data table (CDT) rows of 10,000 lots of 8 to 40 vertices
// at UTM-like coordinates, about one side in five curved (bulges of ±0.05 to ±0.3).
// The lots are star-shaped rings with fixed-seed random radii, so runs are comparable.
//
// Run: build/bench/velmo_lots_bench --benchmark_min_time=1

#include "model/Lot.h"

#include <benchmark/benchmark.h>

#include <QList>
#include <QString>

#include <cmath>
#include <numbers>
#include <random>

namespace
{

constexpr int kLotCount = 10000;

QList<Velmo::Lot> makeLots()
{
    std::mt19937 random(20261217u);
    std::uniform_int_distribution<int> vertexCount(8, 40);
    std::uniform_real_distribution<double> radius(8.0, 20.0);
    std::uniform_real_distribution<double> bulge(0.05, 0.3);
    std::uniform_int_distribution<int> curvedSide(0, 4);
    std::uniform_int_distribution<int> sign(0, 1);

    QList<Velmo::Lot> lots;
    lots.reserve(kLotCount);
    for (int l = 0; l < kLotCount; ++l) {
        Velmo::Lot lot;
        const double cx = 500000.0 + 50.0 * (l % 100);
        const double cy = 8500000.0 + 50.0 * (l / 100);
        const int n = vertexCount(random);
        for (int i = 0; i < n; ++i) {
            const double angle = 2.0 * std::numbers::pi * i / n;
            const double r = radius(random);
            Velmo::Vertex v;
            v.id = QStringLiteral("P%1").arg(i + 1);
            v.pos = Velmo::Vec3{cx + r * std::cos(angle), cy + r * std::sin(angle), 0.0};
            if (curvedSide(random) == 0)
                v.bulge = (sign(random) ? 1.0 : -1.0) * bulge(random);
            lot.vertices.append(v);
        }
        lots.append(lot);
    }
    return lots;
}

const QList<Velmo::Lot>& lots()
{
    static const QList<Velmo::Lot> all = makeLots();
    return all;
}

void BM_RecalcMetrics(benchmark::State& state)
{
    const QList<Velmo::Lot>& all = lots();
    for (auto _ : state) {
        for (const Velmo::Lot& lot : all) {
            lot.recalcMetrics();
            benchmark::DoNotOptimize(lot.area);
        }
    }
    state.SetItemsProcessed(state.iterations() * all.size());
}
BENCHMARK(BM_RecalcMetrics)->Unit(benchmark::kMillisecond);

void BM_CdtRows(benchmark::State& state)
{
    const QList<Velmo::Lot>& all = lots();
    for (const Velmo::Lot& lot : all)
        lot.ensureMetrics();
    const QString language = QStringLiteral("es");
    for (auto _ : state) {
        for (const Velmo::Lot& lot : all) {
            const auto rows = lot.generateCDTData(3, 2, 2, true, language, false, {});
            benchmark::DoNotOptimize(rows.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * all.size());
}
BENCHMARK(BM_CdtRows)->Unit(benchmark::kMillisecond);

// What a table refresh after an edit costs: stale metrics first, then the rows.
void BM_MetricsAndCdtRows(benchmark::State& state)
{
    const QList<Velmo::Lot>& all = lots();
    const QString language = QStringLiteral("es");
    for (auto _ : state) {
        for (const Velmo::Lot& lot : all) {
            lot.metricsDirty = true;
            const auto rows = lot.generateCDTData(3, 2, 2, true, language, false, {});
            benchmark::DoNotOptimize(rows.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * all.size());
}
BENCHMARK(BM_MetricsAndCdtRows)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
