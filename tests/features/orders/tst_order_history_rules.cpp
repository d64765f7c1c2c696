// The order history's pure rules: which orders a chip and a search keep (and when the last
// result is reused), the VAT breakdown of the detail, and the texts and buttons it shows.
#include "features/orders/order_filter.h"
#include "features/orders/order_tax_breakdown.h"
#include "features/orders/orders_view_model.h"
#include "fake_clock.h"

#include <QTest>
#include <ctime>

// `QTest::addColumn` and `QFETCH` carry these types through Qt's metatype system. The macro
// specialises a global Qt template, so it stands outside the namespace and before the first use.
Q_DECLARE_METATYPE(QList<OrderItem>)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace tst_order_history_rules {

namespace {
// Seat, section and staff are the same for each order, so searches for them hit the whole list,
// while the id doubles as the invoice number and tells orders apart. Unless told otherwise, an
// order is paid and not cancelled.
Order order(const QString &id, const QString &createdAt, bool isPaid = true, bool isCanceled = false) {
    Order o;
    o.id = id;
    o.invoicePrefix = QStringLiteral("RE-");
    o.invoiceNumber = id;
    o.seatName = QStringLiteral("Tisch 4");
    o.sectionName = QStringLiteral("Gastraum");
    o.staffName = QStringLiteral("Anna Berger");
    o.createdAt = createdAt;
    o.isPaid = isPaid;
    o.isCanceled = isCanceled;
    return o;
}

// Keeps the order of the list, so comparing ids also checks that filtering does not reorder.
QStringList ids(const QList<Order> &orders) {
    QStringList out;
    for (const Order &o : orders)
        out.append(o.id);
    return out;
}

// `total` includes the VAT. `tax` and `taxRate` are two ways to state it, and the rows pass 0 for
// the one that is not given.
OrderItem line(double total, double tax, double taxRate) {
    OrderItem item;
    item.productName = QStringLiteral("Artikel");
    item.quantity = 1;
    item.total = total;
    item.tax = tax;
    item.taxRate = taxRate;
    return item;
}

// Flattens each row to "label value". A renamed key would leave its half empty and so fail the
// comparison.
QStringList rows(const QVariantList &list) {
    QStringList out;
    for (const QVariant &row : list)
        out.append(row.toMap().value("label").toString() + " " + row.toMap().value("value").toString());
    return out;
}

} // namespace


namespace {
// Noon of 14 March 2025 in Berlin (UTC+1).
const QDateTime noon(QDate(2025, 3, 14), QTime(12, 0));
} // namespace

// The tests share the constant `week` and rely on positions in it: the search uses its first two
// orders, and the test of an unreadable time uses the last. New examples belong between them, and
// the expected lists of the chips then need the new ids.
class TestOrderHistoryRules : public QObject {
    Q_OBJECT

    // The week of the examples: late last night in UTC is already today in Berlin.
    const QList<Order> week{order("2024017", "2025-03-13T23:30:00Z"),            // 00:30 local, today
                            order("2024016", "2025-03-13T22:59:59Z"),            // 23:59 local, yesterday
                            order("2024015", "2025-03-14T10:00:00.000Z", true, true), // paid and cancelled
                            order("2024014", "2025-03-14T11:00:00Z", false),     // not paid
                            order("2024013", "2025-03-14T22:59:59Z"),            // 23:59 local, today
                            order("2024012", "2025-03-14T23:00:00Z"),            // tomorrow
                            order("2024011", "kein Datum")};

private slots:
    // The day borders and shown times below hold for Berlin only, so the zone is fixed before the
    // first test, whatever the machine is set to. `tzset` makes the C library read the changed
    // variable.
    void initTestCase() {
        qputenv("TZ", "Europe/Berlin");
        tzset();
    }

    // "today" goes by the local day: 23:30 UTC on the 13th is 00:30 on the 14th and is kept, while
    // 23:00 UTC on the 14th is already midnight of the 15th and is not. The order without a
    // readable date is missing from "today" but stays under "all" and "paid".
    void chipsKeepTheirOrders_data() {
        QTest::addColumn<QString>("chip");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("Alle") << "all"
                              << QStringList{"2024017", "2024016", "2024015", "2024014", "2024013", "2024012", "2024011"};
        QTest::newRow("Heute: local calendar day") << "today" << QStringList{"2024017", "2024015", "2024014", "2024013"};
        // 2024015 is paid and cancelled, so it appears under this chip and under "canceled"; only
        // the unpaid 2024014 drops out.
        QTest::newRow("Bezahlt, cancelled ones too") << "paid"
                                                     << QStringList{"2024017", "2024016", "2024015", "2024013", "2024012", "2024011"};
        QTest::newRow("Storniert") << "canceled" << QStringList{"2024015"};
    }
    void chipsKeepTheirOrders() {
        QFETCH(QString, chip);
        QFETCH(QStringList, expected);
        const std::optional<OrderFilter> filter = OrderFilters::fromName(chip);
        QVERIFY(filter);
        QCOMPARE(ids(filterOrders(week, *filter, {}, noon)), expected);
    }

    void chipLabelsInTheirOrder() {
        QStringList labels;
        for (OrderFilter filter : OrderFilters::chips())
            labels.append(OrderFilters::label(filter));
        QCOMPARE(labels, QStringList({"Alle", "Heute", "Bezahlt", "Storniert"}));
        // Names are the internal ones such as "today"; a label, even in lower case, gives no
        // filter.
        QVERIFY(!OrderFilters::fromName("heute"));
    }

    void searchIsLowerCasedNotTrimmed_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expected");
        const QStringList all{"2024017", "2024016"};
        // "e-20" spans the end of "RE-" and the start of the number, so it is found only if the
        // two are searched as one text.
        QTest::newRow("across prefix and number") << "e-20" << all;
        QTest::newRow("upper case") << "RE-2024017" << QStringList{"2024017"};
        // The trailing space matches the one inside "Tisch 4"; trimming the query would not show
        // here, but the next row would then find both orders.
        QTest::newRow("seat with its space") << "tisch " << all;
        // Finding nothing also shows that section and seat are not searched as one joined text,
        // where a space would stand before "Tisch".
        QTest::newRow("a leading space is part of it") << " tisch" << QStringList{};
        QTest::newRow("section") << "GASTR" << all;
        QTest::newRow("staff") << "berger" << all;
        QTest::newRow("nothing") << "Terrasse" << QStringList{};
    }
    void searchIsLowerCasedNotTrimmed() {
        QFETCH(QString, query);
        QFETCH(QStringList, expected);
        // The chip that keeps everything is used, so the search text alone decides.
        QCOMPARE(ids(filterOrders(week.mid(0, 2), OrderFilter::all, query, noon)), expected);
    }

    // The same list object, chip and text give the last result without filtering or reading the
    // clock; another list object, even with the same orders, is filtered again.
    void theLastResultIsReused() {
        FakeClock clock(noon);
        OrderListFilter cache;
        const OrderList list = std::make_shared<const QList<Order>>(week);
        // The first call has nothing to reuse and counts as run 1.
        const OrderList first = cache.filter(list, OrderFilter::today, "e-", clock);
        QCOMPARE(cache.filterRuns(), 1);
        clock.set(noon.addDays(1)); // the cached result does not look at the clock
        // Compares the list objects, not their orders: the caller gets the very same result back.
        // A fresh run would give a different list, as the clock is now a day ahead.
        QVERIFY(cache.filter(list, OrderFilter::today, "e-", clock) == first);
        QCOMPARE(cache.filterRuns(), 1);

        // A changed chip and then a changed text each cost one run, which takes the count from 1
        // to 3.
        cache.filter(list, OrderFilter::all, "e-", clock);
        cache.filter(list, OrderFilter::all, "e-2", clock);
        QCOMPARE(cache.filterRuns(), 3);
        // A copy with equal orders is a new object, so it is filtered again; the cache goes by
        // identity and does not compare contents.
        const OrderList reloaded = std::make_shared<const QList<Order>>(week);
        const OrderList again = cache.filter(reloaded, OrderFilter::all, "e-2", clock);
        QCOMPARE(cache.filterRuns(), 4);
        // Each invoice number starts with 2 behind "RE-", so "e-2" keeps the whole week.
        QCOMPARE(again->size(), week.size());
    }

    // Expected rows read "<percent> <amount>". The amount is the VAT contained in the gross total:
    // 12.00 at 20 % holds 12 - 12 / 1.2 = 2.00.
    void vatBreakdown_data() {
        QTest::addColumn<QList<OrderItem>>("lines");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("rate as a fraction") << QList<OrderItem>{line(12.0, 0, 0.2)} << QStringList{"20 2.00"};
        // With no rate given, a tax within the total is taken as the amount, and the rate follows
        // from the net: 1 / (11 - 1) = 10 %.
        QTest::newRow("tax as the VAT amount") << QList<OrderItem>{line(11.0, 1.0, 0)} << QStringList{"10 1.00"};
        // Looks like 20 %, but 20 lies within the total of 100 and is therefore an amount: 20 /
        // (100 - 20) = 25 %.
        QTest::newRow("20 of 100 is VAT on 80") << QList<OrderItem>{line(100.0, 20, 0)} << QStringList{"25 20.00"};
        // 20 cannot be contained in a total of 10, so it is read as a percentage: 10 - 10 / 1.2 =
        // 1.67.
        QTest::newRow("20 above the total is a percentage") << QList<OrderItem>{line(10.0, 20, 0)} << QStringList{"20 1.67"};
        // 0.5 is above the total of 0.4, so it is no amount, and being below 1 it is read as a
        // fraction: 0.4 - 0.4 / 1.5 = 0.13.
        QTest::newRow("tax as a fraction") << QList<OrderItem>{line(0.4, 0.5, 0)} << QStringList{"50 0.13"};
        QTest::newRow("both 0") << QList<OrderItem>{line(10.0, 0, 0)} << QStringList{};
        // 0.49 % rounds to 0, and a rate of 0 gets no row.
        QTest::newRow("below half a percent") << QList<OrderItem>{line(10.0, 0, 0.0049)} << QStringList{};
        // Only the shown rate is rounded. The amount comes from the exact one: 100 - 100 / 1.005 =
        // 0.4975, shown as 0.50, where a full 1 % would give 0.99.
        QTest::newRow("half a percent rounds up") << QList<OrderItem>{line(100.0, 0, 0.005)} << QStringList{"1 0.50"};
        // The two 7 % lines add up to 0.70 + 1.40 = 2.10 in one row. Sorted as text, "20" would
        // come before "7".
        QTest::newRow("numeric order, one row per rate")
            << QList<OrderItem>{line(10.7, 0, 0.07), line(12.0, 0, 0.2), line(21.4, 0, 0.07)} << QStringList{"7 2.10", "20 2.00"};
    }
    void vatBreakdown() {
        QFETCH(QList<OrderItem>, lines);
        QFETCH(QStringList, expected);
        QStringList got;
        for (const OrderTaxRow &row : orderTaxBreakdown(lines))
            got.append(QString::number(row.ratePercent) + " " + QString::number(row.amount, 'f', 2));
        QCOMPARE(got, expected);
    }

    // 900 itself is wide. The row with 899.5 guards against rounding the width before the
    // comparison.
    void layoutThreshold_data() {
        QTest::addColumn<double>("width");
        QTest::addColumn<bool>("wide");
        QTest::newRow("899") << 899.0 << false;
        QTest::newRow("899.5") << 899.5 << false;
        QTest::newRow("900") << 900.0 << true;
        QTest::newRow("1280") << 1280.0 << true;
    }
    void layoutThreshold() {
        QFETCH(double, width);
        QFETCH(bool, wide);
        QCOMPARE(OrdersViewModel::isWideLayout(width), wide);
    }

    // A cancellation outranks the payment: the badge says "Storniert" whether or not the order was
    // paid.
    void cardAndBadges_data() {
        QTest::addColumn<bool>("paid");
        QTest::addColumn<bool>("canceled");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<QString>("tone");
        QTest::newRow("paid and cancelled") << true << true << "Storniert" << "canceled";
        QTest::newRow("cancelled, not paid") << false << true << "Storniert" << "canceled";
        QTest::newRow("paid") << true << false << "Bezahlt" << "paid";
        QTest::newRow("not paid") << false << false << "Offen" << "open";
    }
    void cardAndBadges() {
        QFETCH(bool, paid);
        QFETCH(bool, canceled);
        QFETCH(QString, badge);
        QFETCH(QString, tone);
        // The time is given in UTC and expected on the card as local time, one hour later and thus
        // on the next day.
        Order o = order("2024017", "2025-03-13T23:30:00Z", paid, canceled);
        o.total = 12.5;
        const QVariantMap card = OrdersViewModel::card(o, 3);
        QCOMPARE(card.value("invoiceNumber").toString(), QStringLiteral("RE-2024017"));
        QCOMPARE(card.value("place").toString(), QStringLiteral("Gastraum - Tisch 4"));
        QCOMPARE(card.value("createdAt").toString(), QStringLiteral("14.03.2025 00:30"));
        QCOMPARE(card.value("total").toString(), QStringLiteral("€12.50"));
        QCOMPARE(card.value("index").toInt(), 3);
        QCOMPARE(card.value("statusText").toString(), badge);
        QCOMPARE(card.value("statusTone").toString(), tone);
    }

    // A time that cannot be read shows as sent, and costs no other order its place.
    // One unreadable order, or more: counted, named with the reason, the first five of them.
    void unreadableNote() {
        QCOMPARE(OrdersViewModel::unreadableNote({}), QString());
        QCOMPARE(OrdersViewModel::unreadableNote({{"RE-1050", "Order.sectionId: missing"}}),
                 QStringLiteral("1 Rechnung konnte nicht gelesen werden und fehlt in der Liste: RE-1050 "
                                "(Order.sectionId: missing)"));
        // Seven entries against a limit of five: five are named and 7 - 5 = 2 are only counted.
        // The wording also changes from singular to plural.
        QList<UnreadableOrder> seven;
        for (int i = 1; i <= 7; ++i)
            seven.append({QStringLiteral("Eintrag %1").arg(i), QStringLiteral("x")});
        QCOMPARE(OrdersViewModel::unreadableNote(seven),
                 QStringLiteral("7 Rechnungen konnten nicht gelesen werden und fehlen in der Liste: Eintrag 1 (x); "
                                "Eintrag 2 (x); Eintrag 3 (x); Eintrag 4 (x); Eintrag 5 (x); und 2 weitere"));
    }

    void unreadableTimeShowsAsSent() {
        QCOMPARE(OrdersViewModel::card(week.last(), 0).value("createdAt").toString(), QStringLiteral("kein Datum"));
    }

    void detailSums() {
        Order o = order("2024017", "2025-03-13T23:30:00Z");
        o.paymentMethod = QStringLiteral("Karte");
        o.subtotal = 20.0;
        o.tax = 3.33; // the order's own figure, not the sum of the rows
        o.total = 23.4;
        // The lines add up to the total of 23.40. The last one has neither tax nor rate, so it
        // counts towards the total but gets no VAT row.
        o.items = {line(12.0, 0, 0.2), line(11.0, 1.0, 0), line(0.4, 0, 0)};
        QVariantMap detail = OrdersViewModel::detail(o, {});
        QCOMPARE(rows(detail.value("infoRows").toList()),
                 QStringList({"Tisch Gastraum - Tisch 4", "Mitarbeiter Anna Berger", "Zahlungsmethode Karte"}));
        // The rates come in ascending order although the 20 % line is first. Their rows sum to
        // 3.00 while the last row shows 3.33, so that one must come from the order itself. There
        // is no tip row yet.
        QCOMPARE(rows(detail.value("sumRows").toList()),
                 QStringList({"Zwischensumme €20.00", "MwSt 10% €1.00", "MwSt 20% €2.00", "MwSt gesamt €3.33"}));
        QCOMPARE(detail.value("total").toString(), QStringLiteral("€23.40"));

        // One cent is enough for the tip to get a row, and it goes below the VAT.
        o.tip = 0.01;
        detail = OrdersViewModel::detail(o, {});
        QCOMPARE(rows(detail.value("sumRows").toList()).last(), QStringLiteral("Trinkgeld €0.01"));
    }

    // Only a missing or an empty note hides the line; a note is not trimmed first.
    void itemLinesAndNotes_data() {
        QTest::addColumn<std::optional<QString>>("notes");
        QTest::addColumn<QString>("shown"); // empty: no note line
        QTest::newRow("none") << std::optional<QString>() << QString();
        QTest::newRow("empty") << std::optional<QString>(QString()) << QString();
        // Two spaces follow the sign: one belongs to the prefix, the other is the note itself.
        QTest::newRow("one space") << std::optional<QString>(" ") << QStringLiteral("📝  ");
        QTest::newRow("text") << std::optional<QString>("ohne Zwiebeln") << QStringLiteral("📝 ohne Zwiebeln");
    }
    void itemLinesAndNotes() {
        QFETCH(std::optional<QString>, notes);
        QFETCH(QString, shown);
        Order o = order("1", "2025-03-14T10:00:00Z");
        OrderItem item = line(8.5, 0, 0.2);
        // The total expected below stays €8.50: it is already the line's total and is not
        // multiplied by the quantity.
        item.quantity = 2;
        item.productName = QStringLiteral("Helles 0,5 l");
        item.notes = notes;
        o.items = {item};
        const QVariantMap entry = OrdersViewModel::detail(o, {}).value("items").toList().first().toMap();
        QCOMPARE(entry.value("quantity").toString(), QStringLiteral("2×"));
        QCOMPARE(entry.value("productName").toString(), QStringLiteral("Helles 0,5 l"));
        QCOMPARE(entry.value("total").toString(), QStringLiteral("€8.50"));
        // An empty `shown` stands for "no note line", so this one column checks both the flag and
        // the text.
        QCOMPARE(entry.value("hasNotes").toBool(), !shown.isEmpty());
        QCOMPARE(entry.value("notes").toString(), shown);
    }

    // A running correction disables its own button and leaves the others usable. On a cancelled
    // invoice the three corrections are absent rather than disabled, and only printing and sharing
    // remain.
    void actionButtons_data() {
        QTest::addColumn<bool>("canceled");
        QTest::addColumn<QString>("running"); // the correction whose request runs
        QTest::addColumn<QStringList>("expected"); // text, "-" when disabled
        QTest::newRow("open invoice")
            << false << ""
            << QStringList{"Zahlungsart ändern", "Rechnung stornieren", "Rechnung wiederherstellen", "Bon drucken",
                           "A4 Rechnung drucken", "Digitale Rechnung teilen"};
        QTest::newRow("while restoring")
            << false << "restore"
            << QStringList{"Zahlungsart ändern", "Rechnung stornieren", "Rechnung wiederherstellen -", "Bon drucken",
                           "A4 Rechnung drucken", "Digitale Rechnung teilen"};
        QTest::newRow("while cancelling")
            << false << "cancel"
            << QStringList{"Zahlungsart ändern", "Rechnung stornieren -", "Rechnung wiederherstellen", "Bon drucken",
                           "A4 Rechnung drucken", "Digitale Rechnung teilen"};
        QTest::newRow("while changing the payment")
            << false << "changePayment"
            << QStringList{"Zahlungsart ändern -", "Rechnung stornieren", "Rechnung wiederherstellen", "Bon drucken",
                           "A4 Rechnung drucken", "Digitale Rechnung teilen"};
        QTest::newRow("cancelled") << true << ""
                                   << QStringList{"Bon drucken", "A4 Rechnung drucken", "Digitale Rechnung teilen"};
    }
    void actionButtons() {
        QFETCH(bool, canceled);
        QFETCH(QString, running);
        QFETCH(QStringList, expected);
        // An empty `running` matches none of the names, so all three flags stay false.
        const OrdersViewModel::RunningCorrections runs{
            .changePayment = running == "changePayment", .cancel = running == "cancel", .restore = running == "restore"};
        QStringList got;
        // The order is paid in each row; "open invoice" above only means that it is not cancelled.
        for (const QVariant &button : OrdersViewModel::actions(order("1", "", true, canceled), runs)) {
            const QVariantMap map = button.toMap();
            // A disabled button is marked in its text, so one list checks wording, order and state
            // together.
            got.append(map.value("text").toString() + (map.value("enabled").toBool() ? "" : " -"));
        }
        QCOMPARE(got, expected);
    }
};

} // namespace tst_order_history_rules

QTEST_GUILESS_MAIN(tst_order_history_rules::TestOrderHistoryRules)
#include "tst_order_history_rules.moc"
