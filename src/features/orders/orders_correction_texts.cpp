#include "features/orders/orders_correction_texts.h"

namespace OrdersCorrectionTexts {

namespace {

// "Sie kann erneut storniert werden."
QString ordersCorrectionTextsAgain(InvoiceCorrectionKind kind) {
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

QString ordersCorrectionTextsQuoted(const QString &text) {
    return QStringLiteral("„") + text + QStringLiteral("“");
}

} // namespace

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

QString notLanded(InvoiceCorrectionKind kind, const QString &invoiceNumber, const QString &method) {
    const QString head =
        QStringLiteral("Geprüft: Die %1 von %2 ist nicht angekommen – ").arg(correctionNoun(kind), invoiceNumber);
    const QString state = kind == InvoiceCorrectionKind::changePayment
                              ? QStringLiteral("die Zahlungsart ist weiter ") + ordersCorrectionTextsQuoted(method)
                              : QStringLiteral("die Rechnung ist nicht storniert");
    return head + state + QStringLiteral(". ") + ordersCorrectionTextsAgain(kind);
}

QString notInList(InvoiceCorrectionKind kind, const QString &invoiceNumber) {
    return QStringLiteral("Geprüft: %1 ist in der Rechnungsliste nicht zu finden oder nicht lesbar; ob die %2 "
                          "angekommen ist, bleibt offen. Bitte die Rechnung prüfen, bevor Sie es erneut versuchen.")
        .arg(invoiceNumber, correctionNoun(kind));
}

QString tableTaken(const QString &table, const QString &invoiceNumber) {
    return QStringLiteral("%1 ist gerade besetzt. Beim Wiederherstellen können die Positionen von %2 zur Rechnung "
                          "der Gäste an %1 kommen.")
        .arg(table, invoiceNumber);
}

QString tableNotChecked(const QString &table) {
    return QStringLiteral("Ob %1 gerade besetzt ist, konnte nicht geprüft werden.").arg(table);
}

} // namespace OrdersCorrectionTexts
