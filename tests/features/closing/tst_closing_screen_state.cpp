// The day closing screen's state against the fake backend: which requests it sends and when,
// what the day panel, the history and the report say, and the way back.
#include "core/app_services.h"
#include "core/providers/closing_providers.h"
#include "core/routing/app_router.h"
#include "features/closing/closing_screen_state.h"
#include "features/closing/closing_texts.h"
#include "test_env.h"

#include <QJsonDocument>
#include <QTest>
#include <ctime>

namespace tst_closing_screen_state {

namespace {
// JSON written with single quotes, which read better in C++ literals.
QJsonObject object(const QString &text) {
    // Each single quote becomes a double one, so no text value may hold an apostrophe. A text that
    // doesn't parse gives an empty object without any message, so a typo in a literal shows up
    // only as missing fields in the test.
    return QJsonDocument::fromJson(QString(text).replace('\'', '"').toUtf8()).object();
}

// The tests never hand the state a date: they expect it to ask for 2026-12-14 by itself, the same
// day that closing() writes into the replies.
const QString dayPath = QStringLiteral("/api/pos/closing/b1/2026-12-14");
const QString historyPath = QStringLiteral("/api/pos/turnover/history/b1");

QVariantMap map(const QVariant &value) { return value.toMap(); }
// A row without the key adds an empty string, so the list keeps one place per row and divider rows
// show up as "". Booleans come out as "true" and "false".
QStringList column(const QVariantList &rows, const QString &key) {
    QStringList out;
    for (const QVariant &row : rows)
        out.append(row.toMap().value(key).toString());
    return out;
}
} // namespace

// Each test fills day, history and details, opens a state on the fake backend, waits with QTRY_*
// for the replies and then compares the maps and lists the state offers. The German texts and euro
// amounts are compared literally, so a change of wording or rounding has to be made here too.
class TestClosingScreenState : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnv> env;
    // The route handlers read these three members when a request arrives, not when the route is
    // set up. A test may therefore change them halfway and gets the new answer from the next
    // request on.
    QJsonObject day;                       // the live figures the backend answers
    QJsonArray history;                    // its stored closings
    QHash<QString, QJsonObject> details;   // stored closings by id

    FakeBackend &backend() { return env->backend(); }
    int requests(const QString &path) { return int(backend().requestsTo(path).size()); }

    // With a page the branch comes from the route, otherwise it is set directly. Either way it is
    // set before bind(), which starts the first requests. The caller owns the state and holds it
    // as a local, so it is gone before cleanup() drops the environment.
    std::unique_ptr<ClosingScreenState> open(RoutePage *page = nullptr) {
        auto state = std::make_unique<ClosingScreenState>();
        if (page)
            state->setPage(page);
        else
            state->setBranchId("b1");
        state->bind(env->services());
        return state;
    }
    // The date and the summary are inserted last and win over the same keys in extra. What extra
    // is for are the lists beside the summary, such as revenueByPayment or specialTransactions.
    static QJsonObject closing(const QJsonObject &summary, const QJsonObject &extra = {}) {
        QJsonObject out = extra;
        out.insert("date", "2026-12-14");
        out.insert("summary", summary);
        return out;
    }
    // One row of the history reply. The keys of extra are inserted over the defaults, so a test
    // can also replace the date or the revenue, not just add fields.
    static QJsonObject entry(const QString &id, const QJsonObject &extra = {}) {
        QJsonObject out{{"id", id}, {"date", "2025-03-14T10:00:00Z"}, {"createdAt", "2025-03-14T22:00:00Z"},
                        {"totalRevenue", 120.5}, {"totalOrders", 7}};
        for (auto it = extra.begin(); it != extra.end(); ++it)
            out.insert(it.key(), it.value());
        return out;
    }
    // A report of one stored closing, opened from its history card.
    QVariantMap reportOf(const QJsonObject &summary, const QJsonObject &extra = {}) {
        // Every report uses the id t1, so without this a second call within one test would get the
        // first call's figures.
        env->services().closingProviders().clear(); // the figures of an earlier report stay cached
        history = {entry("/turnover/t1")};
        details.insert("t1", closing(summary, extra));
        auto state = open();
        // On failure the QTRY macros leave the function with a plain return, which would not
        // compile in a function that returns a map. The lambda takes that return; after a failure
        // the code here runs on, but the test is already marked as failed.
        [&] { QTRY_COMPARE(state->historyState(), QStringLiteral("list")); }();
        state->openTurnover("/turnover/t1");
        [&] { QTRY_COMPARE(state->detailState(), QStringLiteral("data")); }();
        return state->report();
    }
    // Returns the first section with this heading, or an empty map when the report has none.
    // Callers rely on that: rows of an absent section read as an empty list.
    static QVariantMap section(const QVariantMap &report, const QString &heading) {
        for (const QVariant &s : report.value("sections").toList()) {
            if (s.toMap().value("heading") == heading)
                return s.toMap();
        }
        return {};
    }
    // The first row with this label, or an empty map. A missing row then gives an empty value, so
    // a comparison with an expected text fails instead of crashing.
    static QVariantMap row(const QVariantMap &section, const QString &label) {
        for (const QVariant &r : section.value("rows").toList()) {
            if (r.toMap().value("label") == label)
                return r.toMap();
        }
        return {};
    }

private slots:
    // The till stands in UTC+1, so a UTC text read as local time would move to the next day.
    void initTestCase() {
        // Runs once, before the first test. tzset() makes the C library read the changed variable,
        // so it has to come before any time is converted to local time.
        qputenv("TZ", "Europe/Berlin");
        tzset();
    }

