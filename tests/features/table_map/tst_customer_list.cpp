// The customer section of the table map: the cards (open cart's size and amount, "Aktiv"), the
// search and its result line, taps and long presses; and the new-customer dialog: its rules,
// the request, the reload of the map data, a second press and a failure.
#include "core/error/error_info.h"
#include "core/models/map_data.h"
#include "core/utils/json.h"
#include "features/table_map/customer_list.h"
#include "features/table_map/seat_menu.h"
#include "map_seat_fixture.h"
#include "shared/widgets/new_customer_dialog_state.h"

#include <QJsonDocument>
#include <QSignalSpy>

namespace tst_customer_list {

using namespace MapSeatFixture;

namespace {
MapData customers() {
    const QJsonObject data{
        {"branch", QJsonObject{{"id", "/branch/b1"}, {"name", "Filiale"}}},
        {"sections", QJsonArray{QJsonObject{{"id", "b1-customers-bookings"}, {"name", "Kunden"}}}},
        {"seats", QJsonArray{QJsonObject{{"id", "/seat/customer-1"}, {"name", "Anna Huber"}},
                             QJsonObject{{"id", "/seat/customer-2"}, {"name", "Meier"}},
                             QJsonObject{{"id", "/seat/customer-3"}, {"name", "Bäckerei Sommer"}},
                             QJsonObject{{"id", "/seat/customer-4"}, {"name", "Leer"}}}},
        {"carts", QJsonArray{cart("c1", "customer-1", "active",
                                  {line("Pils", 1, 4.8), line("Brot", 2, 2.5), line("Wein", 1, 6.2)}),
                             cart("c2", "/seat/customer-2", "completed", {line("Pils", 1, 4.8)}),
                             cart("c4", "/seat/customer-4", "active", {})}}};
    return MapData::fromJson(JsonText::parse(QJsonDocument(data).toJson()));
}

QStringList column(const QList<CustomerList::Card> &cards) {
    QStringList out;
    for (const CustomerList::Card &card : cards)
        out.append(card.name);
    return out;
}
} // namespace

class TestCustomerList : public QObject {
    Q_OBJECT

    Map map;

    QList<FakeRequest> creations() {
        QList<FakeRequest> out;
        for (const FakeRequest &request : map.backend().requestsTo("/api/pos/customers")) {
            if (request.method == "POST")
                out.append(request);
        }
        return out;
    }

    NewCustomerDialogState *openDialog() {
        map.state->showCreateCustomerDialog();
        NewCustomerDialogState *dialog = nullptr;
        if (!QTest::qWaitFor([&] { return (dialog = map.dialogs().top<NewCustomerDialogState>()) != nullptr; }, 2000))
            return nullptr;
        return dialog;
    }

private slots:
    void init() { map.create(); }
    void cleanup() { map.reset(); }

    // The number of lines, not of units, and the amount of the active cart; a completed cart or
    // an empty one leaves the customer without an open cart.
    void cards() {
        const MapData data = customers();
        const QList<CustomerList::Card> cards = CustomerList::cards(data.seats, data, QString());
        QCOMPARE(cards.size(), 4);
        QVERIFY(cards.at(0).occupied);
        QCOMPARE(cards.at(0).subtitle, QStringLiteral("3 Artikel • € 16.00"));
        for (int i = 1; i < 4; ++i) {
            QVERIFY(!cards.at(i).occupied);
            QCOMPARE(cards.at(i).subtitle, QStringLiteral("Kein offener Warenkorb"));
        }
    }

    void search_data() {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("found");
        QTest::addColumn<QString>("result");
        QTest::newRow("a blank") << " " << QStringList({"Anna Huber", "Bäckerei Sommer"}) << "2 Ergebnisse";
        QTest::newRow("one") << "MEI" << QStringList({"Meier"}) << "1 Ergebnis";
        QTest::newRow("umlaut upper case") << "BÄCK" << QStringList({"Bäckerei Sommer"}) << "1 Ergebnis";
        QTest::newRow("none") << "xyz" << QStringList() << "0 Ergebnisse";
    }
    void search() {
        QFETCH(QString, search);
        const MapData data = customers();
        const QList<CustomerList::Card> cards = CustomerList::cards(data.seats, data, search);
        QTEST(column(cards), "found");
        QTEST(CustomerList::resultText(cards.size()), "result");
    }

    void emptyTexts() {
        QCOMPARE(CustomerList::emptyText(QString()), QStringLiteral("Keine Kunden vorhanden"));
        QCOMPARE(CustomerList::emptyText("x"), QStringLiteral("Keine Kunden gefunden"));
    }

