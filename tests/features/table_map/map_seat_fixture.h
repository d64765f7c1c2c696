/*
 * Prepares a fake backend and a running map screen for a test and takes them down again. create()
 * makes the environment and adds the branch's rows to the backend's JSON state; open() then logs
 * in, starts the router and binds the screen state to the services. A test that needs other data
 * or faults on the first load changes the backend between the two calls. The accessors dereference
 * env, so they may be used only between create() and reset().
 */
#pragma once

// A small branch "b1" for the seat menu, transfer and customer tests: tables "12" (Terrasse) and
// "14" (Bar) in one room group, an open cart "c1" of € 7.50 on "/seat/12", a customer section,
// and the map screen opened on it (Terrasse shown) by a signed-in staff member "s1".
#include "core/app_services.h"
#include "core/auth/auth_state_provider.h"
#include "core/error/message_center.h"
#include "core/providers/map_data_provider.h"
#include "core/routing/app_router.h"
#include "features/table_map/table_map_screen_state.h"
#include "core/dialogs/dialog_service.h"
#include "fake_timer_source.h"
#include "test_env.h"

#include <QJsonArray>
#include <QTest>
#include <memory>

namespace MapSeatFixture {

// The default for every cart() call, not only for "c1"; it lies five minutes after the fixed
// createdAt.
inline const QString c1UpdatedAt = QStringLiteral("2026-12-14T18:05:00.000Z");

// The product text serves as both id and name. The price is for one unit: two at 2.5 add 5.00 to
// the cart's amount.
inline QJsonObject line(const QString &product, int quantity, double price) {
    return QJsonObject{{"productId", product}, {"productName", product}, {"quantity", quantity}, {"price", price}, {"tax", 19}};
}

inline QJsonObject cart(const QString &id, const QString &seatId, const QString &status, const QJsonArray &items,
                        const QString &updatedAt = c1UpdatedAt) {
    return QJsonObject{{"id", id},          {"seatId", seatId},        {"branchId", "/branch/b1"},
                       {"status", status},  {"staffId", "s1"},         {"createdAt", "2026-12-14T18:00:00.000Z"},
                       {"updatedAt", updatedAt}, {"items", items}};
}

// A key that does not exist yet reads as an empty array, so the same call starts a list or extends
// the demo data's. toArray() gives a copy, hence the write back at the end.
inline void append(FakeBackend &backend, const QString &key, const QJsonArray &entries) {
    QJsonArray list = backend.state().value(key).toArray();
    for (const QJsonValue &entry : entries)
        list.append(entry);
    backend.state()[key] = list;
}

inline void seedBranch(FakeBackend &backend) {
    append(backend, "branches", {QJsonObject{{"id", "/branch/b1"}, {"name", "Filiale"}}});
    append(backend, "sections",
           {QJsonObject{{"id", "b1-terrasse"}, {"name", "Terrasse"}, {"branch", "/branch/b1"}, {"roomGroup", "rg-innen"}},
            QJsonObject{{"id", "b1-bar"}, {"name", "Bar"}, {"branch", "/branch/b1"}, {"roomGroup", "rg-innen"}},
            QJsonObject{{"id", "b1-customers-bookings"}, {"name", "Kunden"}, {"branch", "/branch/b1"}}});
    append(backend, "seats",
           {QJsonObject{{"id", "/seat/12"}, {"name", "12"}, {"section", "b1-terrasse"}},
            QJsonObject{{"id", "/seat/14"}, {"name", "14"}, {"section", "b1-bar"}},
            QJsonObject{{"id", "/seat/customer-k1"}, {"name", "Anna Huber"}, {"section", "b1-customers-bookings"}}});
    append(backend, "carts", {cart("c1", "/seat/12", "active", {line("Pils", 1, 7.5)})});
}

// The test's environment with the branch, a signed-in staff member "s1" and the map on "/map/b1".
struct Map {
    std::unique_ptr<TestEnv> env;
    std::unique_ptr<AppRouter> router;
    TableMapScreenState *state = nullptr;

    AppServices &app() { return env->services(); }
    FakeBackend &backend() { return env->backend(); }
    DialogService &dialogs() { return app().dialogs(); }
    MessageCenter &messages() { return app().messages(); }

    void create() {
        env = std::make_unique<TestEnv>();
        // The timers run on the environment's fake clock, and they are in place before open()
        // binds the screen.
        env->services().useTimers(std::make_unique<FakeTimerSource>(&env->clock()));
        seedBranch(backend());
    }

    // Needs create() first. The QTRY checks return only from open() when they fail, so the calling
    // test is marked as failed but carries on with its next line.
    void open() {
        AuthStateProvider &session = app().authState();
        // The login waits until the session has finished loading, so the two do not overlap.
        QTRY_VERIFY(!session.loading());
        await(session.notifier().login("chef", "demo1234"));
        await(session.notifier().selectStaff("s1"));
        router = std::make_unique<AppRouter>(
            RedirectInputs{true, RouteSession{true, false, QString("/branch/b1"), QString("s1")}});
        router->start();
        router->go("/map/b1");
        state = new TableMapScreenState(router.get());
        state->setBranchId("b1");
        // Read after go(), so that the screen gets the map's page and not the one the router
        // started on.
        state->setPage(router->currentPage());
        state->bind(app());
        QTRY_COMPARE(state->view(), QStringLiteral("map"));
        settle();
    }

    // Every map-data load answered (the map's own reload after its first frame included).
    void settle() {
        // The short wait runs the event loop, so a reload that is only queued can begin. Checked
        // at once, isLoading could still be false from the load before.
        QTest::qWait(20);
        QTRY_VERIFY(!app().mapDataProvider().peek("b1").isLoading);
    }

    // Counts all map-data requests so far, those of open() included. Tests compare it with a
    // number taken earlier, such as loads + 1.
    int mapLoads() { return int(backend().requestsTo("/api/pos/map-data").size()); }

    // Empty when nothing is shown and also when the current message is a snack bar; snackBar()
    // mirrors this.
    QString toast() {
        const auto &current = messages().current();
        return current && current->kind == MessageCenter::Kind::Toast ? current->message : QString();
    }
    QString snackBar() {
        const auto &current = messages().current();
        return current && current->kind == MessageCenter::Kind::SnackBar ? current->message : QString();
    }

    // The reverse of the order they were made in: the router goes while the environment still
    // exists.
    void reset() {
        router.reset();
        env.reset();
    }
};

} // namespace MapSeatFixture
