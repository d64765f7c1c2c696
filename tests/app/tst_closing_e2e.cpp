// The real executable driven from outside through the accessibility bus, as staff would use it:
// sign in, choose a staff member, open the day closing from the table map's drawer, read the
// day's open invoices, open a stored closing and come back to its day, reopen the screen on
// today, create the day's closing without a receipt and find it in the history. Skips without
// Xvfb, D-Bus, xdotool or the Python AT-SPI bindings. The demo backend runs inside this test, on
// 127.0.0.1.
#include "core/models/turnover_history_entry.h"
#include "demo_routes.h"
#include "fake_backend.h"
#include "features/closing/closing_texts.h"

#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace tst_closing_e2e {

namespace {
bool pythonHasAtspi() {
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {"-c", "import pyatspi"});
    return python.waitForFinished(20000) && python.exitStatus() == QProcess::NormalExit && python.exitCode() == 0;
}
} // namespace

class TestClosingEndToEnd : public QObject {
    Q_OBJECT
private slots:
    void fromTheDrawerToAStoredClosingAndBack() {
        for (const char *tool : {"xvfb-run", "dbus-run-session", "dbus-send", "xdotool"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                QSKIP(qPrintable(QStringLiteral("%1 is not installed").arg(QString::fromLatin1(tool))));
        }
        if (!pythonHasAtspi())
            QSKIP("the Python AT-SPI bindings (python3-pyatspi) are not installed");
        const QString script = qEnvironmentVariable("KPOS_SOURCE_DIR") + "/tests/app/atspi/closing_flow.py";
        if (!QFile::exists(script) || qEnvironmentVariable("KPOS_APP_BINARY").isEmpty())
            QSKIP("run through ctest: the driver script or the app binary is unknown");

        FakeBackend backend;
        backend.loadFixtures();
        anchorDemoDates(backend, QDate::currentDate());
        installDemoRoutes(backend);
        QVERIFY(backend.start() != 0);

        // What the screen must say: the demo's open invoices today and its stored closing's period.
        const qint64 open = demoLiveClosing(backend.state(), "mitte", QDate::currentDate())
                                .value("summary").toObject().value("paidOrders").toInteger();
        const QJsonObject stored = backend.state().value("turnovers").toArray().first().toObject();
        TurnoverHistoryEntry entry;
        entry.date = stored.value("date").toString();
        entry.fromDate = stored.value("fromDate").toString();
        entry.toDate = stored.value("toDate").toString();
        // The closing the test creates: every open invoice of today.
        const QJsonArray closing = demoOpenOrders(backend.state(), "mitte", QDate::currentDate());
        QVERIFY(!closing.isEmpty());
        TurnoverHistoryEntry created;
        created.date = QDate::currentDate().toString(Qt::ISODate);
        created.fromDate = closing.first().toObject().value("createdAt").toString();
        created.toDate = closing.last().toObject().value("createdAt").toString();

        QTemporaryDir dir;
        QFile prefs(dir.filePath("preferences.json"));
        QVERIFY(prefs.open(QIODevice::WriteOnly));
        prefs.write(QJsonDocument(QJsonObject{{"server_url", backend.baseUrl()}}).toJson());
        prefs.close();

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("KELVARION_API_TOKEN", backend.token());
        env.insert("KELVARION_CONFIG_FILE", dir.filePath("none.json"));
        env.insert("XDG_RUNTIME_DIR", dir.path());
        env.insert("KPOS_PREFS", prefs.fileName());
        env.insert("KPOS_EXPECT_DAY_STATUS",
                   QString::number(open) + (open == 1 ? " Rechnung" : " Rechnungen") + " ohne Abschluss");
        env.insert("KPOS_EXPECT_CARD", formatTurnoverDateRange(entry));
        env.insert("KPOS_EXPECT_CREATED", "Tagesabschluss erfolgreich erstellt! " + QString::number(closing.size()) +
                                              " Bestellungen eingeschlossen.");
        env.insert("KPOS_EXPECT_NEW_CARD", formatTurnoverDateRange(created));
        QProcess driver;
        driver.setProcessEnvironment(env);
        driver.setProcessChannelMode(QProcess::MergedChannels);
        QByteArray output;
        connect(&driver, &QProcess::readyRead, this, [&] { output += driver.readAll(); });
        driver.start("xvfb-run", {"-a", "-s", "-screen 0 1280x800x24 -noreset", "dbus-run-session", "--",
                                  "/usr/bin/python3", script});
        QVERIFY(driver.waitForStarted());
        // The backend answers from this event loop: wait without blocking it.
        const bool finished = QTest::qWaitFor([&] { return driver.state() == QProcess::NotRunning; }, 100000);
        if (!finished)
            driver.kill();
        if (!finished || driver.exitCode() != 0) {
            // A failure message is cut short; the driver's steps come last, so print them whole.
            for (const QByteArray &line : output.split('\n'))
                qInfo().noquote() << QString::fromUtf8(line);
        }
        QVERIFY2(finished && driver.exitCode() == 0, "the walk-through failed (its output is above)");
        QVERIFY2(output.contains("[e2e] passed"), output.constData());

        // One closing, in the name of the signed-in account.
        const QList<FakeRequest> creations = backend.requestsTo("/api/pos/turnover/create");
        QCOMPARE(creations.size(), 1);
        QCOMPARE(creations.at(0).jsonObject().value("staffName").toString(), QStringLiteral("Petra Hofmann"));
        QCOMPARE(creations.at(0).jsonObject().value("branchId").toString(), QStringLiteral("mitte"));
        QCOMPARE(backend.state().value("turnovers").toArray().size(), 2);
        // Today's figures: on the first visit and after the creation; reopening the screen
        // showed the cached ones.
        const QString today = "/api/pos/closing/mitte/" + QDate::currentDate().toString(Qt::ISODate);
        QCOMPARE(backend.requestsTo(today).size(), 2);
    }
};

} // namespace tst_closing_e2e

QTEST_GUILESS_MAIN(tst_closing_e2e::TestClosingEndToEnd)
#include "tst_closing_e2e.moc"
