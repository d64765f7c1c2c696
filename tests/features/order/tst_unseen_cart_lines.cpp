// What a screen keeps of its seat's cart before a save, as a table: lines it never saw (a guest's
// QR order) stay with their marks, lines it removed or changed stay as it has them, a guest's
// second order on a known line adds only its new units, and units printed elsewhere count as
// printed without ever being counted twice, while printed units the screen took off stay off.
// Then the marks a late save wrote away, written back from the screen's lines.
#include "features/order/unseen_cart_lines.h"

#include <QTest>

namespace tst_unseen_cart_lines {

namespace {

// One line as "<product> <quantity>/<printed> <added at> [qr] [+<side id>...]"; lines joined by ", ".
struct LineText {
    // Becomes both the id and the name of the cart line.
    QString productId;
    int quantity = 0;
    // How many of the quantity are already printed, so 3/1 reads as three units of which one is
    // printed.
    int printed = 0;
    QString addedAt;
    bool qr = false;
    QStringList sideIds;
};

// The first three tokens are read by position, so a line without a time or without its "/" breaks
// off at `at()`. Marks and sides may follow in either order. An empty text yields no lines at all,
// which is how a row spells an emptied screen.
QList<LineText> parse(const QString &text) {
    QList<LineText> lines;
    for (const QString &part : text.split(QStringLiteral(", "), Qt::SkipEmptyParts)) {
        const QStringList tokens = part.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        LineText line;
        line.productId = tokens.at(0);
        const QStringList units = tokens.at(1).split(QLatin1Char('/'));
        line.quantity = units.at(0).toInt();
        line.printed = units.at(1).toInt();
        line.addedAt = tokens.at(2);
        for (const QString &token : tokens.mid(3)) {
            if (token == QStringLiteral("qr"))
                line.qr = true;
            else if (token.startsWith(QLatin1Char('+')))
                line.sideIds.append(token.mid(1));
        }
        lines.append(line);
    }
    return lines;
}

// Price and tax are the same on each line, so lines differ only in product, units, time, QR mark
// and sides. The name repeats the product id, which lets a refused line be recognised by its id.
QList<CartItem> cartItems(const QString &text) {
    QList<CartItem> items;
    for (const LineText &line : parse(text)) {
        CartItem item;
        item.productId = line.productId;
        item.productName = line.productId;
        item.quantity = line.quantity;
        item.price = 4.5;
        item.tax = 20;
        item.printedQuantity = line.printed;
        item.addedAt = line.addedAt;
        if (line.qr)
            item.orderedViaQR = true;
        // The field is left untouched for a line without sides, rather than being set to an empty
        // list.
        if (!line.sideIds.isEmpty()) {
            QList<CartItemSide> sides;
            for (const QString &id : line.sideIds)
                sides.append(CartItemSide{id, id, 0.5, std::nullopt, std::nullopt, std::nullopt});
            item.sides = sides;
        }
        items.append(item);
    }
    return items;
}

// Goes through `fromCartItem`, so the screen's lines and the cart's lines in a row stem from the
// same text format and compare equal where their texts do.
QList<LocalCartItem> localLines(const QString &text) {
    QList<LocalCartItem> lines;
    for (const CartItem &item : cartItems(text))
        lines.append(LocalCartItem::fromCartItem(item, nullptr));
    return lines;
}

// The reverse of `parse`, with a fixed order: the QR mark first, then the sides. An expected text
// must follow that order, and the order of the lines too, because it is compared as one string.
QString textOf(const QList<LocalCartItem> &lines) {
    QStringList parts;
    for (const LocalCartItem &line : lines) {
        QString part = QStringLiteral("%1 %2/%3 %4").arg(line.productId).arg(line.quantity).arg(line.printedUnits()).arg(line.addedAt);
        if (line.orderedViaQR.value_or(false))
            part += QStringLiteral(" qr");
        for (const Side &side : line.sides)
            part += QStringLiteral(" +") + side.id;
        parts.append(part);
    }
    return parts.join(QStringLiteral(", "));
}

} // namespace

class TestUnseenCartLines : public QObject {
    Q_OBJECT

private slots:
    // `own` is what the screen has now, `known` the cart as the screen last knew it, `remote` the
    // cart as it is now. Known against remote gives what came from elsewhere; known against own
    // gives what the screen did itself. `keptUnits` counts units taken over from the remote cart,
    // not lines.
    void keepUnseen_data() {
        QTest::addColumn<QString>("own");
        QTest::addColumn<QString>("known");
        QTest::addColumn<QString>("remote");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("keptUnits");

        QTest::newRow("nothing new") << "p-pils 2/0 t0" << "p-pils 2/0 t0" << "p-pils 2/0 t0" << "p-pils 2/0 t0" << 0;
        QTest::newRow("a guest's line keeps its QR mark")
            << "p-pils 1/1 t0" << "p-pils 1/1 t0" << "p-pils 1/1 t0, p-cola 1/0 t5 qr"
            << "p-pils 1/1 t0, p-cola 1/0 t5 qr" << 1;
        // The guest's line comes first in the remote cart but last in the result: the screen's
        // lines keep their place and unseen ones follow. One line of two units counts as 2.
        QTest::newRow("a guest's line the map printed stays printed")
            << "p-pils 1/1 t0" << "p-pils 1/1 t0" << "p-cola 2/2 t5 qr, p-pils 1/1 t0"
            << "p-pils 1/1 t0, p-cola 2/2 t5 qr" << 2;
        // Both remote lines are missing on the screen. The known p-pils was removed there, the
        // unknown p-cola was never seen, and only the latter is kept.
        QTest::newRow("a screen emptied keeps the guest's line")
            << "" << "p-pils 1/0 t0" << "p-pils 1/0 t0, p-cola 1/0 t5 qr" << "p-cola 1/0 t5 qr" << 1;
        QTest::newRow("a line the screen removed is not brought back")
            << "p-pils 1/0 t0" << "p-pils 1/0 t0, p-wein 1/1 t1" << "p-pils 1/0 t0, p-wein 1/1 t1"
            << "p-pils 1/0 t0" << 0;
        QTest::newRow("a line the screen lowered keeps its quantity")
            << "p-pils 1/0 t0" << "p-pils 2/0 t0" << "p-pils 2/0 t0" << "p-pils 1/0 t0" << 0;
        // p-wein is not in the known cart, yet the screen has a line with the same product and
        // time, so it is no guest's line and adds no units.
        QTest::newRow("the screen's own line saved unseen is not doubled")
            << "p-pils 1/0 t0, p-wein 1/0 t3" << "p-pils 1/0 t0" << "p-pils 1/0 t0, p-wein 1/0 t3"
            << "p-pils 1/0 t0, p-wein 1/0 t3" << 0;
        QTest::newRow("a guest's second order raises the line")
            << "p-cola 1/1 t5 qr" << "p-cola 1/1 t5 qr" << "p-cola 2/1 t5 qr" << "p-cola 2/1 t5 qr" << 1;
        // Two units are new (3 - 1) and both are printed (3 - 1), so the screen's 1/1 becomes 3/3.
        QTest::newRow("a guest's second order printed by the map")
            << "p-cola 1/1 t5 qr" << "p-cola 1/1 t5 qr" << "p-cola 3/3 t5 qr" << "p-cola 3/3 t5 qr" << 2;
        // The screen's line now carries t9, so the new unit (2 - 1) cannot join it and gets a line
        // with the remote time and QR mark. Its printed count is 1 - 1 = 0, as the printed unit
        // was known before.
        QTest::newRow("new units on a line the screen raised come apart")
            << "p-cola 2/1 t9" << "p-cola 1/1 t5 qr" << "p-cola 2/1 t5 qr" << "p-cola 2/1 t9, p-cola 1/0 t5 qr" << 1;
        // New units are 3 - 1 = 2, of which 2 - 1 = 1 was printed since, hence 2/1.
        QTest::newRow("of those, only units printed since count as printed")
            << "p-cola 2/1 t9" << "p-cola 1/1 t5 qr" << "p-cola 3/2 t5 qr" << "p-cola 2/1 t9, p-cola 2/1 t5 qr" << 2;
        // Only the unit added since returns. The known, printed one was taken off by the screen
        // and stays off.
        QTest::newRow("new units on a line the screen removed")
            << "" << "p-cola 1/1 t5 qr" << "p-cola 2/1 t5 qr" << "p-cola 1/0 t5 qr" << 1;
        // Two units were printed since (2 - 0), but the screen has only one left, so its count
        // stops at 1.
        QTest::newRow("units printed elsewhere count, never above the quantity")
            << "p-pils 1/0 t0" << "p-pils 2/0 t0" << "p-pils 2/2 t0" << "p-pils 1/1 t0" << 0;
        QTest::newRow("printed units are never lowered")
            << "p-pils 2/2 t0" << "p-pils 2/0 t0" << "p-pils 2/0 t0" << "p-pils 2/2 t0" << 0;
        QTest::newRow("nor by a late save that wrote older marks")
            << "p-pils 1/1 t0" << "p-pils 1/1 t0" << "p-pils 1/0 t0" << "p-pils 1/1 t0" << 0;
        // Remote and known agree on 3 printed, so nothing was printed since and the screen's 1
        // stands. Taking the higher of the two counts would wrongly mark the two units added later
        // as printed.
        QTest::newRow("printed units the screen took off stay off, also with units added after")
            << "p-pils 3/1 t0" << "p-pils 3/3 t0" << "p-pils 3/3 t0" << "p-pils 3/1 t0" << 0;
        // One unit was printed since (3 - 2), which raises the screen's 1 to 2, not to the remote
        // 3.
        QTest::newRow("beside them, units printed elsewhere since count")
            << "p-pils 3/1 t0" << "p-pils 3/2 t0" << "p-pils 3/3 t0" << "p-pils 3/2 t0" << 0;
        // Two of the three equal remote lines are used up by the two known ones; the third is left
        // over and counts as new.
        QTest::newRow("lines alike pair one to one")
            << "p-bier 1/0 t0, p-bier 1/0 t0" << "p-bier 1/0 t0, p-bier 1/0 t0"
            << "p-bier 1/0 t0, p-bier 1/0 t0, p-bier 1/0 t0" << "p-bier 1/0 t0, p-bier 1/0 t0, p-bier 1/0 t0" << 1;
        QTest::newRow("sides tell lines apart")
            << "p-schnitzel 1/0 t0 +s1" << "p-schnitzel 1/0 t0 +s1"
            << "p-schnitzel 1/0 t0 +s1, p-schnitzel 1/0 t0 +s2" << "p-schnitzel 1/0 t0 +s1, p-schnitzel 1/0 t0 +s2"
            << 1;
    }

