// Seat presence and cart sync of the order screen against the fake backend: the cart keys, the
// presence cycle with its polling, chip, announcements and dialog, the leave, the sync's
// adoption rules, the hold after a save, a slow save never overtaken, two screens of one seat
// keeping each other current, and two tills at one table from its first line on.
#include "core/services/seat_presence_service.h"
#include "core/utils/detached.h"
#include "core/utils/log.h"
#include "fake_timer_source.h"
#include "features/order/cart_save_queue.h"
#include "tracked_tasks.h"
#include "features/order/cart_sync_rules.h"
#include "features/order/other_clients_dialog_state.h"
#include "order_road_fixture.h"
#include "core/dialogs/dialog_service.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

namespace tst_order_presence {

using namespace std::chrono_literals;
using namespace OrderRoad;

namespace {
const QString presencePath = QStringLiteral("/api/pos/seat-presence");

QJsonObject client(const QString &id, const QString &name, bool isMe = false) {
    return QJsonObject{{"clientId", id}, {"staffId", "s-" + id}, {"staffName", name}, {"isMe", isMe}};
}

LocalCartItem localLine(const QString &productId, int quantity, const QStringList &sides = {}) {
    LocalCartItem line;
    line.productId = productId;
    line.productName = productId;
    line.quantity = quantity;
    for (const QString &id : sides) {
        Side side;
        side.id = id;
        line.sides.append(side);
    }
    return line;
}
} // namespace

class TestOrderPresence : public OrderRoadFixture {
    Q_OBJECT

    // The scripted presence reply: the other clients, whether to poll, and a failing status.
    QJsonArray others;
    bool poll = true;
    int presenceStatus = 200;

    void scriptPresence() {
        backend().route("POST", presencePath, [this](const FakeRequest &request) {
            if (presenceStatus != 200)
                return FakeResponse::error(presenceStatus, "kaputt");
            QJsonArray clients = others;
            clients.prepend(client(request.jsonObject().value("clientId").toString(), "Ich", true));
            return FakeResponse::json(QJsonObject{{"seatId", request.jsonObject().value("seatId")},
                                                  {"clientCount", int(clients.size())},
                                                  {"clients", clients},
                                                  {"shouldPoll", poll}});
        });
    }

    int requestCount(const QString &path, const QByteArray &method) {
        int count = 0;
        for (const FakeRequest &request : backend().requestsTo(path))
            count += request.method == method ? 1 : 0;
        return count;
    }

    // One presence round: the timer's tick and its reply.
    void presenceRound(OrderScreenState *state) {
        const int before = requestCount(presencePath, "POST");
        const int changes = presenceChanges;
        timers->advance(OrderScreenState::presenceInterval);
        QTRY_COMPARE(requestCount(presencePath, "POST"), before + 1);
        if (presenceStatus == 200)
            QTRY_VERIFY(presenceChanges > changes);
        else
            QTest::qWait(50);
        Q_UNUSED(state);
    }

    int presenceChanges = 0;

    OrderScreenState *openSeat(const QJsonArray &lines = {line("p-pils", "Pils vom Fass 0,5 l", 4.8, 1, 20)},
                               const QString &seatKey = QStringLiteral("t1")) {
        OrderScreenState *state = open(lines, seatKey);
        connect(state, &OrderScreenState::presenceChanged, this, [this] { ++presenceChanges; });
        return state;
    }

    // The seat's cart on the backend, changed as another device would.
    void changeBackendCart(const std::function<void(QJsonObject &)> &change) {
        QJsonArray carts = backend().state().value("carts").toArray();
        for (int i = 0; i < carts.size(); ++i) {
            QJsonObject cart = carts.at(i).toObject();
            if (cart.value("seatId").toString() == "/seat/t1") {
                change(cart);
                carts.replace(i, cart);
            }
        }
        backend().state().insert("carts", carts);
    }

    void awaitSync(OrderScreenState *state) { await(state->presence()->syncCartFromBackend()); }

