/*
 * Checks that a JSON body gives the same values and the same errors whether it is parsed into a
 * JsonDocument or into a Json tree. Small bodies go through JsonReader in both forms, and whole
 * catalogue and map-data records are read from both and compared through the text they write back.
 * Further tests cover what belongs to the document alone: how long it keeps its bytes, its reuse
 * of buffers and converted texts, and its conversion to Json. The tree serves as the reference, so
 * a new reading rule has to be added to both forms.
 */
#include "core/models/catalogue_data.h"
#include "core/models/map_data.h"
#include "core/utils/json.h"
#include "core/utils/json_reader.h"

#include <QTest>
#include <functional>
#include <thread>

namespace tst_json_document {

namespace {

// A small catalogue that reads; the rows below break it in one place each.
const QByteArray catalogue =
    "{\"categories\":[{\"id\":\"c1\",\"name\":\"Speisen\",\"position\":1,\"isActive\":true}],"
    "\"products\":[{\"id\":\"p1\",\"name\":\"Schnitzel\",\"price\":24.9,\"tax\":7,\"category\":\"c1\","
    "\"sides\":[\"s1\"],\"sideGroups\":[{\"id\":\"g1\",\"name\":\"Beilage\",\"minSelect\":1,\"sides\":[\"s1\"]}]}],"
    "\"metaCategories\":[],\"sides\":[{\"id\":\"s1\",\"name\":\"Pommes\",\"price\":3.5,\"tax\":7}]}";

// Returns a changed copy; the shared catalogue stays as it is. replace() changes every occurrence,
// so a pattern has to be long enough to hit one place. The assertion catches a pattern that no
// longer matches after the catalogue was edited, which would otherwise leave the row testing the
// good body.
QByteArray replaced(const QByteArray &from, const QByteArray &to) {
    QByteArray text = catalogue;
    Q_ASSERT(text.contains(from));
    return text.replace(from, to);
}

// What one read gives: its value as text, or "error: <message>".
using Read = std::function<QString(const JsonReader &)>;
// Turning errors into text lets one expected column describe successes and failures alike. The
// reader is named "T", so a failing key k is reported as T.k. Building the reader inside the try
// means a root that is no object is caught as well.
QString outcome(const JsonValue &value, const Read &read) {
    try {
        return read(JsonReader(value, QStringLiteral("T")));
    } catch (const JsonReadError &error) {
        return QStringLiteral("error: ") + error.message();
    }
}

// A branch large enough that its first read gives the parse's memory back while it reads (well
// past 64 KiB, many pages of slots), with every kind of value the readers meet: pre-orders,
// escaped texts, notes, sides and modifiers, kitchen times.
QByteArray largeMapDataBody() {
    MapData data;
    data.branch.id = QStringLiteral("/branch/b1");
    for (int s = 0; s < 8; ++s) {
        Section section;
        section.id = QStringLiteral("sec-%1").arg(s);
        section.name = QStringLiteral("Stüberl %1").arg(s);
        data.sections.append(section);
    }
    // Makes 600 seats and 600 carts with 4 items each, 2400 items in all. The remainders below
    // spread the optional fields, so records with and without them alternate. Seat 0 and item 1 of
    // cart 0 are relied on by largeBodiesReadWhileGivingMemoryBack().
    for (int t = 0; t < 600; ++t) {
        Seat seat;
        seat.id = QStringLiteral("/seat/t%1").arg(t);
        seat.name = QStringLiteral("Tisch \"%1\"").arg(t);
        // The remainder stays within 0 to 7, the sections added above.
        seat.section = QStringLiteral("sec-%1").arg(t % 8);
        seat.x = t * 1.5;
        // Holds for t = 0, 7, … 595, so 86 of the 600 seats carry a pre-order, the first of them
        // seat 0.
        if (t % 7 == 0) {
            seat.preOrderId = QStringLiteral("/pre-order/%1").arg(t);
            seat.preOrderItems = QList<Json>{Json{{"name", "Torte"}, {"quantity", t}}};
        }
        data.seats.append(seat);
        Cart cart;
        cart.id = QStringLiteral("cart-%1").arg(t);
        cart.seatId = seat.id;
        // Every third cart has a kitchen time. The minute is t % 60 padded to two digits, so t =
        // 63 gives minute 03.
        if (t % 3 == 0)
            cart.acceptedByKitchenAt = QStringLiteral("2026-12-14T18:%1:00.000Z").arg(t % 60, 2, 10, QLatin1Char('0'));
        for (int l = 0; l < 4; ++l) {
            CartItem item;
            item.productId = QStringLiteral("p-%1").arg(l);
            // The number runs from 0 to 2399 without repeats, so a record that got another one's
            // text would show in the comparison.
            item.productName = QStringLiteral("Rinderroulade %1").arg(t * 4 + l);
            item.quantity = 1 + l;
            item.price = 18.9;
            if (l == 1)
                item.notes = QStringLiteral("ohne Zwiebeln, \"Soße\" extra");
            if (l == 2) {
                CartItemSide side;
                side.id = QStringLiteral("side-%1").arg(t);
                side.name = QStringLiteral("Knödel");
                side.price = 2.5;
                item.sides = QList<CartItemSide>{side};
                CartItemModifier modifier;
                modifier.id = QStringLiteral("mod-1");
                modifier.name = QStringLiteral("Preiselbeeren");
                modifier.type = QStringLiteral("addition");
                item.modifiers = QList<CartItemModifier>{modifier};
            }
            cart.items.append(item);
        }
        data.carts.append(cart);
    }
    QByteArray text = JsonText::dump(data.toJson());
    // Grows the capacity but not the size: the parser gets its spare room and the padding does not
    // become part of the body.
    text.reserve(text.size() + jsonParserPadding);
    return text;
}

} // namespace

class TestJsonDocument : public QObject {
    Q_OBJECT
private slots:
    // The reader keeps every rule whether the body was parsed into a document or a tree.
    void bothFormsReadAlike_data() {
        // The kind column names an entry in the table of reads in bothFormsReadAlike(), and
        // expected is the text outcome() gives for that read, error messages included.
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("expected");
        QTest::newRow("integer") << QByteArray("{\"k\":2}") << "int" << "2";
        QTest::newRow("2.0 is no integer") << QByteArray("{\"k\":2.0}") << "int" << "error: T.k: expected an integer";
        // The smallest 64-bit integer, -2^63. Its magnitude is one more than the largest positive
        // value, so reading the digits first and negating afterwards must not overflow.
        QTest::newRow("negative integer") << QByteArray("{\"k\":-9223372036854775808}") << "int"
                                          << "-9223372036854775808";
        // This is 2^63, one past the signed maximum. It would still fit an unsigned 64-bit
        // integer, so the reader has to report the range instead of letting it wrap to a negative
        // number.
        QTest::newRow("integer beyond 64 bits signed")
            << QByteArray("{\"k\":9223372036854775808}") << "int" << "error: T.k: integer out of range";
        QTest::newRow("missing") << QByteArray("{}") << "int" << "error: T.k: missing";
        QTest::newRow("null") << QByteArray("{\"k\":null}") << "int" << "error: T.k: null";
        // The 7 is the fallback the "optionalInt" read passes in: null counts as absent, while the
        // wrong type in the next row is an error.
        QTest::newRow("optional null") << QByteArray("{\"k\":null}") << "optionalInt" << "7";
        QTest::newRow("optional of the wrong type")
            << QByteArray("{\"k\":\"2\"}") << "optionalInt" << "error: T.k: expected an integer";
        QTest::newRow("decimal") << QByteArray("{\"k\":24.9}") << "double" << "24.9";
        QTest::newRow("integer as decimal") << QByteArray("{\"k\":7}") << "double" << "7";
        QTest::newRow("text is no number") << QByteArray("{\"k\":\"7\"}") << "double" << "error: T.k: expected a number";
        QTest::newRow("fraction cut off") << QByteArray("{\"k\":-2.9}") << "truncated" << "-2";
        // A valid double but far beyond any integer type. Converting it in C++ would be undefined,
        // so the range has to be checked before the cast.
        QTest::newRow("truncated out of range") << QByteArray("{\"k\":1e300}") << "truncated"
                                                << "error: T.k: number out of range";
        QTest::newRow("text") << QByteArray("{\"k\":\"Käse \\\"alt\\\" \\u20ac\"}") << "string" << "Käse \"alt\" €";
        QTest::newRow("number is no text") << QByteArray("{\"k\":1}") << "string" << "error: T.k: expected a string";
        QTest::newRow("non-ASCII key") << QByteArray("{\"größe\":\"XL\"}") << "sizeKey" << "XL";
        QTest::newRow("key written with escapes")
            << QByteArray("{\"gr\\u00f6\\u00dfe\":\"X\\/L\"}") << "sizeKey" << "X/L";
        QTest::newRow("key beyond ASCII, absent") << QByteArray("{\"grosse\":\"XL\"}") << "sizeKey"
                                                  << "error: T.größe: missing";
        // Keys are compared a few characters at a time: one that a name's UTF-8 bytes spell in
        // Latin-1 is another key.
        QTest::newRow("UTF-8 bytes are no Latin-1 key") << QByteArray("{\"äxy\":1}") << "latinKey"
                                                        << "error: T.Ã¤xy: missing";
        // The counterpart of the row above: here the body really has that key, stored as C3 83 C2
        // A4 78 79, and it must be found.
        QTest::newRow("key of Latin-1 letters") << QByteArray("{\"Ã¤xy\":1}") << "latinKey" << "1";
        // The look-alikes differ in the last letter, in the length and in the case of the first
        // letter, so a comparison that skips one of these would return 1, 2 or 3, or report a
        // duplicate, instead of 4.
        QTest::newRow("key among look-alikes")
            << QByteArray("{\"quantitx\":1,\"quantit\":2,\"Quantity\":3,\"quantity\":4}") << "longKey" << "4";
        QTest::newRow("empty text") << QByteArray("{\"k\":\"\"}") << "string" << "";
        QTest::newRow("escape in the last bytes") << QByteArray("{\"k\":\"Schnitzel\\\"\"}") << "string" << "Schnitzel\"";
        // Integers of up to 60 bits and wider ones are kept apart inside the document.
        QTest::newRow("largest integer") << QByteArray("{\"k\":9223372036854775807}") << "int" << "9223372036854775807";
        // This is 2^59. A signed 60-bit integer reaches from -2^59 to 2^59 - 1, so it is the first
        // positive value that needs the wider form.
        QTest::newRow("integer just past 60 bits") << QByteArray("{\"k\":576460752303423488}") << "int"
                                                   << "576460752303423488";
        // -2^59 - 1, the first negative value that no longer fits 60 bits.
        QTest::newRow("negative just past 60 bits") << QByteArray("{\"k\":-576460752303423489}") << "int"
                                                    << "-576460752303423489";
        // Both ends of the 60-bit range, 2^59 - 1 and -2^59, which still fit the narrow form.
        QTest::newRow("largest 60-bit integer") << QByteArray("{\"k\":[576460752303423487,-576460752303423488]}")
                                                << "intList" << "576460752303423487,-576460752303423488";
        QTest::newRow("boolean") << QByteArray("{\"k\":false}") << "bool" << "false";
        QTest::newRow("0 is no boolean") << QByteArray("{\"k\":0}") << "bool" << "error: T.k: expected a boolean";
        QTest::newRow("id list") << QByteArray("{\"k\":[\"a\",\"b\"]}") << "stringList" << "a,b";
        // The path ends in k[], which tells a bad element apart from a k that is not a list at
        // all.
        QTest::newRow("id list with a number")
            << QByteArray("{\"k\":[\"a\",1]}") << "stringList" << "error: T.k[]: expected a string";
        QTest::newRow("absent list") << QByteArray("{}") << "optionalArray" << "0";
        QTest::newRow("object is no list") << QByteArray("{\"k\":{}}") << "optionalArray" << "error: T.k: expected a list";
        // The size counts direct elements: 1, the inner list and the object make 3, whatever is
        // nested in them.
        QTest::newRow("list of 3") << QByteArray("{\"k\":[1,[2,3],{\"a\":4}]}") << "optionalArray" << "3";
        QTest::newRow("key named twice") << QByteArray("{\"k\":1,\"j\":0,\"k\":2}") << "int" << "error: T.k: named twice";
        QTest::newRow("other keys ignored") << QByteArray("{\"x\":[{\"y\":null}],\"k\":5}") << "int" << "5";
        QTest::newRow("key named twice, once with escapes")
            << QByteArray("{\"k\":1,\"\\u006b\":2}") << "int" << "error: T.k: named twice";
        // Readers list the members of small objects once; larger ones are looked up member by member.
        QByteArray forty;
        // Gives "m0":0,"m1":1, up to "m39":39, with a comma at the end, so whatever uses it must
        // add one more member behind it.
        for (int i = 0; i < 40; ++i)
            forty += "\"m" + QByteArray::number(i) + "\":" + QByteArray::number(i) + ",";
        QTest::newRow("key after 40 others") << "{" + forty + "\"k\":5}" << "int" << "5";
        // The two k stand at the very start and the very end, so a lookup that stopped at its
        // first match would return 1 and miss the repeat.
        QTest::newRow("key named twice among 40 others")
            << "{\"k\":1," + forty + "\"k\":2}" << "int" << "error: T.k: named twice";
    }
    void bothFormsReadAlike() {
        QFETCH(QByteArray, json);
        QFETCH(QString, kind);
        QFETCH(QString, expected);
        const QString key = QStringLiteral("k");
        // One entry per name in the kind column. The lambdas hold key by reference, so they must
        // not be used after this function returns.
        const QHash<QString, Read> reads{
            {"int", [&](const JsonReader &r) { return QString::number(r.requireInt(key)); }},
            {"optionalInt", [&](const JsonReader &r) { return QString::number(r.optionalInt(key, 7)); }},
            {"double", [&](const JsonReader &r) { return QString::number(r.requireDouble(key)); }},
            {"truncated", [&](const JsonReader &r) { return QString::number(r.requireTruncatedInt(key)); }},
            {"string", [&](const JsonReader &r) { return r.requireString(key); }},
            {"sizeKey", [&](const JsonReader &r) { return r.requireString(QStringLiteral("größe")); }},
            {"latinKey", [&](const JsonReader &r) { return QString::number(r.requireInt(QStringLiteral("Ã¤xy"))); }},
            {"longKey", [&](const JsonReader &r) { return QString::number(r.requireInt(QStringLiteral("quantity"))); }},
            {"bool", [&](const JsonReader &r) { return QVariant(r.requireBool(key)).toString(); }},
            {"stringList", [&](const JsonReader &r) { return r.requireStringList(key).join(','); }},
            {"intList",
             [&](const JsonReader &r) {
                 QStringList numbers;
                 for (const JsonValue number : r.requireArray(key))
                     numbers << QString::number(number.toInt64());
                 return numbers.join(',');
             }},
            {"optionalArray", [&](const JsonReader &r) { return QString::number(r.optionalArray(key).size()); }},
        };
        const Read read = reads.value(kind);
        // value() returns an empty function for an unknown kind. Stopping here turns a misspelt
        // kind into a plain test failure; calling it would throw std::bad_function_call.
        QVERIFY(read);
        // Parsing stands outside outcome(), so each row must parse as a document. Errors in the
        // expected column, a repeated key among them, come from the read.
        const JsonDocument document = JsonDocument::parse(json);
        QCOMPARE(outcome(document.root(), read), expected);
        // The tree refuses a key named twice already while parsing.
        if (expected.endsWith(QStringLiteral("named twice"))) {
            QVERIFY_THROWS_EXCEPTION(JsonReadError, JsonText::parse(json));
            // With the parse refused there is no tree to read from, so the second comparison is
            // left out.
            return;
        }
        const Json tree = JsonText::parse(json);
        QCOMPARE(outcome(tree, read), expected);
    }

