// The pre-order list as pure rules: which pre-orders the time, status and search filters keep and
// in which order; the texts of due times, relative times, statuses, amounts, the summary and the
// empty list; the cards with their chips; the menus' entries and marks; the search kept through
// refreshes; the details dialog's lines and the date picker's range.
#include "core/utils/clock.h"
#include "core/utils/json.h"
#include "features/table_map/pre_order_date_picker_state.h"
#include "features/table_map/pre_order_details_dialog_state.h"
#include "features/table_map/pre_order_filter.h"
#include "features/table_map/pre_order_list_model.h"
#include "features/table_map/pre_order_texts.h"

#include <QTest>

namespace tst_pre_order_list {

namespace {
// A Friday noon, local time: "today" is 14.03.2025 wherever the tests run.
const QDateTime now(QDate(2025, 3, 14), QTime(12, 0));

// Stands in for the system clock in the model tests, so that due times built relative to the
// constant keep the same distance however long the run takes.
class FixedClock final : public Clock {
public:
    // The qualified name is needed: inside the class a plain "now" would mean this method and not
    // the constant.
    QDateTime now() const override { return tst_pre_order_list::now; }
};

// Writes the instant in UTC, while the tests state their times in local time. The code under test
// must therefore convert back before it compares days or prints a clock time.
QString at(const QDateTime &time) { return time.toUTC().toString(Qt::ISODateWithMs); }
// Negative minutes give a time in the past, for example -14 gives 11:46 local time.
QString inMinutes(qint64 minutes) { return at(now.addSecs(minutes * 60)); }

// Quantity and price are stored as floating-point numbers, so a quantity of 2 arrives as 2.0 and
// the texts still have to show "2x".
Json item(const char *name, double quantity, double price) {
    return Json{{"productName", name}, {"quantity", quantity}, {"price", price}};
}

// Leaving out the due time or the status keeps the field unset, which is a different case from an
// empty or unknown text. The id is reused in the name and in preOrderId, so rows can be told apart
// by id alone.
Seat preOrder(const QString &id, std::optional<QString> scheduledFor, std::optional<QString> status = std::nullopt) {
    Seat s;
    s.id = id;
    s.name = QStringLiteral("Vorbestellung ") + id;
    s.section = QStringLiteral("b1-pre-orders-bookings");
    s.preOrderId = QStringLiteral("/pre-order/") + id;
    s.preOrderScheduledFor = std::move(scheduledFor);
    s.preOrderStatus = std::move(status);
    return s;
}

QStringList ids(const QList<Seat> &seats) {
    QStringList out;
    for (const Seat &seat : seats)
        out.append(seat.id);
    return out;
}

// An entry that lacks the key contributes an empty string, so the positions in the result still
// match those in the menu.
QStringList texts(const QVariantList &entries, const QString &key) {
    QStringList out;
    for (const QVariant &entry : entries)
        out.append(entry.toMap().value(key).toString());
    return out;
}
} // namespace

// Qt Test calls a slot whose name ends in _data to fill the table for the slot without that
// ending, then runs that slot once per row. QFETCH and QTEST look columns up by name, so names and
// types must agree in both places.
class TestPreOrderList : public QObject {
    Q_OBJECT

private slots:
    // Both bounds of every window are exclusive; a time that is missing or does not parse stays
    // under "upcoming", "today" and "all", and is dropped by "past" and a date.
    void timeFilter_data() {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("due");
        QTest::addColumn<bool>("kept");
        // Local midnight at the start of the fixed day; the "today" and date rows are measured
        // from it.
        const QDateTime midnight(now.date(), QTime(0, 0));
        // "upcoming" runs from 15 minutes before now to 60 minutes after it, without the ends. So
        // -15 is dropped and -14 kept, 59 is kept and 60 dropped.
        QTest::newRow("upcoming: 15 min ago") << "upcoming" << inMinutes(-15) << false;
        QTest::newRow("upcoming: 14 min ago") << "upcoming" << inMinutes(-14) << true;
        QTest::newRow("upcoming: in 59 min") << "upcoming" << inMinutes(59) << true;
        QTest::newRow("upcoming: in 1 h") << "upcoming" << inMinutes(60) << false;
        QTest::newRow("upcoming: untimed") << "upcoming" << QString() << true;
        QTest::newRow("upcoming: unparsable") << "upcoming" << "morgen früh" << true;
        // Because the bounds are exclusive, a pre-order due at exactly 00:00 belongs neither to
        // the day that starts then nor to the one that ends then.
        QTest::newRow("today: midnight") << "today" << at(midnight) << false;
        QTest::newRow("today: 00:01") << "today" << at(midnight.addSecs(60)) << true;
        QTest::newRow("today: 23:59") << "today" << at(QDateTime(now.date(), QTime(23, 59))) << true;
        QTest::newRow("today: next midnight") << "today" << at(midnight.addDays(1)) << false;
        QTest::newRow("today: untimed") << "today" << QString() << true;
        QTest::newRow("past: a second ago") << "past" << at(now.addSecs(-1)) << true;
        // "past" needs a time strictly before now: one second earlier counts, the same instant
        // does not.
        QTest::newRow("past: now") << "past" << at(now) << false;
        QTest::newRow("past: untimed") << "past" << QString() << false;
        QTest::newRow("date: that day") << "date:2025-03-14" << inMinutes(30) << true;
        QTest::newRow("date: its midnight") << "date:2025-03-14" << at(midnight) << false;
        QTest::newRow("date: another day") << "date:2025-03-15" << inMinutes(30) << false;
        QTest::newRow("date: untimed") << "date:2025-03-14" << QString() << false;
        // A "date:" value that cannot be read switches the time filter off altogether. Even an
        // untimed pre-order is then kept, which a readable date would drop.
        QTest::newRow("date that does not parse: no filter") << "date:xyz" << at(now.addYears(-3)) << true;
        QTest::newRow("date that does not parse: untimed") << "date:xyz" << QString() << true;
        QTest::newRow("all: untimed") << "all" << QString() << true;
        QTest::newRow("another value: no filter") << "soon" << at(now.addYears(2)) << true;
    }
    void timeFilter() {
        QFETCH(QString, filter);
        QFETCH(QString, due);
        // A null string in the table means no due time and becomes nullopt; text that does not
        // parse is passed on as it is, so both kinds of untimed seat are covered.
        const Seat seat = preOrder("p", due.isNull() ? std::nullopt : std::optional<QString>(due));
        QTEST(PreOrderFilter::matchesTime(seat, filter, now), "kept");
    }

