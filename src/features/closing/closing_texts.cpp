/*
 * Turns stored dates, special bookings and payment keys into the texts, groups and icon names of
 * the day closing. parseClosingDateTime carries the date handling: isClosingDay falls back on it,
 * and formatTurnoverDateRange runs both bounds through it. Nothing is kept between calls except
 * the two icon tables, which are built on first use and then only read. Input that matches nothing
 * ends in a default, such as the bookmark icon or the caller's `now`.
 */
#include "features/closing/closing_texts.h"

#include "core/services/unsettled_closures.h"

#include <QHash>

namespace ClosingCreateTexts {

QString mayHaveHappened(const QString &recheckTime) {
    return QStringLiteral("Der Tagesabschluss wurde eventuell trotzdem erstellt. Um %1 Uhr sieht die Kasse selbst "
                          "in den Abschlüssen nach und meldet, was sie findet; bis dahin wird kein weiterer erstellt.")
        .arg(recheckTime);
}

QString held(const QDateTime &until, const QDateTime &now) {
    return UnsettledClosures::heldText(QStringLiteral("Tagesabschluss"), until, now);
}

} // namespace ClosingCreateTexts

bool isClosingDay(const QString &storedDate, const QString &date) {
    if (storedDate.startsWith(date))
        return true;
    // The text's own day can differ from the till's. In a UTC+1 zone "2025-03-14T23:30:00Z" is
    // 00:30 on the 15th, so it matches the `date` "2025-03-15" here although the prefix test
    // failed.
    const std::optional<QDateTime> stored = parseClosingDateTime(storedDate);
    return stored && stored->toLocalTime().date() == QDate::fromString(date, Qt::ISODate);
}

std::optional<QDateTime> parseClosingDateTime(const QString &text) {
    for (const Qt::DateFormat format : {Qt::ISODateWithMs, Qt::ISODate}) {
        const QDateTime parsed = QDateTime::fromString(text, format);
        if (parsed.isValid())
            return parsed;
    }
    // A bare date is a day starting at local midnight.
    const QDate date = QDate::fromString(text, Qt::ISODate);
    if (date.isValid())
        return date.startOfDay();
    return std::nullopt;
}

QString formatTurnoverDateRange(const TurnoverHistoryEntry &entry, const QDateTime &now) {
    const std::optional<QDateTime> start = parseClosingDateTime(entry.fromDate.value_or(entry.date));
    const std::optional<QDateTime> end = parseClosingDateTime(entry.toDate.value_or(entry.date));
    // value_or replaces only a missing bound. A bound that is there but does not parse ends here
    // and drops the whole range, even if the other bound is readable.
    if (!start || !end)
        return parseClosingDateTime(entry.date).value_or(now).toString(QStringLiteral("dd.MM.yyyy"));
    // Times are ignored: 08:00 to 23:00 on the same day prints one date.
    if (start->date() == end->date())
        return start->toString(QStringLiteral("dd.MM.yyyy"));
    return start->toString(QStringLiteral("dd.MM")) + QStringLiteral(" - ") +
           end->toString(QStringLiteral("dd.MM.yyyy"));
}

QList<SpecialTransactionGroup> groupSpecialTransactions(const QList<ClosingSpecialTransaction> &bookings) {
    QList<SpecialTransactionGroup> groups;
    // Position of each category in `groups`. Positions stay valid while the list grows, and the
    // list keeps the order that a hash would lose.
    QHash<QString, qsizetype> indexOf;
    for (const ClosingSpecialTransaction &booking : bookings) {
        const auto it = indexOf.constFind(booking.category);
        if (it == indexOf.constEnd()) {
            // Must run before the append: the size now is the position the new group gets.
            indexOf.insert(booking.category, groups.size());
            groups.append({booking.category, 1, booking.amount});
        } else {
            SpecialTransactionGroup &group = groups[*it];
            group.count += 1;
            group.total += booking.amount;
        }
    }
    return groups;
}

QString specialTransactionIcon(const QString &category) {
    struct Rule {
        QStringList words;
        const char *icon;
    };
    // The first rule with a hit wins, so "Personal Eigenverbrauch" gets "restaurant", not
    // "people". The words must be lower case, because only the category is lowered before the
    // search.
    static const QList<Rule> rules{
        {{QStringLiteral("eigenverbrauch")}, "restaurant"},
        {{QStringLiteral("personal")}, "people"},
        {{QStringLiteral("bruch"), QStringLiteral("schwund")}, "broken_image"},
        {{QStringLiteral("verkostung"), QStringLiteral("probe")}, "wine_bar"},
        {{QStringLiteral("marketing"), QStringLiteral("geschenk")}, "card_giftcard"},
        {{QStringLiteral("deposit"), QStringLiteral("pfand")}, "recycling"},
    };
    const QString lower = category.toLower();
    for (const Rule &rule : rules) {
        for (const QString &word : rule.words) {
            if (lower.contains(word))
                return QString::fromLatin1(rule.icon);
        }
    }
    return QStringLiteral("bookmark");
}

QString paymentMethodIcon(const RevenueByPayment &payment) {
    static const QHash<QString, QString> icons{
        {QStringLiteral("money"), QStringLiteral("payments")},
        {QStringLiteral("cash"), QStringLiteral("payments")},
        {QStringLiteral("credit_card"), QStringLiteral("credit_card")},
        {QStringLiteral("card"), QStringLiteral("credit_card")},
        {QStringLiteral("wallet"), QStringLiteral("account_balance_wallet")},
        {QStringLiteral("qr_code"), QStringLiteral("qr_code")},
        {QStringLiteral("qr"), QStringLiteral("qr_code")},
        {QStringLiteral("contactless"), QStringLiteral("contactless")},
        {QStringLiteral("bank"), QStringLiteral("account_balance")},
        {QStringLiteral("account_balance"), QStringLiteral("account_balance")},
        {QStringLiteral("receipt"), QStringLiteral("receipt")},
    };
    // A key that is missing, empty or not in the table falls through to the cash flag; anything
    // that is not cash then gets the card icon.
    if (payment.icon && !payment.icon->isEmpty()) {
        const auto it = icons.constFind(payment.icon->toLower());
        if (it != icons.constEnd())
            return *it;
    }
    return payment.isCash ? QStringLiteral("payments") : QStringLiteral("credit_card");
}
