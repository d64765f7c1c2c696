/*
 * Turns the raw pre-order fields of a seat into German display texts, colours and amounts. The
 * time functions all go through dueTime, so they agree on which timestamps are readable, and the
 * caller passes in the current time. Amounts are read from the item JSON through numberOf, which
 * tells a missing number from a wrong one, and stay unrounded until formatAmount.
 */
#include "features/table_map/pre_order_texts.h"

#include "core/utils/json_reader.h"
#include "core/utils/money.h"

#include <cstdlib>

namespace {
const QString pending = QStringLiteral("pending");

// Writes the value as JSON, so a text "12" keeps its quotes in the error message and can be told
// from the number 12.
QString numberText(const Json &value) { return QString::fromStdString(value.dump()); }

// A key that is there must hold a number; null counts as missing.
std::optional<double> numberOf(const Json &item, const char *key) {
    const auto found = item.find(key);
    if (found == item.end() || found->is_null())
        return std::nullopt;
    if (!found->is_number())
        throw JsonReadError(QStringLiteral("Vorbestellung: \"%1\" ist keine Zahl (%2)")
                                .arg(QLatin1String(key), numberText(*found)));
    return found->get<double>();
}
} // namespace

namespace PreOrderTexts {

std::optional<QDateTime> dueTime(const std::optional<QString> &scheduledFor) {
    if (!scheduledFor || scheduledFor->isEmpty())
        return std::nullopt;
    // A timestamp without an offset is read as local time, one ending in "Z" as UTC.
    QDateTime time = QDateTime::fromString(*scheduledFor, Qt::ISODateWithMs);
    if (!time.isValid())
        time = QDateTime::fromString(*scheduledFor, Qt::ISODate);
    if (!time.isValid())
        return std::nullopt;
    return time;
}

bool isOverdue(const std::optional<QString> &scheduledFor, const QDateTime &now) {
    const std::optional<QDateTime> due = dueTime(scheduledFor);
    // Compares instants, whatever time zone each side is in. A pre-order due exactly now is not
    // overdue yet.
    return due && *due < now;
}

QString statusLabel(const std::optional<QString> &status) {
    // No status counts as pending, which has no branch below: it shares the last return with
    // unknown values. statusColor falls back the same way, so label and colour match.
    const QString value = status.value_or(pending);
    if (value == QLatin1String("confirmed"))
        return QStringLiteral("Bestatigt");
    if (value == QLatin1String("in-preparation"))
        return QStringLiteral("In Zubereitung");
    if (value == QLatin1String("ready"))
        return QStringLiteral("Bereit");
    if (value == QLatin1String("completed"))
        return QStringLiteral("Abgeschlossen");
    if (value == QLatin1String("cancelled"))
        return QStringLiteral("Storniert");
    return QStringLiteral("Ausstehend");
}

QString statusColor(const std::optional<QString> &status) {
    const QString value = status.value_or(pending);
    if (value == QLatin1String("confirmed"))
        return QStringLiteral("#2196F3");
    if (value == QLatin1String("in-preparation"))
        return QStringLiteral("#9C27B0");
    if (value == QLatin1String("ready"))
        return QStringLiteral("#4CAF50");
    if (value == QLatin1String("completed"))
        return QStringLiteral("#9E9E9E");
    if (value == QLatin1String("cancelled"))
        return QStringLiteral("#F44336");
    return QStringLiteral("#FF9800");
}

QString formatScheduledTime(const std::optional<QString> &scheduledFor, const QDateTime &now) {
    const std::optional<QDateTime> due = dueTime(scheduledFor);
    if (!due)
        return QStringLiteral("Keine Zeitangabe");
    // The day must be taken in local time: 23:30 UTC is already 00:30 on the next day at UTC+1.
    const QDateTime local = due->toLocalTime();
    const QString clock = local.toString(QStringLiteral("HH:mm"));
    const QDateTime midnight(now.toLocalTime().date(), QTime(0, 0));
    const QDate day = local.date();
    if (day == midnight.date())
        return QStringLiteral("Heute, ") + clock;
    if (day == midnight.addSecs(24 * 3600).date())
        return QStringLiteral("Morgen, ") + clock;
    if (day == midnight.addSecs(-24 * 3600).date())
        return QStringLiteral("Gestern, ") + clock;
    return local.toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral(", ") + clock;
}

QString timeUntil(const std::optional<QString> &scheduledFor, const QDateTime &now) {
    const std::optional<QDateTime> due = dueTime(scheduledFor);
    if (!due)
        return {};
    // Positive while the due time lies ahead. The sign only picks the direction word; the amount
    // comes from the absolute value, so 30 seconds late reads "vor 0 Min.".
    const qint64 ms = now.msecsTo(*due);
    const QString direction = ms < 0 ? QStringLiteral("vor ") : QStringLiteral("in ");
    // Whole units cut towards zero: 59 min 59 s is 59 minutes.
    const qint64 minutes = std::llabs(ms) / 60000;
    if (minutes < 60)
        return direction + QString::number(minutes) + QStringLiteral(" Min.");
    // 90 minutes ahead give 1 hour, "in 1 Std."; 47 hours ahead give 1 day, "in 1 Tag(en)".
    const qint64 hours = minutes / 60;
    if (hours < 24)
        return direction + QString::number(hours) + QStringLiteral(" Std.");
    return direction + QString::number(hours / 24) + QStringLiteral(" Tag(en)");
}

// Only a missing or null quantity becomes 1; a stored 0 stays 0 and makes the line total 0.
double itemQuantity(const Json &item) { return numberOf(item, "quantity").value_or(1.0); }

QString itemName(const Json &item) {
    const auto found = item.find("productName");
    // A wrong type gives the placeholder here instead of an exception, so a bad name does not cost
    // the whole card.
    if (found == item.end() || !found->is_string())
        return QStringLiteral("?");
    return QString::fromStdString(found->get<std::string>());
}

double itemLineTotal(const Json &item) {
    double unit = numberOf(item, "price").value_or(0.0);
    const auto sides = item.find("sides");
    if (sides != item.end() && sides->is_array()) {
        // Sides raise the unit price before it is multiplied: price 8.50 with a side of 1.50 and
        // quantity 2 gives 20.00. A side's own quantity is not read, and a side price that is not
        // a number is skipped, while the item's own price would throw.
        for (const Json &side : *sides) {
            if (!side.is_object())
                continue;
            const auto price = side.find("price");
            if (price != side.end() && price->is_number())
                unit += price->get<double>();
        }
    }
    return unit * itemQuantity(item);
}

double itemsTotal(const std::optional<QList<Json>> &items) {
    if (!items)
        return 0;
    double total = 0;
    // Entries that are not maps add nothing, but an exception from a bad number in a map passes
    // through to the caller.
    for (const Json &item : *items) {
        if (item.is_object())
            total += itemLineTotal(item);
    }
    return total;
}

double sideLineTotal(const Json &side, double quantity) { return numberOf(side, "price").value_or(0.0) * quantity; }

// An amount of -0.004 reads "0.00 EUR".
QString formatAmount(double amount) {
    // Adding 0.0 turns a rounded -0.0 into 0.0.
    return QString::number(Money::round(amount, 2) + 0.0, 'f', 2) + QStringLiteral(" EUR");
}

// The cast drops the fraction, so 2.7 reads "2".
QString quantityText(double quantity) { return QString::number(static_cast<qint64>(quantity)); }

} // namespace PreOrderTexts