    // Sorted by due time; untimed ones last in map order; a seat without a pre-order never shows.
    void sortedByDueTime() {
        // It is due in five minutes and so lies inside the window; only the missing preOrderId can
        // keep it out of the result.
        Seat noPreOrder = preOrder("none", inMinutes(5));
        noPreOrder.preOrderId.reset();
        const QList<Seat> seats{preOrder("untimed-a", std::nullopt), preOrder("later", inMinutes(30)), noPreOrder,
                                preOrder("overdue", inMinutes(-14)), preOrder("untimed-b", QStringLiteral("kaputt")),
                                preOrder("soon", inMinutes(10))};
        // By offset the order is -14, 10, 30. The two untimed seats follow in the order they were
        // passed in, so the sort must be stable for them, and "kaputt" counts as untimed. None has
        // a status, so all pass "open" as pending.
        QCOMPARE(ids(PreOrderFilter::filteredSeats(seats, "upcoming", "open", QString(), now)),
                 QStringList({"overdue", "soon", "later", "untimed-a", "untimed-b"}));
        // Untimed seats are dropped by "past", which leaves the one due 14 minutes ago.
        QCOMPARE(ids(PreOrderFilter::filteredSeats(seats, "past", "all", QString(), now)), QStringList({"overdue"}));
    }

