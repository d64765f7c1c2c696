/*
 * Drives the automatic printing of due pre-orders from end to end against a fake backend, fake
 * ESC/POS printers and timers that move only by hand. A test fills the backend's state with
 * settings and pre-orders, advances the timers so that a controller polls, waits until poll and
 * slots have ended, then checks three traces: the decoded paper, the mark-printed requests and the
 * log or messages. Settings and pre-orders must be in place before the timers move, because a poll
 * sends its request at once. The first tests need no station: they check the reading of the due
 * reply, the slip texts and the request paths on their own.
 */
#include "core/app_services.h"
#include "core/providers/current_branch_id.h"
#include "core/providers/pos_settings_provider.h"
#include "core/services/network_printing.h"
#include "core/utils/json_reader.h"
#include "core/utils/log.h"
#include "escpos_decoder.h"
#include "fake_printer.h"
#include "fake_timer_source.h"
#include "core/auth/auth_state_provider.h"
#include "core/services/pre_orders/due_response.h"
#include "core/services/pre_orders/pre_order_auto_print_controller.h"
#include "core/services/pre_orders/pre_order_auto_print_controller_provider.h"
#include "core/services/pre_orders/pre_order_auto_print_service.h"
#include "core/services/pre_orders/pre_order_slip_texts.h"
#include "core/error/message_center.h"
#include "core/utils/job_runner.h"
#include "core/services/printer_preference_keys.h"
#include "core/services/printer_preference_writers.h"
#include "core/services/printer_preferences.h"
#include "printing_station.h"
#include "test_env.h"

#include <QJsonDocument>
#include <QTest>

namespace tst_pre_order_auto_print {

using namespace std::chrono_literals;

namespace {

// Without the query: requests and faults are looked up by path alone, and the branch is checked
// separately through rawQuery.
const QString duePath = QStringLiteral("/api/pos/pre-orders/due");
const QString settingsPath = QStringLiteral("/api/pos/settings");

// The id doubles as the name, so a test needs one string to tell printers apart. The port is the
// one a FakePrinter reports after start(), which differs from run to run.
QJsonObject printer(const QString &id, const QString &address, quint16 port) {
    return {{"id", id}, {"name", id}, {"ipAddress", address}, {"model", "tm-m30"}, {"port", port}};
}

// The printers are QJsonValue rather than QJsonObject so that a test can pass null for a station
// that has no printer. The branch is given bare: "mitte" becomes the id "pos-mitte" and the
// branchId "/branch/mitte".
QJsonObject branchSettings(const QString &branch, const QJsonValue &kitchen, const QJsonValue &bar) {
    return {{"id", "pos-" + branch}, {"branchId", "/branch/" + branch}, {"monitorEnabled", false},
            {"orderOutputMode", "printer"}, {"kitchenPrinter", kitchen}, {"barPrinter", bar}};
}

// Yesterday at 09:05 local time, as the backend writes it (UTC): long due, prints "Für 09:05".
QString yesterdayAtFivePastNine() {
    // Taking yesterday keeps the time in the past at whatever hour the test runs. The conversion
    // to UTC makes the label code convert back: on a machine one hour ahead of UTC the string says
    // 08:05Z, and the slip must still say 09:05.
    const QDateTime local(QDate::currentDate().addDays(-1), QTime(9, 5));
    return local.toUTC().toString(Qt::ISODateWithMs);
}

// `which` goes out as written, so a test can send a name the reader does not know. `printerId` is
// what the pre-order recorded and may differ from the printer in the branch's settings.
QJsonObject slot(const QString &which, const QString &printerId, const QJsonArray &items) {
    return {{"slot", which}, {"printerId", printerId}, {"items", items}};
}

// Each part ends up as its own line on the paper: quantity and name as "2x Zwiebelrostbraten", the
// notes behind ">", the side behind "+". Tests compare these lines literally, so a change here
// must be repeated there.
QJsonArray kitchenItems() {
    return {QJsonObject{{"productId", "p-rostbraten"}, {"productName", "Zwiebelrostbraten"}, {"quantity", 2},
                        {"price", 27.5}, {"notes", "1x medium"},
                        {"sides", QJsonArray{QJsonObject{{"id", "side-spaetzle"}, {"name", "Spätzle"}, {"price", 0}}}}}};
}

// Has neither notes nor sides, so it also shows that the reader accepts an item without them. Its
// product differs from the kitchen's, which lets a test tell from the paper which slot was
// printed.
QJsonArray barItems() {
    return {QJsonObject{{"productId", "p-trollinger"}, {"productName", "Trollinger 0,2 l"}, {"quantity", 4},
                        {"price", 6.5}}};
}

// A pre-order of the demo backend's state (due now, nothing printed yet).
QJsonObject preOrder(const QString &id, const QJsonArray &printSlots, const QString &branch = QStringLiteral("mitte"),
                     const QJsonObject &details = {{"seatId", "/seat/12"}}) {
    // printedSlots starts empty, which makes every slot in `printSlots` still open. The ids are
    // stored with the branch prefix, while `branch` is passed bare.
    QJsonObject out{{"id", id}, {"branchId", "/branch/" + branch}, {"scheduledFor", yesterdayAtFivePastNine()},
                    {"printedSlots", QJsonArray()}, {"slots", printSlots}};
    // Inserted last because QJsonObject::insert replaces an existing key: `details` can thus
    // override the fields set above as well as add new ones.
    for (auto it = details.begin(); it != details.end(); ++it)
        out.insert(it.key(), it.value());
    return out;
}

// Sets the status alone and leaves the other fields of the fault at their defaults. The fault
// stays until clearFault is called for the path, so it can cover more than one poll.
FakeFault failing(int status) {
    FakeFault fault;
    fault.status = status;
    return fault;
}

// A station with the fake backend, timers moved by hand and the branch printers as fake printers:
// "mitte" prints its kitchen slips on `kitchen` and its bar slips on `bar`; "nord" prints both
// on `nord`.
struct Station {
    // Declared first and so destroyed last: the fake printers go while the services still exist.
    // `timers` is only a borrowed pointer, as the services own the timer source, and it must not
    // be used after `env` is gone.
    TestEnv env;
    FakeTimerSource *timers = nullptr;
    FakePrinter kitchen, bar, nord;

