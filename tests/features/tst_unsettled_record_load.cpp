// A record of unsettled requests damaged on disk never stops the till: an entry whose field (one
// its road or the holds of its kind read) has another type than its road writes is kept aside
// when the till starts, in a file of its own as it was read; the till says so in a message that
// stays, the entry's place asks "Zuerst prüfen" where it can be read, the good entry beside it
// still holds, and every table, the seat menu and the form of a damaged send open as staff
// would open them. An entry as its road writes it loads as before. A re-read time far ahead holds
// its place no longer than its road's delay after the start.
#include "core/dialogs/dialog_service.h"
#include "core/services/unsettled_requests.h"
#include "fake_timer_source.h"
#include "features/expenses/expenses_screen_state.h"
#include "features/order/voucher_sale_state.h"
#include "features/table_map/map_transfer_dialog_state.h"
#include "features/table_map/seat_menu.h"
#include "features/table_map/table_map_screen_state.h"
#include "order/order_road_fixture.h"
#include "shared/widgets/confirm_dialog_state.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tst_unsettled_record_load {

using namespace std::chrono_literals;
using namespace OrderRoad;

namespace {

const QString specialSeat = QStringLiteral("special-eigenverbrauch-mitte");
const QString voucherSeat = QStringLiteral("special-voucher-mitte");

// An entry of `kind` as its road writes it, sent at `sentAt` to `server`; its label names it.
Json goodEntry(const QString &kind, const QString &server, const QDateTime &sentAt) {
    const std::string sent = sentAt.toUTC().toString(Qt::ISODateWithMs).toStdString();
    const std::string recheck = sentAt.addSecs(65).toUTC().toString(Qt::ISODateWithMs).toStdString();
    Json entry{{"key", ""},        {"kind", kind.toStdString()}, {"state", "unsettled"}, {"askReason", "none"},
               {"server", server.toStdString()}, {"branch", "mitte"}, {"seat", ""}, {"cartId", ""},
               {"invoiceId", ""},  {"invoiceNumber", ""},          {"staffId", "s-anna"},  {"sentAt", sent},
               {"recheckAt", recheck}, {"label", ""},              {"waitText", "bitte warten"}, {"details", Json::object()}};
    const Json cartT4{{"id", "cart-t4"}, {"seatId", "/seat/t4"}, {"items", Json::array()},
                      {"createdAt", "x"}, {"updatedAt", "y"}, {"status", "active"}};
    if (kind == "payment") {
        entry["key"] = "checkout|mitte|t4";
        entry["seat"] = "t4";
        entry["cartId"] = "cart-t4";
        entry["label"] = "Zahlung Tisch 4 (€12,50)";
        entry["details"] = Json{{"run", "run-before"},
                                {"prefix", "Fehler beim Abschließen: "},
                                {"reason", "Zeitüberschreitung"},
                                {"serverWords", ""},
                                {"request", Json{{"seat", "t4"}, {"payment", "pm-bar"}, {"cartId", "cart-t4"}}},
                                {"split", false},
                                {"mode", "print"},
                                {"grossTotal", 12.5},
                                {"voucherDiscount", 0},
                                {"voucherCode", nullptr},
                                {"voucherBalance", nullptr},
                                {"selectedMethodId", "pm-bar"},
                                {"isCash", true},
                                {"seatName", "Tisch 4"},
                                {"paymentMethodName", "Bar"},
                                {"cartBefore", cartT4},
                                {"before", cartT4},
                                {"paidUnits", nullptr},
                                {"sentAt", sent},
                                {"settleNotBefore", recheck},
                                {"specialBooking", false},
                                {"cardCharge", nullptr}};
    } else if (kind == "move") {
        entry["key"] = "move|mitte/t4/t30";
        entry["seat"] = "t4";
        entry["cartId"] = "cart-t4";
        entry["label"] = "Umbuchen von Tisch 4 zu Tisch 30";
        entry["details"] = Json{{"branchId", "mitte"},
                                {"sourceSeat", "/seat/t4"},
                                {"sourceName", "Tisch 4"},
                                {"targetSeat", "/seat/t30"},
                                {"targetName", "Tisch 30"},
                                {"sourceCart", Json{{"id", "cart-t4"}, {"updatedAt", "y"}, {"items", Json::array()}}},
                                {"targetCart", nullptr}};
    } else if (kind == "cancel") {
        entry["key"] = "invoice-correction|cancel|o51";
        entry["invoiceId"] = "o51";
        entry["invoiceNumber"] = "RE-1051";
        entry["label"] = "Stornieren von RE-1051";
        entry["details"] = Json{{"branchId", "mitte"}, {"seatId", "/seat/t4"}, {"seatName", "Tisch 4"},
                                {"paymentMethod", ""}, {"paymentMethodBefore", ""}};
    } else if (kind == "dayClosing") {
        entry["key"] = "closure-day|mitte";
        entry["label"] = "Tagesabschluss";
        entry["details"] = Json{{"branchId", "mitte"}, {"date", "2026-12-14"}, {"staffName", "Anna Berger"},
                                {"before", Json::array({"/turnover/t1"})}, {"print", false}};
    } else if (kind == "shiftClosure") {
        entry["key"] = "closure-shift|mitte";
        entry["label"] = "Zwischenabschluss";
        entry["details"] = Json{{"branchId", "mitte"}, {"date", "2026-12-14"}, {"staffNames", Json::array({"Anna Berger"})},
                                {"before", Json::array()}, {"print", false}};
    } else if (kind == "voucherSale") {
        entry["key"] = "voucher-sale|mitte";
        entry["label"] = "Gutscheinverkauf über €25,00";
        entry["details"] = Json{{"seatId", "/seat/" + voucherSeat.toStdString()}, {"type", "value"}, {"amount", 25},
                                {"formAmount", 25}, {"paymentName", "Bar"}, {"showTableName", true}, {"send", "send-1"}};
    } else if (kind == "expense") {
        entry["key"] = "expense|mitte";
        entry["label"] = "Ausgabe €12,50";
        entry["details"] = Json{{"amount", 12.5}, {"send", "send-2"}};
    } else if (kind == "specialBooking") {
        entry["key"] = "special-booking|mitte|" + specialSeat.toStdString();
        entry["seat"] = specialSeat.toStdString();
        entry["cartId"] = "cart-special";
        entry["label"] = "Sonderbuchung Eigenverbrauch (€9,60)";
        entry["details"] = Json{{"seatId", "/seat/" + specialSeat.toStdString()}, {"type", "eigenverbrauch"},
                                {"total", 9.6}, {"send", "send-3"}};
    }
    return entry;
}

} // namespace

