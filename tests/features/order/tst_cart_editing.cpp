// How picks, plus and minus change the seat's lines, and what the cart panel shows of them: the
// matching rules of each way in, the automatic deposit, cancellations of printed units, the
// quantity pad and the typed price, badges and the monitor indicator.
#include "catalogue_fixture.h"
#include "features/order/cart_editing.h"
#include "features/order/cart_line_model.h"
#include "features/order/cart_panel_rules.h"
#include "features/order/flexible_price_dialog_state.h"
#include "features/order/quantity_pad_dialog_state.h"

#include <QSignalSpy>
#include <QTest>

namespace tst_cart_editing {

namespace {
// The timestamp handed to the later edit. First picks use "t1" where the difference matters, so
// finding this value in addedAt proves that the edit rewrote it.
const QString now = QStringLiteral("2026-12-14T19:00:00.000");

// The id doubles as the name, so a test can expect the id as text on screen. Without a group the
// side counts as ungrouped.
Side side(const QString &id, double price = 1, std::optional<QString> group = std::nullopt) {
    Side s;
    s.id = id;
    s.name = id;
    s.price = price;
    s.groupName = std::move(group);
    return s;
}

// Keeps the order of the ids, which the "same sides, other order" row needs: its pick really
// arrives as b, a against a stored a, b.
QList<Side> sides(const QStringList &ids) {
    QList<Side> list;
    for (const QString &id : ids)
        list.append(side(id));
    return list;
}

// A catalogue with a bottled product whose deposit is six bottles a unit.
CatalogueData depositCatalogue() {
    // Works on its own copy of the test catalogue. The crate only refers to "p-pfand" by id, so
    // that product must already be in the test catalogue for the deposit to be found.
    CatalogueData catalogue = testCatalogue();
    Product crate = testProduct("p-crate", "Kiste", "c-drinks", 12);
    crate.depositProductId = "p-pfand";
    crate.depositQuantity = 6;
    catalogue.products.append(crate);
    return catalogue;
}

// Returns a reference into the caller's catalogue, so pass a named catalogue that outlives the
// result, not a temporary. An unknown id ends the whole run through qFatal, which does not return;
// that is why no value follows the loop.
const Product &product(const CatalogueData &catalogue, const QString &id) {
    for (const Product &p : catalogue.products) {
        if (p.id == id)
            return p;
    }
    qFatal("no product %s", qPrintable(id));
}
} // namespace

// Qt Test runs each private slot as a test and calls a slot ending in _data first to fill the
// table for the slot of the same name. The cart tests edit a bare list of lines, so they need no
// screen, store or event loop.
class TestCartEditing : public QObject {
    Q_OBJECT

private slots:
    // A plain pick raises the first line of the product without note and sides; printed units
    // stay, accepted units and deposit marks go.
    void plainPicksRaiseOnlyALineWithoutNoteOrSides() {
        const CatalogueData catalogue = testCatalogue();
        const Product &cola = product(catalogue, "p-cola");
        QList<LocalCartItem> lines;
        // The first pick opens the line stamped "t1"; the second finds it, makes 1 + 1 = 2 and
        // moves addedAt to the time of the latest pick.
        CartEditing::addPlain(lines, cola, 3.9, 1, "t1");
        CartEditing::addPlain(lines, cola, 3.9, 1, now);
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines[0].quantity, 2);
        QCOMPARE(lines[0].addedAt, now);

        // Both units are printed and accepted before the next pick. Afterwards 3 are held and 2
        // printed, so one unit is still owed to the printer, while the acceptance is withdrawn
        // altogether (nullopt, not 0).
        lines[0].printedQuantity = 2;
        lines[0].acceptedQuantity = 2;
        CartEditing::addPlain(lines, cola, 3.9, 1, now);
        QCOMPARE(lines[0].quantity, 3);
        QCOMPARE(lines[0].printedQuantity, 2);
        QCOMPARE(lines[0].acceptedQuantity, std::nullopt);

