// The Viva.com providers against the fake backend and a scripted bridge: settings and their
// status, the desktop without a bridge, what goes over the bridge, how its answers and errors end,
// Tap to Pay, the client transaction id and a change of server.
#include "core/network/api_client.h"
#include "core/services/payment/payment_provider_registry.h"
#include "core/services/payment/viva/viva_terminal_service.h"
#include "demo_routes.h"
#include "test_env.h"

#include <QTest>

namespace tst_viva_terminal_service {

namespace {

// The defaults suit tests that only need some valid sale. The amount 12.34 and the order id turn
// up again in bridgeArguments(), as 1234 cents and inside the client transaction id.
PaymentRequest request(const QString &currency = QStringLiteral("EUR"), bool preferTapToPay = false) {
    return PaymentRequest(12.34, currency, QStringLiteral("order-1765000000000"), QStringLiteral("Bestellung Tisch 4"),
                          {PaymentLineItem{2}}, preferTapToPay);
}

// The terminal application's side of the channel: records every call and answers by script.
// "missing" stands for a device without a handler, "platform error" for an error answer.
class ScriptedVivaBridge : public VivaBridge {
public:
    struct Call {
        QString method;
        Json arguments;
    };
    QList<Call> calls;
    // Approves by default, so a test that scripts nothing gets a successful sale.
    Json saleReply = Json{{"status", "approved"}};
    // Left empty it matches no method, and every call is answered.
    QString failAt;       // method that fails
    QString failure;      // "missing" or "platform error"
    // Without a value the platform error carries no message, which is a case of its own in
    // bridgeErrors().
    std::optional<QString> platformMessage;

    // The arguments are taken by value, as a coroutine may outlive its caller's temporaries. An
    // exception thrown here is kept in the task and reaches the service at its co_await.
    QCoro::Task<Json> invoke(QString method, Json arguments) override {
        // Recorded before any failure is raised, so a call that fails still counts.
        calls.append({method, arguments});
        if (method == failAt && failure == QLatin1String("missing"))
            throw VivaBridgeMissing();
        if (method == failAt)
            throw VivaPlatformError(platformMessage);
        // Only startSale gets the scripted reply; any other method, such as initialize, is
        // answered with an empty object.
        co_return method == QLatin1String("startSale") ? saleReply : Json::object();
    }
    // Returns the keys in the order in which the object iterates, which lets a test compare the
    // order of the arguments as well as their presence.
    QStringList keysOf(int call) const {
        QStringList keys;
        for (auto it = calls.at(call).arguments.begin(); it != calls.at(call).arguments.end(); ++it)
            keys.append(QString::fromStdString(it.key()));
        return keys;
    }
};

// The baseline satisfies both providers: a terminal id for the plain one and the enabled flag for
// Tap to Pay. Tests change or replace it to take one of these away.
QJsonObject terminalSettings() {
    return {{"isActive", true}, {"merchantId", "m-1"}, {"terminalId", "16004711"}, {"tapToPayEnabled", true}};
}

} // namespace

class TestVivaTerminalService : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnv> env;
    // Shared with the platform given to the services, so the test can script replies and read the
    // recorded calls while a service is using the bridge.
    std::shared_ptr<ScriptedVivaBridge> bridge;

    // Every call hands out the same bridge, so two services in one test write to one list of
    // calls.
    VivaPlatform device() { return VivaPlatform{true, bridge, QStringLiteral("android")}; }
    int settingsRequests() { return env->backend().requestsTo("/api/viva/settings").size(); }

private slots:
    void init() {
        env = std::make_unique<TestEnv>();
        bridge = std::make_shared<ScriptedVivaBridge>();
        setVivaSettings(env->backend(), terminalSettings());
    }
    void cleanup() {
        bridge.reset();
        env.reset();
    }

