/*
 * Feeds hand-written JSON to the order and customer models and compares what they derive, and
 * builds checkout requests whose written body is compared byte for byte. Each test starts from
 * single-quoted text, which becomes a Json value, then a model through fromJson(), and ends in a
 * derived string, a JsonText::dump() or an expected exception. The order tests share one complete
 * order and change single keys of it, so a refusal can be traced to the changed key. Slots ending
 * in _data supply the rows that the slot of the same name fetches.
 */
#include "core/models/checkout_request.h"
#include "core/models/customer.h"
#include "core/models/order.h"
#include "core/utils/json_reader.h"

#include <QTest>
#include <QTimeZone>

namespace tst_order_customer_models {

namespace {
// JSON written with single quotes, so the tests need no raw strings.
QByteArray q(const char *text) { return QByteArray(text).replace('\'', '"'); }
// Every apostrophe becomes a double quote, including one inside a value, so test texts cannot
// contain an apostrophe as data.
Json parse(const char *text) { return JsonText::parse(q(text)); }

// A complete order that Order::fromJson() accepts. It leaves out "paymentSplits" and the item's
// "tax" and "taxRate", so their defaults can be tested. Each call parses anew, so a test may
// change its copy without affecting the others.
Json orderJson() {
    return parse("{'id':'inv-1','seatId':'/seat/t1','sectionId':'sec','seatName':'Tisch 1','sectionName':'Gastraum',"
                 "'invoiceNumber':'1042','invoicePrefix':'RE-','subtotal':10,'tax':1.9,'total':11.9,'tip':0,"
                 "'isPaid':true,'isCanceled':false,'cancelReason':null,'paymentMethod':'Bar','staffName':'Anna',"
                 "'createdAt':'2026-12-14T18:30:00.000Z','items':[{'productName':'Helles','quantity':2,'unitPrice':4.25,'total':8.5}]}");
}
} // namespace

// Qt Test runs the private slots and pairs a test with its rows by name: x_data() runs before x().
// Renaming only one of the two leaves QFETCH without the column it asks for.
class TestOrderCustomerModels : public QObject {
    Q_OBJECT
private slots:
    void orderReadsAndDerives() {
        const Order o = Order::fromJson(orderJson());
        // The dash belongs to the prefix: "RE-" and "1042" are joined with nothing in between.
        QCOMPARE(o.fullInvoiceNumber(), QStringLiteral("RE-1042"));
        QCOMPARE(o.items.size(), 1);
        QCOMPARE(o.items.first().tax, 0.0);
        QCOMPARE(o.items.first().taxRate, 0.0);
        // The zeros filled in for the missing tax keys are written out, as 0.0, while the quantity
        // stays the integer 2. The comparison is on text, so key order and number form count too.
        QCOMPARE(JsonText::dump(o.items.first().toJson()),
                 q("{'productName':'Helles','quantity':2,'unitPrice':4.25,'total':8.5,'tax':0.0,'taxRate':0.0}"));

        Order noPrefix = o;
        noPrefix.invoicePrefix.clear();
        QCOMPARE(noPrefix.fullInvoiceNumber(), QStringLiteral("1042"));
    }

    // The parts of an invoice paid in parts, as the backend books them (a redeemed voucher first,
    // then what the till took); absent or null when one method took the whole total.
    void paymentSplits_data() {
        // Empty bytes stand for a missing key, which differs from the four bytes "null", a key
        // that is present without a list.
        QTest::addColumn<QByteArray>("value"); // empty: no key
        QTest::addColumn<QStringList>("splits"); // "<method> <amount>"
        QTest::newRow("voucher and card")
            << q("[{'paymentMethod':'Gutschein','amount':30},{'paymentMethod':'Karte','amount':17.8}]")
            << QStringList{"Gutschein 30", "Karte 17.8"};
        QTest::newRow("no key") << QByteArray() << QStringList{};
        QTest::newRow("null") << QByteArray("null") << QStringList{};
        QTest::newRow("empty") << QByteArray("[]") << QStringList{};
    }
    // Adds the row's value to the shared order and flattens each split into one string, so that a
    // single comparison covers count, order, method and amount.
    void paymentSplits() {
        QFETCH(QByteArray, value);
        QFETCH(QStringList, splits);
        Json j = orderJson();
        if (!value.isEmpty())
            j["paymentSplits"] = JsonText::parse(value);
        QStringList read;
        // The range is a data member of the temporary order, which keeps that order alive until
        // the loop ends. QString::number() adds no trailing zeros, so 30 gives "30" and 17.8 gives
        // "17.8".
        for (const OrderPaymentSplit &split : Order::fromJson(j).paymentSplits)
            read.append(split.paymentMethod + ' ' + QString::number(split.amount));
        QCOMPARE(read, splits);
    }

