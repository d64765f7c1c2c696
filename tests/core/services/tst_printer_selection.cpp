#include "core/services/print_job_routing.h"
#include "core/services/printer_connection_state.h"
#include "core/services/printer_preference_keys.h"
#include "core/services/printer_preferences.h"
#include "core/services/printer_provider.h"
#include "core/services/printer_selection_service.h"
#include "core/services/printing_context.h"
#include "core/services/usb_printer_service.h"
#include "core/utils/log.h"
#include "core/utils/preferences_store.h"
#include "printing_station.h"
#include "scripted_windows_printers.h"
#include "test_env.h"

#include <QTest>

namespace tst_printer_selection {

using namespace std::chrono_literals;

namespace {

// A station's printing alone, on fake Windows printer tools; the raw pointers stay owned by it.
struct Station {
    PrintingStation pieces;
    FakeProcessRunner *runner = &pieces.runner();
    FakeRawSpooler *spooler = &pieces.spooler();

    // `stored` goes into the preferences store before anything reads it.
    explicit Station(const QVariantMap &stored = {}) : pieces(stored) {}
    PrinterSelectionService &selection() { return pieces.printing().selection(); }
};

using Keys = QVariantMap;
namespace K = PrinterPreferenceKeys;

} // namespace

class TestPrinterSelection : public QObject {
    Q_OBJECT
private slots:
    // Which printer takes a job, for the stored settings and the backend's printer values.
    void theSelectionMatrix_data() {
        QTest::addColumn<Keys>("stored");
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<QString>("backendIp");
        QTest::addColumn<QString>("backendModel");
        QTest::addColumn<bool>("usb");
        QTest::addColumn<QString>("networkIp");
        QTest::addColumn<int>("networkPort");
        QTest::addColumn<int>("networkModel");
        const QStringList none;
        const QStringList kasse{QStringLiteral("EPSON Kasse")};
        QTest::newRow("empty store: the backend's printer")
            << Keys{} << none << "192.168.1.40" << "tm-m30" << false << "192.168.1.40" << 9101 << int(PrinterModel::tmM30);
        QTest::newRow("empty store, no backend IP: none")
            << Keys{} << none << "" << "tm-m30" << false << "" << 0 << 0;
        QTest::newRow("usb with a saved name while backend printers are on: USB")
            << Keys{{K::printerConnectionType, "usb"}, {K::usbPrinterDevice, "EPSON Kasse"}}
            << kasse << "192.168.1.40" << "tm-m30" << true << "192.168.1.40" << 9101 << int(PrinterModel::tmM30);
        QTest::newRow("local usb without a name: neither")
            << Keys{{K::useBackendPrinterSettings, false}, {K::printerConnectionType, "usb"}}
            << kasse << "192.168.1.40" << "tm-m30" << false << "" << 0 << 0;
        QTest::newRow("local network printer: the stored address")
            << Keys{{K::useBackendPrinterSettings, false}, {K::printerConnectionType, "network"},
                    {K::printerIp, "192.168.1.77"}, {K::printerPort, 9200}, {K::printerModel, "tm-m20ii"}}
            << none << "192.168.1.40" << "tm-m30" << false << "192.168.1.77" << 9200 << int(PrinterModel::tmM20II);
        QTest::newRow("local network printer, empty address: none")
            << Keys{{K::useBackendPrinterSettings, false}, {K::printerConnectionType, "network"}, {K::printerIp, ""}}
            << none << "192.168.1.40" << "tm-m30" << false << "" << 0 << 0;
        QTest::newRow("backend model tm-t88vii: ePOS, whatever the local model")
            << Keys{{K::printerModel, "tm-m20ii"}} << none << "192.168.1.41" << "tm-t88vii" << false << "192.168.1.41"
            << 9101 << int(PrinterModel::tmT88VII);
    }
    void theSelectionMatrix() {
        QFETCH(Keys, stored);
        QFETCH(QStringList, installed);
        QFETCH(QString, backendIp);
        QFETCH(QString, backendModel);
        QFETCH(bool, usb);
        QFETCH(QString, networkIp);
        QFETCH(int, networkPort);
        QFETCH(int, networkModel);
        Station station(stored);
        scriptWindowsPrinters(*station.runner, installed);

        QVERIFY(await(station.selection().getSunmiIfSelected()) == nullptr);
        QVERIFY(await(station.selection().getBluetoothIfSelected()) == nullptr);
        UsbPrinterService *selected = await(station.selection().getUsbIfSelected());
        QCOMPARE(selected != nullptr, usb);
        if (usb) // the reconnect left the process-wide service connected
            QCOMPARE(selected, &station.pieces.usb());
        const std::optional<SelectedNetworkPrinter> network =
            await(station.selection().getNetworkPrinter(backendIp, backendModel, 9101));
        if (networkIp.isEmpty()) {
            QVERIFY(!network);
        } else {
            QVERIFY(network);
            QCOMPARE(*network, (SelectedNetworkPrinter{networkIp, networkPort, PrinterModel(networkModel)}));
        }
        if (stored.isEmpty()) // never looked for a Windows printer
            QVERIFY(station.runner->requests().isEmpty());
    }

