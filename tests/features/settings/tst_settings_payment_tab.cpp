// The payment tab against the fake backend and a scripted ZVT terminal: the Viva.com card by the
// backend's reply (and without a provider), the ZVT rows, loading anew each time the tab comes
// into view while each card keeps its last result, the test sales and their messages (also
// after the screen has gone), Tap to Pay on a provider of its own, SumUp on the desktop, and
// no terminal password on the screen or in the log.
#include "core/error/message_center.h"
#include "core/error/toast_type.h"
#include "core/platform/os_family.h"
#include "core/services/payment/payment_provider_registry.h"
#include "core/services/payment/viva/viva_terminal_service.h"
#include "core/services/payment/zvt/zvt_terminal_service.h"
#include "core/utils/log.h"
#include "demo_routes.h"
#include "features/settings/payment_settings_screen_state.h"
#include "features/settings/payment_settings_view.h"
#include "scripted_zvt_terminal.h"
#include "test_env.h"

#include <QJsonObject>
#include <QTest>
#include <memory>

namespace tst_settings_payment_tab {

using namespace std::chrono_literals;

namespace {
// Runs the payment tab's state object against a fake backend and a scripted ZVT terminal on a
// local port, then compares the card and row maps, the requests counted per path, the messages and
// the commands the terminal received. init() gives each test a new environment and terminal;
// whatever the first load should see has to be set before openTab(), which binds the tab, shows it
// and waits for its loads. Test sales are started on the state and awaited, with a ShownMessages
// attached beforehand where the texts matter. The wording rules are also checked on
// PaymentSettingsView alone, without a tab.
const QString vivaPath = QStringLiteral("/api/viva/settings");
const QString zvtPath = QStringLiteral("/api/zvt/settings");
// Goes into the backend's hobex settings and is the text noTerminalSecretShown searches for, so
// both sides must keep using this one constant.
const QString terminalPassword = QStringLiteral("482916");

// Every message the message area showed, in order, with its icon (the toast's type).
struct ShownMessages {
    // Records from construction on, so it has to exist before the action whose messages are
    // compared. The lambda keeps a pointer to this object; the QObject member rules out copying,
    // so that pointer cannot end up meaning another copy.
    explicit ShownMessages(MessageCenter &messages) {
        QObject::connect(&messages, &MessageCenter::currentChanged, &context, [this, &messages] {
            // The serial decides what counts as new: a further signal for the same message adds
            // nothing, while two messages with equal text but different serials are both recorded.
            if (messages.showing() && messages.serial() != lastSerial) {
                lastSerial = messages.serial();
                texts.append(messages.message());
                icons.append(messages.icon());
            }
        });
    }
    // Receiver of the connection, which ends when this object is destroyed. The message center may
    // therefore outlive the recorder.
    QObject context;
    QStringList texts;
    QStringList icons;
    int lastSerial = -1;
};

QString iconOf(ToastType type) { return toastStyle(type).icon; }

// A Viva.com terminal application that records every call and approves every sale.
class RecordingVivaBridge : public VivaBridge {
public:
    // Notes the name of each call, but keeps the arguments of "startSale" alone; other methods get
    // an empty object as their answer. The code "VIVA-1" comes back in the success text, which
    // lets a test tell that this bridge answered.
    QCoro::Task<Json> invoke(QString method, Json arguments) override {
        calls.append(method);
        if (method == QLatin1String("startSale")) {
            sales.push_back(arguments);
            co_return Json{{"status", "approved"}, {"transactionCode", "VIVA-1"}};
        }
        co_return Json::object();
    }
    QStringList calls;
    std::vector<Json> sales;
};

// Takes one key out of each row as text, in row order. Booleans turn into "true" or "false", which
// is why the tests compare flags with strings, and a missing key gives an empty string instead of
// a shorter list.
QStringList column(const QVariantList &rows, const char *key) {
    QStringList values;
    for (const QVariant &row : rows)
        values.append(row.toMap().value(QString::fromLatin1(key)).toString());
    return values;
}
} // namespace

class TestSettingsPaymentTab : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnv> env;
    std::unique_ptr<ScriptedZvtTerminal> terminal;

