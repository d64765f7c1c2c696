// Demo backend: the checkout (a seat's cart, or units of it, becomes an invoice with the next
// invoice number; a cart paid in full frees its seat) and the order history of a branch.
#include "demo_ids.h"
#include "demo_routes.h"
#include "fake_backend.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonArray>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace {

// Compares the full id text, so the caller must bring the id in the stored spelling. The first
// match wins; without one the result is an empty object, which callers test with isEmpty() or read
// through to default values.
QJsonObject findById(const QJsonArray &list, const QString &id) {
    for (const QJsonValue &v : list) {
        if (v[QStringLiteral("id")].toString() == id)
            return v.toObject();
    }
    return {};
}

// Like findById, but both ids go through demoIdKey first, so two spellings that share a key match.
// checkout() uses it for the branch, whose id may be spelt differently in the cart and in the
// branch list.
QJsonObject findByKey(const QJsonArray &list, const QString &id) {
    for (const QJsonValue &v : list) {
        if (demoIdKey(v[QStringLiteral("id")].toString()) == demoIdKey(id))
            return v.toObject();
    }
    return {};
}

// What the client sends to name a line in a split payment.
QString lineIdentifier(const QJsonObject &line) {
    // The sides' ids are part of the identifier, so the same product with different sides counts
    // as different lines.
    QStringList sideIds;
    for (const QJsonValue &side : line.value(QStringLiteral("sides")).toArray())
        sideIds.append(side[QStringLiteral("id")].toString());
    const QString productId = line.value(QStringLiteral("productId")).toString();
    if (sideIds.isEmpty())
        return productId;
    // Sorting makes the identifier independent of the order in which the sides were picked:
    // product p1 with sides b and a gives "p1__a,b" either way. The client has to build its text
    // by the same rule, or takeSplitUnits finds no line.
    sideIds.sort();
    return productId + QStringLiteral("__") + sideIds.join(QLatin1Char(','));
}

// Price of one unit with its sides: 8.50 with sides of 1.00 and 0.50 gives 10.00. The quantity is
// left to the caller.
double unitPrice(const QJsonObject &line) {
    double price = line.value(QStringLiteral("price")).toDouble();
    for (const QJsonValue &side : line.value(QStringLiteral("sides")).toArray())
        price += side[QStringLiteral("price")].toDouble();
    return price;
}

// Takes the split units out of `lines` and returns them; false when the cart lacks some of them.
bool takeSplitUnits(QJsonArray &lines, const QJsonArray &splitItems, QJsonArray &paid) {
    // Changes `lines` and `paid` while it goes, so after a false return both may be half done.
    // checkout() passes local copies and returns before writing them to the state, which keeps the
    // stored cart whole.
    for (const QJsonValue &split : splitItems) {
        const QString identifier = split[QStringLiteral("identifier")].toString();
        int wanted = split[QStringLiteral("count")].toInt();
        // A missing count reads as 0 and is refused here too.
        if (wanted <= 0)
            return false;
        // Several cart lines may share one identifier, so the search goes on until the wanted
        // units are gathered. With 3 wanted and two matching lines of 2, the first gives 2, the
        // second gives 1 and keeps 1.
        for (qsizetype i = 0; i < lines.size() && wanted > 0; ++i) {
            QJsonObject line = lines.at(i).toObject();
            if (lineIdentifier(line) != identifier)
                continue;
            const int quantity = line.value(QStringLiteral("quantity")).toInt();
            const int taken = qMin(quantity, wanted);
            wanted -= taken;
            // The paid part is a copy of the whole line with only its quantity changed, so price,
            // tax, sides and notes reach the invoice.
            QJsonObject part = line;
            part.insert(QStringLiteral("quantity"), taken);
            paid.append(part);
            // A line that is used up stays in place with quantity 0. Removing it here would shift
            // the indexes under the running loop; a later split entry with the same identifier
            // simply takes 0 from it.
            line.insert(QStringLiteral("quantity"), quantity - taken);
            lines.replace(i, line);
        }
        if (wanted > 0)
            return false;
    }
    // Only now, with all split entries satisfied, are the used-up lines dropped.
    QJsonArray left;
    for (const QJsonValue &line : lines) {
        if (line[QStringLiteral("quantity")].toInt() > 0)
            left.append(line);
    }
    lines = left;
    return true;
}

