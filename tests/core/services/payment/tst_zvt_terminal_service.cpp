/*
 * Runs whole sales through ZvtTerminalService, with a fake backend supplying the settings and a
 * scripted terminal playing the other end of the connection. A first sale loads the settings,
 * connects, registers and only then sends the amount; later sales reuse what still holds. Tests
 * judge the outcome by the returned result, by the commands the terminal received and by captured
 * log lines. Scripts must be queued before the sale they answer, and where none is queued the
 * terminal approves. The delays in the scripts are chosen against the limits in shortLimits().
 */
#include "core/network/api_client.h"
#include "core/services/payment/payment_provider_registry.h"
#include "core/services/payment/zvt/zvt_bcd.h"
#include "core/services/payment/zvt/zvt_terminal_service.h"
#include "core/utils/log.h"
#include "demo_routes.h"
#include "scripted_zvt_terminal.h"
#include "test_env.h"

#include <QElapsedTimer>
#include <QTest>

namespace tst_zvt_terminal_service {

using namespace std::chrono_literals;
using Step = ZvtTerminalStep;
using T = ScriptedZvtTerminal;

namespace {

// Used for registering when the settings reply carries no password of its own.
const QString defaultPassword = QStringLiteral("482916");

// Short enough for quick tests, yet the order matters: checks that something ends "at once" allow
// 1000 ms, which must stay below the sale limit of 1500 ms, and the late registration end at 500
// ms must come after the 300 ms allowed for it.
ZvtTerminalOptions shortLimits() {
    ZvtTerminalOptions options;
    options.defaultPassword = defaultPassword;
    options.connectTimeout = 2s;
    options.registrationTimeout = 1s;
    options.registrationEndTimeout = 300ms;
    options.saleTimeout = 1500ms;
    return options;
}

PaymentRequest request(double amount = 12.34) {
    return PaymentRequest(amount, QStringLiteral("EUR"), QStringLiteral("order-1765000000000"),
                          QStringLiteral("Bestellung Tisch 4"));
}

// The text for a sale whose outcome is unknown: the card may have been charged, so it asks the
// user to look at the terminal before charging again. The name is the provider's display name.
QString noAnswer(const QString &name) {
    return QStringLiteral("Keine Antwort vom ") + name +
           QStringLiteral(" erhalten. Bitte am Terminal prüfen, ob die Zahlung durchging, bevor Sie "
                          "erneut kassieren.");
}

// Carries no password, so a service using these settings falls back to its default one.
QJsonObject activeSettings(quint16 port) {
    return {{"isActive", true}, {"host", "127.0.0.1"}, {"port", int(port)}};
}

} // namespace

class TestZvtTerminalService : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnv> env;
    std::unique_ptr<ScriptedZvtTerminal> terminal;
    std::unique_ptr<ZvtTerminalService> zvt;

    // Takes the service as a parameter because some tests build their own beside the one from
    // init().
    PaymentTerminalResult sell(ZvtTerminalService &service, double amount = 12.34) {
        return await(service.startSale(request(amount)));
    }
    // The frames the terminal received since the last sale request, as "class instruction".
    QStringList sinceLastSale() const {
        const QStringList all = terminal->receivedCommands();
        return all.mid(all.lastIndexOf(QStringLiteral("06 01")));
    }

private slots:
    void init() {
        env = std::make_unique<TestEnv>();
        terminal = std::make_unique<ScriptedZvtTerminal>();
        // The port is known only once the terminal listens, so the settings can be pointed at it
        // only after this call.
        const quint16 port = terminal->start();
        QVERIFY(port != 0);
        pointZvtSettingsAt(env->backend(), QStringLiteral("default"), port);
        zvt = std::make_unique<ZvtTerminalService>(env->services().apiClient(), shortLimits());
    }
    void cleanup() {
        // The service works with the API client that belongs to env, so it has to go before env
        // does.
        zvt.reset();
        terminal.reset();
        env.reset();
    }

    // Settings ------------------------------------------------------------------------------

