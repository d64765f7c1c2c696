#pragma once

#include "core/models/map_data.h"
#include "core/models/seat.h"
#include "features/order/order_screen_view.h"
#include "features/order/move_rules.h"
#include "features/order/seat_picker_rules.h"
#include "features/order/split_bill_rules.h"
#include "shared/widgets/screen_link.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <exception>
#include <memory>
#include <optional>

class AppServices;

// The table picked in the seat picker; none when it was closed without one.
struct SeatPickerChoice {
    QString id;
    QString name;
};
using SeatPickerAnswer = std::optional<SeatPickerChoice>;

// Split bill and table transfer of the order screen, a component of the screen. "Splitten": the split
// dialog over the seat's lines, then the picked part paid through the checkout in split mode or
// moved onto another seat's cart through the seat picker. "Umbuchen": the whole cart moved to
// another seat of the branch. Both need the branch's map data as it is cached now; without it they
// say so and start a load (a failed one again) for the next tap. One move runs at a time.
class CartMoves : public QObject {
    Q_OBJECT
public:
    // `screen` and `view` are the same order screen, which is also the parent.
    CartMoves(ScreenState &screen, OrderScreenView &view);

    // A split move or a transfer runs.
    bool isTransferring() const { return _isTransferring; }
    // "split" or "transfer" while that move runs (its button turns busy), else empty.
    QString runningMove() const { return _isTransferring ? _runningMove : QString(); }
    // From the split dialog's opening until its path ends: the cart sync leaves the lines alone,
    // so the picked positions keep meaning the lines the dialog showed.
    bool isSplitOpen() const { return _isSplitOpen; }
    bool isMovingLines() const { return _isTransferring || _isSplitOpen; }

    // The split dialog and the path it picks; ends with that path.
    QCoro::Task<> split(AppServices &app);
    // The seat picker, then the whole cart moved and the way to the table map.
    QCoro::Task<> transfer(AppServices &app);

signals:
    void changed();

private:
    // "Bezahlen": the split part parked for the checkout, which opens above in split mode.
    void checkoutSplitAmount(AppServices &app, const SplitSelection &selection);
    // "Umbuchen" of the split dialog: the seat picker, then the move.
    QCoro::Task<> selectTargetSeat(AppServices &app, SplitSelection selection, QList<Seat> availableSeats,
                                   std::shared_ptr<const MapData> mapData);
    // Moves the picked units to the seat and keeps the rest here; nothing while a move runs.
    QCoro::Task<> executeSplit(AppServices &app, SplitSelection selection, QString targetSeatId,
                               QString targetSeatName);
    // Moves the whole cart to the seat and goes to the table map; nothing while a move runs.
    QCoro::Task<> executeTransfer(AppServices &app, QString targetSeatId, QString targetSeatName);
    // The seat picker over `input`; it closes by itself when the screen leaves.
    QCoro::Task<SeatPickerAnswer> pickSeat(AppServices &app, SeatPickerRules::PickerInput input);
    // The moved seat's name as staff read it in the move's messages.
    QString sourceSeatName(AppServices &app, const OrderScreenView &screen);
    // While a move runs, another does not start: staff are told so (while the screen shows).
    bool sayWhenMoving(AppServices &app);
    // The branch's map data for both dialogs, never awaited: none while it has not arrived, and
    // then its first load (or, after a failure, a new one) is started.
    std::shared_ptr<const MapData> mapDataForMoves(AppServices &app, const QString &branchId);
    // A move that failed, while the screen shows: the buttons come back and the error shows in red.
    // A refusal leaves the lines as they were; a move that may have happened reloads the seat's
    // cart and says what to check at `targetSeatName`.
    void showMoveFailure(AppServices &app, MoveRules::Move move, const std::exception_ptr &error, bool moveSent,
                         const QString &targetSeatName);
    void setRunning(const QString &move);

    ScreenLink<OrderScreenView> _screen;
    bool _isTransferring = false;
    QString _runningMove;
    bool _isSplitOpen = false;
};
