// The catalogue browser's rules as tables: which products are offered, the first choice and the
// tab taps, the colours and prices of the tiles, the badges and the grid's columns.
#include "catalogue_fixture.h"
#include "features/order/catalogue_rules.h"

#include <QTest>

namespace tst_catalogue_rules {

using namespace CatalogueRules;

namespace {
// Turns the returned pointers into ids, so a failed QCOMPARE prints readable names and the order
// of the products is checked too. Each pointer is dereferenced unchecked, so the list must hold no
// null.
QStringList ids(const QList<const Product *> &products) {
    QStringList list;
    for (const Product *product : products)
        list.append(product->id);
    return list;
}
// The same for categories; the element type of the list picks the overload, which lets the tab row
// be compared with plain strings.
QStringList ids(const QList<const Category *> &categories) {
    QStringList list;
    for (const Category *category : categories)
        list.append(category->id);
    return list;
}
// The data tables hold plain strings, so "" in a column stands for "not set". A row can therefore
// not express an id that is set but empty.
std::optional<QString> optionalText(const QString &text) {
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}
} // namespace

// Qt Test runs each private slot as a test, and a slot with a partner ending in _data once per row
// of that table. The class has no fields: each test builds the catalogue or product it needs, so
// the order of the tests does not matter.
class TestCatalogueRules : public QObject {
    Q_OBJECT

private slots:
    // The values of a row are streamed in the order of the addColumn calls, and the QFETCH types
    // below must match the column types. The expected ids are in the order the rule returns them.
    void offeredProducts_data() {
        QTest::addColumn<bool>("allCategories");
        QTest::addColumn<QString>("meta");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("depositReturn");
        QTest::addColumn<QStringList>("expected");
        // Inactive products and products of inactive or missing categories are never offered.
        QTest::newRow("tab: the category's active products") << false << "m-drinks" << "c-drinks" << ""
            << false << QStringList{"p-cola", "p-water", "p-pfand", "p-return"};
        QTest::newRow("tab: an inactive category offers nothing") << false << "m-food" << "c-old" << "" << false
            << QStringList{};
        // The selected tab is c-food, yet p-cola is found: once a query is set, the category no
        // longer narrows the list.
        QTest::newRow("search: name only, any case, every category") << false << "m-food" << "c-food" << "COLA"
            << false << QStringList{"p-cola"};
        // The leading space is part of the text looked for, so " cola" misses the product that
        // "COLA" finds above.
        QTest::newRow("search: not trimmed") << false << "m-drinks" << "c-drinks" << " cola" << false
            << QStringList{};
        QTest::newRow("search: all categories") << false << "m-drinks" << "c-drinks" << "s" << false
            << QStringList{"p-water", "p-pfand", "p-soup"};
        // The same tab as in the first row, which offers four products; the flag leaves one of
        // them.
        QTest::newRow("deposit return: return articles only") << false << "m-drinks" << "c-drinks" << "" << true
            << QStringList{"p-return"};
        QTest::newRow("deposit return: also in a search") << false << "m-drinks" << "c-drinks" << "pfand" << true
            << QStringList{"p-return"};
        QTest::newRow("all: the selected meta category") << true << "m-drinks" << "" << "" << false
            << QStringList{"p-cola", "p-water", "p-pfand", "p-return"};
        // An id that matches no meta category falls back to the first one, m-drinks, and so gives
        // the same four products as the row above. An id that is not set at all is a different
        // case, shown next.
        QTest::newRow("all: an unknown meta id counts as the first") << true << "m-nope" << "" << "" << false
            << QStringList{"p-cola", "p-water", "p-pfand", "p-return"};
        // With no meta category there is nothing to narrow by, so p-soup joins the four drinks
        // products.
        QTest::newRow("all: no meta category selected") << true << "" << "" << "" << false
            << QStringList{"p-cola", "p-water", "p-pfand", "p-return", "p-soup"};
        QTest::newRow("all: a search ignores the meta category") << true << "m-food" << "" << "cola" << false
            << QStringList{"p-cola"};
    }
    void offeredProducts() {
        QFETCH(bool, allCategories);
        QFETCH(QString, meta);
        QFETCH(QString, category);
        QFETCH(QString, query);
        QFETCH(bool, depositReturn);
        QFETCH(QStringList, expected);
        const CatalogueData catalogue = testCatalogue();
        const Selection selection{optionalText(meta), optionalText(category), query};
        // The qualified name is needed: inside the class, plain offeredProducts would find the
        // test slot of that name and not the rule. The catalogue is a local variable, so it stays
        // alive while ids() reads the returned pointers.
        QCOMPARE(ids(CatalogueRules::offeredProducts(catalogue, selection,
                                                     allCategories ? Presentation::allCategories : Presentation::tabs,
                                                     depositReturn)),
                 expected);
    }