    void createdAtInZuluShowsInLocalTime() {
        const QDateTime local = Order::fromJson(orderJson()).createdAtDate();
        QCOMPARE(local.timeSpec(), Qt::LocalTime);
        // Compared in UTC, so the result does not depend on the zone of the machine: 18:30Z is
        // 19:30 on a clock one hour ahead, yet still the same instant.
        QCOMPARE(local.toUTC(), QDateTime(QDate(2026, 12, 14), QTime(18, 30), QTimeZone::utc()));

        // createdAt is held as text and parsed by createdAtDate(), so text that is no date throws
        // from that call, with DateFormatError and not JsonReadError.
        Order broken = Order::fromJson(orderJson());
        broken.createdAt = QStringLiteral("gestern");
        QVERIFY_THROWS_EXCEPTION(DateFormatError, broken.createdAtDate());
    }

    // Each row removes or replaces one key of an order that is otherwise accepted, so the
    // exception must come from that key.
    void orderRejectsBadShapes_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("value"); // empty: remove the key
        QTest::newRow("no sectionId") << "sectionId" << QByteArray();
        QTest::newRow("sectionId number") << "sectionId" << QByteArray("7");
        // The shared order has null here and is read, so null is allowed for this key but another
        // kind is not.
        QTest::newRow("cancelReason number") << "cancelReason" << QByteArray("1");
        QTest::newRow("no tip") << "tip" << QByteArray();
        // Unlike "paymentSplits", where null reads as no splits, "items" must be a list.
        QTest::newRow("items null") << "items" << QByteArray("null");
        // 2.0 equals 2 in value but is a decimal in JSON, and a quantity must be written as an
        // integer.
        QTest::newRow("item quantity 2.0") << "items" << q("[{'productName':'x','quantity':2.0,'unitPrice':1,'total':2}]");
        QTest::newRow("paymentSplits an object") << "paymentSplits" << q("{'paymentMethod':'Karte','amount':1}");
        QTest::newRow("split without its amount") << "paymentSplits" << q("[{'paymentMethod':'Karte'}]");
        // Text is not converted to a number, so an amount with a decimal comma cannot slip in as
        // 17 or 0.
        QTest::newRow("split amount as text") << "paymentSplits" << q("[{'paymentMethod':'Karte','amount':'17,80'}]");
        QTest::newRow("split without its method") << "paymentSplits" << q("[{'amount':17.8}]");
    }
    void orderRejectsBadShapes() {
        QFETCH(QString, key);
        QFETCH(QByteArray, value);
        Json j = orderJson();
        // Empty bytes remove the key; anything else is parsed and put in its place.
        if (value.isEmpty())
            j.erase(key.toStdString());
        else
            j[key.toStdString()] = JsonText::parse(value);
        QVERIFY_THROWS_EXCEPTION(JsonReadError, Order::fromJson(j));
    }