    void settingsStatus_data() {
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<ZvtSettingsStatus>("status");
        QTest::addColumn<bool>("configured");
        QTest::addColumn<qint64>("port");
        // A missing port is no error; 22000 takes its place.
        QTest::newRow("no port: 22000") << QJsonObject{{"isActive", true}, {"host", "10.0.0.5"}}
                                        << ZvtSettingsStatus::active << true << qint64(22000);
        // The fraction is cut off, not rounded: 20007.9 gives 20007 and not 20008.
        QTest::newRow("decimal port cut") << QJsonObject{{"isActive", true}, {"host", "10.0.0.5"}, {"port", 20007.9}}
                                          << ZvtSettingsStatus::active << true << qint64(20007);
        QTest::newRow("port 0") << QJsonObject{{"isActive", true}, {"host", "10.0.0.5"}, {"port", 0}}
                                << ZvtSettingsStatus::notConfigured << false << qint64(0);
        // Cut to 16 bits, 87535 would become 21999, a port that looks valid. The snapshot
        // therefore keeps the full number, and the status rules it out.
        QTest::newRow("port beyond TCP") << QJsonObject{{"isActive", true}, {"host", "10.0.0.5"}, {"port", 87535}}
                                         << ZvtSettingsStatus::notConfigured << false << qint64(87535);
        QTest::newRow("empty host") << QJsonObject{{"isActive", true}, {"host", ""}, {"port", 22000}}
                                    << ZvtSettingsStatus::notConfigured << false << qint64(22000);
        // Host and port are usable here, so the status tells "switched off" apart from "not filled
        // in".
        QTest::newRow("inactive") << QJsonObject{{"isActive", false}, {"host", "10.0.0.5"}, {"port", 22000}}
                                  << ZvtSettingsStatus::inactive << false << qint64(22000);
        // An empty object counts as not configured rather than inactive, though the port still
        // gets its default.
        QTest::newRow("nothing at all") << QJsonObject{} << ZvtSettingsStatus::notConfigured << false << qint64(22000);
    }
    void settingsStatus() {
        QFETCH(QJsonObject, reply);
        QFETCH(ZvtSettingsStatus, status);
        QFETCH(bool, configured);
        QFETCH(qint64, port);
        setZvtSettings(env->backend(), QStringLiteral("default"), reply);
        // The argument true asks the server again instead of using the cached settings, so the
        // reply set just above is the one that is read.
        const ZvtSettingsSnapshot snapshot = await(zvt->loadSettingsSnapshot(true));
        QCOMPARE(snapshot.status, status);
        // The settings come along even when they cannot be used, with the values as read.
        QVERIFY(snapshot.settings);
        QCOMPARE(snapshot.settings->port, port);
        QVERIFY(!snapshot.settings->password); // screens never get it
        QCOMPARE(await(zvt->isConfigured()), configured);
        // The configured rows name a host that is not the scripted terminal, so a sale would try
        // to reach a foreign address.
        if (configured)
            return;
        // Nothing is contacted for settings that cannot serve a sale.
        const PaymentTerminalResult result = sell(*zvt);
        QCOMPARE(result.status, PaymentTerminalStatus::notConfigured);
        QCOMPARE(result.message.value_or(QString()), QStringLiteral("ZVT Terminal ist nicht konfiguriert (Host/Port fehlt)"));
        // The refusal comes from the settings alone, before any connection is opened.
        QCOMPARE(terminal->connectionCount(), 0);
    }