    // Malformed bodies end in JsonReadError, never in a crash or a half-read record (the
    // sanitizer run checks the memory side).
    void malformedBodiesFailCleanly_data() {
        // Each row must fail in both forms, but not at the same step: some bodies are broken JSON
        // that the parser refuses, others are valid JSON of which a field breaks a reading rule.
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("truncated") << catalogue.left(catalogue.size() / 2);
        // Ends the body after "Schn, so the input runs out within a text and the closing quote
        // never comes.
        QTest::newRow("truncated inside a text") << catalogue.left(catalogue.indexOf("Schnitzel") + 4);
        QTest::newRow("trailing garbage") << catalogue + "}";
        QTest::newRow("price as text") << replaced("\"price\":24.9", "\"price\":\"24.9\"");
        // The brace opened after "products" takes in the members that follow, and the one added at
        // the end closes the outer object. The body thus stays valid JSON, and it is the reader
        // that has to refuse an object where it wants a list.
        QTest::newRow("products as object") << replaced("\"products\":[", "\"products\":{\"a\":[") + "}";
        QTest::newRow("position 2.0") << replaced("\"position\":1", "\"position\":2.0");
        QTest::newRow("minSelect 1.0") << replaced("\"minSelect\":1", "\"minSelect\":1.0");
        // The comma at the end of the pattern picks the product's own list; the same list inside
        // the side group is followed by a brace.
        QTest::newRow("side id list with a number") << replaced("\"sides\":[\"s1\"],", "\"sides\":[\"s1\",2],");
        QTest::newRow("price named twice") << replaced("\"price\":24.9", "\"price\":24.9,\"price\":2.49");
        // C3 announces a two-byte character, but 28 is an opening parenthesis and not a
        // continuation byte.
        QTest::newRow("invalid UTF-8") << replaced("Pommes", "Pomm\xC3\x28s");
        // The C++ escape puts a real line break into the text. JSON wants characters below U+0020
        // written as escapes.
        QTest::newRow("control character in a text") << replaced("Pommes", "Pom\nmes");
        QTest::newRow("unknown escape") << replaced("Pommes", "Pom\\qmes");
        QTest::newRow("half a surrogate pair") << replaced("Pommes", "Pom\\ud800mes");
        // The pattern matches the side at the very end of the catalogue; the product's tax is
        // followed by a comma.
        QTest::newRow("unknown escape in a key nobody reads") << replaced("\"tax\":7}]}", "\"tax\":7,\"n\\x\":1}]}");
        QTest::newRow("second value after the body") << catalogue + " {}";
        // Eight characters take in "price" with its quotes and the colon, so the body ends where
        // the value should start.
        QTest::newRow("truncated after a key") << catalogue.left(catalogue.indexOf("\"price\"") + 8);
        QTest::newRow("true misspelt") << replaced("true", "tru");
        // The outer object is a level too, so the innermost list is 258 deep.
        QTest::newRow("257 levels deep")
            << replaced("\"metaCategories\":[]", "\"metaCategories\":" + QByteArray(257, '[') + QByteArray(257, ']'));
        QTest::newRow("100000 levels deep") << QByteArray(100000, '[') + QByteArray(100000, ']');
        // 52,428,800 bytes. Shared by the two text rows below, which check that sheer length ends
        // in an ordinary error too.
        const QByteArray huge(50 * 1024 * 1024, 'x');
        QTest::newRow("50 MB text as a price") << replaced("24.9", "\"" + huge + "\"");
        QTest::newRow("50 MB text never closed") << replaced("\"Pommes\"", "\"" + huge);
        // A 1 followed by 52,428,800 zeros obeys the JSON grammar, but a double ends near 1.8e308,
        // so no value can be given for it.
        QTest::newRow("50 MB number") << replaced("24.9", "1" + QByteArray(50 * 1024 * 1024, '0'));
    }
    void malformedBodiesFailCleanly() {
        QFETCH(QByteArray, json);
        // Parsing and reading are one expression, so an error from either step satisfies the
        // check. The temporary document lives until that expression ends, which covers the whole
        // of fromJson().
        QVERIFY_THROWS_EXCEPTION(JsonReadError, CatalogueData::fromJson(JsonDocument::parse(json).root()));
        QVERIFY_THROWS_EXCEPTION(JsonReadError, CatalogueData::fromJson(JsonText::parse(json)));
    }