    FakeBackend &backend() { return env->backend(); }
    // Looked up at each call, because vivaNotRegistered puts another registry in place.
    PaymentProviderRegistry &registry() { return env->services().paymentProviderRegistry(); }

    // The tab bound to the services and shown, its loads answered.
    std::unique_ptr<PaymentSettingsScreenState> openTab() {
        auto tab = std::make_unique<PaymentSettingsScreenState>();
        tab->bind(env->services());
        tab->setTabShown(true);
        // QTRY_VERIFY leaves the enclosing function with a plain return, which would not compile
        // in one that returns a pointer, hence the lambda. On a timeout only the lambda is left:
        // the test is marked as failed, yet the tab is still returned and the caller goes on.
        [&] { QTRY_VERIFY(!tab->isLoading()); }();
        return tab;
    }

    // hobex at the scripted terminal, active.
    void hobexAtTerminal() {
        // The port is known only once init() has started the terminal, so these settings are built
        // at run time. Called after openTab(), they show up with the next load.
        setZvtSettings(backend(), "hobex",
                       QJsonObject{{"isActive", true}, {"host", "127.0.0.1"}, {"port", int(terminal->serverPort())},
                                   {"password", terminalPassword}});
    }

    // Counts since the environment was created, not since the last load. One load asks once per
    // ZVT provider, so with the three registered by default the count goes 3, 6 and so on.
    int zvtRequests() const { return env->backend().requestsTo(zvtPath).size(); }
    int vivaRequests() const { return env->backend().requestsTo(vivaPath).size(); }

private slots:
    void init() {
        env = std::make_unique<TestEnv>();
        terminal = std::make_unique<ScriptedZvtTerminal>();
        // Zero means the terminal got no port. A failure in init() keeps Qt Test from running the
        // test function, which could not reach the terminal.
        QVERIFY(terminal->start() != 0);
    }
    void cleanup() {
        // Turns the event loop for a moment while the terminal and the services still exist, so
        // that work already queued can run before they go. The terminal is taken down first, then
        // the environment.
        QTest::qWait(20);
        terminal.reset();
        env.reset();
    }

    // Viva.com card ---------------------------------------------------------------------------

