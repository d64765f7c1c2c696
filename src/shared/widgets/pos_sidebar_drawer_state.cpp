/*
 * Feeds a side drawer's view and carries out its entries. Two providers drive what is shown: the
 * staff provider's signal is forwarded as staffChanged, while the time tracking provider's signal
 * goes through refresh(), which rebuilds the clock label. Entries that only navigate call go() or
 * push() with a DrawerPaths string. The others are coroutines started by the tap methods, and they
 * follow one pattern: check isBound() before touching services(), await, then check through a
 * QPointer that the object still exists before using it. setBranchId() has to come before the
 * entries that put the branch into a path or a booking.
 */
#include "shared/widgets/pos_sidebar_drawer_state.h"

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

// The two calls at the end supply the first values: the signals report only later changes, and
// staff or clock data may have been there before the connections were made.
void PosSidebarDrawerState::start() {
    connect(&services().currentStaff(), &CurrentStaffProvider::changed, this, &PosSidebarDrawerState::staffChanged);
    connect(&services().timeTrackingProvider(), &TimeTrackingNotifier::changed, this, &PosSidebarDrawerState::refresh);
    refresh();
    emit staffChanged();
}

void PosSidebarDrawerState::setBranchId(const QString &branchId) {
    if (_branchId == branchId)
        return;
    _branchId = branchId;
    emit branchIdChanged();
}

void PosSidebarDrawerState::setMapVariant(bool mapVariant) {
    if (_mapVariant == mapVariant)
        return;
    _mapVariant = mapVariant;
    emit mapVariantChanged();
}

QString PosSidebarDrawerState::currentPath() const {
    // Without a page the path is empty, which matches no marker. With one, "/settings?from=map" is
    // cut to "/settings".
    return page() ? page()->location().section(QLatin1Char('?'), 0, 0) : QString();
}

bool PosSidebarDrawerState::isMarked(const QString &marker) const {
    // The map variant is tested first, so its drawer highlights nothing whatever path is shown.
    return !_mapVariant && DrawerPaths::isMarked(currentPath(), marker);
}

bool PosSidebarDrawerState::staffLoading() const {
    return isBound() && services().currentStaff().value().isLoading;
}

bool PosSidebarDrawerState::staffFailed() const {
    // An error left over from an earlier attempt is not reported while a new load runs.
    return isBound() && !staffLoading() && services().currentStaff().value().hasError();
}

QString PosSidebarDrawerState::staffName() const {
    // The isBound() test must come first, as services() is used only once the object is bound;
    // before that the fallback name is shown.
    return isBound() && services().currentStaff().hasStaff() ? services().currentStaff().fullName()
                                                              : QStringLiteral("User");
}

QString PosSidebarDrawerState::staffEmail() const {
    if (!isBound() || !services().currentStaff().hasStaff())
        return {};
    // Reached only past the hasStaff() test above, which both dereferences depend on.
    return (*services().currentStaff().value().data)->emailAddress;
}

bool PosSidebarDrawerState::clockedIn() const {
    return isBound() && services().timeTrackingProvider().isClockedIn();
}

// Emits only when the label differs. At an unchanged working time a repeated call is silent; from
// "Ausstempeln (01:29)" to "Ausstempeln (01:30)" it emits once. Clocking in or out swaps the whole
// label, so clockedIn, which shares the signal, is announced too.
void PosSidebarDrawerState::refresh() {
    const QString text = clockedIn()
                             ? QStringLiteral("Ausstempeln (") + services().timeTrackingProvider().formattedDuration() +
                                   QLatin1Char(')')
                             : QStringLiteral("Einstempeln");
    if (text == _clockText)
        return;
    _clockText = text;
    emit clockChanged();
}

QString PosSidebarDrawerState::versionText() const {
    const std::optional<QString> version = posAppVersion();
    return version ? QStringLiteral("Version ") + *version : QString();
}

