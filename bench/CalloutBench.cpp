// Planning the central callouts of a dense subdivision: 2,000 lots of about 10 × 20 m at
// UTM-like coordinates in blocks of 2 × 25 lots, every fifth lot with a curved front
// (bulged side) and every seventh a concave notch, each with four label rows (name,
// area, perimeter, owner). "Cold" plans with an empty outline cache every iteration
// (all texts shaped), "Warm" with the cache filled as a canvas repaint sees it.
//
// Run: QT_QPA_PLATFORM=offscreen build/bench/velmo_callout_bench --benchmark_min_time=1

#include "lots/LotCentralCalloutText.h"
#include "lots/LotLabelFontFamily.h"
#include "model/LotCentralCallout.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>

namespace
{

using Velmo::LotCentralCallout;

struct Lot {
    QList<Velmo::Vertex> ring;
    QList<LotCentralCallout::Row> rows;
};

Velmo::Vertex corner(double x, double y, double bulge = 0.0)
{
    Velmo::Vertex v;
    v.pos = Velmo::Vec3{x, y, 0.0};
    v.bulge = bulge;
    return v;
}

LotCentralCallout::Row row(const QString& text, double height)
{
    LotCentralCallout::Row r;
    r.text = text;
    r.height = height;
    r.color = Qt::black;
    return r;
}

QList<Lot> subdivision()
{
    QList<Lot> lots;
    const double x0 = 500000.0;
    const double y0 = 8650000.0;
    for (int i = 0; i < 2000; ++i) {
        const int block = i / 50;
        const int inBlock = i % 50;
        const double x = x0 + (block % 8) * 270.0 + (inBlock % 25) * 10.0;
        const double y = y0 + (block / 8) * 50.0 + (inBlock / 25) * 20.0;
        Lot lot;
        if (i % 7 == 0) {
            // Concave: a notch in the back side.
            lot.ring = {corner(x, y),          corner(x + 10, y),     corner(x + 10, y + 20),
                        corner(x + 6, y + 20), corner(x + 6, y + 16), corner(x + 4, y + 16),
                        corner(x + 4, y + 20), corner(x, y + 20)};
        } else {
            lot.ring = {corner(x, y, i % 5 == 0 ? -0.15 : 0.0), corner(x + 10, y),
                        corner(x + 10, y + 20), corner(x, y + 20)};
        }
        const int n = i + 1;
        lot.rows = {row(QStringLiteral("LOTE %1").arg(n), 0.8),
                    row(QStringLiteral("A = %1 m²").arg(200.0 - (n % 13) * 0.37, 0, 'f', 2), 0.6),
                    row(QStringLiteral("P = %1 m").arg(60.0 + (n % 11) * 0.11, 0, 'f', 2), 0.6),
                    row(QStringLiteral("Propietario %1").arg(n % 97), 0.6)};
        lots.append(lot);
    }
    return lots;
}

void planAll(const QList<Lot>& lots)
{
    for (const Lot& lot : lots) {
        LotCentralCallout::SegmentAnchor anchor;
        anchor.vertices = &lot.ring;
        anchor.segment = 0;
        anchor.clearance = 1.5;
        const LotCentralCallout::Plan plan = LotCentralCallout::make(
            LotCentralCallout::sampleBoundary(lot.ring), lot.rows, 0.0, QPointF(), 3.0, 0.7, anchor,
            LotCentralCallout::Style::Frame, false);
        benchmark::DoNotOptimize(plan.box.data());
    }
}

void BM_PlanSubdivisionCold(benchmark::State& state)
{
    const QList<Lot> lots = subdivision();
    const Velmo::LotLabelFontScope scope(QStringLiteral("Arial"));
    for (auto _ : state) {
        LotCentralCallout::textOutlineCache().cache.clear();
        planAll(lots);
    }
    state.SetItemsProcessed(state.iterations() * lots.size());
}
BENCHMARK(BM_PlanSubdivisionCold)->Unit(benchmark::kMillisecond);

void BM_PlanSubdivisionWarm(benchmark::State& state)
{
    const QList<Lot> lots = subdivision();
    const Velmo::LotLabelFontScope scope(QStringLiteral("Arial"));
    planAll(lots); // fills the outline cache
    for (auto _ : state)
        planAll(lots);
    state.SetItemsProcessed(state.iterations() * lots.size());
}
BENCHMARK(BM_PlanSubdivisionWarm)->Unit(benchmark::kMillisecond);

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
