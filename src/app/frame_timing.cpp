#include "app/frame_timing.h"

#include <cstdlib>

#include "core/routing/app_router.h"
#include "core/routing/app_router_provider.h"
#include "core/utils/log.h"

#include <QAbstractEventDispatcher>
#include <QEvent>
#include <QQmlIncubationController>
#include <QQuickWindow>
#include <algorithm>
#include <pthread.h>
#include <utility>

namespace {
const QString frameTimingComponent = QStringLiteral("FrameTiming");
// How long after an input or page change its frames are summed up: the page transitions take
// 300 ms; parts still in the making then keep the watch open, up to the limit.
constexpr qint64 watchWindowNs = 700'000'000;
constexpr qint64 watchLimitNs = 3'000'000'000;
constexpr qint64 frameBudgetNs = 16'000'000;
// A round of the event loop with at least this much time off the CPU was spent waiting.
constexpr qint64 idleRoundNs = 1'000'000;

QString milliseconds(qint64 ns) { return QString::number(double(ns) / 1e6, 'f', 1); }
} // namespace

void FrameTiming::attachIfAsked(QQuickWindow &window, const QElapsedTimer &sinceStart, AppRouterProvider &routers) {
    if (qEnvironmentVariable("KELVARION_FRAME_TIMING") != QLatin1String("1"))
        return;
    new FrameTiming(window, sinceStart, routers);
}

FrameTiming::FrameTiming(QQuickWindow &window, const QElapsedTimer &sinceStart, AppRouterProvider &routers)
    : QObject(&window), _sinceStart(sinceStart), _window(window), _routers(routers),
      _endAtFirstFrame(qEnvironmentVariable("KELVARION_END_AT_FIRST_FRAME") == QLatin1String("1")) {
    // Made on the UI thread: its CPU clock can be read from the render thread at every sync.
    pthread_getcpuclockid(pthread_self(), &_uiThreadClock);
    window.installEventFilter(this);
    // Direct: with a render thread these come from it while the UI thread waits or goes on.
    connect(&window, &QQuickWindow::beforeSynchronizing, this, &FrameTiming::frameStarts, Qt::DirectConnection);
    connect(&window, &QQuickWindow::frameSwapped, this, &FrameTiming::frameOnScreen, Qt::DirectConnection);
    // The event loop says when it may wait, not whether it did (with GLib it says so before every
    // round): a round counts as idle when the thread slept in it, its wall time over its CPU time.
    auto *dispatcher = QAbstractEventDispatcher::instance();
    connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
        _roundStartAt = _sinceStart.nsecsElapsed();
        _roundStartCpu = uiThreadCpu();
    });
    connect(dispatcher, &QAbstractEventDispatcher::awake, this, [this] {
        if (_roundStartAt < 0)
            return;
        const qint64 cpu = uiThreadCpu();
        const qint64 slept = (_sinceStart.nsecsElapsed() - _roundStartAt) - (cpu - _roundStartCpu);
        if (slept >= idleRoundNs)
            _cpuAtIdle = _roundStartCpu; // the work of this round came after the wait
        _roundStartAt = -1;
    });
    connect(&routers, &AppRouterProvider::routerChanged, this, &FrameTiming::watchRouter);
    watchRouter();
    _watchEnd.setSingleShot(true);
    connect(&_watchEnd, &QTimer::timeout, this, &FrameTiming::endWatchIfDone);
}

