// The seat presence of the order screen and the cart sync it switches on: registering every
// 3 seconds, polling the seat's cart every second while the backend asks for it, adopting what
// other devices changed, and the other-clients chip and dialog.
#include "core/app_services.h"
#include "core/auth/auth_state_provider.h"
#include "core/error/snack_text.h"
#include "core/providers/catalog_data_provider.h"
#include "core/providers/current_staff_provider.h"
#include "core/services/cart_service.h"
#include "core/services/seat_presence_service.h"
#include "core/utils/detached.h"
#include "core/utils/job_runner.h"
#include "core/utils/log.h"
#include "core/utils/timer_source.h"
#include "features/order/cart_save_queue.h"
#include "features/order/cart_sync_rules.h"
#include "features/order/order_screen_state.h"
#include "features/order/other_clients_dialog_state.h"
#include "core/dialogs/dialog_service.h"

#include <QPointer>

namespace {
const QString orderPresenceActionsComponent = QStringLiteral("OrderScreen");

void orderPresenceActionsLog(const QString &message) { Log::line(orderPresenceActionsComponent, message); }

const QColor presenceBlue{0x21, 0x96, 0xF3};
constexpr std::chrono::milliseconds presenceMessageDuration{2000};

QString joinedName(const QString &first, const QString &last) { return first + QLatin1Char(' ') + last; }

std::optional<AuthState> sessionOf(AppServices &app) {
    const AsyncValue<AuthState> &session = app.authState().value();
    return session.data;
}
} // namespace

void OrderScreenState::startPresence() {
    if (isKioskMode())
        return;
    _presenceServices = &services();
    runDetached(updatePresence(), orderPresenceActionsComponent);
    QPointer<OrderScreenState> self(this);
    _presenceTimer = services().timers().periodic(presenceInterval, [self] {
        if (self)
            runDetached(self->updatePresence(), orderPresenceActionsComponent);
    });
}

void OrderScreenState::stopPresence() {
    _syncTimer.reset();
    _presenceTimer.reset();
    if (!_presenceServices || isKioskMode())
        return;
    // The leave goes out after the screen has gone; nobody waits for it.
    SeatPresenceService &presence = _presenceServices->seatPresenceService();
    _presenceServices->jobs().run(orderPresenceActionsComponent, [&presence, seatId = prefixedSeatId()]() -> QCoro::Task<> {
        try {
            co_await presence.leavePresence(seatId);
        } catch (...) {
        }
    });
    _presenceServices.clear();
}

QCoro::Task<> OrderScreenState::updatePresence() {
    if (isKioskMode() || !isShown())
        co_return;
    QPointer<OrderScreenState> self(this);
    AppServices &app = services();
    try {
        const std::optional<AuthState> session = sessionOf(app);
        const CurrentStaff staff = co_await app.currentStaff().read();
        if (!self)
            co_return;
        const std::optional<User> user = session ? session->user : std::nullopt;
        QString staffId = QStringLiteral("unknown");
        if (staff)
            staffId = staff->id;
        else if (session && session->selectedStaffId)
            staffId = *session->selectedStaffId;
        else if (user)
            staffId = user->id;
        QString staffName = QStringLiteral("Unbekannt");
        if (staff)
            staffName = staff->fullName();
        else if (user)
            staffName = joinedName(user->firstName, user->lastName);

        const SeatPresenceResponse reply =
            co_await app.seatPresenceService().registerPresence(prefixedSeatId(), staffId, staffName);
        if (!self || !isShown())
            co_return;
        const QList<SeatPresenceClient> previous = _otherClients;
        _shouldPoll = reply.shouldPoll;
        _otherClients = reply.otherClients();
        if (_shouldPoll && !_syncTimer) {
            _syncTimer = app.timers().periodic(syncInterval, [self] {
                if (self)
                    runDetached(self->syncCartFromBackend(), orderPresenceActionsComponent);
            });
        } else if (!_shouldPoll && _syncTimer) {
            _syncTimer.reset();
        }
        emit presenceChanged();
        if (const std::optional<SeatPresenceClient> newcomer = CartSyncRules::announcedNewcomer(previous, _otherClients))
            showSnackBarText(app.messages(), newcomer->staffName + QStringLiteral(" hat diesen Tisch geöffnet"),
                             presenceBlue, presenceMessageDuration);
    } catch (...) {
        // Presence is best effort: the next tick tries again.
    }
}

