/*
 * Tests the kitchen monitor's state object directly against a fake backend: which carts become
 * cards, the filters and counts, the notification sound, completing a cart, the printer-only view,
 * load errors and the timed reload. The tests change the JSON held by the backend, and the screen
 * state sees such a change only after its next load, so they set the data, open the state, and
 * call reload() after later changes. Environment and sound log are new for each test, and the
 * state is dropped before the services it is bound to.
 */
#include "core/error/message_center.h"
#include "core/providers/current_branch_id.h"
#include "core/providers/map_data_provider.h"
#include "core/providers/pos_settings_provider.h"
#include "core/routing/app_router.h"
#include "features/kitchen_monitor/kitchen_monitor_screen_state.h"
#include "core/utils/log.h"
#include "recording_sound_player.h"
#include "test_env.h"

#include <QJsonArray>
#include <QTest>

namespace tst_kitchen_monitor {

using namespace std::chrono_literals;

namespace {
const QString mapDataPath = QStringLiteral("/api/pos/map-data");
const QString completePath = QStringLiteral("/api/pos/monitor/complete");
const QString branch = QStringLiteral("mitte");

// A cart line: product, quantity, accepted units (-1: absent) and VAT rate.
QJsonObject line(const QString &productId, int quantity, int accepted, double tax) {
    // What is still pending is the quantity less the accepted units: 3 ordered and 1 accepted
    // leave 2. In these tests a tax of 10 puts a line in the kitchen and 20 puts it at the bar.
    QJsonObject item{{"productId", productId}, {"productName", productId}, {"quantity", quantity},
                     {"price", 5.0}, {"tax", tax}};
    // An absent key and a stored 0 are different input, though both leave the full quantity
    // pending; -1 gives the first, 0 the second.
    if (accepted >= 0)
        item.insert("acceptedQuantity", accepted);
    return item;
}

// The defaults describe a cart that has been sent, at a known table. A cart with the status
// "active" gets no card, even with pending lines.
QJsonObject cart(const QString &id, const QJsonArray &items, const QString &createdAt = "2026-12-14T18:00:00.000Z",
                 const QString &status = "checkout", const QString &seatId = "/seat/t1") {
    return QJsonObject{{"id", id}, {"seatId", seatId}, {"branchId", "/branch/mitte"}, {"status", status},
                       {"createdAt", createdAt}, {"updatedAt", createdAt}, {"items", items}};
}

// Keeps the order of the cards, so comparing with a list checks the sorting as well as the
// selection.
QStringList cardIds(const KitchenMonitorScreenState &state) {
    QStringList ids;
    for (const QVariant &card : state.cards())
        ids.append(card.toMap().value("cartId").toString());
    return ids;
}
} // namespace

class TestKitchenMonitor : public QObject {
    Q_OBJECT
private slots:
    void init() {
        env = std::make_unique<TestEnv>();
        sounds = std::make_shared<RecordingSoundPlayer::Log>();
        // Each player the factory makes writes to the same shared log, so the test can read the
        // calls, or set a failure, without holding the player itself.
        env->services().setSoundPlayerFactory(
            [log = sounds] { return std::make_unique<RecordingSoundPlayer>(log); });
        setCarts({});
    }
    // The state goes first because it is bound to services that belong to the environment.
    void cleanup() {
        state.reset();
        env.reset();
    }

