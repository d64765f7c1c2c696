/*
 * Checks how a branch's map data is fetched, kept and dropped. MapService asks the fake backend
 * and reads the reply, and MapDataProvider keeps the outcome under the branch string it was given,
 * failures included. Accepted cart changes and a change of server discard what is kept, so that
 * the next read loads again. Whether a load happened is judged by counting the requests that
 * reached the backend.
 */
#include "core/network/request_failure.h"
#include "core/providers/map_data_provider.h"
#include "core/services/cart_operations_service.h"
#include "core/services/cart_service.h"
#include "core/services/map_service.h"
#include "core/utils/json_reader.h"
#include "core/utils/log.h"
#include "test_env.h"

#include "core/utils/off_ui_thread.h"

#include <QTest>

namespace tst_map_service {

namespace {
const QString mapDataPath = QStringLiteral("/api/pos/map-data");
} // namespace

class TestMapService : public QObject {
    Q_OBJECT
private slots:
    // A new environment for every test also means an empty request list, which the exact counts
    // below depend on.
    void init() { env = std::make_unique<TestEnv>(); }
    void cleanup() { env.reset(); }

    void getMapDataSendsTheBranchAsGivenAndReadsTheReply() {
        const MapData data = await(env->services().mapService().getMapData(QStringLiteral("/branch/mitte")));
        // The slashes of the prefixed id are sent percent-encoded and the prefix is not stripped.
        QCOMPARE(env->backend().requestsTo(mapDataPath).constLast().rawQuery,
                 QStringLiteral("branchId=%2Fbranch%2Fmitte"));
        QCOMPARE(data.branch.id, QStringLiteral("/branch/mitte"));
        QCOMPARE(data.seats.size(), 29); // 22 tables and special seats, 7 pre-orders
        QCOMPARE(data.sections.size(), 7);
        QCOMPARE(data.carts.size(), 6);
        QCOMPARE(data.staff.size(), 4);
        QCOMPARE(data.staff.constFirst().initials(), QStringLiteral("AB"));
    }

    // The service logs a failure and passes on the same exception type, so callers can still tell
    // a failed request from an unreadable reply. The first half uses a 500 status, the second a
    // reply that arrives well but cannot be read.
    void failuresAreLoggedAndRethrownUnchanged() {
        LogCapture log;
        env->backend().setFault(mapDataPath, {500, 0, false, {}});
        QVERIFY_THROWS_EXCEPTION(RequestFailure, await(env->services().mapService().getMapData("mitte")));
        QCOMPARE(log.lines().size(), 2);
        QVERIFY(log.lines().at(0).startsWith(QStringLiteral("[MapService] ❌ Error fetching map data: ")));
        QCOMPARE(log.lines().at(1), QStringLiteral("[MapService] Stack trace: MapService::getMapData"));

        log.clear();
        // The fault is lifted so that the routed reply gets through. It has branch, sections and
        // seats but no carts, and the log must name the missing field.
        env->backend().clearFault(mapDataPath);
        env->backend().route("GET", mapDataPath, [](const FakeRequest &) {
            return FakeResponse::json(QJsonObject{{"branch", QJsonObject{{"id", "b"}, {"name", "B"}}},
                                                  {"sections", QJsonArray()},
                                                  {"seats", QJsonArray()}});
        });
        QVERIFY_THROWS_EXCEPTION(JsonReadError, await(env->services().mapService().getMapData("mitte")));
        QVERIFY(log.lines().at(0).contains(QStringLiteral("carts")));
    }

    // The provider uses the string as given for its key: "mitte" and "/branch/mitte" are loaded,
    // kept and invalidated apart, even though both are accepted for the same branch.
    void theBareKeyAndThePrefixedIdAreSeparateEntries() {
        MapDataProvider &provider = env->services().mapDataProvider();
        const auto bare = await(provider.read(QStringLiteral("mitte")));
        const auto prefixed = await(provider.read(QStringLiteral("/branch/mitte")));
        // This compares shared pointers, so it asks whether they are the same object, not whether
        // the contents are equal.
        QVERIFY(bare != prefixed);
        // Whoever lets go of a poll's map data last, it is freed beside the UI thread.
        QVERIFY(std::get_deleter<FreedOnReaderThread<MapData>>(bare) != nullptr);
        QCOMPARE(fetches("mitte"), 1);
        QCOMPARE(fetches("%2Fbranch%2Fmitte"), 1);

        // A second read shares the kept value.
        QCOMPARE(await(provider.read(QStringLiteral("mitte"))), bare);
        provider.invalidate(QStringLiteral("mitte"));
        // The old object is still held by bare, so its address cannot be reused and a different
        // pointer really means a new load. The prefixed entry keeps its count of 1.
        QVERIFY(await(provider.read(QStringLiteral("mitte"))) != bare);
        QCOMPARE(fetches("mitte"), 2);
        QCOMPARE(fetches("%2Fbranch%2Fmitte"), 1);
        // An entry never read is not loaded by an invalidation.
        provider.invalidate(QStringLiteral("other"));
        QCOMPARE(fetches("other"), 0);
    }

