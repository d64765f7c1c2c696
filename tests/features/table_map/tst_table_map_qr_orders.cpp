// QR orders on the table map against the fake backend and a fake printer: the notice per table,
// the kitchen slip, the printed units counted on the backend (only QR lines, never above their
// quantity, on the backend's copy of now, one marking of a cart after another), a slip that did
// not print told to staff, the marking failures that stay on the console, "Anzeigen", kiosk branches, a map left before its check, a map dropped in
// the signal's pause, and the demo's guest order.
#include "core/app_services.h"
#include "core/error/error_handler.h"
#include "core/error/message_center.h"
#include "core/network/api_client.h"
#include "core/providers/map_data_provider.h"
#include "core/routing/app_router.h"
#include "core/services/network_printing.h"
#include "core/services/qr_order_notification_service.h"
#include "core/services/slip_failure_notice.h"
#include "core/utils/job_runner.h"
#include "core/utils/log.h"
#include "core/utils/preferences_store.h"
#include "core/utils/task_tracker.h"
#include "escpos_decoder.h"
#include "fake_printer.h"
#include "fake_timer_source.h"
#include "features/table_map/qr_order_notice.h"
#include "features/table_map/table_map_screen_state.h"
#include "shared/cart/seat_cart_writes.h"
#include "recording_haptics.h"
#include "test_env.h"

#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

Q_DECLARE_METATYPE(QList<CartItem>)
Q_DECLARE_METATYPE(QList<std::optional<int>>)

namespace tst_table_map_qr_orders {

using namespace std::chrono_literals;

namespace {
const QString cartPath = QStringLiteral("/api/pos/cart");
const QString mapPath = QStringLiteral("/api/pos/map-data");

QJsonObject qrLine(const QString &productId, const QString &name, int quantity, int printed, bool viaQr = true,
                   const QStringList &sides = {}) {
    QJsonObject line{{"productId", productId}, {"productName", name}, {"quantity", quantity},
                     {"price", 3.9},           {"tax", 19},           {"printedQuantity", printed}};
    if (viaQr)
        line.insert("orderedViaQR", true);
    if (!sides.isEmpty()) {
        QJsonArray list;
        for (const QString &id : sides)
            list.append(QJsonObject{{"id", id}, {"name", "Beilage " + id}, {"price", 0}});
        line.insert("sides", list);
    }
    return line;
}

CartItem item(const QString &productId, int quantity, std::optional<int> printed, bool viaQr,
              const QStringList &sides = {}) {
    CartItem line;
    line.productId = productId;
    line.productName = productId;
    line.quantity = quantity;
    line.printedQuantity = printed;
    if (viaQr)
        line.orderedViaQR = true;
    if (!sides.isEmpty()) {
        QList<CartItemSide> list;
        for (const QString &id : sides) {
            CartItemSide side;
            side.id = id;
            side.name = id;
            list.append(side);
        }
        line.sides = list;
    }
    return line;
}
} // namespace


class TestTableMapQrOrders : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnv> env;
    std::unique_ptr<AppRouter> router;
    std::unique_ptr<FakePrinter> printer;
    FakeTimerSource *timers = nullptr;
    RecordingHaptics *haptics = nullptr;

    FakeBackend &backend() { return env->backend(); }
    MessageCenter &messages() { return env->services().messages(); }

    void append(const QString &key, const QJsonArray &entries) {
        QJsonArray list = backend().state().value(key).toArray();
        for (const QJsonValue &entry : entries)
            list.append(entry);
        backend().state()[key] = list;
    }

    // Branch b1 (its printer: the fake one) with Tisch 4 and Tisch 5.
    void seedBranch(bool kiosk = false, const QJsonObject &printerRecord = {}) {
        const QJsonObject branchPrinter = printerRecord.isEmpty()
                                              ? QJsonObject{{"ipAddress", "127.0.0.1"}, {"port", printer->serverPort()}, {"model", "tm-m30"}}
                                              : printerRecord;
        append("branches", {QJsonObject{{"id", "/branch/b1"}, {"name", "Filiale Eins"}, {"isKiosk", kiosk},
                                        {"printer", branchPrinter}}});
        append("sections", {QJsonObject{{"id", "b1-gastraum"}, {"name", "Gastraum"}, {"branch", "/branch/b1"}}});
        append("seats", {QJsonObject{{"id", "/seat/b1-4"}, {"name", "Tisch 4"}, {"section", "b1-gastraum"}},
                         QJsonObject{{"id", "/seat/b1-5"}, {"name", "Tisch 5"}, {"section", "b1-gastraum"}}});
    }

    void moveBranchPrinterTo(quint16 port) {
        QJsonArray branches = backend().state().value("branches").toArray();
        for (qsizetype i = 0; i < branches.size(); ++i) {
            QJsonObject branch = branches.at(i).toObject();
            if (branch["id"].toString() == QLatin1String("/branch/b1")) {
                branch["printer"] = QJsonObject{{"ipAddress", "127.0.0.1"}, {"port", port}, {"model", "tm-m30"}};
                branches.replace(i, branch);
            }
        }
        backend().state()["branches"] = branches;
    }

    void putCart(const QString &id, const QString &seatId, const QJsonArray &items, const QString &status = "checkout") {
        QJsonArray carts = backend().state().value("carts").toArray();
        const QJsonObject cart{{"id", id},         {"seatId", seatId}, {"branchId", "/branch/b1"}, {"status", status},
                               {"items", items},   {"createdAt", "2026-12-14T11:00:00.000Z"},
                               {"updatedAt", "2026-12-14T11:00:00.000Z"}};
        for (qsizetype i = 0; i < carts.size(); ++i) {
            if (carts.at(i)["id"].toString() == id) {
                carts.replace(i, cart);
                backend().state()["carts"] = carts;
                return;
            }
        }
        carts.append(cart);
        backend().state()["carts"] = carts;
    }