    // Follows one selection through a chain of taps, then empties the catalogue step by step. The
    // order matters: the clear() calls change the shared local catalogue, so the checks that need
    // meta categories have to come before them.
    void firstChoiceAndTabTaps() {
        CatalogueData catalogue = testCatalogue();
        const std::optional<Selection> first = initialSelection(catalogue);
        // QVERIFY leaves the test when it fails, so the dereferences of first below are reached
        // only with a value.
        QVERIFY(first);
        QCOMPARE(first->metaCategoryId, std::optional<QString>("m-drinks"));
        QCOMPARE(first->categoryId, std::optional<QString>("c-drinks"));

        // The category row lists active categories only, in catalogue order (not the meta's).
        Selection food = afterMetaTap(catalogue, {first->metaCategoryId, first->categoryId, "Co"}, "m-food", Presentation::tabs);
        QCOMPARE(food.categoryId, std::optional<QString>("c-food"));
        QCOMPARE(food.searchQuery, QStringLiteral("Co")); // the search stays in force
        QCOMPARE(ids(categoryTabs(catalogue, food)), QStringList{"c-food"});
        // A meta category naming no category of the catalogue selects the catalogue's first.
        QCOMPARE(afterMetaTap(catalogue, food, "m-empty", Presentation::tabs).categoryId, std::optional<QString>("c-drinks"));
        // All-categories mode: a meta tap only selects the meta category.
        QCOMPARE(afterMetaTap(catalogue, food, "m-drinks", Presentation::allCategories).categoryId,
                 std::optional<QString>("c-food"));
        // A category tap drops the search in force.
        const Selection tapped = afterCategoryTap(food, "c-drinks");
        QCOMPARE(tapped.categoryId, std::optional<QString>("c-drinks"));
        QVERIFY(tapped.searchQuery.isEmpty());

        // Without meta categories: the first category, and every active one as a tab.
        catalogue.metaCategories.clear();
        QCOMPARE(initialSelection(catalogue)->categoryId, std::optional<QString>("c-drinks"));
        QVERIFY(!initialSelection(catalogue)->metaCategoryId);
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments; a list with a single id, as above, does without them.
        QCOMPARE(ids(categoryTabs(catalogue, *initialSelection(catalogue))), (QStringList{"c-drinks", "c-food"}));
        // No categories at all: no choice.
        catalogue.categories.clear();
        QVERIFY(!initialSelection(catalogue));
    }

    // Colours are 32-bit values with alpha in the top byte, then red, green and blue. Text that
    // cannot be read gives the opaque default 0xFF2196F3 and not an error, so a tile always gets a
    // colour.
    void parseColor_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<quint32>("argb");
        QTest::newRow("six digits: opaque") << "#FF0000" << quint32(0xFFFF0000);
        // With eight digits the first pair is the alpha, so 80 lands in the top byte and the value
        // is taken over as written.
        QTest::newRow("eight digits: own alpha") << "#80FF0000" << quint32(0x80FF0000);
        QTest::newRow("lower case") << "#2196f3" << quint32(0xFF2196F3);
        // Colour names are not looked up: "red" gives the default, not 0xFFFF0000.
        QTest::newRow("a word") << "red" << quint32(0xFF2196F3);
        QTest::newRow("empty") << "" << quint32(0xFF2196F3);
        QTest::newRow("a hash without digits") << "#" << quint32(0xFF2196F3);
        QTest::newRow("not hexadecimal") << "#GG0000" << quint32(0xFF2196F3);
    }
    void parseColor() {
        QFETCH(QString, text);
        QFETCH(quint32, argb);
        QCOMPARE(CatalogueRules::parseColor(text), argb);
    }