    // A failure is kept like a value. Reads after it throw again without asking the backend, until
    // the entry is invalidated.
    void aFailedLoadStaysUntilInvalidated() {
        MapDataProvider &provider = env->services().mapDataProvider();
        env->backend().setFault(mapDataPath, {503, 0, false, {}});
        QVERIFY_THROWS_EXCEPTION(RequestFailure, await(provider.read(QStringLiteral("mitte"))));
        // The backend is healthy again from here on, so the second exception can come only from
        // the kept error; the request count of 1 confirms it.
        env->backend().clearFault(mapDataPath);
        QVERIFY(provider.peek(QStringLiteral("mitte")).hasError());
        QVERIFY_THROWS_EXCEPTION(RequestFailure, await(provider.read(QStringLiteral("mitte"))));
        QCOMPARE(fetches("mitte"), 1);
        provider.invalidate(QStringLiteral("mitte"));
        QCOMPARE(await(provider.read(QStringLiteral("mitte")))->carts.size(), 6);
    }

    // The expected count runs 1 after the first read, still 1 after saving lines, 2 after the
    // status change, 3 after the transfer, 4 after clearing the seat, and still 4 after the
    // refused call. A read precedes each count because an invalidated entry may load as late as
    // that.
    void acceptedCartChangesReloadTheMapData() {
        AppServices &services = env->services();
        MapDataProvider &provider = services.mapDataProvider();
        await(provider.read(QStringLiteral("mitte")));
        const Cart cart = *await(services.cartService().getCart(QStringLiteral("/seat/theke")));

        // Saving the lines alone (after every tap) does not reload.
        await(services.cartService().updateCart(cart.id, cart.items));
        await(provider.read(QStringLiteral("mitte"))); // waits for a reload, had one started
        QCOMPARE(fetches("mitte"), 1);

        // The same call as above with a status added; the status is what makes it a change that
        // the map has to show.
        await(services.cartService().updateCart(cart.id, cart.items, QStringLiteral("checkout")));
        const auto sent = await(provider.read(QStringLiteral("mitte")));
        QCOMPARE(fetches("mitte"), 2);
        QCOMPARE(findCart(*sent, cart.id).status, QStringLiteral("checkout"));

        await(services.cartOperationsService().transferTable(QStringLiteral("mitte"), cart.id, std::nullopt,
                                                              cart.seatId, QString(), QStringLiteral("/seat/t5")));
        QCOMPARE(findCart(*await(provider.read(QStringLiteral("mitte"))), cart.id).seatId, QStringLiteral("/seat/t5"));
        QCOMPARE(fetches("mitte"), 3);

        await(services.cartService().clearSeat(QStringLiteral("t5")));
        await(provider.read(QStringLiteral("mitte")));
        QCOMPARE(fetches("mitte"), 4);

        // A refused change reloads nothing.
        env->backend().setFault(QStringLiteral("/api/pos/cart/clear-seat"), {500, 0, false, {}});
        QVERIFY_THROWS_EXCEPTION(std::exception, await(services.cartService().clearSeat(QStringLiteral("t2"))));
        await(provider.read(QStringLiteral("mitte")));
        QCOMPARE(fetches("mitte"), 4);
    }

    void aChangeOfServerDropsTheMapData() {
        MapDataProvider &provider = env->services().mapDataProvider();
        await(provider.read(QStringLiteral("mitte")));
        emit env->services().serverChanged();
        // No event loop runs between the signal and this check, so the entry must already be gone
        // when emit returns.
        QVERIFY(!provider.peek(QStringLiteral("mitte")).hasData());
        await(provider.read(QStringLiteral("mitte")));
        QCOMPARE(fetches("mitte"), 2);
    }

private:
    // Matches the whole raw query, still encoded, so the prefixed id has to be passed as
    // "%2Fbranch%2Fmitte". Each comparison adds 1 or 0 to the count.
    int fetches(const char *rawBranchId) const {
        int count = 0;
        for (const FakeRequest &request : env->backend().requestsTo(mapDataPath))
            count += request.rawQuery == QStringLiteral("branchId=") + QLatin1String(rawBranchId);
        return count;
    }
    // A missing cart comes back as an empty one, so the comparison in the test fails with readable
    // values.
    static Cart findCart(const MapData &data, const QString &id) {
        for (const Cart &cart : data.carts)
            if (cart.id == id)
                return cart;
        return {};
    }

    std::unique_ptr<TestEnv> env;
};

} // namespace tst_map_service

QTEST_GUILESS_MAIN(tst_map_service::TestMapService)
#include "tst_map_service.moc"