    QJsonObject storedCart(const QString &id) {
        for (const QJsonValue &cart : backend().state().value("carts").toArray()) {
            if (cart["id"].toString() == id)
                return cart.toObject();
        }
        return {};
    }

    // The units the device has announced before (as a restart keeps them).
    void announcedBefore(const QJsonObject &quantities) {
        env->services().preferences().setString(QrOrderNotificationService::preferenceKey,
                                                QString::fromUtf8(QJsonDocument(quantities).toJson(QJsonDocument::Compact)));
    }

    QList<FakeRequest> cartRequests(const QByteArray &method) {
        QList<FakeRequest> found;
        for (const FakeRequest &request : backend().requestsTo(cartPath))
            if (request.method == method)
                found.append(request);
        return found;
    }

    int mapLoads() { return int(backend().requestsTo(mapPath).size()); }

    static TableMapScreenState *openMapOn(AppServices &services, std::unique_ptr<AppRouter> &router) {
        if (!router) {
            router = std::make_unique<AppRouter>(
                RedirectInputs{true, RouteSession{true, false, QString("/branch/b1"), QString("s-anna")}});
            router->start();
        }
        router->go("/map/b1");
        auto *state = new TableMapScreenState(router.get());
        state->setBranchId("b1");
        state->setPage(router->currentPage());
        state->bind(services);
        return state;
    }
    TableMapScreenState *openMap() { return openMapOn(env->services(), router); }

    // A second till of the branch: its own preferences (so its own memory of announced units),
    // clock, timers and map, on the same backend and printer.
    struct OtherTill {
        QTemporaryDir dir;
        std::unique_ptr<AppServices> services;
        FakeTimerSource *timers = nullptr;
        std::unique_ptr<AppRouter> router;
        std::unique_ptr<TableMapScreenState> map;
    };
    std::unique_ptr<OtherTill> otherTill() {
        auto till = std::make_unique<OtherTill>();
        auto clock = std::make_unique<FakeClock>();
        FakeClock *clockRef = clock.get();
        till->services = std::make_unique<AppServices>(testSettings(backend().token(), backend().baseUrl()),
                                                       till->dir.filePath("preferences.json"), std::move(clock));
        till->services->preferences().load();
        auto fake = std::make_unique<FakeTimerSource>(clockRef);
        till->timers = fake.get();
        till->services->useTimers(std::move(fake));
        till->services->useHaptics(std::make_unique<RecordingHaptics>());
        till->services->networkPrinting().transport().tcpSettleDelay = 10ms;
        return till;
    }
    void openMapOn(OtherTill &till) {
        const int loads = mapLoads();
        till.map.reset(openMapOn(*till.services, till.router));
        QTRY_VERIFY_WITH_TIMEOUT(till.map->view() == QLatin1String("map") && mapLoads() >= loads + 2 &&
                                     !mapDataOf(*till.services).isLoading,
                                 firstDataTimeout);
        settle(*till.services);
    }
    void refresh(OtherTill &till) { refresh(*till.services, *till.timers); }
    // Nothing left to run: the check a turn after the newest build, and the jobs it started.
    void settle(AppServices &services) {
        // The check runs on a zero timer once the data is in; one queued after it has run
        // once the check has.
        auto turned = std::make_shared<bool>(false);
        QTimer::singleShot(0, this, [turned] { *turned = true; });
        QTRY_VERIFY(*turned);
        QTRY_COMPARE_WITH_TIMEOUT(services.jobs().pending(), 0, 15000); // slips held at a slow printer
    }
    // Both tills idle: no job left and no map load for a while (one till's load can end another's
    // wait for its own, as they count on the same backend).
    void settleBoth(OtherTill &till) {
        int loads = -1;
        while (loads != mapLoads()) {
            loads = mapLoads();
            settle(env->services());
            settle(*till.services);
            QTest::qWait(300);
        }
    }

    // The map as shown once its first loads (the cached one and the fresh one) are in and
    // were checked. Without data it has no refresh timer, so a loaded machine gets its time.
    static constexpr int firstDataTimeout = 15000;
    TableMapScreenState *openMapSettled() {
        TableMapScreenState *map = openMap();
        if (!QTest::qWaitFor([&] { return map->view() == QLatin1String("map") && mapLoads() == 2 && !mapData().isLoading; },
                             firstDataTimeout))
            qWarning("The map did not show its data after two loads");
        settle();
        return map;
    }

    // A refresh tick: its load (the newest: the cache drops older ones still on their way), its
    // check a turn later, and every print and marking it started.
    void refresh() { refresh(env->services(), *timers); }
    void refresh(AppServices &services, FakeTimerSource &tillTimers) {
        const int before = mapLoads();
        const MapDataProvider::Value shown = mapDataOf(services).data.value_or(nullptr);
        tillTimers.advance(TableMapScreenState::refreshAtTheLatest);
        QTRY_VERIFY(mapLoads() > before); // a saved marking may reload the map as well
        // The request reaching the backend is not its answer: wait until the new data is in.
        QTRY_VERIFY(!mapDataOf(services).isLoading && mapDataOf(services).data.value_or(nullptr) != shown);
        settle(services);
    }

