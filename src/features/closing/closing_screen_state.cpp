/*
 * Drives the day closing screen of one branch: it copies cached closing results into the fields
 * QML reads, and creates and prints closings. Cache signals lead to watch(), which requests what
 * the shown view needs and then rebuilds that view; _selectedTurnoverId decides between main and
 * detail view. A creation reads the stored ids, places a hold on the branch, sends the request,
 * and then either releases the hold or hands it to a later recheck. The coroutines can outlast the
 * screen, so after a wait they test a QPointer and isShown() before touching it.
 */
#include "features/closing/closing_screen_state.h"

#include "core/app_services.h"
#include "core/auth/auth_state_provider.h"
#include "core/error/caught_error_text.h"
#include "core/error/message_center.h"
#include "core/network/booking_post.h"
#include "core/network/api_client.h"
#include "core/error/outcome_unknown_message.h"
#include "core/network/request_failure.h"
#include "core/network/request_outcome.h"
#include "core/providers/closing_providers.h"
#include "core/routing/route_page.h"
#include "core/services/unsettled_closures.h"
#include "core/error/settling_message.h"
#include "core/utils/recheck_timers.h"
#include "features/closing/turnover_receipt_printing.h"
#include "core/utils/ids.h"
#include "core/error/snack_text.h"
#include "core/utils/log.h"
#include "features/closing/closing_texts.h"
#include "features/closing/closing_view_model.h"
#include "features/closing/create_turnover_dialog_state.h"
#include "shared/closures/closure_create.h"
#include "shared/closures/closure_recheck.h"
#include "shared/widgets/checked_first_guard.h"
#include "core/dialogs/dialog_service.h"
#include "core/network/app_error.h"
#include "core/utils/clock.h"

#include <QPointer>

namespace {
const QString closingScreenStateComponent = QStringLiteral("Closing");
const QString createPath = QStringLiteral("/api/pos/turnover/create");
const QString noNewOrders = QStringLiteral("No new orders");
const QColor errorRed(0xF4, 0x43, 0x36);

using JsonText::asText;

// The held text, the creation and the recheck each build their own object here, so they agree on
// kind, question and texts for a branch.
ClosureCreate dayClosingCreate(AppServices &app, const QString &branchId) {
    return ClosureCreate(app,
                         {UnsettledClosures::Kind::dayClosing, DayClosingRecheck::askFirstForm(),
                          ClosingCreateTexts::held, ClosingCreateTexts::failedPrefix,
                          ClosingCreateTexts::mayHaveHappened, ClosingCreateTexts::notWritten},
                         branchId);
}

void showCreationToast(MessageCenter &messages, const QString &text, const QColor &color) {
    SnackBar toast;
    toast.text = text;
    toast.backgroundColor = color;
    toast.duration = std::chrono::milliseconds(4000);
    showAppToastFromSnackBar(messages, toast);
}

// The success message: the included order count when the reply gives one.
QString creationSuccessText(const Json &reply, bool printLater) {
    // A reply that is no object, or one with a missing or null count, only loses the sentence
    // about the orders; the success itself is still told.
    QString text = QStringLiteral("Tagesabschluss erfolgreich erstellt!");
    if (reply.is_object() && reply.contains("turnoverData") && reply["turnoverData"].is_object() &&
        reply["turnoverData"].contains("includedOrderCount") && !reply["turnoverData"]["includedOrderCount"].is_null())
        text += QStringLiteral(" ") + asText(reply["turnoverData"]["includedOrderCount"]) +
                QStringLiteral(" Bestellungen eingeschlossen.");
    if (printLater)
        text += QStringLiteral(" Bon bitte in der Liste über „Bon drucken“ drucken.");
    return text;
}

QString errorText(const std::exception_ptr &error) { return QStringLiteral("Fehler: ") + caughtErrorText(error); }

// The view of one load: a spinner only while the key has no result yet; a reload keeps showing
// the previous data or error until the new result arrives; a failed reload shows the error.
template <typename T> QString viewStateOf(const AsyncValue<T> &value) {
    // The error is asked first: a value holding both an error and earlier data has to count as an
    // error.
    if (value.hasError())
        return QStringLiteral("error");
    if (value.hasData())
        return QStringLiteral("data");
    return QStringLiteral("loading");
}
} // namespace