    // The list of the map: its section's seats; a tap opens order entry for the customer's
    // seat, a long press on a free customer opens nothing, on an occupied one the seat menu.
    void listOfTheMap() {
        map.backend().state()["carts"] = QJsonArray{
            cart("c9", "/seat/customer-k1", "active", {line("Pils", 2, 4.8)})};
        map.open();
        map.state->selectTab("__customers__");
        QTRY_COMPARE(map.state->currentSectionKind(), QStringLiteral("customers"));
        CustomerListState list;
        list.setMap(map.state);
        QCOMPARE(list.cards().size(), 1);
        QCOMPARE(list.cards().first().toMap().value("subtitle").toString(), QStringLiteral("1 Artikel • € 9.60"));
        // A reload with the same customers leaves the cards alone (the list keeps its place).
        QSignalSpy cardChanges(&list, &CustomerListState::changed);
        map.app().mapDataProvider().invalidate("b1");
        map.settle();
        QCOMPARE(cardChanges.size(), 0);
        list.setSearchText("zzz");
        QVERIFY(list.cards().isEmpty());
        QCOMPARE(list.resultText(), QStringLiteral("0 Ergebnisse"));
        QCOMPARE(list.emptyText(), QStringLiteral("Keine Kunden gefunden"));
        list.setSearchText(QString());

        list.longPress("/seat/customer-k1");
        QTRY_VERIFY(map.dialogs().top<SeatMenuState>());
        QCOMPARE(map.dialogs().top<SeatMenuState>()->amountText(), QStringLiteral("€ 9.60"));
        map.dialogs().top()->dismiss();
        QTest::qWait(20);

        list.open("/seat/customer-k1");
        QTRY_COMPARE(map.router->currentLocation(), QStringLiteral("/order/b1/customer-k1"));
    }

    void freeCustomerHasNoMenu() {
        map.open();
        map.state->selectTab("__customers__");
        QTRY_COMPARE(map.state->currentSectionKind(), QStringLiteral("customers"));
        map.state->longPressSeat("/seat/customer-k1");
        QTest::qWait(20);
        QVERIFY(!map.dialogs().top());
    }

    void validation_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("company");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("error");
        QTest::newRow("business without company") << "business" << "  " << "Max" << "Huber" << "Firmenname ist erforderlich";
        QTest::newRow("business with company") << "business" << "Rebstock" << "" << "" << "";
        QTest::newRow("private without names") << "private" << "Rebstock" << " " << "" << "Vorname oder Nachname ist erforderlich";
        QTest::newRow("private, last name only") << "private" << "" << "" << "Huber" << "";
        QTest::newRow("private, first name only") << "private" << "" << "Anna" << "" << "";
    }
    void validation() {
        QFETCH(QString, type);
        QFETCH(QString, company);
        QFETCH(QString, first);
        QFETCH(QString, last);
        QTEST(NewCustomerDialogState::validationError(type, company, first, last).value_or(QString()), "error");
    }

    // A refused form sends nothing and says why in a red snack bar; the dialog stays.
    void refusedFormSendsNothing() {
        map.open();
        NewCustomerDialogState *dialog = openDialog();
        QVERIFY(dialog);
        dialog->setFields("business", " ", "Max", "Huber");
        await(dialog->createCustomer());
        QCOMPARE(map.snackBar(), QStringLiteral("Firmenname ist erforderlich"));
        QCOMPARE(map.messages().current()->background, ErrorColors::red);
        QVERIFY(creations().isEmpty());
        QCOMPARE(map.dialogs().top<NewCustomerDialogState>(), dialog);
        dialog->cancel();
        QTest::qWait(20);
        QVERIFY(creations().isEmpty());
    }

    // Only a last name: the body in the backend's order, the dialog closes without a message,
    // the map data loads again and shows the new customer's seat. A second press while the
    // request runs sends nothing.
    void createsTheCustomer() {
        map.open();
        map.backend().setFault("/api/pos/customers", FakeFault::delayed(2000), "POST"); // still running at the second press
        const int loads = map.mapLoads();
        NewCustomerDialogState *dialog = openDialog();
        dialog->setFields("private", "", "  ", " Huber ");
        dialog->create();
        QTRY_VERIFY(dialog->isCreating());
        dialog->create();
        QTRY_VERIFY(!map.dialogs().top());
        QCOMPARE(creations().size(), 1);
        QCOMPARE(creations().first().body, QByteArray("{\"type\":\"private\",\"lastName\":\"Huber\",\"isActive\":true}"));
        QVERIFY(!map.messages().showing());
        QTRY_COMPARE(map.mapLoads(), loads + 1);
        map.settle();
        map.state->selectTab("__customers__");
        QTRY_VERIFY(column(CustomerList::cards(map.state->mapView().currentSeats, *map.state->mapData(), QString()))
                        .contains("Huber"));
    }

    void failureKeepsTheInput() {
        map.open();
        map.backend().setFault("/api/pos/customers", FakeFault::answering(500), "POST");
        const int loads = map.mapLoads();
        NewCustomerDialogState *dialog = openDialog();
        dialog->setFields("business", "Rebstock GmbH", "", "", "info@rebstock.example", "");
        dialog->create();
        QTRY_COMPARE(map.snackBar(), QStringLiteral("Fehler: Exception: Failed to create customer: 500"));
        QCOMPARE(map.dialogs().top<NewCustomerDialogState>(), dialog);
        QVERIFY(!dialog->isCreating());
        QCOMPARE(dialog->property("companyName").toString(), QStringLiteral("Rebstock GmbH"));
        QCOMPARE(dialog->draft().email.value_or(QString()), QStringLiteral("info@rebstock.example"));
        QCOMPARE(map.mapLoads(), loads);
        dialog->cancel();
        QTest::qWait(20);
    }
};

} // namespace tst_customer_list

QTEST_MAIN(tst_customer_list::TestCustomerList)
#include "tst_customer_list.moc"
