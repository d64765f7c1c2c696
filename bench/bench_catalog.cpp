// Reading the catalogue into its records, beside the bare parse of the same bytes by
// QJsonDocument (the floor any reader of this reply pays), at three sizes. Counters:
// "extra/text" is the peak resident memory the reading adds, per byte of text.
#include "bench_bodies.h"
#include "core/models/catalog_data.h"
#include "core/utils/json.h"

#include <QJsonDocument>
#include <benchmark/benchmark.h>

namespace {

void reportMemory(benchmark::State &state, const QByteArray &text, long long extraBytes) {
    state.counters["extra/text"] = extraBytes < 0 ? -1.0 : double(extraBytes) / double(text.size());
    state.counters["text_KiB"] = double(text.size()) / 1024.0;
    state.SetBytesProcessed(state.iterations() * text.size());
}

// What the app does: the body parsed into a JsonDocument and read strictly into the records.
void BM_CatalogueIntoRecords(benchmark::State &state) {
    const QByteArray text = BenchBodies::catalogueReply(int(state.range(0)));
    const long long extra = BenchBodies::peakExtraBytes([&] {
        const CatalogData data = CatalogData::fromJson(JsonDocument::parse(text).root());
        benchmark::DoNotOptimize(data.products.size());
    });
    for (auto _ : state) {
        CatalogData data = CatalogData::fromJson(JsonDocument::parse(text).root());
        benchmark::DoNotOptimize(data.products.size());
    }
    reportMemory(state, text, extra);
}
BENCHMARK(BM_CatalogueIntoRecords)->Arg(500)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

// The parse alone, without reading.
void BM_CatalogueDocumentOnly(benchmark::State &state) {
    const QByteArray text = BenchBodies::catalogueReply(int(state.range(0)));
    const long long extra = BenchBodies::peakExtraBytes([&] {
        const JsonDocument document = JsonDocument::parse(text);
        benchmark::DoNotOptimize(document.root().size());
    });
    for (auto _ : state) {
        const JsonDocument document = JsonDocument::parse(text);
        benchmark::DoNotOptimize(document.root().size());
    }
    reportMemory(state, text, extra);
}
BENCHMARK(BM_CatalogueDocumentOnly)->Arg(500)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

// The same records through an nlohmann tree (JsonText::parse), as every smaller body is read.
void BM_CatalogueIntoRecordsThroughTree(benchmark::State &state) {
    const QByteArray text = BenchBodies::catalogueReply(int(state.range(0)));
    const long long extra = BenchBodies::peakExtraBytes([&] {
        const CatalogData data = CatalogData::fromJson(JsonText::parse(text));
        benchmark::DoNotOptimize(data.products.size());
    });
    for (auto _ : state) {
        CatalogData data = CatalogData::fromJson(JsonText::parse(text));
        benchmark::DoNotOptimize(data.products.size());
    }
    reportMemory(state, text, extra);
}
BENCHMARK(BM_CatalogueIntoRecordsThroughTree)->Arg(500)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_CatalogueBareQJsonDocument(benchmark::State &state) {
    const QByteArray text = BenchBodies::catalogueReply(int(state.range(0)));
    const long long extra = BenchBodies::peakExtraBytes([&] {
        const QJsonDocument doc = QJsonDocument::fromJson(text);
        benchmark::DoNotOptimize(doc.isObject());
    });
    for (auto _ : state) {
        QJsonDocument doc = QJsonDocument::fromJson(text);
        benchmark::DoNotOptimize(doc.isObject());
    }
    reportMemory(state, text, extra);
}
BENCHMARK(BM_CatalogueBareQJsonDocument)->Arg(500)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
