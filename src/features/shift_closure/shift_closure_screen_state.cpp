/*
 * Drives the shift closure screen of one branch: it lists the stored closures, creates a new one
 * and prints receipts. Creating runs from the held check and the look-first question through the
 * staff dialog and the PIN to _createShiftClosure(). That method records the request before
 * sending it, then releases the record when the outcome is known or leaves it to a later recheck
 * when it is not. The history cards follow the cache, so a new closure reaches them by
 * invalidating it. The steps suspend, so the screen may be gone or hidden afterwards, and its
 * members are used again only after a check.
 */
#include "features/shift_closure/shift_closure_screen_state.h"

#include "core/app_services.h"
#include "core/auth/auth_state_provider.h"
#include "core/error/caught_error_text.h"
#include "core/error/message_center.h"
#include "core/models/model_json.h"
#include "core/network/booking_post.h"
#include "core/network/api_client.h"
#include "core/error/outcome_unknown_message.h"
#include "core/network/app_error.h"
#include "core/network/request_outcome.h"
#include "core/providers/shift_closure_providers.h"
#include "core/routing/route_page.h"
#include "core/services/closing_receipt_printing.h"
#include "core/services/unsettled_closures.h"
#include "core/error/settling_message.h"
#include "core/error/error_info.h"
#include "core/utils/recheck_timers.h"
#include "features/shift_closure/shift_closure_receipt_printing.h"
#include "core/utils/ids.h"
#include "core/utils/log.h"
#include "shared/pin/pin_dialogs.h"
#include "features/shift_closure/create_shift_closure_dialog_state.h"
#include "features/shift_closure/shift_closure_texts.h"
#include "features/shift_closure/shift_closure_view_model.h"
#include "core/dialogs/dialog_service.h"
#include "core/utils/clock.h"
#include "shared/closures/closure_create.h"
#include "shared/closures/closure_recheck.h"
#include "shared/widgets/checked_first_guard.h"

#include <QPointer>
#include <QVariantMap>
#include <algorithm>

namespace {
const QString shiftClosureScreenStateComponent = QStringLiteral("ShiftClosure");
const QString createPath = QStringLiteral("/api/pos/shift-closure/create");

// The reply's "error" as text, when it has one.
std::optional<QString> replyError(const Json &reply) {
    // The tests run in this order so that the key is looked up only in an object that has it. A
    // missing or null "error" gives nothing, and the caller puts its own text in place.
    if (!reply.is_object() || !reply.contains("error") || reply["error"].is_null())
        return std::nullopt;
    return JsonText::asText(reply["error"]);
}

// Built anew for each use: a hold taken through one object is carried on through another in
// holdUntilSettled(), so the kind and the branch must be the same in both.
ClosureCreate shiftClosureCreate(AppServices &app, const QString &branchId) {
    return ClosureCreate(app,
                         {UnsettledClosures::Kind::shiftClosure, ShiftClosureRecheck::askFirstForm(),
                          ShiftClosureTexts::held, ShiftClosureTexts::createFailedPrefix,
                          ShiftClosureTexts::mayHaveHappened, ShiftClosureTexts::notWritten},
                         branchId);
}

// An empty id counts as nobody signed in, the same as a missing one, so callers need only one
// test.
std::optional<QString> selectedStaffIdOf(const AsyncValue<AuthState> &session) {
    if (!session.data || !session.data->selectedStaffId || session.data->selectedStaffId->isEmpty())
        return std::nullopt;
    return session.data->selectedStaffId;
}
} // namespace

ShiftClosureScreenState::ShiftClosureScreenState(QObject *parent) : ScreenState(parent) {}

void ShiftClosureScreenState::setBranchId(const QString &branchId) {
    if (_branchId == branchId)
        return;
    _branchId = branchId;
    emit changed();
}