    void unusableSettingsRepliesAreUnreachable() {
        FakeFault noContent;
        // 204 is a success status without a body, so the request itself succeeds but brings no
        // settings. It is reported as unreachable, not as an empty and thus unconfigured reply.
        noContent.status = 204;
        env->backend().setFault(QStringLiteral("/api/zvt/settings"), noContent);
        ZvtSettingsSnapshot snapshot = await(zvt->loadSettingsSnapshot(true));
        QCOMPARE(snapshot.status, ZvtSettingsStatus::unreachable);
        QCOMPARE(snapshot.error, QStringLiteral("HTTP 204"));
        QVERIFY(!snapshot.settings);
        env->backend().clearFault(QStringLiteral("/api/zvt/settings"));

        LogCapture log;
        setZvtSettings(env->backend(), QStringLiteral("default"),
                       {{"isActive", true}, {"host", "10.0.0.5"}, {"mode", 3}});
        // One unreadable field spoils the whole reply, although active flag and host are fine. The
        // caller gets a general sentence, while the log names the field "mode".
        snapshot = await(zvt->loadSettingsSnapshot(true));
        QCOMPARE(snapshot.status, ZvtSettingsStatus::unreachable);
        QCOMPARE(snapshot.error, QStringLiteral("Die Antwort des Servers enthält einen ungültigen Wert."));
        QVERIFY(log.contains(QStringLiteral("[ZvtTerminal] Failed to load settings: ZVT settings.mode: ")));
        // Neither load succeeded, so there are no cached settings for the sale to fall back on.
        QCOMPARE(sell(*zvt).message.value_or(QString()), QStringLiteral("ZVT Terminal ist nicht konfiguriert (Host/Port fehlt)"));
    }

    void aFailedForcedReloadKeepsTheCache() {
        // This first load fills the cache on which the rest of the test depends.
        QCOMPARE(await(zvt->loadSettingsSnapshot(false)).status, ZvtSettingsStatus::active);
        FakeFault broken;
        broken.status = 500;
        env->backend().setFault(QStringLiteral("/api/zvt/settings"), broken);
        // The forced load reports its own failure to the caller but must not overwrite the good
        // settings.
        const ZvtSettingsSnapshot failed = await(zvt->loadSettingsSnapshot(true));
        QCOMPARE(failed.status, ZvtSettingsStatus::unreachable);
        QVERIFY(!failed.error.isEmpty());
        // The fault is still set, so an active status can only come from the cache.
        QCOMPARE(await(zvt->loadSettingsSnapshot(false)).status, ZvtSettingsStatus::active);
        QVERIFY(sell(*zvt).isSuccess()); // sales go on with the cached settings
    }

    void vendorsReadTheirOwnSettings() {
        // init() pointed only the "default" settings at the terminal. The two vendor services
        // share its API client but ask for settings under their own names.
        auto hobex = ZvtTerminalService::hobex(env->services().apiClient(), shortLimits());
        auto global = ZvtTerminalService::globalPayments(env->services().apiClient(), shortLimits());
        QCOMPARE(await(hobex->loadSettingsSnapshot(true)).status, ZvtSettingsStatus::inactive);
        QCOMPARE(await(global->loadSettingsSnapshot(true)).status, ZvtSettingsStatus::notConfigured);
        // last() is the request of the Global Payments service because that one loaded last;
        // swapping the two loads above would break this check.
        QCOMPARE(env->backend().requestsTo(QStringLiteral("/api/zvt/settings")).last().rawQuery,
                 QStringLiteral("vendor=global-payments"));
        const PaymentTerminalResult result = sell(*hobex);
        QCOMPARE(result.status, PaymentTerminalStatus::notConfigured);
        // The message starts with the vendor's own display name, so the user can tell which
        // terminal is meant.
        QCOMPARE(result.message.value_or(QString()), QStringLiteral("hobex (ZVT) ist nicht konfiguriert (Host/Port fehlt)"));
    }

    // Sales ---------------------------------------------------------------------------------