    void theGoodCatalogueReadsAlikeBothWays() {
        const CatalogueData fromDocument = CatalogueData::fromJson(JsonDocument::parse(catalogue).root());
        const CatalogueData fromTree = CatalogueData::fromJson(JsonText::parse(catalogue));
        QCOMPARE(fromDocument.products.size(), 1);
        QCOMPARE(fromDocument.products.first().price, 24.9);
        // Comparing the written text covers every field toJson() writes, without naming them one
        // by one.
        QCOMPARE(JsonText::dump(fromDocument.products.first().toJson()),
                 JsonText::dump(fromTree.products.first().toJson()));
        QCOMPARE(JsonText::dump(fromDocument.sides.first().toJson()), JsonText::dump(fromTree.sides.first().toJson()));
        QCOMPARE(JsonText::dump(fromDocument.categories.first().toJson()),
                 JsonText::dump(fromTree.categories.first().toJson()));
    }

    // A document reads its texts from the body it was given: it must keep those bytes whatever
    // the caller then does with its array (with the parser's spare room or without, with a byte
    // order mark or without), and a second document must not disturb the first.
    void documentsKeepTheirBody() {
        // EF BB BF is the byte order mark, which has to be skipped ahead of the opening brace. The
        // escaped quotes in the note make sure a text that needs decoding is kept as well.
        QByteArray padded("\xEF\xBB\xBF{\"name\":\"Schnitzel\",\"note\":\"ohne \\\"Zitrone\\\"\",\"n\":[1,2.5,-3]}");
        padded.reserve(padded.size() + jsonParserPadding);
        static const char raw[] = "[\"Pommes\",{\"k\":\"Salat\"}]";
        // fromRawData() wraps the static array without copying it, and the - 1 leaves out the
        // terminating zero. The array has to outlive its users, hence the static above.
        const QByteArray unpadded = QByteArray::fromRawData(raw, sizeof raw - 1); // no room to spare
        const JsonDocument first = JsonDocument::parse(padded);
        const JsonDocument second = JsonDocument::parse(unpadded);
        padded.fill('x'); // detaches: the document still holds the bytes it read
        padded.clear();
        {
            // Destroyed at the end of this block, before the third document is parsed. If its
            // buffers are taken over by the third, the first two, still alive, must not notice.
            const JsonDocument gone = JsonDocument::parse("{\"name\":\"Suppe\"}"); // its buffers kept for the next
        }
        const JsonDocument third = JsonDocument::parse("{\"name\":\"Eis\",\"n\":[]}");
        // The first document's texts are looked at only now, after its source was overwritten and
        // three more bodies were parsed. Moving these reads further up would leave nothing to
        // test.
        const JsonReader r(first.root());
        QCOMPARE(r.requireString(QStringLiteral("name")), QStringLiteral("Schnitzel"));
        QCOMPARE(r.requireString(QStringLiteral("note")), QStringLiteral("ohne \"Zitrone\""));
        QCOMPARE(JsonText::dump(r.requireArray(QStringLiteral("n"))), QByteArray("[1,2.5,-3]"));
        QCOMPARE(JsonText::dump(second.root()), QByteArray("[\"Pommes\",{\"k\":\"Salat\"}]"));
        QCOMPARE(JsonText::dump(third.root()), QByteArray("{\"name\":\"Eis\",\"n\":[]}"));
    }

