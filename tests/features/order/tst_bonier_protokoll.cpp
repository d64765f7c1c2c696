// The order-entry log: strict reading of its records, the request the service sends, what the log
// page shows of the entries (one cart, numbered sends, transfer seats, line totals), the newest
// load deciding, and the order screen's log button.
#include "core/models/bonier_entry.h"
#include "core/services/bonier_protokoll_service.h"
#include "features/order/bonier_protokoll_rules.h"
#include "features/order/bonier_protokoll_screen.h"
#include "order_road_fixture.h"
#include "core/dialogs/dialog_service.h"

#include <QJsonDocument>

namespace tst_bonier_protokoll {

using namespace OrderRoad;

namespace {
const QString logPath = QStringLiteral("/api/pos/bonier-protokoll");

// A record as the backend sends it. Seat, time and staff are the same for each entry, so a test
// that needs another value, or metadata, inserts the key into the returned object. "items" is
// present even when no items are given.
QJsonObject entry(const QString &id, const QString &cartId, const QString &action, const QJsonArray &items = {}) {
    return QJsonObject{{"id", id},          {"cartId", cartId},         {"seatId", "/seat/t1"},
                       {"timestamp", "2026-12-14T18:30:00.000Z"},   {"staffId", "s-anna"},
                       {"staffName", "Anna Berger"}, {"action", action}, {"items", items}};
}

// The product id is derived from the name: "Pils" gives "p-Pils". There is no "sides" key, which
// reading() relies on.
QJsonObject item(const QString &name, double price, int quantity) {
    return QJsonObject{{"productId", "p-" + name}, {"productName", name}, {"price", price}, {"quantity", quantity}};
}

// Goes through JSON text instead of handing over the object, so numbers arrive as written: a price
// of 4.0 becomes "4" and must still read as a double.
BonierEntry read(const QJsonObject &json) { return BonierEntry::fromJson(JsonText::parse(QJsonDocument(json).toJson())); }

// Ids count up from 1 in list order, so an expected id is also the entry's place in the reply.
QList<BonierEntry> entriesOf(const QList<QPair<QString, QString>> &cartAndAction) {
    QList<BonierEntry> list;
    int n = 0;
    for (const auto &[cart, action] : cartAndAction)
        list.append(read(entry(QString::number(++n), cart, action)));
    return list;
}
} // namespace

// The private slots are run by Qt Test, and a slot ending in _data supplies the rows for the test
// of the same name. init and cleanup run around each row, so no row sees the backend state of the
// one before.
class TestBonierProtokoll : public OrderRoadFixture {
    Q_OBJECT

    QJsonArray served;

    // The handler reads `served` when it answers, not when the route is set. A test can therefore
    // assign `served` later and change the next reply without a new route.
    void serve(const QJsonArray &entries) {
        served = entries;
        backend().route("GET", logPath, [this](const FakeRequest &) {
            return FakeResponse::json(QJsonObject{{"entries", served}});
        });
    }

    // Returns once the first load has ended, whether it succeeded or failed. After 5 s it only
    // warns and still returns the page, so the caller's own checks report the failure; QVERIFY
    // can't be used here because it returns without a value.
    std::unique_ptr<BonierProtokollScreen> openScreen(const QString &branchId = "mitte") {
        auto screen = std::make_unique<BonierProtokollScreen>("/seat/t1", "Tisch 1", branchId);
        screen->bind(app().bonierProtokollService(), app().mapService());
        if (!QTest::qWaitFor([&screen] { return !screen->isLoading(); }, 5000))
            qWarning("the log page did not finish loading");
        return screen;
    }

private slots:
    void init() { setUpRoad(); }
    void cleanup() { tearDownRoad(); }

    void reading() {
        QJsonObject json = entry("e1", "c1", "item-sent-to-kitchen", {item("Pils", 4, 2)});
        // An explicit null must read the same as no metadata at all.
        json.insert("metadata", QJsonValue::Null);
        BonierEntry read1 = read(json);
        QCOMPARE(read1.items.first().price, 4.0);
        QVERIFY(!read1.metadata);
        QVERIFY(!read1.items.first().sides); // no side list, not an empty one
        QCOMPARE(read1.action, BonierAction::itemSentToKitchen);

        // Replaces the null under the same key. With only the target seat given, the metadata
        // exists but its source seat stays unset.
        json.insert("metadata", QJsonObject{{"toSeatId", "/seat/t5"}});
        const BonierEntry moved = read(json);
        QVERIFY(moved.metadata && !moved.metadata->fromSeatId);
        QCOMPARE(moved.metadata->toSeatId, std::optional<QString>("/seat/t5"));
    }

