// The lot tools over a dense subdivision: 2,000 lots of 8 m x 20 m in blocks of 2 x 10
// lots separated by 12 m streets, neighbours sharing sides and corners exactly.
// - Topology analysis (every shared corner and side is a finding), with one lot in seven
//   given a corner nudged 0.02 m so that node and near-parallel checks have work.
// - Neighbour (colindante) detection over all lots followed by the cardinal lindero
//   assignment of every lot, as the "detect and assign" command does.
// UTM-like coordinates.
//
// Run: build/bench/velmo_lot_tools_bench --benchmark_repetitions=3

#include "lots/tools/ColindantesDetector.h"
#include "lots/tools/TopologyAnalyzer.h"
#include "model/Project.h"

#include <benchmark/benchmark.h>

namespace
{

constexpr int kColumns = 50;
constexpr int kRows = 40;

Velmo::Project makeSubdivision(bool nudged)
{
    Velmo::Project project;
    const double e0 = 280000.0;
    const double n0 = 8660000.0;
    for (int row = 0; row < kRows; ++row) {
        for (int col = 0; col < kColumns; ++col) {
            // Blocks of 10 columns and 2 rows, with a street between blocks.
            const double x = e0 + col * 8.0 + (col / 10) * 12.0;
            const double y = n0 + row * 20.0 + (row / 2) * 12.0;
            Velmo::Lot lot;
            const double corners[4][2] = {{x, y}, {x + 8.0, y}, {x + 8.0, y + 20.0}, {x, y + 20.0}};
            for (int k = 0; k < 4; ++k) {
                Velmo::Vertex v;
                v.id = QStringLiteral("P%1").arg(k + 1);
                v.pos = Velmo::Vec3{corners[k][0], corners[k][1], 0.0};
                lot.vertices.append(v);
            }
            lot.display_name = QStringLiteral("Lote %1").arg(row * kColumns + col + 1);
            if (nudged && (row * kColumns + col) % 7 == 3)
                lot.vertices[2].pos.x += 0.02;
            project.lots.append(lot);
        }
    }
    return project;
}

void BM_AnalyzeDenseSubdivision(benchmark::State& state)
{
    const Velmo::Project project = makeSubdivision(true);
    const Velmo::TopologySettings settings;
    int issues = 0;
    for (auto _ : state) {
        const Velmo::TopologyReport report = Velmo::TopologyAnalyzer::analyze(project, settings);
        issues = report.issues.size();
        benchmark::DoNotOptimize(issues);
    }
    state.counters["lots"] = project.lots.size();
    state.counters["issues"] = issues;
}
BENCHMARK(BM_AnalyzeDenseSubdivision)->Unit(benchmark::kMillisecond);

void BM_DetectColindantesAndAssignLinderos(benchmark::State& state)
{
    const QList<Velmo::Lot> lots = makeSubdivision(false).lots;
    const Velmo::ColindantesDetectionParams params;
    QList<Velmo::Lot> work;
    for (auto _ : state) {
        state.PauseTiming();
        work = lots;
        state.ResumeTiming();
        Velmo::ColindantesDetector::detectAll(work, params);
        for (Velmo::Lot& lot : work)
            Velmo::ColindantesDetector::assignLinderos(lot, Velmo::ColindantesDetector::NORTE, 2,
                                                       Velmo::ColindantesCaseAsIs);
        benchmark::DoNotOptimize(work.first().linderos.size());
    }
    qsizetype linderos = 0;
    for (const Velmo::Lot& lot : work)
        linderos += lot.linderos.size();
    state.counters["lots"] = double(work.size());
    state.counters["linderos"] = double(linderos);
}
BENCHMARK(BM_DetectColindantesAndAssignLinderos)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
