#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <atomic>

class QQuickWindow;

// The app's own frame timing, for measuring by hand (KELVARION_FRAME_TIMING=1): "[FrameTiming] "
// lines with the first frame's time since start-up began and, after each tap or key, the UI
// thread's time until the next frame starts and the time until that frame is on screen. When
// that input left parts to be made over the following frames (asynchronous loaders), a second
// line tells when the frame with the last of them was on screen and how far apart the frames
// after the first one came meanwhile. Off, nothing is attached.
class FrameTiming : public QObject {
    Q_OBJECT
public:
    // `sinceStart` runs from the start of start-up.
    static void attachIfAsked(QQuickWindow &window, const QElapsedTimer &sinceStart);

private:
    FrameTiming(QQuickWindow &window, const QElapsedTimer &sinceStart);
    bool eventFilter(QObject *watched, QEvent *event) override;
    void frameStarts();                  // the frame's sync: the UI thread's work is done
    void frameOnScreen();                // may run on the render thread
    void report(qint64 syncAt, qint64 shownAt, int partsAtSync); // on the UI thread
    // On the UI thread, for every frame on screen.
    void followBackgroundParts(qint64 shownAt, int partsAtSync);
    int partsInTheMaking() const;

    QElapsedTimer _sinceStart;
    std::atomic<qint64> _inputAt{-1}; // ns on _sinceStart, -1 when no input waits for its frame
    std::atomic<qint64> _syncAt{-1};
    std::atomic<bool> _firstFrameShown{false};
    std::atomic<int> _partsAtSync{0}; // objects still in the making when the last frame synced
    QQuickWindow &_window;
    // While parts an input left are still made: the input's time, the last frame's, the longest
    // time between two frames. UI thread only.
    qint64 _partsInputAt = -1;
    qint64 _lastShownAt = -1;
    qint64 _longestGap = 0;
};
