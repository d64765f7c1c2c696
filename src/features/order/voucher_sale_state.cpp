/*
 * Drives the voucher form from typing to the printed receipt. The setters keep the form and
 * announce each real change through one shared signal; the sale reads the form, records the
 * request at the branch's gate, posts it once and closes the gate when the outcome is proven. A
 * lost outcome leads to a look in the order history and, unless the sale is found there, to a gate
 * kept open for a later re-read. The coroutines can outlive this object, so after a wait they test
 * a QPointer before touching members and work on local copies.
 */
#include "features/order/voucher_sale_state.h"

#include "core/utils/recheck_timers.h"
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
#include "core/utils/exception_text.h"
#include "core/utils/json_reader.h"
#include "core/utils/log.h"
#include "features/order/voucher_sale_rules.h"
#include "features/order/voucher_sale_check.h"
#include "shared/widgets/checked_first_gates.h"
#include "shared/widgets/checked_first_guard.h"

#include <QPointer>
#include <cmath>
#include <QVariantMap>

namespace {
const QString voucherSaleStateComponent = QStringLiteral("OrderScreen");

void voucherSaleStateLog(const QString &message) { Log::line(voucherSaleStateComponent, message); }

// What to check when the sale's reply leaves open whether the backend sold the voucher, and
// when the till settles it.
QString voucherSaleMayHaveHappened(const QString &type, const QDateTime &settledAt) {
    const QString until = RecheckTimers::clockText(settledAt);
    // Only a value voucher's sale is looked up by the till itself, so only this text promises the
    // code; for a percentage voucher staff are asked to check on their own.
    if (type == QLatin1String("value"))
        return QStringLiteral("Der Gutschein wurde eventuell trotzdem verkauft. Um %1 Uhr sieht die Kasse noch einmal "
                              "unter „Rechnungen“ nach und zeigt dann seinen Code; bis dahin wird nicht erneut "
                              "verkauft.")
            .arg(until);
    return QStringLiteral("Der Gutschein wurde eventuell trotzdem verkauft. Bitte ab %1 Uhr unter „Rechnungen“ "
                          "prüfen, ob der Verkauf dort erscheint, bevor Sie erneut verkaufen.")
        .arg(until);
}
} // namespace

VoucherSaleState::VoucherSaleState(QObject *parent) : QObject(parent) {}

// Has to come before loading methods or calling sellVoucher directly, as both dereference the
// services unchecked. The services are kept as a plain pointer and are not owned here.
void VoucherSaleState::bind(AppServices &services, Context context) {
    _services = &services;
    _context = std::move(context);
}

// A type other than the two known ones is dropped silently, which lets the label and hint treat
// everything that is not "value" as a percentage. The amount stays as it is: 50 euros become 50
// percent.
void VoucherSaleState::setVoucherType(const QString &type) {
    if (type == _voucherType || (type != QStringLiteral("value") && type != QStringLiteral("percentage")))
        return;
    _voucherType = type;
    emit changed();
}

// Text and number are kept side by side, so the field shows exactly what was typed while the sale
// uses the parsed value. "25," shows as typed and counts as 25; "abc" counts as 0 and is refused
// when selling.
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

// The view gets only id and name; its choice comes back as an id through selectPaymentMethod.
QVariantList VoucherSaleState::paymentMethodsForView() const {
    QVariantList list;
    for (const PaymentMethod &method : _paymentMethods)
        list.append(QVariantMap{{QStringLiteral("id"), method.id}, {QStringLiteral("name"), method.name}});
    return list;
}

QString VoucherSaleState::selectedPaymentMethodId() const {
    return _selectedPaymentMethod ? _selectedPaymentMethod->id : QString();
}

// An id that is not in the loaded list leaves the earlier choice standing and sends no signal.
void VoucherSaleState::selectPaymentMethod(const QString &id) {
    for (const PaymentMethod &method : _paymentMethods) {
        if (method.id == id) {
            _selectedPaymentMethod = method;
            emit changed();
            return;
        }
    }
}

// The coroutine runs at once up to its first wait and sets the selling flag before that, so a
// second tap already finds the flag set and starts nothing.
void VoucherSaleState::sell() {
    if (_services && !_isSellingVoucher)
        _tasks.run(sellVoucher(), voucherSaleStateComponent);
}

void VoucherSaleState::copyCode() {
    if (!_services || !_lastVoucherCode)
        return;
    _services->clipboard().setText(*_lastVoucherCode);
    showSnackBarText(_services->messages(), QStringLiteral("Code kopiert"));
}

// The list and the preselected method are replaced together, and only if the screen is still shown
// when the answer comes. After a failure the earlier list stays.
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
    // The pointer is tested first because isShown reads members of this object.
    if (!self || !isShown())
        co_return;
    _isLoadingPaymentMethods = false;
    emit changed();
}

