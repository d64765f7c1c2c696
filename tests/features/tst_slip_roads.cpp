// Every road that prints kitchen and bar slips, against the fake backend and two fake printers
// (kitchen and bar): the order screen's send, way back and pay step, and the checkout after
// payment, each with every output mode and with the kitchen printer up or down. Each road sorts
// by its own rule (the order screen: exactly 20 % to the bar; after payment: exactly 10 % to the
// kitchen), reads the mode by its own rule (the order screen takes it as stored, the checkout
// trimmed, a blank one as missing) and tells a slip that did not print in its own way. The STORNO
// slips go where their own rows of the slip printer rule send them, with the switch on and off.
#include "catalogue_edits.h"
#include "core/providers/shared_preferences_provider.h"
#include "core/services/printer_preference_keys.h"
#include "core/services/usb_printer_service.h"
#include "fake_process_runner.h"
#include "fake_raw_spooler.h"
#include "printing_station.h"
#include "features/checkout/checkout_screen_state.h"
#include "core/dialogs/dialog_service.h"
#include "shared/widgets/confirm_dialog_state.h"
#include "order/order_road_fixture.h"

#include <memory>

namespace tst_slip_roads {

using namespace OrderRoad;

namespace {

const QString sendRoad = QStringLiteral("send");
const QString wayBackRoad = QStringLiteral("way back");
const QString payRoad = QStringLiteral("pay step");
const QString afterPaymentRoad = QStringLiteral("after payment");

// The output mode as the branch's POS settings hold it, and whether each road prints by it.
struct ModeCase {
    const char *name;
    QJsonValue mode; // null: none
    bool monitorEnabled;
    bool printsOnTheOrderScreen;
    bool printsAfterPayment;
};

const QList<ModeCase> modeCases = {
    {"printer-only", QJsonValue("printer-only"), false, true, true},
    {"monitor-only", QJsonValue("monitor-only"), false, false, false},
    {"both", QJsonValue("both"), true, true, true},
    {"older printer, monitor on", QJsonValue("printer"), true, true, true},
    {"older monitor, in capitals", QJsonValue("Monitor"), false, false, false},
    {"missing, monitor on", QJsonValue(), true, false, false},
    {"missing, monitor off", QJsonValue(), false, true, true},
    {"empty, monitor on", QJsonValue(""), true, true, false},
    {"padded monitor-only", QJsonValue(" monitor-only "), false, true, false},
    {"unknown", QJsonValue("kitchen"), true, true, true},
};

// What one road leaves behind.
struct Outcome {
    QStringList kitchen;  // the kitchen printer's item lines
    QStringList bar;      // the bar printer's
    QList<int> unprinted; // units each line of the seat's cart still holds unprinted; none: the cart is not written
    QString told;         // a message that tells of the slips; empty: none does
};

} // namespace
} // namespace tst_slip_roads

Q_DECLARE_METATYPE(tst_slip_roads::Outcome)

namespace tst_slip_roads {
namespace {

struct RoadCase {
    QString road;
    Outcome printed;     // slips print, both printers up
    Outcome kitchenDown; // slips print, the kitchen printer down
    Outcome notPrinted;  // the monitor shows the order
};

const QString schnitzel = QStringLiteral("1x Wiener Schnitzel vom Kalb");
const QString riesling = QStringLiteral("1x Riesling trocken 0,2 l");
const QString pils = QStringLiteral("1x Pils vom Fass 0,5 l");
const QString heldInTheMessage = QStringLiteral("Tisch 1: 1x Wiener Schnitzel vom Kalb, 1x Riesling trocken 0,2 l\n"
                                                "Bitte Drucker prüfen und erneut drucken.");

const QList<RoadCase> roadCases = {
    {sendRoad,
     {{schnitzel, riesling}, {pils}, {0, 0, 0}, "Küchen-/Thekenbon wird gedruckt..."},
     {{}, {pils}, {1, 1, 0}, heldInTheMessage},
     {{}, {}, {0, 0, 0}, "Bestellung an Küche gesendet"}},
    {wayBackRoad,
     {{schnitzel, riesling}, {pils}, {0, 0, 0}, ""},
     {{}, {pils}, {1, 1, 0}, heldInTheMessage},
     {{}, {}, {1, 1, 1}, ""}},
    {payRoad,
     {{schnitzel, riesling}, {pils}, {0, 0, 0}, ""},
     {{}, {pils}, {1, 1, 0}, "Küchenbon nicht gedruckt – wird nach der Zahlung erneut gedruckt"},
     {{}, {}, {1, 1, 1}, ""}},
    {afterPaymentRoad,
     {{schnitzel}, {riesling, pils}, {}, ""},
     {{}, {riesling, pils}, {}, "Tisch 1: 1x Wiener Schnitzel vom Kalb\nBitte Drucker prüfen und erneut drucken."},
     {{}, {}, {}, ""}},
};

} // namespace

class TestSlipRoads : public OrderRoadFixture {
    Q_OBJECT

