/*
 * Checks how orders that guests place by QR code are found in the carts, announced and printed.
 * Each look compares the QR lines of open carts with a remembered quantity per line and reports
 * the increase, so the result depends on the looks before it. That memory is stored as JSON in the
 * preferences under qr_notified_quantities, which lets tests seed it, read it back and make its
 * writing fail. The helpers build small carts and seats for this, and the last test sends a slip
 * over TCP to a fake printer and decodes the bytes into lines of paper.
 */
#include "core/app_services.h"
#include "core/models/map_data.h"
#include "core/providers/map_data_provider.h"
#include "core/services/network_printing.h"
#include "core/services/printer_service.h"
#include "core/services/qr_order_notification_service.h"
#include "core/utils/log.h"
#include "core/utils/preferences_store.h"
#include "escpos_decoder.h"
#include "fake_printer.h"
#include "recording_haptics.h"
#include "test_env.h"

#include <QElapsedTimer>
#include <QSaveFile>
#include <QSignalSpy>
#include <QTest>

namespace tst_qr_order_notification {

using namespace std::chrono_literals;

namespace {

// The app's haptics, asked for at each signal as the app's own service does.
std::function<Haptics &()> hapticsOf(TestEnv &env) {
    // The function holds env by reference, so env must outlive the service that keeps it; the
    // tests declare env first.
    return [&env]() -> Haptics & { return env.services().haptics(); };
}

// viaQr has three states: true, false and not set. sides likewise tells a missing list from an
// empty one. Only p-weizen gets a readable name, which the slip test looks for on paper.
CartItem line(const QString &productId, int quantity, std::optional<bool> viaQr = true,
              std::optional<QList<CartItemSide>> sides = std::nullopt) {
    CartItem item;
    item.productId = productId;
    item.productName = productId == QLatin1String("p-weizen") ? QStringLiteral("Hefeweizen 0,5 l") : productId;
    item.quantity = quantity;
    item.price = 5.2;
    item.tax = 20;
    item.orderedViaQR = viaQr;
    item.sides = std::move(sides);
    return item;
}

CartItemSide side(const QString &id, const QString &name = QString(), double price = 0) {
    CartItemSide s;
    s.id = id;
    s.name = name.isEmpty() ? id : name;
    s.price = price;
    return s;
}

Cart cart(const QString &id, const QString &seatId, QList<CartItem> items,
          const QString &status = QStringLiteral("active")) {
    Cart c;
    c.id = id;
    c.seatId = seatId;
    c.status = status;
    c.items = std::move(items);
    return c;
}

Seat seat(const QString &id, const QString &name) {
    Seat s;
    s.id = id;
    s.name = name;
    return s;
}

// Counts pieces rather than lines: one line with quantity 3 gives 3. It sums newItems, so it
// measures what is announced, not what is to be printed.
qint64 units(const QList<NewQrOrderInfo> &found) {
    qint64 sum = 0;
    for (const NewQrOrderInfo &info : found) {
        for (const CartItem &item : info.newItems)
            sum += item.quantity;
    }
    return sum;
}

} // namespace

class TestQrOrderNotification : public QObject {
    Q_OBJECT
private slots:
    void newUnitsAreThoseAboveTheLastLook_data() {
        QTest::addColumn<QList<int>>("quantities");
        QTest::addColumn<QList<int>>("reported");
        QTest::newRow("2, 3, 3") << QList<int>{2, 3, 3} << QList<int>{2, 1, 0};
        // The first look reports 3. The second finds 1, reports nothing and sets the mark to 1, so
        // the third reports 2 - 1 = 1. With the mark left at 3, the reordered unit would go
        // unnoticed.
        QTest::newRow("3, 1, 2: a step down lowers the mark") << QList<int>{3, 1, 2} << QList<int>{3, 0, 1};
    }
    void newUnitsAreThoseAboveTheLastLook() {
        QFETCH(QList<int>, quantities);
        QFETCH(QList<int>, reported);
        TestEnv env;
        // One service serves all the looks of a row, because each expected number depends on the
        // quantity seen before.
        QrOrderNotificationService service(env.services().printing(), hapticsOf(env));
        const QList<Seat> seats{seat("/seat/t2", "Tisch 2")};
        for (qsizetype i = 0; i < quantities.size(); ++i) {
            const QList<NewQrOrderInfo> found =
                service.checkForNewQrOrders({cart("c7", "/seat/t2", {line("p-weizen", quantities.at(i))})}, seats);
            QCOMPARE(units(found), qint64(reported.at(i)));
            // A cart without new units gives no entry at all, rather than an entry with an empty
            // list.
            QCOMPARE(found.size(), reported.at(i) > 0 ? 1 : 0);
        }
    }

