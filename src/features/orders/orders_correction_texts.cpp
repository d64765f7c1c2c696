/*
 * Builds the German sentences staff read about a correction, from its kind and values such as the
 * invoice number, the table or the payment method. The functions return new strings and change no
 * state; correctionNoun supplies the word for the correction that most of the others build on.
 * Deciding which sentence applies is left to the callers.
 */
#include "features/orders/orders_correction_texts.h"

#include "core/utils/recheck_timers.h"

namespace OrdersCorrectionTexts {

namespace {

// "Sie kann erneut storniert werden."
QString ordersCorrectionTextsAgain(InvoiceCorrectionKind kind) {
    // "Sie" refers back to the sentence before it in notLanded: the invoice for a cancel or a
    // restore, the payment method for a change.
    switch (kind) {
    case InvoiceCorrectionKind::cancel:
        return QStringLiteral("Sie kann erneut storniert werden.");
    case InvoiceCorrectionKind::restore:
        return QStringLiteral("Sie kann erneut wiederhergestellt werden.");
    case InvoiceCorrectionKind::changePayment:
        return QStringLiteral("Sie kann erneut geändert werden.");
    }
    return {};
}

// German quotation marks, low at the start and high at the end.
QString ordersCorrectionTextsQuoted(const QString &text) {
    return QStringLiteral("„") + text + QStringLiteral("“");
}

} // namespace

// The three nouns are feminine, and the sentences here rely on it with "die %1", "die letzte %1"
// and "ihr Ergebnis". A noun of another gender would need those sentences reworded.
QString correctionNoun(InvoiceCorrectionKind kind) {
    switch (kind) {
    case InvoiceCorrectionKind::cancel:
        return QStringLiteral("Stornierung");
    case InvoiceCorrectionKind::restore:
        return QStringLiteral("Wiederherstellung");
    case InvoiceCorrectionKind::changePayment:
        return QStringLiteral("Änderung der Zahlungsart");
    }
    return {};
}

// table counts only for a restore and method only for a change of payment. An empty table leaves
// out the brackets instead of showing "()".
QString label(InvoiceCorrectionKind kind, const QString &invoiceNumber, const QString &table, const QString &method) {
    const QString head = correctionNoun(kind) + QStringLiteral(" von ") + invoiceNumber;
    switch (kind) {
    case InvoiceCorrectionKind::cancel:
        return head;
    case InvoiceCorrectionKind::restore:
        return table.isEmpty() ? head : head + QStringLiteral(" (") + table + QLatin1Char(')');
    case InvoiceCorrectionKind::changePayment:
        return head + QStringLiteral(" auf ") + ordersCorrectionTextsQuoted(method);
    }
    return head;
}

// Both values go into one arg call, which replaces the markers in a single pass: a "%2" inside the
// first value would stay as text, while chained calls would replace it.
QString stillSending(InvoiceCorrectionKind kind, const QString &invoiceNumber) {
    return QStringLiteral("Die %1 von %2 läuft noch – bitte auf ihr Ergebnis warten")
        .arg(correctionNoun(kind), invoiceNumber);
}

QString notWritten(InvoiceCorrectionKind kind, const QString &invoiceNumber) {
    return QStringLiteral("Nicht gesendet: Die Kasse konnte die %1 von %2 nicht vormerken (die Liste der "
                          "ungeklärten Buchungen ist nicht beschreibbar). Bitte erneut versuchen.")
        .arg(correctionNoun(kind), invoiceNumber);
}

QString checkFirstQuestion(const UnsettledInvoiceCorrection &asking) {
    const InvoiceCorrectionKind kind = asking.kind;
    const QString &invoiceNumber = asking.invoiceNumber;
    const QString &method = asking.paymentMethod;
    // The reason falls back in steps: a change of server goes first, even when askingSince is set;
    // then the time, if it is valid; otherwise this sentence without a time.
    QString why = QStringLiteral("sie konnte nicht geprüft werden");
    if (asking.askReason == UnsettledRequest::AskReason::otherServer)
        why = QStringLiteral("die Kasse hat vor der Prüfung den Server gewechselt");
    else if (asking.askingSince.isValid())
        why = QStringLiteral("sie konnte bis %1 Uhr nicht geprüft werden").arg(RecheckTimers::minuteText(asking.askingSince));
    // Tells staff how to recognise that the correction landed, by the same signs the check itself
    // uses: the payment method that was sent, or a cancelled invoice for both other kinds.
    const QString sign = kind == InvoiceCorrectionKind::changePayment
                             ? QStringLiteral("Zeigt sie die Zahlungsart %1, ist die Änderung angekommen.")
                                   .arg(ordersCorrectionTextsQuoted(method))
                             : QStringLiteral("Ist sie storniert, ist die %1 angekommen.").arg(correctionNoun(kind));
    // %2 stands twice and both places get the invoice number. The reason and the sign are finished
    // sentences by now, so a percent sign in a payment method is not taken for a marker.
    return QStringLiteral("Ob die letzte %1 von %2 angekommen ist, ist ungeklärt: %3. Bitte zuerst die Rechnungen "
                          "neu laden und %2 prüfen. %4 Nur fortfahren, wenn nicht.")
        .arg(correctionNoun(kind), invoiceNumber, why, sign);
}

// until comes in already formatted, such as "14:02:05"; only "Uhr" is added here.
QString stillChecking(InvoiceCorrectionKind kind, const QString &invoiceNumber, const QString &until) {
    return QStringLiteral("Die letzte %1 von %2 wird noch geprüft – bitte bis %3 Uhr warten")
        .arg(correctionNoun(kind), invoiceNumber, until);
}

QString checkFailed(InvoiceCorrectionKind kind, const QString &invoiceNumber, const QString &reason) {
    return QStringLiteral("Die letzte %1 von %2 konnte noch nicht geprüft werden: die Rechnungen waren nicht zu "
                          "laden (%3). Die Kasse versucht es gleich erneut; bis dahin wird nichts erneut gesendet.")
        .arg(correctionNoun(kind), invoiceNumber, reason);
}

QString landed(InvoiceCorrectionKind kind, const QString &invoiceNumber, const QString &method) {
    const QString head = QStringLiteral("Geprüft: Die %1 von %2 ist angekommen – ").arg(correctionNoun(kind), invoiceNumber);
    switch (kind) {
    case InvoiceCorrectionKind::cancel:
        return head + QStringLiteral("die Rechnung ist storniert.");
    case InvoiceCorrectionKind::restore:
        return head + QStringLiteral("die Rechnung ist storniert und ihr Tisch wieder geöffnet.");
    case InvoiceCorrectionKind::changePayment:
        return head + QStringLiteral("die Zahlungsart ist jetzt ") + ordersCorrectionTextsQuoted(method) +
               QLatin1Char('.');
    }
    return head;
}

// Cancel and restore share one state, because the check takes either as landed only when the
// invoice is cancelled. A cancel of RE-1051 gives "Geprüft: Die Stornierung von RE-1051 ist nicht
// angekommen – die Rechnung ist nicht storniert. Sie kann erneut storniert werden."
QString notLanded(InvoiceCorrectionKind kind, const QString &invoiceNumber, const QString &method) {
    const QString head =
        QStringLiteral("Geprüft: Die %1 von %2 ist nicht angekommen – ").arg(correctionNoun(kind), invoiceNumber);
    const QString state = kind == InvoiceCorrectionKind::changePayment
                              ? QStringLiteral("die Zahlungsart ist weiter ") + ordersCorrectionTextsQuoted(method)
                              : QStringLiteral("die Rechnung ist nicht storniert");
    return head + state + QStringLiteral(". ") + ordersCorrectionTextsAgain(kind);
}

// The markers are the other way round here: %1 is the invoice and %2 the noun, so the arguments
// are swapped too.
QString notInList(InvoiceCorrectionKind kind, const QString &invoiceNumber) {
    return QStringLiteral("Geprüft: %1 ist in der Rechnungsliste nicht zu finden oder nicht lesbar; ob die %2 "
                          "angekommen ist, bleibt offen. Bitte die Rechnung prüfen, bevor Sie es erneut versuchen.")
        .arg(invoiceNumber, correctionNoun(kind));
}

// table is the full label, as in "Tisch 3", since it opens the sentence and stands again after
// "an".
QString tableTaken(const QString &table, const QString &invoiceNumber) {
    return QStringLiteral("%1 ist gerade besetzt. Beim Wiederherstellen können die Positionen von %2 zur Rechnung "
                          "der Gäste an %1 kommen.")
        .arg(table, invoiceNumber);
}

QString tableNotChecked(const QString &table) {
    return QStringLiteral("Ob %1 gerade besetzt ist, konnte nicht geprüft werden.").arg(table);
}

} // namespace OrdersCorrectionTexts