    std::unique_ptr<CheckoutScreenState> checkout;

    // The units each line of the seat's cart holds unprinted, as the backend holds them.
    QList<int> unprintedOnCart() {
        for (const QJsonValue &cart : backend().state().value("carts").toArray()) {
            if (cart["id"].toString() != QStringLiteral("cart-t1"))
                continue;
            QList<int> unprinted;
            for (const QJsonValue &item : cart["items"].toArray())
                unprinted.append(item["quantity"].toInt() - item["printedQuantity"].toInt());
            return unprinted;
        }
        return {};
    }

    // The order screen with one unit of each line new since the last slip, then its road.
    void takeOrderScreenRoad(const QString &road, const QJsonArray &lines) {
        OrderScreenState *state = open(lines);
        QTRY_VERIFY(!state->isLoadingCart() && state->seat());
        for (int line = 0; line < lines.size(); ++line)
            state->increaseLine(line);
        QTRY_VERIFY(!state->isSaving());
        if (road == sendRoad) {
            state->sendOrder();
            QTRY_COMPARE(location(), QStringLiteral("/map/mitte"));
        } else if (road == wayBackRoad) {
            state->backToMap();
            QTRY_COMPARE(location(), QStringLiteral("/map/mitte"));
        } else {
            state->pay();
            QTRY_VERIFY(location().startsWith("/checkout/mitte/"));
            QTRY_VERIFY(!state->isProcessingPayment());
        }
    }

    // The device's own printer is the CUPS queue "Bon", on a spooler that answers every job with
    // `verdict`, and it prints the kitchen's and the bar's slips too.
    FakeRawSpooler &useTheDevicesCupsPrinter(const SpoolerVerdict &verdict) {
        auto runner = std::make_unique<FakeProcessRunner>();
        runner->respond(QStringLiteral("lpstat"), 0, "device for Bon: socket://127.0.0.1:9\n");
        auto ownSpooler = std::make_unique<FakeRawSpooler>();
        FakeRawSpooler &spooler = *ownSpooler;
        spooler.setVerdict(verdict);
        app().usePrinterSystem(std::move(runner), std::move(ownSpooler), PrinterPlatform::Cups);
        app().usbPrinterService().setJobFileDirectory(env->tempPath(QString()));
        app().usbPrinterService().setJobFileRemovalDelay(std::chrono::milliseconds(1));
        namespace K = PrinterPreferenceKeys;
        storePreferences(app().preferences(), {{K::useBackendPrinterSettings, false},
                                               {K::printerConnectionType, "usb"},
                                               {K::usbPrinterDevice, "Bon"},
                                               {K::localPrinterHandlesKitchenBar, true}});
        return spooler;
    }

