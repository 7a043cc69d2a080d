// Topology analysis of a dense subdivision: 2,000 lots of 8 m x 20 m in blocks of
// 2 x 10 lots separated by 12 m streets, neighbours sharing sides and corners exactly
// (so every shared corner and side is a finding), and one lot in seven with a corner
// nudged 0.02 m so that node and near-parallel checks have work. UTM-like coordinates.
//
// Run: build/bench/velmo_topology_bench --benchmark_repetitions=3

#include "lots/tools/TopologyAnalyzer.h"
#include "model/Project.h"

#include <benchmark/benchmark.h>

namespace
{

constexpr int kColumns = 50;
constexpr int kRows = 40;

Velmo::Project makeSubdivision()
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
            if ((row * kColumns + col) % 7 == 3)
                lot.vertices[2].pos.x += 0.02;
            project.lots.append(lot);
        }
    }
    return project;
}

void BM_AnalyzeDenseSubdivision(benchmark::State& state)
{
    const Velmo::Project project = makeSubdivision();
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

} // namespace

BENCHMARK_MAIN();
