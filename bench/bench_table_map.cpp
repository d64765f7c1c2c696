// One build of the table map on a large branch: 300 seats in 40 sections (eight room groups and
// the three virtual kinds), 200 open carts of five lines each. Measured: the tabs, the visible
// sections and the current seats with their occupancy, and the occupancy of every seat (what the
// open-tables list and the floor plan ask for); and the tile values of every seat (its cart, last
// activity, minutes, duration text and waiter's initials).
#include "bench_bodies.h"
#include "features/table_map/map_view.h"
#include "features/table_map/seat_occupancy.h"
#include "features/table_map/seat_tile_values.h"

#include <benchmark/benchmark.h>

namespace {
using BenchBodies::largeBranch;

void tabsSectionsAndOccupancy(benchmark::State &state) {
    const MapData data = largeBranch();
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
BENCHMARK(tabsSectionsAndOccupancy)->Unit(benchmark::kMicrosecond);

// Every seat's tile: what a 5-second refresh of a whole-branch grid costs at most.
void tileValuesOfEverySeat(benchmark::State &state) {
    const MapData data = largeBranch();
    const QDateTime now(QDate(2026, 12, 14), QTime(18, 0));
    for (auto _ : state) {
        int occupied = 0;
        for (const Seat &seat : data.seats) {
            const SeatTile tile = seatTile(seat, data, now);
            occupied += tile.occupied ? 1 : 0;
            benchmark::DoNotOptimize(tile);
        }
        benchmark::DoNotOptimize(occupied);
    }
}
BENCHMARK(tileValuesOfEverySeat)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
