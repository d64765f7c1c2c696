#pragma once

#include "core/models/cart.h"
#include "core/models/map_data.h"
#include "core/models/seat.h"
#include "core/models/seat_presence.h"
#include "core/services/unsettled_request.h"
#include "core/utils/async_event.h"
#include "features/order/cart_line_model.h"
#include "features/order/cart_moves.h"
#include "features/order/cart_line_check.h"
#include "features/order/catalogue_browser_state.h"
#include "features/order/flexible_price_dialog_state.h"
#include "features/order/local_cart_item.h"
#include "features/order/order_pay.h"
#include "features/order/order_screen_rules.h"
#include "features/order/seat_presence_sync.h"
#include "features/order/unseen_cart_lines.h"
#include "features/order/voucher_sale_state.h"
#include "shared/widgets/screen_state.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <memory>
#include <optional>

class CartSaveQueue;
class OrderSend;

// The order screen of one seat ("/order/:branchId/:seatId"): the seat's cart as local lines, its
// first load and every save, the seat record and the branch's kiosk flag, the catalogue's state
// for the body, and how the screen is left. Declared inside OrderScreen.qml; tests make one and
// bind it to their services. Its seat presence and cart sync (SeatPresenceSync), its paths to
// kitchen and bar (OrderSend), its pay step (OrderPay) and its split and transfer (CartMoves) are
// parts of their own, each seeing the screen through its narrow view.
class OrderScreenState : public ScreenState, private SeatSyncScreen, private OrderScreenView {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString branchId READ branchId NOTIFY pageChanged)
    Q_PROPERTY(QString seatId READ seatId NOTIFY pageChanged)
    Q_PROPERTY(bool isVoucherSale READ isVoucherSale NOTIFY pageChanged)
    Q_PROPERTY(bool isDepositReturn READ isDepositReturn NOTIFY pageChanged)
    Q_PROPERTY(bool isSpecialBooking READ isSpecialBooking NOTIFY pageChanged)
    Q_PROPERTY(bool isKioskMode READ isKioskMode NOTIFY changed)
    Q_PROPERTY(QString seatName READ seatName NOTIFY changed)
    // "loading", "error" or "ready": what the body shows.
    Q_PROPERTY(QString catalogueStatus READ catalogueStatus NOTIFY changed)
    Q_PROPERTY(QString catalogueErrorText READ catalogueErrorText NOTIFY changed)
    Q_PROPERTY(bool isLoadingCart READ isLoadingCart NOTIFY changed)
    Q_PROPERTY(bool cartLoadFailed READ cartLoadFailed NOTIFY changed)
    Q_PROPERTY(QString cartLoadErrorText READ cartLoadErrorText NOTIFY changed)
    Q_PROPERTY(int cartItemCount READ cartItemCount NOTIFY changed)
    Q_PROPERTY(double cartTotal READ cartTotal NOTIFY changed)
    Q_PROPERTY(QString cartTotalText READ cartTotalText NOTIFY changed)
    Q_PROPERTY(bool isSending READ isSending NOTIFY changed)
    // The catalogue browser: tabs, search and product tiles.
    Q_PROPERTY(CatalogueBrowserState *catalogue READ catalogue CONSTANT)
    // The cart panel: its lines and what its buttons may do.
    Q_PROPERTY(CartLineModel *cartLines READ cartLines CONSTANT)
    Q_PROPERTY(bool hasLines READ hasLines NOTIFY changed)
    Q_PROPERTY(bool isMonitorEnabled READ isMonitorEnabled NOTIFY changed)
    Q_PROPERTY(bool hasUnprintedUnits READ hasUnprintedUnits NOTIFY changed)
    Q_PROPERTY(bool canSend READ canSend NOTIFY changed)
    Q_PROPERTY(bool canPay READ canPay NOTIFY changed)
    Q_PROPERTY(QString payLabel READ payLabel NOTIFY pageChanged)
    Q_PROPERTY(bool isProcessingPayment READ isProcessingPayment NOTIFY changed)
    Q_PROPERTY(bool paymentBeingChecked READ paymentBeingChecked NOTIFY changed)
    // A payment or a whole-table move of the seat is being checked: the screen takes no change.
    Q_PROPERTY(bool seatOnHold READ seatOnHold NOTIFY changed)
    Q_PROPERTY(QString seatHoldText READ seatHoldText NOTIFY changed)
    Q_PROPERTY(QString runningMove READ runningMove NOTIFY changed)
    // The voucher seat's own view.
    Q_PROPERTY(VoucherSaleState *voucherSale READ voucherSale CONSTANT)
    // The other devices at this seat, from the last presence reply (header chip).
    Q_PROPERTY(int otherClientCount READ otherClientCount NOTIFY presenceChanged)
    Q_PROPERTY(QStringList otherClientNames READ otherClientNames NOTIFY presenceChanged)

