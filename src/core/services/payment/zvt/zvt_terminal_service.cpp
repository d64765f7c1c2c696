/*
 * Takes card payments on a ZVT terminal whose host, port and password come from the backend. A
 * sale passes through the settings, then connection and registration, then the transaction, and
 * its end frame is turned into a result for the staff. Settings and the registered connection are
 * kept between sales. Since each co_await may let the service be deleted, the server be forgotten
 * or the socket be replaced, the coroutines hold QPointers and check them after waiting before
 * they touch members. Failures come back as results or false, with the details in the log or the
 * staff text.
 */
#include "core/services/payment/zvt/zvt_terminal_service.h"

#include "core/error/caught_error_text.h"
#include "core/utils/exception_text.h"
#include "core/services/payment/zvt/zvt_commands.h"
#include "core/services/payment/zvt/zvt_error.h"
#include "core/utils/log.h"

#include <QPointer>
#include <QSysInfo>

namespace {
const QString zvtTerminalServiceComponent = QStringLiteral("ZvtTerminal");
const QString settingsPath = QStringLiteral("/api/zvt/settings");
void zvtTerminalServiceLog(const QString &message) { Log::line(zvtTerminalServiceComponent, message); }
} // namespace

ZvtTerminalService::ZvtTerminalService(ApiClient &api, ZvtTerminalOptions options, QObject *parent)
    : ZvtTerminalService(api, QStringLiteral("zvt"), QStringLiteral("ZVT Terminal"), {}, std::move(options)) {
    // The private constructor takes no parent, so it is set once the delegated construction is
    // done.
    setParent(parent);
}

ZvtTerminalService::ZvtTerminalService(ApiClient &api, QString id, QString displayName,
                                       QueryList settingsQuery, ZvtTerminalOptions options)
    : _api(api), _id(std::move(id)), _displayName(std::move(displayName)),
      _settingsQuery(std::move(settingsQuery)), _options(std::move(options)) {}

std::unique_ptr<ZvtTerminalService> ZvtTerminalService::hobex(ApiClient &api, ZvtTerminalOptions options) {
    // The constructor is private, which std::make_unique could not call; hence the plain new.
    return std::unique_ptr<ZvtTerminalService>(
        new ZvtTerminalService(api, QStringLiteral("zvt-hobex"), QStringLiteral("hobex (ZVT)"),
                               {{QStringLiteral("vendor"), QStringLiteral("hobex")}}, std::move(options)));
}

std::unique_ptr<ZvtTerminalService> ZvtTerminalService::globalPayments(ApiClient &api, ZvtTerminalOptions options) {
    return std::unique_ptr<ZvtTerminalService>(new ZvtTerminalService(
        api, QStringLiteral("zvt-global"), QStringLiteral("Global Payments (ZVT)"),
        {{QStringLiteral("vendor"), QStringLiteral("global-payments")}}, std::move(options)));
}

ZvtTerminalService::~ZvtTerminalService() { dropConnection(); }

QString ZvtTerminalService::notConfiguredText() const {
    return _displayName + QStringLiteral(" ist nicht konfiguriert (Host/Port fehlt)");
}

QString ZvtTerminalService::bridgeFailedText() const {
    return _displayName + QStringLiteral(" Bridge konnte nicht initialisiert werden");
}

QString ZvtTerminalService::noAnswerText() const {
    // No answer may still mean charged: staff must look before taking the card again.
    return QStringLiteral("Keine Antwort vom ") + _displayName +
           QStringLiteral(" erhalten. Bitte am Terminal prüfen, ob die Zahlung durchging, bevor Sie "
                          "erneut kassieren.");
}

QCoro::Task<ZvtSettingsSnapshot> ZvtTerminalService::loadSettingsSnapshot(bool force) {
    if (!force && _settings)
        co_return ZvtSettingsSnapshot::of(*_settings);
    QPointer<ZvtTerminalService> self(this);
    // Remembered before the request. If it goes out at generation 3 and forgetServer() makes it 4,
    // the reply still answers this caller but does not enter the cache.
    const quint64 generation = _serverGeneration;
    const std::optional<QString> defaultPassword = _options.defaultPassword;
    try {
        const HttpReply reply = co_await _api.get(settingsPath, _settingsQuery);
        // An empty body counts as a failure even with status 200, and the text is then "HTTP 200".
        // The cache is left as it was.
        if (reply.statusCode != 200 || reply.body.isEmpty())
            co_return ZvtSettingsSnapshot::unreachable(QStringLiteral("HTTP %1").arg(reply.statusCode));
        const ZvtSettings settings = ZvtSettings::fromJson(reply.data, defaultPassword);
        // Settings of a business the till has left since the request went out are not kept.
        if (self && self->_serverGeneration == generation)
            self->_settings = settings;
        co_return ZvtSettingsSnapshot::of(settings);
    } catch (...) {
        zvtTerminalServiceLog(QStringLiteral("Failed to load settings: ") + exceptionText(std::current_exception()));
        co_return ZvtSettingsSnapshot::unreachable(caughtErrorText(std::current_exception()));
    }
}

