#pragma once

#include "core/network/app_error.h"
#include "core/utils/async_event.h"
#include "features/order/local_cart_item.h"
#include "features/order/unseen_cart_lines.h"

#include <QCoroTask>
#include <QDateTime>
#include <QPointer>
#include <QString>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

class AppServices;
class CartService;

// A save was asked for before the seat's lines were known (still loading, or the load failed):
// saving then would replace whatever the backend holds for the seat.
class CartNotLoadedError : public AppError {
public:
    using AppError::AppError;
};

// A save asked for while a payment of the seat is being checked (UnsettledPayments).
class PaymentBeingCheckedError : public AppError {
public:
    using AppError::AppError;
};

// A save found nobody signed in.
class SignInRequiredError : public AppError {
public:
    using AppError::AppError;
};

// The order screen's backend copy of its seat's cart and the saves that keep it current.
// Saves run one at a time: a save asked for while another runs waits in line and sends the lines
// as they are when its turn comes; saves waiting in line with the same status go as one. So the
// backend never gets an older set of lines after a newer one, and a seat without a cart gets
// exactly one. Nothing is saved before the first load has told the seat's lines (or that there
// are none). The queue outlives its screen while saves are left: those still go out with the
// lines the screen had when it went.
// A screen that is not polling its seat's cart sees nothing another device or a guest's QR order
// adds meanwhile: before each of its saves the seat's cart is read, and lines the screen has
// never seen are kept (UnseenCartLines), so the save does not write them away.
class CartSaveQueue : public std::enable_shared_from_this<CartSaveQueue> {
public:
    using LinesSource = std::function<QList<LocalCartItem>()>;
    // Takes the seat's cart as read before a save (`known`: the cart as this screen last knew it),
    // keeps on the screen what it has never seen and returns the merge, whose lines are the
    // screen's lines to save.
    using UnseenKeeper =
        std::function<UnseenCartLines::Merge(const QList<CartItem> &known, const QList<CartItem> &remote)>;
    static constexpr std::chrono::milliseconds defaultLoadWaitLimit{5000};

    // `prefixedSeatId`: the seat as the backend knows it ("/seat/..."); `branchId` as the route has it.
    CartSaveQueue(AppServices &services, QString branchId, QString prefixedSeatId, LinesSource lines,
                  std::chrono::milliseconds loadWaitLimit = defaultLoadWaitLimit);

    const std::optional<QString> &cartId() const { return _cartId; }
    const std::optional<QString> &lastKnownUpdatedAt() const { return _lastKnownUpdatedAt; }
    void setLastKnownUpdatedAt(std::optional<QString> updatedAt) { _lastKnownUpdatedAt = std::move(updatedAt); }
    const std::optional<QDateTime> &lastSaveTime() const { return _lastSaveTime; }
    // The seat's cart was cleared on the backend: a later save makes a new one.
    void forgetCart() {
        _cartId.reset();
        _lastKnownUpdatedAt.reset();
        _knownLines.clear();
    }

    // Whether saves read the seat's cart first (the screen is not polling it), and how what they
    // find is kept on the screen. Without a keeper saves never read first.
    // Once the screen has gone, nothing polls: every save left reads first.
    void keepUnseenLines(std::function<bool()> readsFirst, UnseenKeeper keeper) {
        _readsFirst = std::move(readsFirst);
        _keepUnseen = std::move(keeper);
        _keepsUnseen = true;
    }
    // The seat's lines as this screen knows the backend holds them: set by the load, by each save
    // and by adopting another device's cart.
    void setKnownLines(QList<CartItem> lines) { _knownLines = std::move(lines); }

    // The first load of the seat's cart (and its retries after a failure).
    void loadStarted();
    void loadSucceeded(std::optional<QString> cartId, std::optional<QString> updatedAt,
                       QList<CartItem> lines = {});
    void loadFailed();
    bool isLoading() const { return _load == Load::running; }

    // The screen has gone: saves still waiting send these lines.
    void screenGone(QList<LocalCartItem> finalLines);

    // Saves the whole cart, with the status when one is given. Completes once the backend has
    // answered this save (or the one it went with); raises that save's failure.
    QCoro::Task<> save(std::optional<QString> status);

    bool isSaving() const { return _draining; }
    // How many saves were asked for so far: a copy of the cart fetched before the count moved
    // may miss lines that a save is writing.
    int saveCount() const { return _saveCount; }

private:
    enum class Load { running, done, failed };
    struct Outcome {
        AsyncEvent done;
        std::exception_ptr error;
    };
    struct Pending {
        std::optional<QString> status;
        std::shared_ptr<Outcome> outcome;
    };

    static QCoro::Task<> drain(std::shared_ptr<CartSaveQueue> self);
    QCoro::Task<> performSave(std::optional<QString> status);
    QCoro::Task<> waitForLoad();
    QList<LocalCartItem> currentLines() const;
    bool readsFirst() const;
    // Before a save of a screen that is not polling: the seat's cart read, and the lines to save
    // with what the screen had never seen kept.
    QCoro::Task<QList<LocalCartItem>> linesWithUnseenKept(CartService &carts);

    QPointer<AppServices> _services;
    QString _branchId;
    QString _prefixedSeatId;
    LinesSource _lines;
    std::optional<QList<LocalCartItem>> _finalLines;
    std::function<bool()> _readsFirst;
    UnseenKeeper _keepUnseen;
    bool _keepsUnseen = false;
    QList<CartItem> _knownLines;
    std::chrono::milliseconds _loadWaitLimit;

    Load _load = Load::running;
    std::shared_ptr<AsyncEvent> _loadSettled = std::make_shared<AsyncEvent>();
    std::optional<QString> _cartId;
    std::optional<QString> _lastKnownUpdatedAt;
    std::optional<QDateTime> _lastSaveTime;

    std::deque<Pending> _queue;
    bool _draining = false;
    int _saveCount = 0;
};