    // The demo branch has one open cart with QR lines: Tisch 11, 2 Bruschetta and 2 Hefeweizen.
    void newUnitsFromTheBranchsMapData() {
        TestEnv env;
        QrOrderNotificationService &service = env.services().qrOrderNotifications();
        MapDataProvider &maps = env.services().mapDataProvider();
        MapDataProvider::Value map = await(maps.read(QStringLiteral("mitte")));
        // Nothing is remembered yet, so all 2 + 2 units count as new.
        QList<NewQrOrderInfo> found = service.checkForNewQrOrders(map->carts, map->seats);
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.at(0).orderId, QStringLiteral("cart-1006"));
        QCOMPARE(found.at(0).tableName, QStringLiteral("Tisch 11"));
        QCOMPARE(units(found), 4);

        // A guest orders a third Hefeweizen at the table.
        QJsonArray carts = env.backend().state().value("carts").toArray();
        // Qt's JSON containers are values: items, cart and carts are copies, so each changed level
        // has to be put back into the one above it, up to the backend's state. Leaving out one
        // step would lose the new quantity.
        for (qsizetype i = 0; i < carts.size(); ++i) {
            QJsonObject cart = carts.at(i).toObject();
            if (cart.value("id").toString() != QLatin1String("cart-1006"))
                continue;
            QJsonArray items = cart.value("items").toArray();
            QJsonObject weizen = items.at(1).toObject();
            weizen.insert("quantity", 3);
            items.replace(1, weizen);
            cart.insert("items", items);
            carts.replace(i, cart);
        }
        env.backend().state().insert("carts", carts);
        // Drops the map read earlier, so that the next read brings the changed cart.
        maps.invalidate(QStringLiteral("mitte"));
        map = await(maps.read(QStringLiteral("mitte")));
        found = service.checkForNewQrOrders(map->carts, map->seats);
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.at(0).newItems.size(), 1);
        QCOMPARE(found.at(0).newItems.at(0).productId, QStringLiteral("p-weizen"));
        // The reported line carries the increase, 3 - 2 = 1, not the 3 units now in the cart.
        QCOMPARE(found.at(0).newItems.at(0).quantity, 1);
        QVERIFY(service.checkForNewQrOrders(map->carts, map->seats).isEmpty());
    }

    // The memory decides what is announced; of that, only what the cart still shows unprinted is
    // printed, so units another device printed and counted are not printed again.
    void unitsToPrintAreNewAndStillUnprinted_data() {
        QTest::addColumn<int>("known");
        QTest::addColumn<int>("quantity");
        QTest::addColumn<std::optional<int>>("printed");
        QTest::addColumn<int>("announced");
        QTest::addColumn<int>("toPrint");
        QTest::newRow("nothing printed yet") << 2 << 3 << std::optional<int>(2) << 1 << 1;
        QTest::newRow("no printed count") << 0 << 2 << std::optional<int>() << 2 << 2;
        QTest::newRow("another device printed them") << 0 << 3 << std::optional<int>(3) << 3 << 0;
        // The units to print are the smaller of the new and the unprinted ones: 4 - 1 = 3 are new
        // and 4 - 3 = 1 is unprinted, so 3 are announced and 1 is printed.
        QTest::newRow("printed in part") << 1 << 4 << std::optional<int>(3) << 3 << 1;
        // 2 - 5 would be negative; it counts as nothing to print and does not hold back the
        // announcement.
        QTest::newRow("counted above the quantity") << 0 << 2 << std::optional<int>(5) << 2 << 0;
    }
    void unitsToPrintAreNewAndStillUnprinted() {
        QFETCH(int, known);
        QFETCH(int, quantity);
        QFETCH(std::optional<int>, printed);
        QFETCH(int, announced);
        QFETCH(int, toPrint);
        TestEnv env;
        // Puts the known quantity into the store before the service exists, as if an earlier run
        // had left it. The key ends in an underscore because the line has no sides.
        QVERIFY(env.services().preferences().setString("qr_notified_quantities",
                                                       QStringLiteral("{\"c7_p-weizen_\":%1}").arg(known)));
        QrOrderNotificationService service(env.services().printing(), hapticsOf(env));
        CartItem weizen = line("p-weizen", quantity);
        weizen.printedQuantity = printed;
        // The ordinary p-pils line stands first, so the checks on index 0 also show that it was
        // left out of both lists.
        const QList<NewQrOrderInfo> found = service.checkForNewQrOrders(
            {cart("c7", "/seat/t2", {line("p-pils", 1, false), weizen})}, {});
        // Every row announces something, so an entry is expected even where nothing is left to
        // print.
        QCOMPARE(found.size(), 1);
        QCOMPARE(units(found), qint64(announced));
        QCOMPARE(found.at(0).itemsToPrint.size(), toPrint > 0 ? 1 : 0);
        if (toPrint > 0) {
            QCOMPARE(found.at(0).itemsToPrint.at(0).productId, QStringLiteral("p-weizen"));
            QCOMPARE(found.at(0).itemsToPrint.at(0).quantity, toPrint);
        }
    }

    void onlyQrLinesOfOpenCartsAreReported() {
        TestEnv env;
        QrOrderNotificationService service(env.services().printing(), hapticsOf(env));
        // c1 has no line flagged as QR, be it false or not set, and c2 is completed. c3 is in
        // checkout, which still counts as open, and of its two lines only the QR one may appear.
        const QList<Cart> carts{
            cart("c1", "/seat/t1", {line("p-pils", 4, std::nullopt), line("p-cola", 2, false)}),
            cart("c2", "/seat/t2", {line("p-weizen", 3)}, QStringLiteral("completed")),
            cart("c3", "/seat/t3",
                 {line("p-pils", 1, false), line("p-weizen", 2, true, QList<CartItemSide>{side("s1"), side("s2")})},
                 QStringLiteral("checkout")),
        };
        const QList<NewQrOrderInfo> found = service.checkForNewQrOrders(carts, {seat("/seat/t3", "Tisch 3")});
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.at(0).orderId, QStringLiteral("c3"));
        QCOMPARE(found.at(0).seatId, QStringLiteral("/seat/t3"));
        QCOMPARE(found.at(0).tableName, QStringLiteral("Tisch 3"));
        QCOMPARE(found.at(0).newItems.size(), 1);
        QCOMPARE(found.at(0).newItems.at(0).productId, QStringLiteral("p-weizen"));
        QCOMPARE(found.at(0).newItems.at(0).quantity, 2);
        // The sides must travel with the reported line, since the slip prints them.
        QCOMPARE(found.at(0).newItems.at(0).sides->size(), 2);
        // The same line with its sides in another order is another line.
        const QList<NewQrOrderInfo> again = service.checkForNewQrOrders(
            {cart("c3", "/seat/t3", {line("p-weizen", 2, true, QList<CartItemSide>{side("s2"), side("s1")})},
                  QStringLiteral("checkout"))},
            {});
        // The key now ends in s2,s1 instead of s1,s2. No mark exists for it, so both units are new
        // although the first look reported the same product.
        QCOMPARE(units(again), 2);
    }

    void lineKeys_data() {
        QTest::addColumn<QStringList>("sideIds"); // "-": no side list at all
        QTest::addColumn<QString>("key");
        // A key is the cart id, the product id and the side ids in list order, the ids joined by
        // commas. These keys are stored, so a changed format would no longer match the saved marks
        // and units already announced would be reported again.
        QTest::newRow("two sides") << QStringList{"s1", "s2"} << "c7_p3_s1,s2";
        QTest::newRow("no side list") << QStringList{"-"} << "c7_p3_";
        QTest::newRow("empty side list") << QStringList{} << "c7_p3_";
    }
    void lineKeys() {
        QFETCH(QStringList, sideIds);
        QFETCH(QString, key);
        std::optional<QList<CartItemSide>> sides;
        // Keeps the optional unset for "-" and otherwise creates a list that may stay empty; both
        // cases must give the same key.
        if (sideIds != QStringList{"-"}) {
            sides.emplace();
            for (const QString &id : sideIds)
                sides->append(side(id));
        }
        QCOMPARE(QrOrderNotificationService::lineKey(cart("c7", "/seat/1", {}), line("p3", 1, true, sides)), key);
    }

    void theTableNameComesFromTheCartsSeat_data() {
        QTest::addColumn<QString>("seatId");
        QTest::addColumn<QString>("tableName");
        // The column holds the id of the seat in the seat list, while the cart always says
        // /seat/12. The two must match with or without the prefix.
        QTest::newRow("bare seat id") << "12" << "Terrasse 12";
        QTest::newRow("prefixed seat id") << "/seat/12" << "Terrasse 12";
        // Without a matching seat, the last part of the cart's own seat id serves as the table
        // name.
        QTest::newRow("no such seat") << "/seat/99" << "12";
    }
    void theTableNameComesFromTheCartsSeat() {
        QFETCH(QString, seatId);
        QFETCH(QString, tableName);
        TestEnv env;
        QrOrderNotificationService service(env.services().printing(), hapticsOf(env));
        // An unrelated seat stands first, so simply taking the first seat would give the wrong
        // name.
        const QList<NewQrOrderInfo> found = service.checkForNewQrOrders(
            {cart("c1", "/seat/12", {line("p-weizen", 1)})}, {seat("/seat/3", "Tisch 3"), seat(seatId, "Terrasse 12")});
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.at(0).tableName, tableName);
        // The entry keeps the seat id as the cart spells it, even when the matched seat has the
        // bare form.
        QCOMPARE(found.at(0).seatId, QStringLiteral("/seat/12"));
    }

    void theNotifiedStateSurvivesARestart() {
        TestEnv env;
        const QList<Cart> twoUnits{cart("c7", "/seat/t2", {line("p3", 2, true, QList<CartItemSide>{side("s1"), side("s2")})})};
        {
            // The inner block ends this service before the second one is made, so the second can
            // learn the marks only from the store.
            QrOrderNotificationService first(env.services().printing(), hapticsOf(env));
            QCOMPARE(units(first.checkForNewQrOrders(twoUnits, {})), 2);
        }
        QCOMPARE(env.services().preferences().getString("qr_notified_quantities"),
                 QStringLiteral("{\"c7_p3_s1,s2\":2}"));
        // A second store loads the file itself, which proves that the marks reached the disk and
        // not just the first store's memory.
        PreferencesStore reopened(env.preferencesFile());
        QVERIFY(reopened.load());
        QCOMPARE(reopened.getString("qr_notified_quantities"), QStringLiteral("{\"c7_p3_s1,s2\":2}"));

        QrOrderNotificationService second(env.services().printing(), hapticsOf(env));
        QCOMPARE(units(second.checkForNewQrOrders(twoUnits, {})), 0);
        QList<Cart> threeUnits = twoUnits;
        threeUnits[0].items[0].quantity = 3;
        // The stored mark is 2, so of the 3 units now in the cart only one is new.
        QCOMPARE(units(second.checkForNewQrOrders(threeUnits, {})), 1);
    }

    // The marks are written when one changed, not at every look (the map looks at every build
    // and poll); a write that failed is tried again at the next look.
    void onlyChangedMarksAreWritten() {
        TestEnv env;
        PreferencesStore &store = env.services().preferences();
        // The store's changed signal serves as the count of successful writes; it must be watched
        // before the first look.
        QSignalSpy writes(&store, &PreferencesStore::changed);
        QrOrderNotificationService service(env.services().printing(), hapticsOf(env));
        QList<Cart> carts{cart("c7", "/seat/t2", {line("p3", 2)})};
        service.checkForNewQrOrders(carts, {});
        QCOMPARE(writes.count(), 1);
        service.checkForNewQrOrders(carts, {});
        QCOMPARE(writes.count(), 1);

        // A hook that returns false makes the write fail before it is committed. The mark still
        // rises to 3 in memory, but the count of writes stays at 1.
        store.setBeforeCommitHook([](QSaveFile &) { return false; });
        carts[0].items[0].quantity = 3;
        service.checkForNewQrOrders(carts, {});
        QCOMPARE(writes.count(), 1);
        store.setBeforeCommitHook({});
        // Nothing new is reported, because memory already holds 3, yet this look writes the mark
        // that could not be saved before. Comparing quantities alone would not show that a write
        // is still due.
        QCOMPARE(units(service.checkForNewQrOrders(carts, {})), 0);
        QCOMPARE(writes.count(), 2);
        QCOMPARE(store.getString("qr_notified_quantities"), QStringLiteral("{\"c7_p3_\":3}"));
    }

    // Unreadable stored state and a failed write must not silence QR orders.
    void storedStateProblemsDoNotSwallowOrders_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("writeFails");
        // Each of these three values breaks at a different step: an array instead of an object, a
        // value of the wrong type, and text that does not parse.
        QTest::newRow("not an object") << "[1, 2]" << false;
        QTest::newRow("a value that is no integer") << "{\"c7_p3_\": \"zwei\"}" << false;
        QTest::newRow("no JSON at all") << "{c7" << false;
        QTest::newRow("the write fails") << "" << true;
    }
    void storedStateProblemsDoNotSwallowOrders() {
        QFETCH(QString, stored);
        QFETCH(bool, writeFails);
        TestEnv env;
        PreferencesStore &store = env.services().preferences();
        if (!stored.isEmpty())
            QVERIFY(store.setString("qr_notified_quantities", stored));
        // Set after the seeding above, because the hook would make that write fail too.
        if (writeFails)
            store.setBeforeCommitHook([](QSaveFile &) { return false; });
        // Capturing starts before the service is made, so a message is caught whether the stored
        // value is read at construction or at the first look.
        LogCapture log;
        QrOrderNotificationService service(env.services().printing(), hapticsOf(env));
        const QList<Cart> carts{cart("c7", "/seat/t2", {line("p3", 2)})};
        QCOMPARE(units(service.checkForNewQrOrders(carts, {})), 2);
        // Even when the write failed, the second look must stay silent, or the same order would be
        // announced at every poll.
        QCOMPARE(units(service.checkForNewQrOrders(carts, {})), 0); // remembered in memory
        if (writeFails) {
            QVERIFY(log.contains("[QrOrderNotification] Could not save notified quantities"));
        } else {
            QVERIFY(log.contains("[QrOrderNotification] Stored notified quantities unreadable, starting afresh: "));
            // The unreadable value has been replaced by a valid one, so the next start finds
            // usable marks.
            QCOMPARE(store.getString("qr_notified_quantities"), QStringLiteral("{\"c7_p3_\":2}"));
        }
    }

    void theSignalIsTwoHeavyImpulses() {
        TestEnv env;
        auto haptics = std::make_unique<RecordingHaptics>();
        // Ownership moves to the services in the next line, so the plain pointer is taken first to
        // read the recording later. It stays valid while env keeps these haptics.
        RecordingHaptics *recorded = haptics.get();
        env.services().useHaptics(std::move(haptics));
        QrOrderNotificationService service(env.services().printing(), hapticsOf(env));
        await(service.playNotificationSound());
        QCOMPARE(recorded->heavyAt.size(), 2);
        // Besides the number of impulses, their distance matters: without the pause the two would
        // run into one.
        QVERIFY2(recorded->heavyAt.at(1) - recorded->heavyAt.at(0) >= 90,
                 qPrintable(QString::number(recorded->heavyAt.at(1) - recorded->heavyAt.at(0))));
    }

    void theQrSlipReachesThePrinter() {
        TestEnv env;
        // The service under test prints through this shared NetworkPrinting, so the delay has to
        // be shortened there.
        env.services().networkPrinting().transport().tcpSettleDelay = 10ms;
        FakePrinter printer;
        QVERIFY(printer.start());
        QrOrderNotificationService service(env.services().printing(), hapticsOf(env));
        CartItem weizen = line("p-weizen", 2, true, QList<CartItemSide>{side("s-zitrone", "Zitronenscheibe", 0.3)});
        weizen.notes = QStringLiteral("ohne Glas-Rand");
        CartItemModifier modifier;
        modifier.name = QStringLiteral("extra kalt");
        weizen.modifiers = QList<CartItemModifier>{modifier};
        // Both item lists hold the same line, as for an order of which nothing has been printed
        // yet.
        const NewQrOrderInfo info{"c7", "/seat/t12", "Tisch 12", {weizen}, {weizen}};
        LogCapture log;

        const PrinterService target(env.services().networkPrinting(), QStringLiteral("127.0.0.1"), printer.serverPort());
        QVERIFY(await(service.printQrOrder(info, target)));
        QVERIFY(log.contains("[QrOrderNotification] Printed order for Tisch 12"));
        // Waits for the connection to close, so that the job is complete before it is decoded.
        QTRY_COMPARE(printer.closedConnections(), 1);
        const QStringList paper = decodeEscPosJob(printer.jobs().at(0));
        // On a string list, contains compares whole lines, so the marks for bold and size and the
        // leading spaces must match exactly. The side's line must therefore end after its name,
        // without the price of 0.3.
        for (const char *expected : {"{B 2x2} Tisch: Tisch 12", "Mitarbeiter: QR-Code Gast", "{B} 2x Hefeweizen 0,5 l",
                                     "  > ohne Glas-Rand", "  + Zitronenscheibe"})
            QVERIFY2(paper.contains(QString::fromUtf8(expected)), qPrintable(paper.join('\n')));
        // Joined into one text first, so the words are found anywhere in a line and not only as a
        // complete line.
        QVERIFY(!paper.join('\n').contains("extra kalt")); // ingredient changes are not handed over

        // A slip the printer refused is not called printed.
        log.clear();
        // Another loopback address and port, so the success just remembered for the fake printer
        // does not apply here. The check relies on nothing listening there.
        const PrinterService off(env.services().networkPrinting(), QStringLiteral("127.0.0.2"), 9);
        QVERIFY(!await(service.printQrOrder(info, off)));
        QVERIFY(!log.contains("Printed order"));
        QVERIFY(log.contains("[QrOrderNotification] ❌ Order not printed for Tisch 12"));
    }
};

} // namespace tst_qr_order_notification

QTEST_MAIN(tst_qr_order_notification::TestQrOrderNotification)
#include "tst_qr_order_notification.moc"