    Station() {
        // The raw pointer is taken before the move, since ownTimers is empty afterwards. The
        // source is installed before any controller is created, so that the controllers' timers
        // run on it and on the environment's clock.
        auto ownTimers = std::make_unique<FakeTimerSource>(&env.clock());
        timers = ownTimers.get();
        env.services().useTimers(std::move(ownTimers));
        env.services().networkPrinting().transport().tcpSettleDelay = 10ms;
        // start() returns the port it listens on, or 0 on failure. qFatal ends the whole run,
        // because a check macro here would only leave the constructor and the test would go on
        // with a half-built station.
        const quint16 kitchenPort = kitchen.start(), barPort = bar.start(), nordPort = nord.start();
        if (!kitchenPort || !barPort || !nordPort)
            qFatal("fake printers could not listen");
        // "nord" gets one printer for both stations, same id and same port, while "mitte" has two.
        // A slip that lands on the wrong branch's printer therefore shows up in that printer's job
        // count.
        setSettings({branchSettings("mitte", printer("pr-kueche", "127.0.0.1", kitchenPort),
                                    printer("pr-bar", "127.0.0.1", barPort)),
                     branchSettings("nord", printer("pr-nord", "127.0.0.1", nordPort),
                                    printer("pr-nord", "127.0.0.1", nordPort))});
        setPreOrders({});
    }