void ShiftClosureScreenState::start() {
    // With a page present, the route's argument replaces an id set earlier through setBranchId().
    // This has to come first, as the load and the filter below go by `_branchId`.
    if (RoutePage *routePage = page())
        _branchId = routePage->argument(QStringLiteral("branchId")).toString();
    KeyedCache<ShiftClosureHistory> &history = services().shiftClosureProviders().history();
    // The cache holds several branches under their keys, so changes to others are ignored. With
    // `this` as context, the connection ends with the screen.
    connect(history.notifier(), &KeyedCacheSignals::changed, this, [this](const QString &key) {
        if (key == _branchId)
            rebuildHistory();
    });
    history.ensureLoaded(_branchId);
    // The branch's wait may begin or end while the screen is shown.
    connect(&services().unsettledClosures(), &UnsettledClosures::changed, this, [this] { emit changed(); });
    // Shows what the cache holds right now; without it a history loaded on an earlier visit might
    // bring no signal and the list would stay blank.
    rebuildHistory();
}

void ShiftClosureScreenState::rebuildHistory() {
    const AsyncValue<ShiftClosureHistory> value =
        services().shiftClosureProviders().history().peek(_branchId);
    _historyState = ShiftClosureViewModel::listState(value);
    // Emptied in the other states, so that an old error does not linger after a successful reload.
    _historyErrorText = _historyState == QLatin1String("error")
                            ? QStringLiteral("Fehler: ") + caughtErrorText(value.error)
                            : QString();
    _historyCards.clear();
    // The cards were cleared above and are filled only in the "list" state, so loading, error and
    // empty show none. hasData() guards the dereference in the loop.
    if (value.hasData() && (_historyState == QLatin1String("list"))) {
        for (const ShiftClosureHistoryEntry &entry : *value.data)
            _historyCards.append(ShiftClosureViewModel::historyCard(entry));
    }
    emit changed();
}

void ShiftClosureScreenState::setCreating(bool creating) {
    if (_isCreating == creating)
        return;
    _isCreating = creating;
    emit changed();
}

QString ShiftClosureScreenState::createHeldText() const {
    // May be asked for before the screen is bound, when services() cannot be used yet; the text is
    // empty until then.
    return isBound() ? shiftClosureCreate(services(), _branchId).heldText() : QString();
}

bool ShiftClosureScreenState::tellWhenHeld() { return shiftClosureCreate(services(), _branchId).tellWhenHeld(); }

void ShiftClosureScreenState::back() {
    if (!isShown())
        return;
    // Without a page to return to, the branch's map is opened instead, so the button leads
    // somewhere either way.
    if (page() && page()->canPop())
        popPage();
    else
        go(QStringLiteral("/map/") + _branchId);
}

void ShiftClosureScreenState::refresh() {
    if (isBound())
        services().shiftClosureProviders().history().invalidateAll();
}

void ShiftClosureScreenState::showCreateDialog() {
    runTask(_showCreateDialog(), shiftClosureScreenStateComponent);
}

void ShiftClosureScreenState::printShiftClosureReceipt(const QString &shiftClosureId) {
    runTask(_printShiftClosureReceipt(shiftClosureId), shiftClosureScreenStateComponent);
}