    static AsyncValue<MapDataProvider::Value> mapDataOf(AppServices &services) {
        return services.mapDataProvider().peek("b1");
    }
    AsyncValue<MapDataProvider::Value> mapData() { return mapDataOf(env->services()); }

    void settle() { settle(env->services()); }

    QStringList slip(int index) { return decodeEscPosJob(printer->jobs().at(index)); }

private slots:
    void init() {
        env = std::make_unique<TestEnv>();
        auto fake = std::make_unique<FakeTimerSource>(&env->clock());
        timers = fake.get();
        env->services().useTimers(std::move(fake));
        auto recording = std::make_unique<RecordingHaptics>();
        haptics = recording.get();
        env->services().useHaptics(std::move(recording));
        env->services().networkPrinting().transport().tcpSettleDelay = 10ms;
        printer = std::make_unique<FakePrinter>();
        QVERIFY(printer->start() != 0);
    }
    void cleanup() {
        router.reset();
        env.reset();
        printer.reset();
    }

    // A guest's third Cola at Tisch 4: one notice, one slip with one unit, the line counted as
    // printed on the backend with the cart's status; the staff's unsent Cola beside it stays due
    // for the kitchen. A load without news does nothing.
    void newQrUnitsAreAnnouncedPrintedAndCounted() {
        seedBranch();
        putCart("c4", "/seat/b1-4",
                {qrLine("p-cola", "Cola", 1, 0, false), qrLine("p-cola", "Cola", 2, 2)}); // staff's, then the guest's
        announcedBefore({{"c4_p-cola_", 2}});
        TableMapScreenState *map = openMapSettled();
        QVERIFY(!messages().showing());
        QCOMPARE(printer->jobs().size(), 0);

        putCart("c4", "/seat/b1-4", {qrLine("p-cola", "Cola", 1, 0, false), qrLine("p-cola", "Cola", 3, 2)});
        backend().clearLog();
        LogCapture log;
        refresh();
        QTRY_VERIFY(messages().showing());
        QCOMPARE(messages().title(), QStringLiteral("Neue QR-Bestellung - Tisch 4"));
        QCOMPARE(messages().message(), QStringLiteral("1 Artikel"));
        QCOMPARE(messages().actionLabel(), QStringLiteral("Anzeigen"));
        QCOMPARE(messages().background(), QColor("#388E3C"));
        QCOMPARE(messages().icon(), QStringLiteral("qr_code"));
        QVERIFY(!messages().autoCloseRunning()); // stays until used or closed
        QCOMPARE(messages().waiting(), 0);
        QTRY_COMPARE(haptics->heavy(), 2);

        QTRY_COMPARE(printer->closedConnections(), 1);
        const QStringList paper = slip(0);
        for (const char *expected : {"Tisch: Tisch 4", "Mitarbeiter: QR-Code Gast", "1x Cola"})
            QVERIFY2(paper.join('\n').contains(QString::fromUtf8(expected)), qPrintable(paper.join('\n')));

        const QList<FakeRequest> gets = cartRequests("GET");
        const QList<FakeRequest> puts = cartRequests("PUT");
        QCOMPARE(gets.size(), 1);
        QCOMPARE(gets.at(0).query.queryItemValue("seatId", QUrl::FullyDecoded), QStringLiteral("/seat/b1-4"));
        QCOMPARE(puts.size(), 1);
        const QJsonObject body = puts.at(0).jsonObject();
        QCOMPARE(body["cartId"].toString(), QStringLiteral("c4"));
        QCOMPARE(body["status"].toString(), QStringLiteral("checkout"));
        const QJsonArray items = body["items"].toArray();
        QCOMPARE(items.size(), 2);
        QCOMPARE(items.at(0)["printedQuantity"].toInt(), 0); // the staff's Cola still goes to the kitchen
        QCOMPARE(items.at(1)["printedQuantity"].toInt(), 3);
        QVERIFY(!log.contains("Error"));

        backend().clearLog();
        messages().dismiss();
        refresh();
        QVERIFY(!messages().showing());
        QCOMPARE(printer->jobs().size(), 1);
        QCOMPARE(cartRequests("PUT").size(), 0);
        QCOMPARE(haptics->heavy(), 2);
        delete map;
    }

    // Two tills at one branch: the first prints the guest's order and counts it on the cart; the
    // second announces it too but prints nothing. A later unit is printed once, by whichever till
    // looks first.
    void twoTillsPrintAQrOrderOnce() {
        seedBranch();
        putCart("c4", "/seat/b1-4", {qrLine("p-cola", "Cola", 2, 0)});
        TableMapScreenState *map = openMapSettled();
        QCOMPARE(messages().message(), QStringLiteral("2 Artikel"));
        QTRY_COMPARE(printer->jobs().size(), 1);
        QTRY_COMPARE(storedCart("c4")["items"].toArray().at(0)["printedQuantity"].toInt(), 2);

        std::unique_ptr<OtherTill> second = otherTill();
        LogCapture log;
        openMapOn(*second);
        QTRY_COMPARE(second->services->messages().title(), QStringLiteral("Neue QR-Bestellung - Tisch 4"));
        QCOMPARE(second->services->messages().message(), QStringLiteral("2 Artikel"));
        settleBoth(*second);
        QCOMPARE(printer->jobs().size(), 1);
        QVERIFY(log.contains("[TableMapScreen] QR order for Tisch 4 already printed by another device"));

        // A third Cola: the second till looks first and prints it; the first only announces it.
        QJsonObject cart = storedCart("c4");
        QJsonArray items = cart["items"].toArray();
        QJsonObject cola = items.at(0).toObject();
        cola.insert("quantity", 3);
        items.replace(0, cola);
        putCart("c4", "/seat/b1-4", items);
        refresh(*second);
        QTRY_COMPARE(printer->jobs().size(), 2);
        QTRY_VERIFY(slip(1).join('\n').contains("1x Cola"));
        settleBoth(*second);
        messages().dismiss();
        refresh();
        QTRY_COMPARE(messages().message(), QStringLiteral("1 Artikel"));
        settleBoth(*second);
        QCOMPARE(printer->jobs().size(), 2);
        QCOMPARE(storedCart("c4")["items"].toArray().at(0)["printedQuantity"].toInt(), 3);
        delete map;
    }

