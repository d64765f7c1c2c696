/*
 * Backs a side drawer with the state it shows (staff member, time clock label, current path) and
 * with the actions behind its entries. start() connects to the staff and time tracking providers
 * and reads both once; after that their changed signals keep the properties current. Plain entries
 * build a path with DrawerPaths and hand it to go() or push(). The tap methods start coroutines
 * through runTask(), and those that use the object after a wait hold a QPointer to it, because it
 * can be destroyed before the awaited call returns. The map variant marks no entry and has its own
 * way to the admin panel.
 */
#include "shared/widgets/pos_sidebar_drawer_screen_state.h"

#include "core/app_services.h"
#include "core/auth/auth_state_provider.h"
#include "core/error/error_handler.h"
#include "core/error/message_center.h"
#include "core/error/snack_text.h"
#include "core/platform/app_version.h"
#include "core/providers/company_settings_provider.h"
#include "core/providers/current_staff_provider.h"
#include "core/routing/route_page.h"
#include "core/services/time_tracking_notifier.h"
#include "core/utils/exception_text.h"
#include "core/utils/log.h"
#include "shared/pin/pin_dialogs.h"
#include "shared/widgets/clock_out_dialog_state.h"
#include "core/dialogs/dialog_service.h"
#include "shared/widgets/pos_sidebar_drawer_paths.h"

#include <QPointer>

namespace {
const QString posSidebarDrawerStateComponent = QStringLiteral("PosSidebarDrawer");
// The map's drawer logs as its screen.
const QString mapComponent = QStringLiteral("TableMapScreen");
constexpr std::chrono::milliseconds toastDuration{2000};
} // namespace

// Connects first and then reads both sources by hand, because a provider that already has its
// value need not emit changed again, and the view would keep its initial texts.
void PosSidebarDrawerScreenState::start() {
    connect(&services().currentStaff(), &CurrentStaffProvider::changed, this, &PosSidebarDrawerScreenState::staffChanged);
    connect(&services().timeTrackingProvider(), &TimeTrackingNotifier::changed, this, &PosSidebarDrawerScreenState::refresh);
    refresh();
    emit staffChanged();
}

// Repeats only the reading part of start(). The connections still stand, and making them a second
// time would run each slot twice per change.
void PosSidebarDrawerScreenState::reopen() {
    refresh();
    emit staffChanged();
}

void PosSidebarDrawerScreenState::setBranchId(const QString &branchId) {
    if (_branchId == branchId)
        return;
    _branchId = branchId;
    emit branchIdChanged();
}

void PosSidebarDrawerScreenState::setMapVariant(bool mapVariant) {
    if (_mapVariant == mapVariant)
        return;
    _mapVariant = mapVariant;
    emit mapVariantChanged();
}

QString PosSidebarDrawerScreenState::currentPath() const {
    // Cuts at the first question mark: "/orders/7?tab=1" becomes "/orders/7". This keeps query
    // text from matching a marker in isMarked().
    return page() ? page()->location().section(QLatin1Char('?'), 0, 0) : QString();
}

bool PosSidebarDrawerScreenState::isMarked(const QString &marker) const {
    return !_mapVariant && DrawerPaths::isMarked(currentPath(), marker);
}

bool PosSidebarDrawerScreenState::staffLoading() const {
    return isBound() && services().currentStaff().value().isLoading;
}

bool PosSidebarDrawerScreenState::staffFailed() const {
    // Loading wins over an error, so a retry that still carries the previous error shows as
    // loading and the two properties are never true together.
    return isBound() && !staffLoading() && services().currentStaff().value().hasError();
}

QString PosSidebarDrawerScreenState::staffName() const {
    return isBound() && services().currentStaff().hasStaff() ? services().currentStaff().fullName()
                                                              : QStringLiteral("User");
}

QString PosSidebarDrawerScreenState::staffEmail() const {
    if (!isBound() || !services().currentStaff().hasStaff())
        return {};
    // The double dereference has no check of its own and relies on the hasStaff() test above.
    return (*services().currentStaff().value().data)->emailAddress;
}

bool PosSidebarDrawerScreenState::clockedIn() const {
    return isBound() && services().timeTrackingProvider().isClockedIn();
}

// Also the slot for the time tracking provider's changed signal. clockChanged announces clockedIn
// as well as the text; comparing only the text is enough, because the two labels differ and a
// switch between clocked in and out therefore always changes it.
void PosSidebarDrawerScreenState::refresh() {
    const QString text = clockedIn()
                             ? QStringLiteral("Ausstempeln (") + services().timeTrackingProvider().formattedDuration() +
                                   QLatin1Char(')')
                             : QStringLiteral("Einstempeln");
    if (text == _clockText)
        return;
    _clockText = text;
    emit clockChanged();
}