    // Runs before every test and again before every data row, so cached figures and request counts
    // of one row can't reach the next.
    void init() {
        env = std::make_unique<TestEnv>();
        day = closing(object("{'paidOrders': 4, 'totalRevenue': 98.4, 'averageOrder': 24.6}"));
        history = {};
        details.clear();
        // The wildcard covers branch and date, so the same figures come back for any day. Which
        // day was asked for has to be checked through the request count of the exact path.
        backend().route("GET", "/api/pos/closing/*", [this](const FakeRequest &) { return FakeResponse::json(day); });
        backend().route("GET", "/api/pos/turnover/history/*",
                        [this](const FakeRequest &) { return FakeResponse::json(QJsonObject{{"turnovers", history}}); });
        // An id that is not in details gets a 404; leaving an entry out is how a test produces a
        // failing report.
        backend().route("GET", "/api/pos/turnover/:id", [this](const FakeRequest &request) {
            const QString id = request.params.value("id");
            return details.contains(id) ? FakeResponse::json(details.value(id)) : FakeResponse::error(404, "nicht gefunden");
        });
    }
    void cleanup() { env.reset(); }

    void loadsOnceAndAgainOnlyOnRefresh() {
        auto first = open();
        // Replies arrive only while the event loop runs, so right after open() the state must
        // still be loading.
        QCOMPARE(first->dayState(), QStringLiteral("loading"));
        QTRY_COMPARE(first->dayState(), QStringLiteral("data"));
        QTRY_COMPARE(first->historyState(), QStringLiteral("empty"));
        // Counted only after both answers are in, so that each load is known to have finished.
        QCOMPARE(requests(dayPath), 1);
        QCOMPARE(requests(historyPath), 1);
        QCOMPARE(backend().requestsTo(historyPath).at(0).rawQuery, QStringLiteral("limit=20"));
        // Destroys the state but not the services. What the second visit shows must therefore come
        // from the providers' cache.
        first.reset();

        // Reopened: the figures of the first visit, without a request.
        auto second = open();
        // Compared without waiting: cached figures have to be there as soon as open() returns.
        QCOMPARE(second->dayState(), QStringLiteral("data"));
        QCOMPARE(map(second->dayPanel()).value("statusText").toString(), QStringLiteral("4 Rechnungen ohne Abschluss"));
        // Gives an unwanted request time to reach the backend. Without the wait the counts below
        // would still be 1 even if one were on its way.
        QTest::qWait(50);
        QCOMPARE(requests(dayPath), 1);
        QCOMPARE(requests(historyPath), 1);

        // "Aktualisieren": both anew; the old figures stay while the reload runs.
        day = closing(object("{'paidOrders': 5}"));
        // The reply keeps its normal body in spite of this entry, as the 5 invoices below show.
        backend().setFault(dayPath, {0, 200, false, {}});
        second->refresh();
        // No event loop has run since refresh(), so this catches a panel that is emptied when the
        // reload starts.
        QCOMPARE(map(second->dayPanel()).value("statusText").toString(), QStringLiteral("4 Rechnungen ohne Abschluss"));
        QTRY_COMPARE(map(second->dayPanel()).value("statusText").toString(), QStringLiteral("5 Rechnungen ohne Abschluss"));
        QCOMPARE(requests(dayPath), 2);
        QTRY_COMPARE(requests(historyPath), 2);
    }