    // Two tills whose maps both read the guest's new unit before either claims it (their refreshes
    // fell in the same moment): the backend takes the first till's claim, read and write, before
    // the second's read, so the second finds the unit counted and prints nothing. One slip.
    void twoTillsThatReadTogetherPrintOnce() {
        seedBranch();
        putCart("c4", "/seat/b1-4", {qrLine("p-cola", "Cola", 1, 1)});
        announcedBefore({{"c4_p-cola_", 1}});
        std::unique_ptr<OtherTill> second = otherTill();
        second->services->preferences().setString(QrOrderNotificationService::preferenceKey,
                                                  QStringLiteral("{\"c4_p-cola_\":1}"));
        TableMapScreenState *map = openMapSettled();
        openMapOn(*second);
        settleBoth(*second);
        QCOMPARE(printer->jobs().size(), 0);

        // Both refreshes fall in the same moment, so both maps read the guest's unit as new. The
        // second till's claim waits behind a print of its own at that seat until the first till's
        // claim is written.
        auto held = std::make_shared<std::shared_ptr<TurnGate::Pass>>();
        QCoro::Task<std::shared_ptr<TurnGate::Pass>> entering =
            SeatCartWrites::of(*second->services).enterPrintTurn(QStringLiteral("/seat/b1-4"));
        *held = QCoro::waitFor(std::move(entering));
        putCart("c4", "/seat/b1-4", {qrLine("p-cola", "Cola", 2, 1)});
        const int loads = mapLoads();
        timers->advance(TableMapScreenState::refreshAtTheLatest);
        second->timers->advance(TableMapScreenState::refreshAtTheLatest);
        QTRY_VERIFY(mapLoads() >= loads + 2);
        QTRY_COMPARE(messages().message(), QStringLiteral("1 Artikel"));
        QTRY_COMPARE(second->services->messages().message(), QStringLiteral("1 Artikel"));
        QTRY_COMPARE(printer->jobs().size(), 1);
        QTRY_COMPARE(env->services().jobs().pending(), 0);
        QCOMPARE(storedCart("c4")["items"].toArray().at(0)["printedQuantity"].toInt(), 2);
        LogCapture log;
        held->reset(); // the second till's claim goes on
        QTRY_COMPARE(second->services->jobs().pending(), 0);
        settleBoth(*second);
        QCOMPARE(printer->jobs().size(), 1);
        QVERIFY(log.contains("[TableMapScreen] QR order for Tisch 4 already printed by another device"));
        QCOMPARE(cartRequests("PUT").size(), 1);
        delete map;
    }

    // A claim the backend refuses prints nothing: the slip is only printed once its units count
    // as printed on the cart. No till tries again and again: each claims what its own memory
    // finds new once.
    void aRefusedClaimPrintsNothing() {
        seedBranch();
        putCart("c4", "/seat/b1-4", {qrLine("p-cola", "Cola", 1, 0)});
        announcedBefore({{"c4_p-cola_", 1}});
        std::unique_ptr<OtherTill> second = otherTill();
        second->services->preferences().setString(QrOrderNotificationService::preferenceKey,
                                                  QStringLiteral("{\"c4_p-cola_\":1}"));
        TableMapScreenState *map = openMapSettled();
        openMapOn(*second);
        QCOMPARE(printer->jobs().size(), 0);

        backend().setFault(cartPath, FakeFault::answering(500), "PUT");
        putCart("c4", "/seat/b1-4", {qrLine("p-cola", "Cola", 2, 0)});
        refresh();
        QTRY_COMPARE(cartRequests("PUT").size(), 1);
        refresh(*second);
        QTRY_COMPARE(cartRequests("PUT").size(), 2);
        for (int round = 0; round < 3; ++round) {
            refresh();
            refresh(*second);
        }
        settleBoth(*second);
        QCOMPARE(printer->jobs().size(), 0);
        QCOMPARE(cartRequests("PUT").size(), 2);
        QCOMPARE(storedCart("c4")["items"].toArray().at(0)["printedQuantity"].toInt(), 0);
        delete map;
    }

