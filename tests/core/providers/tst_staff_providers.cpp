// The staff list of a branch (path, cache per id, strict reading) and the current staff member
// as the session and the list give it.
#include "core/auth/auth_state_provider.h"
#include "core/config/server_config_notifier.h"
#include "core/providers/current_staff_provider.h"
#include "core/providers/staff_provider.h"
#include "core/providers/shared_preferences_provider.h"
#include "test_env.h"

#include <QTest>

namespace tst_staff_providers {

namespace {
QJsonObject member(const QString &id, const QString &first, const QString &last, const QJsonValue &pin) {
    return {{"id", id}, {"firstName", first}, {"lastName", last}, {"emailAddress", id + "@example.org"}, {"posPin", pin}};
}
} // namespace

// The tests read staff through the services of a TestEnv, whose fake backend answers and records
// the requests. StaffProvider is checked by the number of requests it causes; CurrentStaffProvider
// is checked by what it makes of the staff id selected in the session and the list of the selected
// branch.
class TestStaffProviders : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnv> env;

    void serveStaff(const QString &key, const QJsonArray &staff) {
        // The list is captured by value because the route answers long after this call has
        // returned.
        env->backend().route("GET", "/api/pos/staff/" + key,
                             [staff](const FakeRequest &) { return FakeResponse::json(QJsonObject{{"staff", staff}}); });
    }
    // Signs the demo manager in and selects as given (empty: leave unselected).
    void selectInSession(const QString &branchId, const QString &staffId) {
        AuthStateProvider &session = env->services().authState();
        // Login waits until the session has finished loading. A failed check in this helper by
        // default leaves only the helper, so the calling test would run on and fail at a later
        // point.
        QTRY_VERIFY(!session.loading());
        await(session.notifier().login("chef", "demo1234"));
        QVERIFY(session.value().data && session.value().data->user);
        if (!branchId.isEmpty())
            await(session.notifier().selectBranch(branchId));
        if (!staffId.isEmpty())
            await(session.notifier().selectStaff(staffId));
    }

private slots:
    void init() {
        // A new environment for each test, and for each data row, keeps the caches empty and the
        // request counts exact.
        env = std::make_unique<TestEnv>();
        env->services().sharedPreferences().load(); // the session lives in the real store
        serveStaff("abc", {member("s1", "Anna", "Berger", "1234"), member("s2", "Jonas", "Keller", QJsonValue::Null)});
    }
    void cleanup() { env.reset(); }

    // Both forms of the id ask for the bare key; each form is fetched once and then cached.
    void fetchesByBranchKeyOncePerId() {
        StaffProvider &staff = env->services().staffProvider();
        const StaffList list = await(staff.read("/branch/abc"));
        QCOMPARE(list.size(), 2);
        QCOMPARE(list[0].fullName(), QStringLiteral("Anna Berger"));
        QCOMPARE(list[1].posPin, std::nullopt);
        await(staff.read("/branch/abc"));
        // Two reads of the same id have cost one request, so the second came from the cache.
        QCOMPARE(env->backend().requestsTo("/api/pos/staff/abc").size(), 1);
        // The bare id is a cache entry of its own: it costs a second request to the same path,
        // though both lists are equal.
        QCOMPARE(await(staff.read("abc")), list);
        QCOMPARE(env->backend().requestsTo("/api/pos/staff/abc").size(), 2);
        QCOMPARE(env->backend().requestsTo("/api/pos/staff/abc").first().header("authorization"),
                 QByteArray("Bearer ") + env->backend().token().toUtf8());
    }

