#include "core/utils/detached.h"
#include "core/utils/job_runner.h"
#include "core/utils/log.h"
#include "core/utils/off_ui_thread.h"
#include "core/utils/task_tracker.h"
#include "core/utils/with_timeout.h"
#include "test_env.h"

#include <QCoroTimer>
#include <QPointer>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThread>
#include <QTest>
#include <atomic>

namespace tst_async_helpers {

using namespace std::chrono_literals;

namespace {
QCoro::Task<int> after(int ms, int value, bool fail = false) {
    QTimer timer;
    timer.start(ms);
    co_await timer;
    if (fail)
        throw std::runtime_error("boom");
    co_return value;
}
QCoro::Task<> failingLater() {
    co_await after(10, 0);
    throw std::runtime_error("late failure");
}

struct ReadSeen {
    std::atomic<QThread *> readOn = nullptr; // written by the reader thread
    QThread *resumedOn = nullptr;
    qsizetype size = 0;
    bool screenWasGone = false;
    bool ended = false;
};

// A screen's load as screens write it: the body goes into the read, the result counts only while
// the screen lives.
QCoro::Task<> loadBeside(QPointer<QObject> screen, QSemaphore &gate, ReadSeen &seen) {
    QByteArray body(1 << 20, 'x');
    auto read = [body = std::move(body), &gate, &seen] {
        seen.readOn = QThread::currentThread();
        gate.acquire();
        return body.size();
    };
    const qsizetype size = co_await readOffUiThread(std::move(read));
    seen.resumedOn = QThread::currentThread();
    seen.screenWasGone = !screen;
    if (screen)
        seen.size = size;
    seen.ended = true;
}

QString failureOf(QCoro::Task<> task) {
    try {
        await(std::move(task));
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}
} // namespace

class TestAsyncHelpers : public QObject {
    Q_OBJECT
private slots:
    void withTimeoutRaces() {
        QCOMPARE(await(withTimeout(after(10, 7), 500ms)), std::optional<int>(7));
        QCOMPARE(await(withTimeout(after(300, 7), 30ms)), std::nullopt);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, await(withTimeout(after(10, 7, true), 500ms)));
        QTest::qWait(300); // the abandoned task finishes harmlessly
    }

    // A read runs on the reader thread and its caller resumes on the UI thread; a screen closed
    // while its read runs is seen as gone there, and the read's own exception reaches the caller.
    void readOffUiThreadOutlivesItsScreen() {
        auto screen = std::make_unique<QObject>();
        QSemaphore gate;
        ReadSeen seen;
        runDetached(loadBeside(screen.get(), gate, seen), QStringLiteral("Reader"));
        QTRY_VERIFY(seen.readOn != nullptr);
        screen.reset();
        gate.release();
        QTRY_VERIFY(seen.ended);
        QVERIFY(seen.readOn != QThread::currentThread());
        QCOMPARE(seen.resumedOn, QThread::currentThread());
        QVERIFY(seen.screenWasGone);
        QCOMPARE(seen.size, 0);

        QCOMPARE(await(readOffUiThread([] { return 7; })), 7);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 await(readOffUiThread([]() -> int { throw std::runtime_error("unreadable"); })));
    }

    // Shared records are freed on the reader thread by whichever owner lets go last, and at once
    // where no application would run that later.
    void sharedRecordsAreFreedBesideTheUiThread() {
        struct Records {
            explicit Records(std::shared_ptr<std::atomic<Qt::HANDLE>> freedOn) : freedOn(std::move(freedOn)) {}
            Records(Records &&) = default;
            ~Records() {
                if (freedOn)
                    freedOn->store(QThread::currentThreadId());
            }
            std::shared_ptr<std::atomic<Qt::HANDLE>> freedOn;
        };
        auto freedOn = std::make_shared<std::atomic<Qt::HANDLE>>(nullptr);
        {
            const std::shared_ptr<const Records> shared = sharedFreedBeside(Records(freedOn));
            const std::shared_ptr<const Records> copy = shared;
        }
        QTRY_VERIFY(freedOn->load() != nullptr);
        QVERIFY(freedOn->load() != QThread::currentThreadId());
    }

    void detachedFailuresAreLogged() {
        LogCapture log;
        runDetached(failingLater(), QStringLiteral("Worker"));
        QTRY_VERIFY(log.contains(QStringLiteral("[Worker] ❌ late failure")));
    }

    void jobRunnerCountsPendingJobs() {
        JobRunner runner;
        QSignalSpy idle(&runner, &JobRunner::idle);
        int done = 0;
        runner.run(QStringLiteral("Job"), [&done]() -> QCoro::Task<> {
            co_await after(20, 0);
            ++done;
        });
        runner.run(QStringLiteral("Job"), []() -> QCoro::Task<> { co_await failingLater(); });
        QCOMPARE(runner.pending(), 2);
        QTRY_COMPARE(idle.count(), 1);
        QCOMPARE(done, 1);
        QCOMPARE(runner.pending(), 0);
    }