    // The checkout of the seat's cart, sent from the order screen ("checkout"), paid in cash with
    // the receipt printed.
    void payOnTheCheckout(const QJsonArray &lines) {
        signIn();
        seatCart(lines, QStringLiteral("t1"), QStringLiteral("checkout"));
        app().sharedPreferences().load();
        router = std::make_unique<AppRouter>(RedirectInputs{true, RouteSession{true, false, "/branch/mitte", "s-anna"}});
        router->go(RoutePaths::checkout("mitte", "u", "s", "t1"));
        checkout = std::make_unique<CheckoutScreenState>();
        checkout->setPage(router->currentPage());
        checkout->bind(app());
        QTRY_VERIFY(checkout->contentView() == QLatin1String("content") && checkout->seatRecord() &&
                    checkout->selectedPaymentMethod());
        backend().clearLog();
        checkout->processPayment("print");
        QTRY_VERIFY_WITH_TIMEOUT(checkout->checkoutSuccess(), 10000);
    }

private slots:
    void init() { setUpRoad(); }
    void cleanup() {
        QTRY_COMPARE(app().jobs().pending(), 0);
        checkout.reset();
        tearDownRoad();
    }

    void slipRoads_data() {
        QTest::addColumn<QString>("road");
        QTest::addColumn<bool>("kitchenDown");
        QTest::addColumn<QJsonValue>("mode");
        QTest::addColumn<bool>("monitorEnabled");
        QTest::addColumn<Outcome>("expected");
        for (const RoadCase &road : roadCases) {
            for (const bool kitchenDown : {false, true}) {
                for (const ModeCase &mode : modeCases) {
                    const bool prints = road.road == afterPaymentRoad ? mode.printsAfterPayment : mode.printsOnTheOrderScreen;
                    const Outcome &expected = !prints ? road.notPrinted : kitchenDown ? road.kitchenDown : road.printed;
                    QTest::addRow("%s, %s, %s", qPrintable(road.road), kitchenDown ? "kitchen down" : "all up", mode.name)
                        << road.road << kitchenDown << mode.mode << mode.monitorEnabled << expected;
                }
            }
        }
    }
    void slipRoads() {
        QFETCH(QString, road);
        QFETCH(bool, kitchenDown);
        QFETCH(QJsonValue, mode);
        QFETCH(bool, monitorEnabled);
        QFETCH(Outcome, expected);
        setPosSettings(mode, monitorEnabled);
        // 10 % is food on both roads; 13 % goes to the kitchen on the order screen, to the bar
        // after payment; 20 % is the bar's on both.
        setProductTax(backend(), "p-schnitzel", 10);
        setProductTax(backend(), "p-riesling", 13);
        if (kitchenDown)
            kitchen().close();
        const bool onTheOrderScreen = road != afterPaymentRoad;
        // On the order screen each line has one unit printed before and gets one new unit.
        const int printedBefore = onTheOrderScreen ? 1 : 0;
        const QJsonArray lines{line("p-schnitzel", "Wiener Schnitzel vom Kalb", 24.9, 1, 10, printedBefore),
                               line("p-riesling", "Riesling trocken 0,2 l", 6.9, 1, 13, printedBefore),
                               line("p-pils", "Pils vom Fass 0,5 l", 4.8, 1, 20, printedBefore)};
        if (onTheOrderScreen)
            takeOrderScreenRoad(road, lines);
        else
            payOnTheCheckout(lines);
        QTRY_COMPARE(app().jobs().pending(), 0);
        QTRY_COMPARE(kitchen().closedConnections(), expected.kitchen.isEmpty() ? 0 : 1);
        QTRY_COMPARE(bar().closedConnections(), expected.bar.isEmpty() ? 0 : 1);

        QCOMPARE(itemLines(kitchen()), expected.kitchen);
        QCOMPARE(itemLines(bar()), expected.bar);
        if (onTheOrderScreen)
            QCOMPARE(unprintedOnCart(), expected.unprinted);
        else
            QVERIFY(backend().requestsTo(cartPath).isEmpty()); // after payment nothing is marked
        const QStringList aboutTheOrder = messages.filter(QRegularExpression("Küche|Theke|Tisch 1:"));
        if (expected.told.isEmpty())
            QVERIFY2(aboutTheOrder.isEmpty(), qPrintable(aboutTheOrder.join(" | ")));
        else
            QVERIFY2(aboutTheOrder.contains(expected.told), qPrintable(aboutTheOrder.join(" | ")));
    }