    void anApprovedSaleAcknowledgesEveryFrameButTheTerminalsAck() {
        // The pauses make each step a separate write. The next-to-last steps only report progress;
        // the sale ends with the completion.
        terminal->queueSaleReply({Step::send(T::ack()), Step::send(T::status(), 20ms),
                                  Step::send(T::printLine(QStringLiteral("Kartenzahlung")), 20ms),
                                  Step::send(T::completion(), 20ms)});
        const PaymentTerminalResult result = sell(*zvt);
        QCOMPARE(result.status, PaymentTerminalStatus::success);
        // An approval without further details leaves these fields unset instead of filling them
        // with empty values.
        QVERIFY(!result.message && !result.transactionCode && !result.tipAmount);
        // The result can be there before the last acknowledgement reaches the terminal, so the
        // count is awaited before the lists are compared.
        QTRY_COMPARE(terminal->receivedCommands().size(), 6);
        // The first "80 00" answers the end of the registration; the last three answer status,
        // print line and completion.
        QCOMPARE(terminal->receivedCommands(), (QStringList{"06 00", "80 00", "06 01", "80 00", "80 00", "80 00"}));
        // Index 2 is the sale request. Its data starts after the three header bytes, and the
        // compiler joins the two string literals into one.
        QCOMPARE(terminal->received()[2].data, QByteArray::fromHex("04000000001234490978""1940"));
        QVERIFY(zvt->isInitialized());
        // The next sale uses the same connection without registering again.
        QVERIFY(sell(*zvt).isSuccess());
        // The second sale must neither connect again nor register again, as this count and the
        // next one prove.
        QCOMPARE(terminal->connectionCount(), 1);
        QCOMPARE(terminal->receivedCommands().count(QStringLiteral("06 00")), 1);
    }

    void endsOfASale_data() {
        QTest::addColumn<ZvtTerminalScript>("script");
        QTest::addColumn<PaymentTerminalStatus>("status");
        // An empty text stands for a result without a message.
        QTest::addColumn<QString>("message");
        QTest::newRow("aborted at the terminal")
            << ZvtTerminalScript{Step::send(T::ack()), Step::send(T::status(), 10ms), Step::send(T::abort(), 10ms)}
            << PaymentTerminalStatus::cancelled << "Zahlung am Terminal abgebrochen";
        // A refusal in place of the acknowledgement is final. The message shows its class and
        // instruction in hex.
        QTest::newRow("refused at once")
            << ZvtTerminalScript{Step::send(T::refusal(0x05))} << PaymentTerminalStatus::failed
            << "Unerwartete Terminal-Antwort: 84 05";
        // A completion that arrives before the sale is acknowledged belongs to something earlier.
        // Taken as this sale's end, it would report a payment that was in fact aborted.
        QTest::newRow("stale completion before the acknowledgement")
            << ZvtTerminalScript{Step::send(T::completion()), Step::send(T::ack(), 20ms), Step::send(T::abort(), 20ms)}
            << PaymentTerminalStatus::cancelled << "Zahlung am Terminal abgebrochen";
        // Here the stale completion and the acknowledgement share one read, so the order of the
        // frames has to decide, not the time they arrive. Nothing follows, and the sale runs into
        // its 1500 ms limit.
        QTest::newRow("stale completion and ack in one write, then silence")
            << ZvtTerminalScript{Step::send(T::completion() + T::ack())} << PaymentTerminalStatus::failed
            << noAnswer(QStringLiteral("ZVT Terminal"));
        // Frames arrive byte by byte and also two at a time. The print line has more than 254 data
        // bytes, so it needs the long length form as well.
        QTest::newRow("split and joined writes, a 300-byte print line")
            << ZvtTerminalScript{Step::sendBytewise(T::ack() + T::status()),
                                 Step::send(T::printLine(QString(299, QLatin1Char('=')))),
                                 Step::send(T::status() + T::completion())}
            << PaymentTerminalStatus::success << "";
    }
    void endsOfASale() {
        QFETCH(ZvtTerminalScript, script);
        QFETCH(PaymentTerminalStatus, status);
        QFETCH(QString, message);
        terminal->queueSaleReply(script);
        const PaymentTerminalResult result = sell(*zvt);
        QCOMPARE(result.status, status);
        QCOMPARE(result.message.value_or(QString()), message);
    }

