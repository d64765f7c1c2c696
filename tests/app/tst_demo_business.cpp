// The demo backend's business as a new user meets it: VAT rates that send food to the kitchen and
// drinks to the bar, invoices and a day closing whose figures add up (also after a voucher sale,
// and with a voucher redeemed, which is booked on its invoice) and which files the till's sales
// under their products' categories, tables whose screens poll for QR
// orders, signed receipts, the receipt portal's page, printouts numbered on across restarts, due
// pre-orders printed once per demo state, one address and VAT id of the branch in every reply,
// and an order-entry log whose first kitchen send is "Bestellung #1".
#include "demo_recording_printers.h"
#include "demo_routes.h"
#include "fake_backend.h"

#include "core/models/bonier_entry.h"
#include "core/models/order.h"
#include "core/utils/json.h"
#include "features/checkout/checkout_qr_link.h"
#include "features/order/bonier_protokoll_rules.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cmath>

namespace tst_demo_business {

namespace {

struct HttpReply {
    int status = 0;
    QByteArray body;
    QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
};

double cents(double amount) { return std::round(amount * 100.0) / 100.0; }

QString demoDataFolder() { return qEnvironmentVariable("KPOS_SOURCE_DIR") + QStringLiteral("/demo/data"); }

QJsonObject productsById(const QJsonObject &state) {
    QJsonObject out;
    for (const QJsonValue &product : state.value("catalog").toObject().value("products").toArray())
        out.insert(product["id"].toString(), product);
    return out;
}

bool isToday(const QJsonObject &order) {
    return QDateTime::fromString(order.value("createdAt").toString(), Qt::ISODateWithMs).toLocalTime().date() ==
           QDate::currentDate();
}

} // namespace

class TestDemoBusiness : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeBackend> backend;
    QNetworkAccessManager network;

    void startDemo() {
        backend = std::make_unique<FakeBackend>();
        QVERIFY(loadDemoBusiness(*backend, demoDataFolder(), QDateTime::currentDateTimeUtc()));
        installDemoRoutes(*backend);
        QVERIFY(backend->start() != 0);
    }

    HttpReply call(const QByteArray &verb, const QString &path, const QJsonObject &body = {}, bool withToken = true) {
        QNetworkRequest request(QUrl(backend->baseUrl() + path));
        if (withToken)
            request.setRawHeader("Authorization", "Bearer " + backend->token().toUtf8());
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        const QByteArray bytes = body.isEmpty() ? QByteArray() : QJsonDocument(body).toJson(QJsonDocument::Compact);
        std::unique_ptr<QNetworkReply> reply(network.sendCustomRequest(request, verb, bytes));
        QSignalSpy finished(reply.get(), &QNetworkReply::finished);
        if (!reply->isFinished() && !finished.wait(10000))
            return {};
        return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
    }

    QJsonObject liveClosing() { return demoLiveClosing(backend->state(), "/branch/mitte", QDate::currentDate()); }

    // The closing's figures against each other and against the invoices of today.
    void checkClosing(const QJsonObject &closing) {
        const QJsonObject summary = closing.value("summary").toObject();
        double payments = 0, payableByCashAndCard = 0;
        for (const QJsonValue &method : closing.value("revenueByPayment").toArray()) {
            payments += method["amount"].toDouble();
            if (method["paymentMethod"].toString() != "Gutschein")
                payableByCashAndCard += method["amount"].toDouble();
        }
        const double revenue = summary.value("totalRevenue").toDouble();
        const double sold = summary.value("voucherSalesTotal").toDouble();
        const double redeemed = summary.value("voucherRedeemedTotal").toDouble();
        // Vouchers sold are money taken but no revenue; "Kassen-Soll" takes them in and leaves the
        // vouchers redeemed out.
        QCOMPARE(cents(payments), cents(revenue + sold));
        QCOMPARE(cents(payableByCashAndCard), cents(revenue + sold - redeemed));
        double vat = 0;
        for (const QJsonValue &rate : closing.value("taxSummary").toArray()) {
            QVERIFY2(rate["rate"].toDouble() == 10 || rate["rate"].toDouble() == 20, qPrintable(QString::number(rate["rate"].toDouble())));
            vat += rate["amount"].toDouble();
        }
        QCOMPARE(cents(vat), summary.value("totalTax").toDouble());

        int paid = 0, canceled = 0, specials = 0;
        const HttpReply history = call("GET", "/api/pos/orders/mitte");
        QCOMPARE(history.status, 200);
        for (const QJsonValue &value : history.json().value("orders").toArray()) {
            const QJsonObject order = value.toObject();
            if (!isToday(order))
                continue;
            const QJsonArray lines = order.value("items").toArray();
            const bool voucherSale = std::all_of(lines.begin(), lines.end(),
                                                 [](const QJsonValue &line) { return line["isVoucher"].toBool(); });
            if (order.value("isCanceled").toBool())
                ++canceled;
            else if (order.value("isSpecialOrder").toBool())
                ++specials;
            else if (!voucherSale) // a voucher sold is money taken, not a bill
                ++paid;
        }
        // The receipt's "Bestellungen" and "Ø Bon" count the bills the screen shows as "Rechnungen".
        QCOMPARE(summary.value("totalOrders").toInt(), paid);
        QCOMPARE(summary.value("paidOrders").toInt(), paid);
        QCOMPARE(summary.value("averageOrder").toDouble(), paid > 0 ? cents(revenue / paid) : 0.0);
        QCOMPARE(summary.value("canceledOrders").toInt(), canceled);
        QCOMPARE(closing.value("specialTransactions").toArray().size(), specials);
    }

private slots:
    void init() { startDemo(); }
    void cleanup() { backend.reset(); }