    // A failed load is cached just like a successful one: opening the screen again shows the error
    // and sends nothing until the user asks for it.
    void errorsAreKeptLikeValues() {
        backend().setFault(dayPath, {500, 0, false, {}});
        backend().setFault(historyPath, {503, 0, false, {}});
        auto first = open();
        QTRY_COMPARE(first->dayState(), QStringLiteral("error"));
        QTRY_COMPARE(first->historyState(), QStringLiteral("error"));
        QCOMPARE(first->historyErrorText(), QStringLiteral("Fehler: The request returned an invalid status code of 503."));
        first.reset();

        // From here on the backend would answer properly. If the second state sent a request it
        // would turn to "data", so a lasting "error" proves that the cached result is used.
        backend().clearFault(dayPath);
        backend().clearFault(historyPath);
        auto second = open();
        QCOMPARE(second->dayState(), QStringLiteral("error"));
        QTest::qWait(50);
        QCOMPARE(requests(dayPath), 1);

        // "Erneut versuchen" reloads the history only; the error stays shown until the answer.
        second->retryHistory();
        QCOMPARE(second->historyState(), QStringLiteral("error"));
        QTRY_COMPARE(second->historyState(), QStringLiteral("empty"));
        QCOMPARE(requests(historyPath), 2);
        // The day keeps its single request and its error, since the retry belongs to the history
        // alone.
        QCOMPARE(requests(dayPath), 1);
        QCOMPARE(second->dayState(), QStringLiteral("error"));
    }

    void aBadBodyIsAnError() {
        // (The fake backend writes 3.0 as 3, so the reply carries a plain fraction; the records' test reads 3.0.)
        day = object("{'date': '2026-12-14', 'summary': {'paidOrders': 3.5}}");
        // Two kinds of bad value are covered: a fraction where a whole count belongs (3.5 above)
        // and a text where an amount belongs. Either one turns the whole load into an error
        // instead of being read as 0.
        history = {entry("t1", object("{'totalCanceledAmount': 'viel'}"))};
        auto state = open();
        QTRY_COMPARE(state->dayState(), QStringLiteral("error"));
        QTRY_COMPARE(state->historyState(), QStringLiteral("error"));
        QVERIFY(state->historyErrorText().startsWith(QStringLiteral("Fehler: ")));
        QCOMPARE(state->historyErrorText(), QStringLiteral("Fehler: %1").arg("Die Antwort des Servers enthält einen ungültigen Wert."));
    }

    // The KPIs are written as "label value". A chip gets " (rot)" when it is flagged negative.
    void dayPanel_data() {
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("extra");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QStringList>("kpis");
        QTest::addColumn<QStringList>("chips");
        QTest::addColumn<QString>("button");
        // The number of paid orders alone decides: with 0 the KPIs and chips stay empty although
        // the reply has revenue and a payment method.
        QTest::newRow("nothing open") << "{'paidOrders': 0, 'totalRevenue': 10}"
                                      << "{'revenueByPayment': [{'paymentMethod': 'Bar', 'count': 1, 'amount': 10}]}"
                                      << "Keine offenen Rechnungen" << QStringList() << QStringList()
                                      << "Keine Rechnungen vorhanden";
        QTest::newRow("one invoice") << "{'paidOrders': 1, 'totalRevenue': 12.5, 'averageOrder': 12.5}" << "{}"
                                     << "1 Rechnung ohne Abschluss" << QStringList{"Umsatz €12.50", "Rechnungen 1", "Ø Bon €12.50"}
                                     << QStringList() << "Tagesabschluss erstellen";
        // 1234.5 / 4 = 308.625, which a double holds exactly. The row thus pins that a half cent
        // is rounded up, to 308.63.
        QTest::newRow("four, no specials") << "{'paidOrders': 4, 'totalRevenue': 1234.5, 'averageOrder': 308.625}" << "{}"
                                           << "4 Rechnungen ohne Abschluss"
                                           << QStringList{"Umsatz €1234.50", "Rechnungen 4", "Ø Bon €308.63"} << QStringList()
                                           << "Tagesabschluss erstellen";
        // "Sonderb." counts the bookings and doesn't add them up: -3 and 2 give 2, not -1. In the
        // rows without special bookings this KPI is missing altogether. A negative amount has its
        // minus before the euro sign.
        QTest::newRow("specials and payments")
            << "{'paidOrders': 2, 'totalRevenue': 30, 'averageOrder': 15}"
            << "{'specialTransactions': [{'amount': -3}, {'amount': 2, 'category': 'Pfand'}],"
               " 'revenueByPayment': [{'paymentMethod': 'Bar', 'count': 1, 'amount': 35},"
               " {'paymentMethod': 'Karte', 'count': 1, 'amount': -5}]}"
            << "2 Rechnungen ohne Abschluss"
            << QStringList{"Umsatz €30.00", "Rechnungen 2", "Ø Bon €15.00", "Sonderb. 2"}
            << QStringList{"Bar: €35.00", "Karte: -€5.00 (rot)"} << "Tagesabschluss erstellen";
    }
    void dayPanel() {
        QFETCH(QString, summary);
        QFETCH(QString, extra);
        day = closing(object(summary), object(extra));
        auto state = open();
        QTRY_COMPARE(state->dayState(), QStringLiteral("data"));
        const QVariantMap panel = state->dayPanel();
        // QTEST compares with the named column of the current data row, so the names here must
        // match those in dayPanel_data().
        QTEST(panel.value("statusText").toString(), "status");
        QStringList kpis;
        for (const QVariant &kpi : panel.value("kpis").toList())
            kpis.append(kpi.toMap().value("label").toString() + " " + kpi.toMap().value("value").toString());
        QTEST(kpis, "kpis");
        QStringList chips;
        for (const QVariant &chip : panel.value("chips").toList())
            chips.append(chip.toMap().value("text").toString() + (chip.toMap().value("negative").toBool() ? " (rot)" : ""));
        QTEST(chips, "chips");
        QTEST(panel.value("buttonText").toString(), "button");
        // The button is enabled exactly when there are open invoices.
        QCOMPARE(state->createEnabled(), panel.value("open").toBool());
    }

