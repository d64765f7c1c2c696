#pragma once

#include "core/utils/json.h"
#include "shared/widgets/checked_first_guard.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The fixed choices, the validation, the request body and the outcome texts of the expenses form,
// as pure functions.
namespace ExpenseForm {

inline const QString saved = QStringLiteral("Ausgabe erfolgreich erfasst");
// Followed by the error's text, or by the hint below when the reply leaves open whether the
// backend recorded the expense. The app has no list of expenses to look in: the backend may still
// record it until `until` ("14:02:05"), and only then is it offered again, after staff checked.
// The form keeps its input, so nothing typed is lost if it was not recorded.
inline const QString saveFailedPrefix = QStringLiteral("Fehler beim Speichern: ");
QString mayHaveBeenSaved(const QString &until);
// What "Geprüft" says while the last expense may still be recorded.
QString stillLandingText(const QString &until);
// The form's gate, one per branch: the next expense asks first while one's outcome is open.
inline const CheckedFirstForm checkedFirst{.id = QStringLiteral("expense"),
                                           .kind = UnsettledKind::expense,
                                           .what = QStringLiteral("die Ausgabe"),
                                           .whereToCheck = QStringLiteral("in der „Administration“"),
                                           .last = QStringLiteral("Die letzte Ausgabe")};
// What an expense was, as staff read it: "Ausgabe €12,50 (Mineralwasser 24x0,5l)".
QString labelOf(double amount, const QString &description);

// The categories in the order the form offers them; the category travels by its label.
const QStringList &categories();
inline const QString defaultCategory = QStringLiteral("Getränke");

// The VAT choices in the order the drop-down offers them; the value is a fraction, not percent.
struct TaxRate {
    QString label;
    double value;
};
const QList<TaxRate> &taxRates();
constexpr double defaultTaxRate = 0.2;

// "Bitte Beschreibung eingeben" for an empty description; blanks pass.
std::optional<QString> descriptionError(const QString &text);
// The typed amount with every "," read as "." (blanks around ignored, sign, fraction and
// exponent allowed); none when it is no number. A thousands point with a decimal comma
// ("1.234,50") is no number.
std::optional<double> parseAmount(const QString &text);
// "Bitte Betrag eingeben" when empty; "Ungültiger Betrag" when it is no number, not finite or
// not above zero.
std::optional<QString> amountError(const QString &text);

struct Expense {
    QDateTime date;
    QString description;
    QString category;
    double amount = 0.0;
    double taxRate = defaultTaxRate;
    QString paymentMethodId;
    QString supplier;      // empty: sent as null
    QString invoiceNumber; // empty: sent as null
    QString notes;         // empty: sent as null
    QString branchId;
    QString staffName;
    std::optional<QString> receiptImageUrl;
};

// Local time without a zone: "2026-12-14T23:05:09.042".
QString dateText(const QDateTime &date);
// The body of POST "/api/expenses/add", keys in the backend's order; amount and VAT rate are
// always written as decimals ("12.0").
Json requestBody(const Expense &expense);

} // namespace ExpenseForm
