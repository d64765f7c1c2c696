/*
 * Drives the expenses form from opening to a recorded expense. Staff first pass the PIN step,
 * which unlocks submitting; a submit then checks the fields, passes the branch's gate, writes an
 * entry into the record of unsettled requests and only then posts. The reply decides the entry's
 * fate: it is settled when the outcome is known and held open when it is not. The loading flag is
 * shared by the PIN step and the submit, so neither starts while the other runs. Every task can
 * outlive the screen, so after each wait the screen is checked again before its fields are
 * touched.
 */
#include "features/expenses/expenses_screen_state.h"

#include "core/app_services.h"
#include "core/auth/auth_state_provider.h"
#include "core/error/caught_error_text.h"
#include "core/error/message_center.h"
#include "core/dialogs/dialog_service.h"
#include "core/network/api_client.h"
#include "core/error/outcome_unknown_message.h"
#include "core/network/app_error.h"
#include "core/network/request_outcome.h"
#include "core/providers/expense_payment_methods_provider.h"
#include "core/providers/staff_provider.h"
#include "core/routing/route_page.h"
#include "core/utils/clock.h"
#include "core/utils/ids.h"
#include "core/utils/json_reader.h"
#include "core/utils/log.h"
#include "core/utils/recheck_timers.h"
#include "shared/pin/pin_dialogs.h"
#include "features/expenses/expense_form.h"
#include "features/expenses/expense_recheck.h"
#include "shared/widgets/checked_first_guard.h"

#include <QPointer>

namespace {
const QString expensesScreenStateComponent = QStringLiteral("ExpensesScreen");
const QString expensePath = QStringLiteral("/api/expenses/add");

// A fresh GET of the staff of the branch selected at sign-in (not the cached list: a PIN changed
// in the back office counts at once). Only the member asked for is read.
QCoro::Task<StaffMember> fetchStaffMember(ApiClient &client, QString branchId, QString staffId) {
    const HttpReply reply = co_await client.get(StaffProvider::staffPath(branchId));
    const JsonReader reader(reply.data);
    // The ids are compared as JSON values, so an entry whose id is not a string is passed over
    // rather than raising an error. The search ends at the first match, and other members' data is
    // not parsed.
    for (const Json &element : reader.requireArray(QStringLiteral("staff"))) {
        if (element.is_object() && element.contains("id") && element["id"] == toJson(staffId))
            co_return StaffMember::fromJson(element);
    }
    throw AppError(QStringLiteral("Mitarbeiter nicht gefunden"));
}

// Why a send was not let go by the form's gate, when that was the failure.
std::optional<QString> expensesNotSentText(const std::exception_ptr &error) {
    // An exception_ptr does not reveal its type, so the error is thrown again to let the catch
    // clauses sort it. None tells the caller to use its general failure text.
    try {
        std::rethrow_exception(error);
    } catch (const CheckedFirstNotSent &notSent) {
        return notSent.message();
    } catch (...) {
        return std::nullopt;
    }
}
} // namespace

ExpensesScreenState::ExpensesScreenState(QObject *parent)
    : ScreenState(parent), _selectedCategory(ExpenseForm::defaultCategory), _taxRate(ExpenseForm::defaultTaxRate) {}

// A branch set before the start wins over the route's argument.
void ExpensesScreenState::start() {
    // The view leaves the branch to its route: the path parameter, unchanged.
    if (_branchId.isEmpty() && page())
        setBranchId(page()->argument(QStringLiteral("branchId")).toString());
    runTask(_loadPaymentMethods(), expensesScreenStateComponent);
}

void ExpensesScreenState::setBranchId(const QString &branchId) {
    if (_branchId == branchId)
        return;
    _branchId = branchId;
    emit branchIdChanged();
}

QString ExpensesScreenState::verifiedStaffName() const {
    return _verifiedStaff ? _verifiedStaff->fullName() : QStringLiteral("Benutzer");
}

