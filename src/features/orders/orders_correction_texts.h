#pragma once

#include "core/services/pending_invoice_corrections.h"

#include <QString>

// What the corrections of an invoice tell staff: the outcomes of cancelling, restoring and
// changing the payment method, and what to check when a reply leaves open whether the backend
// acted (the list is loaded anew before any invoice can be tapped again, and the till reads it
// again itself once the request can no longer land).
namespace OrdersCorrectionTexts {

inline const QString cancelled = QStringLiteral("Rechnung storniert");
inline const QString restored = QStringLiteral("Rechnung wurde wiederhergestellt.");
inline const QString paymentChanged = QStringLiteral("Zahlungsart geändert");
inline const QString loadingMethods = QStringLiteral("Lade Zahlungsarten...");

// Each followed by the error's text, or by the hint below when the outcome is unknown.
inline const QString cancelFailedPrefix = QStringLiteral("Fehler: ");
inline const QString restoreFailedPrefix = QStringLiteral("Fehler beim Wiederherstellen: ");
inline const QString changeFailedPrefix = QStringLiteral("Fehler: ");

// What may have happened when the reply proved nothing, and when the till reads the list itself
// (`%1`: the time, "14:02:05").
inline const QString cancelMayHaveHappened =
    QStringLiteral("Die Rechnung wurde eventuell trotzdem storniert. Die Kasse prüft das um %1 Uhr selbst und "
                   "meldet das Ergebnis; bis dahin wird die Rechnung nicht erneut storniert.");
inline const QString restoreMayHaveHappened =
    QStringLiteral("Die Rechnung wurde eventuell trotzdem wiederhergestellt und der Tisch wieder geöffnet. Die Kasse "
                   "prüft das um %1 Uhr selbst und meldet das Ergebnis; bis dahin wird die Rechnung nicht erneut "
                   "wiederhergestellt.");
inline const QString changePaymentMayHaveHappened =
    QStringLiteral("Die Zahlungsart wurde eventuell trotzdem geändert. Die Kasse prüft das um %1 Uhr selbst und "
                   "meldet das Ergebnis; bis dahin wird die Zahlungsart nicht erneut geändert.");

// The correction as a noun, for the texts of its check: "die letzte Stornierung von RE-1051".
QString correctionNoun(InvoiceCorrectionKind kind);
// What the correction was, as the messages about its unknown outcome name it: "Stornierung von
// RE-1051", "Wiederherstellung von RE-1051 (Tisch 4)", "Änderung der Zahlungsart von RE-1051 auf
// „Karte“". `table`: the restored invoice's table; `method`: the method sent.
QString label(InvoiceCorrectionKind kind, const QString &invoiceNumber, const QString &table, const QString &method);
// What every correction of the invoice says while one is on its way and no reply has come.
QString stillSending(InvoiceCorrectionKind kind, const QString &invoiceNumber);
// The correction was not sent: the till could not write down that it goes out.
QString notWritten(InvoiceCorrectionKind kind, const QString &invoiceNumber);
// A tap on the correction's button while its outcome is still open.
QString stillChecking(InvoiceCorrectionKind kind, const QString &invoiceNumber, const QString &until);
// The re-read could not be made; the till tries again by itself.
QString checkFailed(InvoiceCorrectionKind kind, const QString &invoiceNumber, const QString &reason);
// The outcome the re-read found. `method`: the invoice's payment method as the list shows it.
QString landed(InvoiceCorrectionKind kind, const QString &invoiceNumber, const QString &method);
QString notLanded(InvoiceCorrectionKind kind, const QString &invoiceNumber, const QString &method);
// The invoice is not (readably) in the list: the check cannot tell.
QString notInList(InvoiceCorrectionKind kind, const QString &invoiceNumber);

// Before the next correction of an invoice whose last one ended unchecked: staff check the
// invoice first. It says why (the till changed server before it was read, or it could not be
// checked until `since`; a correction's re-read never finds one "not booked": not landed, it is
// settled). "Geprüft" lets the correction go on to its own dialog.
inline const QString checkFirstTitle = QStringLiteral("Zuerst prüfen");
inline const QString checkFirstCancel = QStringLiteral("Abbrechen");
inline const QString checkFirstChecked = QStringLiteral("Geprüft");
QString checkFirstQuestion(const UnsettledInvoiceCorrection &asking);

// The restore dialog's word on the invoice's table (`table`: "Tisch 3").
QString tableTaken(const QString &table, const QString &invoiceNumber);
QString tableNotChecked(const QString &table);

} // namespace OrdersCorrectionTexts
