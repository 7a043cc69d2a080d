// Planning distance directrices for a dense subdivision: 2,000 lots of 8 × 16 m in a
// 50 × 40 grid (drawing units, m), each with its two front corners cut by short
// chamfers of about 1.4 m and a short jog in its back side, so that five short sides
// per lot (two chamfers, three sides of the jog) need a directrix; text height 0.5 m,
// leader 2 text heights, 41 lanes.
// The lots are planned one after the other with one shared list of reserved paths,
// as the canvas and the DXF writers do (planSubdivision), or with the indexed
// DirectrixReservedAreas (planSubdivisionIndexed, 2,000 and 20,000 lots of 50 per
// row): its processor time per lot ("cpu_us_per_lot", microseconds) must not grow
// with the number of lots. With a plain list every lot scans the whole list once.
//
// Run: build/bench/velmo_leader_bench

#include "lots/DistanceDirectrices.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QPolygonF>

#include <cmath>
#include <ctime>

namespace
{

struct LotInput {
    QList<QPointF> ring;
    QPainterPath path;
    QList<Velmo::DirectrixSegmentInput> shortSides;
    QPointF interior;
};

QList<LotInput> subdivision(int rows)
{
    QList<LotInput> lots;
    const double width = 8.0;
    const double depth = 16.0;
    for (int row = 0; row < rows; ++row) {
        for (int col = 0; col < 50; ++col) {
            const double x = col * width;
            const double y = row * (depth + 6.0); // a 6 m street between rows
            LotInput lot;
            lot.ring = {{x + 1.0, y},
                        {x + width - 1.0, y},
                        {x + width, y + 1.0},
                        {x + width, y + depth},
                        {x + 4.6, y + depth},
                        {x + 4.6, y + depth - 0.9},
                        {x + 3.4, y + depth - 0.9},
                        {x + 3.4, y + depth},
                        {x, y + depth},
                        {x, y + 1.0}};
            lot.path.addPolygon(QPolygonF(lot.ring));
            lot.path.closeSubpath();
            lot.interior = QPointF(x + width / 2, y + depth / 2);
            for (qsizetype i = 0; i < lot.ring.size(); ++i) {
                const QPointF a = lot.ring[i];
                const QPointF b = lot.ring[(i + 1) % lot.ring.size()];
                const double length = std::hypot(b.x() - a.x(), b.y() - a.y());
                if (length >= 2.0)
                    continue;
                Velmo::DirectrixSegmentInput s;
                s.segmentIndex = int(i);
                s.start = a;
                s.end = b;
                s.anchor = (a + b) / 2;
                s.length = length;
                s.text = QString::number(length, 'f', 2);
                lot.shortSides << s;
            }
            lots << lot;
        }
    }
    return lots;
}

Velmo::DirectrixEngineConfig configFor(const LotInput& lot)
{
    Velmo::DirectrixEngineConfig config;
    config.textHeight = 0.5;
    config.leaderLength = 2.0;
    config.interiorPoint = lot.interior;
    config.laneCount = 41;
    return config;
}

void planSubdivision(benchmark::State& state)
{
    const QList<LotInput> lots = subdivision(40);
    qsizetype plans = 0;
    for (auto _ : state) {
        QList<QPainterPath> reserved;
        plans = 0;
        for (const LotInput& lot : lots)
            plans += Velmo::planDistanceDirectrices(lot.shortSides, configFor(lot), lot.path,
                                                    lot.ring, &reserved)
                         .size();
        benchmark::DoNotOptimize(reserved.data());
    }
    state.counters["lots"] = double(lots.size());
    state.counters["plans"] = double(plans);
}

void planSubdivisionIndexed(benchmark::State& state)
{
    const QList<LotInput> lots = subdivision(int(state.range(0)) / 50);
    const qsizetype tenth = lots.size() / 10;
    qsizetype plans = 0;
    double cpuSeconds = 0.0;
    double firstTenth = 0.0;
    double lastTenth = 0.0;
    for (auto _ : state) {
        const std::clock_t start = std::clock();
        std::clock_t mark = start;
        Velmo::DirectrixReservedAreas reserved;
        plans = 0;
        for (qsizetype i = 0; i < lots.size(); ++i) {
            if (i == tenth)
                firstTenth = double(std::clock() - mark) / CLOCKS_PER_SEC;
            if (i == lots.size() - tenth)
                mark = std::clock();
            const LotInput& lot = lots[i];
            plans += Velmo::planDistanceDirectrices(lot.shortSides, configFor(lot), lot.path,
                                                    lot.ring, reserved)
                         .size();
        }
        lastTenth = double(std::clock() - mark) / CLOCKS_PER_SEC;
        benchmark::DoNotOptimize(reserved.size());
        cpuSeconds = double(std::clock() - start) / CLOCKS_PER_SEC;
    }
    state.counters["lots"] = double(lots.size());
    state.counters["plans"] = double(plans);
    state.counters["cpu_us_per_lot"] = 1e6 * cpuSeconds / double(lots.size());
    // The first and the last tenth of the lots: the reserved areas hold nothing, then
    // nearly everything.
    state.counters["first_tenth_us_per_lot"] = 1e6 * firstTenth / double(tenth);
    state.counters["last_tenth_us_per_lot"] = 1e6 * lastTenth / double(tenth);
}

} // namespace

BENCHMARK(planSubdivision)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(planSubdivisionIndexed)
    ->Arg(2000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

int main(int argc, char** argv)
{
    // The text measure needs a GUI application; no window is shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