ClosingScreenState::ClosingScreenState(QObject *parent) : ScreenState(parent) {}

// Only stores the branch and notifies; the loads begin with start() or the next watch().
void ClosingScreenState::setBranchId(const QString &branchId) {
    if (_branchId == branchId)
        return;
    _branchId = branchId;
    emit changed();
}

void ClosingScreenState::start() {
    if (RoutePage *routePage = page())
        _branchId = routePage->argument(QStringLiteral("branchId")).toString();
    // Branch and date together form the key of the live figures, so both have to be set before
    // watch() runs below.
    _selectedDate = services().clock().now();
    ClosingProviders &providers = services().closingProviders();
    // One handler serves all three caches. refresh() and retryHistory() only invalidate and never
    // call watch() themselves; it is through these connections that the shown view requests its
    // data again.
    for (KeyedCacheSignals *notifier : {providers.closingData().notifier(), providers.turnoverDetail().notifier(),
                                        providers.turnoverHistory().notifier()})
        connect(notifier, &KeyedCacheSignals::changed, this, [this] { watch(); });
    // The branch's wait may begin or end while the screen is shown.
    connect(&services().unsettledClosures(), &UnsettledClosures::changed, this, [this] { emit changed(); });
    watch();
}

QString ClosingScreenState::title() const {
    return detailView() ? QStringLiteral("Tagesabschluss Detail") : QStringLiteral("Tagesabschluss");
}

QString ClosingScreenState::formattedDate() const { return _selectedDate.toString(QStringLiteral("yyyy-MM-dd")); }

QString ClosingScreenState::closingDataKey() const {
    return ClosingProviders::closingDataKey(_branchId, formattedDate());
}

// While the figures load or have failed, the panel is an empty map and the button stays off. A
// hold on the branch is not considered here, because the button then has to stay usable to say how
// long to wait.
bool ClosingScreenState::createEnabled() const {
    return _dayState == QLatin1String("data") && _dayPanel.value(QStringLiteral("open")).toBool() &&
           !_isCreating;
}

// Only the shown view's loads are requested. Leaving the detail view therefore has to call watch()
// again, or the main view could be without its figures.
void ClosingScreenState::watch() {
    if (!isBound())
        return;
    ClosingProviders &providers = services().closingProviders();
    if (_selectedTurnoverId) {
        providers.turnoverDetail().ensureLoaded(*_selectedTurnoverId);
    } else {
        providers.closingData().ensureLoaded(closingDataKey());
        providers.turnoverHistory().ensureLoaded(_branchId);
    }
    rebuild();
}

// Fields of the hidden view keep their last values until that view is shown again. The single
// signal at the end covers all the properties, so QML reads them after the rebuild is complete.
void ClosingScreenState::rebuild() {
    if (_selectedTurnoverId) {
        rebuildDetail();
    } else {
        rebuildDay();
        rebuildHistory();
    }
    emit changed();
}

void ClosingScreenState::rebuildDay() {
    const AsyncValue<ClosingData> value = services().closingProviders().closingData().peek(closingDataKey());
    _dayState = viewStateOf(value);
    // The data may be dereferenced only once the state is "data"; in the other states the old
    // panel is cleared so that no stale figures remain behind a spinner or an error.
    _dayPanel = _dayState == QLatin1String("data") ? ClosingViewModel::dayPanel(*value.data) : QVariantMap();
}

