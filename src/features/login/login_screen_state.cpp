/*
 * Feeds the login page from the session state and the server configuration, and itself holds only
 * the password toggle and the branding object. Before the services are bound, the getters return
 * empty values and the actions that need services do nothing. start() connects the change signals
 * of both services to changed(), on which QML reads the properties again. Signing in and switching
 * business run as coroutine tasks; a login's progress and error come back through the session
 * state, not as a result of the call.
 */
#include "features/login/login_screen_state.h"

#include "core/app_services.h"
#include "core/auth/auth_state_provider.h"
#include "core/config/server_config_notifier.h"
#include "core/utils/log.h"
#include "shared/entry/entry_branding.h"

#include <QPointer>
#include <QUrl>

namespace {
const QString loginStateComponent = QStringLiteral("LoginScreen");
} // namespace

LoginScreenState::LoginScreenState(QObject *parent) : ScreenState(parent) {}

// The hour limits are inclusive: 5 to 11, 12 to 16 and 17 to 21. The late hours 22 to 4, and any
// number outside the day, get the last text.
QString LoginScreenState::greetingFor(int hour) {
    if (hour >= 5 && hour <= 11)
        return QStringLiteral("Guten Morgen");
    if (hour >= 12 && hour <= 16)
        return QStringLiteral("Guten Tag");
    if (hour >= 17 && hour <= 21)
        return QStringLiteral("Guten Abend");
    return QStringLiteral("Willkommen zurück");
}

// Worked out on each read from the services' clock, so the greeting on the page moves on only when
// changed() is emitted.
QString LoginScreenState::_greeting() const {
    return isBound() ? greetingFor(services().clock().now().time().hour()) : QString();
}

std::optional<QString> LoginScreenState::serverHostOf(const std::optional<QString> &serverUrl) {
    if (!serverUrl || serverUrl->isEmpty())
        return std::nullopt;
    // QUrl finds the host when the address has a scheme. A bare host name parses as a path with an
    // empty host and goes on to the text handling below.
    const QUrl url(*serverUrl);
    if (url.isValid() && !url.host().isEmpty())
        return url.host();
    QString host = *serverUrl;
    const qsizetype https = host.indexOf(QLatin1String("https://"));
    if (https >= 0)
        host.remove(https, 8);
    const qsizetype http = host.indexOf(QLatin1String("http://"));
    if (http >= 0)
        host.remove(http, 7);
    return host;
}

QString LoginScreenState::serverHost() const {
    if (!isBound())
        return {};
    return serverHostOf(services().serverConfig().serverUrl()).value_or(QString());
}

bool LoginScreenState::loggingIn() const { return isBound() && services().authState().loading(); }

QString LoginScreenState::errorText() const { return isBound() ? services().authState().error() : QString(); }

void LoginScreenState::start() {
    AppServices &services = this->services();
    // `this` as the context ends the connection with the screen, so the lambda cannot run on a
    // destroyed object.
    connect(&services.authState(), &AuthStateProvider::changed, this, [this] {
        logBuild();
        emit changed();
    });
    connect(&services.serverConfig(), &ServerConfigNotifier::stateChanged, this, &LoginScreenState::changed);
    // Created even without a configured server, so branding() is set once start() has run; only
    // the loading depends on the configuration. The emit at the end tells QML about the new
    // pointer.
    _branding = new EntryBranding(services, loginStateComponent, this);
    // The business's name and image belong to a configured server only.
    if (services.serverConfig().isConfigured())
        _branding->load();
    logBuild();
    emit changed();
}

// An empty error is logged as the word null, so the line always has a value in both places.
void LoginScreenState::logBuild() {
    const QString error = errorText().isEmpty() ? QStringLiteral("null") : errorText();
    Log::line(loginStateComponent, QStringLiteral("build() - authError: ") + error + QStringLiteral(", displayError: ") + error);
}

void LoginScreenState::togglePasswordHidden() {
    _passwordHidden = !_passwordHidden;
    emit changed();
}

void LoginScreenState::login(const QString &username, const QString &password) {
    if (!isBound() || loggingIn())
        return; // the button is disabled while a login runs
    runTask(_handleLogin(username, password), loginStateComponent);
}

// The strings are taken by value: the coroutine can outlive the call that started it, and
// references to the caller's strings could then dangle. Only the user name is trimmed, as spaces
// may belong to a password.
QCoro::Task<> LoginScreenState::_handleLogin(QString username, QString password) {
    // The fields have no rules of their own: empty fields are sent too.
    co_await services().authState().notifier().login(username.trimmed(), password);
}

void LoginScreenState::changeBusiness() {
    if (isBound())
        runTask(_changeBusiness(), loginStateComponent);
}

QCoro::Task<> LoginScreenState::_changeBusiness() {
    // The screen can be destroyed while the address is being cleared; the QPointer is then null.
    // isShown() also stops a screen that is no longer shown from navigating. If clearing throws,
    // the page change is not reached.
    QPointer<LoginScreenState> self(this);
    co_await services().serverConfig().clearServerUrl();
    if (self && self->isShown())
        self->go(QStringLiteral("/server-setup"));
}
