// Implausible numbers from the backend as tables: which prices a tile offers and which lines the
// order screen keeps (a deposit return's negative price is fine, 1e300 or 10^9 units are not), the
// message naming the lines left out, and names shown without bidirectional controls.
#include "catalogue_fixture.h"
#include "features/order/cart_line_check.h"
#include "features/order/cart_line_model.h"
#include "features/order/catalogue_rules.h"

#include <QTest>
#include <limits>

namespace tst_cart_line_check {

namespace {
// Comparisons of NaN with < or > are false, so a check that only asks whether a price is too large
// would let it through. The tables below therefore carry it as a case of its own.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// All sides share one id because these tests look only at names and prices.
Side side(const QString &name, double price) {
    Side made;
    made.id = "s";
    made.name = name;
    made.price = price;
    return made;
}
} // namespace

// The tables run the same kind of extreme numbers through the tile rules and the line check; the
// other tests cover the wording and the names that staff get to read.
class TestCartLineCheck : public QObject {
    Q_OBJECT

private slots:
    // A price must lie strictly within 100000 on either side of zero: 99999.99 is shown, 100000 is
    // not. Zero is a valid price.
    void tilePrice_data() {
        QTest::addColumn<double>("price");
        QTest::addColumn<QString>("kind"); // "", "deposit", "return", "flexible"
        QTest::addColumn<QString>("text");
        QTest::newRow("normal") << 3.5 << "" << "€3,50";
        QTest::newRow("largest") << 99999.99 << "" << "€99999,99";
        QTest::newRow("at the limit") << 100000.0 << "" << "Preis ungültig";
        QTest::newRow("1e300") << 1e300 << "" << "Preis ungültig";
        QTest::newRow("-1e300") << -1e300 << "" << "Preis ungültig";
        QTest::newRow("NaN") << nan << "" << "Preis ungültig";
        QTest::newRow("infinite") << inf << "" << "Preis ungültig";
        QTest::newRow("zero") << 0.0 << "" << "€0,00";
        // A return article is stored with a positive price and shown negated, 0.25 as "€-0,25".
        // The limit applies to it as well, as the next row shows.
        QTest::newRow("deposit return") << 0.25 << "return" << "€-0,25";
        QTest::newRow("return of 1e300") << 1e300 << "return" << "Preis ungültig";
        QTest::newRow("deposit of -1e300") << -1e300 << "deposit" << "Preis ungültig";
        // The price of a flexible product is typed at the time of the pick, so the stored 1e300
        // does not matter and the product stays bookable.
        QTest::newRow("flexible, price ignored") << 1e300 << "flexible" << "Preis eingeben";
    }
    void tilePrice() {
        QFETCH(double, price);
        QFETCH(QString, kind);
        QFETCH(QString, text);
        Product product = testProduct("p", "P", "c", price);
        // Both deposit kinds set the flag, and the kind then tells them apart. The other kinds
        // leave depositKind at its default.
        product.isDepositArticle = kind == "deposit" || kind == "return";
        if (product.isDepositArticle)
            product.depositKind = kind;
        product.isPriceFlexible = kind == "flexible";
        QCOMPARE(CatalogueRules::priceText(product), text);
        // Ties the two rules together: a tile reads "Preis ungültig" exactly when its product
        // cannot be booked.
        QCOMPARE(CatalogueRules::hasBookablePrice(product), text != "Preis ungültig");
    }

    // A line is kept when its quantity is 1 to 9999, its price and each side's price are within
    // the limit, and the unit price including sides is too.
    void line_data() {
        QTest::addColumn<double>("price");
        QTest::addColumn<int>("quantity");
        QTest::addColumn<QList<double>>("sidePrices");
        QTest::addColumn<bool>("bookable");
        const QList<double> none;
        QTest::newRow("normal") << 3.5 << 2 << none << true;
        QTest::newRow("deposit return") << -0.25 << 6 << none << true;
        // Quantity and unit price may both be at their maximum. The line total, just under 10^9,
        // has no limit of its own here.
        QTest::newRow("largest") << 99999.99 << 9999 << none << true;
        QTest::newRow("price 1e300") << 1e300 << 1 << none << false;
        QTest::newRow("price -1e300") << -1e300 << 1 << none << false;
        QTest::newRow("price NaN") << nan << 1 << none << false;
        QTest::newRow("price -inf") << -inf << 1 << none << false;
        QTest::newRow("quantity 0") << 3.5 << 0 << none << false;
        QTest::newRow("quantity -3") << 3.5 << -3 << none << false;
        QTest::newRow("quantity 10^9") << 3.5 << 1000000000 << none << false;
        QTest::newRow("quantity 10000") << 3.5 << 10000 << none << false;
        QTest::newRow("side discount") << 3.5 << 1 << QList<double>{-1.0, 2.0} << true;
        QTest::newRow("side 1e300") << 3.5 << 1 << QList<double>{1e300} << false;
        // The two sides add up to 0, so a check of the sum alone would accept them. Each side has
        // to be checked by itself.
        QTest::newRow("sides cancelling 1e300") << 3.5 << 1 << QList<double>{1e300, -1e300} << false;
        // The opposite case: each number is fine, but 99999 + 0.5 + 0.5 reaches 100000, which is
        // already too much.
        QTest::newRow("sides together beyond") << 99999.0 << 1 << QList<double>{0.5, 0.5} << false;
    }
    void line() {
        QFETCH(double, price);
        QFETCH(int, quantity);
        QFETCH(QList<double>, sidePrices);
        QFETCH(bool, bookable);
        LocalCartItem item = testLine("p", quantity);
        item.price = price;
        for (double sidePrice : sidePrices)
            item.sides.append(side("S", sidePrice));
        QCOMPARE(CartLineCheck::isBookable(item), bookable);
    }

