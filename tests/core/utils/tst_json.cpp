/*
 * Feeds short hand-written JSON bodies through parsing, reading and writing and checks both the
 * values that come back and the errors that are thrown. JsonText turns bytes into a Json tree and
 * back, and JsonReader sits on such a tree and fetches members by key. A refusal shows up as a
 * JsonReadError, except in tryParse, which answers with a discarded value instead. The functions
 * ending in _data fill the rows that the test of the same name fetches, so column names and types
 * must match on both sides.
 */
#include "core/utils/json.h"
#include "core/utils/json_reader.h"

#include <QTest>

namespace tst_json {

class TestJson : public QObject {
    Q_OBJECT
private slots:
    // Hostile nesting is refused before a value is built: copying or freeing such a value
    // recursed once per level and overflowed the stack.
    void nestingDepth_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("accepted");
        const auto lists = [](int depth) { return QByteArray(depth, '[') + QByteArray(depth, ']'); };
        QTest::newRow("256 levels") << lists(256) << true;
        QTest::newRow("257 levels") << lists(257) << false;
        QTest::newRow("objects 100000 deep")
            << QByteArray("{\"a\":").repeated(100000) + "1" + QByteArray(100000, '}') << false;
        // The limit must hold for lists as well as objects, so the deep case is repeated with
        // brackets.
        QTest::newRow("lists 100000 deep") << lists(100000) << false;
        // Brackets inside a text are plain characters: this body is one level deep, however many
        // it holds.
        QTest::newRow("brackets inside text") << "{\"a\":\"" + QByteArray(100000, '[') + "\"}" << true;
        // The body is ["\"{{{…"]. A scan that took the escaped quote for the end of the text would
        // count the 1000 braces as levels and refuse it.
        QTest::newRow("escaped quote keeps the text open")
            << "[\"\\\"" + QByteArray(1000, '{') + "\"]" << true;
    }
    void nestingDepth() {
        QFETCH(QByteArray, json);
        QFETCH(bool, accepted);
        // Both entry points must agree on each row: tryParse reports a refusal through
        // is_discarded(), parse by throwing.
        QCOMPARE(!JsonText::tryParse(json).is_discarded(), accepted);
        if (accepted) {
            const Json value = JsonText::parse(json);
            QVERIFY(JsonText::parse(JsonText::dump(value)) == value);
        } else {
            QVERIFY_THROWS_EXCEPTION(JsonReadError, JsonText::parse(json));
        }
    }

