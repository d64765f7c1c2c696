/*
 * Turns what staff type into the expenses form into checked values, a JSON body and the German
 * texts around a send. The field checks return none for acceptable input and a message otherwise,
 * so a caller shows errors without handling exceptions. One parser serves both the amount check
 * and the caller that builds the expense, so the same text cannot be read in two ways. Nothing is
 * kept between calls but constants built on first use.
 */
#include "features/expenses/expense_form.h"

#include "core/utils/currency_text.h"

#include <QRegularExpression>
#include <cmath>

namespace ExpenseForm {

QString mayHaveBeenSaved(const QString &until) {
    return QStringLiteral("Die Ausgabe wurde eventuell trotzdem erfasst: der Server kann sie noch bis %1 Uhr verspätet "
                          "buchen. Bitte danach in der „Administration“ prüfen, ob sie dort erscheint, bevor Sie sie "
                          "erneut erfassen; bis dahin wird nichts erneut gesendet. Ihre Eingaben bleiben erhalten.")
        .arg(until);
}

QString stillLandingText(const QString &until) {
    return QStringLiteral("Der Server kann die letzte Ausgabe noch verspätet buchen: bitte bis %1 Uhr warten, dann in "
                          "der „Administration“ prüfen. Bis dahin wird nichts erneut gesendet.")
        .arg(until);
}

QString labelOf(double amount, const QString &description) {
    const QString what = description.trimmed();
    // Both values go into one arg() call, so a "%1" typed in the description stays as typed
    // instead of being taken for a placeholder. A description of blanks only gives the short form
    // without brackets.
    return what.isEmpty() ? QStringLiteral("Ausgabe %1").arg(formatCurrency(amount))
                          : QStringLiteral("Ausgabe %1 (%2)").arg(formatCurrency(amount), what);
}

const QStringList &categories() {
    static const QStringList list{QStringLiteral("Getränke"),           QStringLiteral("Lebensmittel"),
                                  QStringLiteral("Bürobedarf"),         QStringLiteral("Reinigung"),
                                  QStringLiteral("Reparatur & Wartung"), QStringLiteral("Marketing"),
                                  QStringLiteral("Sonstiges")};
    return list;
}

const QList<TaxRate> &taxRates() {
    // The screen finds the chosen rate by comparing doubles exactly, so defaultTaxRate has to
    // equal one of these values; 0.2 is the second entry.
    static const QList<TaxRate> rates{{QStringLiteral("10%"), 0.1}, {QStringLiteral("20%"), 0.2}, {QStringLiteral("0%"), 0.0}};
    return rates;
}

std::optional<QString> descriptionError(const QString &text) {
    if (text.isEmpty())
        return QStringLiteral("Bitte Beschreibung eingeben");
    return std::nullopt;
}

std::optional<double> parseAmount(const QString &text) {
    static const QRegularExpression decimal(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)([eE][+-]?\\d+)?$"));
    QString normalised = text;
    normalised.replace(QLatin1Char(','), QLatin1Char('.'));
    normalised = normalised.trimmed();
    // "12,50" has become "12.50" by now and passes, while "1.234,50" has become "1.234.50" and
    // fails on its second point.
    if (!decimal.match(normalised).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = normalised.toDouble(&ok);
    if (!ok) // beyond the range of a double
        return std::nullopt;
    return value;
}

std::optional<QString> amountError(const QString &text) {
    if (text.isEmpty())
        return QStringLiteral("Bitte Betrag eingeben");
    const std::optional<double> amount = parseAmount(text);
    // A sign is part of a readable number, so "-5" parses and is turned down only here, as is "0".
    if (!amount || !std::isfinite(*amount) || *amount <= 0)
        return QStringLiteral("Ungültiger Betrag");
    return std::nullopt;
}

QString dateText(const QDateTime &date) {
    // QDateTime keeps milliseconds only, so the microseconds that would follow are always zero.
    return date.toLocalTime().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz"));
}

namespace {
// Only a text without any characters becomes null; blanks are sent as they were typed.
Json textOrNull(const QString &text) { return text.isEmpty() ? Json(nullptr) : toJson(text); }
} // namespace

Json requestBody(const Expense &expense) {
    Json body = Json::object();
    body["date"] = toJson(dateText(expense.date));
    body["description"] = toJson(expense.description);
    body["category"] = toJson(expense.category);
    body["amount"] = Json(double(expense.amount));
    body["taxRate"] = Json(double(expense.taxRate));
    body["paymentMethod"] = toJson(expense.paymentMethodId);
    body["supplier"] = textOrNull(expense.supplier);
    body["invoiceNumber"] = textOrNull(expense.invoiceNumber);
    body["notes"] = textOrNull(expense.notes);
    body["branchId"] = toJson(expense.branchId);
    body["staffName"] = toJson(expense.staffName);
    body["receiptImageUrl"] = toJson(expense.receiptImageUrl);
    return body;
}

} // namespace ExpenseForm
