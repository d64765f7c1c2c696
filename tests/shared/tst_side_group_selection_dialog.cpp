// The side-group dialog answered through its state: limits per group, required groups, free
// sides in tick order, sub-options, the order of the result and the group descriptions. One case
// runs through the dialog service, as the order screen opens it.
#include "core/dialogs/dialog_service.h"
#include "shared/widgets/side_group_selection_dialog_state.h"

#include <QCoro/QCoroTask>
#include <QTest>

namespace tst_side_group_selection_dialog {

namespace {
// The name is the id in capitals, so a result such as "SINGLE (Joghurt)" shows that the dialog
// takes the side's name and not its id. Without options the side is a plain one: its subOptions
// stay nullopt, not an empty list.
Side side(const QString &id, double price, std::optional<QList<SideSubOption>> options = std::nullopt,
          std::optional<QString> mode = std::nullopt, std::optional<int> freeOptions = std::nullopt) {
    Side s;
    s.id = id;
    s.name = id.toUpper();
    s.price = price;
    s.tax = 7;
    s.subOptions = std::move(options);
    s.subOptionsSelectMode = std::move(mode);
    s.subOptionsFreeQuantity = freeOptions;
    return s;
}

// Id and name are the same text, so the id passed to toggleSide is also the groupName expected on
// a chosen side. Leaving out freeQuantity means no free sides at all.
SideGroup group(const QString &id, bool required, int minSelect, int maxSelect, const QStringList &sides,
                std::optional<int> freeQuantity = std::nullopt) {
    SideGroup g;
    g.id = id;
    g.name = id;
    g.required = required;
    g.minSelect = minSelect;
    g.maxSelect = maxSelect;
    g.sides = sides;
    g.freeQuantity = freeQuantity;
    return g;
}

// The price of 9 is the base of each total checked below. Name and short label differ so that the
// title test can tell which of the two is shown.
Product productWith(QList<SideGroup> groups, double price = 9) {
    Product product;
    product.id = "p-1";
    product.name = "Wiener Schnitzel vom Kalb";
    product.shortLabel = "Wiener Schnitzel";
    product.price = price;
    product.sideGroups = std::move(groups);
    return product;
}

QList<Side> catalogueSides() {
    // French has no surcharge and the other two have different ones, so a price tells which
    // options were counted. The order here matters too: Balsamico comes last, which lets a test
    // tell tick order from catalogue order.
    const QList<SideSubOption> dressings{{"o-french", "French", std::nullopt},
                                         {"o-joghurt", "Joghurt", 0.5},
                                         {"o-balsamico", "Balsamico", 0.3}};
    // The sides with options cost 0 themselves, so whatever they add to a total comes from their
    // options alone. a, b and c cost 1 each, so a free one is easy to tell from a paid one.
    return {side("a", 1), side("b", 1), side("c", 1), side("single", 0, dressings, "single"),
            side("multi", 0, dressings, "multi", 2)};
}

// The rows are asked for again on each call, so a check after a toggle sees the state as it is
// then. The index is the group's place in the product and must exist.
QVariantMap groupRow(const SideGroupSelectionDialogState &dialog, int index) {
    return dialog.groupRows().at(index).toMap();
}

// Finds the row by id, so the tests don't depend on the order on screen. An id without a row gives
// an empty map, whose values read as false or empty.
QVariantMap sideRow(const SideGroupSelectionDialogState &dialog, int group, const QString &id) {
    for (const QVariant &row : groupRow(dialog, group).value("sides").toList()) {
        if (row.toMap().value("id") == id)
            return row.toMap();
    }
    return {};
}

// Looks in the first group only: a test of options has to put its side there.
QVariantMap optionRow(const SideGroupSelectionDialogState &dialog, const QString &sideId, const QString &id) {
    for (const QVariant &row : sideRow(dialog, 0, sideId).value("options").toList()) {
        if (row.toMap().value("id") == id)
            return row.toMap();
    }
    return {};
}

QList<double> prices(const QList<Side> &sides) {
    QList<double> list;
    for (const Side &s : sides)
        list.append(s.price);
    return list;
}
} // namespace

// Each case builds its own dialog state and shares nothing with the others, so they can run alone
// or in any order. The slots ending in _data fill the table for the slot of the same name.
class TestSideGroupSelectionDialog : public QObject {
    Q_OBJECT

private slots:
    // maxSelect 1: one tick disables the others; the badge turns green at 1/1.
    void singleChoiceGroup() {
        SideGroupSelectionDialogState dialog(productWith({group("Beilage", true, 1, 1, {"a", "b", "c"})}), catalogueSides());
        QVERIFY(!dialog.canConfirm());
        QCOMPARE(groupRow(dialog, 0).value("badgeTone").toString(), QStringLiteral("orange"));
        dialog.toggleSide("Beilage", "b");
        QVERIFY(!sideRow(dialog, 0, "a").value("enabled").toBool());
        // The ticked side stays enabled although the group is full; otherwise the choice could not
        // be taken back.
        QVERIFY(sideRow(dialog, 0, "b").value("enabled").toBool());
        QCOMPARE(groupRow(dialog, 0).value("badgeText").toString(), QStringLiteral("1/1"));
        QCOMPARE(groupRow(dialog, 0).value("badgeTone").toString(), QStringLiteral("green"));
        QVERIFY(!groupRow(dialog, 0).value("warnFrame").toBool());
        dialog.toggleSide("Beilage", "a"); // disabled: refused
        // The refused tick neither joins the choice nor replaces b: one side is still chosen.
        QCOMPARE(dialog.currentResult({}).sides.size(), 1);
        QVERIFY(dialog.canConfirm());
        dialog.toggleSide("Beilage", "b");
        QVERIFY(sideRow(dialog, 0, "a").value("enabled").toBool());
    }