    // Status and configuration are separate answers. A merchant id alone gives an active status
    // but no terminal to sell on, so configured is false; a source terminal id alone is enough. An
    // empty terminal id counts as none and ends as notConfigured, and inactive wins even when a
    // terminal id is there.
    void settingsStatus_data() {
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<VivaSettingsStatus>("status");
        QTest::addColumn<bool>("configured");
        QTest::addColumn<bool>("tapToPayConfigured");
        QTest::newRow("terminal and Tap to Pay") << terminalSettings() << VivaSettingsStatus::active << true << true;
        QTest::newRow("terminal, no Tap to Pay")
            << QJsonObject{{"isActive", true}, {"terminalId", "16004711"}} << VivaSettingsStatus::active << true << false;
        QTest::newRow("source terminal only")
            << QJsonObject{{"isActive", true}, {"sourceTerminalId", "s-1"}} << VivaSettingsStatus::active << true << false;
        QTest::newRow("merchant only")
            << QJsonObject{{"isActive", true}, {"merchantId", "m-1"}} << VivaSettingsStatus::active << false << false;
        QTest::newRow("inactive") << QJsonObject{{"isActive", false}, {"terminalId", "16004711"}}
                                  << VivaSettingsStatus::inactive << false << false;
        QTest::newRow("neither id") << QJsonObject{{"isActive", true}, {"terminalId", ""}}
                                    << VivaSettingsStatus::notConfigured << false << false;
    }
    void settingsStatus() {
        QFETCH(QJsonObject, reply);
        QFETCH(VivaSettingsStatus, status);
        QFETCH(bool, configured);
        QFETCH(bool, tapToPayConfigured);
        setVivaSettings(env->backend(), reply);
        VivaTerminalService viva(env->services().apiClient(), device());
        VivaTapToPayService tapToPay(env->services().apiClient(), device());
        const VivaSettingsSnapshot snapshot = await(viva.loadSettingsSnapshot(true));
        QCOMPARE(snapshot.status, status);
        // Settings that were read come back even when they are inactive or incomplete; only an
        // unreachable snapshot lacks them, as unreachableSettings() shows.
        QVERIFY(snapshot.settings);
        QCOMPARE(await(viva.isConfigured()), configured);
        QCOMPARE(await(tapToPay.isConfigured()), tapToPayConfigured);
        // The remaining rows go on to check that a sale is turned down before anything crosses the
        // bridge, initialize included.
        if (configured)
            return;
        const PaymentTerminalResult result = await(viva.startSale(request()));
        QCOMPARE(result.status, PaymentTerminalStatus::notConfigured);
        QCOMPARE(result.message.value_or(""), QStringLiteral("Viva.com ist nicht konfiguriert (Merchant/Terminal fehlt)"));
        QVERIFY(bridge->calls.isEmpty());
    }

