/*
 * Checks how User and StaffMember are read from JSON and written back. Short JSON texts go through
 * a quote-swapping helper and the parser into fromJson; the results are compared by field, by the
 * exact text of toJson or by a round trip. Malformed records have to end in a JsonReadError. No
 * backend or stored state is involved, so the tests can run in any order.
 */
#include "core/auth/models/staff_member.h"
#include "core/auth/models/user.h"
#include "core/utils/json_reader.h"

#include <QTest>

namespace tst_auth_models {

namespace {
// JSON written with single quotes, to keep the test readable.
QByteArray q(const char *text) { return QByteArray(text).replace('\'', '"'); }
// The helper swaps every apostrophe for a double quote, so a value in these texts cannot contain
// an apostrophe itself.
Json parse(const char *text) { return JsonText::parse(q(text)); }
} // namespace

class TestAuthModels : public QObject {
    Q_OBJECT
private slots:
    // The input starts with the role and has an unknown key; the output starts with the id and
    // drops that key. Because the dump is compared as text, changing the order of the written keys
    // breaks this test. A null list and an empty one must stay different: the first gives no value
    // and is written as null again, the second gives a list of size 0.
    void userReadsBranchesAndWritesKeysInOrder() {
        const User withList = User::fromJson(parse(
            "{'role':'admin','id':'u1','email':'a@b.de','firstName':'Petra','lastName':'Hofmann','extra':1,"
            "'branches':[{'id':'/branch/mitte','name':'Mitte'}]}"));
        QCOMPARE(withList.branches->size(), 1);
        QCOMPARE(withList.branches->at(0).name, QStringLiteral("Mitte"));
        QCOMPARE(JsonText::dump(withList.toJson()),
                 q("{'id':'u1','email':'a@b.de','firstName':'Petra','lastName':'Hofmann',"
                            "'role':'admin','branches':[{'id':'/branch/mitte','name':'Mitte'}]}"));

        const User without = User::fromJson(
            parse("{'id':'u1','email':'a','firstName':'P','lastName':'H','role':'r','branches':null}"));
        QVERIFY(!without.branches);
        QVERIFY(JsonText::dump(without.toJson()).endsWith(q("'branches':null}")));
        const User empty = User::fromJson(
            parse("{'id':'u1','email':'a','firstName':'P','lastName':'H','role':'r','branches':[]}"));
        QVERIFY(empty.branches && empty.branches->isEmpty());
    }

    void malformedRecordsFail_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("staff");
        QTest::newRow("user numeric id") << q("{'id':7,'email':'a','firstName':'P','lastName':'H','role':'r'}") << false;
        QTest::newRow("user without role") << q("{'id':'u','email':'a','firstName':'P','lastName':'H'}") << false;
        // An error inside one branch fails the whole user; the bad entry is not left out.
        QTest::newRow("branch without name") << q("{'id':'u','email':'a','firstName':'P','lastName':'H','role':'r','branches':[{'id':'b'}]}") << false;
        QTest::newRow("staff without email") << q("{'id':'s','firstName':'A','lastName':'B'}") << true;
        QTest::newRow("staff numeric pin") << q("{'id':'s','firstName':'A','lastName':'B','emailAddress':'e','posPin':1234}") << true;
    }
    void malformedRecordsFail() {
        QFETCH(QByteArray, json);
        QFETCH(bool, staff);
        const Json value = JsonText::parse(json);
        if (staff)
            QVERIFY_THROWS_EXCEPTION(JsonReadError, StaffMember::fromJson(value));
        else
            QVERIFY_THROWS_EXCEPTION(JsonReadError, User::fromJson(value));
    }

    // Names are joined with one blank and not trimmed: "anna " and " berger" give three blanks in
    // a row. The initials are the first character of each name as it stands, here "a" and a blank.
    // An empty name adds nothing. The PIN is text, so "0815" keeps its leading zero, and a missing
    // PIN reads the same as null.
    void staffNamesAndPin_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("fullName");
        QTest::addColumn<QString>("initials");
        QTest::addColumn<std::optional<QString>>("pin");
        QTest::newRow("plain") << q("{'id':'s','firstName':'Anna','lastName':'Berger','emailAddress':'e','posPin':'0815'}")
                               << "Anna Berger" << "AB" << std::optional<QString>("0815");
        QTest::newRow("blanks kept, case as sent") << q("{'id':'s','firstName':'anna ','lastName':' berger','emailAddress':'e'}")
                                                   << "anna   berger" << "a " << std::optional<QString>();
        QTest::newRow("empty last name") << q("{'id':'s','firstName':'Özlem','lastName':'','emailAddress':'e','posPin':null}")
                                         << "Özlem " << "Ö" << std::optional<QString>();
        QTest::newRow("both empty") << q("{'id':'s','firstName':'','lastName':'','emailAddress':'e'}")
                                    << " " << "" << std::optional<QString>();
    }
    void staffNamesAndPin() {
        QFETCH(QByteArray, json);
        const StaffMember member = StaffMember::fromJson(JsonText::parse(json));
        QTEST(member.fullName(), "fullName");
        QTEST(member.initials(), "initials");
        QTEST(member.posPin, "pin");
        // Writing and reading again must give an equal member, for empty names and a missing PIN
        // too.
        QCOMPARE(StaffMember::fromJson(member.toJson()), member);
    }
};

} // namespace tst_auth_models

QTEST_MAIN(tst_auth_models::TestAuthModels)
#include "tst_auth_models.moc"
