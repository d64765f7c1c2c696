// The yardstick for the app's start: a bare Qt Quick window with the Material style at the app's
// size, nothing in it. Prints "[FrameTiming] " lines as the app does with
// KELVARION_FRAME_TIMING=1, so scripts/measure-start.py reads both the same way.
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <atomic>
#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv) {
    QElapsedTimer sinceStart;
    sinceStart.start();
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Material"));
    QQmlApplicationEngine engine;
    engine.loadData(R"(import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
ApplicationWindow { width: 1280; height: 800; visible: true; title: "Bare"; Material.theme: Material.System })");
    auto *window = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    if (!window)
        return 1;
    std::atomic<bool> shown{false};
    // As the app does for scripts/measure-start.py --instructions.
    const bool endAtFirstFrame = qEnvironmentVariable("KELVARION_END_AT_FIRST_FRAME") == QLatin1String("1");
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
        if (shown.exchange(true))
            return;
        if (endAtFirstFrame)
            std::_Exit(0);
        const double ms = double(sinceStart.nsecsElapsed()) / 1e6;
        QMetaObject::invokeMethod(window, [ms] {
            std::fprintf(stderr, "[FrameTiming] First frame on screen %.1f ms after start-up began\n", ms);
            std::fflush(stderr);
        }, Qt::QueuedConnection);
    }, Qt::DirectConnection);
    return app.exec();
}