    // After a failed load the panel is an empty map rather than one full of zeros, and no closing
    // can be created.
    void dayPanelError() {
        backend().setFault(dayPath, {500, 0, false, {}});
        auto state = open();
        QTRY_COMPARE(state->dayState(), QStringLiteral("error"));
        QVERIFY(state->dayPanel().isEmpty());
        QVERIFY(!state->createEnabled());
    }

    void historyCards() {
        // The three entries differ in the optional fields only. Of the status values just
        // "finalized" reads as "Abgeschlossen"; "closed" and a missing status both give "Offen".
        history = {entry("t1"),
                   entry("t2", object("{'status': 'finalized', 'totalCanceledOrders': 2, 'staffName': 'Anna Berger',"
                                      " 'isAutomated': true, 'fromDate': '2025-03-14T08:00:00Z', 'toDate': '2025-03-15T01:00:00Z'}")),
                   entry("t3", object("{'status': 'closed', 'totalCanceledOrders': 0, 'isAutomated': true}"))};
        auto state = open();
        QTRY_COMPARE(state->historyState(), QStringLiteral("list"));
        const QVariantList cards = state->historyCards();
        QCOMPARE(column(cards, "id"), QStringList({"t1", "t2", "t3"}));
        QCOMPARE(column(cards, "statusText"), QStringList({"Offen", "Abgeschlossen", "Offen"}));
        QCOMPARE(column(cards, "period"), QStringList({"14.03.2025", "14.03 - 15.03.2025", "14.03.2025"}));
        QCOMPARE(column(cards, "revenue"), QStringList({"€120.50", "€120.50", "€120.50"}));
        QCOMPARE(column(cards, "orders"), QStringList({"7", "7", "7"}));
        // A count of 0 is shown like a missing one, as an empty text.
        QCOMPARE(column(cards, "canceled"), QStringList({"", "2", ""}));
        QCOMPARE(column(cards, "staffName"), QStringList({"", "Anna Berger", ""}));
        // "Automatisch" only beside a name.
        QCOMPARE(column(cards, "automated"), QStringList({"false", "true", "false"}));
    }

    void formatTurnoverDateRange_data() {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no bounds") << "2025-03-14" << "" << "" << "14.03.2025";
        // 23:00Z is already midnight of the 15th in Berlin. Read as local time, this row would
        // turn into a range of two days.
        QTest::newRow("same day") << "2025-03-14" << "2025-03-14T08:00:00Z" << "2025-03-14T23:00:00Z" << "14.03.2025";
        QTest::newRow("two days") << "2025-03-15" << "2025-03-14T18:00:00Z" << "2025-03-15T02:00:00Z"
                                  << "14.03 - 15.03.2025";
        QTest::newRow("UTC stays UTC") << "2025-03-14T23:30:00Z" << "" << "" << "14.03.2025";
        QTest::newRow("own offset") << "2025-03-14" << "2025-03-14T23:30:00+01:00" << "2025-03-14T23:45:00+01:00"
                                    << "14.03.2025";
        // Only the end carries a year, so a range over New Year shows 2025 although it begins in
        // 2024.
        QTest::newRow("year change") << "2025-01-01" << "2024-12-31T20:00:00Z" << "2025-01-01T03:00:00Z"
                                     << "31.12 - 01.01.2025";
        // One bad bound drops the range: the entry's own date is used and the valid end is
        // ignored.
        QTest::newRow("from unparsable") << "2025-03-14" << "gestern" << "2025-03-16T00:00:00Z" << "14.03.2025";
        // When neither the bounds nor the date can be read, the day passed in as the current time
        // is the last resort.
        QTest::newRow("nothing parses") << "heute" << "" << "" << "14.12.2026";
    }
    void formatTurnoverDateRange() {
        QFETCH(QString, date);
        QFETCH(QString, from);
        QFETCH(QString, to);
        TurnoverHistoryEntry entry;
        entry.date = date;
        // An empty column leaves the field unset, like a key that is missing from the JSON,
        // instead of setting an empty text.
        if (!from.isEmpty())
            entry.fromDate = from;
        if (!to.isEmpty())
            entry.toDate = to;
        // The leading :: is needed because this test method has the same name and would hide the
        // free function. The fixed time makes the fallback row independent of the clock.
        QTEST(::formatTurnoverDateRange(entry, QDateTime(QDate(2026, 12, 14), QTime(12, 0))), "expected");
    }