    void aRefusalEndsTheSaleAtOnce() {
        terminal->queueSaleReply({Step::send(T::refusal(0x05))});
        // Connecting and registering beforehand keeps their time out of the measurement, which is
        // meant for the sale alone.
        QVERIFY(await(zvt->initialize()));
        QElapsedTimer elapsed;
        elapsed.start();
        QCOMPARE(sell(*zvt).message.value_or(QString()), QStringLiteral("Unerwartete Terminal-Antwort: 84 05"));
        QVERIFY(elapsed.elapsed() < 1000); // well within the sale's limit
        QVERIFY(zvt->isInitialized()); // the connection is fine: the next sale needs no registration
    }

    void aRefusedRegistrationFailsAndTheNextSaleRetries() {
        LogCapture log;
        // Serves the first registration only; the retry gets the usual approval.
        terminal->queueRegistrationReply({Step::send(T::refusal(0x00))});
        const PaymentTerminalResult refused = sell(*zvt);
        QCOMPARE(refused.status, PaymentTerminalStatus::notConfigured);
        QCOMPARE(refused.message.value_or(QString()), QStringLiteral("ZVT Terminal Bridge konnte nicht initialisiert werden"));
        QVERIFY(log.contains(QStringLiteral("[ZvtTerminal] Registration not acknowledged")));
        // There is no "06 01" in the list: without a registration the amount is never sent.
        QTRY_COMPARE(terminal->receivedCommands(), (QStringList{"06 00", "80 00"})); // the refusal acknowledged
        QVERIFY(sell(*zvt).isSuccess());
        // The refused attempt was not remembered as a success, so the second sale registered
        // again.
        QCOMPARE(terminal->receivedCommands().count(QStringLiteral("06 00")), 2);
    }

    void theRegistrationsEndIsNeverTheSalesEnd_data() {
        QTest::addColumn<ZvtTerminalScript>("registration");
        QTest::addColumn<ZvtTerminalScript>("sale");
        QTest::addColumn<PaymentTerminalStatus>("status");
        // The sale is aborted on purpose: if the registration's completion were taken for the
        // sale's end, the result would be success instead of cancelled.
        QTest::newRow("end with the acknowledgement, one write")
            << ZvtTerminalScript{Step::send(T::ack() + T::completion())}
            << ZvtTerminalScript{Step::send(T::ack()), Step::send(T::abort(), 20ms)} << PaymentTerminalStatus::cancelled;
        // The service stops waiting for the registration's end after 300 ms and sends the sale.
        // The completion arrives at about 500 ms, while the sale's acknowledgement is due only at
        // about 900 ms, so it falls between request and acknowledgement and must be skipped.
        QTest::newRow("end late, while the sale waits for its acknowledgement")
            << ZvtTerminalScript{Step::send(T::ack()), Step::send(T::completion(), 500ms)}
            << ZvtTerminalScript{Step::send(T::ack(), 600ms), Step::send(T::abort(), 20ms)}
            << PaymentTerminalStatus::cancelled;
        // A terminal that never reports the end of a registration costs the 300 ms wait, but does
        // not make the sale fail.
        QTest::newRow("no end at all")
            << ZvtTerminalScript{Step::send(T::ack())}
            << ZvtTerminalScript{Step::send(T::ack()), Step::send(T::completion(), 20ms)} << PaymentTerminalStatus::success;
    }
    void theRegistrationsEndIsNeverTheSalesEnd() {
        QFETCH(ZvtTerminalScript, registration);
        QFETCH(ZvtTerminalScript, sale);
        QFETCH(PaymentTerminalStatus, status);
        terminal->queueRegistrationReply(registration);
        terminal->queueSaleReply(sale);
        QCOMPARE(sell(*zvt).status, status);
    }