    // Food at 10 % goes to the kitchen, drinks at 20 % to the bar, on both paths; every line the
    // demo holds names a product of its catalogue, with its rate.
    void ratesFitTheStations() {
        const QJsonObject &state = backend->state();
        const QJsonObject products = productsById(state);
        QHash<QString, int> rateOfCategory;
        for (const QJsonValue &meta : state.value("catalog").toObject().value("metaCategories").toArray()) {
            for (const QJsonValue &category : meta["categoryIds"].toArray())
                rateOfCategory.insert(category.toString(), meta["name"].toString() == "Speisen" ? 10 : 20);
        }
        for (const QJsonValue &product : products) {
            const QString name = product["name"].toString();
            QVERIFY2(product["tax"].toInt() == rateOfCategory.value(product["category"].toString()), qPrintable(name));
            QCOMPARE(product["isDepositArticle"].toBool(), product["category"].toString() == "cat-pfand");
        }
        for (const QJsonValue &side : state.value("catalog").toObject().value("sides").toArray())
            QCOMPARE(side["tax"].toInt(), 10);

        // The product of a line, its name and its rate; a text naming the mismatch, else empty.
        const auto lineFault = [&products](const QJsonValue &line, const QString &where) -> QString {
            const QJsonObject product = products.value(line["productId"].toString()).toObject();
            if (product.isEmpty() || line["productName"].toString() != product["name"].toString() ||
                line["tax"].toInt() != product["tax"].toInt())
                return where + ": " + QJsonDocument(line.toObject()).toJson(QJsonDocument::Compact);
            return {};
        };
        QStringList faults;
        for (const QJsonValue &cart : state.value("carts").toArray()) {
            for (const QJsonValue &line : cart["items"].toArray())
                faults.append(lineFault(line, cart["id"].toString()));
        }
        for (const QJsonValue &seat : state.value("seats").toArray()) {
            for (const QJsonValue &line : seat["preOrderItems"].toArray())
                faults.append(lineFault(line, seat["id"].toString()));
        }
        for (const QJsonValue &preOrder : state.value("preOrders").toArray()) {
            for (const QJsonValue &slot : preOrder["slots"].toArray()) {
                for (const QJsonValue &line : slot["items"].toArray()) {
                    faults.append(lineFault(line, preOrder["id"].toString()));
                    if (slot["slot"].toString() != (line["tax"].toInt() == 20 ? "bar" : "kitchen"))
                        faults.append(preOrder["id"].toString() + ": " + line["productName"].toString() + " on the wrong slot");
                }
            }
        }
        faults.removeAll(QString());
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
        // A voucher can be sold on the branch the demo account opens.
        const auto seats = state.value("seats").toArray();
        QVERIFY(std::any_of(seats.begin(), seats.end(), [](const QJsonValue &seat) {
            return seat["id"].toString().contains("special-voucher") && seat["section"].toString().startsWith("sec-mitte");
        }));
        const QJsonObject mitte = state.value("posSettings").toArray().first().toObject();
        QCOMPARE(mitte.value("orderOutputMode").toString(), QStringLiteral("both"));
    }