// Goes through the snapshot only to make sure the cache is filled, then returns the cached copy.
QCoro::Task<std::optional<ZvtSettings>> ZvtTerminalService::loadSettings() {
    QPointer<ZvtTerminalService> self(this);
    const ZvtSettingsSnapshot snapshot = co_await loadSettingsSnapshot(false);
    if (!snapshot.settings)
        co_return std::nullopt;
    // The snapshot hides the password; the service's own copy carries it.
    if (self && self->_settings)
        co_return std::optional<ZvtSettings>(self->_settings);
    // Reached when the load worked but its result was not kept, because the service is gone or the
    // server was forgotten meanwhile.
    co_return std::nullopt;
}

QCoro::Task<bool> ZvtTerminalService::isSupported() { co_return true; }

QCoro::Task<bool> ZvtTerminalService::isConfigured() {
    const std::optional<ZvtSettings> settings = co_await loadSettings();
    co_return settings && settings->isActive && settings->hasEndpoint();
}

// Brings the terminal to the point where a sale can be sent: connect, send the registration, wait
// for its acknowledgement, then for its end. A failed attempt may leave its socket in place with
// _initialized false; the next attempt drops it before connecting anew.
QCoro::Task<bool> ZvtTerminalService::initialize() {
    if (isInitialized())
        co_return true;
    // The flag may still be true from a connection that has closed since; it must not survive a
    // failed attempt.
    _initialized = false;
    QPointer<ZvtTerminalService> self(this);
    const std::optional<ZvtSettings> settings = co_await loadSettings();
    if (!self || !settings || !settings->isActive || !settings->hasEndpoint())
        co_return false;
    if (!settings->password) {
        zvtTerminalServiceLog(QStringLiteral("initialize() failed: no terminal password: the settings carry none and "
                           "neither \"zvtDefaultPassword\" in the config file nor "
                           "KELVARION_ZVT_PASSWORD is set"));
        co_return false;
    }
    try {
        const ZvtFrame registration = Zvt::buildRegistration(*settings->password);
        dropConnection();
        _socket.reset(new ZvtSocket(settings->host, int(settings->port)));
        // A second pointer to the socket, which turns null when the socket is deleted and so can
        // be compared with the current one after each wait.
        QPointer<ZvtSocket> socket(_socket.get());
        // False once the service is gone or another call has dropped or replaced the socket. This
        // attempt must then stop, or it would mark a connection as registered that it did not
        // register.
        const auto stillOurs = [&] { return self && socket && self->_socket.get() == socket; };

        co_await socket->connect(_options.connectTimeout);
        if (!stillOurs())
            co_return false;
        const std::optional<ZvtFrame> answer = co_await socket->exchange(registration, _options.registrationTimeout);
        if (!stillOurs())
            co_return false;
        // Silence, a closed connection and any frame other than an acknowledgement all count as a
        // refused registration.
        if (!answer || !Zvt::isAck(*answer)) {
            zvtTerminalServiceLog(QStringLiteral("Registration not acknowledged"));
            co_return false;
        }
        // The registration runs on to its own end at the terminal; taken here, it can never be
        // read as the end of the sale that follows.
        const std::optional<ZvtFrame> end = co_await socket->awaitEnd(_options.registrationEndTimeout);
        if (!stillOurs())
            co_return false;
        if (end && Zvt::isAbort(*end)) {
            zvtTerminalServiceLog(QStringLiteral("Registration not acknowledged"));
            co_return false;
        }
        // A missing end is tolerated, since the registration itself was acknowledged; only an
        // abort fails it.
        if (!end)
            zvtTerminalServiceLog(QStringLiteral("Registration end not received; going on"));
        // Set last, after every check. isInitialized() also asks the socket, so the flag alone
        // does not make a closed connection usable.
        _initialized = true;
        co_return true;
    } catch (...) {
        zvtTerminalServiceLog(QStringLiteral("initialize() failed: ") + caughtErrorText(std::current_exception()));
        co_return false;
    }
}