    void customerDisplayNameAndAddress_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("displayName");
        QTest::addColumn<QString>("fullAddress");
        // A business whose company name is missing shows the fixed word "Firma"; the first name is
        // not used instead.
        QTest::newRow("business without company") << q("{'type':'business','firstName':'Max'}") << "Firma" << "";
        // "Firma" stands in for a missing key only. A company name that is present but empty is
        // shown as it is.
        QTest::newRow("business, empty company") << q("{'type':'business','companyName':''}") << "" << "";
        QTest::newRow("business") << q("{'type':'business','companyName':'Rebstock GmbH','lastName':'X'}")
                                  << "Rebstock GmbH" << "";
        QTest::newRow("last name only") << q("{'lastName':'Weber'}") << "Weber" << "";
        // The empty first name is skipped along with its space; otherwise two spaces would stand
        // between title and last name.
        QTest::newRow("title and last name") << q("{'title':'Dr.','firstName':'','lastName':'Krämer'}") << "Dr. Krämer" << "";
        QTest::newRow("nothing") << q("{}") << "" << "";
        QTest::newRow("street without number, city only")
            << q("{'firstName':'Tom','street':'Weinsteige','city':'Esslingen'}") << "Tom" << "Weinsteige, Esslingen";
        // Street and number are joined by a space, as are zip and city, and the two halves by a
        // comma. A half with nothing in it takes its comma with it, as the next rows show.
        QTest::newRow("full address")
            << q("{'street':'Königstraße','houseNumber':'28','zip':'70173','city':'Stuttgart'}") << ""
            << "Königstraße 28, 70173 Stuttgart";
        QTest::newRow("zip only") << q("{'zip':'70173'}") << "" << "70173";
        // A house number means nothing without its street, so it is dropped and the result is
        // "Ulm", not "4, Ulm".
        QTest::newRow("number without street") << q("{'houseNumber':'4','city':'Ulm'}") << "" << "Ulm";
    }
    void customerDisplayNameAndAddress() {
        QFETCH(QByteArray, json);
        QFETCH(QString, displayName);
        QFETCH(QString, fullAddress);
        const Customer c = Customer::fromJson(JsonText::parse(json));
        QCOMPARE(c.displayName(), displayName);
        QCOMPARE(c.fullAddress(), fullAddress);
    }

    void customerFieldsNotKeptStillCheckTheirType() {
        // Numbers are refused for the text fields, even where their digits would read the same as
        // text.
        QVERIFY_THROWS_EXCEPTION(JsonReadError, Customer::fromJson(parse("{'phone':711123}")));
        QVERIFY_THROWS_EXCEPTION(JsonReadError, Customer::fromJson(parse("{'zip':70173}")));
        // Null counts as missing here: the id may be null, and the type falls back to "private".
        QCOMPARE(Customer::fromJson(parse("{'id':null,'type':null}")).type, QStringLiteral("private"));
    }

    void checkoutBodyKeyOrderAndOmissions_data() {
        // 0 sets only seat and payment, 1 adds a cart id and two empty lists, 2 fills every field
        // used here.
        QTest::addColumn<int>("variant");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("minimal, no cart id") << 0 << q("{'seat':'t1','payment':'pm-bar'}");
        QTest::newRow("empty lists left out") << 1 << q("{'seat':'t1','payment':'pm-bar','cartId':'c1'}");
        QTest::newRow("everything")
            << 2
            << q("{'seat':'t1','payment':'pm-karte','cartId':'c1','customerId':'cust-1',"
                 "'splitItems':[{'identifier':'p1__s1,s2','count':2}],'transactionCode':'TX9','tipAmount':1.5,"
                 "'paymentSplits':[{'paymentId':'pm-karte','amount':10.0},{'paymentId':'pm-bar','amount':5.5}]}");
    }
    void checkoutBodyKeyOrderAndOmissions() {
        QFETCH(int, variant);
        QFETCH(QByteArray, body);
        CheckoutRequest r;
        r.seat = QStringLiteral("t1");
        r.paymentMethodId = QStringLiteral("pm-bar");
        if (variant >= 1) {
            r.cartId = QStringLiteral("c1");
            // Set but empty, which differs from the unset lists of variant 0. toJson() must leave
            // out both forms, so the expected body ends after "cartId".
            r.splitItems = QList<CheckoutSplitItem>{};
            r.paymentSplits = QList<CheckoutPaymentSplit>{};
        }
        if (variant == 2) {
            r.paymentMethodId = QStringLiteral("pm-karte");
            // Set out of order on purpose: the body has its own order.
            r.tipAmount = 1.5;
            // Amounts are decimals and are written as such: 10.0 appears in the body as 10.0, not
            // 10.
            r.paymentSplits = QList<CheckoutPaymentSplit>{{QStringLiteral("pm-karte"), 10.0}, {QStringLiteral("pm-bar"), 5.5}};
            r.transactionCode = QStringLiteral("TX9");
            // The ids go in as s2, s1 and the body shows p1__s1,s2, because identifierFor() sorts
            // them.
            r.splitItems = QList<CheckoutSplitItem>{
                {CheckoutSplitItem::identifierFor(QStringLiteral("p1"), {QStringLiteral("s2"), QStringLiteral("s1")}), 2}};
            r.customerId = QStringLiteral("cust-1");
        }
        QCOMPARE(JsonText::dump(r.toJson()), body);
        // Variant 1 is no split although its lists are set: empty lists do not count.
        QCOMPARE(r.isSplit(), variant == 2);
    }

    // Without ids the product id stands alone, with no trailing "__". With ids they are sorted and
    // joined by commas, so picking b then a gives the same identifier as a then b.
    void splitIdentifier() {
        QCOMPARE(CheckoutSplitItem::identifierFor(QStringLiteral("p1"), {}), QStringLiteral("p1"));
        QCOMPARE(CheckoutSplitItem::identifierFor(QStringLiteral("p1"), {QStringLiteral("b"), QStringLiteral("a")}),
                 QStringLiteral("p1__a,b"));
    }
};

} // namespace tst_order_customer_models

// Starts a QCoreApplication without a GUI. The include below it is needed because the Q_OBJECT
// class is declared in a .cpp file, so its moc output has to be compiled in here.
QTEST_GUILESS_MAIN(tst_order_customer_models::TestOrderCustomerModels)
#include "tst_order_customer_models.moc"