void ClosingScreenState::rebuildHistory() {
    const AsyncValue<TurnoverHistory> value = services().closingProviders().turnoverHistory().peek(_branchId);
    const QString state = viewStateOf(value);
    _historyErrorText = state == QLatin1String("error") ? errorText(value.error) : QString();
    // Cleared in every state, so an error or a spinner never comes with cards of an earlier load.
    _historyCards.clear();
    if (state == QLatin1String("data")) {
        // Read once, so that all cards are built against the same moment.
        const QDateTime now = services().clock().now();
        for (const TurnoverHistoryEntry &entry : *value.data)
            _historyCards.append(ClosingViewModel::historyCard(entry, now));
        // "empty" arises only from a successful load without entries; loading and error keep their
        // own names.
        _historyState = _historyCards.isEmpty() ? QStringLiteral("empty") : QStringLiteral("list");
    } else {
        _historyState = state;
    }
}

// Relies on rebuild() having checked that a closing is selected, since the id is dereferenced
// without a test.
void ClosingScreenState::rebuildDetail() {
    const AsyncValue<ClosingData> value = services().closingProviders().turnoverDetail().peek(*_selectedTurnoverId);
    _detailState = viewStateOf(value);
    _detailErrorText = _detailState == QLatin1String("error") ? errorText(value.error) : QString();
    _report = _detailState == QLatin1String("data") ? ClosingViewModel::report(*value.data, _selectedDate) : QVariantMap();
}

void ClosingScreenState::back() {
    if (!isShown())
        return;
    if (_selectedTurnoverId) {
        _selectedTurnoverId.reset(); // the selected date stays: the day panel shows that day
        watch();
        return;
    }
    if (page() && page()->canPop())
        popPage();
    else
        go(QStringLiteral("/map/") + _branchId);
}

// The live figures of all dates are dropped, but among the reports only the open one; others stay
// cached.
void ClosingScreenState::refresh() {
    if (!isBound())
        return;
    ClosingProviders &providers = services().closingProviders();
    providers.closingData().invalidateAll();
    providers.turnoverHistory().invalidateAll();
    if (_selectedTurnoverId)
        providers.turnoverDetail().invalidate(*_selectedTurnoverId);
}

void ClosingScreenState::retryHistory() {
    if (isBound())
        services().closingProviders().turnoverHistory().invalidateAll();
}

// Works only from the main view and only on a loaded history: the entry is looked up there because
// the tap delivers just an id, while the date has to come from the entry. An unknown id does
// nothing.
void ClosingScreenState::openTurnover(const QString &turnoverId) {
    if (!isBound() || _selectedTurnoverId)
        return;
    const AsyncValue<TurnoverHistory> history = services().closingProviders().turnoverHistory().peek(_branchId);
    if (!history.hasData())
        return;
    for (const TurnoverHistoryEntry &entry : *history.data) {
        if (entry.id != turnoverId)
            continue;
        const std::optional<QDateTime> date = parseClosingDateTime(entry.date);
        if (!date)
            return;
        // Both fields are set before watch(), as the report is built with the selected date.
        // Opening the closing of 5 March also leaves the main view on 5 March after going back.
        _selectedDate = *date;
        _selectedTurnoverId = entry.id;
        watch();
        return;
    }
}

void ClosingScreenState::showCreateTurnoverDialog() { runTask(_showCreateTurnoverDialog(), closingScreenStateComponent); }

void ClosingScreenState::printTurnoverReceipt(const QString &turnoverId) {
    runTask(_printTurnoverReceipt(turnoverId), closingScreenStateComponent);
}

void ClosingScreenState::setCreating(bool creating) {
    if (_isCreating == creating)
        return;
    _isCreating = creating;
    emit changed();
}

QString ClosingScreenState::createHeldText() const {
    return isBound() ? dayClosingCreate(services(), _branchId).heldText() : QString();
}

// Needs a bound screen, so callers test isShown() first.
bool ClosingScreenState::tellWhenHeld() { return dayClosingCreate(services(), _branchId).tellWhenHeld(); }