        QList<LocalCartItem> withNote{testLine("p-cola", 1)};
        withNote[0].notes = "ohne Eis";
        QList<LocalCartItem> withSides{testLine("p-cola", 1)};
        withSides[0].sides = sides({"lemon"});
        // In both lists the existing line must not match, so a second line appears at index 1. It
        // takes the price passed in and the tax from the product.
        for (QList<LocalCartItem> *list : {&withNote, &withSides}) {
            CartEditing::addPlain(*list, cola, 3.9, 1, now);
            QCOMPARE(list->size(), 2);
            QCOMPARE(list->at(1).quantity, 1);
            QCOMPARE(list->at(1).price, 3.9);
            QCOMPARE(list->at(1).tax, cola.tax);
        }
    }

    // Each row is a second pick made against a line that holds sides a and b and the note
    // "scharf". Only equal sets of sides together with an equal note may raise that line.
    void sidesPicksMatchBySetAndNote_data() {
        QTest::addColumn<QStringList>("pickedIds");
        QTest::addColumn<QString>("pickedNote"); // "" stands for no note
        QTest::addColumn<bool>("raises");
        QTest::newRow("same sides, other order") << QStringList{"b", "a"} << "scharf" << true;
        QTest::newRow("another note") << QStringList{"a", "b"} << "mild" << false;
        QTest::newRow("one side more") << QStringList{"a", "b", "c"} << "scharf" << false;
        QTest::newRow("one side less") << QStringList{"a"} << "scharf" << false;
        QTest::newRow("no note against a note") << QStringList{"a", "b"} << "" << false;
    }
    void sidesPicksMatchBySetAndNote() {
        QFETCH(QStringList, pickedIds);
        QFETCH(QString, pickedNote);
        QFETCH(bool, raises);
        const Product soup = testProduct("p-soup", "Suppe", "c-food", 5.9);
        QList<LocalCartItem> lines;
        // The first pick is one unit and the second two, so the numbers tell the outcomes apart: a
        // raise gives one line of 1 + 2 = 3, a mismatch leaves the first line at 1 and adds
        // another.
        CartEditing::addWithSides(lines, soup, 5.9, 1, sides({"a", "b"}), QString("scharf"), "t1");
        // A table column of QString cannot hold nullopt, so the empty string is turned into it
        // here. The last row therefore tests an absent note; a stored empty note has its own test
        // below.
        const std::optional<QString> note = pickedNote.isEmpty() ? std::nullopt : std::optional<QString>(pickedNote);
        CartEditing::addWithSides(lines, soup, 5.9, 2, sides(pickedIds), note, now);
        QCOMPARE(lines.size(), raises ? 1 : 2);
        QCOMPARE(lines[0].quantity, raises ? 3 : 1);
        QCOMPARE(lines[0].sides.size(), 2); // a raised line keeps its own sides
    }

