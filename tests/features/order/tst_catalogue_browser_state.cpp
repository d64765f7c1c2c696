// The catalogue browser's state: the search waits for a pause in typing, taps on tabs change the
// selection as staff expect, the badges follow the cart without rebuilding the grid, and the
// presentations show what they must (sections, the empty message, the error view).
#include "catalogue_fixture.h"
#include "features/order/catalogue_browser_state.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

namespace tst_catalogue_browser_state {

namespace {
using Switch = CatalogueBrowserState::SwitchState;

QStringList tileIds(const ProductTileModel &model) {
    QStringList ids;
    for (const ProductTile &tile : model.tiles())
        ids.append(tile.productId);
    return ids;
}

QStringList sectionIds(const CatalogueSectionModel &model) {
    QStringList ids;
    for (int row = 0; row < model.count(); ++row)
        ids.append(model.categoryIdAt(row));
    return ids;
}

QStringList selectedTabs(const QVariantList &tabs) {
    QStringList selected;
    for (const QVariant &tab : tabs) {
        if (tab.toMap().value("selected").toBool())
            selected.append(tab.toMap().value("id").toString());
    }
    return selected;
}

std::unique_ptr<CatalogueBrowserState> browserOn(CatalogueData catalogue, Switch presentation = Switch::off) {
    auto browser = std::make_unique<CatalogueBrowserState>(std::chrono::milliseconds(300));
    browser->setShowAllCategories(presentation);
    browser->setCatalogue(std::make_shared<const CatalogueData>(std::move(catalogue)));
    return browser;
}
} // namespace

class TestCatalogueBrowserState : public QObject {
    Q_OBJECT

private slots:
    // Three keystrokes within 300 ms put the text in force once, 300 ms after the last.
    void searchWaitsForAPause() {
        auto browser = browserOn(testCatalogue());
        QSignalSpy selections(browser.get(), &CatalogueBrowserState::selectionChanged);
        QElapsedTimer sinceLastKey;
        // Typing: no event is handled between keys, so a slow turn cannot end the pause early.
        browser->editSearchText("C");
        QTest::qSleep(100);
        browser->editSearchText("Co");
        QTest::qSleep(100);
        browser->editSearchText("COL");
        sinceLastKey.start();
        QTRY_COMPARE(selections.count(), 1);
        QVERIFY(sinceLastKey.elapsed() >= 290);
        QCOMPARE(browser->searchQuery(), QStringLiteral("COL"));
        QCOMPARE(tileIds(*browser->products()), QStringList{"p-cola"});
        QTest::qWait(350);
        QCOMPARE(selections.count(), 1);
    }

    // The clear button ends the search at once; an edit still waiting does not bring it back.
    void clearEndsTheSearchAtOnce() {
        auto browser = browserOn(testCatalogue());
        browser->editSearchText("Suppe");
        QTRY_COMPARE(browser->searchQuery(), QStringLiteral("Suppe"));
        browser->editSearchText("Supp");
        browser->clearSearch();
        QCOMPARE(browser->searchQuery(), QString());
        QTest::qWait(400);
        QCOMPARE(browser->searchQuery(), QString());
        QCOMPARE(tileIds(*browser->products()), (QStringList{"p-cola", "p-water", "p-pfand", "p-return"}));
    }

    // Tab mode: a search shows every category's matches, each in its own category's colour; a
    // meta tap keeps it, a category tap ends it (the field keeps its text: the view's affair).
    void tabTapsAndSearch() {
        auto browser = browserOn(testCatalogue());
        QCOMPARE(browser->presentation(), QStringLiteral("tabs"));
        QCOMPARE(selectedTabs(browser->metaTabs()), QStringList{"m-drinks"});
        QCOMPARE(selectedTabs(browser->categoryTabs()), QStringList{"c-drinks"});
        // An inactive meta category still has its tab.
        QCOMPARE(browser->metaTabs().size(), 3);

        browser->editSearchText("s");
        QTRY_COMPARE(tileIds(*browser->products()), (QStringList{"p-water", "p-pfand", "p-soup"}));
        QCOMPARE(browser->products()->tiles().at(0).color, QStringLiteral("#FFFF0000"));
        QCOMPARE(browser->products()->tiles().at(2).color, QString()); // the theme's primary colour

        browser->selectMetaCategory("m-food");
        QCOMPARE(browser->selectedCategoryId(), QStringLiteral("c-food"));
        QCOMPARE(browser->searchQuery(), QStringLiteral("s"));
        QCOMPARE(tileIds(*browser->products()), (QStringList{"p-water", "p-pfand", "p-soup"}));

        browser->selectCategory("c-food");
        QCOMPARE(browser->searchQuery(), QString());
        QCOMPARE(tileIds(*browser->products()), QStringList{"p-soup"});

        // A meta category naming no category of the catalogue: the catalogue's first category.
        browser->selectMetaCategory("m-empty");
        QCOMPARE(browser->selectedCategoryId(), QStringLiteral("c-drinks"));
        QVERIFY(browser->categoryTabs().isEmpty());

        QSignalSpy taps(browser.get(), &CatalogueBrowserState::productTapped);
        browser->tapProduct("p-cola");
        browser->tapProduct("p-nope");
        QCOMPARE(taps.count(), 1);
    }