    void vivaCardByReply_data() {
        QTest::addColumn<QJsonObject>("settings");
        QTest::addColumn<int>("status"); // an injected status, 0: the settings
        QTest::addColumn<QString>("chip");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<bool>("test");
        QTest::addColumn<bool>("tapToPay");
        QTest::addColumn<bool>("supported"); // whether the device runs Viva.com
        // The complete case; the rows below copy it and change one field, so a difference in the
        // card can be traced to that field.
        const QJsonObject active{{"isActive", true}, {"merchantId", "m-1"}, {"terminalId", "16004711"},
                                 {"mode", "demo"}, {"tapToPayEnabled", true}};
        const QString ready = "Viva.com ist verbunden und einsatzbereit.";
        const QString byHand = "Viva.com ist auf diesem Gerät nicht verfügbar; Zahlungen mit Viva.com werden ohne "
                               "Terminal gebucht.";
        QTest::newRow("active with Tap to Pay")
            << active << 0 << "aktiv" << QStringList{"demo", "16004711", "aktiviert"} << ready << true << true << true;
        QTest::newRow("active, not on this device")
            << active << 0 << "aktiv" << QStringList{"demo", "16004711", "aktiviert"} << byHand << true << true << false;
        QJsonObject noTap = active;
        noTap.insert("tapToPayEnabled", false);
        QTest::newRow("active without Tap to Pay")
            << noTap << 0 << "aktiv" << QStringList{"demo", "16004711", "deaktiviert"} << ready << true << false << true;
        QJsonObject inactive = active;
        inactive.insert("isActive", false);
        // Being switched off in the back office outranks the device: with and without Viva.com
        // support the hint is the same, and both buttons are disabled although Tap to Pay is still
        // listed as "aktiviert".
        for (const bool supported : {true, false})
            QTest::addRow("inactive%s", supported ? "" : ", not on this device")
                << inactive << 0 << "inaktiv" << QStringList{"demo", "16004711", "aktiviert"}
                << "Viva.com ist konfiguriert, aber im Backoffice deaktiviert." << false << false << supported;
        // isActive alone does not make the card configured. With an empty terminalId and no
        // merchant or source terminal the set-up hint wins, even over the one for an unsupported
        // device, and the absent mode is shown as "production".
        QTest::newRow("no merchant, no terminal")
            << QJsonObject{{"isActive", true}, {"terminalId", ""}} << 0 << "nicht konfiguriert"
            << QStringList{"production", "—", "deaktiviert"}
            << "Viva.com ist im Backoffice noch nicht eingerichtet (Einstellungen › Viva.com)." << false << false
            << false;
        // An empty terminalId gives way to sourceTerminalId, both for the displayed terminal
        // (SRC-9) and for counting as configured.
        QTest::newRow("source terminal, no mode")
            << QJsonObject{{"isActive", true}, {"terminalId", ""}, {"sourceTerminalId", "SRC-9"}} << 0 << "aktiv"
            << QStringList{"production", "SRC-9", "deaktiviert"} << ready << true << false << true;
        // A merchant without any terminal is enough for "aktiv"; the terminal row then shows a
        // dash.
        QTest::newRow("merchant only")
            << QJsonObject{{"isActive", true}, {"merchantId", "m-1"}} << 0 << "aktiv"
            << QStringList{"production", "—", "deaktiviert"} << ready << true << false << true;
        // The stored settings are the good ones, so "offline" can only come from the injected
        // status. The empty list of rows marks the card as expected to be unreachable.
        QTest::newRow("server error") << active << 500 << "offline" << QStringList() << "" << false << false << false;
        // 204 is a success status, but without content there are no settings to show, so the card
        // treats it like a failed load.
        QTest::newRow("no content") << active << 204 << "offline" << QStringList() << "" << false << false << false;
    }
    void vivaCardByReply() {
        QFETCH(QJsonObject, settings);
        QFETCH(int, status);
        QFETCH(QString, chip);
        QFETCH(QStringList, rows);
        QFETCH(QString, hint);
        QFETCH(bool, test);
        QFETCH(bool, tapToPay);
        QFETCH(bool, supported);
        // The platform has to be set before openTab() builds the card. In the unsupported cases
        // the provider stays as the environment made it, which on the desktop means not available.
        if (supported)
            qobject_cast<VivaTerminalService *>(registry().get("viva"))
                ->usePlatform(VivaPlatform{true, std::make_shared<RecordingVivaBridge>(), {}});
        setVivaSettings(backend(), settings);
        if (status)
            backend().setFault(vivaPath, FakeFault::answering(status));
        auto tab = openTab();
        const QVariantMap card = tab->viva();
        QCOMPARE(card.value("chipText").toString(), chip);
        QCOMPARE(card.value("unreachable").toBool(), rows.isEmpty());
        if (!rows.isEmpty())
            QCOMPARE(column(card.value("rows").toList(), "value"), rows);
        QCOMPARE(card.value("hint").toString(), hint);
        QCOMPARE(card.value("testEnabled").toBool(), test);
        QCOMPARE(card.value("tapToPayEnabled").toBool(), tapToPay);
        QCOMPARE(card.value("loading").toBool(), false);
        // The 204 text is fixed and compared whole; for a 500 it is enough that some error text is
        // there.
        if (status == 204)
            QCOMPARE(card.value("errorText").toString(), QStringLiteral("HTTP 204"));
        if (status == 500)
            QVERIFY(!card.value("errorText").toString().isEmpty());
    }

    // Until the first answer: offline without an error text, the spinner running.
    void vivaBeforeTheFirstAnswer() {
        // The delay keeps the first answer away while the three compares below run. They follow
        // setTabShown() without turning the event loop, so they see the state right after the load
        // was started.
        backend().setFault(vivaPath, FakeFault::delayed(300));
        PaymentSettingsScreenState tab;
        tab.bind(env->services());
        tab.setTabShown(true);
        QCOMPARE(tab.viva().value("chipText").toString(), QStringLiteral("offline"));
        QCOMPARE(tab.viva().value("errorText").toString(), QString());
        QCOMPARE(tab.viva().value("loading").toBool(), true);
        QTRY_VERIFY(!tab.isLoading());
        // No settings were changed in this test, so the chip shows what the fake backend holds
        // from the start: an active Viva.com.
        QCOMPARE(tab.viva().value("chipText").toString(), QStringLiteral("aktiv"));
        QCOMPARE(tab.viva().value("loading").toBool(), false);
    }