    // Two carts drop out: c-active has not been sent and c-done has everything accepted. The rest
    // sort by creation time: 17:30, 18:10, 18:30.
    void showsSentCartsWithPendingLinesOldestFirst() {
        setCarts({cart("c-active", {line("p1", 3, -1, 10)}, "2026-12-14T17:00:00Z", "active"),
                  cart("c-done", {line("p1", 2, 2, 10), line("p2", 1, 1, 20)}),
                  cart("c-late", {line("p1", 1, 0, 20), line("p2", 1, -1, 10)}, "2026-12-14T18:30:00Z"),
                  cart("c-early", {line("p1", 2, -1, 10)}, "2026-12-14T17:30:00Z", "checkout", "/seat/nowhere"),
                  cart("c-bar", {line("p1", 2, 1, 20)}, "2026-12-14T18:10:00Z", "checkout", "/seat/t10")});
        open();
        QCOMPARE(state->view(), QStringLiteral("orders"));
        QCOMPARE(cardIds(*state), QStringList({"c-early", "c-bar", "c-late"}));
        QCOMPARE(state->allCount(), 3);
        // c-late has a pending line for each side, so it counts in both the kitchen and the bar: 2
        // and 2, but 3 carts in all.
        QCOMPARE(state->kitchenCount(), 2);
        QCOMPARE(state->barCount(), 2);
        QCOMPARE(state->cards().at(0).toMap().value("headline").toString(), QStringLiteral("Unbekannt"));
        QCOMPARE(state->cards().at(1).toMap().value("headline").toString(), QStringLiteral("Tisch 10 • Terrasse"));

        state->setFilter("kitchen");
        QCOMPARE(cardIds(*state), QStringList({"c-early", "c-late"}));
        QCOMPARE(state->emptyText(), QStringLiteral("Keine offenen Bestellungen für die Küche"));
        state->setFilter("bar");
        QCOMPARE(cardIds(*state), QStringList({"c-bar", "c-late"}));
        // c-late also has a kitchen line pending, but its card leaves that part out under the bar
        // filter.
        QVERIFY(!state->cards().at(1).toMap().value("showKitchen").toBool());
        QCOMPARE(state->kitchenCount(), 2); // the counts do not follow the filter
    }

    // The known keys are made of cart, product and pending units, and a key not seen before plays
    // the sound. Even a falling number makes a new key.
    void theSoundPlaysOnlyForNewPendingUnits() {
        setCarts({cart("c7", {line("p3", 3, 1, 10)})});
        open();
        QCOMPARE(sounds->plays(), 0); // never on the first build

        reload(); // the same data: nothing new
        QCOMPARE(sounds->plays(), 0);

        setCarts({cart("c7", {line("p3", 3, 2, 10)})}); // c7:p3:2 becomes c7:p3:1
        reload();
        QCOMPARE(sounds->plays(), 1);
        // The player is stopped before each play, so these two calls come as a pair at the end of
        // the log.
        QCOMPARE(sounds->calls.mid(sounds->calls.size() - 2), QStringList({"stop", "play sounds/ping.mp3"}));

        setCarts({cart("c7", {line("p3", 3, 3, 10)})}); // nothing pending: the known keys empty out
        reload();
        setCarts({cart("c8", {line("p1", 1, -1, 10)})});
        reload();
        // With no keys known, the next cart is treated like a first build, and c8 arrives
        // silently.
        QCOMPARE(sounds->plays(), 1);

        state->toggleSound(); // off: the keys still follow the data
        setCarts({cart("c8", {line("p1", 1, -1, 10)}), cart("c9", {line("p2", 2, -1, 20)})});
        reload();
        state->toggleSound();
        reload();
        QCOMPARE(sounds->plays(), 1);

        // The keys cover only the lines shown. Narrowing to the kitchen leaves c8's line, which is
        // already known; widening again brings in c9's as new.
        state->setFilter("kitchen"); // from "Alle" to "Küche": nothing new
        QCOMPARE(sounds->plays(), 1);
        state->setFilter("all"); // c9's bar line was not among the shown keys
        QCOMPARE(sounds->plays(), 2);
    }

    void aSoundThatCannotPlayIsLogged() {
        sounds->failWith = QStringLiteral("No audio device");
        setCarts({cart("c1", {line("p1", 1, -1, 10)})});
        open();
        // The capture starts before the reload that raises the quantity from 1 to 2, since that
        // new key is what triggers the failing play.
        LogCapture log;
        setCarts({cart("c1", {line("p1", 2, -1, 10)})});
        reload();
        QVERIFY(log.contains(QStringLiteral("[Monitor] Could not play notification sound: No audio device")));
        QCOMPARE(state->view(), QStringLiteral("orders"));
    }

