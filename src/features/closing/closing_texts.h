#pragma once

#include "core/models/closing_data.h"
#include "core/models/turnover_history_entry.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// The pure pieces of the day closing screen: period texts, grouping of special bookings, the
// choice of icons (Material icon names) and the texts of a creation.

// The creation's messages. A failure is the prefix and the error's text; a creation whose reply
// leaves open whether the backend stored the closing is the prefix and the hint (the figures and
// the stored closings are loaded anew before the button can be used again).
namespace ClosingCreateTexts {
inline const QString failedPrefix = QStringLiteral("Fehler beim Erstellen: ");
inline const QString noOrders = QStringLiteral("Keine Bestellungen für den Abschluss vorhanden.");
inline const QString mayHaveHappened =
    QStringLiteral("Der Tagesabschluss wurde eventuell trotzdem erstellt. Die Abschlüsse werden neu geladen: "
                   "bitte zuerst in der Liste prüfen, ob er dort erscheint, bevor Sie es erneut versuchen.");
} // namespace ClosingCreateTexts

// An ISO 8601 date or date-time. The value keeps the zone of its text: "…Z" stays UTC and its
// calendar fields are UTC's; a text without zone is local time. None when it does not parse.
std::optional<QDateTime> parseClosingDateTime(const QString &text);

// The period of a stored closing: "14.03.2025" for one day, "14.03 - 15.03.2025" for several.
// When a bound does not parse, the closing's date alone (`now` when that fails too).
QString formatTurnoverDateRange(const TurnoverHistoryEntry &entry,
                                const QDateTime &now = QDateTime::currentDateTime());

struct SpecialTransactionGroup {
    QString category; // compared exactly: case and spaces count
    int count = 0;
    double total = 0.0;
};

// One group per category, in the order the categories first occur.
QList<SpecialTransactionGroup> groupSpecialTransactions(const QList<ClosingSpecialTransaction> &bookings);

// Own consumption, staff, breakage, tasting, gift, deposit or a general booking, by the words
// the category contains (case ignored), tested in that order.
QString specialTransactionIcon(const QString &category);

// The icon of a payment line: its own icon key when known, else cash or card by its flags.
QString paymentMethodIcon(const RevenueByPayment &payment);
