#include "features/order/voucher_sale_state.h"

#include "core/app_services.h"
#include "core/auth/auth_state_provider.h"
#include "core/config/api_config.h"
#include "core/error/caught_error_text.h"
#include "core/error/error_info.h"
#include "core/error/snack_text.h"
#include "core/dialogs/dialog_service.h"
#include "core/models/order.h"
#include "core/network/api_client.h"
#include "core/utils/clock.h"
#include "core/error/outcome_unknown_message.h"
#include "core/network/app_error.h"
#include "core/network/request_outcome.h"
#include "core/platform/clipboard.h"
#include "core/providers/current_staff_provider.h"
#include "core/services/printer_provider.h"
#include "core/services/closing_receipt_printing.h"
#include "core/services/document_printing.h"
#include "core/services/payment_service.h"
#include "core/utils/detached.h"
#include "core/utils/exception_text.h"
#include "core/utils/json_reader.h"
#include "core/utils/log.h"
#include "features/order/voucher_sale_rules.h"
#include "shared/widgets/checked_first_guard.h"

#include <QPointer>
#include <cmath>
#include <QVariantMap>

namespace {
const QString voucherSaleStateComponent = QStringLiteral("OrderScreen");

void voucherSaleStateLog(const QString &message) { Log::line(voucherSaleStateComponent, message); }

// What to check when the sale's reply leaves open whether the backend sold the voucher.
const QString voucherSaleMayHaveHappened =
    QStringLiteral("Der Gutschein wurde eventuell trotzdem verkauft. Bitte zuerst unter „Rechnungen“ prüfen, "
                   "ob der Verkauf dort erscheint, bevor Sie erneut verkaufen.");

// The sale's gate, one per branch: open while a sale's outcome is, and the order history did not
// show it.
const CheckedFirstForm voucherSaleCheckedFirst{QStringLiteral("voucher-sale"), QStringLiteral("der Gutschein"),
                                               QStringLiteral("unter „Rechnungen“ bzw. in der „Administration“")};
} // namespace

VoucherSaleState::VoucherSaleState(QObject *parent) : QObject(parent) {}

void VoucherSaleState::bind(AppServices &services, Context context) {
    _services = &services;
    _context = std::move(context);
}

void VoucherSaleState::setVoucherType(const QString &type) {
    if (type == _voucherType || (type != QStringLiteral("value") && type != QStringLiteral("percentage")))
        return;
    _voucherType = type;
    emit changed();
}

void VoucherSaleState::setAmountText(const QString &text) {
    if (text == _amountText)
        return;
    _amountText = text;
    _voucherAmount = VoucherSaleRules::parseAmount(text);
    emit changed();
}

void VoucherSaleState::setCustomerName(const QString &name) {
    if (name == _customerName)
        return;
    _customerName = name;
    emit changed();
}

void VoucherSaleState::setCustomerEmail(const QString &email) {
    if (email == _customerEmail)
        return;
    _customerEmail = email;
    emit changed();
}

QString VoucherSaleState::amountLabel() const {
    return _voucherType == QStringLiteral("value") ? QStringLiteral("Betrag (€)") : QStringLiteral("Rabatt (%)");
}

QString VoucherSaleState::amountHint() const {
    return _voucherType == QStringLiteral("value") ? QStringLiteral("50.00") : QStringLiteral("10");
}

QVariantList VoucherSaleState::paymentMethodsForView() const {
    QVariantList list;
    for (const PaymentMethod &method : _paymentMethods)
        list.append(QVariantMap{{QStringLiteral("id"), method.id}, {QStringLiteral("name"), method.name}});
    return list;
}

QString VoucherSaleState::selectedPaymentMethodId() const {
    return _selectedPaymentMethod ? _selectedPaymentMethod->id : QString();
}

void VoucherSaleState::selectPaymentMethod(const QString &id) {
    for (const PaymentMethod &method : _paymentMethods) {
        if (method.id == id) {
            _selectedPaymentMethod = method;
            emit changed();
            return;
        }
    }
}

void VoucherSaleState::sell() {
    if (_services && !_isSellingVoucher)
        runDetached(sellVoucher(), voucherSaleStateComponent);
}

void VoucherSaleState::copyCode() {
    if (!_services || !_lastVoucherCode)
        return;
    _services->clipboard().setText(*_lastVoucherCode);
    showSnackBarText(_services->messages(), QStringLiteral("Code kopiert"));
}

