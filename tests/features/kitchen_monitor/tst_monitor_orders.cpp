/*
 * Checks the rules that decide which carts the kitchen monitor shows and what a card says, by
 * calling the MonitorOrders and MonitorCardContent functions directly with hand-made values,
 * without a screen or backend. The carts come from a short text notation or, where sides,
 * modifiers and notes matter, from JSON read through Cart::fromJson. Pending units, meaning the
 * quantity less what was accepted, run through most of the cart cases: they decide whether a cart
 * shows, which key a line gets and when a completed cart has settled. The table-driven cases put
 * their rows on both sides of each limit, and times are measured against a given "now", so results
 * don't depend on when the tests run.
 */
#include "core/models/cart.h"
#include "core/utils/json_reader.h"
#include "features/kitchen_monitor/monitor_card_content.h"
#include "features/kitchen_monitor/monitor_orders.h"

#include <QTest>

namespace tst_monitor_orders {

namespace {
// Lets JSON stand in a C++ literal without escaped quotes. Each apostrophe is replaced, so a value
// in the text can't contain one itself.
QByteArray q(const char *text) { return QByteArray(text).replace('\'', '"'); }

// A sent cart; lines given as "productId:quantity:accepted:tax".
Cart cart(const QString &id, const QStringList &lines, const QString &status = QStringLiteral("checkout"),
          const QString &createdAt = QStringLiteral("2026-12-14T18:00:00.000Z")) {
    Cart c;
    c.id = id;
    c.seatId = QStringLiteral("/seat/t1");
    c.status = status;
    c.createdAt = createdAt;
    for (const QString &line : lines) {
        // All four parts must be there, since at() doesn't allow an index past the end; a colon
        // inside the product id would shift the rest. "p1:3:1:20" is three units of p1, one of
        // them accepted, at 20 % tax.
        const QStringList parts = line.split(QLatin1Char(':'));
        CartItem item;
        item.productId = parts.at(0);
        item.productName = parts.at(0);
        item.quantity = parts.at(1).toInt();
        // "-" leaves acceptedQuantity unset, as on a line nobody has accepted yet, which is a
        // different input from an explicit 0. Both must count as fully pending.
        if (parts.at(2) != QStringLiteral("-"))
            item.acceptedQuantity = parts.at(2).toInt();
        item.tax = parts.at(3).toDouble();
        c.items.append(item);
    }
    return c;
}
} // namespace

class TestMonitorOrders : public QObject {
    Q_OBJECT
private slots:
    // A cart shows when its status is "checkout" and a line that the filter covers still has
    // pending units. "completed" stays out despite its open bar line, and "empty" has no line that
    // could be pending. "barOnly" counts for the kitchen too, because its second line is taxed at
    // 13 %.
    void whichCartsShowUnderWhichFilter() {
        const QList<Cart> carts{
            cart("active", {"p1:2:-:10"}, "active"),          // saved, not sent
            cart("done", {"p1:4:4:10", "p2:1:1:20"}),         // everything accepted
            cart("mixed", {"p1:1:0:20", "p2:1:-:10"}),        // bar and kitchen pending
            cart("kitchenOnly", {"p1:2:-:10", "p2:1:1:20"}),  // the bar line is done
            cart("barOnly", {"p1:3:1:20", "p2:1:-:13"}, "checkout"),
            cart("empty", {}),
            cart("completed", {"p1:1:-:20"}, "completed"),
        };
        const QSet<QString> none;
        QCOMPARE(MonitorOrders::countByFilter(carts, MonitorFilter::all, none), 3);
        QCOMPARE(MonitorOrders::countByFilter(carts, MonitorFilter::kitchen, none), 3); // mixed, kitchenOnly, barOnly (13 %)
        QCOMPARE(MonitorOrders::countByFilter(carts, MonitorFilter::bar, none), 2);     // mixed, barOnly
        // Ids in the last argument are left out of the count, so the three carts become two.
        QCOMPARE(MonitorOrders::countByFilter(carts, MonitorFilter::all, {QStringLiteral("mixed")}), 2);

        QStringList barIds;
        for (const Cart &c : MonitorOrders::shownCarts(carts, MonitorFilter::bar, none))
            barIds.append(c.id);
        // Both carts have the default createdAt, so this also expects carts of equal age to keep
        // their order in the list.
        QCOMPARE(barIds, QStringList({"mixed", "barOnly"}));
    }

    // The rows at 19 and 20.5 would fail if the check became a lower limit or rounded the rate.
    void barLinesAreExactlyTwentyPercent_data() {
        QTest::addColumn<double>("tax");
        QTest::addColumn<bool>("bar");
        QTest::newRow("20") << 20.0 << true;
        QTest::newRow("10") << 10.0 << false;
        QTest::newRow("13") << 13.0 << false;
        QTest::newRow("0") << 0.0 << false;
        QTest::newRow("19") << 19.0 << false;
        QTest::newRow("20.5") << 20.5 << false;
    }
    void barLinesAreExactlyTwentyPercent() {
        QFETCH(double, tax);
        QFETCH(bool, bar);
        CartItem line;
        line.tax = tax;
        QCOMPARE(MonitorOrders::isBarLine(line), bar);
    }