    // For a deposit article the kind decides the sign, whatever sign is stored: "return" makes
    // 0.25 and -0.25 both -0.25, "deposit" makes -0.25 into 0.25. The text column shows the sign
    // after the euro sign and a decimal comma.
    void effectivePrice_data() {
        QTest::addColumn<bool>("depositArticle");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("effective");
        QTest::addColumn<QString>("text");
        QTest::newRow("return article, positive") << true << "return" << 0.25 << -0.25 << "€-0,25";
        QTest::newRow("return article, negative") << true << "return" << -0.25 << -0.25 << "€-0,25";
        QTest::newRow("deposit kind, negative") << true << "deposit" << -0.25 << 0.25 << "€0,25";
        // Without a kind there is no sign to impose, so the stored -0.25 stays as it is.
        QTest::newRow("deposit article without kind") << true << "" << -0.25 << -0.25 << "€-0,25";
        // The kind counts only on a deposit article. Here the flag is false, so "return" is
        // ignored and 4.8 does not become -4.8.
        QTest::newRow("plain product") << false << "return" << 4.8 << 4.8 << "€4,80";
    }
    void effectivePrice() {
        QFETCH(bool, depositArticle);
        QFETCH(QString, kind);
        QFETCH(double, price);
        QFETCH(double, effective);
        QFETCH(QString, text);
        Product product = testProduct("p", "P", "c", price);
        product.isDepositArticle = depositArticle;
        product.depositKind = optionalText(kind);
        QCOMPARE(effectiveProductPrice(product), effective);
        QCOMPARE(priceText(product), text);
        // Set last, because it changes the text for the same product: the prompt to enter a price
        // replaces the amount, whatever the price and the deposit kind are.
        product.isPriceFlexible = true;
        QCOMPARE(priceText(product), QStringLiteral("Preis eingeben"));
    }

    // Products are picked by their position in the fixture, so inserting or reordering products
    // there shifts what these lines check.
    void tileLabelAndBadge() {
        const CatalogueData catalogue = testCatalogue();
        QCOMPARE(tileLabel(catalogue.products.at(0)), QStringLiteral("Cola"));
        QCOMPARE(tileLabel(catalogue.products.at(7)), QStringLiteral("Suppe"));
        // QString compares a null string equal to an empty one, so this accepts either as "no
        // badge".
        QCOMPARE(depositBadge(catalogue.products.at(0)), QString());
        QCOMPARE(depositBadge(catalogue.products.at(5)), QStringLiteral("Pfand"));
        QCOMPARE(depositBadge(catalogue.products.at(6)), QStringLiteral("Retoure"));
    }

    // Two lines of p-cola, 2 plain and 3 with a note, add up to 5: the key is the product id
    // alone.
    void quantityCountsEveryLine() {
        LocalCartItem withSides = testLine("p-cola", 3);
        withSides.notes = "ohne Eis";
        const QHash<QString, int> units = quantityByProduct({testLine("p-cola", 2), withSides, testLine("p-soup", 1)});
        QCOMPARE(units.value("p-cola"), 5);
        QCOMPARE(units.value("p-soup"), 1);
        // QHash::value gives 0 for a key that is absent, so a product not in the cart needs no
        // entry.
        QCOMPARE(units.value("p-water"), 0);
    }

    // A column is added when the tiles would otherwise be too wide: 149 in one column would be a
    // tile of 149, so there are two.
    void tileColumns_data() {
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("one tile") << 140.0 << 1;
        QTest::newRow("just over one") << 149.0 << 2;
        // Six tiles of 140 take 840, so the five gaps between them must fill at least the other
        // 28. Five columns would give tiles far wider than 140.
        QTest::newRow("wide catalogue") << 868.0 << 6;
        // The count does not fall below 1, even before the layout has given the grid a width.
        QTest::newRow("no width yet") << 0.0 << 1;
    }
    void tileColumns() {
        QFETCH(double, width);
        QFETCH(int, columns);
        QCOMPARE(CatalogueRules::tileColumns(width), columns);
        // No tile is wider than 140.
        QVERIFY(width <= 0 || (width - tileSpacing * (columns - 1)) / columns <= maxTileWidth);
    }

    // The value 0.5 divides light tab colours from dark ones; one colour is checked on each side
    // of it.
    void luminanceOfTabColors() {
        QVERIFY(relativeLuminance(0xFFFFD54F) > 0.5); // the demo's beer yellow: black text
        QVERIFY(relativeLuminance(0xFFE57373) < 0.5);
        // The way back from parseColor's eight-digit form: alpha is written first and kept.
        QCOMPARE(colorText(0x80FF0000), QStringLiteral("#80FF0000"));
    }
};

} // namespace tst_catalogue_rules

// Creates no application object, which is enough because these rules are plain functions without
// an event loop. The .moc include that follows is needed because the Q_OBJECT class is defined in
// a .cpp file.
QTEST_APPLESS_MAIN(tst_catalogue_rules::TestCatalogueRules)
#include "tst_catalogue_rules.moc"