    // A loaded cart keeps its good lines in order; the message names at most three of the others,
    // each without bidi controls and cut to 40 characters.
    void siftKeepsOrderAndNamesTheRest() {
        QList<LocalCartItem> lines;
        // Quantity and price are set one by one so that each bad line breaks a single rule: a
        // quantity of 0, below 0 or too large, or a price that is too large.
        const auto add = [&lines](const QString &name, int quantity, double price) {
            LocalCartItem item = testLine(name, quantity);
            item.price = price;
            lines.append(item);
        };
        add("Pils", 2, 4.9);
        add("Kaputt\u202Eslip", 0, 3.0);
        add("Pfandrückgabe", 1, -0.25);
        // Cut to 40 characters including the ellipsis, which is why the expected text has 39 times
        // X followed by "…".
        add(QString(100, 'X'), -3, 3.0);
        add("Teuer", 1, 1e300);
        add("Viel", 1000000000, 1.0);
        add("Noch eins", 0, 1.0);
        const CartLineCheck::Sifted sifted = CartLineCheck::sift(lines);
        QCOMPARE(sifted.kept.size(), 2);
        QCOMPARE(sifted.kept[0].productName, QString("Pils"));
        QCOMPARE(sifted.kept[1].productName, QString("Pfandrückgabe"));
        // All five refused lines are reported. The message names the first three and counts the
        // rest, 5 - 3 = 2.
        QCOMPARE(sifted.refusedNames.size(), 5);
        QCOMPARE(CartLineCheck::refusedStoredLinesText(sifted.refusedNames),
                 QString("Nicht übernommen (ungültige Menge oder ungültiger Preis): „Kaputtslip“, „") +
                     QString(39, 'X') + "…“, „Teuer“, 2 weitere. Bitte die Bestellung prüfen und neu bonieren.");
        // Returns the index of the first bad line, here "Kaputt" at 1, or -1 when every line can
        // be booked.
        QCOMPARE(CartLineCheck::firstUnbookable(lines), 1);
        QCOMPARE(CartLineCheck::firstUnbookable(sifted.kept), -1);
        QCOMPARE(CartLineCheck::refusedPickText("Pils"),
                 QString("„Pils“ kann nicht gebucht werden: höchstens 9999 Stück und 99.999,99 € je Stück."));
    }

    // What the tiles and the cart panel show of names, sides and notes: no bidi controls.
    void screenNamesWithoutBidiControls() {
        // U+202E reverses the direction of the text after it, and U+202C ends that. Both are
        // dropped without a replacement, so "Pils" and "0,5 l" end up directly next to each other.
        const QString reversed = QString("Pils\u202E0,5 l\u202C");
        Product product = testProduct("p-pils", reversed, "c");
        QCOMPARE(CatalogueRules::tileLabel(product), QString("Pils0,5 l"));

        LocalCartItem item = testLine("p-pils", 1);
        item.productName = reversed;
        // The note uses the isolate pair U+2067 and U+2069, and the side below uses the mark
        // U+200F, so different families of controls are covered.
        item.notes = QString("\u2067ohne Eis\u2069");
        item.sides.append(side("Zitrone\u200F", 0.0));
        const QList<LocalCartItem> lines{item};
        CartLineModel model;
        // With neither a catalogue nor cancellations, the row's name has to come from the line
        // itself, so the cleaning is tested on the stored name.
        model.update(CartLineModel::Inputs{&lines, nullptr, nullptr, false, false});
        const CartLineModel::Row &row = model.rows().at(0);
        QCOMPARE(row.name, QString("Pils0,5 l"));
        QCOMPARE(row.productName, QString("Pils0,5 l"));
        QCOMPARE(row.notes, QString("ohne Eis"));
        // Sides are nested as groups, then rows, then fields; the only side is the first row of
        // the first group.
        const QVariantMap sideRow =
            row.sideGroups.at(0).toMap().value("rows").toList().at(0).toMap();
        QCOMPARE(sideRow.value("name").toString(), QString("Zitrone"));
    }
};

} // namespace tst_cart_line_check

// The row model and the rules need no GUI application, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(tst_cart_line_check::TestCartLineCheck)
#include "tst_cart_line_check.moc"
