// Paper text of a subdivision sheet: 2,000 two-line lot labels laid out through CadPaperText,
// as the canvas does on every frame. Cold runs raise the font generation before each frame,
// so every layout and face is built afresh; warm runs repeat the frame over the GUI thread's
// layout cache, the steady state of repainting (goal: under 16 ms per frame). The painting
// variants also fill the glyph outlines into a QImage. 500 labels fit the layout cache's cost
// bound (about 26 KiB per label of 16384 KiB); 2,000 do not, so their warm frames cycle it.
//
// Run: build/bench/velmo_cad_text_bench --benchmark_min_time=1

#include "cad/text/CadPaperText.h"
#include "cad/text/FontManager.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

namespace
{

namespace Paper = Velmo::CadPaperText;

QStringList labels(int count)
{
    QStringList out;
    out.reserve(count);
    for (int i = 0; i < count; ++i)
        out.append(QStringLiteral("Mz. %1 - Lote %2\nÁrea: %3 m²")
                       .arg(QChar(u'A' + i / 80 % 26))
                       .arg(i % 80 + 1)
                       .arg(120.0 + (i * 37 % 4000) / 10.0, 0, 'f', 2));
    return out;
}

QFont labelFont()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(16);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

void frame(const QStringList& texts, const QFont& font, QPainter* painter)
{
    for (int i = 0; i < texts.size(); ++i) {
        const QPointF origin(20.0 * (i % 50), 24.0 * (i / 50));
        benchmark::DoNotOptimize(Paper::layout(font, texts.at(i), 0.0625, 0.0, 1.0,
                                               QStringLiteral("center"), 1.0, Paper::Paragraph,
                                               painter, origin));
    }
}

void run(benchmark::State& state, bool warm, bool paint)
{
    const QStringList texts = labels(int(state.range(0)));
    const QFont font = labelFont();
    QImage image(1000, 1000, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(Qt::black);
    QPainter* target = paint ? &painter : nullptr;
    if (warm)
        frame(texts, font, target);
    for (auto _ : state) {
        if (!warm)
            Velmo::FontManager::instance().databaseChanged();
        frame(texts, font, target);
    }
    state.SetItemsProcessed(state.iterations() * texts.size());
}

void BM_LotLabelsLayoutCold(benchmark::State& state)
{
    run(state, false, false);
}
void BM_LotLabelsLayoutWarm(benchmark::State& state)
{
    run(state, true, false);
}
void BM_LotLabelsPaintCold(benchmark::State& state)
{
    run(state, false, true);
}
void BM_LotLabelsPaintWarm(benchmark::State& state)
{
    run(state, true, true);
}
BENCHMARK(BM_LotLabelsLayoutCold)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LotLabelsLayoutWarm)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LotLabelsPaintCold)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LotLabelsPaintWarm)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);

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
