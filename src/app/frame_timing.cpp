#include "app/frame_timing.h"

#include "core/utils/log.h"

#include <QEvent>
#include <QQmlIncubationController>
#include <QQuickWindow>
#include <algorithm>
#include <utility>

namespace {
const QString frameTimingComponent = QStringLiteral("FrameTiming");

QString milliseconds(qint64 ns) { return QString::number(double(ns) / 1e6, 'f', 1); }
} // namespace

void FrameTiming::attachIfAsked(QQuickWindow &window, const QElapsedTimer &sinceStart) {
    if (qEnvironmentVariable("KELVARION_FRAME_TIMING") != QLatin1String("1"))
        return;
    new FrameTiming(window, sinceStart);
}

FrameTiming::FrameTiming(QQuickWindow &window, const QElapsedTimer &sinceStart)
    : QObject(&window), _sinceStart(sinceStart), _window(window) {
    window.installEventFilter(this);
    // Direct: with a render thread these come from it while the UI thread waits or goes on.
    connect(&window, &QQuickWindow::beforeSynchronizing, this, &FrameTiming::frameStarts, Qt::DirectConnection);
    connect(&window, &QQuickWindow::frameSwapped, this, &FrameTiming::frameOnScreen, Qt::DirectConnection);
}

bool FrameTiming::eventFilter(QObject *watched, QEvent *event) {
    switch (event->type()) {
    case QEvent::MouseButtonRelease:
    case QEvent::TouchEnd:
    case QEvent::KeyPress:
        _inputAt = _sinceStart.nsecsElapsed();
        _syncAt = -1;
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void FrameTiming::frameStarts() {
    if (_inputAt >= 0 && _syncAt < 0)
        _syncAt = _sinceStart.nsecsElapsed();
    // The UI thread waits during the sync, so the count is read safely here; a frame synced with
    // none left in the making shows every part made.
    _partsAtSync = partsInTheMaking();
}

void FrameTiming::frameOnScreen() {
    const qint64 shownAt = _sinceStart.nsecsElapsed();
    if (!_firstFrameShown.exchange(true)) {
        QMetaObject::invokeMethod(this, [shownAt] {
            Log::line(frameTimingComponent, QStringLiteral("First frame on screen %1 ms after start-up began")
                                                .arg(milliseconds(shownAt)));
        }, Qt::QueuedConnection);
        return;
    }
    const qint64 syncAt = _syncAt.exchange(-1);
    const int partsAtSync = _partsAtSync;
    QMetaObject::invokeMethod(this, [this, syncAt, shownAt, partsAtSync] {
        if (syncAt >= 0)
            report(syncAt, shownAt, partsAtSync);
        followBackgroundParts(shownAt, partsAtSync);
    }, Qt::QueuedConnection);
}

void FrameTiming::report(qint64 syncAt, qint64 shownAt, int partsAtSync) {
    const qint64 inputAt = _inputAt.exchange(-1);
    if (inputAt < 0 || syncAt < inputAt)
        return;
    Log::line(frameTimingComponent, QStringLiteral("Input to next frame: %1 ms on the UI thread, %2 ms until on screen")
                                        .arg(milliseconds(syncAt - inputAt), milliseconds(shownAt - inputAt)));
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

int FrameTiming::partsInTheMaking() const {
    const QQmlIncubationController *controller = _window.incubationController();
    return controller ? controller->incubatingObjectCount() : 0;
}
