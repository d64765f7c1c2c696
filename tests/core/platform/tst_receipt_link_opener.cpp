// Whether a receipt link can go to a program of the system: only the messenger, SMS and mail
// schemes, and only when the system names a handler for them.
#include "core/platform/receipt_link_opener.h"
#include "fake_process_runner.h"
#include "test_env.h"

#include <QTest>

namespace tst_receipt_link_opener {

class TestReceiptLinkOpener : public QObject {
    Q_OBJECT
private slots:
    void canOpen_data() {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("answer"); // what xdg-mime prints; "fails": it cannot run
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("asked"); // the scheme asked about; empty: no question
        QTest::addColumn<bool>("canOpen");
        QTest::newRow("whatsapp with a handler")
            << "whatsapp://send?text=Hallo" << "whatsdesk.desktop\n" << 0 << "x-scheme-handler/whatsapp" << true;
        QTest::newRow("sms with a handler") << "sms:?body=Hallo" << "kdeconnect-sms.desktop\n" << 0
                                            << "x-scheme-handler/sms" << true;
        QTest::newRow("mailto in capitals") << "MAILTO:?subject=Rechnung" << "thunderbird.desktop\n" << 0
                                            << "x-scheme-handler/mailto" << true;
        QTest::newRow("no handler") << "mailto:?subject=Rechnung" << "" << 0 << "x-scheme-handler/mailto" << false;
        QTest::newRow("query fails") << "sms:?body=Hallo" << "" << 4 << "x-scheme-handler/sms" << false;
        QTest::newRow("tool missing") << "sms:?body=Hallo" << "fails" << 0 << "x-scheme-handler/sms" << false;
        QTest::newRow("web address: never") << "https://kasse.test/receipt/1/2" << "firefox.desktop\n" << 0 << ""
                                            << false;
        QTest::newRow("file: never") << "file:///etc/passwd" << "x.desktop\n" << 0 << "" << false;
    }
    void canOpen() {
        QFETCH(QString, link);
        QFETCH(QString, answer);
        QFETCH(int, exitCode);
        QFETCH(QString, asked);
        QFETCH(bool, canOpen);
        FakeProcessRunner runner;
        if (answer == "fails")
            runner.fail("xdg-mime", "not installed");
        else
            runner.respond("xdg-mime", exitCode, answer.toUtf8());
        SystemReceiptLinkOpener opener(runner);
        QCOMPARE(await(opener.canOpen(QUrl(link))), canOpen);
        const QList<ProcessRequest> requests = runner.requestsOf("xdg-mime");
        QCOMPARE(requests.size(), asked.isEmpty() ? 0 : 1);
        if (!asked.isEmpty())
            QCOMPARE(requests.first().arguments, (QStringList{"query", "default", asked}));
    }

    // Links of other schemes are never handed to the desktop.
    void opensOnlyReceiptSchemes() {
        FakeProcessRunner runner;
        SystemReceiptLinkOpener opener(runner);
        QVERIFY(!opener.open(QUrl("https://kasse.test")));
        QVERIFY(!opener.open(QUrl("file:///tmp/x")));
    }
};

} // namespace tst_receipt_link_opener

QTEST_MAIN(tst_receipt_link_opener::TestReceiptLinkOpener)
#include "tst_receipt_link_opener.moc"
