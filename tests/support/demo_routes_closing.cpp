// Demo backend: the day closing. The live figures of a branch and date cover the branch's
// paid invoices up to that date (by local calendar day) that no stored closing includes; a stored
// closing (state "turnovers") names the invoices it includes ("includedOrderIds") and its figures
// are computed from them the same way. Cancelled invoices are counted as cancellations only;
// special bookings (own consumption, breakage...) are listed apart and are no revenue; voucher
// sales ("isVoucher" lines) are no revenue either, and an invoice of nothing but vouchers sold is
// no bill: the order count the receipt prints ("Bestellungen") and "Ø Bon" count the bills the
// screen shows as "Rechnungen"; payment splits of "Gutschein" are redeemed vouchers.
#include "demo_ids.h"
#include "demo_routes.h"
#include "fake_backend.h"

#include <QDateTime>
#include <QJsonArray>
#include <QMap>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace {

// The same text that the voucher booking in the checkout writes as payment method. Both must
// change together, or redeemed vouchers would no longer be counted.
const QString voucherMethod = QStringLiteral("Gutschein");

// Collects the ids from the stored closings of all branches. An invoice named in one of them is
// closed for good and stays out of later closings.
QSet<QString> closedOrderIds(const QJsonObject &state) {
    QSet<QString> ids;
    for (const QJsonValue &turnover : state.value(QStringLiteral("turnovers")).toArray()) {
        for (const QJsonValue &id : turnover[QStringLiteral("includedOrderIds")].toArray())
            ids.insert(id.toString());
    }
    return ids;
}

// The branch's invoices up to `date` that no stored closing includes, oldest first.
QJsonArray openOrders(const QJsonObject &state, const QString &branchId, const QDate &date) {
    // Built once before the loop, so each invoice needs only a set lookup.
    const QSet<QString> closed = closedOrderIds(state);
    QList<QJsonObject> found;
    for (const QJsonValue &value : state.value(QStringLiteral("orders")).toArray()) {
        const QJsonObject order = value.toObject();
        if (demoIdKey(demoText(order, "branchId")) != demoIdKey(branchId) || closed.contains(demoText(order, "id")))
            continue;
        // An invoice not paid yet belongs to no closing.
        if (!order.value(QStringLiteral("isPaid")).toBool(true))
            continue;
        // The stored time is converted to local time before its day is taken: 23:30 UTC is already
        // the next day in a zone two hours ahead. An invoice whose time can't be read is left out.
        const QDateTime created = QDateTime::fromString(demoText(order, "createdAt"), Qt::ISODateWithMs);
        if (created.isValid() && created.toLocalTime().date() <= date)
            found.append(order);
    }
    // Comparing the text gives the order in time as long as the stamps share one format and zone,
    // as those written by the checkout do. closingFigures takes its date range from this order.
    std::sort(found.begin(), found.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return demoText(a, "createdAt") < demoText(b, "createdAt");
    });
    QJsonArray out;
    for (const QJsonObject &order : found)
        out.append(order);
    return out;
}

// Looks up by name because invoices store the method's name. A name that is not in the list, such
// as one joined from splits, gives an empty object.
QJsonObject paymentMethodNamed(const QJsonObject &state, const QString &name) {
    for (const QJsonValue &method : state.value(QStringLiteral("paymentMethods")).toArray()) {
        if (method[QStringLiteral("name")].toString() == name)
            return method.toObject();
    }
    return {};
}

// What each payment method took: the splits of a split payment, else the whole total.
QList<QPair<QString, double>> paymentsOf(const QJsonObject &order) {
    // The amounts of a split payment are taken from the invoice as they stand; the total is used
    // only when there are no splits.
    QList<QPair<QString, double>> payments;
    for (const QJsonValue &split : order.value(QStringLiteral("paymentSplits")).toArray())
        payments.append({split[QStringLiteral("paymentMethod")].toString(), split[QStringLiteral("amount")].toDouble()});
    if (payments.isEmpty())
        payments.append({demoText(order, "paymentMethod"), order.value(QStringLiteral("total")).toDouble()});
    return payments;
}

