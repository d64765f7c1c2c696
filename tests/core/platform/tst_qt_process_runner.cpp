/*
 * Runs real child processes through QtProcessRunner and checks what comes back. A ProcessRequest
 * goes in; a program that ends gives a ProcessResult with its exit code and raw output bytes,
 * while one that cannot start or overruns its time limit makes the awaited run throw. The tests
 * need sh and sleep on the machine's search path.
 */
#include "core/platform/console_text.h"
#include "core/platform/qt_process_runner.h"
#include "test_env.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

namespace tst_qt_process_runner {

using namespace std::chrono_literals;

class TestQtProcessRunner : public QObject {
    Q_OBJECT
private slots:
    void runsWithArgumentsEnvironmentAndDirectory() {
        QTemporaryDir dir;
        QtProcessRunner runner;
        ProcessRequest request;
        // With sh -c the argument after the script becomes $0, so the second "sh" fills that place
        // and the text with the quotes arrives as $1.
        request.program = QStringLiteral("sh");
        // The script is the test's own; the value comes in only as data.
        request.arguments = {"-c", "printf '%s|%s|' \"$KPOS_VALUE\" \"$1\"; pwd; echo oops >&2; exit 3", "sh",
                             "a'b\"; echo x"};
        request.environment.insert(QStringLiteral("KPOS_VALUE"), QStringLiteral("Küche ’1’ $(id)"));
        request.workingDirectory = dir.path();
        const ProcessResult result = await(runner.run(request));
        QCOMPARE(result.exitCode, 3);
        // pwd may print the resolved path, so a temporary folder behind a symbolic link is
        // compared in its canonical form.
        QCOMPARE(decodeConsoleText(result.standardOutput).trimmed(),
                 QStringLiteral("Küche ’1’ $(id)|a'b\"; echo x|") + QDir(dir.path()).canonicalPath());
        QCOMPARE(result.standardError, QByteArray("oops\n"));
    }

    void aProgramThatNeverRunsToItsEndThrows() {
        QtProcessRunner runner(200ms);
        ProcessRequest missing;
        missing.program = QStringLiteral("kpos-no-such-program");
        // Not installed: told apart from a program that ran and failed.
        QVERIFY_THROWS_EXCEPTION(ProcessNotStarted, await(runner.run(missing)));

        ProcessRequest hanging;
        hanging.program = QStringLiteral("sleep");
        hanging.arguments = {"10"};
        QElapsedTimer clock;
        clock.start();
        QVERIFY_THROWS_EXCEPTION(ProcessError, await(runner.run(hanging)));
        // sleep would end by itself after 10 s; staying under 5 s shows that the limit ended the
        // wait.
        QVERIFY(clock.elapsed() < 5000);

        // A request's own, shorter limit kills it sooner; a longer one never outlasts the runner's.
        QtProcessRunner patient(10s);
        hanging.limit = 200ms;
        clock.restart();
        QVERIFY_THROWS_EXCEPTION(ProcessError, await(patient.run(hanging)));
        QVERIFY(clock.elapsed() < 5000);
        hanging.limit = 60s;
        clock.restart();
        QVERIFY_THROWS_EXCEPTION(ProcessError, await(runner.run(hanging)));
        QVERIFY(clock.elapsed() < 5000);
    }

    void consoleTextFallsBackToTheLocalCodePage() {
        QCOMPARE(decodeConsoleText(QStringLiteral("Küche").toUtf8()), QStringLiteral("Küche"));
        // 0xFC alone is not valid UTF-8. The literal is split because \xfc directly followed by c
        // would be read as one longer hex escape.
        QVERIFY(!decodeConsoleText(QByteArray("K\xfc" "che")).isEmpty());
    }
};

} // namespace tst_qt_process_runner

QTEST_GUILESS_MAIN(tst_qt_process_runner::TestQtProcessRunner)
#include "tst_qt_process_runner.moc"