class TestUnsettledRecordLoad : public OrderRoadFixture {
    Q_OBJECT

    FakeTimerSource *timers = nullptr;

    UnsettledRequests &record() { return app().unsettledRequests(); }
    QDir recordFolder() { return QFileInfo(record().filePath()).dir(); }
    QStringList keptAside() {
        return recordFolder().entryList({QStringLiteral("unsettled-requests.kept-aside-*.json")}, QDir::Files);
    }

    // The till is stopped with `entries` in its record file and started again; staff sign in.
    void restartWith(const QList<Json> &entries) {
        Json requests = Json::array();
        for (const Json &entry : entries)
            requests.push_back(entry);
        {
            QFile file(record().filePath());
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(JsonText::dump(Json{{"version", 1}, {"requests", requests}}));
        }
        router.reset();
        env->restartServices([this](AppServices &services) {
            auto fake = std::make_unique<FakeTimerSource>(&env->clock());
            timers = fake.get();
            services.useTimers(std::move(fake));
        });
    }

    OrderScreenState *openOrderScreen(const QString &seat) {
        router = std::make_unique<AppRouter>(RedirectInputs{true, RouteSession{true, false, "/branch/mitte", "s-anna"}});
        router->go(RoutePaths::order("mitte", seat));
        auto *order = new OrderScreenState(router.get());
        order->setPage(router->currentPage());
        order->bind(app());
        [&] { QTRY_VERIFY(!order->isLoadingCart()); }();
        return order;
    }

    // The table map's seat menu of `seat`, "Tisch umbuchen" chosen: what the map then opens.
    void chooseMoveInSeatMenu(const QString &seat) {
        router = std::make_unique<AppRouter>(RedirectInputs{true, RouteSession{true, false, "/branch/mitte", "s-anna"}});
        router->go(RoutePaths::map("mitte"));
        auto *map = new TableMapScreenState(router.get());
        map->setBranchId("mitte");
        map->setPage(router->currentPage());
        map->bind(app());
        [&] { QTRY_VERIFY(app().mapDataProvider().peek("mitte").hasData()); }();
        map->longPressSeat(seat);
        [&] { QTRY_VERIFY(app().dialogs().top<SeatMenuState>()); }();
        app().dialogs().top<SeatMenuState>()->choose(SeatMenu::transfer);
    }

