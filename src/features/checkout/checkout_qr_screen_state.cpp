/*
 * Holds the values of one paid invoice and turns them into a receipt link once, in start(). The
 * values come from the page's arguments or, without a page, from bind(). The link doubles as the
 * state of the screen: while it is empty, hasPortal() is false and copying and sharing do nothing.
 * Leaving through done() needs no link.
 */
#include "features/checkout/checkout_qr_screen_state.h"

#include "core/app_services.h"
#include "core/error/message_center.h"
#include "core/platform/clipboard.h"
#include "core/platform/share_sheet.h"
#include "core/routing/route_paths.h"
#include "core/utils/log.h"
#include "features/checkout/checkout_qr_link.h"

CheckoutQrScreenState::CheckoutQrScreenState(QObject *parent) : ScreenState(parent) {}

void CheckoutQrScreenState::bind(AppServices &services, const QString &branchId, const QString &invoice,
                                 const QString &hash, double amount) {
    if (isBound())
        return;
    // Stored before the base class binds, so start() finds them however early it runs.
    _branchId = branchId;
    _invoice = invoice;
    _hash = hash;
    _amount = amount;
    ScreenState::bind(services);
}

void CheckoutQrScreenState::start() {
    // A page's arguments replace what bind() stored; a missing amount reads as 0.
    if (page()) {
        _branchId = page()->argument(QStringLiteral("branchId")).toString();
        _invoice = page()->argument(QStringLiteral("invoice")).toString();
        _hash = page()->argument(QStringLiteral("hash")).toString();
        _amount = page()->argument(QStringLiteral("amount")).toDouble();
    }
    AppServices &app = services();
    const QString portal = app.settings().receiptPortalUrl;
    if (!portal.isEmpty()) {
        const QString server = app.apiConfig().baseUrl();
        const std::optional<QString> tenant = CheckoutQrLink::_extractTenantId(server, app.settings().hostingDomain);
        _link = CheckoutQrLink::_buildCommunityLink(
            portal, CheckoutQrLink::_encodePayload(_hash, _invoice, server, tenant, _amount));
    } else {
        // _link stays empty here, which is what hasPortal() reports to the view.
        Log::line(QStringLiteral("CheckoutQrScreen"),
                  QStringLiteral("⚠️ No receipt portal set up (receiptPortalUrl): no QR link for invoice ") + _invoice);
    }
    emit changed();
}

void CheckoutQrScreenState::copyLink() {
    if (!isBound() || !hasPortal())
        return;
    services().clipboard().setText(_link);
    // The copy is made even when the screen is no longer shown; just the toast depends on that.
    if (isShown())
        services().messages().showToast(QStringLiteral("Link kopiert"), ToastType::Success, std::chrono::seconds(4));
}

void CheckoutQrScreenState::shareLink() {
    if (!isBound() || !hasPortal())
        return;
    runTask(services().shareSheet().share(_link, invoiceTitle()), QStringLiteral("CheckoutQrScreen"));
}

void CheckoutQrScreenState::done() {
    if (!isBound())
        return;
    // Without a branch this is "/map", which has no route: the router's error page shows.
    go(_branchId.isEmpty() ? QStringLiteral("/map") : RoutePaths::map(_branchId));
}