QVariantList PosSidebarDrawerState::specialBookings() const {
    QVariantList list;
    // Flattened into maps because QML reads a QVariantMap's entries as properties, which it could
    // not do with the plain struct.
    for (const DrawerPaths::SpecialBooking &booking : DrawerPaths::specialBookings())
        list.append(QVariantMap{{QStringLiteral("text"), booking.text}, {QStringLiteral("kind"), booking.kind}});
    return list;
}

void PosSidebarDrawerState::openOrders() { go(DrawerPaths::orders(_branchId)); }
void PosSidebarDrawerState::openKitchenMonitor() { go(DrawerPaths::kitchenMonitor(_branchId)); }
void PosSidebarDrawerState::openExpenses() { push(DrawerPaths::expenses(_branchId)); }
void PosSidebarDrawerState::openShiftClosure() { push(DrawerPaths::shiftClosure(_branchId)); }
void PosSidebarDrawerState::openClosing() { push(DrawerPaths::closing(_branchId)); }
void PosSidebarDrawerState::openSettings() { push(DrawerPaths::settings); }

void PosSidebarDrawerState::openSpecialBooking(const QString &kind) {
    go(DrawerPaths::specialBooking(_branchId, kind));
}

// The view cannot await a task, so each tap method hands its coroutine to runTask() along with the
// component name.
void PosSidebarDrawerState::tapTimeClock() { runTask(timeClock(), posSidebarDrawerStateComponent); }
void PosSidebarDrawerState::tapAdministration() { runTask(administration(), posSidebarDrawerStateComponent); }
void PosSidebarDrawerState::tapSwitchUser() { runTask(switchUser(), posSidebarDrawerStateComponent); }
void PosSidebarDrawerState::tapSwitchBranch() { runTask(switchBranch(), posSidebarDrawerStateComponent); }
void PosSidebarDrawerState::tapLogout() { runTask(logout(), posSidebarDrawerStateComponent); }

// Chooses the direction from the clock's current state. Clocking in also needs a session with a
// selected staff member; without one the tap ends silently.
QCoro::Task<> PosSidebarDrawerState::timeClock() {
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
    // A copy, because the optional it comes from belongs to the auth provider and can be replaced
    // during the wait below.
    const QString staffId = *session->selectedStaffId;
    QPointer<PosSidebarDrawerState> self(this);
    co_await clock.clockIn(_branchId, staffId);
    // Three conditions for the toast: the object still exists, its screen is shown, and the clock
    // really reports clocked in. The order matters, as isShown() may be called only on a living
    // object.
    if (!self || !isShown() || !clock.isClockedIn())
        co_return;
    SnackBar toast;
    toast.text = QStringLiteral("Erfolgreich eingestempelt");
    toast.backgroundColor = successGreen;
    toast.duration = toastDuration;
    showAppToastFromSnackBar(app.messages(), toast);
}

QCoro::Task<> PosSidebarDrawerState::_clockOut() {
    AppServices &app = services();
    TimeTrackingNotifier &clock = app.timeTrackingProvider();
    QPointer<PosSidebarDrawerState> self(this);
    const std::optional<QVariant> answer =
        co_await app.dialogs().open(std::make_unique<ClockOutDialogState>(clock.formattedDuration()));
    // Closing the dialog without an answer cancels the clock-out before anything is booked.
    if (!answer)
        co_return;
    // There is no test of self before this call, and it needs none: clock and answer are held by
    // the coroutine, not by the drawer. An answer that cannot be read as a number is passed as 0.
    co_await clock.clockOut(answer->toInt());
    if (!self || !isShown() || clock.isClockedIn())
        co_return;
    showAppToast(app.messages(), QStringLiteral("Erfolgreich abgemeldet"), ToastType::Info);
}

