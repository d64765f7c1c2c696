#pragma once

#include "core/models/cart.h"
#include "core/models/checkout_request.h"
#include "features/checkout/checkout_payment_rules.h"
#include "core/models/payment_method.h"
#include "core/models/seat.h"
#include "core/services/payment/payment_request.h"
#include "features/checkout/checkout_receipt.h"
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
#include <exception>
#include <memory>
#include <optional>

class PaymentTerminalProvider;
class TimerHandle;

// The checkout screen of one seat ("/checkout/:branch/:user/:section/:seat", "?split=true" for a
// part parked by the split bill): the cart (or the parked part), the payment methods with the
// branch's last used one, the seat, the figures of the bill and the screen's flags. Declared
// inside CheckoutScreen.qml; tests make one and bind it to their services.
class CheckoutScreenState : public ScreenState {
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
    bool bookingUncertain() const { return _uncertainBooking.has_value(); }

    void setSplitPayment(bool on, QList<PaymentSplitEntry> splits);
    void setVoucher(double discount, std::optional<QString> code);

    // Split payments (checkout_split_payment.cpp). On: one part of the whole amount due with the
    // first method; off: no parts. Rows are addressed by index.
    PaymentSplitModel *splitRows() const { return _splitRows; }
    QVariantList splitMethodChoices() const;
    double _calculateSplitRemaining() const;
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
    const std::optional<double> &voucherRemainingValue() const { return _voucherRemainingValue; }
    const std::optional<QString> &voucherType() const { return _voucherType; }
    Q_INVOKABLE void validateVoucher();
    Q_INVOKABLE void clearVoucher() { _clearVoucher(); }
    QCoro::Task<> _validateVoucher();
    void _clearVoucher();

    // The customer button and its dialog (checkout_customer.cpp).
    QString customerButtonText() const;
    bool hasCustomer() const;
    Q_INVOKABLE void showCustomerSelection();
    Q_INVOKABLE void clearCustomer();
    QCoro::Task<> _showCustomerSelectionDialog();
    // The payment flow's steps: processing with its status line, and the booked state.
    void setProcessing(bool on, const QString &status = {});
    void setCheckoutSuccess();

    // The bill's figures, afresh on every call.
    CheckoutTotals _calculateTotals() const;
    double _calculateAmountDue() const;
    double _calculateSplitTotal() const { return CheckoutRules::splitTotal(_paymentSplits); }
    bool _areSplitPaymentsValid() const;
    static QString _formatCurrency(double amount);

    Q_INVOKABLE static bool isWideLayout(double width) { return CheckoutRules::isWideLayout(width); }
    // A method chip: selects the method, turns split mode off and empties the splits.
    Q_INVOKABLE void selectPaymentMethod(const QString &methodId);
    // The "Gutschein" chip: clears an applied voucher or an open entry, else opens the entry.
    Q_INVOKABLE void voucherChipTapped();
    // The back arrow and the error view's "Zurück": the order screen of the seat, built afresh.
    Q_INVOKABLE void _handleBackFromCheckout();
    // "Zurück zur Übersicht" of the success view.
    Q_INVOKABLE void backToOverview();
    // The output buttons ("print", "qr", "a4-print") and "Absenden" of a special seat.
    Q_INVOKABLE void processPayment(const QString &mode);
    Q_INVOKABLE void processSpecialOrder();
    // "Senden": the dialog of the three sharing channels.
    Q_INVOKABLE void showSendOptions();

    // What the screen leaves behind a booking, on copies of the screen's data: the card roads
    // start them and leave. Toasts show only while the screen is shown; the printing goes on.
    struct OutputValues {
        QString branch;
        QString seat;
        std::optional<QString> seatName;
        CheckoutReceipt::ScreenValues receipt;
    };
    OutputValues _outputValues() const;
    // The customer receipt on the receipt printer; every outcome ends in a toast, never throws.
    static QCoro::Task<> _printReceipt(AppServices &app, Json reply, OutputValues values,
                                       QPointer<CheckoutScreenState> screen);
    // Kitchen and bar slips of units never printed; failures are only logged.
    static QCoro::Task<> _printKitchenReceiptsForUnprintedItems(AppServices &app, OutputValues values);
    // The A4 invoice through the system print dialog; shows its own error toast, then rethrows.
    static QCoro::Task<> _printInvoicePdf(AppServices &app, Json reply, QPointer<CheckoutScreenState> screen);
    // The digital receipt link by "whatsapp", "sms", "email" or the share sheet; never throws.
    static QCoro::Task<> _shareDigitalReceipt(AppServices &app, Json reply, QString mode,
                                              QPointer<CheckoutScreenState> screen);

signals:
    void changed();

protected:
    void start() override;

private:
    // What the booking needs after the request has gone: copies, never the screen.
    struct BookingData {
        QString branch;
        QString seat;
        bool split = false;
        QString mode;
        CheckoutRequest request;
        double voucherDiscount = 0;
        std::optional<QString> voucherCode;
        double grossTotal = 0;
        std::optional<QString> selectedMethodId;
        bool isCash = false;
        OutputValues output;
        // The seat's cart as the screen loaded it: what an unknown outcome is compared against
        // when the whole cart is paid (a part paid compares against a fresh read instead).
        std::optional<Cart> cartBefore;
    };

