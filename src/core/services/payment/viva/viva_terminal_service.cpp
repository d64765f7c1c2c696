/*
 * Runs card sales through a Viva.com application on the same device and turns its JSON answers
 * into PaymentTerminalResult values. A sale passes a fixed chain: platform support, usable
 * settings, bridge initialization, then the bridge's startSale call. Cached settings and the
 * initialized flag carry over from sale to sale until forgetServer clears both. Since a coroutine
 * can resume after the service is destroyed or its server forgotten, the longer ones keep a
 * QPointer and local copies and check again after waiting. The tap-to-pay variant reuses this
 * chain with a stricter configuration check and a rewritten request.
 */
#include "core/services/payment/viva/viva_terminal_service.h"

#include "core/error/caught_error_text.h"
#include "core/utils/exception_text.h"
#include "core/network/api_client.h"
#include "core/platform/os_family.h"
#include "core/utils/json_reader.h"
#include "core/utils/log.h"

#include <QDateTime>
#include <QPointer>

namespace {
const QString vivaTerminalServiceComponent = QStringLiteral("VivaTerminal");
void vivaTerminalServiceLog(const QString &message) { Log::line(vivaTerminalServiceComponent, message); }

const QString notConfiguredText = QStringLiteral("Viva.com ist nicht konfiguriert (Merchant/Terminal fehlt)");
const QString pluginFailedText = QStringLiteral("Viva.com Plugin konnte nicht initialisiert werden");


// A reply value as text: strings as they are, numbers as written ("rrn": 123 gives "123").
std::optional<QString> codeText(const Json &reply, const char *key) {
    const auto it = reply.find(key);
    // A JSON null counts as absent, so _parseResult moves on to its next candidate key.
    if (it == reply.end() || it->is_null())
        return std::nullopt;
    return JsonText::asText(*it);
}
} // namespace

VivaTerminalService::VivaTerminalService(ApiClient &api, VivaPlatform platform, QObject *parent)
    : PaymentTerminalProvider(parent), _api(api), _platform(std::move(platform)) {}

QString VivaTerminalService::osName() const { return _platform.os.isEmpty() ? osFamilyName() : _platform.os; }

QCoro::Task<VivaSettingsSnapshot> VivaTerminalService::loadSettingsSnapshot(bool force) {
    if (!force && _settings)
        co_return VivaSettingsSnapshot::of(*_settings);
    QPointer<VivaTerminalService> self(this);
    // Remembered before the request so that a forgetServer() during the wait shows up as a
    // difference: a load begun at 0 that resumes at 1 still answers its caller but leaves the
    // cache alone.
    const quint64 generation = _serverGeneration;
    try {
        const HttpReply reply = co_await _api.get(QStringLiteral("/api/viva/settings"));
        // An empty body is refused even with status 200, and the error then reads "HTTP 200".
        if (reply.statusCode != 200 || reply.body.isEmpty())
            co_return VivaSettingsSnapshot::unreachable(QStringLiteral("HTTP %1").arg(reply.statusCode));
        const VivaSettings settings = VivaSettings::fromJson(reply.data);
        // Settings of a business the till has left since the request went out are not kept.
        if (self && self->_serverGeneration == generation)
            self->_settings = settings;
        // Built from the local value, not the cache, because the service may be gone or the cache
        // deliberately left unfilled.
        co_return VivaSettingsSnapshot::of(settings);
    } catch (...) {
        vivaTerminalServiceLog(QStringLiteral("Failed to load settings: ") + exceptionText(std::current_exception()));
        co_return VivaSettingsSnapshot::unreachable(caughtErrorText(std::current_exception()));
    }
}

QCoro::Task<std::optional<VivaSettings>> VivaTerminalService::loadSettings() {
    const VivaSettingsSnapshot snapshot = co_await loadSettingsSnapshot(false);
    co_return snapshot.settings;
}

QCoro::Task<bool> VivaTerminalService::isSupported() { co_return _platform.supported; }

QCoro::Task<bool> VivaTerminalService::isConfigured() {
    const std::optional<VivaSettings> settings = co_await loadSettings();
    co_return settings && settings->isActive && settings->hasTerminal();
}