QCoro::Task<> VoucherSaleState::loadPaymentMethods() {
    QPointer<VoucherSaleState> self(this);
    AppServices &app = *_services;
    _isLoadingPaymentMethods = true;
    emit changed();
    try {
        const VoucherSaleRules::MethodChoice choice =
            VoucherSaleRules::offeredMethods(co_await app.paymentService().getPaymentMethods());
        if (self && isShown()) {
            _paymentMethods = choice.methods;
            _selectedPaymentMethod = choice.selected;
        }
    } catch (...) {
        voucherSaleStateLog(QStringLiteral("❌ Payment methods for the voucher sale: ") + exceptionText(std::current_exception()));
        if (self && isShown())
            showSnackBarText(app.messages(), QStringLiteral("Zahlungsmethoden konnten nicht geladen werden"),
                             ErrorColors::red);
    }
    if (!self || !isShown())
        co_return;
    _isLoadingPaymentMethods = false;
    emit changed();
}

QCoro::Task<> VoucherSaleState::sellVoucher() {
    AppServices &app = *_services;
    if (!_selectedPaymentMethod) {
        showSnackBarText(app.messages(), QStringLiteral("Bitte Zahlungsmethode auswählen"), ErrorColors::orange);
        co_return;
    }
    if (!(_voucherAmount > 0)) {
        showSnackBarText(app.messages(), QStringLiteral("Bitte einen gültigen Betrag eingeben"), ErrorColors::orange);
        co_return;
    }
    QPointer<VoucherSaleState> self(this);
    _isSellingVoucher = true;
    emit changed();
    // The branch's gate, not the screen's: it outlives the screen, and this job, which marks the
    // outcome, may outlive the screen too.
    const CheckedFirstGuard gate(app, voucherSaleCheckedFirst, _context.branchId);
    if (gate.mustAsk()) {
        const bool checked = co_await gate.askChecked(app.dialogs());
        if (!self || !isShown())
            co_return;
        if (!checked) {
            _isSellingVoucher = false;
            emit changed();
            co_return;
        }
        gate.checked();
    }
    quint64 send = 0; // the sale's number at the gate, once it goes out
    QDateTime sentAt;
    // Copies: the screen may be gone when the reply comes.
    const QString branchId = _context.branchId;
    const QString seatId = _context.seatId;
    const QString type = _voucherType;
    const double amount = _voucherAmount;
    std::exception_ptr unknown;
    try {
        const std::optional<AuthState> session = app.authState().notifier().state();
        const CurrentStaff member = co_await app.currentStaff().read();
        if (!self)
            co_return;
        const StaffIdentity staff = staffIdentity(member, session, QStringLiteral("POS"));
        const VoucherSaleRules::Sale sale{_voucherType, _voucherAmount, _selectedPaymentMethod->id, _customerName,
                                          _customerEmail};
        // Sells a voucher for money: sent once, a lost reply is never followed by a copy.
        ApiRequestOptions once;
        once.sendOnce = true;
        send = gate.begin();
        sentAt = app.clock().now();
        const QString salePath = QStringLiteral("/api/pos/voucher/sell");
        const Json body = VoucherSaleRules::saleBody(sale, branchId, staff);
        const HttpReply reply = co_await app.apiClient().post(salePath, body, once);
        // A 2xx this till cannot read: the voucher may be sold.
        if (reply.statusCode != 200 || !reply.data.is_object())
            throw OutcomeUnknownError(QStringLiteral("Voucher sale failed"));
        gate.settle(send);
        const std::optional<QString> code = JsonReader(reply.data, QStringLiteral("voucher sale"))
                                                .nullableString(QStringLiteral("code"));
        if (!self)
            co_return;
        _lastVoucherCode = code;
        emit changed();
        if (isShown())
            showSnackBarText(app.messages(), QStringLiteral("Gutschein verkauft! Code: ") + code.value_or(QString()),
                             successGreen);
        co_await printVoucherReceiptFromSaleResponse(reply.data);
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        voucherSaleStateLog(QStringLiteral("Error selling voucher: ") + exceptionText(error));
        if (send)
            gate.ended(send);
        if (send && outcomeUnknown(error))
            unknown = error;
        else if (send)
            gate.settle(send);
        if (!unknown && self && isShown())
            showSnackBarText(app.messages(), QStringLiteral("Fehler beim Gutscheinverkauf"), ErrorColors::red);
    }
    if (unknown) {
        // A value voucher's sale is an invoice: the order history tells whether it was made.
        std::optional<Json> found;
        if (type == QLatin1String("value"))
            found = co_await findSaleInOrderHistory(app, branchId, seatId, sentAt, amount);
        if (found)
            gate.settle(send);
        if (!self)
            co_return;
        if (found) {
            _lastVoucherCode = JsonReader(*found, QStringLiteral("voucher sale")).nullableString(QStringLiteral("code"));
            emit changed();
            if (isShown())
                showSnackBarText(app.messages(),
                                 QStringLiteral("Geprüft: Der Gutschein wurde verkauft, obwohl die Antwort ausblieb "
                                                "(Rechnung %1). Code: %2")
                                     .arg(JsonText::asText((*found)["invoiceNumber"]),
                                          _lastVoucherCode.value_or(QStringLiteral("siehe „Rechnungen“"))),
                                 successGreen);
            co_await printVoucherReceiptFromSaleResponse(*found);
        } else if (isShown()) {
            showOutcomeUnknown(app.messages(), outcomeUnknownText(QStringLiteral("Fehler beim Gutscheinverkauf: "),
                                                                  voucherSaleMayHaveHappened, unknown));
        }
    }
    if (!self || !isShown())
        co_return;
    _isSellingVoucher = false;
    emit changed();
}