public:
    explicit OrderScreenState(QObject *parent = nullptr);
    using ScreenState::bind;
    ~OrderScreenState() override;

    // Tests: the route's values without a page, and a shorter wait of saves for the first load.
    void bind(AppServices &services, const QString &branchId, const QString &seatId,
              std::chrono::milliseconds loadWaitLimit = std::chrono::milliseconds(5000));

    QString branchId() const override { return _branchId; }
    QString seatId() const override { return _seatId; }
    // The seat as the backend knows it: "/seat/" + id unless the id has it.
    QString prefixedSeatId() const override;

    bool isVoucherSale() const { return OrderRules::isVoucherSale(_seatId); }
    bool isDepositReturn() const { return OrderRules::isDepositReturn(_seatId); }
    bool isSpecialBooking() const { return OrderRules::isSpecialBooking(_seatId); }
    // Asked afresh each time: a kiosk branch is known only once the seat information is in.
    bool isKioskMode() const override { return OrderRules::isKioskSeat(_seatId) || _isKioskBranch; }

    const std::optional<Seat> &seat() const override { return _seat; }
    QString seatName() const override;

    QString catalogueStatus() const;
    QString catalogueErrorText() const;
    CatalogueBrowserState *catalogue() const { return _browser; }

    const QList<LocalCartItem> &cartItems() const override { return _cartItems; }
    const QList<LocalCartItem> &originalCartItems() const { return _originalCartItems; }
    // The lines after a change; the caller saves them (saveCart).
    void setCartItems(QList<LocalCartItem> lines) override;
    const QList<PendingCancellation> &pendingCancellations() const;

    std::optional<QString> currentCartId() const override;
    std::optional<QString> lastKnownUpdatedAt() const override;
    std::optional<QDateTime> lastSaveTime() const override;
    bool isLoadingCart() const override { return _isLoadingCart; }
    bool cartLoadFailed() const { return _cartLoadFailed; }
    QString cartLoadErrorText() const { return _cartLoadErrorText; }
    bool isAcceptedByKitchen() const { return _isAcceptedByKitchen; }
    bool isSending() const;
    // A save of the cart is on its way or waiting for its turn.
    bool isSaving() const;
    bool isProcessingPayment() const { return _pay->isProcessingPayment(); }
    bool isTransferring() const { return _moves->isTransferring(); }
    // Picks, plus and minus, clearing and the ways back wait for the running send or move.
    bool isEditingLocked() const { return isSending() || isTransferring(); }
    // The entry of the record of unsettled requests that holds this seat for the screen: a
    // payment (or split part) of the seat, or a whole-table move from or to it; none unbound.
    std::optional<UnsettledRequest> seatHold() const;
    // A payment of this seat is still being checked (its reply did not prove whether the backend
    // booked it): the lines are not part of it and a save could land before or after it, so the
    // screen takes no edits, sends and pays nothing until the check has settled, and then reads
    // the seat's cart again. The ways back stay open.
    bool paymentBeingChecked() const;
    // A whole-table move from or to this seat is on its way or being checked (the record's seatHold,
    // from its send until its reply or a re-read proves where the cart is): a save could land in
    // the cart after it has gone to the other table, or be taken for the moved cart, so the screen
    // takes no edits, sends, pays or moves nothing until it has settled, and then reads the
    // seat's cart again. The ways back stay open.
    bool moveBeingChecked() const;
    bool seatOnHold() const override { return seatHold().has_value(); }
    // What the layer over the lines says while the seat is on hold.
    QString seatHoldText() const;
    bool takesNoEdits() const { return isEditingLocked() || seatOnHold(); }

    int cartItemCount() const { return OrderRules::cartItemCount(_cartItems); }
    double cartTotal() const { return OrderRules::cartTotal(_cartItems); }
    QString cartTotalText() const;
    bool hasCartChanged() const { return OrderRules::hasCartChanged(_cartItems, _originalCartItems); }

    Q_INVOKABLE static bool isWideLayout(double width) { return OrderRules::isWideLayout(width); }

    CartLineModel *cartLines() const { return _cartLines; }
    bool hasLines() const { return !_cartItems.isEmpty(); }
    // Sent orders reach a kitchen monitor (the branch's output mode); false while its settings load.
    bool isMonitorEnabled() const;
    bool hasUnprintedUnits() const { return OrderRules::hasUnprintedUnits(_cartItems); }
    bool canSend() const { return hasLines() && !takesNoEdits() && !isKioskMode(); }
    bool canPay() const { return hasLines() && !isProcessingPayment() && !isTransferring() && !seatOnHold(); }
    // "split" or "transfer" while that move runs (its button turns busy), else empty.
    QString runningMove() const { return _moves->runningMove(); }
    QString payLabel() const;

    // The cart panel's buttons. While a send runs they do nothing, nor do picks and the ways
    // back: a change then could be printed twice or marked printed without a slip. The same while
    // a split move or a transfer runs: a save then could write lines into the cart the backend is
    // handing to another seat, or write moved units back here.
    Q_INVOKABLE void increaseLine(int index);
    Q_INVOKABLE void removeLine(int index);
    Q_INVOKABLE void sendOrder();
    // The pay button: the pay step, unless it or a send runs.
    Q_INVOKABLE void pay();
    Q_INVOKABLE void clearCart();

    // Hands the pending cancellations to the STORNO slips (beside whatever the screen does next);
    // the entries leave the list once their print has ended, and the event is set then.
    std::shared_ptr<AsyncEvent> printPendingCancellations();

    VoucherSaleState *voucherSale() const { return _voucherSale; }
    // "Zurücksetzen" of a voucher seat that has articles booked on it by mistake: asks, then
    // clears the seat on the backend and here.
    Q_INVOKABLE void resetVoucherCart();

    // The three ways back; each runs the back decision.
    Q_INVOKABLE void backButton();
    Q_INVOKABLE void systemBack();
    Q_INVOKABLE void fling(double velocityX);
    // The failed-load layer: load again, or back to the table map.
    Q_INVOKABLE void retryLoad();
    Q_INVOKABLE void backToMap();

    // Seat presence and cart sync (SeatPresenceSync): registered every `presenceInterval`; while
    // the backend asks for it, the seat's cart is compared every `syncInterval` and other
    // devices' changes adopted.
    static constexpr std::chrono::milliseconds presenceInterval = SeatPresenceSync::presenceInterval;
    static constexpr std::chrono::milliseconds syncInterval = SeatPresenceSync::syncInterval;
    // The part itself (tests drive its ticks).
    SeatPresenceSync *presence() const { return _presence; }
    const QList<SeatPresenceClient> &otherClients() const { return _presence->otherClients(); }
    int otherClientCount() const { return int(otherClients().size()); }
    QStringList otherClientNames() const { return _presence->otherClientNames(); }
    bool shouldPoll() const { return _presence->shouldPoll(); }
    bool isPolling() const { return _presence->isPolling(); }
    bool isSyncing() const { return _presence->isSyncing(); }
    // The chip's dialog: this device and the others as they are now.
    Q_INVOKABLE void showOtherClientsDialog();
    // The header's log button: the seat's order-entry log over this screen (needs the seat record).
    Q_INVOKABLE void openBonierProtokoll();

    // The "Splitten" and "Umbuchen" buttons (CartMoves): the split dialog, and the seat picker of
    // the transfer.
    Q_INVOKABLE void openSplitDialog();
    Q_INVOKABLE void openTransferDialog();
    // From the split dialog's opening until its path ends.
    bool isSplitOpen() const { return _moves->isSplitOpen(); }

    // The seat's saves (serialised; see CartSaveQueue), the part every change of the lines goes
    // through.
    std::shared_ptr<CartSaveQueue> saves() const override { return _saves; }


