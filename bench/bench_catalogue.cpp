// Reading the catalogue into its records, beside the bare parse of the same bytes by
// QJsonDocument (the floor any reader of this reply pays), at three sizes. Counters, per byte of
// text: "extra/text" is the peak resident memory the first read of a run adds (fresh buffers, in
// a process of its own), "again/text" the same for a read right after one of the same reply
// (buffers kept from it).
#include "bench_bodies.h"
#include "core/models/catalogue_data.h"
#include "core/utils/json.h"

#include <QJsonDocument>
#include <benchmark/benchmark.h>
#include <map>
#include <utility>

namespace {

// The app's way: the body parsed into a JsonDocument and read strictly into the records.
void intoRecords(const QByteArray &text) {
    const CatalogueData data = CatalogueData::fromJson(JsonDocument::parse(text).root());
    benchmark::DoNotOptimize(data.products.size());
}

// The parse alone, without reading.
void documentOnly(const QByteArray &text) {
    const JsonDocument document = JsonDocument::parse(text);
    benchmark::DoNotOptimize(document.root().size());
}

// The same records through an nlohmann tree (JsonText::parse), as every smaller body is read.
void intoRecordsThroughTree(const QByteArray &text) {
    const CatalogueData data = CatalogueData::fromJson(JsonText::parse(text));
    benchmark::DoNotOptimize(data.products.size());
}

void bareQJsonDocument(const QByteArray &text) {
    const QJsonDocument document = QJsonDocument::fromJson(text);
    benchmark::DoNotOptimize(document.isObject());
}

using Read = void (*)(const QByteArray &);
const Read reads[] = {intoRecords, documentOnly, intoRecordsThroughTree, bareQJsonDocument};
const int productCounts[] = {500, 2000, 20000};

struct Memory {
    long long firstRead = -1;
    long long readAgain = -1;
};
std::map<std::pair<Read, int>, Memory> memoryFigures;

// Every figure is taken in a child of this process before any benchmark runs, so no buffer kept
// by one read hides in the next figure.
void measureMemory() {
    const QByteArray small = BenchBodies::catalogueReply(2);
    for (const int count : productCounts) {
        const QByteArray text = BenchBodies::catalogueReply(count);
        for (const Read read : reads) {
            Memory &memory = memoryFigures[{read, count}];
            memory.firstRead = BenchBodies::firstReadPeakBytes([&] { read(small); }, [&] { read(text); });
            memory.readAgain = BenchBodies::firstReadPeakBytes([&] { read(text); }, [&] { read(text); });
        }
    }
}

double perByte(long long bytes, const QByteArray &text) {
    return bytes < 0 ? -1.0 : double(bytes) / double(text.size());
}

void run(benchmark::State &state, Read read) {
    const int count = int(state.range(0));
    const QByteArray text = BenchBodies::catalogueReply(count);
    for (auto _ : state)
        read(text);
    const Memory memory = memoryFigures[{read, count}];
    state.counters["extra/text"] = perByte(memory.firstRead, text);
    state.counters["again/text"] = perByte(memory.readAgain, text);
    state.counters["text_KiB"] = double(text.size()) / 1024.0;
    state.SetBytesProcessed(state.iterations() * text.size());
}

void BM_CatalogueIntoRecords(benchmark::State &state) { run(state, intoRecords); }
BENCHMARK(BM_CatalogueIntoRecords)->Arg(500)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_CatalogueDocumentOnly(benchmark::State &state) { run(state, documentOnly); }
BENCHMARK(BM_CatalogueDocumentOnly)->Arg(500)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_CatalogueIntoRecordsThroughTree(benchmark::State &state) { run(state, intoRecordsThroughTree); }
BENCHMARK(BM_CatalogueIntoRecordsThroughTree)->Arg(500)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_CatalogueBareQJsonDocument(benchmark::State &state) { run(state, bareQJsonDocument); }
BENCHMARK(BM_CatalogueBareQJsonDocument)->Arg(500)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    measureMemory();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