QStringList ExpensesScreenState::categories() const { return ExpenseForm::categories(); }

// The label itself is sent to the backend, so one that is not in the form's list is ignored.
void ExpensesScreenState::selectCategory(const QString &category) {
    if (category == _selectedCategory || !ExpenseForm::categories().contains(category))
        return;
    _selectedCategory = category;
    emit changed();
}

QStringList ExpensesScreenState::taxRateLabels() const {
    QStringList labels;
    for (const ExpenseForm::TaxRate &rate : ExpenseForm::taxRates())
        labels.append(rate.label);
    return labels;
}

int ExpensesScreenState::taxRateIndex() const {
    const QList<ExpenseForm::TaxRate> &rates = ExpenseForm::taxRates();
    for (qsizetype i = 0; i < rates.size(); ++i) {
        // Exact comparison of doubles holds here because the setter copies its value from this
        // same list and the default is written with the same literal. The default 0.2 gives index
        // 1.
        if (rates[i].value == _taxRate)
            return int(i);
    }
    return -1;
}

void ExpensesScreenState::setTaxRateIndex(int index) {
    const QList<ExpenseForm::TaxRate> &rates = ExpenseForm::taxRates();
    // A drop-down without a selection may report -1; that and an index past the end leave the rate
    // as it is.
    if (index < 0 || index >= rates.size() || rates[index].value == _taxRate)
        return;
    _taxRate = rates[index].value;
    emit changed();
}

QVariantList ExpensesScreenState::paymentMethodItems() const {
    QVariantList items;
    for (const ExpensePaymentMethod &method : _paymentMethods) {
        // Cash is tested first, so a method flagged as both cash and card gets the cash icon. One
        // with neither flag gets the wallet.
        const QString icon = method.isCash   ? QStringLiteral("payments")
                             : method.isCard ? QStringLiteral("credit_card")
                                             : QStringLiteral("account_balance_wallet");
        items.append(QVariantMap{{QStringLiteral("id"), method.id},
                                 {QStringLiteral("name"), method.name},
                                 {QStringLiteral("icon"), icon}});
    }
    return items;
}

void ExpensesScreenState::selectPaymentMethod(const QString &id) {
    if (_selectedPaymentMethodId == id)
        return;
    _selectedPaymentMethodId = id;
    emit changed();
}

// Shared by the text fields: the signal goes out only on a real change, which keeps a two-way
// binding from looping. Error texts are left alone until the next validate().
void ExpensesScreenState::setField(QString &field, const QString &text) {
    if (field == text)
        return;
    field = text;
    emit fieldsChanged();
}

// Besides showing progress, the flag is the lock that _showPinDialog() and _submitExpense() test
// before they start.
void ExpensesScreenState::setLoading(bool loading) {
    if (_isLoading == loading)
        return;
    _isLoading = loading;
    emit changed();
}

void ExpensesScreenState::showPinDialog() { runTask(_showPinDialog(), expensesScreenStateComponent); }
void ExpensesScreenState::submitExpense() { runTask(_submitExpense(), expensesScreenStateComponent); }
void ExpensesScreenState::takePicture() { runTask(_takePicture(), expensesScreenStateComponent); }
void ExpensesScreenState::pickImage() { runTask(_pickImage(), expensesScreenStateComponent); }

void ExpensesScreenState::removeImage() {
    if (!_receiptImageUrl)
        return;
    _receiptImageUrl.reset();
    emit changed();
}

// With a page beneath, this one is popped; opened directly, there is nothing to return to, so the
// branch's map is opened instead.
void ExpensesScreenState::goBack() {
    if (!page() || !isShown())
        return;
    if (page()->canPop())
        popPage();
    else
        go(QStringLiteral("/map/") + _branchId);
}