    void readingFails_data() {
        // Each row spoils one field of an entry that otherwise reads well, so the failure can only
        // come from that field. Missing and null are separate rows because a reader may treat them
        // differently.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value"); // undefined: the key removed
        QTest::newRow("staffId missing") << "staffId" << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("staffId null") << "staffId" << QJsonValue(QJsonValue::Null);
        QTest::newRow("action in capitals") << "action" << QJsonValue("Item-Added");
        QTest::newRow("timestamp not a date") << "timestamp" << QJsonValue("gestern");
        QTest::newRow("metadata a text") << "metadata" << QJsonValue("x");
    }
    void readingFails() {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        QJsonObject json = entry("e1", "c1", "item-added");
        if (value.isUndefined())
            json.remove(key);
        else
            json.insert(key, value);
        // Accepts whatever standard exception is thrown; the wording is checked in
        // unknownActionFailsTheLoad.
        QVERIFY_THROWS_EXCEPTION(std::exception, read(json));
    }

    // One unreadable entry fails the whole reply, and the page says why.
    void unknownActionFailsTheLoad() {
        // The first entry is valid, so an error here shows that the good entry isn't shown on its
        // own.
        serve({entry("e1", "c1", "cart-paid"), entry("e2", "c1", "Item-Added")});
        auto screen = openScreen();
        QCOMPARE(screen->errorText(), QString("Fehler beim Laden: Unknown BonierAction: Item-Added"));
    }

    // The query in its order; the toggle flips both flags; an empty branch skips the map data.
    void queryToggleAndBranch() {
        serve({});
        // Drops the requests logged so far, so the single map-data request counted below belongs
        // to this page.
        backend().clearLog();
        auto screen = openScreen();
        // Compares the raw query, which fixes the order of the parameters and the encoding of "/"
        // as %2F.
        QCOMPARE(backend().requestsTo(logPath).last().rawQuery,
                 QString("seatId=%2Fseat%2Ft1&activeOnly=true&sinceLastClosing=false&branchId=mitte"));
        QCOMPARE(backend().requestsTo("/api/pos/map-data").size(), 1);
        screen->toggleShowAll();
        QTRY_VERIFY(!screen->isLoading());
        QVERIFY(backend().requestsTo(logPath).last().rawQuery.contains("activeOnly=false&sinceLastClosing=true"));
        screen->toggleShowAll();
        QTRY_VERIFY(!screen->isLoading());
        QVERIFY(backend().requestsTo(logPath).last().rawQuery.contains("activeOnly=true&sinceLastClosing=false"));

        // Cleared again, or the first page's map-data request would spoil the count of 0. The
        // branch parameter is still sent, only without a value.
        backend().clearLog();
        auto noBranch = openScreen("");
        QVERIFY(backend().requestsTo(logPath).last().rawQuery.endsWith("branchId="));
        QCOMPARE(backend().requestsTo("/api/pos/map-data").size(), 0);
    }

    // A load started later decides, even when an older one answers after it.
    void newestLoadDecides() {
        serve({entry("e1", "c1", "cart-cleared")});
        auto screen = openScreen();
        QTRY_VERIFY(!screen->isLoading());
        backend().setFault(logPath, FakeFault::delayed(2000));
        screen->refresh(); // slow: answered with the entry
        // Waits until the slow request has reached the backend: the first load plus the refresh
        // make 2. Clearing the delay earlier could let the refresh answer quickly, and nothing
        // would arrive late.
        QTRY_COMPARE(backend().requestsTo(logPath).size(), 2);
        backend().clearFault(logPath);
        // The two loads now differ in content, so hasEntries() tells which one the page kept.
        served = {};
        screen->toggleShowAll(); // fast: answered with no entries
        QTRY_VERIFY(!screen->isLoading());
        QVERIFY(!screen->hasEntries());
        // Longer than the 2000 ms delay, so the old answer has had time to arrive before the last
        // checks. Those also make sure it doesn't set the page loading again.
        QTest::qWait(2500); // the slow answer arrives and is dropped
        QVERIFY(!screen->hasEntries());
        QVERIFY(!screen->isLoading());
    }

