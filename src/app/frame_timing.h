#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <atomic>
#include <ctime>

class AppRouter;
class AppRouterProvider;
class QQuickWindow;

// The app's own frame timing, for measuring by hand (KELVARION_FRAME_TIMING=1): "[FrameTiming] "
// lines with the first frame's time since start-up began and, after each tap or key, the UI
// thread's time until the next frame starts and the time until that frame is on screen. When
// that input left parts to be made over the following frames (asynchronous loaders), a second
// line tells when the frame with the last of them was on screen and how far apart the frames
// after the first one came meanwhile. A change of page (a screen's own navigation, such as the
// way back to the map after a send, comes with no input) gets the same first line. After each
// input and page change one more line sums up the frames that followed: the UI thread's CPU time
// of each frame, read from the thread's own CPU clock at every frame's sync, so other processes
// on a busy machine do not count. Off, nothing is attached.
class FrameTiming : public QObject {
    Q_OBJECT
public:
    // `sinceStart` runs from the start of start-up.
    static void attachIfAsked(QQuickWindow &window, const QElapsedTimer &sinceStart, AppRouterProvider &routers);

private:
    FrameTiming(QQuickWindow &window, const QElapsedTimer &sinceStart, AppRouterProvider &routers);
    bool eventFilter(QObject *watched, QEvent *event) override;
    void frameStarts();                  // the frame's sync: the UI thread's work is done
    void frameOnScreen();                // may run on the render thread
    void report(qint64 syncAt, qint64 shownAt, int partsAtSync); // on the UI thread
    // On the UI thread, for every frame on screen.
    void followBackgroundParts(qint64 shownAt, int partsAtSync);
    int partsInTheMaking() const;
    qint64 uiThreadCpu() const; // ns of CPU the UI thread has used; callable from any thread

    // The frames after one input or page change (UI thread only).
    void watchRouter();
    void pageChanged();
    void startWatch(const QString &what);
    void countFrame(qint64 syncAt, qint64 cpuAtSync, qint64 idleCpuAtSync);
    void endWatchIfDone();
    void endWatch();

    QElapsedTimer _sinceStart;
    clockid_t _uiThreadClock{};
    std::atomic<qint64> _inputAt{-1}; // ns on _sinceStart, -1 when no input waits for its frame
    std::atomic<qint64> _syncAt{-1};
    std::atomic<qint64> _cpuAtSync{-1}; // the UI thread's CPU clock at the last sync
    // The UI thread's CPU clock when it last waited for something to do, and that reading as it
    // stood at the last sync: work done before the thread last waited held up no frame.
    std::atomic<qint64> _cpuAtIdle{0};
    std::atomic<qint64> _idleCpuAtSync{0};
    qint64 _roundStartAt = -1; // the event loop's current round: when it began (UI thread only)
    qint64 _roundStartCpu = 0;
    std::atomic<bool> _firstFrameShown{false};
    std::atomic<int> _partsAtSync{0}; // objects still in the making when the last frame synced
    QQuickWindow &_window;
    AppRouterProvider &_routers;
    const bool _endAtFirstFrame; // KELVARION_END_AT_FIRST_FRAME=1
    QPointer<AppRouter> _router;
    QString _inputWhat; // what the pending first-frame line is about; empty for an input
    // While parts an input left are still made: the input's time, the last frame's, the longest
    // time between two frames. UI thread only.
    qint64 _partsInputAt = -1;
    qint64 _lastShownAt = -1;
    qint64 _longestGap = 0;

    // The watch over the frames after an input or page change.
    struct Watch {
        QString what;
        qint64 startAt = -1;
        qint64 startCpu = 0;
        qint64 lastCpu = 0;   // at the last frame counted (or the start)
        int frames = 0;
        qint64 firstCpu = -1; // the first frame's, from the start
        qint64 heaviestCpu = 0; // of the frames after the first, see countFrame
        int overBudget = 0;    // frames (the first included) over 16 ms of CPU
        int partsLeft = 0;
    };
    Watch _watch;
    QTimer _watchEnd;
};