    // The device's own LAN printer (a restaurant that needs the drawer on its receipt printer)
    // and the switch "Lokaler Drucker druckt auch Küche & Theke": on, every road's slips print
    // on the device's printer; off, on the kitchen and bar printers of the POS settings.
    void theSwitchAndTheDevicesOwnPrinter_data() {
        QTest::addColumn<QString>("road");
        QTest::addColumn<bool>("switchOn");
        for (const RoadCase &road : roadCases) {
            for (const bool switchOn : {true, false})
                QTest::addRow("%s, switch %s", qPrintable(road.road), switchOn ? "on" : "off") << road.road << switchOn;
        }
    }
    void theSwitchAndTheDevicesOwnPrinter() {
        QFETCH(QString, road);
        QFETCH(bool, switchOn);
        FakePrinter device;
        QVERIFY(device.start() != 0);
        namespace K = PrinterPreferenceKeys;
        storePreferences(app().preferences(), {{K::useBackendPrinterSettings, false},
                                               {K::printerConnectionType, "network"},
                                               {K::printerIp, "127.0.0.1"},
                                               {K::printerPort, device.serverPort()},
                                               {K::localPrinterHandlesKitchenBar, switchOn}});
        setPosSettings(QJsonValue("printer-only"), false);
        setProductTax(backend(), "p-schnitzel", 10);
        const bool afterPayment = road == afterPaymentRoad;
        const int printedBefore = afterPayment ? 0 : 1;
        const QJsonArray lines{line("p-schnitzel", "Wiener Schnitzel vom Kalb", 24.9, 1, 10, printedBefore),
                               line("p-pils", "Pils vom Fass 0,5 l", 4.8, 1, 20, printedBefore)};
        if (afterPayment)
            payOnTheCheckout(lines);
        else
            takeOrderScreenRoad(road, lines);
        QTRY_COMPARE(app().jobs().pending(), 0);
        // After payment the receipt prints on the device's printer, whatever the switch says.
        const int receipts = afterPayment ? 1 : 0;
        const int slipsOnTheStations = switchOn ? 0 : 1;
        QTRY_COMPARE(device.closedConnections(), receipts + (switchOn ? 2 : 0));
        QTRY_COMPARE(kitchen().closedConnections(), slipsOnTheStations);
        QTRY_COMPARE(bar().closedConnections(), slipsOnTheStations);
        if (switchOn) {
            QVERIFY(itemLines(device).contains(schnitzel));
            QVERIFY(itemLines(device).contains(pils));
        } else {
            QCOMPARE(itemLines(kitchen()), QStringList{schnitzel});
            QCOMPARE(itemLines(bar()), QStringList{pils});
        }
        QVERIFY(messages.filter(QRegularExpression("nicht gedruckt")).isEmpty());
    }

