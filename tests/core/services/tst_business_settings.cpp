/*
 * Checks how branch settings and company settings are loaded, kept and replaced when a load fails.
 * Each test gets a fresh TestEnv with a fake backend: it may swap a reply with route() or change
 * the backend's state, then awaits a service or provider and looks at the value, the requests that
 * arrived or the captured log. The two loads fail differently: POS settings turn into a fallback
 * marked isFallback, company settings into no value. Replies must be set up before the read they
 * are meant for, since the providers keep what they loaded.
 */
#include "core/models/company_settings.h"
#include "core/network/api_client.h"
#include "core/network/app_error.h"
#include "core/providers/company_settings_provider.h"
#include "core/providers/current_branch_id.h"
#include "core/providers/pos_settings_provider.h"
#include "core/services/pos_settings_service.h"
#include "core/utils/log.h"
#include "test_env.h"

#include <QSignalSpy>
#include <QTest>

namespace tst_business_settings {

namespace {
// Lets JSON be written with single quotes. Each apostrophe is replaced, so a text value can't
// contain one.
QByteArray q(const char *text) { return QByteArray(text).replace('\'', '"'); }
const QString settingsPath = QStringLiteral("/api/pos/settings");
const QString companyPath = QStringLiteral("/api/pos/company-settings");
const QString heroPath = QStringLiteral("/api/pos/hero-image");
} // namespace

class TestBusinessSettings : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and each data row, so routes, recorded requests
    // and kept values start fresh.
    void init() { env = std::make_unique<TestEnv>(); }
    // The log's secrets are not part of env and have to be dropped separately, or they would last
    // into the next test.
    void cleanup() {
        env.reset();
        Log::forgetSecrets();
    }

