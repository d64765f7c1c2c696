/*
 * Checks that carts and their lines are read strictly from JSON and written back in a fixed form.
 * Texts go through JsonText::parse and fromJson, then through toJson and JsonText::dump, and the
 * result is compared byte for byte, so key order and number form count as much as the values.
 * Further tests cover which inputs are refused, how copyWith changes a line and how a line's value
 * is worked out.
 */
#include "core/models/cart.h"
#include "core/utils/json_reader.h"

#include <QFile>
#include <QTest>

namespace tst_cart_models {

namespace {
// Lets JSON be written with single quotes, without escapes. Every ' is replaced, so no value in
// these texts may contain an apostrophe.
QByteArray text(const char *singleQuoted) { return QByteArray(singleQuoted).replace('\'', '"'); }
Json json(const char *singleQuoted) { return JsonText::parse(text(singleQuoted)); }

// Left open on purpose: whoever uses it adds further keys and the closing brace.
const char *cartHead = "{'id':'cart-1','seatId':'/seat/t1','createdAt':'2026-12-14T18:00:00.000Z',"
                       "'updatedAt':'2026-12-14T18:01:00.000Z'";
// `rest` has to be empty or start with a comma, otherwise the result is not valid JSON and the
// test would fail for the wrong reason.
QByteArray cartWith(const char *rest) { return text(cartHead) + text(rest) + "}"; }
} // namespace

class TestCartModels : public QObject {
    Q_OBJECT
private slots:
    // The fixture lines are written in the order and number forms the records write, so a line
    // read and written back must come out byte for byte: exactly the optional keys it came with.
    void cartLineRoundTrip_data() {
        QTest::addColumn<QByteArray>("line");
        // The path needs KPOS_SOURCE_DIR in the environment. Unset, it starts at "/tests", and the
        // check that the file opens reports it.
        QFile file(qEnvironmentVariable("KPOS_SOURCE_DIR") + QStringLiteral("/tests/core/models/fixtures/cart_lines.json"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const Json fixture = JsonText::parse(file.readAll());
        // Each entry has a name under "case" and the line itself under "line". The line is dumped
        // at once, so the test starts from the same form that it expects back.
        for (const Json &entry : fixture["lines"])
            QTest::newRow(entry["case"].get<std::string>().c_str()) << JsonText::dump(entry["line"]);
    }
    void cartLineRoundTrip() {
        QFETCH(QByteArray, line);
        const CartItem item = CartItem::fromJson(JsonText::parse(line));
        // Comparing bytes catches a key added, lost or moved, which comparing two records would
        // not.
        QCOMPARE(JsonText::dump(item.toJson()), line);
        // The second check goes the other way: what was written must read as an equal record.
        QCOMPARE(CartItem::fromJson(item.toJson()), item);
    }

    void lineNormalisesOnlyNullsAndNumberForms_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("written");
        // Optional keys with null are left out when written, and tax 7 comes out as 7.0 because it
        // is a decimal number; quantity is a whole number and stays 1.
        QTest::newRow("null optionals are dropped")
            << text("{'productId':'p','productName':'P','quantity':1,'price':2.5,'tax':7,'notes':null,"
                    "'sides':null,'printedQuantity':null}")
            << text("{'productId':'p','productName':'P','quantity':1,'price':2.5,'tax':7.0}");
        // The input has its keys in a different order and one that the record does not know. The
        // output depends on the record alone.
        QTest::newRow("keys come out in the record's order, unknown keys dropped")
            << text("{'triggeredByProductId':'t','notes':'n','price':3,'tax':19,'quantity':2,"
                    "'productName':'P','productId':'p','foreign':true}")
            << text("{'productId':'p','productName':'P','quantity':2,'price':3.0,'tax':19.0,'notes':'n',"
                    "'triggeredByProductId':'t'}");
    }
    void lineNormalisesOnlyNullsAndNumberForms() {
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, written);
        QCOMPARE(JsonText::dump(CartItem::fromJson(JsonText::parse(input)).toJson()), written);
    }

    void cartReadingRules_data() {
        QTest::addColumn<QByteArray>("cart");
        QTest::addColumn<bool>("reads");
        QTest::newRow("no lines") << cartWith(",'items':[]") << true;
        QTest::newRow("integral price") << cartWith(",'items':[{'productId':'p','productName':'P','quantity':2,"
                                                    "'price':3,'tax':7}]")
                                        << true;
        // Whole numbers are strict in one direction: 2.0 is refused as a quantity, while the
        // integral price 3 in the row above is accepted as a decimal.
        QTest::newRow("quantity 2.0") << cartWith(",'items':[{'productId':'p','productName':'P','quantity':2.0,"
                                                  "'price':3,'tax':7}]")
                                      << false;
        // A cart with an empty list reads, one without the key does not, so a cut-off answer is
        // not taken for an empty cart.
        QTest::newRow("no items") << cartWith("") << false;
        // For a required field null is as bad as absent; for the optional ones it just means not
        // set.
        QTest::newRow("createdAt null")
            << text("{'id':'c','seatId':'/seat/t1','items':[],'createdAt':null,'updatedAt':'x'}") << false;
        QTest::newRow("no createdAt") << text("{'id':'c','seatId':'/seat/t1','items':[],'updatedAt':'x'}") << false;
        QTest::newRow("side without price")
            << cartWith(",'items':[{'productId':'p','productName':'P','quantity':1,'price':3,'tax':7,"
                        "'sides':[{'id':'s','name':'S'}]}]")
            << false;
        QTest::newRow("modifier without type")
            << cartWith(",'items':[{'productId':'p','productName':'P','quantity':1,'price':3,'tax':7,"
                        "'modifiers':[{'id':'m','name':'M','price':0}]}]")
            << false;
        QTest::newRow("kitchen flag as text") << cartWith(",'items':[],'isAcceptedByKitchen':'ja'") << false;
    }
    void cartReadingRules() {
        QFETCH(QByteArray, cart);
        QFETCH(bool, reads);
        // There is nothing to compare: an exception that escapes from here fails the row.
        if (reads)
            Cart::fromJson(JsonText::parse(cart));
        else
            QVERIFY_THROWS_EXCEPTION(JsonReadError, Cart::fromJson(JsonText::parse(cart)));
    }