    void vivaNotRegistered() {
        // A registry with hobex alone leaves the tab without a "viva" provider. It is exchanged
        // before openTab(), so that the tab loads from the new one.
        std::vector<std::unique_ptr<PaymentTerminalProvider>> providers;
        providers.push_back(ZvtTerminalService::hobex(env->services().apiClient()));
        env->services().usePaymentProviderRegistry(std::make_unique<PaymentProviderRegistry>(std::move(providers)));
        auto tab = openTab();
        const QVariantMap card = tab->viva();
        QCOMPARE(card.value("chipText").toString(), QStringLiteral("offline"));
        QCOMPARE(card.value("errorText").toString(), QStringLiteral("Provider not registered"));
        QCOMPARE(card.value("testEnabled").toBool(), false);
        QCOMPARE(card.value("tapToPayEnabled").toBool(), false);
        // Without a provider nothing is asked of the backend, so the error text above is the tab's
        // own and not a failed reply.
        QCOMPARE(vivaRequests(), 0);
        // Only the registered ZVT terminal has a row.
        QCOMPARE(column(tab->zvtRows(), "name"), QStringList{"hobex (ZVT)"});
    }

    void errorTextPreview_data() {
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("shown");
        // The limit is 160 characters: a text of 160 stays whole, one of 161 loses its last
        // character and gets an ellipsis, and one of 12 is untouched.
        QTest::newRow("160 whole") << 160 << QString(160, 'x');
        QTest::newRow("161 cut") << 161 << QString(160, 'x') + "…";
        QTest::newRow("short") << 12 << QString(12, 'x');
    }
    void errorTextPreview() {
        QFETCH(int, length);
        QFETCH(QString, shown);
        const QString error(length, 'x');
        // The card is built straight from a snapshot, so the exact length of the error does not
        // depend on a client's wording.
        const QVariantMap card =
            PaymentSettingsView::vivaCard(true, true, VivaSettingsSnapshot::unreachable(error), false, false);
        QCOMPARE(card.value("errorText").toString(), shown);
        QCOMPARE(card.value("errorFull").toString(), error); // the tooltip's text
    }

    // ZVT card --------------------------------------------------------------------------------

    void zvtRows() {
        // Active but without a host: the endpoint reads "nicht hinterlegt", the chip "nicht
        // konfiguriert", and the test button stays disabled. A port alone does not make a terminal
        // usable.
        setZvtSettings(backend(), "hobex", QJsonObject{{"isActive", true}, {"host", ""}, {"port", 22000}});
        setZvtSettings(backend(), "global-payments",
                       QJsonObject{{"isActive", true}, {"host", "127.0.0.1"}, {"port", 22000}});
        // toObject() returns a copy, so the shortened object has to be put back into the state or
        // the backend would go on answering for the plain terminal.
        QJsonObject all = backend().state().value("zvtSettings").toObject();
        all.remove("default"); // the plain terminal's settings fail to load
        backend().state().insert("zvtSettings", all);
        auto tab = openTab();
        const QVariantList rows = tab->zvtRows();
        QCOMPARE(column(rows, "name"), (QStringList{"hobex (ZVT)", "Global Payments (ZVT)", "ZVT Terminal"}));
        QCOMPARE(column(rows, "endpoint"), (QStringList{"nicht hinterlegt", "127.0.0.1:22000", "—"}));
        QCOMPARE(column(rows, "chipText"), (QStringList{"nicht konfiguriert", "aktiv", "offline"}));
        QCOMPARE(column(rows, "testEnabled"), (QStringList{"false", "true", "false"}));
        // One request per vendor, the plain one without a vendor.
        QStringList queries;
        for (const FakeRequest &request : backend().requestsTo(zvtPath))
            queries.append(request.rawQuery);
        // Sorted because the order in which the requests arrive is not part of the rule; the plain
        // terminal's empty query comes first.
        queries.sort();
        QCOMPARE(queries, (QStringList{"", "vendor=global-payments", "vendor=hobex"}));
    }