    // A missing status counts as "pending"; a status outside the table only under "all" or itself.
    void statusFilter_data() {
        // A null status is turned into nullopt in the test below, while "foo" is handed on as a
        // present but unknown value.
        QTest::addColumn<QString>("status"); // null: none
        QTest::addColumn<QString>("filter");
        QTest::addColumn<bool>("kept");
        QTest::newRow("none under open") << QString() << "open" << true;
        QTest::newRow("none under pending") << QString() << "pending" << true;
        QTest::newRow("none under ready") << QString() << "ready" << false;
        // "open" is a group and not a status of its own: it takes in ready and in-preparation
        // pre-orders as well as pending ones, but not completed ones.
        QTest::newRow("ready under open") << "ready" << "open" << true;
        QTest::newRow("in preparation under open") << "in-preparation" << "open" << true;
        QTest::newRow("completed under open") << "completed" << "open" << false;
        QTest::newRow("cancelled under cancelled") << "cancelled" << "cancelled" << true;
        QTest::newRow("foo under open") << "foo" << "open" << false;
        // Only a missing status is read as pending here. An unknown one is not, although
        // statusTexts shows it with the label and colour of a pending pre-order.
        QTest::newRow("foo under pending") << "foo" << "pending" << false;
        QTest::newRow("foo under all") << "foo" << "all" << true;
        QTest::newRow("foo under foo") << "foo" << "foo" << true;
    }
    void statusFilter() {
        QFETCH(QString, status);
        QFETCH(QString, filter);
        const Seat seat = preOrder("p", std::nullopt, status.isNull() ? std::nullopt : std::optional<QString>(status));
        QTEST(PreOrderFilter::matchesStatus(seat, filter), "kept");
    }

    // Missing and unknown statuses both fall back to the pending label and colour, so a new status
    // value still gets a readable text on the card.
    void statusTexts_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("colour");
        QTest::newRow("none") << QString() << "Ausstehend" << "#FF9800";
        QTest::newRow("pending") << "pending" << "Ausstehend" << "#FF9800";
        QTest::newRow("confirmed") << "confirmed" << "Bestatigt" << "#2196F3";
        QTest::newRow("in preparation") << "in-preparation" << "In Zubereitung" << "#9C27B0";
        QTest::newRow("ready") << "ready" << "Bereit" << "#4CAF50";
        QTest::newRow("completed") << "completed" << "Abgeschlossen" << "#9E9E9E";
        QTest::newRow("cancelled") << "cancelled" << "Storniert" << "#F44336";
        QTest::newRow("foo") << "foo" << "Ausstehend" << "#FF9800";
    }
    void statusTexts() {
        QFETCH(QString, status);
        const std::optional<QString> value = status.isNull() ? std::nullopt : std::optional<QString>(status);
        QTEST(PreOrderTexts::statusLabel(value), "label");
        QTEST(PreOrderTexts::statusColor(value), "colour");
    }

    // Trimmed and lower-cased, in the name, the notes or an item's product name (a text); the
    // status and the customer are not searched.
    void search_data() {
        // All rows run against the same seat, built in search(), so each row decides by its text
        // alone which field is reached.
        QTest::addColumn<QString>("search");
        QTest::addColumn<bool>("kept");
        QTest::newRow("product, blanks and capitals") << "  SCHNITZEL " << true;
        QTest::newRow("name") << "tisch 5" << true;
        QTest::newRow("notes") << "KINDERSTUHL" << true;
        // After trimming nothing is left, and an empty search matches everything.
        QTest::newRow("blank only") << "   " << true;
        QTest::newRow("status") << "confirmed" << false;
        QTest::newRow("customer") << "hoffmann" << false;
        // The seat has an item whose productName is the number 42. Such an item is passed over: it
        // neither matches the text "42" nor raises an error.
        QTest::newRow("a product name that is no text") << "42" << false;
    }
    void search() {
        Seat seat = preOrder("p", std::nullopt, QStringLiteral("confirmed"));
        seat.name = QStringLiteral("Berger, Tisch 5");
        seat.preOrderNotes = QStringLiteral("Ein Kinderstuhl");
        seat.preOrderCustomerId = QStringLiteral("/customer/hoffmann");
        seat.preOrderItems = QList<Json>{item("Wiener Schnitzel", 2, 24.9), Json{{"productName", 42}}};
        QFETCH(QString, search);
        QTEST(PreOrderFilter::matchesSearch(seat, search), "kept");
    }