    // A second till at the same backend: its own preferences, clock, timers and messages, signed
    // in as the first; its order screen ends with it, before its services.
    struct OtherTill {
        QTemporaryDir dir;
        std::unique_ptr<AppServices> services;
        FakeTimerSource *timers = nullptr;
        std::unique_ptr<QObject> screens; // parent of its order screen
        QStringList messages;
        ~OtherTill() {
            screens.reset();
            if (services)
                settleScreens(*services);
        }
    };
    std::unique_ptr<OtherTill> otherTill() {
        auto till = std::make_unique<OtherTill>();
        auto clock = std::make_unique<FakeClock>();
        FakeClock *clockRef = clock.get();
        till->services = std::make_unique<AppServices>(testSettings(backend().token(), backend().baseUrl()),
                                                       till->dir.filePath("preferences.json"), std::move(clock));
        AppServices &services = *till->services;
        services.preferences().load();
        auto fake = std::make_unique<FakeTimerSource>(clockRef);
        till->timers = fake.get();
        services.useTimers(std::move(fake));
        till->screens = std::make_unique<QObject>();
        OtherTill *raw = till.get();
        connect(&services.messages(), &MessageCenter::currentChanged, till->screens.get(), [raw] {
            if (raw->services->messages().showing())
                raw->messages.append(raw->services->messages().message());
        });
        [&] { QTRY_VERIFY_WITH_TIMEOUT(!services.authState().loading(), 5000); }();
        await(services.authState().notifier().login("chef", "demo1234"));
        await(services.authState().notifier().selectBranch("/branch/mitte"));
        await(services.authState().notifier().selectStaff("s-anna"));
        await(services.catalogueData().read());
        return till;
    }
    OrderScreenState *openOn(OtherTill &till, const QString &seatKey) {
        auto *state = new OrderScreenState(till.screens.get());
        state->bind(*till.services, "mitte", seatKey);
        return state;
    }
    // One sync tick of a till, to its end.
    static void syncTick(FakeTimerSource &tillTimers, OrderScreenState *state) {
        tillTimers.advance(OrderScreenState::syncInterval);
        QTRY_VERIFY(!state->isSyncing());
    }
    QJsonArray seatCartLines(const QString &seatId) {
        for (const QJsonValue &cart : backend().state().value("carts").toArray()) {
            if (cart["seatId"].toString() == seatId)
                return cart["items"].toArray();
        }
        return {};
    }
    int cartsAt(const QString &seatId) {
        int count = 0;
        for (const QJsonValue &cart : backend().state().value("carts").toArray())
            count += cart["seatId"].toString() == seatId ? 1 : 0;
        return count;
    }
    static LocalCartItem priced(const QString &productId, double price, double tax) {
        LocalCartItem line = localLine(productId, 1);
        line.price = price;
        line.tax = tax;
        return line;
    }

    static QStringList productIds(const OrderScreenState *state) {
        QStringList ids;
        for (const LocalCartItem &line : state->cartItems())
            ids.append(line.productId);
        return ids;
    }

private slots:
    void init() {
        setUpRoad();
        others = {};
        poll = true;
        presenceStatus = 200;
        presenceChanges = 0;
        scriptPresence();
    }
    void cleanup() {
        QTest::qWait(50); // presence and sync replies still on their way
        tearDownRoad();
    }

    void cartKeys_data() {
        QTest::addColumn<QList<LocalCartItem>>("lines");
        QTest::addColumn<QString>("key");
        QTest::newRow("sorted lines and sides")
            << QList<LocalCartItem>{localLine("p2", 2, {"s9", "s1"}), localLine("p1", 1)} << "p1:1:|p2:2:s1,s9";
        QTest::newRow("empty") << QList<LocalCartItem>{} << "";
        QTest::newRow("code-unit order") << QList<LocalCartItem>{localLine("b", 1), localLine("B", 3)} << "B:3:|b:1:";
    }
    void cartKeys() {
        QFETCH(QList<LocalCartItem>, lines);
        QFETCH(QString, key);
        QCOMPARE(CartSyncRules::cartItemsKey(lines), key);
        // The backend's lines give the same key, a missing side list counting as empty.
        QList<CartItem> remote;
        for (const LocalCartItem &line : lines) {
            CartItem item;
            item.productId = line.productId;
            item.quantity = line.quantity;
            if (!line.sides.isEmpty()) {
                QList<CartItemSide> sides;
                for (const Side &side : line.sides) {
                    CartItemSide s;
                    s.id = side.id;
                    sides.append(s);
                }
                item.sides = sides;
            }
            remote.append(item);
        }
        QCOMPARE(CartSyncRules::remoteCartItemsKey(remote), key);
    }

