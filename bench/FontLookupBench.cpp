// Font lookups as painting asks for them: the same few names again and again on each
// paint thread. "Memo" answers from the calling thread's memo (no lock); "Threads" does
// the same on several threads at once, which must not slow each thread down as a shared
// lock would; "AfterChange" raises the generation before every lookup, so each one
// rebuilds the inventory of installed families and computes the answer afresh.
//
// Run: QT_QPA_PLATFORM=offscreen build/bench/velmo_font_lookup_bench --benchmark_min_time=1

#include "cad/text/FontManager.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QGuiApplication>

namespace
{

const QString Names[] = {
    QStringLiteral("Arial"),
    QStringLiteral("romans.shx"),
    QStringLiteral("DejaVu Sans"),
    QStringLiteral("Calibri"),
    QStringLiteral("C:\\Fonts\\times.ttf"),
    QStringLiteral("isocp"),
    QStringLiteral("Liberation Serif"),
    QStringLiteral("Sin Fuente"),
};

Velmo::FontManager& manager()
{
    // A manager of its own: nothing is read, saved or scanned.
    static Velmo::FontManager* const m =
        new Velmo::FontManager(QDir::tempPath() + QStringLiteral("/velmo-bench/font-manager.json"));
    return *m;
}

void BM_ResolveMemo(benchmark::State& state)
{
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(manager().resolve(Names[i % std::size(Names)]));
        ++i;
    }
}
BENCHMARK(BM_ResolveMemo);
BENCHMARK(BM_ResolveMemo)->Name("BM_ResolveMemoThreads")->Threads(4)->UseRealTime();

void BM_ResolveAfterChange(benchmark::State& state)
{
    std::size_t i = 0;
    for (auto _ : state) {
        manager().databaseChanged();
        benchmark::DoNotOptimize(manager().resolve(Names[i % std::size(Names)]));
        ++i;
    }
}
BENCHMARK(BM_ResolveAfterChange);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
