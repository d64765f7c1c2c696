/*
 * Exercises CatalogueService and, above it, CatalogueDataProvider against the fake backend. A
 * direct getCatalogue call is judged by the data, the request and the log it leaves; the provider
 * is judged by how many requests its readers cause. One load serves overlapping and later readers,
 * whether it succeeded or failed, so a provider kept from an earlier test would distort the count,
 * and init builds a new TestEnv.
 */
#include "core/network/app_error.h"
#include "core/providers/catalogue_data_provider.h"
#include "core/services/catalogue_service.h"
#include "core/utils/json_reader.h"
#include "core/utils/log.h"
#include "test_env.h"

#include <QTest>

namespace tst_catalogue_service {

namespace {
// The address is spelled "catalog", unlike the types here, and so are the expected log lines and
// error texts. They are compared literally and must not be renamed along with the classes.
const QString cataloguePath = QStringLiteral("/api/pos/catalog");

// Both tasks exist before the first co_await, which gives the second read the chance to meet an
// unfinished load. The tasks are moved into co_await because a task cannot be copied.
QCoro::Task<QList<CatalogueDataProvider::Value>> readTwiceAtOnce(CatalogueDataProvider &provider) {
    auto first = provider.read();
    auto second = provider.read();
    QList<CatalogueDataProvider::Value> values;
    values.append(co_await std::move(first));
    values.append(co_await std::move(second));
    co_return values;
}
} // namespace

class TestCatalogueService : public QObject {
    Q_OBJECT
private slots:
    void init() { env = std::make_unique<TestEnv>(); }
    void cleanup() { env.reset(); }

    void loadsTheWholeCatalogueAndLogsIt() {
        // Has to exist before the call, or the "Fetching" line would be missed.
        LogCapture log;
        const CatalogueData data = await(env->services().catalogueService().getCatalogue());
        QCOMPARE(data.categories.size(), 8);
        QCOMPARE(data.products.size(), 21);
        QCOMPARE(data.metaCategories.size(), 2);
        QCOMPARE(data.sides.size(), 8);
        QCOMPARE(log.lines(), QStringList({
            "[CatalogService] Fetching catalog from: " + env->backend().baseUrl() + cataloguePath,
            "[CatalogService] Loaded 8 categories, 21 products, 2 meta-categories, 8 sides"}));
        const FakeRequest request = env->backend().requestsTo(cataloguePath).constLast();
        QCOMPARE(request.header("authorization"), "Bearer " + env->backend().token().toUtf8());
        QVERIFY(request.rawQuery.isEmpty());
    }

    void failuresRaiseWithoutLogging_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("500") << 500 << QByteArray("{}");
        QTest::newRow("201") << 201 << QByteArray("{\"categories\":[],\"products\":[]}");
        // The status is accepted here, so the failure must come from reading the body: a catalogue
        // without products is refused, not treated as empty.
        QTest::newRow("200 without products") << 200 << QByteArray("{\"categories\":[]}");
    }
    void failuresRaiseWithoutLogging() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        env->backend().setFault(cataloguePath, {status, 0, false, body});
        LogCapture log;
        try {
            await(env->services().catalogueService().getCatalogue());
            QFAIL("expected a failure");
        } catch (const ServiceError &error) {
            // For 500 and 201 a ServiceError is right; for 200 only the JsonReadError branch may
            // be taken.
            QVERIFY(status != 200);
            QCOMPARE(error.message(), QStringLiteral("Failed to load catalog: %1").arg(status));
        } catch (const JsonReadError &) {
            QCOMPARE(status, 200);
        }
        QCOMPARE(log.lines().size(), 1); // only the "Fetching" line
    }

    void concurrentReadersShareOneLoad() {
        // The delay of 100 ms keeps the first load open while the second read starts; the content
        // of the reply stays the normal one.
        env->backend().setFault(cataloguePath, {0, 100, false, {}});
        CatalogueDataProvider &provider = env->services().catalogueData();
        const auto values = await(readTwiceAtOnce(provider));
        // One request for two readers shows that the second joined the running load.
        QCOMPARE(env->backend().requestsTo(cataloguePath).size(), 1);
        QVERIFY(values.at(0));
        QCOMPARE(values.at(0).get(), values.at(1).get()); // the one shared catalogue
        await(provider.read());
        QCOMPARE(env->backend().requestsTo(cataloguePath).size(), 1);
        QVERIFY(provider.peek().hasData());
    }

    void aFailedLoadStaysTheAnswer() {
        env->backend().setFault(cataloguePath, {503, 0, false, {}});
        CatalogueDataProvider &provider = env->services().catalogueData();
        QVERIFY_THROWS_EXCEPTION(ServiceError, await(provider.read()));
        // The backend is healthy again, yet the next read must still throw, and without sending a
        // request.
        env->backend().clearFault(cataloguePath);
        QVERIFY_THROWS_EXCEPTION(ServiceError, await(provider.read()));
        QCOMPARE(env->backend().requestsTo(cataloguePath).size(), 1);
        // peek shows the same failure as text, without awaiting a read.
        QCOMPARE(provider.peek().errorText, QStringLiteral("Failed to load catalog: 503"));
    }

private:
    std::unique_ptr<TestEnv> env;
};

} // namespace tst_catalogue_service

QTEST_GUILESS_MAIN(tst_catalogue_service::TestCatalogueService)
#include "tst_catalogue_service.moc"