    void completingACart() {
        setCarts({cart("c1", {line("p1", 2, -1, 10)}), cart("c2", {line("p2", 1, -1, 20)}, "2026-12-14T18:05:00Z")});
        open();
        // The card is hidden before the backend answers; the request, the message and the reload
        // follow.
        state->completeOrder("c1");
        QCOMPARE(cardIds(*state), QStringList({"c2"})); // at once
        QTRY_COMPARE(env->backend().requestsTo(completePath).size(), 1);
        QCOMPARE(env->backend().requestsTo(completePath).at(0).body, QByteArray("{\"cartId\":\"c1\"}"));
        QTRY_COMPARE(env->services().messages().message(), QStringLiteral("Bestellung fertig"));
        // The backend marked the lines accepted; the reload keeps the card away for good.
        QTRY_VERIFY(!env->services().mapDataProvider().peek(branch).isLoading);
        QCOMPARE(cardIds(*state), QStringList({"c2"}));
        QCOMPARE(state->allCount(), 1);

        // New units on the completed cart bring it back.
        QJsonArray carts = env->backend().state().value("carts").toArray();
        QJsonObject c1 = carts.at(0).toObject();
        QJsonArray items = c1.value("items").toArray();
        items.append(line("p9", 1, -1, 10));
        c1.insert("items", items);
        carts.replace(0, c1);
        // QJson values are copies, so the changed items have to be put back into the cart, the
        // cart into the array and the array into the backend's state. Only p9 is pending in c1
        // now, its first line having been accepted.
        env->backend().state().insert("carts", carts);
        reload();
        QCOMPARE(cardIds(*state), QStringList({"c1", "c2"}));
        QVERIFY(state->completingIds().isEmpty());
    }

    void aRefusedCompletionBringsTheCardBack() {
        setCarts({cart("c1", {line("p1", 2, -1, 10)})});
        open();
        // A 201 is refused although it lies in the 2xx range, and the status appears in the
        // message.
        env->backend().setFault(completePath, {201, 0, false, {}});
        state->completeOrder("c1");
        QVERIFY(state->cards().isEmpty());
        QTRY_COMPARE(cardIds(*state), QStringList({"c1"}));
        QCOMPARE(env->services().messages().message(), QStringLiteral("Fehler: Failed to complete cart: 201"));
        // The one fetch is the load from open(); after a refusal the card returns from the data
        // already there.
        QCOMPARE(fetches(), 1); // no reload asked for
    }

    // While a completion is under way its cart id hides the card, whatever the loaded data says.
    // After success the id stays in the set as long as the cart has nothing pending.
    void aReloadDuringTheCompletionKeepsTheCartHidden() {
        setCarts({cart("c1", {line("p1", 2, -1, 10)})});
        open();
        env->backend().setFault(completePath, {0, 1500, false, {}}); // still held when the reload lands
        state->completeOrder("c1");
        reload(); // its lines are still pending in this data, which predates the completion
        QVERIFY(state->cards().isEmpty());
        QTRY_COMPARE(env->services().messages().message(), QStringLiteral("Bestellung fertig"));
        QTRY_VERIFY(!env->services().mapDataProvider().peek(branch).isLoading);
        QVERIFY(state->cards().isEmpty());
        QCOMPARE(state->completingIds(), QSet<QString>({"c1"}));
    }

    void aCompletionTheBackendDidNotApplyShowsAgain() {
        setCarts({cart("c1", {line("p1", 2, -1, 10)})});
        open();
        env->backend().route("POST", completePath, [](const FakeRequest &) {
            return FakeResponse::json(QJsonObject{{"success", true}}); // answers, but changes nothing
        });
        // After the success the screen reloads, finds the same units still pending, and drops the
        // id, so the card comes back.
        state->completeOrder("c1");
        QTRY_COMPARE(cardIds(*state), QStringList({"c1"}));
        QVERIFY(state->completingIds().isEmpty());
    }

    // The match covers the whole text and respects case: "printer" and "Printer-Only" both show
    // the orders.
    void printerOnlyIsMatchedExactly_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("view");
        QTest::newRow("printer-only") << "printer-only" << "printerOnly";
        QTest::newRow("printer") << "printer" << "orders";
        QTest::newRow("both") << "both" << "orders";
        QTest::newRow("Printer-Only") << "Printer-Only" << "orders";
    }
    void printerOnlyIsMatchedExactly() {
        QFETCH(QString, mode);
        QFETCH(QString, view);
        setOutputMode(mode);
        open();
        // The orders also show while the settings load, so without this wait the rows that expect
        // them would pass before the mode had arrived.
        QTRY_VERIFY(env->services().posSettingsProvider().peek().hasData());
        QTRY_COMPARE(state->view(), view);
        // The timer runs in the printer-only view too.
        QVERIFY(state->refreshTimerActive());
    }

