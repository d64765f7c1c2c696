// How long the catalogue browser needs for its product area: the offered products of a
// 2,000-product catalogue and the quantity badges of a 150-line cart (done on every selection
// change and every cart change), as pure rules and through the browser's models.
#include "features/order/catalogue_browser_state.h"
#include "features/order/catalogue_rules.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

namespace {
constexpr int productCount = 2000;
constexpr int categoryCount = 40;
constexpr int cartLines = 150;

CatalogueData bigCatalogue() {
    CatalogueData catalogue;
    for (int c = 0; c < categoryCount; ++c) {
        Category category;
        category.id = QStringLiteral("cat-%1").arg(c);
        category.name = QStringLiteral("Kategorie %1").arg(c);
        category.color = QStringLiteral("#FF%1").arg(c * 5, 4, 16, QLatin1Char('0'));
        category.isActive = c % 10 != 9;
        catalogue.categories.append(category);
    }
    for (int m = 0; m < 4; ++m) {
        MetaCategory meta;
        meta.id = QStringLiteral("meta-%1").arg(m);
        meta.name = meta.id;
        for (int c = m * 10; c < m * 10 + 10; ++c)
            meta.categoryIds.append(QStringLiteral("cat-%1").arg(c));
        catalogue.metaCategories.append(meta);
    }
    for (int p = 0; p < productCount; ++p) {
        Product product;
        product.id = QStringLiteral("p-%1").arg(p);
        product.name = QStringLiteral("Wiener Schnitzel vom Kalb Nr. %1").arg(p);
        product.shortLabel = QStringLiteral("Schnitzel %1").arg(p);
        product.price = 24.9;
        product.category = QStringLiteral("cat-%1").arg(p % categoryCount);
        product.isActive = p % 50 != 0;
        catalogue.products.append(product);
    }
    return catalogue;
}

QList<LocalCartItem> bigCart(int salt) {
    QList<LocalCartItem> cart;
    for (int i = 0; i < cartLines; ++i) {
        LocalCartItem line;
        line.productId = QStringLiteral("p-%1").arg((i * 13) % productCount);
        line.productName = QStringLiteral("Wiener Schnitzel");
        line.quantity = 1 + (i + salt) % 4;
        cart.append(line);
    }
    return cart;
}

// Rules only: the offered products of one category, and the cart's badges.
void BM_OfferedAndBadges(benchmark::State &state) {
    const CatalogueData catalogue = bigCatalogue();
    const QList<LocalCartItem> cart = bigCart(0);
    const CatalogueRules::Selection selection{QStringLiteral("meta-0"), QStringLiteral("cat-3"), QString()};
    for (auto _ : state) {
        const QList<const Product *> offered =
            CatalogueRules::offeredProducts(catalogue, selection, CatalogueRules::Presentation::tabs, false);
        const QHash<QString, int> badges = CatalogueRules::quantityByProduct(cart);
        benchmark::DoNotOptimize(offered.size() + badges.size());
    }
}
BENCHMARK(BM_OfferedAndBadges)->Unit(benchmark::kMicrosecond);

// A search over the whole catalogue (every product's name is compared).
void BM_SearchAndBadges(benchmark::State &state) {
    const CatalogueData catalogue = bigCatalogue();
    const QList<LocalCartItem> cart = bigCart(0);
    const CatalogueRules::Selection selection{QStringLiteral("meta-0"), QStringLiteral("cat-3"), QStringLiteral("nr. 1")};
    for (auto _ : state) {
        const QList<const Product *> offered =
            CatalogueRules::offeredProducts(catalogue, selection, CatalogueRules::Presentation::tabs, false);
        const QHash<QString, int> badges = CatalogueRules::quantityByProduct(cart);
        benchmark::DoNotOptimize(offered.size() + badges.size());
    }
}
BENCHMARK(BM_SearchAndBadges)->Unit(benchmark::kMicrosecond);

// Through the browser: all categories shown (every offered product has a tile), a changed cart
// refreshes the badges, and a search rebuilds the sections.
void BM_BrowserCartChange(benchmark::State &state) {
    CatalogueBrowserState browser;
    browser.setShowAllCategories(CatalogueBrowserState::SwitchState::on);
    browser.setCatalogue(std::make_shared<const CatalogueData>(bigCatalogue()));
    const QList<LocalCartItem> carts[2] = {bigCart(0), bigCart(1)};
    int turn = 0;
    for (auto _ : state) {
        browser.setCartItems(carts[turn]);
        turn = 1 - turn;
    }
}
BENCHMARK(BM_BrowserCartChange)->Unit(benchmark::kMicrosecond);

void BM_BrowserSelectionChange(benchmark::State &state) {
    CatalogueBrowserState browser;
    browser.setCatalogue(std::make_shared<const CatalogueData>(bigCatalogue()));
    browser.setCartItems(bigCart(0));
    int turn = 0;
    for (auto _ : state) {
        browser.selectCategory(QStringLiteral("cat-%1").arg(turn));
        turn = (turn + 1) % 8;
    }
}
BENCHMARK(BM_BrowserSelectionChange)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