    // A document converts each distinct text once and hands it out again for the same bytes: among
    // this many texts (every length up to 24 bytes, each written twice, some with escapes) some
    // share their hash, and each must still read as written.
    void manyTextsReadAsWritten() {
        QStringList texts;
        for (int n = 0; n < 200000; ++n) {
            // Base 36 keeps the texts short and distinct, and zeros fill them up to 1 + n % 24
            // characters: n = 25 is "p" and becomes "0p". A width below the number's own length
            // cuts nothing off, so 200000 different numbers stay 200000 different texts.
            QString text = QString::number(n, 36).rightJustified(1 + n % 24, QLatin1Char('0'));
            // Every 97th text gets a quote, which must be escaped in the body, and a letter of two
            // UTF-8 bytes. For n = 97 the text "2p" becomes 2p"ä.
            if (n % 97 == 0)
                text += QStringLiteral("\"ä");
            texts.append(text);
        }
        Json list = Json::array();
        // The second round repeats the whole list, so 199,999 other texts lie between a text and
        // its repeat.
        for (int round = 0; round < 2; ++round) {
            for (const QString &text : texts)
                list.push_back(text.toStdString());
        }
        const JsonDocument document = JsonDocument::parse(JsonText::dump(list));
        qsizetype at = 0;
        for (const JsonValue value : document.root()) {
            // The index wraps at 200000, so element 200000 is again compared with the first text.
            const QString &expected = texts.at(at++ % texts.size());
            // A plain comparison, so that the message is put together just for a mismatch and not
            // 400,000 times.
            if (value.toQString() != expected)
                QFAIL(qPrintable(QStringLiteral("%1 read as %2").arg(expected, value.toQString())));
        }
        // Makes sure the loop really saw all 400,000 elements; a list that ended early would
        // otherwise pass.
        QCOMPARE(at, 2 * texts.size());
    }

