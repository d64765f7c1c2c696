// The printer tests of the settings screen: the demo receipt and its sums, the test print on the
// typed network printer and on the branch's printer (also over ePOS-Print), the drawer kick by
// printer type and pin, the test pages of the USB and Bluetooth printers, one test at a time,
// and a test that outlives the screen.
#include "core/services/network_printing.h"
#include "core/services/usb_printer_service.h"
#include "escpos_decoder.h"
#include "fake_epos_printer.h"
#include "fake_printer.h"
#include "features/settings/demo_receipt.h"
#include "settings_fixture.h"

#include <QTest>

namespace tst_settings_printer_checks {

namespace {
// The two kicks differ only in their third byte, 00 or 01, and that byte follows the stored
// cash_drawer_pin: 0 expects kickPin2 and 1 expects kickPin5. The tests compare whole byte
// strings, so a change to any other byte of the kick fails them too.
const QByteArray kickPin2 = QByteArray::fromHex("1B700019FA");
const QByteArray kickPin5 = QByteArray::fromHex("1B700119FA");

// A port on 127.0.0.1 where nobody listens.
quint16 closedPort() {
    // The return value is taken before probe is destroyed, so the caller gets a port number that
    // was just free to bind and has lost its listener.
    FakePrinter probe;
    return probe.start();
}
} // namespace

// Each test builds its own SettingsFixture, changes the stored settings or the fake backend first,
// and only then opens the screen state, because opening loads them. A test action starts a
// coroutine, and settled() waits for it. After that the message is read from the fixture and the
// bytes from a fake printer, a fake ePOS printer or the fake spooler, so each case checks both
// what the user is told and what was sent.
class TestSettingsPrinterChecks : public QObject {
    Q_OBJECT

    static QString snackBar(SettingsFixture &device) {
        // Snack bars and toasts share one MessageCenter. A toast counts as no snack bar here, so a
        // message shown in the wrong form fails the comparison just as a missing one does.
        MessageCenter &messages = device.messages();
        if (!messages.showing() || messages.isToast())
            return {};
        return messages.message();
    }

private slots:
    void demoTotals() {
        const DemoReceipt::Totals totals = DemoReceipt::demoTotals();
        // The prices include tax, so subtotal and total are the same sum: 18.90 + 10.00 + 8.40 =
        // 37.30.
        QCOMPARE(totals.subtotal, 37.30);
        QCOMPARE(totals.total, 37.30);
        // Tax is taken out of each gross amount: 1.71818 and 0.90909 at 10 %, 1.40 at 20 %,
        // together 4.02727. The tolerance allows for another order of the floating-point steps.
        QVERIFY(qAbs(totals.tax - (18.90 * 0.1 / 1.1 + 10.00 * 0.1 / 1.1 + 8.40 * 0.2 / 1.2)) < 1e-12);
        // The fixed number checks the result without repeating the formula above.
        QVERIFY(qAbs(totals.tax - 4.0272727) < 1e-6);
        QCOMPARE(DemoReceipt::lines().size(), 3);
    }

    void networkTestPrintsTheDemoReceipt() {
        SettingsFixture device;
        FakePrinter printer;
        const quint16 port = printer.start();
        QVERIFY(port != 0);
        const auto state = device.open();
        // The blanks must be trimmed before connecting, or the job would not arrive.
        state->setIpText(" 127.0.0.1 ");
        state->setPortText(QString::number(port));
        state->testPrinter();
        // This is checked before the event loop runs again, so the flag has to be set inside
        // testPrinter() itself and not after a first wait.
        QVERIFY(state->isTesting()); // every "Test-Druck" is disabled meanwhile
        state->testPrinter();        // a second tap starts nothing
        state->testBackendPrinter();
        // Nobody is signed in, so a backend test that did start would complain about the missing
        // branch. The success toast at the end belongs to the first tap.
        await(state->settled());
        QVERIFY(!state->isTesting());
        // The job travels over a socket, and the fake may finish reading it after the sender has
        // finished.
        QTRY_COMPARE(printer.jobs().size(), 1);
        const QString paper = decodeEscPosJob(printer.jobs().at(0)).join('\n');
        // The two amounts are those of demoTotals() with a decimal comma and two digits, 4.0272727
        // becoming 4,03. On a failure QVERIFY2 names the text that is missing from the paper.
        for (const char *text : {"KELVARION POS", "Test-Straße 1", "1010 Wien", "0000-TEST", "Testdruck",
                                 "Wiener Schnitzel", "mit Petersilkartoffeln", "Ketchup", "Bier 0,5l", "37,30",
                                 "4,03", "Dies ist ein Testdruck"})
            QVERIFY2(paper.contains(QString::fromUtf8(text)), text);
        QCOMPARE(device.toast(), QStringLiteral("✅ Test-Druck erfolgreich (Lokal)"));
        QCOMPARE(device.toastIcon(), SettingsFixture::iconOf(ToastType::Success));
    }