    // Printed counts taken from the backend's copy of an unchanged cart: raised, never lowered,
    // never above the line's quantity; lines of one product paired by quantity, sides as sets.
    void printedCountsFromTheBackend_data() {
        QTest::addColumn<QList<int>>("local");  // printed per local line: Pils 2, Pils 3, Salat 1 (s1, s2)
        QTest::addColumn<QList<int>>("remote"); // printed per backend line, same order
        QTest::addColumn<QList<int>>("result");
        QTest::newRow("raised") << QList<int>{0, 0, 0} << QList<int>{2, 1, 1} << QList<int>{2, 1, 1};
        QTest::newRow("never lowered") << QList<int>{2, 3, 1} << QList<int>{0, 0, 0} << QList<int>{2, 3, 1};
        QTest::newRow("capped at the quantity") << QList<int>{0, 0, 0} << QList<int>{5, 5, 5} << QList<int>{2, 3, 1};
    }
    void printedCountsFromTheBackend() {
        QFETCH(QList<int>, local);
        QFETCH(QList<int>, remote);
        QFETCH(QList<int>, result);
        QList<LocalCartItem> lines{localLine("p-pils", 2), localLine("p-pils", 3), localLine("p-salat", 1, {"s1", "s2"})};
        QList<CartItem> backendLines;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            lines[i].printedQuantity = local.at(i);
            backendLines.append(lines.at(i).toCartItem());
            backendLines.last().printedQuantity = remote.at(i);
        }
        backendLines.last().sides->swapItemsAt(0, 1); // the same sides in another order
        std::swap(backendLines[0], backendLines[1]);  // and the Pils lines the other way round
        const QList<LocalCartItem> counted = CartSyncRules::withRemotePrintedUnits(lines, backendLines);
        for (qsizetype i = 0; i < counted.size(); ++i)
            QCOMPARE(counted.at(i).printedUnits(), result.at(i));
    }

    // Polling follows the last successful reply; a failed request changes nothing.
    void pollingFollowsPresence() {
        useFakeTimers(app());
        OrderScreenState *state = openSeat();
        QTRY_VERIFY(!state->isLoadingCart());
        QTRY_VERIFY(state->isPolling());
        backend().clearLog();
        const int changesBeforeTick = presenceChanges;
        for (int second = 1; second <= 3; ++second) { // one cart request per second
            timers->advance(1s);
            QTRY_COMPARE(requestCount(cartPath, "GET"), second);
            QTRY_VERIFY(!state->isSyncing());
        }
        // The third second is also the presence timer's tick: its round ends before the next one
        // is counted (on a busy machine its request could otherwise land inside that count).
        QTRY_COMPARE(requestCount(presencePath, "POST"), 1);
        QTRY_VERIFY(presenceChanges > changesBeforeTick);
        presenceStatus = 500;
        presenceRound(state);
        QVERIFY(state->isPolling());
        QVERIFY(state->shouldPoll());
        presenceStatus = 200;
        poll = false;
        presenceRound(state);
        QVERIFY(!state->isPolling());
        const int gets = requestCount(cartPath, "GET");
        timers->advance(1s);
        timers->advance(1s);
        timers->advance(1s);
        QTest::qWait(50);
        QCOMPARE(requestCount(cartPath, "GET"), gets);
    }

    // Who is registered: the staff member's id and name.
    void registersStaffMember() {
        useFakeTimers(app());
        openSeat();
        QTRY_VERIFY(requestCount(presencePath, "POST") >= 1);
        const QJsonObject body = backend().requestsTo(presencePath).first().jsonObject();
        QCOMPARE(body.value("seatId").toString(), QString("/seat/t1"));
        QCOMPARE(body.value("clientId").toString(), SeatPresenceService::clientId());
        QCOMPARE(body.value("staffId").toString(), QString("s-anna"));
        QVERIFY(!body.value("staffName").toString().trimmed().isEmpty());
    }

