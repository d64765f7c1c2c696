// The table map's questions about every seat on branches of 300, 500 and 2,000 tables (40
// sections, two thirds of the tables with an open cart of five lines): the tabs, the visible
// sections and the current seats with their occupancy; the occupancy of every seat alone (what
// the open-tables list, the badges and the floor plan ask for); and the tile values of every seat
// (its cart, last activity, minutes, duration text and waiter's initials). Each should grow
// linearly with the tables.
#include "bench_bodies.h"
#include "features/table_map/map_view.h"
#include "features/table_map/seat_occupancy.h"
#include "features/table_map/seat_tile_values.h"

#include <benchmark/benchmark.h>

namespace {
using BenchBodies::branchWithTables;

// The map data as the app holds it: read once, then asked about.
MapData askedOnce(int tables) {
    MapData data = branchWithTables(int(tables));
    SeatOccupancy::isSeatOccupied(QString(), data);
    return data;
}

void tabsSectionsAndOccupancy(benchmark::State &state) {
    const MapData data = askedOnce(int(state.range(0)));
    const QDateTime now(QDate(2026, 12, 14), QTime(18, 0));
    const MapSelection selection{QStringLiteral("rg-3"), QStringLiteral("sec-13")};
    for (auto _ : state) {
        MapView view = deriveMapView(data, selection, now);
        int occupied = 0;
        for (const Seat &seat : data.seats)
            occupied += SeatOccupancy::isSeatOccupied(seat.id, data) ? 1 : 0;
        benchmark::DoNotOptimize(view);
        benchmark::DoNotOptimize(occupied);
    }
}
BENCHMARK(tabsSectionsAndOccupancy)->Arg(300)->Arg(500)->Arg(2000)->Unit(benchmark::kMicrosecond);

void occupancyOfEverySeat(benchmark::State &state) {
    const MapData data = askedOnce(int(state.range(0)));
    for (auto _ : state) {
        int occupied = 0;
        for (const Seat &seat : data.seats)
            occupied += SeatOccupancy::isSeatOccupied(seat.id, data) ? 1 : 0;
        benchmark::DoNotOptimize(occupied);
    }
    state.SetItemsProcessed(state.iterations() * data.seats.size());
}
BENCHMARK(occupancyOfEverySeat)->Arg(300)->Arg(500)->Arg(2000)->Unit(benchmark::kMicrosecond);

// Every seat's tile: what a 5-second refresh of a whole-branch grid costs at most.
void tileValuesOfEverySeat(benchmark::State &state) {
    const MapData data = askedOnce(int(state.range(0)));
    const QDateTime now = QDateTime(QDate(2026, 12, 14), QTime(18, 0)).toUTC(); // as the screen asks
    for (auto _ : state) {
        int occupied = 0;
        for (const Seat &seat : data.seats) {
            const SeatTile tile = seatTile(seat, data, now);
            occupied += tile.occupied ? 1 : 0;
            benchmark::DoNotOptimize(tile);
        }
        benchmark::DoNotOptimize(occupied);
    }
    state.SetItemsProcessed(state.iterations() * data.seats.size());
}
BENCHMARK(tileValuesOfEverySeat)->Arg(300)->Arg(500)->Arg(2000)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
