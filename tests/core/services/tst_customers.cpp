/*
 * Checks how customers are loaded, searched, looked up and created, with a fake backend answering
 * the HTTP requests. The loading tests go through the notifier, which reports failures as stored
 * text, while the create tests call the service directly, which throws. The search test needs
 * neither, because it runs a static function over customers parsed from JSON in the test. Routes
 * and faults must be set on the backend before the call they are meant to affect.
 */
#include "core/network/app_error.h"
#include "core/services/customer_notifier.h"
#include "core/services/customer_service.h"
#include "test_env.h"

#include <QSignalSpy>
#include <QTest>

namespace tst_customers {

namespace {
// Lets JSON be written without escaped quotes: {'id':'x'} becomes {"id":"x"}. Every apostrophe is
// replaced, so a value can't contain one.
QByteArray q(const char *text) { return QByteArray(text).replace('\'', '"'); }
const QString customersPath = QStringLiteral("/api/pos/customers");

// Keeps the order of the customers, so comparing two results checks the order as well as the
// members.
QStringList idsOf(const QList<Customer> &customers) {
    QStringList ids;
    for (const Customer &c : customers)
        ids.append(c.id);
    return ids;
}
} // namespace

// Qt Test runs init() and cleanup() around each test function and each data row, so a route or
// fault set in one row can't reach the next.
class TestCustomers : public QObject {
    Q_OBJECT
private slots:
    void init() { env = std::make_unique<TestEnv>(); }
    void cleanup() { env.reset(); }

    void replyWithoutSuccessIsInvalid_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("success false") << q("{'success':false,'customers':[]}");
        QTest::newRow("no customers") << q("{'success':true}");
        QTest::newRow("customers null") << q("{'success':true,'customers':null}");
        // The flag has to be the JSON boolean; the text 'true' doesn't count as success, even with
        // a valid list beside it.
        QTest::newRow("success as text") << q("{'success':'true','customers':[]}");
        QTest::newRow("a bare list") << q("[]");
    }
    void replyWithoutSuccessIsInvalid() {
        QFETCH(QByteArray, body);
        env->backend().route("GET", customersPath, [body](const FakeRequest &) {
            return FakeResponse::bytes(body, "application/json");
        });
        CustomerNotifier &notifier = env->services().customerNotifier();
        // The await isn't expected to throw: the notifier turns the failure into the text read
        // from error() and ends the loading state.
        await(notifier.loadCustomers());
        QCOMPARE(notifier.error(), std::optional<QString>(QStringLiteral("Exception: Invalid response format")));
        QVERIFY(!notifier.isLoading());
    }

    void loadFilterAndFind() {
        CustomerNotifier &notifier = env->services().customerNotifier();
        QSignalSpy spy(&notifier, &CustomerNotifier::changed);
        // The task is held before being awaited so that the state in between can be seen.
        // isLoading() must already be true when the call returns.
        auto task = notifier.loadCustomers();
        QVERIFY(notifier.isLoading());
        await(std::move(task));
        // The spy was attached before the load, so this is the total for one whole successful
        // load.
        QCOMPARE(spy.count(), 2);
        QVERIFY(!notifier.error());
        QCOMPARE(notifier.customers().size(), 4);
        QCOMPARE(idsOf(notifier.filteredCustomers()), idsOf(notifier.customers()));

        notifier.searchCustomers(QStringLiteral("REBSTOCK-WEIN"));
        QCOMPARE(idsOf(notifier.filteredCustomers()), QStringList{"cust-1001"});
        QVERIFY(notifier.getCustomerById(QStringLiteral("cust-1003"))); // outside the filter
        QVERIFY(!notifier.getCustomerById(QStringLiteral("nobody")));

        // A failed reload keeps the lists and tells why.
        env->backend().setFault(customersPath, {500, 0, false, {}});
        await(notifier.loadCustomers());
        QCOMPARE(notifier.error(), std::optional<QString>(QStringLiteral("Exception: Failed to load customers: 500")));
        QCOMPARE(notifier.customers().size(), 4);
        // The result of the earlier search survives the failed reload; it isn't widened back to
        // all four customers.
        QCOMPARE(idsOf(notifier.filteredCustomers()), QStringList{"cust-1001"});
    }