    // The chip counts the others; only a growing, non-empty list announces its newcomer; the
    // dialog shows the list as it was when it opened.
    void chipAnnouncementsAndDialog() {
        useFakeTimers(app());
        others = {client("c-b", "Ben Bauer"), client("c-c", "Cem Demir")};
        OrderScreenState *state = openSeat();
        QTRY_COMPARE(state->otherClientCount(), 2);
        QCOMPARE(state->otherClientNames(), (QStringList{"Ben Bauer", "Cem Demir"}));
        QTest::qWait(50);
        QVERIFY(!messages.join("\n").contains("hat diesen Tisch geöffnet")); // first reply: nobody

        state->showOtherClientsDialog();
        auto *dialog = app().dialogs().top<OtherClientsDialogState>();
        QVERIFY(dialog);
        QCOMPARE(dialog->title(), QString("Aktive Mitarbeiter (3)"));
        QCOMPARE(dialog->otherNames().size(), 2);
        QVERIFY(!dialog->myName().isEmpty());

        others = {client("c-b", "Ben Bauer")};
        presenceRound(state);
        QCOMPARE(dialog->otherNames().size(), 2); // opened with two, stays so
        dialog->confirm();

        others = {client("c-b", "Ben Bauer"), client("c-d", "Dora Ernst")};
        presenceRound(state);
        QTRY_VERIFY(hasShown("Dora Ernst hat diesen Tisch geöffnet"));

        messages.clear();
        others = {client("c-b", "Ben Bauer"), client("c-e", "Emil Fuchs")}; // one left, one joined
        presenceRound(state);
        others = {};
        presenceRound(state);
        others = {client("c-f", "Fritz Gärtner")}; // a first co-worker after being alone
        presenceRound(state);
        QCOMPARE(state->otherClientCount(), 1);
        QTest::qWait(50);
        QVERIFY(!messages.join("\n").contains("hat diesen Tisch geöffnet"));
    }

    void newcomerRule_data() {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QString>("announced");
        QTest::newRow("first reply") << QStringList{} << QStringList{"a", "b"} << "";
        QTest::newRow("one to two") << QStringList{"a"} << QStringList{"a", "b"} << "b";
        QTest::newRow("swap") << QStringList{"a"} << QStringList{"b"} << "";
        QTest::newRow("same ids, more entries") << QStringList{"a"} << QStringList{"a", "a"} << "a";
    }
    void newcomerRule() {
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        QFETCH(QString, announced);
        const auto clients = [](const QStringList &ids) {
            QList<SeatPresenceClient> list;
            for (const QString &id : ids)
                list.append(SeatPresenceClient{id, id, false});
            return list;
        };
        const auto newcomer = CartSyncRules::announcedNewcomer(clients(before), clients(after));
        QCOMPARE(newcomer ? newcomer->clientId : QString(), announced);
    }

    // Leaving sends the DELETE with the encoded seat and the client id; kiosk mode sends neither.
    void leaveSendsDelete() {
        useFakeTimers(app());
        OrderScreenState *state = openSeat();
        QTRY_VERIFY(requestCount(presencePath, "POST") >= 1);
        delete state;
        QTRY_COMPARE(requestCount(presencePath, "DELETE"), 1);
        QCOMPARE(backend().requestsTo(presencePath).last().rawQuery,
                 "seatId=%2Fseat%2Ft1&clientId=" + SeatPresenceService::clientId());
    }

    void kioskSendsNoPresence() {
        useFakeTimers(app());
        OrderScreenState *kiosk = openSeat({}, "kiosk");
        QVERIFY(kiosk->isKioskMode());
        timers->advance(7s);
        QTest::qWait(100);
        delete kiosk;
        QTest::qWait(100);
        QCOMPARE(requestCount(presencePath, "POST"), 0);
        QCOMPARE(requestCount(presencePath, "DELETE"), 0);
    }