    void theReconnectMarksTheStationAsLocal() {
        Station station({{K::printerConnectionType, "usb"}, {K::usbPrinterDevice, "EPSON Kasse"}});
        scriptWindowsPrinters(*station.runner, {QStringLiteral("EPSON Kasse")});
        LogCapture log;
        QVERIFY(await(station.selection().getUsbIfSelected()));
        QVERIFY(log.lines().contains(QStringLiteral("[PrinterSelection] ✅ Auto-reconnected to USB printer: EPSON Kasse")));
        QCOMPARE(station.pieces.connectionState().usbPrinterDeviceName(), QStringLiteral("EPSON Kasse"));
        QCOMPARE(station.pieces.preferences().getBool(K::useBackendPrinterSettings), std::optional<bool>(false));
        // The provider keeps what it read until someone invalidates it.
        QVERIFY(await(station.selection().useBackend()));
        // A second job finds it connected: no further discovery.
        const qsizetype asked = station.runner->requests().size();
        QVERIFY(await(station.selection().getUsbIfSelected()));
        QCOMPARE(station.runner->requests().size(), asked);
    }

    void aMissingSavedPrinterMeansNone() {
        Station station({{K::useBackendPrinterSettings, false}, {K::printerConnectionType, "usb"},
                         {K::usbPrinterDevice, "EPSON Alt"}});
        scriptWindowsPrinters(*station.runner, {QStringLiteral("EPSON Kasse")});
        LogCapture log;
        QVERIFY(await(station.selection().getUsbIfSelected()) == nullptr);
        QVERIFY(log.lines().contains(QStringLiteral("[PrinterSelection] ❌ Auto-reconnect error: Saved USB printer not found")));
    }

    // The branch's printer providers read the branch details from the backend: the whole app.
    void branchDetailsLoadOnceAndAFailureStaysNone() {
        TestEnv env;
        PrinterProviders &providers = env.services().printerProviders();
        const std::optional<Json> details = await(providers.branchDetailsProvider().read(QStringLiteral("mitte")));
        QVERIFY(details);
        QCOMPARE((*details)["name"].get<std::string>(), std::string("Gasthaus Kelvarion Mitte"));
        const std::optional<PrinterService> printer = await(providers.branchPrinterServiceProvider(QStringLiteral("mitte")));
        QVERIFY(printer);
        QCOMPARE(printer->ipAddress(), QStringLiteral("127.0.0.1"));
        QCOMPARE(printer->port(), 9100);

        env.backend().setFault(QStringLiteral("/api/pos/branch/sued"), FakeFault::answering(500));
        LogCapture log;
        QVERIFY(!await(providers.branchDetailsProvider().read(QStringLiteral("sued"))));
        QVERIFY(log.contains(QStringLiteral("[BranchDetailsProvider] Error loading branch details: ")));
        env.backend().clearFault(QStringLiteral("/api/pos/branch/sued"));
        QVERIFY(!await(providers.branchPrinterServiceProvider(QStringLiteral("sued"))));
        QCOMPARE(env.backend().requestsTo(QStringLiteral("/api/pos/branch/sued")).size(), 1);
        QCOMPARE(env.backend().requestsTo(QStringLiteral("/api/pos/branch/mitte")).size(), 1);
    }

