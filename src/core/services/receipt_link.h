#pragma once

#include <QString>
#include <stdexcept>

// The digital receipt's link and the channel links that carry it to the guest: after a checkout
// and again from the order history.
namespace ReceiptLink {

// A receipt link that cannot be built or shared.
class ShareError : public std::runtime_error {
public:
    explicit ShareError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

// "<server>/receipt/<invoice>/<hash>", invoice number and hash each one encoded path segment (a
// number like "2024/17" must not split the path). Throws ShareError "Receipt hash not available"
// for an empty hash.
QString buildReceiptUrl(const QString &serverAddress, const QString &invoiceNumber, const QString &hash);

// The signature the backend checks a link by: SHA-1 of the UTF-8 bytes of "<invoice number>-<key>"
// as 40 lower-case hexadecimal digits, over the raw number (not its encoded form).
QString signature(const QString &invoiceNumber, const QString &signingKey);

// "Ihre digitale Rechnung <number> ist bereit:" and the link on the next line.
QString message(const QString &invoiceNumber, const QString &link);
QString subject(const QString &invoiceNumber);

// The link of "whatsapp", "sms" or "email" with every value encoded as a URI component; empty
// for any other mode (the share sheet takes those).
QString channelLink(const QString &mode, const QString &invoiceNumber, const QString &message);

// Percent-encoding as a URI component: everything but letters, digits and -_.!~*'().
QString encodeComponent(const QString &value);

} // namespace ReceiptLink