    // Loads: each time the tab comes into view, never while it stays in view ----------------------

    void loadsEachTimeTheTabComesIntoView() {
        // Built by hand because openTab() would show the tab at once, and the first compare needs
        // it bound but not yet shown.
        PaymentSettingsScreenState tab;
        tab.bind(env->services());
        QCOMPARE(vivaRequests() + zvtRequests(), 0); // the printer tab is the first shown
        tab.setTabShown(true);
        QTRY_VERIFY(!tab.isLoading());
        QCOMPARE(vivaRequests(), 1);
        QCOMPARE(zvtRequests(), 3);
        // Shown while already shown is no change, so no second load starts. Hiding and showing
        // again below is one, even with no pause in between.
        tab.setTabShown(true);
        QCOMPARE(vivaRequests(), 1);
        tab.setTabShown(false);
        tab.setTabShown(true);
        QTRY_VERIFY(!tab.isLoading());
        QCOMPARE(vivaRequests(), 2);
        QCOMPARE(zvtRequests(), 6);
        // The loads replaced what the checkout's providers keep.
        QVERIFY(await(qobject_cast<ZvtTerminalService *>(registry().get("zvt-global"))->loadSettings()));
        QCOMPARE(zvtRequests(), 6);
    }

    // A reload shows the old row and card until its own answer arrives.
    void reloadKeepsTheLastResult() {
        auto tab = openTab();
        QCOMPARE(column(tab->zvtRows(), "endpoint").first(), QStringLiteral("127.0.0.1:22000"));
        QCOMPARE(column(tab->zvtRows(), "chipText").first(), QStringLiteral("inaktiv"));
        // Changes the backend after the first load: hobex goes from inactive on port 22000 to
        // active on the scripted terminal's port. Old and new values differ, so the compares can
        // tell which result is on show.
        hobexAtTerminal();
        // Held long enough that the answers are still on their way when the test looks.
        backend().setFault(zvtPath, FakeFault::delayed(2000));
        // Held for the same time and then answered with a 500, so the Viva.com card has to keep
        // "aktiv" while it waits and turn "offline" only with the answer.
        backend().setFault(vivaPath, FakeFault{500, 2000, false, {}});
        const int vivaBefore = vivaRequests();
        const int zvtBefore = zvtRequests();
        tab->reload();
        // Waits until both kinds of request have reached the backend. Looking earlier would prove
        // little, as the reload might not have sent anything yet.
        QTRY_VERIFY(vivaRequests() > vivaBefore && zvtRequests() > zvtBefore);
        QVERIFY(tab->isLoading());
        QCOMPARE(column(tab->zvtRows(), "endpoint").first(), QStringLiteral("127.0.0.1:22000"));
        QCOMPARE(column(tab->zvtRows(), "chipText").first(), QStringLiteral("inaktiv"));
        QCOMPARE(tab->viva().value("chipText").toString(), QStringLiteral("aktiv"));
        QCOMPARE(tab->viva().value("loading").toBool(), true);
        // The answers are held for 2 seconds, which has to stay well below the 5 seconds QTRY
        // waits by default.
        QTRY_VERIFY(!tab->isLoading());
        QCOMPARE(column(tab->zvtRows(), "endpoint").first(),
                 QStringLiteral("127.0.0.1:") + QString::number(terminal->serverPort()));
        QCOMPARE(column(tab->zvtRows(), "chipText").first(), QStringLiteral("aktiv"));
        QCOMPARE(tab->viva().value("chipText").toString(), QStringLiteral("offline"));
    }

    // Only host and port reach the screen; the password reaches neither the screen nor the log.
    void noTerminalSecretShown() {
        // Capturing starts before the settings are loaded, so the lines of the load, the failed
        // Viva.com request and the sale are all searched.
        LogCapture log;
        hobexAtTerminal();
        backend().setFault(vivaPath, FakeFault::answering(500));
        auto tab = openTab();
        tab->runZvtTest("zvt-hobex");
        await(tab->settled());
        const QVariantMap hobex = tab->zvtRows().first().toMap();
        // QVariantMap returns its keys sorted, so the list is alphabetical. A key added to the row
        // makes this fail, which is the moment to check that it carries nothing secret.
        QCOMPARE(hobex.keys(), (QStringList{"chipColour", "chipText", "endpoint", "id", "name", "status",
                                            "testEnabled", "testing"}));
        for (const QVariant &row : tab->zvtRows())
            for (const QVariant &value : row.toMap())
                QVERIFY(!value.toString().contains(terminalPassword));
        for (const QString &line : log.lines())
            QVERIFY2(!line.contains(terminalPassword), qPrintable(line));
    }