// Whole cents of the VAT in `grossCents` at `rate` percent, half away from zero, worked out in
// integers (rates with at most two decimals) so that a true half cent is never lost to binary.
qint64 vatCents(qint64 grossCents, double rate) {
    // Turns the rate into whole hundredths of a percent: 19 becomes 1900 and 7.7 becomes 770.
    // llround removes the binary remainder of the multiplication.
    const qint64 rateHundredths = std::llround(rate * 100);
    if (rateHundredths <= 0)
        return 0;
    // The VAT is contained in the gross, so its share is rate / (100 + rate), here with both sides
    // scaled by 100.
    const qint64 numerator = grossCents * rateHundredths;
    const qint64 denominator = 10000 + rateHundredths;
    // Adding half the denominator before the division rounds to the nearest cent. For 1000 cents
    // at 19 percent: (2 * 1900000 + 11900) / 23800 = 160. The magnitude is rounded without its
    // sign because integer division cuts towards zero; -1000 cents therefore give -160.
    const qint64 magnitude = (2 * std::llabs(numerator) + denominator) / (2 * denominator);
    return numerator < 0 ? -magnitude : magnitude;
}

// The invoice's gross per rate, in cents; the VAT is worked out once per rate, so net + VAT of
// every rate is its gross.
using GrossByRate = QList<QPair<double, qint64>>;

// The name of the catalogue category the line's product belongs to; empty for a line without a
// product of the catalogue (the closing lists those under "Sonstiges").
QString categoryNameOf(const QJsonObject &state, const QJsonObject &line) {
    // Goes from the line's productId to the product, and from the product's category id to the
    // category. An unknown category id also ends in an empty name.
    const QJsonObject catalogue = state.value(QStringLiteral("catalog")).toObject();
    const QJsonObject product =
        findById(catalogue.value(QStringLiteral("products")).toArray(), line.value(QStringLiteral("productId")).toString());
    if (product.isEmpty())
        return {};
    return findById(catalogue.value(QStringLiteral("categories")).toArray(), product.value(QStringLiteral("category")).toString())
        .value(QStringLiteral("name"))
        .toString();
}