    // Neither row is an HTTP error: 204 brings no body to read, and the other brings text where a
    // boolean belongs. Both must end as unreachable and not as inactive.
    void unreachableSettings_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");
        QTest::newRow("204") << 204 << QByteArray() << "HTTP 204";
        QTest::newRow("wrong type") << 200 << QByteArray("{\"isActive\":\"ja\"}") << "Die Antwort des Servers enthält einen ungültigen Wert.";
    }
    void unreachableSettings() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        VivaTerminalService viva(env->services().apiClient(), device());
        // A good load has to come first, otherwise there would be no earlier settings to keep at
        // the end of the test.
        QVERIFY(await(viva.loadSettingsSnapshot(true)).settings);
        env->backend().setFault("/api/viva/settings", {status, 0, false, body});
        // Passing true makes the service ask the backend again although it already holds settings;
        // without a new request the fault would go unnoticed.
        const VivaSettingsSnapshot snapshot = await(viva.loadSettingsSnapshot(true));
        QCOMPARE(snapshot.status, VivaSettingsStatus::unreachable);
        QVERIFY(!snapshot.settings);
        // Compared by part, since the error may have other text around it; the full text is
        // printed when the check fails.
        QVERIFY2(snapshot.error.contains(error), qPrintable(snapshot.error));
        // The settings loaded before stay for sales.
        QVERIFY(await(viva.isConfigured()));
    }

    // The desktop has no bridge: both providers end at once, without asking for settings.
    void desktopIsUnsupported() {
        PaymentProviderRegistry &registry = env->services().paymentProviderRegistry();
        for (const QString &id : {QStringLiteral("viva"), QStringLiteral("viva-tap-to-pay")}) {
            PaymentTerminalProvider *provider = registry.get(id);
            QVERIFY(provider);
            QVERIFY(!await(provider->isSupported()));
            const PaymentTerminalResult result = await(provider->startSale(request()));
            QCOMPARE(result.status, PaymentTerminalStatus::unsupported);
            QCOMPARE(result.message.value_or(""), QStringLiteral("Viva.com ist auf linux nicht verfügbar"));
        }
        QCOMPARE(registry.get("viva-tap-to-pay")->displayName(), QStringLiteral("Viva.com Tap to Pay"));
        // Four calls to two providers and still no request: the platform check comes before the
        // settings are loaded.
        QCOMPARE(settingsRequests(), 0);
    }

    // Shows how a raw bridge answer becomes a result. The status is matched without regard to
    // case, both "approved" and "success" mean success, and anything unknown or absent means
    // failed.
    void answers_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<PaymentTerminalStatus>("status");
        QTest::addColumn<QString>("message"); // "<none>": no message
        QTest::addColumn<QString>("code");
        QTest::addColumn<double>("tip"); // -1: none
        // Without a transactionCode the rrn stands in for it, and a number is accepted and turned
        // into the text "123".
        QTest::newRow("APPROVED, rrn number") << QByteArray("{\"status\":\"APPROVED\",\"rrn\":123}")
                                              << PaymentTerminalStatus::success << "<none>" << "123" << -1.0;
        // With both present the transactionCode wins, so the code is "T-1" and not "9".
        QTest::newRow("success with tip and code")
            << QByteArray("{\"status\":\"success\",\"transactionCode\":\"T-1\",\"rrn\":\"9\",\"tipAmount\":2.0}")
            << PaymentTerminalStatus::success << "<none>" << "T-1" << 2.0;
        QTest::newRow("Canceled without message")
            << QByteArray("{\"status\":\"Canceled\"}") << PaymentTerminalStatus::cancelled << "<none>" << "" << -1.0;
        QTest::newRow("declined") << QByteArray("{\"status\":\"declined\",\"message\":\"Karte abgelehnt\"}")
                                  << PaymentTerminalStatus::failed << "Karte abgelehnt" << "" << -1.0;
        // An empty object has neither status nor message, so the service supplies its own failure
        // text.
        QTest::newRow("empty map") << QByteArray("{}") << PaymentTerminalStatus::failed << "Zahlung fehlgeschlagen"
                                   << "" << -1.0;
        QTest::newRow("not a map") << QByteArray("[1]") << PaymentTerminalStatus::failed
                                   << "Unerwartete Antwort vom Terminal" << "" << -1.0;
        // A status of the wrong type is caught inside the service and ends as a failed result.
        // Only the fixed start of the message is given here, because error detail may follow it.
        QTest::newRow("numeric status") << QByteArray("{\"status\":7}") << PaymentTerminalStatus::failed
                                        << "Viva.com Fehler: " << "" << -1.0;
    }
    void answers() {
        QFETCH(QByteArray, reply);
        QFETCH(PaymentTerminalStatus, status);
        QFETCH(QString, message);
        QFETCH(QString, code);
        QFETCH(double, tip);
        bridge->saleReply = Json::parse(reply.toStdString());
        VivaTerminalService viva(env->services().apiClient(), device());
        const PaymentTerminalResult result = await(viva.startSale(request()));
        QCOMPARE(result.status, status);
        // A missing message and an empty one are treated alike, as neither gives the user anything
        // to read.
        if (message == QLatin1String("<none>"))
            QVERIFY(!result.message || result.message->isEmpty());
        else
            QVERIFY2(result.message.value_or("").startsWith(message), qPrintable(result.message.value_or("")));
        QCOMPARE(result.transactionCode.value_or(""), code);
        // No tip is told apart from a tip of zero: -1 stands for an absent value, so a result
        // carrying 0.0 would fail the rows that expect none.
        QCOMPARE(result.tipAmount.value_or(-1.0), tip);
    }

    // The step that fails decides the outcome. At initialize both kinds of failure end as
    // notConfigured with the same text; at startSale a missing handler means unsupported and a
    // platform error means failed.
    void bridgeErrors_data() {
        QTest::addColumn<QString>("failAt");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("platformMessage");
        QTest::addColumn<PaymentTerminalStatus>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("no handler at initialize") << "initialize" << "missing" << "" << PaymentTerminalStatus::notConfigured
                                                  << "Viva.com Plugin konnte nicht initialisiert werden";
        // The bridge's own word "kaputt" does not appear in the expected message: a platform error
        // at initialize is replaced by the general text, while one at startSale is passed on.
        QTest::newRow("initialize refused") << "initialize" << "platform error" << "kaputt"
                                            << PaymentTerminalStatus::notConfigured
                                            << "Viva.com Plugin konnte nicht initialisiert werden";
        QTest::newRow("no handler at startSale") << "startSale" << "missing" << "" << PaymentTerminalStatus::unsupported
                                                 << "Viva.com Bridge ist auf diesem Gerät noch nicht installiert";
        QTest::newRow("platform error") << "startSale" << "platform error" << "Terminal belegt"
                                        << PaymentTerminalStatus::failed << "Terminal belegt";
        QTest::newRow("platform error without message") << "startSale" << "platform error" << ""
                                                        << PaymentTerminalStatus::failed << "Viva.com Zahlung fehlgeschlagen";
    }
    void bridgeErrors() {
        QFETCH(QString, failAt);
        QFETCH(QString, failure);
        QFETCH(QString, platformMessage);
        QFETCH(PaymentTerminalStatus, status);
        QFETCH(QString, message);
        bridge->failAt = failAt;
        bridge->failure = failure;
        // An empty cell leaves the optional unset, so the last row throws an error without a
        // message and the service falls back to its own text.
        if (!platformMessage.isEmpty())
            bridge->platformMessage = platformMessage;
        VivaTerminalService viva(env->services().apiClient(), device());
        const PaymentTerminalResult result = await(viva.startSale(request()));
        QCOMPARE(result.status, status);
        QCOMPARE(result.message.value_or(""), message);
        // A failed sale does not undo the initialisation; only a failure at initialize leaves the
        // service uninitialised.
        QCOMPARE(viva.isInitialized(), failAt != QLatin1String("initialize"));
    }

    // What crosses the bridge, in its order; Tap to Pay asks for euros on the device.
    void bridgeArguments() {
        QJsonObject settings = terminalSettings();
        settings.insert("mode", "demo");
        settings.insert("clientTransactionPrefix", "lokal");
        setVivaSettings(env->backend(), settings);
        VivaTapToPayService tapToPay(env->services().apiClient(), device());
        // The request says CHF and no Tap to Pay, but the checks below find EUR and true: this
        // provider overrides both fields before the sale crosses the bridge.
        QVERIFY(await(tapToPay.startSale(request(QStringLiteral("CHF"), false))).isSuccess());
        QCOMPARE(bridge->calls.size(), 2);
        QCOMPARE(bridge->calls.at(0).method, QStringLiteral("initialize"));
        QCOMPARE(bridge->keysOf(0), (QStringList{"merchantId", "terminalId", "sourceTerminalId", "currency", "mode",
                                                 "tapToPayEnabled"}));
        // The settings have no source terminal, yet the key is sent with a null value, so the
        // bridge gets the same set of keys either way.
        QVERIFY(bridge->calls.at(0).arguments["sourceTerminalId"].is_null());
        QCOMPARE(bridge->keysOf(1), (QStringList{"amountCents", "currency", "orderId", "clientTransactionId",
                                                 "merchantId", "terminalId", "sourceTerminalId", "preferTapToPay",
                                                 "mode", "title"}));
        const Json &sale = bridge->calls.at(1).arguments;
        QCOMPARE(sale["amountCents"].get<qint64>(), qint64(1234));
        QCOMPARE(sale["currency"].get<std::string>(), std::string("EUR"));
        QVERIFY(sale["preferTapToPay"].get<bool>());
        QCOMPARE(sale["mode"].get<std::string>(), std::string("demo"));
        // Only the start is compared, since the last part is not fixed in a real sale;
        // clientTransactionId() covers the whole form with a given number.
        QVERIFY(QString::fromStdString(sale["clientTransactionId"].get<std::string>()).startsWith("lokal-order-1765000000000-"));

        // A second sale needs no second initialisation; the plain provider passes the request on.
        VivaTerminalService viva(env->services().apiClient(), device());
        QVERIFY(await(viva.startSale(request(QStringLiteral("CHF"), true))).isSuccess());
        QVERIFY(await(viva.startSale(request(QStringLiteral("CHF"), false))).isSuccess());
        // Two calls came from the first provider, then one initialize and two sales from this one:
        // 2 + 1 + 2 = 5. Initialisation belongs to each service and not to the shared bridge, so
        // index 2 is the initialize and indexes 3 and 4 are the sales.
        QCOMPARE(bridge->calls.size(), 5);
        QCOMPARE(bridge->calls.at(3).arguments["currency"].get<std::string>(), std::string("CHF"));
        QVERIFY(bridge->calls.at(3).arguments["preferTapToPay"].get<bool>());
        QVERIFY(!bridge->calls.at(4).arguments["preferTapToPay"].get<bool>());
    }

    // The id is prefix, cleaned order id and number, joined by dashes. Cleaning drops characters
    // and does not replace them: "a b/c" becomes "abc" and "Tür-7" becomes "Tr-7", while dashes
    // and underscores stay. A missing prefix brings in the built-in one, but an empty prefix is
    // used as it is, which leaves the leading dash in "-x_1-42".
    void clientTransactionId_data() {
        QTest::addColumn<QString>("orderId");
        QTest::addColumn<QString>("prefix"); // "<none>": the settings carry none
        QTest::addColumn<QString>("id");
        QTest::newRow("blank and slash") << "a b/c" << "<none>" << "kelvarion-abc-42";
        QTest::newRow("checkout order id") << "order-1765000000000" << "<none>" << "kelvarion-order-1765000000000-42";
        QTest::newRow("empty prefix kept") << "x_1" << "" << "-x_1-42";
        QTest::newRow("umlaut dropped") << "Tür-7" << "pos" << "pos-Tr-7-42";
    }
    void clientTransactionId() {
        QFETCH(QString, orderId);
        QFETCH(QString, prefix);
        QFETCH(QString, id);
        // Keeps a missing prefix apart from an empty one, since the two give different ids.
        const std::optional<QString> settingsPrefix =
            prefix == QLatin1String("<none>") ? std::nullopt : std::optional<QString>(prefix);
        QCOMPARE(VivaTerminalService::_buildClientTransactionId(orderId, settingsPrefix, 42), id);
    }

    // Another server: the providers forget the old business's settings and initialisation.
    void aChangeOfServerDropsSettingsAndInitialisation() {
        PaymentProviderRegistry &registry = env->services().paymentProviderRegistry();
        // The registry returns the general provider type; the cast gives access to usePlatform()
        // and isInitialized().
        auto *viva = qobject_cast<VivaTerminalService *>(registry.get("viva"));
        // Must come before the sale: the registry's provider has no bridge on a desktop and would
        // answer unsupported without loading any settings.
        viva->usePlatform(device());
        QVERIFY(await(viva->startSale(request())).isSuccess());
        QVERIFY(viva->isInitialized());
        // The terminal id stays in the new settings, so the refusal below can only come from
        // isActive being false.
        setVivaSettings(env->backend(), QJsonObject{{"isActive", false}, {"terminalId", "16004711"}});
        emit env->services().serverChanged();
        // Checked straight after the signal, before any further call: the state is dropped by the
        // change itself and not by the next sale.
        QVERIFY(!viva->isInitialized());
        const PaymentTerminalResult result = await(viva->startSale(request()));
        QCOMPARE(result.status, PaymentTerminalStatus::notConfigured);
        // One request for the first sale and one after the change. Had the old settings been kept,
        // the second sale would have been approved and the count would be 1.
        QCOMPARE(settingsRequests(), 2);
    }
};

} // namespace tst_viva_terminal_service

QTEST_GUILESS_MAIN(tst_viva_terminal_service::TestVivaTerminalService)
#include "tst_viva_terminal_service.moc"
