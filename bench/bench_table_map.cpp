// One build of the table map on a large branch: 300 seats in 40 sections (eight room groups and
// the three virtual kinds), 200 open carts of five lines each. Measured: the tabs, the visible
// sections and the current seats with their occupancy, and the occupancy of every seat (what the
// open-tables list and the floor plan ask for); and the tile values of every seat (its cart, last
// activity, minutes, duration text and waiter's initials).
#include "features/table_map/map_view.h"
#include "features/table_map/seat_occupancy.h"
#include "features/table_map/seat_tile_values.h"

#include <benchmark/benchmark.h>

namespace {
MapData largeBranch() {
    MapData data;
    for (int s = 0; s < 40; ++s) {
        Section section;
        section.name = QStringLiteral("Bereich %1").arg(s);
        if (s == 37)
            section.id = QStringLiteral("b-pre-orders-bookings");
        else if (s == 38)
            section.id = QStringLiteral("b-customers-bookings");
        else if (s == 39)
            section.id = QStringLiteral("b-special-bookings");
        else
            section.id = QStringLiteral("sec-%1").arg(s);
        if (s < 32) {
            section.roomGroup = QStringLiteral("rg-%1").arg(s / 4);
            if (s % 4 == 0)
                section.roomGroupName = QStringLiteral("Etage %1").arg(s / 4);
        }
        data.sections.append(section);
    }
    const QDateTime base(QDate(2026, 12, 14), QTime(18, 0));
    for (int t = 0; t < 300; ++t) {
        Seat seat;
        seat.id = QStringLiteral("/seat/t%1").arg(t);
        seat.name = QStringLiteral("Tisch %1").arg(t);
        seat.section = data.sections.at(t % 40).id;
        seat.x = t * 10.0;
        seat.y = t * 5.0;
        if (t % 40 == 37) {
            seat.preOrderId = QStringLiteral("/pre-order/%1").arg(t);
            seat.preOrderScheduledFor = base.addSecs(t * 60).toString(Qt::ISODate);
        }
        data.seats.append(seat);
    }
    for (int c = 0; c < 200; ++c) {
        Cart cart;
        cart.id = QStringLiteral("cart-%1").arg(c);
        // Half of them carry the bare key, as some backends write it.
        cart.seatId = c % 2 ? QStringLiteral("/seat/t%1").arg(c * 3 % 300) : QStringLiteral("t%1").arg(c * 3 % 300);
        cart.status = c % 7 == 0 ? QStringLiteral("completed") : QStringLiteral("checkout");
        for (int l = 0; l < 5; ++l) {
            CartItem item;
            item.productId = QStringLiteral("p-%1").arg(l);
            item.productName = QStringLiteral("Produkt %1").arg(l);
            item.quantity = 1 + l;
            item.price = 4.5;
            item.addedAt = base.addSecs(-60 * (c % 90) - 30 * l).toUTC().toString(Qt::ISODateWithMs);
            cart.items.append(item);
        }
        cart.createdAt = base.addSecs(-60 * 120).toUTC().toString(Qt::ISODateWithMs);
        cart.staffId = QStringLiteral("/staff/s%1").arg(c % 12);
        data.carts.append(cart);
    }
    for (int s = 0; s < 12; ++s) {
        Staff member;
        member.id = QStringLiteral("s%1").arg(s);
        member.firstName = QStringLiteral("Vorname%1").arg(s);
        member.lastName = QStringLiteral("Nachname%1").arg(s);
        data.staff.append(member);
    }
    return data;
}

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