    // A body may be a single value; anything after it fails the parse.
    void scalarBodies_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QByteArray>("expected"); // the value written back, or "error"
        QTest::newRow("text") << QByteArray(" \"a\\u00e4\" ") << QByteArray("\"aä\"");
        QTest::newRow("number") << QByteArray("-2.5") << QByteArray("-2.5");
        QTest::newRow("null") << QByteArray("null") << QByteArray("null");
        QTest::newRow("two numbers") << QByteArray("1 2") << QByteArray("error");
        QTest::newRow("two texts") << QByteArray("\"a\" \"b\"") << QByteArray("error");
        // The list is complete after its first bracket, so the parser must look on to the end of
        // the body to notice the second one.
        QTest::newRow("a list and a bracket") << QByteArray("[1]]") << QByteArray("error");
        // A body without any value is an error and does not read as null.
        QTest::newRow("only blanks") << QByteArray("  ") << QByteArray("error");
    }
    void scalarBodies() {
        QFETCH(QByteArray, json);
        QFETCH(QByteArray, expected);
        if (expected == "error") {
            // A scalar body has no keys to look up, so here the parse alone must throw, in both
            // forms.
            QVERIFY_THROWS_EXCEPTION(JsonReadError, JsonDocument::parse(json));
            QVERIFY_THROWS_EXCEPTION(JsonReadError, JsonText::parse(json));
            return;
        }
        QCOMPARE(JsonText::dump(JsonDocument::parse(json).root()), expected);
        QCOMPARE(JsonText::dump(JsonText::parse(json)), expected);
    }