    void noAnswerDropsTheConnectionAndItsLateEndPaysNothing() {
        setZvtSettings(env->backend(), QStringLiteral("hobex"), activeSettings(terminal->serverPort()));
        ZvtTerminalOptions options = shortLimits();
        // Half the delay of the completion below, so the sale gives up at 300 ms and the
        // completion at 600 ms comes too late.
        options.saleTimeout = 300ms;
        auto hobex = ZvtTerminalService::hobex(env->services().apiClient(), options);
        terminal->queueSaleReply({Step::send(T::ack()), Step::send(T::completion(), 600ms)});
        const PaymentTerminalResult silent = sell(*hobex);
        QCOMPARE(silent.status, PaymentTerminalStatus::failed);
        QCOMPARE(silent.message.value_or(QString()), noAnswer(QStringLiteral("hobex (ZVT)")));
        // After a sale with unknown outcome the connection is given up, since a late frame on it
        // could be taken for the answer to the next sale.
        QVERIFY(!hobex->isInitialized());

        // The late completion finds the old connection closed; the next sale registers anew
        // and ends by what the terminal says about it.
        terminal->queueSaleReply({Step::send(T::completion()), Step::send(T::ack(), 20ms), Step::send(T::abort(), 50ms)});
        // The script offers a stray completion first; cancelled proves that only what follows the
        // acknowledgement counted.
        QCOMPARE(sell(*hobex).status, PaymentTerminalStatus::cancelled);
        // One connection for the silent sale and a new one for the next.
        QCOMPARE(terminal->connectionCount(), 2);
        QCOMPARE(terminal->receivedCommands().count(QStringLiteral("06 00")), 2);
    }

    void aClosedConnectionIsReopenedByTheNextSale() {
        QVERIFY(sell(*zvt).isSuccess());
        // The terminal acknowledges the sale and then hangs up, so whether the payment went
        // through stays unknown.
        terminal->queueSaleReply({Step::send(T::ack()), Step::closeConnection(20ms)});
        QElapsedTimer elapsed;
        elapsed.start();
        const PaymentTerminalResult closed = sell(*zvt);
        QCOMPARE(closed.message.value_or(QString()), noAnswer(QStringLiteral("ZVT Terminal")));
        // Below the 1500 ms limit, so the closed connection itself must have ended the wait.
        QVERIFY(elapsed.elapsed() < 1000); // at once, not at the sale's limit
        QVERIFY(sell(*zvt).isSuccess());
        QCOMPARE(terminal->connectionCount(), 2);

        // Closed while nobody talks to it: the next sale reconnects as well.
        QTRY_COMPARE(terminal->openConnections(), 1);
        // The replacement has to listen on the same port, because the settings still name this
        // one.
        const quint16 port = terminal->serverPort();
        terminal->close();
        terminal.reset();
        terminal = std::make_unique<ScriptedZvtTerminal>();
        QCOMPARE(terminal->start(port), port);
        // The service learns of the closed connection through the event loop, so it needs a moment
        // before it counts as uninitialised.
        QTRY_VERIFY(!zvt->isInitialized());
        QVERIFY(sell(*zvt).isSuccess());
        // The new terminal counts from zero, so one connection means the service came back exactly
        // once.
        QCOMPARE(terminal->connectionCount(), 1);
    }

    void anUnreachableTerminalFailsInitialisation() {
        // Read before the terminal goes, as the log line checked below contains it.
        const quint16 port = terminal->serverPort();
        terminal.reset(); // nobody listens there any more
        LogCapture log;
        const PaymentTerminalResult result = sell(*zvt);
        // A terminal that cannot be reached fails before any amount is sent, so the result is
        // notConfigured and not the warning about an unknown payment.
        QCOMPARE(result.status, PaymentTerminalStatus::notConfigured);
        QCOMPARE(result.message.value_or(QString()), QStringLiteral("ZVT Terminal Bridge konnte nicht initialisiert werden"));
        QVERIFY(log.contains(QStringLiteral("[ZvtSocket] Connecting to 127.0.0.1:%1").arg(port)));
        QVERIFY(log.contains(QStringLiteral("[ZvtTerminal] initialize() failed: ")));
    }