QCoro::Task<> PosSidebarDrawerState::administration() {
    if (!isBound())
        co_return;
    if (_mapVariant) {
        co_await _openAdminPanelFromMap();
        co_return;
    }
    AppServices &app = services();
    QPointer<PosSidebarDrawerState> self(this);
    try {
        CompanySettingsProvider &companySettings = app.companySettingsProvider();
        const auto value = companySettings.peek();
        // Handing the provider over as a parameter keeps it in the coroutine frame; a capture
        // would vanish with the temporary lambda while read() is still waiting. This tap opens
        // nothing, and a later one finds the loaded value.
        if (!value.isLoading && !value.hasData() && !value.hasError()) {
            // Nobody has asked for the settings yet: this tap starts the load, as a read of a
            // value not yet loaded does, and finds it loading.
            runTask([](CompanySettingsProvider &provider) -> QCoro::Task<> { co_await provider.read(); }(companySettings),
                    posSidebarDrawerStateComponent);
            co_return;
        }
        // The outer test asks for a loaded value, the inner one for settings inside it. isLoading
        // plays no part here, so data already present is used even during a reload.
        if (!value.hasData() || !value.data->has_value())
            co_return;
        // Trimming makes " 1234 " compare as "1234" and turns a PIN of blanks into an empty one,
        // which skips the dialog.
        const QString adminPin = (*value.data)->posAdminPin.value_or(QString()).trimmed();
        if (!adminPin.isEmpty()) {
            const bool accepted = co_await AdminPinDialog::show(app.dialogs(), app.haptics(), adminPin);
            if (!accepted)
                co_return;
        }
        // Also reached without a dialog, but needed for the path with one, where the user may take
        // any length of time.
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
QCoro::Task<> PosSidebarDrawerState::_openAdminPanelFromMap() {
    AppServices &app = services();
    QPointer<PosSidebarDrawerState> self(this);
    try {
        std::optional<CompanySettings> settings;
        // A failed load is logged and then treated like absent settings, so the user gets the
        // specific message below instead of a general error.
        try {
            settings = co_await app.companySettingsProvider().read();
        } catch (...) {
            Log::line(mapComponent,
                      QStringLiteral("Error loading company settings: ") + exceptionText(std::current_exception()));
        }
        // The load may take a while; if the drawer or its screen has gone by then, neither the
        // toast nor the PIN dialog appears.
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
        // A second test, since the PIN dialog is another wait after the one for the settings.
        if (!self || !isShown())
            co_return;
        push(DrawerPaths::adminPanel);
    } catch (...) {
        // Held in a variable because it is used twice, for the log line and for the snack bar. The
        // log line is written even when the screen has gone.
        const std::exception_ptr error = std::current_exception();
        Log::line(mapComponent, QStringLiteral("Error opening admin panel: ") + exceptionText(error));
        if (self && isShown())
            ErrorHandler::showErrorSnackBar(app.messages(), error);
    }
}

// Clears only the staff choice, so the branch stays selected. The clearing is awaited before go(),
// so that the staff selection page does not open on the old session; an exception leaves the user
// where they are.
QCoro::Task<> PosSidebarDrawerState::switchUser() {
    if (!isBound())
        co_return;
    QPointer<PosSidebarDrawerState> self(this);
    co_await services().authState().notifier().clearStaffSelection();
    if (self)
        go(DrawerPaths::selectStaff);
}

// Drops the staff choice together with the branch and therefore starts again one step earlier, at
// the branch selection.
QCoro::Task<> PosSidebarDrawerState::switchBranch() {
    if (!isBound())
        co_return;
    QPointer<PosSidebarDrawerState> self(this);
    co_await services().authState().notifier().clearBranchAndStaffSelection();
    if (self)
        go(DrawerPaths::selectBranch);
}

QCoro::Task<> PosSidebarDrawerState::logout() {
    if (!isBound())
        co_return;
    QPointer<PosSidebarDrawerState> self(this);
    // The pointer is tested afterwards because ending the session can take the screen, and this
    // object with it, away during the wait.
    co_await services().authState().notifier().logout();
    if (self)
        go(DrawerPaths::login);
}
