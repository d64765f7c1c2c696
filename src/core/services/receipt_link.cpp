/*
 * Builds the strings that bring a receipt to a guest, with no state and no I/O. The URL goes into
 * the message text, and channelLink() encodes that text again as a whole. An invoice number
 * "2024/17" is therefore "2024%2F17" in the URL and "2024%252F17" inside a channel link, and one
 * decoding by the receiving app restores the working URL.
 */
#include "core/services/receipt_link.h"

#include <QCryptographicHash>
#include <QUrl>

namespace ReceiptLink {

QString encodeComponent(const QString &value) {
    return QString::fromLatin1(QUrl::toPercentEncoding(value, QByteArrayLiteral("!~*'()")));
}

QString buildReceiptUrl(const QString &serverAddress, const QString &invoiceNumber, const QString &hash) {
    // An empty hash would leave a link that ends in a bare slash. The server address is joined as
    // it stands, so it must come without a trailing slash.
    if (hash.isEmpty())
        throw ShareError(QStringLiteral("Receipt hash not available"));
    return serverAddress + QStringLiteral("/receipt/") + encodeComponent(invoiceNumber) + QLatin1Char('/') +
           encodeComponent(hash);
}

QString signature(const QString &invoiceNumber, const QString &signingKey) {
    const QByteArray payload = (invoiceNumber + QLatin1Char('-') + signingKey).toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(payload, QCryptographicHash::Sha1).toHex());
}

QString message(const QString &invoiceNumber, const QString &link) {
    return QStringLiteral("Ihre digitale Rechnung ") + invoiceNumber + QStringLiteral(" ist bereit:\n") + link;
}

QString subject(const QString &invoiceNumber) { return QStringLiteral("Rechnung ") + invoiceNumber; }

QString channelLink(const QString &mode, const QString &invoiceNumber, const QString &text) {
    if (mode == QLatin1String("whatsapp"))
        return QStringLiteral("whatsapp://send?text=") + encodeComponent(text);
    if (mode == QLatin1String("sms"))
        return QStringLiteral("sms:?body=") + encodeComponent(text);
    if (mode == QLatin1String("email"))
        return QStringLiteral("mailto:?subject=") + encodeComponent(subject(invoiceNumber)) + QStringLiteral("&body=") +
               encodeComponent(text);
    return {};
}

} // namespace ReceiptLink
