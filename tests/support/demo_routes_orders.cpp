// Demo backend: one stored invoice for a reprint, and the corrections of the order history
// (cancel with a reason, restore, change of payment method), all on state "orders".
#include "demo_ids.h"
#include "demo_routes.h"
#include "fake_backend.h"

#include <QDateTime>
#include <QJsonArray>
#include <functional>

namespace {

// The index of the invoice with this id in state "orders", -1 when there is none.
qsizetype invoiceIndex(const QJsonArray &orders, const QString &id) {
    // Ids are compared as exact text here, not through demoIdKey, and the first match wins.
    for (qsizetype i = 0; i < orders.size(); ++i) {
        if (orders.at(i)[QStringLiteral("id")].toString() == id)
            return i;
    }
    return -1;
}

QJsonObject branchOf(const QJsonObject &state, const QJsonObject &invoice) {
    // An invoice without a branchId string is taken to belong to the branch "mitte".
    const QString key = demoIdKey(invoice.value(QStringLiteral("branchId")).toString(QStringLiteral("mitte")));
    for (const QJsonValue &branch : state.value(QStringLiteral("branches")).toArray()) {
        if (demoIdKey(branch[QStringLiteral("id")].toString()) == key)
            return branch.toObject();
    }
    // No match gives an empty object, which storedInvoice passes on to the printer and address
    // lookups as it is.
    return {};
}

// The invoice as the reprint reads it: what the checkout stored, with the branch's receipt
// printer, and the seat, staff and branch records an invoice of the fixtures leaves out.
QJsonObject storedInvoice(const QJsonObject &state, QJsonObject invoice) {
    // The invoice is a parameter by value, so what is added below goes into the reply only and the
    // stored order stays as it was.
    const QJsonObject branch = branchOf(state, invoice);
    // The printer is set in every case and replaces one stored with the invoice, whereas seat,
    // staff and branch are filled in only when the invoice lacks them.
    invoice.insert(QStringLiteral("printer"), demoBranchPrinter(branch));
    if (!invoice.contains(QStringLiteral("seat")))
        invoice.insert(QStringLiteral("seat"),
                       QJsonObject{{QStringLiteral("name"), invoice.value(QStringLiteral("seatName"))}});
    if (!invoice.contains(QStringLiteral("staff")))
        invoice.insert(QStringLiteral("staff"),
                       QJsonObject{{QStringLiteral("name"), invoice.value(QStringLiteral("staffName"))}});
    if (!invoice.contains(QStringLiteral("branch"))) {
        QJsonObject record = demoBranchAddress(state, branch);
        record.insert(QStringLiteral("isKioskMode"), branch.value(QStringLiteral("isKiosk")).toBool());
        invoice.insert(QStringLiteral("branch"), record);
    }
    return invoice;
}

// Looks for the exact product name in the catalog, as reopenSeat resolves invoice lines by their
// product name. The result is empty when no product has that name.
QString productIdByName(const QJsonObject &state, const QString &name) {
    for (const QJsonValue &product : state.value(QStringLiteral("catalog"))[QStringLiteral("products")].toArray()) {
        if (product[QStringLiteral("name")].toString() == name)
            return product[QStringLiteral("id")].toString();
    }
    return {};
}

// Restoring opens the invoice's seat again with its lines (already sent to kitchen and bar once).
void reopenSeat(QJsonObject &state, const QJsonObject &invoice) {
    const QString seatId = invoice.value(QStringLiteral("seatId")).toString();
    // An invoice without a seat has nothing to reopen, so the state stays unchanged.
    if (seatId.isEmpty())
        return;
    const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
    QJsonArray lines;
    int index = 0;
    for (const QJsonValue &item : invoice.value(QStringLiteral("items")).toArray()) {
        const QString name = item[QStringLiteral("productName")].toString();
        QString productId = productIdByName(state, name);
        // A name the catalog does not know gets a placeholder id. The counter moves only for such
        // lines, so two unknown products become restored-1 and restored-2 however many known ones
        // stand between them.
        if (productId.isEmpty())
            productId = QStringLiteral("restored-%1").arg(++index);
        const int quantity = item[QStringLiteral("quantity")].toInt(1);
        const double rate = item[QStringLiteral("taxRate")].toDouble();
        // Cart lines carry the tax in percent. A rate of at most 1 is read as a fraction, so 0.07
        // becomes about 7, while 19 stays 19. Setting printedQuantity to the full quantity marks
        // the line as already sent.
        lines.append(QJsonObject{{QStringLiteral("productId"), productId},
                                 {QStringLiteral("productName"), name},
                                 {QStringLiteral("quantity"), quantity},
                                 {QStringLiteral("price"), item[QStringLiteral("unitPrice")].toDouble()},
                                 {QStringLiteral("tax"), rate <= 1 ? rate * 100 : rate},
                                 {QStringLiteral("printedQuantity"), quantity},
                                 {QStringLiteral("addedAt"), now}});
    }
    QJsonArray carts = state.value(QStringLiteral("carts")).toArray();
    // If the seat has a cart, the restored lines go to the end of its items. They are not merged:
    // a product already in the cart then has two lines, each with its own quantity.
    for (qsizetype i = 0; i < carts.size(); ++i) {
        QJsonObject cart = carts.at(i).toObject();
        if (demoIdKey(cart.value(QStringLiteral("seatId")).toString()) != demoIdKey(seatId))
            continue;
        QJsonArray items = cart.value(QStringLiteral("items")).toArray();
        for (const QJsonValue &line : lines)
            items.append(line);
        cart.insert(QStringLiteral("items"), items);
        cart.insert(QStringLiteral("updatedAt"), now);
        carts.replace(i, cart);
        state.insert(QStringLiteral("carts"), carts);
        return;
    }
    // Only for a seat without a cart. The id comes from the invoice, so invoice "17" gives
    // "cart-17". If the invoice has no branchId, the key is left out here too, and the map data
    // places the cart by its seat.
    carts.append(QJsonObject{{QStringLiteral("id"), QStringLiteral("cart-") + invoice.value(QStringLiteral("id")).toString()},
                             {QStringLiteral("seatId"), seatId},
                             {QStringLiteral("branchId"), invoice.value(QStringLiteral("branchId"))},
                             {QStringLiteral("status"), QStringLiteral("active")},
                             {QStringLiteral("createdAt"), now},
                             {QStringLiteral("updatedAt"), now},
                             {QStringLiteral("items"), lines}});
    state.insert(QStringLiteral("carts"), carts);
}

// Runs `change` on the invoice the body's "orderId" names; 400 without one, 404 when unknown.
FakeResponse changeInvoice(FakeBackend &backend, const FakeRequest &request,
                           const std::function<void(QJsonObject &invoice, const QJsonObject &body)> &change) {
    // Both error replies come before `change` is called, so a failed request leaves the orders as
    // they were and the callback never runs.
    const QJsonObject body = request.jsonObject();
    const QString id = body.value(QStringLiteral("orderId")).toString();
    if (id.isEmpty())
        return FakeResponse::error(400, QStringLiteral("orderId fehlt"));
    QJsonArray orders = backend.state().value(QStringLiteral("orders")).toArray();
    const qsizetype index = invoiceIndex(orders, id);
    if (index < 0)
        return FakeResponse::error(404, QStringLiteral("Rechnung nicht gefunden"));
    QJsonObject invoice = orders.at(index).toObject();
    // `change` edits a copy; the replace and insert after it store the result.
    change(invoice, body);
    orders.replace(index, invoice);
    backend.state().insert(QStringLiteral("orders"), orders);
    return FakeResponse::json(QJsonObject{{QStringLiteral("success"), true}});
}

} // namespace