    // The STORNO slips and the same switch, the device's own LAN printer set: the combined STORNO
    // of printed units taken off (printed on the next send) always goes to the kitchen and bar
    // printers of the POS settings; the full STORNO of "Stornieren" goes where the order
    // screen's slips go.
    void cancellationSlipsAndTheSwitch_data() {
        QTest::addColumn<bool>("full");
        QTest::addColumn<bool>("switchOn");
        for (const bool full : {false, true}) {
            for (const bool switchOn : {true, false})
                QTest::addRow("%s STORNO, switch %s", full ? "full" : "combined", switchOn ? "on" : "off")
                    << full << switchOn;
        }
    }
    void cancellationSlipsAndTheSwitch() {
        QFETCH(bool, full);
        QFETCH(bool, switchOn);
        FakePrinter device;
        QVERIFY(device.start() != 0);
        namespace K = PrinterPreferenceKeys;
        storePreferences(app().preferences(), {{K::useBackendPrinterSettings, false},
                                               {K::printerConnectionType, "network"},
                                               {K::printerIp, "127.0.0.1"},
                                               {K::printerPort, device.serverPort()},
                                               {K::localPrinterHandlesKitchenBar, switchOn}});
        setPosSettings(QJsonValue("printer-only"), false);
        setProductTax(backend(), "p-schnitzel", 10);
        OrderScreenState *state = open({line("p-schnitzel", "Wiener Schnitzel vom Kalb", 24.9, 1, 10, 1),
                                        line("p-pils", "Pils vom Fass 0,5 l", 4.8, 1, 20, 1)});
        QTRY_VERIFY(!state->isLoadingCart() && state->seat());
        if (full) {
            state->clearCart();
            QTRY_VERIFY(app().dialogs().top<ConfirmDialogState>());
            app().dialogs().top<ConfirmDialogState>()->confirm();
        } else {
            state->removeLine(0);
            QTRY_VERIFY(!state->isSaving());
            state->sendOrder();
        }
        QTRY_COMPARE(location(), QStringLiteral("/map/mitte"));
        QTRY_COMPARE(app().jobs().pending(), 0);
        const QStringList schnitzelStorno{"STORNO", schnitzel};
        if (full && switchOn) {
            QTRY_COMPARE(device.closedConnections(), 2);
            QVERIFY(itemLines(device).contains(schnitzel));
            QVERIFY(itemLines(device).contains(pils));
            QVERIFY(kitchen().jobs().isEmpty());
            QVERIFY(bar().jobs().isEmpty());
        } else {
            QTRY_COMPARE(itemLines(kitchen()), schnitzelStorno);
            if (full)
                QTRY_COMPARE(itemLines(bar()), (QStringList{"STORNO", pils}));
            else
                QVERIFY(bar().jobs().isEmpty());
            QCOMPARE(device.closedConnections(), 0);
        }
    }

    // The device's own CUPS printer takes the slips, and its spooler cannot tell whether they
    // printed (their data may be at the printer). On every road their units count as printed
    // (the order screen marks them, so neither a later send nor the checkout prints them again),
    // each slip is told as perhaps printed, naming the printer, and nothing prints it again by
    // itself. Its "Erneut drucken" prints it once more, on purpose, leaving the cart as it is.
    void aSlipTheLocalPrinterMayHoldCountsPrinted_data() {
        QTest::addColumn<QString>("road");
        for (const RoadCase &road : roadCases)
            QTest::addRow("%s", qPrintable(road.road)) << road.road;
    }
    void aSlipTheLocalPrinterMayHoldCountsPrinted() {
        QFETCH(QString, road);
        FakeRawSpooler &spooler = useTheDevicesCupsPrinter(SpoolerVerdict::maybePrinted({}));
        setPosSettings(QJsonValue("printer-only"), false);
        setProductTax(backend(), "p-schnitzel", 10);
        const bool afterPayment = road == afterPaymentRoad;
        const int printedBefore = afterPayment ? 0 : 1;
        const QJsonArray lines{line("p-schnitzel", "Wiener Schnitzel vom Kalb", 24.9, 1, 10, printedBefore),
                               line("p-pils", "Pils vom Fass 0,5 l", 4.8, 1, 20, printedBefore)};
        QStringList titles;
        auto watching = std::make_unique<QObject>();
        connect(&app().messages(), &MessageCenter::currentChanged, watching.get(), [this, &titles] {
            if (app().messages().showing() && !titles.contains(app().messages().title()))
                titles.append(app().messages().title());
        });
        if (afterPayment)
            payOnTheCheckout(lines);
        else
            takeOrderScreenRoad(road, lines);
        QTRY_COMPARE(app().jobs().pending(), 0);
        const auto slipsOf = [&spooler](const QString &item) {
            int slips = 0;
            for (const FakeRawSpooler::Job &job : spooler.jobs())
            {
                const QString paper = decodeEscPosJob(job.bytes).join('\n');
                slips += paper.contains(item) && !paper.contains("GESAMT") ? 1 : 0; // a slip, not the receipt
            }
            return slips;
        };
        // Each slip went once, and no station's printer was tried beside it.
        QCOMPARE(slipsOf("Wiener Schnitzel"), 1);
        QCOMPARE(slipsOf("Pils vom Fass"), 1);
        QCOMPARE(kitchen().closedConnections() + bar().closedConnections(), 0);
        if (!afterPayment)
            QCOMPARE(unprintedOnCart(), (QList<int>{0, 0}));
        QVERIFY2(titles.contains("Küchenbon möglicherweise gedruckt") && titles.contains("Thekenbon möglicherweise gedruckt"),
                 qPrintable(titles.join(" | ")));
        QVERIFY(messages.contains(
            "Tisch 1: 1x Wiener Schnitzel vom Kalb\n"
            "Bon hat den Küchenbon vielleicht schon – bitte am Drucker prüfen, bevor Sie erneut drucken"));
        if (afterPayment) // the receipt likewise: told, never printed again by itself
            QVERIFY2(titles.contains("Bon möglicherweise gedruckt"), qPrintable(titles.join(" | ")));
        watching.reset();

        // Staff looked at the printer and found no kitchen slip: it prints once more, as it is.
        MessageCenter &center = app().messages();
        while (center.showing() && center.title() != QStringLiteral("Küchenbon möglicherweise gedruckt"))
            center.dismiss();
        QVERIFY(center.showing());
        spooler.setVerdict(SpoolerVerdict::printed());
        backend().clearLog();
        center.pressAction();
        QTRY_COMPARE(app().jobs().pending(), 0);
        QCOMPARE(slipsOf("Wiener Schnitzel"), 2);
        QCOMPARE(slipsOf("Pils vom Fass"), 1);
        for (const FakeRequest &request : backend().requestsTo(cartPath)) // its units already count as printed
            QVERIFY2(request.method != QLatin1String("PUT"), qPrintable(request.path));
        QTRY_VERIFY(messages.contains("Küchenbon wurde gedruckt"));
    }