    // One row checks three texts against the same due time, all relative to Friday noon. The day
    // word depends on the calendar day, while the distance counts elapsed time, so "Gestern" goes
    // with "vor 15 Std.".
    void scheduledTime_data() {
        QTest::addColumn<QString>("due"); // null: none
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("until");
        QTest::addColumn<bool>("overdue");
        // 18:30 is six and a half hours after noon; the half hour is cut off and not rounded up.
        QTest::newRow("today") << at(QDateTime(now.date(), QTime(18, 30))) << "Heute, 18:30" << "in 6 Std." << false;
        QTest::newRow("tomorrow") << at(QDateTime(now.date().addDays(1), QTime(9, 5))) << "Morgen, 09:05" << "in 21 Std." << false;
        QTest::newRow("yesterday") << at(QDateTime(now.date().addDays(-1), QTime(21, 0))) << "Gestern, 21:00" << "vor 15 Std." << true;
        QTest::newRow("another day") << at(QDateTime(QDate(2025, 3, 10), QTime(12, 0))) << "10.03.2025, 12:00" << "vor 4 Tag(en)" << true;
        QTest::newRow("none") << QString() << "Keine Zeitangabe" << "" << false;
        // The stored form is ISO; a date in the German display form does not parse and is treated
        // like a missing one, with an empty distance and not overdue.
        QTest::newRow("unparsable") << "14.03.2025 18:30" << "Keine Zeitangabe" << "" << false;
    }
    void scheduledTime() {
        QFETCH(QString, due);
        const std::optional<QString> value = due.isNull() ? std::nullopt : std::optional<QString>(due);
        QTEST(PreOrderTexts::formatScheduledTime(value, now), "text");
        QTEST(PreOrderTexts::timeUntil(value, now), "until");
        QTEST(PreOrderTexts::isOverdue(value, now), "overdue");
    }

    void timeUntil_data() {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        // A difference of zero is worded as the future, so "vor" appears only for times before
        // now.
        QTest::newRow("now") << qint64(0) << "in 0 Min.";
        // Only the largest unit is shown, cut down to whole numbers: 59 minutes 59 seconds is 59
        // minutes. Minutes change to hours at 60, hours to days at 24, in both directions.
        QTest::newRow("in 59:59") << qint64(59 * 60 + 59) << "in 59 Min.";
        QTest::newRow("in 60 min") << qint64(3600) << "in 1 Std.";
        QTest::newRow("14 min ago") << qint64(-14 * 60) << "vor 14 Min.";
        QTest::newRow("23 h 59 min ago") << qint64(-(23 * 3600 + 59 * 60)) << "vor 23 Std.";
        QTest::newRow("24 h ago") << qint64(-24 * 3600) << "vor 1 Tag(en)";
        // The extra five seconds show that a rest beyond full days is dropped.
        QTest::newRow("in 3 days") << qint64(3 * 24 * 3600 + 5) << "in 3 Tag(en)";
    }
    void timeUntil() {
        QFETCH(qint64, seconds);
        QTEST(PreOrderTexts::timeUntil(at(now.addSecs(seconds)), now), "text");
    }

    // Price 10 × 2 with a side of 1.5 and one priced in text: 23.00; without price and quantity
    // only the side counts, once.
    void amounts() {
        // Sides are charged per unit: 2 × (10 + 1.5) = 23. The side whose price is the text "2"
        // adds nothing, otherwise the result would be 27.
        const Json full{{"productName", "Menü"}, {"quantity", 2}, {"price", 10},
                        {"sides", Json::array({Json{{"name", "Salat"}, {"price", 1.5}}, Json{{"name", "Soße"}, {"price", "2"}}})}};
        QCOMPARE(PreOrderTexts::itemLineTotal(full), 23.0);
        QCOMPARE(PreOrderTexts::formatAmount(PreOrderTexts::itemsTotal(QList<Json>{full})), QStringLiteral("23.00 EUR"));
        // A missing price counts as 0 and a missing quantity as 1, giving 1 × (0 + 1.5). The array
        // entry that is no object is skipped.
        const Json sideOnly{{"sides", Json::array({Json{{"price", 1.5}}, Json("kein Eintrag")})}};
        QCOMPARE(PreOrderTexts::itemLineTotal(sideOnly), 1.5);
        QCOMPARE(PreOrderTexts::itemsTotal(std::nullopt), 0.0);
        // The value rounds to zero, and the minus sign must go with it; plain formatting of a
        // small negative number would give "-0.00".
        QCOMPARE(PreOrderTexts::formatAmount(-0.001), QStringLiteral("0.00 EUR"));
        // As a double, 2.005 lies slightly below the written value, so formatting it directly to
        // two places gives 2.00. The expected 2.01 needs rounding that makes up for this.
        QCOMPARE(PreOrderTexts::formatAmount(2.005), QStringLiteral("2.01 EUR"));
        // A text as the price of the item itself throws, unlike a text as the price of a side. The
        // cards and the details dialog have to turn this exception into an error text.
        QVERIFY_THROWS_EXCEPTION(std::exception, PreOrderTexts::itemLineTotal(Json{{"price", "10"}}));
    }

