// The split bill without a screen: the selection by line position, the dialog's two lists, totals,
// tab caption and buttons, the record parked for the checkout, and the lines of a move (what goes
// to the other seat and what stays, with the printed units split between them).
#include "core/auth/auth_state.h"
#include "features/order/move_rules.h"
#include "features/order/split_bill_dialog_state.h"
#include "features/order/split_bill_rules.h"

#include <QTest>

namespace tst_split_bill {

namespace {
LocalCartItem line(const QString &name, double price, int quantity, std::optional<int> printed = std::nullopt) {
    LocalCartItem item;
    item.productId = "p-" + name.toLower();
    item.productName = name;
    item.price = price;
    item.quantity = quantity;
    item.tax = 19;
    item.printedQuantity = printed;
    item.acceptedQuantity = printed;
    item.addedAt = "2026-12-14T18:00:00.000";
    return item;
}

LocalCartItem withSide(LocalCartItem item, const QString &id, const QString &name, double price) {
    Side side;
    side.id = id;
    side.name = name;
    side.price = price;
    item.sides.append(side);
    return item;
}

QStringList texts(const QVariantList &cards, const QString &key) {
    QStringList list;
    for (const QVariant &card : cards)
        list.append(card.toMap().value(key).toString());
    return list;
}
} // namespace

class TestSplitBill : public QObject {
    Q_OBJECT
private slots:
    // Entries keep the order they were made in; the last unit taken back removes an entry, and a
    // line picked again goes to the end. No line gives more units than it has.
    void selectionKeepsItsOrder() {
        SplitSelection selection;
        QVERIFY(selection.pick(2, 2));
        QVERIFY(selection.pick(0, 1));
        QVERIFY(selection.pick(2, 2));
        QVERIFY(!selection.pick(2, 2));
        QVERIFY(!selection.pick(0, 1));
        QCOMPARE(selection.text(), QStringLiteral("{2: 2, 0: 1}"));
        QCOMPARE(selection.pickedUnits(), 3);
        QVERIFY(selection.takeBack(2));
        QVERIFY(selection.takeBack(2));
        QVERIFY(!selection.takeBack(2));
        QVERIFY(selection.pick(2, 2));
        QCOMPARE(selection.text(), QStringLiteral("{0: 1, 2: 1}"));
        QCOMPARE(selection.unitsAt(5), 0);
    }

    // A line of 3 with 1 picked shows 2 left and 1 split; the narrow tab counts 1. A line of
    // 10.00 with a side of 1.50 and 2 units, 1 picked: €11,50 on both sides, "1x á €11,50".
    void dialogListsAndTotals() {
        SplitBillDialogState dialog({line("Pils", 4.8, 3), withSide(line("Schnitzel", 10.0, 2), "s1", "Pommes", 1.5)});
        QCOMPARE(dialog.splitTabTitle(), QStringLiteral("Split (0)"));
        QVERIFY(dialog.buildSplitItems().isEmpty());
        QVERIFY(!dialog.canPay());
        QVERIFY(!dialog.canMove());

        dialog.pick(0);
        QCOMPARE(texts(dialog.buildRemainingItems(), "countText"),
                 (QStringList{"2x á €4,80", "2x á €11,50"}));
        QCOMPARE(texts(dialog.buildSplitItems(), "countText"), QStringList{"1x á €4,80"});
        QCOMPARE(dialog.splitTabTitle(), QStringLiteral("Split (1)"));

        dialog.takeBack(0);
        dialog.pick(1);
        QCOMPARE(dialog.splitAmountText(), QStringLiteral("€11,50"));
        QCOMPARE(dialog.remainingAmountText(), QStringLiteral("€25,90"));
        const QVariantMap card = dialog.buildSplitItems().value(0).toMap();
        QCOMPARE(card.value("countText").toString(), QStringLiteral("1x á €11,50"));
        QCOMPARE(card.value("amountText").toString(), QStringLiteral("€11,50"));
        QCOMPARE(card.value("sidesText").toString(), QStringLiteral("+ Pommes"));
        QCOMPARE(card.value("position").toInt(), 1);

        SplitBillDialogState single({withSide(line("Schnitzel", 10.0, 2), "s1", "Pommes", 1.5)});
        single.pick(0);
        QCOMPARE(single.splitAmountText(), QStringLiteral("€11,50"));
        QCOMPARE(single.remainingAmountText(), QStringLiteral("€11,50"));
    }