    // Reading code written for `const Json &` still reads a document correctly: the view hands
    // it an nlohmann copy of the value.
    void codeWrittenForTreesReadsDocuments() {
        const JsonDocument document =
            JsonDocument::parse("{\"items\":[{\"n\":1},{\"n\":2.5,\"x\":[true,null,\"t\"]}],\"count\":-3}");
        const JsonReader r(document.root());
        double sum = 0;
        // Each element becomes a Json for its turn of the loop, and get<double>() takes the
        // integer 1 as well as 2.5. Both are exact in binary, so the sum is exactly 3.5.
        for (const Json &item : r.requireArray(QStringLiteral("items")))
            sum += item.at("n").get<double>();
        QCOMPARE(sum, 3.5);
        const Json &items = r.requireArray(QStringLiteral("items"));
        QCOMPARE(JsonText::dump(items), QByteArray("[{\"n\":1},{\"n\":2.5,\"x\":[true,null,\"t\"]}]"));
        // Equal addresses show that asking again gives the same copy. That is what lets the
        // reference items above stay usable after its statement.
        QCOMPARE(&static_cast<const Json &>(r.requireArray(QStringLiteral("items"))), &items); // built once
        const Json whole = document.root();
        // The conversion has to keep the kind of number: -3 must arrive as an integer, not as
        // -3.0.
        QVERIFY(whole.at("count").is_number_integer());
        QCOMPARE(whole.at("count").get<int>(), -3);
    }