    // The send of the form `kind` is tapped: its question, cancelled.
    void tapSendAndCancelTheQuestion(const QString &kind) {
        if (kind == "voucherSale") {
            OrderScreenState *voucher = openOrderScreen(voucherSeat);
            [&] { QTRY_VERIFY(voucher->voucherSale()->selectedPaymentMethod()); }();
            voucher->voucherSale()->setAmountText(QStringLiteral("25"));
            voucher->voucherSale()->sell();
        } else if (kind == "specialBooking") {
            openOrderScreen(specialSeat)->pay();
        } else {
            router = std::make_unique<AppRouter>(RedirectInputs{true, RouteSession{true, false, "/branch/mitte", "s-anna"}});
            router->go(QStringLiteral("/map/mitte"));
            router->push(QStringLiteral("/expenses/mitte"));
            auto *expenses = new ExpensesScreenState(router.get());
            expenses->setPage(router->currentPage());
            expenses->bind(app());
            QTRY_VERIFY(!expenses->isLoading());
            return; // its send is behind a PIN: opened, it reads its gate
        }
        ConfirmDialogState *question = nullptr;
        QTRY_VERIFY((question = app().dialogs().top<ConfirmDialogState>()) != nullptr);
        QCOMPARE(question->title(), QStringLiteral("Zuerst prüfen"));
        question->cancel();
        QTest::qWait(50);
    }

private slots:
    void init() {
        setUpRoad();
        setPosSettings("printer-only", false);
    }
    void cleanup() { tearDownRoad(); }