    // The first choice may be an inactive category: the message, and no highlighted tab.
    void inactiveFirstCategory() {
        CatalogueData catalogue = testCatalogue();
        catalogue.metaCategories.clear();
        catalogue.categories.move(2, 0);
        auto browser = browserOn(catalogue);
        QCOMPARE(browser->selectedCategoryId(), QStringLiteral("c-old"));
        QVERIFY(browser->showNoProducts());
        QVERIFY(selectedTabs(browser->categoryTabs()).isEmpty());
        QVERIFY(browser->metaTabs().isEmpty());
    }

    void noCategoriesYet() {
        CatalogueData catalogue = testCatalogue();
        catalogue.categories.clear();
        auto browser = browserOn(catalogue);
        QVERIFY(browser->waitingForCategories());
        QCOMPARE(browser->products()->count(), 0);
    }

    // The badge sums every line of a product; a cart change touches the badges, not the grid.
    void badgesFollowTheCart() {
        auto browser = browserOn(testCatalogue());
        QSignalSpy resets(browser->products(), &QAbstractItemModel::modelReset);
        QSignalSpy changes(browser->products(), &QAbstractItemModel::dataChanged);
        LocalCartItem withNote = testLine("p-cola", 3);
        withNote.notes = "ohne Eis";
        browser->setCartItems({testLine("p-cola", 2), withNote});
        QCOMPARE(browser->products()->tiles().at(0).quantity, 5);
        QCOMPARE(browser->products()->tiles().at(1).quantity, 0);
        QCOMPARE(resets.count(), 0);
        QCOMPARE(changes.count(), 1);
        browser->setCartItems({});
        QCOMPARE(browser->products()->tiles().at(0).quantity, 0);
        // A new product area built later carries the badges too.
        browser->setCartItems({testLine("p-soup", 4)});
        browser->selectCategory("c-food");
        QCOMPARE(browser->products()->tiles().at(0).quantity, 4);
    }

    // All categories: sections in catalogue order, none for a category without offered products,
    // and a search whose matches all lie outside the meta category leaves the area blank.
    void allCategoriesSections() {
        auto browser = browserOn(testCatalogue(), Switch::on);
        QCOMPARE(browser->presentation(), QStringLiteral("all"));
        QCOMPARE(sectionIds(*browser->sections()), QStringList{"c-drinks"});
        QCOMPARE(browser->sections()->tilesAt(0)->count(), 4);
        QVERIFY(browser->categoryTabs().isEmpty());
        // A meta tap only selects the meta category.
        browser->selectMetaCategory("m-food");
        QCOMPARE(browser->selectedCategoryId(), QStringLiteral("c-drinks"));
        QCOMPARE(sectionIds(*browser->sections()), QStringList{"c-food"}); // the inactive c-old has none
        browser->editSearchText("Cola");
        QTRY_COMPARE(browser->searchQuery(), QStringLiteral("Cola"));
        QCOMPARE(browser->sections()->count(), 0);
        QVERIFY(!browser->showNoProducts());
        browser->editSearchText("Gibt es nicht");
        QTRY_VERIFY(browser->showNoProducts());

        // Without meta categories: no tab row, a section per active category with products.
        CatalogueData flat = testCatalogue();
        flat.metaCategories.clear();
        auto all = browserOn(flat, Switch::on);
        QVERIFY(all->metaTabs().isEmpty());
        QCOMPARE(sectionIds(*all->sections()), (QStringList{"c-drinks", "c-food"}));
        // Badges reach the sections' tiles.
        all->setCartItems({testLine("p-soup", 2)});
        QCOMPARE(all->sections()->tilesAt(1)->tiles().at(0).quantity, 2);
    }

    // The presentation follows the device's switch at once; the selection survives.
    void presentationFollowsTheSwitch() {
        auto browser = browserOn(testCatalogue(), Switch::loading);
        QCOMPARE(browser->presentation(), QStringLiteral("tabs"));
        browser->selectMetaCategory("m-food");
        browser->setShowAllCategories(Switch::on);
        QCOMPARE(browser->presentation(), QStringLiteral("all"));
        QCOMPARE(browser->selectedMetaCategoryId(), QStringLiteral("m-food"));
        QCOMPARE(sectionIds(*browser->sections()), QStringList{"c-food"});
        browser->setShowAllCategories(Switch::failed, "Geräteeinstellungen konnten nicht gelesen werden");
        QCOMPARE(browser->presentation(), QStringLiteral("error"));
        QCOMPARE(browser->presentationErrorText(), QStringLiteral("Geräteeinstellungen konnten nicht gelesen werden"));
    }

    // A deposit-return seat offers only return articles.
    void depositReturnSeat() {
        auto browser = browserOn(testCatalogue());
        browser->setDepositReturn(true);
        QCOMPARE(tileIds(*browser->products()), QStringList{"p-return"});
        QCOMPARE(browser->products()->tiles().at(0).priceText, QStringLiteral("€-0,25"));
        QCOMPARE(browser->products()->tiles().at(0).depositBadge, QStringLiteral("Retoure"));
    }
};

} // namespace tst_catalogue_browser_state

QTEST_MAIN(tst_catalogue_browser_state::TestCatalogueBrowserState)
#include "tst_catalogue_browser_state.moc"