    // Jobs of one turn run one after another in the order given, also after one failed; another
    // turn runs beside them.
    void jobRunnerRunsOneTurnAfterAnother() {
        JobRunner runner;
        QStringList events;
        auto job = [&events](QString name, int ms, bool fail = false) {
            return [&events, name, ms, fail]() -> QCoro::Task<> {
                events.append(name + QStringLiteral(" starts"));
                co_await after(ms, 0, fail);
                events.append(name + QStringLiteral(" ends"));
            };
        };
        runner.runInTurn(QStringLiteral("cart-1"), QStringLiteral("Job"), job(QStringLiteral("a"), 60, true));
        runner.runInTurn(QStringLiteral("cart-1"), QStringLiteral("Job"), job(QStringLiteral("b"), 10));
        runner.runInTurn(QStringLiteral("cart-2"), QStringLiteral("Job"), job(QStringLiteral("x"), 10));
        runner.runInTurn(QStringLiteral("cart-1"), QStringLiteral("Job"), job(QStringLiteral("c"), 10));
        QCOMPARE(runner.pending(), 4);
        QTRY_COMPARE(runner.pending(), 0);
        QCOMPARE(events, (QStringList{"a starts", "x starts", "x ends", "b starts", "b ends", "c starts", "c ends"}));
        // A turn that has ended starts the next job at once.
        runner.runInTurn(QStringLiteral("cart-1"), QStringLiteral("Job"), job(QStringLiteral("d"), 10));
        QCOMPARE(events.last(), QStringLiteral("d starts"));
        QTRY_COMPARE(runner.pending(), 0);
    }

    // A gate that goes wakes every waiter without a turn, also the one whose turn came as the pass
    // in front went (that release was queued on the gate, which went before it ran); a job waiting
    // for its turn in a runner that goes ends without running.
    void turnGateWakesItsWaitersWhenItGoes() {
        auto gate = std::make_unique<TurnGate>();
        std::shared_ptr<TurnGate::Pass> held = await(gate->enter(QStringLiteral("seat")));
        QVERIFY(held);
        QCoro::Task<std::shared_ptr<TurnGate::Pass>> second = gate->enter(QStringLiteral("seat"));
        QCoro::Task<std::shared_ptr<TurnGate::Pass>> third = gate->enter(QStringList{"other", "seat"});
        held.reset();
        gate.reset();
        QVERIFY(second.isReady());
        QVERIFY(!await(std::move(second)));
        QVERIFY(!await(std::move(third)));

        bool ran = false;
        auto runner = std::make_unique<JobRunner>();
        runner->runInTurn(QStringLiteral("cart-1"), QStringLiteral("Job"), []() -> QCoro::Task<> { co_await after(60, 0); });
        runner->runInTurn(QStringLiteral("cart-1"), QStringLiteral("Job"), [&ran]() -> QCoro::Task<> {
            ran = true;
            co_return;
        });
        runner.reset();
        QTest::qWait(80);
        QVERIFY(!ran);
    }

    // Settled means every task has ended, also one started while the wait ran; the first
    // failure is thrown once, after it was logged.
    void taskTrackerSettlesAfterEveryTask() {
        LogCapture log;
        TaskTracker tracker;
        QVERIFY(tracker.isSettled());
        await(tracker.settled());

        int done = 0;
        auto counting = [&done](int ms) -> QCoro::Task<> {
            co_await after(ms, 0);
            ++done;
        };
        tracker.run(counting(10), QStringLiteral("Worker"));
        tracker.run(failingLater(), QStringLiteral("Worker"));
        tracker.run([]() -> QCoro::Task<> { co_await after(30, 0, true); }(), QStringLiteral("Worker"));
        QVERIFY(!tracker.isSettled());
        QTimer::singleShot(5, [&] { tracker.run(counting(60), QStringLiteral("Worker")); });
        QCOMPARE(failureOf(tracker.settled()), QStringLiteral("late failure"));
        QCOMPARE(done, 2);
        QVERIFY(tracker.isSettled());
        QVERIFY(log.contains(QStringLiteral("[Worker] ❌ late failure")));
        QVERIFY(log.contains(QStringLiteral("[Worker] ❌ boom")));
        QCOMPARE(failureOf(tracker.settled()), QString()); // thrown once
    }

    // A task that outlives its tracker ends without touching it, and counts in the process until
    // then (what the end of a test waits for).
    void taskTrackerMayGoFirst() {
        int done = 0;
        const int before = TaskTracker::runningInProcess();
        {
            TaskTracker tracker;
            tracker.run([](int &done) -> QCoro::Task<> {
                co_await after(10, 0);
                ++done;
            }(done), QStringLiteral("Worker"));
            TaskTracker other;
            other.run(failingLater(), QStringLiteral("Worker"));
            QCOMPARE(TaskTracker::runningInProcess(), before + 2);
        }
        QCOMPARE(TaskTracker::runningInProcess(), before + 2);
        QTRY_COMPARE(done, 1);
        QTRY_COMPARE(TaskTracker::runningInProcess(), before);
    }

    // Long secrets are masked; short ones (a PIN, a terminal password) would rewrite ordinary
    // text, so registering them changes nothing.
    void logMasksOnlyLongSecrets() {
        LogCapture log;
        const QString token(128, QLatin1Char('c'));
        Log::registerSecret(token);
        Log::registerSecret(QStringLiteral("2026"));
        Log::registerSecret(QStringLiteral("123456"));
        Log::line(QStringLiteral("ApiClient"), QStringLiteral("header Bearer ") + token);
        Log::line(QStringLiteral("TimeTracking"), QStringLiteral("Clocked in at 2026-12-14, shift 123456"));
        QCOMPARE(log.lines(), (QStringList{QStringLiteral("[ApiClient] header Bearer ***"),
                                           QStringLiteral("[TimeTracking] Clocked in at 2026-12-14, shift 123456")}));
        Log::forgetSecrets();
    }
};

} // namespace tst_async_helpers

QTEST_GUILESS_MAIN(tst_async_helpers::TestAsyncHelpers)
#include "tst_async_helpers.moc"
