#pragma once

#include <QString>

// What the corrections of an invoice tell staff: the outcomes of cancelling, restoring and
// changing the payment method, and what to check when a reply leaves open whether the backend
// acted (the list is loaded anew before any invoice can be tapped again).
namespace OrdersCorrectionTexts {

inline const QString cancelled = QStringLiteral("Rechnung storniert");
inline const QString restored = QStringLiteral("Rechnung wurde wiederhergestellt.");
inline const QString paymentChanged = QStringLiteral("Zahlungsart geändert");
inline const QString loadingMethods = QStringLiteral("Lade Zahlungsarten...");

// Each followed by the error's text, or by the hint below when the outcome is unknown.
inline const QString cancelFailedPrefix = QStringLiteral("Fehler: ");
inline const QString restoreFailedPrefix = QStringLiteral("Fehler beim Wiederherstellen: ");
inline const QString changeFailedPrefix = QStringLiteral("Fehler: ");

inline const QString cancelMayHaveHappened =
    QStringLiteral("Die Rechnung wurde eventuell trotzdem storniert. Die Rechnungen werden neu geladen: "
                   "bitte dort zuerst prüfen, ob sie als storniert erscheint, bevor Sie es erneut versuchen.");
inline const QString restoreMayHaveHappened =
    QStringLiteral("Die Rechnung wurde eventuell trotzdem wiederhergestellt und der Tisch wieder geöffnet. "
                   "Die Rechnungen werden neu geladen: bitte dort und am Tisch zuerst prüfen, ob die Rechnung "
                   "storniert und der Tisch offen ist, bevor Sie es erneut versuchen.");
inline const QString changePaymentMayHaveHappened =
    QStringLiteral("Die Zahlungsart wurde eventuell trotzdem geändert. Die Rechnungen werden neu geladen: "
                   "bitte dort zuerst die Zahlungsart der Rechnung prüfen, bevor Sie es erneut versuchen.");

} // namespace OrdersCorrectionTexts