QCoro::Task<std::optional<Json>> VoucherSaleState::findSaleInOrderHistory(AppServices &app, QString branchId,
                                                                          QString seatId, QDateTime sentAt,
                                                                          double amount) {
    const QString seat = seatId.section(QLatin1Char('/'), -1);
    QList<Order> matches;
    try {
        const HttpReply reply = co_await app.apiClient().get(QStringLiteral("/api/pos/orders/") + branchId);
        // The backend dates its invoices to the second.
        const QDateTime sent = sentAt.addMSecs(-sentAt.time().msec());
        const OrderListRead read = Order::listFromReply(reply.data);
        if (!read.unreadable.isEmpty()) {
            // An unreadable invoice may be the sale: neither finding nor missing it is certain.
            voucherSaleStateLog(QStringLiteral("Order history has %1 unreadable invoice(s) after a voucher sale")
                                    .arg(read.unreadable.size()));
            co_return std::nullopt;
        }
        for (const Order &order : read.orders) {
            if (order.seatId.section(QLatin1Char('/'), -1) == seat && !order.isCanceled &&
                std::llround(order.total * 100) == std::llround(amount * 100) && order.createdAtDate() >= sent)
                matches.append(order);
        }
    } catch (...) {
        voucherSaleStateLog(QStringLiteral("Order history not read after a voucher sale: ") +
                            exceptionText(std::current_exception()));
        co_return std::nullopt;
    }
    voucherSaleStateLog(QStringLiteral("Voucher sales of %1 since the lost reply: %2").arg(seat).arg(matches.size()));
    if (matches.size() != 1)
        co_return std::nullopt;
    const Order &order = matches.first();
    Json sale = Json::object();
    // The invoice's one line names the voucher ("Gutschein GUT-2026-0101").
    const QString prefix = QStringLiteral("Gutschein ");
    if (!order.items.isEmpty() && order.items.first().productName.startsWith(prefix))
        sale["code"] = order.items.first().productName.mid(prefix.size()).trimmed().toStdString();
    sale["invoiceNumber"] = order.fullInvoiceNumber().toStdString();
    sale["amount"] = order.total;
    co_return sale;
}

QCoro::Task<> VoucherSaleState::printVoucherReceiptFromSaleResponse(Json reply) {
    QPointer<VoucherSaleState> self(this);
    AppServices &app = *_services;
    const QString branchId = _context.branchId; // the screen may be gone after the first wait
    try {
        const CurrentStaff member = co_await app.currentStaff().read();
        const std::optional<Json> branch = co_await app.printerProviders().branchDetailsProvider().read(branchId);
        if (!self)
            co_return;
        VoucherSaleRules::ReceiptInputs inputs;
        inputs.formAmount = _voucherAmount;
        if (_selectedPaymentMethod)
            inputs.paymentName = _selectedPaymentMethod->name;
        inputs.branch = branch;
        inputs.staffName = staffIdentity(member, app.authState().notifier().state(), QStringLiteral("POS")).name;
        inputs.now = app.clock().now();
        inputs.showTableName = !(_context.isKioskMode && _context.isKioskMode());
        inputs.baseUrl = app.apiConfig().baseUrl();
        const CustomerReceipt receipt = VoucherSaleRules::voucherReceipt(reply, inputs);

        ReceiptTarget target;
        target.backend = ClosingReceiptPrinting::backendPrinterOf(branch);
        target.route = ReceiptRoute::voucherSale;
        const ReceiptResult result = co_await printCustomerReceipt(app.printing(), receipt, std::move(target));
        if (!result.printed && self && isShown())
            showSnackBarText(app.messages(), receiptResultText(result, ReceiptWording::marked), ErrorColors::orange);
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        voucherSaleStateLog(QStringLiteral("Error printing voucher receipt: ") + exceptionText(error));
        if (self && isShown())
            showSnackBarText(app.messages(), QStringLiteral("Fehler beim Drucken: ") + caughtErrorText(error),
                             ErrorColors::red);
    }
}