    void requiredGroups_data() {
        QTest::addColumn<int>("minSelect");
        QTest::addColumn<int>("maxSelect");
        QTest::addColumn<int>("ticks");
        QTest::addColumn<bool>("canConfirm");
        QTest::addColumn<bool>("warnFrame");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<QString>("badgeTone");
        // Confirming and the warning frame follow different rules. A required group needs at least
        // one tick even with minSelect 0, but the frame compares with minSelect, and 0 ticks are
        // not below 0.
        QTest::newRow("min 0, nothing ticked: normal frame, still disabled") << 0 << 3 << 0 << false << false << "0/3" << "grey";
        QTest::newRow("min 2, max 3, one ticked: orange") << 2 << 3 << 1 << false << true << "1/3" << "orange";
        // The minimum is enough to confirm, but the badge turns green only at the maximum: 2 of 3
        // is grey, 3 of 3 is green.
        QTest::newRow("min 2, max 3, two ticked") << 2 << 3 << 2 << true << false << "2/3" << "grey";
        QTest::newRow("max 3 reached") << 2 << 3 << 3 << true << false << "3/3" << "green";
    }
    void requiredGroups() {
        QFETCH(int, minSelect);
        QFETCH(int, maxSelect);
        QFETCH(int, ticks);
        QFETCH(bool, canConfirm);
        QFETCH(bool, warnFrame);
        QFETCH(QString, badge);
        QFETCH(QString, badgeTone);
        SideGroupSelectionDialogState dialog(productWith({group("g", true, minSelect, maxSelect, {"a", "b", "c"})}),
                                             catalogueSides());
        const QStringList ids{"a", "b", "c"};
        // Ticks the sides from the front, so a row may ask for at most three.
        for (int i = 0; i < ticks; ++i)
            dialog.toggleSide("g", ids.at(i));
        QCOMPARE(dialog.canConfirm(), canConfirm);
        QCOMPARE(groupRow(dialog, 0).value("warnFrame").toBool(), warnFrame);
        QCOMPARE(groupRow(dialog, 0).value("badgeText").toString(), badge);
        QCOMPARE(groupRow(dialog, 0).value("badgeTone").toString(), badgeTone);
        // "Hinzufügen" does nothing while the choice may not be confirmed.
        dialog.confirm("");
        QCOMPARE(dialog.isClosed(), canConfirm);
    }

    // The first two ticked sides are free; unticking the first frees the former third.
    void freeSidesInTickOrder() {
        SideGroupSelectionDialogState dialog(productWith({group("g", false, 0, 3, {"a", "b", "c"}, 2)}), catalogueSides());
        dialog.toggleSide("g", "c");
        dialog.toggleSide("g", "a");
        dialog.toggleSide("g", "b");
        // The base price of 9 plus 1 for b, the third side ticked; c and a fall under the two free
        // ones.
        QCOMPARE(dialog.totalText(), QStringLiteral("€10,00"));
        SideSelectionResult result = dialog.currentResult({});
        QCOMPARE(prices(result.sides), (QList<double>{0, 0, 1.0}));
        QCOMPARE(result.sides.at(0).id, QStringLiteral("c"));
        QCOMPARE(result.sides.at(2).id, QStringLiteral("b"));
        QCOMPARE(result.sides.at(2).groupName, std::optional<QString>("g"));
        // With c gone, a and b are the first two ticks, so b drops from 1 to 0 and the total from
        // 10 to 9.
        dialog.toggleSide("g", "c");
        result = dialog.currentResult({});
        QCOMPARE(prices(result.sides), (QList<double>{0, 0}));
        QCOMPARE(result.sides.at(1).id, QStringLiteral("b"));
        QCOMPARE(dialog.totalText(), QStringLiteral("€9,00"));
    }