    // Test sales ------------------------------------------------------------------------------

    void zvtTestSale_data() {
        QTest::addColumn<bool>("approve");
        QTest::addColumn<QString>("result");
        QTest::newRow("approved") << true << "hobex (ZVT): erfolgreich";
        QTest::newRow("declined") << false << "hobex (ZVT): Zahlung am Terminal abgebrochen";
    }
    void zvtTestSale() {
        QFETCH(bool, approve);
        QFETCH(QString, result);
        hobexAtTerminal();
        // Only the declined case queues a reply: the terminal acknowledges the sale and then
        // aborts it. The approved case relies on the terminal's standard answer.
        if (!approve)
            terminal->queueSaleReply(
                {ZvtTerminalStep::send(ScriptedZvtTerminal::ack()), ZvtTerminalStep::send(ScriptedZvtTerminal::abort())});
        auto tab = openTab();
        ShownMessages shown(env->services().messages());
        tab->runZvtTest("zvt-hobex");
        await(tab->settled());
        // The whole list is compared, so an extra message fails as well: one announces the sale,
        // one gives its result.
        QCOMPARE(shown.texts, (QStringList{"Test-Sale 1,00 € an hobex (ZVT) ...", result}));
        QCOMPARE(shown.icons.last(), iconOf(approve ? ToastType::Success : ToastType::Error));
        QCOMPARE(env->services().messages().current()->duration, std::optional(4000ms));
        // One sale of 1,00 € on hobex's terminal.
        const QList<ZvtFrame> frames = terminal->received();
        QCOMPARE(terminal->receivedCommands().count("06 01"), 1);
        // The amount is looked for in the sale frame as hex digits: field 04 followed by twelve
        // digits of cents, so 000000000100 is 100 cents or 1,00 €.
        for (const ZvtFrame &frame : frames)
            if (frame.commandText() == QLatin1String("06 01"))
                QVERIFY(frame.data.toHex().contains("04000000000100"));
        QCOMPARE(column(tab->zvtRows(), "testing").first(), QStringLiteral("false"));
    }

    // A second tap while the sale runs starts no second transaction on the terminal.
    void oneSaleAtATimePerTerminal() {
        hobexAtTerminal();
        terminal->queueSaleReply({ZvtTerminalStep::send(ScriptedZvtTerminal::ack()),
                                  ZvtTerminalStep::send(ScriptedZvtTerminal::completion(), 2000ms)}); // past the second tap
        auto tab = openTab();
        tab->runZvtTest("zvt-hobex");
        // The second tap makes sense only once the first sale has reached the terminal. From then
        // until the held completion the row reports "testing" and its button is disabled.
        QTRY_COMPARE(terminal->receivedCommands().count("06 01"), 1);
        QCOMPARE(column(tab->zvtRows(), "testing").first(), QStringLiteral("true"));
        QCOMPARE(column(tab->zvtRows(), "testEnabled").first(), QStringLiteral("false"));
        // Calls the state directly, past the disabled button, so the state itself has to turn the
        // second sale away.
        tab->runZvtTest("zvt-hobex");
        QTRY_COMPARE(column(tab->zvtRows(), "testing").first(), QStringLiteral("false"));
        // Counted after the row has left "testing", so a second sale sent during the first would
        // be included.
        QCOMPARE(terminal->receivedCommands().count("06 01"), 1);
        QCOMPARE(env->services().messages().message(), QStringLiteral("hobex (ZVT): erfolgreich"));
    }

