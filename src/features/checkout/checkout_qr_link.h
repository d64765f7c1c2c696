#pragma once

#include <QString>
#include <optional>

// The companion app's receipt link of the checkout QR screen: the receipt portal, "/receipt?p=",
// and one parameter that carries what the portal needs to fetch the receipt from this backend.
namespace CheckoutQrLink {

// The tenant of a server address under the vendor hosting domain ("meinbetrieb" of
// "https://meinbetrieb.<domain>"); none for any other host, an unreadable address or an empty
// domain.
std::optional<QString> _extractTenantId(const QString &serverAddress, const QString &hostingDomain);

// {"posBaseUrl", "invoice", "hash", "amount" (always with a fraction: 12.0), "posTenantId" (text or
// null)} in this order, UTF-8, base64url without "=".
QString _encodePayload(const QString &hash, const QString &invoice, const QString &serverAddress,
                       const std::optional<QString> &tenantId, double amount);

QString _buildCommunityLink(const QString &portalAddress, const QString &payload);

} // namespace CheckoutQrLink
