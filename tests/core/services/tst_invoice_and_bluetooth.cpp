/*
 * Checks invoice printing and the Bluetooth printer service at their edges: what is requested,
 * what reaches the print dialog, and which failures are thrown, returned or only logged. Invoice
 * tests run against a fake backend and a dialog that records into lists owned by the test.
 * Bluetooth tests use either the platform's own adapter object or a stub, and read the outcome
 * partly from captured log lines. Each test builds its own environment, so no state passes between
 * them.
 */
#include "core/network/request_failure.h"
#include "core/platform/bluetooth_low_energy.h"
#include "core/platform/pdf_print_dialog.h"
#include "core/platform/platform_modules.h"
#include "core/services/bluetooth_printer_service.h"
#include "core/services/invoice_pdf_print_service.h"
#include "core/utils/log.h"
#include "recording_print_dialog.h"
#include "test_env.h"

#include <QTest>

namespace tst_invoice_and_bluetooth {

namespace {

// An adapter that is there and switched off.
class SwitchedOffAdapter final : public BluetoothLowEnergy {
public:
    QCoro::Task<bool> isSupported() override { co_return true; }
    QCoro::Task<bool> isAdapterOn() override { co_return on; }
    QCoro::Task<> turnOn() override {
        on = true;
        co_return;
    }
    // Completes at once and reports no device, so a scan with this adapter can't lead to a
    // connection.
    QCoro::Task<> startScan() override { co_return; }
    QCoro::Task<> stopScan() override { co_return; }
    // Starts false and is changed by turnOn(), which lets a test see the service's answer change
    // after an enable request.
    bool on = false;
};

// Runs the task to its end and returns the exception's message, or an empty string if nothing was
// thrown. Exceptions not derived from std::exception pass through to the caller.
QString failureOf(QCoro::Task<> task) {
    try {
        await(std::move(task));
    } catch (const std::exception &error) {
        return QString::fromStdString(error.what());
    }
    return {};
}

} // namespace

class TestInvoiceAndBluetooth : public QObject {
    Q_OBJECT
private slots:
    void anInvoiceWithoutNumberIsNotRequested_data() {
        QTest::addColumn<QString>("number");
        // Blanks are ignored before the check, so " N/A " counts as the placeholder N/A, not as a
        // number.
        QTest::newRow("N/A with blanks") << " N/A ";
        QTest::newRow("blank") << "   ";
    }
    void anInvoiceWithoutNumberIsNotRequested() {
        QFETCH(QString, number);
        TestEnv env;
        QStringList printed;
        // The dialog writes through this pointer, so the list is declared first and outlives it.
        RecordingPrintDialog dialog(&printed);
        InvoicePdfPrintService service(env.services().apiClient(), dialog);
        QCOMPARE(failureOf(service.printInvoice(number)), QStringLiteral("Keine Rechnungsnummer vorhanden"));
        // The refusal must come before any network traffic, not from a failed request.
        QVERIFY(env.backend().requests().isEmpty());
        QVERIFY(printed.isEmpty());
    }

    void theInvoicePdfGoesToThePrintDialog() {
        TestEnv env;
        QStringList printed;
        QList<QByteArray> pdfs;
        RecordingPrintDialog dialog(&printed, &pdfs);
        InvoicePdfPrintService service(env.services().apiClient(), dialog);
        await(service.printInvoice(QStringLiteral(" 2024/17 ")));
        const QList<FakeRequest> requests = env.backend().requests();
        QCOMPARE(requests.size(), 1);
        // The blanks around the number are gone, and its slash is sent as %2F so that 2024/17
        // stays a single path segment. A plain slash would split it in two.
        QCOMPARE(requests.first().rawPath, QStringLiteral("/api/invoice/2024%2F17/pdf"));
        // The document name uses the trimmed number with its slash unencoded, unlike the request
        // path.
        QCOMPARE(printed, QStringList({"Rechnung-2024/17.pdf"}));
        QVERIFY(pdfs.first().startsWith("%PDF-"));
    }