QCoro::Task<> ExpensesScreenState::_loadPaymentMethods() {
    if (!isBound())
        co_return;
    // Becomes null when the screen is destroyed during the wait, which a plain `this` would not
    // show.
    QPointer<ExpensesScreenState> self(this);
    try {
        const QList<ExpensePaymentMethod> methods = co_await services().expensePaymentMethods().read();
        if (!self || !isShown())
            co_return;
        _paymentMethods = methods;
        // The first method marked as default is preselected. Without one the selection stays as it
        // was.
        for (const ExpensePaymentMethod &method : methods) {
            if (method.isDefault) {
                _selectedPaymentMethodId = method.id;
                break;
            }
        }
        emit changed();
    } catch (...) {
        // A failed load is only logged. With no method selected, a submit later asks staff to
        // choose one.
        Log::line(expensesScreenStateComponent, QStringLiteral("Error loading payment methods: ") + caughtErrorText(std::current_exception()));
    }
}

QCoro::Task<> ExpensesScreenState::_showPinDialog() {
    if (!isBound() || _isLoading)
        co_return;
    QPointer<ExpensesScreenState> self(this);
    AppServices &app = services();
    setLoading(true);
    try {
        const AsyncValue<AuthState> &session = app.authState().value();
        if (session.isLoading || !session.data || !session.data->selectedStaffId || !session.data->selectedBranchId)
            throw AppError(QStringLiteral("Nicht angemeldet"));
        // Branch and staff id are passed by value, so the request keeps its own copies even if the
        // session changes while it runs.
        const StaffMember member = co_await fetchStaffMember(app.apiClient(), *session.data->selectedBranchId,
                                                             *session.data->selectedStaffId);
        if (!self || !isShown())
            co_return;
        // A member without a PIN, missing or empty, has nothing to enter and counts as verified at
        // once.
        if (!member.posPin || member.posPin->isEmpty()) {
            _isPinVerified = true;
            _verifiedStaff = member;
            emit changed();
            showAppToast(app.messages(), QStringLiteral("Kein POS-PIN gesetzt – Sie können Ausgaben direkt erfassen."),
                         ToastType::Info);
        } else {
            const bool verified =
                co_await StaffPinDialog::show(app.dialogs(), app.haptics(), *member.posPin, member.fullName());
            // A dialog that ends without a verified PIN changes nothing, so an earlier
            // verification stays in force. Flag and member are set together, because the submit
            // tests the one and takes the name from the other.
            if (verified && self && isShown()) {
                _isPinVerified = true;
                _verifiedStaff = member;
                emit changed();
                showAppToast(app.messages(), QStringLiteral("POS-PIN verifiziert – Sie können jetzt Ausgaben erfassen."),
                             ToastType::Success);
            }
        }
    } catch (...) {
        if (self && isShown())
            showAppToast(app.messages(),
                         QStringLiteral("Fehler bei PIN-Verifizierung: ") + caughtErrorText(std::current_exception()),
                         ToastType::Error);
    }
    if (self && isShown())
        setLoading(false);
}

// Both checks run before the result is formed, so an empty description and an amount of "abc" are
// marked in the same pass. An empty error text means the field is in order.
bool ExpensesScreenState::validate() {
    _descriptionError = ExpenseForm::descriptionError(_description).value_or(QString());
    _amountError = ExpenseForm::amountError(_amount).value_or(QString());
    emit fieldsChanged();
    return _descriptionError.isEmpty() && _amountError.isEmpty();
}