    void relevantEntries_data() {
        QTest::addColumn<QList<BonierEntry>>("entries");
        QTest::addColumn<QStringList>("shownIds");
        const QString paid = "cart-paid";
        // The cart with the most entries wins and only its entries are shown, in reply order: A
        // has places 1, 3, 5, 7 and 8, B only 2, 4 and 6.
        QTest::newRow("5 of A, 3 of B")
            << entriesOf({{"A", paid}, {"B", paid}, {"A", paid}, {"B", paid}, {"A", paid}, {"B", paid}, {"A", paid},
                          {"A", paid}})
            << QStringList{"1", "3", "5", "7", "8"};
        // On a tie the cart of the first entry wins, here B at place 1, although A comes first by
        // name.
        QTest::newRow("4 and 4: first cart of the reply")
            << entriesOf({{"B", paid}, {"A", paid}, {"A", paid}, {"B", paid}, {"A", paid}, {"B", paid}, {"A", paid},
                          {"B", paid}})
            << QStringList{"1", "4", "6", "8"};
        QTest::newRow("added, changed and created are shown too")
            << entriesOf({{"A", "cart-created"}, {"A", "item-added"}, {"A", "item-quantity-changed"}})
            << QStringList{"1", "2", "3"};
        // A wins by 3 to 2 only because additions count. Without them B would win and the ids
        // would be 4 and 5.
        QTest::newRow("additions count for the cart")
            << entriesOf({{"A", "item-added"}, {"A", "item-added"}, {"A", "item-added"}, {"B", paid}, {"B", paid}})
            << QStringList{"1", "2", "3"};
    }
    void relevantEntries() {
        QFETCH(QList<BonierEntry>, entries);
        QFETCH(QStringList, shownIds);
        QStringList ids;
        for (const auto &shown : BonierProtokollRules::relevantEntries(entries))
            ids.append(shown.entry.id);
        QCOMPARE(ids, shownIds);
    }

    // Only a creation and an addition: both are cards, under their labels.
    void additionsAreCards() {
        serve({entry("e1", "c1", "cart-created"), entry("e2", "c1", "item-added", {item("Pils", 4.8, 1)})});
        auto screen = openScreen();
        QVERIFY(screen->hasEntries());
        const QVariantList cards = screen->cards();
        QCOMPARE(cards.size(), 2);
        QCOMPARE(cards.at(0).toMap().value("title").toString(), QString("Erstellt"));
        QCOMPARE(cards.at(1).toMap().value("title").toString(), QString("Hinzugefügt"));
    }

    // Sends numbered from the end, "<n> Pos.", transfer seats by name or last segment, €7.50.
    void cards() {
        QJsonObject transfer = entry("e4", "c1", "cart-transferred-out");
        transfer.insert("metadata", QJsonObject{{"fromSeatId", "/seat/t3"}, {"toSeatId", "/seat/t99"}});
        QJsonObject lonely = entry("e5", "c1", "cart-transferred-in");
        lonely.insert("metadata", QJsonObject{{"fromSeatId", "/seat/t3"}});
        // The reply is newest first, so of the three sends the last one, e3, becomes #1 and e1
        // becomes #3. The transfers take no number.
        serve({entry("e1", "c1", "item-sent-to-kitchen", {item("Pils", 2.5, 3), item("Cola", 3.6, 1)}),
               entry("e2", "c1", "item-sent-to-kitchen", {item("Pils", 4.8, 1)}),
               entry("e3", "c1", "item-sent-to-kitchen"), transfer, lonely});
        auto screen = openScreen();
        const QVariantList cards = screen->cards();
        QCOMPARE(cards.size(), 5);
        const auto card = [&cards](int i) { return cards.at(i).toMap(); };
        QCOMPARE(card(0).value("title").toString(), QString("Bestellung #3"));
        QCOMPARE(card(1).value("title").toString(), QString("Bestellung #2"));
        QCOMPARE(card(2).value("title").toString(), QString("Bestellung #1"));
        // Counts item lines, not units: 3 Pils and 1 Cola are 4 units but 2 positions.
        QCOMPARE(card(0).value("positionsText").toString(), QString("2 Pos."));
        QCOMPARE(card(2).value("positionsText").toString(), QString()); // no items, no count
        // The line total is price times quantity, 2.5 × 3 = 7.50.
        QCOMPARE(card(0).value("items").toList().first().toMap().value("totalText").toString(), QString("€7.50"));
        QCOMPARE(card(0).value("staffName").toString(), QString("Anna Berger"));
        QCOMPARE(card(3).value("title").toString(), QString("Umgebucht"));
        // /seat/t3 is found in the map data and shown by name; /seat/t99 isn't, so its last
        // segment stands in.
        QCOMPARE(card(3).value("transferText").toString(), QString("Tisch 3 → t99"));
        QCOMPARE(card(4).value("transferText").toString(), QString()); // one seat only: no line
    }

