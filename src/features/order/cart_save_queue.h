#pragma once

#include "core/network/app_error.h"
#include "core/services/cart_service.h"
#include "core/utils/async_event.h"
#include "features/order/local_cart_item.h"
#include "features/order/unseen_cart_lines.h"
#include "shared/cart/seat_cart_writes.h"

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

// A save found that the seat no longer holds the screen's cart (paid, emptied or moved to another
// seat meanwhile): nothing was written. A cart-gone failure like the backend's 404 of a save.
class CartLeftSeatError : public CartGoneError {
public:
    using CartGoneError::CartGoneError;
};

// A save asked for while a whole-table move of the seat is being checked (the record's seatHold).
class MoveBeingCheckedError : public AppError {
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
// as they are when its turn comes; saves waiting in line alike go as one. So the backend never
// gets an older set of lines after a newer one, and a seat without a cart gets exactly one.
// Nothing is saved before the first load has told the seat's lines (or that there are none). The
// queue outlives its screen while saves are left: those still go out with the lines the screen
// had when it went.
// Each save is a write of the seat's turn (SeatCartWrites): it reads the seat's cart first and
// keeps what the screen has never seen (UnseenCartLines: a guest's QR line, another device's
// line, units counted printed elsewhere), so the save does not write them away, whether or not
// the screen polls (a polling screen holds its sync for seconds after each save).
// A save never writes into a cart that has left the seat (SeatCartWrites refuses it): it fails with
// CartLeftSeatError, and so do the saves waiting behind it, asked for against the same cart. A
// cart this screen emptied (saved empty as "completed") is no cart any more: the next line makes
// a new one.
// A save that got no clear answer may still land later with older printed marks: the queue then
// reads the seat's cart again once it can no longer arrive and writes back the printed marks of
// its lines (the screen's, or its last ones), living on until then.
class CartSaveQueue : public std::enable_shared_from_this<CartSaveQueue> {
public:
    using LinesSource = std::function<QList<LocalCartItem>()>;
    // Takes the seat's cart as read before a save (`known`: the cart as this screen last knew it),
    // keeps on the screen what it has never seen and returns the merge, whose lines are the
    // screen's lines to save.
    using UnseenKeeper =
        std::function<UnseenCartLines::Merge(const QList<CartItem> &known, const QList<CartItem> &remote)>;
    // The marking save of printed units carries the lines' accepted units; other saves never do.
    enum class Carries { lines, acceptedUnits };
    static constexpr std::chrono::milliseconds defaultLoadWaitLimit{5000};

    // `prefixedSeatId`: the seat as the backend knows it ("/seat/..."); `branchId` as the route has it.
    CartSaveQueue(AppServices &services, QString branchId, QString prefixedSeatId, LinesSource lines,
                  std::chrono::milliseconds loadWaitLimit = defaultLoadWaitLimit);

    const std::optional<QString> &cartId() const { return _cartId; }
    const std::optional<QString> &lastKnownUpdatedAt() const { return _lastKnownUpdatedAt; }
    void setLastKnownUpdatedAt(std::optional<QString> updatedAt) { _lastKnownUpdatedAt = std::move(updatedAt); }
    const std::optional<QDateTime> &lastSaveTime() const { return _lastSaveTime; }
    // The units the screen holds that the backend did not hold as this queue last knew it
    // ("1x Kleiner Brauner"): what would be lost if the seat's cart is read again now.
    QStringList unsavedUnits() const;
    // Another till opened the seat's cart while this screen had none (shown here as adopted):
    // from now on it is this screen's cart, as if the load had found it.
    void takeSeatCart(QString cartId) {
        if (!_cartId && !cartId.isEmpty())
            _cartId = std::move(cartId);
    }
    // The seat's cart was cleared on the backend: a later save makes a new one.
    void forgetCart() {
        _cartId.reset();
        _lastKnownUpdatedAt.reset();
        _knownLines.clear();
    }

    // How what a save finds on the seat's cart is kept on the screen. Without a keeper a save
    // writes the screen's lines as they are.
    void keepUnseenLines(UnseenKeeper keeper) { _keepUnseen = std::move(keeper); }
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
    QCoro::Task<> save(std::optional<QString> status, Carries carries = Carries::lines);

    // Units a slip printed when the screen may have gone: counted on the lines the queue keeps
    // of the screen (a later re-check writes them back too) and raised on the seat's cart as it
    // stands, as a job. The screen's own lines, while it is there, learn of them from its next
    // save's read.
    void countPrinted(QList<LocalCartItem> units);
    // Counts `units` as printed on the seat's cart `cartId` as the backend holds it when the write
    // goes out (read in the seat's turn, so what others changed meanwhile stays), as a job. Nothing
    // when the seat holds another cart or none.
    static void markPrintedOnSeatCart(AppServices &app, QString prefixedSeatId, QString cartId,
                                      QList<LocalCartItem> units);

    // Fails with CartLeftSeatError when the seat no longer holds this queue's cart (read in the
    // seat's turn, behind the saves of this till); nothing without a cart yet.
    QCoro::Task<> requireSeatCart();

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
        Carries carries = Carries::lines;
        std::shared_ptr<Outcome> outcome;
    };

    static QCoro::Task<> drain(std::shared_ptr<CartSaveQueue> self);
    QCoro::Task<> performSave(std::optional<QString> status, Carries carries);
    QCoro::Task<> waitForLoad();
    QList<LocalCartItem> currentLines() const;
    // In the seat's turn, from the seat's cart as just read (still this screen's cart): the lines
    // to save, with what the screen had never seen kept.
    std::optional<SeatCartWrites::Write> writeOf(const Cart &seatCart, const std::optional<QString> &status,
                                                 Carries carries);
    QList<LocalCartItem> withUnseenKept(const QList<CartItem> &remote);
    // After a save without a clear answer sent at `sentAt`.
    void recheckAfter(const QDateTime &sentAt);
    void writeBackPrintedMarks();

    QPointer<AppServices> _services;
    QString _branchId;
    QString _prefixedSeatId;
    LinesSource _lines;
    std::optional<QList<LocalCartItem>> _finalLines;
    UnseenKeeper _keepUnseen;
    QList<CartItem> _knownLines;
    std::chrono::milliseconds _loadWaitLimit;

    Load _load = Load::running;
    std::shared_ptr<AsyncEvent> _loadSettled = std::make_shared<AsyncEvent>();
    std::optional<QString> _cartId;
    std::optional<QString> _lastKnownUpdatedAt;
    std::optional<QDateTime> _lastSaveTime;
    std::optional<QDateTime> _sentAt; // when the running save's request went out

    std::deque<Pending> _queue;
    bool _draining = false;
    int _saveCount = 0;
};