    void ordersShowWhileTheSettingsLoadOrFail() {
        setOutputMode("printer-only");
        setCarts({cart("c1", {line("p1", 2, -1, 10)})});
        env->backend().setFault("/api/pos/settings", {0, 2000, false, {}}); // still held when the test looks
        open();
        QTRY_COMPARE(env->services().currentBranchId().value(), std::optional<QString>(branch));
        QVERIFY(env->services().posSettingsProvider().peek().isLoading);
        QCOMPARE(state->view(), QStringLiteral("orders"));
        QTRY_COMPARE(state->view(), QStringLiteral("printerOnly"));

        // A failed load gives the stand-in settings, which show the orders.
        env->backend().setFault("/api/pos/settings", {500, 0, false, {}});
        state.reset();
        // Clearing the branch along with the state makes the second open() load the settings
        // again, this time into the fault.
        env->services().currentBranchId().set(std::nullopt);
        open();
        QTRY_VERIFY(env->services().posSettingsProvider().peek().hasData() &&
                    !env->services().posSettingsProvider().peek().isLoading);
        QVERIFY(env->services().posSettingsProvider().peek().data->isFallback);
        QCOMPARE(state->view(), QStringLiteral("orders"));
    }

    void aFailedLoadShowsTheErrorUntilAReloadSucceeds() {
        env->backend().setFault(mapDataPath, {500, 0, false, {}});
        // Set up by hand because open() waits for data, which a failed load does not bring.
        state = std::make_unique<KitchenMonitorScreenState>();
        state->bind(env->services(), branch, 1h);
        QTRY_COMPARE(state->view(), QStringLiteral("error"));
        QVERIFY(!state->errorText().isEmpty());
        env->backend().clearFault(mapDataPath);
        reload();
        QCOMPARE(state->view(), QStringLiteral("orders"));
    }

    void theTimerReloadsUntilTheScreenGoes() {
        AppRouter router({true, RouteSession{true, false, "/branch/mitte", "s-anna"}});
        router.go("/monitor/mitte");
        state = std::make_unique<KitchenMonitorScreenState>();
        state->setPage(router.currentPage());
        QCOMPARE(state->branchId(), branch);
        state->bind(env->services(), state->branchId(), 30ms);
        // One fetch comes from binding, so three mean that the 30 ms timer has fired repeatedly.
        QTRY_VERIFY(fetches() >= 3);

        state->toggleAutoRefresh();
        QVERIFY(!state->refreshTimerActive());
        state->toggleAutoRefresh();
        QVERIFY(state->refreshTimerActive());

        state->goBack();
        QCOMPARE(router.currentLocation(), QStringLiteral("/map/mitte"));
        QVERIFY(!state->refreshTimerActive());
        // A reload that was under way may still arrive: wait until it has.
        QTRY_VERIFY(!env->services().mapDataProvider().peek(branch).isLoading);
        const int after = fetches();
        // Five timer intervals: a timer still running would raise the count in that time.
        QTest::qWait(150);
        QCOMPARE(fetches(), after);
    }

private:
    void setCarts(const QJsonArray &carts) { env->backend().state().insert("carts", carts); }
    // Changes the mode in the first settings record and keeps its other values. It has to be
    // called before open() to be part of the first load.
    void setOutputMode(const QString &mode) {
        QJsonArray all = env->backend().state().value("posSettings").toArray();
        QJsonObject settings = all.at(0).toObject();
        settings.insert("orderOutputMode", mode);
        all.replace(0, settings);
        env->backend().state().insert("posSettings", all);
    }
    // Returns once the first load has brought data, so the tests can look at the cards straight
    // away.
    void open() {
        state = std::make_unique<KitchenMonitorScreenState>();
        state->bind(env->services(), branch, 1h); // the tests reload by hand
        QTRY_VERIFY(env->services().mapDataProvider().peek(branch).hasData());
        QVERIFY(state->view() != QStringLiteral("loading"));
    }
    // The wait ends as soon as isLoading is false, so it relies on refreshNow() having raised it
    // before returning.
    void reload() {
        state->refreshNow();
        QTRY_VERIFY(!env->services().mapDataProvider().peek(branch).isLoading);
    }
    int fetches() const { return int(env->backend().requestsTo(mapDataPath).size()); }

    // Members are destroyed in reverse order, so the state goes before the environment here as
    // well.
    std::unique_ptr<TestEnv> env;
    std::shared_ptr<RecordingSoundPlayer::Log> sounds;
    std::unique_ptr<KitchenMonitorScreenState> state;
};

} // namespace tst_kitchen_monitor

QTEST_MAIN(tst_kitchen_monitor::TestKitchenMonitor)
#include "tst_kitchen_monitor.moc"