    // A free side with a +0,50 option costs 0,50; a single-choice option cannot be unticked;
    // unticking the side drops its options and ticking it again opens its panel empty.
    void subOptions() {
        SideGroupSelectionDialogState dialog(productWith({group("g", false, 0, 5, {"single", "multi"}, 1)}),
                                             catalogueSides());
        dialog.toggleSide("g", "single");
        QVERIFY(sideRow(dialog, 0, "single").value("optionsOpen").toBool());
        dialog.toggleSubOption("g", "single", "o-joghurt");
        // The second toggle of the same option must leave it ticked, as the next check shows.
        dialog.toggleSubOption("g", "single", "o-joghurt");
        QVERIFY(optionRow(dialog, "single", "o-joghurt").value("ticked").toBool());
        SideSelectionResult result = dialog.currentResult({});
        QCOMPARE(result.sides.at(0).name, QStringLiteral("SINGLE (Joghurt)"));
        QCOMPARE(result.sides.at(0).price, 0.5);
        // 9 for the product and 0,50 for Joghurt: the group's free quantity waives the side's own
        // price, not the surcharge of its option.
        QCOMPARE(dialog.totalText(), QStringLiteral("€9,50"));
        // Another option replaces the ticked one.
        dialog.toggleSubOption("g", "single", "o-french");
        QCOMPARE(dialog.currentResult({}).sides.at(0).name, QStringLiteral("SINGLE (French)"));

        // Multi choice with two free options: the rest are disabled at two.
        dialog.toggleSide("g", "multi");
        dialog.toggleSubOption("g", "multi", "o-balsamico");
        dialog.toggleSubOption("g", "multi", "o-french");
        QVERIFY(!optionRow(dialog, "multi", "o-joghurt").value("enabled").toBool());
        // Refused, since two are ticked already; the name checked below would otherwise list three
        // options.
        dialog.toggleSubOption("g", "multi", "o-joghurt");
        result = dialog.currentResult({});
        // The options are named in tick order: the catalogue has French before Balsamico.
        QCOMPARE(result.sides.at(1).name, QStringLiteral("MULTI (Balsamico, French)"));
        // Both ticks are within the free quantity of 2, yet Balsamico's 0,30 is charged: the
        // number limits how many can be ticked and takes nothing off the price.
        QCOMPARE(result.sides.at(1).price, 0.3);
        dialog.toggleSubOption("g", "multi", "o-balsamico");
        QVERIFY(optionRow(dialog, "multi", "o-joghurt").value("enabled").toBool());

        // French is still ticked at this point, so the bare name "MULTI" at the end proves that
        // unticking the side dropped it.
        dialog.toggleSide("g", "multi");
        dialog.toggleSide("g", "multi");
        QVERIFY(sideRow(dialog, 0, "multi").value("optionsOpen").toBool());
        QCOMPARE(dialog.currentResult({}).sides.at(1).name, QStringLiteral("MULTI"));
    }