    // Replaces the whole list, so branches that are not named again lose their settings. It
    // changes the backend only: a station that has already read its settings goes on with those
    // until something makes it read them anew.
    void setSettings(const QJsonArray &settings) { env.backend().state().insert("posSettings", settings); }
    void setPreOrders(const QJsonArray &preOrders) { env.backend().state().insert("preOrders", preOrders); }
    PreOrderAutoPrintController &controller(const QString &branch = QStringLiteral("mitte")) {
        return env.services().preOrderAutoPrintControllers().controllerFor(branch);
    }
    // Counts from the start of the station, not from the last poll, so expected numbers grow
    // through a test.
    int requests(const QString &path) { return env.backend().requestsTo(path).size(); }
    // Takes the bare id, "42" and not "/pre-order/42", because the path of the mark request
    // carries the id without its prefix.
    QList<FakeRequest> marks(const QString &id) {
        return env.backend().requestsTo("/api/pos/pre-orders/" + id + "/mark-printed");
    }
    // Until the poll and every slot it started have ended.
    bool settled(const QString &branch = QStringLiteral("mitte")) {
        // Both conditions are needed: a poll may be over while a slot it started is still printing
        // or waiting for the answer to its mark. The wait runs the event loop for up to 10 seconds
        // of real time and returns false after that, so callers must check the result.
        PreOrderAutoPrintController &c = controller(branch);
        return QTest::qWaitFor([&] { return !c.isBusy() && c.inFlightKeys().isEmpty(); }, 10000);
    }
    // Starts the controller and runs the first poll (5 seconds later) to its end.
    bool firstPoll(const QString &branch = QStringLiteral("mitte")) {
        // Meant once per controller, before nextPoll(). It leaves the clock 5 seconds after the
        // start, which fixes where the later ticks fall.
        controller(branch).start();
        timers->advance(5s);
        return settled(branch);
    }
    bool nextPoll(const QString &branch = QStringLiteral("mitte")) {
        // Ticks come at 30 s, 60 s and so on after the start, so each step of 30 s from 5 s holds
        // exactly one: 5 to 35 s covers the tick at 30, 35 to 65 s the one at 60. The step moves
        // the timers of every controller, not just this branch's.
        timers->advance(30s);
        return settled(branch);
    }
    // A job that never arrived gives an empty list, so a test fails on its missing line instead of
    // reading past the end of the jobs.
    QStringList paper(const FakePrinter &printer, int job = 0) const {
        return job < printer.jobs().size() ? decodeEscPosJob(printer.jobs().at(job)) : QStringList();
    }
    // The device's own printer settings, before anything reads them.
    void storeDevice(const QString &type, bool switchOn, const QString &address, quint16 port) {
        namespace K = PrinterPreferenceKeys;
        // Writes the stored values without telling the providers, which is why it has to come
        // before the first poll. useBackendPrinterSettings is off so that the device's own values
        // count. For a later change use moveDevicePrinterTo().
        storePreferences(env.services().preferences(),
                         {{K::useBackendPrinterSettings, false}, {K::printerConnectionType, type},
                          {K::localPrinterHandlesKitchenBar, switchOn}, {K::printerIp, address}, {K::printerPort, port}});
    }
    // The device's own LAN printer set anew, as the settings screen does.
    void moveDevicePrinterTo(quint16 port) {
        // Stores first and invalidates afterwards, so that the next read finds the new values.
        // Without the invalidation a provider that has been read could keep the old address or
        // port. The connection type and the kitchen/bar switch stay as storeDevice() set them.
        savePrinterConfig(env.services().preferences(), QStringLiteral("127.0.0.1"), port);
        env.services().printerPreferences().printerIpProvider().invalidate();
        env.services().printerPreferences().printerPortProvider().invalidate();
    }
};

// Every message shown, as "<title> | <text>".
struct ShownMessages : QObject {
    QStringList all;
    explicit ShownMessages(MessageCenter &messages) {
        // `this` is the context object, so Qt drops the connection when the recorder is destroyed.
        // currentChanged is recorded only while a message is showing, so a change that leaves none
        // adds no entry. Messages from before the recorder was created are missing.
        QObject::connect(&messages, &MessageCenter::currentChanged, this, [this, &messages] {
            if (messages.showing())
                all.append(messages.title() + QStringLiteral(" | ") + messages.message());
        });
    }
    // Counts messages that contain `part` anywhere in title or text. Choose a part that does not
    // occur in another message: "Küchenbon" alone would match both the success and the failure.
    qsizetype count(const QString &part) const { return all.filter(part).size(); }
};

} // namespace

// Qt Test runs each private slot as a test, and a slot with the suffix _data supplies the rows for
// the test of that name. Tests that poll build their own Station for each row, so no backend
// state, job or timer carries over.
class TestPreOrderAutoPrint : public QObject {
    Q_OBJECT
private slots:
    void readingTheDueReply() {
        // Entries of a list that are not objects are dropped: 7 from the items, "x" from the slots
        // and null from the sides. An empty object is kept and filled with defaults, so the slots
        // "x", "BAR", "bar" and {} give three, and the two item objects give two.
        const DueResponse reply = DueResponse::fromJson(JsonText::parse(QByteArrayLiteral(
            "{\"branchId\": \"/branch/mitte\", \"leadMinutes\": 30, \"items\": [7, {\"preOrder\": "
            "{\"id\": \"/pre-order/42\", \"scheduledFor\": null, \"notes\": \"x\"}, \"slots\": [\"x\", "
            "{\"slot\": \"BAR\", \"items\": [{\"productId\": \"p1\", \"quantity\": 2.9, \"tax\": 7, \"sides\": "
            "[null, {\"name\": \"Pommes\", \"price\": 3.5}]}, {\"productId\": \"p2\"}]}, {\"slot\": \"bar\", "
            "\"printerId\": \"pr-bar\"}, {}]}, {\"slots\": []}]}")));
        QCOMPARE(reply.disabled, false);
        QCOMPARE(reply.items.size(), 2);
        const DuePreOrder &first = reply.items.at(0);
        QCOMPARE(first.id, QStringLiteral("/pre-order/42"));
        QVERIFY(!first.scheduledFor);
        QCOMPARE(first.printSlots.size(), 3);
        QCOMPARE(first.printSlots.at(0).slot, PreOrderPrintSlot::kitchen); // "BAR" is no bar
        QCOMPARE(first.printSlots.at(1).slot, PreOrderPrintSlot::bar);
        QCOMPARE(first.printSlots.at(1).printerId, QStringLiteral("pr-bar"));
        QCOMPARE(first.printSlots.at(2).slot, PreOrderPrintSlot::kitchen); // no slot at all
        const QList<DueItem> items = first.printSlots.at(0).items;
        // A fractional quantity loses its fraction, 2.9 becoming 2 without rounding up. The second
        // item has no quantity at all and counts as 1.
        QCOMPARE(items.at(0).quantity, 2);
        QCOMPARE(items.at(0).sides.size(), 1);
        QCOMPARE(items.at(0).sides.at(0).name, QStringLiteral("Pommes"));
        QCOMPARE(items.at(1).quantity, 1);
        QCOMPARE(reply.items.at(1).id, QString()); // no "preOrder" object
    }

    // Marks the limit of the lenient reading: a wrong type in a named field, or an item without
    // productId, throws. One such item makes the whole reply unreadable, not just its slot.
    void unreadableDueReplies_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("not an object") << QByteArray("[]");
        QTest::newRow("item without productId")
            << QByteArray("{\"items\": [{\"slots\": [{\"items\": [{\"quantity\": 1}]}]}]}");
        QTest::newRow("productId a number")
            << QByteArray("{\"items\": [{\"slots\": [{\"items\": [{\"productId\": 5}]}]}]}");
        QTest::newRow("disabled as text") << QByteArray("{\"disabled\": \"true\"}");
        QTest::newRow("preOrder not an object") << QByteArray("{\"items\": [{\"preOrder\": \"42\"}]}");
    }
    void unreadableDueReplies() {
        QFETCH(QByteArray, body);
        QVERIFY_THROWS_EXCEPTION(JsonReadError, DueResponse::fromJson(JsonText::parse(body)));
    }