    // The device's own CUPS printer took the send's slips, and its spooler told them not printed
    // (their backend never reached the printer): their units stay unprinted on the cart, and
    // "Bezahlen" prints them on its pay step before the checkout opens.
    void aSlipTheLocalPrinterDidNotPrintIsPrintedByBezahlen() {
        FakeRawSpooler &spooler =
            useTheDevicesCupsPrinter(SpoolerVerdict::notPrinted(QStringLiteral("Bon ist nicht bereit: nicht erreichbar")));
        setPosSettings(QJsonValue("printer-only"), false);
        setProductTax(backend(), "p-schnitzel", 10);
        takeOrderScreenRoad(sendRoad, {line("p-schnitzel", "Wiener Schnitzel vom Kalb", 24.9, 1, 10, 1)});
        QTRY_COMPARE(app().jobs().pending(), 0);
        QTRY_VERIFY(messages.contains("Tisch 1: 1x Wiener Schnitzel vom Kalb\n"
                                      "Bon ist nicht bereit: nicht erreichbar. Bitte Drucker prüfen und erneut drucken."));
        QCOMPARE(unprintedOnCart(), QList<int>{1});
        QCOMPARE(spooler.jobs().size(), 1);

        spooler.setVerdict(SpoolerVerdict::printed());
        router->go(RoutePaths::order("mitte", "t1"));
        auto *state = new OrderScreenState(router.get());
        state->setPage(router->currentPage());
        state->bind(app());
        QTRY_VERIFY(!state->isLoadingCart() && state->seat());
        state->pay();
        QTRY_VERIFY(location().startsWith("/checkout/mitte/"));
        QTRY_COMPARE(app().jobs().pending(), 0);
        QCOMPARE(spooler.jobs().size(), 2);
        QVERIFY2(decodeEscPosJob(spooler.jobs().at(1).bytes).join('\n').contains("1x Wiener Schnitzel vom Kalb"),
                 qPrintable(decodeEscPosJob(spooler.jobs().at(1).bytes).join('\n')));
        QCOMPARE(unprintedOnCart(), QList<int>{0});
        QCOMPARE(kitchen().closedConnections() + bar().closedConnections(), 0);
    }
};

} // namespace tst_slip_roads

QTEST_GUILESS_MAIN(tst_slip_roads::TestSlipRoads)
#include "tst_slip_roads.moc"