    void noPdfOrAFailedRequestFailsThePrint() {
        TestEnv env;
        QStringList printed;
        RecordingPrintDialog dialog(&printed);
        InvoicePdfPrintService service(env.services().apiClient(), dialog);
        // The request itself succeeds but has an empty body, which the service must report with
        // its own message instead of printing nothing.
        env.backend().route("GET", QStringLiteral("/api/invoice/leer/pdf"),
                            [](const FakeRequest &) { return FakeResponse::bytes({}, "application/pdf"); });
        QCOMPARE(failureOf(service.printInvoice(QStringLiteral("leer"))), QStringLiteral("PDF konnte nicht geladen werden"));
        // An HTTP error takes a different way out: the RequestFailure reaches the caller with its
        // type intact.
        env.backend().setFault(QStringLiteral("/api/invoice/R-9/pdf"), FakeFault::answering(404));
        QVERIFY_THROWS_EXCEPTION(RequestFailure, await(service.printInvoice(QStringLiteral("R-9"))));
        QVERIFY(printed.isEmpty());
    }

    // This machine has no Bluetooth adapter: clear answers from the real interface (its module),
    // nothing crashes.
    void withoutAnAdapterBluetoothAnswersUnsupported() {
        // The service is given a reference to this object, so the pointer has to stay in scope for
        // as long as the service is used.
        const std::unique_ptr<BluetoothLowEnergy> bluetooth = PlatformModules().makeBluetooth();
        BluetoothPrinterService service(*bluetooth);
        LogCapture log;
        QVERIFY(!await(service.isBluetoothEnabled()));
        QVERIFY(log.lines().contains(QStringLiteral("[BluetoothPrinter] Bluetooth not supported")));
        // Asking to enable Bluetooth logs the error and returns normally, whereas the scan calls
        // below throw it to the caller.
        await(service.requestBluetoothEnable());
        QVERIFY(log.contains(QStringLiteral("[BluetoothPrinter] Enable Bluetooth error: Bluetooth Low Energy is not supported")));
        QVERIFY_THROWS_EXCEPTION(BluetoothUnsupportedError, await(service.startScan()));
        QVERIFY_THROWS_EXCEPTION(BluetoothUnsupportedError, await(service.stopScan()));
        QVERIFY(!log.contains(QStringLiteral("Scan started")));
    }

    void anAdapterCanBeSwitchedOnButNeverPrints() {
        SwitchedOffAdapter adapter;
        BluetoothPrinterService service(adapter);
        LogCapture log;
        QVERIFY(!await(service.isBluetoothEnabled()));
        await(service.requestBluetoothEnable());
        QVERIFY(await(service.isBluetoothEnabled()));
        await(service.startScan());
        await(service.stopScan());
        // Scanning has connected nothing, so the test print returns false and logs the reason
        // instead of throwing.
        QVERIFY(!await(service.printTest()));
        // Disconnecting without a connection is allowed and still writes its log line.
        service.disconnectPrinter();
        QVERIFY(!service.isConnected());
        // The whole log is compared in order, so the enable request and both state queries must
        // have logged nothing. The outer parentheses keep the commas in the braces from being read
        // as macro arguments.
        QCOMPARE(log.lines(), (QStringList{QStringLiteral("[BluetoothPrinter] Scan started"),
                                           QStringLiteral("[BluetoothPrinter] Scan stopped"),
                                           QStringLiteral("[BluetoothPrinter] ❌ Not connected for test print"),
                                           QStringLiteral("[BluetoothPrinter] Disconnected")}));
    }
};

} // namespace tst_invoice_and_bluetooth

QTEST_MAIN(tst_invoice_and_bluetooth::TestInvoiceAndBluetooth)
#include "tst_invoice_and_bluetooth.moc"
