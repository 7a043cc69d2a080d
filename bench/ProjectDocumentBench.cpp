// Saving and loading a large project document, against what QJsonDocument alone takes
// to parse and serialise the same bytes (the floor any document code stands on). The
// four ratios to watch, each from one run: FullProjectSaveToDisk over
// FullQJsonSerializeSameDocument, FullProjectLoadFromDisk over FullQJsonParseSameBytes,
// and the same for the lots-only document (ProjectSaveToDisk over
// QJsonSerializeSameDocument, ProjectLoadFromDisk over QJsonParseSameBytes). A save
// spreads its work over the processor's cores and writes to the disk twice (the
// document and its backup), so the machine's other load weighs on it.
//
// Run: build/bench/velmo_document_bench --benchmark_repetitions=3
//          --benchmark_report_aggregates_only=true

#include "model/Project.h"
#include "model/document/RestorableDocument.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <cmath>
#include <memory>

namespace
{

Velmo::Project makeProject(int lotCount, int verticesPerLot)
{
    Velmo::Project project;
    project.lots.reserve(lotCount);
    const int columns = 100;
    for (int i = 0; i < lotCount; ++i) {
        Velmo::Lot lot;
        lot.display_name = QStringLiteral("Lote %1").arg(i + 1);
        lot.layer = QStringLiteral("Lotes");
        lot.id_lote = QString::number(i + 1);
        const double cx = 500000.0 + 20.0 * (i % columns);
        const double cy = 8650000.0 + 30.0 * (i / columns);
        for (int k = 0; k < verticesPerLot; ++k) {
            const double a = 2.0 * M_PI * k / verticesPerLot;
            Velmo::Vertex v;
            v.pos = {cx + 9.0 * std::cos(a), cy + 14.0 * std::sin(a), 100.0 + 0.01 * k};
            v.id = QStringLiteral("P%1").arg(k + 1);
            v.bulge = (k % 4 == 0) ? 0.05 : 0.0;
            lot.vertices.append(v);
        }
        project.lots.append(lot);
    }
    return project;
}

const Velmo::Project& bigProject()
{
    static const Velmo::Project project = makeProject(10000, 8);
    return project;
}

// A document with every section at a realistic size: the lots above plus 50,000 CAD
// entities, 5,000 texts, 20,000 survey points, dimensions and layers.
const Velmo::Project& fullProject()
{
    static const Velmo::Project project = [] {
        Velmo::Project p = makeProject(10000, 8);
        p.lines.reserve(50000);
        for (int i = 0; i < 50000; ++i) {
            Velmo::Project::LineData line;
            line.id = QStringLiteral("CAD_BASE_%1").arg(i + 1);
            line.layer = QStringLiteral("Base %1").arg(i % 12);
            line.geometry_type = QStringLiteral("polyline");
            line.entity_type = QStringLiteral("LWPOLYLINE");
            const double x = 500000.0 + (i % 250) * 8.0, y = 8650000.0 + (i / 250) * 8.0;
            for (int k = 0; k < 3; ++k) {
                Velmo::Vertex v;
                v.pos = {x + 3.0 * k, y + (k % 2) * 2.5, 0.0};
                line.vertices.append(v);
            }
            p.lines.append(line);
        }
        for (int i = 0; i < 5000; ++i) {
            Velmo::TextData text;
            text.id = QStringLiteral("CAD_TEXT_%1").arg(i + 1);
            text.content = QStringLiteral("Mz. %1 Lote %2").arg(i / 20).arg(i % 20 + 1);
            text.pos = {500000.0 + i, 8650000.0 + i * 0.5, 0.0};
            p.texts.append(text);
        }
        for (int i = 0; i < 20000; ++i) {
            Velmo::SurveyPoint point;
            point.name = QStringLiteral("PT%1").arg(i + 1);
            point.description = QStringLiteral("BM");
            point.x = 500000.0 + (i % 200) * 5.0;
            point.y = 8650000.0 + (i / 200) * 5.0;
            point.z = 3200.0 + (i % 37) * 0.25;
            p.survey_points.append(point);
        }
        for (int i = 0; i < 2000; ++i) {
            Velmo::DimensionData dim;
            dim.id = QStringLiteral("DIM_%1").arg(i + 1);
            dim.start = {500000.0 + i, 8650000.0, 0.0};
            dim.end = {500000.0 + i, 8650010.0, 0.0};
            dim.offset = 2.0;
            p.dimensions.append(dim);
        }
        p.rebuildLayerRegistry();
        return p;
    }();
    return project;
}

// One load into a fresh project. Throwing the loaded model away afterwards is not part
// of loading it (the parse it is compared with drops only its JSON document), so that
// happens outside the timing.
void loadOnce(benchmark::State& state, const QString& path)
{
    auto loaded = std::make_unique<Velmo::Project>();
    benchmark::DoNotOptimize(loaded->loadFromJson(path));
    state.PauseTiming();
    loaded.reset();
    state.ResumeTiming();
}

void BM_FullProjectSaveToDisk(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("full.vrk"));
    const Velmo::Project& project = fullProject(); // built before the timing starts
    for (auto _ : state)
        benchmark::DoNotOptimize(project.saveToJson(path));
}
BENCHMARK(BM_FullProjectSaveToDisk)->Unit(benchmark::kMillisecond);

