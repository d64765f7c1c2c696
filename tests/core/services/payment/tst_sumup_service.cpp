// The SumUp service against the fake backend: availability from the business's settings, the
// desktop simulation only where the installation allows it, the merchant login a desktop never
// has, secrets kept out of the console, and a change of server.
#include "core/network/api_client.h"
#include "core/services/payment/sumup/sumup_service.h"
#include "core/utils/log.h"
#include "demo_routes.h"
#include "fake_timer_source.h"
#include "test_env.h"

#include <QTest>

namespace tst_sumup_service {

using namespace std::chrono_literals;

namespace {
const QString settingsPath = QStringLiteral("/api/sumup/settings");
const QString accessToken = QStringLiteral("sup_at_7Hq2LmX9vR4kT1nB8cZ3");
const QString affiliateKey = QStringLiteral("sup_afk_Qw5Er6Ty7Ui8Op9As0");
} // namespace

class TestSumUpService : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnv> env;
    // Declared after env, so it is destroyed first: it holds a pointer to env's clock. cleanup()
    // resets the two in the same order.
    std::unique_ptr<FakeTimerSource> timers;

    // Built on the fixture's client, timers and clock, so each test keeps its service local and it
    // is gone before cleanup() takes those away.
    std::unique_ptr<SumUpService> service(bool simulation = true) {
        return std::make_unique<SumUpService>(env->services().apiClient(), *timers, env->clock(),
                                              SumUpServiceOptions{simulation});
    }
    // The count starts at zero in each test and each data row, because init() builds a new backend
    // before every run.
    int settingsRequests() { return env->backend().requestsTo(settingsPath).size(); }

private slots:
    void init() {
        env = std::make_unique<TestEnv>();
        timers = std::make_unique<FakeTimerSource>(&env->clock());
        // Active settings without a token or affiliate key are enough for the simulation to be
        // available.
        setSumUpSettings(env->backend(), QJsonObject{{"id", "s-1"}, {"isActive", true}});
    }
    void cleanup() {
        timers.reset();
        env.reset();
    }

    // Advancing the timers also moves the clock: 1765000000000 plus 1999 ms plus 1 ms gives the
    // 1765000002000 in the transaction code, so the code is stamped when the wait ends, not when
    // the payment starts.
    void simulatedPaymentAfterTwoSeconds() {
        env->clock().set(QDateTime::fromMSecsSinceEpoch(1765000000000));
        auto sumUp = service();
        QVERIFY(await(sumUp->isAvailable()));
        std::optional<SumUpPaymentResult> result;
        // The lambda stays a named local because its coroutine reaches result and sumUp through
        // the closure, which must outlive the suspended task.
        auto payment = [&]() -> QCoro::Task<> {
            result = co_await sumUp->processPayment("order-1", "Bestellung Tisch 4", 9.6);
        };
        // A QCoro task starts at once and runs to its first suspension, so the payment is already
        // waiting on the fake timer before the clock is moved.
        QCoro::Task<> running = payment();
        timers->advance(1999ms);
        QVERIFY(!result);
        timers->advance(1ms);
        await(std::move(running));
        QVERIFY(result && result->success);
        QCOMPARE(result->transactionCode.value_or(""), QStringLiteral("MOCK-1765000002000"));
        QCOMPARE(result->message.value_or(""), QStringLiteral("Mock payment successful (Desktop Development Mode)"));
        // One request covers both calls: the payment works with the settings that isAvailable()
        // loaded.
        QCOMPARE(settingsRequests(), 1);
    }

    // Without the installation's "sumUpSimulation" a desktop has no reader: nothing is approved.
    void withoutSimulationNothingIsApproved() {
        auto sumUp = service(false);
        LogCapture log;
        QVERIFY(!await(sumUp->isAvailable()));
        QVERIFY(log.contains("[SumUpService] ⚠️ SumUp is only supported on iOS and Android"));
        QVERIFY(!log.contains("mock mode"));
        // A payment on a service that never became available ends in a failed result with a
        // message, not in an exception.
        const SumUpPaymentResult result = await(sumUp->processPayment("order-1", "Bestellung", 9.6));
        QVERIFY(!result.success);
        QCOMPARE(result.message.value_or(""), QStringLiteral("SumUp ist nicht initialisiert"));
    }