    void shownCartsAreOldestFirst() {
        // The input is neither sorted nor exactly reversed, so returning it unchanged or merely
        // turned round would fail.
        const QList<Cart> carts{cart("late", {"p:1:-:10"}, "checkout", "2026-12-14T19:10:00.000Z"),
                                cart("early", {"p:1:-:10"}, "checkout", "2026-12-14T18:05:00.000Z"),
                                cart("middle", {"p:1:-:10"}, "checkout", "2026-12-14T18:40:00.000Z")};
        QStringList ids;
        for (const Cart &c : MonitorOrders::shownCarts(carts, MonitorFilter::all, {}))
            ids.append(c.id);
        QCOMPARE(ids, QStringList({"early", "middle", "late"}));
    }

    void pendingKeysCarryThePendingUnits() {
        const QList<Cart> carts{cart("c7", {"p3:3:1:10", "p4:2:2:20", "p5:1:-:20"})};
        // A key is cart id, product id and pending units. p3 has 3 - 1 = 2 left, p4 has 2 - 2 = 0
        // and gets no key, and p5 has its one unit open. As the units are part of the key, a
        // changed pending amount gives a different key.
        QCOMPARE(MonitorOrders::pendingKeys(carts), QSet<QString>({"c7:p3:2", "c7:p5:1"}));
    }

    // An id stays in the set only while its cart is in the data with nothing pending. "again" has
    // 2 - 1 = 1 unit open and drops out, so it can show again; "gone" has no cart any more and
    // drops out too.
    void completingIdsSettleWithTheData() {
        const QList<Cart> carts{cart("settled", {"p:2:2:10"}), cart("again", {"p:2:1:10"})};
        const QSet<QString> completing{"settled", "again", "gone"};
        QCOMPARE(MonitorOrders::settleCompleting(completing, carts), QSet<QString>({"settled"}));
    }

    void columnsByWidth_data() {
        // Each limit belongs to the larger column count: 1400 gives five columns, 1399 four. Below
        // 500 one column remains.
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("1400") << 1400.0 << 5;
        QTest::newRow("1399") << 1399.0 << 4;
        QTest::newRow("1100") << 1100.0 << 4;
        QTest::newRow("1099") << 1099.0 << 3;
        QTest::newRow("800") << 800.0 << 3;
        QTest::newRow("799") << 799.0 << 2;
        QTest::newRow("500") << 500.0 << 2;
        QTest::newRow("499") << 499.0 << 1;
    }
    void columnsByWidth() {
        QFETCH(double, width);
        QFETCH(int, columns);
        QCOMPARE(MonitorOrders::columnsForWidth(width), columns);
    }

    void waitingTimeTextAndColor_data() {
        // Waiting time is cut to whole minutes, so 9:59 is still 9 and green. Orange starts at
        // exactly 10 minutes and red at exactly 20; from 60 on the text changes to hours and
        // minutes, as 125 = 2 * 60 + 5.
        QTest::addColumn<QString>("createdAt");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("color");
        // now is 2026-12-14 20:00:00 UTC
        QTest::newRow("unreadable") << "gestern" << "" << "grey";
        // A start five minutes ahead, as with clocks that disagree, must not give a negative time.
        QTest::newRow("in the future") << "2026-12-14T20:05:00Z" << "Gerade eben" << "green";
        QTest::newRow("59 s") << "2026-12-14T19:59:01Z" << "Gerade eben" << "green";
        QTest::newRow("1 min") << "2026-12-14T19:59:00Z" << "1 Min" << "green";
        QTest::newRow("9:59") << "2026-12-14T19:50:01Z" << "9 Min" << "green";
        QTest::newRow("10 min") << "2026-12-14T19:50:00Z" << "10 Min" << "orange";
        QTest::newRow("19 min") << "2026-12-14T19:41:00.000Z" << "19 Min" << "orange";
        QTest::newRow("20 min") << "2026-12-14T19:40:00Z" << "20 Min" << "red";
        QTest::newRow("59 min") << "2026-12-14T19:01:00Z" << "59 Min" << "red";
        QTest::newRow("60 min") << "2026-12-14T19:00:00Z" << "1h 0m" << "red";
        QTest::newRow("125 min") << "2026-12-14T17:55:00Z" << "2h 5m" << "red";
        // 20:48 at +01:00 is 19:48 UTC, hence 12 minutes; ignoring the offset would put it in the
        // future.
        QTest::newRow("offset") << "2026-12-14T20:48:00+01:00" << "12 Min" << "orange";
        // The fraction leaves just under 12 minutes, so the result is 11.
        QTest::newRow("microseconds") << "2026-12-14T19:48:00.123456Z" << "11 Min" << "orange";
    }
    void waitingTimeTextAndColor() {
        QFETCH(QString, createdAt);
        QFETCH(QString, text);
        QFETCH(QString, color);
        const QDateTime now(QDate(2026, 12, 14), QTime(20, 0), Qt::UTC);
        const std::optional<qint64> minutes = MonitorCardContent::waitingMinutes(createdAt, now);
        QCOMPARE(MonitorCardContent::elapsedTimeText(minutes), text);
        QCOMPARE(MonitorCardContent::timeColorName(MonitorCardContent::timeColor(minutes)), color);
    }