    void badRepliesFail_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::newRow("no staff key") << QByteArray("{\"members\": []}") << 200;
        QTest::newRow("staff not a list") << QByteArray("{\"staff\": {}}") << 200;
        // One member without an id fails the whole list; it is not skipped.
        QTest::newRow("member without id") << QByteArray("{\"staff\": [{\"firstName\": \"A\", \"lastName\": \"B\"}]}") << 200;
        QTest::newRow("server error") << QByteArray("{}") << 500;
    }
    void badRepliesFail() {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        env->backend().route("GET", "/api/pos/staff/bad", [body, status](const FakeRequest &) {
            return FakeResponse::bytes(body, "application/json", status);
        });
        QVERIFY_THROWS_EXCEPTION(std::exception, await(env->services().staffProvider().read("/branch/bad")));
    }

    void currentStaff_data() {
        QTest::addColumn<QString>("branch");
        QTest::addColumn<QString>("staffId");
        QTest::addColumn<bool>("hasStaff");
        QTest::addColumn<QString>("fullName");
        QTest::newRow("member of the list") << "/branch/abc" << "s2" << true << "Jonas Keller";
        QTest::newRow("bare branch id") << "abc" << "s1" << true << "Anna Berger";
        // s9 is not among the served s1 and s2. The selection still counts as a staff member,
        // under a placeholder name, so hasStaff stays true.
        QTest::newRow("unknown id: placeholder") << "/branch/abc" << "s9" << true << "Unknown User";
        QTest::newRow("no staff selected") << "/branch/abc" << "" << false << "";
        QTest::newRow("nothing selected") << "" << "" << false << "";
    }
    void currentStaff() {
        QFETCH(QString, branch);
        QFETCH(QString, staffId);
        QFETCH(bool, hasStaff);
        QFETCH(QString, fullName);
        CurrentStaffProvider &current = env->services().currentStaff();
        selectInSession(branch, staffId);
        const CurrentStaff read = await(current.read());
        QCOMPARE(read.has_value(), hasStaff);
        // The awaited read gives the value itself; the properties of the provider may settle a
        // little later, so the test waits for loading to end before it compares them.
        QTRY_VERIFY(!current.loading());
        QCOMPARE(current.hasStaff(), hasStaff);
        QCOMPARE(current.fullName(), fullName);
        if (hasStaff) {
            QCOMPARE(read->id, staffId);
            QCOMPARE(current.staffId(), staffId);
            QCOMPARE(read->fullName(), fullName);
        }
        // The placeholder carries the selected id and a name, but no address and no pin.
        if (staffId == "s9") {
            QCOMPARE(read->emailAddress, QString());
            QCOMPARE(read->posPin, std::nullopt);
        }
    }

    void failingListFailsCurrentStaff() {
        // The fault is set before the selection, so that the first request for the list already
        // meets it and no good list gets into the cache.
        env->backend().setFault("/api/pos/staff/abc", FakeFault{503, 0, false, "{}"});
        CurrentStaffProvider &current = env->services().currentStaff();
        selectInSession("/branch/abc", "s1");
        QVERIFY_THROWS_EXCEPTION(std::exception, await(current.read()));
        // A failed list shows as an error text and as no staff, not as the placeholder used for an
        // unknown id.
        QTRY_VERIFY(!current.errorText().isEmpty());
        QVERIFY(!current.hasStaff());
    }

    // A change of server drops the lists: the next read asks the new server.
    void changeOfServerDropsStaff() {
        StaffProvider &staff = env->services().staffProvider();
        await(staff.read("/branch/abc"));
        // The signal is emitted by hand, without a new address, so the same fake backend answers
        // again and can count both requests.
        emit env->services().serverChanged();
        // peek only looks at what is cached: the final count of 2 is used up by the two reads.
        QVERIFY(!staff.peek("/branch/abc").hasData());
        await(staff.read("/branch/abc"));
        QCOMPARE(env->backend().requestsTo("/api/pos/staff/abc").size(), 2);
    }

    // A selection that the session drops empties the current staff member again.
    void followsTheSession() {
        CurrentStaffProvider &current = env->services().currentStaff();
        selectInSession("/branch/abc", "s1");
        QTRY_VERIFY(current.hasStaff());
        // Only the staff selection is cleared. Nothing calls read here, so the provider has to
        // notice the change by itself.
        await(env->services().authState().notifier().clearStaffSelection());
        QTRY_VERIFY(!current.hasStaff());
        QCOMPARE(current.staffId(), QString());
    }
};

} // namespace tst_staff_providers

QTEST_MAIN(tst_staff_providers::TestStaffProviders)
#include "tst_staff_providers.moc"