// Asks up to two questions before anything is created: whether staff have looked at the stored
// closings, if that is still open, and then whether to create and print.
QCoro::Task<> ClosingScreenState::_showCreateTurnoverDialog() {
    // The hold is tested last because that test also shows a message, which should not appear on a
    // hidden screen or while a creation already runs.
    if (!isShown() || _isCreating || tellWhenHeld())
        co_return;
    QPointer<ClosingScreenState> self(this);
    // The last closing's outcome could not be read (its checks failed, or the till changed
    // server): staff look first.
    const CheckedFirstGuard gate(services(), DayClosingRecheck::askFirstForm(), _branchId);
    if (gate.mustAsk()) {
        const bool checked = co_await gate.askChecked(services().dialogs());
        if (!checked || !self || !isShown())
            co_return;
        gate.checked();
    }
    std::unique_ptr<DialogState> dialog = std::make_unique<CreateTurnoverDialogState>(
        _selectedDate.toString(QStringLiteral("dd.MM.yyyy")));
    const std::optional<QVariant> result = co_await services().dialogs().open(std::move(dialog));
    // All conditions are tested again, since the dialog may have been open for a long time and
    // another creation or hold can have begun meanwhile. No result means the dialog was closed
    // without a choice.
    if (!result || !self || !isShown() || _isCreating || tellWhenHeld())
        co_return;
    // A result other than the print choice still creates the closing, just without a receipt.
    co_await _createTurnover(result->toString() == CreateTurnoverDialogState::print);
}

// The branch id is taken by value because a coroutine keeps its parameters across the wait,
// whereas a reference could outlive the caller's string.
QCoro::Task<QSet<QString>> ClosingScreenState::readStoredIds(AppServices &app, QString branchId) {
    try {
        // The cached list will not do: a closing stored since it was loaded would be missing from
        // the ids and could later be mistaken for the one whose reply was lost. With {a, b} read
        // now and {a, b, c} later, c is the new one.
        const TurnoverHistory history = co_await ClosureRecheck::readAnew(app.closingProviders().turnoverHistory(), branchId);
        co_return ClosureRecheck::idsOf(history);
    } catch (...) {
        // Without it a lost reply could not be settled: nothing is sent.
        throw AppError(QStringLiteral("Die bisherigen Abschlüsse konnten nicht gelesen werden (") +
                       caughtErrorText(std::current_exception()) + QStringLiteral("). Es wurde nichts erstellt."));
    }
}