    void loadSettingsQualifiesTheBranchId_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("rawQuery");
        QTest::newRow("bare") << "abc" << "branchId=/branch/abc";
        QTest::newRow("prefixed stays") << "/branch/abc" << "branchId=/branch/abc";
        // & and = are encoded so that the id stays one value; unencoded, the query would read as
        // branchId=/branch/a and b=c. The slashes stay as they are.
        QTest::newRow("query characters encoded") << "a&b=c" << "branchId=/branch/a%26b%3Dc";
    }
    void loadSettingsQualifiesTheBranchId() {
        QFETCH(QString, id);
        QFETCH(QString, rawQuery);
        await(env->services().posSettingsService().loadSettings(id));
        const auto requests = env->backend().requestsTo(settingsPath);
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().rawQuery, rawQuery);
    }

    void loadSettingsReadsTheBranchsSettings() {
        const POSSettings s = await(env->services().posSettingsService().loadSettings(QStringLiteral("mitte")));
        QVERIFY(!s.isFallback);
        QCOMPARE(s.branchId, QStringLiteral("/branch/mitte"));
        QVERIFY(s.kitchenPrinter);
        QCOMPARE(s.kitchenPrinter->port, env->printers().kitchen().serverPort());
        // Its own client, not the shared one.
        QVERIFY(&env->services().posSettingsService().client() != &env->services().apiClient());
        QVERIFY(env->services().apiClient().adoptedBaseUrl().isEmpty());
    }

    void failuresGiveTheMarkedFallback_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("500") << 500 << QByteArray();
        QTest::newRow("204") << 204 << QByteArray();
        // The body is complete, yet a 201 is treated as a failure. Its monitorEnabled is false and
        // the fallback's is true, so the check below shows that the body was not used.
        QTest::newRow("201 with settings") << 201 << q("{'branchId':'abc','monitorEnabled':false}");
        // monitorEnabled is required: leaving it out gives the whole fallback rather than a
        // default for that one field.
        QTest::newRow("no monitorEnabled") << 200 << q("{'branchId':'abc'}");
        QTest::newRow("a list") << 200 << QByteArray("[]");
    }
    void failuresGiveTheMarkedFallback() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        env->backend().route("GET", settingsPath, [status, body](const FakeRequest &) {
            return FakeResponse::bytes(body, "application/json", status);
        });
        LogCapture log;
        const POSSettings s = await(env->services().posSettingsService().loadSettings(QStringLiteral("abc")));
        QVERIFY(s.isFallback);
        // The fallback carries the id as it was passed in, without the /branch/ prefix that the
        // request adds.
        QCOMPARE(s.branchId, QStringLiteral("abc"));
        QVERIFY(s.monitorEnabled);
        QVERIFY(!s.kitchenPrinter && !s.barPrinter && !s.orderOutputMode && !s.id);
        QVERIFY(log.contains(QStringLiteral("[POSSettingsService] ❌ Error loading settings: ")));
        QVERIFY(log.contains(QStringLiteral("[POSSettingsService] Using fallback defaults (monitor enabled)")));
    }

    void unreachableBackendGivesTheFallback() {
        env->services().apiConfig().customServerUrl = QStringLiteral("http://127.0.0.1:1");
        const POSSettings s = await(env->services().posSettingsService().loadSettings(QStringLiteral("/branch/x")));
        QVERIFY(s.isFallback);
        QCOMPARE(s.branchId, QStringLiteral("/branch/x"));
    }

    // Follows one provider through three branch changes. It refuses to read without a branch,
    // keeps a result while the branch stays, and loads anew after a change, even for a branch it
    // has seen before.
    void providerNeedsABranchAndFollowsIt() {
        POSSettingsProvider &provider = env->services().posSettingsProvider();
        try {
            await(provider.read());
            QFAIL("expected a failure without a branch");
        } catch (const ServiceError &error) {
            QCOMPARE(error.message(), QStringLiteral("No branchId set for POS settings"));
        }
        QCOMPARE(env->backend().requestsTo(settingsPath).size(), 0);

        env->services().currentBranchId().set(QStringLiteral("mitte"));
        QCOMPARE(await(provider.read()).branchId, QStringLiteral("/branch/mitte"));
        await(provider.read()); // kept
        QCOMPARE(env->backend().requestsTo(settingsPath).size(), 1);

        QSignalSpy changes(&provider, &POSSettingsProvider::changed);
        env->services().currentBranchId().set(QStringLiteral("nord")); // unknown: 404 → fallback
        // set() emits changed before it returns, while the load's own signal has not come yet;
        // hence exactly 1 here and at least 2 after the read.
        QCOMPARE(changes.count(), 1);
        const POSSettings nord = await(provider.read());
        QVERIFY(nord.isFallback);
        QCOMPARE(nord.branchId, QStringLiteral("nord"));
        QCOMPARE(provider.peek().data->branchId, QStringLiteral("nord"));
        QVERIFY(changes.count() >= 2); // the branch, then its load

        // Back to a branch read before: it is loaded again.
        env->services().currentBranchId().set(QStringLiteral("mitte"));
        // No read() follows the change, so the load has to start without one; QTRY_VERIFY keeps
        // the event loop running until it ends. The requests then are mitte, nord and mitte again.
        QTRY_VERIFY(!provider.peek().isLoading);
        QCOMPARE(env->backend().requestsTo(settingsPath).size(), 3);
    }

    void branchHolderSignalsOnlyRealChanges() {
        CurrentBranchId &holder = env->services().currentBranchId();
        QSignalSpy spy(&holder, &CurrentBranchId::changed);
        QVERIFY(!holder.value());
        holder.set(QStringLiteral("a"));
        holder.set(QStringLiteral("a"));
        holder.set(QStringLiteral("b"));
        // The step from no value to a counts and so does a to b; the repeated a does not.
        QCOMPARE(spy.count(), 2);
    }

    // The reply decides just whether there is an image. Its address is built from the base URL and
    // a fixed path, so the address in the second row doesn't come back.
    void heroImageAddressRules_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("hasImage");
        QTest::newRow("resource id only") << q("{'heroImageUrl':'','headerResourceId':'x'}") << true;
        QTest::newRow("url only") << q("{'heroImageUrl':'https://cdn.invalid/a.jpg'}") << true;
        QTest::newRow("both empty") << q("{'heroImageUrl':'','headerResourceId':''}") << false;
        QTest::newRow("both absent") << q("{}") << false;
        QTest::newRow("both null") << q("{'heroImageUrl':null,'headerResourceId':null}") << false;
        QTest::newRow("not an object") << q("['x']") << false;
    }
    void heroImageAddressRules() {
        QFETCH(QByteArray, reply);
        QFETCH(bool, hasImage);
        const auto address = CompanySettingsProvider::heroImageAddress(QStringLiteral("http://127.0.0.1:9"),
                                                                       JsonText::parse(reply));
        QCOMPARE(address.has_value(), hasImage);
        if (hasImage)
            QCOMPARE(*address, QStringLiteral("http://127.0.0.1:9/api/pos/hero-image/image"));
    }

    void companySettingsWithTheFixedHeroAddress() {
        // An empty URL with a resource id still counts as an image, so the settings must get the
        // fixed address.
        env->backend().state().insert(QStringLiteral("heroImage"),
                                      QJsonObject{{"heroImageUrl", ""}, {"headerResourceId", "x"}});
        const auto settings = await(env->services().companySettingsProvider().read());
        QVERIFY(settings);
        QCOMPARE(settings->companyName, QStringLiteral("Gasthaus Kelvarion"));
        QCOMPARE(settings->heroImageUrl, env->backend().baseUrl() + QStringLiteral("/api/pos/hero-image/image"));
        await(env->services().companySettingsProvider().read());
        QCOMPARE(env->backend().requestsTo(companyPath).size(), 1);
    }

    void aFailedHeroImageAloneKeepsTheSettings_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("500") << 500 << QByteArray();
        // A number where text belongs makes the reply unreadable although the status is 200.
        QTest::newRow("mistyped key") << 200 << q("{'heroImageUrl':5}");
    }
    void aFailedHeroImageAloneKeepsTheSettings() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        // The company reply names an image of its own: it must not be used.
        QJsonObject company = env->backend().state().value(QStringLiteral("companySettings")).toObject();
        company.insert(QStringLiteral("heroImageUrl"), QStringLiteral("https://cdn.invalid/own.jpg"));
        env->backend().state().insert(QStringLiteral("companySettings"), company);
        // This route covers the hero image alone; the company request still gets the state
        // inserted above.
        env->backend().route("GET", heroPath, [status, body](const FakeRequest &) {
            return FakeResponse::bytes(body, "application/json", status);
        });
        LogCapture log;
        const auto settings = await(env->services().companySettingsProvider().read());
        QVERIFY(settings);
        QCOMPARE(settings->id, QStringLiteral("company-kelvarion"));
        QVERIFY(!settings->heroImageUrl);
        QVERIFY(log.contains(QStringLiteral("[CompanySettingsProvider] Error loading hero image: ")));
    }

    void aFailedCompanySettingsRequestGivesNone_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("logged");
        QTest::newRow("500") << 500 << QByteArray() << true;
        // A null body is taken as the answer that there are no settings, so the result is empty
        // without an error line.
        QTest::newRow("null body") << 200 << QByteArray("null") << false;
        QTest::newRow("a list") << 200 << QByteArray("[]") << true;
        QTest::newRow("no id") << 200 << q("{'companyName':'X'}") << true;
    }
    void aFailedCompanySettingsRequestGivesNone() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, logged);
        env->backend().route("GET", companyPath, [status, body](const FakeRequest &) {
            return FakeResponse::bytes(body, "application/json", status);
        });
        LogCapture log;
        QVERIFY(!await(env->services().companySettingsProvider().read()));
        // Compares with the expected flag instead of requiring the line, so a null body that logs
        // an error fails too.
        QCOMPARE(log.contains(QStringLiteral("[CompanySettingsProvider] Error loading company settings: ")), logged);
    }

    // The PIN is too short to be masked, so no line of the provider may carry it.
    void theAdminPinNeverReachesTheLog() {
        const QString pin = QStringLiteral("86420");
        LogCapture log;
        // A reply that fails to read after the PIN has arrived, then a good one.
        env->backend().route("GET", companyPath, [pin](const FakeRequest &) {
            // The number 7 is no valid id, so reading fails when the PIN is already in the reply;
            // an error text quoting the reply would carry it into the log.
            return FakeResponse::json(QJsonObject{{"id", 7}, {"posAdminPin", pin}});
        });
        // Calls load directly, so the provider holds no result from this attempt and read() below
        // sends its own request.
        QVERIFY(!await(CompanySettingsProvider::load(env->services().apiClient(), env->services().apiConfig())));
        env->backend().route("GET", companyPath, [pin](const FakeRequest &) {
            return FakeResponse::json(QJsonObject{{"id", "c"}, {"posAdminPin", pin}});
        });
        const auto settings = await(env->services().companySettingsProvider().read());
        QCOMPARE(settings->posAdminPin, pin);
        // Without any line the loop below would pass without checking anything.
        QVERIFY(!log.lines().isEmpty());
        for (const QString &line : log.lines())
            QVERIFY2(!line.contains(pin), qPrintable(line));
    }

private:
    std::unique_ptr<TestEnv> env;
};

} // namespace tst_business_settings

QTEST_GUILESS_MAIN(tst_business_settings::TestBusinessSettings)
#include "tst_business_settings.moc"