    // asksAgain tells a kept answer from a failed load. An inactive reply is valid and is
    // remembered, while an error status or a field of the wrong type leaves nothing behind, so the
    // next call asks the backend again.
    void unavailable_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("asksAgain");
        QTest::newRow("inactive") << 200 << QByteArray("{\"isActive\":false}") << false;
        QTest::newRow("settings 500") << 500 << QByteArray("{}") << true;
        QTest::newRow("access token a number") << 200 << QByteArray("{\"isActive\":true,\"accessToken\":5}") << true;
        QTest::newRow("no settings") << 404 << QByteArray("{}") << true;
    }
    void unavailable() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, asksAgain);
        env->backend().setFault(settingsPath, {status, 0, false, body});
        auto sumUp = service();
        QVERIFY(!await(sumUp->isAvailable()));
        QVERIFY(!await(sumUp->isAvailable()));
        QCOMPARE(settingsRequests(), asksAgain ? 2 : 1);
        // With the fault gone the backend serves the active settings from init(). Rows that ask
        // again now become available; the inactive row stays unavailable because its first answer
        // is still held.
        env->backend().clearFault(settingsPath);
        QCOMPARE(await(sumUp->isAvailable()), asksAgain);
    }

    void desktopHasNoMerchantLogin() {
        auto sumUp = service();
        QVERIFY(!await(sumUp->isLoggedIn()));
        LogCapture log;
        QVERIFY(!await(sumUp->login()));
        QVERIFY(log.contains("[SumUpService] ❌ SumUp login error: "));
        QVERIFY(!await(sumUp->isLoggedIn()));
        // Drops the login error line, so the empty log below speaks for logout() alone.
        log.clear();
        await(sumUp->logout());
        QVERIFY(log.lines().isEmpty());
    }

    // The access token and the affiliate key never reach the console, even in a careless line.
    void secretsStayOutOfTheConsole() {
        setSumUpSettings(env->backend(), QJsonObject{{"id", "s-1"}, {"isActive", true}, {"accessToken", accessToken},
                                                     {"affiliateKey", affiliateKey}, {"merchantCode", "M1"}});
        // Capturing starts before the service exists, so lines from its construction and from
        // loading are searched too.
        LogCapture log;
        auto sumUp = service();
        QVERIFY(await(sumUp->loadSettings()));
        // Both secrets are handed to the log in full, after the service has loaded them; the
        // checks hold only if the log itself removes them.
        Log::line("Test", "token " + accessToken + " key " + affiliateKey);
        const QString all = log.lines().join('\n');
        QVERIFY(!all.contains(accessToken));
        QVERIFY(!all.contains(affiliateKey));
    }

    // The app's service follows the server: a new one's settings are asked for afresh.
    void aChangeOfServerDropsSettings() {
        // The application's own instance is used, since that is the one tied to serverChanged; a
        // service built by the helper would not show this.
        SumUpService &sumUp = env->services().sumUpService();
        QVERIFY(await(sumUp.isAvailable()));
        QVERIFY(sumUp.isInitialized());
        setSumUpSettings(env->backend(), QJsonObject{{"isActive", false}});
        // The backend already says inactive, yet the answer stays true: the loaded settings are
        // used until the server changes. That makes the second request below the first one after
        // the signal.
        QVERIFY(await(sumUp.isAvailable()));
        emit env->services().serverChanged();
        QVERIFY(!sumUp.isInitialized());
        QVERIFY(!await(sumUp.isAvailable()));
        QCOMPARE(settingsRequests(), 2);
    }
};

} // namespace tst_sumup_service

QTEST_GUILESS_MAIN(tst_sumup_service::TestSumUpService)
#include "tst_sumup_service.moc"
