/*
 * Derives a tenant name from the server address, packs it with the invoice data into one URL-ready
 * text and appends that to the portal address. The caller chains the three functions; they share
 * no state. A missing tenant is no error: it travels on as an empty optional and ends as JSON
 * null.
 */
#include "features/checkout/checkout_qr_link.h"

#include "core/utils/json.h"

#include <QUrl>

namespace CheckoutQrLink {

std::optional<QString> _extractTenantId(const QString &serverAddress, const QString &hostingDomain) {
    if (hostingDomain.isEmpty())
        return std::nullopt;
    const QUrl url(serverAddress, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    const QString host = url.host();
    // The leading dot demands a label boundary: with the domain "shop.test", "a.shop.test" matches
    // but "ashop.test" does not.
    const QString suffix = QLatin1Char('.') + hostingDomain.toLower();
    if (!host.endsWith(suffix) || host.size() == suffix.size())
        return std::nullopt;
    // With several labels before the domain the first one counts: "a.b.<domain>" gives "a".
    return host.section(QLatin1Char('.'), 0, 0);
}

QString _encodePayload(const QString &hash, const QString &invoice, const QString &serverAddress,
                       const std::optional<QString> &tenantId, double amount) {
    Json payload = Json::object();
    payload["posBaseUrl"] = serverAddress.toStdString();
    payload["invoice"] = invoice.toStdString();
    payload["hash"] = hash.toStdString();
    payload["amount"] = amount; // a double: written as 12.0 when whole
    payload["posTenantId"] = toJson(tenantId);
    return QString::fromLatin1(
        JsonText::dump(payload).toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString _buildCommunityLink(const QString &portalAddress, const QString &payload) {
    return portalAddress + QStringLiteral("/receipt?p=") + payload;
}

} // namespace CheckoutQrLink