signals:
    void changed();
    void presenceChanged();

protected:
    void start() override;

private:
    // A product picked in the catalogue: its dialogs (price, sides) as it needs them, then the line
    // added or raised, its deposit, and the save. Ends after the save.
    QCoro::Task<> addToCart(Product product, int quantity = 1);
    // The quantity pad of a long-pressed product; with a note the product goes in without dialogs.
    QCoro::Task<> showQuantityDialog(Product product);
    QCoro::Task<std::optional<FlexiblePriceResult>> showFlexiblePriceDialog(Product product);
    void addAutoDepositIfNeeded(const Product &product, int quantity);
    // Plus and minus of the line at `index` of the cart.
    QCoro::Task<> increaseCartItem(int index);
    QCoro::Task<> removeFromCart(int index);

    // "Warenkorb löschen?" and, confirmed, the full cancellation: the seat cleared on the
    // backend first, then the STORNO slips of the printed units and the way to the map.
    QCoro::Task<> showClearCartDialog();
    // To staff selection on devices that lock after each order, else to the table map.
    QCoro::Task<> redirectAfterOrder();
    // Saves the whole cart through the saves. Raises the save's failure.
    QCoro::Task<> saveCart(std::optional<QString> status = std::nullopt);
    // The way back: saves a changed cart, then back to the table map. A failed save keeps the
    // screen and shows the error.
    QCoro::Task<> navigateBackToMap();
    QCoro::Task<> loadExistingCart();
    QCoro::Task<> loadSeatInfo();
    void runBackDecision(OrderRules::BackTrigger trigger);
    void watchCartPanelInputs();
    void refreshCartPanel();
    void takePick(const QString &productId, bool longPress);
    // "now" as lines carry it.
    QString timestamp() const;
    // Shows the change at once, then saves it; a failed save keeps the change and says so.
    QCoro::Task<> applyAndSave();
    // After a change of the lines: when it made a line that cannot be booked, the lines go back to
    // `before`, staff are told, and the answer is false.
    bool keepBookableChange(const QList<LocalCartItem> &before);
    // A stored cart's lines as the screen keeps them (tax from the catalogue in force), without
    // those it cannot book; those are named in a message and never saved back.
    CartLineCheck::Sifted storedLines(const QList<CartItem> &items) const;
    void reportRefusedStoredLines(const QStringList &names);
    void runPostFrameStep();
    void watchCatalogue();
    // Follows the record of unsettled requests: the seat's hold shown as it changes; settled, the
    // seat's cart is read again.
    void watchSeatHolds();
    void watchSeatClears();
    // While a move of the seat is checked: says until when to wait (true), else false.
    bool sayWhenMoveChecked();
    void watchBrowserInputs();
    // A save, a send or its marking write runs: a fetched copy may be older than this screen.
    bool isWritingCart() const override;
    bool isMovingLines() const override { return _moves->isMovingLines(); }
    bool holdsLines() const override { return hasLines(); }
    int saveCount() const override;
    void adoptRemoteCart(const Cart &cart) override;
    // Before each save: what the seat's cart holds that this screen never saw joins its lines
    // (and its loaded copy, so it counts as no change of its own).
    UnseenCartLines::Merge takeUnseenLines(const QList<CartItem> &known, const QList<CartItem> &remote);
    // What the send and the moves use of the screen (OrderScreenView).
    QCoro::Task<> saveLines(std::optional<QString> status) override { return saveCart(std::move(status)); }
    QCoro::Task<> leaveToMap() override { return navigateBackToMap(); }
    void goOnAfterOrder() override;
    void dropLines() override;
    void reloadCartAfterLostReply() override;
    // A save found the seat's cart gone: a payment of the seat whose reply was lost may have
    // booked it. Its check runs (the screen waits for it), or without one the cart is read again.
    void cartGone() override;
    void openCheckout(const QString &location) override { push(location); }
    void leaveTo(const QString &location) override { go(location); }

    QString _branchId;
    QString _seatId;
    std::chrono::milliseconds _loadWaitLimit{5000};
    std::shared_ptr<CartSaveQueue> _saves;
    CatalogueBrowserState *_browser;
    CartLineModel *_cartLines;
    VoucherSaleState *_voucherSale;

    QList<LocalCartItem> _cartItems;
    QList<LocalCartItem> _originalCartItems;
    bool _isLoadingCart = true;
    bool _cartLoadFailed = false;
    // Counts the loads of the seat's cart: only the newest one's result is taken (a reload after a
    // payment's check may overtake a load still on its way).
    int _cartLoads = 0;
    QString _cartLoadErrorText;
    bool _isAcceptedByKitchen = false;
    std::optional<Seat> _seat;
    bool _isKioskBranch = false;
    // What the seat's hold said when the record last changed: a change of it is shown, and its
    // end reads the seat's cart again.
    bool _wasOnHold = false;
    QString _heldText;

    SeatPresenceSync *_presence;
    CartMoves *_moves;
    OrderSend *_send;
    OrderPay *_pay;
};
