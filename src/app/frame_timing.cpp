#include "app/frame_timing.h"

#include "core/utils/log.h"

#include <QEvent>
#include <QQuickWindow>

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
    : QObject(&window), _sinceStart(sinceStart) {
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
    if (syncAt < 0)
        return;
    QMetaObject::invokeMethod(this, [this, syncAt, shownAt] { report(syncAt, shownAt); }, Qt::QueuedConnection);
}

void FrameTiming::report(qint64 syncAt, qint64 shownAt) {
    const qint64 inputAt = _inputAt.exchange(-1);
    if (inputAt < 0 || syncAt < inputAt)
        return;
    Log::line(frameTimingComponent, QStringLiteral("Input to next frame: %1 ms on the UI thread, %2 ms until on screen")
                                        .arg(milliseconds(syncAt - inputAt), milliseconds(shownAt - inputAt)));
}