// A line's VAT: its own "tax", else worked out from its rate (percent, or a fraction up to 1).
double lineTax(const QJsonObject &line) {
    // An existing "tax" wins even when it is 0, so a rounded amount on the invoice is not worked
    // out again.
    if (line.contains(QStringLiteral("tax")))
        return line.value(QStringLiteral("tax")).toDouble();
    double rate = line.value(QStringLiteral("taxRate")).toDouble();
    // Rates up to 1 are read as fractions: 0.19 becomes 19, and exactly 1 means 100 percent.
    if (rate > 0 && rate <= 1)
        rate *= 100;
    const double total = line.value(QStringLiteral("total")).toDouble();
    // Takes the VAT out of the gross: 11.90 at 19 percent is 11.90 - 11.90 / 1.19 = 1.90. A rate
    // of 0 gives 0.
    return total - total / (1 + rate / 100);
}

// Brings the rate to percent by the same rule as lineTax, so 0.19 and 19 are summed under the same
// key.
double lineRate(const QJsonObject &line) {
    const double rate = line.value(QStringLiteral("taxRate")).toDouble();
    return rate > 0 && rate <= 1 ? rate * 100 : rate;
}

// What `count` means depends on the grouping: payments for a method, bills for a staff member,
// units sold for a category.
struct Tally {
    qint64 count = 0;
    double amount = 0.0;
};