    // Every stored invoice: its lines add up to its figures, its splits to its total, and it is
    // signed, so that its receipt carries the QR code.
    void invoicesAddUp() {
        for (const QJsonValue &value : backend->state().value("orders").toArray()) {
            const QJsonObject order = value.toObject();
            const QString number = order.value("invoiceNumber").toString();
            double total = 0, vat = 0;
            for (const QJsonValue &line : order.value("items").toArray()) {
                const double lineTotal = line["total"].toDouble();
                QCOMPARE(lineTotal, cents(line["unitPrice"].toDouble() * line["quantity"].toInt()));
                QCOMPARE(line["tax"].toDouble(), cents(lineTotal - lineTotal / (1 + line["taxRate"].toDouble())));
                total += lineTotal;
                vat += line["tax"].toDouble();
            }
            QVERIFY2(cents(total) == order.value("total").toDouble(), qPrintable(number));
            QVERIFY2(cents(vat) == order.value("tax").toDouble(), qPrintable(number));
            QVERIFY2(cents(total - vat) == order.value("subtotal").toDouble(), qPrintable(number));
            QVERIFY2(order.value("isPaid").toBool(), qPrintable(number));
            double split = 0;
            for (const QJsonValue &part : order.value("paymentSplits").toArray())
                split += part["amount"].toDouble();
            QVERIFY2(order.value("paymentSplits").toArray().isEmpty() || cents(split) == cents(total), qPrintable(number));
            QVERIFY2(order.value("qrCodeData").toString().startsWith("_R1-AT0_KASSE-MITTE-1_" + number + "_"),
                     qPrintable(order.value("qrCodeData").toString()));
        }
    }

    // The day closing as the demo starts, then after a voucher sale and a checkout: revenue and
    // payment methods agree, and its counts are those of the invoices the order history lists.
    void closingAddsUp() {
        checkClosing(liveClosing());
        QCOMPARE(liveClosing().value("summary").toObject().value("voucherSalesCount").toInt(), 0);

        const HttpReply sale = call("POST", "/api/pos/voucher/sell",
                                    {{"type", "value"}, {"amount", 25.0}, {"paymentId", "pm-bar"},
                                     {"branchId", "/branch/mitte"}, {"staffId", "/staff/s-anna"},
                                     {"staffName", "Anna Berger"}, {"customerName", QJsonValue()},
                                     {"customerEmail", QJsonValue()}});
        QCOMPARE(sale.status, 200);
        // The sale is an invoice the order history reads like any other.
        const HttpReply history = call("GET", "/api/pos/orders/mitte");
        QCOMPARE(history.status, 200);
        const OrderListRead read = Order::listFromReply(JsonText::parse(history.body));
        QVERIFY(read.unreadable.isEmpty());
        const QList<Order> &orders = read.orders;
        QCOMPARE(orders.first().seatName, QStringLiteral("Gutscheinverkauf"));
        const HttpReply paid = call("POST", "/api/cart/checkout",
                                    {{"seat", "/seat/t2"}, {"payment", "pm-karte"}, {"cartId", "cart-1001"}});
        QCOMPARE(paid.status, 200);
        QVERIFY(paid.json().value("qrCodeData").toString().startsWith("_R1-AT0_KASSE-MITTE-1_1051_"));

        const QJsonObject closing = liveClosing();
        const QJsonObject summary = closing.value("summary").toObject();
        QCOMPARE(summary.value("voucherSalesCount").toInt(), 1);
        QCOMPARE(summary.value("voucherSalesTotal").toDouble(), 25.0);
        checkClosing(closing);
    }

    // A checkout of catalogue products files each line under its product's category: the
    // closing's categories grow by the lines' quantities, and nothing lands under "Sonstiges".
    void closingFilesSalesByCategory() {
        const auto byCategory = [](const QJsonObject &closing) {
            QHash<QString, int> quantities;
            for (const QJsonValue &line : closing.value("categorySummary").toArray())
                quantities.insert(line["categoryName"].toString(), line["totalQuantity"].toInt());
            return quantities;
        };
        const QJsonObject &state = backend->state();
        const QJsonObject products = productsById(state);
        QHash<QString, QString> categoryNames;
        for (const QJsonValue &category : state.value("catalog").toObject().value("categories").toArray())
            categoryNames.insert(category["id"].toString(), category["name"].toString());
        QHash<QString, int> expected = byCategory(liveClosing());
        for (const QJsonValue &cart : state.value("carts").toArray()) {
            if (cart["id"].toString() != "cart-1001")
                continue;
            for (const QJsonValue &line : cart["items"].toArray())
                expected[categoryNames.value(products.value(line["productId"].toString())["category"].toString())] +=
                    line["quantity"].toInt();
        }
        QVERIFY(expected.size() >= 3);
        QVERIFY(!expected.contains(QString()));

        const HttpReply paid = call("POST", "/api/cart/checkout",
                                    {{"seat", "/seat/t2"}, {"payment", "pm-karte"}, {"cartId", "cart-1001"}});
        QCOMPARE(paid.status, 200);
        const QHash<QString, int> after = byCategory(liveClosing());
        QCOMPARE(after, expected);
        QVERIFY(!after.contains("Sonstiges"));
    }