    void aProviderGoneMidSaleEndsItsSaleSafely() {
        terminal->queueSaleReply({Step::send(T::ack())});
        // With the registration done, the sale below has only its own request to send before it
        // waits for the terminal.
        QVERIFY(await(zvt->initialize()));
        QCoro::Task<PaymentTerminalResult> sale = zvt->startSale(request());
        // Makes sure the request is out, so the provider is destroyed while its coroutine is
        // suspended in the middle of the sale.
        QTRY_VERIFY(terminal->receivedCommands().contains(QStringLiteral("06 01")));
        zvt.reset();
        // The coroutine resumes after its provider has gone and must still deliver a result; with
        // no word from the terminal that can only be a failure.
        QCOMPARE(await(std::move(sale)).status, PaymentTerminalStatus::failed);
    }

    // Secrets -------------------------------------------------------------------------------

    void passwordsStayOutOfTheLog_data() {
        QTest::addColumn<std::optional<QString>>("replyPassword");
        QTest::addColumn<QString>("used");
        // An empty optional means that the reply has no password field at all, which makes the
        // service use its default.
        QTest::newRow("the installation's default") << std::optional<QString>() << defaultPassword;
        QTest::newRow("the business's own") << std::optional<QString>(QStringLiteral("731205")) << QStringLiteral("731205");
    }
    void passwordsStayOutOfTheLog() {
        QFETCH(std::optional<QString>, replyPassword);
        QFETCH(QString, used);
        QJsonObject settings = activeSettings(terminal->serverPort());
        if (replyPassword)
            settings.insert(QStringLiteral("password"), *replyPassword);
        setZvtSettings(env->backend(), QStringLiteral("default"), settings);
        LogCapture log;
        const ZvtSettingsSnapshot snapshot = await(zvt->loadSettingsSnapshot(true));
        // The snapshot leaves the password out even if the reply contained one; the service uses
        // it for registering only.
        QVERIFY(!snapshot.settings->password);
        QVERIFY(sell(*zvt).isSuccess());
        // The first frame received is the registration, whose data starts with the packed
        // password: 731205 travels as the bytes 73 12 05.
        QCOMPARE(terminal->received().first().data.left(3), zvtPackBcd(used, 6));
        // Without any log lines the loop below would pass without having checked anything.
        QVERIFY(!log.lines().isEmpty());
        for (const QString &line : log.lines()) {
            // Both passwords are looked for in both rows, so the one that was not used must not
            // appear either.
            QVERIFY2(!line.contains(defaultPassword) && !line.contains(QStringLiteral("731205")), qPrintable(line));
            // Packed digits read the same in hex as in plain text, so a logged registration frame
            // would show the password as well.
            QVERIFY2(!line.contains(QString::fromLatin1(terminal->received().first().encode().toHex())), qPrintable(line));
        }
    }

    void noPasswordAnywhereFailsInitialisationNamingTheSetting() {
        ZvtTerminalOptions options = shortLimits();
        // The settings from init() contain no password either, so there is none to register with.
        options.defaultPassword.reset();
        ZvtTerminalService service(env->services().apiClient(), options);
        LogCapture log;
        const PaymentTerminalResult result = sell(service);
        QCOMPARE(result.message.value_or(QString()), QStringLiteral("ZVT Terminal Bridge konnte nicht initialisiert werden"));
        // The user gets only the general message; the log names the places where a password can be
        // set.
        QVERIFY(log.contains(QStringLiteral("zvtDefaultPassword")));
        QVERIFY(log.contains(QStringLiteral("KELVARION_ZVT_PASSWORD")));
        // The missing password is noticed before connecting, so the terminal sees nothing of the
        // attempt.
        QCOMPARE(terminal->connectionCount(), 0);
    }

    void aMalformedPasswordFailsWithoutShowingIt() {
        QJsonObject settings = activeSettings(terminal->serverPort());
        // The letter cannot be packed as a digit, so building the registration throws. The service
        // turns that into a failed initialisation instead of letting the exception reach the
        // caller.
        settings.insert(QStringLiteral("password"), QStringLiteral("12a456"));
        setZvtSettings(env->backend(), QStringLiteral("default"), settings);
        LogCapture log;
        QCOMPARE(sell(*zvt).message.value_or(QString()), QStringLiteral("ZVT Terminal Bridge konnte nicht initialisiert werden"));
        QVERIFY(log.contains(QStringLiteral("[ZvtTerminal] initialize() failed: ")));
        // The line that reports the failure must not quote the value that caused it.
        QVERIFY(!log.contains(QStringLiteral("12a456")));
    }

