/*
 * Takes a tenant name or full address to a stored server address and on to the login page. The
 * work sits in _validateAndSave(), reached in two ways: connectServer() for the user's tap, and
 * _checkPreConfiguredUrl(), run by start(), for an address built into the program. Both feed it
 * through _input, and _busy marks the time a check is pending. After each wait the coroutines test
 * that the screen still exists and is shown before they touch it again.
 */
#include "features/server_setup/server_setup_screen_state.h"

#include "core/app_services.h"
#include "core/auth/auth_state_provider.h"
#include "core/config/server_config_notifier.h"
#include "core/config/server_config_service.h"
#include "core/error/message_center.h"
#include "core/error/snack_text.h"
#include "core/utils/exception_text.h"
#include "core/utils/log.h"

#include <QCoroTimer>
#include <QPointer>

namespace {
const QString serverSetupStateComponent = QStringLiteral("ServerSetup");

bool hasScheme(const QString &text) {
    return text.startsWith(QLatin1String("http://")) || text.startsWith(QLatin1String("https://"));
}
} // namespace

ServerSetupScreenState::ServerSetupScreenState(QObject *parent) : ScreenState(parent) {}

void ServerSetupScreenState::setInput(const QString &text) {
    // Lowered before the comparison because _input holds the lowered form; equal text then ends
    // here without another inputChanged.
    const QString lower = text.toLower();
    if (lower == _input)
        return;
    _input = lower;
    emit inputChanged();
}

// Empty until the services are bound. start() emits servicesBound so that QML reads this and
// exampleAddress again.
QString ServerSetupScreenState::hostingDomain() const { return isBound() ? services().settings().hostingDomain : QString(); }

QString ServerSetupScreenState::exampleAddress() const {
    return QStringLiteral("https://meinbetrieb.") + hostingDomain();
}

QString ServerSetupScreenState::previewAddress() const {
    // A full address is used as typed, so there is nothing to preview for it.
    if (_input.isEmpty() || hasScheme(_input))
        return {};
    return QStringLiteral("https://") + _input.toLower() + QLatin1Char('.') + hostingDomain();
}

// Static and free of screen state: the domain is passed in. " demo " loses its blanks, then gets
// the scheme in front and the domain behind; blanks alone give an empty result.
QString ServerSetupScreenState::buildUrl(const QString &input, const QString &hostingDomain) {
    const QString trimmed = input.trimmed();
    if (trimmed.isEmpty())
        return {};
    if (hasScheme(trimmed))
        return trimmed;
    return QStringLiteral("https://") + trimmed + QLatin1Char('.') + hostingDomain;
}

QString ServerSetupScreenState::_buildUrl() const { return buildUrl(_input, hostingDomain()); }

std::optional<QString> ServerSetupScreenState::buildPreConfiguredUrl() {
#ifdef KPOS_PRECONFIGURED_SERVER_URL
    // The macro has to expand to a string literal, as QStringLiteral accepts nothing else.
    return QStringLiteral(KPOS_PRECONFIGURED_SERVER_URL);
#else
    return std::nullopt;
#endif
}

void ServerSetupScreenState::start() {
    emit servicesBound();
    // The input has not changed, but previewAddress contains the hosting domain, which is
    // available only now, and inputChanged is its notify signal.
    emit inputChanged();
    runTask(_checkPreConfiguredUrl(), serverSetupStateComponent);
}

void ServerSetupScreenState::connectServer() {
    if (_busy)
        return; // the button is disabled while a check runs
    runTask(_validateAndSave(), serverSetupStateComponent);
}

// Clearing _busy together with setting the text lets the user try again as soon as the error
// shows.
void ServerSetupScreenState::fail(const QString &message) {
    _errorText = message;
    _busy = false;
    emit stateChanged();
}

QCoro::Task<> ServerSetupScreenState::_validateAndSave() {
    if (!isBound()) {
        Log::line(serverSetupStateComponent, QStringLiteral("Form state not available yet"));
        co_return;
    }
    // The form's one rule: something must be typed (blanks count).
    _fieldError = _input.isEmpty() ? QStringLiteral("Bitte geben Sie einen Mandanten ein") : QString();
    // Emitted before the early return, so a new field error appears and one from an earlier
    // attempt disappears.
    emit stateChanged();
    if (!_fieldError.isEmpty() || !isShown())
        co_return;
    _busy = true;
    _errorText.clear();
    emit stateChanged();

    QPointer<ServerSetupScreenState> self(this);
    // Taken before the first wait, so that storing the address and signing out below do not go
    // through the screen, which may be gone by then.
    AppServices &services = this->services();
    try {
        const ServerValidationResult result = co_await services.serverConfigService().validateServerUrl(_buildUrl());
        if (!self || !self->isShown())
            co_return;
        if (!result.success) {
            self->fail(result.message);
            co_return;
        }
        // Stored and signed out before anything can remove the screen: no session of the former
        // server survives, whether or not the rest below still runs.
        co_await services.serverConfig().setServerUrl(result.url);
        co_await services.authState().notifier().logout();
        if (!self || !self->isShown())
            co_return;
        SnackBar toast;
        toast.text = result.message;
        toast.backgroundColor = successGreen;
        toast.duration = std::chrono::milliseconds(1500);
        showAppToastFromSnackBar(services.messages(), toast);
        // _busy stays set on success, so connectServer() starts no second check during this pause.
        // By default it lasts 800 ms, shorter than the toast's 1500 ms.
        co_await QCoro::sleepFor(_delays.beforeLogin);
        if (!self || !self->isShown())
            co_return;
        self->go(QStringLiteral("/login"));
    } catch (...) {
        if (self)
            self->fail(QStringLiteral("Fehler beim Validieren: ") + exceptionText(std::current_exception()));
    }
}

QCoro::Task<> ServerSetupScreenState::_checkPreConfiguredUrl() {
    QPointer<ServerSetupScreenState> self(this);
    try {
        const std::optional<QString> url = _preConfiguredSource();
        // Without a built-in address the form stays as it is and waits for the user.
        if (!url)
            co_return;
        Log::line(serverSetupStateComponent, QStringLiteral("Found pre-configured URL: ") + *url);
        if (!isShown())
            co_return;
        setInput(*url);
        // Set ahead of the pause, so a tap on the button cannot start a second check beside this
        // one. The call below goes straight to _validateAndSave(), past the _busy test in
        // connectServer().
        _busy = true;
        _preConfigured = true;
        emit stateChanged();
        co_await QCoro::sleepFor(_delays.preConfiguredStart);
        if (!self || !self->isShown())
            co_return;
        co_await self->_validateAndSave();
    } catch (...) {
        Log::line(serverSetupStateComponent, QStringLiteral("Error in _checkPreConfiguredUrl: ") + exceptionText(std::current_exception()));
        Log::line(serverSetupStateComponent, QStringLiteral("Stack: (not available)"));
    }
}
