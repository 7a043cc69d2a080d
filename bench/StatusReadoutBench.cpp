// The status bar's cursor readout under a stream of cursor positions: 10,000 calls of
// StatusBar::updateCoordinates on a shown main-window bar, each with a new position,
// so every call formats two numbers and replaces the label's text and parts. The goal
// is under 16 ms per 100 updates. A second case processes events (relayout, repaint) after each
// update.
//
// Run: QT_QPA_PLATFORM=offscreen build/bench/velmo_status_readout_bench

#include "ui/StatusBar.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMainWindow>

namespace
{

// A stream of cursor positions into the readout. With the second argument 0 the events
// are processed once per stream (the repaints the updates asked for); with 1 after every
// update, so each update's relayout and repaint reach the screen before the next one.
void BM_ReadoutUpdates(benchmark::State& state)
{
    QMainWindow window;
    auto* bar = new StatusBar(nullptr, StatusBar::Full);
    window.setStatusBar(bar);
    window.resize(1400, 300);
    window.show();
    QApplication::processEvents();
    const int updates = static_cast<int>(state.range(0));
    const bool repaintEach = state.range(1) != 0;
    double east = 500000.0;
    for (auto _ : state) {
        for (int i = 0; i < updates; ++i) {
            east += 0.37;
            bar->updateCoordinates(east, 8650000.0 + i * 0.11);
            if (repaintEach)
                QApplication::processEvents();
        }
        if (!repaintEach)
            QApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations() * updates);
}
BENCHMARK(BM_ReadoutUpdates)
    ->ArgNames({"updates", "repaint_each"})
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