void installOrderHistoryRoutes(FakeBackend &backend) {
    // The id is the rest of the path, so an id with a "/" (sent encoded) is found too.
    backend.route("GET", QStringLiteral("/api/pos/order/*"), [&backend](const FakeRequest &request) {
        const QJsonArray orders = backend.state().value(QStringLiteral("orders")).toArray();
        // The wildcard parameter holds the part of the path matched by "*", which is compared with
        // the stored id as it is.
        const qsizetype index = invoiceIndex(orders, request.params.value(QStringLiteral("*")));
        if (index < 0)
            return FakeResponse::error(404, QStringLiteral("Rechnung nicht gefunden"));
        return FakeResponse::json(storedInvoice(backend.state(), orders.at(index).toObject()));
    });

    backend.route("POST", QStringLiteral("/api/pos/orders/cancel"), [&backend](const FakeRequest &request) {
        // The reason is checked before the invoice is looked up, so a request lacking a reason
        // gets 400 even if its orderId is unknown.
        if (request.jsonObject().value(QStringLiteral("reason")).toString().isEmpty())
            return FakeResponse::error(400, QStringLiteral("Grund fehlt"));
        return changeInvoice(backend, request, [](QJsonObject &invoice, const QJsonObject &body) {
            invoice.insert(QStringLiteral("isCanceled"), true);
            invoice.insert(QStringLiteral("cancelReason"), body.value(QStringLiteral("reason")));
        });
    });

    backend.route("POST", QStringLiteral("/api/pos/orders/restore"), [&backend](const FakeRequest &request) {
        // Filled by the callback, which changeInvoice runs before it returns. That makes the
        // capture by reference valid and hands the invoice on to reopenSeat.
        QJsonObject restored;
        FakeResponse response = changeInvoice(backend, request, [&restored](QJsonObject &invoice, const QJsonObject &) {
            // The restored invoice itself is marked as canceled, with a fixed reason, while its
            // lines live on in the seat's cart.
            invoice.insert(QStringLiteral("isCanceled"), true);
            invoice.insert(QStringLiteral("cancelReason"), QStringLiteral("Wiederhergestellt"));
            restored = invoice;
        });
        // After an error `restored` is still empty, so the seat is reopened only once the invoice
        // was found and changed.
        if (response.status == 200)
            reopenSeat(backend.state(), restored);
        return response;
    });

    backend.route("POST", QStringLiteral("/api/pos/orders/change-payment"), [&backend](const FakeRequest &request) {
        // As with canceling, the required field is checked first; changeInvoice then checks the
        // orderId and finds the invoice.
        if (request.jsonObject().value(QStringLiteral("paymentMethod")).toString().isEmpty())
            return FakeResponse::error(400, QStringLiteral("Zahlungsart fehlt"));
        return changeInvoice(backend, request, [](QJsonObject &invoice, const QJsonObject &body) {
            invoice.insert(QStringLiteral("paymentMethod"), body.value(QStringLiteral("paymentMethod")));
        });
    });
}