QString PosSidebarDrawerScreenState::versionText() const {
    const std::optional<QString> version = posAppVersion();
    return version ? QStringLiteral("Version ") + *version : QString();
}

QVariantList PosSidebarDrawerScreenState::specialBookings() const {
    QVariantList list;
    // The "kind" given out here is the value that openSpecialBooking() takes back to build the
    // path.
    for (const DrawerPaths::SpecialBooking &booking : DrawerPaths::specialBookings())
        list.append(QVariantMap{{QStringLiteral("text"), booking.text}, {QStringLiteral("kind"), booking.kind}});
    return list;
}

// The branch id is passed on as it was set; the DrawerPaths functions that need the bare key
// reduce it themselves.
void PosSidebarDrawerScreenState::openOrders() { go(DrawerPaths::orders(_branchId)); }
void PosSidebarDrawerScreenState::openKitchenMonitor() { go(DrawerPaths::kitchenMonitor(_branchId)); }
void PosSidebarDrawerScreenState::openExpenses() { push(DrawerPaths::expenses(_branchId)); }
void PosSidebarDrawerScreenState::openShiftClosure() { push(DrawerPaths::shiftClosure(_branchId)); }
void PosSidebarDrawerScreenState::openClosing() { push(DrawerPaths::closing(_branchId)); }
void PosSidebarDrawerScreenState::openSettings() { push(DrawerPaths::settings); }

void PosSidebarDrawerScreenState::openSpecialBooking(const QString &kind) {
    go(DrawerPaths::specialBooking(_branchId, kind));
}

void PosSidebarDrawerScreenState::tapTimeClock() { runTask(timeClock(), posSidebarDrawerStateComponent); }
void PosSidebarDrawerScreenState::tapAdministration() { runTask(administration(), posSidebarDrawerStateComponent); }
void PosSidebarDrawerScreenState::tapSwitchUser() { runTask(switchUser(), posSidebarDrawerStateComponent); }
void PosSidebarDrawerScreenState::tapSwitchBranch() { runTask(switchBranch(), posSidebarDrawerStateComponent); }
void PosSidebarDrawerScreenState::tapLogout() { runTask(logout(), posSidebarDrawerStateComponent); }

// One entry for both directions: clocked in leads to the clock-out dialog, otherwise the selected
// staff member is clocked in. While the provider is loading a tap does nothing, so a second tap
// cannot start another booking on top of a running one.
QCoro::Task<> PosSidebarDrawerScreenState::timeClock() {
    if (!isBound())
        co_return;
    AppServices &app = services();
    TimeTrackingNotifier &clock = app.timeTrackingProvider();
    if (clock.isLoading())
        co_return;
    if (clock.isClockedIn()) {
        co_await _clockOut();
        co_return;
    }
    const std::optional<AuthState> &session = app.authState().value().data;
    if (!session || !session->selectedStaffId)
        co_return;
    // Copied before the wait, since session is a reference into the provider's value, which may
    // change while clockIn() runs.
    const QString staffId = *session->selectedStaffId;
    QPointer<PosSidebarDrawerScreenState> self(this);
    co_await clock.clockIn(_branchId, staffId);
    // Success is read from the clock's state after the wait, so a clockIn() that returns without
    // having clocked in shows no success toast.
    if (!self || !isShown() || !clock.isClockedIn())
        co_return;
    SnackBar toast;
    toast.text = QStringLiteral("Erfolgreich eingestempelt");
    toast.backgroundColor = successGreen;
    toast.duration = toastDuration;
    showAppToastFromSnackBar(app.messages(), toast);
}

QCoro::Task<> PosSidebarDrawerScreenState::_clockOut() {
    AppServices &app = services();
    TimeTrackingNotifier &clock = app.timeTrackingProvider();
    QPointer<PosSidebarDrawerScreenState> self(this);
    std::unique_ptr<DialogState> dialog =
        std::make_unique<ClockOutDialogState>(clock.formattedDuration());
    const std::optional<QVariant> answer = co_await app.dialogs().open(std::move(dialog));
    // No answer means that the dialog was closed without a result, and the staff member stays
    // clocked in.
    if (!answer)
        co_return;
    // Uses only locals of the coroutine, so the booking goes through even when the drawer was
    // destroyed while the dialog stood open. Only the toast below depends on self.
    // QVariant::toInt() yields 0 for an answer that is not a number.
    co_await clock.clockOut(answer->toInt());
    if (!self || !isShown() || clock.isClockedIn())
        co_return;
    showAppToast(app.messages(), QStringLiteral("Erfolgreich abgemeldet"), ToastType::Info);
}