    // A map-data body read through the document gives the records the tree gives.
    void mapDataReadsAlikeBothWays() {
        MapData data;
        data.branch.id = QStringLiteral("/branch/b1");
        data.branch.name = QStringLiteral("Zur Linde");
        Section section;
        section.id = QStringLiteral("sec-1");
        section.name = QStringLiteral("Stüberl");
        data.sections.append(section);
        Seat seat;
        seat.id = QStringLiteral("/seat/t1");
        seat.name = QStringLiteral("Tisch 1");
        seat.section = section.id;
        // The nested braces form an object of two members, as each inner pair starts with a text.
        seat.preOrderItems = QList<Json>{Json{{"name", "Torte"}, {"quantity", 2}}};
        data.seats.append(seat);
        Cart cart;
        cart.id = QStringLiteral("cart-1");
        cart.seatId = seat.id;
        CartItem item;
        item.productId = QStringLiteral("p1");
        item.productName = QStringLiteral("Schnitzel");
        item.quantity = 2;
        item.price = 24.9;
        item.notes = QStringLiteral("ohne Zitrone");
        cart.items.append(item);
        data.carts.append(cart);
        const QByteArray text = JsonText::dump(data.toJson());
        const MapData fromDocument = MapData::fromJson(JsonDocument::parse(text).root());
        // Reading and writing again must give the starting text exactly, which checks the values,
        // the key order and the kinds of number at once. The line below holds the tree to the same
        // text.
        QCOMPARE(JsonText::dump(fromDocument.toJson()), text);
        QCOMPARE(JsonText::dump(MapData::fromJson(JsonText::parse(text)).toJson()), text);
    }