    // The screen goes while the terminal still works: the sale ends, no result is shown.
    void leavingDuringASaleShowsNoResult() {
        hobexAtTerminal();
        // The completion is held until the screen has surely gone, on a loaded machine too.
        terminal->queueSaleReply({ZvtTerminalStep::send(ScriptedZvtTerminal::ack()),
                                  ZvtTerminalStep::send(ScriptedZvtTerminal::completion(), 1500ms)});
        auto tab = openTab();
        ShownMessages shown(env->services().messages());
        tab->runZvtTest("zvt-hobex");
        // The sale must have reached the terminal before the tab is destroyed; otherwise the test
        // would cover a sale that never began. The recorder listens to the message center, which
        // outlives the tab.
        QTRY_COMPARE(terminal->receivedCommands().count("06 01"), 1);
        tab.reset();
        // The terminal's end is acknowledged: the dialogue ran to its end.
        QTRY_COMPARE(terminal->receivedCommands().count("80 00"), 2);
        // Leaves time for a result message to turn up after the dialogue has ended, as the compare
        // below checks that none does.
        QTest::qWait(50);
        QCOMPARE(shown.texts, QStringList{"Test-Sale 1,00 € an hobex (ZVT) ..."});
    }

    // On this desktop the Viva.com provider is not available: the card says its payments are
    // booked by hand, and a test sale ends with the provider's own words.
    void vivaTestOnTheDesktop() {
        auto tab = openTab();
        QCOMPARE(tab->viva().value("chipText").toString(), QStringLiteral("aktiv"));
        QCOMPARE(tab->viva().value("hint").toString(),
                 QStringLiteral("Viva.com ist auf diesem Gerät nicht verfügbar; Zahlungen mit Viva.com werden ohne "
                                "Terminal gebucht."));
        ShownMessages shown(env->services().messages());
        tab->runVivaTest(false);
        await(tab->settled());
        // The system name is filled in at run time, so the expected text holds on each desktop the
        // tests run on.
        QCOMPARE(shown.texts, (QStringList{"Viva Testzahlung wird gestartet ...",
                                           "Zahlung fehlgeschlagen: Viva.com ist auf " + osFamilyName() +
                                               " nicht verfügbar"}));
        QCOMPARE(shown.icons.last(), iconOf(ToastType::Error));
    }