QCoro::Task<bool> VivaTerminalService::initialize() {
    // After one success, later calls return here without loading settings or calling the bridge,
    // until forgetServer() resets the flag.
    if (_initialized)
        co_return true;
    if (!_platform.supported)
        co_return false;
    QPointer<VivaTerminalService> self(this);
    // The shared pointer is copied before the first wait, so the bridge stays alive for this call
    // even if the service is destroyed or usePlatform() replaces it.
    const std::shared_ptr<VivaBridge> bridge = _platform.bridge;
    const std::optional<VivaSettings> settings = co_await loadSettings();
    if (!self || !settings || !settings->isActive)
        co_return false;
    try {
        // A null bridge takes the same path as a VivaBridgeMissing thrown by the call itself: it
        // is logged and the result is false.
        if (!bridge)
            throw VivaBridgeMissing();
        Json arguments = Json::object();
        arguments["merchantId"] = toJson(settings->merchantId);
        arguments["terminalId"] = toJson(settings->terminalId);
        arguments["sourceTerminalId"] = toJson(settings->sourceTerminalId);
        arguments["currency"] = settings->currency.toStdString();
        arguments["mode"] = settings->mode.toStdString();
        arguments["tapToPayEnabled"] = settings->tapToPayEnabled;
        co_await bridge->invoke(QStringLiteral("initialize"), arguments);
        // The bridge call may outlast the service, and the flag below is a member, so it must not
        // be written once self is null.
        if (!self)
            co_return false;
        _initialized = true;
        co_return true;
    } catch (const VivaBridgeMissing &) {
        vivaTerminalServiceLog(QStringLiteral("Native plugin not available yet"));
    } catch (...) {
        vivaTerminalServiceLog(QStringLiteral("initialize() failed: ") + caughtErrorText(std::current_exception()));
    }
    co_return false;
}

QCoro::Task<PaymentTerminalResult> VivaTerminalService::startSale(PaymentRequest request) {
    QPointer<VivaTerminalService> self(this);
    if (!co_await isSupported())
        co_return PaymentTerminalResult::unsupported(QStringLiteral("Viva.com ist auf ") + osName() +
                                                     QStringLiteral(" nicht verfügbar"));
    // Each await a statement of its own: GCC 12 loses frames awaited inside && or ||.
    if (!self)
        co_return PaymentTerminalResult::notConfigured(notConfiguredText);
    // A virtual call: for VivaTapToPayService it runs the override, which also requires
    // tapToPayEnabled.
    const bool configured = co_await isConfigured();
    if (!self || !configured)
        co_return PaymentTerminalResult::notConfigured(notConfiguredText);
    if (!_initialized) {
        const bool initialized = co_await initialize();
        if (!initialized)
            co_return PaymentTerminalResult::notConfigured(pluginFailedText);
    }
    // Checked again although isConfigured() succeeded: forgetServer() may have run during the
    // waits and emptied the cache, or kept the load from filling it.
    if (!self || !_settings)
        co_return PaymentTerminalResult::notConfigured(notConfiguredText);
    // Copied because forgetServer() can reset the cache while the customer is paying. From the
    // bridge call on, only locals and static functions are used, so the answer is still delivered
    // if the service has been destroyed.
    const VivaSettings settings = *_settings;
    const std::shared_ptr<VivaBridge> bridge = _platform.bridge;
    try {
        if (!bridge)
            throw VivaBridgeMissing();
        Json arguments = Json::object();
        arguments["amountCents"] = request.amountCents();
        // The currency comes from the request; the one in the settings goes to the bridge only in
        // initialize().
        arguments["currency"] = request.currency().toStdString();
        arguments["orderId"] = request.orderId().toStdString();
        arguments["clientTransactionId"] =
            _buildClientTransactionId(request.orderId(), settings.clientTransactionPrefix,
                                      QDateTime::currentMSecsSinceEpoch())
                .toStdString();
        arguments["merchantId"] = toJson(settings.merchantId);
        arguments["terminalId"] = toJson(settings.terminalId);
        arguments["sourceTerminalId"] = toJson(settings.sourceTerminalId);
        arguments["preferTapToPay"] = request.preferTapToPay();
        arguments["mode"] = settings.mode.toStdString();
        arguments["title"] = request.title().toStdString();
        const Json reply = co_await bridge->invoke(QStringLiteral("startSale"), arguments);
        co_return _parseResult(reply);
    } catch (const VivaBridgeMissing &) {
        // Reported as unsupported rather than failed, which sets a device without the bridge apart
        // from a payment that went wrong.
        co_return PaymentTerminalResult::unsupported(
            QStringLiteral("Viva.com Bridge ist auf diesem Gerät noch nicht installiert"));
    } catch (const VivaPlatformError &error) {
        co_return PaymentTerminalResult::failed(error.message().value_or(QStringLiteral("Viva.com Zahlung fehlgeschlagen")));
    } catch (...) {
        co_return PaymentTerminalResult::failed(QStringLiteral("Viva.com Fehler: ") +
                                                caughtErrorText(std::current_exception()));
    }
}