QCoro::Task<> ShiftClosureScreenState::_showCreateDialog() {
    // tellWhenHeld() stands last because it may show a message: a hidden screen or a creation
    // already running ends the call silently before it.
    if (!isShown() || _isCreating || tellWhenHeld())
        co_return;
    // Becomes null when the screen is destroyed during an await. `app` is fetched now because
    // services() is a member call and could not be made then.
    QPointer<ShiftClosureScreenState> self(this);
    AppServices &app = services();
    // The last closure's outcome could not be read (its checks failed, or the till changed
    // server): staff look first.
    const CheckedFirstGuard gate(app, ShiftClosureRecheck::askFirstForm(), _branchId);
    if (gate.mustAsk()) {
        const bool checked = co_await gate.askChecked(app.dialogs());
        if (!checked || !self || !isShown())
            co_return;
        // Noted only after staff confirmed and the screen is still there; leaving earlier keeps
        // the question for the next try.
        gate.checked();
    }
    KeyedCache<ShiftClosureStaff> &staff = app.shiftClosureProviders().staffList();
    // A staff list that failed earlier is asked for again; a loaded one is kept for the run.
    if (const AsyncValue<ShiftClosureStaff> known = staff.peek(_branchId);
        known.hasError() && !known.isLoading)
        staff.invalidate(_branchId);
    // The signed-in member starts out ticked, and so comes first in the selection unless unticked
    // in the dialog.
    QStringList selection;
    if (const std::optional<QString> signedIn = selectedStaffIdOf(app.authState().value()))
        selection.append(*signedIn);
    std::unique_ptr<DialogState> dialog =
        std::make_unique<CreateShiftClosureDialogState>(staff, _branchId, selection);
    const std::optional<QVariant> result = co_await app.dialogs().open(std::move(dialog));
    // No result means the dialog was cancelled, which ends the flow without a message.
    if (!result || !self || !isShown())
        co_return;
    const QVariantMap choice = result->toMap();
    const QStringList staffIds =
        choice.value(CreateShiftClosureDialogState::staffIdsKey).toStringList();
    // The dialog closes with an empty selection too, as everyone can be unticked, so the check has
    // to be made here.
    if (staffIds.isEmpty()) {
        showAppToast(app.messages(), QStringLiteral("Bitte mindestens einen Mitarbeiter wählen"),
                     ToastType::Warning);
        co_return;
    }
    const bool verified = co_await _verifyPosPin();
    // The entry checks are repeated because the dialog and the PIN entry take time: meanwhile
    // another creation may have started or a wait may have begun for the branch.
    if (!verified || !self || !isShown() || _isCreating || tellWhenHeld())
        co_return;
    co_await _createShiftClosure(choice.value(CreateShiftClosureDialogState::printKey).toBool(),
                                 staffIds);
}

QCoro::Task<bool> ShiftClosureScreenState::_verifyPosPin() {
    if (!isShown())
        co_return false;
    QPointer<ShiftClosureScreenState> self(this);
    AppServices &app = services();
    // The PIN asked for is that of the signed-in member, not of the members ticked in the dialog,
    // so it confirms who creates the closure.
    const std::optional<QString> staffId = selectedStaffIdOf(app.authState().value());
    if (!staffId) {
        showAppToast(app.messages(), QStringLiteral("Nicht angemeldet"), ToastType::Error);
        co_return false;
    }
    ShiftClosureStaff staff;
    try {
        staff = co_await app.shiftClosureProviders().staffList().read(_branchId);
    } catch (...) {
        // The dialog has shown the failure already.
        Log::line(shiftClosureScreenStateComponent, QStringLiteral("❌ Staff list for the PIN check failed: ") +
                                 caughtErrorText(std::current_exception()));
        co_return false;
    }
    if (!self || !isShown())
        co_return false;
    // The iterator points into the local `staff`, which lives in the coroutine's frame, so
    // `member` stays valid while the PIN dialog is open even if the cache reloads.
    const auto member =
        std::find_if(staff.cbegin(), staff.cend(),
                     [&](const StaffMember &candidate) { return candidate.id == *staffId; });
    if (member == staff.cend()) {
        showAppToast(app.messages(), QStringLiteral("Mitarbeiter nicht gefunden"),
                     ToastType::Error);
        co_return false;
    }
    // A member without a PIN is refused rather than let through, so no closure is created without
    // a PIN entry.
    if (!member->posPin || member->posPin->isEmpty()) {
        showAppToast(app.messages(), QStringLiteral("Kein POS-PIN gesetzt"), ToastType::Error);
        co_return false;
    }
    const bool verified = co_await StaffPinDialog::show(app.dialogs(), app.haptics(),
                                                        *member->posPin, member->fullName());
    // A correct PIN counts only while the screen is still shown; `self` is tested before isShown()
    // is called on it.
    co_return verified &&self &&isShown();
}

QCoro::Task<QSet<QString>> ShiftClosureScreenState::readStoredIds(AppServices &app, QString branchId) {
    try {
        // A cached list could lack a closure made since it was loaded. That id would be missing
        // from `before`, and findSent() could later take the older closure for the one sent.
        const ShiftClosureHistory history =
            co_await ClosureRecheck::readAnew(app.shiftClosureProviders().history(), branchId);
        co_return ClosureRecheck::idsOf(history);
    } catch (...) {
        // Without it a lost reply could not be settled: nothing is sent.
        throw AppError(QStringLiteral("Die bisherigen Zwischenabschlüsse konnten nicht gelesen werden (") +
                       caughtErrorText(std::current_exception()) + QStringLiteral("). Es wurde nichts erstellt."));
    }
}

