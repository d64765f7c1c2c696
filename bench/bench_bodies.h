#pragma once

// The bodies the benchmarks read, built in code so every run reads the same bytes, and a way to
// see how much memory reading one takes.
#include "core/models/map_data.h"
#include "core/utils/json.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <cstddef>
#include <fcntl.h>
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>
#include <string>

namespace BenchBodies {

// A body as the network layer hands it over: with room after the text for the parser, so it is
// read in place.
inline QByteArray asReceived(QByteArray text) {
    text.reserve(text.size() + jsonParserPadding);
    return text;
}

// The catalogue reply: 20 categories, 60 sides (every fifth with sub-options), `productCount`
// products, half of them with sides and two side groups.
inline QByteArray catalogueReply(int productCount) {
    Json categories = Json::array();
    for (int c = 0; c < 20; ++c)
        categories.push_back({{"id", "cat-" + std::to_string(c)}, {"name", "Kategorie " + std::to_string(c)},
                              {"icon", "restaurant"}, {"color", "#E57373"}, {"position", c}, {"isActive", true}});
    Json sides = Json::array();
    for (int s = 0; s < 60; ++s) {
        Json side = {{"id", "side-" + std::to_string(s)}, {"name", "Beilage " + std::to_string(s)},
                     {"price", 3.5}, {"tax", 7}, {"groupName", "Beilagen"}};
        if (s % 5 == 0) {
            side["subOptions"] = Json::array({{{"id", "o-1"}, {"name", "French"}},
                                              {{"id", "o-2"}, {"name", "Joghurt-Kräuter"}, {"priceModifier", 0.5}}});
            side["subOptionsSelectMode"] = "single";
            side["subOptionsFreeQuantity"] = 1;
        }
        sides.push_back(side);
    }
    Json products = Json::array();
    for (int p = 0; p < productCount; ++p) {
        Json product = {{"id", "p-" + std::to_string(p)},
                        {"name", "Wiener Schnitzel vom Kalb " + std::to_string(p)},
                        {"shortLabel", "Schnitzel " + std::to_string(p)},
                        {"price", 24.9},
                        {"tax", 7},
                        {"category", "cat-" + std::to_string(p % 20)},
                        {"isActive", true},
                        {"description", "Mit Zitrone und Preiselbeeren"}};
        if (p % 2 == 0) {
            product["sides"] = Json::array({"side-1", "side-2", "side-3", "side-4", "side-5"});
            product["sideGroups"] = Json::array(
                {{{"id", "grp-beilage"}, {"name", "Beilage"}, {"required", true}, {"minSelect", 1}, {"maxSelect", 1},
                  {"sides", Json::array({"side-1", "side-2", "side-3"})}, {"position", 1}},
                 {{"id", "grp-sauce"}, {"name", "Sauce"}, {"maxSelect", 2}, {"freeQuantity", 0}, {"pricePerExtra", 1.5},
                  {"sides", Json::array({"side-4", "side-5"})}, {"position", 2}}});
        }
        products.push_back(product);
    }
    Json meta = Json::array({{{"id", "meta-speisen"}, {"name", "Speisen"}, {"categoryIds", Json::array({"cat-0", "cat-1"})}}});
    return asReceived(JsonText::dump(Json{{"categories", categories}, {"products", products}, {"metaCategories", meta}, {"sides", sides}}));
}

// The sections and `tables` tables of a branch: 40 sections (eight room groups and the three
// virtual kinds), the tables dealt round them.
inline MapData branchLayout(int tables) {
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
    for (int t = 0; t < tables; ++t) {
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
    for (int s = 0; s < 12; ++s) {
        Staff member;
        member.id = QStringLiteral("s%1").arg(s);
        member.firstName = QStringLiteral("Vorname%1").arg(s);
        member.lastName = QStringLiteral("Nachname%1").arg(s);
        data.staff.append(member);
    }
    return data;
}

// Cart number `c` of the busy branches: five lines, every seventh one completed, half of them
// with the bare seat key, as some backends write it.
inline Cart busyCart(int c, int table) {
    const QDateTime base(QDate(2026, 12, 14), QTime(18, 0));
    Cart cart;
    cart.id = QStringLiteral("cart-%1").arg(c);
    cart.seatId = c % 2 ? QStringLiteral("/seat/t%1").arg(table) : QStringLiteral("t%1").arg(table);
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
    return cart;
}

// One build of the table map on a large branch: 300 tables, 200 carts of five lines on a third
// of them (two carts a table), 12 staff members.
inline MapData largeBranch() {
    MapData data = branchLayout(300);
    for (int c = 0; c < 200; ++c)
        data.carts.append(busyCart(c, c * 3 % 300));
    return data;
}

// A branch of `tables` tables, two thirds of them with a cart of their own, so that every size
// has the same share of occupied tables and the cost per table can be compared.
inline MapData branchWithTables(int tables) {
    MapData data = branchLayout(tables);
    for (int c = 0; c < tables * 2 / 3; ++c)
        data.carts.append(busyCart(c, c + c / 2));
    return data;
}

// The busy branch's map-data reply as the backend writes it.
inline QByteArray busyBranchReply() { return asReceived(JsonText::dump(largeBranch().toJson())); }

// What the kitchen monitor reads at a Friday-night rush: the branch's map data with 150 sent carts
// of eight lines each, lines with notes, sides and modifiers, some accepted by the kitchen.
inline QByteArray kitchenMonitorReply() {
    MapData data = largeBranch();
    data.carts.clear();
    const QDateTime base(QDate(2026, 12, 14), QTime(19, 30));
    for (int c = 0; c < 150; ++c) {
        Cart cart;
        cart.id = QStringLiteral("cart-%1").arg(c);
        cart.seatId = QStringLiteral("/seat/t%1").arg(c * 2 % 300);
        cart.status = QStringLiteral("active");
        cart.createdAt = base.addSecs(-60 * (c % 75)).toUTC().toString(Qt::ISODateWithMs);
        cart.updatedAt = cart.createdAt;
        cart.staffId = QStringLiteral("/staff/s%1").arg(c % 12);
        cart.branchId = QStringLiteral("/branch/b1");
        if (c % 3 == 0) {
            cart.isAcceptedByKitchen = true;
            cart.acceptedByKitchenAt = cart.createdAt;
        }
        for (int l = 0; l < 8; ++l) {
            CartItem item;
            item.productId = QStringLiteral("p-%1").arg(l * 13 + c % 7);
            item.productName = QStringLiteral("Rinderroulade mit Rotkraut %1").arg(l);
            item.quantity = 1 + l % 3;
            item.price = 18.9;
            item.tax = l % 2 ? 10 : 20;
            item.printedQuantity = item.quantity;
            item.addedAt = base.addSecs(-60 * (c % 75) - 20 * l).toUTC().toString(Qt::ISODateWithMs);
            item.addedByStaffId = cart.staffId;
            if (l % 3 == 0)
                item.notes = QStringLiteral("ohne Zwiebeln, Soße extra");
            if (l % 2 == 0) {
                CartItemSide side;
                side.id = QStringLiteral("side-%1").arg(l);
                side.name = QStringLiteral("Semmelknödel");
                side.price = 2.5;
                side.groupId = QStringLiteral("grp-beilage");
                side.groupName = QStringLiteral("Beilage");
                item.sides = QList<CartItemSide>{side, side};
            }
            if (l % 4 == 1) {
                CartItemModifier modifier;
                modifier.id = QStringLiteral("mod-1");
                modifier.name = QStringLiteral("Preiselbeeren");
                modifier.price = 0.5;
                modifier.type = QStringLiteral("addition");
                item.modifiers = QList<CartItemModifier>{modifier};
            }
            cart.items.append(item);
        }
        data.carts.append(cart);
    }
    return asReceived(JsonText::dump(data.toJson()));
}

inline long long statusKilobytes(const char *field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// The peak resident memory `work` adds, in bytes: the kernel's high-water mark is reset first
// (/proc/self/clear_refs), and memory the allocator keeps from earlier runs is handed back, so
// the figure is what the reading itself touches. -1 when the kernel does not offer the reset.
// Buffers kept from an earlier read of this process are already resident and stay hidden: see
// firstReadPeakBytes for a read with fresh buffers.
template <typename Work> long long peakExtraBytes(Work &&work) {
    malloc_trim(0);
    const int reset = ::open("/proc/self/clear_refs", O_WRONLY);
    if (reset < 0)
        return -1;
    const bool done = ::write(reset, "5", 1) == 1;
    ::close(reset);
    if (!done)
        return -1;
    const long long before = statusKilobytes("VmRSS");
    work();
    const long long peak = statusKilobytes("VmHWM");
    return before < 0 || peak < 0 ? -1 : (peak - before) * 1024;
}

// The figure `measure` returns, worked out in a child process forked now, so nothing it leaves
// behind (kept parser buffers, a spare document, the allocator's free lists) reaches a later
// figure. -1 when the child could not report.
template <typename Measure> long long inChildProcess(Measure &&measure) {
    int channel[2];
    if (::pipe(channel) != 0)
        return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        const long long figure = measure();
        const bool sent = ::write(channel[1], &figure, sizeof figure) == sizeof figure;
        ::_exit(sent ? 0 : 1);
    }
    ::close(channel[1]);
    long long figure = -1;
    if (child < 0 || ::read(channel[0], &figure, sizeof figure) != sizeof figure)
        figure = -1;
    ::close(channel[0]);
    if (child > 0)
        ::waitpid(child, nullptr, 0);
    return figure;
}

// peakExtraBytes of `work` in a child process: the first read of a run when this process has
// read no body of that size yet. `warmUp` runs first in the child, on a small body: a forked
// child faults in again every page of code it runs, and those pages are the program's, not the
// read's (the app has run that code on smaller bodies before). So does the measuring itself:
// its first reading of /proc/self/status in the child added about 260 KiB to every figure, the
// same with no work at all.
template <typename WarmUp, typename Work> long long firstReadPeakBytes(WarmUp &&warmUp, Work &&work) {
    return inChildProcess([&] {
        warmUp();
        statusKilobytes("VmHWM");
        return peakExtraBytes(work);
    });
}

} // namespace BenchBodies