// An invoice line files itself under its product's category, as the backend books it, so the
// closings group the till's sales by category.
QJsonObject invoiceLine(const QJsonObject &state, const QJsonObject &line, GrossByRate &grossByRate) {
    // Besides returning the line, this adds its gross to `grossByRate`. checkout() takes the
    // invoice totals from that list, so it must run exactly once for each paid line.
    const int quantity = line.value(QStringLiteral("quantity")).toInt();
    const double unit = unitPrice(line);
    const double rate = line.value(QStringLiteral("tax")).toDouble();
    // Rounds to whole cents once, after multiplying, so that sums over lines stay exact.
    const qint64 totalCents = std::llround(unit * quantity * 100);
    const double total = double(totalCents) / 100;
    // This VAT is rounded for the line alone, so the lines' VAT need not add up to the invoice's.
    // Two lines of 0.10 at 19 percent show 0.02 each, while their common 0.20 holds 0.03.
    const double lineVat = double(vatCents(totalCents, rate)) / 100;
    // Exact comparison of doubles is enough because the rates are compared as read from the cart,
    // without arithmetic on them first.
    auto entry = std::find_if(grossByRate.begin(), grossByRate.end(),
                              [rate](const QPair<double, qint64> &known) { return known.first == rate; });
    if (entry == grossByRate.end())
        grossByRate.append({rate, totalCents});
    else
        entry->second += totalCents;
    // The sides' prices are already inside unitPrice; they are listed here for display and must
    // not be added to the total again.
    QJsonArray modifiers;
    for (const QJsonValue &side : line.value(QStringLiteral("sides")).toArray())
        modifiers.append(QJsonObject{{QStringLiteral("name"), side[QStringLiteral("name")]},
                                     {QStringLiteral("price"), side[QStringLiteral("price")]}});
    QJsonObject out{{QStringLiteral("productName"), line.value(QStringLiteral("productName"))},
                    {QStringLiteral("quantity"), quantity},
                    {QStringLiteral("unitPrice"), unit},
                    {QStringLiteral("total"), total},
                    {QStringLiteral("tax"), lineVat},
                    {QStringLiteral("taxRate"), rate / 100.0}, // a fraction, as invoices carry it
                    {QStringLiteral("modifiers"), modifiers}};
    // An absent or null note leaves the key out of the invoice line.
    if (line.contains(QStringLiteral("notes")) && !line.value(QStringLiteral("notes")).isNull())
        out.insert(QStringLiteral("notes"), line.value(QStringLiteral("notes")));
    // The key is left out when no category is found, which the closing treats the same as an empty
    // name.
    if (const QString category = categoryNameOf(state, line); !category.isEmpty())
        out.insert(QStringLiteral("categoryName"), category);
    return out;
}

// The billing address as the invoice carries it (the customer record's "vatId" is the invoice's
// "vatNumber").
QJsonObject invoiceCustomer(const QJsonObject &customer) {
    // Copies only the keys the customer record has, so a missing field stays missing on the
    // invoice and does not turn into null.
    QJsonObject out;
    for (const char *key : {"id", "firstName", "lastName", "companyName", "street", "houseNumber", "zip", "city"}) {
        const QString k = QString::fromLatin1(key);
        if (customer.contains(k))
            out.insert(k, customer.value(k));
    }
    if (customer.contains(QStringLiteral("vatId")))
        out.insert(QStringLiteral("vatNumber"), customer.value(QStringLiteral("vatId")));
    return out;
}

// Invoices carry the method's name, not its id. An id that is not in the list is used as the name
// itself, so the payment still shows something.
QString paymentName(const QJsonArray &methods, const QString &id) {
    const QJsonObject method = findById(methods, id);
    return method.isEmpty() ? id : method.value(QStringLiteral("name")).toString();
}