QCoro::Task<> ShiftClosureScreenState::_createShiftClosure(bool print, QStringList staffIds) {
    if (!isBound())
        co_return;
    QPointer<ShiftClosureScreenState> self(this);
    AppServices &app = services();
    // Copied because `_branchId` goes with the screen, while the request, the record and the
    // recheck must still name the branch.
    const QString branchId = _branchId;
    const ClosureCreate create = shiftClosureCreate(app, branchId);
    setCreating(true);
    // Filled by the outer catch, so that failures before the send, during it and in the reply
    // share the log, the toast and the reset at the end.
    std::exception_ptr failure;
    // Set only when the send itself throws; a failure before it, or a reply that reports an error,
    // leaves it false.
    bool outcomeIsUnknown = false;
    try {
        const AsyncValue<AuthState> &session = app.authState().value();
        if (!session.data || !session.data->user)
            throw AppError(QStringLiteral("Nicht angemeldet"));
        // Copied before the first await, since the session may change or end while the lists are
        // read.
        const User user = *session.data->user;
        const ShiftClosureStaff staff =
            co_await app.shiftClosureProviders().staffList().read(branchId);
        SentShiftClosure sent;
        sent.branchId = branchId;
        // Fixed once and used for both the request and the later match, so passing midnight during
        // the reads cannot make the two differ.
        sent.date = app.clock().now().toString(QStringLiteral("yyyy-MM-dd"));
        sent.staffNames = ShiftClosureViewModel::selectedNames(staff, staffIds);
        sent.print = print;
        // Taken after the staff list, close to the send, to keep small the gap in which another
        // closure could be stored unnoticed.
        sent.before = co_await readStoredIds(app, branchId);
        Json body = Json::object();
        body["date"] = toJson(sent.date);
        // The request carries the id without its prefix, while sent.branchId keeps it as the cache
        // key. remove() changes its string in place, hence the temporary copy.
        body["branchId"] = toJson(QString(branchId).remove(Ids::branchPrefix));
        body["staffIds"] = ModelJson::stringList(staffIds);
        body["staffNames"] = ModelJson::stringList(sent.staffNames);
        // Takes the part after the last slash: "x/42" gives "42", and an id without a slash stays
        // whole.
        body["createdByStaffId"] = toJson(user.id.section(QLatin1Char('/'), -1));
        // With only one of the two names set, trimming removes the space left over: "Ann" and ""
        // give "Ann".
        body["createdByStaffName"] =
            toJson((user.firstName + QLatin1Char(' ') + user.lastName).trimmed());
        // Written down before it leaves; another screen of the branch may have sent one while the
        // lists were read.
        const QDateTime sentAt = app.clock().now();
        UnsettledRequest entry;
        entry.sentAt = sentAt;
        entry.staffId = user.id.section(QLatin1Char('/'), -1);
        entry.label = QStringLiteral("Zwischenabschluss für ") +
                      (sent.staffNames.isEmpty() ? QStringLiteral("ohne Namen") : sent.staffNames.join(QStringLiteral(", ")));
        entry.details = sent.details();
        // A refused hold ends here with nothing sent. No failure is set and co_return skips the
        // end of the method, so the creating flag is reset here.
        if (!create.hold(std::move(entry), self && isShown())) {
            if (self && isShown())
                setCreating(false);
            co_return;
        }
        HttpReply reply;
        try {
            reply = co_await postBooking(app.apiClient(), createPath, std::move(body));
        } catch (...) {
            // Decides the fate of the hold: with an unknown outcome it stays until the recheck, so
            // the same closure is not sent twice; with a known failure it is released and staff
            // may try again at once.
            outcomeIsUnknown = outcomeUnknown(std::current_exception());
            if (outcomeIsUnknown)
                holdUntilSettled(app, sent, sentAt, std::current_exception());
            else
                create.release();
            // Passes the failure to the outer catch, which logs it in both cases.
            throw;
        }
        // Released before the status is looked at: any reply received here settles the request, so
        // an error status must not leave the branch waiting.
        create.release();
        if (reply.statusCode != 200)
            throw AppError(
                replyError(reply.data).value_or(QStringLiteral("Fehler beim Erstellen")));
        // A reply without a text id still counts as success; only the automatic print is left out,
        // as it needs the id.
        std::optional<QString> id;
        if (reply.data.contains("shiftClosureId") && reply.data["shiftClosureId"].is_string())
            id = QString::fromStdString(reply.data["shiftClosureId"].get<std::string>());
        Log::line(shiftClosureScreenStateComponent, QStringLiteral("Shift closure created: ") +
                                 id.value_or(QStringLiteral("(no id)")));
        // The closure exists now, whether or not the screen is still shown: the next visit lists
        // it.
        app.shiftClosureProviders().history().invalidateAll();
        if (!self || !isShown())
            co_return;
        showAppToast(app.messages(), ShiftClosureTexts::created, ToastType::Success);
        if (print && id)
            co_await _printShiftClosureReceipt(*id); // reports its own failures
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        Log::line(shiftClosureScreenStateComponent,
                  QStringLiteral("❌ Creating the shift closure failed") +
                      (outcomeIsUnknown ? QStringLiteral(" (outcome unknown): ") : QStringLiteral(": ")) +
                      caughtErrorText(failure));
        // An unknown outcome gets no failure toast, which would claim more than is known;
        // holdUntilSettled() has been given the failure instead.
        if (!outcomeIsUnknown && self && isShown())
            showAppToast(app.messages(), ShiftClosureTexts::createFailedPrefix + caughtErrorText(failure),
                         ToastType::Error);
    }
    if (self && isShown())
        setCreating(false);
}