// One pass sorts the invoices into cancellations, special bookings and sales and adds up the
// sales; the second half turns the sums into JSON. Live and stored closings both go through here,
// so a changed rule affects both.
QJsonObject closingFigures(const QJsonObject &state, const QJsonArray &orders, const QString &date) {
    qint64 paid = 0, canceled = 0, voucherCount = 0;
    double revenue = 0, tax = 0, canceledValue = 0, voucherSales = 0, voucherRedeemed = 0;
    // A QMap runs through its keys in sorted order. These lists remember in which order the names
    // first appeared, and the summaries follow them.
    QList<QString> methodOrder, staffOrder, categoryOrder;
    QMap<QString, Tally> byMethod, byStaff, byCategory;
    QMap<double, double> byRate;
    QJsonArray specials;
    QString fromDate, toDate;
    for (const QJsonValue &value : orders) {
        const QJsonObject order = value.toObject();
        // The range runs from the first to the last invoice passed in and needs them oldest first.
        // It is taken before the branches below, so cancelled and special ones widen it too.
        if (fromDate.isEmpty())
            fromDate = demoText(order, "createdAt");
        toDate = demoText(order, "createdAt");
        const double total = order.value(QStringLiteral("total")).toDouble();
        // Tested before the special bookings, so a cancelled special booking counts as a
        // cancellation and is not listed as special.
        if (order.value(QStringLiteral("isCanceled")).toBool()) {
            ++canceled;
            canceledValue += total;
            continue;
        }
        if (order.value(QStringLiteral("isSpecialOrder")).toBool()) {
            // The amount is negated because a special booking is a cost to the business: goods for
            // 12.00 appear as -12.00.
            specials.append(QJsonObject{{"amount", demoCents(-total)},
                                        {"category", demoText(order, "specialCategory")},
                                        {"type", QStringLiteral("special")},
                                        {"description", demoText(order, "seatName")},
                                        {"createdAt", demoText(order, "createdAt")},
                                        {"createdBy", demoText(order, "staffName")}});
            continue;
        }
        const QJsonArray lines = order.value(QStringLiteral("items")).toArray();
        // all_of is true for an empty list, so the test for lines is needed: an invoice without
        // lines still counts as a bill.
        const bool voucherSale = !lines.isEmpty() && std::all_of(lines.begin(), lines.end(), [](const QJsonValue &line) {
            return line[QStringLiteral("isVoucher")].toBool();
        });
        if (!voucherSale)
            ++paid;
        double orderRevenue = 0;
        for (const QJsonValue &lineValue : lines) {
            const QJsonObject line = lineValue.toObject();
            const double lineTotal = line.value(QStringLiteral("total")).toDouble();
            // Vouchers are split off line by line, so a mixed bill works: a meal for 20.00 and a
            // voucher for 50.00 give 20.00 revenue, 50.00 voucher sales and one bill. A missing
            // quantity counts as 1.
            if (line.value(QStringLiteral("isVoucher")).toBool()) {
                voucherCount += line.value(QStringLiteral("quantity")).toInt(1);
                voucherSales += lineTotal;
                continue;
            }
            orderRevenue += lineTotal;
            tax += lineTax(line);
            // Amounts are added up unrounded here; demoCents is applied when the results are
            // written.
            byRate[lineRate(line)] += lineTax(line);
            const QString category = demoText(line, "categoryName").isEmpty() ? QStringLiteral("Sonstiges")
                                                                           : demoText(line, "categoryName");
            // This test must come before the lines below, because operator[] creates the missing
            // entry and the name would then not reach the order list.
            if (!byCategory.contains(category))
                categoryOrder.append(category);
            byCategory[category].count += line.value(QStringLiteral("quantity")).toInt(1);
            byCategory[category].amount += lineTotal;
        }
        revenue += orderRevenue;
        // Payments are counted for voucher sales as well, since that money was taken too. The
        // methods can therefore add up to more than the revenue.
        for (const auto &[method, amount] : paymentsOf(order)) {
            // A redeemed voucher goes into its own total and also stays listed as a payment
            // method.
            if (method == voucherMethod)
                voucherRedeemed += amount;
            if (!byMethod.contains(method))
                methodOrder.append(method);
            // Counts payments, not bills: an invoice split over two methods raises the count of
            // both.
            byMethod[method].count += 1;
            byMethod[method].amount += amount;
        }
        // Stands after the payments on purpose: selling only vouchers brings in money, but gives
        // the staff member neither a bill nor revenue.
        if (voucherSale)
            continue;
        const QString staff = demoText(order, "staffName");
        if (!byStaff.contains(staff))
            staffOrder.append(staff);
        byStaff[staff].count += 1;
        byStaff[staff].amount += orderRevenue;
    }

    QJsonArray revenueByPayment, paymentSummary, staffSummary, categorySummary, taxSummary;
    for (const QString &method : methodOrder) {
        // For a method that is not in the settings the line is still written, with both flags
        // false and without an icon.
        const QJsonObject known = paymentMethodNamed(state, method);
        const Tally tally = byMethod.value(method);
        QJsonObject line{{"paymentMethod", method}, {"count", tally.count}, {"amount", demoCents(tally.amount)},
                         {"isCash", known.value(QStringLiteral("isCash")).toBool()},
                         {"isCard", known.value(QStringLiteral("isCard")).toBool()}};
        if (known.value(QStringLiteral("icon")).isString())
            line.insert(QStringLiteral("icon"), known.value(QStringLiteral("icon")));
        revenueByPayment.append(line);
        // The same tally as above, under the keys of the second summary.
        paymentSummary.append(QJsonObject{{"paymentMethodName", method}, {"orderCount", tally.count},
                                          {"totalAmount", demoCents(tally.amount)}});
    }
    for (const QString &staff : staffOrder)
        staffSummary.append(QJsonObject{{"staffName", staff}, {"orderCount", byStaff.value(staff).count},
                                        {"totalRevenue", demoCents(byStaff.value(staff).amount)}});
    for (const QString &category : categoryOrder)
        categorySummary.append(QJsonObject{{"categoryName", category}, {"totalQuantity", byCategory.value(category).count},
                                           {"totalRevenue", demoCents(byCategory.value(category).amount)}});
    // Runs in the map's key order, so the rates come out ascending.
    for (auto it = byRate.cbegin(); it != byRate.cend(); ++it)
        taxSummary.append(QJsonObject{{"rate", it.key()}, {"amount", demoCents(it.value())}});

    // Both order counts carry the number of bills, without cancellations, special bookings and
    // pure voucher sales. The average divides by it and is set to 0 when there is none: 100.00
    // over 3 bills gives 33.33.
    QJsonObject closing{
        {"date", date},
        {"summary", QJsonObject{{"totalOrders", paid},
                                {"paidOrders", paid},
                                {"canceledOrders", canceled},
                                {"totalRevenue", demoCents(revenue)},
                                {"totalTax", demoCents(tax)},
                                {"averageOrder", paid > 0 ? demoCents(revenue / double(paid)) : 0.0},
                                {"canceledValue", demoCents(canceledValue)},
                                {"voucherSalesTotal", demoCents(voucherSales)},
                                {"voucherSalesCount", voucherCount},
                                {"voucherRedeemedTotal", demoCents(voucherRedeemed)}}},
        {"revenueByPayment", revenueByPayment},
        {"paymentSummary", paymentSummary},
        {"categorySummary", categorySummary},
        {"staffSummary", staffSummary},
        {"taxSummary", taxSummary},
        {"specialTransactions", specials},
    };
    // Without invoices there is no range, and both keys are left out.
    if (!fromDate.isEmpty()) {
        closing.insert(QStringLiteral("fromDate"), fromDate);
        closing.insert(QStringLiteral("toDate"), toDate);
    }
    return closing;
}