    // Registry and change of server ----------------------------------------------------------

    void theRegistryHoldsOneProviderPerId() {
        PaymentProviderRegistry &registry = env->services().paymentProviderRegistry();
        // Compared as a list, so the order of the ids is fixed as well as the set.
        QCOMPARE(registry.ids(), (QStringList{"viva", "viva-tap-to-pay", "zvt", "zvt-hobex", "zvt-global"}));
        QCOMPARE(registry.get(QStringLiteral("zvt"))->displayName(), QStringLiteral("ZVT Terminal"));
        QCOMPARE(registry.get(QStringLiteral("zvt-hobex"))->displayName(), QStringLiteral("hobex (ZVT)"));
        QCOMPARE(registry.get(QStringLiteral("zvt-global"))->displayName(), QStringLiteral("Global Payments (ZVT)"));
        // Ids are matched exactly: upper case or a trailing blank already makes one unknown, and
        // an unknown id gives a null pointer.
        for (const QString &unknown : {QStringLiteral("sumup"), QString(), QStringLiteral("ZVT"), QStringLiteral("zvt ")})
            QVERIFY2(!registry.get(unknown), qPrintable(unknown));
        // Repeated lookups return the same object, so its connection and registration last from
        // one sale to the next.
        QCOMPARE(registry.get(QStringLiteral("zvt")), registry.get(QStringLiteral("zvt")));
        QCOMPARE(&env->services().paymentProviderRegistry(), &registry);
        QVERIFY(registry.get(QStringLiteral("zvt")) != registry.get(QStringLiteral("zvt-hobex")));
    }

    void aChangeOfServerDropsSettingsConnectionAndRegistration() {
        PaymentProviderRegistry &registry = env->services().paymentProviderRegistry();
        QJsonObject first = activeSettings(terminal->serverPort());
        // The two servers get different passwords, so the registration frame shows whose settings
        // were used.
        first.insert(QStringLiteral("password"), QStringLiteral("111111"));
        setZvtSettings(env->backend(), QStringLiteral("default"), first);
        // This is the registry's own provider, not the zvt object from init(). The pointer is used
        // again after the change of server, so the provider has to survive it and drop only its
        // state.
        PaymentTerminalProvider *provider = registry.get(QStringLiteral("zvt"));
        QVERIFY(await(provider->startSale(request())).isSuccess());

        ScriptedZvtTerminal other;
        QVERIFY(other.start() != 0);
        QJsonObject second = activeSettings(other.serverPort());
        second.insert(QStringLiteral("password"), QStringLiteral("222222"));
        setZvtSettings(env->backend(), QStringLiteral("default"), second);
        // Changing the backend's reply alone would have no effect, because the provider still
        // holds the first settings; the signal makes it drop them.
        emit env->services().serverChanged();
        // The old connection has to close without waiting for another sale, and closing takes a
        // turn of the event loop.
        QTRY_COMPARE(terminal->openConnections(), 0);

        QVERIFY(await(provider->startSale(request())).isSuccess());
        // The old terminal still counts just the first sale, so the second one did not go there.
        QCOMPARE(terminal->receivedCommands().count(QStringLiteral("06 01")), 1);
        // Being registered at the old terminal does not carry over: the new one gets a
        // registration first, with the new password.
        QCOMPARE(other.receivedCommands().first(), QStringLiteral("06 00"));
        QCOMPARE(other.received().first().data.left(3), zvtPackBcd(QStringLiteral("222222"), 6));
    }
};

} // namespace tst_zvt_terminal_service

QTEST_GUILESS_MAIN(tst_zvt_terminal_service::TestZvtTerminalService)
#include "tst_zvt_terminal_service.moc"