void ShiftClosureScreenState::holdUntilSettled(AppServices &app, const SentShiftClosure &sent,
                                               const QDateTime &sentAt, const std::exception_ptr &failure) {
    // The list may show the closure already; the check itself waits until the request can no
    // longer land.
    app.shiftClosureProviders().history().invalidateAll();
    // Holds its own copy of `sent` and nothing of the screen, so the check can run after the
    // screen is gone; `app` must outlive it. Passing true lets a closure that is found print at
    // once if printing was chosen.
    UnsettledClosures::Recheck recheck = [&app, sent]() { return ShiftClosureRecheck::settle(app, sent, true); };
    shiftClosureCreate(app, sent.branchId).holdUntilSettled(sentAt, failure, std::move(recheck));
}

// The id is taken by value because the coroutine outlives the call in printShiftClosureReceipt(),
// whose reference may end sooner. Failures end in a toast here, so _createShiftClosure() does not
// report a failed print as a failed creation.
QCoro::Task<> ShiftClosureScreenState::_printShiftClosureReceipt(QString shiftClosureId) {
    if (!isBound())
        co_return;
    QPointer<ShiftClosureScreenState> self(this);
    AppServices &app = services();
    const QString branchId = _branchId;
    std::optional<ShiftClosureData> closure;
    try {
        // Loaded separately instead of through printStored(), so the screen can be checked between
        // loading and printing.
        closure = co_await ShiftClosureReceiptPrinting::load(app, shiftClosureId);
    } catch (...) {
        const QString text = caughtErrorText(std::current_exception());
        Log::line(shiftClosureScreenStateComponent, QStringLiteral("❌ Shift closure for the receipt failed: ") + text);
        if (self && isShown())
            showAppToast(app.messages(), ClosingReceiptPrinting::printFailedPrefix + text,
                         ToastType::Error);
        co_return;
    }
    // Leaving the screen while the closure loads cancels the print; once print() has started,
    // leaving only suppresses the toast.
    if (!self || !isShown())
        co_return;
    const std::optional<QString> problem =
        co_await ShiftClosureReceiptPrinting::print(app, branchId, std::move(*closure));
    if (problem && self && isShown())
        showAppToast(app.messages(), *problem, ToastType::Error);
}