// Creates one closing for the selected date. The steps are ordered around the moment of sending:
// what fails before it leaves no hold behind, and what fails during it decides whether the hold
// ends or stays.
QCoro::Task<std::optional<QString>> ClosingScreenState::_createTurnover(bool print) {
    if (!isBound())
        co_return std::nullopt;
    QPointer<ClosingScreenState> self(this);
    // Services and branch are kept in locals because the screen may be destroyed during the waits
    // below, while the request still has to be brought to its end.
    AppServices &app = services();
    const QString branchId = _branchId;
    const ClosureCreate create = dayClosingCreate(app, branchId);
    setCreating(true);
    std::optional<QString> turnoverId;
    std::exception_ptr failure;
    bool outcomeIsUnknown = false;
    try {
        const AsyncValue<AuthState> &session = app.authState().value();
        if (!session.data || !session.data->user)
            throw AppError(QStringLiteral("Nicht angemeldet"));
        const User &user = *session.data->user;
        // Takes the part after the last slash: "users/42" gives "42", and an id without a slash
        // stays whole. The user's values are copied before the first wait, so a later change of
        // the session does not alter the request.
        const QString staffId = user.id.section(QLatin1Char('/'), -1);
        QString staffName = (user.firstName + QLatin1Char(' ') + user.lastName).trimmed();
        // With both names empty only the joining space is left, which trimming removes; the email
        // then stands in.
        if (staffName.isEmpty())
            staffName = user.email;
        SentDayClosing sent;
        sent.branchId = branchId;
        sent.date = formattedDate();
        sent.staffName = staffName;
        sent.print = print;
        // Read before the hold is placed, so a failure here goes to the outer handler with nothing
        // to release.
        sent.before = co_await readStoredIds(app, branchId);
        Json body = Json::object();
        body["date"] = toJson(sent.date);
        // The prefix is removed from a copy; the recheck still gets the full id through
        // sent.branchId.
        body["branchId"] = toJson(QString(branchId).remove(Ids::branchPrefix));
        body["staffId"] = toJson(staffId);
        body["staffName"] = toJson(staffName);
        body["isAutomated"] = false;
        HttpReply reply;
        // Written down before it leaves; another screen of the branch may have sent one while the
        // list was read.
        const QDateTime sentAt = app.clock().now();
        UnsettledRequest entry;
        entry.sentAt = sentAt;
        entry.staffId = staffId;
        entry.label = QStringLiteral("Tagesabschluss für den ") +
                      QDate::fromString(sent.date, Qt::ISODate).toString(QStringLiteral("dd.MM.yyyy"));
        entry.details = sent.details();
        // When the hold is refused nothing is sent. This return skips the reset at the end of the
        // method, so the creating flag is cleared here.
        if (!create.hold(std::move(entry), self && isShown())) {
            if (self && isShown())
                setCreating(false);
            co_return std::nullopt;
        }
        // Encloses only the sending, because the hold depends solely on whether this request may
        // have reached the backend. The error is thrown on so that logging and the message stay in
        // one place.
        try {
            reply = co_await postBooking(app.apiClient(), createPath, std::move(body));
        } catch (...) {
            outcomeIsUnknown = outcomeUnknown(std::current_exception());
            if (outcomeIsUnknown)
                holdUntilSettled(app, sent, sentAt, std::current_exception());
            else
                create.release();
            throw;
        }
        // Any reply that arrives here is a definite answer, so the hold ends before the status is
        // looked at; a refusal must not keep the branch waiting.
        create.release();
        if (reply.statusCode != 200) {
            const bool hasError = reply.data.is_object() && reply.data.contains("error") && !reply.data["error"].is_null();
            throw AppError(hasError ? asText(reply.data["error"]) : QStringLiteral("Unbekannter Fehler"));
        }
        // A 200 without a text id still counts as a success; the id merely stays unset.
        if (reply.data.contains("turnoverId") && reply.data["turnoverId"].is_string())
            turnoverId = asText(reply.data["turnoverId"]);
        Log::line(closingScreenStateComponent, QStringLiteral("Day closing created: ") + turnoverId.value_or(QStringLiteral("(no id)")));
        if (!self || !isShown())
            co_return turnoverId;

        // Without the new closing's id there is nothing stored to print: the live figures that
        // load next cover only invoices no closing includes, so they would miss the ones just
        // closed. The stored closing is printed from the history instead.
        const bool printLater = print && !turnoverId;
        showCreationToast(app.messages(), creationSuccessText(reply.data, printLater), successGreen);
        ClosingProviders &providers = app.closingProviders();
        providers.closingData().invalidateAll();
        providers.turnoverHistory().invalidateAll();
        // With an id the screen moves straight to the new closing's report. Without one it stays
        // on the main view.
        if (turnoverId) {
            _selectedTurnoverId = *turnoverId;
            watch();
        }
        // Awaited here, so isCreating stays true until the print has ended and no second creation
        // can begin meanwhile.
        if (print && turnoverId)
            co_await _printTurnoverReceipt(*turnoverId); // reports its own failures
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        Log::line(closingScreenStateComponent, QStringLiteral("❌ Creating the day closing failed") +
                                                   (outcomeIsUnknown ? QStringLiteral(" (outcome unknown): ")
                                                                     : QStringLiteral(": ")) +
                                                   caughtErrorText(failure));
        // With an unknown outcome no failure is shown, since the closing may well be stored;
        // holdUntilSettled() has already told staff. The log line above is written in both cases,
        // even if the screen is gone.
        if (!outcomeIsUnknown && self && isShown())
            showCreationToast(app.messages(), formatTurnoverCreateError(failure), errorRed);
    }
    if (self && isShown())
        setCreating(false);
    co_return turnoverId;
}