    void searchMatches_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("empty gives all") << "" << QStringList{"c-biz", "c-dr", "c-plain"};
        // Ä has to match ä, so ignoring case must work beyond ASCII.
        QTest::newRow("name, any case") << "krÄMER" << QStringList{"c-dr"};
        // The query spans two fields: it is found in "Dr. Sabine Krämer" only if title and first
        // name are joined by one blank.
        QTest::newRow("title is part of the name") << "dr. s" << QStringList{"c-dr"};
        QTest::newRow("company of a private customer") << "werkstatt" << QStringList{"c-plain"};
        QTest::newRow("upper-case e-mail part") << "EXAMPLE.ORG" << QStringList{"c-dr"};
        // Both "Tom Weber" and "Werkstatt Weber" end in the word, so nothing follows it that could
        // match the blank. Trimming the query would make this row return c-plain.
        QTest::newRow("trailing blank is kept") << "weber " << QStringList{};
        QTest::newRow("inner blank") << "hofer &" << QStringList{"c-biz"};
    }
    void searchMatches() {
        QFETCH(QString, query);
        QFETCH(QStringList, ids);
        const QList<Customer> all{
            Customer::fromJson(JsonText::parse(q("{'id':'c-biz','type':'business','companyName':'Kanzlei Hofer & Partner'}"))),
            Customer::fromJson(JsonText::parse(q("{'id':'c-dr','title':'Dr.','firstName':'Sabine','lastName':'Krämer','email':'s.kraemer@example.org'}"))),
            Customer::fromJson(JsonText::parse(q("{'id':'c-plain','firstName':'Tom','lastName':'Weber','companyName':'Werkstatt Weber'}")))};
        QCOMPARE(idsOf(CustomerService::searchCustomers(all, query)), ids);
    }

    void createSendsGivenFieldsAndIsActiveLast() {
        NewCustomer customer;
        customer.type = QStringLiteral("private");
        customer.phone = QStringLiteral("0711 987");
        // Set but empty, unlike the title and e-mail, which stay unset. The expected body contains
        // firstName as '' and leaves the unset fields out.
        customer.firstName = QStringLiteral("");
        customer.lastName = QStringLiteral("Maier");
        customer.city = QStringLiteral("Ulm");
        const QString id = await(env->services().customerService().createCustomer(customer));
        QVERIFY(id.startsWith(QStringLiteral("cust-")));
        // Bytes are compared, so the key order counts: phone comes after city although it was
        // assigned earlier, and isActive closes the object without being set here.
        QCOMPARE(env->backend().requestsTo(customersPath).last().body,
                 q("{'type':'private','firstName':'','lastName':'Maier','city':'Ulm','phone':'0711 987','isActive':true}"));

        const QList<Customer> all = await(env->services().customerService().fetchCustomers());
        QCOMPARE(all.last().id, id);
        // The empty first name must not leave a blank in front of "Maier".
        QCOMPARE(all.last().displayName(), QStringLiteral("Maier"));
    }

    void createFailsOnOtherStatus() {
        // The answer carries a usable customerId, yet the call must fail because of the status
        // alone.
        env->backend().setFault(customersPath, {201, 0, false, q("{'customerId':'x'}")});
        try {
            await(env->services().customerService().createCustomer({}));
            QFAIL("expected a failure");
        } catch (const ServiceError &error) {
            QCOMPARE(error.message(), QStringLiteral("Failed to create customer: 201"));
        }
    }

private:
    // Owns the backend and the services, so references taken from it, such as the notifier, are
    // valid only until cleanup().
    std::unique_ptr<TestEnv> env;
};

} // namespace tst_customers

QTEST_GUILESS_MAIN(tst_customers::TestCustomers)
#include "tst_customers.moc"
