/*
 * Answers the checkout's questions about seats, preference keys, waiting times, payment methods
 * and sums from the arguments alone, without keeping state. The money functions build on each
 * other: cart lines are grouped into totals, a voucher lowers the gross sum to the amount due, and
 * the splits are checked against that amount in cents. The seat functions accept a seat with or
 * without its path prefix, apart from the split cart key, which uses the text as given.
 */
#include "features/checkout/checkout_rules.h"

#include "core/models/map_data.h"
#include "core/utils/ids.h"
#include "core/utils/money.h"
#include "core/utils/vat_by_rate.h"

#include <algorithm>
#include <cmath>

namespace CheckoutRules {

bool isSpecialSeat(const QString &seat) {
    // "voucher" wins over "special-": "special-voucher" is an ordinary seat here, "special-party"
    // is not.
    return seat.contains(QStringLiteral("special-")) && !seat.contains(QStringLiteral("voucher"));
}

std::optional<QString> customerIdForSeat(const QString &seat) {
    static const QString prefix = QStringLiteral("customer-");
    // The prefix goes first, so both spellings of a seat meet the same test.
    const QString bare = Ids::withoutSeatPrefix(seat);
    if (!bare.startsWith(prefix) || bare.size() == prefix.size())
        return std::nullopt;
    return QStringLiteral("/customer/") + bare.mid(prefix.size());
}

// A text that ends in "/" gives an empty segment.
QString lastSegment(const QString &seat) { return seat.section(QLatin1Char('/'), -1); }

QString splitCartKey(const QString &branch, const QString &seat) {
    // The seat goes in whole, unlike in cartKey(): "/seat/5" and "5" are two different keys here
    // but one key there. Whoever parks a split cart must therefore spell the seat as its reader
    // does.
    return QStringLiteral("split_cart_") + branch + QLatin1Char('_') + seat;
}

QString lastPaymentMethodKey(const QString &branch) { return QStringLiteral("last_payment_method_") + branch; }

QString cartKey(const QString &branch, const QString &seat) {
    return QStringLiteral("cart_") + branch + QLatin1Char('_') + lastSegment(seat);
}

// Attempts 1, 2 and 3 wait 150, 300 and 450 ms, together 900 ms before the fourth read.
std::chrono::milliseconds activeCartWait(int attempt) { return std::chrono::milliseconds(150 * attempt); }

std::chrono::milliseconds failureRetryDelay(int attempt) {
    // The lower bound keeps an attempt of 0 from repeating at once: it waits 500 ms. Attempt 7
    // waits 2500 ms, like attempt 5.
    return std::chrono::milliseconds(500 * std::clamp(attempt, 1, 5));
}

Seat seatFor(const MapData &data, const QString &seat) {
    // All seats are tried for the exact id before the prefixed form, so an exact match wins
    // wherever it stands in the list.
    for (const Seat &candidate : data.seats) {
        if (candidate.id == seat)
            return candidate;
    }
    const QString prefixed = Ids::seatPrefix + seat;
    for (const Seat &candidate : data.seats) {
        if (candidate.id == prefixed)
            return candidate;
    }
    // An unknown seat still gets a usable record, with the id as it was given: "/seat/12" is shown
    // as "Tisch 12".
    Seat fallback;
    fallback.id = seat;
    fallback.name = QStringLiteral("Tisch ") + lastSegment(seat);
    fallback.active = true;
    return fallback;
}

std::optional<PaymentMethod> preselectedMethod(const QList<PaymentMethod> &methods,
                                               const std::optional<QString> &lastMethodId) {
    // A stored method that is no longer in the list falls through to the default one.
    if (lastMethodId) {
        for (const PaymentMethod &method : methods) {
            if (method.id == *lastMethodId)
                return method;
        }
    }
    for (const PaymentMethod &method : methods) {
        if (method.isDefault)
            return method;
    }
    return std::nullopt;
}

double itemTotal(const CartItem &item) { return item.value(); }

CheckoutTotals totals(const QList<CartItem> &items) {
    VatByRate::Sums sums;
    // Lines are summed per rate before the VAT is split off, so rounding happens per rate and not
    // per line.
    for (const CartItem &item : items)
        sums.add(item.tax, itemTotal(item));
    CheckoutTotals result;
    for (const VatByRate::Share &share : sums.shares()) {
        result.taxByRate.append({share.ratePercent, share.vat});
        result.grossTotal += share.gross;
        result.netTotal += share.net;
    }
    // The shares are whole cents, but adding them as doubles leaves residues: 0.1 + 0.2 is not
    // exactly 0.3. Rounding removes them.
    result.grossTotal = Money::round(result.grossTotal);
    result.netTotal = Money::round(result.netTotal);
    return result;
}

double amountDue(double grossTotal, double voucherDiscount) {
    // The result may be negative: a bill of 10 with a voucher of 15 gives -5.
    return std::max(grossTotal - voucherDiscount, lowestAmountDue);
}

double splitTotal(const QList<PaymentSplitEntry> &splits) {
    double sum = 0;
    for (const PaymentSplitEntry &split : splits)
        sum += split.amount;
    return sum;
}

bool areSplitPaymentsValid(bool isSplitPayment, const QList<PaymentSplitEntry> &splits, double amountDue) {
    // False outside split mode means "no valid split", not "cannot be paid", so callers check the
    // mode first.
    if (!isSplitPayment || splits.isEmpty())
        return false;
    for (const PaymentSplitEntry &split : splits) {
        if (!split.method)
            return false;
    }
    // Compared in cents, because splits of 0.1 and 0.2 would miss an amount of 0.3 as doubles.
    return Money::toCents(splitTotal(splits)) == Money::toCents(amountDue);
}

bool isWideLayout(double width) { return width >= wideLayoutMinWidth; }

QString formatTaxRate(double rate) {
    // The tolerance absorbs residues from calculation: 0.07 × 100 is slightly above 7 as a double
    // and still gives "7".
    if (std::abs(rate - std::round(rate)) < 1e-9)
        return QString::number(static_cast<qint64>(std::llround(rate)));
    return Money::formatNumber(rate, 1, false);
}

QString paymentIconName(const PaymentMethod &method) {
    // A missing and an empty icon key are treated alike, and case does not matter.
    const QString key = method.icon.value_or(QString()).toLower();
    if (!key.isEmpty()) {
        if (key == QLatin1String("money") || key == QLatin1String("cash"))
            return QStringLiteral("payments");
        if (key == QLatin1String("credit_card") || key == QLatin1String("card") || key == QLatin1String("payment"))
            return QStringLiteral("credit_card");
        if (key == QLatin1String("wallet"))
            return QStringLiteral("account_balance_wallet");
        if (key == QLatin1String("qr_code") || key == QLatin1String("qr"))
            return QStringLiteral("qr_code");
        if (key == QLatin1String("contactless"))
            return QStringLiteral("contactless");
        if (key == QLatin1String("phone") || key == QLatin1String("mobile"))
            return QStringLiteral("smartphone");
        if (key == QLatin1String("euro"))
            return QStringLiteral("euro");
        if (key == QLatin1String("account_balance") || key == QLatin1String("bank"))
            return QStringLiteral("account_balance");
        if (key == QLatin1String("receipt"))
            return QStringLiteral("receipt");
        // An unknown key ends here, so the cash, card and SumUp flags below are not asked even for
        // a cash method.
        return QStringLiteral("credit_card");
    }
    // Without a key the first flag that is set decides, in this order.
    if (method.isCash)
        return QStringLiteral("payments");
    if (method.isCard)
        return QStringLiteral("credit_card");
    if (method.isSumUp)
        return QStringLiteral("contactless");
    return QStringLiteral("credit_card");
}

} // namespace CheckoutRules
