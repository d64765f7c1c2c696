// The order screen's side of the seat presence and cart sync (SeatPresenceSync): adopting what
// other devices changed, and the other-clients dialog.
#include "features/order/order_screen_state.h"

#include "core/app_services.h"
#include "core/error/snack_text.h"
#include "core/providers/catalogue_data_provider.h"
#include "core/providers/current_staff_provider.h"
#include "features/order/cart_save_queue.h"
#include "features/order/cart_sync_rules.h"
#include "features/order/other_clients_dialog_state.h"
#include "core/dialogs/dialog_service.h"

namespace {
const QString orderPresenceActionsComponent = QStringLiteral("OrderScreen");
} // namespace

bool OrderScreenState::isWritingCart() const {
    return (_saves && _saves->isSaving()) || isSending() || isProcessingPayment();
}

int OrderScreenState::saveCount() const { return _saves ? _saves->saveCount() : 0; }

void OrderScreenState::adoptRemoteCart(const Cart &cart) {
    const bool accepted = cart.isAcceptedByKitchen.value_or(false);
    // Compared as this screen would keep them: a stored line it cannot book never counts as a change.
    CartLineCheck::Sifted sifted = storedLines(cart.items);
    if (CartSyncRules::cartItemsKey(_cartItems) == CartSyncRules::cartItemsKey(sifted.kept)) {
        _saves->setLastKnownUpdatedAt(cart.updatedAt);
        _saves->setKnownLines(cart.items);
        // The key leaves printed units out, but units another device printed and counted (a QR
        // slip from the table map) must not be saved back as unprinted by the next save here,
        // nor printed again by the next send.
        const QList<LocalCartItem> counted = CartSyncRules::withRemotePrintedUnits(_cartItems, cart.items);
        const bool printedChanged = counted != _cartItems;
        _cartItems = counted;
        if (accepted != _isAcceptedByKitchen || printedChanged) {
            _isAcceptedByKitchen = accepted;
            emit changed();
        }
        return;
    }
    const QList<LocalCartItem> lines = std::move(sifted.kept);
    if (CartSyncRules::heldAfterSave(lastSaveTime(), services().clock().now()))
        return;
    _cartItems = lines;
    _originalCartItems = lines;
    _saves->takeSeatCart(cart.id);
    _saves->setLastKnownUpdatedAt(cart.updatedAt);
    _saves->setKnownLines(cart.items);
    _isAcceptedByKitchen = accepted;
    emit changed();
    showSnackBarText(services().messages(),
                     QStringLiteral("Warenkorb von anderem Gerät aktualisiert (%1 Artikel)").arg(lines.size()),
                     SeatPresenceSync::messageColor, SeatPresenceSync::messageDuration);
    reportRefusedStoredLines(sifted.refusedNames);
}

UnseenCartLines::Merge OrderScreenState::takeUnseenLines(const QList<CartItem> &known, const QList<CartItem> &remote) {
    const CatalogueDataProvider::Value catalogue = services().catalogueData().peek().data.value_or(nullptr);
    UnseenCartLines::Merge merge = UnseenCartLines::keepUnseen(_cartItems, known, remote, catalogue.get());
    if (merge.lines != _cartItems) {
        // What came from elsewhere is no change of this screen's own, as with an adopted cart.
        _originalCartItems = UnseenCartLines::keepUnseen(_originalCartItems, known, remote, catalogue.get()).lines;
        _cartItems = merge.lines;
        emit changed();
        if (merge.keptUnits > 0 && isShown())
            showSnackBarText(services().messages(),
                             QStringLiteral("Warenkorb von anderem Gerät aktualisiert (%1 Artikel)").arg(_cartItems.size()),
                             SeatPresenceSync::messageColor, SeatPresenceSync::messageDuration);
    }
    if (isShown())
        reportRefusedStoredLines(merge.refusedNames);
    return merge;
}

void OrderScreenState::showOtherClientsDialog() {
    if (!isBound() || !isShown() || otherClients().isEmpty())
        return;
    QString myName = services().currentStaff().fullName();
    if (myName.isEmpty())
        myName = SeatPresenceSync::signedInUserName(services());
    if (myName.trimmed().isEmpty())
        myName = QStringLiteral("Aktueller Benutzer");
    // The list as it is now: later presence replies do not change an open dialog.
    auto dialog = std::make_unique<OtherClientsDialogState>(myName, otherClientNames());
    runTask(
        [](DialogService &dialogs, std::unique_ptr<OtherClientsDialogState> dialog) -> QCoro::Task<> {
            co_await dialogs.open(std::move(dialog));
        }(services().dialogs(), std::move(dialog)),
        orderPresenceActionsComponent);
}