QCoro::Task<> PosSidebarDrawerScreenState::administration() {
    if (!isBound())
        co_return;
    if (_mapVariant) {
        co_await _openAdminPanelFromMap();
        co_return;
    }
    AppServices &app = services();
    QPointer<PosSidebarDrawerScreenState> self(this);
    try {
        CompanySettingsProvider &companySettings = app.companySettingsProvider();
        const auto value = companySettings.peek();
        // The lambda takes the provider as a parameter instead of capturing it. Captures live in
        // the lambda object, a temporary that is gone once this statement ends, while parameters
        // are kept in the coroutine's own frame across the wait.
        if (!value.isLoading && !value.hasData() && !value.hasError()) {
            // Nobody has asked for the settings yet: this tap starts the load, as a read of a
            // value not yet loaded does, and finds it loading.
            runTask([](CompanySettingsProvider &provider) -> QCoro::Task<> { co_await provider.read(); }(companySettings),
                    posSidebarDrawerStateComponent);
            co_return;
        }
        // Two levels are tested: whether there is a value, and whether that value holds settings.
        // A load still under way or failed, with no data, ends the tap here without a message.
        if (!value.hasData() || !value.data->has_value())
            co_return;
        // A missing PIN and one made only of blanks both end up empty, and then no PIN dialog is
        // shown.
        const QString adminPin = (*value.data)->posAdminPin.value_or(QString()).trimmed();
        if (!adminPin.isEmpty()) {
            const bool accepted = co_await AdminPinDialog::show(app.dialogs(), app.haptics(), adminPin);
            if (!accepted)
                co_return;
        }
        // Asked again after the PIN dialog, because the screen may have changed while it was open;
        // push() must not be called on a destroyed object.
        if (!self || !isShown())
            co_return;
        push(DrawerPaths::adminPanel);
    } catch (...) {
        if (self && isShown())
            ErrorHandler::showErrorSnackBar(app.messages(), std::current_exception());
    }
}

// The map's "Administration": waits for the company settings (loading them when nobody asked
// yet), asks for the admin PIN when they carry one, then opens the admin panel.
QCoro::Task<> PosSidebarDrawerScreenState::_openAdminPanelFromMap() {
    AppServices &app = services();
    QPointer<PosSidebarDrawerScreenState> self(this);
    try {
        // Stays empty both when the load throws and when it returns no settings, so the two cases
        // share the one message below. The inner try keeps a load error from reaching the outer
        // handler, which would show a second kind of message.
        std::optional<CompanySettings> settings;
        try {
            settings = co_await app.companySettingsProvider().read();
        } catch (...) {
            Log::line(mapComponent,
                      QStringLiteral("Error loading company settings: ") + exceptionText(std::current_exception()));
        }
        // Comes before the test for missing settings so that a screen left during the load gets no
        // error toast either.
        if (!self || !isShown())
            co_return;
        if (!settings) {
            // Without them the PIN cannot be checked: say so rather than nothing happening.
            showAppToast(app.messages(), QStringLiteral("Administration nicht verfügbar: Firmeneinstellungen fehlen"),
                         ToastType::Error);
            co_return;
        }
        const QString adminPin = settings->posAdminPin.value_or(QString()).trimmed();
        if (!adminPin.isEmpty()) {
            const bool accepted = co_await AdminPinDialog::show(app.dialogs(), app.haptics(), adminPin);
            if (!accepted)
                co_return;
        }
        if (!self || !isShown())
            co_return;
        push(DrawerPaths::adminPanel);
    } catch (...) {
        // The error is logged in any case; only the snack bar needs the drawer alive and its
        // screen shown.
        const std::exception_ptr error = std::current_exception();
        Log::line(mapComponent, QStringLiteral("Error opening admin panel: ") + exceptionText(error));
        if (self && isShown())
            ErrorHandler::showErrorSnackBar(app.messages(), error);
    }
}

// Not a coroutine itself: it returns the shared task, and the member pointer selects which session
// change that task awaits.
QCoro::Task<> PosSidebarDrawerScreenState::switchUser() {
    return _changeSessionThenGo(&AuthNotifier::clearStaffSelection, DrawerPaths::selectStaff);
}

QCoro::Task<> PosSidebarDrawerScreenState::switchBranch() {
    return _changeSessionThenGo(&AuthNotifier::clearBranchAndStaffSelection, DrawerPaths::selectBranch);
}

QCoro::Task<> PosSidebarDrawerScreenState::logout() {
    return _changeSessionThenGo(&AuthNotifier::logout, DrawerPaths::login);
}

// The path is taken by value because a coroutine keeps a reference parameter only as a reference,
// and the string must outlive the wait. The session changes before the navigation, so the next
// page already finds the new state; if the change throws, go() is not reached. After the wait only
// the object's existence is tested, not isShown().
QCoro::Task<> PosSidebarDrawerScreenState::_changeSessionThenGo(QCoro::Task<> (AuthNotifier::*change)(), QString path) {
    if (!isBound())
        co_return;
    QPointer<PosSidebarDrawerScreenState> self(this);
    co_await (services().authState().notifier().*change)();
    if (self)
        go(path);
}