    // The demo backend records what the order screen does: a line added, then the send, and
    // sends them newest first.
    void demoRecordsAddAndSend() {
        setPosSettings("monitor-only", false);
        OrderScreenState *state = open({line("p-pils", "Pils vom Fass 0,5 l", 4.8, 1, 20)});
        // The cart must have loaded before it is edited, since the new list is built from the
        // loaded lines.
        QTRY_VERIFY(!state->isLoadingCart());
        QList<LocalCartItem> lines = state->cartItems();
        // A copy of the Pils line keeps price, tax and quantity valid; only the product id and
        // name change.
        LocalCartItem schnitzel = lines.first();
        schnitzel.productId = "p-schnitzel";
        schnitzel.productName = "Wiener Schnitzel vom Kalb";
        lines.append(schnitzel);
        state->setCartItems(lines);
        // Awaited before the send, so that the addition is recorded as its own entry and comes
        // before the send in time.
        await(state->saveCart());
        state->sendOrder();
        // The screen goes to the map once the order is sent, so the log is read only after that.
        QTRY_COMPARE(location(), QStringLiteral("/map/mitte"));
        const QList<BonierEntry> entries =
            await(app().bonierProtokollService().getEntriesForSeat("/seat/t1", true, "mitte", false));
        QStringList actions;
        for (const BonierEntry &entry : entries)
            actions.append(BonierActions::wireValue(entry.action));
        QCOMPARE(actions, (QStringList{"item-sent-to-kitchen", "item-added"})); // newest first
        // The send carries both lines, the Pils already in the cart (nothing of it printed yet)
        // and the added Schnitzel.
        QCOMPARE(entries.first().items.size(), 2);
    }

    // The header button opens the seat's log with the seat's id and name; a seat missing from the
    // map data opens it with the raw seat id.
    void logButtonOpensThePage_data() {
        QTest::addColumn<QString>("seatKey");
        QTest::addColumn<QString>("seatId");
        QTest::addColumn<QString>("title");
        QTest::newRow("known seat") << "t1" << "/seat/t1" << "Protokoll - Tisch 1";
        QTest::newRow("missing seat") << "x77" << "x77" << "Protokoll - Tisch";
    }
    void logButtonOpensThePage() {
        QFETCH(QString, seatKey);
        QFETCH(QString, seatId);
        QFETCH(QString, title);
        serve({});
        OrderScreenState *state = open({}, seatKey);
        // Holds for the missing seat too: the screen settles on a seat either way, and the log
        // page takes its id and name from it.
        QTRY_VERIFY(state->seat().has_value());
        state->openBonierProtokoll();
        auto *page = app().dialogs().top<BonierProtokollScreen>();
        QVERIFY(page);
        QCOMPARE(page->seatId(), seatId);
        QCOMPARE(page->title(), title);
        QCOMPARE(page->branchId(), QString("mitte"));
        // Lets the page's load finish before closing, so that no request is still running when the
        // fixture is torn down.
        QTRY_VERIFY(!page->isLoading());
        page->closePage();
        QTRY_VERIFY(!app().dialogs().top());
    }
};

} // namespace tst_bonier_protokoll

// The test class is declared in this source file, so its moc output has to be included after it
// for the slots to be found.
QTEST_MAIN(tst_bonier_protokoll::TestBonierProtokoll)
#include "tst_bonier_protokoll.moc"