    // The counting on its own: only QR lines, spread once in line order, never above the line's
    // quantity, sides in their order.
    void printedUnitsCountOnQrLinesOnly_data() {
        QTest::addColumn<QList<CartItem>>("lines");
        QTest::addColumn<QList<CartItem>>("newItems");
        QTest::addColumn<QList<std::optional<int>>>("printed");
        QTest::newRow("staff's Cola beside the guest's")
            << QList<CartItem>{item("cola", 1, std::nullopt, false), item("cola", 3, 2, true)}
            << QList<CartItem>{item("cola", 1, std::nullopt, true)} << QList<std::optional<int>>{std::nullopt, 3};
        QTest::newRow("spread over two QR lines, capped")
            << QList<CartItem>{item("cola", 2, 1, true), item("cola", 2, std::nullopt, true)}
            << QList<CartItem>{item("cola", 5, std::nullopt, true)} << QList<std::optional<int>>{2, 2};
        QTest::newRow("no room left")
            << QList<CartItem>{item("cola", 2, 2, true)} << QList<CartItem>{item("cola", 1, std::nullopt, true)}
            << QList<std::optional<int>>{2};
        QTest::newRow("sides a,b match a,b, not b,a")
            << QList<CartItem>{item("pils", 1, 0, true, {"b", "a"}), item("pils", 1, 0, true, {"a", "b"})}
            << QList<CartItem>{item("pils", 1, std::nullopt, true, {"a", "b"})} << QList<std::optional<int>>{0, 1};
        QTest::newRow("two new items, one product each")
            << QList<CartItem>{item("cola", 2, 0, true), item("pils", 3, 1, true)}
            << QList<CartItem>{item("pils", 2, std::nullopt, true), item("cola", 1, std::nullopt, true)}
            << QList<std::optional<int>>{1, 3};
    }
    void printedUnitsCountOnQrLinesOnly() {
        QFETCH(QList<CartItem>, lines);
        QFETCH(QList<CartItem>, newItems);
        QFETCH(QList<std::optional<int>>, printed);
        const QList<CartItem> result = QrOrderNotice::withPrintedUnits(lines, newItems);
        QCOMPARE(result.size(), lines.size());
        for (qsizetype i = 0; i < result.size(); ++i) {
            QCOMPARE(result.at(i).printedQuantity, printed.at(i));
            QCOMPARE(result.at(i).quantity, lines.at(i).quantity);
        }
    }

    // The save starts from the backend's copy of now: a line another device added after the map
    // loaded stays. Two slips of one cart that end together both count.
    void countingKeepsOtherChanges() {
        seedBranch();
        // A slow printer and a slow cart read, slow enough that the second slip starts while the
        // first is still at the printer on a loaded machine too: without one marking after the
        // other, both reads would see the cart before either raise.
        env->services().networkPrinting().transport().tcpSettleDelay = 1500ms;
        backend().setFault(cartPath, FakeFault{0, 1000, false, {}}, "GET");
        putCart("c4", "/seat/b1-4", {qrLine("p-cola", "Cola", 2, 2)});
        announcedBefore({{"c4_p-cola_", 2}});
        TableMapScreenState *map = openMapSettled();

        putCart("c4", "/seat/b1-4", {qrLine("p-cola", "Cola", 3, 2)});
        timers->advance(TableMapScreenState::refreshAtTheLatest); // the first slip starts
        QTRY_COMPARE(printer->jobs().size(), 1);
        // A fourth Cola on the cart as it stands (the first claim is written before its slip).
        QJsonArray grown = storedCart("c4")["items"].toArray();
        QJsonObject cola = grown.at(0).toObject();
        cola.insert("quantity", 4);
        grown.replace(0, cola);
        putCart("c4", "/seat/b1-4", grown);
        timers->advance(TableMapScreenState::refreshAtTheLatest); // the second starts while the first is still at the printer
        QTRY_COMPARE(printer->jobs().size(), 2);
        // Meanwhile a waiter adds a Pils on another device, to the cart as it stands (the first
        // raise may already be saved).
        QJsonArray lines = storedCart("c4")["items"].toArray();
        lines.append(qrLine("p-pils", "Pils", 1, 0, false));
        putCart("c4", "/seat/b1-4", lines);
        settle();

        QCOMPARE(cartRequests("PUT").size(), 2);
        const QJsonArray items = storedCart("c4")["items"].toArray();
        QCOMPARE(items.size(), 2);
        QCOMPARE(items.at(0)["printedQuantity"].toInt(), 4); // both raises
        QCOMPARE(items.at(1)["productId"].toString(), QStringLiteral("p-pils"));
        QCOMPARE(items.at(1)["printedQuantity"].toInt(), 0);
        // Each save followed the one before: GET, PUT, GET, PUT.
        QStringList order;
        for (const FakeRequest &request : backend().requestsTo(cartPath))
            order.append(QString::fromLatin1(request.method));
        QCOMPARE(order, (QStringList{"GET", "PUT", "GET", "PUT"}));
        delete map;
    }