    // Each kind with a field of another type than its road writes, beside a good payment of Tisch
    // 2; and each kind as its road writes it, which loads as before.
    void aDamagedEntryNeverStopsTheTill_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("field"); // a JSON pointer into the entry; empty: as written
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("placeAsks");
        for (const char *kind : {"payment", "move", "cancel", "dayClosing", "shiftClosure", "voucherSale", "expense",
                                 "specialBooking"})
            QTest::addRow("%s as its road writes it", kind) << QString(kind) << QString() << QByteArray() << false;
        const QList<std::tuple<const char *, const char *, const char *, bool>> spoiled{
            {"payment", "/details/run", "7", true},
            {"payment", "/details/request/seat", "4", true},
            {"payment", "/details/grossTotal", "\"12,50\"", true},
            {"payment", "/details/before/items", "{}", true},
            {"payment", "/details/settleNotBefore", "0", true},
            {"payment", "/details/cardCharge", "\"ja\"", true},
            {"payment", "/details", "\"kaputt\"", true},
            {"payment", "/seat", "4", false},
            {"move", "/details/targetSeat", "30", true},
            {"move", "/details/sourceSeat", "4", true},
            {"move", "/details/sourceCart/items", "{}", true},
            {"move", "/details/targetCart", "\"Tisch 30\"", true},
            {"cancel", "/details/seatId", "4", true},
            {"cancel", "/details/paymentMethodBefore", "false", true},
            {"dayClosing", "/details/before", "[1]", true},
            {"dayClosing", "/details/print", "\"ja\"", true},
            {"shiftClosure", "/details/staffNames", "\"Anna Berger\"", true},
            {"voucherSale", "/details/send", "5", true},
            {"voucherSale", "/details/amount", "\"25\"", true},
            {"expense", "/details/send", "5", true},
            {"specialBooking", "/details/send", "5", true},
            {"specialBooking", "/details/total", "\"9,60\"", true},
            {"specialBooking", "/details/type", "1", true},
        };
        for (const auto &[kind, field, value, placeAsks] : spoiled)
            QTest::addRow("%s %s: %s", kind, field, value)
                << QString(kind) << QString(field) << QByteArray(value) << placeAsks;
    }
    void aDamagedEntryNeverStopsTheTill() {
        QFETCH(QString, kind);
        QFETCH(QString, field);
        QFETCH(QByteArray, value);
        QFETCH(bool, placeAsks);
        seatCart({line("p-pils", "Pils vom Fass 0,5 l", 4.8, 2, 20, 2)}, QStringLiteral("t4"));
        seatCart({line("p-pils", "Pils vom Fass 0,5 l", 4.8, 2, 20)}, specialSeat);
        const QString server = app().apiConfig().baseUrl();
        const QDateTime now = env->clock().now();
        Json good = goodEntry(QStringLiteral("payment"), server, now);
        good["key"] = "checkout|mitte|t2";
        good["seat"] = "t2";
        good["label"] = "Zahlung Tisch 2 (€8,40)";
        Json entry = goodEntry(kind, server, now);
        const QString key = QString::fromStdString(entry["key"].get<std::string>());
        const QString label = QString::fromStdString(entry["label"].get<std::string>());
        if (!field.isEmpty())
            entry[Json::json_pointer(field.toStdString())] = JsonText::parse(value);

        restartWith({good, entry});
        const QString said = app().messages().message();
        signIn();

        // The good payment of Tisch 2 holds as before.
        QCOMPARE(record().seatHold("mitte", "t2")->key, QStringLiteral("checkout|mitte|t2"));
        const std::optional<UnsettledRequest> kept = record().find(key);
        if (field.isEmpty()) {
            QVERIFY(kept && !kept->isKeptAside());
            QCOMPARE(kept->label, label);
            QVERIFY(keptAside().isEmpty());
        } else {
            // Said in a message that stays, kept aside as it was read, its place asking first.
            QVERIFY2(said.startsWith(QStringLiteral("Ein Eintrag der Liste ungeklärter Buchungen war beschädigt")) &&
                         said.contains(label),
                     qPrintable(said));
            QCOMPARE(keptAside().size(), 1);
            QFile aside(recordFolder().filePath(keptAside().constFirst()));
            QVERIFY(aside.open(QIODevice::ReadOnly));
            QVERIFY(JsonText::parse(aside.readAll()) == entry);
            QCOMPARE(kept.has_value(), placeAsks);
            if (kept) {
                QVERIFY(kept->isKeptAside() && !kept->holds());
                QCOMPARE(kept->state, UnsettledRequest::State::askFirst);
            }
            QVERIFY(!record().seatHold("mitte", "t4"));
        }

        // Every table opens: a third table's order screen and seat menu, and the tables the entry names.
        QCOMPARE(openOrderScreen("theke")->cartItemCount() > 0, true);
        chooseMoveInSeatMenu("/seat/theke");
        QTRY_VERIFY(app().dialogs().top<MapTransferDialogState>());
        app().dialogs().top<MapTransferDialogState>()->dismiss();
        if (kind == "move") {
            QCOMPARE(openOrderScreen("t30")->seatOnHold(), field.isEmpty());
            QCOMPARE(openOrderScreen("t4")->seatOnHold(), field.isEmpty());
            if (!field.isEmpty()) {
                // The table the move left from asks before it is moved again.
                chooseMoveInSeatMenu("/seat/t4");
                ConfirmDialogState *question = nullptr;
                QTRY_VERIFY((question = app().dialogs().top<ConfirmDialogState>()) != nullptr);
                QCOMPARE(question->title(), QStringLiteral("Zuerst prüfen"));
                question->cancel();
                QTest::qWait(50);
                QVERIFY(!app().dialogs().top<MapTransferDialogState>());
            }
        }
        if (field == "/details/send") {
            tapSendAndCancelTheQuestion(kind);
            QVERIFY(backend().requestsTo("/api/pos/voucher/sell").isEmpty());
            QVERIFY(backend().requestsTo("/api/pos/special-order").isEmpty());
        }
    }

    // A voucher sale whose re-read time lies far ahead (a clock that was off when it was sent) is
    // read by its road at the earliest of that time, its send plus the road's delay (65 s) and
    // the start plus that delay: at once when it was sent long ago, one delay after the start when
    // it was sent "tomorrow".
    void aReReadTimeFarAheadIsReadAtStart_data() {
        QTest::addColumn<int>("sentAfterStartSeconds");
        QTest::addColumn<int>("readAfterStartSeconds");
        QTest::newRow("re-read time in 9999, sent ten minutes ago: read at once") << -600 << 0;
        QTest::newRow("sent and re-read a day ahead: read 65 s after the start") << 86400 << 65;
    }
    void aReReadTimeFarAheadIsReadAtStart() {
        QFETCH(int, sentAfterStartSeconds);
        QFETCH(int, readAfterStartSeconds);
        const QDateTime start = env->clock().now();
        Json sale = goodEntry(QStringLiteral("voucherSale"), app().apiConfig().baseUrl(),
                              start.addSecs(sentAfterStartSeconds));
        if (sentAfterStartSeconds < 0)
            sale["recheckAt"] = "9999-12-31T23:00:00.000Z";
        else
            sale["recheckAt"] = start.addSecs(sentAfterStartSeconds + 65).toUTC().toString(Qt::ISODateWithMs).toStdString();
        restartWith({sale});
        const QString key = QStringLiteral("voucher-sale|mitte");
        QCOMPARE(record().find(key)->recheckAt, start.addSecs(std::min(sentAfterStartSeconds, 0) + 65));
        const auto listReads = [this] { return backend().requestsTo("/api/pos/orders/mitte").size(); };
        if (readAfterStartSeconds > 0) {
            timers->advance(std::chrono::seconds(readAfterStartSeconds - 1));
            QTest::qWait(100);
            QCOMPARE(listReads(), 0);
            QVERIFY(record().find(key)->holds());
        }
        timers->advance(std::chrono::seconds(readAfterStartSeconds > 0 ? 1 : 0));
        QTRY_COMPARE(listReads(), 1);
        QTRY_COMPARE(record().find(key)->state, UnsettledRequest::State::askFirst);
    }
};

} // namespace tst_unsettled_record_load

QTEST_MAIN(tst_unsettled_record_load::TestUnsettledRecordLoad)
#include "tst_unsettled_record_load.moc"
