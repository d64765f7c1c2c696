#pragma once

// The order screen's paths to kitchen, bar and checkout against the fake backend and two fake
// printers (kitchen and bar): signed in at "mitte" as Anna, a seat holding given lines, the
// screen opened on its route page, and the requests and printouts read back.
#include "core/auth/auth_state_provider.h"
#include "core/error/message_center.h"
#include "core/providers/catalogue_data_provider.h"
#include "core/routing/app_router.h"
#include "core/routing/route_paths.h"
#include "core/services/network_printing.h"
#include "core/utils/job_runner.h"
#include "escpos_decoder.h"
#include "fake_printer.h"
#include "fake_timer_source.h"
#include "features/order/order_screen_state.h"
#include "test_env.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QTest>

namespace OrderRoad {

inline const QString cartPath = QStringLiteral("/api/pos/cart");

inline QJsonObject line(const QString &productId, const QString &name, double price, int quantity, double tax,
                        int printed = 0) {
    return QJsonObject{{"productId", productId}, {"productName", name}, {"price", price}, {"quantity", quantity},
                       {"tax", tax},           {"printedQuantity", printed},
                       {"addedAt", "2026-12-14T18:01:00.000"}};
}

// The item lines of every job a printer got ("2x Hefeweizen 0,5 l"), and whether "STORNO" showed.
inline QStringList itemLines(const FakePrinter &printer) {
    QStringList items;
    for (const QByteArray &job : printer.jobs()) {
        for (QString text : decodeEscPosJob(job)) {
            text.remove(QRegularExpression("^\\{[^}]*\\} "));
            if (text.contains(QRegularExpression("^\\d+x ")) || text.contains("STORNO"))
                items.append(text.trimmed());
        }
    }
    return items;
}

} // namespace OrderRoad

class OrderRoadFixture : public QObject {
protected:
    std::unique_ptr<TestEnv> env;
    std::unique_ptr<AppRouter> router;
    std::unique_ptr<FakePrinter> kitchenPrinter;
    std::unique_ptr<FakePrinter> barPrinter;
    QStringList messages; // every message shown, in order
    FakeTimerSource *timers = nullptr; // once `useFakeTimers` has put them in place

    AppServices &app() { return env->services(); }
    FakePrinter &kitchen() { return *kitchenPrinter; }
    FakePrinter &bar() { return *barPrinter; }
    FakeBackend &backend() { return env->backend(); }

    void setPosSettings(const QJsonValue &mode, bool monitor, bool withKitchen = true, bool withBar = true) {
        QJsonArray list = backend().state().value("posSettings").toArray();
        QJsonObject settings = list.first().toObject();
        settings.insert("orderOutputMode", mode);
        settings.insert("monitorEnabled", monitor);
        settings.remove("kitchenPrinter");
        settings.remove("barPrinter");
        if (withKitchen)
            settings.insert("kitchenPrinter", QJsonObject{{"id", "pr-k"}, {"name", "Küche"}, {"ipAddress", "127.0.0.1"},
                                                          {"model", "tm-m30"}, {"port", kitchen().serverPort()}});
        if (withBar)
            settings.insert("barPrinter", QJsonObject{{"id", "pr-b"}, {"name", "Schank"}, {"ipAddress", "127.0.0.1"},
                                                      {"model", "tm-m30"}, {"port", bar().serverPort()}});
        list.replace(0, settings);
        backend().state().insert("posSettings", list);
    }

    void waitForSession() { QTRY_VERIFY_WITH_TIMEOUT(!app().authState().loading(), 5000); }

    void signIn() {
        waitForSession();
        await(app().authState().notifier().login("chef", "demo1234"));
        await(app().authState().notifier().selectBranch("/branch/mitte"));
        await(app().authState().notifier().selectStaff("s-anna"));
        await(app().catalogueData().read());
    }

    // The seat "/seat/<seatKey>" holding `lines` on the backend (no cart without lines).
    void seatCart(const QJsonArray &lines, const QString &seatKey = QStringLiteral("t1"),
                  const QString &status = QStringLiteral("active")) {
        if (lines.isEmpty())
            return;
        QJsonArray carts = backend().state().value("carts").toArray();
        carts.append(QJsonObject{{"id", "cart-" + seatKey}, {"seatId", "/seat/" + seatKey}, {"status", status},
                                 {"createdAt", "x"}, {"updatedAt", "y"}, {"items", lines}});
        backend().state().insert("carts", carts);
    }

    // Signed in, the seat "/seat/<seatKey>" holding `lines` (no cart without lines), the screen
    // opened on its route page.
    OrderScreenState *open(const QJsonArray &lines, const QString &seatKey = QStringLiteral("t1")) {
        signIn();
        seatCart(lines, seatKey);
        router = std::make_unique<AppRouter>(RedirectInputs{true, RouteSession{true, false, "/branch/mitte", "s-anna"}});
        router->go(RoutePaths::order("mitte", seatKey));
        auto *state = new OrderScreenState(router.get());
        state->setPage(router->currentPage());
        state->bind(app());
        return state;
    }

    QList<QJsonObject> puts() {
        QList<QJsonObject> bodies;
        for (const FakeRequest &request : backend().requestsTo(OrderRoad::cartPath)) {
            if (request.method == "PUT")
                bodies.append(request.jsonObject());
        }
        return bodies;
    }

    QString location() const { return router->currentLocation(); }

    // Whether `text` has shown; closes the message shown otherwise, so snack bars queued behind
    // it follow. Poll it with QTRY_VERIFY.
    bool hasShown(const QString &text) {
        if (!messages.contains(text))
            app().messages().dismiss();
        return messages.contains(text);
    }

    // The timers of `services` (the till's, or one started again) run only as the test advances
    // them: the re-reads, the presence and the retries.
    void useFakeTimers(AppServices &services) {
        auto fake = std::make_unique<FakeTimerSource>(&env->clock());
        timers = fake.get();
        services.useTimers(std::move(fake));
    }

    void setUpRoad() {
        using namespace std::chrono_literals;
        timers = nullptr;
        env = std::make_unique<TestEnv>();
        app().networkPrinting().transport().tcpSettleDelay = 10ms;
        messages.clear();
        connect(&app().messages(), &MessageCenter::currentChanged, this, [this] {
            if (env && app().messages().showing())
                messages.append(app().messages().message());
        });
        kitchenPrinter = std::make_unique<FakePrinter>();
        barPrinter = std::make_unique<FakePrinter>();
        QVERIFY(kitchenPrinter->start() != 0);
        QVERIFY(barPrinter->start() != 0);
    }

    void tearDownRoad() {
        QTRY_COMPARE(app().jobs().pending(), 0);
        router.reset();
        QTRY_COMPARE(app().jobs().pending(), 0); // the screens' seat leaves
        env.reset();
        kitchenPrinter.reset();
        barPrinter.reset();
    }
};