// Returns the invoices in the order of the state, not in that of `ids`; an id without an invoice
// is skipped.
QJsonArray ordersWithIds(const QJsonObject &state, const QJsonArray &ids) {
    QSet<QString> wanted;
    for (const QJsonValue &id : ids)
        wanted.insert(id.toString());
    QJsonArray out;
    for (const QJsonValue &order : state.value(QStringLiteral("orders")).toArray()) {
        if (wanted.contains(order[QStringLiteral("id")].toString()))
            out.append(order);
    }
    return out;
}

// A stored closing's history entry (its figures from the invoices it includes).
QJsonObject historyEntry(const QJsonObject &state, const QJsonObject &turnover) {
    // The figures are computed anew for each request, so an invoice cancelled after the closing
    // shows up as a cancellation in the history too.
    const QJsonObject figures =
        closingFigures(state, ordersWithIds(state, turnover.value(QStringLiteral("includedOrderIds")).toArray()),
                       demoText(turnover, "date"));
    const QJsonObject summary = figures.value(QStringLiteral("summary")).toObject();
    QJsonObject entry{{"id", demoText(turnover, "id")},
                      {"date", demoText(turnover, "date")},
                      {"createdAt", demoText(turnover, "createdAt")},
                      {"totalRevenue", summary.value(QStringLiteral("totalRevenue"))},
                      {"totalOrders", summary.value(QStringLiteral("totalOrders"))},
                      {"totalCanceledOrders", summary.value(QStringLiteral("canceledOrders"))},
                      {"totalCanceledAmount", summary.value(QStringLiteral("canceledValue"))},
                      {"staffName", demoText(turnover, "staffName")},
                      {"status", demoText(turnover, "status")},
                      {"isAutomated", turnover.value(QStringLiteral("isAutomated")).toBool()}};
    // The range comes from the stored closing and not from `figures`; a key that is missing or not
    // a string is left out.
    for (const char *key : {"fromDate", "toDate"}) {
        if (turnover.value(QLatin1String(key)).isString())
            entry.insert(QLatin1String(key), turnover.value(QLatin1String(key)));
    }
    return entry;
}

} // namespace

// Nothing is stored here: an invoice keeps appearing in the live figures until a created closing
// names it.
QJsonObject demoLiveClosing(const QJsonObject &state, const QString &branchId, const QDate &date) {
    return closingFigures(state, openOrders(state, branchId, date), date.toString(Qt::ISODate));
}

// Gives other demo code the very list the live closing is computed from, so both agree on what is
// open.
QJsonArray demoOpenOrders(const QJsonObject &state, const QString &branchId, const QDate &date) {
    return openOrders(state, branchId, date);
}

// Recomputes the figures from the included invoices, then puts the stored range over the computed
// one. That matters because ordersWithIds keeps the state's order, where the checkout puts the
// newest invoice first.
QJsonObject demoStoredClosing(const QJsonObject &state, const QJsonObject &turnover) {
    QJsonObject closing = closingFigures(
        state, ordersWithIds(state, turnover.value(QStringLiteral("includedOrderIds")).toArray()), demoText(turnover, "date"));
    for (const char *key : {"fromDate", "toDate"}) {
        if (turnover.value(QLatin1String(key)).isString())
            closing.insert(QLatin1String(key), turnover.value(QLatin1String(key)));
    }
    return closing;
}