    void saleResultTexts_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("viva");
        QTest::addColumn<QString>("zvt");
        // The status travels through the table as an int and is cast back in the test, so the enum
        // needs no metatype of its own.
        const int success = int(PaymentTerminalStatus::success);
        // A missing transaction code is shown as a dash in the Viva.com text, while the ZVT text
        // leaves the code out even when there is one.
        QTest::newRow("success, no code") << success << "" << "" << "Zahlung erfolgreich (—)" << "hobex (ZVT): erfolgreich";
        QTest::newRow("success with code") << success << "" << "VIVA-7" << "Zahlung erfolgreich (VIVA-7)"
                                           << "hobex (ZVT): erfolgreich";
        // Without a message the status name itself is shown; with one, as in the last row, the
        // message takes its place.
        QTest::newRow("cancelled, no message") << int(PaymentTerminalStatus::cancelled) << "" << ""
                                               << "Zahlung fehlgeschlagen: cancelled" << "hobex (ZVT): cancelled";
        QTest::newRow("not configured") << int(PaymentTerminalStatus::notConfigured) << "" << ""
                                        << "Zahlung fehlgeschlagen: notConfigured" << "hobex (ZVT): notConfigured";
        QTest::newRow("failed with message") << int(PaymentTerminalStatus::failed) << "Karte abgelehnt" << ""
                                             << "Zahlung fehlgeschlagen: Karte abgelehnt"
                                             << "hobex (ZVT): Karte abgelehnt";
    }
    void saleResultTexts() {
        QFETCH(int, status);
        QFETCH(QString, message);
        QFETCH(QString, code);
        QFETCH(QString, viva);
        QFETCH(QString, zvt);
        PaymentTerminalResult result;
        result.status = PaymentTerminalStatus(status);
        // An empty column leaves the field unset, so the fallbacks are tested against an absent
        // value and not an empty string.
        if (!message.isEmpty())
            result.message = message;
        if (!code.isEmpty())
            result.transactionCode = code;
        QCOMPARE(PaymentSettingsView::vivaSaleResult(result).text, viva);
        QCOMPARE(PaymentSettingsView::zvtSaleResult("hobex (ZVT)", result).text, zvt);
        const QColor color = result.isSuccess() ? PaymentSettingsView::green : PaymentSettingsView::red;
        QCOMPARE(PaymentSettingsView::vivaSaleResult(result).color, color);
    }

    // Tap to Pay runs on a provider of its own, on the same client and device as "viva", asking
    // for Tap to Pay in euros; the registry's Tap to Pay provider is not used.
    void tapToPayOnAProviderOfItsOwn() {
        setVivaSettings(backend(), QJsonObject{{"isActive", true}, {"merchantId", "m-1"}, {"terminalId", "T-1"},
                                               {"tapToPayEnabled", true}});
        // Two separate recorders show which device the sale went to: the one given to "viva" must
        // get the calls, the one of "viva-tap-to-pay" must stay empty.
        auto device = std::make_shared<RecordingVivaBridge>();
        auto registryTapToPay = std::make_shared<RecordingVivaBridge>();
        auto *viva = qobject_cast<VivaTerminalService *>(registry().get("viva"));
        viva->usePlatform(VivaPlatform{true, device, {}});
        qobject_cast<VivaTerminalService *>(registry().get("viva-tap-to-pay"))
            ->usePlatform(VivaPlatform{true, registryTapToPay, {}});
        auto tab = openTab();
        QVERIFY(tab->viva().value("tapToPayEnabled").toBool());
        ShownMessages shown(env->services().messages());
        // The order number is "test-" plus the clock's milliseconds, so the clock is fixed before
        // the sale starts and the expected number can be written out below.
        env->clock().set(QDateTime::fromMSecsSinceEpoch(1765800000123));
        tab->runVivaTest(true);
        await(tab->settled());
        QCOMPARE(shown.texts,
                 (QStringList{"Tap to Pay Testzahlung wird gestartet ...", "Zahlung erfolgreich (VIVA-1)"}));
        QCOMPARE(device->calls, (QStringList{"initialize", "startSale"}));
        QCOMPARE(registryTapToPay->calls, QStringList());
        QVERIFY(!viva->isInitialized()); // the sale's own provider was initialised, not the registry's
        // front() needs at least one sale. The compare of the calls above ends the test if
        // "startSale" never came.
        const Json &sale = device->sales.front();
        QCOMPARE(sale.at("preferTapToPay").get<bool>(), true);
        QCOMPARE(sale.at("currency").get<std::string>(), std::string("EUR"));
        QCOMPARE(sale.at("amountCents").get<qint64>(), 100);
        QCOMPARE(sale.at("orderId").get<std::string>(), std::string("test-1765800000123"));
        QCOMPARE(sale.at("title").get<std::string>(), std::string("Kelvarion Testzahlung"));
    }

    // SumUp -----------------------------------------------------------------------------------

    // No card reader on the desktop: not logged in, before and after the login, without a
    // message; the login reloads the tab.
    void sumUpOnTheDesktop() {
        auto tab = openTab();
        QCOMPARE(tab->sumUpLoggedIn(), false);
        ShownMessages shown(env->services().messages());
        tab->sumUpLogin();
        // settled() covers the login itself, and the reload it sets off is then waited for by
        // isLoading(). The request counts below hold only after both.
        await(tab->settled());
        QTRY_VERIFY(!tab->isLoading());
        QCOMPARE(tab->sumUpLoggedIn(), false);
        QCOMPARE(shown.texts, QStringList());
        // One load from opening the tab and one after the login make 2 Viva.com requests and 2 × 3
        // = 6 ZVT requests; the logout reloads once more, which gives 3.
        QCOMPARE(vivaRequests(), 2);
        QCOMPARE(zvtRequests(), 6);
        tab->sumUpLogout();
        await(tab->settled());
        QTRY_VERIFY(!tab->isLoading());
        QCOMPARE(vivaRequests(), 3);
        QCOMPARE(shown.texts, QStringList());
    }
};

} // namespace tst_settings_payment_tab

// Creates the application object whose event loop the waits above depend on. The moc file has to
// be included in this source, since the Q_OBJECT class is declared here and not in a header.
QTEST_MAIN(tst_settings_payment_tab::TestSettingsPaymentTab)
#include "tst_settings_payment_tab.moc"