// Sends one expense at most. Whatever stops it before the post leaves the typed input in place,
// and so does a failed post; only a confirmed success clears the form.
QCoro::Task<> ExpensesScreenState::_submitExpense() {
    if (!isBound() || _isLoading || !_isPinVerified)
        co_return;
    if (!validate())
        co_return;
    QPointer<ExpensesScreenState> self(this);
    AppServices &app = services();
    setLoading(true);
    // The branch's gate, not the screen's: it outlives the screen and the run, and this job, which
    // marks the outcome, may outlive the screen too.
    const CheckedFirstGuard gate(app, ExpenseForm::checkedFirst, _branchId);
    // While an earlier expense of this branch is unresolved, staff must first confirm that they
    // checked it. Declining ends the submit with nothing sent and the form usable again.
    if (gate.mustAsk()) {
        const bool checked = co_await gate.askChecked(app.dialogs());
        if (!self || !isShown())
            co_return;
        if (!checked) {
            setLoading(false);
            co_return;
        }
        gate.checked();
    }
    // Copied because keepOpen() may need it after the post, when the screen and its members may be
    // gone. The variables below are declared outside the try because the outer catch reads them.
    const QString branchId = _branchId;
    QString send;
    QDateTime sentAt;
    bool outcomeIsUnknown = false;
    try {
        const AsyncValue<AuthState> &session = app.authState().value();
        if (session.isLoading || !session.data || !session.data->user)
            throw AppError(QStringLiteral("Nicht angemeldet"));
        // Handled without an exception: a toast appears, no entry is written, and the loading flag
        // is released at the end.
        if (!_selectedPaymentMethodId) {
            showAppToast(app.messages(), QStringLiteral("Bitte Zahlungsart auswählen"), ToastType::Error);
        } else {
            const User &user = *session.data->user;
            ExpenseForm::Expense expense;
            expense.date = app.clock().now();
            expense.description = _description;
            expense.category = _selectedCategory;
            // The same parser as in validate(), so "12,50" is sent as 12.5.
            expense.amount = ExpenseForm::parseAmount(_amount).value_or(0.0);
            expense.taxRate = _taxRate;
            expense.paymentMethodId = *_selectedPaymentMethodId;
            expense.supplier = _supplier;
            expense.invoiceNumber = _invoiceNumber;
            expense.notes = _notes;
            expense.branchId = _branchId;
            // Whoever passed the PIN step is named on the expense; the signed-in user is the
            // fallback. The entry's staff id below follows the same order.
            expense.staffName =
                _verifiedStaff ? _verifiedStaff->fullName() : user.firstName + QLatin1Char(' ') + user.lastName;
            expense.receiptImageUrl = _receiptImageUrl;
            // Written down before it leaves: a restart, another screen or other staff find it open.
            sentAt = app.clock().now();
            UnsettledRequest entry;
            entry.sentAt = sentAt;
            // Derived from the same sentAt that keepOpen() and the message to staff use later, so
            // entry, gate and text name one time.
            entry.recheckAt = ExpenseRecheck::settledAt(app, sentAt);
            entry.staffId = _verifiedStaff ? Ids::branchKey(_verifiedStaff->id) : Ids::branchKey(user.id);
            entry.label = ExpenseForm::labelOf(expense.amount, expense.description);
            entry.waitText = ExpenseForm::stillLandingText(RecheckTimers::clockText(entry.recheckAt));
            entry.details = Json{{"amount", expense.amount},
                                 {"category", expense.category.toStdString()},
                                 {"description", expense.description.toStdString()}};
            // The returned id ties the later settle() or keepOpen() to this very entry. An empty
            // one means the gate did not let the send go, so the throw comes before anything is
            // posted and the outcome does not count as unknown.
            send = gate.begin(entry);
            if (send.isEmpty())
                throw CheckedFirstNotSent(CheckedFirstGuard::notSentText(gate.form(), gate.mustAsk()));
            try {
                // An expense is recorded once: the request is never resent.
                ApiClient::Options once;
                once.sendOnce = true;
                const Json body = ExpenseForm::requestBody(expense);
                co_await app.apiClient().post(expensePath, body, once);
            } catch (...) {
                // A failure that proves the expense was not recorded closes the entry, so the next
                // one is not held up. An unclear one keeps it open. Both happen before the rethrow
                // and without looking at the screen, so the record is right even if the screen has
                // been closed.
                outcomeIsUnknown = outcomeUnknown(std::current_exception());
                if (outcomeIsUnknown)
                    ExpenseRecheck::keepOpen(app, branchId, send, sentAt);
                else
                    gate.settle(send);
                throw;
            }
            // Settled before the screen is checked: a success has to close the entry even when
            // nobody is left to see the toast.
            gate.settle(send);
            if (self && isShown()) {
                showAppToast(app.messages(), ExpenseForm::saved, ToastType::Success);
                resetForm();
            }
        }
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        Log::line(expensesScreenStateComponent,
                  QStringLiteral("Error saving the expense") +
                      (outcomeIsUnknown ? QStringLiteral(" (outcome unknown): ") : QStringLiteral(": ")) +
                      caughtErrorText(error));
        if (outcomeIsUnknown) {
            // Told whether or not the screen is still shown: the wait outlives it.
            const QString until = RecheckTimers::clockText(ExpenseRecheck::settledAt(app, sentAt));
            // The message is tied to the gate's key, the same one the held entry is found by.
            showOutcomeUnknownAbout(app.messages(), gate.key(),
                                    outcomeUnknownText(ExpenseForm::saveFailedPrefix,
                                                       ExpenseForm::mayHaveBeenSaved(until), error));
        } else if (self && isShown()) {
            // A send the gate held back shows its own text without the "Fehler beim Speichern"
            // prefix; other errors get the prefix and their text.
            showAppToast(app.messages(), expensesNotSentText(error).value_or(ExpenseForm::saveFailedPrefix + caughtErrorText(error)),
                         ToastType::Error);
        }
    }
    if (self && isShown())
        setLoading(false);
}