    void theLocalPrinterServiceAppearsOnceTheAddressIsRead() {
        TestEnv env;
        storePreferences(env.services().preferences(), {{K::useBackendPrinterSettings, false}, {K::printerIp, "192.168.1.77"}});
        PrinterProviders &providers = env.services().printerProviders();
        QVERIFY(!providers.printerServiceProvider());
        QTRY_VERIFY(providers.printerServiceProvider().has_value());
        QCOMPARE(providers.printerServiceProvider()->port(), 9100);
        // Under local settings the branch's printer is the local one.
        QCOMPARE(await(providers.branchPrinterServiceProvider(QStringLiteral("mitte")))->ipAddress(),
                 QStringLiteral("192.168.1.77"));
    }

    // The first printer found takes the job: its failure is the job's failure.
    void aFailedWindowsPrintDoesNotFallThrough() {
        Station station({{K::printerConnectionType, "usb"}, {K::usbPrinterDevice, "EPSON Kasse"}});
        scriptWindowsPrinters(*station.runner, {QStringLiteral("EPSON Kasse")});
        int networkJobs = 0;
        PrintJobLayouts layouts;
        layouts.usb = [](UsbPrinterService &, PrinterModel) -> QCoro::Task<bool> { co_return false; };
        layouts.network = [&networkJobs](const PrinterService &) -> QCoro::Task<bool> {
            ++networkJobs;
            co_return true;
        };
        const std::optional<bool> result = await(routePrintJob(station.pieces.printing(), PrintJobKind::receipt,
                                                               {QStringLiteral("192.168.1.40"), {}, 9100}, layouts));
        QCOMPARE(result, std::optional<bool>(false));
        QCOMPARE(networkJobs, 0);
    }

    void kitchenSlipsAndTheLocalPrinters_data() {
        QTest::addColumn<Keys>("stored");
        QTest::addColumn<QString>("takenBy");
        QTest::newRow("local network printer takes slips even when told not to")
            << Keys{{K::useBackendPrinterSettings, false}, {K::printerConnectionType, "network"},
                    {K::printerIp, "192.168.1.77"}, {K::localPrinterHandlesKitchenBar, false}}
            << "192.168.1.77";
        QTest::newRow("local usb, slips not for local printers: no printer")
            << Keys{{K::useBackendPrinterSettings, false}, {K::printerConnectionType, "usb"},
                    {K::usbPrinterDevice, "EPSON Kasse"}, {K::localPrinterHandlesKitchenBar, false}}
            << "";
        QTest::newRow("local usb handles slips") << Keys{{K::useBackendPrinterSettings, false}, {K::printerConnectionType, "usb"},
                                                         {K::usbPrinterDevice, "EPSON Kasse"}}
                                                 << "usb";
    }
    void kitchenSlipsAndTheLocalPrinters() {
        QFETCH(Keys, stored);
        QFETCH(QString, takenBy);
        Station station(stored);
        scriptWindowsPrinters(*station.runner, {QStringLiteral("EPSON Kasse")});
        QString taken;
        PrintJobLayouts layouts;
        layouts.usb = [&taken](UsbPrinterService &, PrinterModel) -> QCoro::Task<bool> {
            taken = QStringLiteral("usb");
            co_return true;
        };
        layouts.network = [&taken](const PrinterService &printer) -> QCoro::Task<bool> {
            taken = printer.ipAddress();
            co_return true;
        };
        const std::optional<bool> result = await(routePrintJob(
            station.pieces.printing(), PrintJobKind::kitchenOrBarSlip, {QStringLiteral("192.168.1.40"), {}, 9100}, layouts));
        QCOMPARE(result.has_value(), !takenBy.isEmpty());
        QCOMPARE(taken, takenBy);
    }
};

} // namespace tst_printer_selection

QTEST_MAIN(tst_printer_selection::TestPrinterSelection)
#include "tst_printer_selection.moc"