// Never lets a terminal error escape from the transaction: each outcome there becomes a result.
// Before the sale is sent, the steps run from cheap to costly, and each has its own staff text.
QCoro::Task<PaymentTerminalResult> ZvtTerminalService::startSale(PaymentRequest request) {
    QPointer<ZvtTerminalService> self(this);
    // Copied now, because the texts are needed after waits during which the service may be
    // deleted.
    const QString name = _displayName;
    const QString noAnswer = noAnswerText();
    if (!co_await isSupported())
        co_return PaymentTerminalResult::unsupported(
            name + QStringLiteral(" ist auf ") + QSysInfo::kernelType() + QStringLiteral(" nicht verfügbar"));
    if (!self)
        co_return PaymentTerminalResult::failed(noAnswer);
    const QString notConfigured = notConfiguredText();
    const QString bridgeFailed = bridgeFailedText();
    if (!co_await isConfigured())
        co_return PaymentTerminalResult::notConfigured(notConfigured);
    if (!self)
        co_return PaymentTerminalResult::failed(noAnswer);
    // Returns at once when the connection of an earlier sale is still registered, so later sales
    // skip the connection and registration.
    if (!co_await initialize())
        co_return PaymentTerminalResult::notConfigured(bridgeFailed);
    if (!self)
        co_return PaymentTerminalResult::failed(noAnswer);

    std::optional<ZvtFrame> sale;
    try {
        // Built before anything is sent. An amount that cannot be encoded ends the sale here, and
        // the registered connection stays usable for the next one.
        sale = Zvt::buildAuthorisationSale(request.amountCents());
    } catch (...) {
        co_return PaymentTerminalResult::failed(name + QStringLiteral(" Fehler: ") +
                                                caughtErrorText(std::current_exception()));
    }
    QPointer<ZvtSocket> socket(_socket.get());
    try {
        if (!socket)
            throw ZvtStateError();
        // runTransaction() only clears finished frames; this also removes partial bytes and an old
        // error, which would otherwise spoil the sale's first answer or make it throw.
        socket->clearPending();
        const std::optional<ZvtFrame> end = co_await socket->runTransaction(*sale, _options.saleTimeout);
        // Without this, the end of this sale could arrive late and be taken for the answer to the
        // next one. The comparison spares a connection that was opened by someone else meanwhile.
        if (!end && self && self->_socket.get() == socket)
            self->dropConnection(); // whatever the terminal still sends belongs to nobody
        co_return parseCompletion(end, noAnswer);
    } catch (...) {
        const QString error = caughtErrorText(std::current_exception());
        // After an error the state of the dialogue is unknown, so the next sale has to connect and
        // register again.
        if (self && socket && self->_socket.get() == socket)
            self->dropConnection();
        co_return PaymentTerminalResult::failed(name + QStringLiteral(" Fehler: ") + error);
    }
}

// Static, with the text handed in, so that startSale() can call it after the service has been
// deleted. A missing frame is a failure with the advice to check the terminal, not a cancellation,
// because the card may have been charged.
PaymentTerminalResult ZvtTerminalService::parseCompletion(const std::optional<ZvtFrame> &end,
                                                          const QString &noAnswer) {
    if (!end)
        return PaymentTerminalResult::failed(noAnswer);
    if (Zvt::isAbort(*end))
        return PaymentTerminalResult::cancelled(QStringLiteral("Zahlung am Terminal abgebrochen"));
    if (Zvt::isCompletion(*end))
        return PaymentTerminalResult::success();
    return PaymentTerminalResult::failed(QStringLiteral("Unerwartete Terminal-Antwort: ") + end->commandText());
}

void ZvtTerminalService::dropConnection() {
    _initialized = false;
    if (_socket) {
        // dispose() closes the inbox first, so operations waiting on this socket end as if the
        // terminal had closed the connection.
        _socket->dispose();
        _socket.reset();
    }
}

void ZvtTerminalService::forgetServer() {
    // Makes a settings load that is still under way drop its result instead of filling the cache
    // emptied on the next line.
    ++_serverGeneration;
    _settings.reset();
    dropConnection();
}
