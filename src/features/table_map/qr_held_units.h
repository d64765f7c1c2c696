#pragma once

#include "core/models/cart_item.h"
#include "core/services/new_qr_order_info.h"
#include "core/services/slip_failure_notice.h"

#include <QPointer>

class AppServices;

// A QR order's units whose slip did not print: they stay unprinted on the table's cart, where a
// kitchen send may print them before staff use the message. The reprint prints only the units
// the cart's QR lines still hold unprinted and then counts them, in the seat's turn.
class QrHeldUnits final : public SlipFailureNotice::HeldUnits {
public:
    QrHeldUnits(AppServices &app, NewQrOrderInfo order);

    QCoro::Task<KitchenSlip> stillUnprinted(KitchenSlip slip) override;
    QCoro::Task<> markPrinted() override;

private:
    QPointer<AppServices> _app;
    NewQrOrderInfo _order;
    QList<CartItem> _due; // what stillUnprinted found last
};