    // Every unit picked: nothing would stay, so only "Bezahlen" is offered; the remaining list is
    // empty. "Umbuchen" ends the dialog only while it is enabled.
    void everyUnitPickedOnlyPays() {
        SplitBillDialogState dialog({line("Pils", 4.8, 2), line("Wasser", 3.0, 1)});
        QList<std::optional<QVariant>> closed;
        connect(&dialog, &DialogState::closed, this, [&closed](std::optional<QVariant> result) { closed.append(result); });
        dialog.pick(0);
        dialog.pick(0);
        dialog.pick(1);
        dialog.pick(1); // nothing left of that line
        QCOMPARE(dialog.pickedUnits(), 3);
        QVERIFY(dialog.buildRemainingItems().isEmpty());
        QVERIFY(dialog.canPay());
        QVERIFY(!dialog.canMove());
        dialog.move();
        QCOMPARE(closed.count(), 0);
        dialog.pay();
        QCOMPARE(closed.count(), 1);
        const std::optional<QVariant> result = closed.first();
        QVERIFY(result);
        const SplitDialogResult answer = result->value<SplitDialogResult>();
        QCOMPARE(answer.action, SplitDialogResult::pay);
        QCOMPARE(answer.selection.text(), QStringLiteral("{0: 2, 1: 1}"));
    }

    // The record holds exactly these members in this order; printed units at most the picked
    // ones; lines outside the cart are left out.
    void recordForTheCheckout_data() {
        QTest::addColumn<int>("picked");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("all three") << 3
                                   << QByteArray("{\"cartId\":\"cart-t1\",\"items\":[{\"productId\":\"p-schnitzel\","
                                                 "\"name\":\"Schnitzel\",\"price\":10.0,\"quantity\":3,"
                                                 "\"printedQuantity\":2,\"tax\":19.0,\"selectedSides\":[{\"id\":\"s1\","
                                                 "\"name\":\"Pommes\",\"price\":1.5}],\"notes\":\"ohne Zitrone\"}]}");
        QTest::newRow("one") << 1
                             << QByteArray("{\"cartId\":\"cart-t1\",\"items\":[{\"productId\":\"p-schnitzel\","
                                           "\"name\":\"Schnitzel\",\"price\":10.0,\"quantity\":1,"
                                           "\"printedQuantity\":1,\"tax\":19.0,\"selectedSides\":[{\"id\":\"s1\","
                                           "\"name\":\"Pommes\",\"price\":1.5}],\"notes\":\"ohne Zitrone\"}]}");
    }
    void recordForTheCheckout() {
        QFETCH(int, picked);
        QFETCH(QByteArray, expected);
        LocalCartItem schnitzel = withSide(line("Schnitzel", 10.0, 3, 2), "s1", "Pommes", 1.5);
        schnitzel.notes = "ohne Zitrone";
        SplitSelection selection;
        for (int i = 0; i < picked; ++i)
            selection.pick(0, 3);
        selection.pick(7, 9); // a position the cart no longer has
        QCOMPARE(SplitBillRules::recordText(QStringLiteral("cart-t1"), {schnitzel}, selection), expected);
        QCOMPARE(SplitBillRules::recordText(std::nullopt, {}, {}), QByteArray("{\"cartId\":null,\"items\":[]}"));
        QCOMPARE(SplitBillRules::recordKey("mitte", "t1"), QStringLiteral("split_cart_mitte_t1"));
    }