    void networkTestFailures() {
        SettingsFixture device;
        const auto state = device.open();
        state->setIpText(QStringLiteral("127.0.0.1"));
        state->setPortText(QString::number(closedPort()));
        state->testPrinter();
        await(state->settled());
        QCOMPARE(device.toast(), QStringLiteral("❌ Druckfehler (Lokal) — Verbindung prüfen"));
        QCOMPARE(device.toastIcon(), SettingsFixture::iconOf(ToastType::Error));
        QVERIFY(!state->isTesting());

        // An address of blanks is empty after trimming and gets its own message instead of a
        // connection error. The earlier toast is not cleared, so the new one has to replace it.
        state->setIpText(QStringLiteral("  "));
        state->testPrinter();
        await(state->settled());
        QCOMPARE(device.toast(), QStringLiteral("Bitte Drucker-IP eingeben"));
    }

    void backendTest_data() {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("ipAddress");
        QTest::addColumn<QString>("message");
        // The first two rows keep apart two reasons for not printing: no branch at all, and a
        // branch whose printer has an empty address.
        QTest::newRow("no branch") << false << "" << "Kein Standort ausgewählt";
        QTest::newRow("printer without address") << true << "" << "Im ausgewählten Standort ist kein Drucker konfiguriert";
        QTest::newRow("branch printer") << true << "127.0.0.1" << "✅ Test-Druck erfolgreich (Standort)";
    }
    void backendTest() {
        QFETCH(bool, signedIn);
        QFETCH(QString, ipAddress);
        QFETCH(QString, message);
        SettingsFixture device;
        FakePrinter printer;
        const quint16 port = printer.start();
        // toArray() and toObject() return copies, so the changed branch has to be put back into
        // the array and the array back into the state. This happens before the sign-in, so the
        // session meets the changed printer.
        QJsonArray branches = device.env.backend().state().value("branches").toArray();
        QJsonObject branch = branches.at(0).toObject();
        branch.insert("printer", QJsonObject{{"ipAddress", ipAddress}, {"port", double(port)}, {"model", "tm-m20ii"}});
        branches.replace(0, branch);
        device.env.backend().state().insert("branches", branches);
        if (signedIn)
            device.signInWithBranch();
        const auto state = device.open();
        state->testBackendPrinter();
        await(state->settled());
        QCOMPARE(device.toast(), message);
        QVERIFY(!state->isTesting());
        // The fake listens in each row, and its port is in the branch record even when the address
        // is empty. Only the row with an address may produce a job.
        QTRY_COMPARE(printer.jobs().size(), ipAddress.isEmpty() ? 0 : 1);
    }

    // The branch's TM-T88VII takes the demo receipt over ePOS-Print.
    void backendTestOverEposPrint() {
        SettingsFixture device;
        FakeEposPrinter epos;
        const quint16 port = epos.start();
        if (port == 0)
            QSKIP(qPrintable(QStringLiteral("no HTTPS printer: ") + epos.setupError()));
        epos.setReply(200, "<?xml version=\"1.0\" encoding=\"utf-8\"?><s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                           "<s:Body><response success=\"true\" code=\"\" status=\"251658262\" battery=\"0\" "
                           "xmlns=\"http://www.epson-pos.com/schemas/2011/03/epos-print\"></response></s:Body></s:Envelope>");
        // The branch record below names no port. The transport is pointed at the fake's port here,
        // before anything prints.
        device.env.services().networkPrinting().transport().eposPortForTests = port;
        QJsonArray branches = device.env.backend().state().value("branches").toArray();
        QJsonObject branch = branches.at(0).toObject();
        branch.insert("printer", QJsonObject{{"ipAddress", "127.0.0.1"}, {"model", "tm-t88vii"}});
        branches.replace(0, branch);
        device.env.backend().state().insert("branches", branches);
        device.signInWithBranch();
        const auto state = device.open();
        state->testBackendPrinter();
        await(state->settled());
        // No retry is needed: the success toast depends on the reply, and the fake replies only
        // after it has received the request.
        QCOMPARE(epos.requests().size(), 1);
        QCOMPARE(device.toast(), QStringLiteral("✅ Test-Druck erfolgreich (Standort)"));
    }