    void cardLinesAreSplitWithTheirPendingUnits() {
        const Cart c = Cart::fromJson(JsonText::parse(q(
            "{'id':'c','seatId':'/seat/t1','createdAt':'x','updatedAt':'x','status':'checkout','items':["
            "{'productId':'a','productName':'Pils','quantity':4,'price':4.8,'tax':20,'acceptedQuantity':1,'orderedViaQR':true},"
            "{'productId':'b','productName':'Schnitzel','quantity':4,'price':24.9,'tax':10,'acceptedQuantity':4},"
            "{'productId':'c','productName':'Rostbraten','quantity':2,'price':27.5,'tax':13,'notes':'medium',"
            "'sides':[{'id':'s1','name':'Spätzle','price':3.5},{'id':'s2','name':'Jägersauce','price':1.5}],"
            "'modifiers':[{'id':'m1','name':'Zwiebeln','price':0,'type':'addition'},{'id':'m2','name':'Senf','price':0,'type':'removal'},"
            "{'id':'m3','name':'Salz','price':0,'type':''}]},"
            "{'productId':'d','productName':'Suppe','quantity':1,'price':5.9,'tax':0,'notes':''}]}")));
        const MonitorCardContent::Parts parts = MonitorCardContent::categorizeItems(c);
        QCOMPARE(parts.bar.size(), 1);
        // Four ordered less one accepted.
        QCOMPARE(parts.bar.at(0).units, 3);
        QVERIFY(parts.bar.at(0).orderedViaQR);
        QCOMPARE(parts.kitchen.size(), 2); // the fully accepted Schnitzel is left out
        QCOMPARE(parts.kitchen.at(0).productName, QStringLiteral("Rostbraten"));
        QCOMPARE(parts.kitchen.at(0).sides, QStringLiteral("Spätzle, Jägersauce"));
        // Only the type "addition" gets a plus; any other type here, the empty one included, gets
        // a minus.
        QCOMPARE(parts.kitchen.at(0).modifiers, QStringLiteral("+Zwiebeln, -Senf, -Salz"));
        QCOMPARE(parts.kitchen.at(0).notes, QStringLiteral("medium"));
        QCOMPARE(parts.kitchen.at(1).productName, QStringLiteral("Suppe"));
        QCOMPARE(parts.kitchen.at(1).notes, QString());

        // The current time is harmless here: the cart's createdAt is "x", which can't be read as a
        // time, so the text stays empty and the colour grey whatever "now" is.
        const QDateTime now = QDateTime::currentDateTime();
        const QVariantMap barOnly = MonitorCardContent::toVariant(c, std::nullopt, std::nullopt, MonitorFilter::bar, now);
        // The kitchen part is hidden by the filter alone, as the cart still has two kitchen lines
        // pending.
        QVERIFY(!barOnly.value("showKitchen").toBool());
        QVERIFY(barOnly.value("showBar").toBool());
        QCOMPARE(barOnly.value("headline").toString(), QStringLiteral("Unbekannt"));
        QCOMPARE(barOnly.value("elapsedText").toString(), QString());
        QCOMPARE(barOnly.value("timeColour").toString(), QStringLiteral("grey"));
    }

    void headline_data() {
        QTest::addColumn<bool>("hasSeat");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("headline");
        QTest::newRow("no seat") << false << QString() << "Unbekannt";
        QTest::newRow("seat without section") << true << QString() << "Tisch 4";
        QTest::newRow("seat and section") << true << "Terrasse" << "Tisch 4 • Terrasse";
    }
    void headline() {
        QFETCH(bool, hasSeat);
        QFETCH(QString, section);
        QFETCH(QString, headline);
        std::optional<Seat> seat;
        if (hasSeat) {
            seat.emplace();
            seat->name = QStringLiteral("Tisch 4");
        }
        // A null string in the table stands for "no section". The test is isNull, not isEmpty, so
        // a row with "" would pass an empty section name on instead.
        const std::optional<QString> sectionName = section.isNull() ? std::nullopt : std::optional<QString>(section);
        QCOMPARE(MonitorCardContent::headline(seat, sectionName), headline);
    }
};

} // namespace tst_monitor_orders

// Runs on a core application without a GUI, so the tests need no display.
QTEST_GUILESS_MAIN(tst_monitor_orders::TestMonitorOrders)
#include "tst_monitor_orders.moc"