void ClosingScreenState::holdUntilSettled(AppServices &app, const SentDayClosing &sent, const QDateTime &sentAt,
                                          const std::exception_ptr &failure) {
    // The figures and the list may show the closing already; the check itself waits until the
    // request can no longer land.
    ClosingProviders &providers = app.closingProviders();
    providers.closingData().invalidateAll();
    providers.turnoverHistory().invalidateAll();
    // The recheck runs after the creating coroutine has ended, so it takes its own copy of what
    // was sent. The services are held by reference and have to outlive it.
    UnsettledClosures::Recheck recheck = [&app, sent]() { return DayClosingRecheck::settle(app, sent, true); };
    dayClosingCreate(app, sent.branchId).holdUntilSettled(sentAt, failure, std::move(recheck));
}

// Rethrows the stored exception to tell a backend reply from other failures. A failed request
// without a reply, and any other type, falls through to the general text at the end.
QString ClosingScreenState::formatTurnoverCreateError(const std::exception_ptr &error) {
    const QString &prefix = ClosingCreateTexts::failedPrefix;
    try {
        std::rethrow_exception(error);
    } catch (const RequestFailure &failure) {
        if (failure.reply()) {
            const HttpReply &reply = *failure.reply();
            QStringList parts;
            if (reply.data.is_object()) {
                // The order of the keys is the order in the message: "error" with "A" and
                // "details" with "B" give "A — B" after the prefix.
                for (const char *key : {"error", "details"}) {
                    if (reply.data.contains(key) && !reply.data[key].is_null())
                        parts.append(asText(reply.data[key]));
                }
            } else if (reply.data.is_string()) {
                parts.append(asText(reply.data));
            }
            // Blank parts are dropped so that no separator is left dangling: "A" with a blank
            // "details" gives just "A".
            QStringList kept;
            for (const QString &part : parts) {
                if (!part.trimmed().isEmpty())
                    kept.append(part);
            }
            const QString joined = kept.join(QStringLiteral(" — "));
            // Comes before the prefixed texts, because having no new orders replaces the whole
            // message instead of being reported as a failure with a cause.
            if (joined.contains(noNewOrders))
                return ClosingCreateTexts::noOrders;
            if (!joined.isEmpty())
                return prefix + joined;
            // Reached only when the body offers no text. Status 503, for instance, ends as "Server
            // antwortete mit Status 503." after the prefix.
            if (reply.statusCode == 400)
                return prefix + QStringLiteral("Ungültige Anfrage. Bitte Daten aktualisieren und erneut versuchen.");
            return prefix + QStringLiteral("Server antwortete mit Status ") + QString::number(reply.statusCode) +
                   QStringLiteral(".");
        }
    } catch (...) {
    }
    const QString text = caughtErrorText(error);
    // Tested again here because a reply other than 200 is also thrown as a plain AppError by
    // _createTurnover(), and its text can carry the same backend message.
    if (text.contains(noNewOrders))
        return ClosingCreateTexts::noOrders;
    return prefix + text;
}

// Loads the stored closing and passes it on for printing. If the screen is left during the load,
// nothing is printed and no error is shown.
QCoro::Task<> ClosingScreenState::_printTurnoverReceipt(QString turnoverId) {
    if (!isBound())
        co_return;
    QPointer<ClosingScreenState> self(this);
    AppServices &app = services();
    std::optional<ClosingData> closing;
    try {
        // A fresh GET every time, past the cache: the print shows what the backend holds now.
        closing = co_await ClosingProviders::loadTurnoverDetail(app.apiClient(), turnoverId);
    } catch (...) {
        if (self && isShown())
            showAppToast(app.messages(),
                         TurnoverReceiptPrinting::loadFailedPrefix + caughtErrorText(std::current_exception()),
                         ToastType::Error);
        co_return;
    }
    if (!self || !isShown())
        co_return;
    co_await _printClosingReceipt(std::move(*closing));
}

QCoro::Task<> ClosingScreenState::_printClosingReceipt(ClosingData closing) {
    if (!isBound())
        co_return;
    QPointer<ClosingScreenState> self(this);
    AppServices &app = services();
    // Yields a text only when something went wrong, so a successful print stays silent here.
    const std::optional<QString> problem = co_await TurnoverReceiptPrinting::print(app, _branchId, std::move(closing));
    if (problem && self && isShown())
        showAppToast(app.messages(), *problem, ToastType::Error);
}