    // What a newer backend copy does to the screen's cart.
    void adoption_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("message");
        QTest::newRow("kitchen accepted") << "accept" << 2 << true << "";
        QTest::newRow("note and price") << "note" << 2 << false << "";
        QTest::newRow("third line") << "add" << 3 << false << "Warenkorb von anderem Gerät aktualisiert (3 Artikel)";
        QTest::newRow("printed elsewhere (a QR slip)") << "printed" << 2 << false << "";
        // A line this screen cannot book is no change to adopt; beside a real change it is named.
        QTest::newRow("broken line") << "broken" << 2 << false << "";
        QTest::newRow("third and broken line")
            << "add broken" << 3 << false << "Warenkorb von anderem Gerät aktualisiert (3 Artikel)";
    }
    void adoption() {
        QFETCH(QString, change);
        QFETCH(int, lines);
        QFETCH(bool, accepted);
        QFETCH(QString, message);
        useFakeTimers(app());
        OrderScreenState *state = openSeat({line("p-pils", "Pils vom Fass 0,5 l", 4.8, 2, 20),
                                            line("p-schnitzel", "Wiener Schnitzel vom Kalb", 24.9, 1, 10)});
        QTRY_VERIFY(!state->isLoadingCart());
        changeBackendCart([&change](QJsonObject &cart) {
            QJsonArray items = cart.value("items").toArray();
            if (change == "accept") {
                cart.insert("isAcceptedByKitchen", true);
            } else if (change == "note") {
                QJsonObject first = items.at(0).toObject();
                first.insert("notes", "ohne Schaum");
                first.insert("price", 5.2);
                items.replace(0, first);
            } else if (change == "printed") {
                QJsonObject first = items.at(0).toObject();
                first.insert("printedQuantity", 2);
                items.replace(0, first);
            } else {
                if (change != "broken")
                    items.append(line("p-cola", "Cola 0,33 l", 3.6, 1, 20));
                if (change.contains("broken"))
                    items.append(line("p-teuer", "Teuer", 1e300, 1, 20));
            }
            cart.insert("items", items);
            cart.insert("updatedAt", "2026-12-14T12:00:09.000Z");
        });
        messages.clear();
        awaitSync(state);
        QCOMPARE(state->cartItems().size(), lines);
        QCOMPARE(state->isAcceptedByKitchen(), accepted);
        QCOMPARE(state->lastKnownUpdatedAt(), std::optional<QString>("2026-12-14T12:00:09.000Z"));
        if (change == "note")
            QVERIFY(state->cartItems().first().notes.value_or(QString()).isEmpty()); // lines kept
        if (change == "add")
            QCOMPARE(state->originalCartItems().size(), 3);
        if (change == "printed") {
            // The counted units stay counted: the next save does not write them back as unprinted.
            QCOMPARE(state->cartItems().first().printedQuantity, std::optional<int>(2));
            QVERIFY(!state->cartItems().last().printedQuantity.value_or(0));
            await(state->saves()->save(std::nullopt));
            QCOMPARE(puts().last().value("items").toArray().at(0).toObject().value("printedQuantity").toInt(), 2);
        }
        QTest::qWait(20);
        QCOMPARE(messages.join("\n").contains("Warenkorb von anderem Gerät"), !message.isEmpty());
        if (!message.isEmpty())
            QVERIFY(messages.contains(message));
        const QString leftOut = "Nicht übernommen (ungültige Menge oder ungültiger Preis): „Teuer“";
        if (change == "add broken") {
            app().messages().dismiss(); // the adoption's message; the line left out is named next
            QTRY_VERIFY(messages.join("\n").contains(leftOut));
        } else {
            QVERIFY(!messages.join("\n").contains(leftOut));
        }
    }

    // The sync holds off three whole seconds after a save.
    void holdAfterSave_data() {
        QTest::addColumn<int>("afterMs");
        QTest::addColumn<bool>("runs");
        QTest::newRow("2.9 s") << 2900 << false;
        QTest::newRow("3.0 s") << 3000 << true;
    }
    void holdAfterSave() {
        QFETCH(int, afterMs);
        QFETCH(bool, runs);
        useFakeTimers(app());
        poll = false;
        OrderScreenState *state = openSeat();
        QTRY_VERIFY(!state->isLoadingCart());
        QList<LocalCartItem> lines = state->cartItems();
        lines.append(localLine("p-schnitzel", 1));
        state->setCartItems(lines);
        await(state->saves()->save(std::nullopt));
        env->clock().advanceMs(afterMs);
        backend().clearLog();
        LogCapture log;
        awaitSync(state);
        QCOMPARE(requestCount(cartPath, "GET"), runs ? 1 : 0);
        QCOMPARE(log.contains(QString("[OrderScreen] 🔄 Skipping sync - recently saved %1ms ago").arg(afterMs)), !runs);
    }

    // Alone at the seat, the screen is not polling: a guest's QR line added meanwhile survives its
    // next save with its marks and shows here, while a line the screen removed stays removed, also
    // on the save after. A polling screen, whose sync holds off after each save, reads first too:
    // a guest's line that came within that hold survives its next save.
    void unseenLineSurvivesSave() {
        useFakeTimers(app());
        poll = false;
        OrderScreenState *state =
            openSeat({line("p-pils", "Pils vom Fass 0,5 l", 4.8, 1, 20), line("p-wasser", "Mineralwasser 0,75 l", 6.5, 1, 20)});
        QTRY_VERIFY(!state->isLoadingCart());
        QTRY_VERIFY(presenceChanges > 0);
        QVERIFY(!state->isPolling());
        changeBackendCart([](QJsonObject &cart) {
            QJsonArray items = cart.value("items").toArray();
            QJsonObject cola = line("p-cola", "Cola 0,33 l", 3.6, 2, 20, 2);
            cola.insert("orderedViaQR", true);
            cola.insert("addedAt", "2026-12-14T18:05:00.000Z");
            items.append(cola);
            cart.insert("items", items);
            cart.insert("updatedAt", "2026-12-14T18:05:00.000Z");
        });
        messages.clear();
        state->removeLine(1); // the water goes
        await(state->settled());
        QCOMPARE(productIds(state), (QStringList{"p-pils", "p-cola"}));
        QVERIFY(state->hasCartChanged()); // the removal is this screen's own change
        QVERIFY(messages.contains("Warenkorb von anderem Gerät aktualisiert (2 Artikel)"));
        const auto savedLines = [this] {
            QStringList texts;
            for (const QJsonValue &item : puts().last().value("items").toArray())
                texts.append(QStringLiteral("%1 x%2 printed %3%4")
                                 .arg(item["productId"].toString())
                                 .arg(item["quantity"].toInt())
                                 .arg(item["printedQuantity"].toInt())
                                 .arg(item["orderedViaQR"].toBool() ? " qr" : ""));
            return texts;
        };
        const QStringList expected{"p-pils x1 printed 0", "p-cola x2 printed 2 qr"};
        QCOMPARE(savedLines(), expected);
        await(state->saves()->save(std::nullopt));
        QCOMPARE(puts().size(), 2);
        QCOMPARE(savedLines(), expected);

        poll = true;
        presenceRound(state);
        QVERIFY(state->isPolling());
        changeBackendCart([](QJsonObject &cart) {
            QJsonArray items = cart.value("items").toArray();
            QJsonObject wine = line("p-wein", "Grüner Veltliner 0,25 l", 5.9, 1, 20);
            wine.insert("orderedViaQR", true);
            wine.insert("addedAt", "2026-12-14T18:06:00.000Z");
            items.append(wine);
            cart.insert("items", items);
            cart.insert("updatedAt", "2026-12-14T18:06:00.000Z");
        });
        backend().clearLog();
        await(state->saves()->save(std::nullopt));
        QCOMPARE(requestCount(cartPath, "GET"), 1);
        QCOMPARE(requestCount(cartPath, "PUT"), 1);
        QCOMPARE(savedLines(), expected + QStringList{"p-wein x1 printed 0 qr"});
        QCOMPARE(productIds(state), (QStringList{"p-pils", "p-cola", "p-wein"}));
    }

    // A save slower than the hold: the copy from before it is never adopted, so the line added
    // here survives and no message claims another device changed the cart.
    void slowSaveNotOvertaken() {
        useFakeTimers(app());
        OrderScreenState *state = openSeat();
        QTRY_VERIFY(!state->isLoadingCart());
        QTRY_VERIFY(state->isPolling());
        // Another device adds a cola that this screen has not seen yet, after its save read the
        // seat's cart: the copy the sync reads lacks this screen's schnitzel.
        backend().route("GET", cartPath, [this](const FakeRequest &request) {
            const bool saving = requestCount(cartPath, "PUT") > 0;
            QJsonObject found;
            for (const QJsonValue &cart : backend().state().value("carts").toArray()) {
                if (cart["seatId"].toString() == request.query.queryItemValue("seatId", QUrl::FullyDecoded))
                    found = cart.toObject();
            }
            if (saving) {
                QJsonArray items = found.value("items").toArray();
                items.append(line("p-cola", "Cola 0,33 l", 3.6, 1, 20));
                found.insert("items", items);
                found.insert("updatedAt", "2026-12-14T12:00:01.000Z");
            }
            return FakeResponse::json(QJsonObject{{"cart", found}});
        });
        // This screen's save reaches the backend only when its reply comes back.
        QJsonArray pendingItems;
        backend().route("PUT", cartPath, [&pendingItems](const FakeRequest &request) {
            pendingItems = request.jsonObject().value("items").toArray();
            return FakeResponse::json(QJsonObject{{"success", true}, {"updatedAt", "2026-12-14T12:00:07.000Z"}});
        });
        backend().setFault(cartPath, FakeFault::delayed(1500), "PUT");
        QList<LocalCartItem> lines = state->cartItems();
        lines.append(localLine("p-schnitzel", 1));
        state->setCartItems(lines);
        messages.clear();
        bool saved = false;
        runDetached([](OrderScreenState *state, bool &saved) -> QCoro::Task<> {
            co_await state->saves()->save(std::nullopt);
            saved = true;
        }(state, saved), "test");
        QTRY_COMPARE(requestCount(cartPath, "PUT"), 1);
        const QStringList mine{"p-pils", "p-schnitzel"};
        for (int second = 0; second < 5; ++second) { // the hold runs out, the PUT is still on its way
            timers->advance(1s);
            QTest::qWait(40);
            QCOMPARE(productIds(state), mine);
        }
        QTRY_VERIFY_WITH_TIMEOUT(saved, 4000);
        QCOMPARE(productIds(state), mine);
        QVERIFY(!messages.join("\n").contains("Warenkorb von anderem Gerät"));
        backend().clearFault(cartPath);
    }

    // Two tills at one table (each its own services, timers and clock, on the app's test clock):
    // the second opened it while it was empty, then the first orders a Cola and a salad. The
    // second shows them within two sync ticks and takes the cart as its own, so its next line
    // joins that cart. Lines of its own not yet saved stay (no tick replaces them) and its save
    // brings both together in the one cart; so does a save of its own on its way while it ticks.
    void twoTillsFromTheFirstLine_data() {
        QTest::addColumn<QString>("second"); // what the second till holds when the first orders
        QTest::newRow("an empty screen") << "empty";
        QTest::newRow("unsaved lines") << "unsaved";
        QTest::newRow("a save in flight") << "saving";
    }
    void twoTillsFromTheFirstLine() {
        QFETCH(QString, second);
        const QString seat = QStringLiteral("/seat/t1");
        useFakeTimers(app());
        OrderScreenState *first = openSeat({}); // nobody has ordered at Tisch 1 yet
        std::unique_ptr<OtherTill> till = otherTill();
        OrderScreenState *other = openOn(*till, "t1");
        QTRY_VERIFY(!first->isLoadingCart() && !other->isLoadingCart());
        QTRY_VERIFY(first->isPolling() && other->isPolling());
        QVERIFY(!other->currentCartId());
        syncTick(*till->timers, other); // the empty table, read while it is empty
        QVERIFY(other->cartItems().isEmpty());

        if (second == "unsaved")
            other->setCartItems({priced("p-pils", 4.8, 20)});
        first->setCartItems({priced("p-cola", 3.6, 20), priced("p-salat", 8.9, 10)});
        await(first->saves()->save(std::nullopt));
        const std::optional<QString> cartId = first->currentCartId();
        QVERIFY(cartId);

        if (second == "empty") {
            for (int tick = 0; tick < 2 && other->cartItems().isEmpty(); ++tick)
                syncTick(*till->timers, other);
            QCOMPARE(productIds(other), (QStringList{"p-cola", "p-salat"}));
            QCOMPARE(other->originalCartItems().size(), 2); // the other's lines are no change of its own
            QCOMPARE(other->currentCartId(), cartId);
            QCOMPARE(other->lastKnownUpdatedAt(), first->lastKnownUpdatedAt());
            QVERIFY(till->messages.contains("Warenkorb von anderem Gerät aktualisiert (2 Artikel)"));
            // Its next line goes into that cart: no second cart is asked for.
            backend().clearLog();
            other->setCartItems(other->cartItems() + QList<LocalCartItem>{priced("p-pils", 4.8, 20)});
            await(other->saves()->save(std::nullopt));
            QCOMPARE(requestCount(cartPath, "POST"), 0);
        } else if (second == "unsaved") {
            syncTick(*till->timers, other);
            syncTick(*till->timers, other);
            QCOMPARE(productIds(other), QStringList{"p-pils"});
            QVERIFY(!other->currentCartId());
            QVERIFY(!till->messages.join("\n").contains("Warenkorb von anderem Gerät"));
            await(other->saves()->save(std::nullopt));
        } else {
            // The second's first line: its save asks for the seat's cart, slowly; the ticks meanwhile
            // leave its line alone.
            backend().setFault(cartPath, FakeFault::delayed(1500), "POST");
            other->setCartItems({priced("p-pils", 4.8, 20)});
            bool saved = false;
            runDetached([](OrderScreenState *state, bool &saved) -> QCoro::Task<> {
                co_await state->saves()->save(std::nullopt);
                saved = true;
            }(other, saved), "test");
            for (int tick = 0; tick < 3; ++tick) {
                syncTick(*till->timers, other);
                QCOMPARE(productIds(other).first(), QStringLiteral("p-pils"));
            }
            QTRY_VERIFY_WITH_TIMEOUT(saved, 5000);
            backend().clearFault(cartPath);
        }
        // One cart at the table with every line, the same on both tills once their holds have passed.
        QCOMPARE(other->currentCartId(), cartId);
        QCOMPARE(cartsAt(seat), 1);
        QCOMPARE(seatCartLines(seat).size(), 3);
        QCOMPARE(other->cartItems().size(), 3);
        till->timers->advance(4s);
        QTRY_VERIFY(!other->isSyncing());
        QCOMPARE(other->cartItems().size(), 3);
        timers->advance(4s);
        QTRY_COMPARE(first->cartItems().size(), 3);
        QTRY_VERIFY(!first->isSyncing());
    }

    // Two screens of one seat on real timers: a line added on one shows on the other within about
    // a second; a save in flight is never overtaken by an older copy.
    void twoScreensKeepInStep() {
        OrderScreenState *first = openSeat();
        auto *second = new OrderScreenState(router.get());
        second->bind(app(), "mitte", "t1");
        QTRY_VERIFY(!first->isLoadingCart() && !second->isLoadingCart());
        QTRY_VERIFY(first->isPolling() && second->isPolling());

        QList<LocalCartItem> lines = first->cartItems();
        lines.append(localLine("p-schnitzel", 1));
        first->setCartItems(lines);
        await(first->saves()->save(std::nullopt));
        QElapsedTimer elapsed;
        elapsed.start();
        QTRY_COMPARE_WITH_TIMEOUT(second->cartItems().size(), 2, 3000);
        QVERIFY2(elapsed.elapsed() < 1800, qPrintable(QString::number(elapsed.elapsed())));

        // The frozen clock moves past the first screen's hold; the second saves slowly.
        env->clock().advanceMs(4000);
        backend().setFault(cartPath, FakeFault::delayed(1500), "PUT");
        lines = second->cartItems();
        lines.append(localLine("p-cola", 1));
        second->setCartItems(lines);
        bool saved = false;
        runDetached([](OrderScreenState *state, bool &saved) -> QCoro::Task<> {
            co_await state->saves()->save(std::nullopt);
            saved = true;
        }(second, saved), "test");
        for (int wait = 0; wait < 40 && !saved; ++wait) {
            QCOMPARE(second->cartItems().size(), 3);
            QTest::qWait(100);
        }
        QVERIFY(saved);
        backend().clearFault(cartPath);
        QTRY_COMPARE_WITH_TIMEOUT(first->cartItems().size(), 3, 3000);
        QCOMPARE(second->cartItems().size(), 3);
    }
};

} // namespace tst_order_presence

QTEST_MAIN(tst_order_presence::TestOrderPresence)
#include "tst_order_presence.moc"