QString VivaTerminalService::_buildClientTransactionId(const QString &orderId, const std::optional<QString> &prefix,
                                                       qint64 nowMs) {
    // Explicit ASCII ranges are used because Qt's letter tests also accept characters such as "ü".
    // Order id "A/12 ü" at time 1000 without a prefix gives "kelvarion-A12-1000".
    QString cleaned;
    for (const QChar c : orderId) {
        const char16_t u = c.unicode();
        if ((u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u'_' ||
            u == u'-')
            cleaned.append(c);
    }
    // The time separates repeated attempts at the same order, as long as they fall in different
    // milliseconds. The default prefix replaces only an absent one, not an empty one.
    return prefix.value_or(QStringLiteral("kelvarion")) + QLatin1Char('-') + cleaned + QLatin1Char('-') +
           QString::number(nowMs);
}

PaymentTerminalResult VivaTerminalService::_parseResult(const Json &reply) {
    if (!reply.is_object())
        return PaymentTerminalResult::failed(QStringLiteral("Unerwartete Antwort vom Terminal"));
    const JsonReader reader(reply, QStringLiteral("Viva.com answer"));
    // Lower-cased so that "Approved" matches too. A missing status becomes empty text, matches no
    // branch and ends as a failure.
    const QString status = reader.nullableString(QStringLiteral("status")).value_or(QString()).toLower();
    if (status == QLatin1String("success") || status == QLatin1String("approved") || status == QLatin1String("ok")) {
        std::optional<QString> code = codeText(reply, "transactionCode");
        // The first key with a value wins, in the order transactionCode, referenceNumber, rrn.
        // With none of them the sale still counts as a success, just without a code.
        if (!code)
            code = codeText(reply, "referenceNumber");
        if (!code)
            code = codeText(reply, "rrn");
        return PaymentTerminalResult::success(code, reader.nullableDouble(QStringLiteral("tipAmount")));
    }
    const std::optional<QString> message = reader.nullableString(QStringLiteral("message"));
    if (status == QLatin1String("cancelled") || status == QLatin1String("canceled") || status == QLatin1String("aborted")) {
        PaymentTerminalResult result = PaymentTerminalResult::cancelled(QString());
        // Assigned afterwards so that a reply without a message leaves it absent instead of
        // keeping the empty text passed above.
        result.message = message;
        return result;
    }
    // Every status not recognised above lands here, so an unknown word is not taken for a payment.
    return PaymentTerminalResult::failed(message.value_or(QStringLiteral("Zahlung fehlgeschlagen")));
}

// The counter covers loads still under way, which clearing the cache alone would not stop from
// storing the old server's settings. The next sale loads settings and initializes the bridge
// afresh.
void VivaTerminalService::forgetServer() {
    ++_serverGeneration;
    _settings.reset();
    _initialized = false;
}

// Each provider object has its own cache and initialized flag, so this one loads its settings
// independently of a plain VivaTerminalService and needs its own forgetServer() call.
QCoro::Task<bool> VivaTapToPayService::isConfigured() {
    const std::optional<VivaSettings> settings = co_await loadSettings();
    co_return settings && settings->isActive && settings->hasTerminal() && settings->tapToPayEnabled;
}

QCoro::Task<PaymentTerminalResult> VivaTapToPayService::startSale(PaymentRequest request) {
    // The caller's currency is replaced by euros, while amount, order id, title and line items are
    // carried over.
    const PaymentRequest onDevice(request.amount(), QStringLiteral("EUR"), request.orderId(), request.title(),
                                  request.lineItems(), true);
    co_return co_await VivaTerminalService::startSale(onDevice);
}