    void emptyNoteMatchesALineWithoutOne() {
        const Product soup = testProduct("p-soup", "Suppe", "c-food", 5.9);
        QList<LocalCartItem> lines{testLine("p-soup", 1)};
        // The stored note is present but empty while the pick brings none at all. The two must
        // count as equal, otherwise the same product would split into two lines that look alike on
        // the panel.
        lines[0].notes = QString("");
        CartEditing::addWithSides(lines, soup, 5.9, 1, {}, std::nullopt, now);
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines[0].quantity, 2);
    }

    void padWithANoteAndTypedPrices() {
        const Product soup = testProduct("p-soup", "Suppe", "c-food", 5.9);
        QList<LocalCartItem> lines{testLine("p-soup", 1)};
        // The line already there has no note, so this pick opens a second one with 3 units. The
        // next pick carries the same note and raises that one to 4.
        CartEditing::addWithNote(lines, soup, 5.9, 3, "ohne Zwiebeln", now);
        CartEditing::addWithNote(lines, soup, 5.9, 1, "ohne Zwiebeln", now);
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[1].quantity, 4);
        QCOMPARE(lines[1].notes, QString("ohne Zwiebeln"));

        const CatalogueData catalogue = testCatalogue();
        QList<LocalCartItem> typed;
        CartEditing::addFlexiblePrice(typed, product(catalogue, "p-soup"), 12.5, 1, std::nullopt, now);
        CartEditing::addFlexiblePrice(typed, product(catalogue, "p-soup"), 12.5, 1, std::nullopt, now);
        // The amount is typed without a sign, and for a return article it is stored negative: 0.5
        // becomes -0.5, so the line lowers the total.
        CartEditing::addFlexiblePrice(typed, product(catalogue, "p-return"), 0.5, 1, QString("Kasten"), now);
        QCOMPARE(typed.size(), 3); // the same price twice makes two lines
        QCOMPARE(typed[2].price, -0.5);
        QCOMPARE(typed[2].notes, QString("Kasten"));
    }

    // The deposit follows every addition, ×depositQuantity, at the deposit product's stored price;
    // plus and minus move it by one unit; a plain pick of the deposit product takes it over.
    void depositFollowsItsProductUntilPickedByHand() {
        const CatalogueData catalogue = depositCatalogue();
        const Product &crate = product(catalogue, "p-crate");
        QList<LocalCartItem> lines;
        // Adding the product and adding its deposit are two separate calls. The second takes the
        // number of units just added, not the line's total: 2 crates × 6 bottles = 12 deposit
        // units.
        CartEditing::addWithNote(lines, crate, 12, 2, "kalt", now);
        CartEditing::addAutoDeposit(lines, crate, 2, &catalogue, now);
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[1].productId, QString("p-pfand"));
        QCOMPARE(lines[1].quantity, 12);
        QCOMPARE(lines[1].price, 0.25);
        QCOMPARE(lines[1].isAutoAddedDeposit, true);
        QCOMPARE(lines[1].triggeredByProductId, QString("p-crate"));

        // Only the deposit changes here: one more crate adds 6, so 12 becomes 18, while the crate
        // line stays at 2. The increase that follows raises the crate to 3 and moves the deposit
        // by a single unit, to 19.
        CartEditing::addAutoDeposit(lines, crate, 1, &catalogue, now);
        QCOMPARE(lines[1].quantity, 18);
        CartEditing::increase(lines, 0, now);
        QCOMPARE(lines[0].quantity, 3);
        QCOMPARE(lines[1].quantity, 19);
        // Collects what the kitchen must be told to cancel. Nothing was printed in this test, so
        // the minus takes the crate back to 2 and the deposit back to 18 without leaving an entry.
        QList<PendingCancellation> cancelled;
        CartEditing::remove(lines, 0, cancelled);
        QCOMPARE(lines[1].quantity, 18);
        QVERIFY(cancelled.isEmpty());

        // The plain pick raises the automatic line instead of opening a second one, from 18 to 19,
        // and clears its automatic mark. From then on the line belongs to the staff, and plus on
        // the crate must leave it alone.
        CartEditing::addPlain(lines, product(catalogue, "p-pfand"), 0.25, 1, now);
        QCOMPARE(lines[1].quantity, 19);
        QCOMPARE(lines[1].isAutoAddedDeposit, std::nullopt);
        CartEditing::increase(lines, 0, now);
        QCOMPARE(lines[1].quantity, 19); // no longer follows

        // Without a catalogue, or with a deposit id that the catalogue does not hold, the call
        // leaves the list as it is. No line without a known price may come of it.
        QList<LocalCartItem> none;
        CartEditing::addAutoDeposit(none, crate, 1, nullptr, now);
        Product lost = crate;
        lost.depositProductId = "p-unknown";
        CartEditing::addAutoDeposit(none, lost, 1, &catalogue, now);
        QVERIFY(none.isEmpty());
    }

    // A minus leaves quantity - 1 units. Printed units above that number are cancelled: with 3 of
    // 3 printed, 2 remain and 3 - 2 = 1 is cancelled; with 1 of 3 printed, that one still fits
    // into 2 and nothing is cancelled.
    void minusCancelsOnlyPrintedUnitsThatNoLongerFit_data() {
        QTest::addColumn<int>("quantity");
        QTest::addColumn<int>("printed");
        QTest::addColumn<int>("quantityAfter"); // 0: the line is gone
        QTest::addColumn<int>("printedAfter");
        QTest::addColumn<int>("cancelled");
        QTest::newRow("3 of 3 printed") << 3 << 3 << 2 << 2 << 1;
        QTest::newRow("3, 1 printed") << 3 << 1 << 2 << 1 << 0;
        QTest::newRow("last printed unit") << 1 << 1 << 0 << 0 << 1;
        QTest::newRow("last unprinted unit") << 1 << 0 << 0 << 0 << 0;
    }
    void minusCancelsOnlyPrintedUnitsThatNoLongerFit() {
        QFETCH(int, quantity);
        QFETCH(int, printed);
        QFETCH(int, quantityAfter);
        QFETCH(int, printedAfter);
        QFETCH(int, cancelled);
        // The second line stays untouched, so when the first one disappears the list must shrink
        // to exactly one line.
        QList<LocalCartItem> lines{testLine("p-cola", quantity), testLine("p-soup", 1)};
        lines[0].printedQuantity = printed;
        // Every unit starts as accepted, so the mark has to shrink with the quantity. Left at 3
        // with 2 units held, it would claim more than the line contains.
        lines[0].acceptedQuantity = quantity;
        QList<PendingCancellation> pending;
        CartEditing::remove(lines, 0, pending);
        if (quantityAfter == 0) {
            QCOMPARE(lines.size(), 1);
        } else {
            QCOMPARE(lines[0].quantity, quantityAfter);
            QCOMPARE(lines[0].printedUnits(), printedAfter);
            QCOMPARE(lines[0].acceptedQuantity, quantityAfter);
            // Unlike a plain pick, a minus leaves addedAt as it was.
            QCOMPARE(lines[0].addedAt, testLine("p-cola", 1).addedAt);
        }
        // A minus adds one entry at most, and none when no printed unit is lost.
        QCOMPARE(pending.size(), cancelled > 0 ? 1 : 0);
        if (cancelled > 0) {
            // The entry carries two different numbers: how many units to cancel, and a copy of the
            // line from before the minus. For 3 of 3 printed these are 1 and 3.
            QCOMPARE(pending[0].quantity, cancelled);
            QCOMPARE(pending[0].item.quantity, quantity); // the line as it was
        }
    }

    void quantityPad() {
        QuantityPadDialogState pad(testProduct("p-soup", "Suppe", "c-food"));
        QCOMPARE(pad.title(), QString("Suppe"));
        // The pad holds four digits; the fifth is ignored and does not push out an earlier one.
        for (const char *digit : {"1", "2", "3", "4", "5"})
            pad.appendDigit(digit);
        QCOMPARE(pad.digits(), QString("1234"));
        pad.backspace();
        QCOMPARE(pad.digits(), QString("123"));
        pad.clear();
        // Stays empty until the dialog reports that it has closed, which separates "still open"
        // from "closed without a result".
        std::optional<QVariant> closedWith;
        connect(&pad, &DialogState::closed, this, [&](std::optional<QVariant> result) { closedWith = result; });
        // A refused confirm leaves the digits in place, so the next ones are appended: "0", "00",
        // then "007", which is read as 7. The leading zeros use up places of the pad.
        pad.appendDigit("0");
        pad.confirm({});
        pad.appendDigit("0");
        pad.confirm({});
        QVERIFY(!pad.isClosed()); // "0" and "00" cannot be confirmed
        pad.appendDigit("7");
        QCOMPARE(pad.digits(), QString("007"));
        // The note is trimmed at both ends before it goes into the result.
        pad.confirm("  ohne Eis ");
        QVERIFY(closedWith);
        const auto result = QuantityPadResult::fromVariant(*closedWith);
        QVERIFY(result);
        QCOMPARE(result->quantity, 7);
        QCOMPARE(result->notes, QString("ohne Eis"));
    }

    // Comma and point both serve as the decimal separator, and blanks around the number are
    // ignored. An accepted price lies above 0 and below 100000.
    void typedPrice_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("price"); // 0: refused
        QTest::newRow("comma") << "12,5" << 12.5;
        QTest::newRow("point, blanks") << " 7.25 " << 7.25;
        QTest::newRow("leading point") << ".5" << 0.5;
        // With both separators present the text is refused rather than taken for 1234.5, since a
        // wrong guess would book a wrong price.
        QTest::newRow("thousands and comma") << "1.234,5" << 0.0;
        QTest::newRow("zero") << "0" << 0.0;
        QTest::newRow("negative") << "-3" << 0.0;
        QTest::newRow("word") << "zwölf" << 0.0;
        QTest::newRow("empty") << "" << 0.0;
        // Qt's own number parsing accepts "inf", and exponents such as "1e300" further down, so a
        // successful conversion alone is not enough to accept a price.
        QTest::newRow("infinite") << "inf" << 0.0;
        QTest::newRow("largest price") << "99999,99" << 99999.99;
        QTest::newRow("beyond the limit") << "100000" << 0.0;
        QTest::newRow("exponent") << "1e300" << 0.0;
    }
    void typedPrice() {
        QFETCH(QString, text);
        QFETCH(double, price);
        const std::optional<double> read = FlexiblePriceDialogState::parsePrice(text);
        // A refusal comes back as nullopt and is turned into 0 to match the table.
        QCOMPARE(read.value_or(0), price);
    }

    // For a printer the new units are those held minus those printed, for a monitor those held
    // minus those accepted. 3 - 1 gives "2 neu", a single one gives "neu" without a number, and
    // none gives no badge.
    void badges_data() {
        QTest::addColumn<int>("quantity");
        QTest::addColumn<int>("printed");
        QTest::addColumn<int>("accepted");
        QTest::addColumn<bool>("monitor");
        QTest::addColumn<bool>("acceptedByKitchen");
        QTest::addColumn<QString>("badge");
        QTest::newRow("printer, 1 of 3 printed") << 3 << 1 << 0 << false << false << "2 neu";
        QTest::newRow("printer, 2 of 3 printed") << 3 << 2 << 0 << false << false << "neu";
        QTest::newRow("printer, all printed") << 3 << 3 << 0 << false << false << "";
        // Acceptance of the whole cart overrides the count on the line: 0 of 3 are accepted here,
        // yet nothing is new.
        QTest::newRow("monitor, accepted cart") << 3 << 0 << 0 << true << true << "";
        // The printed count is ignored in monitor mode. All 3 are printed, but 3 - 1 accepted
        // still leaves 2 new.
        QTest::newRow("monitor, 1 accepted") << 3 << 3 << 1 << true << false << "2 neu";
        // 2 - 5 would be negative; the count must end in an empty badge, not in "-3 neu".
        QTest::newRow("more printed than held") << 2 << 5 << 0 << false << false << "";
    }
    void badges() {
        QFETCH(int, quantity);
        QFETCH(int, printed);
        QFETCH(int, accepted);
        QFETCH(bool, monitor);
        QFETCH(bool, acceptedByKitchen);
        QFETCH(QString, badge);
        LocalCartItem line = testLine("p-cola", quantity);
        line.printedQuantity = printed;
        line.acceptedQuantity = accepted;
        QCOMPARE(CartPanelRules::newItemsLabel(CartPanelRules::newItemsCount(line, monitor, acceptedByKitchen)), badge);
    }

    // A mode that is set decides alone, regardless of case and surrounding blanks. The rows with a
    // mode and loaded settings give monitorEnabled the opposite of the expected result to show
    // this. Only a missing or blank mode falls back to monitorEnabled, and an unknown word counts
    // as no monitor.
    void monitorIndicator_data() {
        QTest::addColumn<bool>("hasBranch");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<QString>("mode"); // "-" for none
        QTest::addColumn<bool>("monitorEnabled");
        QTest::addColumn<bool>("expected");
        QTest::newRow("printer-only") << true << true << "printer-only" << true << false;
        QTest::newRow("monitor-only") << true << true << "monitor-only" << false << true;
        QTest::newRow("both, spaced and upper") << true << true << " BOTH " << false << true;
        QTest::newRow("printer (older)") << true << true << "printer" << true << false;
        QTest::newRow("monitor (older)") << true << true << "monitor" << false << true;
        QTest::newRow("missing, monitor on") << true << true << "-" << true << true;
        QTest::newRow("missing, monitor off") << true << true << "-" << false << false;
        QTest::newRow("blank counts as missing") << true << true << "  " << true << true;
        QTest::newRow("anything else") << true << true << "kitchen" << true << false;
        // Here and in the next row both settings speak for the monitor, but without a branch or
        // loaded settings the indicator stays off.
        QTest::newRow("settings loading") << true << false << "monitor" << true << false;
        QTest::newRow("no branch") << false << true << "monitor" << true << false;
    }
    void monitorIndicator() {
        QFETCH(bool, hasBranch);
        QFETCH(bool, loaded);
        QFETCH(QString, mode);
        QFETCH(bool, monitorEnabled);
        QFETCH(bool, expected);
        POSSettings settings;
        settings.monitorEnabled = monitorEnabled;
        if (mode != "-")
            settings.orderOutputMode = mode;
        // A null pointer stands for settings that have not been loaded yet.
        QCOMPARE(CartPanelRules::isMonitorEnabled(hasBranch, loaded ? &settings : nullptr), expected);
    }

    // The panel's rows: short labels from the catalogue, cancellations counted per product on every
    // line of it, sides grouped at their first place with signs and unsigned amounts.
    void panelRows() {
        auto catalogue = std::make_shared<const CatalogueData>(testCatalogue());
        // "p-gone" is not in the catalogue, so its row falls back to the name stored on the line,
        // while "p-cola" gets the catalogue's label "Cola".
        QList<LocalCartItem> lines{testLine("p-cola", 2), testLine("p-cola", 1), testLine("p-gone", 1)};
        lines[0].notes = "  ";
        // The two "Beilage" sides stand around an ungrouped one. Expected are two groups:
        // "Beilage" with Pommes and Mayo, then one without a heading for Ketchup. Ketchup costs 0
        // and shows no amount; Mayo shows "-" and "€0,50" separately.
        lines[1].sides = {side("Pommes", 3.5, "Beilage"), side("Ketchup", 0), side("Mayo", -0.5, "Beilage")};
        lines[1].notes = "scharf";
        // The badge adds up the cancelled units, 1 + 1 = 2, and not the quantities of the copied
        // lines, 1 and 3. Both cola rows show the same "-2" because the count goes by product.
        const QList<PendingCancellation> pending{{testLine("p-cola", 1), 1}, {testLine("p-cola", 3), 1}};
        CartLineModel model;
        model.update({&lines, &pending, catalogue, false, false});
        const QList<CartLineModel::Row> &rows = model.rows();
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0].name, QString("Cola"));
        QCOMPARE(rows[0].productName, QString("p-cola"));
        QCOMPARE(rows[2].name, QString("p-gone"));
        QCOMPARE(rows[0].cancelBadge, QString("-2"));
        QCOMPARE(rows[1].cancelBadge, QString("-2"));
        QCOMPARE(rows[2].cancelBadge, QString());
        QCOMPARE(rows[0].newBadge, QString("2 neu"));
        QCOMPARE(rows[0].notes, QString());
        QCOMPARE(rows[1].notes, QString("scharf"));
        const QVariantList groups = rows[1].sideGroups;
        QCOMPARE(groups.size(), 2);
        const QVariantMap first = groups[0].toMap();
        QCOMPARE(first["heading"].toString(), QString("Beilage"));
        const QVariantList firstRows = first["rows"].toList();
        QCOMPARE(firstRows.size(), 2);
        QCOMPARE(firstRows[1].toMap()["sign"].toString(), QString("-"));
        QCOMPARE(firstRows[1].toMap()["amount"].toString(), QString("€0,50"));
        QCOMPARE(groups[1].toMap()["heading"].toString(), QString());
        QCOMPARE(groups[1].toMap()["rows"].toList()[0].toMap()["amount"].toString(), QString());

        // A removed middle line moves the rows up and drops the last one; nothing is reset.
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        // The spies are created after the first update, so they count only the signals of the
        // second one.
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        // The former rows 1 and 2 move up to 0 and 1, and a single rowsRemoved signal covers the
        // surplus row. A reset would make an attached view rebuild all its rows.
        lines.removeAt(0);
        model.update({&lines, &pending, catalogue, false, false});
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.rows()[1].name, QString("p-gone"));
        QCOMPARE(removed.size(), 1);
        QCOMPARE(resets.size(), 0);
    }
};

} // namespace tst_cart_editing

// Creates a QCoreApplication only, so the test runs without a display. The moc include after it is
// needed because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(tst_cart_editing::TestCartEditing)
#include "tst_cart_editing.moc"