    // A thread's first large body gives the parse's memory back behind the reader as it walks
    // the main lists; every record must still read as from the tree, then and on later reads
    // (which keep the buffers), and the records must not share their out-of-line fields.
    void largeBodiesReadWhileGivingMemoryBack() {
        const QByteArray text = largeMapDataBody();
        // Guards the test itself: if the body shrank below 262,144 bytes, the path for large
        // bodies might no longer be taken and the comparisons would prove little.
        QVERIFY(text.size() > 4 * 65536);
        const QByteArray expected = JsonText::dump(MapData::fromJson(JsonText::parse(text)).toJson());
        QByteArray first;
        QByteArray second;
        // Declared outside the thread because the records are used after it has ended: they must
        // not depend on buffers that belonged to that thread.
        MapData kept;
        std::thread reader([&] { // a fresh thread: its first large body
            // Must be the first read on this thread, as the first large body is the special case.
            // The two reads after it take the path that keeps its buffers.
            first = JsonText::dump(MapData::fromBody(text).toJson());
            kept = MapData::fromBody(text);
            second = JsonText::dump(kept.toJson());
        });
        // The results may be touched only after the join, since the thread writes them without a
        // lock. The checks stand out here also because a failing QCOMPARE merely returns from the
        // function it is in.
        reader.join();
        QCOMPARE(first, expected);
        QCOMPARE(second, expected);
        MapData edited = kept;
        // Item 1 of cart 0 has a note and seat 0 has a pre-order, as largeMapDataBody() sets them.
        // Changing the first and clearing the second in the copy must leave kept as it was.
        edited.carts[0].items[1].notes = QStringLiteral("mit Zwiebeln");
        edited.seats[0].preOrderId.reset();
        QCOMPARE(*kept.carts[0].items[1].notes, QStringLiteral("ohne Zwiebeln, \"Soße\" extra"));
        QCOMPARE(kept.seats[0].preOrderId.value_or(QString()), QStringLiteral("/pre-order/0"));
        QVERIFY(!(edited == kept));
    }
};

} // namespace tst_json_document

// Needs no display, as records and texts are handled without any widgets.
QTEST_GUILESS_MAIN(tst_json_document::TestJsonDocument)
#include "tst_json_document.moc"