// Returns the form to its starting choices after a success. The verification is dropped too, so
// the next expense needs a new PIN step.
void ExpensesScreenState::resetForm() {
    for (QString *field : {&_description, &_amount, &_supplier, &_invoiceNumber, &_notes, &_descriptionError, &_amountError})
        field->clear();
    _isPinVerified = false;
    _verifiedStaff.reset();
    _selectedCategory = ExpenseForm::defaultCategory;
    // The default method is not chosen again: the next expense asks for its payment anew.
    _selectedPaymentMethodId.reset();
    _taxRate = ExpenseForm::defaultTaxRate;
    _receiptImageUrl.reset();
    // Two signals, because text fields with their errors and the remaining state are announced
    // separately.
    emit fieldsChanged();
    emit changed();
}

// Common path of camera and gallery; the source decides only where the image comes from and how
// the messages are worded.
QCoro::Task<> ExpensesScreenState::_pick(ImagePicker::Source source) {
    if (!isBound())
        co_return;
    QPointer<ExpensesScreenState> self(this);
    AppServices &app = services();
    const bool camera = source == ImagePicker::Source::camera;
    try {
        const std::optional<QImage> image = co_await app.imagePicker().pickImage(source);
        // No image is not treated as an error: a receipt picked earlier stays and no message
        // appears.
        if (!image || !self || !isShown())
            co_return;
        // Scaled and re-encoded, so the data URL's "image/jpeg" is true whatever was picked.
        const QByteArray jpeg = encodeJpegForUpload(*image);
        // The picture itself travels inside the expense's JSON body as a data URL, so there is no
        // separate upload that could fail. A new picture replaces the previous one.
        _receiptImageUrl = QStringLiteral("data:image/jpeg;base64,") + QString::fromLatin1(jpeg.toBase64());
        emit changed();
        showAppToast(app.messages(), camera ? QStringLiteral("Foto aufgenommen") : QStringLiteral("Bild ausgewählt"),
                     ToastType::Success);
    } catch (...) {
        if (self && isShown())
            showAppToast(app.messages(),
                         (camera ? QStringLiteral("Fehler beim Aufnehmen: ") : QStringLiteral("Fehler beim Auswählen: ")) +
                             caughtErrorText(std::current_exception()),
                         ToastType::Error);
    }
}