    void statusDefaultsToActiveAndIsAlwaysWritten_data() {
        QTest::addColumn<QByteArray>("status");
        QTest::addColumn<QString>("expected");
        // Absent and null must both end as "active". The fragments start with a comma, since they
        // follow the items list.
        QTest::newRow("absent") << QByteArray() << "active";
        QTest::newRow("null") << text(",'status':null") << "active";
        QTest::newRow("checkout") << text(",'status':'checkout'") << "checkout";
    }
    void statusDefaultsToActiveAndIsAlwaysWritten() {
        QFETCH(QByteArray, status);
        QFETCH(QString, expected);
        const Cart cart = Cart::fromJson(JsonText::parse(text(cartHead) + text(",'items':[]") + status + "}"));
        QCOMPARE(cart.status, expected);
        // The status is written even when the input had none, and it comes after updatedAt. The
        // expected text is closed with a real double quote because that piece does not go through
        // text().
        QCOMPARE(JsonText::dump(cart.toJson()),
                 text("{'id':'cart-1','seatId':'/seat/t1','items':[],'createdAt':'2026-12-14T18:00:00.000Z',"
                      "'updatedAt':'2026-12-14T18:01:00.000Z','status':'") +
                     expected.toUtf8() + "\"}");
    }

    void cartWritesItsOptionalKeysInOrder() {
        // The keys are given in reverse, so the order in the result can only come from toJson. The
        // empty notes and the false flag must be kept: they are values, not missing ones.
        const Cart cart = Cart::fromJson(json(
            "{'completedByKitchenAt':'t4','isCompletedByKitchen':true,'acceptedByKitchenAt':'t3',"
            "'isAcceptedByKitchen':false,'branchId':'/branch/mitte','staffId':'s-anna','status':'checkout',"
            "'updatedAt':'t2','createdAt':'t1','items':[{'productId':'p','productName':'P','quantity':1,"
            "'price':1.5,'tax':7.0,'notes':''}],'seatId':'/seat/t1','id':'cart-1'}"));
        QCOMPARE(JsonText::dump(cart.toJson()),
                 text("{'id':'cart-1','seatId':'/seat/t1','items':[{'productId':'p','productName':'P','quantity':1,"
                      "'price':1.5,'tax':7.0,'notes':''}],'createdAt':'t1','updatedAt':'t2','status':'checkout',"
                      "'staffId':'s-anna','branchId':'/branch/mitte','isAcceptedByKitchen':false,"
                      "'acceptedByKitchenAt':'t3','isCompletedByKitchen':true,'completedByKitchenAt':'t4'}"));
    }

    void copyWithReplacesOnlyWhatIsGiven() {
        const CartItem line = CartItem::fromJson(json("{'productId':'p','productName':'P','quantity':3,'price':2.0,"
                                                      "'tax':19.0,'orderedViaQR':true}"));
        // With no arguments the copy equals the original, so a field forgotten in copyWith shows
        // here if this line sets it.
        QCOMPARE(line.copyWith(), line);
        // nullopt in first place means keep the quantity; the 3 goes to printedQuantity. It cannot
        // mean clear the field.
        const CartItem printed = line.copyWith(std::nullopt, 3);
        QCOMPARE(printed.quantity, 3);
        QCOMPARE(printed.printedQuantity, std::optional<int>(3));
        QCOMPARE(printed.orderedViaQR, std::optional<bool>(true));
        const CartItem fewer = line.copyWith(1);
        QCOMPARE(fewer.quantity, 1);
        // Changing the quantity must not invent a printed count where there was none.
        QVERIFY(!fewer.printedQuantity);
    }

    void lineValueCountsSidesButNotModifiers() {
        const CartItem line = CartItem::fromJson(
            json("{'productId':'p','productName':'P','quantity':2,'price':24.9,'tax':7,"
                 "'sides':[{'id':'a','name':'A','price':3.9},{'id':'b','name':'B','price':1.5}],"
                 "'modifiers':[{'id':'m','name':'M','price':9.0,'type':'addition'}]}"));
        // (24.9 + 3.9 + 1.5) × 2 = 60.6, so 6060 cents; with the modifier's 9.0 it would be 7860.
        // Rounding to cents keeps the small errors of doubles out of the comparison.
        QCOMPARE(qRound64(line.value() * 100), qint64(6060));
    }
};

} // namespace tst_cart_models

// Records and JSON need no window system, so this runs with a core application only.
QTEST_GUILESS_MAIN(tst_cart_models::TestCartModels)
#include "tst_cart_models.moc"