    // The rows fix the order of precedence: booking number, then customer, then seat, then the
    // plain word. An empty booking number counts as none. The customer's prefix goes before the
    // cut, so "/customer/abcdefghijkl" first becomes "abcdefghijkl" and then its first 8
    // characters, "abcdefgh".
    void slipTexts_data() {
        QTest::addColumn<QJsonObject>("details");
        QTest::addColumn<QString>("table");
        QTest::newRow("booking wins") << QJsonObject{{"externalId", "TF-88412"}, {"customerId", "/customer/abc"},
                                                     {"seatId", "/seat/12"}}
                                      << "Booking TF-88412";
        QTest::newRow("long customer key cut to 8")
            << QJsonObject{{"customerId", "/customer/abcdefghijkl"}, {"seatId", "/seat/12"}} << "Kunde abcdefgh";
        QTest::newRow("short customer key") << QJsonObject{{"customerId", "/customer/abc"}} << "Kunde abc";
        QTest::newRow("empty booking, seat") << QJsonObject{{"externalId", ""}, {"seatId", "/seat/12"}} << "Tisch 12";
        QTest::newRow("nothing") << QJsonObject{} << "Vorbestellung";
    }
    void slipTexts() {
        QFETCH(QJsonObject, details);
        QFETCH(QString, table);
        // The details pass through the JSON reader instead of filling a DuePreOrder directly, so
        // the rows also cover how each field is read and what an absent one becomes.
        const QJsonObject reply{{"items", QJsonArray{QJsonObject{{"preOrder", details}}}}};
        const DueResponse read = DueResponse::fromJson(JsonText::parse(QJsonDocument(reply).toJson()));
        QCOMPARE(PreOrderSlipTexts::headerLineFor(read.items.at(0)), table);
    }

    void scheduledLabels() {
        QCOMPARE(PreOrderSlipTexts::scheduledLabelFor(yesterdayAtFivePastNine()), QStringLiteral("Für 09:05"));
        // The same instant written with an offset of +01:00. The label must return to the
        // machine's local time: on a machine running at UTC the string says 22:30+01:00 and the
        // label 21:30.
        const QString withOffset = QDateTime(QDate(2026, 12, 14), QTime(21, 30)).toOffsetFromUtc(3600).toString(Qt::ISODate);
        QCOMPARE(PreOrderSlipTexts::scheduledLabelFor(withOffset), QStringLiteral("Für 21:30"));
        // Text that is no date, a null string and a missing value all give no label, and the
        // caller then has to choose another text. On the slip that is "Auto-Druck".
        QVERIFY(!PreOrderSlipTexts::scheduledLabelFor(QStringLiteral("morgen um neun")));
        QVERIFY(!PreOrderSlipTexts::scheduledLabelFor(QString()));
        QVERIFY(!PreOrderSlipTexts::scheduledLabelFor(std::nullopt));
    }

    void requestPaths() {
        // An id with or without its prefix gives the same path, so the prefix is never doubled.
        // What follows the prefix is escaped: "&" and "=" become %26 and %3D and cannot add a
        // second query parameter.
        QCOMPARE(PreOrderAutoPrintService::duePath("/branch/7"), QStringLiteral("/api/pos/pre-orders/due?branchId=/branch/7"));
        QCOMPARE(PreOrderAutoPrintService::duePath("7"), QStringLiteral("/api/pos/pre-orders/due?branchId=/branch/7"));
        QCOMPARE(PreOrderAutoPrintService::duePath("7&x=1"),
                 QStringLiteral("/api/pos/pre-orders/due?branchId=/branch/7%26x%3D1"));
        QCOMPARE(PreOrderAutoPrintService::markPrintedPath("/pre-order/42"),
                 QStringLiteral("/api/pos/pre-orders/42/mark-printed"));
        QCOMPARE(PreOrderAutoPrintService::markPrintedPath("42"), QStringLiteral("/api/pos/pre-orders/42/mark-printed"));
        // Only the prefix is removed. The slash in the remaining "../x" becomes %2F, so the id
        // stays a single path segment and the request still ends in mark-printed.
        QCOMPARE(PreOrderAutoPrintService::markPrintedPath("/pre-order/../x"),
                 QStringLiteral("/api/pos/pre-orders/..%2Fx/mark-printed"));
    }

    void startingTwiceGivesOneTimerPollingAtFiveThenEveryThirtySeconds() {
        Station station;
        PreOrderAutoPrintController &controller = station.controller();
        controller.start();
        controller.start();
        QVERIFY(controller.isRunning());
        QCOMPARE(station.timers->activePeriodicTimers(), 1);

        // A poll starts its request at once, so "busy" right after the timers moved tells that a
        // poll fired just then.
        station.timers->advance(4999ms);
        QVERIFY(!controller.isBusy());
        station.timers->advance(1ms);
        QVERIFY(controller.isBusy());
        QVERIFY(station.settled());
        // 5 s plus 24.999 s is 29.999 s: the period counts from start(), not from the first poll,
        // so the second poll follows the first after only 25 seconds.
        station.timers->advance(24999ms);
        QVERIFY(!controller.isBusy());
        station.timers->advance(1ms); // 30 s after start
        QVERIFY(controller.isBusy());
        QVERIFY(station.settled());
        QVERIFY(station.nextPoll()); // 60 s
        QCOMPARE(station.requests(duePath), 3);
        const FakeRequest first = station.env.backend().requestsTo(duePath).at(0);
        QCOMPARE(first.rawQuery, QStringLiteral("branchId=/branch/mitte"));
        QCOMPARE(station.requests(settingsPath), 0); // nothing was due: no settings asked for
    }