    // Six items: five chips ("2x " only above one) and "+1 weitere"; the count and the total.
    // A card whose item data has the wrong type fails alone.
    void cards() {
        Seat seat = preOrder("p", inMinutes(-14), QStringLiteral("ready"));
        // Set apart from the six items on purpose: the card shows this stored count, not the
        // length of the list.
        seat.preOrderItemCount = 9;
        seat.preOrderNotes = QStringLiteral("Fenster");
        seat.preOrderItems = QList<Json>{item("Suppe", 2, 5), item("Schnitzel", 1, 20), Json{{"price", 1}},
                                         item("Bier", 3, 4), item("Wasser", 2.0, 3), item("Strudel", 1, 7)};
        const QVariantMap card = PreOrderListModel::card(seat, now);
        // The third item has no name and shows as "?"; without a quantity, or with a quantity of
        // 1, there is no prefix. The sixth item, Strudel, is the one counted in "+1 weitere".
        QCOMPARE(card.value("chips").toStringList(), QStringList({"2x Suppe", "Schnitzel", "?", "3x Bier", "2x Wasser"}));
        QCOMPARE(card.value("moreText").toString(), QStringLiteral("+1 weitere"));
        // The total covers all six items, including those without a chip: 10 + 20 + 1 + 12 + 6 + 7
        // = 56.
        QCOMPARE(card.value("itemsText").toString(), QStringLiteral("9 Artikel -- 56.00 EUR"));
        QCOMPARE(card.value("timeUntil").toString(), QStringLiteral("vor 14 Min."));
        // Overdue means any due time before now, so a card can be overdue while the "upcoming"
        // filter still lists it.
        QCOMPARE(card.value("overdue").toBool(), true);
        QCOMPARE(card.value("statusLabel").toString(), QStringLiteral("Bereit"));
        QCOMPARE(card.value("notes").toString(), QStringLiteral("Fenster"));

        Seat bare = preOrder("bare", std::nullopt);
        const QVariantMap plain = PreOrderListModel::card(bare, now);
        // Without items the amount is left out entirely; it is not shown as 0.00 EUR.
        QCOMPARE(plain.value("itemsText").toString(), QStringLiteral("0 Artikel"));
        QCOMPARE(plain.value("moreText").toString(), QString());
        QCOMPARE(plain.value("timeText").toString(), QStringLiteral("Keine Zeitangabe"));
        QCOMPARE(plain.value("overdue").toBool(), false);

        // A quantity given as text cannot be multiplied. card() must not let the exception out, as
        // that would take the other cards of the list down with it.
        bare.preOrderItems = QList<Json>{Json{{"productName", "Bier"}, {"quantity", "zwei"}}};
        const QVariantMap failed = PreOrderListModel::card(bare, now);
        // The message names the field at fault, and the seat id is still filled in, so the failed
        // card can be matched to its pre-order.
        QVERIFY(failed.value("error").toString().contains("quantity"));
        QCOMPARE(failed.value("seatId").toString(), QStringLiteral("bare"));
    }