void BM_FullProjectLoadFromDisk(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("full.vrk"));
    fullProject().saveToJson(path);
    for (auto _ : state)
        loadOnce(state, path);
}
BENCHMARK(BM_FullProjectLoadFromDisk)->Unit(benchmark::kMillisecond);

void BM_FullQJsonParseSameBytes(benchmark::State& state)
{
    const QByteArray bytes = fullProject().serializeToJsonBytes(QString());
    for (auto _ : state)
        benchmark::DoNotOptimize(QJsonDocument::fromJson(bytes));
}
BENCHMARK(BM_FullQJsonParseSameBytes)->Unit(benchmark::kMillisecond);

void BM_FullQJsonSerializeSameDocument(benchmark::State& state)
{
    const QJsonDocument doc =
        QJsonDocument::fromJson(fullProject().serializeToJsonBytes(QString()));
    for (auto _ : state)
        benchmark::DoNotOptimize(doc.toJson(QJsonDocument::Indented));
}
BENCHMARK(BM_FullQJsonSerializeSameDocument)->Unit(benchmark::kMillisecond);

void BM_ProjectSerialize(benchmark::State& state)
{
    const Velmo::Project& project = bigProject();
    for (auto _ : state)
        benchmark::DoNotOptimize(project.serializeToJsonBytes(QStringLiteral("bench.vrk")));
}
BENCHMARK(BM_ProjectSerialize)->Unit(benchmark::kMillisecond);

// The parts of a save: composing the JSON object, and the restorability check that
// the atomic write runs on the bytes read back and on the document it replaces.
void BM_ProjectComposeObject(benchmark::State& state)
{
    const Velmo::Project& project = bigProject();
    for (auto _ : state)
        benchmark::DoNotOptimize(project.serializeToJsonObject(QStringLiteral("bench.vrk")));
}
BENCHMARK(BM_ProjectComposeObject)->Unit(benchmark::kMillisecond);

void BM_RestorableCheck(benchmark::State& state)
{
    const QByteArray bytes = bigProject().serializeToJsonBytes(QString());
    for (auto _ : state)
        benchmark::DoNotOptimize(Velmo::readRestorableProject(bytes));
}
BENCHMARK(BM_RestorableCheck)->Unit(benchmark::kMillisecond);

void BM_QJsonSerializeSameDocument(benchmark::State& state)
{
    const QJsonDocument doc = QJsonDocument::fromJson(bigProject().serializeToJsonBytes(QString()));
    for (auto _ : state)
        benchmark::DoNotOptimize(doc.toJson(QJsonDocument::Indented));
}
BENCHMARK(BM_QJsonSerializeSameDocument)->Unit(benchmark::kMillisecond);

void BM_ProjectSaveToDisk(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.vrk"));
    const Velmo::Project& project = bigProject();
    for (auto _ : state)
        benchmark::DoNotOptimize(project.saveToJson(path));
}
BENCHMARK(BM_ProjectSaveToDisk)->Unit(benchmark::kMillisecond);

void BM_ProjectLoadFromDisk(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.vrk"));
    bigProject().saveToJson(path);
    for (auto _ : state)
        loadOnce(state, path);
}
BENCHMARK(BM_ProjectLoadFromDisk)->Unit(benchmark::kMillisecond);

void BM_QJsonParseSameBytes(benchmark::State& state)
{
    const QByteArray bytes = bigProject().serializeToJsonBytes(QString());
    for (auto _ : state)
        benchmark::DoNotOptimize(QJsonDocument::fromJson(bytes));
}
BENCHMARK(BM_QJsonParseSameBytes)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