void installClosingRoutes(FakeBackend &backend) {
    // "/api/pos/closing/<branchId>/<yyyy-MM-dd>": the branch id may hold slashes of its own.
    backend.route("GET", QStringLiteral("/api/pos/closing/*"), [&backend](const FakeRequest &request) {
        const QString rest = request.params.value(QStringLiteral("*"));
        // The date is what follows the last slash: "branch/mitte/<date>" gives the branch
        // "branch/mitte".
        const qsizetype slash = rest.lastIndexOf(QLatin1Char('/'));
        const QDate date = QDate::fromString(rest.mid(slash + 1), Qt::ISODate);
        // Position 0 would mean an empty branch id, and -1 means there was no slash at all.
        if (slash <= 0 || !date.isValid())
            return FakeResponse::error(400, QStringLiteral("Invalid date"));
        return FakeResponse::json(demoLiveClosing(backend.state(), rest.left(slash), date));
    });
    backend.route("GET", QStringLiteral("/api/pos/turnover/:id"), [&backend](const FakeRequest &request) {
        const QString id = request.params.value(QStringLiteral("id"));
        for (const QJsonValue &turnover : backend.state().value(QStringLiteral("turnovers")).toArray()) {
            // The stored id is reduced to its key, while the id from the path is compared as it
            // came.
            if (demoIdKey(turnover[QStringLiteral("id")].toString()) == id)
                return FakeResponse::json(demoStoredClosing(backend.state(), turnover.toObject()));
        }
        return FakeResponse::error(404, QStringLiteral("Turnover not found"));
    });
    // Stores a closing of the branch's open invoices up to the date (cancelled ones included, as
    // cancellations); nothing open is refused as the backend does.
    backend.route("POST", QStringLiteral("/api/pos/turnover/create"), [&backend](const FakeRequest &request) {
        const QJsonObject body = request.jsonObject();
        const QString branchKey = demoIdKey(demoText(body, "branchId"));
        const QDate date = QDate::fromString(demoText(body, "date"), Qt::ISODate);
        if (branchKey.isEmpty() || !date.isValid())
            return FakeResponse::error(400, QStringLiteral("Invalid request"));
        // The same selection as in the live closing, so what gets stored is what the screen
        // showed, plus invoices added since.
        const QJsonArray orders = openOrders(backend.state(), branchKey, date);
        if (orders.isEmpty())
            return FakeResponse::error(400, QStringLiteral("No new orders"));
        QJsonArray turnovers = backend.state().value(QStringLiteral("turnovers")).toArray();
        // Counts on from the number of stored closings: with two in the list the new id ends in 3.
        // This stays unique as long as closings are only added.
        const QString id = QStringLiteral("/turnover/t-created-") + QString::number(turnovers.size() + 1);
        QJsonArray included;
        for (const QJsonValue &order : orders)
            included.append(order[QStringLiteral("id")]);
        // first() and last() need a list that is not empty, which the check above ensures, and the
        // oldest-first order from openOrders.
        turnovers.append(QJsonObject{
            {"id", id},
            {"branchId", QStringLiteral("/branch/") + branchKey},
            {"date", date.toString(Qt::ISODate)},
            {"createdAt", QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)},
            {"fromDate", demoText(orders.first().toObject(), "createdAt")},
            {"toDate", demoText(orders.last().toObject(), "createdAt")},
            {"staffName", demoText(body, "staffName")},
            {"status", QStringLiteral("finalized")},
            {"isAutomated", body.value(QStringLiteral("isAutomated")).toBool()},
            {"includedOrderIds", included},
        });
        // From here on closedOrderIds finds these invoices, so the same request sent again gets
        // "No new orders" unless others have come in.
        backend.state().insert(QStringLiteral("turnovers"), turnovers);
        return FakeResponse::json(
            QJsonObject{{"turnoverId", id}, {"turnoverData", QJsonObject{{"includedOrderCount", qint64(orders.size())}}}});
    });
    // Newest first, at most "limit" entries.
    backend.route("GET", QStringLiteral("/api/pos/turnover/history/*"), [&backend](const FakeRequest &request) {
        const QString branchId = request.params.value(QStringLiteral("*"));
        // A missing or unreadable limit becomes 0, which means no limit.
        const int limit = request.query.queryItemValue(QStringLiteral("limit")).toInt();
        QList<QJsonObject> turnovers;
        for (const QJsonValue &turnover : backend.state().value(QStringLiteral("turnovers")).toArray()) {
            if (demoIdKey(turnover[QStringLiteral("branchId")].toString()) == demoIdKey(branchId))
                turnovers.append(turnover.toObject());
        }
        // Sorted by when the closing was created, not by the day it covers.
        std::sort(turnovers.begin(), turnovers.end(), [](const QJsonObject &a, const QJsonObject &b) {
            return demoText(a, "createdAt") > demoText(b, "createdAt");
        });
        QJsonArray entries;
        for (const QJsonObject &turnover : turnovers) {
            // Stops before historyEntry, so figures are computed only for the entries that are
            // returned.
            if (limit > 0 && entries.size() >= limit)
                break;
            entries.append(historyEntry(backend.state(), turnover));
        }
        return FakeResponse::json(QJsonObject{{"turnovers", entries}});
    });
}
