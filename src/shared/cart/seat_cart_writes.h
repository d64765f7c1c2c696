#pragma once

#include "core/models/cart.h"
#include "core/models/cart_item.h"
#include "core/utils/json.h"
#include "core/utils/turn_gate.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class AppServices;

// The one way a seat's cart is written in this run: the order screen's saves (CartSaveQueue), the
// printed marks of slips printed after their screen has gone or again from their message, the
// table map's QR marks, and the seat-level writes (create, clear, transfer, split). A seat's
// writes run one at a time, each in the seat's turn: it reads the seat's cart, builds what it
// writes from that copy and sends it, so no write starts from a copy that another write of this
// till has changed since. A write that touches two seats takes both seats' turns, always in the
// same order, so two opposite moves never wait for each other. A seat's turns are its own whichever
// form of its id a caller has ("/seat/t4" or "t4"). Every write job runs to its end after its
// caller has gone.
// The save request carries no version, so a save that went out cannot be called back: one held on
// the network may still land after later ones and write older printed marks. A writer that got no
// clear answer re-reads the seat's cart once such a save can no longer arrive (recheckAt) and
// writes back the marks it knows; one held longer than that can still undo them.
class SeatCartWrites : public QObject {
    Q_OBJECT
public:
    // What a write sends: the whole line list of the cart, with `status` when given.
    struct Write {
        QList<CartItem> items;
        std::optional<QString> status;
    };
    struct Written {
        QList<CartItem> items;
        std::optional<QString> updatedAt;
    };
    // Builds the write from the cart as just read, which is still the seat's; no write when it
    // gives none. Runs on the UI thread, between the read and the save.
    using Build = std::function<std::optional<Write>(const Cart &seatCart)>;
    // The lines of the seat's cart with more units counted as printed.
    using Raise = std::function<QList<CartItem>(const QList<CartItem> &lines)>;
    enum class MarkStatus { checkout, asStored };
    // How a write went: sent, nothing to send, or refused because the cart it was meant for is no
    // longer the seat's (paid, emptied or moved to another seat; the seat holds another or none).
    enum class Outcome { written, unchanged, otherCart };
    using Raised = Outcome;
    struct Result {
        Outcome outcome = Outcome::unchanged;
        std::optional<Written> written; // what was sent, when it was
    };

    // One per AppServices, made when first asked for.
    static SeatCartWrites &of(AppServices &app);

    // In the seat's turn: reads the seat's cart and, only while it is still `cartId`, builds the
    // write from it and sends it. A cart that has left its seat is never written: it may belong
    // to another table's bill by now. Raises the read's or the save's failure.
    QCoro::Task<Result> write(QString prefixedSeatId, QString cartId, Build build, QString component);

    // Each in the seat's turn (a move: in the turns of both seats), as CartService and
    // CartOperationsService do them.
    QCoro::Task<QString> createCart(QString branchId, QString prefixedSeatId, std::optional<QString> staffId,
                                    std::optional<QString> staffName, QString component);
    QCoro::Task<> clearSeat(QString seatId, QString component);
    QCoro::Task<> transferTable(QString branchId, std::optional<QString> sourceCartId,
                                std::optional<QString> sourceUpdatedAt, QString sourceSeatId, QString staffId,
                                QString targetSeatId, QString component);
    QCoro::Task<> splitToSeat(QString branchId, std::optional<QString> sourceCartId,
                              std::optional<QString> sourceUpdatedAt, QString sourceSeatId, Json splitItems,
                              QString staffId, QString targetSeatId, QString component);

    // In the seat's turn: clears the seat only while its cart is still `cartId` as it was read at
    // `updatedAt`; a write that landed since (a save queued before this clear, another till's)
    // changed what the clear would drop, and nothing is cleared. The seat's cart as this turn read
    // it: what stays when it was not cleared. Raises the read's or the clear's failure. A clear
    // that went through says so (`seatCleared`).
    struct ClearedSeat {
        bool cleared = false;
        std::optional<Cart> seatCart;
    };
    QCoro::Task<ClearedSeat> clearSeatIfUnchanged(QString seatId, QString cartId, QString updatedAt,
                                                  QString component);

    // In the seat's turn: whether the seat still holds the cart `cartId` (otherCart when not);
    // writes nothing. For a step that must not go on (print a slip) for a cart that left.
    QCoro::Task<Outcome> check(QString prefixedSeatId, QString cartId, QString component);

    // In the seat's turn: the lines of the seat's cart `cartId` as read, raised by `raise`, saved
    // with "checkout" or the status they have when anything changed. Another cart at the seat, or
    // none, is left alone. Raises the read's or the save's failure.
    QCoro::Task<Raised> raisePrinted(QString prefixedSeatId, QString cartId, Raise raise, MarkStatus status,
                                     QString component);

    // The seat's print turn: a send's slips with their marks and a reprint's claim, print and
    // give-back run one after another on this till, never beside each other. A turn of its own
    // beside the seat's write turn, which its holder's writes take: nobody waits for a turn it
    // holds. None when the run is ending.
    QCoro::Task<std::shared_ptr<TurnGate::Pass>> enterPrintTurn(QString seatId);

    // The seat's key in its turns: the id with its "/seat/" prefix.
    static QString turnKey(const QString &seatId);

    // When a save sent at `sentAt` that got no clear answer can no longer land: the backend is
    // given as long again as the till waited for it, and a margin.
    QDateTime recheckAt(const QDateTime &sentAt) const;
    // Runs `recheck` at `at` on the run's re-read timer; `owner`'s earlier one is replaced.
    void scheduleRecheck(const void *owner, const QDateTime &at, std::function<void()> recheck);

signals:
    // A clear of the seat (`seatKey` as turnKey makes it) that nobody showing the seat asked for
    // went through (`clearSeatIfUnchanged`: a booking found after its reply was lost): an open
    // order screen of it reads its cart again. `clearSeat` says nothing: its callers (the order
    // screen's cancellation of all, special booking and voucher reset; the map, where no order
    // screen shows meanwhile) go on from the clear themselves.
    void seatCleared(const QString &seatKey);

private:
    explicit SeatCartWrites(AppServices &app);

    using Step = std::function<QCoro::Task<>(QPointer<AppServices> services)>;
    // Runs `step` as a job in the write turns of `seatIds`; raises its failure.
    QCoro::Task<> inSeatTurns(QStringList seatIds, QString component, Step step);

    AppServices &_app;
};