    // Covers no banner text at all, the singular for one and the plural from there on.
    void stornoBanner_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("none") << 0 << 0.0 << "";
        QTest::newRow("one") << 1 << 12.5 << "1 Storno (€12.50)";
        QTest::newRow("three") << 3 << 40.0 << "3 Stornos (€40.00)";
    }
    void stornoBanner() {
        QFETCH(int, count);
        QFETCH(double, value);
        const QVariantMap report = reportOf(QJsonObject{{"canceledOrders", count}, {"canceledValue", value}});
        QTEST(report.value("stornoText").toString(), "expected");
    }

    void reportFrame() {
        const QVariantMap report = reportOf(object("{'paidOrders': 3, 'totalRevenue': 100, 'totalTax': 15.97, 'averageOrder': 33.333}"));
        // The date is that of the history entry, 2025-03-14. The stored closing itself says
        // 2026-12-14, so the title can't have come from there.
        QCOMPARE(report.value("title").toString(), QStringLiteral("Tagesabschluss 14.03.2025"));
        QCOMPARE(report.value("revenue").toString(), QStringLiteral("€100.00"));
        QCOMPARE(column(report.value("heroStats").toList(), "label"), QStringList({"Netto", "MwSt", "Rechnungen", "Ø Bon"}));
        // Netto is revenue less tax: 100 - 15.97 = 84.03. The average of 33.333 is rounded to
        // cents.
        QCOMPARE(column(report.value("heroStats").toList(), "value"), QStringList({"€84.03", "€15.97", "3", "€33.33"}));
        // No lists and no vouchers: no section at all.
        QVERIFY(report.value("sections").toList().isEmpty());
    }

    void reportSectionsInOrder() {
        // One reply that fills every section at once. paymentSummary is in it to show that it adds
        // no section to the report.
        const QVariantMap report = reportOf(
            object("{'totalRevenue': 100, 'totalTax': 10, 'voucherSalesCount': 1, 'voucherSalesTotal': 10}"),
            object("{'revenueByPayment': [{'paymentMethod': 'Bar', 'count': 1, 'amount': 60, 'isCash': true},"
                   " {'paymentMethod': 'Karte', 'count': 2, 'amount': 50, 'isCard': true, 'icon': 'contactless'}],"
                   " 'taxSummary': [{'rate': 19.5, 'amount': 8}, {'rate': 7, 'amount': 2}],"
                   " 'staffSummary': [{'staffName': 'anna', 'orderCount': 1, 'totalRevenue': 60}, {'staffName': '', 'orderCount': 2, 'totalRevenue': 40}],"
                   " 'specialTransactions': [{'amount': 1, 'category': 'Eigenverbrauch'}],"
                   " 'categorySummary': [{'categoryName': 'Bier', 'totalQuantity': 4, 'totalRevenue': 19.2}],"
                   " 'paymentSummary': [{'paymentMethodName': 'Nur auf dem Bon', 'orderCount': 1, 'totalAmount': 1}]}"));
        const QVariantList sections = report.value("sections").toList();
        QCOMPARE(column(sections, "heading"), QStringList({"Zahlungsarten", "Gutscheine", "Steuerübersicht", "Kassen-Soll",
                                                           "Personal", "Sonderbuchungen", "Kategorien"}));
        const QVariantMap payments = section(report, "Zahlungsarten");
        QCOMPARE(column(payments.value("rows").toList(), "detail"), QStringList({"1 Rechnung", "2 Rechnungen"}));
        QCOMPARE(column(payments.value("rows").toList(), "avatarTone"), QStringList({"cash", "card"}));
        // The first payment has no icon and gets "payments" because it is cash; the second brings
        // an icon name that is used as it is.
        QCOMPARE(column(payments.value("rows").toList(), "icon"), QStringList({"payments", "contactless"}));
        const QVariantMap taxes = section(report, "Steuerübersicht");
        // Rates are rounded to whole percent, so 19.5 reads 20%. The empty label is the divider
        // before the totals, where Netto is 100 - 10 = 90.
        QCOMPARE(column(taxes.value("rows").toList(), "label"), QStringList({"MwSt 20%", "MwSt 7%", "", "Netto", "Brutto"}));
        QCOMPARE(row(taxes, "Netto").value("value").toString(), QStringLiteral("€90.00"));
        QVERIFY(row(taxes, "Brutto").value("bold").toBool());
        const QVariantMap staff = section(report, "Personal");
        // The avatar shows the first letter in upper case, or "?" when the name is empty.
        QCOMPARE(column(staff.value("rows").toList(), "avatarText"), QStringList({"A", "?"}));
        // Unlike the payment rows above, the staff rows use the plural for a single invoice too.
        QCOMPARE(column(staff.value("rows").toList(), "detail"), QStringList({"1 Rechnungen", "2 Rechnungen"}));
        QCOMPARE(row(section(report, "Kategorien"), "Bier").value("detail").toString(), QStringLiteral("4 Artikel"));
        QCOMPARE(section(report, "Kassen-Soll").value("kind").toString(), QStringLiteral("cashTarget"));
        QCOMPARE(row(section(report, "Sonderbuchungen"), "Eigenverbrauch").value("icon").toString(), QStringLiteral("restaurant"));
    }

    void vouchers_data() {
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QStringList>("voucherRows");  // label value tone
        QTest::addColumn<QStringList>("cashRows");
        // Without any voucher figures both sections are left out, not shown with zeros.
        QTest::newRow("none") << "{'totalRevenue': 100}" << QStringList() << QStringList();
        // The balance is 10 - 25 = -15. The cash target is revenue plus vouchers sold less
        // vouchers redeemed: 100 + 10 - 25 = 85.
        QTest::newRow("sold 10, redeemed 25")
            << "{'totalRevenue': 100, 'voucherSalesCount': 1, 'voucherSalesTotal': 10, 'voucherRedeemedTotal': 25}"
            << QStringList{"Verkauft (1x) +€10.00 positive", "Eingelöst -€25.00 negative", "--",
                           "Saldo Gutscheine -€15.00 negative"}
            << QStringList{"Umsatz (Brutto) €100.00 ", "Gutscheinverkauf +€10.00 positive",
                           "Gutschein eingelöst -€25.00 negative", "--", "Kassen-Soll €85.00 "};
        // A count above 0 is enough for both sections to appear. The cash target leaves out the
        // sale because its total is 0, and the balance is missing because nothing was redeemed.
        QTest::newRow("two sold for nothing")
            << "{'totalRevenue': 100, 'voucherSalesCount': 2, 'voucherSalesTotal': 0}"
            << QStringList{"Verkauft (2x) +€0.00 positive"}
            << QStringList{"Umsatz (Brutto) €100.00 ", "--", "Kassen-Soll €100.00 "};
        // With only one side there is no divider and no balance in the voucher section. The cash
        // target keeps its divider and result: 50 - 20 = 30.
        QTest::newRow("only redeemed") << "{'totalRevenue': 50, 'voucherRedeemedTotal': 20}"
                                       << QStringList{"Eingelöst -€20.00 negative"}
                                       << QStringList{"Umsatz (Brutto) €50.00 ", "Gutschein eingelöst -€20.00 negative", "--",
                                                      "Kassen-Soll €30.00 "};
        // A missing revenue counts as 0, so the target is 0 + 20 - 20 = 0. A balance of exactly 0
        // is shown with a plus and the positive tone.
        QTest::newRow("balance even") << "{'voucherSalesCount': 1, 'voucherSalesTotal': 20, 'voucherRedeemedTotal': 20}"
                                      << QStringList{"Verkauft (1x) +€20.00 positive", "Eingelöst -€20.00 negative", "--",
                                                     "Saldo Gutscheine +€0.00 positive"}
                                      << QStringList{"Umsatz (Brutto) €0.00 ", "Gutscheinverkauf +€20.00 positive",
                                                     "Gutschein eingelöst -€20.00 negative", "--", "Kassen-Soll €0.00 "};
    }
    void vouchers() {
        QFETCH(QString, summary);
        const QVariantMap report = reportOf(object(summary));
        auto rowsOf = [&](const QString &heading) {
            QStringList out;
            for (const QVariant &r : section(report, heading).value("rows").toList()) {
                const QVariantMap m = r.toMap();
                // Rows are flattened to "label value tone". A row without a tone ends in a space,
                // which is why some expected texts do as well.
                out.append(m.value("divider").toBool() ? QStringLiteral("--")
                                                       : m.value("label").toString() + " " + m.value("value").toString() +
                                                             " " + m.value("tone").toString());
            }
            return out;
        };
        QTEST(rowsOf("Gutscheine"), "voucherRows");
        QTEST(rowsOf("Kassen-Soll"), "cashRows");
        // The "none" row has no such section, and so no note to compare.
        if (!section(report, "Kassen-Soll").isEmpty())
            QCOMPARE(section(report, "Kassen-Soll").value("note").toString(),
                     QStringLiteral("Gutscheinverkäufe erhöhen den Kassenbestand, sind aber kein USt-pflichtiger Umsatz."));
    }

    void specialBookingsGrouped() {
        const QVariantMap report = reportOf(
            object("{}"), object("{'specialTransactions': [{'amount': -3, 'category': 'Bruch'}, {'amount': 5, 'category': 'Pfand'},"
                                 " {'amount': -2, 'category': 'Bruch'}, {'amount': 1, 'category': 'bruch '}, {'amount': 1}]}"));
        const QVariantList rows = section(report, "Sonderbuchungen").value("rows").toList();
        // Groups form by the exact category text, in order of first appearance, so "bruch " with
        // its space stays apart from "Bruch". A booking without a category forms a group with an
        // empty label; the next empty label is the divider.
        QCOMPARE(column(rows, "label"), QStringList({"Bruch", "Pfand", "bruch ", "", "", "Gesamt"}));
        QCOMPARE(column(rows, "detail"), QStringList({"2x", "1x", "1x", "1x", "", ""}));
        // The two "Bruch" bookings add up to -3 - 2 = -5, and the total is -5 + 5 + 1 + 1 = 2.
        QCOMPARE(column(rows, "value"), QStringList({"-€5.00", "€5.00", "€1.00", "€1.00", "", "€2.00"}));
        // The tone follows the sign of the group's sum: -5 is negative, the groups above 0 get
        // "special".
        QCOMPARE(column(rows, "tone"), QStringList({"negative", "special", "special", "special", "", ""}));
        // The icon lookup is looser than the grouping: "bruch " gets the same icon as "Bruch".
        // Without a category it falls back to "bookmark".
        QCOMPARE(column(rows, "icon"), QStringList({"broken_image", "recycling", "broken_image", "bookmark", "", ""}));

        // -3 - 2 + 5 = 0: the total row still appears when the bookings cancel out, and its zero
        // has no sign.
        const QVariantMap even = reportOf(
            object("{}"), object("{'specialTransactions': [{'amount': -3, 'category': 'Bruch'}, {'amount': -2, 'category': 'Bruch'},"
                                 " {'amount': 5, 'category': 'Pfand'}]}"));
        QCOMPARE(row(section(even, "Sonderbuchungen"), "Gesamt").value("value").toString(), QStringLiteral("€0.00"));
    }

    // A known key wins over the cash flag and is matched regardless of case. Only a missing or
    // unknown key falls back to the flag, giving "payments" for cash and "credit_card" otherwise.
    void paymentIcons_data() {
        QTest::addColumn<QString>("icon");
        QTest::addColumn<bool>("isCash");
        QTest::addColumn<QString>("expected");
        QTest::newRow("none, cash") << "" << true << "payments";
        QTest::newRow("none, not cash") << "" << false << "credit_card";
        QTest::newRow("upper case key") << "WALLET" << false << "account_balance_wallet";
        QTest::newRow("qr") << "qr" << true << "qr_code";
        QTest::newRow("bank") << "account_balance" << true << "account_balance";
        QTest::newRow("unknown key, cash") << "paypal" << true << "payments";
    }
    void paymentIcons() {
        QFETCH(QString, icon);
        QFETCH(bool, isCash);
        RevenueByPayment payment;
        payment.isCash = isCash;
        if (!icon.isEmpty())
            payment.icon = icon;
        QTEST(paymentMethodIcon(payment), "expected");
    }

    void detailRequestsTheIdsLastSegment() {
        // The backend knows this closing only as "abc", so a request with the whole id would not
        // find it.
        history = {entry("x/abc")};
        details.insert("abc", closing(object("{'paidOrders': 2}")));
        auto state = open();
        QTRY_COMPARE(state->historyState(), QStringLiteral("list"));
        state->openTurnover("x/abc");
        // The view and its title switch inside openTurnover(), before any reply; only the report
        // itself has to be waited for.
        QVERIFY(state->detailView());
        QCOMPARE(state->title(), QStringLiteral("Tagesabschluss Detail"));
        QCOMPARE(state->detailState(), QStringLiteral("loading"));
        QTRY_COMPARE(state->detailState(), QStringLiteral("data"));
        QCOMPARE(requests("/api/pos/turnover/abc"), 1);

        // "Aktualisieren" in the detail view loads the report again at once.
        state->refresh();
        QTRY_COMPARE(requests("/api/pos/turnover/abc"), 2);
    }

    void detailErrorKeepsBackAndRefresh() {
        history = {entry("t-missing")};
        auto state = open();
        QTRY_COMPARE(state->historyState(), QStringLiteral("list"));
        state->openTurnover("t-missing");
        QTRY_COMPARE(state->detailState(), QStringLiteral("error"));
        QCOMPARE(state->detailErrorText(), QStringLiteral("Fehler: The request returned an invalid status code of 404."));
        // The closing turns up only after the first failure, so the refresh has to ask the backend
        // again and not return the cached 404.
        details.insert("t-missing", closing(object("{'paidOrders': 1}")));
        state->refresh();
        QTRY_COMPARE(state->detailState(), QStringLiteral("data"));
        state->back();
        QVERIFY(!state->detailView());
        QCOMPARE(state->title(), QStringLiteral("Tagesabschluss"));
    }

    void anEarliersDayStaysSelected() {
        // 23:30Z on the 13th is 00:30 on the 14th in Berlin, so a local reading would select the
        // wrong day. The second entry's date can't be parsed and leaves no day to select.
        history = {entry("t1", object("{'date': '2025-03-13T23:30:00Z'}")), entry("t2", object("{'date': 'kaputt'}"))};
        details.insert("t1", closing(object("{}")));
        auto state = open();
        QTRY_COMPARE(state->historyState(), QStringLiteral("list"));
        QCOMPARE(column(state->historyCards(), "canOpen"), QStringList({"true", "false"}));
        state->openTurnover("t2"); // an unparsable date: nothing happens
        QVERIFY(!state->detailView());
        state->openTurnover("t1");
        QVERIFY(state->detailView());
        QTRY_COMPARE(state->detailState(), QStringLiteral("data"));
        QCOMPARE(state->report().value("title").toString(), QStringLiteral("Tagesabschluss 13.03.2025"));
        // Back: the day panel now shows that day (the date in UTC, as the text gave it).
        state->back();
        QCOMPARE(state->formattedDate(), QStringLiteral("2025-03-13"));
        // The new day has no cached figures, so going back leads to exactly one request for it,
        // and the state then reaches "data" again.
        QTRY_COMPARE(requests("/api/pos/closing/b1/2025-03-13"), 1);
        QTRY_COMPARE(state->dayState(), QStringLiteral("data"));
    }

    void backLeavesByPopOrToTheMap() {
        // The router is declared before the states that use its pages, so it is destroyed after
        // them.
        AppRouter router({true, RouteSession{true, false, "/branch/b1", "s-anna"}});
        router.go("/map/b1");
        router.push("/closing/b1");
        auto pushed = open(router.currentPage());
        QCOMPARE(pushed->branchId(), QStringLiteral("b1"));
        // There is a page underneath, so back() pops. The single page left shows that the map was
        // not opened a second time on top.
        pushed->back();
        QCOMPARE(router.currentLocation(), QStringLiteral("/map/b1"));
        QCOMPARE(router.pages().size(), 1);

        // go() leaves the closing screen without a page to pop to, so back() has to build the
        // map's location from the branch id instead.
        router.go("/closing/b1");
        auto alone = open(router.currentPage());
        alone->back();
        QCOMPARE(router.currentLocation(), QStringLiteral("/map/b1"));
    }

    void aChangeOfServerDropsTheFigures() {
        auto state = open();
        QTRY_COMPARE(state->dayState(), QStringLiteral("data"));
        // The cache is checked straight after the signal, without running the event loop, so the
        // figures must be dropped during the emit itself. The state is still open at that point.
        emit env->services().serverChanged();
        QVERIFY(!env->services().closingProviders().closingData().peek(ClosingProviders::closingDataKey("b1", "2026-12-14")).hasData());
    }
};

} // namespace tst_closing_screen_state

// The guiless variant creates a QCoreApplication: the state is tested without any window, yet
// there is an event loop for the replies and the QTRY macros. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_closing_screen_state::TestClosingScreenState)
#include "tst_closing_screen_state.moc"