    // A slip that finds no printer or does not print is told in the staying slip message over
    // the notice; its "Erneut drucken" asks for the branch's printer anew, prints the units the
    // cart still holds unprinted and counts them. With no printer still, the message comes again.
    void aSlipThatDoesNotPrintIsTold_data() {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("consoleLine");
        QTest::addColumn<int>("puts"); // no printer: nothing claimed; a failed print: claimed, given back
        QTest::newRow("no printer for the branch") << "no printer" << "[TableMapScreen] No printer configured for QR order" << 0;
        QTest::newRow("printer port closed") << "port closed" << "[QrOrderNotification] ❌ Order not printed for Tisch 4" << 2;
    }
    void aSlipThatDoesNotPrintIsTold() {
        QFETCH(QString, failure);
        QFETCH(QString, consoleLine);
        QFETCH(int, puts);
        QJsonObject printerRecord{{"ipAddress", ""}};
        FakePrinter down; // the branch's printer, off until the test turns it on
        QVERIFY(down.start() != 0);
        const quint16 port = down.serverPort();
        down.close();
        if (failure == "port closed")
            printerRecord = QJsonObject{{"ipAddress", "127.0.0.1"}, {"port", port}};
        seedBranch(false, printerRecord);
        putCart("c4", "/seat/b1-4", {qrLine("p-cola", "Cola", 1, 0)});
        LogCapture log;
        TableMapScreenState *map = openMapSettled();
        QVERIFY2(log.contains(consoleLine), qPrintable(log.lines().join('\n')));
        // The message names the printer that did not print it, when there is one.
        const QString title = failure == "no printer"
                                  ? QStringLiteral("Küchenbon (QR-Bestellung) nicht gedruckt")
                                  : QStringLiteral("Küchenbon (QR-Bestellung) an 127.0.0.1:%1 nicht gedruckt").arg(port);
        QCOMPARE(messages().title(), title);
        QCOMPARE(messages().message(), QStringLiteral("Tisch 4: 1x Cola\nBitte Drucker prüfen und erneut drucken."));
        QCOMPARE(messages().actionLabel(), QStringLiteral("Erneut drucken"));
        QCOMPARE(messages().waiting(), 1); // the guest's notice comes back after it
        QCOMPARE(int(cartRequests("PUT").size()), puts);
        QCOMPARE(storedCart("c4")["items"].toArray().at(0)["printedQuantity"].toInt(), 0);

        QVERIFY(down.start(port) != 0); // the printer is on again
        messages().pressAction();
        settle();
        if (failure == "no printer") { // the branch still names none: the message again
            QCOMPARE(messages().title(), title);
            QCOMPARE(down.jobs().size(), 0);
        } else {
            QTRY_COMPARE(down.closedConnections(), 1);
            QVERIFY(decodeEscPosJob(down.jobs().at(0)).join('\n').contains("1x Cola"));
            QTRY_COMPARE(storedCart("c4")["items"].toArray().at(0)["printedQuantity"].toInt(), 1);
            QVERIFY(log.contains("[SlipFailure] 📱 QR-BESTELLUNG: printed again from the message"));
        }
        QCOMPARE(printer->jobs().size(), 0);
        delete map;
    }

    // A claim the backend refuses prints nothing and is told in the slip message; a guest who
    // pays after the claim is written still gets the slip.
    void claimFailures_data() {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<int>("slips");
        QTest::addColumn<QString>("consoleLine");
        QTest::newRow("claim answered 500") << "put 500" << 0
                                            << "[TableMapScreen] Error printing QR order: Failed to update cart: 500";
        QTest::newRow("cart paid after the claim") << "cart gone" << 1 << "[QrOrderNotification] Printed order for Tisch 4";
    }
    void claimFailures() {
        QFETCH(QString, failure);
        QFETCH(int, slips);
        QFETCH(QString, consoleLine);
        seedBranch();
        putCart("c4", "/seat/b1-4", {qrLine("p-cola", "Cola", 1, 0)});
        if (failure == "put 500")
            backend().setFault(cartPath, FakeFault{500, 0, false, {}}, "PUT");
        if (failure == "cart gone") {
            // The guest pays while the slip prints: the seat's open cart is another one.
            connect(printer.get(), &QTcpServer::newConnection, this, [this] {
                backend().state()["carts"] = QJsonArray{};
                putCart("c9", "/seat/b1-4", {});
            });
        }
        LogCapture log;
        TableMapScreenState *map = openMapSettled();
        QTRY_VERIFY2(log.contains(consoleLine), qPrintable(log.lines().join('\n')));
        QCOMPARE(int(printer->jobs().size()), slips);
        QCOMPARE(int(cartRequests("PUT").size()), 1);
        if (slips == 0) {
            QCOMPARE(messages().title(), QStringLiteral("Küchenbon (QR-Bestellung) nicht gedruckt"));
            QCOMPARE(storedCart("c4")["items"].toArray().at(0)["printedQuantity"].toInt(), 0);
        } else {
            QCOMPARE(messages().title(), QStringLiteral("Neue QR-Bestellung - Tisch 4"));
        }
        delete map;
    }

    // A claimed slip that does not print while its claim cannot be given back either: the cart
    // counts the units as printed, so no send prints them; the message holds them, says so, and
    // its "Erneut drucken" prints them once the printer is on again.
    void aClaimThatCannotBeGivenBackStaysWithTheMessage() {
        FakePrinter down;
        QVERIFY(down.start() != 0);
        const quint16 port = down.serverPort();
        down.close();
        seedBranch(false, QJsonObject{{"ipAddress", "127.0.0.1"}, {"port", port}});
        putCart("c4", "/seat/b1-4", {qrLine("p-cola", "Cola", 2, 0)});
        // The claim is written; every write after it is refused.
        connect(&backend(), &FakeBackend::requestReceived, this, [this](const FakeRequest &request) {
            if (request.method == "PUT" && request.path == cartPath)
                QTimer::singleShot(0, this, [this] { backend().setFault(cartPath, FakeFault{500, 0, false, {}}, "PUT"); });
        });
        LogCapture log;
        TableMapScreenState *map = openMapSettled();
        QTRY_VERIFY(log.contains("[TableMapScreen] ❌ QR slip for Tisch 4 not printed, and its units still count as printed"));
        QCOMPARE(cartRequests("PUT").size(), 2);
        QCOMPARE(storedCart("c4")["items"].toArray().at(0)["printedQuantity"].toInt(), 2);
        QCOMPARE(messages().title(), QStringLiteral("Küchenbon (QR-Bestellung) an 127.0.0.1:%1 nicht gedruckt").arg(port));
        QCOMPARE(messages().message(), QStringLiteral("Tisch 4: 2x Cola\n") + SlipFailureNotice::claimKeptHint());

        QVERIFY(down.start(port) != 0);
        messages().pressAction();
        settle();
        QTRY_COMPARE(down.closedConnections(), 1);
        QVERIFY(decodeEscPosJob(down.jobs().at(0)).join('\n').contains("2x Cola"));
        QCOMPARE(cartRequests("PUT").size(), 2); // nothing more to count
        QVERIFY(!messages().title().endsWith(QStringLiteral("nicht gedruckt")));
        QVERIFY(log.contains("[SlipFailure] 📱 QR-BESTELLUNG: printed again from the message"));
        delete map;
    }

