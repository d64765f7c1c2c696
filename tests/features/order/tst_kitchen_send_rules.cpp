// Which held units of a slip the seat's cart still holds unprinted, and the cart with printed
// units counted: the rules that keep a slip printed again from its message from printing a unit
// twice and from counting units it did not carry.
#include "core/models/cart_item.h"
#include "features/order/kitchen_send_rules.h"
#include "features/order/local_cart_item.h"

#include <QTest>

namespace tst_kitchen_send_rules {

namespace {
// "p-schnitzel+side-pommes:2": product, sides joined by "+", then the units held.
LocalCartItem held(const QString &text) {
    // The text must contain the colon: parts[1] is read below without a check.
    const QStringList parts = text.split(':');
    QStringList ids = parts[0].split('+');
    LocalCartItem line;
    // takeFirst() removes the product id from the list, so the loop below sees only sides.
    line.productId = ids.takeFirst();
    line.productName = line.productId;
    line.quantity = parts[1].toInt();
    for (const QString &id : ids) {
        Side side;
        side.id = id;
        side.name = id;
        // The same price as in cartLine(), so the sides of a held line and of a cart line differ
        // only where their ids do.
        side.price = 1.0;
        line.sides.append(side);
    }
    return line;
}

// "p-schnitzel+side-pommes:3/1": product and sides, then quantity / printed units.
CartItem cartLine(const QString &text) {
    const QStringList parts = text.split(':');
    QStringList ids = parts[0].split('+');
    const QStringList counts = parts[1].split('/');
    CartItem item;
    item.productId = ids.takeFirst();
    item.productName = item.productId;
    item.quantity = counts[0].toInt();
    item.printedQuantity = counts[1].toInt();
    // Without sides the field keeps its default and gets no empty list, while the held line has an
    // empty list. The first row of the table relies on the two being matched as the same line.
    if (!ids.isEmpty()) {
        QList<CartItemSide> sides;
        for (const QString &id : ids)
            sides.append(CartItemSide{id, id, 1.0, std::nullopt, std::nullopt, std::nullopt});
        item.sides = sides;
    }
    return item;
}
} // namespace

class TestKitchenSendRules : public QObject {
    Q_OBJECT
private slots:
    // Each row goes through both rules: `due` is what stillUnprinted returns, written like the
    // held lines, and `printedAfter` holds the printed count of each cart line, in cart order,
    // after withPrintedUnits.
    void heldUnits_data() {
        QTest::addColumn<QStringList>("heldUnits");
        QTest::addColumn<QStringList>("cart");
        QTest::addColumn<QStringList>("due");
        QTest::addColumn<QList<int>>("printedAfter"); // the cart's lines once `due` is counted printed
        QTest::newRow("still unprinted") << QStringList{"p-schnitzel:1"} << QStringList{"p-schnitzel:1/0"}
                                         << QStringList{"p-schnitzel:1"} << QList<int>{1};
        QTest::newRow("printed meanwhile") << QStringList{"p-schnitzel:1"} << QStringList{"p-schnitzel:1/1"}
                                           << QStringList{} << QList<int>{1};
        // Of 3 units 2 are printed, so 1 is open; the slip holds 2 but only that 1 is due.
        // Counting it gives 2 + 1 = 3.
        QTest::newRow("partly printed") << QStringList{"p-schnitzel:2"} << QStringList{"p-schnitzel:3/2"}
                                        << QStringList{"p-schnitzel:1"} << QList<int>{3};
        // The slip holds 3, but the cart has only 1 left, so the smaller number is due.
        QTest::newRow("a unit removed") << QStringList{"p-schnitzel:3"} << QStringList{"p-schnitzel:1/0"}
                                        << QStringList{"p-schnitzel:1"} << QList<int>{1};
        // The plain schnitzel still has an open unit, but it must not stand in for the one with
        // pommes, whose own line is fully printed. Both counts stay as they were.
        QTest::newRow("other sides are another line")
            << QStringList{"p-schnitzel+side-pommes:1"} << QStringList{"p-schnitzel:1/0", "p-schnitzel+side-pommes:1/1"}
            << QStringList{} << QList<int>{0, 1};
        // Sides are matched as a set of ids, but the returned line keeps the order of the held
        // one.
        QTest::newRow("sides in any order")
            << QStringList{"p-schnitzel+side-salat+side-pommes:1"} << QStringList{"p-schnitzel+side-pommes+side-salat:1/0"}
            << QStringList{"p-schnitzel+side-salat+side-pommes:1"} << QList<int>{1};
        // The cart has 1 + (2 - 1) = 2 open units. The first held line takes both, so nothing is
        // left for the second and it is dropped from the result. The counts become 0 + 1 = 1 and 1
        // + 1 = 2.
        QTest::newRow("spread over two lines, each unit once")
            << QStringList{"p-pils:2", "p-pils:1"} << QStringList{"p-pils:1/0", "p-pils:2/1"}
            << QStringList{"p-pils:2"} << QList<int>{1, 2};
        QTest::newRow("the line is gone") << QStringList{"p-pils:1"} << QStringList{"p-schnitzel:1/0"}
                                          << QStringList{} << QList<int>{0};
    }
    void heldUnits() {
        QFETCH(QStringList, heldUnits);
        QFETCH(QStringList, cart);
        QFETCH(QStringList, due);
        QFETCH(QList<int>, printedAfter);
        QList<LocalCartItem> heldLines;
        for (const QString &text : heldUnits)
            heldLines.append(held(text));
        QList<CartItem> cartLines;
        for (const QString &text : cart)
            cartLines.append(cartLine(text));

        const QList<LocalCartItem> found = KitchenSendRules::stillUnprinted(heldLines, cartLines);
        QStringList foundTexts;
        for (const LocalCartItem &line : found) {
            QStringList ids{line.productId};
            for (const Side &side : line.sides)
                ids.append(side.id);
            // Written back in the notation of held(), so the result can be compared with the `due`
            // column as text.
            foundTexts.append(ids.join('+') + ':' + QString::number(line.quantity));
            // What is returned counts as wholly unprinted, even where the cart line it matched was
            // partly printed.
            QCOMPARE(line.printedUnits(), 0);
        }
        QCOMPARE(foundTexts, due);

        // The found lines are passed on, not the held ones: in the row "a unit removed" the slip
        // held 3 units, but only 1 may be counted as printed.
        const QList<CartItem> marked = KitchenSendRules::withPrintedUnits(cartLines, found);
        QList<int> printed;
        for (const CartItem &item : marked)
            printed.append(item.printedQuantity.value_or(0));
        QCOMPARE(printed, printedAfter);
        // Counted once, nothing is left to print.
        QVERIFY(KitchenSendRules::stillUnprinted(found, marked).isEmpty());
    }
};

} // namespace tst_kitchen_send_rules

// Starts a QCoreApplication without any GUI, so the test needs no display.
QTEST_GUILESS_MAIN(tst_kitchen_send_rules::TestKitchenSendRules)
#include "tst_kitchen_send_rules.moc"