    void labels_data() {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("empty");
        QTest::newRow("upcoming") << "upcoming" << "Bald fallig (1 Std.)" << "Keine Vorbestellungen in der nachsten Stunde";
        QTest::newRow("today") << "today" << "Heute" << "Keine Vorbestellungen heute";
        QTest::newRow("past") << "past" << "Vergangene" << "Keine vergangenen Vorbestellungen";
        QTest::newRow("date") << "date:2025-03-14" << "14.03.2025" << "Keine Vorbestellungen am 14.03.2025";
        // With a date that cannot be read the sentence keeps its beginning and ends after "am ",
        // since the formatted date is empty.
        QTest::newRow("date that does not parse") << "date:xyz" << "" << "Keine Vorbestellungen am ";
        QTest::newRow("all") << "all" << "Alle" << "Keine Vorbestellungen vorhanden";
        // An unknown filter has no label but shares the empty-list text of "all", which fits
        // because it does not filter by time either.
        QTest::newRow("another value") << "soon" << "" << "Keine Vorbestellungen vorhanden";
    }
    void labels() {
        QFETCH(QString, filter);
        QTEST(PreOrderFilter::filterLabel(filter), "label");
        QTEST(PreOrderFilter::emptyText(filter), "empty");
    }

    void summaryAndStatusLabels() {
        // The singular is used for exactly 1; both 0 and 2 take the plural. The time label comes
        // first, then the status label, then the count.
        QCOMPARE(PreOrderFilter::summary("upcoming", "open", 1), QStringLiteral("Bald fallig (1 Std.) · Offen — 1 Vorbestellung"));
        QCOMPARE(PreOrderFilter::summary("all", "all", 2), QStringLiteral("Alle · Alle Status — 2 Vorbestellungen"));
        QCOMPARE(PreOrderFilter::summary("today", "in-preparation", 0), QStringLiteral("Heute · In Zubereitung — 0 Vorbestellungen"));
        QCOMPARE(PreOrderFilter::statusFilterLabel("foo"), QString());
    }

    // The list of a build: the search survives refreshes and empties the list with the time
    // filter's text; another section (or none) starts it empty again.
    void listModel() {
        FixedClock clock;
        Seat berger = preOrder("berger", inMinutes(20));
        berger.preOrderItems = QList<Json>{item("Wiener Schnitzel", 2, 24.9)};
        const QList<Seat> seats{berger, preOrder("untimed", std::nullopt)};
        PreOrderListModel model;
        // The arguments are the section id, its seats, the time filter, the status filter and the
        // clock. Both seats pass: one is due in 20 minutes, the other is untimed, and neither has
        // a status.
        model.update("b1-pre-orders-bookings", seats, "upcoming", "open", clock);
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.summaryText(), QStringLiteral("Bald fallig (1 Std.) · Offen — 2 Vorbestellungen"));

        // Setting the search filters the list at once, without another update(), and the count in
        // the summary follows.
        model.setSearch("  SCHNITZEL ");
        QCOMPARE(ids(model.listed()), QStringList({"berger"}));
        QVERIFY(model.summaryText().endsWith(QStringLiteral("1 Vorbestellung")));
        model.update("b1-pre-orders-bookings", seats, "upcoming", "open", clock);
        // The search is kept exactly as typed, blanks and capitals included. Trimming and
        // lower-casing happen only when matching, so the input field does not change under the
        // user.
        QCOMPARE(model.search(), QStringLiteral("  SCHNITZEL "));

        model.setSearch("gibt es nicht");
        QCOMPARE(model.rowCount(), 0);
        // The empty text depends on the time filter alone, even when it is the search that removed
        // the last row.
        QCOMPARE(model.emptyText(), QStringLiteral("Keine Vorbestellungen in der nachsten Stunde"));

