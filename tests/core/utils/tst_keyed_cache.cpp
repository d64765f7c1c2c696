/*
 * Drives KeyedCache with loaders whose speed, failures and answers the tests control, and checks
 * which load's answer a reader or watcher gets to see. Each answer carries the number of the load
 * that made it, so k#2 shows that the second load won. Reads are coroutines, which await() runs to
 * their end, while peek() looks at the current state without waiting. Several tests rest on the
 * order of timers, so their delays must keep their distances. In each test the loader is declared
 * before the cache that refers to it, so it is destroyed after it.
 */
#include "core/utils/keyed_cache.h"
#include "test_env.h"

#include <QCoroTimer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace tst_keyed_cache {

using namespace std::chrono_literals;

namespace {
// A loader whose loads take `delays` in turn and answer "<key>#<n>".
struct ScriptedLoader {
    // Counts loads over all keys, so the first load of a second key is number 2.
    int calls = 0;
    // Load n takes entry n - 1; once the list runs out, a load takes 10 ms.
    QList<int> delaysMs;
    // Applies to the next load alone, which resets it as it starts.
    bool failNext = false;

    // The key is taken by value because the coroutine goes on after its caller has returned; a
    // reference could dangle by then.
    QCoro::Task<QString> load(QString key) {
        // Number, delay and failure are fixed before the first wait, so loads that overlap cannot
        // mix them up.
        const int n = ++calls;
        const int delay = delaysMs.value(n - 1, 10);
        const bool fail = std::exchange(failNext, false);
        QTimer timer;
        timer.start(delay);
        co_await timer;
        if (fail)
            throw std::runtime_error("load failed");
        co_return key + QLatin1Char('#') + QString::number(n);
    }
};

// Starts both reads before waiting for either. Awaiting the first one right away would let the
// second find a finished value, and sharing a running load would go untested.
QCoro::Task<QList<QString>> readTwice(KeyedCache<QString> &cache) {
    auto a = cache.read(QStringLiteral("k"));
    auto b = cache.read(QStringLiteral("k"));
    QList<QString> out;
    out.append(co_await std::move(a));
    out.append(co_await std::move(b));
    co_return out;
}
} // namespace

class TestKeyedCache : public QObject {
    Q_OBJECT
private slots:
    void concurrentReadsShareOneLoad() {
        ScriptedLoader loader;
        KeyedCache<QString> cache([&](const QString &k) { return loader.load(k); });
        const QList<QString> values = await(readTwice(cache));
        QCOMPARE(values, QList<QString>({"k#1", "k#1"}));
        QCOMPARE(loader.calls, 1);
        QCOMPARE(await(cache.read(QStringLiteral("k"))), QStringLiteral("k#1")); // cached
        QCOMPARE(await(cache.read(QStringLiteral("other"))), QStringLiteral("other#2"));
        QCOMPARE(loader.calls, 2);
    }

    void invalidationDuringASlowLoadAppliesOnlyTheNewest() {
        ScriptedLoader loader;
        // Load 1 would end at 300 ms. The invalidation at 50 ms starts load 2, which ends at about
        // 70 ms, so the older load settles last.
        loader.delaysMs = {300, 20};
        KeyedCache<QString> cache([&](const QString &k) { return loader.load(k); });
        auto reading = cache.read(QStringLiteral("k"));
        QTimer::singleShot(50, [&] { cache.invalidate(QStringLiteral("k")); });
        // The read began while load 1 was running, yet it must wait on and return the newer
        // answer.
        QCOMPARE(await(std::move(reading)), QStringLiteral("k#2"));
        QTest::qWait(350); // the slow first load settles now and must change nothing
        QCOMPARE(loader.calls, 2);
        QCOMPARE(*cache.peek(QStringLiteral("k")).data, QStringLiteral("k#2"));
    }

    // A watcher's first look starts one load; a key loading, loaded or failed is left alone, and a
    // cleared key loads afresh.
    void ensureLoadedStartsOnlyAFirstLoad() {
        ScriptedLoader loader;
        KeyedCache<QString> cache([&](const QString &k) { return loader.load(k); });
        cache.ensureLoaded(QStringLiteral("k"));
        // The key counts as loading as soon as ensureLoaded() returns, which is how the next call
        // knows not to start another load.
        QVERIFY(cache.peek(QStringLiteral("k")).isLoading);
        cache.ensureLoaded(QStringLiteral("k"));
        QTRY_VERIFY(cache.peek(QStringLiteral("k")).hasData());
        cache.ensureLoaded(QStringLiteral("k"));
        QCOMPARE(loader.calls, 1);
        loader.failNext = true;
        cache.ensureLoaded(QStringLiteral("bad"));
        QTRY_VERIFY(cache.peek(QStringLiteral("bad")).hasError());
        // The failed load is not tried again: the count stays at 2, one load for each key.
        cache.ensureLoaded(QStringLiteral("bad"));
        QCOMPARE(loader.calls, 2);
        cache.clear();
        cache.ensureLoaded(QStringLiteral("k"));
        // Right after clear() the key is loading with no value yet: read it as empty until then.
        QTRY_COMPARE(cache.peek(QStringLiteral("k")).data.value_or(QString()), QStringLiteral("k#3"));
    }

