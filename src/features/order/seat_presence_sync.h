#pragma once

#include "core/models/cart.h"
#include "core/models/seat_presence.h"
#include "core/utils/timer_source.h"
#include "shared/widgets/screen_link.h"

#include <QColor>
#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <chrono>
#include <memory>
#include <optional>

class AppServices;

// The order screen as its presence and sync see it: the seat, whether its lines may be replaced
// now, and the adoption of another device's cart.
class SeatSyncScreen {
public:
    virtual ~SeatSyncScreen() = default;

    // The seat as the backend knows it.
    virtual QString prefixedSeatId() const = 0;
    // Kiosk seats take no part in the presence.
    virtual bool isKioskMode() const = 0;
    virtual bool isLoadingCart() const = 0;
    virtual std::optional<QString> currentCartId() const = 0;
    // The screen shows lines (without a cart id, none of them saved yet).
    virtual bool holdsLines() const = 0;
    virtual std::optional<QString> lastKnownUpdatedAt() const = 0;
    virtual std::optional<QDateTime> lastSaveTime() const = 0;
    // Saves of the cart begun so far: one begun while a copy was on its way makes the copy stale.
    virtual int saveCount() const = 0;
    // A save, a send or its marking write runs: a fetched copy may be older than the screen.
    virtual bool isWritingCart() const = 0;
    // A split move or a transfer runs, or the split dialog is open: the lines keep their places.
    virtual bool isMovingLines() const = 0;
    // Another device's copy of the cart, newer than the screen's; a screen without a cart of its
    // own takes it as its cart.
    virtual void adoptRemoteCart(const Cart &cart) = 0;
};

// The seat presence of the order screen and the cart sync it switches on, a component of the screen:
// registering every `presenceInterval`, comparing the seat's cart every `syncInterval` while the
// backend asks for it, and the other devices at the seat. Its timers end with it; the leave goes
// out as a job after the screen has gone.
class SeatPresenceSync : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds presenceInterval{3000};
    static constexpr std::chrono::milliseconds syncInterval{1000};

    // The presence messages: a newcomer at the seat, a cart adopted from another device.
    static const QColor messageColor;
    static constexpr std::chrono::milliseconds messageDuration{2000};
    // "first last" of the signed-in user; empty when nobody is signed in.
    static QString signedInUserName(AppServices &app);

    // `screen` and `seat` are the same order screen, which is also the parent.
    SeatPresenceSync(ScreenState &screen, SeatSyncScreen &seat);

    // The first registration and the presence timer; nothing on a kiosk seat.
    void start(AppServices &app);
    // The teardown: timers off, then the leave sent without waiting (not in kiosk mode).
    void stop();

    QCoro::Task<> updatePresence();
    QCoro::Task<> syncCartFromBackend();

    const QList<SeatPresenceClient> &otherClients() const { return _otherClients; }
    QStringList otherClientNames() const;
    bool shouldPoll() const { return _shouldPoll; }
    bool isPolling() const { return _syncTimer != nullptr; }
    bool isSyncing() const { return _isSyncing; }

signals:
    // A presence reply came: the other clients and the polling flag as it says.
    void changed();

private:
    ScreenLink<SeatSyncScreen> _screen;
    QPointer<AppServices> _app;
    bool _registered = false; // a leave is owed when the screen goes
    std::unique_ptr<TimerHandle> _presenceTimer;
    std::unique_ptr<TimerHandle> _syncTimer;
    bool _isSyncing = false;
    bool _shouldPoll = false;
    QList<SeatPresenceClient> _otherClients;
};