    // A guest may order through the QR page at any table: a screen there polls its cart even when
    // it is alone; seats of bookings and the kiosk take no QR orders.
    void tablesWithQrOrdersPoll_data() {
        QTest::addColumn<QString>("seatId");
        QTest::addColumn<bool>("poll");
        QTest::newRow("table") << "/seat/t4" << true;
        QTest::newRow("terrace") << "/seat/t12" << true;
        QTest::newRow("special booking") << "/seat/special-eigenverbrauch-mitte" << false;
        QTest::newRow("pre-order") << "/seat/vo-1201" << false;
        QTest::newRow("kiosk") << "/seat/kiosk-kasse" << false;
    }
    void tablesWithQrOrdersPoll() {
        QFETCH(QString, seatId);
        QFETCH(bool, poll);
        const HttpReply reply = call("POST", "/api/pos/seat-presence",
                                     {{"seatId", seatId}, {"clientId", "c-1"}, {"staffId", "s-anna"}, {"staffName", "Anna Berger"}});
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.json().value("clientCount").toInt(), 1);
        QCOMPARE(reply.json().value("shouldPoll").toBool(), poll);
    }

    // A voucher redeemed at the till is booked on the invoice it names: the invoice reads
    // "Gutschein + Bar" with both parts, and the closing moves the voucher's value from "Bar" to
    // the vouchers redeemed.
    void voucherRedemptionBookedOnItsInvoice() {
        const auto method = [](const QJsonObject &closing, const QString &name) {
            for (const QJsonValue &line : closing.value("revenueByPayment").toArray()) {
                if (line["paymentMethod"].toString() == name)
                    return line["amount"].toDouble();
            }
            return 0.0;
        };
        const QJsonObject before = liveClosing();
        const HttpReply paid = call("POST", "/api/cart/checkout",
                                    {{"seat", "/seat/t2"}, {"payment", "pm-bar"}, {"cartId", "cart-1001"}});
        QCOMPARE(paid.status, 200);
        const QString orderId = paid.json().value("id").toString();
        const double total = paid.json().value("total").toDouble();
        QVERIFY(total > 10);
        const HttpReply redeemed = call("POST", "/api/pos/voucher/redeem",
                                        {{"code", "GUT-2025-0002"}, {"orderId", orderId}, {"amountUsed", 10.0},
                                         {"orderTotal", total}, {"staffId", "/staff/s-anna"}, {"staffName", "Anna Berger"}});
        QCOMPARE(redeemed.status, 200);

        QJsonObject invoice;
        for (const QJsonValue &order : call("GET", "/api/pos/orders/mitte").json().value("orders").toArray()) {
            if (order["id"].toString() == orderId)
                invoice = order.toObject();
        }
        QCOMPARE(invoice.value("paymentMethod").toString(), QStringLiteral("Gutschein + Bar"));
        const QJsonArray splits = invoice.value("paymentSplits").toArray();
        QCOMPARE(splits.size(), 2);
        QCOMPARE(splits[0]["amount"].toDouble(), 10.0);
        QCOMPARE(splits[1]["paymentMethod"].toString(), QStringLiteral("Bar"));
        QCOMPARE(splits[1]["amount"].toDouble(), cents(total - 10));

        const QJsonObject after = liveClosing();
        QCOMPARE(cents(method(after, "Bar")), cents(method(before, "Bar") + total - 10));
        QCOMPARE(cents(method(after, "Gutschein")), cents(method(before, "Gutschein") + 10));
        QCOMPARE(after.value("summary").toObject().value("voucherRedeemedTotal").toDouble(),
                 cents(before.value("summary").toObject().value("voucherRedeemedTotal").toDouble() + 10));
        checkClosing(after);
    }

    // The checkout's QR link opens a plain page of the invoice; a link with another hash, or none
    // at all, finds nothing. The order history's digital receipt link shows the same page.
    void receiptPortalPage() {
        const QJsonObject invoice = backend->state().value("orders").toArray().first().toObject();
        const QString number = invoice.value("invoiceNumber").toString();
        const QString hash = invoice.value("receiptHash").toString();
        const auto portal = [this](const QString &hashInLink) {
            const QString payload = CheckoutQrLink::_encodePayload(hashInLink, "1050", backend->baseUrl(), std::nullopt, 47.0);
            return call("GET", QUrl(CheckoutQrLink::_buildCommunityLink("/portal", payload)).toString(QUrl::FullyEncoded),
                        {}, false);
        };
        QCOMPARE(number, QStringLiteral("1050"));
        const HttpReply page = portal(hash);
        QCOMPARE(page.status, 200);
        const QString html = QString::fromUtf8(page.body);
        for (const char *expected : {"Rechnung RE-1050", "Gasthaus Kelvarion", "ATU12345678",
                                        "1 × Wiener Schnitzel vom Kalb", "davon MwSt 10 %", "davon MwSt 20 %",
                                        "47,00 €", "Zahlungsart: Bar"})
            QVERIFY2(html.contains(expected), qPrintable(QString::fromUtf8(expected) + "\n" + html));

        QCOMPARE(portal("0000").status, 404);
        QCOMPARE(call("GET", "/portal/receipt?p=%%%", {}, false).status, 404);
        const HttpReply link = call("GET", "/receipt/" + number + "/" + hash, {}, false);
        QCOMPARE(link.status, 200);
        QCOMPARE(link.body, page.body);
    }

    // Every reply that names the branch gives the same address and the business's Austrian VAT
    // id: a receipt built from any of them prints one address.
    void oneBranchAddress_data() {
        QTest::addColumn<QByteArray>("verb");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<QString>("member"); // where the branch record is; empty: the reply itself
        QTest::newRow("branch details") << QByteArray("GET") << "/api/pos/branch/mitte" << QJsonObject() << "";
        QTest::newRow("branch details, prefixed id")
            << QByteArray("GET") << "/api/pos/branch//branch/mitte" << QJsonObject() << "";
        QTest::newRow("checkout") << QByteArray("POST") << "/api/cart/checkout"
                                  << QJsonObject{{"seat", "/seat/t2"}, {"payment", "pm-karte"}, {"cartId", "cart-1001"}}
                                  << "branch";
        QTest::newRow("stored invoice") << QByteArray("GET") << "/api/pos/order/inv-1048" << QJsonObject() << "branch";
        QTest::newRow("map data") << QByteArray("GET") << "/api/pos/map-data?branchId=mitte" << QJsonObject() << "branch";
    }
    void oneBranchAddress() {
        QFETCH(QByteArray, verb);
        QFETCH(QString, path);
        QFETCH(QJsonObject, body);
        QFETCH(QString, member);
        const HttpReply reply = call(verb, path, body);
        QCOMPARE(reply.status, 200);
        const QJsonObject branch = member.isEmpty() ? reply.json() : reply.json().value(member).toObject();
        QCOMPARE(branch.value("address").toString(), QStringLiteral("Hauptplatz 3"));
        QCOMPARE(branch.value("zip").toString(), QStringLiteral("8010"));
        QCOMPARE(branch.value("city").toString(), QStringLiteral("Graz"));
        if (branch.contains("uid"))
            QCOMPARE(branch.value("uid").toString(), QStringLiteral("ATU12345678"));
        if (branch.contains("phone"))
            QCOMPARE(branch.value("phone").toString(), QStringLiteral("0316 123456"));
        for (const char *stranger : {"Stuttgart", "70173", "DE123456789", "0711"})
            QVERIFY2(!reply.body.contains(stranger), reply.body.constData());
    }

    // Two sends of Tisch 3 through the cart routes: the log comes newest first, so the app's
    // numbering from the end of the list makes the first send "Bestellung #1".
    void kitchenSendsNumberedFromTheFirst() {
        const HttpReply created = call("POST", "/api/pos/cart",
                                       {{"seatId", "/seat/t3"}, {"branchId", "/branch/mitte"}, {"staffId", "s-anna"}});
        QCOMPARE(created.status, 200);
        const QString cartId = created.json().value("cartId").toString();
        const auto line = [](const char *id, const char *name, int tax) {
            return QJsonObject{{"productId", id}, {"productName", name}, {"quantity", 1},
                               {"price", 5.0}, {"tax", tax}, {"printedQuantity", 1}};
        };
        const QJsonObject pils = line("p-pils", "Pils vom Fass 0,5 l", 20);
        const QJsonObject schnitzel = line("p-schnitzel", "Wiener Schnitzel vom Kalb", 10);
        QCOMPARE(call("PUT", "/api/pos/cart", {{"cartId", cartId}, {"items", QJsonArray{pils}}, {"status", "checkout"}}).status,
                 200);
        QCOMPARE(call("PUT", "/api/pos/cart",
                      {{"cartId", cartId}, {"items", QJsonArray{pils, schnitzel}}, {"status", "checkout"}})
                     .status,
                 200);

        const HttpReply log =
            call("GET", "/api/pos/bonier-protokoll?seatId=%2Fseat%2Ft3&activeOnly=true&sinceLastClosing=false&branchId=mitte");
        QCOMPARE(log.status, 200);
        const Json body = JsonText::parse(log.body);
        QList<BonierEntry> entries;
        for (const Json &entry : body.at("entries"))
            entries.append(BonierEntry::fromJson(entry));
        QStringList cards;
        for (const BonierProtokollRules::ShownEntry &shown : BonierProtokollRules::relevantEntries(entries)) {
            if (shown.sendNumber > 0)
                cards.append(BonierProtokollRules::title(shown) + ": " + shown.entry.items.first().productName);
        }
        QCOMPARE(cards, (QStringList{"Bestellung #2: Wiener Schnitzel vom Kalb", "Bestellung #1: Pils vom Fass 0,5 l"}));
    }

    // Printouts of an earlier run stay; this run's numbers follow the highest one in the folder.
    void printoutsNumberedOn() {
        QTemporaryDir folder;
        for (const char *name : {"receipt-3.escpos", "receipt-notes.escpos", "kitchen-1.escpos"}) {
            QFile earlier(folder.filePath(name));
            QVERIFY(earlier.open(QIODevice::WriteOnly));
            earlier.write("earlier");
        }
        DemoRecordingPrinters printers(folder.path());
        QVERIFY(printers.start(*backend));
        QTcpSocket socket;
        socket.connectToHost("127.0.0.1", printers.receiptPort());
        QVERIFY(socket.waitForConnected(5000));
        socket.write("\x1b@Bon\n");
        QVERIFY(socket.waitForBytesWritten(5000));
        socket.disconnectFromHost();
        QTRY_VERIFY(QFile::exists(folder.filePath("receipt-4.escpos")));
        QFile earlier(folder.filePath("receipt-3.escpos"));
        QVERIFY(earlier.open(QIODevice::ReadOnly));
        QCOMPARE(earlier.readAll(), QByteArray("earlier"));
    }

    // The due pre-orders are printed once per demo state: a restart with the same state folder
    // keeps the slots reported printed; the one due tomorrow is not due at the start.
    void duePreOrdersPrintedOnce() {
        QTemporaryDir folder;
        const QString kept = folder.filePath("printed-pre-orders.json");
        QVERIFY(keepPrintedPreOrders(*backend, kept));
        const auto dueSlots = [this] {
            QStringList due;
            for (const QJsonValue &item : call("GET", "/api/pos/pre-orders/due?branchId=mitte").json().value("items").toArray()) {
                for (const QJsonValue &slot : item["slots"].toArray())
                    due.append(item["preOrder"]["id"].toString() + ' ' + slot["slot"].toString());
            }
            return due;
        };
        QCOMPARE(dueSlots(), (QStringList{"/pre-order/1201 kitchen", "/pre-order/1201 bar", "/pre-order/1202 kitchen"}));
        QCOMPARE(call("POST", "/api/pos/pre-orders/1201/mark-printed", {{"slot", "kitchen"}}).status, 200);
        QCOMPARE(call("POST", "/api/pos/pre-orders/1202/mark-printed", {{"slot", "kitchen"}}).status, 200);

        startDemo();
        QCOMPARE(dueSlots().size(), 3);
        QVERIFY(keepPrintedPreOrders(*backend, kept));
        QCOMPARE(dueSlots(), QStringList{"/pre-order/1201 bar"});

        QFile broken(folder.filePath("broken.json"));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("{");
        broken.close();
        QVERIFY(!keepPrintedPreOrders(*backend, broken.fileName()));
    }
};

} // namespace tst_demo_business

QTEST_GUILESS_MAIN(tst_demo_business::TestDemoBusiness)
#include "tst_demo_business.moc"