qint64 FrameTiming::uiThreadCpu() const {
    timespec now{};
    clock_gettime(_uiThreadClock, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

bool FrameTiming::eventFilter(QObject *watched, QEvent *event) {
    switch (event->type()) {
    case QEvent::MouseButtonRelease:
    case QEvent::TouchEnd:
    case QEvent::KeyPress:
        _inputWhat.clear();
        _inputAt = _sinceStart.nsecsElapsed();
        _syncAt = -1;
        startWatch(QStringLiteral("the input"));
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void FrameTiming::watchRouter() {
    if (_router)
        disconnect(_router, nullptr, this, nullptr);
    _router = _routers.router();
    if (_router)
        connect(_router, &AppRouter::stackChanged, this, &FrameTiming::pageChanged);
    pageChanged();
}

void FrameTiming::pageChanged() {
    if (!_firstFrameShown || !_router || !_router->currentPage())
        return;
    const QString name = _router->currentPage()->name();
    if (_inputAt >= 0 && _inputWhat.isEmpty()) {
        // A tap that changes the page: timed from the tap, named after the page.
        _inputWhat = QStringLiteral("Input to next frame (page change to %1)").arg(name);
        _watch.what = QStringLiteral("the input (page change to %1)").arg(name);
        return;
    }
    _inputWhat = QStringLiteral("Page change to %1, to next frame").arg(name);
    _inputAt = _sinceStart.nsecsElapsed();
    _syncAt = -1;
    startWatch(QStringLiteral("the page change to ") + name);
}

void FrameTiming::frameStarts() {
    const qint64 now = _sinceStart.nsecsElapsed();
    if (_inputAt >= 0 && _syncAt < 0)
        _syncAt = now;
    // The UI thread waits during the sync, so the count is read safely here; a frame synced with
    // none left in the making shows every part made.
    _partsAtSync = partsInTheMaking();
    _cpuAtSync = uiThreadCpu();
    _idleCpuAtSync = _cpuAtIdle.load();
}

void FrameTiming::frameOnScreen() {
    const qint64 shownAt = _sinceStart.nsecsElapsed();
    if (!_firstFrameShown.exchange(true)) {
        // For counting the start's instructions (scripts/measure-start.py --instructions): the
        // count ends here, before anything the app does after its first frame.
        if (_endAtFirstFrame)
            std::_Exit(0);
        QMetaObject::invokeMethod(this, [shownAt] {
            Log::line(frameTimingComponent, QStringLiteral("First frame on screen %1 ms after start-up began")
                                                .arg(milliseconds(shownAt)));
        }, Qt::QueuedConnection);
        return;
    }
    const qint64 syncAt = _syncAt.exchange(-1);
    const int partsAtSync = _partsAtSync;
    const qint64 cpuAtSync = _cpuAtSync;
    const qint64 idleCpuAtSync = _idleCpuAtSync;
    QMetaObject::invokeMethod(this, [this, syncAt, shownAt, partsAtSync, cpuAtSync, idleCpuAtSync] {
        if (syncAt >= 0)
            report(syncAt, shownAt, partsAtSync);
        followBackgroundParts(shownAt, partsAtSync);
        _watch.partsLeft = partsAtSync;
        countFrame(shownAt, cpuAtSync, idleCpuAtSync);
    }, Qt::QueuedConnection);
}

void FrameTiming::report(qint64 syncAt, qint64 shownAt, int partsAtSync) {
    const qint64 inputAt = _inputAt.exchange(-1);
    if (inputAt < 0 || syncAt < inputAt)
        return;
    const QString what = _inputWhat.isEmpty() ? QStringLiteral("Input to next frame") : _inputWhat;
    Log::line(frameTimingComponent, QStringLiteral("%1: %2 ms on the UI thread, %3 ms until on screen")
                                        .arg(what, milliseconds(syncAt - inputAt), milliseconds(shownAt - inputAt)));
    if (partsAtSync > 0) {
        _partsInputAt = inputAt;
        _longestGap = 0;
    }
}

void FrameTiming::followBackgroundParts(qint64 shownAt, int partsAtSync) {
    const qint64 previous = std::exchange(_lastShownAt, shownAt);
    if (_partsInputAt < 0 || shownAt <= _partsInputAt)
        return;
    if (previous > _partsInputAt)
        _longestGap = std::max(_longestGap, shownAt - previous);
    if (partsAtSync > 0)
        return;
    Log::line(frameTimingComponent,
              QStringLiteral("Parts made over the following frames on screen %1 ms after the input, the frames after the first at most %2 ms apart")
                  .arg(milliseconds(shownAt - _partsInputAt), milliseconds(_longestGap)));
    _partsInputAt = -1;
}

void FrameTiming::startWatch(const QString &what) {
    endWatch();
    _watch = Watch{};
    _watch.what = what;
    _watch.startAt = _sinceStart.nsecsElapsed();
    _watch.startCpu = uiThreadCpu();
    _watch.lastCpu = _watch.startCpu;
    _watchEnd.start(int(watchWindowNs / 1'000'000) + 50);
}

// The first frame carries all the UI thread did since the input or page change. A later frame
// carries the work since the previous sync, but only from the thread's last idle moment on: when
// nothing was drawn for a while (the transition over, nothing moving), the work of that stretch
// (a reply handled, a timer) was done between frames and held none of them up.
void FrameTiming::countFrame(qint64 shownAt, qint64 cpuAtSync, qint64 idleCpuAtSync) {
    if (_watch.startAt < 0 || shownAt <= _watch.startAt || cpuAtSync <= _watch.startCpu)
        return; // a frame synced before the watch began
    const bool first = _watch.frames++ == 0;
    const qint64 frameCpu = cpuAtSync - (first ? _watch.lastCpu : std::max(_watch.lastCpu, idleCpuAtSync));
    _watch.lastCpu = cpuAtSync;
    if (first)
        _watch.firstCpu = frameCpu;
    else
        _watch.heaviestCpu = std::max(_watch.heaviestCpu, frameCpu);
    if (frameCpu > frameBudgetNs)
        ++_watch.overBudget;
    endWatchIfDone();
}

void FrameTiming::endWatchIfDone() {
    if (_watch.startAt < 0)
        return;
    const qint64 age = _sinceStart.nsecsElapsed() - _watch.startAt;
    // A watch whose first frame has not come yet stays open for it (a heavy first frame on a busy
    // machine came after the window and went uncounted).
    if (age < watchWindowNs || ((_watch.partsLeft > 0 || _watch.frames == 0) && age < watchLimitNs)) {
        if (!_watchEnd.isActive())
            _watchEnd.start(50);
        return;
    }
    endWatch();
}

void FrameTiming::endWatch() {
    if (_watch.startAt < 0)
        return;
    _watchEnd.stop();
    const Watch watch = std::exchange(_watch, Watch{});
    if (watch.frames == 0)
        return;
    const qint64 span = _lastShownAt - watch.startAt;
    Log::line(frameTimingComponent,
              QStringLiteral("Frames after %1: %2 in %3 ms; UI-thread CPU the first %4 ms, the heaviest after it %5 ms; %6 over 16 ms")
                  .arg(watch.what)
                  .arg(watch.frames)
                  .arg(milliseconds(span), milliseconds(watch.firstCpu), milliseconds(watch.heaviestCpu))
                  .arg(watch.overBudget));
}

int FrameTiming::partsInTheMaking() const {
    const QQmlIncubationController *controller = _window.incubationController();
    return controller ? controller->incubatingObjectCount() : 0;
}