        // An empty section id stands for no section being shown. Coming back to the same section
        // afterwards counts as a change, so the search is gone and both rows return.
        model.update(QString(), {}, "upcoming", "open", clock);
        model.update("b1-pre-orders-bookings", seats, "upcoming", "open", clock);
        QCOMPARE(model.search(), QString());
        QCOMPARE(model.rowCount(), 2);
    }

    // The marks: the entry of the filter in force; the date entry shows a stored date, and asks for
    // one, unmarked, when the stored date does not parse.
    void menus_data() {
        // "marked" holds the values of the marked entries joined with commas: an empty string
        // means none, and a second mark would show up as a longer text.
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("dateEntry");
        QTest::addColumn<QString>("marked");
        QTest::newRow("upcoming") << "upcoming" << "Datum wahlen..." << "upcoming";
        // "__pick_date__" is the value of the menu entry and not a filter that is stored. It is
        // marked for a filter of the form "date:" followed by a readable date.
        QTest::newRow("date") << "date:2025-03-14" << "Datum: 14.03.2025" << "__pick_date__";
        QTest::newRow("date that does not parse") << "date:xyz" << "Datum wahlen..." << "";
        QTest::newRow("past") << "past" << "Datum wahlen..." << "past";
    }
    void menus() {
        QFETCH(QString, filter);
        FixedClock clock;
        PreOrderListModel model;
        // The seats are empty because the menus are built from the two filter values alone.
        model.update("s", {}, filter, "ready", clock);
        const QVariantList time = model.timeMenu();
        QCOMPARE(texts(time, "value"), QStringList({"upcoming", "today", "__pick_date__", "all", "past"}));
        // Position 2 is the date entry, the only one whose text changes with the filter.
        QTEST(texts(time, "text").at(2), "dateEntry");
        QStringList marked;
        for (const QVariant &entry : time) {
            if (entry.toMap().value("marked").toBool())
                marked.append(entry.toMap().value("value").toString());
        }
        QTEST(marked.join(","), "marked");

        const QVariantList status = model.statusMenu();
        QCOMPARE(texts(status, "text"), QStringList({"Offen (alle)", "Ausstehend", "Bestatigt", "In Zubereitung", "Bereit",
                                                      "Abgeschlossen", "Storniert", "Alle Status"}));
        QCOMPARE(texts(status, "value"), QStringList({"open", "pending", "confirmed", "in-preparation", "ready", "completed",
                                                       "cancelled", "all"}));
        // The filter is "ready", at position 4. "open" at position 0 stays unmarked although it
        // would include ready pre-orders, because marks compare the values themselves.
        QCOMPARE(status.at(4).toMap().value("marked").toBool(), true);
        QCOMPARE(status.at(0).toMap().value("marked").toBool(), false);
    }

    // Quantity 2, price 4.50, a side of 0.50: "2x", 10.00 EUR, the side 1.00 EUR, the total; a
    // missing quantity shows 1. Without notes and items only the head lines remain.
    void detailsDialog() {
        Seat seat = preOrder("p", at(QDateTime(now.date(), QTime(18, 30))), QStringLiteral("completed"));
        // The first item comes to 2 × (4.50 + 0.50) = 10.00. The second has only a price and
        // counts once, 3.00, which makes the total of 13.00.
        seat.preOrderItems = QList<Json>{
            Json{{"productName", "Käsespätzle"}, {"quantity", 2}, {"price", 4.5},
                 {"sides", Json::array({Json{{"name", "Röstzwiebeln"}, {"price", 0.5}}})}},
            Json{{"price", 3}}};
        const PreOrderDetailsDialogState dialog(seat, now);
        QCOMPARE(dialog.timeText(), QStringLiteral("Heute, 18:30"));
        QCOMPARE(dialog.statusLabel(), QStringLiteral("Abgeschlossen"));
        QCOMPARE(dialog.items().size(), 2);
        const QVariantMap first = dialog.items().at(0).toMap();
        QCOMPARE(first.value("quantityText").toString(), QStringLiteral("2x"));
        QCOMPARE(first.value("amount").toString(), QStringLiteral("10.00 EUR"));
        const QVariantMap side = first.value("sides").toList().at(0).toMap();
        QCOMPARE(side.value("name").toString(), QStringLiteral("Röstzwiebeln"));
        // The side line shows the amount for all units, 2 × 0.50, and this amount is already
        // contained in the item's 10.00.
        QCOMPARE(side.value("amount").toString(), QStringLiteral("1.00 EUR"));
        const QVariantMap second = dialog.items().at(1).toMap();
        QCOMPARE(second.value("quantityText").toString(), QStringLiteral("1x"));
        QCOMPARE(second.value("name").toString(), QStringLiteral("?"));
        QCOMPARE(dialog.totalText(), QStringLiteral("13.00 EUR"));
        QVERIFY(dialog.error().isEmpty());
        QVERIFY(dialog.barrierDismissible());

        // Missing notes and items come out as empty values, not as an error, so the dialog can
        // leave those parts out.
        const PreOrderDetailsDialogState empty(preOrder("leer", std::nullopt), now);
        QVERIFY(empty.items().isEmpty());
        QVERIFY(empty.notes().isEmpty());
        QCOMPARE(empty.timeText(), QStringLiteral("Keine Zeitangabe"));

        // A side priced in text makes the dialog fail, although itemLineTotal merely skips such a
        // side.
        seat.preOrderItems = QList<Json>{Json{{"productName", "Bier"}, {"sides", Json::array({Json{{"price", "1"}}})}}};
        const PreOrderDetailsDialogState failed(seat, now);
        QVERIFY(!failed.error().isEmpty());
        // One bad item empties the whole list and sets the error, so a partial list is not shown
        // as if it were complete.
        QVERIFY(failed.items().isEmpty());
    }

    // 1 January 2024 to a year from today: nothing outside is offered or taken; the arrows stop
    // at the first and last month; an initial date outside the range is kept inside it.
    void datePickerRange() {
        const QDate first(2024, 1, 1);
        // 365 days after 14.03.2025 is 14.03.2026. Both ends of the range can be chosen, unlike
        // the exclusive bounds of the time filters.
        const QDate last = now.addDays(365).date();
        // The initial date lies in the first allowed month, so the picker opens where the back
        // arrow has nowhere to go.
        PreOrderDatePickerState picker(first, last, QDate(2024, 1, 20));
        QVERIFY(!picker.canGoBack());
        QVERIFY(!picker.selectable(2023, 12, 31));
        QVERIFY(picker.selectable(2024, 1, 1));
        QVERIFY(picker.selectable(last.year(), last.month(), last.day()));
        const QDate after = last.addDays(1);
        QVERIFY(!picker.selectable(after.year(), after.month(), after.day()));
        // Selecting a day out of range is ignored: it neither moves the selection to the nearest
        // allowed day nor clears it.
        picker.select(2023, 12, 31);
        QCOMPARE(picker.selected(), QDate(2024, 1, 20));
        // At the first month the call does nothing, so the month stays 1 and does not wrap round
        // to December 2023.
        picker.previousMonth();
        QCOMPARE(picker.shownMonth(), 1);
        QCOMPARE(picker.monthTitle(), QStringLiteral("Januar 2024"));

        // An initial date past the end becomes the last allowed day, and the picker opens in that
        // month. Going back is possible there, going forward is not.
        PreOrderDatePickerState late(first, last, last.addYears(3));
        QCOMPARE(late.selected(), last);
        QVERIFY(!late.canGoForward());
        QVERIFY(late.canGoBack());
        PreOrderDatePickerState early(first, last, QDate(2023, 5, 1));
        QCOMPARE(early.selected(), first);

        // Stays empty until the dialog closes with a value, which lets the test tell a confirmed
        // date from no answer.
        std::optional<QVariant> result;
        connect(&picker, &DialogState::closed, this, [&](std::optional<QVariant> value) { result = value; });
        // The picker still shows January 2024, but select() takes a full date and accepts any day
        // in range, not just one in the month shown.
        picker.select(2025, 3, 14);
        QCOMPARE(picker.selectedText(), QStringLiteral("Fr., 14. März 2025"));
        picker.confirm();
        QVERIFY(result);
        // The confirmed value is a QDate inside a QVariant. dateFilter turns it into the "date:"
        // form with an ISO date, the same form that matchesTime and filterLabel read.
        QCOMPARE(PreOrderFilter::dateFilter(result->toDate()), QStringLiteral("date:2025-03-14"));
    }
};

} // namespace tst_pre_order_list

// As the class sits in this .cpp file, its generated .moc file must be included here, or the slots
// could not be found and run.
QTEST_MAIN(tst_pre_order_list::TestPreOrderList)
#include "tst_pre_order_list.moc"
