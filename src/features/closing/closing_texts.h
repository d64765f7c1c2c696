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
// leaves open whether the backend stored the closing is the prefix and the hint, which says when
// the till looks for it itself. Until then the create button only says until when to wait.
namespace ClosingCreateTexts {
inline const QString failedPrefix = QStringLiteral("Fehler beim Erstellen: ");
inline const QString noOrders = QStringLiteral("Keine Bestellungen für den Abschluss vorhanden.");
// The till could not write down the closing before sending it: nothing is sent.
inline const QString notWritten =
    QStringLiteral("Die Kasse konnte sich den Abschluss nicht merken (Speicher nicht beschreibbar). Es wurde nichts "
                   "erstellt.");
// `recheckTime` as "14:02:05".
QString mayHaveHappened(const QString &recheckTime);
// What the create button says while the last creation is on its way or being checked; `until`
// invalid while it is on its way.
QString held(const QDateTime &until, const QDateTime &now);
} // namespace ClosingCreateTexts

// Whether a stored closing's date (as the backend writes it: a date, or a date-time) is the day
// `date` ("yyyy-MM-dd") that was sent for it.
bool isClosingDay(const QString &storedDate, const QString &date);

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