    // B ticked before A: B's sides come first, whatever the order on screen; the note is trimmed.
    void resultThroughTheDialogService() {
        DialogService dialogs;
        auto state = std::make_unique<SideGroupSelectionDialogState>(
            productWith({group("A", false, 0, 2, {"a"}), group("B", false, 0, 2, {"b", "c"})}), catalogueSides());
        // Taken before the state is moved into the service, as the unique_ptr is empty afterwards.
        // The pointer is not used again once the dialog is confirmed.
        SideGroupSelectionDialogState *dialog = state.get();
        QCOMPARE(dialog->title(), QStringLiteral("Wiener Schnitzel"));
        // The outer optional tells that the wait has ended, the inner one is what open returned;
        // so a dialog that ended without an answer differs from one still open.
        std::optional<std::optional<QVariant>> answer;
        // Everything is passed as a parameter and nothing captured: the lambda object is gone
        // after this statement, while the coroutine goes on and would read captures from a dead
        // object. The task runs up to its first suspension at once, so the dialog is already on
        // top in the next check.
        auto wait = [](DialogService &dialogs, std::unique_ptr<DialogState> state,
                       std::optional<std::optional<QVariant>> &answer) -> QCoro::Task<> {
            answer = co_await dialogs.open(std::move(state));
        }(dialogs, std::move(state), answer);
        QCOMPARE(dialogs.top<SideGroupSelectionDialogState>(), dialog);
        dialog->toggleSide("B", "c");
        dialog->toggleSide("A", "a");
        dialog->toggleSide("B", "b");
        dialog->confirm("  ohne Salz  ");
        // The coroutine may resume only after a turn of the event loop, so this waits instead of
        // checking once.
        QTRY_VERIFY(answer.has_value());
        QVERIFY(answer->has_value());
        const std::optional<SideSelectionResult> result = SideSelectionResult::fromVariant(**answer);
        QVERIFY(result);
        QStringList order;
        for (const Side &s : result->sides)
            order.append(s.id);
        // Ticked were c, a, b, yet b comes before a: the sides are kept together by group, groups
        // by their first tick, and sides in tick order within each group.
        QCOMPARE(order, (QStringList{"c", "b", "a"}));
        QCOMPARE(result->notes, std::optional<QString>("ohne Salz"));
        QVERIFY(result->sides.at(0).subOptions == std::nullopt);
    }

    void blankNoteIsNull() {
        SideGroupSelectionDialogState dialog(productWith({group("g", false, 0, 2, {"a"})}), catalogueSides());
        QCOMPARE(dialog.currentResult("   ").notes, std::nullopt);
        // The missing note must also survive the way through QVariant, and not come back as an
        // empty text.
        QVERIFY(SideSelectionResult::fromVariant(dialog.currentResult("   ").toVariant())->notes == std::nullopt);
    }

    void descriptions_data() {
        QTest::addColumn<bool>("required");
        QTest::addColumn<int>("minSelect");
        QTest::addColumn<int>("maxSelect");
        QTest::addColumn<int>("freeQuantity");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("tag");
        // A free quantity of 0 adds no "gratis" part, and equal limits of 1 read as a single
        // choice instead of a range.
        QTest::newRow("required, choose one") << true << 1 << 1 << 0 << "Pflichtauswahl · Wähle 1" << "Pflicht";
        QTest::newRow("optional with free sides") << false << 0 << 3 << 2 << "0–3 Auswahl · 2 gratis" << "Gratis";
        // A minSelect of 1 does not make the group required: the tag depends on the required flag,
        // so it stays "Optional".
        QTest::newRow("no upper limit") << false << 1 << 99 << 0 << "1–∞ Auswahl" << "Optional";
    }
    void descriptions() {
        QFETCH(bool, required);
        QFETCH(int, minSelect);
        QFETCH(int, maxSelect);
        QFETCH(int, freeQuantity);
        QFETCH(QString, description);
        QFETCH(QString, tag);
        const SideGroup g = group("g", required, minSelect, maxSelect, {"a"}, freeQuantity);
        QCOMPARE(SideGroupSelectionDialogState::groupDescription(g), description);
        SideGroupSelectionDialogState dialog(productWith({g}), catalogueSides());
        QCOMPARE(groupRow(dialog, 0).value("tag").toString(), tag);
        // From 99 on there is no badge and no upper limit for confirming.
        QCOMPARE(groupRow(dialog, 0).value("showBadge").toBool(), maxSelect < 99);
    }

    // A group naming no catalogue side shows an empty card and still counts.
    void groupWithoutKnownSides() {
        SideGroupSelectionDialogState dialog(productWith({group("g", true, 1, 1, {"nope"})}), catalogueSides());
        QVERIFY(groupRow(dialog, 0).value("sides").toList().isEmpty());
        // The required group can't be fulfilled, as it has no side to tick, and so it blocks
        // confirming.
        QVERIFY(!dialog.canConfirm());
        dialog.toggleGroup("g");
        // One toggle leaves the group collapsed, so groups start expanded, even one with nothing
        // to show.
        QVERIFY(!groupRow(dialog, 0).value("expanded").toBool());
    }
};

} // namespace tst_side_group_selection_dialog

// The moc include below has to stay: the Q_OBJECT class is declared in this .cpp and not in a
// header, so its meta-object code is compiled in from there.
QTEST_MAIN(tst_side_group_selection_dialog::TestSideGroupSelectionDialog)
#include "tst_side_group_selection_dialog.moc"