    // The two rows cross the forms of the id with the texts on the slip. Whether the id comes as
    // "/pre-order/42" or "42", the mark must go to the same path.
    void aDueSlotPrintsAndIsMarked_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QJsonObject>("details");
        QTest::addColumn<bool>("scheduled");
        QTest::addColumn<QString>("tableLine");
        QTest::addColumn<QString>("staffLine");
        QTest::newRow("prefixed id, seat, time") << "/pre-order/42" << QJsonObject{{"seatId", "/seat/12"}} << true
                                                 << "{B 2x2} Tisch: Tisch 12" << "Mitarbeiter: Für 09:05";
        QTest::newRow("bare id, customer, no time")
            << "42" << QJsonObject{{"customerId", "/customer/abcdefghijkl"}} << false << "{B 2x2} Tisch: Kunde abcdefgh"
            << "Mitarbeiter: Auto-Druck";
    }
    void aDueSlotPrintsAndIsMarked() {
        QFETCH(QString, id);
        QFETCH(QJsonObject, details);
        QFETCH(bool, scheduled);
        QFETCH(QString, tableLine);
        QFETCH(QString, staffLine);
        Station station;
        // "pr-alt" is not in the branch's settings. The slip must still come out on the branch's
        // kitchen printer, and the mark must name "pr-kueche", the printer that was really used.
        QJsonObject due = preOrder(id, {slot("kitchen", "pr-alt", kitchenItems())}, "mitte", details);
        if (!scheduled)
            due.insert("scheduledFor", QJsonValue::Null);
        station.setPreOrders({due});
        LogCapture log;

        QVERIFY(station.firstPoll());
        // settled() sees only the controller's side. Waiting until the printer has seen the
        // connection close makes sure that the job is complete before its paper is decoded.
        QTRY_COMPARE(station.kitchen.closedConnections(), 1);
        const QStringList paper = station.paper(station.kitchen);
        QVERIFY2(paper.contains(tableLine), qPrintable(paper.join('\n')));
        QVERIFY2(paper.contains(staffLine), qPrintable(paper.join('\n')));
        QVERIFY(paper.contains("{B} 2x Zwiebelrostbraten"));
        QVERIFY(paper.contains("  > 1x medium"));
        QVERIFY(paper.contains("  + Spätzle"));
        QCOMPARE(station.bar.jobs().size(), 0);

        const QList<FakeRequest> marks = station.marks("42");
        QCOMPARE(marks.size(), 1);
        QCOMPARE(marks.at(0).body, QByteArray("{\"slot\":\"kitchen\",\"printerId\":\"pr-kueche\"}"));
        QVERIFY(log.contains("[PreOrderAutoPrint] 1 fällige Vorbestellung(en) gefunden — beginne Druck."));
        QVERIFY(log.contains("[PreOrderAutoPrint] ✅ kitchen gedruckt für " + id));

        if (scheduled) { // the backend no longer lists a marked slot: nothing prints twice
            QVERIFY(station.nextPoll());
            QCOMPARE(station.kitchen.jobs().size(), 1);
            QCOMPARE(station.marks("42").size(), 1);
        }
    }

    void aFailedPrintIsNotMarkedAndTriedAgain() {
        Station station;
        // Nothing listens on 127.0.0.2: the printer is off.
        station.setSettings({branchSettings("mitte", printer("pr-kueche", "127.0.0.2", 9),
                                            printer("pr-bar", "127.0.0.1", station.bar.serverPort()))});
        // Two slots of one pre-order with one printer off: the failure of the kitchen slip must
        // not hold back the bar slip or its mark.
        station.setPreOrders({preOrder("/pre-order/42", {slot("kitchen", "pr-kueche", kitchenItems()),
                                                         slot("bar", "pr-bar", barItems())})});
        LogCapture log;

        QVERIFY(station.firstPoll());
        QVERIFY(log.contains("[PreOrderAutoPrint] ❌ kitchen fehlgeschlagen für /pre-order/42 — wird beim nächsten "
                             "Poll erneut versucht."));
        QCOMPARE(station.marks("42").size(), 1); // the bar slot only
        QCOMPARE(station.marks("42").at(0).jsonObject().value("slot").toString(), QStringLiteral("bar"));
        QCOMPARE(station.bar.jobs().size(), 1);

        // Needed because the line from the first poll would otherwise satisfy the check after the
        // second.
        log.clear();
        QVERIFY(station.nextPoll()); // still due: tried again, the bar slip is not printed again
        QVERIFY(log.contains("[PreOrderAutoPrint] ❌ kitchen fehlgeschlagen für /pre-order/42"));
        QCOMPARE(station.marks("42").size(), 1);
        QCOMPARE(station.bar.jobs().size(), 1);
    }

    // The branch's kitchen printer moves to another port while the station runs on the settings
    // it read. A sign-in reads them anew, so the next slip finds the printer; without one, the next
    // slip goes to the old port and fails, which makes the poll after it read them anew: the slot,
    // still due, prints then.
    void aMovedPrinterIsFoundAgain_data() {
        QTest::addColumn<bool>("signIn");
        QTest::newRow("after a failed slip") << false;
        QTest::newRow("after a sign-in") << true;
    }
    void aMovedPrinterIsFoundAgain() {
        QFETCH(bool, signIn);
        Station station;
        station.setPreOrders({preOrder("/pre-order/41", {slot("kitchen", "pr-kueche", kitchenItems())})});
        QVERIFY(station.firstPoll());
        QTRY_COMPARE(station.kitchen.closedConnections(), 1);

        FakePrinter moved;
        QVERIFY(moved.start() != 0);
        station.setSettings({branchSettings("mitte", printer("pr-kueche", "127.0.0.1", moved.serverPort()),
                                            printer("pr-bar", "127.0.0.1", station.bar.serverPort()))});
        // Closing the old printer makes a slip sent to the old port fail instead of landing there.
        // Its recorded jobs remain, and the count at the end must still be the single slip of
        // pre-order 41.
        station.kitchen.close();
        station.setPreOrders({preOrder("/pre-order/42", {slot("kitchen", "pr-kueche", kitchenItems())})});
        if (signIn) {
            AuthNotifier &session = station.env.services().authState().notifier();
            // The restored session state has to finish loading before the login starts. Login,
            // branch and staff are then awaited one after the other, as each step builds on the
            // one before.
            QTRY_VERIFY(!station.env.services().authState().loading());
            await(session.login("chef", "demo1234"));
            await(session.selectBranch("/branch/mitte"));
            await(session.selectStaff("s-anna"));
        }
        LogCapture log;
        QVERIFY(station.nextPoll());
        if (!signIn) {
            QVERIFY(log.contains("[PreOrderAutoPrint] ❌ kitchen fehlgeschlagen für /pre-order/42"));
            QVERIFY(!log.contains("gedruckt für /pre-order/42"));
            QCOMPARE(station.marks("42").size(), 0);
            QVERIFY(station.nextPoll());
        }
        QTRY_COMPARE(moved.closedConnections(), 1);
        QVERIFY(station.paper(moved).contains("{B} 2x Zwiebelrostbraten"));
        QTRY_COMPARE(station.marks("42").size(), 1);
        QCOMPARE(station.kitchen.jobs().size(), 1);
    }

    void fallbackSettingsMarkNothingAndAreLoadedAfresh() {
        Station station;
        station.setPreOrders({preOrder("/pre-order/42", {slot("kitchen", "pr-kueche", kitchenItems()),
                                                         slot("bar", "pr-bar", barItems())})});
        // The settings request fails, so the controller has only fallback settings without
        // printers. That must not pass for a branch without printers: marking the slots would take
        // them off the due list and their slips would never be printed.
        station.env.backend().setFault(settingsPath, failing(500));
        LogCapture log;

        QVERIFY(station.firstPoll());
        QCOMPARE(station.requests(settingsPath), 1);
        QCOMPARE(station.marks("42").size(), 0);
        QCOMPARE(station.kitchen.jobs().size() + station.bar.jobs().size(), 0);
        QVERIFY(log.contains("[PreOrderAutoPrint] POS-Einstellungen nicht geladen"));
        QVERIFY(!log.contains("keinen konfigurierten Drucker"));

        station.env.backend().clearFault(settingsPath);
        QVERIFY(station.nextPoll());
        QCOMPARE(station.requests(settingsPath), 2); // loaded afresh, not the kept stand-in
        QTRY_COMPARE(station.marks("42").size(), 2);
        QCOMPARE(station.kitchen.jobs().size(), 1);
        QCOMPARE(station.bar.jobs().size(), 1);
    }

    void realSettingsWithoutAPrinterMarkTheSlotWithItsOwnPrinterId() {
        Station station;
        // Here the settings were loaded and really hold no bar printer. The slot is marked without
        // being printed, with the id it carries itself, because it would otherwise stay due on
        // every poll.
        station.setSettings({branchSettings("mitte", printer("pr-kueche", "127.0.0.1", station.kitchen.serverPort()),
                                            QJsonValue::Null)});
        station.setPreOrders({preOrder("/pre-order/42", {slot("kitchen", "pr-kueche", kitchenItems()),
                                                         slot("bar", "pr-bar-alt", barItems())})});
        LogCapture log;

        QVERIFY(station.firstPoll());
        QVERIFY(log.contains("[PreOrderAutoPrint] Slot bar hat keinen konfigurierten Drucker mehr — markiere als "
                             "gedruckt um Endloss-Polling zu vermeiden."));
        QCOMPARE(station.kitchen.jobs().size(), 1);
        QCOMPARE(station.bar.jobs().size(), 0);
        QStringList bodies;
        for (const FakeRequest &mark : station.marks("42"))
            bodies.append(QString::fromUtf8(mark.body));
        // The two slots may finish in either order, so the bodies are sorted before the
        // comparison, which puts "bar" ahead of "kitchen".
        bodies.sort();
        QCOMPARE(bodies, (QStringList{"{\"slot\":\"bar\",\"printerId\":\"pr-bar-alt\"}",
                                      "{\"slot\":\"kitchen\",\"printerId\":\"pr-kueche\"}"}));
    }

    void eachControllerPrintsOnItsOwnBranchsPrinters() {
        Station station;
        station.setPreOrders({preOrder("/pre-order/42", {slot("kitchen", "pr-kueche", kitchenItems())}, "mitte"),
                              preOrder("/pre-order/77", {slot("kitchen", "pr-nord", kitchenItems())}, "nord")});
        // The screens show "nord", its settings loaded and kept, while "mitte" polls.
        station.env.services().currentBranchId().set(QStringLiteral("nord"));
        // Loads and keeps the settings of the branch on screen. If the controller used these, the
        // slip for "mitte" would come out on the printer of "nord"; the settings request checked
        // below shows that it asks for its own branch.
        QVERIFY(await(station.env.services().posSettingsProvider().read()).kitchenPrinter);

        QVERIFY(station.firstPoll("mitte"));
        QCOMPARE(station.kitchen.jobs().size(), 1);
        QCOMPARE(station.nord.jobs().size(), 0);
        QCOMPARE(station.marks("42").size(), 1);
        QCOMPARE(station.env.backend().requestsTo(settingsPath).last().rawQuery, QStringLiteral("branchId=/branch/mitte"));

        // The clock goes from 5 to 10 s, enough for the first poll of "nord" but short of the 30 s
        // tick of "mitte", so the kitchen's count must stay at 1.
        QVERIFY(station.firstPoll("nord"));
        QCOMPARE(station.nord.jobs().size(), 1);
        QCOMPARE(station.kitchen.jobs().size(), 1);
    }

    void disabledSkipsOnlyThatPoll() {
        Station station;
        station.setPreOrders({preOrder("/pre-order/42", {slot("kitchen", "pr-kueche", kitchenItems())})});
        station.env.backend().state().insert("preOrderAutoPrint", QJsonObject{{"disabledBranches", QJsonArray{"/branch/mitte"}}});
        LogCapture log;

        QVERIFY(station.firstPoll());
        QVERIFY(log.contains("[PreOrderAutoPrint] Filiale hat Auto-Print deaktiviert — überspringe Polling."));
        // The poll ends at the disabled flag, before any settings are requested. The controller
        // keeps running, so enabling the branch again needs no new start.
        QCOMPARE(station.requests(settingsPath), 0);
        QCOMPARE(station.kitchen.jobs().size(), 0);
        QVERIFY(station.controller().isRunning());

        station.env.backend().state().insert("preOrderAutoPrint", QJsonObject{{"disabledBranches", QJsonArray()}});
        QVERIFY(station.nextPoll());
        QCOMPARE(station.kitchen.jobs().size(), 1);
    }

    void twoSlotsWithOneKeyStartOnlyTheFirst() {
        Station station;
        // The first slot names no station and is read as kitchen, so both have the key
        // "/pre-order/42#kitchen". The second is left out while the first is in flight. It carries
        // the bar items so that the paper shows which one was printed.
        station.setPreOrders({preOrder("/pre-order/42", {QJsonObject{{"printerId", "pr-kueche"}, {"items", kitchenItems()}},
                                                         slot("kitchen", "pr-kueche", barItems())})});
        QVERIFY(station.firstPoll());
        QCOMPARE(station.kitchen.jobs().size(), 1);
        QVERIFY(station.paper(station.kitchen).contains("{B} 2x Zwiebelrostbraten"));
    }

    void aFailedPollLogsAndTheNextTickAsksAgain() {
        Station station;
        // A failed request must end only this poll: the timer goes on, and the next tick prints
        // the slot without a new start.
        station.env.backend().setFault(duePath, failing(503));
        LogCapture log;
        QVERIFY(station.firstPoll());
        QVERIFY(log.contains("[PreOrderAutoPrint] Polling fehlgeschlagen: "));
        station.env.backend().clearFault(duePath);
        station.setPreOrders({preOrder("/pre-order/42", {slot("kitchen", "pr-kueche", kitchenItems())})});
        QVERIFY(station.nextPoll());
        QCOMPARE(station.kitchen.jobs().size(), 1);
    }

    // Pre-order slips go to a network printer: the device's own LAN printer only while it takes
    // kitchen and bar slips, otherwise the station's printer of the POS settings; a device with
    // a Windows or Bluetooth printer prints them there too.
    void theDevicesSettingsChooseTheNetworkPrinter_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("switchOn");
        QTest::addColumn<bool>("onTheDevice");
        QTest::newRow("LAN, switch on: the device's") << "network" << true << true;
        QTest::newRow("LAN, switch off: the kitchen's") << "network" << false << false;
        QTest::newRow("USB, switch on: the kitchen's") << "usb" << true << false;
        QTest::newRow("Bluetooth, switch on: the kitchen's") << "bluetooth" << true << false;
    }
    void theDevicesSettingsChooseTheNetworkPrinter() {
        QFETCH(QString, type);
        QFETCH(bool, switchOn);
        QFETCH(bool, onTheDevice);
        Station station;
        FakePrinter device;
        QVERIFY(device.start() != 0);
        station.storeDevice(type, switchOn, QStringLiteral("127.0.0.1"), device.serverPort());
        station.setPreOrders({preOrder("/pre-order/42", {slot("kitchen", "pr-kueche", kitchenItems())})});
        QVERIFY(station.firstPoll());
        // The mark is expected in every row, whichever printer took the slip. The two counts after
        // it show that exactly one of them did.
        QTRY_COMPARE(station.marks("42").size(), 1);
        QCOMPARE(device.jobs().size(), onTheDevice ? 1 : 0);
        QCOMPARE(station.kitchen.jobs().size(), onTheDevice ? 0 : 1);
    }

    // No printer for a due slot (the device's own LAN printer without an address): one staying
    // message over three polls, which goes when a later poll prints the slot.
    void aSlotWithoutAPrinterIsToldOnce() {
        Station station;
        FakePrinter device;
        QVERIFY(device.start() != 0);
        station.storeDevice(QStringLiteral("network"), true, QString(), 9100);
        station.setPreOrders({preOrder("/pre-order/42", {slot("kitchen", "pr-kueche", kitchenItems())})});
        MessageCenter &messages = station.env.services().messages();
        ShownMessages shown(messages);
        LogCapture log;

        QVERIFY(station.firstPoll());
        QVERIFY(station.nextPoll());
        QVERIFY(station.nextPoll());
        // Each of the three polls tries the slot again and logs it, but only the first shows a
        // message. The missing mark also shows that the slip was not sent to the kitchen printer
        // of the POS settings instead.
        QCOMPARE(log.lines().filter("Kein Netzwerk-Drucker auflösbar").size(), 3);
        QCOMPARE(shown.all, QStringList{"Küchenbon (Vorbestellung für 09:05) nicht gedruckt | Tisch 12: 2x "
                                        "Zwiebelrostbraten\nBitte Drucker prüfen und erneut drucken."});
        QVERIFY(messages.showing());
        QCOMPARE(messages.actionLabel(), QStringLiteral("Erneut drucken"));
        QCOMPARE(station.marks("42").size(), 0);

        station.moveDevicePrinterTo(device.serverPort());
        QVERIFY(station.nextPoll());
        QTRY_COMPARE(station.marks("42").size(), 1);
        QCOMPARE(device.jobs().size(), 1);
        QVERIFY(!messages.showing()); // printed after all: the message went
        QVERIFY(station.controller().toldKeys().isEmpty());
    }

    // "Erneut drucken" prints the slot under the poll's in-flight key: whichever starts second
    // while the other runs prints nothing, so one slip reaches the kitchen and one mark the backend.
    void printingAgainAndAPollPrintOneSlip_data() {
        QTest::addColumn<bool>("staffFirst");
        QTest::newRow("staff press first, a poll comes meanwhile") << true;
        QTest::newRow("a poll prints, staff press meanwhile") << false;
    }
    void printingAgainAndAPollPrintOneSlip() {
        QFETCH(bool, staffFirst);
        Station station;
        FakePrinter device;
        QVERIFY(device.start() != 0);
        station.storeDevice(QStringLiteral("network"), true, QString(), 9100);
        station.setPreOrders({preOrder("/pre-order/42", {slot("kitchen", "pr-kueche", kitchenItems())})});
        MessageCenter &messages = station.env.services().messages();
        ShownMessages shown(messages);
        QVERIFY(station.firstPoll());
        QTRY_VERIFY(messages.showing() && messages.current()->action);
        // A copy, because the message and its action can be gone once the poll has printed the
        // slot. It stands for a press that comes just as the slip is printing.
        const std::function<void()> printAgain = messages.current()->action->onPressed;
        station.moveDevicePrinterTo(device.serverPort());
        // The mark answers late: the slot stays in flight after its slip is out.
        FakeFault slowMark;
        slowMark.delayMs = 1500;
        station.env.backend().setFault(QStringLiteral("/api/pos/pre-orders/42/mark-printed"), slowMark);
        // The id as the backend wrote it, "#" and the slot. Poll and staff press share this key,
        // and that alone keeps the two from printing the same slip.
        const QString key = QStringLiteral("/pre-order/42#kitchen");

        if (staffFirst) {
            messages.pressAction();
            QTRY_COMPARE(device.closedConnections(), 1);
            QVERIFY(station.controller().inFlightKeys().contains(key));
            station.timers->advance(30s); // the poll finds the slot in flight and leaves it
        } else {
            station.timers->advance(30s);
            QTRY_COMPARE(device.closedConnections(), 1);
            QVERIFY(station.controller().inFlightKeys().contains(key));
            printAgain();
            QTRY_VERIFY(shown.count("der Vorbestellung wird gerade gedruckt") == 1);
        }
        QVERIFY(station.settled());
        // The staff press runs as a job of its own, which settled() does not watch. Waiting until
        // no job is pending lets its message appear before the messages are counted.
        QTRY_COMPARE(station.env.services().jobs().pending(), 0);
        QCOMPARE(device.jobs().size(), 1);
        QCOMPARE(station.marks("42").size(), 1);
        // Only a press by staff is answered with a success message; a slip printed by the poll
        // stays silent.
        QCOMPARE(shown.count("Küchenbon wurde gedruckt"), staffFirst ? 1 : 0);
        QCOMPARE(shown.count("Küchenbon (Vorbestellung für"), 1); // the message that the slot did not print
    }

    void disposedOrDroppedControllersNeverPoll() {
        Station station;
        PreOrderAutoPrintController &controller = station.controller();
        controller.start();
        // Stops one second before the first poll would come. The two minutes after dispose() span
        // the first poll and several periodic ticks, so a timer that survived would show up in the
        // request count.
        station.timers->advance(4s);
        controller.dispose();
        controller.start(); // no effect once disposed
        station.timers->advance(2min);
        QCOMPARE(station.requests(duePath), 0);

        // A change of server drops every controller with its timers.
        station.controller("nord").start();
        emit station.env.services().serverChanged();
        QCOMPARE(station.env.services().preOrderAutoPrintControllers().count(), 0);
        // Checks single-shot and periodic timers together: dropping the controllers must also take
        // the pending first poll of "nord", which has not fired yet.
        QCOMPARE(station.timers->activeTimers(), 0);
        station.timers->advance(2min);
        QCOMPARE(station.requests(duePath), 0);
    }
};

} // namespace tst_pre_order_auto_print

// Supplies main(). The .moc include after it is needed because the Q_OBJECT class is defined in
// this source file and not in a header; without it the class's meta-object code would be missing
// at link time.
QTEST_MAIN(tst_pre_order_auto_print::TestPreOrderAutoPrint)
#include "tst_pre_order_auto_print.moc"
