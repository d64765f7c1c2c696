// The seat presence of the order screen and the cart sync it switches on: registering every
// 3 seconds, polling the seat's cart every second while the backend asks for it, and who else
// has the seat open. What a newer copy of the cart does to the lines is the screen's.
#include "features/order/seat_presence_sync.h"

#include "core/app_services.h"
#include "core/auth/auth_state_provider.h"
#include "core/error/snack_text.h"
#include "core/providers/current_staff_provider.h"
#include "core/services/cart_service.h"
#include "core/services/seat_presence_service.h"
#include "core/utils/clock.h"
#include "core/utils/detached.h"
#include "core/utils/job_runner.h"
#include "core/utils/log.h"
#include "features/order/cart_sync_rules.h"
#include "shared/widgets/screen_state.h"

namespace {
const QString seatPresenceSyncComponent = QStringLiteral("OrderScreen");

void seatPresenceSyncLog(const QString &message) { Log::line(seatPresenceSyncComponent, message); }

std::optional<AuthState> signedInSession(AppServices &app) {
    const AsyncValue<AuthState> &session = app.authState().value();
    return session.data;
}

QString fullNameOf(const User &user) { return user.firstName + QLatin1Char(' ') + user.lastName; }
} // namespace

const QColor SeatPresenceSync::messageColor{0x21, 0x96, 0xF3};

QString SeatPresenceSync::signedInUserName(AppServices &app) {
    const std::optional<AuthState> session = signedInSession(app);
    return session && session->user ? fullNameOf(*session->user) : QString();
}

SeatPresenceSync::SeatPresenceSync(ScreenState &screen, SeatSyncScreen &seat)
    : QObject(&screen), _screen(screen, seat) {}

void SeatPresenceSync::start(AppServices &app) {
    _app = &app;
    const SeatSyncScreen *seat = _screen.ifExists();
    if (!seat || seat->isKioskMode())
        return;
    _registered = true;
    runDetached(updatePresence(), seatPresenceSyncComponent);
    QPointer<SeatPresenceSync> self(this);
    _presenceTimer = app.timers().periodic(presenceInterval, [self] {
        if (self)
            runDetached(self->updatePresence(), seatPresenceSyncComponent);
    });
}

void SeatPresenceSync::stop() {
    _syncTimer.reset();
    _presenceTimer.reset();
    const SeatSyncScreen *seat = _screen.ifExists();
    if (!_registered || !_app || !seat || seat->isKioskMode())
        return;
    _registered = false;
    // The leave goes out after the screen has gone; nobody waits for it.
    SeatPresenceService &presence = _app->seatPresenceService();
    _app->jobs().run(seatPresenceSyncComponent, [&presence, seatId = seat->prefixedSeatId()]() -> QCoro::Task<> {
        try {
            co_await presence.leavePresence(seatId);
        } catch (...) {
        }
    });
}

QCoro::Task<> SeatPresenceSync::updatePresence() {
    const SeatSyncScreen *seat = _screen.ifShown();
    if (!_app || !seat || seat->isKioskMode())
        co_return;
    const QString seatId = seat->prefixedSeatId();
    QPointer<SeatPresenceSync> self(this);
    AppServices &app = *_app;
    try {
        const std::optional<AuthState> session = signedInSession(app);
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
            staffName = fullNameOf(*user);

        const SeatPresenceResponse reply =
            co_await app.seatPresenceService().registerPresence(seatId, staffId, staffName);
        if (!self || !_screen.shown())
            co_return;
        const QList<SeatPresenceClient> previous = _otherClients;
        _shouldPoll = reply.shouldPoll;
        _otherClients = reply.otherClients();
        if (_shouldPoll && !_syncTimer) {
            _syncTimer = app.timers().periodic(syncInterval, [self] {
                if (self)
                    runDetached(self->syncCartFromBackend(), seatPresenceSyncComponent);
            });
        } else if (!_shouldPoll && _syncTimer) {
            _syncTimer.reset();
        }
        emit changed();
        if (const std::optional<SeatPresenceClient> newcomer = CartSyncRules::announcedNewcomer(previous, _otherClients))
            showSnackBarText(app.messages(), newcomer->staffName + QStringLiteral(" hat diesen Tisch geöffnet"),
                             messageColor, messageDuration);
    } catch (...) {
        // Presence is best effort: the next tick tries again.
    }
}

QCoro::Task<> SeatPresenceSync::syncCartFromBackend() {
    const SeatSyncScreen *seat = _screen.ifExists();
    if (!_app || !seat || _isSyncing)
        co_return;
    const std::optional<QString> cartId = seat->currentCartId();
    if (seat->isLoadingCart() || seat->isMovingLines())
        co_return;
    // A screen opened on an empty seat reads it too: another till may open the seat's cart
    // meanwhile, and this one would show an empty table that has an order. Lines of its own not
    // saved yet stay as they are; its save finds that cart and keeps its lines.
    if ((!cartId || cartId->isEmpty()) && seat->holdsLines())
        co_return;
    AppServices &app = *_app;
    if (const std::optional<qint64> elapsed = CartSyncRules::heldAfterSave(seat->lastSaveTime(), app.clock().now())) {
        seatPresenceSyncLog(QStringLiteral("🔄 Skipping sync - recently saved %1ms ago").arg(*elapsed));
        co_return;
    }
    // A write of this screen on its way would be overtaken by the copy from before it.
    if (seat->isWritingCart())
        co_return;
    QPointer<SeatPresenceSync> self(this);
    const int savesBefore = seat->saveCount();
    _isSyncing = true;
    try {
        const std::optional<Cart> cart = co_await app.cartService().getCart(seat->prefixedSeatId());
        SeatSyncScreen *now = self ? _screen.ifShown() : nullptr;
        if (!now)
            co_return;
        // A save that began while the copy was on its way makes the copy stale; a move or an
        // open split dialog that began meanwhile must keep the lines it works on, and so must
        // lines a screen without a cart took meanwhile.
        const std::optional<QString> cartIdNow = now->currentCartId();
        const bool ownLinesCame = (!cartIdNow || cartIdNow->isEmpty()) && now->holdsLines();
        const bool stale =
            now->saveCount() != savesBefore || now->isWritingCart() || now->isMovingLines() || ownLinesCame;
        if (cart && !stale && cart->updatedAt != now->lastKnownUpdatedAt())
            now->adoptRemoteCart(*cart);
    } catch (...) {
        // Silent: the next tick tries again.
    }
    if (self && _screen.shown())
        _isSyncing = false;
}

QStringList SeatPresenceSync::otherClientNames() const {
    QStringList names;
    for (const SeatPresenceClient &client : _otherClients)
        names.append(client.staffName);
    return names;
}
