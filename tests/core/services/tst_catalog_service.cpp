/*
 * Checks catalogue loading on two levels against a fake backend. The service tests look at one
 * getCatalog call: parsed counts, header, log lines and errors. The provider tests count the
 * requests that reached the backend, to show that overlapping and later reads share one load and
 * that a failed load is kept too. Because the provider remembers its outcome, each test depends on
 * the fresh TestEnv from init.
 */
#include "core/network/app_error.h"
#include "core/providers/catalog_data_provider.h"
#include "core/services/catalog_service.h"
#include "core/utils/json_reader.h"
#include "core/utils/log.h"
#include "test_env.h"

#include <QTest>

namespace tst_catalog_service {

namespace {
const QString catalogPath = QStringLiteral("/api/pos/catalog");

// Calls both reads before awaiting either, so the second can arrive while the first load is still
// running. Awaiting the first at once would test nothing but the stored result.
QCoro::Task<QList<CatalogDataProvider::Value>> readTwiceAtOnce(CatalogDataProvider &provider) {
    auto first = provider.read();
    auto second = provider.read();
    QList<CatalogDataProvider::Value> values;
    values.append(co_await std::move(first));
    values.append(co_await std::move(second));
    co_return values;
}
} // namespace

class TestCatalogService : public QObject {
    Q_OBJECT
private slots:
    void init() { env = std::make_unique<TestEnv>(); }
    void cleanup() { env.reset(); }

    void loadsTheWholeCatalogueAndLogsIt() {
        LogCapture log;
        const CatalogData data = await(env->services().catalogService().getCatalog());
        QCOMPARE(data.categories.size(), 8);
        QCOMPARE(data.products.size(), 21);
        QCOMPARE(data.metaCategories.size(), 2);
        QCOMPARE(data.sides.size(), 8);
        // Compares the whole log, so an extra line or another order fails as well.
        QCOMPARE(log.lines(), QStringList({
            "[CatalogService] Fetching catalog from: " + env->backend().baseUrl() + catalogPath,
            "[CatalogService] Loaded 8 categories, 21 products, 2 meta-categories, 8 sides"}));
        const FakeRequest request = env->backend().requestsTo(catalogPath).constLast();
        QCOMPARE(request.header("authorization"), "Bearer " + env->backend().token().toUtf8());
        QVERIFY(request.rawQuery.isEmpty());
    }

    void failuresRaiseWithoutLogging_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("500") << 500 << QByteArray("{}");
        // The body is complete, so the 201 alone causes the failure; in the next row it is the
        // missing products key.
        QTest::newRow("201") << 201 << QByteArray("{\"categories\":[],\"products\":[]}");
        QTest::newRow("200 without products") << 200 << QByteArray("{\"categories\":[]}");
    }
    void failuresRaiseWithoutLogging() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        env->backend().setFault(catalogPath, {status, 0, false, body});
        LogCapture log;
        try {
            await(env->services().catalogService().getCatalog());
            QFAIL("expected a failure");
        } catch (const ServiceError &error) {
            // Keeps the two kinds of error apart: a refused status must not surface as a read
            // error, nor a bad body under 200 as a ServiceError.
            QVERIFY(status != 200);
            QCOMPARE(error.message(), QStringLiteral("Failed to load catalog: %1").arg(status));
        } catch (const JsonReadError &) {
            QCOMPARE(status, 200);
        }
        QCOMPARE(log.lines().size(), 1); // only the "Fetching" line
    }

    void concurrentReadersShareOneLoad() {
        // Holds the reply back by 100 ms so that the two reads overlap. The status 0 leaves the
        // normal answer in place.
        env->backend().setFault(catalogPath, {0, 100, false, {}});
        CatalogDataProvider &provider = env->services().catalogData();
        const auto values = await(readTwiceAtOnce(provider));
        QCOMPARE(env->backend().requestsTo(catalogPath).size(), 1);
        QVERIFY(values.at(0));
        // Compares addresses, not contents: both readers must hold the same object.
        QCOMPARE(values.at(0).get(), values.at(1).get()); // the one shared catalogue
        // A read after the load has finished must not cause a second request either.
        await(provider.read());
        QCOMPARE(env->backend().requestsTo(catalogPath).size(), 1);
        QVERIFY(provider.peek().hasData());
    }

    void aFailedLoadStaysTheAnswer() {
        env->backend().setFault(catalogPath, {503, 0, false, {}});
        CatalogDataProvider &provider = env->services().catalogData();
        QVERIFY_THROWS_EXCEPTION(ServiceError, await(provider.read()));
        // From here a new request would succeed. The second exception and the count of 1 therefore
        // prove that the stored failure answers.
        env->backend().clearFault(catalogPath);
        QVERIFY_THROWS_EXCEPTION(ServiceError, await(provider.read()));
        QCOMPARE(env->backend().requestsTo(catalogPath).size(), 1);
        QCOMPARE(provider.peek().errorText, QStringLiteral("Failed to load catalog: 503"));
    }

private:
    std::unique_ptr<TestEnv> env;
};

} // namespace tst_catalog_service

QTEST_GUILESS_MAIN(tst_catalog_service::TestCatalogService)
#include "tst_catalog_service.moc"
