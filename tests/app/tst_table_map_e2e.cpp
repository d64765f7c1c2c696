// The real app and the demo backend, driven from outside through the accessibility bus in a
// virtual X server (tests/app/e2e/table_map_e2e.py): staff selection, the map of "mitte",
// another tab's tables, the error view while the backend is down and the retry that brings the
// map back. Skipped when the X server, D-Bus, xdotool, the Python accessibility bindings or the
// built programs are missing. KPOS_SHOTS_DIR, when set, receives the driver's screenshots.
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace tst_table_map_e2e {

namespace {
const QString python = QStringLiteral("/usr/bin/python3");

QString missingTool() {
    for (const char *tool : {"xvfb-run", "dbus-run-session", "dbus-send", "xdotool", "Xvfb"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            return QString::fromLatin1(tool);
    }
    if (!QFileInfo::exists(python))
        return python;
    QProcess probe;
    probe.start(python, {QStringLiteral("-c"), QStringLiteral("import pyatspi")});
    if (!probe.waitForFinished(20000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
        return QStringLiteral("python3-pyatspi");
    return {};
}
} // namespace

class TestTableMapE2e : public QObject {
    Q_OBJECT

private slots:
    void mapTabsErrorAndRetry() {
        const QString app = qEnvironmentVariable("KPOS_APP_BINARY");
        const QString backend = qEnvironmentVariable("KPOS_DEMO_BACKEND_BINARY");
        const QString driver = qEnvironmentVariable("KPOS_SOURCE_DIR") + QStringLiteral("/tests/app/e2e/table_map_e2e.py");
        if (!QFileInfo::exists(app) || !QFileInfo::exists(backend) || !QFileInfo::exists(driver))
            QSKIP("the app, the demo backend or the driver is not built");
        if (const QString missing = missingTool(); !missing.isEmpty())
            QSKIP(qPrintable(QStringLiteral("missing for the end-to-end run: ") + missing));

        QTemporaryDir work;
        QVERIFY(work.isValid());
        QStringList arguments{QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 1280x800x24 -noreset"),
                              QStringLiteral("dbus-run-session"), QStringLiteral("--"), python, driver, app, backend,
                              work.path()};
        const QString shots = qEnvironmentVariable("KPOS_SHOTS_DIR");
        if (!shots.isEmpty())
            arguments.append(shots);
        QProcess run;
        run.setProcessChannelMode(QProcess::MergedChannels);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("QT_QPA_PLATFORM")); // the driver starts the app on xcb
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), work.path());
        run.setProcessEnvironment(env);
        run.start(QStringLiteral("xvfb-run"), arguments);
        QVERIFY(run.waitForStarted());
        const bool finished = run.waitForFinished(100000);
        const QString output = QString::fromUtf8(run.readAll());
        if (!finished) {
            run.kill();
            run.waitForFinished();
        }
        if (!finished || run.exitCode() != 0) {
            // A failure message is cut short; the driver's steps (and the app's console, when it
            // did not end cleanly) come last, so print them whole.
            for (const QString &line : output.split(QLatin1Char('\n')))
                qInfo().noquote() << line;
        }
        QVERIFY2(finished, "the walk-through did not end in time (its output is above)");
        QVERIFY2(run.exitCode() == 0, "the walk-through failed (its output is above)");
    }
};

} // namespace tst_table_map_e2e

QTEST_GUILESS_MAIN(tst_table_map_e2e::TestTableMapE2e)
#include "tst_table_map_e2e.moc"