    CheckoutRequest _manualRequest() const;
    BookingData _bookingData(const QString &mode) const;
    QCoro::Task<> _processPayment(QString mode);
    QCoro::Task<> _processSpecialOrder();
    // From the sending on; runs on the job runner and touches the screen only while it is shown.
    static QCoro::Task<> _book(AppServices &app, BookingData data, QPointer<CheckoutScreenState> screen);
    static QCoro::Task<> _redeemVoucherIfNeeded(AppServices &app, BookingData data, QString orderId,
                                                QPointer<CheckoutScreenState> screen);
    static QCoro::Task<CheckoutPayment::StaffInfo> _getStaffInfo(AppServices &app);
    static QCoro::Task<> _openCashDrawerIfNeeded(AppServices &app, bool isCash);
    // After the success view's second (two after a split part): the order screen, the staff
    // selection (device lock) or the table map.
    QCoro::Task<> _showSendOptions();
    void _redirectAfterCheckout(bool toOrderScreen);
    QCoro::Task<> _leaveAfterCheckout(bool toOrderScreen);

    // ---- A booking whose outcome is unknown (checkout_booking_recovery.cpp) ----
    // Until the seat's cart reloaded from the backend has shown whether the booking exists, no
    // output button books anything: each one reloads and looks again.
    struct UncertainBooking {
        QString prefix; // the road's failure text ("Fehler beim Abschließen: ")
        std::exception_ptr error;
        QString branch;
        QString seat;
        bool split = false;
        Cart before;
        std::optional<QList<CheckoutSplitItem>> paidUnits;
        bool voucherApplied = false;
    };
    static UncertainBooking _uncertainBookingOf(const BookingData &data, const Cart &before, const QString &prefix,
                                                std::exception_ptr error);
    // The cart a booking is compared against: the loaded one for a whole cart, a fresh read of
    // the seat's cart for a part. A failed read fails the booking before anything is sent.
    static QCoro::Task<Cart> _cartBeforeBooking(AppServices &app, BookingData data);
    // Reloads the seat's cart, tells staff what it shows and acts on it: booked ends the road as
    // booked (no receipt: that is printed from the order history), not booked frees the buttons.
    static QCoro::Task<> _settleUncertainBooking(AppServices &app, UncertainBooking booking,
                                                 QPointer<CheckoutScreenState> screen);
    void _recheckUncertainBooking();
    std::optional<UncertainBooking> _uncertainBooking;

    void runPostFrameStep();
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

    // The pending waits of the two retried loads; gone with the screen.
    std::unique_ptr<TimerHandle> _cartWait;
    std::unique_ptr<TimerHandle> _paymentMethodsWait;
    std::unique_ptr<TimerHandle> _redirectWait;

    // ---- Card roads: the terminal and SumUp sales, and a charge held until it is booked ----
    Q_PROPERTY(bool cardChargeHeld READ cardChargeHeld NOTIFY changed)
    Q_PROPERTY(QString heldCardChargeText READ heldCardChargeText NOTIFY changed)

public:
    // A card charge that went through and is not booked yet. While one is held, every output
    // button books it again (never a new sale), the payment choice (methods, split, voucher) is
    // locked and leaving asks first: the card must never be charged twice for one bill.
    struct HeldCardCharge {
        QString providerId; // "sumup" for the SumUp road
        QString displayName;
        std::optional<QString> transactionCode;
        std::optional<double> tipAmount;
        double amount = 0;
    };
    bool cardChargeHeld() const { return _heldCardCharge.has_value(); }
    QString heldCardChargeText() const;
    const std::optional<HeldCardCharge> &heldCardCharge() const { return _heldCardCharge; }
    bool paymentChoiceLocked() const { return cardChargeHeld(); }

    // The sale request of a terminal road; "-tap-to-pay" providers prefer the device's reader.
    PaymentRequest _terminalSaleRequest(const QString &providerId) const;
    // True when this road handled the payment (whatever its outcome), false when the manual road
    // must book it (unknown or unsupported provider).
    QCoro::Task<bool> _processTerminalPayment(QString providerId, QString mode);
    QCoro::Task<> _processSumUpPayment(QString mode);

private:
    struct CardBookingData {
        BookingData booking;
        HeldCardCharge charge;
        double amountDue = 0;
    };
    CardBookingData _cardBookingData(const QString &mode, HeldCardCharge charge) const;
    void _holdCardCharge(HeldCardCharge charge);
    // A held charge: book it again with the button's output mode.
    void _rebookHeldCardCharge(const QString &mode);
    static QCoro::Task<> _runTerminalSale(AppServices &app, QPointer<PaymentTerminalProvider> provider,
                                          PaymentRequest request, CardBookingData data,
                                          QPointer<CheckoutScreenState> screen);
    static QCoro::Task<> _runSumUpSale(AppServices &app, QString orderId, QString title, CardBookingData data,
                                       QPointer<CheckoutScreenState> screen);
    // From the checkout request on, for both card roads; runs on the job runner.
    static QCoro::Task<> _bookCardCharge(AppServices &app, CardBookingData data, QPointer<CheckoutScreenState> screen);
    static void _startOutputsWithoutWaiting(AppServices &app, const Json &reply, const CardBookingData &data,
                                            QPointer<CheckoutScreenState> screen);
    QCoro::Task<> _confirmLeaveWithHeldCharge();

    std::optional<HeldCardCharge> _heldCardCharge;
    // ---- end of the card roads ----
};
