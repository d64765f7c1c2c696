#pragma once

#include "core/models/cart.h"
#include "core/models/checkout_request.h"
#include "features/checkout/checkout_payment_rules.h"
#include "core/models/payment_method.h"
#include "core/models/seat.h"
#include "features/checkout/checkout_booking.h"
#include "features/checkout/checkout_output.h"
#include "features/checkout/checkout_progress.h"
#include "core/services/checkout_receipt.h"
#include "features/checkout/checkout_rules.h"
#include "features/checkout/payment_split_model.h"
#include "features/checkout/split_cart_record.h"
#include "shared/widgets/screen_state.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

class TimerHandle;

// The checkout screen of one seat ("/checkout/:branch/:user/:section/:seat", "?split=true" for a
// part parked by the split bill): the cart (or the parked part), the payment methods with the
// branch's last used one, the seat, the figures of the bill and the screen's flags. Declared
// inside CheckoutScreen.qml; tests make one and bind it to their services. Its booking and its
// output are parts of their own (CheckoutBooking, CheckoutOutput), which see the screen as a
// CheckoutProgress.
class CheckoutScreenState : public ScreenState, private CheckoutProgress {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString branch READ branch NOTIFY pageChanged)
    Q_PROPERTY(QString seat READ seat NOTIFY pageChanged)
    Q_PROPERTY(bool split READ split NOTIFY pageChanged)
    Q_PROPERTY(bool isSpecialSeat READ isSpecialSeat NOTIFY pageChanged)
    // "loading", "error", "processing" or "content": what fills the space below the header
    // (the success view stands apart).
    Q_PROPERTY(QString contentView READ contentView NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(bool isProcessing READ isProcessing NOTIFY changed)
    Q_PROPERTY(QString processingStatus READ processingStatus NOTIFY changed)
    Q_PROPERTY(bool checkoutSuccess READ checkoutSuccess NOTIFY changed)
    Q_PROPERTY(bool showBackArrow READ showBackArrow NOTIFY changed)
    Q_PROPERTY(QString headerSubtitle READ headerSubtitle NOTIFY changed)
    Q_PROPERTY(QVariantMap preview READ preview NOTIFY changed)
    Q_PROPERTY(QVariantList paymentChips READ paymentChips NOTIFY changed)
    Q_PROPERTY(bool voucherChipSelected READ voucherChipSelected NOTIFY changed)
    Q_PROPERTY(bool showMethodHint READ showMethodHint NOTIFY changed)
    Q_PROPERTY(bool paymentActionsEnabled READ paymentActionsEnabled NOTIFY changed)
    Q_PROPERTY(bool specialSubmitEnabled READ specialSubmitEnabled NOTIFY changed)
    Q_PROPERTY(bool isSplitPayment READ isSplitPayment NOTIFY changed)
    Q_PROPERTY(bool showVoucherInput READ showVoucherInput NOTIFY changed)
    // The split editor: its rows, the methods its drop-downs offer, "Rest" and "Gesamt".
    Q_PROPERTY(PaymentSplitModel *splitRows READ splitRows CONSTANT)
    Q_PROPERTY(QVariantList splitMethodChoices READ splitMethodChoices NOTIFY changed)
    Q_PROPERTY(QString splitRestText READ splitRestText NOTIFY changed)
    Q_PROPERTY(bool splitRestIsZero READ splitRestIsZero NOTIFY changed)
    Q_PROPERTY(QString amountDueText READ amountDueText NOTIFY changed)
    // The voucher panel.
    Q_PROPERTY(QString voucherCodeText READ voucherCodeText WRITE setVoucherCodeText NOTIFY changed)
    Q_PROPERTY(bool isValidatingVoucher READ isValidatingVoucher NOTIFY changed)
    Q_PROPERTY(QString voucherError READ voucherError NOTIFY changed)
    Q_PROPERTY(bool showVoucherSection READ showVoucherSection NOTIFY changed)
    Q_PROPERTY(bool voucherApplied READ voucherApplied NOTIFY changed)
    // {code, redeemable, remaining ("" when unknown), type ("" when unknown)} of the applied voucher.
    Q_PROPERTY(QVariantMap voucherDetails READ voucherDetails NOTIFY changed)
    // The customer button.
    Q_PROPERTY(QString customerButtonText READ customerButtonText NOTIFY changed)
    Q_PROPERTY(bool hasCustomer READ hasCustomer NOTIFY changed)
    // A move from or to the seat is on its way or unsettled: its wait, from the record (empty
    // when none holds it). The buttons book nothing meanwhile; a tap says the wait.
    Q_PROPERTY(QString seatHoldText READ seatHoldText NOTIFY changed)

public:
    explicit CheckoutScreenState(QObject *parent = nullptr);
    ~CheckoutScreenState() override;
    using ScreenState::bind;
    // Tests: the route's values without a page.
    void bind(AppServices &services, const QString &branch, const QString &seat, bool split = false);

    QString branch() const { return _branch; }
    QString seat() const { return _seat; }
    bool split() const { return _split; }
    bool isSpecialSeat() const { return _isSpecialSeat; }

    QString contentView() const;
    QString errorText() const { return _error.value_or(QString()); }
    bool isProcessing() const { return _isProcessing; }
    QString processingStatus() const { return _processingStatus; }
    bool checkoutSuccess() const { return _checkoutSuccess; }
    bool showBackArrow() const { return !_checkoutSuccess && !_isProcessing; }
    QString headerSubtitle() const;
    QVariantMap preview() const;
    QVariantList paymentChips() const;
    bool voucherChipSelected() const { return _showVoucherInput || _voucherDiscount > 0; }
    bool showMethodHint() const { return !_selectedPaymentMethod && !_isSplitPayment; }
    bool paymentActionsEnabled() const;
    bool specialSubmitEnabled() const { return _cart && !_cart->items.isEmpty(); }
    bool isSplitPayment() const { return _isSplitPayment; }
    bool showVoucherInput() const { return _showVoucherInput; }
    QString seatHoldText() const { return _moveWaitText; }

    // The loaded data, for the payment flow and tests.
    bool isLoading() const { return _isLoading; }
    bool isLoadingPaymentMethods() const { return _isLoadingPaymentMethods; }
    const std::optional<Cart> &cart() const { return _cart; }
    const std::optional<QString> &error() const { return _error; }
    const QList<PaymentMethod> &paymentMethods() const { return _paymentMethods; }
    const std::optional<PaymentMethod> &selectedPaymentMethod() const { return _selectedPaymentMethod; }
    const std::optional<QString> &selectedCustomerId() const { return _selectedCustomerId; }
    const std::optional<QList<CheckoutSplitItem>> &splitItems() const { return _splitItems; }
    const std::optional<QString> &splitCartId() const { return _splitCartId; }
    const std::optional<Seat> &seatRecord() const { return _seatRecord; }
    bool isKioskMode() const { return _isKioskMode; }
    const QList<PaymentSplitEntry> &paymentSplits() const { return _paymentSplits; }
    double voucherDiscount() const { return _voucherDiscount; }
    // A booking's outcome is unknown and not yet settled by a reload of the seat's cart.
    bool bookingUncertain() const { return _booking->bookingUncertain(); }

    void setSplitPayment(bool on, QList<PaymentSplitEntry> splits);
    void setVoucher(double discount, std::optional<QString> code);

    // Split payments (checkout_split_payment.cpp). On: one part of the whole amount due with the
    // first method; off: no parts. Rows are addressed by index.
    PaymentSplitModel *splitRows() const { return _splitRows; }
    QVariantList splitMethodChoices() const;
    QString splitRestText() const;
    bool splitRestIsZero() const;
    QString amountDueText() const;
    Q_INVOKABLE void setSplitPaymentOn(bool on);
    Q_INVOKABLE void addSplit();
    Q_INVOKABLE void removeSplit(int index);
    Q_INVOKABLE void halfSplit(int index);
    Q_INVOKABLE void setSplitMethod(int index, const QString &methodId);
    Q_INVOKABLE void setSplitAmountText(int index, const QString &text);

    // The voucher panel (checkout_voucher_entry.cpp).
    QString voucherCodeText() const { return _voucherCodeText; }
    void setVoucherCodeText(const QString &text);
    bool isValidatingVoucher() const { return _isValidatingVoucher; }
    QString voucherError() const { return _voucherError.value_or(QString()); }
    bool voucherApplied() const { return _voucherDiscount > 0; }
    bool showVoucherSection() const { return _showVoucherInput || voucherApplied(); }
    QVariantMap voucherDetails() const;
    const std::optional<QString> &voucherCode() const { return _voucherCode; }
    const std::optional<QString> &voucherType() const { return _voucherType; }
    Q_INVOKABLE void validateVoucher();
    Q_INVOKABLE void clearVoucher() { _clearVoucher(); }

    // The customer button and its dialog (checkout_customer.cpp).
    QString customerButtonText() const;
    bool hasCustomer() const;
    Q_INVOKABLE void showCustomerSelection();
    Q_INVOKABLE void clearCustomer();
    // The payment flow's steps: processing with its status line, and the booked state.
    void setProcessing(bool on, const QString &status = {}) override;
    void setCheckoutSuccess() override;

    // What is left to pay after the voucher, afresh on every call.
    double amountDue() const override { return _calculateAmountDue(); }

    Q_INVOKABLE static bool isWideLayout(double width) { return CheckoutRules::isWideLayout(width); }
    // A method chip: selects the method, turns split mode off and empties the splits.
    Q_INVOKABLE void selectPaymentMethod(const QString &methodId);
    // The "Gutschein" chip: clears an applied voucher or an open entry, else opens the entry.
    Q_INVOKABLE void voucherChipTapped();
    // The back arrow and the error view's "Zurück": the order screen of the seat, built afresh.
    Q_INVOKABLE void backFromCheckout();
    // "Zurück zur Übersicht" of the success view.
    Q_INVOKABLE void backToOverview();
    // The output buttons ("print", "qr", "a4-print") and "Absenden" of a special seat.
    Q_INVOKABLE void processPayment(const QString &mode);
    Q_INVOKABLE void processSpecialOrder();
    // "Senden": the dialog of the three sharing channels.
    Q_INVOKABLE void showSendOptions();

    // What a booked checkout leaves behind: a part of its own.
    CheckoutOutput &output() const { return *_output; }

signals:
    void changed();

protected:
    void start() override;

private:
    // The bill's figures, afresh on every call.
    CheckoutTotals _calculateTotals() const;
    double _calculateAmountDue() const;
    bool _areSplitPaymentsValid() const;
    double _calculateSplitRemaining() const;
    void _clearVoucher();
    QCoro::Task<> _validateVoucher();
    QCoro::Task<> _showCustomerSelectionDialog();

    CheckoutRequest _manualRequest() const;
    CheckoutBookingData bookingData(const QString &mode) const override;
    CheckoutOutputValues outputValues() const override;
    QCoro::Task<> _processPayment(QString mode);
    // A tap that may book (an output button, "Absenden"): what holds or asks about the seat is
    // answered first, with its wait or its question, never with silence; then `_bookPayment`.
    void _tapToBook(const QString &mode);
    // A move holds the seat: its wait is said and true returned.
    bool _sayMoveHold();
    // The wait of the seat's payment being checked, as the record says it.
    QString _bookingWaitText() const;
    // From a tap that may book: the held card charge booked again, the special booking, or the
    // payment road.
    void _bookPayment(const QString &mode);
    // After the seat's last booking was found not made: "Geprüft, erneut buchen" books, "Abbrechen"
    // nothing.
    QCoro::Task<> _askBeforeBookingAgain(QString mode, UnsettledRequest asked);
    QCoro::Task<> _processSpecialOrder();
    // After the success view's second (two after a split part): the order screen, the staff
    // selection (device lock) or the table map.
    QCoro::Task<> _showSendOptions();
    void redirectAfterCheckout(bool toOrderScreen) override;
    QCoro::Task<> _leaveAfterCheckout(bool toOrderScreen);
    void navigate(const QString &location) override { go(location); }
    QCoro::Task<> leaveAtOnce(QString branchId) override { return leaveAfterOrder(std::move(branchId)); }
    void replaceCart(std::optional<Cart> cart) override { _cart = std::move(cart); }

    void runPostFrameStep();
    // The record changed: a move of the seat began or ended. Ended, the seat's cart is read
    // again, since it may be at the other table now.
    void _followMoveHold();
    // The seat's cart read again, as it is now. A part parked by the split bill was read once and
    // is not read again, and a card charge already taken books what it was taken for.
    void _readCartAgain();
    QCoro::Task<> _loadCart(int attempt = 1);
    void _loadSplitCart();
    QCoro::Task<> _loadSeatInfo();
    QCoro::Task<> _loadPaymentMethods(int attempt = 1);

    QString _branch;
    QString _seat;
    bool _split = false;

    std::optional<PaymentMethod> _selectedPaymentMethod;
    std::optional<QString> _selectedCustomerId;
    bool _isProcessing = false;
    QString _processingStatus;
    bool _isLoading = true;
    bool _isLoadingPaymentMethods = true;
    bool _checkoutSuccess = false;
    std::optional<Cart> _cart;
    std::optional<QString> _error;
    QList<PaymentMethod> _paymentMethods;
    std::optional<QList<CheckoutSplitItem>> _splitItems;
    std::optional<QString> _splitCartId;
    std::optional<Seat> _seatRecord;
    bool _showVoucherInput = false;
    std::optional<QString> _voucherCode;
    double _voucherDiscount = 0;
    QString _voucherCodeText;
    bool _isValidatingVoucher = false;
    std::optional<QString> _voucherError;
    std::optional<double> _voucherRemainingValue;
    std::optional<QString> _voucherType;
    PaymentSplitModel *_splitRows;
    bool _isSplitPayment = false;
    QList<PaymentSplitEntry> _paymentSplits;
    bool _isKioskMode = false;
    bool _isSpecialSeat = false;
    // The question before booking again is open: a second tap asks nothing more.
    bool _askingToBookAgain = false;
    // The wait of the move that holds the seat; empty while none does.
    QString _moveWaitText;

    // The pending waits of the two retried loads; gone with the screen.
    std::unique_ptr<TimerHandle> _cartWait;
    std::unique_ptr<TimerHandle> _paymentMethodsWait;
    std::unique_ptr<TimerHandle> _redirectWait;

    CheckoutBooking *_booking;
    CheckoutOutput *_output;

    // ---- The card charge held by the booking until it is booked ----
    Q_PROPERTY(bool cardChargeHeld READ cardChargeHeld NOTIFY changed)
    Q_PROPERTY(QString heldCardChargeText READ heldCardChargeText NOTIFY changed)

public:
    // A card charge that went through and is not booked yet (see CheckoutBooking).
    using HeldCardCharge = CheckoutBooking::HeldCardCharge;
    bool cardChargeHeld() const { return _booking->cardChargeHeld(); }
    QString heldCardChargeText() const;
    const std::optional<HeldCardCharge> &heldCardCharge() const { return _booking->heldCardCharge(); }
    bool paymentChoiceLocked() const { return cardChargeHeld(); }

private:
    QCoro::Task<> _confirmLeaveWithHeldCharge();
};