    // The branch's printer moves to another port between two QR orders. The slip after the move
    // goes to the address the map kept and fails (the console says it did not print; its unit
    // stays unprinted); that failure makes the branch details be read anew, and the next order
    // prints on the new port.
    void aMovedBranchPrinterIsFoundAfterAFailure() {
        seedBranch();
        putCart("c4", "/seat/b1-4", {qrLine("p-cola", "Cola", 1, 0)});
        TableMapScreenState *map = openMapSettled();
        QTRY_COMPARE(printer->closedConnections(), 1);

        FakePrinter moved;
        QVERIFY(moved.start() != 0);
        moveBranchPrinterTo(moved.serverPort());
        printer->close();

        putCart("c5", "/seat/b1-5", {qrLine("p-pils", "Pils", 1, 0)});
        LogCapture log;
        refresh();
        QTRY_VERIFY(log.contains("[QrOrderNotification] ❌ Order not printed for Tisch 5"));
        QVERIFY(!log.contains("Printed order"));
        QCOMPARE(storedCart("c5")["items"].toArray().at(0)["printedQuantity"].toInt(), 0);

        putCart("c4", "/seat/b1-4", {qrLine("p-cola", "Cola", 2, 1)});
        refresh();
        QTRY_COMPARE(moved.closedConnections(), 1);
        QVERIFY(decodeEscPosJob(moved.jobs().at(0)).join('\n').contains("1x Cola"));
        QVERIFY(log.contains("[QrOrderNotification] Printed order for Tisch 4"));
        delete map;
    }

    // One batch: one signal; a notice per table, one after the other (a table missing from the
    // seats under its seat id); repeated loads of the same data announce nothing again.
    void twoTablesInTurn() {
        seedBranch();
        putCart("c4", "/seat/b1-4", {qrLine("p-cola", "Cola", 2, 0)});
        putCart("c99", "/seat/b1-99", {qrLine("p-pils", "Pils", 1, 0), qrLine("p-cola", "Cola", 3, 0)});
        TableMapScreenState *map = openMapSettled();
        const int loads = mapLoads();
        env->services().mapDataProvider().invalidate("b1");
        env->services().mapDataProvider().invalidate("b1");
        QTRY_VERIFY(mapLoads() > loads);
        QTRY_VERIFY(!mapData().isLoading);
        settle();
        QTRY_COMPARE(haptics->heavy(), 2);
        QTRY_COMPARE(printer->jobs().size(), 2);
        QTest::qWait(150);
        QCOMPARE(haptics->heavy(), 2); // one signal for the batch
        QCOMPARE(messages().title(), QStringLiteral("Neue QR-Bestellung - Tisch 4"));
        QCOMPARE(messages().message(), QStringLiteral("2 Artikel"));
        QCOMPARE(messages().waiting(), 1);
        messages().dismiss();
        QCOMPARE(messages().title(), QStringLiteral("Neue QR-Bestellung - b1-99"));
        QCOMPARE(messages().message(), QStringLiteral("4 Artikel"));
        messages().dismiss();
        QVERIFY(!messages().showing());
        delete map;
    }

    void orderLocations_data() {
        QTest::addColumn<QString>("seatId");
        QTest::addColumn<QString>("location");
        QTest::newRow("prefixed") << "/seat/12" << "/order/b1/12";
        QTest::newRow("bare") << "12" << "/order/b1/12";
        QTest::newRow("without the leading slash") << "seat/12" << "/order/b1/12";
        QTest::newRow("prefix twice") << "/seat/seat/12" << "/order/b1/12";
        QTest::newRow("a slash left in the id") << "/seat/x/12" << "/order/b1/x%2F12";
    }
    void orderLocations() {
        QFETCH(QString, seatId);
        QFETCH(QString, location);
        QCOMPARE(QrOrderNotice::orderLocation("b1", seatId), location);
    }

    // "Anzeigen" opens the table's order entry through the map; once the map has gone it only
    // closes the notice.
    void showOpensOrderEntryWhileTheMapIsShown() {
        seedBranch();
        putCart("c4", "/seat/b1-4", {qrLine("p-cola", "Cola", 1, 0)});
        putCart("c5", "/seat/b1-5", {qrLine("p-cola", "Cola", 1, 0)});
        TableMapScreenState *map = openMapSettled();
        QCOMPARE(messages().waiting(), 1);
        messages().pressAction();
        QCOMPARE(router->currentLocation(), QStringLiteral("/order/b1/b1-4"));
        QCOMPARE(messages().title(), QStringLiteral("Neue QR-Bestellung - Tisch 5"));
        messages().pressAction(); // the map has gone
        QVERIFY(!messages().showing());
        QTest::qWait(20);
        QCOMPARE(router->currentLocation(), QStringLiteral("/order/b1/b1-4"));
        delete map;
    }

