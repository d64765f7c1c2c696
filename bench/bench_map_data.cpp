// The map data the table map and the kitchen monitor read on the UI thread at every poll, each
// beside the bare parse of the same bytes by QJsonDocument: a busy branch (300 seats, 200 carts of
// five lines), the kitchen monitor's body at a rush (150 carts of eight lines with sides, notes and
// modifiers), and one whole poll of the table map at 50, 500 and 2,000 tables (read, provider
// update, the screen's derived state). Counter "extra/text": peak resident memory the reading adds per byte of text.
#include "bench_bodies.h"
#include "core/models/map_data.h"
#include "core/utils/json.h"
#include "core/utils/keyed_cache.h"
#include "core/utils/off_ui_thread.h"
#include "features/table_map/map_view.h"
#include "features/table_map/seat_tile_values.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>

namespace {

MapData readMapData(const QByteArray &text) { return MapData::fromBody(text); }

void intoRecords(benchmark::State &state, const QByteArray &text) {
    const long long extra = BenchBodies::peakExtraBytes([&] { benchmark::DoNotOptimize(readMapData(text)); });
    for (auto _ : state)
        benchmark::DoNotOptimize(readMapData(text));
    state.counters["extra/text"] = extra < 0 ? -1.0 : double(extra) / double(text.size());
    state.counters["text_KiB"] = double(text.size()) / 1024.0;
}

void bareQJsonDocument(benchmark::State &state, const QByteArray &text) {
    for (auto _ : state) {
        const QJsonDocument doc = QJsonDocument::fromJson(text);
        benchmark::DoNotOptimize(doc.isObject());
    }
    state.counters["text_KiB"] = double(text.size()) / 1024.0;
}

void BM_BusyBranchMapDataIntoRecords(benchmark::State &state) { intoRecords(state, BenchBodies::busyBranchReply()); }
BENCHMARK(BM_BusyBranchMapDataIntoRecords)->Unit(benchmark::kMicrosecond);

void BM_BusyBranchMapDataBareQJsonDocument(benchmark::State &state) {
    bareQJsonDocument(state, BenchBodies::busyBranchReply());
}
BENCHMARK(BM_BusyBranchMapDataBareQJsonDocument)->Unit(benchmark::kMicrosecond);

// The map data of 500 and 2,000 tables; "first/text": the peak resident memory the first read of
// a run adds per byte of text. Taken before any benchmark runs, in a child of a process that has
// read nothing large yet: a child of a process whose parser buffers were already grown would
// leave those out of the figure (they are shared with the parent, not faulted in anew).
const int tableCounts[] = {500, 2000};
std::map<int, long long> firstReadBytes;

QByteArray mapDataReply(int tables) {
    return BenchBodies::asReceived(JsonText::dump(BenchBodies::branchWithTables(tables).toJson()));
}

void measureMapMemory() {
    const QByteArray small = mapDataReply(3);
    for (const int tables : tableCounts) {
        const QByteArray text = mapDataReply(tables);
        firstReadBytes[tables] = BenchBodies::firstReadPeakBytes(
            [&] { benchmark::DoNotOptimize(readMapData(small)); }, [&] { benchmark::DoNotOptimize(readMapData(text)); });
    }
}

void BM_MapDataIntoRecords(benchmark::State &state) {
    const QByteArray text = mapDataReply(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(readMapData(text));
    const long long first = firstReadBytes[int(state.range(0))];
    state.counters["first/text"] = first < 0 ? -1.0 : double(first) / double(text.size());
    state.counters["text_KiB"] = double(text.size()) / 1024.0;
}
BENCHMARK(BM_MapDataIntoRecords)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_MapDataBareQJsonDocument(benchmark::State &state) { bareQJsonDocument(state, mapDataReply(int(state.range(0)))); }
BENCHMARK(BM_MapDataBareQJsonDocument)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_KitchenMonitorBodyIntoRecords(benchmark::State &state) {
    intoRecords(state, BenchBodies::kitchenMonitorReply());
}
BENCHMARK(BM_KitchenMonitorBodyIntoRecords)->Unit(benchmark::kMicrosecond);

void BM_KitchenMonitorBodyBareQJsonDocument(benchmark::State &state) {
    bareQJsonDocument(state, BenchBodies::kitchenMonitorReply());
}
BENCHMARK(BM_KitchenMonitorBodyBareQJsonDocument)->Unit(benchmark::kMicrosecond);

// One poll of the table map with its reply in hand, as the UI thread sees it: the body read into
// the records, the entry of the map-data cache replaced (its watchers told), and what the screen
// then derives: tabs, visible sections and current seats, and the tiles of those seats. The CPU
// time is the UI thread's alone: the app reads beside it (ReadBeside), waiting in its event loop
// meanwhile; ReadOnUiThread is the same poll with the read on the UI thread, as it was before.
using MapValue = std::shared_ptr<const MapData>;

QCoro::Task<MapValue> readBeside(QByteArray text) {
    auto read = [text] { return readMapData(text); };
    MapData data = co_await readOffUiThread(std::move(read));
    co_return sharedFreedBeside(std::move(data)); // as the map-data provider shares it
}

QCoro::Task<MapValue> readOnUiThread(QByteArray text) { co_return std::make_shared<const MapData>(readMapData(text)); }

void poll(benchmark::State &state, QCoro::Task<MapValue> (*read)(QByteArray)) {
    const QByteArray text = BenchBodies::asReceived(JsonText::dump(BenchBodies::branchWithTables(int(state.range(0))).toJson()));
    KeyedCache<MapValue> cache([&text, read](const QString &) { return read(text); });
    const QString branch = QStringLiteral("/branch/b1");
    const QDateTime now = QDateTime(QDate(2026, 12, 14), QTime(18, 0)).toUTC(); // as the screen asks
    const MapSelection selection{QStringLiteral("rg-3"), QStringLiteral("sec-13")};
    qsizetype tiles = 0;
    QObject::connect(cache.notifier(), &KeyedCacheSignals::changed, [&](const QString &key) {
        const AsyncValue<MapValue> value = cache.peek(key);
        if (!value.hasData())
            return;
        const MapData &map = **value.data;
        const MapView view = deriveMapView(map, selection, now);
        QList<SeatTile> built;
        built.reserve(view.currentSeats.size());
        for (const Seat &seat : view.currentSeats)
            built.append(seatTile(seat, map, now));
        tiles = built.size();
    });
    const auto settle = [&] {
        while (cache.peek(branch).isLoading)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    };
    cache.ensureLoaded(branch);
    settle();
    for (auto _ : state) {
        // The cache tells its watchers twice (load started, load done) and the screen derives
        // its state at both, as here.
        cache.invalidate(branch);
        settle();
        benchmark::DoNotOptimize(tiles);
    }
    state.counters["tiles"] = double(tiles);
    state.counters["text_KiB"] = double(text.size()) / 1024.0;
}

void BM_MapDataPollReadBeside(benchmark::State &state) { poll(state, readBeside); }
BENCHMARK(BM_MapDataPollReadBeside)->Arg(50)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_MapDataPollReadOnUiThread(benchmark::State &state) { poll(state, readOnUiThread); }
BENCHMARK(BM_MapDataPollReadOnUiThread)->Arg(50)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv); // the reader hands its records over through the event loop
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    measureMapMemory();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