    // What moves takes its printed units along (at most the units moved); what stays keeps only
    // the printed units that did not move, so no unit counts as printed that no slip showed.
    void movedAndKeptLines_data() {
        QTest::addColumn<int>("printed");
        QTest::addColumn<int>("moved");
        QTest::addColumn<int>("movedPrinted");
        QTest::addColumn<int>("keptPrinted");
        QTest::newRow("1 of 3 printed units") << 3 << 1 << 1 << 2;
        QTest::newRow("1 printed of 3, 1 moved") << 1 << 1 << 1 << 0;
        QTest::newRow("2 printed of 3, 2 moved") << 2 << 2 << 2 << 0;
        QTest::newRow("nothing printed") << 0 << 2 << 0 << 0;
    }
    void movedAndKeptLines() {
        QFETCH(int, printed);
        QFETCH(int, moved);
        QFETCH(int, movedPrinted);
        QFETCH(int, keptPrinted);
        LocalCartItem beer = line("Pils", 4.8, 3, printed); // a deposit line following its bottle
        beer.isAutoAddedDeposit = true;
        beer.triggeredByProductId = "p-flasche";
        const LocalCartItem water = line("Wasser", 3.0, 1);
        SplitSelection selection;
        for (int i = 0; i < moved; ++i)
            selection.pick(0, 3);
        const Json out = SplitBillRules::movedItems({beer, water}, selection);
        QCOMPARE(out.size(), size_t(1));
        QCOMPARE(out[0]["quantity"].get<int>(), moved);
        QCOMPARE(out[0]["printedQuantity"].get<int>(), movedPrinted);
        QVERIFY(!out[0].contains("isAutoAddedDeposit") && !out[0].contains("triggeredByProductId"));
        QCOMPARE(SplitBillRules::movedUnits({beer, water}, selection), moved);

        const QList<LocalCartItem> kept = SplitBillRules::linesAfterMove({beer, water}, selection);
        QCOMPARE(kept.size(), 2);
        QCOMPARE(kept[0].quantity, 3 - moved);
        QCOMPARE(kept[0].printedQuantity, std::optional<int>(keptPrinted));
        QVERIFY(!kept[0].acceptedQuantity);
        QCOMPARE(kept[0].addedAt, beer.addedAt);
        QCOMPARE(kept[0].isAutoAddedDeposit, std::optional<bool>(true));
        QCOMPARE(kept[0].triggeredByProductId, std::optional<QString>("p-flasche"));
        QCOMPARE(kept[1], water);
    }

    // A line moved whole leaves the cart; sides and notes travel with the moved part.
    void wholeLineLeaves() {
        LocalCartItem schnitzel = withSide(line("Schnitzel", 10.0, 1), "s1", "Pommes", 1.5);
        schnitzel.notes = "scharf";
        SplitSelection selection;
        selection.pick(1, 1);
        const QList<LocalCartItem> lines{line("Pils", 4.8, 2), schnitzel};
        QCOMPARE(SplitBillRules::linesAfterMove(lines, selection), QList<LocalCartItem>{lines[0]});
        const Json out = SplitBillRules::movedItems(lines, selection).at(0);
        QVERIFY(out["notes"] == "scharf");
        QVERIFY(out["sides"][0]["name"] == "Pommes");
        QCOMPARE(out["sides"][0]["price"].get<double>(), 1.5);
    }

    // The split request's items, in the order picked: the line's time, deposit marks and the
    // sides' groups stay home; notes go only when there are some, sides only when there are any.
    void movedItemsAsTheBackendTakesThem() {
        LocalCartItem schnitzel = line("Wiener Schnitzel vom Kalb", 24.9, 2, 1);
        schnitzel.productId = "p-schnitzel";
        schnitzel.tax = 7;
        schnitzel.notes = "";
        schnitzel.isAutoAddedDeposit = false;
        schnitzel = withSide(schnitzel, "side-bratkartoffeln", "Bratkartoffeln", 3.9);
        schnitzel.sides[0].groupName = "Beilage";
        LocalCartItem water = line("Mineralwasser 0,75 l", 6.5, 1);
        water.productId = "p-wasser";
        water.notes = "ohne Eis";
        SplitSelection selection;
        selection.pick(1, 1);
        selection.pick(0, 2);
        QCOMPARE(JsonText::dump(SplitBillRules::movedItems({schnitzel, water}, selection)),
                 QByteArray("[{\"productId\":\"p-wasser\",\"productName\":\"Mineralwasser 0,75 l\",\"quantity\":1,"
                            "\"price\":6.5,\"tax\":19.0,\"printedQuantity\":0,\"notes\":\"ohne Eis\"},"
                            "{\"productId\":\"p-schnitzel\",\"productName\":\"Wiener Schnitzel vom Kalb\",\"quantity\":1,"
                            "\"price\":24.9,\"tax\":7.0,\"printedQuantity\":1,\"sides\":[{\"id\":\"side-bratkartoffeln\","
                            "\"name\":\"Bratkartoffeln\",\"price\":3.9}]}]"));
    }

    // Nobody signed in moves as "/staff/unknown".
    void moveStaff() {
        QCOMPARE(MoveRules::staffId(AsyncValue<AuthState>{}), QStringLiteral("/staff/unknown"));
        AsyncValue<AuthState> signedIn;
        signedIn.data = AuthState{};
        QCOMPARE(MoveRules::staffId(signedIn), QStringLiteral("/staff/unknown"));
        signedIn.data->user = User{};
        signedIn.data->user->id = "u-chef";
        QCOMPARE(MoveRules::staffId(signedIn), QStringLiteral("u-chef"));
    }
};

} // namespace tst_split_bill

QTEST_MAIN(tst_split_bill::TestSplitBill)
#include "tst_split_bill.moc"