    void integers_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<qint64>("value");
        QTest::newRow("integer") << QByteArray("{\"quantity\":2}") << true << qint64(2);
        QTest::newRow("negative") << QByteArray("{\"quantity\":-3}") << true << qint64(-3);
        // The spelling decides, not the value: 2.0 equals 2 but was written with a fraction, so
        // requireInt refuses it.
        QTest::newRow("2.0 is a decimal") << QByteArray("{\"quantity\":2.0}") << false << qint64(0);
        QTest::newRow("exponent is a decimal") << QByteArray("{\"quantity\":2e0}") << false << qint64(0);
        QTest::newRow("fraction") << QByteArray("{\"quantity\":2.5}") << false << qint64(0);
        QTest::newRow("string") << QByteArray("{\"quantity\":\"2\"}") << false << qint64(0);
        QTest::newRow("missing") << QByteArray("{}") << false << qint64(0);
        QTest::newRow("null") << QByteArray("{\"quantity\":null}") << false << qint64(0);
    }
    void integers() {
        QFETCH(QByteArray, json);
        QFETCH(bool, ok);
        QFETCH(qint64, value);
        const Json parsed = JsonText::parse(json);
        try {
            // In the rows that must fail, the 0 in the value column is just a filler. Should a
            // read wrongly return 0, the comparison would pass, and QVERIFY(ok) is what then fails
            // the row.
            QCOMPARE(JsonReader(parsed, QStringLiteral("Test")).requireInt(QStringLiteral("quantity")), value);
            QVERIFY(ok);
        } catch (const JsonReadError &error) {
            QVERIFY2(!ok, qPrintable(error.message()));
            // The reader was given the name "Test", and its errors put that name and the key in
            // front, which is how a bad field can be located.
            QVERIFY(error.message().startsWith(QStringLiteral("Test.quantity")));
        }
    }

    void numbers() {
        const Json j = JsonText::parse("{\"price\":4,\"half\":4.25,\"text\":\"4\",\"n\":2.9,\"m\":-2.9,\"flag\":true}");
        const JsonReader r(j);
        QCOMPARE(r.requireDouble(QStringLiteral("price")), 4.0);
        QCOMPARE(r.requireDouble(QStringLiteral("half")), 4.25);
        QVERIFY_THROWS_EXCEPTION(JsonReadError, r.requireDouble(QStringLiteral("text")));
        // "integer (any JSON number, its fraction cut off)"
        QCOMPARE(r.requireTruncatedInt(QStringLiteral("n")), 2);
        // Cutting goes toward zero: -2.9 gives -2, where rounding down would give -3.
        QCOMPARE(r.requireTruncatedInt(QStringLiteral("m")), -2);
        QCOMPARE(r.requireTruncatedInt(QStringLiteral("price")), 4);
        // A boolean must not slip through as 1, although C++ itself would convert it.
        QVERIFY_THROWS_EXCEPTION(JsonReadError, r.requireTruncatedInt(QStringLiteral("flag")));
    }

    void optionalKeys() {
        const Json j = JsonText::parse("{\"name\":\"x\",\"note\":null,\"flag\":\"yes\",\"count\":3,\"ids\":[\"a\",1]}");
        const JsonReader r(j);
        // An explicit null counts as absent here, so the fallback is returned just as for a key
        // that is not there.
        QCOMPARE(r.optionalString(QStringLiteral("note"), QStringLiteral("d")), QStringLiteral("d"));
        QCOMPARE(r.optionalString(QStringLiteral("absent"), QStringLiteral("d")), QStringLiteral("d"));
        QCOMPARE(r.nullableString(QStringLiteral("note")), std::nullopt);
        QCOMPARE(r.optionalInt(QStringLiteral("count"), 9), 3);
        QCOMPARE(r.optionalBool(QStringLiteral("absent"), true), true);
        QCOMPARE(r.optionalArray(QStringLiteral("absent")).size(), size_t(0));
        // present with the wrong type fails the read
        QVERIFY_THROWS_EXCEPTION(JsonReadError, r.optionalBool(QStringLiteral("flag")));
        QVERIFY_THROWS_EXCEPTION(JsonReadError, r.optionalString(QStringLiteral("count")));
        QVERIFY_THROWS_EXCEPTION(JsonReadError, r.optionalArray(QStringLiteral("name")));
        // One wrong element fails the whole list; the valid "a" before it is not returned on its
        // own.
        QVERIFY_THROWS_EXCEPTION(JsonReadError, r.requireStringList(QStringLiteral("ids")));
        // A reader needs an object, and the constructor itself refuses the number 3, before any
        // key is asked for.
        QVERIFY_THROWS_EXCEPTION(JsonReadError, JsonReader(Json(3)));
        QVERIFY_THROWS_EXCEPTION(JsonReadError, JsonText::parse("{oops"));
    }

    void writerKeepsKeyOrderAndNumberKinds() {
        Json o;
        o["seatId"] = "/seat/t1";
        // "z" is set before "a" so that a writer sorting its keys would be noticed.
        o["items"] = Json::array({Json{{"z", 1}, {"a", nullptr}}, Json::object()});
        o["amount"] = 12.5;
        // Must come out as 4.0, not 4: written as 4 it would read back as an integer.
        o["price"] = 4.0;
        o["seatId"] = "/seat/t2"; // replaced in place
        QCOMPARE(JsonText::dump(o),
                 QByteArray("{\"seatId\":\"/seat/t2\",\"items\":[{\"z\":1,\"a\":null},{}],\"amount\":12.5,\"price\":4.0}"));
        QCOMPARE(JsonText::dump(toJson(QStringLiteral("ä\"\n"))), QByteArray("\"\xC3\xA4\\\"\\n\""));
        // a read-and-written body keeps its integers and decimals as they came
        const QByteArray text("{\"q\":2,\"p\":2.0,\"r\":0.1}");
        QCOMPARE(JsonText::dump(JsonText::parse(text)), text);
    }
};

} // namespace tst_json

// Runs on a QCoreApplication, so no display is needed. The .moc include after it is required
// because a Q_OBJECT class is declared in a .cpp.
QTEST_GUILESS_MAIN(tst_json::TestJson)
#include "tst_json.moc"