bool OrderScreenState::isWritingCart() const {
    return (_saves && _saves->isSaving()) || _isSending || _isProcessingPayment;
}

QCoro::Task<> OrderScreenState::syncCartFromBackend() {
    const std::optional<QString> cartId = currentCartId();
    if (_isSyncing || _isLoadingCart || _isTransferring || _isSplitOpen || !cartId || cartId->isEmpty())
        co_return;
    AppServices &app = services();
    if (const std::optional<qint64> elapsed = CartSyncRules::heldAfterSave(lastSaveTime(), app.clock().now())) {
        orderPresenceActionsLog(QStringLiteral("🔄 Skipping sync - recently saved %1ms ago").arg(*elapsed));
        co_return;
    }
    // A write of this screen on its way would be overtaken by the copy from before it.
    if (isWritingCart())
        co_return;
    QPointer<OrderScreenState> self(this);
    std::shared_ptr<CartSaveQueue> saves = _saves;
    const int savesBefore = saves->saveCount();
    _isSyncing = true;
    try {
        const std::optional<Cart> cart = co_await app.cartService().getCart(prefixedSeatId());
        if (!self)
            co_return;
        // A save that began while the copy was on its way makes the copy stale; a move or an
        // open split dialog that began meanwhile must keep the lines it works on.
        const bool stale = saves->saveCount() != savesBefore || isWritingCart() || _isTransferring || _isSplitOpen;
        if (cart && isShown() && !stale && cart->updatedAt != lastKnownUpdatedAt())
            adoptRemoteCart(*cart);
    } catch (...) {
        // Silent: the next tick tries again.
    }
    if (self && isShown())
        _isSyncing = false;
}

void OrderScreenState::adoptRemoteCart(const Cart &cart) {
    const bool accepted = cart.isAcceptedByKitchen.value_or(false);
    // Compared as this screen would keep them: a stored line it cannot book never counts as a change.
    CartLineCheck::Sifted sifted = storedLines(cart.items);
    if (CartSyncRules::cartItemsKey(_cartItems) == CartSyncRules::cartItemsKey(sifted.kept)) {
        _saves->setLastKnownUpdatedAt(cart.updatedAt);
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
    _saves->setLastKnownUpdatedAt(cart.updatedAt);
    _isAcceptedByKitchen = accepted;
    emit changed();
    showSnackBarText(services().messages(),
                     QStringLiteral("Warenkorb von anderem Gerät aktualisiert (%1 Artikel)").arg(lines.size()),
                     presenceBlue, presenceMessageDuration);
    reportRefusedStoredLines(sifted.refusedNames);
}

QStringList OrderScreenState::otherClientNames() const {
    QStringList names;
    for (const SeatPresenceClient &client : _otherClients)
        names.append(client.staffName);
    return names;
}

void OrderScreenState::showOtherClientsDialog() {
    if (!isBound() || !isShown() || _otherClients.isEmpty())
        return;
    QString myName = services().currentStaff().fullName();
    if (myName.isEmpty()) {
        if (const std::optional<AuthState> session = sessionOf(services()); session && session->user)
            myName = joinedName(session->user->firstName, session->user->lastName);
    }
    if (myName.trimmed().isEmpty())
        myName = QStringLiteral("Aktueller Benutzer");
    // The list as it is now: later presence replies do not change an open dialog.
    auto dialog = std::make_unique<OtherClientsDialogState>(myName, otherClientNames());
    runDetached(
        [](DialogService &dialogs, std::unique_ptr<OtherClientsDialogState> dialog) -> QCoro::Task<> {
            co_await dialogs.open(std::move(dialog));
        }(services().dialogs(), std::move(dialog)),
        orderPresenceActionsComponent);
}
