#include "core/services/document_printing.h"
#include "core/services/network_printing.h"
#include "core/services/print_job_routing.h"
#include "core/services/slip_printer_rule.h"
#include "core/services/printer_connection_state.h"
#include "core/services/printer_preference_keys.h"
#include "core/services/printer_preferences.h"
#include "core/services/printer_provider.h"
#include "core/services/printer_selection_service.h"
#include "core/services/printing_context.h"
#include "core/services/usb_printer_service.h"
#include "core/utils/log.h"
#include "core/utils/preferences_store.h"
#include "fake_printer.h"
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

    // The first printer found takes the job: its failure is the job's failure. A voucher sale's
    // receipt moves on from a local printer that did not print it, but never from one that may
    // hold it: the till does not print such a receipt again by itself.
    void aFailedWindowsPrintDoesNotFallThrough_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("mayHoldIt");
        QTest::addColumn<int>("networkJobs");
        QTest::newRow("receipt") << int(PrintJobKind::receipt) << false << 0;
        QTest::newRow("voucher receipt, not printed") << int(PrintJobKind::voucherReceipt) << false << 1;
        QTest::newRow("voucher receipt, perhaps printed") << int(PrintJobKind::voucherReceipt) << true << 0;
    }
    void aFailedWindowsPrintDoesNotFallThrough() {
        QFETCH(int, kind);
        QFETCH(bool, mayHoldIt);
        QFETCH(int, networkJobs);
        Station station({{K::printerConnectionType, "usb"}, {K::usbPrinterDevice, "EPSON Kasse"}});
        scriptWindowsPrinters(*station.runner, {QStringLiteral("EPSON Kasse")});
        int sentToTheNetwork = 0;
        PrintJobLayouts layouts;
        layouts.usb = [mayHoldIt](UsbPrinterService &, PrinterModel, std::shared_ptr<SpoolerWait> job) -> QCoro::Task<bool> {
            job->setVerdict(mayHoldIt ? SpoolerVerdict::maybePrinted({}) : SpoolerVerdict::notPrinted({}));
            co_return false;
        };
        layouts.network = [&sentToTheNetwork](const PrinterService &) -> QCoro::Task<bool> {
            ++sentToTheNetwork;
            co_return true;
        };
        const std::optional<bool> result = await(routePrintJob(PrintOutput(station.pieces.printing()), PrintJobKind(kind),
                                                               {QStringLiteral("192.168.1.40"), {}, 9100}, layouts));
        QCOMPARE(result, std::optional<bool>(networkJobs > 0));
        QCOMPARE(sentToTheNetwork, networkJobs);
    }

    // Where a kitchen or bar slip goes: the branch's or the device's own printer settings, the
    // switch "Lokaler Drucker druckt auch Küche & Theke" and the device's own printer kind. The
    // order screen's slip (send, pay step, way back, after payment, their reprint) and a
    // pre-order's slip print through the real routing on fake printers: the station's printer
    // of the POS settings, the device's own LAN printer, a Windows printer. The QR slip's and the
    // STORNO slip's choices are the rule's (the QR printer's providers are walked below).
    void slipTargets_data() {
        QTest::addColumn<bool>("branchSettings");
        QTest::addColumn<bool>("switchOn");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("orderSlip");
        QTest::addColumn<QString>("preOrderSlip");
        QTest::addColumn<int>("qrSlip");
        using Destination = SlipPrinterRule::SlipDestination;
        const int branch = int(Destination::branchPrinter), device = int(Destination::deviceNetworkPrinter);
        struct Row {
            bool branchSettings;
            bool switchOn;
            const char *type;
            const char *orderSlip;
            const char *preOrderSlip;
            int qrSlip;
        };
        const Row rows[] = {
            // The branch's printer settings: the switch changes nothing, a Windows printer saved
            // with the type "usb" takes the order screen's slips as before.
            {true, true, "network", "station", "station", branch},
            {true, true, "usb", "usb", "station", branch},
            {true, true, "bluetooth", "station", "station", branch},
            {true, false, "network", "station", "station", branch},
            {true, false, "usb", "station", "station", branch},
            {true, false, "bluetooth", "station", "station", branch},
            // The device's own printer; with the switch on the order screen's slips go to it
            // (a Bluetooth printer never counts as connected: none), pre-order and QR slips
            // only to a LAN printer.
            {false, true, "network", "device", "device", device},
            {false, true, "usb", "usb", "station", branch},
            {false, true, "bluetooth", "none", "station", branch},
            // Switched off: the station printers, whatever the device's kind.
            {false, false, "network", "station", "station", branch},
            {false, false, "usb", "station", "station", branch},
            {false, false, "bluetooth", "station", "station", branch},
        };
        for (const Row &row : rows)
            QTest::addRow("%s settings, switch %s, %s", row.branchSettings ? "branch" : "local",
                          row.switchOn ? "on" : "off", row.type)
                << row.branchSettings << row.switchOn << QString::fromLatin1(row.type)
                << QString::fromLatin1(row.orderSlip) << QString::fromLatin1(row.preOrderSlip) << row.qrSlip;
    }
    void slipTargets() {
        QFETCH(bool, branchSettings);
        QFETCH(bool, switchOn);
        QFETCH(QString, type);
        QFETCH(QString, orderSlip);
        QFETCH(QString, preOrderSlip);
        QFETCH(int, qrSlip);
        FakePrinter stationPrinter, devicePrinter;
        QVERIFY(stationPrinter.start() != 0);
        QVERIFY(devicePrinter.start() != 0);
        const Keys stored{{K::useBackendPrinterSettings, branchSettings},
                          {K::localPrinterHandlesKitchenBar, switchOn},
                          {K::printerConnectionType, type},
                          {K::printerIp, "127.0.0.1"},
                          {K::printerPort, devicePrinter.serverPort()},
                          {K::usbPrinterDevice, type == "usb" ? "EPSON Kasse" : ""}};
        const BackendPrinterValues station{QStringLiteral("127.0.0.1"), QStringLiteral("tm-m30"),
                                           stationPrinter.serverPort()};

        const auto takenBy = [&](SlipTarget target) {
            Station fresh(stored);
            scriptWindowsPrinters(*fresh.runner, {QStringLiteral("EPSON Kasse")});
            fresh.pieces.networkPrinting().transport().tcpSettleDelay = 10ms;
            const int stationBefore = stationPrinter.jobs().size(), deviceBefore = devicePrinter.jobs().size();
            const SlipOutcome outcome =
                await(printKitchenSlip(PrintOutput(fresh.pieces.printing()), KitchenSlip{{ReceiptItem{}}, "Anna", "Tisch 1",
                                                                            QDateTime::currentDateTime(), "KÜCHE", true},
                                       std::move(target)));
            if (outcome == SlipOutcome::noPrinter)
                return QStringLiteral("none");
            if (outcome != SlipOutcome::printed)
                return QStringLiteral("failed");
            if (!fresh.spooler->jobs().isEmpty())
                return QStringLiteral("usb");
            (void)QTest::qWaitFor([&] {
                return stationPrinter.jobs().size() > stationBefore || devicePrinter.jobs().size() > deviceBefore;
            }, 5000);
            return stationPrinter.jobs().size() > stationBefore ? QStringLiteral("station") : QStringLiteral("device");
        };
        using Road = SlipPrinterRule::SlipRoad;
        QCOMPARE(takenBy(SlipTarget::of(Road::orderScreen, station)), orderSlip);
        QCOMPARE(takenBy(SlipTarget::of(Road::preOrder, station)), preOrderSlip);
        // The combined STORNO of removed units always on the station's printer; the full STORNO
        // of "Stornieren" where the order screen's slips go.
        QCOMPARE(takenBy(SlipTarget::of(Road::combinedCancellation, station)), QStringLiteral("station"));
        QCOMPARE(takenBy(SlipTarget::of(Road::fullCancellation, station)), orderSlip);

        const SlipPrinterRule::DevicePrinterSettings device{branchSettings, type, switchOn};
        QCOMPARE(int(SlipPrinterRule::slipDestination(Road::qrOrder, device)), qrSlip);
        QCOMPARE(SlipPrinterRule::slipDestination(Road::combinedCancellation, device),
                 SlipPrinterRule::SlipDestination::stationPrinter);
        QCOMPARE(SlipPrinterRule::slipDestination(Road::fullCancellation, device),
                 SlipPrinterRule::slipDestination(Road::orderScreen, device));
    }

    // The QR slip's printer from the providers: the device's own LAN printer only while it takes
    // kitchen and bar slips; otherwise the branch's printer, also under the device's own settings
    // (a USB device with an old LAN address never prints there).
    void theQrSlipsPrinter_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("switchOn");
        QTest::addColumn<QString>("address");
        QTest::newRow("local LAN, switch on: the device's") << "network" << true << "192.168.1.77";
        QTest::newRow("local LAN, switch off: the branch's") << "network" << false << "127.0.0.1";
        QTest::newRow("local USB with an old address: the branch's") << "usb" << true << "127.0.0.1";
        QTest::newRow("local Bluetooth: the branch's") << "bluetooth" << true << "127.0.0.1";
    }
    void theQrSlipsPrinter() {
        QFETCH(QString, type);
        QFETCH(bool, switchOn);
        QFETCH(QString, address);
        TestEnv env;
        storePreferences(env.services().preferences(),
                         {{K::useBackendPrinterSettings, false}, {K::printerConnectionType, type},
                          {K::localPrinterHandlesKitchenBar, switchOn}, {K::printerIp, "192.168.1.77"}});
        const std::optional<PrinterService> printer =
            await(env.services().printerProviders().branchPrinterServiceProvider(QStringLiteral("mitte")));
        QVERIFY(printer);
        QCOMPARE(printer->ipAddress(), address);
    }
};

} // namespace tst_printer_selection

QTEST_MAIN(tst_printer_selection::TestPrinterSelection)
#include "tst_printer_selection.moc"