    void watchersKeepTheOldValueDuringAReload() {
        ScriptedLoader loader;
        KeyedCache<QString> cache([&](const QString &k) { return loader.load(k); });
        await(cache.read(QStringLiteral("k")));
        // Attached after the first load has finished, so the signals counted belong to the reload.
        QSignalSpy changed(cache.notifier(), &KeyedCacheSignals::changed);
        cache.invalidate(QStringLiteral("k"));
        const AsyncValue<QString> reloading = cache.peek(QStringLiteral("k"));
        QVERIFY(reloading.isLoading);
        QCOMPARE(*reloading.data, QStringLiteral("k#1"));
        // wait() sees just the signals that arrive while it runs. One sent during invalidate()
        // makes it time out, and the count then covers that case.
        QVERIFY(changed.wait(1000) || changed.count() > 0);
        QTRY_COMPARE(cache.peek(QStringLiteral("k")).isLoading, false);
        QCOMPARE(*cache.peek(QStringLiteral("k")).data, QStringLiteral("k#2"));
    }

    void failureIsKeptUntilInvalidated() {
        ScriptedLoader loader;
        loader.failNext = true;
        KeyedCache<QString> cache([&](const QString &k) { return loader.load(k); });
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, await(cache.read(QStringLiteral("k"))));
        // The failure was used up by the first load, so a second load would succeed and not throw.
        // The exception here must therefore be the stored one.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, await(cache.read(QStringLiteral("k"))));
        QCOMPARE(loader.calls, 1);
        QCOMPARE(cache.peek(QStringLiteral("k")).errorText, QStringLiteral("load failed"));
        cache.invalidate(QStringLiteral("k"));
        QCOMPARE(await(cache.read(QStringLiteral("k"))), QStringLiteral("k#2"));
    }

    void aLoaderThatNeverWaits() {
        int calls = 0;
        // Finishes without ever suspending, so the cache receives a task that is already done. The
        // lambda has a name because a coroutine uses its captures through the lambda object, which
        // must still exist while it runs.
        auto immediate = [&calls](QString key) -> QCoro::Task<QString> { co_return key + QString::number(++calls); };
        KeyedCache<QString> cache([&](const QString &k) { return immediate(k); });
        QCOMPARE(await(cache.read(QStringLiteral("k"))), QStringLiteral("k1"));
        QCOMPARE(await(cache.read(QStringLiteral("k"))), QStringLiteral("k1"));
        cache.invalidate(QStringLiteral("k"));
        QCOMPARE(await(cache.read(QStringLiteral("k"))), QStringLiteral("k2"));
    }

    void invalidatingAnUnreadKeyLoadsNothing() {
        ScriptedLoader loader;
        KeyedCache<QString> cache([&](const QString &k) { return loader.load(k); });
        cache.invalidate(QStringLiteral("abc"));
        cache.invalidateAll();
        // Longer than the 10 ms a load takes by default, so one started late would show in the
        // count.
        QTest::qWait(30);
        QCOMPARE(loader.calls, 0);
    }

    void clearDropsDataAndPendingLoads() {
        ScriptedLoader loader;
        // In order of the loads: the first read, the slow reload that clear() drops, and the fresh
        // load after it.
        loader.delaysMs = {10, 200, 10};
        KeyedCache<QString> cache([&](const QString &k) { return loader.load(k); });
        await(cache.read(QStringLiteral("k")));
        cache.invalidate(QStringLiteral("k")); // slow reload in flight
        auto reading = cache.read(QStringLiteral("k"));
        cache.clear();
        QVERIFY(!cache.peek(QStringLiteral("k")).hasData());
        // The read was waiting for load 2 when the cache was cleared. It must neither hang nor
        // return k#2, but get the answer of load 3.
        QCOMPARE(await(std::move(reading)), QStringLiteral("k#3")); // loads afresh
        // Waits past the 200 ms of load 2, whose late answer must not replace k#3.
        QTest::qWait(250);
        QCOMPARE(*cache.peek(QStringLiteral("k")).data, QStringLiteral("k#3"));
    }

    void cacheDestroyedDuringALoad() {
        ScriptedLoader loader;
        loader.delaysMs = {100};
        // Held by pointer so that the cache can be destroyed in the middle of a load while the
        // loader lives on.
        auto cache = std::make_unique<KeyedCache<QString>>([&](const QString &k) { return loader.load(k); });
        // The key has not been read yet, so this starts nothing, and the count at the end stays at
        // 1.
        cache->invalidate(QStringLiteral("k"));
        { auto pending = cache->read(QStringLiteral("k")); Q_UNUSED(pending); }
        cache.reset();
        // The load ends 100 ms after its start, so it resumes within this wait, when the cache no
        // longer exists.
        QTest::qWait(150); // the load settles into a cache that is gone (sanitizer run)
        QCOMPARE(loader.calls, 1);
    }
};

} // namespace tst_keyed_cache

// The guiless main still supplies the event loop that the timers and coroutines here need.
QTEST_GUILESS_MAIN(tst_keyed_cache::TestKeyedCache)
#include "tst_keyed_cache.moc"