    void drawerTest_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("ip");
        QTest::addColumn<int>("pin");
        QTest::addColumn<QByteArray>("bytes"); // empty: nothing reaches a printer
        QTest::newRow("network pin 2") << "network" << "127.0.0.1" << 0 << kickPin2;
        QTest::newRow("network pin 5") << "network" << "127.0.0.1" << 1 << kickPin5;
        QTest::newRow("network without address") << "network" << "" << 0 << QByteArray();
        // Address and port are valid in this row, so only the connection type can keep the kick
        // from the network printer.
        QTest::newRow("bluetooth") << "bluetooth" << "127.0.0.1" << 0 << QByteArray();
    }
    void drawerTest() {
        QFETCH(QString, type);
        QFETCH(QString, ip);
        QFETCH(int, pin);
        QFETCH(QByteArray, bytes);
        SettingsFixture device;
        FakePrinter printer;
        const quint16 port = printer.start();
        device.store({{"printer_connection_type", type}, {"cash_drawer_enabled", true}, {"cash_drawer_pin", pin}});
        const auto state = device.open();
        state->setIpText(ip);
        state->setPortText(QString::number(port));
        state->testCashDrawer();
        await(state->settled());
        QCOMPARE(snackBar(device), bytes.isEmpty() ? QStringLiteral("❌ Kassenlade konnte nicht geöffnet werden")
                                                   : QStringLiteral("✅ Kassenlade geöffnet"));
        // current() is dereferenced only after the comparison above has shown that a snack bar is
        // up.
        QCOMPARE(device.messages().current()->duration, std::chrono::milliseconds(2000));
        if (bytes.isEmpty()) {
            // A job that must not come cannot be waited for, so stray bytes get 20 ms to arrive
            // before the count.
            QTest::qWait(20);
            QCOMPARE(printer.jobs().size(), 0);
        } else {
            // All received bytes are compared, so the kick must come alone, without receipt text
            // around it.
            QTRY_COMPARE(printer.allBytes(), bytes);
        }
    }

    // The kick reaches the printer this screen connected, not the shared one.
    void drawerTestOnTheConnectedUsbPrinter() {
        SettingsFixture device({{"printer_connection_type", "usb"}, {"cash_drawer_enabled", true},
                                {"cash_drawer_pin", 1}});
        device.runner->respond(QStringLiteral("lpstat"), 0, "device for Theke: usb://EPSON/TM-m30\n");
        const auto state = device.open();
        // The type is usb but nothing is connected yet, so this first kick must fail. It shows
        // that a stored type alone is not enough.
        state->testCashDrawer();
        await(state->settled());
        QCOMPARE(snackBar(device), QStringLiteral("❌ Kassenlade konnte nicht geöffnet werden"));
        QVERIFY(await(state->usbPrinterService()->connectToPrinter({QStringLiteral("Theke"), {}, {}})));
        device.messages().clear(); // snack bars queue behind each other
        state->testCashDrawer();
        await(state->settled());
        QCOMPARE(snackBar(device), QStringLiteral("✅ Kassenlade geöffnet"));
        QCOMPARE(device.spooler->jobs().size(), 1);
        QCOMPARE(device.spooler->jobs().at(0).printerName, QStringLiteral("Theke"));
        QCOMPARE(device.spooler->jobs().at(0).bytes, kickPin5);
    }

    void usbAndBluetoothTestPages() {
        SettingsFixture device({{"printer_connection_type", "usb"}});
        device.runner->respond(QStringLiteral("lpstat"), 0, "device for Theke: usb://EPSON/TM-m30\n");
        const auto state = device.open();
        QVERIFY(await(state->usbPrinterService()->connectToPrinter({QStringLiteral("Theke"), {}, {}})));
        state->testUsbPrinter();
        await(state->settled());
        QCOMPARE(device.toast(), QStringLiteral("✅ USB Test-Druck erfolgreich!"));
        QCOMPARE(device.spooler->jobs().size(), 1);
        QVERIFY(decodeEscPosJob(device.spooler->jobs().at(0).bytes).join('\n').contains("USB TEST"));
        // A refusal without a reason gives the bare message. The verdict set further down adds its
        // text after a colon.
        device.spooler->setAccepts(false);
        state->testUsbPrinter();
        await(state->settled());
        QCOMPARE(device.toast(), QStringLiteral("❌ USB Druckfehler"));
        // The spooler's reason, when it has one.
        device.spooler->setVerdict(SpoolerVerdict::notPrinted(QStringLiteral("CUPS läuft nicht")));
        state->testUsbPrinter();
        await(state->settled());
        QCOMPARE(device.toast(), QStringLiteral("❌ USB Druckfehler: CUPS läuft nicht"));

        // No Bluetooth printer was connected, so this takes the failure path, which must also
        // clear isTesting().
        state->testBluetoothPrinter();
        await(state->settled());
        QCOMPARE(device.toast(), QStringLiteral("❌ Bluetooth Druckfehler"));
        QVERIFY(!state->isTesting());
    }

    // The screen goes while its test prints: the job still reaches the printer, nothing is shown.
    void leavingDuringATest() {
        SettingsFixture device;
        FakePrinter printer;
        const quint16 port = printer.start();
        auto state = device.open();
        state->setIpText(QStringLiteral("127.0.0.1"));
        state->setPortText(QString::number(port));
        state->testPrinter();
        // The task has to be fetched before reset(), since state is null afterwards. It is moved
        // into await() because a QCoro task cannot be copied.
        QCoro::Task<> tested = state->settled(); // still counts once the screen is gone
        state.reset();
        await(std::move(tested));
        QTRY_COMPARE(printer.jobs().size(), 1);
        QCOMPARE(device.toast(), QString());
    }
};

} // namespace tst_settings_printer_checks

// The macro stands outside the namespace and needs the qualified name. The moc include follows the
// class because its code uses the full definition.
QTEST_MAIN(tst_settings_printer_checks::TestSettingsPrinterChecks)
#include "tst_settings_printer_checks.moc"