    void keepUnseen() {
        QFETCH(QString, own);
        QFETCH(QString, known);
        QFETCH(QString, remote);
        QFETCH(QString, expected);
        QFETCH(int, keptUnits);
        const UnseenCartLines::Merge merge =
            UnseenCartLines::keepUnseen(localLines(own), cartItems(known), cartItems(remote), nullptr);
        QCOMPARE(textOf(merge.lines), expected);
        QCOMPARE(merge.keptUnits, keptUnits);
        // The rows hold only bookable lines, so a name here would mean that one was dropped.
        QVERIFY(merge.refusedNames.isEmpty());
    }

    // The cart comes first here because the result is the cart's lines with marks added, not the
    // screen's lines.
    void withOwnPrintedUnits_data() {
        QTest::addColumn<QString>("remote");
        QTest::addColumn<QString>("own");
        QTest::addColumn<QString>("expected");
        QTest::newRow("marks written away come back") << "p-pils 1/0 t0" << "p-pils 1/1 t0" << "p-pils 1/1 t0";
        QTest::newRow("never above the cart line's quantity") << "p-pils 1/0 t0" << "p-pils 3/3 t0" << "p-pils 1/1 t0";
        QTest::newRow("never lowered") << "p-pils 2/2 t0" << "p-pils 2/0 t0" << "p-pils 2/2 t0";
        QTest::newRow("lines the screen does not have stay as they are")
            << "p-pils 1/0 t0, p-cola 1/0 t5 qr" << "p-pils 1/1 t0" << "p-pils 1/1 t0, p-cola 1/0 t5 qr";
        // Product and sides agree, but t7 is not t0, so the screen's mark is not carried over.
        QTest::newRow("a line added at another time is another line") << "p-pils 1/0 t7" << "p-pils 1/1 t0"
                                                                      << "p-pils 1/0 t7";
        // The screen's single line is used for the first match only, so one mark does not turn
        // into two.
        QTest::newRow("lines alike pair one to one") << "p-bier 1/0 t0, p-bier 1/0 t0" << "p-bier 1/1 t0"
                                                     << "p-bier 1/1 t0, p-bier 1/0 t0";
    }
    void withOwnPrintedUnits() {
        QFETCH(QString, remote);
        QFETCH(QString, own);
        QFETCH(QString, expected);
        QList<LocalCartItem> result;
        // The result is cart items again; they are converted only so that `textOf` can spell them.
        for (const CartItem &item : UnseenCartLines::withOwnPrintedUnits(cartItems(remote), localLines(own)))
            result.append(LocalCartItem::fromCartItem(item, nullptr));
        QCOMPARE(textOf(result), expected);
    }

    // A line the screen could not book is left out and named, as on a load; the rest is kept.
    void unbookableLineIsNamed() {
        QList<CartItem> remote = cartItems(QStringLiteral("p-cola 1/0 t5 qr, p-sekt 1/0 t6 qr"));
        remote[1].quantity = 1000000;
        // With nothing on the screen and nothing known, both remote lines count as unseen, and
        // only the quantity decides which one is refused.
        const UnseenCartLines::Merge merge = UnseenCartLines::keepUnseen({}, {}, remote, nullptr);
        QCOMPARE(textOf(merge.lines), QStringLiteral("p-cola 1/0 t5 qr"));
        QCOMPARE(merge.refusedNames, QStringList{QStringLiteral("p-sekt")});
    }
};

} // namespace tst_unseen_cart_lines

QTEST_GUILESS_MAIN(tst_unseen_cart_lines::TestUnseenCartLines)
#include "tst_unseen_cart_lines.moc"