// Passes through form checks, the gate's question, recording, sending and settling. A failure
// before the request is recorded leaves nothing to settle; after that, each error either closes
// the entry or goes on to the check for an unknown outcome below.
QCoro::Task<> VoucherSaleState::sellVoucher() {
    AppServices &app = *_services;
    if (!_selectedPaymentMethod) {
        showSnackBarText(app.messages(), QStringLiteral("Bitte Zahlungsmethode auswählen"), ErrorColors::orange);
        co_return;
    }
    // Written as a negated comparison so that a NaN would be refused as well as 0 and negative
    // amounts.
    if (!(_voucherAmount > 0)) {
        showSnackBarText(app.messages(), QStringLiteral("Bitte einen gültigen Betrag eingeben"), ErrorColors::orange);
        co_return;
    }
    QPointer<VoucherSaleState> self(this);
    // Set before the first wait, since sell() relies on it to keep a second sale from starting.
    _isSellingVoucher = true;
    emit changed();
    // The branch's gate, not the screen's: it outlives the screen and the run, and this job, which
    // marks the outcome, may outlive the screen too.
    const CheckedFirstGuard gate(app, VoucherSaleCheck::gateForm(), _context.branchId);
    // An earlier sale of this branch is still open, so staff must confirm that they checked before
    // another voucher is sold. Declining ends the run here, with nothing recorded or sent.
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
    // Stays empty until the gate has taken the entry. The error handling below uses that to tell a
    // failure before sending from one that may have reached the backend.
    QString send; // the sale's id at the gate, once it goes out
    QDateTime sentAt;
    // Copies: the screen may be gone when the reply comes.
    const QString branchId = _context.branchId;
    const QString seatId = _context.seatId;
    const QString type = _voucherType;
    const double amount = _voucherAmount;
    // Taken before the waits, so a receipt printed later for this sale carries the amount and
    // payment name of this moment. The other receipt inputs are left at their defaults here.
    VoucherSaleRules::ReceiptInputs receiptForm;
    receiptForm.formAmount = _voucherAmount;
    if (_selectedPaymentMethod)
        receiptForm.paymentName = _selectedPaymentMethod->name;
    // Without a kiosk callback the till counts as not in kiosk mode, and the table name is shown.
    receiptForm.showTableName = !(_context.isKioskMode && _context.isKioskMode());
    // C++ does not allow co_await inside a catch handler, so the error is carried out of it and
    // the order history is read after the try block.
    std::exception_ptr unknown;
    try {
        const std::optional<AuthState> session = app.authState().notifier().state();
        const CurrentStaff member = co_await app.currentStaff().read();
        // Nothing has been recorded or sent yet, so the run can simply end; past this point the
        // form's fields are read from this object.
        if (!self)
            co_return;
        const StaffIdentity staff = staffIdentity(member, session, QStringLiteral("POS"));
        const VoucherSaleRules::Sale sale{_voucherType, _voucherAmount, _selectedPaymentMethod->id, _customerName,
                                          _customerEmail};
        // Written down before it leaves: a restart, another screen or other staff find it open.
        sentAt = app.clock().now();
        // The id is empty because the gate gives it only in begin; this copy serves just to
        // produce the entry's details.
        const PendingVoucherSale pending{branchId, seatId, type, amount, sentAt, QString(), receiptForm};
        UnsettledRequest entry;
        entry.sentAt = sentAt;
        entry.recheckAt = VoucherSaleCheck::settledAt(app, sentAt);
        entry.staffId = staff.id;
        entry.label = VoucherSaleCheck::labelOf(type, amount);
        entry.waitText = VoucherSaleCheck::waitText(type, entry.recheckAt);
        entry.details = pending.details();
        // Must happen before the post, so that an open entry exists for as long as the reply is
        // outstanding. An empty id means the gate did not take the entry; the exception then skips
        // the post and has its own handler, where nothing needs settling.
        send = gate.begin(entry);
        if (send.isEmpty())
            throw CheckedFirstNotSent(CheckedFirstGuard::notSentText(VoucherSaleCheck::gateForm(), gate.mustAsk()));
        // Sells a voucher for money: sent once, a lost reply is never followed by a copy.
        ApiRequestOptions once;
        once.sendOnce = true;
        const QString salePath = QStringLiteral("/api/pos/voucher/sell");
        const Json body = VoucherSaleRules::saleBody(sale, branchId, staff);
        const HttpReply reply = co_await app.apiClient().post(salePath, body, once);
        // A 2xx this till cannot read: the voucher may be sold.
        if (reply.statusCode != 200 || !reply.data.is_object())
            throw OutcomeUnknownError(QStringLiteral("Voucher sale failed"));
        // The reply proves the sale, so the entry is closed before the code is read or the screen
        // is tested. Otherwise a screen left in the meantime would leave a finished sale open at
        // the gate.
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
        // Catches printing errors itself, so a printer failure is not reported as a failed sale.
        co_await printVoucherReceiptFromSaleResponse(reply.data);
    } catch (const CheckedFirstNotSent &notSent) {
        voucherSaleStateLog(QStringLiteral("Voucher not sold: ") + notSent.message());
        if (self && isShown())
            showSnackBarText(app.messages(), notSent.message(), ErrorColors::red);
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        voucherSaleStateLog(QStringLiteral("Error selling voucher: ") + exceptionText(error));
        // Three cases: with an id and an unclear error, such as a lost connection, the entry stays
        // open and is examined below; with an id and a clear failure it is closed, so the next
        // sale need not ask; without an id there is no entry to close.
        if (!send.isEmpty() && outcomeUnknown(error))
            unknown = error;
        else if (!send.isEmpty())
            gate.settle(send);
        if (!unknown && self && isShown())
            showSnackBarText(app.messages(), QStringLiteral("Fehler beim Gutscheinverkauf"), ErrorColors::red);
    }
    if (unknown) {
        // Built again, now with the gate's id, so that the follow-up can be tied to the recorded
        // entry.
        const PendingVoucherSale pending{branchId, seatId, type, amount, sentAt, send, receiptForm};
        // A value voucher's sale is an invoice: the order history tells whether it was made.
        VoucherSaleCheck::Look look;
        // For a percentage voucher the look keeps its initial "notRead" and the sale goes straight
        // to being kept open.
        if (type == QLatin1String("value")) {
            QCoro::Task<VoucherSaleCheck::Look> looking =
                VoucherSaleCheck::lookInOrderHistory(app, branchId, seatId, sentAt, amount);
            look = co_await std::move(looking);
        }
        // Even a clear "not there" keeps the gate open: the backend may still carry out the
        // request after this look. Only a sale that was found ends the matter now.
        if (look.outcome != VoucherSaleCheck::Look::Outcome::sold) {
            // Settled off the screen, which staff may leave: the sale may still land.
            VoucherSaleCheck::keepOpen(app, pending);
            const QString hint = voucherSaleMayHaveHappened(type, VoucherSaleCheck::settledAt(app, sentAt));
            VoucherSaleCheck::tellUnknown(
                app, branchId, outcomeUnknownText(QStringLiteral("Fehler beim Gutscheinverkauf: "), hint, unknown));
        } else if (!gate.settle(send)) {
            // Another look has handed it over already.
        } else if (!self || !isShown()) {
            // Staff have left: the code and the receipt reach them wherever they are.
            const Json sale = *look.sale;
            // Works on the local copies and the found sale alone, as this object may no longer
            // exist.
            co_await VoucherSaleCheck::handOver(app, pending, sale, true);
        } else {
            const Json sale = *look.sale;
            // A sale found without a code still counts as sold; the message then points staff to
            // "Rechnungen" instead.
            _lastVoucherCode = JsonReader(sale, QStringLiteral("voucher sale")).nullableString(QStringLiteral("code"));
            emit changed();
            const QString found = QStringLiteral("Geprüft: Der Gutschein wurde verkauft, obwohl die Antwort ausblieb "
                                                 "(Rechnung %1). Code: %2")
                                      .arg(JsonText::asText(sale.value("invoiceNumber", Json())),
                                           _lastVoucherCode.value_or(QStringLiteral("siehe „Rechnungen“")));
            CheckedFirstGates::of(app).found(gate.key(), found);
            showSnackBarText(app.messages(), found, successGreen);
            co_await printVoucherReceiptFromSaleResponse(sale);
        }
    }
    if (!self || !isShown())
        co_return;
    // Cleared only after the look and the printing have ended, so the sell button does nothing
    // until then.
    _isSellingVoucher = false;
    emit changed();
}

// Serves both the direct reply and a sale found in the order history. The reply is taken by value,
// so it lives in the coroutine's frame and survives the waits.
QCoro::Task<> VoucherSaleState::printVoucherReceiptFromSaleResponse(Json reply) {
    QPointer<VoucherSaleState> self(this);
    AppServices &app = *_services;
    // Copies: the screen may be gone after the first wait.
    const QString branchId = _context.branchId;
    VoucherSaleRules::ReceiptInputs form;
    form.formAmount = _voucherAmount;
    if (_selectedPaymentMethod)
        form.paymentName = _selectedPaymentMethod->name;
    form.showTableName = !(_context.isKioskMode && _context.isKioskMode());
    try {
        // A result without a print is told in orange and an exception in red, but neither touches
        // the sale, whose gate was settled before this call. The form's amount counts only if the
        // reply brings none.
        const ReceiptResult result = co_await VoucherSaleCheck::printReceipt(app, std::move(reply), branchId, form);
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