    // A toast while the notice shows (a send's confirmation, a failed print) lies in its place
    // for its time; the notice comes back, and "Anzeigen" still leads to the table. An error
    // shows at once over it, and the notice follows again.
    void theNoticeComesBackAfterAToast() {
        seedBranch();
        putCart("c4", "/seat/b1-4", {qrLine("p-cola", "Cola", 1, 0)});
        TableMapScreenState *map = openMapSettled();
        QCOMPARE(messages().title(), QStringLiteral("Neue QR-Bestellung - Tisch 4"));

        messages().showToast(QStringLiteral("Küchen-/Thekenbon wird gedruckt..."), ToastType::Success, 30ms);
        QVERIFY(messages().isToast());
        QTRY_COMPARE(messages().title(), QStringLiteral("Neue QR-Bestellung - Tisch 4"));
        messages().showToast(QStringLiteral("Druck fehlgeschlagen – bitte erneut senden"), ToastType::Error, 30ms);
        QTRY_COMPARE(messages().title(), QStringLiteral("Neue QR-Bestellung - Tisch 4"));
        messages().showErrorSnackBar(ErrorHandler::handleError(std::make_exception_ptr(std::runtime_error("kaputt"))));
        QCOMPARE(messages().title(), QStringLiteral("Unerwarteter Fehler"));
        messages().dismiss();

        QCOMPARE(messages().title(), QStringLiteral("Neue QR-Bestellung - Tisch 4"));
        QCOMPARE(messages().actionLabel(), QStringLiteral("Anzeigen"));
        messages().pressAction();
        QCOMPARE(router->currentLocation(), QStringLiteral("/order/b1/b1-4"));
        QVERIFY(!messages().showing());
        delete map;
    }

    void kioskBranchRunsNoCheck() {
        seedBranch(true);
        putCart("c4", "/seat/b1-4", {qrLine("p-cola", "Cola", 1, 0)});
        TableMapScreenState *map = openMap();
        QTRY_COMPARE(router->currentLocation(), QStringLiteral("/order/b1/kiosk"));
        settle();
        QVERIFY(!messages().showing());
        QVERIFY(!env->services().preferences().contains(QrOrderNotificationService::preferenceKey));
        QCOMPARE(printer->jobs().size(), 0);
        delete map;
    }

    // Left before its deferred check, the map announces, prints and records nothing; the next
    // map announces the order.
    void mapLeftBeforeItsCheck() {
        seedBranch();
        putCart("c4", "/seat/b1-4", {qrLine("p-cola", "Cola", 1, 0)});
        await(env->services().mapDataProvider().read("b1")); // cached: the check is scheduled at once
        TableMapScreenState *map = openMap();
        router->go("/orders/b1");
        settle();
        QVERIFY(!messages().showing());
        QCOMPARE(printer->jobs().size(), 0);
        QVERIFY(!env->services().preferences().contains(QrOrderNotificationService::preferenceKey));
        delete map;

        map = openMapSettled();
        QCOMPARE(messages().title(), QStringLiteral("Neue QR-Bestellung - Tisch 4"));
        QCOMPARE(printer->jobs().size(), 1);
        delete map;
    }

    // The map and the test's services dropped in the pause between the signal's two impulses:
    // the pause ends in the kit's teardown, not after the leak check at the process's end.
    void teardownWaitsOutTheSignalsPause() {
        seedBranch();
        putCart("c4", "/seat/b1-4", {qrLine("p-cola", "Cola", 1, 1)}); // printed by another till
        TableMapScreenState *map = openMap();
        QTRY_VERIFY_WITH_TIMEOUT(haptics->heavy() >= 1, firstDataTimeout);
        delete map;
        router.reset();
        env.reset();
        QCOMPARE(TaskTracker::runningInProcess(), 0);
    }

    // The demo's guest order raises the table's QR line of the product or adds one, opening a
    // cart at a free table.
    void demoGuestOrder() {
        ApiClient &api = env->services().apiClient();
        Json body = Json::object();
        body["seatId"] = "/seat/t4";
        await(api.post(QStringLiteral("/api/demo/qr-order"), body));
        await(api.post(QStringLiteral("/api/demo/qr-order"), body));
        body["productId"] = "p-pils";
        body["quantity"] = 2;
        await(api.post(QStringLiteral("/api/demo/qr-order"), body));
        QJsonObject cart;
        for (const QJsonValue &value : backend().state().value("carts").toArray())
            if (value["seatId"].toString() == QLatin1String("/seat/t4"))
                cart = value.toObject();
        QCOMPARE(cart["branchId"].toString(), QStringLiteral("/branch/mitte"));
        const QJsonArray items = cart["items"].toArray();
        QCOMPARE(items.size(), 2);
        QCOMPARE(items.at(0)["productName"].toString(), QStringLiteral("Cola 0,33 l"));
        QCOMPARE(items.at(0)["quantity"].toInt(), 2);
        QVERIFY(items.at(0)["orderedViaQR"].toBool());
        QCOMPARE(items.at(1)["productId"].toString(), QStringLiteral("p-pils"));
        QCOMPARE(items.at(1)["quantity"].toInt(), 2);

        body["seatId"] = "/seat/nirgends";
        QVERIFY_THROWS_EXCEPTION(std::exception, await(api.post(QStringLiteral("/api/demo/qr-order"), body)));
    }
};

} // namespace tst_table_map_qr_orders

QTEST_MAIN(tst_table_map_qr_orders::TestTableMapQrOrders)
#include "tst_table_map_qr_orders.moc"
