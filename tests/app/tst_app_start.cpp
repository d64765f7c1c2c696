// Starts the real executable offscreen, as a till would start it.
#include "fake_backend.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace tst_app_start {

// Runs the app as a child process and judges it by its console text: once with a token and a
// backend, once without a token.
class TestAppStart : public QObject {
    Q_OBJECT
private slots:
    void startsAgainstTheBackend() {
        FakeBackend backend;
        QVERIFY(backend.start() != 0);
        // Declared before the process, so that after a failed check the app is killed first and
        // its folder removed afterwards.
        QTemporaryDir dir;
        QProcess app;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        // Nothing here creates this file; naming it keeps the test apart from a config the machine
        // may have.
        env.insert("KELVARION_CONFIG_FILE", dir.filePath("none.json"));
        env.insert("KELVARION_API_TOKEN", backend.token());
        env.insert("KELVARION_DEV_SERVER_URL", backend.baseUrl());
        env.insert("KELVARION_PREFS_FILE", dir.filePath("prefs.json"));
        env.insert("XDG_RUNTIME_DIR", dir.path());
        app.setProcessEnvironment(env);
        app.setProcessChannelMode(QProcess::MergedChannels);
        QByteArray output;
        connect(&app, &QProcess::readyRead, this, [&] { output += app.readAll(); });
        app.start(qEnvironmentVariable("KPOS_APP_BINARY"), {});
        QVERIFY(app.waitForStarted());
        // The macro runs the event loop while it waits, which lets the handler above collect
        // output and the backend in this process answer.
        QTRY_VERIFY_WITH_TIMEOUT(output.contains("[Main] ✅ Window shown"), 30000);
        // With the channels merged this covers stderr as well as stdout, for what was printed up
        // to here.
        QVERIFY2(!output.contains(backend.token().toUtf8()), "the token reached the console");
        app.terminate();
        QVERIFY(app.waitForFinished(10000));
    }

    void missingTokenShowsTheStartupError() {
        QTemporaryDir dir;
        QProcess app;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("KELVARION_CONFIG_FILE", dir.filePath("none.json"));
        // The environment starts as a copy of the caller's, so a token set there has to be taken
        // out for the error to appear.
        env.remove("KELVARION_API_TOKEN");
        env.insert("KELVARION_PREFS_FILE", dir.filePath("prefs.json"));
        env.insert("XDG_RUNTIME_DIR", dir.path());
        app.setProcessEnvironment(env);
        app.setProcessChannelMode(QProcess::MergedChannels);
        QByteArray output;
        connect(&app, &QProcess::readyRead, this, [&] { output += app.readAll(); });
        app.start(qEnvironmentVariable("KPOS_APP_BINARY"), {});
        QVERIFY(app.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(output.contains("CRITICAL STARTUP ERROR: Kein API-Token"), 30000);
        app.terminate();
        QVERIFY(app.waitForFinished(10000));
    }
};

} // namespace tst_app_start

QTEST_GUILESS_MAIN(tst_app_start::TestAppStart)
#include "tst_app_start.moc"