// The vouchers of the business in state "vouchers": {code, balance, type}, one list for every
// voucher route. A value voucher covers up to its balance, which a redemption lowers by
// "amountUsed"; a percentage voucher ("percent") covers that share of the bill and is kept.
// Redemptions are recorded in "voucherRedemptions".
qsizetype voucherIndex(const QJsonArray &vouchers, const QString &code) {
    // Ignores case, so "abc" finds "ABC". Returns the position, not the voucher, because a
    // redemption has to replace the entry at that place; -1 means no such code.
    for (qsizetype i = 0; i < vouchers.size(); ++i) {
        if (vouchers[i].toObject().value(QStringLiteral("code")).toString().compare(code, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// A redemption names the invoice it paid ("orderId"): the voucher is booked on it as a payment of
// its own, beside what the till took for the rest (the checkout itself carries no voucher), so the
// invoice reads "Gutschein + Bar" and the day closing counts the voucher as redeemed, not as cash.
// Splits the till sent cover only what was due after the voucher; a single method took the rest.
void bookRedemptionOnInvoice(QJsonObject &state, const QString &orderId, double amountUsed) {
    // Works on an invoice that checkout() has already stored, so the redemption must come after
    // the checkout. An empty or unknown order id leaves the state as it is.
    QJsonArray orders = state.value(QStringLiteral("orders")).toArray();
    for (qsizetype i = 0; i < orders.size(); ++i) {
        QJsonObject invoice = orders.at(i).toObject();
        if (orderId.isEmpty() || invoice.value(QStringLiteral("id")).toString() != orderId)
            continue;
        const double total = invoice.value(QStringLiteral("total")).toDouble();
        // The voucher pays at most the invoice total: 20.00 used on a bill of 15.00 is booked as
        // 15.00.
        const double voucher = demoCents(std::min(amountUsed, total));
        QJsonArray splits = invoice.value(QStringLiteral("paymentSplits")).toArray();
        // Without splits, the one method on the invoice becomes a split for the remainder. A total
        // of 30.00 by "Bar" with 10.00 from the voucher gives "Gutschein" 10.00 and "Bar" 20.00.
        // If the voucher covers everything, no remainder is added.
        if (splits.isEmpty() && demoCents(total - voucher) > 0)
            splits.append(QJsonObject{{QStringLiteral("paymentMethod"), invoice.value(QStringLiteral("paymentMethod"))},
                                      {QStringLiteral("amount"), demoCents(total - voucher)}});
        // The name has to equal voucherMethod in the closing code, which recognises redeemed
        // vouchers by it.
        splits.prepend(QJsonObject{{QStringLiteral("paymentMethod"), QStringLiteral("Gutschein")},
                                   {QStringLiteral("amount"), voucher}});
        QStringList names;
        for (const QJsonValue &split : splits)
            names.append(split[QStringLiteral("paymentMethod")].toString());
        // The total stays unchanged: the voucher is a means of payment here, not a discount.
        invoice.insert(QStringLiteral("paymentSplits"), splits);
        invoice.insert(QStringLiteral("paymentMethod"), names.join(QStringLiteral(" + ")));
        // `orders` and `invoice` are copies, so the change counts only once both have been put
        // back.
        orders.replace(i, invoice);
        state.insert(QStringLiteral("orders"), orders);
        return;
    }
}

// The two steps of a voucher: validate only works out what the code would cover and changes
// nothing, while redeem lowers the balance and books the amount on the invoice.
void installVoucherRoutes(FakeBackend &backend) {
    backend.route("POST", QStringLiteral("/api/pos/voucher/validate"), [&backend](const FakeRequest &request) {
        const QJsonObject body = request.jsonObject();
        const QString code = body.value(QStringLiteral("code")).toString().trimmed();
        const double orderTotal = body.value(QStringLiteral("orderTotal")).toDouble();
        const QJsonArray vouchers = backend.state().value(QStringLiteral("vouchers")).toArray();
        const qsizetype index = voucherIndex(vouchers, code);
        // An unknown code is answered with "valid": false and a text for the user, not with an
        // error response. The test for an empty code keeps it from matching a voucher that has no
        // code.
        if (code.isEmpty() || index < 0)
            return FakeResponse::json(QJsonObject{{QStringLiteral("valid"), false},
                                                  {QStringLiteral("error"), QStringLiteral("Gutschein nicht gefunden.")}});
        const QJsonObject voucher = vouchers[index].toObject();
        const QString type = voucher.value(QStringLiteral("type")).toString();
        QJsonObject reply{{QStringLiteral("valid"), true},
                          {QStringLiteral("code"), voucher.value(QStringLiteral("code"))},
                          {QStringLiteral("type"), type}};
        if (type == QStringLiteral("percentage")) {
            const double percent = voucher.value(QStringLiteral("percent")).toDouble();
            // Amount times percent is already the share in cents, so rounding and dividing by 100
            // gives whole cents: 33.33 at 15 percent is 499.95, rounded to 500, thus 5.00.
            reply.insert(QStringLiteral("redeemableAmount"), std::round(orderTotal * percent) / 100);
            return FakeResponse::json(reply);
        }
        const double balance = voucher.value(QStringLiteral("balance")).toDouble();
        // A value voucher without a "balance" reads as 0 and ends here as well.
        if (!(balance > 0))
            return FakeResponse::json(QJsonObject{{QStringLiteral("valid"), false},
                                                  {QStringLiteral("error"), QStringLiteral("Gutschein ist bereits aufgebraucht.")}});
        // With a balance of 50.00 and a bill of 32.40, 32.40 can be redeemed and 17.60 would
        // remain. The remainder is a preview; the stored balance is untouched.
        const double redeemable = std::min(balance, orderTotal);
        reply.insert(QStringLiteral("redeemableAmount"), redeemable);
        reply.insert(QStringLiteral("remainingValue"), std::round((balance - redeemable) * 100) / 100);
        return FakeResponse::json(reply);
    });

    backend.route("POST", QStringLiteral("/api/pos/voucher/redeem"), [&backend](const FakeRequest &request) {
        const QJsonObject body = request.jsonObject();
        const QString code = body.value(QStringLiteral("code")).toString();
        const double amount = body.value(QStringLiteral("amountUsed")).toDouble();
        // The checks that can refuse the request all come before the first write, so a refused
        // redemption leaves balance, records and invoice unchanged.
        if (code.isEmpty() || !(amount > 0))
            return FakeResponse::error(400, QStringLiteral("code und amountUsed sind erforderlich"));
        QJsonArray vouchers = backend.state().value(QStringLiteral("vouchers")).toArray();
        const qsizetype index = voucherIndex(vouchers, code);
        if (index < 0)
            return FakeResponse::error(404, QStringLiteral("Gutschein nicht gefunden"));
        QJsonObject voucher = vouchers[index].toObject();
        // Stays 0 for a percentage voucher, which has no balance to lower.
        double remaining = 0;
        if (voucher.value(QStringLiteral("type")).toString() != QStringLiteral("percentage")) {
            const double balance = voucher.value(QStringLiteral("balance")).toDouble();
            // Compares whole cents, so a binary remainder in either number can't refuse a
            // redemption of the exact balance.
            if (std::round(amount * 100) > std::round(balance * 100))
                return FakeResponse::error(400, QStringLiteral("Gutschein hat nicht genug Guthaben"));
            remaining = std::round((balance - amount) * 100) / 100;
            voucher.insert(QStringLiteral("balance"), remaining);
            vouchers.replace(index, voucher);
            backend.state().insert(QStringLiteral("vouchers"), vouchers);
        }
        QJsonArray redemptions = backend.state().value(QStringLiteral("voucherRedemptions")).toArray();
        // Keeps the request body as it was sent.
        redemptions.append(body);
        backend.state().insert(QStringLiteral("voucherRedemptions"), redemptions);
        // Comes last, when the redemption is accepted. A body without "orderId" is still redeemed,
        // but no invoice changes.
        bookRedemptionOnInvoice(backend.state(), body.value(QStringLiteral("orderId")).toString(), amount);
        return FakeResponse::json(QJsonObject{{QStringLiteral("success"), true},
                                              {QStringLiteral("remainingValue"), remaining}});
    });
}

// First finds the cart and the lines to be paid, then updates the carts, takes a number and builds
// the invoice. The refusals all come before the first change to the state, so a failed checkout
// uses up no invoice number and leaves the cart as it was.
FakeResponse checkout(FakeBackend &backend, const FakeRequest &request) {
    QJsonObject &state = backend.state();
    const QJsonObject body = request.jsonObject();
    const QString seat = body.value(QStringLiteral("seat")).toString();
    const QString payment = body.value(QStringLiteral("payment")).toString();
    if (seat.isEmpty() || payment.isEmpty())
        return FakeResponse::error(400, QStringLiteral("seat und payment sind erforderlich"));
    // Rebuilt with the prefix because the seat is later looked up with findById, which needs the
    // full stored id.
    const QString seatId = QStringLiteral("/seat/") + demoIdKey(seat);
    const QString cartId = body.value(QStringLiteral("cartId")).toString();

    QJsonArray carts = state.value(QStringLiteral("carts")).toArray();
    qsizetype cartIndex = -1;
    for (qsizetype i = 0; i < carts.size(); ++i) {
        const QJsonObject cart = carts.at(i).toObject();
        // A cart id in the request decides alone; the seat is used to find the cart only when no
        // id was sent.
        const bool sameCart = !cartId.isEmpty() && cart.value(QStringLiteral("id")).toString() == cartId;
        const bool sameSeat = cartId.isEmpty() &&
                              demoIdKey(cart.value(QStringLiteral("seatId")).toString()) == demoIdKey(seat);
        if (sameCart || sameSeat) {
            cartIndex = i;
            break;
        }
    }
    if (cartIndex < 0)
        return FakeResponse::error(404, QStringLiteral("Kein offener Warenkorb für diesen Tisch"));

    // `cart`, `lines` and `carts` are working copies until state.insert writes the carts back.
    QJsonObject cart = carts.at(cartIndex).toObject();
    QJsonArray lines = cart.value(QStringLiteral("items")).toArray();
    QJsonArray paidLines;
    const QJsonArray splitItems = body.value(QStringLiteral("splitItems")).toArray();
    // No split items means the whole cart is paid and nothing stays open.
    if (splitItems.isEmpty()) {
        paidLines = lines;
        lines = {};
    } else if (!takeSplitUnits(lines, splitItems, paidLines)) {
        return FakeResponse::error(409, QStringLiteral("Die gewählten Positionen sind nicht mehr offen"));
    }
    // Reached by a cart without lines; a successful split has taken at least one unit.
    if (paidLines.isEmpty())
        return FakeResponse::error(400, QStringLiteral("Der Warenkorb ist leer"));

    // The entry lists just the units paid now, with the line's own price and without the sides'.
    QJsonArray paidItems;
    for (const QJsonValue &line : paidLines)
        paidItems.append(QJsonObject{{QStringLiteral("productId"), line[QStringLiteral("productId")]},
                                     {QStringLiteral("productName"), line[QStringLiteral("productName")]},
                                     {QStringLiteral("quantity"), line[QStringLiteral("quantity")].toInt()},
                                     {QStringLiteral("price"), line[QStringLiteral("price")].toDouble()}});
    // Must run before the cart is changed below: `cart` still holds the lines from before the
    // payment.
    recordBonierEntry(state, cart, QStringLiteral("cart-paid"), paidItems);
    // Paid in full: the seat is free again.
    if (lines.isEmpty()) {
        carts.removeAt(cartIndex);
    } else {
        // After a part payment the cart keeps its id and the unpaid units, so the rest can be paid
        // by another checkout.
        cart.insert(QStringLiteral("items"), lines);
        cart.insert(QStringLiteral("updatedAt"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
        carts.replace(cartIndex, cart);
    }
    state.insert(QStringLiteral("carts"), carts);

    // A state without a counter starts from 1000, so the first invoice is 1001 with the id
    // "inv-1001". The counter is written back at once, so the next checkout continues from it.
    const int number = state.value(QStringLiteral("invoiceCounter")).toInt(1000) + 1;
    state.insert(QStringLiteral("invoiceCounter"), number);
    const QString invoiceId = QStringLiteral("inv-%1").arg(number);

    // invoiceLine fills `grossByRate` as it goes, so this loop has to finish before the totals are
    // added up.
    GrossByRate grossByRate;
    QJsonArray items;
    for (const QJsonValue &line : paidLines)
        items.append(invoiceLine(state, line.toObject(), grossByRate));
    qint64 grossCents = 0;
    qint64 vatTotalCents = 0;
    // VAT is rounded once for each rate and then summed in whole cents; the rounded VAT of the
    // single lines is not used.
    for (const auto &[rate, cents] : grossByRate) {
        grossCents += cents;
        vatTotalCents += vatCents(cents, rate);
    }
    const double gross = double(grossCents) / 100;
    const double vat = double(vatTotalCents) / 100;

    const QJsonArray methods = state.value(QStringLiteral("paymentMethods")).toArray();
    // The name for a payment by one method; splits replace it further down.
    QString methodText = paymentName(methods, payment);
    QJsonArray paymentSplits;
    for (const QJsonValue &split : body.value(QStringLiteral("paymentSplits")).toArray()) {
        // Ids become names here as well, while the amounts are taken over as the client sent them.
        paymentSplits.append(QJsonObject{
            {QStringLiteral("paymentMethod"), paymentName(methods, split[QStringLiteral("paymentId")].toString())},
            {QStringLiteral("amount"), split[QStringLiteral("amount")]}});
    }
    if (!paymentSplits.isEmpty()) {
        QStringList names;
        for (const QJsonValue &split : paymentSplits)
            names.append(split[QStringLiteral("paymentMethod")].toString());
        // Two splits by "Bar" and "Karte" read "Bar + Karte".
        methodText = names.join(QStringLiteral(" + "));
    }

    // A seat or section that is not found gives an empty record: the invoice then shows the seat's
    // key as its name and an empty section name.
    const QJsonObject seatRecord = findById(state.value(QStringLiteral("seats")).toArray(), seatId);
    const QString sectionId = seatRecord.value(QStringLiteral("section")).toString();
    const QJsonObject section = findById(state.value(QStringLiteral("sections")).toArray(), sectionId);
    const QString branchId = cart.value(QStringLiteral("branchId")).toString(QStringLiteral("/branch/mitte"));
    const QJsonObject branch = findByKey(state.value(QStringLiteral("branches")).toArray(), branchId);
    // The name on the cart comes first, then the staff record behind its staffId, then
    // "Unbekannt". trimmed() removes the blank left over when the first or last name is missing.
    QString staffName = cart.value(QStringLiteral("staffName")).toString();
    if (staffName.isEmpty()) {
        const QJsonObject member = findById(state.value(QStringLiteral("staff")).toArray(),
                                            demoIdKey(cart.value(QStringLiteral("staffId")).toString()));
        staffName = (member.value(QStringLiteral("firstName")).toString() + QLatin1Char(' ') +
                     member.value(QStringLiteral("lastName")).toString())
                        .trimmed();
        if (staffName.isEmpty())
            staffName = QStringLiteral("Unbekannt");
    }
    const QJsonObject company = state.value(QStringLiteral("companySettings")).toObject();
    // One timestamp serves createdAt, completedAt and the hash. It is UTC in a fixed format, which
    // lets the closing sort invoices by comparing the text.
    const QString createdAt = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
    // The first 16 of the 40 hex digits of a SHA-1 over id and time.
    const QString hash = QString::fromLatin1(
        QCryptographicHash::hash((invoiceId + createdAt).toUtf8(), QCryptographicHash::Sha1).toHex().left(16));

    // The subtotal is gross minus VAT in whole cents, so subtotal and tax add up to the total:
    // 11.90 at 19 percent is 10.00 and 1.90. The tip stands apart and is not part of the total.
    QJsonObject invoice{
        {QStringLiteral("id"), invoiceId},
        {QStringLiteral("invoiceNumber"), QString::number(number)},
        {QStringLiteral("invoicePrefix"), QStringLiteral("RE-")},
        {QStringLiteral("branchId"), branchId},
        {QStringLiteral("cartId"), cart.value(QStringLiteral("id"))},
        {QStringLiteral("seatId"), seatId},
        {QStringLiteral("sectionId"), sectionId},
        {QStringLiteral("seatName"), seatRecord.value(QStringLiteral("name")).toString(demoIdKey(seat))},
        {QStringLiteral("sectionName"), section.value(QStringLiteral("name")).toString()},
        {QStringLiteral("subtotal"), double(grossCents - vatTotalCents) / 100},
        {QStringLiteral("tax"), vat},
        {QStringLiteral("total"), gross},
        {QStringLiteral("tip"), body.value(QStringLiteral("tipAmount")).toDouble(0.0)},
        {QStringLiteral("isPaid"), true},
        {QStringLiteral("isCanceled"), false},
        {QStringLiteral("paymentMethod"), methodText},
        {QStringLiteral("staffName"), staffName},
        {QStringLiteral("createdAt"), createdAt},
        {QStringLiteral("completedAt"), createdAt},
        {QStringLiteral("items"), items},
        {QStringLiteral("receiptHash"), hash},
        {QStringLiteral("isSpecialOrder"), false},
        {QStringLiteral("seat"), QJsonObject{{QStringLiteral("name"), seatRecord.value(QStringLiteral("name"))}}},
        {QStringLiteral("staff"), QJsonObject{{QStringLiteral("name"), staffName}}},
        {QStringLiteral("branch"), demoBranchAddress(state, branch)},
        {QStringLiteral("printer"), demoBranchPrinter(branch)},
        {QStringLiteral("companySettings"),
         QJsonObject{{QStringLiteral("website"), company.value(QStringLiteral("website"))},
                     {QStringLiteral("receiptFooterText"), company.value(QStringLiteral("receiptFooterText"))}}},
    };
    // The key exists only for a split payment. Its absence tells the voucher booking and the
    // closing that one method took the whole total.
    if (!paymentSplits.isEmpty())
        invoice.insert(QStringLiteral("paymentSplits"), paymentSplits);
    // The signature is made from the invoice with its payment splits; the customer data and
    // transaction code are added afterwards.
    if (const QString signature = demoReceiptSignature(state, invoice); !signature.isEmpty())
        invoice.insert(QStringLiteral("qrCodeData"), signature);
    for (const char *key : {"customerId", "transactionCode"}) {
        const QString k = QString::fromLatin1(key);
        if (body.contains(k))
            invoice.insert(k, body.value(k));
    }
    if (body.contains(QStringLiteral("customerId"))) {
        const QJsonObject customer =
            findById(state.value(QStringLiteral("customers")).toArray(), body.value(QStringLiteral("customerId")).toString());
        // For an unknown customer the invoice keeps the id alone.
        if (!customer.isEmpty())
            invoice.insert(QStringLiteral("customer"), invoiceCustomer(customer));
    }

    QJsonArray orders = state.value(QStringLiteral("orders")).toArray();
    // Putting the new invoice in front keeps the list newest first, an order the history route
    // passes on without sorting.
    orders.prepend(invoice);
    state.insert(QStringLiteral("orders"), orders);
    return FakeResponse::json(invoice);
}

} // namespace

// The handlers hold the backend by reference and read its state when a request comes in, so they
// see what earlier requests changed.
void installCheckoutRoutes(FakeBackend &backend) {
    backend.route("POST", QStringLiteral("/api/cart/checkout"),
                  [&backend](const FakeRequest &request) { return checkout(backend, request); });
    installVoucherRoutes(backend);

    // The order history of a branch, newest first. The branch may come bare or with "/branch/".
    backend.route("GET", QStringLiteral("/api/pos/orders/*"), [&backend](const FakeRequest &request) {
        const QString branchKey = demoIdKey(request.params.value(QStringLiteral("*")));
        QJsonArray orders;
        for (const QJsonValue &order : backend.state().value(QStringLiteral("orders")).toArray()) {
            const QString orderBranch = order[QStringLiteral("branchId")].toString();
            // An invoice without a branch is shown in the history of whichever branch is asked
            // for.
            if (orderBranch.isEmpty() || demoIdKey(orderBranch) == branchKey)
                orders.append(order);
        }
        return FakeResponse::json(QJsonObject{{QStringLiteral("orders"), orders}});
    });
}
