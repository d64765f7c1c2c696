/*
 * Reads amounts and texts out of loosely typed replies and builds the texts and bodies the payment
 * flow needs, without keeping state. The amount functions rest on parseAmount: member looks up a
 * key and passes its value on, so calculateItemsTotal and qrAmount treat an absent value and an
 * unreadable one alike and move to their next fallback.
 */
#include "features/checkout/checkout_payment_rules.h"

#include "core/services/order_service.h"
#include "features/checkout/checkout_booking_check.h"

#include <cmath>

namespace CheckoutPayment {

std::optional<double> parseAmount(const Json &value) {
    if (value.is_number()) {
        const double number = value.get<double>();
        return std::isfinite(number) ? std::optional<double>(number) : std::nullopt;
    }
    if (value.is_string()) {
        QString text = QString::fromStdString(value.get<std::string>()).trimmed();
        text.replace(QLatin1Char(','), QLatin1Char('.'));
        bool ok = false;
        const double number = text.toDouble(&ok);
        if (ok && std::isfinite(number))
            return number;
    }
    return std::nullopt;
}

namespace {
std::optional<double> member(const Json &object, const char *key) {
    const auto it = object.find(key);
    return it == object.end() ? std::nullopt : parseAmount(*it);
}
} // namespace

double calculateItemsTotal(const Json &items) {
    if (!items.is_array())
        return 0;
    double sum = 0;
    for (const Json &item : items) {
        if (!item.is_object())
            continue;
        // A readable 0 counts as a price and ends the search; only an absent or unreadable member
        // leads to the next name.
        std::optional<double> price = member(item, "price");
        if (!price)
            price = member(item, "unitPrice");
        if (!price)
            price = member(item, "total");
        sum += price.value_or(0) * member(item, "quantity").value_or(1);
    }
    return sum;
}

double qrAmount(const Json &reply, double voucherDiscount) {
    std::optional<double> base = reply.is_object() ? member(reply, "total") : std::nullopt;
    // A total of 0 or less counts as missing. With no total, subtotal 10, tax 1.9 and a voucher of
    // 5, the result is 6.9.
    if (!base || *base <= 0) {
        const double parts = (reply.is_object() ? member(reply, "subtotal").value_or(0) : 0) +
                             (reply.is_object() ? member(reply, "tax").value_or(0) : 0);
        if (parts > 0) {
            base = parts;
        } else {
            const auto items = reply.is_object() ? reply.find("items") : reply.end();
            // A null Json is no array, so a reply without items gives 0 here.
            base = calculateItemsTotal(reply.is_object() && items != reply.end() ? *items : Json());
        }
    }
    return std::max(0.0, *base - voucherDiscount);
}

QString failureText(const QString &prefix, const std::exception_ptr &error) {
    QString text = prefix + CheckoutBookingCheck::reason(error);
    try {
        // Rethrown only to learn its type; other exceptions are swallowed because their reason is
        // already in the text. `error` must not be empty, since rethrowing an empty pointer is
        // undefined.
        std::rethrow_exception(error);
    } catch (const CheckoutTimeoutError &) {
        text += QLatin1Char('\n') + timeoutNote;
    } catch (...) {
    }
    return text;
}

StaffInfo staffInfo(const std::optional<StaffMember> &member, const std::optional<AuthState> &session) {
    return staffIdentity(member, session, QStringLiteral("POS"));
}

bool isCashPayment(bool isSplitPayment, const QList<PaymentSplitEntry> &splits,
                   const std::optional<PaymentMethod> &selected) {
    if (isSplitPayment) {
        // For a split payment `selected` is ignored, and an entry without a method does not count
        // as cash.
        for (const PaymentSplitEntry &split : splits) {
            if (split.method && split.method->isCash)
                return true;
        }
        return false;
    }
    return selected && selected->isCash;
}

Json redeemBody(const QString &code, const QString &orderId, double amountUsed, double orderTotal,
                const StaffInfo &staff) {
    Json body = Json::object();
    body["code"] = code.toStdString();
    body["orderId"] = orderId.toStdString();
    body["amountUsed"] = amountUsed;
    body["orderTotal"] = orderTotal;
    // The id is sent as a path: "7" becomes "/staff/7".
    body["staffId"] = (QStringLiteral("/staff/") + staff.id).toStdString();
    body["staffName"] = staff.name.toStdString();
    return body;
}

QString textMember(const Json &reply, const char *key) {
    const auto it = reply.is_object() ? reply.find(key) : reply.end();
    if (it == reply.end() || it->is_null())
        return {};
    return JsonText::asText(*it);
}

} // namespace CheckoutPayment
